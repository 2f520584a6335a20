/*
 * The Observer's main window, which lists the browser windows a TShellWindowObserver reports and
 * acts on the selected one. Its buttons send the page to a translation site in the same or a new
 * window, close the window, start Verbolo, show the about box, or hide to the tray. The
 * constructor reads the settings, takes an injected window list or builds its own browser list,
 * builds the controls, sets defaults and then activates the observer. Every observer change
 * rebuilds the table from the observer's entries into rows_, whose order matches the table rows;
 * the handlers find the chosen entry through it. SetStatus writes the status line and remembers
 * the text for later comparison.
 */
#include "observer/observerform.h"

#include "common/appmessages.h"
#include "common/flags.h"
#include "core/inifile.h"
#include "core/languages.h"
#include "core/settings.h"
#include "observer/browserchoice.h"
#include "observer/browsers/firefox/firefoxwindowlist.h"
#include "observer/devtoolswindowlist.h"
#include "observer/watchedbrowser.h"
#include "observer/observerabout.h"
#include "observer/traycycler.h"
#include "common/localservice.h"
#include "common/programlauncher.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace verbolo::observer {

namespace {

// Item i is the i-th language name with flag i; FormCreate sets the index from CodeToIndex, so the
// order of LanguageNames is the order of the box.
QComboBox* languageBox(QWidget* parent, const QString& name, const QString& accessible)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessible);
    const QStringList& names = LanguageNames();
    for (int i = 0; i < names.size(); ++i)
        box->addItem(FlagIcon(i), names.at(i));
    box->setMaxVisibleItems(10);
    return box;
}

// A tool tip shows markup; what a page calls itself is shown as it is.
QString PlainToolTip(const QString& text)
{
    // Empty text gives no tool tip at all instead of an empty paragraph.
    if (text.isEmpty())
        return {};
    // Escaping makes a title such as "<b>x</b>" show literally; pre-wrap keeps its spaces and line
    // breaks.
    return QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(text.toHtmlEscaped());
}

// A normal top-level window kept above the others: window managers then
// offer to minimise it and show it in their task bars, which they do not for
// a tool window.
constexpr Qt::WindowFlags ObserverWindowFlags = Qt::Window | Qt::WindowStaysOnTopHint
    | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
    | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // None of the buttons becomes a default button pressed by Enter.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TForm1::TForm1(const ObserverEnvironment& env, QWidget* parent)
    : QWidget(parent, ObserverWindowFlags), env_(env)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Pagewatch  for Verbolo  V3.00"));
    setWindowIcon(FlagIcon(1));

    // The sites' hosts and the browser's address; a file that cannot be read
    // leaves the built-in addresses in place.
    const QString path = env_.settingsPath.isEmpty() ? SettingsFilePath() : env_.settingsPath;
    IniFile ini;
    QString error;
    // On failure services_ and texts_ keep their default values.
    if (ini.load(path, &error)) {
        services_ = ServicesConfig::fromIni(ini);
        texts_ = ObserverTextsForStoredName(ReadInterfaceLanguage(ini, StoredName(InterfaceLanguageId::English)));
    } else
        settingsError_ = error.isEmpty() ? QStringLiteral("%1 cannot be read.").arg(path) : error;

    QString devToolsProblem;
    if (env_.windowList) {
        // With an injected list browserList_ stays null, so no start action is made and the start
        // button stays hidden.
        windowList_ = env_.windowList;
    } else {
        // ownList_ owns the list; browserList_ and windowList_ only point into it.
        ownList_ = MakeBrowserList(&devToolsProblem);
        browserList_ = ownList_.get();
        windowList_ = browserList_;
    }
    // A failure may be reported from inside the list's network handling; its
    // box opens once that has returned.
    connect(windowList_, &TShellWindowList::CommandFailed, this, &TForm1::ShowCommandFailure,
            Qt::QueuedConnection);

    // Parented to the window but deleted in the destructor, before ownList_.
    ShellWindowObserver1 = new TShellWindowObserver(windowList_, this);
    ShellWindowObserver1->setObjectName(QStringLiteral("ShellWindowObserver1"));
    ShellWindowObserver1->setLoggingDirs(true);
    ShellWindowObserver1->setDelimiter(QLatin1Char(','));
    // CloseButtonClick later sends whatever the observer reports as its SysCommand.
    ShellWindowObserver1->setSendAMessage(TShellMessage::smClose);
    connect(ShellWindowObserver1, &TShellWindowObserver::OnAddedEntry, this,
            &TForm1::ShellWindowObserver1AddedEntry);
    connect(ShellWindowObserver1, &TShellWindowObserver::OnChangedNumber, this,
            &TForm1::ShellWindowObserver1ChangedNumber);

    // Controls must exist first: FormCreate sets the boxes, and the status line and the start
    // action need Label1 and ListView1.
    BuildControls();
    FormCreate();
    if (browserList_) {
        StartBrowserAction = new QAction(texts_.startBrowser, ListView1);
        StartBrowserAction->setObjectName(QStringLiteral("StartBrowserAction"));
        ListView1->addAction(StartBrowserAction);
        // A right click on the list offers the start action.
        ListView1->setContextMenuPolicy(Qt::ActionsContextMenu);
        connect(StartBrowserAction, &QAction::triggered, this, &TForm1::StartBrowserClick);
        connect(StartBrowserButton, &QPushButton::clicked, this, &TForm1::StartBrowserClick);
        connect(browserList_, &TBrowserWindowList::BrowserStateChanged, this, &TForm1::BrowserAnswerChanged);
        // The first answer, or none, replaces the start text with what is watched.
        connect(browserList_, &TShellWindowList::SnapshotReady, this, [this] {
            if (!browserStatusShown_)
                BrowserAnswerChanged();
        });
    }
    // The observer stays inactive when the list could not be made usable; BrowserAnswerChanged,
    // StartBrowserClick and UpdateBrowserControls then do nothing or keep the browser controls
    // off.
    if (devToolsProblem.isEmpty()) {
        ShellWindowObserver1->setActive(true);
    } else {
        // Nothing can be watched: said once, in the status line.
        SetStatus(devToolsProblem);
        browserStatusShown_ = true;
    }
    // Decides whether the start action is enabled and the button shown from the first state.
    UpdateBrowserControls();

    if (!settingsError_.isEmpty()) {
        // Deferred to the event loop, so the box opens only after main has shown the window.
        QTimer::singleShot(0, this, [this] {
            ShowError(this, settingsError_ + QStringLiteral("\nThe Observer uses its built-in addresses."));
        });
    }
}

