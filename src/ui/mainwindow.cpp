#include "ui/mainwindow.h"

#include "core/installlanguage.h"
#include "core/languages.h"
#include "ui/captions/captionfit.h"
#include "ui/toolicons.h"
#include "common/appmessages.h"
#include "common/flags.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolButton>

namespace verbolo {

namespace {
constexpr int kToolbarHeight = 52;
const QString kAppTitle = QStringLiteral("Verbolo  3.20");
const QString kCaption = QStringLiteral("Verbolo 3.20");
} // namespace

MainWindowEnvironment MainWindowEnvironment::fromSystem()
{
    MainWindowEnvironment env;
    env.settingsPath = SettingsFilePath();
    env.installLanguage = InstallLanguage();
    return env;
}

TfrmMain::TfrmMain(const MainWindowEnvironment& env, QWidget* parent)
    : QMainWindow(parent), environment(env)
{
    setObjectName(QStringLiteral("frmMain"));
    SetApplicationTitle(kAppTitle);
    setWindowTitle(kCaption);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);

    buildToolbar();
    buildWebControls();
    buildPanes();
    buildMenus();

    auto* bar = new QStatusBar(this);
    bar->setSizeGripEnabled(true);
    StatusBar1 = new QLabel(bar);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setAccessibleName(QStringLiteral("Status"));
    bar->addWidget(StatusBar1, 1);
    setStatusBar(bar);

    connectHandlers();
    InitPanes();

    resize(718, 540);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect avail = screen->availableGeometry();
        move(avail.center() - QPoint(718 / 2, 540 / 2));
    }

    FormCreate();
    FormResize();
}

TfrmMain::~TfrmMain() = default;

// ---------------------------------------------------------------------------
// Construction of the frame

void TfrmMain::buildToolbar()
{
    Panel1 = new QWidget(centralWidget());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 718, kToolbarHeight);
    Panel1->setAutoFillBackground(true);

    auto big = [this](const char* name, const QString& caption, int left, bool flat) {
        auto* b = new QToolButton(Panel1);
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
    OpenBtn = big("OpenBtn", QStringLiteral("Open"), 1, false);
    SaveBtn = big("SaveBtn", QStringLiteral("Save"), 48, false);
    TransBtn = big("TransBtn", QStringLiteral("Translate"), 95, false);
    ClearBtn = big("ClearBtn", QStringLiteral("Clear"), 142, false);
    BitBtn6 = big("BitBtn6", QStringLiteral("Undo"), 189, false);
    FontBtn = big("FontBtn", QStringLiteral("Font"), 237, false);

    auto small = [this](const char* name, const QString& accessible, int left, int top, bool checkable) {
        auto* b = new QToolButton(Panel1);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(ToolIcon(b->objectName()));
        b->setIconSize(QSize(18, 18));
        b->setGeometry(left, top, 24, 24);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAccessibleName(accessible);
        b->setToolTip(accessible);
        Q_UNUSED(checkable);
        return b;
    };
    BoldBtn = small("BoldBtn", QStringLiteral("Bold"), 285, 2, true);
    ItalicBtn = small("ItalicBtn", QStringLiteral("Italic"), 309, 2, true);
    UnderlineBtn = small("UnderlineBtn", QStringLiteral("Underline"), 333, 2, true);
    LeftBtn = small("LeftBtn", QStringLiteral("Align left"), 285, 26, false);
    CentreBtn = small("CentreBtn", QStringLiteral("Centre"), 309, 26, false);
    RightBtn = small("RightBtn", QStringLiteral("Align right"), 333, 26, false);

    SpeedButton1 = big("SpeedButton1", QStringLiteral("Color"), 354, true);
    SpeedButton2 = big("SpeedButton2", QStringLiteral("Print"), 401, true);
    SetBtn = big("SetBtn", QStringLiteral("Swap"), 448, true);
    HelpBtn = big("HelpBtn", QStringLiteral("Viewer"), 495, true);
    SpeedButton5 = big("SpeedButton5", QStringLiteral("Web"), 542, true);

    // Web view buttons, placed where the text view's buttons stand when the
    // web view opens.
    BackBtn = big("BackBtn", QStringLiteral("Back"), 1, false);
    ForwardBtn = big("ForwardBtn", QStringLiteral("Forward"), 48, false);
    StopBtn = big("StopBtn", QStringLiteral("Stop"), 95, false);
    RefreshBtn = big("RefreshBtn", QStringLiteral("Refresh"), 142, false);
    GoBtn = big("GoBtn", QStringLiteral("Go"), 189, false);
    HomeBtn = big("HomeBtn", QStringLiteral("Home"), 237, false);
    ObBtn = big("ObBtn", QStringLiteral("Observe"), 354, false);
    ObBtn->resize(47, 48);
    TextBtn = big("TextBtn", QStringLiteral("Text"), 542, false);
    for (QToolButton* b : {BackBtn, ForwardBtn, StopBtn, RefreshBtn, GoBtn, HomeBtn, ObBtn, TextBtn})
        b->hide();

    auto list = [this](const char* name, const QString& accessible, int top) {
        auto* box = new QComboBox(Panel1);
        box->setObjectName(QString::fromLatin1(name));
        box->setAccessibleName(accessible);
        box->setGeometry(596, top, 116, 23);
        fillLanguageList(box);
        return box;
    };
    CB1 = list("CB1", QStringLiteral("Source language"), 2);
    CB2 = list("CB2", QStringLiteral("Target language"), 27);
}

