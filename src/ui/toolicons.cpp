/*
 * Paints the toolbar and formatting-button icons at run time, chosen by button name. ToolIcon()
 * picks a drawing by exact, case-sensitive name and hands it to painted(), which runs it on a
 * transparent square pixmap with antialiasing. The helpers letter(), alignIcon(), arrow() and
 * page() build the families of icons that differ only by a parameter. Colours are fixed, except
 * for the line art of the letters and alignment marks. That art reads the palette's button-text
 * colour when the icon is made, so an icon that was already made keeps that colour. A name the
 * function does not know yields a null QIcon.
 */
#include "ui/toolicons.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QPainterPath>

#include <functional>

namespace verbolo {

namespace {

// Every picture is drawn with lines and shapes, and the three letters with
// the font the captions use anyway: loading the style's image files or other
// fonts would cost more than the rest of the window's start.
QIcon painted(int size, const std::function<void(QPainter&)>& draw)
{
    // The pixmap is SIZE by SIZE pixels. The transparent fill leaves everything the drawing does
    // not touch see-through, so the button's own background shows around the picture.
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return QIcon(pm);
}

// Round caps and joins make the ends and corners of the short, thick strokes these small icons use
// look soft instead of square.
QPen pen(const QColor& c, qreal w)
{
    QPen pen(c, w);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Several pictures share this blue so that they match.
const QColor kBlue(30, 90, 170);

// Line art drawn straight on the button takes the palette's text colour, so
// that it shows on a dark style as on a light one.
QColor ink() { return QApplication::palette().color(QPalette::Active, QPalette::ButtonText); }

// Builds a 24-pixel icon holding TEXT in the application font at 15 pixels. Italic is a shear
// about the centre (12, 12), so the letter leans without moving: a point 6 pixels above the centre
// shifts 1.5 pixels right, and one 6 below shifts 1.5 left. Bold draws the text a second time one
// pixel to the right. The text box is 22 pixels high, so the letter centres at y 11 and the
// underline at 18.5 sits below it.
QIcon letter(const QString& text, bool bold, bool italic, bool underline)
{
    return painted(24, [&](QPainter& p) {
        QFont f = QApplication::font();
        f.setPixelSize(15);
        p.setFont(f);
        const QColor colour = ink();
        p.setPen(colour);
        if (italic) {
            p.translate(12, 12);
            p.shear(-0.25, 0);
            p.translate(-12, -12);
        }
        const QRect box(0, 0, 24, 22);
        p.drawText(box, Qt::AlignCenter, text);
        if (bold) {
            p.drawText(box.translated(1, 0), Qt::AlignCenter, text);
        }
        if (underline) {
            p.setPen(pen(colour, 1.2));
            p.drawLine(QPointF(8, 18.5), QPointF(16, 18.5));
        }
    });
}

// Draws four lines of widths 16, 10, 16 and 12 at y 6, 10, 14 and 18. Left-aligned lines start at
// x 4 and right-aligned ones end at x 20, so the 16-pixel lines run from 4 to 20 either way. Any
// other alignment is centred on x 12; for example, width 10 runs from 7 to 17.
QIcon alignIcon(Qt::Alignment a)
{
    return painted(24, [a](QPainter& p) {
        p.setPen(pen(ink(), 1.6));
        const int widths[] = {16, 10, 16, 12};
        for (int i = 0; i < 4; ++i) {
            int w = widths[i];
            int x = a == Qt::AlignLeft ? 4 : a == Qt::AlignRight ? 20 - w : 12 - w / 2;
            p.drawLine(x, 6 + i * 4, x + w, 6 + i * 4);
        }
    });
}

// Draws a white arrow on a 24-pixel disc of COLOR. Pointing left, d is -1: the shaft runs from x
// 22 to the tip at x 10, and the arms go back to (15, 11) and (15, 21). Pointing right mirrors
// this about x 16.
QIcon arrow(bool left, const QColor& color)
{
    return painted(32, [=](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(4, 4, 24, 24));
        p.setPen(pen(Qt::white, 3));
        // D points from the tail to the tip; the head's arms run back from the tip.
        const qreal d = left ? -1 : 1;
        const QPointF tip(16 + 6 * d, 16);
        p.drawLine(QPointF(16 - 6 * d, 16), tip);
        p.drawLine(tip, QPointF(16 + 1 * d, 11));
        p.drawLine(tip, QPointF(16 + 1 * d, 21));
    });
}

// Draws a 32-pixel sheet whose top-right corner is cut from (20, 3) to (26, 9), with four grey
// rules at y 12, 16, 20 and 24; EXTRA then draws over it. Capturing EXTRA by reference holds
// because painted() runs the drawing before it returns.
QIcon page(const std::function<void(QPainter&)>& extra)
{
    return painted(32, [&](QPainter& p) {
        QPainterPath sheet;
        sheet.moveTo(8, 3);
        sheet.lineTo(20, 3);
        sheet.lineTo(26, 9);
        sheet.lineTo(26, 29);
        sheet.lineTo(8, 29);
        sheet.closeSubpath();
        p.setPen(pen(QColor(90, 90, 90), 1.2));
        p.setBrush(Qt::white);
        p.drawPath(sheet);
        p.setPen(pen(QColor(170, 170, 170), 1.2));
        for (int y = 12; y <= 24; y += 4)
            p.drawLine(11, y, 23, y);
        extra(p);
    });
}

} // namespace

// Names are matched exactly and in this order. BitBtn6 and BackBtn share the left arrow in
// different colours, and RefreshBtn and ReTranBtn share one picture.
QIcon ToolIcon(const QString& name)
{
    if (name == QLatin1String("OpenBtn")) {
        return painted(32, [](QPainter& p) {
            p.setPen(pen(QColor(150, 110, 30), 1.2));
            p.setBrush(QColor(235, 190, 90));
            p.drawRoundedRect(QRectF(3, 8, 22, 18), 2, 2);
            p.setBrush(QColor(250, 215, 120));
            QPolygonF front({QPointF(7, 13), QPointF(29, 13), QPointF(25, 26), QPointF(3, 26)});
            p.drawPolygon(front);
        });
    }
    if (name == QLatin1String("SaveBtn")) {
        return painted(32, [](QPainter& p) {
            p.setPen(pen(QColor(30, 60, 120), 1.2));
            p.setBrush(QColor(60, 110, 190));
            p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(9, 5, 14, 9));
            p.setBrush(QColor(210, 210, 210));
            p.drawRect(QRectF(10, 19, 12, 9));
        });
    }
    if (name == QLatin1String("TransBtn")) {
        return painted(32, [](QPainter& p) {
            p.setPen(pen(kBlue, 1.4));
            p.setBrush(QColor(215, 230, 250));
            p.drawRoundedRect(QRectF(2, 3, 18, 13), 3, 3);
            p.setPen(pen(QColor(190, 50, 40), 1.4));
            p.setBrush(QColor(250, 225, 220));
            p.drawRoundedRect(QRectF(12, 15, 18, 13), 3, 3);
            p.setPen(pen(kBlue, 1.4));
            p.drawLine(QPointF(6, 7), QPointF(16, 7));
            p.drawLine(QPointF(6, 11), QPointF(13, 11));
            p.setPen(pen(QColor(190, 50, 40), 1.4));
            p.drawLine(QPointF(16, 19), QPointF(26, 19));
            p.drawLine(QPointF(16, 23), QPointF(23, 23));
        });
    }
    if (name == QLatin1String("ClearBtn")) {
        return painted(32, [](QPainter& p) {
            p.setPen(pen(QColor(120, 80, 30), 3));
            p.drawLine(QPointF(22, 4), QPointF(16, 16));
            p.setPen(pen(QColor(150, 110, 30), 1));
            p.setBrush(QColor(230, 200, 60));
            QPolygonF brush({QPointF(11, 15), QPointF(21, 18), QPointF(18, 28), QPointF(5, 24)});
            p.drawPolygon(brush);
        });
    }
    if (name == QLatin1String("BitBtn6") || name == QLatin1String("BackBtn"))
        return arrow(true, name == QLatin1String("BitBtn6") ? QColor(60, 150, 70) : kBlue);
    if (name == QLatin1String("ForwardBtn"))
        return arrow(false, kBlue);
    if (name == QLatin1String("StopBtn")) {
        return painted(32, [](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(200, 50, 40));
            p.drawEllipse(QRectF(4, 4, 24, 24));
            p.setPen(pen(Qt::white, 3));
            p.drawLine(QPointF(11, 11), QPointF(21, 21));
            p.drawLine(QPointF(21, 11), QPointF(11, 21));
        });
    }
    if (name == QLatin1String("RefreshBtn") || name == QLatin1String("ReTranBtn")) {
        return painted(32, [](QPainter& p) {
            p.setPen(pen(QColor(40, 140, 60), 3));
            // Angles are in sixteenths of a degree, counted anticlockwise from three o'clock. The
            // arc starts at 60 degrees and spans 280, leaving a gap from 340 to 60 degrees at the
            // upper right, where the triangle below draws the arrowhead.
            p.drawArc(QRectF(7, 7, 18, 18), 60 * 16, 280 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(40, 140, 60));
            p.drawPolygon(QPolygonF({QPointF(19, 3), QPointF(26, 9), QPointF(17, 12)}));
        });
    }
    if (name == QLatin1String("GoBtn")) {
        return painted(32, [](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(40, 140, 60));
            // The triangle points right, with its apex at (27, 16), the middle of the icon's
            // height.
            p.drawPolygon(QPolygonF({QPointF(8, 5), QPointF(27, 16), QPointF(8, 27)}));
        });
    }
    if (name == QLatin1String("HomeBtn")) {
        return painted(32, [](QPainter& p) {
            p.setPen(pen(QColor(120, 50, 30), 1.4));
            p.setBrush(QColor(200, 80, 50));
            p.drawPolygon(QPolygonF({QPointF(3, 15), QPointF(16, 4), QPointF(29, 15)}));
            p.setPen(pen(QColor(90, 90, 90), 1.2));
            p.setBrush(QColor(240, 230, 200));
            p.drawRect(QRectF(7, 15, 18, 13));
            p.setBrush(QColor(120, 80, 40));
            p.drawRect(QRectF(14, 20, 5, 8));
        });
    }
    if (name == QLatin1String("ObBtn")) {
        return painted(32, [](QPainter& p) {
            p.setPen(pen(QColor(60, 60, 60), 1.2));
            p.setBrush(QColor(230, 240, 250));
            p.drawRoundedRect(QRectF(3, 5, 26, 20), 2, 2);
            p.setBrush(kBlue);
            p.drawRect(QRectF(3, 5, 26, 4));
            p.setPen(pen(kBlue, 2));
            p.setBrush(Qt::NoBrush);
            // With no brush the ring stays hollow, and the line from (20, 21) to (26, 28) is its
            // handle.
            p.drawEllipse(QRectF(12, 13, 9, 9));
            p.drawLine(QPointF(20, 21), QPointF(26, 28));
        });
    }
    if (name == QLatin1String("TextBtn"))
        return page([](QPainter&) {});
    if (name == QLatin1String("HelpBtn")) {
        return painted(32, [](QPainter& p) {
            p.setPen(pen(QColor(60, 60, 60), 1.2));
            p.setBrush(QColor(245, 245, 245));
            p.drawRoundedRect(QRectF(3, 5, 26, 22), 2, 2);
            p.setPen(pen(QColor(190, 50, 40), 2));
            p.drawLine(QPointF(8, 12), QPointF(16, 12));
            p.drawLine(QPointF(12, 12), QPointF(9, 22));
            p.drawLine(QPointF(12, 15), QPointF(16, 21));
            p.setPen(pen(kBlue, 2));
            p.drawLine(QPointF(19, 11), QPointF(25, 11));
            p.drawLine(QPointF(22, 11), QPointF(22, 22));
            p.drawLine(QPointF(19, 16), QPointF(25, 16));
        });
    }
    if (name == QLatin1String("SpeedButton5")) {
        return painted(32, [](QPainter& p) {
            p.setPen(pen(kBlue, 1.5));
            p.setBrush(QColor(215, 232, 250));
            p.drawEllipse(QRectF(4, 4, 24, 24));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(11, 4, 10, 24));
            p.drawLine(QPointF(4, 16), QPointF(28, 16));
            p.drawLine(QPointF(6, 10), QPointF(26, 10));
            p.drawLine(QPointF(6, 22), QPointF(26, 22));
        });
    }
    if (name == QLatin1String("SpeedButton2")) {
        return painted(32, [](QPainter& p) {
            p.setPen(pen(QColor(60, 60, 60), 1.5));
            p.setBrush(Qt::white);
            p.drawRect(9, 4, 14, 10);
            p.setBrush(QColor(170, 170, 170));
            p.drawRoundedRect(4, 13, 24, 10, 2, 2);
            p.setBrush(Qt::white);
            p.drawRect(9, 20, 14, 8);
        });
    }
    if (name == QLatin1String("SetBtn")) {
        return painted(32, [](QPainter& p) {
            p.setPen(pen(kBlue, 2.5));
            // Two arrows, each with a single barb. The upper one points right, with its barb
            // running from (20, 5) to the tip at (26, 11). The lower one points left, with its
            // barb running from the tip at (6, 21) to (12, 27).
            p.drawLine(6, 11, 26, 11);
            p.drawLine(20, 5, 26, 11);
            p.drawLine(6, 21, 26, 21);
            p.drawLine(6, 21, 12, 27);
        });
    }
    if (name == QLatin1String("FontBtn")) {
        return painted(32, [](QPainter& p) {
            p.setPen(pen(QColor(60, 60, 140), 2.6));
            p.drawLine(QPointF(6, 27), QPointF(14, 5));
            p.drawLine(QPointF(14, 5), QPointF(22, 27));
            p.drawLine(QPointF(9, 19), QPointF(19, 19));
            p.setPen(pen(QColor(190, 50, 40), 2));
            p.drawLine(QPointF(23, 14), QPointF(29, 14));
            p.drawLine(QPointF(26, 11), QPointF(26, 27));
        });
    }
    if (name == QLatin1String("SpeedButton1")) {
        return painted(32, [](QPainter& p) {
            const QColor cs[] = {QColor(220, 40, 40), QColor(240, 200, 0), QColor(40, 160, 60), QColor(40, 90, 210)};
            for (int i = 0; i < 4; ++i) {
                p.setBrush(cs[i]);
                p.setPen(Qt::NoPen);
                // Circles of radius 6 sit in a 2 by 2 grid: i % 2 picks the column and i / 2 the
                // row, so i = 3 lands at (21, 21).
                p.drawEllipse(QPointF(11 + (i % 2) * 10, 11 + (i / 2) * 10), 6, 6);
            }
        });
    }
    if (name == QLatin1String("BoldBtn")) return letter(QStringLiteral("B"), true, false, false);
    if (name == QLatin1String("ItalicBtn")) return letter(QStringLiteral("I"), false, true, false);
    if (name == QLatin1String("UnderlineBtn")) return letter(QStringLiteral("U"), false, false, true);
    if (name == QLatin1String("LeftBtn")) return alignIcon(Qt::AlignLeft);
    if (name == QLatin1String("CentreBtn")) return alignIcon(Qt::AlignHCenter);
    if (name == QLatin1String("RightBtn")) return alignIcon(Qt::AlignRight);
    // An unknown name gives a default-constructed QIcon, for which isNull() is true.
    return {};
}

} // namespace verbolo
