/*
 * Builds the viewer window and shows the result file in it once. The window is a browser widget,
 * or a label with the load error when no browser can be made, over a fixed-height panel of four
 * picture buttons. Picture paints each button's icon at run time, keyed by the button's caption.
 * The buttons only show messages or close the window, since the commands themselves live in the
 * page menu. The help text is kept with carriage returns, which BitBtn4Click turns into line
 * breaks before showing it.
 */
#include "viewer/viewerwindow.h"

#include "common/appmessages.h"
#include "common/programlauncher.h"
#include "web/browser.h"
#include "web/resultplace.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace verbolo::viewer {

namespace {
// The window opens at this size, centred on the primary screen: 533/2 and 367/2 truncate to 266
// and 183, which are taken off the screen's centre.
constexpr int kWidth = 533;
constexpr int kHeight = 367;
// Holds a row of 25-pixel buttons placed 11 pixels down, leaving 7 pixels below them.
constexpr int kPanelHeight = 43;

// Small pictures drawn here, so that the buttons need no image files.
QIcon Picture(const QString& name)
{
    // NAME is a button caption. A name not handled below yields this blank, transparent 16x16
    // pixmap, and Help returns the style's icon instead of any drawing.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40);
    if (name == QLatin1String("Change")) {
        // Two letters of different scripts with a swap arrow.
        QFont f = QApplication::font();
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(20, 70, 160));
        // The two letters sit in 9x9 boxes at opposite corners, top left and bottom right. The
        // L-shaped strokes below fill the other two corners as the swap arrow.
        p.drawText(QRect(0, 0, 9, 9), Qt::AlignCenter, QStringLiteral("A"));
        p.setPen(QColor(170, 30, 30));
        p.drawText(QRect(7, 7, 9, 9), Qt::AlignCenter, QString(QChar(0x3042)));
        p.setPen(QPen(ink, 1.2));
        p.drawLine(QPointF(3, 11), QPointF(3, 14));
        p.drawLine(QPointF(3, 14), QPointF(6, 14));
        p.drawLine(QPointF(12, 5), QPointF(12, 2));
        p.drawLine(QPointF(12, 2), QPointF(9, 2));
    } else if (name == QLatin1String("Print")) {
        // Half-pixel coordinates put a 1-pixel pen on pixel centres, so the antialiased outlines
        // stay sharp.
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(150, 150, 150));
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
    } else if (name == QLatin1String("Help")) {
        return QApplication::style()->standardIcon(QStyle::SP_DialogHelpButton);
    } else if (name == QLatin1String("Close")) {
        p.setPen(QPen(QColor(180, 30, 30), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    }
    return QIcon(pm);
}
} // namespace

QString TForm1::HelpText()
{
    // Continuation lines begin with 15 spaces, which sets them in under the text of the labelled
    // line above.
    const QString indent(15, u' ');
    return QStringList{
        QStringLiteral("Change: Change the current Coding scheme and Displaying font"),
        QStringLiteral("Print:      Print out the current translation result"),
        QStringLiteral("Copy:     Copy the translation result to clipboard"),
        QStringLiteral("NOTE:    This is only part of the functions, right-click your mouse"),
        indent + QStringLiteral("on the viewer windows, and you will see more!"),
        QStringLiteral("HINT:    If you want to edit or revise the translation result"),
        indent + QStringLiteral("Right-click your mouse, select Select All, and then"),
        indent + QStringLiteral("select Copy, launch a specific word processing ware"),
        indent + QStringLiteral("then Paste."),
    }.join(u'\r');
}

TForm1::TForm1(const QString& directory, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Caption());
    // The file is always Result.htm in the given folder, or in ResultDirectory() when DIRECTORY is
    // empty.
    resultPath_ = QDir(directory.isEmpty() ? ResultDirectory() : directory).filePath(QStringLiteral("Result.htm"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QString error;
    // On failure ERROR holds the reason, which becomes the text of the label that takes the
    // browser's place.
    browser = CreateBrowser(this, &error);
    if (browser) {
        WB1 = browser->Widget();
    } else {
        // Without a browser the window still opens and says why it is empty.
        auto* label = new QLabel(error, this);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        WB1 = label;
    }
    WB1->setObjectName(QStringLiteral("WB1"));
    WB1->setAccessibleName(QStringLiteral("Translation result"));
    layout->addWidget(WB1, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(kPanelHeight);
    layout->addWidget(Panel1);

    // CAPTION both labels the button and picks its picture, so a caption Picture does not know
    // leaves the button with a blank icon. Buttons are 75 wide at 104-pixel steps (72, 176, 280,
    // 384), leaving 29 pixels between them.
    auto button = [this](const char* name, const QString& caption, int left, void (TForm1::*slot)()) {
        auto* b = new QPushButton(Picture(caption), caption, Panel1);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(left, 11, 75, 25);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("Change"), 72, &TForm1::BitBtn1Click);
    BitBtn3 = button("BitBtn3", QStringLiteral("Print"), 176, &TForm1::BitBtn3Click);
    BitBtn4 = button("BitBtn4", QStringLiteral("Help"), 280, &TForm1::BitBtn4Click);
    BitBtn5 = button("BitBtn5", QStringLiteral("Close"), 384, &TForm1::BitBtn5Click);

    resize(kWidth, kHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(kWidth / 2, kHeight / 2));

    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate()
{
    // Shown once, as the file is now (the browser keeps the bytes it read,
    // and another encoding shows those); a missing file gets the browser's
    // own page and no message.
    if (!browser)
        return;
    browser->Navigate(resultPath_);
}

void TForm1::BitBtn1Click()
{
    // Both hint buttons only point the user to the page menu and run no command themselves.
    ShowMessage(this, QStringLiteral("Right-click your mouse button, change the Encode Schema."), Title());
}

void TForm1::BitBtn3Click()
{
    ShowMessage(this, QStringLiteral("Right-click your mouse button, select Print"), Title());
}

void TForm1::BitBtn4Click()
{
    // The lines are joined by carriage returns; the box breaks them as lines.
    QString text = HelpText();
    text.replace(u'\r', u'\n');
    ShowMessage(this, text, Title());
}

void TForm1::BitBtn5Click() { close(); }

} // namespace verbolo::viewer
