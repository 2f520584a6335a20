#pragma once
// Writes a read RTF document into a QTextDocument at a cursor, paragraph by
// paragraph, with each run's character format.

#include "ui/rtf/rtfdocument.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

#include <utility>
#include <vector>

namespace verbolo {

QTextCharFormat ToCharFormat(const RtfCharFormat& format);
QTextBlockFormat ToBlockFormat(const RtfParagraphFormat& format);

// Writes paragraphs one after the other at a cursor. The first paragraph
// takes over the cursor's block; each further one starts a new block.
class RtfParagraphWriter {
public:
    explicit RtfParagraphWriter(QTextCursor& cursor);
    void add(const RtfParagraph& paragraph);

private:
    const QTextCharFormat& converted(const RtfCharFormat& format);

    QTextCursor& cursor_;
    bool first_ = true;
    std::vector<std::pair<RtfCharFormat, QTextCharFormat>> cache_;
};

// Inserts DOC at CURSOR.
void InsertRtfDocument(const RtfDocument& doc, QTextCursor& cursor);

} // namespace verbolo