void TfrmMain::fillLanguageList(QComboBox* box)
{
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
}

void TfrmMain::buildWebControls()
{
    QWidget* c = centralWidget();
    LblAddress = new QLabel(QStringLiteral("Address"), c);
    LblAddress->setObjectName(QStringLiteral("LblAddress"));
    LblAddress->move(3, 60);
    LblAddress->adjustSize();

    URLs = new QComboBox(c);
    URLs->setObjectName(QStringLiteral("URLs"));
    URLs->setAccessibleName(QStringLiteral("Address"));
    URLs->setEditable(true);
    URLs->setInsertPolicy(QComboBox::NoInsert);
    URLs->setGeometry(57, 55, 436, 21);
    URLs->hide();
    LblAddress->setBuddy(URLs);

    ReTranBtn = new QToolButton(c);
    ReTranBtn->setObjectName(QStringLiteral("ReTranBtn"));
    ReTranBtn->setAccessibleName(QStringLiteral("Translate this page again"));
    ReTranBtn->setIcon(ToolIcon(QStringLiteral("ReTranBtn")));
    ReTranBtn->setGeometry(494, 55, 22, 21);
    ReTranBtn->hide();

    CBServer = new QComboBox(c);
    CBServer->setObjectName(QStringLiteral("CBServer"));
    CBServer->setAccessibleName(QStringLiteral("Page translation server"));
    CBServer->setEditable(true);
    CBServer->setInsertPolicy(QComboBox::NoInsert);
    CBServer->setMaxVisibleItems(8);
    CBServer->addItems({QStringLiteral("Server  1"), QStringLiteral("Server  2"), QStringLiteral("Server  3")});
    CBServer->setCurrentIndex(0);
    CBServer->setGeometry(520, 55, 69, 22);
    // "Server  1" has to fit the narrow box beside its arrow.
    QFont small = CBServer->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    CBServer->setFont(small);
    CBServer->lineEdit()->setTextMargins(0, 0, 0, 0);
    // Show the start of "Server  1" rather than scroll it to its end.
    connect(CBServer, &QComboBox::editTextChanged, CBServer, [this] {
        if (!CBServer->lineEdit()->hasFocus())
            CBServer->lineEdit()->setCursorPosition(0);
    });
    CBServer->lineEdit()->setCursorPosition(0);
    CBServer->hide();

    LblMode = new QLabel(QStringLiteral("Enabled"), c);
    LblMode->setObjectName(QStringLiteral("LblMode"));
    QFont bold = LblMode->font();
    bold.setBold(true);
    // "Disabled" stays clear of the Change button at 650.
    bold.setPointSizeF(bold.pointSizeF() * 0.9);
    LblMode->setFont(bold);
    LblMode->move(596, 60);
    LblMode->adjustSize();
    LblMode->resize(650 - 596 - 1, LblMode->height());

    ChangeBtn = new QPushButton(QStringLiteral("Change"), c);
    ChangeBtn->setObjectName(QStringLiteral("ChangeBtn"));
    ChangeBtn->setGeometry(650, 55, 49, 21);
    ChangeBtn->hide();

    WebArea = new QWidget(c);
    WebArea->setObjectName(QStringLiteral("WebArea"));
    WebArea->setGeometry(0, kToolbarHeight, 1, 1);
}

