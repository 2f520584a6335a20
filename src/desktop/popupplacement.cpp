#include "desktop/popupplacement.h"

#include <algorithm>

namespace verbolo {

namespace {

// One axis: after the pointer when it fits there, else before it, else as
// near to after it as the area allows.
int Place(int start, int length, int pointer, int extent)
{
    const int end = start + length;
    const int after = pointer + PopupPointerGap;
    const int before = pointer - PopupPointerGap - extent;
    if (after >= start && after + extent <= end)
        return after;
    if (before >= start && before + extent <= end)
        return before;
    return std::clamp(after, start, std::max(start, end - extent));
}

} // namespace

QPoint PopupPosition(const QRect& area, const QPoint& pointer, const QSize& size)
{
    return QPoint(Place(area.left(), area.width(), pointer.x(), size.width()),
                  Place(area.top(), area.height(), pointer.y(), size.height()));
}

} // namespace verbolo
