#include "ui/frame/maintoolbar.h"

#include "core/languages.h"
#include "ui/toolicons.h"
#include "common/flags.h"
#include "ui/captions/captionfit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <iterator>
#include <utility>

namespace verbolo {

namespace {

// The row's places from the left: a text view's button and the web view's
// button that takes its place, or the six format buttons (no names). X and
// the widths are where they stand while no caption needs more room.
struct Place {
    const char* text;
    const char* web;
    int x;
    int textWidth;
    int webWidth;
};
constexpr Place kPlaces[] = {
    {"OpenBtn", "BackBtn", 1, 48, 48},         {"SaveBtn", "ForwardBtn", 48, 48, 48},
    {"TransBtn", "StopBtn", 95, 48, 48},       {"ClearBtn", "RefreshBtn", 142, 48, 48},
    {"BitBtn6", "GoBtn", 189, 48, 48},         {"FontBtn", "HomeBtn", 237, 48, 48},
    {nullptr, nullptr, 285, 72, 72},           {"SpeedButton1", "ObBtn", 354, 48, 47},
    {"SpeedButton2", nullptr, 401, 48, 48},    {"SetBtn", nullptr, 448, 48, 48},
    {"HelpBtn", nullptr, 495, 48, 48},         {"SpeedButton5", "TextBtn", 542, 48, 48},
};
constexpr int kRowEnd = 590;       // where the last place ends
constexpr int kListGap = 6;        // between the row and the language lists
constexpr int kListWidth = 116;    // the lists' width while their entries fit it
constexpr int kListMargin = 4;     // right of the lists

// The format buttons, where they stand in their place.
const struct {
    const char* name;
    const char* accessible;
    int x, y;
} kFormatButtons[] = {
    {"BoldBtn", "Bold", 285, 2},     {"ItalicBtn", "Italic", 309, 2},  {"UnderlineBtn", "Underline", 333, 2},
    {"LeftBtn", "Align left", 285, 26}, {"CentreBtn", "Centre", 309, 26}, {"RightBtn", "Align right", 333, 26},
};

} // namespace

MainToolbar::MainToolbar(QWidget* client) : QObject(client)
{
    panel_ = new QWidget(client);
    panel_->setObjectName(QStringLiteral("Panel1"));
    panel_->setGeometry(0, 0, 718, Height);
    panel_->setAutoFillBackground(true);
    panel_->installEventFilter(this);

    auto big = [this](const char* name, const QString& caption, bool flat) {
        auto* b = new CaptionButton(panel_);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setIcon(ToolIcon(b->objectName()));
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(flat);
        // Push buttons take the focus when clicked; flat buttons do not.
        b->setFocusPolicy(flat ? Qt::NoFocus : Qt::StrongFocus);
        return b;
    };
    big("OpenBtn", QStringLiteral("Open"), false);
    big("SaveBtn", QStringLiteral("Save"), false);
    big("TransBtn", QStringLiteral("Translate"), false);
    big("ClearBtn", QStringLiteral("Clear"), false);
    big("BitBtn6", QStringLiteral("Undo"), false);
    big("FontBtn", QStringLiteral("Font"), false);

    for (const auto& f : kFormatButtons) {
        auto* b = new QToolButton(panel_);
        b->setObjectName(QString::fromLatin1(f.name));
        b->setIcon(ToolIcon(b->objectName()));
        b->setIconSize(QSize(18, 18));
        b->resize(24, 24);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAccessibleName(QString::fromLatin1(f.accessible));
        b->setToolTip(QString::fromLatin1(f.accessible));
    }

    big("SpeedButton1", QStringLiteral("Color"), true);
    big("SpeedButton2", QStringLiteral("Print"), true);
    big("SetBtn", QStringLiteral("Swap"), true);
    big("HelpBtn", QStringLiteral("Viewer"), true);
    big("SpeedButton5", QStringLiteral("Web"), true);

    // The web view's buttons, hidden until the web view opens.
    QToolButton* const web[] = {
        big("BackBtn", QStringLiteral("Back"), false),    big("ForwardBtn", QStringLiteral("Forward"), false),
        big("StopBtn", QStringLiteral("Stop"), false),   big("RefreshBtn", QStringLiteral("Refresh"), false),
        big("GoBtn", QStringLiteral("Go"), false),      big("HomeBtn", QStringLiteral("Home"), false),
        big("ObBtn", QStringLiteral("Observe"), false), big("TextBtn", QStringLiteral("Text"), false),
    };
    for (QToolButton* b : web)
        b->hide();

    cb1_ = makeLanguageList("CB1", QStringLiteral("Source language"), 2);
    cb2_ = makeLanguageList("CB2", QStringLiteral("Target language"), 27);
    placeButtons(0);
}

QComboBox* MainToolbar::makeLanguageList(const char* name, const QString& accessible, int top)
{
    auto* box = new QComboBox(panel_);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessible);
    box->setGeometry(kRowEnd + kListGap, top, kListWidth, 23);
    // Editable with a read-only text, so that the box can show a name that
    // none of its entries has (a stored name that is none of the ten).
    box->setEditable(true);
    box->lineEdit()->setReadOnly(true);
    box->lineEdit()->installEventFilter(this);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(10);
    box->setIconSize(QSize(20, 14));
    // The width wanted is that of the longest entry with its flag.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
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
    width_ = width;
    panel_->setGeometry(0, 0, width, Height);
    const int listWidth = std::max({kListWidth, cb1_->sizeHint().width(), cb2_->sizeHint().width()});
    const int listX = qMax(kRowEnd, width - listWidth - kListMargin);
    for (QComboBox* box : {cb1_, cb2_}) {
        box->setGeometry(listX, box->y(), listWidth, box->height());
        // The drop-down list shows its longest entry whole too.
        QAbstractItemView* list = box->view();
        list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth());
    }
    placeButtons(listX - kListGap - kRowEnd);
}