void TfrmMain::buildPanes()
{
    QWidget* c = centralWidget();
    auto pane = [this, c](const char* name, const QString& accessible) {
        auto* m = new QTextEdit(c);
        m->setObjectName(QString::fromLatin1(name));
        m->setAccessibleName(accessible);
        m->setAcceptRichText(true);
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m->setLineWrapMode(QTextEdit::WidgetWidth);
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(10);
        m->setFont(f);
        m->document()->setDefaultFont(f);
        m->installEventFilter(this);
        return m;
    };
    Memo1 = pane("Memo1", QStringLiteral("Source text"));
    Memo2 = pane("Memo2", QStringLiteral("Translation"));
    // The source pane starts holding four empty lines.
    Memo1->setPlainText(QStringLiteral("\n\n\n"));
    Memo1->document()->setModified(false);
    Memo2->document()->setModified(false);

    Memo3 = new QPlainTextEdit(c);
    Memo3->setObjectName(QStringLiteral("Memo3"));
    Memo3->hide();
}

void TfrmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto menu = [this, bar](const char* name, const QString& title) {
        QMenu* m = bar->addMenu(title);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto item = [this](QMenu* m, const char* name, const QString& text, const QKeySequence& key = {}) {
        QAction* a = m->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        return a;
    };

    N1 = menu("N1", QStringLiteral("&File"));
    Opensourcefile1 = item(N1, "Opensourcefile1", QStringLiteral("&Open Source Document ..."));
    Open1 = item(N1, "Open1", QStringLiteral("&Save Translated Document ..."));
    N1->addSeparator();
    Print1 = item(N1, "Print1", QStringLiteral("Print ..."), QKeySequence(QStringLiteral("Ctrl+P")));
    PrinterSetup1 = item(N1, "PrinterSetup1", QStringLiteral("Printer Setup"));
    N1->addSeparator();
    Exit1 = item(N1, "Exit1", QStringLiteral("E&xit"));

    Edit1 = menu("Edit1", QStringLiteral("&Edit"));
    Undo1 = item(Edit1, "Undo1", QStringLiteral("Undo"), QKeySequence(QStringLiteral("Ctrl+Z")));
    Redo1 = item(Edit1, "Redo1", QStringLiteral("Redo"), QKeySequence(QStringLiteral("Ctrl+Y")));
    Edit1->addSeparator();
    Copy1 = item(Edit1, "Copy1", QStringLiteral("Copy"), QKeySequence(QStringLiteral("Ctrl+C")));
    Cut1 = item(Edit1, "Cut1", QStringLiteral("Cut"), QKeySequence(QStringLiteral("Ctrl+X")));
    Paste1 = item(Edit1, "Paste1", QStringLiteral("Paste"), QKeySequence(QStringLiteral("Ctrl+V")));
    SelectAll1 = item(Edit1, "SelectAll1", QStringLiteral("Select All"), QKeySequence(QStringLiteral("Ctrl+A")));
    Edit1->addSeparator();
    Find1 = item(Edit1, "Find1", QStringLiteral("Find ..."), QKeySequence(QStringLiteral("Ctrl+F")));
    Replace1 = item(Edit1, "Replace1", QStringLiteral("Replace ..."), QKeySequence(QStringLiteral("Ctrl+R")));

    ranslate1 = menu("ranslate1", QStringLiteral("&Translate"));
    ranslateSinglethreaded1 = item(ranslate1, "ranslateSinglethreaded1", QStringLiteral("Translate"),
                                   QKeySequence(QStringLiteral("Ctrl+T")));

    Server1 = menu("Server1", QStringLiteral("&Server"));
    XMethodMenu = item(Server1, "XMethodMenu", QStringLiteral("Server 1"));
    Xmethod2001 = item(Server1, "Xmethod2001", QStringLiteral("Server 2"));
    VelociGenMenu = item(Server1, "VelociGenMenu", QStringLiteral("Server 3"));
    for (QAction* a : {XMethodMenu, Xmethod2001, VelociGenMenu})
        a->setCheckable(true);
    XMethodMenu->setChecked(true);

    Screen1 = menu("Screen1", QStringLiteral("&Interface"));
    English1 = item(Screen1, "English1", QStringLiteral("English"));
    French1 = item(Screen1, "French1", QStringLiteral("French"));
    Spanish1 = item(Screen1, "Spanish1", QStringLiteral("Spanish"));
    German1 = item(Screen1, "German1", QStringLiteral("German"));
    Italian1 = item(Screen1, "Italian1", QStringLiteral("Italian"));
    Portuguese1 = item(Screen1, "Portuguese1", QStringLiteral("Portuguese"));
    Korean1 = item(Screen1, "Korean1", QStringLiteral("Korean"));
    Japanese1 = item(Screen1, "Japanese1", QStringLiteral("Japanese"));
    Chinese1 = item(Screen1, "Chinese1", QString::fromUtf8("简体中文"));
    for (QAction* a : {English1, French1, Spanish1, German1, Italian1, Portuguese1, Korean1, Japanese1, Chinese1})
        a->setCheckable(true);
    Korean1->setVisible(false);
    English1->setChecked(true);

    Voice1 = menu("Voice1", QStringLiteral("&Voice"));
    Voice1->menuAction()->setVisible(false);

    Preference1 = menu("Preference1", QStringLiteral("&Preference"));
    ranslate2 = item(Preference1, "ranslate2", QStringLiteral("Translation Settings"));
    Network1 = item(Preference1, "Network1", QStringLiteral("Server Settings"));
    ProxySettings1 = item(Preference1, "ProxySettings1", QStringLiteral("Proxy Settings"));

    Help1 = menu("Help1", QStringLiteral("&Help"));
    Manual1 = item(Help1, "Manual1", QStringLiteral("Manual"));
    Help1->addSeparator();
    Update1 = item(Help1, "Update1", QStringLiteral("Live Update ..."));
    Homepage1 = item(Help1, "Homepage1", QStringLiteral("Homepage ..."));
    Help1->addSeparator();
    About1 = item(Help1, "About1", QStringLiteral("About ..."));

    // The panes' context menu: no shortcuts, English in every interface language.
    PopMenu = new QMenu(this);
    PopMenu->setObjectName(QStringLiteral("PopMenu"));
    Undo2 = item(PopMenu, "Undo2", QStringLiteral("Undo"));
    Redo2 = item(PopMenu, "Redo2", QStringLiteral("Redo"));
    PopMenu->addSeparator();
    Clear1 = item(PopMenu, "Clear1", QStringLiteral("Clear"));
    PopMenu->addSeparator();
    Copy2 = item(PopMenu, "Copy2", QStringLiteral("Copy"));
    Paste2 = item(PopMenu, "Paste2", QStringLiteral("Paste"));
    Cut2 = item(PopMenu, "Cut2", QStringLiteral("Cut"));
    SelectAll2 = item(PopMenu, "SelectAll2", QStringLiteral("Select All"));
    PopMenu->addSeparator();
    Find2 = item(PopMenu, "Find2", QStringLiteral("Find ..."));
    Replace2 = item(PopMenu, "Replace2", QStringLiteral("Replace"));
    PopMenu->addSeparator();
    AutoWrap1 = item(PopMenu, "AutoWrap1", QStringLiteral("Auto Wrap"));
    AutoWrap1->setCheckable(true);
    AutoWrap1->setChecked(true);
}

