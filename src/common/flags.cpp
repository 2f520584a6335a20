/*
 * Paints each language's flag into a transparent pixmap using QPainter shapes alone. FlagPixmap
 * sets up an antialiased painter clipped to a rectangle inset by half a pixel. paintFlag chooses
 * the drawing by index, and a grey one-pixel border is drawn over it once clipping is lifted.
 * bandsH and bandsV split a rectangle into equal stripes, and star builds a five-pointed polygon.
 * FlagIcon bundles two sizes of the same flag, and indices outside 0..9 get a plain light grey
 * field.
 */
#include "common/flags.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace verbolo {

namespace {

// Stripes run top to bottom, one per colour, each of equal height. The extra half pixel overlaps
// the next stripe so antialiasing leaves no pale seam between them. For example, a 13-pixel-high
// rectangle with three colours gives stripes about 4.33 pixels high.
void bandsH(QPainter& p, const QRectF& r, std::initializer_list<QColor> colors)
{
    qreal h = r.height() / colors.size();
    int i = 0;
    for (const QColor& c : colors)
        p.fillRect(QRectF(r.left(), r.top() + i++ * h, r.width(), h + 0.5), c);
}

// Same as bandsH but with the stripes running left to right, each of equal width and overlapping
// its neighbour by half a pixel.
void bandsV(QPainter& p, const QRectF& r, std::initializer_list<QColor> colors)
{
    qreal w = r.width() / colors.size();
    int i = 0;
    for (const QColor& c : colors)
        p.fillRect(QRectF(r.left() + i++ * w, r.top(), w + 0.5, r.height()), c);
}

// Builds ten vertices that alternate between the outer radius and an inner radius of 0.4 of it.
// They start straight up at -π/2 and step by 36°, so the first point is the top tip and the points
// alternate tip and notch.
void star(QPainter& p, QPointF c, qreal radius, const QColor& color)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        qreal rr = (i % 2) ? radius * 0.4 : radius;
        qreal a = -M_PI / 2 + i * M_PI / 5;
        QPointF pt(c.x() + rr * qCos(a), c.y() + rr * qSin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    p.fillPath(path, color);
}

// Draws flag INDEX to fill R. It leaves the painter's pen and brush changed, which is why
// FlagPixmap sets both again before drawing the border.
void paintFlag(QPainter& p, int index, const QRectF& r)
{
    const qreal w = r.width(), h = r.height();
    switch (index) {
    case 0: { // English: the Union flag
        p.fillRect(r, QColor(1, 33, 105));
        // The broad white diagonals go down first and the narrower red ones over them. The white
        // and red crosses follow, 0.34h and 0.2h wide. Their widths come from the height rather
        // than the width, so both arms of each cross have the same thickness.
        p.setPen(QPen(Qt::white, h * 0.2));
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.bottomLeft(), r.topRight());
        p.setPen(QPen(QColor(200, 16, 46), h * 0.08));
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.bottomLeft(), r.topRight());
        p.fillRect(QRectF(r.left(), r.center().y() - h * 0.17, w, h * 0.34), Qt::white);
        p.fillRect(QRectF(r.center().x() - h * 0.17, r.top(), h * 0.34, h), Qt::white);
        p.fillRect(QRectF(r.left(), r.center().y() - h * 0.1, w, h * 0.2), QColor(200, 16, 46));
        p.fillRect(QRectF(r.center().x() - h * 0.1, r.top(), h * 0.2, h), QColor(200, 16, 46));
        break;
    }
    case 1: bandsV(p, r, {QColor(0, 35, 149), Qt::white, QColor(237, 41, 57)}); break;
    case 2: bandsH(p, r, {Qt::black, QColor(221, 0, 0), QColor(255, 206, 0)}); break;
    case 3:
        // Four equal bands with the middle colour repeated, so the middle stripe is twice as tall
        // as each outer one.
        bandsH(p, r, {QColor(170, 21, 27), QColor(241, 191, 0), QColor(241, 191, 0), QColor(170, 21, 27)});
        break;
    case 4: bandsV(p, r, {QColor(0, 146, 70), Qt::white, QColor(206, 43, 55)}); break;
    case 5: {
        p.fillRect(r, QColor(255, 0, 0));
        p.fillRect(QRectF(r.left(), r.top(), w * 0.4, h), QColor(0, 102, 0));
        p.setBrush(QColor(255, 255, 0));
        p.setPen(Qt::NoPen);
        // The disc is centred on the boundary between the two fields, at 0.4 of the width, so it
        // straddles them.
        p.drawEllipse(QPointF(r.left() + w * 0.4, r.center().y()), h * 0.22, h * 0.22);
        break;
    }
    case 6: bandsH(p, r, {Qt::white, QColor(0, 57, 166), QColor(213, 43, 30)}); break;
    case 7: {
        p.fillRect(r, QColor(238, 28, 37));
        // One large star and four small ones, each placed at fixed fractions of the rectangle's
        // width and height.
        star(p, QPointF(r.left() + w * 0.17, r.top() + h * 0.28), h * 0.2, QColor(255, 255, 0));
        star(p, QPointF(r.left() + w * 0.33, r.top() + h * 0.12), h * 0.07, QColor(255, 255, 0));
        star(p, QPointF(r.left() + w * 0.4, r.top() + h * 0.25), h * 0.07, QColor(255, 255, 0));
        star(p, QPointF(r.left() + w * 0.4, r.top() + h * 0.42), h * 0.07, QColor(255, 255, 0));
        star(p, QPointF(r.left() + w * 0.33, r.top() + h * 0.55), h * 0.07, QColor(255, 255, 0));
        break;
    }
    case 8: {
        p.fillRect(r, Qt::white);
        QPointF c = r.center();
        qreal rad = h * 0.25;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(205, 46, 58));
        // Angles are in sixteenths of a degree: the first pie covers 0° to 180° (the upper half),
        // the second 180° to 360° (the lower half).
        p.drawPie(QRectF(c.x() - rad, c.y() - rad, 2 * rad, 2 * rad), 0, 180 * 16);
        p.setBrush(QColor(0, 71, 160));
        p.drawPie(QRectF(c.x() - rad, c.y() - rad, 2 * rad, 2 * rad), 180 * 16, 180 * 16);
        // The pen is at least one pixel wide so the bars stay visible at the 20×14 size.
        p.setPen(QPen(Qt::black, qMax<qreal>(1.0, h * 0.05)));
        // Three short bars in the top-left corner, each 0.08h lower than the last, are mirrored in
        // the bottom-right corner.
        for (int i = 0; i < 3; ++i) {
            p.drawLine(QPointF(r.left() + w * 0.08, r.top() + h * (0.12 + 0.08 * i)),
                       QPointF(r.left() + w * 0.2, r.top() + h * (0.05 + 0.08 * i)));
            p.drawLine(QPointF(r.right() - w * 0.08, r.bottom() - h * (0.12 + 0.08 * i)),
                       QPointF(r.right() - w * 0.2, r.bottom() - h * (0.05 + 0.08 * i)));
        }
        break;
    }
    case 9: {
        p.fillRect(r, Qt::white);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(188, 0, 45));
        p.drawEllipse(r.center(), h * 0.3, h * 0.3);
        break;
    }
    default: p.fillRect(r, Qt::lightGray);
    }
}

} // namespace

QPixmap FlagPixmap(int languageIndex, const QSize& size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The rectangle is inset by half a pixel so the one-pixel border falls on pixel centres and
    // stays sharp. The clip keeps every flag's drawing inside it.
    QRectF r(0.5, 0.5, size.width() - 1, size.height() - 1);
    p.setClipRect(r);
    paintFlag(p, languageIndex, r);
    p.setClipping(false);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    return pm;
}

QIcon FlagIcon(int languageIndex)
{
    QIcon icon;
    // Two sizes let the icon pick the nearer one wherever it is shown.
    icon.addPixmap(FlagPixmap(languageIndex, QSize(20, 14)));
    icon.addPixmap(FlagPixmap(languageIndex, QSize(32, 22)));
    return icon;
}

} // namespace verbolo
