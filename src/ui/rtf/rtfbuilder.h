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
// takes over the cursor's block; each further one starts a new block. Text
// is held back until its format changes, so that it goes in with as few
// insertions as the formatting allows; finish() writes what is held.
class RtfParagraphWriter {
public:
    explicit RtfParagraphWriter(QTextCursor& cursor);
    void add(const RtfParagraph& paragraph);
    void finish();

private:
    static constexpr qsizetype kPiece = 64 * 1024;   // characters held back at most

    const QTextCharFormat& converted(const RtfCharFormat& format);
    void flush();

    QTextCursor& cursor_;
    bool first_ = true;
    bool open_ = false;              // text in FORMAT_ continues the current block
    RtfParagraphFormat block_;       // the current block's format
    RtfCharFormat format_;
    QString pending_;
    std::vector<std::pair<RtfCharFormat, QTextCharFormat>> cache_;
};

// Inserts DOC at CURSOR.
void InsertRtfDocument(const RtfDocument& doc, QTextCursor& cursor);

} // namespace verbolo