void TfrmMain::connectHandlers()
{
    auto click = [this](QAbstractButton* b, void (TfrmMain::*slot)()) {
        connect(b, &QAbstractButton::clicked, this, slot);
    };
    auto trigger = [this](QAction* a, void (TfrmMain::*slot)()) {
        connect(a, &QAction::triggered, this, slot);
    };

    // File
    connect(Opensourcefile1, &QAction::triggered, OpenBtn, &QToolButton::click);
    connect(Open1, &QAction::triggered, SaveBtn, &QToolButton::click);
    trigger(Print1, &TfrmMain::Print1Click);
    trigger(PrinterSetup1, &TfrmMain::PrinterSetup1Click);
    trigger(Exit1, &TfrmMain::Exit1Click);
    // Edit: the menu entries run the context menu's items
    connect(Undo1, &QAction::triggered, Undo2, &QAction::trigger);
    connect(Redo1, &QAction::triggered, Redo2, &QAction::trigger);
    connect(Copy1, &QAction::triggered, Copy2, &QAction::trigger);
    connect(Cut1, &QAction::triggered, Cut2, &QAction::trigger);
    connect(Paste1, &QAction::triggered, Paste2, &QAction::trigger);
    connect(SelectAll1, &QAction::triggered, SelectAll2, &QAction::trigger);
    trigger(Find1, &TfrmMain::Find1Click);
    trigger(Replace1, &TfrmMain::Replace1Click);
    // Translate presses the toolbar's Translate button
    connect(ranslateSinglethreaded1, &QAction::triggered, TransBtn, &QToolButton::click);
    // Server
    trigger(XMethodMenu, &TfrmMain::XMethodMenuClick);
    trigger(Xmethod2001, &TfrmMain::Xmethod2001Click);
    trigger(VelociGenMenu, &TfrmMain::VelociGenMenuClick);
    // Interface
    trigger(English1, &TfrmMain::English1Click);
    trigger(French1, &TfrmMain::French1Click);
    trigger(Spanish1, &TfrmMain::Spanish1Click);
    trigger(German1, &TfrmMain::German1Click);
    trigger(Italian1, &TfrmMain::Italian1Click);
    trigger(Portuguese1, &TfrmMain::Portuguese1Click);
    trigger(Japanese1, &TfrmMain::Japanese1Click);
    trigger(Chinese1, &TfrmMain::Chinese1Click);
    // Korean1 has no command: keep its check mark where it was.
    connect(Korean1, &QAction::triggered, this, [this] { Korean1->setChecked(false); });
    // Preference
    trigger(ranslate2, &TfrmMain::ranslate2Click);
    trigger(Network1, &TfrmMain::Network1Click);
    trigger(ProxySettings1, &TfrmMain::ProxySettings1Click);
    // Help
    trigger(Manual1, &TfrmMain::Manual1Click);
    trigger(Update1, &TfrmMain::Update1Click);
    trigger(Homepage1, &TfrmMain::Homepage1Click);
    trigger(About1, &TfrmMain::About1Click);
    // Context menu
    trigger(Undo2, &TfrmMain::Undo2Click);
    trigger(Redo2, &TfrmMain::Redo2Click);
    trigger(Clear1, &TfrmMain::Clear1Click);
    trigger(Copy2, &TfrmMain::Copy2Click);
    trigger(Paste2, &TfrmMain::Paste2Click);
    trigger(Cut2, &TfrmMain::Cut2Click);
    trigger(SelectAll2, &TfrmMain::SelectAll2Click);
    connect(Find2, &QAction::triggered, Find1, &QAction::trigger);
    connect(Replace2, &QAction::triggered, Replace1, &QAction::trigger);
    trigger(AutoWrap1, &TfrmMain::AutoWrap1Click);
    connect(PopMenu, &QMenu::aboutToShow, this, &TfrmMain::PopMenuPopup);

    // Toolbar
    click(OpenBtn, &TfrmMain::OpenBtnClick);
    click(SaveBtn, &TfrmMain::SaveBtnClick);
    click(TransBtn, &TfrmMain::TransBtnClick);
    click(ClearBtn, &TfrmMain::ClearBtnClick);
    click(BitBtn6, &TfrmMain::BitBtn6Click);
    click(FontBtn, &TfrmMain::FontBtnClick);
    click(BoldBtn, &TfrmMain::BoldBtnClick);
    click(ItalicBtn, &TfrmMain::ItalicBtnClick);
    click(UnderlineBtn, &TfrmMain::UnderlineBtnClick);
    click(LeftBtn, &TfrmMain::LeftBtnClick);
    click(CentreBtn, &TfrmMain::CentreBtnClick);
    click(RightBtn, &TfrmMain::RightBtnClick);
    click(SpeedButton1, &TfrmMain::SpeedButton1Click);
    click(SpeedButton2, &TfrmMain::SpeedButton2Click);
    click(SetBtn, &TfrmMain::SetBtnClick);
    click(HelpBtn, &TfrmMain::HelpBtnClick);
    click(SpeedButton5, &TfrmMain::SpeedButton5Click);
    click(BackBtn, &TfrmMain::BackBtnClick);
    click(ForwardBtn, &TfrmMain::ForwardBtnClick);
    click(StopBtn, &TfrmMain::StopBtnClick);
    click(RefreshBtn, &TfrmMain::RefreshBtnClick);
    click(GoBtn, &TfrmMain::GoBtnClick);
    click(HomeBtn, &TfrmMain::HomeBtnClick);
    click(ObBtn, &TfrmMain::ObBtnClick);
    click(TextBtn, &TfrmMain::TextBtnClick);
    click(ReTranBtn, &TfrmMain::ReTranBtnClick);
    click(ChangeBtn, &TfrmMain::ChangeBtnClick);

    connect(CB1, &QComboBox::activated, this, &TfrmMain::CB1Select);
    connect(CB2, &QComboBox::activated, this, &TfrmMain::CB2Select);
    connect(CBServer, &QComboBox::activated, this, &TfrmMain::CBServerSelect);
    connect(URLs, &QComboBox::activated, this, &TfrmMain::URLsSelect);
    URLs->installEventFilter(this);
    if (URLs->lineEdit())
        URLs->lineEdit()->installEventFilter(this);
}

