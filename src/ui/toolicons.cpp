#include "ui/toolicons.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace verbolo {

namespace {

QIcon glyph(const QString& text, const QFont& font, const QColor& color = QColor(30, 30, 30))
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(color);
    p.drawText(pm.rect(), Qt::AlignCenter, text);
    return QIcon(pm);
}

QIcon alignIcon(Qt::Alignment a)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    const int widths[] = {16, 10, 16, 12};
    for (int i = 0; i < 4; ++i) {
        int w = widths[i];
        int x = a == Qt::AlignLeft ? 4 : a == Qt::AlignRight ? 20 - w : 12 - w / 2;
        p.drawLine(x, 6 + i * 4, x + w, 6 + i * 4);
    }
    return QIcon(pm);
}

QIcon painted(const std::function<void(QPainter&)>& draw)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return QIcon(pm);
}

} // namespace

QIcon ToolIcon(const QString& name)
{
    QStyle* s = QApplication::style();
    QFont f = QApplication::font();
    f.setPixelSize(16);
    if (name == QLatin1String("OpenBtn")) return s->standardIcon(QStyle::SP_DialogOpenButton);
    if (name == QLatin1String("SaveBtn")) return s->standardIcon(QStyle::SP_DialogSaveButton);
    if (name == QLatin1String("ClearBtn")) return s->standardIcon(QStyle::SP_DialogResetButton);
    if (name == QLatin1String("BitBtn6")) return s->standardIcon(QStyle::SP_ArrowBack);
    if (name == QLatin1String("BackBtn")) return s->standardIcon(QStyle::SP_ArrowLeft);
    if (name == QLatin1String("ForwardBtn")) return s->standardIcon(QStyle::SP_ArrowRight);
    if (name == QLatin1String("StopBtn")) return s->standardIcon(QStyle::SP_BrowserStop);
    if (name == QLatin1String("RefreshBtn") || name == QLatin1String("ReTranBtn"))
        return s->standardIcon(QStyle::SP_BrowserReload);
    if (name == QLatin1String("GoBtn")) return s->standardIcon(QStyle::SP_MediaPlay);
    if (name == QLatin1String("HomeBtn")) return s->standardIcon(QStyle::SP_DirHomeIcon);
    if (name == QLatin1String("ObBtn")) return s->standardIcon(QStyle::SP_FileDialogContentsView);
    if (name == QLatin1String("TextBtn")) return s->standardIcon(QStyle::SP_FileDialogDetailedView);
    if (name == QLatin1String("HelpBtn")) return s->standardIcon(QStyle::SP_FileDialogInfoView);
    if (name == QLatin1String("SpeedButton5")) return s->standardIcon(QStyle::SP_DriveNetIcon);
    if (name == QLatin1String("SpeedButton2")) {
        return painted([](QPainter& p) {
            p.setPen(QPen(QColor(60, 60, 60), 1.5));
            p.setBrush(Qt::white);
            p.drawRect(9, 4, 14, 10);
            p.setBrush(QColor(170, 170, 170));
            p.drawRoundedRect(4, 13, 24, 10, 2, 2);
            p.setBrush(Qt::white);
            p.drawRect(9, 20, 14, 8);
        });
    }
    if (name == QLatin1String("SetBtn")) {
        return painted([](QPainter& p) {
            p.setPen(QPen(QColor(30, 90, 170), 2.5));
            p.drawLine(6, 11, 26, 11);
            p.drawLine(20, 5, 26, 11);
            p.drawLine(6, 21, 26, 21);
            p.drawLine(6, 21, 12, 27);
        });
    }
    if (name == QLatin1String("TransBtn")) {
        return painted([](QPainter& p) {
            QFont ff = QApplication::font();
            ff.setPixelSize(14);
            ff.setBold(true);
            p.setFont(ff);
            p.setPen(QColor(20, 70, 160));
            p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("A"));
            p.setPen(QColor(190, 40, 40));
            p.drawText(QRect(12, 12, 20, 20), Qt::AlignCenter, QString(QChar(0x6587)));
        });
    }
    if (name == QLatin1String("FontBtn")) {
        QFont ff = f;
        ff.setFamily(QStringLiteral("Serif"));
        ff.setPixelSize(22);
        return glyph(QStringLiteral("F"), ff, QColor(60, 60, 140));
    }
    if (name == QLatin1String("SpeedButton1")) {
        return painted([](QPainter& p) {
            const QColor cs[] = {QColor(220, 40, 40), QColor(240, 200, 0), QColor(40, 160, 60), QColor(40, 90, 210)};
            for (int i = 0; i < 4; ++i) {
                p.setBrush(cs[i]);
                p.setPen(Qt::NoPen);
                p.drawEllipse(QPointF(11 + (i % 2) * 10, 11 + (i / 2) * 10), 6, 6);
            }
        });
    }
    if (name == QLatin1String("BoldBtn")) { QFont b = f; b.setBold(true); return glyph(QStringLiteral("B"), b); }
    if (name == QLatin1String("ItalicBtn")) { QFont i = f; i.setItalic(true); return glyph(QStringLiteral("I"), i); }
    if (name == QLatin1String("UnderlineBtn")) { QFont u = f; u.setUnderline(true); return glyph(QStringLiteral("U"), u); }
    if (name == QLatin1String("LeftBtn")) return alignIcon(Qt::AlignLeft);
    if (name == QLatin1String("CentreBtn")) return alignIcon(Qt::AlignHCenter);
    if (name == QLatin1String("RightBtn")) return alignIcon(Qt::AlignRight);
    return {};
}

} // namespace verbolo
