#pragma once
// Writes a read RTF document into a QTextDocument at a cursor, paragraph by
// paragraph, with each run's character format.

#include "ui/rtf/rtfdocument.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

#include <cstddef>
#include <utility>
#include <vector>

namespace verbolo {

QTextCharFormat ToCharFormat(const RtfCharFormat& format);
QTextBlockFormat ToBlockFormat(const RtfParagraphFormat& format);

// Writes paragraphs one after the other at a cursor, inside one edit block
// of the document. The first paragraph takes over the cursor's block; each
// further one starts a new block whose own char format is that of its first
// run. The result is what a cursor leaves that starts each block with
// insertBlock() and inserts each run by itself, with less work: each format
// is converted once for all runs that share it (the last few kept), and
// text in one char format goes in with one insertion, across paragraph
// ends where the next paragraph keeps the block format and begins in that
// char format (the cursor starts those blocks itself).
class RtfParagraphWriter {
public:
    explicit RtfParagraphWriter(QTextCursor& cursor);
    ~RtfParagraphWriter();
    RtfParagraphWriter(const RtfParagraphWriter&) = delete;
    RtfParagraphWriter& operator=(const RtfParagraphWriter&) = delete;

    void add(const RtfParagraph& paragraph);
    // Ends the writing; the cursor stands after the written text. The
    // destructor does it when nobody did.
    void finish();

private:
    static constexpr std::size_t kRemembered = 16;   // formats converted and kept
    // Text held back for one insertion: at most this many characters.
    static constexpr qsizetype kHeldCharacters = 64 * 1024;

    const QTextCharFormat& charFormat(const RtfCharFormat& format);
    const QTextBlockFormat& blockFormat(const RtfParagraphFormat& format);
    // Appends TEXT in FORMAT to the text held back, or inserts what was held
    // first when it is in another format.
    void hold(QStringView text, const RtfCharFormat& format);
    void flush();

    QTextCursor& cursor_;
    bool first_ = true;
    bool finished_ = false;
    RtfParagraphFormat block_;   // the format of the block the writing stands in
    // The formats converted so far, the last one used first.
    std::vector<std::pair<RtfCharFormat, QTextCharFormat>> chars_;
    std::vector<std::pair<RtfParagraphFormat, QTextBlockFormat>> blocks_;
    // Text not yet inserted, all in the char format HELDFORMAT_ (paragraph
    // separators start blocks in the format of the block it begins in).
    QString held_;
    RtfCharFormat heldFormat_;
};

// Inserts DOC at CURSOR.
void InsertRtfDocument(const RtfDocument& doc, QTextCursor& cursor);

} // namespace verbolo
