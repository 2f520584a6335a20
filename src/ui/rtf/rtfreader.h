#pragma once
// Reads RTF as word processors write it: groups, the font and colour tables,
// character formatting (\b \i \ul \strike \fs \f \cf ...), paragraphs and
// their alignment, \uN with \ucN, \'hh in the code page of the document or of
// the current font. Pictures, objects, headers, footers and unknown \*
// destinations are skipped. Damaged files are read as far as they make
// sense: unbalanced groups and cut-off files never fail.

#include "ui/rtf/rtfdocument.h"

#include <QByteArray>

#include <optional>

namespace verbolo {

// True when BYTES begin (after blanks or a UTF-8 byte order mark) with the
// RTF header "{\rtf".
bool LooksLikeRtf(const QByteArray& bytes);

// The document, or nothing when BYTES are not RTF.
std::optional<RtfDocument> ReadRtf(const QByteArray& bytes);

} // namespace verbolo
