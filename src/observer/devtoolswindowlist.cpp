#include "observer/devtoolswindowlist.h"

#include "observer/devtoolssession.h"

#include <QDir>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <algorithm>

namespace verbolo::observer {

// A browser window seen through the list. It asks the list's last snapshot
// for its address and title, so that it answers as the window is now, and
// throws once the window has gone.
class TDevToolsWindowList::Browser : public TShellBrowser {
public:
    Browser(TDevToolsWindowList* list, const QString& id) : list_(list), id_(id) {}

    QString LocationURL() const override { return target().url; }
    QString LocationName() const override { return target().title; }
    quint32 HWND() const override
    {
        if (!list_ || id_.isEmpty())
            throw AutomationError(QStringLiteral("The browser window is not open yet."));
        return list_->HandleOf(id_);
    }
    void Navigate(const QString& address) override
    {
        if (!list_ || id_.isEmpty())
            throw AutomationError(QStringLiteral("The browser window is not open yet."));
        list_->NavigateTarget(id_, address);
    }
    void SetId(const QString& id) { id_ = id; }

private:
    const TDevToolsTarget& target() const
    {
        const TDevToolsTarget* t = list_ ? list_->FindTarget(id_) : nullptr;
        if (!t)
            throw AutomationError(QStringLiteral("The browser window has been closed."));
        return *t;
    }

    QPointer<TDevToolsWindowList> list_;
    QString id_;
};

TDevToolsWindowList::TDevToolsWindowList(const QUrl& devTools, const QString& browserCommand,
                                         QObject* parent)
    : TBrowserWindowList(parent), devTools_(devTools), browserCommand_(browserCommand),
      poll_(devTools, RequestTimeout)
{
    network_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    poll_.setMaxAnswer(MaxListAnswer);
    connect(&poll_, &TKeepAliveGet::Finished, this, &TDevToolsWindowList::SnapshotFinished);
    connect(&poll_, &TKeepAliveGet::Failed, this,
            [this](bool nobody, const QString&) { SnapshotUnanswered(nobody); });
}

TDevToolsWindowList::~TDevToolsWindowList() = default;

int TDevToolsWindowList::Count() const
{
    return int(entries_.size());
}

TShellBrowserRef TDevToolsWindowList::Item(int index) const
{
    if (index < 0 || index >= entries_.size())
        return nullptr;
    return entries_[index].browser;
}

QNetworkReply* TDevToolsWindowList::Get(const QString& path)
{
    QUrl url = devTools_;
    url.setPath(path);
    url.setQuery(QString());
    QNetworkRequest request(url);
    request.setTransferTimeout(RequestTimeout);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return network_.get(request);
}

void TDevToolsWindowList::OnFinished(QNetworkReply* reply, std::function<void(QNetworkReply*)> done)
{
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        done(reply);
        reply->deleteLater();
    });
}

void TDevToolsWindowList::Report(const QString& message)
{
    QTimer::singleShot(0, this, [this, message] { emit CommandFailed(message); });
}

