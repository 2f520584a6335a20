/*
 * Builds the modal About dialog: a sunken frame with a painted program picture and a shadowed
 * product name, lines of version and contact text, and Support and OK buttons. Label9 acts as a
 * link: an event filter swaps its text on hover, restores it on leave, and opens the support mail
 * address on a left click released inside it, the same action as the Support button. run() shows
 * the dialog through a process-wide hook when one is set, otherwise through exec().
 */
#include "ui/about/aboutbox.h"

#include "ui/about/helplinks.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace verbolo {

namespace {

const QColor kTeal(0, 128, 128);

TAbout::ExecHook& execHook()
{
    // A function-local static, so the hook exists on first use whatever the initialization order;
    // SetExecHook replaces it for every later dialog.
    static TAbout::ExecHook hook;
    return hook;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, const QColor& color, int pointSize,
              bool bold)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    // A pointSize of 0 or less keeps the inherited size; the colour goes into the WindowText role
    // of the label's own palette.
    if (pointSize > 0)
        f.setPointSize(pointSize);
    f.setBold(bold);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

// The host part of a configured site address ("host" or "host:port").
QString domainOf(const QString& site)
{
    // fromUserInput supplies a scheme, so a value like host:8080 yields host; when no host can be
    // found, the configured text is shown unchanged.
    const QUrl url = QUrl::fromUserInput(site);
    return url.host().isEmpty() ? site : url.host();
}

} // namespace

QPixmap ProgramPicture(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything is drawn on a 64-unit grid and scaled, so ProgramPicture(32) draws the same
    // picture at half size.
    p.scale(size / 64.0, size / 64.0);
    // Two speech bubbles, one per language, overlapping.
    p.setPen(QPen(QColor(0, 90, 90), 2));
    p.setBrush(kTeal);
    p.drawRoundedRect(QRectF(4, 6, 38, 28), 6, 6);
    p.drawPolygon(QPolygonF({QPointF(12, 33), QPointF(12, 44), QPointF(22, 33)}));
    p.setBrush(QColor(240, 200, 60));
    p.setPen(QPen(QColor(150, 110, 20), 2));
    p.drawRoundedRect(QRectF(24, 26, 36, 26), 6, 6);
    p.drawPolygon(QPolygonF({QPointF(50, 51), QPointF(52, 61), QPointF(42, 51)}));
    QFont f;
    f.setBold(true);
    f.setPixelSize(18);
    p.setFont(f);
    p.setPen(Qt::white);
    // The letters are centred in the same rectangles as the bubbles' bodies.
    p.drawText(QRectF(4, 6, 38, 28), Qt::AlignCenter, QStringLiteral("A"));
    p.setPen(QColor(60, 40, 0));
    p.drawText(QRectF(24, 26, 36, 26), Qt::AlignCenter, QStringLiteral("Ab"));
    return pm;
}