TForm1::~TForm1()
{
    // The observer goes before the list it watches.
    delete ShellWindowObserver1;
    // Deleting a child removes it from the widget's children, so the base destructor does not
    // delete it a second time.
    ShellWindowObserver1 = nullptr;
}

void TForm1::BuildControls()
{
    // Three columns; RebuildList replaces every row at once.
    ListView1 = new QTableWidget(0, 3, this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setAccessibleName(QStringLiteral("Browser windows"));
    ListView1->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("Title"),
                                          QStringLiteral("URL")});
    ListView1->verticalHeader()->hide();
    // The row height is the font height plus 6 pixels.
    ListView1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    ListView1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ListView1->horizontalHeader()->setStretchLastSection(true);
    ListView1->setColumnWidth(0, 30);
    ListView1->setColumnWidth(1, 200);
    ListView1->setColumnWidth(2, 150);
    ListView1->setShowGrid(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setWordWrap(false);
    ListView1->setTextElideMode(Qt::ElideRight);
    // The chosen row stays marked while the user works the controls below.
    QPalette pal = ListView1->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    ListView1->setPalette(pal);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);

    CB1 = languageBox(Panel1, QStringLiteral("CB1"), QStringLiteral("Source language"));
    CB2 = languageBox(Panel1, QStringLiteral("CB2"), QStringLiteral("Target language"));
    CBServer = new QComboBox(Panel1);
    CBServer->setObjectName(QStringLiteral("CBServer"));
    CBServer->setAccessibleName(QStringLiteral("Translation site"));
    // Items read "Server  1" up to SiteCount, with two spaces; CBServerSelect matches this exact
    // text, so both must stay the same.
    for (int i = 1; i <= SiteCount; ++i)
        CBServer->addItem(QStringLiteral("Server  %1").arg(i));
    CBServer->setMaxVisibleItems(8);

    GoButton = button(Panel1, QStringLiteral("GoButton"), QStringLiteral("Translate   Now "));
    NewButton = button(Panel1, QStringLiteral("NewButton"), QStringLiteral("Translate in New"));
    CloseButton = button(Panel1, QStringLiteral("CloseButton"), QStringLiteral("Close selected"));
    BitBtn3 = button(Panel1, QStringLiteral("BitBtn3"), QStringLiteral("About le program"));
    BitBtn2 = button(Panel1, QStringLiteral("BitBtn2"), QStringLiteral("Verbolo"));
    BitBtn1 = button(Panel1, QStringLiteral("BitBtn1"), QStringLiteral("Minimize"));
    BitBtn3->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    BitBtn2->setIcon(FlagIcon(0));
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_TitleBarMinButton));

    // Kept hidden until UpdateBrowserControls shows it.
    StartBrowserButton = button(Panel1, QStringLiteral("StartBrowserButton"), texts_.startBrowser);
    StartBrowserButton->hide();

    Label1 = new QLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    // A screen reader reads the line's text as its name.
    Label1->setAccessibleDescription(QStringLiteral("Status line"));
    Label1->setFont(QFont(QStringLiteral("Arial")));
    Label1->setWordWrap(true);
    // Page titles and messages appear literally, never as markup.
    Label1->setTextFormat(Qt::PlainText);
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Leaves room for at least two lines of status.
    Label1->setMinimumHeight(2 * Label1->fontMetrics().lineSpacing() + 4);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(4);
    grid->addWidget(CB1, 0, 0);
    grid->addWidget(CB2, 0, 1);
    grid->addWidget(CBServer, 0, 2);
    grid->addWidget(GoButton, 1, 0);
    grid->addWidget(NewButton, 1, 1);
    grid->addWidget(CloseButton, 1, 2);
    grid->addWidget(BitBtn3, 2, 0);
    grid->addWidget(BitBtn2, 2, 1);
    grid->addWidget(BitBtn1, 2, 2);
    // The status line spans all three columns, and its row takes any extra height.
    grid->addWidget(Label1, 3, 0, 1, 3);
    grid->addWidget(StartBrowserButton, 4, 2);
    grid->setRowStretch(3, 1);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(ListView1);
    Splitter1->addWidget(Panel1);
    Splitter1->setChildrenCollapsible(false);
    // Extra height on resize goes to the list, not the panel.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter1);

    setTabOrder(ListView1, CB1);
    setTabOrder(CB1, CB2);
    setTabOrder(CB2, CBServer);
    setTabOrder(CBServer, GoButton);
    setTabOrder(GoButton, NewButton);
    setTabOrder(NewButton, CloseButton);
    setTabOrder(CloseButton, BitBtn3);
    setTabOrder(BitBtn3, BitBtn2);
    setTabOrder(BitBtn2, BitBtn1);

    // FormCreate blocks these signals while it sets the first indexes.
    connect(CB1, &QComboBox::currentIndexChanged, this, &TForm1::CB1Select);
    connect(CB2, &QComboBox::currentIndexChanged, this, &TForm1::CB2Select);
    connect(CBServer, &QComboBox::currentIndexChanged, this, &TForm1::CBServerSelect);
    connect(GoButton, &QPushButton::clicked, this, &TForm1::GoButtonClick);
    connect(NewButton, &QPushButton::clicked, this, &TForm1::NewButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &TForm1::CloseButtonClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TForm1::BitBtn3Click);

    QList<QIcon> flags;
    for (int i = 0; i < LanguageCount; ++i)
        flags.append(FlagIcon(i));
    // One icon per language, starting at index 1; BitBtn1Click switches cycling on, and CT1Click
    // and closeEvent switch it off.
    cycler_ = new TTrayIconCycler(flags, this);
    cycler_->setCycleInterval(TTrayIconCycler::DefaultInterval);
    cycler_->setIconIndex(1);
    CT1 = new QSystemTrayIcon(cycler_->CurrentIcon(), this);
    CT1->setObjectName(QStringLiteral("CT1"));
    // The icon's hint ("Pagewatch") is not shown.
    connect(cycler_, &TTrayIconCycler::IconChanged, CT1, &QSystemTrayIcon::setIcon);
    connect(CT1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A single or double click brings the window back; other activations are ignored.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            CT1Click();
    });

    SetStatus(texts_.ready);
    resize(383, 275);
    move(380, 174);
    // 150 and 125 add up to the window's height of 275.
    Splitter1->setSizes({150, 125});
}