// ---------------------------------------------------------------------------
// Start-up and close

void TfrmMain::FormCreate()
{
    // 1. The default interface language from the install language.
    InstallLanguageId = environment.installLanguage.isNull() ? InstallLanguage() : environment.installLanguage;
    const QString defaultInterface = DefaultInterfaceLanguage(InstallLanguageId);

    // 2. Run-time state.
    TextServer = 1;
    XMethodMenu->setChecked(true);
    Xmethod2001->setChecked(false);
    VelociGenMenu->setChecked(false);
    WebServer = 5;
    TranslationSwitch = 1;

    // 3. The settings file. A file that cannot be read is reported and then
    // treated as absent; it is not overwritten unless the user closes.
    SettingsPath = environment.settingsPath.isEmpty() ? SettingsFilePath() : environment.settingsPath;
    QString readError;
    if (!settingsFile.load(SettingsPath, &readError))
        ShowError(this, readError);
    Services = ServicesConfig::fromIni(settingsFile);
    HomePageURL = Services.homePage;
    InitSiteBases();
    ReadOptions(settingsFile, options);
    InterfaceLanguage = ReadInterfaceLanguage(settingsFile, defaultInterface);

    // 4. Languages and pane fonts, only when asked to.
    QString srcName, dstName;
    if (options.loadSettings) {
        const PaneSettings p = ReadPaneSettings(settingsFile);
        srcName = p.srcLang;
        dstName = p.dstLang;
        auto applyFont = [](QTextEdit* m, const QString& face, int size) {
            QFont f = m->font();
            f.setFamily(face);
            if (size > 0)
                f.setPointSize(size);
            m->setFont(f);
            m->document()->setDefaultFont(f);
        };
        applyFont(Memo1, p.srcFont, p.srcFntS);
        applyFont(Memo2, p.dstFont, p.dstFntS);
    }

    // 5. The proxy of the three transports.
    if (options.proxySpecified)
        SetTransportProxy(options.proxyText());

    // 7. The two lists show the names; 8. the names become codes.
    SelectByName(CB1, srcName);
    SelectByName(CB2, dstName);
    SourceLanguage = NameToCode(srcName);
    TargetLanguage = NameToCode(dstName);

    // 9. A Chinese system always starts in Chinese.
    if (InstallLanguageId == QLatin1String("0804"))
        InterfaceLanguage = QStringLiteral("Chinois");

    // 10.
    SetStatus(QStringLiteral("Ready."));

    // 11. Apply the interface language; any other name keeps the design
    // texts, which then have to fit their 48-pixel buttons as well.
    if (!ApplyInterfaceLanguage(InterfaceLanguage))
        FitButtonCaptions(Panel1);
}

