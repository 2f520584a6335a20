#include "web/webengine/webenginebrowser.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace verbolo {

// Announces each navigation through the browser before it loads.
class NavigationPage : public QWebEnginePage {
public:
    NavigationPage(WebEngineBrowser* owner, QObject* parent) : QWebEnginePage(parent), owner_(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        return owner_->Announce(url, isMainFrame);
    }

private:
    WebEngineBrowser* owner_;
};

namespace {

// A page that asks for a new window (a link with a target, window.open) is
// shown in the same view, so that its navigation is announced like any other.
class BrowserView : public QWebEngineView {
public:
    using QWebEngineView::QWebEngineView;

protected:
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType) override { return this; }
};

QString Tr(const char* text) { return QCoreApplication::translate("Browser", text); }

} // namespace

WebEngineBrowser::WebEngineBrowser(QWidget* parent)
{
    view_ = new BrowserView(parent);
    view_->setObjectName(QStringLiteral("WebBrowser1"));
    view_->setAccessibleName(Tr("Web page"));
    page_ = new NavigationPage(this, view_);
    view_->setPage(page_);

    // A jump within the page (an anchor, a fragment typed or loaded, the
    // page's own history calls) changes the address without a navigation
    // request: announce it all the same, after the fact, so that whoever
    // follows the navigations sees every address the page shows.
    connect(page_, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (url.isEmpty() || url == announced_)
            return;
        Announce(url, true);
    });
    connect(page_, &QWebEnginePage::loadStarted, this, [this] { loading_ = true; });
    connect(page_, &QWebEnginePage::loadProgress, this, [this](int progress) {
        if (ProgressChange)
            ProgressChange(progress, 100);
    });
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool) {
        loading_ = false;
        // Error pages are documents too: the user sees them as they come.
        if (ProgressChange)
            ProgressChange(0, 0);
        if (DocumentComplete)
            DocumentComplete();
    });
}

WebEngineBrowser::~WebEngineBrowser()
{
    // The event callbacks may reach objects that are going away: silence them.
    BeforeNavigate = nullptr;
    ProgressChange = nullptr;
    DocumentComplete = nullptr;
    delete view_.data();
}

QWidget* WebEngineBrowser::Widget() const { return view_.data(); }

bool WebEngineBrowser::Announce(const QUrl& url, bool isMainFrame)
{
    if (isMainFrame)
        announced_ = url;
    const bool outerRefuse = refuse_;
    refuse_ = false;
    ++eventDepth_;
    if (BeforeNavigate)
        BeforeNavigate(url.toString(), isMainFrame);
    --eventDepth_;
    const bool accept = !refuse_;
    refuse_ = outerRefuse;
    return accept;
}

bool WebEngineBrowser::Navigate(const QString& address, QString* error)
{
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (address.trimmed().isEmpty() || !url.isValid()) {
        if (error)
            *error = address.trimmed().isEmpty()
                         ? Tr("There is no address to open.")
                         : Tr("The address \"%1\" cannot be opened.").arg(address);
        return false;
    }
    if (eventDepth_ > 0) {
        // Inside the before-navigation event the browser is still deciding on
        // the announced navigation: start this one once the event has returned.
        pending_ = url;
        if (!pendingQueued_) {
            pendingQueued_ = true;
            QTimer::singleShot(0, this, &WebEngineBrowser::StartPending);
        }
        return true;
    }
    pending_.clear();
    page_->load(url);
    return true;
}

void WebEngineBrowser::StartPending()
{
    pendingQueued_ = false;
    if (pending_.isEmpty())
        return;
    const QUrl url = pending_;
    pending_.clear();
    page_->load(url);
}

bool WebEngineBrowser::GoBack(QString* error)
{
    if (!page_->history()->canGoBack()) {
        if (error)
            *error = Tr("Cannot go back: there is no earlier page.");
        return false;
    }
    page_->triggerAction(QWebEnginePage::Back);
    return true;
}

bool WebEngineBrowser::GoForward(QString* error)
{
    if (!page_->history()->canGoForward()) {
        if (error)
            *error = Tr("Cannot go forward: there is no later page.");
        return false;
    }
    page_->triggerAction(QWebEnginePage::Forward);
    return true;
}

void WebEngineBrowser::Stop()
{
    if (eventDepth_ > 0) {
        refuse_ = true;
        return;
    }
    pending_.clear();
    page_->triggerAction(QWebEnginePage::Stop);
}

bool WebEngineBrowser::Refresh(QString* error)
{
    if (page_->url().isEmpty()) {
        if (error)
            *error = Tr("There is no page to refresh.");
        return false;
    }
    page_->triggerAction(QWebEnginePage::Reload);
    return true;
}

QString WebEngineBrowser::LocationURL() const { return page_->url().toString(); }

QString WebEngineBrowser::LocationName() const { return page_->title(); }

} // namespace verbolo

// The module's one exported entry point.
extern "C" Q_DECL_EXPORT verbolo::Browser* verbolo_create_webengine_browser(QWidget* parent)
{
    return new verbolo::WebEngineBrowser(parent);
}
