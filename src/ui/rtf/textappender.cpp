#include "ui/rtf/textappender.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtGui/private/qtextdocument_p.h>

#include <algorithm>

namespace verbolo {

namespace {
// What a text cursor takes as a paragraph break in inserted text.
bool BreaksParagraph(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}
} // namespace

TextAppender::TextAppender(QTextCursor& cursor)
    : cursor_(cursor), doc_(QTextDocumentPrivate::get(cursor.document()))
{
    cursor_.beginEditBlock();
    if (cursor_.hasSelection())
        cursor_.removeSelectedText();   // what is written replaces the selection
    position_ = cursor_.position();
    // Every cursor of an empty document stands at its start; moving each of
    // them after every piece costs as much as writing the piece.
    holdsCursors_ = cursor.document()->characterCount() == 1 && !doc_->blockCursorAdjustment;
    if (holdsCursors_)
        doc_->blockCursorAdjustment = true;
}

TextAppender::~TextAppender()
{
    finish();
}

int TextAppender::charFormat(const QTextCharFormat& format)
{
    QTextCharFormat f = format;
    f.clearProperty(QTextFormat::ObjectIndex);   // as a cursor's insertion does
    return doc_->formatCollection()->indexForFormat(f);
}

int TextAppender::blockFormat(const QTextBlockFormat& format)
{
    return doc_->formatCollection()->indexForFormat(format);
}

bool TextAppender::HasBreak(const QString& text)
{
    return std::any_of(text.begin(), text.end(), BreaksParagraph);
}

void TextAppender::insertText(const QString& text, int format)
{
    if (!HasBreak(text)) {
        insertPlain(text, format);
        return;
    }
    // Rare: breaks within the text, each a block in the current block's format.
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    qsizetype from = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (!BreaksParagraph(p[i]))
            continue;
        insertPlain(text.mid(from, i - from), format);
        if (p[i] == u'\r' && i + 1 < n && p[i + 1] == u'\n')
            ++i;
        insertBlock(blockFormat(cursor_.document()->findBlock(position_).blockFormat()), format);
        from = i + 1;
    }
    insertPlain(text.mid(from), format);
}

void TextAppender::insertPieces(const QString& text, const std::vector<Piece>& pieces)
{
    if (pieces.empty() || text.isEmpty())
        return;
    Q_ASSERT(!HasBreak(text));
    const bool empty = std::any_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.length <= 0; });
    if (pieces.size() == 1 || empty || doc_->isUndoRedoEnabled()) {
        // An undo history records each insertion as it was made, so that
        // Redo repeats it: each piece goes in by itself.
        qsizetype at = 0;
        for (const Piece& piece : pieces) {
            insertText(text.mid(at, piece.length), piece.format);
            at += piece.length;
        }
        return;
    }
    const int start = position_;
    insertPlain(text, pieces.front().format);
    // The text is one fragment of the document now (or the end of one, when
    // it joined the fragment before it). Each further piece is cut off its
    // end, as the document cuts a fragment when text is inserted into it:
    // the first part keeps its size, the rest becomes a fragment of its own
    // in the piece's format.
    QTextDocumentPrivate::FragmentMap& fragments = doc_->fragmentMap();
    uint tail = fragments.findNode(start);
    int tailStart = int(fragments.position(tail));
    int at = start + pieces.front().length;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        const uint size = fragments.size(tail);
        const uint keep = uint(at - tailStart);
        fragments.setSize(tail, int(keep));
        const uint cut = fragments.insert_single(at, size - keep);
        QTextFragmentData* cutData = fragments.fragment(cut);
        cutData->stringPosition = fragments.fragment(tail)->stringPosition + int(keep);
        cutData->format = piece.format;
        tail = cut;
        tailStart = at;
        at += piece.length;
    }
}

void TextAppender::insertPlain(const QString& text, int format)
{
    if (text.isEmpty())
        return;
    doc_->insert(position_, text, format);
    position_ += int(text.size());
}

void TextAppender::insertBlock(int blockFormat, int charFormat)
{
    doc_->insertBlock(QChar::ParagraphSeparator, position_, blockFormat, charFormat, QTextUndoCommand::MoveCursor);
    ++position_;
}

void TextAppender::finish()
{
    if (finished_)
        return;
    finished_ = true;
    if (holdsCursors_)
        doc_->blockCursorAdjustment = false;
    cursor_.setPosition(position_);
    cursor_.endEditBlock();
}

} // namespace verbolo
