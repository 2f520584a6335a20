/*
 * A frameless scroll area that sizes its client itself rather than letting the area resize it. fit
 * sets the client to the viewport's width and to the content or viewport height. Each viewport
 * resize runs the layout callback once.
 */
#include "ui/frame/clientscroller.h"

#include <QEvent>
#include <QScrollBar>

namespace verbolo {

ClientScroller::ClientScroller(QWidget* client, QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("ClientScroller"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(client);
}

QSize ClientScroller::visibleSize() const { return viewport()->size(); }

void ClientScroller::fit(int contentHeight, bool scrolls)
{
    setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // A scroll bar that comes or goes changes the visible width once.
    for (int i = 0; i < 2; ++i) {
        const QSize visible = visibleSize();
        widget()->resize(visible.width(), scrolls ? qMax(visible.height(), contentHeight) : visible.height());
        if (visibleSize() == visible)
            break;
    }
    if (!scrolls)
        verticalScrollBar()->setValue(0);
}

bool ClientScroller::viewportEvent(QEvent* event)
{
    // layingOut_ stops the callback's own resizing from running the callback again.
    if (event->type() == QEvent::Resize && layOut_ && !layingOut_) {
        layingOut_ = true;
        layOut_();
        layingOut_ = false;
    }
    return QScrollArea::viewportEvent(event);
}

} // namespace verbolo