void TForm1::FormCreate()
{
    // The site bases come from the services read in the constructor, or from the defaults.
    bases_ = SiteBases::fromServices(services_, AddressProgram::ObserverProgram);
    webServer_ = 5;
    sourceLanguage_ = QStringLiteral("fr");
    targetLanguage_ = QStringLiteral("en");
    const QSignalBlocker b1(CB1), b2(CB2), b3(CBServer);
    CB1->setCurrentIndex(CodeToIndex(sourceLanguage_));
    CB2->setCurrentIndex(CodeToIndex(targetLanguage_));
    // Item index is server number minus one: server 5 is index 4.
    CBServer->setCurrentIndex(webServer_ - 1);
}

void TForm1::SetStatus(const QString& text)
{
    // The text is kept unconverted so ShowCommandFailure can compare it with StartingText.
    statusText_ = text;
    // The carriage return of the not-supported message starts a new line.
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Label1->setText(shown);
}

void TForm1::CB1Select()
{
    sourceLanguage_ = NameToCode(CB1->currentText());
}

void TForm1::CB2Select()
{
    targetLanguage_ = NameToCode(CB2->currentText());
}

void TForm1::CBServerSelect()
{
    // Maps the text back to its number: "Server  3" gives 3; a text matching none leaves
    // webServer_ unchanged.
    const QString text = CBServer->currentText();
    for (int i = 1; i <= SiteCount; ++i) {
        if (text == QStringLiteral("Server  %1").arg(i))
            webServer_ = i;
    }
}

