#pragma once
// Reads RTF as word processors write it: groups, the font and colour tables,
// character formatting (\b \i \ul \strike \fs \f \cf ...), paragraphs and
// their alignment, \uN with \ucN, \'hh in the code page of the document or of
// the current font. Pictures, objects, headers, footers and unknown \*
// destinations are skipped. Damaged files are read as far as they make
// sense: unbalanced groups and cut-off files never fail.

#include "ui/rtf/rtfdocument.h"

#include <QByteArray>

#include <functional>
#include <optional>

namespace verbolo {

// Where the RTF header "{\rtf" begins when BYTES begin with it, after
// blanks or a UTF-8 byte order mark; -1 when they do not. Reading starts
// there: what stands before it is not text.
qsizetype RtfStart(const QByteArray& bytes);
bool LooksLikeRtf(const QByteArray& bytes);

// Told now and then how many of the bytes are read; false stops the reading.
using RtfReadProgress = std::function<bool(qsizetype read, qsizetype total)>;

enum class RtfReadResult { Read, NotRtf, Cancelled };

// Reads BYTES paragraph by paragraph into SINK, so that no more than one
// paragraph is held at a time.
RtfReadResult ReadRtf(const QByteArray& bytes, const RtfParagraphSink& sink, const RtfReadProgress& progress = {});

// The whole document, or nothing when BYTES are not RTF.
std::optional<RtfDocument> ReadRtf(const QByteArray& bytes);

} // namespace verbolo
