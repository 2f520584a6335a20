#include "ui/translate/repaintpacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace verbolo {

// A top-level widget repaints what has changed when it receives an update
// request, which Qt posts once for all the changes since the last repaint.
// Holding one back keeps the changes marked; posting it again later repaints
// them all.
RepaintPacer::RepaintPacer(QWidget* window) : window_(window ? window->window() : nullptr)
{
    timer_.setSingleShot(true);
    timer_.callOnTimeout([this] { requestRepaint(); });
    sincePaint_.start();
    if (window_)
        window_->installEventFilter(this);
}

RepaintPacer::~RepaintPacer()
{
    if (!window_)
        return;
    window_->removeEventFilter(this);
    if (heldBack_)
        QCoreApplication::postEvent(window_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

void RepaintPacer::requestRepaint()
{
    if (!window_ || !heldBack_)
        return;
    passNext_ = true;
    QCoreApplication::postEvent(window_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

bool RepaintPacer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_ || event->type() != QEvent::UpdateRequest)
        return false;
    const qint64 waited = sincePaint_.elapsed();
    if (passNext_ || waited >= kIntervalMs) {
        passNext_ = false;
        heldBack_ = false;
        timer_.stop();
        sincePaint_.start();
        return false;
    }
    heldBack_ = true;
    if (!timer_.isActive())
        timer_.start(int(std::max<qint64>(0, kIntervalMs - waited)));
    return true;
}

} // namespace verbolo
