#include "ui/rtf/textappender.h"

#include "ui/rtf/documenttrees.h"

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

namespace {
// Cuts fragment NODE, which begins at NODESTART, at AT: NODE keeps what lies
// before, the rest becomes a fragment of its own in FORMAT, which is
// returned. This is what the document does when text is inserted into a
// fragment, without the insertion.
uint Cut(QTextDocumentPrivate::FragmentMap& fragments, uint node, int nodeStart, int at, int format)
{
    const uint size = fragments.size(node);
    const uint keep = uint(at - nodeStart);
    fragments.setSize(node, int(keep));
    const uint cut = fragments.insert_single(at, size - keep);
    QTextFragmentData* data = fragments.fragment(cut);
    data->stringPosition = fragments.fragment(node)->stringPosition + int(keep);
    data->format = format;
    return cut;
}
} // namespace

void TextAppender::insertParagraphs(const QString& text, const std::vector<Paragraph>& paragraphs,
                                    const std::vector<Piece>& pieces)
{
    Q_ASSERT(!HasBreak(text));
    const bool undo = doc_->isUndoRedoEnabled();
    if (!undo && holdsCursors_ && position_ == doc_->length() - 1) {
        appendParagraphs(text, paragraphs, pieces);
        return;
    }
    if (undo || pieces.empty()) {
        // An undo history records each insertion as it was made, so that
        // Redo repeats it: each block and each piece goes in by itself.
        qsizetype at = 0;
        std::size_t next = 0;
        for (const Paragraph& para : paragraphs) {
            if (para.newBlock)
                insertBlock(para.blockFormat, para.charFormat);
            for (int i = 0; i < para.pieces; ++i, ++next) {
                insertPlain(text.mid(at, pieces[next].length), pieces[next].format);
                at += pieces[next].length;
            }
        }
        return;
    }
    int at = position_;
    insertPlain(text, pieces.front().format);
    // The text is one fragment of the document now (or the end of one, when
    // it joined the fragment before it): the tail, which reaches to the end
    // of the text. Where a paragraph begins, the tail is cut and the block
    // separator goes in between; the paragraph's part of the tail takes its
    // first piece's format and is cut into its pieces.
    QTextDocumentPrivate::FragmentMap& fragments = doc_->fragmentMap();
    uint tail = fragments.findNode(at);
    int tailStart = int(fragments.position(tail));
    int end = at + int(text.size());   // where the tail ends
    std::size_t next = 0;
    for (const Paragraph& para : paragraphs) {
        if (para.newBlock) {
            const bool before = at < end;   // text follows: the separator goes before the tail's rest
            if (before && tailStart < at) {
                tail = Cut(fragments, tail, tailStart, at, fragments.fragment(tail)->format);
                tailStart = at;
            }
            doc_->insertBlock(QChar::ParagraphSeparator, at, para.blockFormat, para.charFormat,
                              QTextUndoCommand::MoveCursor);
            ++at;
            if (before) {
                ++tailStart;
                ++end;
            }
        }
        if (para.pieces == 0)
            continue;
        Q_ASSERT(at < end && tailStart <= at);
        const Piece& first = pieces[next++];
        if (tailStart == at) {
            fragments.fragment(tail)->format = first.format;
        } else if (fragments.fragment(tail)->format != first.format) {
            tail = Cut(fragments, tail, tailStart, at, first.format);
            tailStart = at;
        }
        at += first.length;
        for (int i = 1; i < para.pieces; ++i) {
            const Piece& piece = pieces[next++];
            tail = Cut(fragments, tail, tailStart, at, piece.format);
            tailStart = at;
            at += piece.length;
        }
    }
    position_ = at;
}

void TextAppender::appendParagraphs(const QString& text, const std::vector<Paragraph>& paragraphs,
                                    const std::vector<Piece>& pieces)
{
    // The text as the document will hold it, with a paragraph separator
    // where a block begins; its pieces, the separators among them (each
    // in the char format of the block it begins); the new blocks, each
    // ending with the separator after it.
    QString all;
    all.reserve(text.size() + qsizetype(paragraphs.size()));
    std::vector<FragmentNode> fragments;
    fragments.reserve(pieces.size() + paragraphs.size() + 1);
    std::vector<BlockNode> blocks;
    const int revision = cursor_.document()->revision();
    int before = 0;   // the text that joins the block the writing stands in
    qsizetype at = 0;
    std::size_t next = 0;
    for (const Paragraph& para : paragraphs) {
        if (para.newBlock) {
            fragments.push_back({1, para.charFormat, int(all.size())});
            all += QChar::ParagraphSeparator;
            blocks.push_back({1, para.blockFormat, revision});
        }
        for (int i = 0; i < para.pieces; ++i, ++next) {
            const int length = pieces[next].length;
            fragments.push_back({length, pieces[next].format, int(all.size())});
            all += QStringView(text).sliced(at, length);
            at += length;
            (blocks.empty() ? before : blocks.back().size) += length;
        }
    }
    if (all.isEmpty())
        return;

    QTextDocumentPrivate::FragmentMap& fragmentMap = doc_->fragmentMap();
    QTextDocumentPrivate::BlockMap& blockMap = doc_->blockMap();
    const uint block = blockMap.findNode(position_);
    const int blockStart = int(blockMap.position(block));
    // The document takes the text as one piece, which grows the block the
    // writing stands in by all of it (and which the piece before may have
    // taken into itself). That piece gives way to the batch's own pieces.
    doc_->insert(position_, all, fragments.front().format);
    const uint piece = fragmentMap.findNode(position_);
    const int pieceStart = int(fragmentMap.position(piece));
    const int stringStart = fragmentMap.fragment(piece)->stringPosition + (position_ - pieceStart);
    if (pieceStart < position_)
        fragmentMap.setSize(piece, position_ - pieceStart);
    else
        fragmentMap.erase_single(piece);
    // The document's last piece, the separator that ends it, takes the
    // batch's first piece and comes again after the batch's last.
    const uint last = fragmentMap.findNode(position_);
    const FragmentNode end{1, fragmentMap.fragment(last)->format, fragmentMap.fragment(last)->stringPosition};
    fragmentMap.setSize(last, fragments.front().size);
    fragmentMap.fragment(last)->format = fragments.front().format;
    fragmentMap.fragment(last)->stringPosition = stringStart + fragments.front().stringPosition;
    fragments.erase(fragments.begin());
    for (FragmentNode& f : fragments)
        f.stringPosition += stringStart;
    fragments.push_back(end);
    AppendFragments(fragmentMap, fragments);
    if (!blocks.empty()) {
        // The block the writing stood in ends with the first new separator;
        // the last new block ends with the document.
        ResizeAndAppendBlocks(blockMap, block, position_ - blockStart + before + 1, blocks);
        doc_->needsEnsureMaximumBlockCount = true;
    }
    position_ += int(all.size());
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
