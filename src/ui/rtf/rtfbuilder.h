#pragma once
// Writes a read RTF document into a QTextDocument at a cursor, paragraph by
// paragraph, with each run's character format.

#include "ui/rtf/rtfdocument.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

namespace verbolo {

QTextCharFormat ToCharFormat(const RtfCharFormat& format);
QTextBlockFormat ToBlockFormat(const RtfParagraphFormat& format);

// Inserts DOC at CURSOR. The first paragraph takes over the cursor's block;
// each further one starts a new block.
void InsertRtfDocument(const RtfDocument& doc, QTextCursor& cursor);

} // namespace verbolo