void TForm1::ShellWindowObserver1AddedEntry(TShellWindowObserver*, const TShellWindowRef&, const QString&)
{
    RebuildList();
}

void TForm1::ShellWindowObserver1ChangedNumber(TShellWindowObserver*, int)
{
    RebuildList();
}

void TForm1::RebuildList()
{
    // After a rebuild no row is selected, so the user has to choose again after every change.
    ListView1->clearSelection();
    ListView1->setRowCount(0);
    // A snapshot of the observer's entries; row i of the table shows rows_[i].
    rows_ = ShellWindowObserver1->Windows();
    ListView1->setRowCount(int(rows_.size()));
    for (int row = 0; row < rows_.size(); ++row) {
        const TShellWindow& entry = *rows_[row];
        const QString cells[3] = {QString::number(entry.Number), entry.Title, entry.URL};
        for (int col = 0; col < 3; ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            // Each cell carries its full text as a tip, since long text is cut with an ellipsis.
            item->setToolTip(PlainToolTip(cells[col]));
            ListView1->setItem(row, col, item);
        }
    }
    ListView1->setCurrentItem(nullptr);
    ListView1->clearSelection();
}

TShellWindowRef TForm1::SelectedEntry() const
{
    const QModelIndexList selected = ListView1->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return nullptr;
    const int row = selected.first().row();
    // A row outside rows_ counts as no selection.
    return row >= 0 && row < rows_.size() ? rows_[row] : nullptr;
}

void TForm1::GoButtonClick()
{
    const TShellWindowRef entry = SelectedEntry();
    if (!entry) {
        SetStatus(QStringLiteral("Select a Title or URL please."));
        return;
    }
    // The URL is read from the entry's row in the table, as it was at the last rebuild.
    const QString url = ListView1->item(rows_.indexOf(entry), 2)->text();
    if (url == QLatin1String("about:blank")) {
        SetStatus(QStringLiteral("Blank page could not be translated!"));
        return;
    }
    // A page already on site base 1 or 2 is refused.
    if (IsSiteAddress(bases_, 1, url) || IsSiteAddress(bases_, 2, url)) {
        SetStatus(QStringLiteral("The Webpage has already been translated!"));
        return;
    }
    // Set before the checks below, so it changes even when the request is then refused.
    targetBrowser_ = entry->Browser;
    // Only servers 1 to 6 are checked for the language pair; server 7 and above go straight on.
    if (webServer_ <= 6
        && !IsPairOffered(webServer_, LanguagePair(sourceLanguage_, targetLanguage_),
                          AddressProgram::ObserverProgram)) {
        SetStatus(NotSupportedMessage(CB1->currentText(), CB2->currentText(), webServer_,
                                      QString::fromLatin1(TryServerAnother)));
        return;
    }
    // When the site points at the local service and that cannot be brought up, nothing is sent.
    if (!EnsureLocalSite())
        return;
    const QString address = TranslatedPageAddress(bases_, webServer_, sourceLanguage_, targetLanguage_, url);
    try {
        // An entry without a browser is reported in the same box as a failed navigation.
        if (!targetBrowser_)
            throw AutomationError(QStringLiteral("The browser window has been closed."));
        targetBrowser_->Navigate(address);
    } catch (const AutomationError& e) {
        ShowError(this, e.text());
    }
}

