/*
 * Follows a Chromium-family browser through plain HTTP requests to its DevTools port and through
 * short DevTools sessions. Snapshots go through the keep-alive poll_ and land in SnapshotFinished
 * or SnapshotUnanswered, which set the browser state and hand the page targets to TakeSnapshot.
 * Closing a tab is a single /json/close request, while navigating, opening and changing window
 * states each open a TDevToolsSession, on the page's socket or on the browser socket named by
 * /json/version. Opening a window while nothing listens runs the browser command and polls
 * /json/version until the browser answers or StartTimeout passes; starting_ keeps overlapping
 * opens from running the command twice.
 */
#include "observer/devtoolswindowlist.h"

#include "observer/devtoolssession.h"

#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace verbolo::observer {

TDevToolsWindowList::TDevToolsWindowList(const QUrl& devTools, const QString& browserCommand,
                                         QObject* parent)
    : TTabWindowList(devTools, browserCommand, parent), poll_(devTools, RequestTimeout)
{
    // Redirects are not followed, so no request ever leaves the configured host and port.
    network_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    poll_.setMaxAnswer(MaxListAnswer);
    connect(&poll_, &TKeepAliveGet::Finished, this, &TDevToolsWindowList::SnapshotFinished);
    // The poll's failure text is dropped; only whether anybody listened matters.
    connect(&poll_, &TKeepAliveGet::Failed, this,
            [this](bool nobody, const QString&) { SnapshotUnanswered(nobody); });
}

TDevToolsWindowList::~TDevToolsWindowList() = default;

QNetworkReply* TDevToolsWindowList::Get(const QString& path)
{
    QUrl url = Address();
    url.setPath(path);
    // Any query of the configured address is cleared, so each request asks for exactly PATH.
    url.setQuery(QString());
    QNetworkRequest request(url);
    request.setTransferTimeout(RequestTimeout);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // HTTP/2 is off and the cache bypassed, so every request reaches the port and reads what the
    // browser says now.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return network_.get(request);
}

void TDevToolsWindowList::OnFinished(QNetworkReply* reply, std::function<void(QNetworkReply*)> done)
{
    // The reply outlives DONE and is deleted from the event loop, so DONE may read its body and
    // error.
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        done(reply);
        reply->deleteLater();
    });
}

bool TDevToolsWindowList::NoBrowser(QNetworkReply* reply)
{
    switch (reply->error()) {
    // These errors mean no program listens at the address; a timeout or an HTTP error instead
    // means something answers, and OpenWindow then reports rather than starting the browser.
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::RemoteHostClosedError:
        return true;
    default:
        return false;
    }
}

void TDevToolsWindowList::RequestSnapshot()
{
    poll_.Get(QStringLiteral("/json/list"));
}

void TDevToolsWindowList::SnapshotUnanswered(bool nobody)
{
    // Any other failure keeps the last list as it was.
    if (!nobody) {
        emit SnapshotFailed();
        return;
    }
    // Nobody listens: no browser runs, so there are no windows.
    const bool changed = BrowserAnswered() || Count() > 0;
    SetBrowserState(false);
    // Forgetting the body makes the next answer be parsed even if it matches the last one.
    lastBody_.clear();
    TakeSnapshot({});
    emit SnapshotReady(changed);
}

void TDevToolsWindowList::SnapshotFinished(int status, const QByteArray& body)
{
    if (status != 200) {
        emit SnapshotFailed();
        return;
    }
    // An unchanged body is skipped only while the browser counts as answering, so the first answer
    // after a silence is always parsed.
    if (BrowserAnswered() && body == lastBody_) {
        emit SnapshotReady(false);
        return;
    }
    QList<TDevToolsTarget> targets;
    // A body that is no JSON array leaves the state, the list and lastBody_ as they were.
    if (!ParseTargetList(body, &targets)) {
        emit SnapshotFailed();
        return;
    }
    SetBrowserState(true);
    lastBody_ = body;
    TakeSnapshot(targets);
    emit SnapshotReady(true);
}

void TDevToolsWindowList::TakeSnapshot(const QList<TDevToolsTarget>& targets)
{
    // The browser lists the most recently made or raised target first, so
    // targets seen for the first time get their handles from the end: the
    // oldest first.
    for (auto it = targets.crbegin(); it != targets.crend(); ++it)
        HandleOf(it->id);
    QList<TBrowserTab> tabs;
    tabs.reserve(targets.size());
    for (const TDevToolsTarget& t : targets) {
        TBrowserTab tab{t.id, t.url, t.title, QString()};
        if (tab.url.isEmpty()) {
            // While a navigation changes over, the browser shows the tab
            // without an address for a moment: it keeps its last one, and a
            // tab that never had one waits until it has.
            const TBrowserTab* before = FindTab(t.id);
            if (!before)
                continue;
            tab.url = before->url;
            tab.title = before->title;
        }
        tabs.append(tab);
    }
    SetTabs(tabs);
}

void TDevToolsWindowList::NavigateTab(const QString& id, const QString& address)
{
    // The session runs on the page's own socket and is a child of this list until it deletes
    // itself.
    auto* session = new TDevToolsSession(DevToolsSocketUrl(Address(), PageSocketPath(id)), this);
    connect(session, &TDevToolsSession::Failed, this, [this, address](const QString& what) {
        Report(QStringLiteral("The browser refused to load %1: %2").arg(address, what));
    });
    QJsonObject params;
    params.insert(QLatin1String("url"), address);
    // Page.enable comes first so that the browser sends the Page.frameNavigated event the session
    // lingers for.
    session->Call(QStringLiteral("Page.enable"), {});
    session->Call(QStringLiteral("Page.navigate"), params);
    session->LingerFor(QStringLiteral("Page.frameNavigated"), TDevToolsSession::Timeout);
}

