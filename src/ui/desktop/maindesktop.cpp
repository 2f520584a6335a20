#include "ui/desktop/maindesktop.h"

#include "common/appmessages.h"
#include "common/localservice.h"
#include "core/inifile.h"
#include "core/languages.h"
#include "core/soap/textservices.h"
#include "desktop/desktopintegration.h"
#include "desktop/globalshortcut.h"
#include "desktop/quicktranslate.h"
#include "desktop/resultpopup.h"
#include "desktop/speaker.h"
#include "langid/textlanguage.h"
#include "ui/captions/desktopcaptions.h"
#include "ui/mainwindow.h"
#include "ui/panes/paneeditor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QMenu>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

namespace verbolo {

namespace {

// The popup's own transports over the window's service addresses, so that a
// popup translation never shares a call (or a cancel) with a run of the
// window; the local service is started first when it is the one addressed.
class QuickServiceTranslator : public TextTranslator {
public:
    QuickServiceTranslator(const ServicesConfig& services, const Options& options, LocalServiceStarter* starter)
        : config_(services), services_(services), starter_(starter)
    {
        if (options.proxySpecified)
            services_.SetProxy(options.proxyText());
        services_.SetTimeOut(options.timeOut);
    }
    QString TranslateText(int textServer, const QString& pair, const QString& text) override
    {
        if (starter_ && PointsAtLocalService(config_.textServiceUrl(textServer)))
            starter_->ensureRunning();
        return services_.TranslateText(textServer, pair, text);
    }

private:
    ServicesConfig config_;
    TextServices services_;
    LocalServiceStarter* starter_;
};

} // namespace

MainDesktop::MainDesktop(TfrmMain& window, const QString& settingsPath, LocalServiceStarter* starter)
    : QObject(&window), window_(window), settingsPath_(settingsPath), starter_(starter)
{
    if (!starter_) {
        ownStarter_ = std::make_unique<LocalServiceStarter>();
        starter_ = ownStarter_.get();
    }
    IniFile ini;
    ini.load(settingsPath_);
    integration_ = std::make_unique<DesktopIntegration>(*this, DesktopSettings::fromIni(ini));
    connect(integration_.get(), &DesktopIntegration::settingsChanged, this, &MainDesktop::saveSettings);
    connect(integration_.get(), &DesktopIntegration::quitRequested, this, &MainDesktop::quit);

    // Speak, at the end of the panes' context menu: the selection, or the
    // whole pane, in the pane's language.
    QMenu* menu = window_.panes().popMenu();
    menu->addSeparator();
    QAction* speak = menu->addAction(texts().speak);
    speak->setObjectName(QStringLiteral("SpeakPane"));
    connect(speak, &QAction::triggered, this, &MainDesktop::speakPane);
    connect(menu, &QMenu::aboutToShow, this, [this, speak] { speak->setText(texts().speak); });

    // Closing ends the program unless Keep In Tray holds it there.
    QApplication::setQuitOnLastWindowClosed(false);
    window_.installEventFilter(this);
}

MainDesktop::~MainDesktop() = default;

bool MainDesktop::start()
{
    const bool bus = integration_->registerBus();
    integration_->startShortcut(CreateGlobalShortcut());
    integration_->startTray(QApplication::windowIcon());
    return bus;
}

QString MainDesktop::sourceLanguage() const { return window_.sourceLanguage(); }
QString MainDesktop::targetLanguage() const { return window_.targetLanguage(); }
TextServer MainDesktop::textServer() const { return window_.textServer(); }

QString MainDesktop::recognise(const QString& text) const
{
    // Only a language that stands out, as the main window's note does; an
    // unsure guess leaves the window's source in place.
    const RecognisedLanguage found = RecogniseLanguage(text);
    return found.certainty == LanguageCertainty::Clear && CodeToIndex(found.code) >= 0 ? found.code : QString();
}

TextTranslator& MainDesktop::translator()
{
    if (!translator_)
        translator_ = std::make_unique<QuickServiceTranslator>(window_.services(), window_.options(), starter_);
    return *translator_;
}

DesktopTexts MainDesktop::texts() const { return DesktopTextsForStoredName(window_.interfaceLanguage()); }

void MainDesktop::showMainWindow()
{
    if (window_.isMinimized())
        window_.showNormal();
    else
        window_.show();
    window_.raise();
    window_.activateWindow();
}

void MainDesktop::openInPanes(const QString& source, const QString& translation, const QString& from,
                              const QString& to)
{
    // Each pane's text is replaced in one step that Undo takes back.
    auto put = [](QTextEdit* pane, const QString& text) {
        QTextCursor cursor(pane->document());
        cursor.select(QTextCursor::Document);
        cursor.insertText(text);
    };
    put(window_.panes().source(), source);
    put(window_.panes().target(), translation);
    // The lists show the pair, as if the user had chosen it.
    const QString codes[] = {from, to};
    const char* lists[] = {"CB1", "CB2"};
    for (int i = 0; i < 2; ++i) {
        if (auto* box = window_.findChild<QComboBox*>(QLatin1String(lists[i]))) {
            box->setCurrentIndex(CodeToIndex(codes[i]));
            box->setEditText(CodeToName(codes[i]));
        }
    }
    window_.setLanguageCodes(from, to);
    showMainWindow();
}

void MainDesktop::quit()
{
    quitting_ = true;
    window_.close();
    QApplication::quit();
}

bool MainDesktop::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window_ && event->type() == QEvent::Close && !quitting_) {
        if (integration_->settings().keepInTray && integration_->trayVisible()) {
            event->ignore();
            window_.hide();
            return true;
        }
        // The window's own close writes the settings; once it has gone, so
        // does the program.
        QTimer::singleShot(0, this, [this] {
            if (!window_.isVisible())
                QApplication::quit();
        });
    }
    return QObject::eventFilter(watched, event);
}

void MainDesktop::saveSettings()
{
    IniFile ini;
    QString error;
    if (!ini.load(settingsPath_, &error)) {
        ShowError(&window_, error);
        return;
    }
    integration_->settings().writeTo(ini);
    if (!ini.save(settingsPath_, &error))
        ShowError(&window_, error);
}

void MainDesktop::speakPane()
{
    QTextEdit* pane = window_.panes().focusedPane();
    const bool source = pane == window_.panes().source();
    QString text = pane->textCursor().selectedText();
    if (text.isEmpty())
        text = pane->toPlainText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    const QString language = source ? window_.sourceLanguage() : window_.targetLanguage();
    const DesktopTexts t = texts();
    Speaker& voice = integration_->quick().speaker();
    switch (voice.speak(text, language)) {
    case Speaker::Outcome::Speaking:
    case Speaker::Outcome::NothingToSay:
        break;
    case Speaker::Outcome::NoVoice:
        ShowMessage(&window_, t.noVoice.arg(CodeToName(language)));
        break;
    case Speaker::Outcome::NoEngine:
        ShowMessage(&window_, t.noSpeech.arg(voice.lastError()));
        break;
    }
}

} // namespace verbolo
