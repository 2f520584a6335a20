#pragma once
// Writes paragraphs of formatted text into a QTextDocument at one place,
// with the least work the document allows. A formatted document changes
// format several times in every paragraph, and inserting each piece through
// a cursor (which moves every cursor of the document, asks for the block's
// format and looks the format up again) is most of what opening it costs.
// Here formats are looked up once and named by their numbers, and without
// an undo history to record, many paragraphs' text goes in at once and is
// cut into blocks and pieces inside the document; at the end of a document
// that was empty, the pieces and blocks are added to the document's trees
// in bulk (documenttrees). This file and documenttrees alone reach into the
// text document's internals (QtGui's private interface).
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
    // insertion; at the end of a document that was empty, its pieces and
    // blocks are then added to the document's trees all at once, elsewhere
    // the blocks are started inside it and the text cut into its pieces.
    // Either is far cheaper than inserting each.
    void insertParagraphs(const QString& text, const std::vector<Paragraph>& paragraphs,
                          const std::vector<Piece>& pieces);

    // Ends the writing: the cursor goes after the written text. The
    // destructor does it when nobody did.
    void finish();

private:
    // Starts a new block in BLOCKFORMAT whose own char format is CHARFORMAT.
    void insertBlock(int blockFormat, int charFormat);
    // Writes the paragraphs at the end of a document that was empty and
    // records no undo history: the batch's pieces and blocks are added to
    // the document's trees all at once.
    void appendParagraphs(const QString& text, const std::vector<Paragraph>& paragraphs,
                          const std::vector<Piece>& pieces);
    void insertPlain(const QString& text, int format);
    static bool HasBreak(const QString& text);

    QTextCursor& cursor_;
    QTextDocumentPrivate* doc_;
    int position_ = 0;
    bool holdsCursors_ = false;
    bool finished_ = false;
};

} // namespace verbolo
