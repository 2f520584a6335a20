#include "ui/mainwindow.h"

#include "core/installlanguage.h"
#include "core/languages.h"
#include "core/servicepairs.h"
#include "ui/frame/clientscroller.h"
#include "ui/frame/mainmenus.h"
#include "ui/frame/maintoolbar.h"
#include "ui/history/historykeeper.h"
#include "ui/frame/shortcutyield.h"
#include "ui/panes/paneeditor.h"
#include "ui/panes/plaintextwriter.h"
#include "ui/translate/sourcelanguagenote.h"
#include "ui/translate/translatecommand.h"
#include "ui/webview/webview.h"
#include "history/historystore.h"
#include "common/appmessages.h"
#include "common/localservice.h"
#include "common/programlauncher.h"
#include "export/resultexport.h"
#include "web/resultplace.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

namespace verbolo {

namespace {
const QString kAppTitle = QStringLiteral("Verbolo  3.20");
const QString kCaption = QStringLiteral("Verbolo 3.20");

// Holds the status line at the size the status bar gives the holder. A line
// of a fixed size changes its text without having the bar and the window
// lay themselves out again, which a run's texts would do several times a
// piece.
class StatusLineHolder : public QWidget {
public:
    StatusLineHolder(QLabel* line, QWidget* parent) : QWidget(parent), line_(line) { line->setParent(this); }
    QSize sizeHint() const override { return {1, line_->sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {1, line_->minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent*) override { line_->setFixedSize(size()); }

private:
    QLabel* line_;
};
} // namespace

MainWindowEnvironment MainWindowEnvironment::fromSystem()
{
    MainWindowEnvironment env;
    env.settingsPath = SettingsFilePath();
    env.installLanguage = InstallLanguage();
    env.historyPath = HistoryFilePath();
    return env;
}

TfrmMain::TfrmMain(const MainWindowEnvironment& env, QWidget* parent)
    : QMainWindow(parent), environment_(env)
{
    setObjectName(QStringLiteral("frmMain"));
    SetApplicationTitle(kAppTitle);
    setWindowTitle(kCaption);

    auto* client = new QWidget;
    client->setObjectName(QStringLiteral("ClientArea"));
    scroller_ = new ClientScroller(client, this);
    setCentralWidget(scroller_);

    toolbar_ = new MainToolbar(client);
    cb1_ = toolbar_->sourceList();
    cb2_ = toolbar_->targetList();
    webView_ = new WebView(client, this, [this] {
        return PageLanguages{sourceLanguage_, targetLanguage_, cb1_->currentText(), cb2_->currentText()};
    });
    panes_ = new PaneEditor(client, this);
    translator_ = new TranslateCommand(*panes_, this);
    BuildMainMenus(menuBar());
    // The web page's own keys win over the menus' while the page has the focus.
    new ShortcutYield(menuBar());

    auto* bar = new QStatusBar(this);
    bar->setSizeGripEnabled(true);
    statusBar1_ = new QLabel(bar);
    statusBar1_->setObjectName(QStringLiteral("StatusBar1"));
    // No accessible name: a screen reader reads the status text itself.
    statusBar1_->setAccessibleDescription(QStringLiteral("Status line"));
    // The line takes the width the bar gives it: a long status text neither
    // widens the window's least width nor makes the window ask the desktop
    // for a new one.
    auto* holder = new StatusLineHolder(statusBar1_, bar);
    holder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(holder, 1);
    setStatusBar(bar);

    connectHandlers();
    createAdditions();
    scroller_->setLayOut([this] { FormResize(); });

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
// Start-up and close

void TfrmMain::FormCreate()
{
    // The default interface language follows the install language.
    installLanguageId_ = environment_.installLanguage.isNull() ? InstallLanguage() : environment_.installLanguage;
    const QString defaultInterface = DefaultInterfaceLanguage(installLanguageId_);

    // Text service 1, page site 5, pages translated through the site.
    checkTextServer(TextServer::One);
    webView_->setPageSite(PageSite::Site5);

    // Read the settings file. A file that cannot be read is reported and then
    // treated as absent; it is not overwritten unless the user closes.
    settingsPath_ = environment_.settingsPath.isEmpty() ? SettingsFilePath() : environment_.settingsPath;
    QString readError;
    if (!settingsFile_.load(settingsPath_, &readError))
        ShowError(this, readError);
    services_ = ServicesConfig::fromIni(settingsFile_);
    webView_->setServices(services_);
    translator_->setServices(services_);
    // One starter for the text services and the sites, so that the local
    // service is never started twice.
    LocalServiceStarter* starter = environment_.serviceStarter;
    if (!starter) {
        ownStarter_ = std::make_unique<LocalServiceStarter>();
        starter = ownStarter_.get();
    }
    webView_->setServiceStarter(starter);
    translator_->setServiceStarter(starter);
    ReadOptions(settingsFile_, options_);
    history_->setSettings(ReadHistorySettings(settingsFile_));
    interfaceLanguage_ = ReadInterfaceLanguage(settingsFile_, defaultInterface);

    // The stored languages and pane fonts, only when the options ask for them.
    QString srcName, dstName;
    if (options_.loadSettings) {
        const PaneSettings p = ReadPaneSettings(settingsFile_);
        srcName = p.srcLang;
        dstName = p.dstLang;
        PaneEditor::setPaneFont(panes_->source(), p.srcFont, p.srcFntS);
        PaneEditor::setPaneFont(panes_->target(), p.dstFont, p.dstFntS);
    }

    // Hand the proxy to the three transports.
    if (options_.proxySpecified)
        translator_->setProxy(options_.proxyText());

    // The two lists show the stored names; the names become codes.
    SelectByName(cb1_, srcName);
    SelectByName(cb2_, dstName);
    sourceLanguage_ = NameToCode(srcName);
    targetLanguage_ = NameToCode(dstName);

    // A Chinese system always starts in Chinese.
    if (installLanguageId_ == QLatin1String("0804"))
        interfaceLanguage_ = QStringLiteral("Chinois");

    SetStatus(QStringLiteral("Ready."));
    followTextService();

    // Apply the interface language; any other name keeps the design texts,
    // which then have to fit their 48-pixel buttons as well.
    if (!ApplyInterfaceLanguage(interfaceLanguage_))
        toolbar_->fitCaptions();
}

void TfrmMain::SelectByName(QComboBox* box, const QString& name)
{
    box->setCurrentIndex(NameToIndex(name));
    box->setEditText(name);
}

bool TfrmMain::FormCloseQuery()
{
    const QFont source = panes_->source()->font();
    const QFont target = panes_->target()->font();
    PaneSettings p;
    p.srcLang = CodeToName(sourceLanguage_);
    p.dstLang = CodeToName(targetLanguage_);
    p.srcFont = source.family();
    p.dstFont = target.family();
    p.srcFntS = source.pointSize();
    p.dstFntS = target.pointSize();

    // Start from the file as it is now, so that whatever else it holds (the
    // [Services] section, keys of other programs) is written back unchanged.
    IniFile current;
    if (!current.load(settingsPath_))
        current = settingsFile_;
    WriteAllSettings(current, p, interfaceLanguage_, options_, history_->settings());
    QString error;
    if (!current.save(settingsPath_, &error))
        ShowError(this, error);
    else
        settingsFile_ = current;
    return true;
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (!closing_) {
        closing_ = true;
        translator_->cancel();
        if (!FormCloseQuery()) {
            closing_ = false;
            event->ignore();
            return;
        }
    }
    event->accept();
}

void TfrmMain::Exit1Click() { close(); }

void TfrmMain::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        update();
        if (servicePairs_)
            servicePairs_->refresh();
    }
    QMainWindow::changeEvent(event);
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TfrmMain::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // The desktop's frame arrives after the window shows, and moves the
    // window inside it: the outer size, which the panes follow, has changed.
    if (OuterSize() != laidOutFor_)
        FormResize();
}

QSize TfrmMain::OuterSize() const { return frameGeometry().size(); }

void TfrmMain::FormResize()
{
    if (!toolbar_ || !panes_)
        return;
    laidOutFor_ = OuterSize();
    if (viewMode_ == ViewMode::Text) {
        const int h = qMax(0, (OuterSize().height() - 72) / 2);
        scroller_->fit(MainToolbar::Height + 2 * h, true);
        const int width = scroller_->visibleSize().width();
        toolbar_->layOut(width);
        panes_->layOut(QRect(0, MainToolbar::Height, width, 2 * h));
    } else {
        scroller_->fit(0, false);
        toolbar_->layOut(scroller_->visibleSize().width());
        webView_->layOut(panes_->source()->pos(), OuterSize(), scroller_->visibleSize());
    }
}

void TfrmMain::SetStatus(const QString& text) { statusBar1_->setText(text); }
QString TfrmMain::StatusText() const { return statusBar1_->text(); }

// ---------------------------------------------------------------------------
// Languages

void TfrmMain::setLanguageCodes(const QString& source, const QString& target)
{
    sourceLanguage_ = source;
    targetLanguage_ = target;
}

void TfrmMain::CB1Select()
{
    sourceLanguage_ = NameToCode(cb1_->currentText());
    sourceNote_->dismiss();
    markTargets();
    tellMissingPair();
}

void TfrmMain::CB2Select()
{
    targetLanguage_ = NameToCode(cb2_->currentText());
    webView_->targetLanguageChosen(targetLanguage_);
    tellMissingPair();
}

void TfrmMain::SetBtnClick()
{
    std::swap(sourceLanguage_, targetLanguage_);
    sourceNote_->dismiss();
    const QString shownSource = cb1_->currentText();
    const QString shownTarget = cb2_->currentText();
    cb1_->setCurrentIndex(NameToIndex(shownTarget));
    cb2_->setCurrentIndex(NameToIndex(shownSource));
    markTargets();
}

// ---------------------------------------------------------------------------
// The translation run

void TfrmMain::TransBtnClick()
{
    if (translator_->running() || closing_)
        return;
    RunRequest request;
    request.textServer = textServer_;
    request.sourceLanguage = sourceLanguage_;
    request.targetLanguage = targetLanguage_;
    request.sourceListText = cb1_->currentText();
    request.targetListText = cb2_->currentText();
    request.multiThreading = options_.multiThreading;
    request.mtQuote = options_.mtQuote;
    // Whether the text looks like another language than the source: the
    // start of the text tells.
    if (panes_->source()->document()->isModified()) {
        QTextCursor start(panes_->source()->document());
        start.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 2000);
        sourceNote_->check(start.selectedText(), sourceLanguage_, InterfaceLanguageId(interfaceColumn()));
    }
    translator_->run(request, options_.timeOut);
}

// ---------------------------------------------------------------------------
// Views

void TfrmMain::SpeedButton2Click()
{
    if (viewMode_ == ViewMode::Text)
        entry("Print1")->trigger();
    else
        ShowMessage(this, QStringLiteral("Right-click your mouse, and then select 'Print' on the quick menu."));
}

void TfrmMain::SpeedButton5Click()
{
    viewMode_ = ViewMode::Web;
    panes_->setPanesVisible(false);
    scroller_->fit(0, false);
    webView_->layOut(panes_->source()->pos(), OuterSize(), scroller_->visibleSize());

    toolbar_->showWebButtons();
    webView_->open();
}

void TfrmMain::TextBtnClick()
{
    viewMode_ = ViewMode::Text;
    toolbar_->showTextButtons();
    const QTextEdit* source = panes_->source();
    webView_->close(source->x() + source->width() - 20);
    panes_->setPanesVisible(true);

    FormResize();
    update();
}

// ---------------------------------------------------------------------------
// Result export and program launches

QString TfrmMain::TargetCharset() const { return TargetCharsetFor(targetLanguage_); }

QString TfrmMain::ResultDirectory() const
{
    return exportDirectory_.isEmpty() ? verbolo::ResultDirectory() : exportDirectory_;
}

void TfrmMain::HelpBtnClick()
{
    // Only a translation worth showing is exported: nothing in the web view,
    // nothing while the target pane is unchanged.
    if (viewMode_ == ViewMode::Web)
        return;
    const QTextDocument* target = panes_->target()->document();
    if (!target->isModified())
        return;
    // The pane's text as Save writes it; the export puts the CR LF back.
    QString text = PlainTextOf(*target);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    ResultExport exporter(ResultDirectory());
    if (!exporter.write(text, TargetCharset())) {
        ShowError(this, exporter.error());
        return;
    }
    StartBesideMe(QStringLiteral("Runeview"));
}

void TfrmMain::ObBtnClick() { StartBesideMe(QStringLiteral("Observer")); }

void TfrmMain::StartBesideMe(const QString& program)
{
    if (!StartProgramBesideMe(program))
        SetStatus(ProgramStartFailure(ProgramFilePath(program)));
}

} // namespace verbolo
