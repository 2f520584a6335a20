#include "ui/captions/captionfit.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QToolButton>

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

} // namespace

void FitButtonCaption(QToolButton* button, double minimumPointSize)
{
    if (!button)
        return;
    const QFont base = QApplication::font(button);
    const QString text = shownText(button->text());
    const qreal available = button->width() - CaptionMargin;
    const int largest = QFontInfo(base).pixelSize();
    const int smallest = qMax(1, qRound(minimumPointSize * button->logicalDpiY() / 72.0));
    if (text.isEmpty() || available <= 0 || largest <= 0) {
        button->setFont(base);
        return;
    }
    // The largest type that fits, in the normal width or a little narrower;
    // the narrowest width only when nothing else fits.
    QFont font = base;
    for (int pixels = largest; pixels >= smallest; --pixels) {
        for (int stretch : {int(QFont::AnyStretch), int(QFont::SemiCondensed), int(QFont::Condensed)}) {
            if (stretch == QFont::Condensed && pixels > smallest + 2)
                continue;
            font.setStretch(stretch);
            font.setPixelSize(pixels);
            if (QFontMetricsF(font).horizontalAdvance(text) <= available) {
                button->setFont(font);
                return;
            }
        }
    }
    button->setFont(font);  // the smallest, narrowest type: the style cuts the rest
}

void FitButtonCaptions(QWidget* parent)
{
    if (!parent)
        return;
    for (QToolButton* b : parent->findChildren<QToolButton*>())
        if (b->toolButtonStyle() == Qt::ToolButtonTextUnderIcon && !b->text().isEmpty())
            FitButtonCaption(b);
}

} // namespace verbolo
