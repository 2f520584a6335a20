#include "ui/panes/paneappender.h"

#include "ui/panes/tailholdinglayout.h"
#include "ui/panes/unbrokenruns.h"

#include <QEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace verbolo {

// Tells the appender what the user does with the pane that may need what it
// holds laid out.
class PaneAppender::InputWatch : public QObject {
public:
    InputWatch(QTextEdit* pane, std::function<void(Need)> onInput) : onInput_(std::move(onInput))
    {
        pane->installEventFilter(this);
        pane->viewport()->installEventFilter(this);
        connect(pane->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this] { onInput_(Need::IfScrolledNear); });
        connect(pane, &QTextEdit::selectionChanged, this, [this] { onInput_(Need::IfSelectedInto); });
    }

protected:
    // Seen before the pane handles the event.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::InputMethod:
            onInput_(Need::Everything);
            break;
        case QEvent::Resize:
            onInput_(Need::View);
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void(Need)> onInput_;
};

PaneAppender::PaneAppender(QTextEdit* pane) : pane_(pane)
{
    timer_.setSingleShot(true);
    timer_.callOnTimeout([this] { flush(); });
    if (!pane)
        return;
    // Someone else's change to the pane (typing, undo, clearing) ends the
    // appender's undo step; its next insertion starts a new one.
    watch_ = QObject::connect(pane->document(), &QTextDocument::contentsChanged, pane, [this] {
        if (!inserting_)
            joinNext_ = false;
    });
    input_ = std::make_unique<InputWatch>(pane, [this](Need need) { layOutForView(need); });
}

PaneAppender::~PaneAppender()
{
    input_.reset();
    flush();
    QObject::disconnect(watch_);
    // The rest is laid out once the run has given the event loop back.
    if (pane_)
        QTimer::singleShot(0, pane_, [pane = pane_] {
            if (pane)
                ReleaseTail(pane);
        });
}

void PaneAppender::append(const QString& text)
{
    if (text.isEmpty() || !pane_)
        return;
    held_ << text;
    const qint64 waited = sinceFlush_.isValid() ? sinceFlush_.elapsed() : pauseMs_;
    if (waited >= pauseMs_)
        flush();
    else if (!timer_.isActive())
        timer_.start(int(pauseMs_ - waited));
}

void PaneAppender::flush()
{
    timer_.stop();
    if (held_.isEmpty() || !pane_)
        return;
    const QStringList pieces = std::exchange(held_, QStringList());
    QElapsedTimer took;
    took.start();
    WrapForAppendedText(pane_, pieces);
    HoldTail(pane_, lastParagraphReachesBelowView() ? TailHold::All : TailHold::BelowView);
    QTextCursor cursor(pane_->document());
    inserting_ = true;
    if (joinNext_)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    // Moved inside the edit: a cursor moved outside one measures the whole
    // paragraph it lands in.
    cursor.movePosition(QTextCursor::End);
    // One insertion per piece within the one edit: the document is told of
    // the change and lays it out once, when the edit ends, and the pieces
    // are not copied into a joined text first.
    for (const QString& piece : pieces) {
        KeepLayoutOfLongLastParagraph(pane_, piece);
        cursor.insertText(piece);
    }
    cursor.endEditBlock();
    inserting_ = false;
    joinNext_ = true;
    // An insertion that took long (it lays out a long last paragraph again)
    // waits longer for the next, so that laying out stays a small part of
    // the time.
    pauseMs_ = std::max<qint64>(kFlushIntervalMs, 4 * took.elapsed());
    sinceFlush_.start();
}

void PaneAppender::layOutForView(Need need)
{
    if (!pane_)
        return;
    const int heldFrom = HeldFrom(pane_);
    if (heldFrom < 0)
        return;
    const QScrollBar* bar = pane_->verticalScrollBar();
    const QTextCursor cursor = pane_->textCursor();
    switch (need) {
    case Need::Everything:
        ReleaseTail(pane_, TailRelease::AtOnce);
        break;
    case Need::View:
        ReleaseTail(pane_);
        break;
    case Need::IfScrolledNear:
        if (bar->value() >= bar->maximum() - pane_->viewport()->height())
            ReleaseTail(pane_);
        break;
    case Need::IfSelectedInto:
        // The pane has already tried to show the selection.
        if (cursor.hasSelection() && cursor.selectionEnd() >= heldFrom) {
            ReleaseTail(pane_, TailRelease::AtOnce);
            pane_->ensureCursorVisible();
        }
        break;
    }
}

// Whether the pane's last paragraph is laid out and reaches below the
// visible area: then what is added to it does not show, nor does anything
// after it.
bool PaneAppender::lastParagraphReachesBelowView() const
{
    const QTextLayout* layout = pane_->document()->lastBlock().layout();
    if (layout->lineCount() == 0)
        return false;
    const qreal bottom = layout->position().y() + layout->boundingRect().height();
    return bottom > pane_->verticalScrollBar()->value() + pane_->viewport()->height();
}

} // namespace verbolo
