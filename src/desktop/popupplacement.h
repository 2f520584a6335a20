#pragma once
// Where the result popup goes: just below and right of the mouse pointer,
// moved left or above it where it would leave the screen, and never off the
// screen's available area (a popup larger than the area keeps its top-left
// corner on it).

#include <QPoint>
#include <QRect>
#include <QSize>

namespace verbolo {

// The popup's top-left corner for a popup of SIZE shown for a pointer at
// POINTER on a screen whose available area is AREA.
QPoint PopupPosition(const QRect& area, const QPoint& pointer, const QSize& size);

// How far the popup keeps from the pointer, so the pointer does not cover it.
inline constexpr int PopupPointerGap = 12;

} // namespace verbolo
