#pragma once
// WebView, the web view part of the main window: the address row (LblAddress,
// the address box URLs, ReTranBtn, the server box CBServer, LblMode and
// ChangeBtn), the browser area WebArea with the embedded browser, and the
// state of browsing: the page translation site, the translation switch, the
// last announced address, the typed-address count and the Ctrl hint. Its
// controls stand on the window's client area beside the panes; status texts
// go out through statusChanged. A page sent to the local service's default
// place (127.0.0.1:8711) has the service started first when nothing answers.

#include "web/pageaddress.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace verbolo {

class ListChoiceBox;

class Browser;
class LocalServiceStarter;
struct ServicesConfig;

// The languages a page is translated between, as codes and as the language
// lists show them.
struct PageLanguages {
    QString source, target;
    QString sourceName, targetName;
};

class WebView : public QObject {
    Q_OBJECT
public:
    // Makes the controls on CLIENT, hidden; message boxes open over WINDOW.
    // LANGUAGES tells the languages chosen at the time of a load.
    WebView(QWidget* client, QWidget* window, std::function<PageLanguages()> languages);
    ~WebView() override;

    // The site bases and the home page from [Services].
    void setServices(const ServicesConfig& services);
    // Starts the local service when needed; the window owns it.
    void setServiceStarter(LocalServiceStarter* starter) { starter_ = starter; }

    // Shows the address row and the browser area below the panes' top-left
    // corner PANEORIGIN, sized to the window's OUTER size and CLIENT area,
    // and makes the browser on first use.
    void layOut(const QPoint& paneOrigin, const QSize& outer, const QSize& client);
    // The address row's buttons and server box appear, the desktop browser's
    // start page and typed addresses are read, and the address box takes the focus.
    void open();
    // Hides the address row; the browser stays alive and only shrinks to a
    // point at SHRINKX, out of sight.
    void close(int shrinkX);
    // Places the address row again after its captions changed: the Change
    // button, the mode label and the server box as wide as their texts need
    // (never narrower than they were made), packed from the right; the
    // address box takes what is left. A new type or style does it by itself.
    void fitRow();

    // The embedded browser, made the first time the web view shows; null
    // before, or when it cannot be started.
    Browser* browser() const { return browser_.get(); }

    PageSite pageSite() const { return site_; }
    void setPageSite(PageSite site) { site_ = site; }
    bool translating() const { return translating_; }     // pages go through the site
    QString lastNavUrl() const { return lastNavUrl_; }
    int typedUrlCount() const { return typedUrlCount_; }
    bool ctrlHintShown() const { return ctrlHintShown_; }
    QString startPage() const { return startPage_; }
    void setStartPage(const QString& address) { startPage_ = address; }
    // Where the desktop browser's start page and typed addresses come from;
    // empty: the user's own profile folders.
    void setProfileHome(const QString& home) { profileHome_ = home; }
    void setProfileConfigHome(const QString& configHome) { profileConfigHome_ = configHome; }

    // The target language list chose CODE: some languages pick their site.
    void targetLanguageChosen(const QString& code);

public slots:
    void go();                   // the Go button: the address box's page
    void goToAddress();          // loads the box's page, through the site when the switch is on
    void addressKey(int key);    // a key pressed in the address box (Qt::Key)
    void addressKeyUp(int key);  // a key let go there
    void home();
    void reTranslate();
    void toggleTranslation();    // the Change button
    void serverChosen();         // the server box
    void back();
    void forward();
    void stop();
    void refresh();

    // The browser's events.
    void beforeNavigate(const QString& url, bool isMainFrame);
    void progressChange(int progress, int progressMax);
    void documentComplete();

signals:
    void statusChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ensureBrowser(bool report);               // makes the browser on first use
    bool navigate(const QString& address);         // navigate, or the error box
    void readBrowserHistory();                     // start page and typed addresses

    QWidget* window_;
    std::function<PageLanguages()> languages_;
    QLabel* lblAddress_ = nullptr;
    QComboBox* urls_ = nullptr;
    QToolButton* reTranBtn_ = nullptr;
    ListChoiceBox* cbServer_ = nullptr;
    QLabel* lblMode_ = nullptr;
    QPushButton* changeBtn_ = nullptr;
    QWidget* webArea_ = nullptr;

    std::shared_ptr<Browser> browser_;
    bool browserFailed_ = false;                   // the module could not be loaded
    QString reWrapSent_;                           // a site address sent, not yet announced
    SiteBases siteBase_;
    LocalServiceStarter* starter_ = nullptr;
    QString homePageUrl_;
    QString startPage_;
    QString profileHome_, profileConfigHome_;
    PageSite site_ = PageSite::Site5;
    bool translating_ = true;
    QString lastNavUrl_;
    int typedUrlCount_ = 0;
    bool ctrlHintShown_ = false;
    bool ctrlHintDue_ = false;   // Ctrl went down for the first time; the hint shows when it comes up
};

} // namespace verbolo