void TfrmMain::SelectByName(QComboBox* box, const QString& name)
{
    box->setCurrentIndex(NameToIndex(name));
    box->setEditText(name);
}

bool TfrmMain::FormCloseQuery()
{
    PaneSettings p;
    p.srcLang = CodeToName(SourceLanguage);
    p.dstLang = CodeToName(TargetLanguage);
    p.srcFont = Memo1->font().family();
    p.dstFont = Memo2->font().family();
    p.srcFntS = Memo1->font().pointSize();
    p.dstFntS = Memo2->font().pointSize();

    // Start from the file as it is now, so that whatever else it holds (the
    // [Services] section, keys of other programs) is written back unchanged.
    IniFile current;
    if (!current.load(SettingsPath))
        current = settingsFile;
    WriteAllSettings(current, p, InterfaceLanguage, options);
    QString error;
    if (!current.save(SettingsPath, &error))
        ShowError(this, error);
    else
        settingsFile = current;
    return true;
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (!closing_) {
        closing_ = true;
        CancelRunningTranslation();
        if (!FormCloseQuery()) {
            closing_ = false;
            event->ignore();
            return;
        }
    }
    event->accept();
}

void TfrmMain::Exit1Click() { close(); }

void TfrmMain::FormActivate() { update(); }

void TfrmMain::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    QMainWindow::changeEvent(event);
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