bool TDevToolsWindowList::NoBrowser(QNetworkReply* reply)
{
    switch (reply->error()) {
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
    if (!nobody) {
        emit SnapshotFailed();
        return;
    }
    // Nobody listens: no browser runs, so there are no windows.
    const bool changed = browserAnswered_ || !entries_.isEmpty();
    SetAnswered(false);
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
    if (browserAnswered_ && body == lastBody_) {
        emit SnapshotReady(false);
        return;
    }
    QList<TDevToolsTarget> targets;
    if (!ParseTargetList(body, &targets)) {
        emit SnapshotFailed();
        return;
    }
    SetAnswered(true);
    lastBody_ = body;
    TakeSnapshot(targets);
    emit SnapshotReady(true);
}

void TDevToolsWindowList::SetAnswered(bool answered)
{
    if (answered == browserAnswered_)
        return;
    browserAnswered_ = answered;
    emit BrowserStateChanged();
}

void TDevToolsWindowList::TakeSnapshot(const QList<TDevToolsTarget>& targets)
{
    // The browser lists the most recently made or raised target first, so
    // targets seen for the first time get their handles from the end: the
    // oldest first.
    for (auto it = targets.crbegin(); it != targets.crend(); ++it)
        HandleOf(it->id);
    QList<Entry> entries;
    entries.reserve(targets.size());
    QHash<QString, std::shared_ptr<Browser>> browsers;
    for (TDevToolsTarget t : targets) {
        if (browsers.contains(t.id))
            continue;  // the same target twice: keep the first
        if (t.url.isEmpty()) {
            // While a navigation changes over, the browser shows the tab
            // without an address for a moment: it keeps its last one, and a
            // tab that never had one waits until it has.
            const TDevToolsTarget* before = FindTarget(t.id);
            if (!before)
                continue;
            t.url = before->url;
            t.title = before->title;
        }
        std::shared_ptr<Browser> browser = browsers_.value(t.id);
        if (!browser)
            browser = std::make_shared<Browser>(this, t.id);
        browsers.insert(t.id, browser);
        entries.append({t, handles_.value(t.id), browser});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.handle < b.handle; });
    entries_ = std::move(entries);
    browsers_ = std::move(browsers);
    indexOf_.clear();
    for (int i = 0; i < entries_.size(); ++i)
        indexOf_.insert(entries_[i].target.id, i);
}

const TDevToolsTarget* TDevToolsWindowList::FindTarget(const QString& id) const
{
    const auto it = indexOf_.constFind(id);
    return it == indexOf_.constEnd() ? nullptr : &entries_[*it].target;
}

quint32 TDevToolsWindowList::HandleOf(const QString& id) const
{
    auto it = handles_.find(id);
    if (it == handles_.end())
        it = handles_.insert(id, nextHandle_++);
    return *it;
}

void TDevToolsWindowList::NavigateTarget(const QString& id, const QString& address)
{
    if (!FindTarget(id))
        throw AutomationError(QStringLiteral("The browser window has been closed."));
    auto* session = new TDevToolsSession(DevToolsSocketUrl(devTools_, PageSocketPath(id)), this);
    connect(session, &TDevToolsSession::Failed, this, [this, address](const QString& what) {
        Report(QStringLiteral("The browser refused to load %1: %2").arg(address, what));
    });
    QJsonObject params;
    params.insert(QLatin1String("url"), address);
    session->Call(QStringLiteral("Page.enable"), {});
    session->Call(QStringLiteral("Page.navigate"), params);
    session->LingerFor(QStringLiteral("Page.frameNavigated"), TDevToolsSession::Timeout);
}

void TDevToolsWindowList::SendSysCommand(quint32 handle, quint16 command)
{
    const auto it = std::find_if(entries_.cbegin(), entries_.cend(),
                                 [handle](const Entry& e) { return e.handle == handle; });
    if (it == entries_.cend())
        return;  // the window has gone already
    const QString id = it->target.id;
    switch (command) {
    case SC_CLOSE:
        // A window that closed meanwhile makes the browser answer 404: no matter.
        OnFinished(Get(QStringLiteral("/json/close/") + QString::fromLatin1(QUrl::toPercentEncoding(id))),
                   [](QNetworkReply*) {});
        break;
    case SC_MINIMIZE: SetWindowState(id, QStringLiteral("minimized")); break;
    case SC_MAXIMIZE: SetWindowState(id, QStringLiteral("maximized")); break;
    case SC_RESTORE: SetWindowState(id, QStringLiteral("normal")); break;
    default: break;
    }
}