TAbout::TAbout(QWidget* parent, const ServicesConfig& services)
    : QDialog(parent), supportMail_(services.supportMail)
{
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("About"));
    setModal(true);

    // The frame across the top: picture, product name with its shadow, "(TM)".
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::Panel);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setFixedHeight(88);

    Image1 = new QLabel(Bevel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(ProgramPicture(64));
    Image1->setAccessibleName(QStringLiteral("Verbolo"));
    Image1->setGeometry(12, 12, 64, 64);

    Label4 = label(Bevel1, "Label4", QStringLiteral("Verbolo"), QColor(170, 200, 200), 26, true);
    Label1 = label(Bevel1, "Label1", QStringLiteral("Verbolo"), kTeal, 26, true);
    Label4->adjustSize();
    Label1->adjustSize();
    // Centres the name vertically in the frame's fixed 88-pixel height; a label 40 pixels tall
    // gives a top of 24.
    const int nameTop = (88 - Label1->height()) / 2;
    // The pale copy sits 2 pixels right and down and was created first, so the teal name is drawn
    // over it as its shadow.
    Label4->move(98, nameTop + 2);
    Label1->move(96, nameTop);
    Label2 = label(Bevel1, "Label2", QStringLiteral("(TM)"), Qt::blue, 7, false);
    Label2->adjustSize();
    // Placed from Label1's size after adjustSize, so the mark follows the name's real width.
    Label2->move(Label1->x() + Label1->width() + 2, nameTop + 6);

    Label8 = label(this, "Label8", QStringLiteral("Version 3.20  (Build 3999)"), kTeal, 0, true);
    // The visible line shows infoMail, while clicks, the Support button and the tooltip use
    // supportMail_.
    Label9 = label(this, "Label9", QStringLiteral("Email Technical Support: ") + services.infoMail, kTeal, 0, true);
    Label9->setCursor(Qt::PointingHandCursor);
    Label9->setAttribute(Qt::WA_Hover);
    // Installing the dialog as the filter routes Label9's enter, leave and release events to
    // eventFilter.
    Label9->installEventFilter(this);
    Label9->setToolTip(supportMail_);
    Label10 = label(this, "Label10",
                    QStringLiteral("Acknowlege To: ") + domainOf(services.siteHost(2)) + QStringLiteral(" services"),
                    kTeal, 0, true);
    Label6 = label(this, "Label6", QStringLiteral("Copyright (C) 2026 the makers of Verbolo."), kTeal, 0, true);
    Label7 = label(this, "Label7", QStringLiteral("Translations come from the services you choose."), kTeal, 0,
                   true);

    Button2 = new QPushButton(QStringLiteral("Support"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    for (QPushButton* b : {Button1, Button2}) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }
    // OK is the default button, so Return accepts the dialog.
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &TAbout::Button2Click);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 12, 12, 12);
    v->addWidget(Bevel1);
    v->addSpacing(8);
    for (QLabel* l : {Label8, Label9, Label10})
        v->addWidget(l);
    v->addSpacing(10);
    v->addWidget(Label6);
    v->addWidget(Label7);
    v->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    v->addLayout(buttons);
    // Wide enough for the support line in either of its two texts.
    Bevel1->setMinimumWidth(qMax(360, Label9->fontMetrics().horizontalAdvance(
                                          QStringLiteral("<<<Click me to send an E-mail to the author>>>")) + 8));
    // SetFixedSize makes the dialog take its layout's size hint, so it cannot be resized.
    v->setSizeConstraint(QLayout::SetFixedSize);
}

void TAbout::Button2Click()
{
    OpenWithDesktop(SupportMailUrl(supportMail_));
}

void TAbout::Label9Click()
{
    OpenWithDesktop(SupportMailUrl(supportMail_));
}

void TAbout::Label9MouseEnter()
{
    // The flag stops a second Enter from saving the swapped text as the original.
    if (label9Swapped_)
        return;
    label9Saved_ = Label9->text();
    label9Swapped_ = true;
    Label9->setText(QStringLiteral("<<<Click me to send an E-mail to the author>>>"));
}

void TAbout::Label9MouseLeave()
{
    // Without a prior Enter there is nothing saved to restore.
    if (!label9Swapped_)
        return;
    label9Swapped_ = false;
    Label9->setText(label9Saved_);
}

bool TAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label9) {
        switch (event->type()) {
        case QEvent::Enter:
            Label9MouseEnter();
            break;
        case QEvent::Leave:
            Label9MouseLeave();
            break;
        case QEvent::MouseButtonRelease:
            // The click counts only when the left button is released over the label, so pressing
            // and then dragging off cancels it.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
                && Label9->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                Label9Click();
            break;
        default:
            break;
        }
    }
    // The event is never consumed here, so the label still receives it.
    return QDialog::eventFilter(watched, event);
}

void TAbout::SetExecHook(ExecHook hook)
{
    execHook() = std::move(hook);
}

int TAbout::run()
{
    // A set hook takes over entirely, and its result is returned in place of exec's.
    if (execHook())
        return execHook()(*this);
    return exec();
}

} // namespace verbolo