void TForm1::NewButtonClick()
{
    const TShellWindowRef entry = SelectedEntry();
    if (!entry) {
        SetStatus(QStringLiteral("Select a Title or URL please."));
        return;
    }
    // The same rule as in GoButtonClick: pairs are checked only for servers up to 6.
    const bool offered = webServer_ > 6
        || IsPairOffered(webServer_, LanguagePair(sourceLanguage_, targetLanguage_),
                         AddressProgram::ObserverProgram);
    // The new window opens on the site's page at once; when the site does
    // not offer the pair it stays empty.
    if (offered && !EnsureLocalSite())
        return;
    const QString address = offered
        ? TranslatedPageAddress(bases_, webServer_, sourceLanguage_, targetLanguage_, entry->URL)
        : QStringLiteral("about:blank");
    try {
        // The new window becomes the target of later actions.
        targetBrowser_ = windowList_->NewWindow(address);
    } catch (const AutomationError& e) {
        ShowError(this, e.text());
        return;
    }
    if (!offered) {
        SetStatus(NotSupportedMessage(CB1->currentText(), CB2->currentText(), webServer_,
                                      QString::fromLatin1(TryAnotherServer)));
    }
}

bool TForm1::EnsureLocalSite()
{
    // A site that does not point at the local service needs nothing started.
    if (!PointsAtLocalService(services_.siteHost(webServer_)))
        return true;
    LocalServiceStarter* starter = env_.serviceStarter;
    if (!starter) {
        // Without an injected starter, one is made on first use and kept for later calls.
        if (!ownStarter_)
            ownStarter_ = std::make_unique<LocalServiceStarter>();
        starter = ownStarter_.get();
    }
    using Outcome = LocalServiceStarter::Outcome;
    const QString before = statusText_;
    const Outcome outcome = starter->ensureRunning([this](const QString& text) { SetStatus(text); });
    // Progress texts replaced the status line; after a successful start the earlier text returns,
    // while other outcomes leave the starter's last message.
    if (outcome == Outcome::Started)
        SetStatus(before);
    return outcome == Outcome::Answering || outcome == Outcome::Started;
}

void TForm1::CloseButtonClick()
{
    const TShellWindowRef entry = SelectedEntry();
    if (!entry)
        return;
    // Passes the entry's handle and the observer's system command to the list.
    windowList_->SendSysCommand(entry->Handle, ShellWindowObserver1->SysCommand());
}

void TForm1::BitBtn1Click()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a notification area a hidden window could never come back.
        showMinimized();
        return;
    }
    // Cycling runs only while the window sits in the tray.
    cycler_->setEnabled(true);
    CT1->show();
    // Hidden straight away: a window withdrawn while minimised comes back
    // without its stay-on-top state under some window managers.
    hide();
}

void TForm1::CT1Click()
{
    cycler_->setEnabled(false);
    CT1->hide();
    // A window that was minimised before and brought back by the window
    // manager keeps the hint to start minimised; a change of state while
    // hidden writes the hints anew, so that it maps shown and on top.
    setWindowState(Qt::WindowMaximized);
    setWindowState(Qt::WindowNoState);
    show();
    raise();
    activateWindow();
}

