#include "ui/panes/tailholdinglayout.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <private/qtextdocumentlayout_p.h>

#include <climits>

namespace verbolo {

namespace {

class TailHoldingLayout final : public QTextDocumentLayout {
public:
    using QTextDocumentLayout::QTextDocumentLayout;

    // The visible area in document coordinates.
    void hold(TailHold how, qreal visibleTop, qreal visibleBottom)
    {
        holding_ = true;
        all_ = how == TailHold::All;
        visibleTop_ = visibleTop;
        visibleBottom_ = visibleBottom;
    }

    void release(TailRelease how)
    {
        holding_ = false;
        if (heldFrom_ >= 0)
            layOutAgain(how);
    }

    bool complete() const { return heldFrom_ < 0 && layoutStatus() == 100; }
    int heldFrom() const { return heldFrom_; }

protected:
    void documentChanged(int from, int oldLength, int length) override
    {
        const int documentLength = document()->characterCount();
        // A change of the whole document (new text, a new page width) lays
        // everything out again lazily, held text included.
        if (oldLength == 0 && length == documentLength)
            heldFrom_ = -1;
        else if (holding_ && !document()->pageSize().isNull() && holds(from, oldLength, length, documentLength))
            return;
        else if (heldFrom_ >= 0) {
            // A change above the held text (an edit, an undo) while text is
            // held: everything is laid out again.
            layOutAgain(TailRelease::InSteps);
            return;
        }
        QTextDocumentLayout::documentChanged(from, oldLength, length);
    }

private:
    bool holds(int from, int oldLength, int length, int documentLength)
    {
        if (heldFrom_ >= 0)
            return from >= heldFrom_;
        // Only text added at the end.
        if (oldLength != 0 || from + length != documentLength - 1)
            return false;
        // Qt's lazy layout has not reached the end yet: it lays this out in
        // its turn.
        if (layoutStatus() < 100)
            return true;
        // The paragraph the text goes into starts below the visible area.
        const QTextBlock block = document()->findBlock(from);
        const QTextLayout* layout = block.layout();
        if (!all_ && (layout->lineCount() == 0 || layout->position().y() < visibleBottom_))
            return false;
        heldFrom_ = from;
        return true;
    }

    // Starts Qt's lazy layout from the top, as a new page width does, and
    // lays out at once as far as a screenful below the visible area, so that
    // the view keeps its place (or all of it).
    void layOutAgain(TailRelease how)
    {
        heldFrom_ = -1;
        const bool blocked = blockSignals(true);
        QTextDocumentLayout::documentChanged(0, 0, document()->characterCount());
        if (how == TailRelease::AtOnce)
            documentSize();
        else
            ensureLayouted(visibleBottom_ + (visibleBottom_ - visibleTop_));
        blockSignals(blocked);
        emit documentSizeChanged(dynamicDocumentSize());
        emit update(QRectF(0, 0, INT_MAX, INT_MAX));
    }

    bool holding_ = false;
    bool all_ = false;
    int heldFrom_ = -1;  // the first position held back, -1 when none is
    qreal visibleTop_ = 0;
    qreal visibleBottom_ = 0;
};

TailHoldingLayout* LayoutOf(const QTextEdit* pane)
{
    return pane ? dynamic_cast<TailHoldingLayout*>(pane->document()->documentLayout()) : nullptr;
}

} // namespace

void InstallTailHoldingLayout(QTextEdit* pane)
{
    QTextDocument* document = pane->document();
    auto* layout = new TailHoldingLayout(document);
    layout->setPaintDevice(document->documentLayout()->paintDevice());
    document->setDocumentLayout(layout);
}

void HoldTail(QTextEdit* pane, TailHold how)
{
    if (TailHoldingLayout* layout = LayoutOf(pane)) {
        const qreal top = pane->verticalScrollBar()->value();
        layout->hold(how, top, top + pane->viewport()->height());
    }
}

void ReleaseTail(QTextEdit* pane, TailRelease how)
{
    if (TailHoldingLayout* layout = LayoutOf(pane))
        layout->release(how);
}

int HeldFrom(const QTextEdit* pane)
{
    const TailHoldingLayout* layout = LayoutOf(pane);
    return layout ? layout->heldFrom() : -1;
}

bool LaidOutCompletely(const QTextEdit* pane)
{
    const TailHoldingLayout* layout = LayoutOf(pane);
    return layout ? layout->complete() : true;
}

} // namespace verbolo
