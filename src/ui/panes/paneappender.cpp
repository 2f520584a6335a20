#include "ui/panes/paneappender.h"

#include "ui/panes/unbrokenruns.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <utility>

namespace verbolo {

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
}

PaneAppender::~PaneAppender()
{
    flush();
    QObject::disconnect(watch_);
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

} // namespace verbolo