QSize TfrmMain::OuterSize() const
{
    return frameGeometry().size();
}

void TfrmMain::FormResize()
{
    if (!Panel1 || !Memo1)
        return;
    const int width = centralWidget()->width();
    Panel1->setGeometry(0, 0, width, kToolbarHeight);
    CB1->move(qMax(590, width - CB1->width() - 4), CB1->y());
    CB2->move(CB1->x(), CB2->y());
    if (ViewMode == 0) {
        const int h = (OuterSize().height() - 72) / 2;
        Memo1->setGeometry(0, kToolbarHeight, width, h);
        Memo2->setGeometry(0, kToolbarHeight + h, width, h);
    } else {
        LayoutWebView();
    }
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == Memo1)
            Memo1Enter();
        else if (watched == Memo2)
            Memo2Enter();
    }
    // A click into a language list's text opens its list.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == CB1->lineEdit()) {
            CB1->showPopup();
            return true;
        }
        if (watched == CB2->lineEdit()) {
            CB2->showPopup();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && URLs && (watched == URLs || watched == URLs->lineEdit())) {
        auto* ke = static_cast<QKeyEvent*>(event);
        int key = 0;
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
            key = 13;
        else if (ke->key() == Qt::Key_Control)
            key = 17;
        if (key) {
            URLsKeyDown(key);
            if (key == 13)
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Status line

void TfrmMain::SetStatus(const QString& text) { StatusBar1->setText(text); }
QString TfrmMain::StatusText() const { return StatusBar1->text(); }

// ---------------------------------------------------------------------------
// Languages

void TfrmMain::Memo1Enter() { ActivePane = 1; }
void TfrmMain::Memo2Enter() { ActivePane = 2; }

void TfrmMain::CB1Select()
{
    SourceLanguage = NameToCode(CB1->currentText());
}

void TfrmMain::CB2Select()
{
    TargetLanguage = NameToCode(CB2->currentText());
    if (TargetLanguage == QLatin1String("ru")) {
        CBServer->setEditText(QStringLiteral("Server  7"));
        WebServer = 7;
    } else if (TargetLanguage == QLatin1String("ja")) {
        CBServer->setEditText(QStringLiteral("Server  2"));
        WebServer = 2;
    }
}

void TfrmMain::SetBtnClick()
{
    std::swap(SourceLanguage, TargetLanguage);
    const QString shownSource = CB1->currentText();
    const QString shownTarget = CB2->currentText();
    CB1->setCurrentIndex(NameToIndex(shownTarget));
    CB2->setCurrentIndex(NameToIndex(shownSource));
}

} // namespace verbolo