void TDevToolsWindowList::SendTabCommand(const TBrowserTab& tab, quint16 command)
{
    // Closing needs only the HTTP port; the window states go through the browser's socket, and any
    // other command does nothing.
    switch (command) {
    case SC_CLOSE:
        // A window that closed meanwhile makes the browser answer 404: no matter.
        OnFinished(Get(QStringLiteral("/json/close/") + QString::fromLatin1(QUrl::toPercentEncoding(tab.id))),
                   [](QNetworkReply*) {});
        break;
    case SC_MINIMIZE: SetWindowState(tab.id, QStringLiteral("minimized")); break;
    case SC_MAXIMIZE: SetWindowState(tab.id, QStringLiteral("maximized")); break;
    case SC_RESTORE: SetWindowState(tab.id, QStringLiteral("normal")); break;
    default: break;
    }
}

void TDevToolsWindowList::SetWindowState(const QString& id, const QString& state)
{
    // The browser socket's path is read again each time; a failed request or an answer without it
    // drops the command without a report, and no Failed handler is connected for the session
    // either.
    OnFinished(Get(QStringLiteral("/json/version")), [this, id, state](QNetworkReply* reply) {
        const QString path = ParseBrowserSocketPath(reply->readAll());
        if (reply->error() != QNetworkReply::NoError || path.isEmpty())
            return;
        auto* session = new TDevToolsSession(DevToolsSocketUrl(Address(), path), this);
        QJsonObject params;
        params.insert(QLatin1String("targetId"), id);
        session->Call(QStringLiteral("Browser.getWindowForTarget"), params,
                      [session, state](const QJsonObject& result) {
                          QJsonObject bounds;
                          bounds.insert(QLatin1String("windowState"), state);
                          QJsonObject p;
                          p.insert(QLatin1String("windowId"), result.value(QLatin1String("windowId")));
                          p.insert(QLatin1String("bounds"), bounds);
                          session->Call(QStringLiteral("Browser.setWindowBounds"), p);
                      });
    });
}

void TDevToolsWindowList::OpenTab(const QString& address, const WindowRef& window)
{
    OpenWindow(address, window);
}

void TDevToolsWindowList::LaunchBrowser()
{
    // With no window, OpenWindow only starts the browser when nothing listens; a browser that
    // answers already is left alone.
    OpenWindow(QString(), nullptr);
}

void TDevToolsWindowList::OpenWindow(const QString& address, const WindowRef& window)
{
    OnFinished(Get(QStringLiteral("/json/version")), [this, address, window](QNetworkReply* reply) {
        if (reply->error() == QNetworkReply::NoError) {
            const QString path = ParseBrowserSocketPath(reply->readAll());
            if (path.isEmpty()) {
                Report(QStringLiteral("The program at %1 is no browser that can open windows.")
                           .arg(Address().toString()));
                return;
            }
            // A LaunchBrowser call ends here when a browser already runs.
            if (window)
                CreateTarget(path, address, window);
        } else if (NoBrowser(reply)) {
            StartBrowser(address, window);
        } else {
            Report(QStringLiteral("The browser at %1 did not answer: %2")
                       .arg(Address().toString(), reply->errorString()));
        }
    });
}

void TDevToolsWindowList::CreateTarget(const QString& socketPath, const QString& address, const WindowRef& window)
{
    auto* session = new TDevToolsSession(DevToolsSocketUrl(Address(), socketPath), this);
    connect(session, &TDevToolsSession::Failed, this, [this](const QString& what) {
        Report(QStringLiteral("The browser refused to open a new window: %1").arg(what));
    });
    QJsonObject params;
    params.insert(QLatin1String("url"), address);
    params.insert(QLatin1String("newWindow"), true);
    // Held weakly: if the window is dropped before the browser answers, TabOpened gets a null
    // pointer.
    std::weak_ptr<Window> weak = window;
    session->Call(QStringLiteral("Target.createTarget"), params, [this, weak](const QJsonObject& result) {
        TabOpened(weak.lock(), result.value(QLatin1String("targetId")).toString());
    });
}

void TDevToolsWindowList::StartBrowser(const QString& address, const WindowRef& window)
{
    // Measured from this request, so each waiting caller gets its own StartTimeout even when it
    // joins a start already under way.
    QElapsedTimer since;
    since.start();
    // Started a moment ago for an earlier window: wait for it as well.
    if (!starting_) {
        // If the command cannot be started, nothing waits and starting_ stays false.
        if (!StartBrowserCommand())
            return;
        starting_ = true;
    }
    WaitForBrowser(address, window, since);
}

void TDevToolsWindowList::WaitForBrowser(const QString& address, const WindowRef& window,
                                         const QElapsedTimer& since)
{
    // Each check waits StartPoll ms first; with a StartTimeout of 20000 ms that is at most about
    // 80 checks, fewer when requests take long.
    QTimer::singleShot(StartPoll, this, [this, address, window, since] {
        OnFinished(Get(QStringLiteral("/json/version")), [this, address, window, since](QNetworkReply* reply) {
            const QString path = reply->error() == QNetworkReply::NoError
                ? ParseBrowserSocketPath(reply->readAll()) : QString();
            if (!path.isEmpty()) {
                // Whichever waiter ends first clears starting_; another one still polling goes on
                // by itself.
                starting_ = false;
                if (window)
                    CreateTarget(path, address, window);
            } else if (since.elapsed() > StartTimeout) {
                starting_ = false;
                Report(QStringLiteral("The browser started with \"%1\" does not answer at %2.")
                                       .arg(BrowserCommand(), Address().toString()));
            } else {
                // Not answering yet and time is left: check again.
                WaitForBrowser(address, window, since);
            }
        });
    });
}

} // namespace verbolo::observer
