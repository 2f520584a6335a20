#pragma once
// Writes a read RTF document into a QTextDocument at a cursor, paragraph by
// paragraph, with each run's character format.

#include "ui/rtf/rtfdocument.h"
#include "ui/rtf/textappender.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

#include <cstddef>
#include <utility>
#include <vector>

namespace verbolo {

QTextCharFormat ToCharFormat(const RtfCharFormat& format);
QTextBlockFormat ToBlockFormat(const RtfParagraphFormat& format);

// Writes paragraphs one after the other at a cursor. The first paragraph
// takes over the cursor's block; each further one starts a new block whose
// own char format is that of its first run. Paragraphs are written some at
// a time, each run in a format converted once for all runs that share it.
class RtfParagraphWriter {
public:
    explicit RtfParagraphWriter(QTextCursor& cursor);
    void add(const RtfParagraph& paragraph);
    // Ends the writing; the cursor stands after the written text.
    void finish();

private:
    static constexpr std::size_t kRemembered = 64;   // formats converted and kept
    // Paragraphs are held back until they hold this much text, or are this many.
    static constexpr qsizetype kBatchCharacters = 64 * 1024;
    static constexpr std::size_t kBatchParagraphs = 1024;

    int charFormat(const RtfCharFormat& format);
    int blockFormat(const RtfParagraphFormat& format);
    void flush();

    QTextCursor& cursor_;
    TextAppender out_;
    bool first_ = true;
    int emptyChars_ = -1;   // the char format of an empty paragraph
    // The formats converted so far, the last one used first.
    std::vector<std::pair<RtfCharFormat, int>> chars_;
    std::vector<std::pair<RtfParagraphFormat, int>> blocks_;
    // The paragraphs held back: their text, themselves and their runs.
    QString text_;
    std::vector<TextAppender::Paragraph> paragraphs_;
    std::vector<TextAppender::Piece> pieces_;
};

// Inserts DOC at CURSOR.
void InsertRtfDocument(const RtfDocument& doc, QTextCursor& cursor);

} // namespace verbolo
