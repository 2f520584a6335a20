/*
 * Builds the main window's toolbar panel and menu bar as named buttons and actions, then connects
 * each control to its command. Every later lookup goes by object name: entry() searches the
 * window's actions and button() searches the toolbar panel, so the names given here must match the
 * strings used in connectHandlers, checkTextServer and the other files. connectHandlers needs
 * buildToolbar and buildMenus to have run first, or button() and entry() find nothing. It also
 * needs panes_, webView_ and translator_ already set, because it connects to them. kServerMenu
 * both creates the Server menu's entries and maps their clicks to TextServer values.
 */
#include "ui/mainwindow.h"

#include "core/languages.h"
#include "ui/panes/paneeditor.h"
#include "ui/toolicons.h"
#include "ui/translate/translatecommand.h"
#include "ui/webview/webview.h"
#include "web/flags.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

// The toolbar, the menus and the wiring of every control to its command.
namespace verbolo {

namespace {
// Height of Panel1: the 48-pixel big buttons sit at top 2, so 2 + 48 = 50 leaves a 2-pixel margin
// below them.
constexpr int kToolbarHeight = 52;

// The Server menu's entries and the services they choose. The captions and
// the service numbers cross: "Server 2" is service 3, "Server 3" service 2.
const struct {
    // The action's object name, which entry() looks up.
    const char* name;
    // The menu text, also used by serviceName in the history file.
    const char* caption;
    // The service that checkTextServer stores when this entry is clicked.
    TextServer server;
} kServerMenu[] = {
    {"XMethodMenu", "Server 1", TextServer::One},
    {"Xmethod2001", "Server 2", TextServer::Three},
    {"VelociGenMenu", "Server 3", TextServer::Two},
};
} // namespace

// Returns null when no action carries NAME, and callers dereference the result directly, so every
// name passed in must have been created in buildMenus or elsewhere in the window. The menu()
// helper gives a menu's own action the same name as the menu.
QAction* TfrmMain::entry(const char* name) const { return findChild<QAction*>(QLatin1String(name)); }

// Searches only Panel1's children, so only the buttons and lists made in buildToolbar can be
// found; any other name gives null.
QToolButton* TfrmMain::button(const char* name) const
{
    return panel1_->findChild<QToolButton*>(QLatin1String(name));
}

// Places every control at fixed pixel positions. Big buttons are 48 by 48 at lefts 1, 48, 95, 142,
// 189 and 237, roughly 47 apart. The six small format buttons form a 3 by 2 grid of 24-pixel cells
// at lefts 285, 309 and 333 and tops 2 and 26. The two language lists stand at left 596.
void TfrmMain::buildToolbar()
{
    panel1_ = new QWidget(centralWidget());
    panel1_->setObjectName(QStringLiteral("Panel1"));
    panel1_->setGeometry(0, 0, 718, kToolbarHeight);
    panel1_->setAutoFillBackground(true);

    // Makes a 48 by 48 button with the icon above the caption. ToolIcon is keyed by the object
    // name, so the name also chooses the picture. With flat true the button is auto-raised.
    auto big = [this](const char* name, const QString& caption, int left, bool flat) {
        auto* b = new QToolButton(panel1_);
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

    // Makes a 24 by 24 button that shows only its icon, is always auto-raised and never takes
    // focus. Because no text shows, the caption is given as the accessible name and tooltip.
    auto small = [this](const char* name, const QString& accessible, int left, int top) {
        auto* b = new QToolButton(panel1_);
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

    // The flat group, Color, Print, Swap, Viewer and Web, runs from left 354 to 542 in steps of
    // 47.
    big("SpeedButton1", QStringLiteral("Color"), 354, true);
    big("SpeedButton2", QStringLiteral("Print"), 401, true);
    big("SetBtn", QStringLiteral("Swap"), 448, true);
    big("HelpBtn", QStringLiteral("Viewer"), 495, true);
    big("SpeedButton5", QStringLiteral("Web"), 542, true);

    // Web view buttons, placed where the text view's buttons stand when the
    // web view opens.
    const QList<QToolButton*> web = {
        big("BackBtn", QStringLiteral("Back"), 1, false),     big("ForwardBtn", QStringLiteral("Forward"), 48, false),
        big("StopBtn", QStringLiteral("Stop"), 95, false),    big("RefreshBtn", QStringLiteral("Refresh"), 142, false),
        big("GoBtn", QStringLiteral("Go"), 189, false),       big("HomeBtn", QStringLiteral("Home"), 237, false),
        big("ObBtn", QStringLiteral("Observe"), 354, false),  big("TextBtn", QStringLiteral("Text"), 542, false),
    };
    // Observe is one pixel narrower than the other big buttons, so at left 354 it ends at 401.
    button("ObBtn")->resize(47, 48);
    // The web view's buttons start hidden so the text view's buttons show first. They share places
    // with them, for example BackBtn and OpenBtn both at left 1, and TextBtn and SpeedButton5 both
    // at 542.
    for (QToolButton* b : web)
        b->hide();

    // Both lists are 116 by 23 at left 596. CB1 at top 2 and CB2 at top 27 stack within the
    // 52-pixel panel (27 + 23 = 50).
    auto list = [this](const char* name, const QString& accessible, int top) {
        auto* box = new QComboBox(panel1_);
        box->setObjectName(QString::fromLatin1(name));
        box->setAccessibleName(accessible);
        box->setGeometry(596, top, 116, 23);
        fillLanguageList(box);
        return box;
    };
    cb1_ = list("CB1", QStringLiteral("Source language"), 2);
    cb2_ = list("CB2", QStringLiteral("Target language"), 27);
}

void TfrmMain::fillLanguageList(QComboBox* box)
{
    // Editable with a read-only text, so that the box can show a name that
    // none of its entries has (a stored name that is none of the ten).
    box->setEditable(true);
    box->lineEdit()->setReadOnly(true);
    // The window receives the line edit's events through its event filter.
    box->lineEdit()->installEventFilter(this);
    // NoInsert keeps any typed or shown text from becoming a new entry, so the entries stay the
    // language list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(10);
    box->setIconSize(QSize(20, 14));
    // Entry i is language i, so an index from CodeToIndex can be passed straight to
    // setCurrentIndex, as putBack and chooseSource do.
    for (int i = 0; i < LanguageCount; ++i)
        box->addItem(FlagIcon(i), LanguageNames().at(i));
    // Index -1 leaves the box with no selection until a language is set.
    box->setCurrentIndex(-1);
}

// The menu helper names both the QMenu and its menuAction. The item helper adds a shortcut only
// when a key string is given.
void TfrmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto menu = [bar](const char* name, const QString& title) {
        QMenu* m = bar->addMenu(title);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto item = [](QMenu* m, const char* name, const QString& text, const char* key = nullptr) {
        QAction* a = m->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        if (key)
            a->setShortcut(QKeySequence(QString::fromLatin1(key)));
        return a;
    };

    QMenu* file = menu("N1", QStringLiteral("&File"));
    item(file, "Opensourcefile1", QStringLiteral("&Open Source Document ..."));
    item(file, "Open1", QStringLiteral("&Save Translated Document ..."));
    file->addSeparator();
    item(file, "Print1", QStringLiteral("Print ..."), "Ctrl+P");
    item(file, "PrinterSetup1", QStringLiteral("Printer Setup"));
    file->addSeparator();
    item(file, "Exit1", QStringLiteral("E&xit"));

    QMenu* edit = menu("Edit1", QStringLiteral("&Edit"));
    item(edit, "Undo1", QStringLiteral("Undo"), "Ctrl+Z");
    item(edit, "Redo1", QStringLiteral("Redo"), "Ctrl+Y");
    edit->addSeparator();
    item(edit, "Copy1", QStringLiteral("Copy"), "Ctrl+C");
    item(edit, "Cut1", QStringLiteral("Cut"), "Ctrl+X");
    item(edit, "Paste1", QStringLiteral("Paste"), "Ctrl+V");
    item(edit, "SelectAll1", QStringLiteral("Select All"), "Ctrl+A");
    edit->addSeparator();
    item(edit, "Find1", QStringLiteral("Find ..."), "Ctrl+F");
    item(edit, "Replace1", QStringLiteral("Replace ..."), "Ctrl+R");

    QMenu* translate = menu("ranslate1", QStringLiteral("&Translate"));
    item(translate, "ranslateSinglethreaded1", QStringLiteral("Translate"), "Ctrl+T");

    QMenu* server = menu("Server1", QStringLiteral("&Server"));
    for (const auto& row : kServerMenu) {
        QAction* a = item(server, row.name, QString::fromLatin1(row.caption));
        a->setCheckable(true);
        // Only Server 1 starts checked, matching the initial textServer_ of TextServer::One.
        a->setChecked(row.server == TextServer::One);
    }

    QMenu* screen = menu("Screen1", QStringLiteral("&Interface"));
    for (const char* name : {"English1", "French1", "Spanish1", "German1", "Italian1", "Portuguese1", "Korean1",
                             "Japanese1"})
        item(screen, name, QString::fromLatin1(name).chopped(1))->setCheckable(true);
    item(screen, "Chinese1", QString::fromUtf8("简体中文"))->setCheckable(true);
    // The Korean entry exists but stays hidden. English carries the starting mark.
    entry("Korean1")->setVisible(false);
    entry("English1")->setChecked(true);

    QMenu* voice = menu("Voice1", QStringLiteral("&Voice"));
    // The Voice menu is created with no entries and hidden.
    voice->menuAction()->setVisible(false);

    QMenu* preference = menu("Preference1", QStringLiteral("&Preference"));
    item(preference, "ranslate2", QStringLiteral("Translation Settings"));
    item(preference, "Network1", QStringLiteral("Server Settings"));
    item(preference, "ProxySettings1", QStringLiteral("Proxy Settings"));

    QMenu* help = menu("Help1", QStringLiteral("&Help"));
    item(help, "Manual1", QStringLiteral("Manual"));
    help->addSeparator();
    item(help, "Update1", QStringLiteral("Live Update ..."));
    item(help, "Homepage1", QStringLiteral("Homepage ..."));
    help->addSeparator();
    item(help, "About1", QStringLiteral("About ..."));
}

// The entries are not in an exclusive group. A checkable QAction toggles its own mark before
// emitting triggered, so clicking the already-checked entry would clear it; setting every mark
// here puts it back.
void TfrmMain::checkTextServer(TextServer server)
{
    // Exactly one of the three entries carries the check mark.
    textServer_ = server;
    for (const auto& row : kServerMenu)
        entry(row.name)->setChecked(row.server == server);
}

void TfrmMain::XMethodMenuClick() { checkTextServer(kServerMenu[0].server); }
// Each slot passes its own row's server, so the Server 2 entry stores TextServer::Three.
void TfrmMain::Xmethod2001Click() { checkTextServer(kServerMenu[1].server); }
void TfrmMain::VelociGenMenuClick() { checkTextServer(kServerMenu[2].server); }

void TfrmMain::connectHandlers()
{
    PaneEditor* p = panes_;
    WebView* v = webView_;
    // Generic lambdas let one helper connect to PaneEditor, WebView or the window itself. A name
    // that is not found gives a null sender, and the connection fails.
    auto onClick = [this](const char* name, auto* receiver, auto slot) {
        connect(button(name), &QAbstractButton::clicked, receiver, slot);
    };
    auto onTrigger = [this](const char* name, auto* receiver, auto slot) {
        connect(entry(name), &QAction::triggered, receiver, slot);
    };

    // Toolbar: the text view
    onClick("OpenBtn", p, &PaneEditor::openSource);
    onClick("SaveBtn", p, &PaneEditor::saveTarget);
    onClick("TransBtn", this, &TfrmMain::TransBtnClick);
    onClick("ClearBtn", p, &PaneEditor::clearBoth);
    onClick("BitBtn6", p, &PaneEditor::undoActive);
    onClick("FontBtn", p, &PaneEditor::chooseFont);
    onClick("BoldBtn", p, &PaneEditor::toggleBold);
    onClick("ItalicBtn", p, &PaneEditor::toggleItalic);
    onClick("UnderlineBtn", p, &PaneEditor::toggleUnderline);
    onClick("LeftBtn", p, &PaneEditor::alignLeft);
    onClick("CentreBtn", p, &PaneEditor::alignCentre);
    onClick("RightBtn", p, &PaneEditor::alignRight);
    onClick("SpeedButton1", p, &PaneEditor::chooseColour);
    onClick("SpeedButton2", this, &TfrmMain::SpeedButton2Click);
    onClick("SetBtn", this, &TfrmMain::SetBtnClick);
    onClick("HelpBtn", this, &TfrmMain::HelpBtnClick);
    onClick("SpeedButton5", this, &TfrmMain::SpeedButton5Click);
    // Toolbar: the web view
    onClick("BackBtn", v, &WebView::back);
    onClick("ForwardBtn", v, &WebView::forward);
    onClick("StopBtn", v, &WebView::stop);
    onClick("RefreshBtn", v, &WebView::refresh);
    onClick("GoBtn", v, &WebView::go);
    onClick("HomeBtn", v, &WebView::home);
    onClick("ObBtn", this, &TfrmMain::ObBtnClick);
    onClick("TextBtn", this, &TfrmMain::TextBtnClick);
    // activated fires only on a user's choice, not on setCurrentIndex from code. Code that sets a
    // list must therefore call CB1Select or CB2Select itself, as putBack and chooseSource do.
    connect(cb1_, &QComboBox::activated, this, &TfrmMain::CB1Select);
    connect(cb2_, &QComboBox::activated, this, &TfrmMain::CB2Select);

    // File: the open and save entries press the toolbar's buttons
    connect(entry("Opensourcefile1"), &QAction::triggered, button("OpenBtn"), &QToolButton::click);
    connect(entry("Open1"), &QAction::triggered, button("SaveBtn"), &QToolButton::click);
    onTrigger("Print1", p, &PaneEditor::printTarget);
    onTrigger("PrinterSetup1", p, &PaneEditor::setUpPrinter);
    onTrigger("Exit1", this, &TfrmMain::Exit1Click);
    // Edit: the same commands as the context menu's items
    onTrigger("Undo1", p, &PaneEditor::undo);
    onTrigger("Redo1", p, &PaneEditor::redo);
    onTrigger("Copy1", p, &PaneEditor::copy);
    onTrigger("Cut1", p, &PaneEditor::cut);
    onTrigger("Paste1", p, &PaneEditor::paste);
    onTrigger("SelectAll1", p, &PaneEditor::selectAll);
    onTrigger("Find1", p, &PaneEditor::showFind);
    onTrigger("Replace1", p, &PaneEditor::showReplace);
    // Translate presses the toolbar's Translate button
    connect(entry("ranslateSinglethreaded1"), &QAction::triggered, button("TransBtn"), &QToolButton::click);
    // Server
    onTrigger("XMethodMenu", this, &TfrmMain::XMethodMenuClick);
    onTrigger("Xmethod2001", this, &TfrmMain::Xmethod2001Click);
    onTrigger("VelociGenMenu", this, &TfrmMain::VelociGenMenuClick);
    // Interface
    onTrigger("English1", this, &TfrmMain::English1Click);
    onTrigger("French1", this, &TfrmMain::French1Click);
    onTrigger("Spanish1", this, &TfrmMain::Spanish1Click);
    onTrigger("German1", this, &TfrmMain::German1Click);
    onTrigger("Italian1", this, &TfrmMain::Italian1Click);
    onTrigger("Portuguese1", this, &TfrmMain::Portuguese1Click);
    onTrigger("Japanese1", this, &TfrmMain::Japanese1Click);
    onTrigger("Chinese1", this, &TfrmMain::Chinese1Click);
    // Korean1 has no command: keep its check mark where it was.
    connect(entry("Korean1"), &QAction::triggered, this, [this] { entry("Korean1")->setChecked(false); });
    // Preference
    onTrigger("ranslate2", this, &TfrmMain::ranslate2Click);
    onTrigger("Network1", this, &TfrmMain::Network1Click);
    onTrigger("ProxySettings1", this, &TfrmMain::ProxySettings1Click);
    // Help
    onTrigger("Manual1", this, &TfrmMain::Manual1Click);
    onTrigger("Update1", this, &TfrmMain::Update1Click);
    onTrigger("Homepage1", this, &TfrmMain::Homepage1Click);
    onTrigger("About1", this, &TfrmMain::About1Click);

    // The parts' status texts and the run's state
    connect(v, &WebView::statusChanged, this, &TfrmMain::SetStatus);
    connect(translator_, &TranslateCommand::statusChanged, this, &TfrmMain::SetStatus);
    connect(translator_, &TranslateCommand::runningChanged, this, [this](bool running) {
        // One run at a time: the button and the menu entry stay disabled
        // until the run ends.
        button("TransBtn")->setEnabled(!running);
        entry("ranslateSinglethreaded1")->setEnabled(!running);
    });
}

} // namespace verbolo
