#include "web/webengine/webenginebrowser.h"

#include "web/webengine/encodedpagescheme.h"
#include "web/webengine/pageencoding.h"
#include "web/webengine/pagemenu.h"

#include <QCoreApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace verbolo {

// Announces each navigation through the browser before it loads; the page
// shown again in another encoding is the same page and passes unannounced.
class NavigationPage : public QWebEnginePage {
public:
    NavigationPage(WebEngineBrowser* owner, QObject* parent) : QWebEnginePage(parent), owner_(owner) {}

    PageEncoding* encoding = nullptr;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame && encoding->isOwnLoad(url))
            return true;
        const bool accepted = owner_->Announce(url, isMainFrame);
        if (accepted && isMainFrame)
            encoding->pageLoading(url);
        return accepted;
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
    encoding_ = new PageEncoding(page_);
    page_->encoding = encoding_;
    encoding_->failed = [this](const QString& message) {
        if (CommandFailed)
            CommandFailed(message);
    };
    menu_ = new PageMenu(view_, this);

    // A print asked for by the page itself goes the way of the menu's.
    connect(page_, &QWebEnginePage::printRequested, this, &WebEngineBrowser::Print);
    connect(view_, &QWebEngineView::printFinished, this, [this](bool ok) {
        printing_ = false;
        if (PrintFinished)
            PrintFinished(ok);
        if (!ok && CommandFailed)
            CommandFailed(Tr("The page could not be printed."));
    });

    // A jump within the page (an anchor, a fragment typed or loaded, the
    // page's own history calls) changes the address without a navigation
    // request: announce it all the same, after the fact, so that whoever
    // follows the navigations sees every address the page shows.
    connect(page_, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (url.isEmpty() || url == announced_ || encoding_->isCopy(url))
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
    PrintFinished = nullptr;
    CommandFailed = nullptr;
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
    // The page shown in another encoding is read or fetched again and shown
    // in that encoding once more.
    if (encoding_->showsCopy())
        encoding_->reload();
    else
        page_->triggerAction(QWebEnginePage::Reload);
    return true;
}

QString WebEngineBrowser::LocationURL() const
{
    // A copy in another encoding stands for the page it was made of.
    return encoding_->pageOf(page_->url()).toString();
}

void WebEngineBrowser::SetEncoding(const QString& charset) { encoding_->setEncoding(charset); }

QString WebEngineBrowser::Encoding() const { return encoding_->encoding(); }

void WebEngineBrowser::SelectAll() { page_->triggerAction(QWebEnginePage::SelectAll); }

void WebEngineBrowser::Copy() { page_->triggerAction(QWebEnginePage::Copy); }

void WebEngineBrowser::SetDisplayFont(const QFont& font)
{
    QWebEngineSettings* s = page_->settings();
    s->setFontFamily(QWebEngineSettings::StandardFont, font.family());
    s->setFontFamily(QWebEngineSettings::SansSerifFont, font.family());
    s->setFontFamily(QWebEngineSettings::SerifFont, font.family());
    // Point sizes as the screen shows them: 12 points are 16 pixels.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * 4 / 3);
    if (pixels > 0)
        s->setFontSize(QWebEngineSettings::DefaultFontSize, pixels);
}

QFont WebEngineBrowser::DisplayFont() const
{
    const QWebEngineSettings* s = page_->settings();
    QFont f(s->fontFamily(QWebEngineSettings::StandardFont));
    f.setPixelSize(s->fontSize(QWebEngineSettings::DefaultFontSize));
    return f;
}

void WebEngineBrowser::Print()
{
    if (!view_ || printing_)
        return;
    if (page_->url().isEmpty()) {
        if (CommandFailed)
            CommandFailed(Tr("There is no page to print."));
        return;
    }
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Qt WebEngine lays the page out as PDF and paints each sheet onto the
    // printer as an image of the printer's resolution: 300 dots per inch is
    // sharp on paper, where 1200 makes a one-page job of megabytes that
    // takes a minute.
    printer_->setResolution(300);
    // The job's name, which the print dialog also offers as a file name.
    const QUrl shown(LocationURL());
    QString name = page_->title();
    if (name.isEmpty() || name == shown.toString())
        name = !shown.fileName().isEmpty() ? shown.fileName() : !shown.host().isEmpty() ? shown.host() : Tr("Page");
    printer_->setDocName(name);
    bool chosen = false;
    if (ChoosePrinter) {
        chosen = ChoosePrinter(printer_.get());
    } else {
        QPrintDialog dialog(printer_.get(), view_->window());
        chosen = dialog.exec() == QDialog::Accepted;
    }
    if (!chosen || !view_)
        return;
    // The job runs on after this returns; printFinished tells how it ended.
    printing_ = true;
    view_->print(printer_.get());
}

QString WebEngineBrowser::LocationName() const { return page_->title(); }

} // namespace verbolo

// The module's one exported entry point.
extern "C" Q_DECL_EXPORT verbolo::Browser* verbolo_create_webengine_browser(QWidget* parent)
{
    // Before Qt WebEngine's first page, which the first browser makes.
    verbolo::EncodedPageScheme::registerScheme();
    return new verbolo::WebEngineBrowser(parent);
}
