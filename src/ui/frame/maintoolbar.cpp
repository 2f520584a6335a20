#include "ui/frame/maintoolbar.h"

#include "core/languages.h"
#include "ui/toolicons.h"
#include "common/flags.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QToolButton>

namespace verbolo {

namespace {

// The web view's buttons and the text view's buttons whose places they take.
const char* const kSwappedButtons[][2] = {
    {"BackBtn", "OpenBtn"}, {"ForwardBtn", "SaveBtn"}, {"StopBtn", "TransBtn"}, {"RefreshBtn", "ClearBtn"},
    {"GoBtn", "BitBtn6"},   {"HomeBtn", "FontBtn"},    {"ObBtn", "SpeedButton1"}, {"TextBtn", "SpeedButton5"},
};

} // namespace

MainToolbar::MainToolbar(QWidget* client) : QObject(client)
{
    panel_ = new QWidget(client);
    panel_->setObjectName(QStringLiteral("Panel1"));
    panel_->setGeometry(0, 0, 718, Height);
    panel_->setAutoFillBackground(true);
    panel_->installEventFilter(this);

    auto big = [this](const char* name, const QString& caption, int left, bool flat) {
        auto* b = new QToolButton(panel_);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setIcon(ToolIcon(b->objectName()));
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setGeometry(left, 2, 48, 48);
        b->setAutoRaise(flat);
        // Push buttons take the focus when clicked; flat buttons do not.
        b->setFocusPolicy(flat ? Qt::NoFocus : Qt::StrongFocus);
        return b;
    };
    big("OpenBtn", QStringLiteral("Open"), 1, false);
    big("SaveBtn", QStringLiteral("Save"), 48, false);
    big("TransBtn", QStringLiteral("Translate"), 95, false);
    big("ClearBtn", QStringLiteral("Clear"), 142, false);
    big("BitBtn6", QStringLiteral("Undo"), 189, false);
    big("FontBtn", QStringLiteral("Font"), 237, false);

    auto small = [this](const char* name, const QString& accessible, int left, int top) {
        auto* b = new QToolButton(panel_);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(ToolIcon(b->objectName()));
        b->setIconSize(QSize(18, 18));
        b->setGeometry(left, top, 24, 24);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAccessibleName(accessible);
        b->setToolTip(accessible);
        return b;
    };
    small("BoldBtn", QStringLiteral("Bold"), 285, 2);
    small("ItalicBtn", QStringLiteral("Italic"), 309, 2);
    small("UnderlineBtn", QStringLiteral("Underline"), 333, 2);
    small("LeftBtn", QStringLiteral("Align left"), 285, 26);
    small("CentreBtn", QStringLiteral("Centre"), 309, 26);
    small("RightBtn", QStringLiteral("Align right"), 333, 26);

    big("SpeedButton1", QStringLiteral("Color"), 354, true);
    big("SpeedButton2", QStringLiteral("Print"), 401, true);
    big("SetBtn", QStringLiteral("Swap"), 448, true);
    big("HelpBtn", QStringLiteral("Viewer"), 495, true);
    big("SpeedButton5", QStringLiteral("Web"), 542, true);

    // The web view's buttons, hidden until the web view opens.
    QToolButton* const web[] = {
        big("BackBtn", QStringLiteral("Back"), 1, false),    big("ForwardBtn", QStringLiteral("Forward"), 48, false),
        big("StopBtn", QStringLiteral("Stop"), 95, false),   big("RefreshBtn", QStringLiteral("Refresh"), 142, false),
        big("GoBtn", QStringLiteral("Go"), 189, false),      big("HomeBtn", QStringLiteral("Home"), 237, false),
        big("ObBtn", QStringLiteral("Observe"), 354, false), big("TextBtn", QStringLiteral("Text"), 542, false),
    };
    button("ObBtn")->resize(47, 48);
    for (QToolButton* b : web)
        b->hide();

    cb1_ = makeLanguageList("CB1", QStringLiteral("Source language"), 2);
    cb2_ = makeLanguageList("CB2", QStringLiteral("Target language"), 27);
}

QComboBox* MainToolbar::makeLanguageList(const char* name, const QString& accessible, int top)
{
    auto* box = new QComboBox(panel_);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessible);
    box->setGeometry(596, top, 116, 23);
    // Editable with a read-only text, so that the box can show a name that
    // none of its entries has (a stored name that is none of the ten).
    box->setEditable(true);
    box->lineEdit()->setReadOnly(true);
    box->lineEdit()->installEventFilter(this);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(10);
    box->setIconSize(QSize(20, 14));
    for (int i = 0; i < LanguageCount; ++i)
        box->addItem(FlagIcon(i), LanguageNames().at(i));
    box->setCurrentIndex(-1);
    return box;
}

QToolButton* MainToolbar::button(const char* name) const
{
    return panel_->findChild<QToolButton*>(QLatin1String(name));
}

void MainToolbar::layOut(int width)
{
    panel_->setGeometry(0, 0, width, Height);
    cb1_->move(qMax(590, width - cb1_->width() - 4), cb1_->y());
    cb2_->move(cb1_->x(), cb2_->y());
}

void MainToolbar::showWebButtons()
{
    for (const auto& pair : kSwappedButtons)
        button(pair[1])->hide();
    for (const auto& pair : kSwappedButtons) {
        QToolButton* web = button(pair[0]);
        web->move(button(pair[1])->pos());
        web->show();
    }
}

void MainToolbar::showTextButtons()
{
    for (const auto& pair : kSwappedButtons) {
        button(pair[1])->show();
        button(pair[0])->hide();
    }
}

bool MainToolbar::eventFilter(QObject* watched, QEvent* event)
{
    // A new palette (a dark style, say) draws the pictures again in its colours.
    if (watched == panel_ && event->type() == QEvent::PaletteChange) {
        for (auto* b : panel_->findChildren<QToolButton*>())
            b->setIcon(ToolIcon(b->objectName()));
    }
    // A click into a language list's text opens its list.
    if (event->type() == QEvent::MouseButtonPress) {
        for (QComboBox* box : {cb1_, cb2_}) {
            if (box && watched == box->lineEdit()) {
                box->showPopup();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace verbolo