void TDevToolsWindowList::SetWindowState(const QString& id, const QString& state)
{
    OnFinished(Get(QStringLiteral("/json/version")), [this, id, state](QNetworkReply* reply) {
        const QString path = ParseBrowserSocketPath(reply->readAll());
        if (reply->error() != QNetworkReply::NoError || path.isEmpty())
            return;
        auto* session = new TDevToolsSession(DevToolsSocketUrl(devTools_, path), this);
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

TShellBrowserRef TDevToolsWindowList::NewWindow(const QString& address)
{
    auto browser = std::make_shared<Browser>(this, QString());
    OpenWindow(address, browser);
    return browser;
}

void TDevToolsWindowList::LaunchBrowser()
{
    OpenWindow(QString(), nullptr);
}

void TDevToolsWindowList::OpenWindow(const QString& address, const std::shared_ptr<Browser>& browser)
{
    OnFinished(Get(QStringLiteral("/json/version")), [this, address, browser](QNetworkReply* reply) {
        if (reply->error() == QNetworkReply::NoError) {
            const QString path = ParseBrowserSocketPath(reply->readAll());
            if (path.isEmpty()) {
                Report(QStringLiteral("The program at %1 is no browser that can open windows.")
                           .arg(devTools_.toString()));
                return;
            }
            if (browser)
                CreateTarget(path, address, browser);
        } else if (NoBrowser(reply)) {
            StartBrowser(address, browser);
        } else {
            Report(QStringLiteral("The browser at %1 did not answer: %2")
                       .arg(devTools_.toString(), reply->errorString()));
        }
    });
}

void TDevToolsWindowList::CreateTarget(const QString& socketPath, const QString& address,
                                       const std::shared_ptr<Browser>& browser)
{
    auto* session = new TDevToolsSession(DevToolsSocketUrl(devTools_, socketPath), this);
    connect(session, &TDevToolsSession::Failed, this, [this](const QString& what) {
        Report(QStringLiteral("The browser refused to open a new window: %1").arg(what));
    });
    QJsonObject params;
    params.insert(QLatin1String("url"), address);
    params.insert(QLatin1String("newWindow"), true);
    std::weak_ptr<Browser> weak = browser;
    session->Call(QStringLiteral("Target.createTarget"), params, [this, weak](const QJsonObject& result) {
        const QString id = result.value(QLatin1String("targetId")).toString();
        if (auto b = weak.lock())
            b->SetId(id);
        HandleOf(id);
    });
}

void TDevToolsWindowList::StartBrowser(const QString& address, const std::shared_ptr<Browser>& browser)
{
    QElapsedTimer since;
    since.start();
    if (starting_) {
        // Started a moment ago for an earlier window: wait for it as well.
        WaitForBrowser(address, browser, since);
        return;
    }
    const QStringList words = SplitBrowserCommand(browserCommand_, QDir::homePath());
    if (words.isEmpty()) {
        Report(QStringLiteral("No browser answers at %1, and no browser command is set "
                                          "(BrowserCommand in the [Services] section of Verbolo.ini).")
                               .arg(devTools_.toString()));
        return;
    }
    QProcess process;
    process.setProgram(words.first());
    process.setArguments(words.mid(1));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        Report(QStringLiteral("No browser answers at %1, and the browser command \"%2\" "
                                          "could not be started.")
                               .arg(devTools_.toString(), browserCommand_));
        return;
    }
    startedPid_ = pid;
    starting_ = true;
    WaitForBrowser(address, browser, since);
}

void TDevToolsWindowList::WaitForBrowser(const QString& address, const std::shared_ptr<Browser>& browser,
                                         const QElapsedTimer& since)
{
    QTimer::singleShot(StartPoll, this, [this, address, browser, since] {
        OnFinished(Get(QStringLiteral("/json/version")), [this, address, browser, since](QNetworkReply* reply) {
            const QString path = reply->error() == QNetworkReply::NoError
                ? ParseBrowserSocketPath(reply->readAll()) : QString();
            if (!path.isEmpty()) {
                starting_ = false;
                if (browser)
                    CreateTarget(path, address, browser);
            } else if (since.elapsed() > StartTimeout) {
                starting_ = false;
                Report(QStringLiteral("The browser started with \"%1\" does not answer at %2.")
                                       .arg(browserCommand_, devTools_.toString()));
            } else {
                WaitForBrowser(address, browser, since);
            }
        });
    });
}

} // namespace verbolo::observer
