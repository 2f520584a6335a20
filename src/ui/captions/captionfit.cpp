#include "ui/captions/captionfit.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QStyleOptionToolButton>

#include <algorithm>
#include <cmath>

namespace verbolo {

namespace {

// The caption as drawn: "&&" shows one ampersand, a single "&" marks the
// mnemonic and is not drawn.
QString shownText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        out += text[i];
    }
    return out;
}

qreal roomFor(const QWidget* button) { return button->width() - CaptionMargin; }

// The types a caption may take, largest first: each size from the button's
// own down to the smallest readable one, in the normal width or a little
// narrower; the narrowest width only near the smallest size.
template <typename Visit>
bool forEachCaptionFont(const QWidget* button, Visit visit)
{
    const QFont base = QApplication::font(button);
    const int largest = QFontInfo(base).pixelSize();
    const int smallest = SmallestCaptionPixels(button);
    QFont font = base;
    for (int pixels = largest; pixels >= smallest; --pixels) {
        for (int stretch : {int(QFont::AnyStretch), int(QFont::SemiCondensed), int(QFont::Condensed)}) {
            if (stretch == QFont::Condensed && pixels > smallest + 2)
                continue;
            font.setStretch(stretch);
            if (pixels != largest)
                font.setPixelSize(pixels);
            if (visit(font))
                return true;
        }
    }
    return false;
}

} // namespace

QString CaptionButton::shownCaption() const
{
    const QString whole = shownText(text());
    const QFontMetricsF metrics(font());
    if (metrics.horizontalAdvance(whole) <= roomFor(this))
        return whole;
    return metrics.elidedText(whole, Qt::ElideRight, qMax<qreal>(0, roomFor(this)));
}

void CaptionButton::initStyleOption(QStyleOptionToolButton* option) const
{
    QToolButton::initStyleOption(option);
    const QString shown = shownCaption();
    if (shown != shownText(text())) {
        // The style reads "&" as a mnemonic mark: a cut caption shows none.
        option->text = QString(shown).replace(QLatin1Char('&'), QLatin1String("&&"));
    }
}

int SmallestCaptionPixels(const QWidget* widget)
{
    const QFont readable = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
    int pixels = readable.pixelSize();
    if (readable.pointSizeF() > 0)
        pixels = qRound(readable.pointSizeF() * widget->logicalDpiY() / 72.0);
    const int own = QFontInfo(QApplication::font(widget)).pixelSize();
    return qMax(1, qMin(pixels, own));
}

int CaptionWidthNeeded(const QToolButton* button)
{
    const QString text = shownText(button->text());
    if (text.isEmpty())
        return 0;
    qreal narrowest = QFontMetricsF(QApplication::font(button)).horizontalAdvance(text);
    forEachCaptionFont(button, [&](const QFont& font) {
        narrowest = std::min(narrowest, QFontMetricsF(font).horizontalAdvance(text));
        return false;
    });
    return int(std::ceil(narrowest)) + CaptionMargin;
}

void FitButtonCaption(QToolButton* button)
{
    if (!button)
        return;
    const QString text = shownText(button->text());
    const qreal available = roomFor(button);
    const bool fits = text.isEmpty() || forEachCaptionFont(button, [&](const QFont& font) {
        if (QFontMetricsF(font).horizontalAdvance(text) > available)
            return false;
        button->setFont(font);
        return true;
    });
    if (fits) {
        button->setAccessibleName(QString());
        button->setToolTip(QString());
        return;
    }
    // Cut in the narrowest readable type, which keeps the most of it.
    QFont font = QApplication::font(button);
    font.setStretch(QFont::Condensed);
    const int smallest = SmallestCaptionPixels(button);
    if (smallest < QFontInfo(font).pixelSize())
        font.setPixelSize(smallest);
    button->setFont(font);
    button->setAccessibleName(text);
    button->setToolTip(text);
}

QList<int> ShareRoom(const QList<int>& wanted, int room)
{
    QList<int> share(wanted.size(), 0);
    room = qMax(0, room);
    qint64 total = 0;
    for (int w : wanted)
        total += qMax(0, w);
    if (total <= room) {
        for (int i = 0; i < wanted.size(); ++i)
            share[i] = qMax(0, wanted[i]);
        return share;
    }
    // The largest cap that everyone can have; the pixels left over go one
    // each to the first of those who want more than the cap.
    auto sumUnder = [&](int cap) {
        qint64 sum = 0;
        for (int w : wanted)
            sum += qBound(0, w, cap);
        return sum;
    };
    int low = 0, high = room;
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        if (sumUnder(mid) <= room)
            low = mid;
        else
            high = mid - 1;
    }
    qint64 left = room - sumUnder(low);
    for (int i = 0; i < wanted.size(); ++i) {
        share[i] = qBound(0, wanted[i], low);
        if (left > 0 && wanted[i] > low) {
            ++share[i];
            --left;
        }
    }
    return share;
}

} // namespace verbolo