std::unique_ptr<TBrowserWindowList> TForm1::MakeBrowserList(QString* problem)
{
    QUrl address;
    QString why;
    if (!ParseDevToolsAddress(services_.browserDevTools, &address, &why)) {
        *problem = texts_.settingUnusable.arg(QStringLiteral("BrowserDevTools"), services_.browserDevTools, why);
    }
    std::optional<BrowserKind> fixed;
    if (problem->isEmpty() && !ParseBrowserKind(services_.browserKind, &fixed, &why)) {
        *problem = texts_.settingUnusable.arg(QStringLiteral("BrowserKind"), services_.browserKind, why);
    }
    // Without a kind, a browser is started as the user's own command or
    // else the desktop's default browser says.
    std::optional<BrowserKind> start = fixed;
    if (!start && !services_.browserCommand.trimmed().isEmpty()) {
        // With no fixed kind, the command's first word, the program, decides the kind; an unusable
        // command leaves the desktop default.
        const QStringList words = SplitBrowserCommand(services_.browserCommand, QDir::homePath());
        if (!words.isEmpty())
            start = KindOfBrowserEntry(words.first());
    }
    // Services and texts are copied into the factory, which outlives this call.
    const ServicesConfig services = services_;
    return std::make_unique<TWatchedBrowser>(
        address, fixed, start ? *start : DesktopDefaultBrowser(),
        [address, services, texts = texts_](BrowserKind kind) -> std::unique_ptr<TBrowserWindowList> {
            // An empty command is built from the kind, its program, the DevTools port (80 when
            // none is given), the profile and the home folder; otherwise the user's command is
            // used as written.
            const QString command = services.browserCommand.trimmed().isEmpty()
                ? MakeBrowserCommand(kind, BrowserProgram(kind), quint16(address.port(80)),
                                     services.browserProfile, QDir::homePath())
                : services.browserCommand;
            std::unique_ptr<TTabWindowList> list;
            // Firefox gets its own list type; every other kind uses the DevTools list.
            if (kind == BrowserKind::Firefox)
                list = std::make_unique<TFirefoxWindowList>(address, command);
            else
                list = std::make_unique<TDevToolsWindowList>(address, command);
            list->SetTexts(texts);
            return list;
        });
}

void TForm1::StartBrowserClick()
{
    // Nothing starts without an owned list, while watching is off, or once a browser already
    // answers.
    if (!browserList_ || !ShellWindowObserver1->Active() || browserList_->BrowserAnswered())
        return;
    SetStatus(StartingText());
    browserList_->LaunchBrowser();
}

QString TForm1::StartingText() const
{
    // Empty when the list was injected.
    return browserList_ ? texts_.starting.arg(BrowserKindName(browserList_->Kind()), browserList_->Address().toString())
                        : QString();
}

QString TForm1::BrowserStatus() const
{
    if (!browserList_)
        return {};
    const QString address = browserList_->Address().toString();
    // Checked in order: an answering browser, then a reported problem, then no browser at that
    // address.
    if (browserList_->BrowserAnswered())
        return texts_.watching.arg(browserList_->BrowserName(), address);
    if (!browserList_->Problem().isEmpty())
        return browserList_->Problem();
    return texts_.noBrowser.arg(address);
}

void TForm1::BrowserAnswerChanged()
{
    // Ignored while watching is off, which also keeps a DevTools problem in the status line.
    if (!browserList_ || !ShellWindowObserver1->Active())
        return;
    // A browser that answers, or stops answering, replaces whatever the
    // status line said, the start of a browser included.
    browserStatusShown_ = true;
    SetStatus(BrowserStatus());
    UpdateBrowserControls();
}

void TForm1::UpdateBrowserControls()
{
    // Offered only for an owned, active list with no problem and no answering browser; the button
    // waits until the first browser status has been shown.
    const bool offer = browserList_ && ShellWindowObserver1->Active() && !browserList_->BrowserAnswered()
        && browserList_->Problem().isEmpty();
    if (StartBrowserAction)
        StartBrowserAction->setEnabled(offer);
    StartBrowserButton->setVisible(offer && browserStatusShown_);
}

void TForm1::ShowCommandFailure(const QString& message)
{
    // A start that failed no longer runs.
    if (browserList_ && statusText_ == StartingText())
        SetStatus(BrowserStatus());
    ShowError(this, message);
}

void TForm1::BitBtn2Click()
{
    // Verbolo is started from the Observer's own folder unless the environment gives another.
    const QString dir = env_.programDir.isEmpty() ? QCoreApplication::applicationDirPath() : env_.programDir;
    QProcess process;
    process.setProgram(dir + QStringLiteral("/Verbolo"));
    // All three streams go to the null device, so the started program does not share the
    // Observer's.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setWorkingDirectory(dir);
    if (!process.startDetached()) {
        SetStatus(ProgramStartFailure(process.program()));
        return;
    }
    // The Observer is minimised only after Verbolo has started.
    showMinimized();
}

void TForm1::BitBtn3Click()
{
    // Modal, and gone when this method returns.
    TAbout about(this);
    about.exec();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The tray icon and cycling stop before the window closes.
    CT1->hide();
    cycler_->setEnabled(false);
    QWidget::closeEvent(event);
    // Emitted after the base class accepts the close; main quits the application on it through a
    // queued connection.
    emit Closed();
}

} // namespace verbolo::observer