void MainToolbar::fitCaptions() { layOut(width_ > 0 ? width_ : panel_->width()); }

void MainToolbar::placeButtons(int room)
{
    // The button that shows in each place, and how much wider it wants to be.
    QList<int> wanted;
    for (const Place& place : kPlaces) {
        if (!place.text) {
            wanted << 0;
            continue;
        }
        const bool web = web_ && place.web;
        const int width = web ? place.webWidth : place.textWidth;
        wanted << qMax(0, CaptionWidthNeeded(button(web ? place.web : place.text)) - width);
    }
    const QList<int> extra = ShareRoom(wanted, room);
    int shift = 0;
    for (int i = 0; i < int(std::size(kPlaces)); ++i) {
        const Place& place = kPlaces[i];
        if (!place.text) {
            for (const auto& f : kFormatButtons)
                button(f.name)->move(f.x + shift, f.y);
        } else {
            // Both buttons of a place stand alike, so that swapping moves nothing.
            const std::pair<const char*, int> both[] = {{place.text, place.textWidth}, {place.web, place.webWidth}};
            for (const auto& [name, width] : both) {
                if (!name)
                    continue;
                QToolButton* b = button(name);
                b->setGeometry(place.x + shift, 2, width + extra[i], 48);
                FitButtonCaption(b);
            }
        }
        shift += extra[i];
    }
}

void MainToolbar::showWebButtons()
{
    web_ = true;
    for (const Place& place : kPlaces)
        if (place.web)
            button(place.text)->hide();
    fitCaptions();
    for (const Place& place : kPlaces)
        if (place.web)
            button(place.web)->show();
}

void MainToolbar::showTextButtons()
{
    web_ = false;
    fitCaptions();
    for (const Place& place : kPlaces) {
        if (place.web) {
            button(place.text)->show();
            button(place.web)->hide();
        }
    }
}

bool MainToolbar::eventFilter(QObject* watched, QEvent* event)
{
    // A new palette (a dark style, say) draws the pictures again in its colours.
    if (watched == panel_ && event->type() == QEvent::PaletteChange) {
        for (auto* b : panel_->findChildren<QToolButton*>())
            b->setIcon(ToolIcon(b->objectName()));
    }
    // Another type or style measures captions and entries anew, once every
    // control has taken it.
    if (watched == panel_
        && (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange
            || event->type() == QEvent::StyleChange)) {
        QMetaObject::invokeMethod(this, &MainToolbar::fitCaptions, Qt::QueuedConnection);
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
