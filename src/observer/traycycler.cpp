#include "observer/traycycler.h"

namespace verbolo::observer {

TTrayIconCycler::TTrayIconCycler(const QList<QIcon>& icons, QObject* parent)
    : QObject(parent), icons_(icons)
{
    timer_.setInterval(DefaultInterval);
    connect(&timer_, &QTimer::timeout, this, &TTrayIconCycler::Advance);
}

void TTrayIconCycler::setIconIndex(int index)
{
    if (icons_.isEmpty() || index < 0 || index >= icons_.size() || index == index_)
        return;
    index_ = index;
    emit IconChanged(CurrentIcon());
}

QIcon TTrayIconCycler::CurrentIcon() const
{
    return icons_.isEmpty() ? QIcon() : icons_.at(index_);
}

void TTrayIconCycler::setEnabled(bool on)
{
    if (on && !icons_.isEmpty())
        timer_.start();
    else
        timer_.stop();
}

void TTrayIconCycler::Advance()
{
    if (icons_.isEmpty())
        return;
    index_ = (index_ + 1) % int(icons_.size());
    emit IconChanged(CurrentIcon());
}

} // namespace verbolo::observer
