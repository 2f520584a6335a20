#pragma once
// Writes text and paragraph breaks into a QTextDocument one piece after the
// other at one place, with the least work per piece that the document
// allows: each format is looked up once and then named by its number, and
// no cursor is moved or asked for its block's format per piece. A formatted
// document has several pieces in every paragraph, so this is what opening
// it costs. This file alone reaches into the text document's internals.
//
// While it writes into a document that was empty, the document's other
// cursors stay where they were (at its start) instead of being moved piece
// by piece; the writing cursor stands after the written text at the end.

#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <vector>

class QTextCursor;
class QTextDocumentPrivate;

namespace verbolo {

class TextAppender {
public:
    // Writes at CURSOR's position, in place of its selection, as one edit
    // block of the document.
    explicit TextAppender(QTextCursor& cursor);
    ~TextAppender();
    TextAppender(const TextAppender&) = delete;
    TextAppender& operator=(const TextAppender&) = delete;

    // The numbers by which the document knows a format.
    int charFormat(const QTextCharFormat& format);
    int blockFormat(const QTextBlockFormat& format);

    // One piece of formatted text: LENGTH characters in the char format
    // numbered FORMAT.
    struct Piece {
        int length;
        int format;
    };
    // One paragraph: whether it starts a new block (in BLOCKFORMAT, with
    // CHARFORMAT as the block's own char format) or continues the block the
    // writing stands in, and how many of the pieces are its text.
    struct Paragraph {
        bool newBlock;
        int blockFormat;
        int charFormat;
        int pieces;
    };
    // Writes PARAGRAPHS, whose text is TEXT cut into PIECES in order. TEXT
    // holds no line end or paragraph separator (the reader's text never
    // does), and no piece is empty. The result is the same as starting each
    // block with insertBlock() and inserting each piece by itself. Without an
    // undo history to record, the text of all paragraphs goes in with one
    // insertion; the blocks are then started inside it and the text cut into
    // its pieces, which is far cheaper than inserting each.
    void insertParagraphs(const QString& text, const std::vector<Paragraph>& paragraphs,
                          const std::vector<Piece>& pieces);
    // Starts a new block in BLOCKFORMAT whose own char format is CHARFORMAT.
    void insertBlock(int blockFormat, int charFormat);

    // Ends the writing: the cursor goes after the written text. The
    // destructor does it when nobody did.
    void finish();

private:
    void insertPlain(const QString& text, int format);
    static bool HasBreak(const QString& text);

    QTextCursor& cursor_;
    QTextDocumentPrivate* doc_;
    int position_ = 0;
    bool holdsCursors_ = false;
    bool finished_ = false;
};

} // namespace verbolo
