#include "observer/browsers/firefox/firefoxwindowlist.h"

#include "observer/devtoolstargets.h"

#include <QDir>
#include <QProcess>
#include <algorithm>

#include <csignal>
#include <sys/types.h>

namespace verbolo::observer {

namespace {

// Whether the process PID still runs. A detached child belongs to init, so
// one that has ended is gone rather than waiting to be collected.
bool ProcessRunning(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

} // namespace

// A tab seen through the list; it answers from the list's last snapshot and
// throws once the tab has gone.
class TFirefoxWindowList::Browser : public TShellBrowser {
public:
    Browser(TFirefoxWindowList* list, const QString& id) : list_(list), id_(id) {}

    QString LocationURL() const override { return tab().url; }
    QString LocationName() const override { return tab().title; }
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
        list_->NavigateTab(id_, address);
    }
    void SetId(const QString& id) { id_ = id; }

private:
    const Tab& tab() const
    {
        const Tab* t = list_ ? list_->FindTab(id_) : nullptr;
        if (!t)
            throw AutomationError(QStringLiteral("The browser window has been closed."));
        return *t;
    }

    QPointer<TFirefoxWindowList> list_;
    QString id_;
};

TFirefoxWindowList::TFirefoxWindowList(const QUrl& address, const QString& browserCommand, QObject* parent)
    : TBrowserWindowList(parent), address_(address), browserCommand_(browserCommand)
{
    titleTimer_.setSingleShot(true);
    titleTimer_.setInterval(TitleWait);
    connect(&titleTimer_, &QTimer::timeout, this, [this] { FinishSnapshot(generation_); });
    startPoll_.setSingleShot(true);
    startPoll_.setInterval(StartPoll);
    connect(&startPoll_, &QTimer::timeout, this, [this] {
        if (connection_.Status() == TBiDiConnection::State::Closed)
            connection_.Open(SocketUrl());
    });
    connect(&connection_, &TBiDiConnection::Ready, this, &TFirefoxWindowList::Connected);
    connect(&connection_, &TBiDiConnection::Lost, this, &TFirefoxWindowList::ConnectionLost);
}

TFirefoxWindowList::~TFirefoxWindowList()
{
    connection_.Close();
}

int TFirefoxWindowList::Count() const
{
    return int(entries_.size());
}

TShellBrowserRef TFirefoxWindowList::Item(int index) const
{
    if (index < 0 || index >= entries_.size())
        return nullptr;
    return entries_[index].browser;
}

QString TFirefoxWindowList::BrowserName() const
{
    const QString version = connection_.BrowserVersion();
    return version.isEmpty() ? QStringLiteral("Firefox") : QStringLiteral("Firefox %1").arg(version);
}

void TFirefoxWindowList::Report(const QString& message)
{
    QTimer::singleShot(0, this, [this, message] { emit CommandFailed(message); });
}

void TFirefoxWindowList::SetAnswered(bool answered, const QString& problem)
{
    if (answered == answered_ && problem == problem_)
        return;
    answered_ = answered;
    problem_ = problem;
    emit BrowserStateChanged();
}

void TFirefoxWindowList::RequestSnapshot()
{
    if (snapshotPending_)
        return;
    snapshotPending_ = true;
    switch (connection_.Status()) {
    case TBiDiConnection::State::Closed:
        connection_.Open(SocketUrl());
        break;
    case TBiDiConnection::State::Connecting: break;
    case TBiDiConnection::State::Ready: ReadTree(); break;
    }
}

void TFirefoxWindowList::Connected()
{
    starting_ = false;
    SetAnswered(true, QString());
    if (snapshotPending_)
        ReadTree();
    EnsureBrowser();
}

void TFirefoxWindowList::ConnectionLost(bool nobody, bool inUse, const QString& why)
{
    titleAsked_.clear();
    Q_UNUSED(why);
    const QString busy = QStringLiteral("Firefox at %1 is driven by another program already: close "
                                        "that program, or restart Firefox.")
                             .arg(address_.toString());
    // Asked again and again while it stays so, the list backs off.
    const bool refusedBefore = inUse && problem_ == busy;
    if (inUse) {
        SetAnswered(false, busy);
    } else if (nobody) {
        SetAnswered(false, QString());
    }
    if (snapshotPending_) {
        snapshotPending_ = false;
        ++generation_;
        if ((nobody || inUse) && !refusedBefore) {
            const bool changed = !entries_.isEmpty();
            ClearTabs();
            emit SnapshotReady(changed);
        } else {
            emit SnapshotFailed();
        }
    }
    if (!wanted_.isEmpty() || launchWanted_) {
        if (inUse) {
            wanted_.clear();
            launchWanted_ = false;
            Report(problem_);
        } else if (nobody) {
            StartBrowser();
        } else {
            wanted_.clear();
            launchWanted_ = false;
            Report(QStringLiteral("Firefox at %1 did not answer: %2").arg(address_.toString(), why));
        }
    }
}

void TFirefoxWindowList::ReadTree()
{
    const int generation = ++generation_;
    QJsonObject params;
    params.insert(QLatin1String("maxDepth"), 0);
    connection_.Call(
        QStringLiteral("browsingContext.getTree"), params,
        [this, generation](const QJsonObject& result) { TreeArrived(result, generation); },
        [this, generation](const QString&) {
            if (generation != generation_ || !snapshotPending_)
                return;
            snapshotPending_ = false;
            emit SnapshotFailed();
        });
}

void TFirefoxWindowList::TreeArrived(const QJsonObject& result, int generation)
{
    if (generation != generation_ || !snapshotPending_)
        return;
    if (!ParseContextTree(result, &treeContexts_)) {
        snapshotPending_ = false;
        emit SnapshotFailed();
        return;
    }
    // Each tab is asked for its title; one still busy with an earlier
    // question is not asked again.
    titlesAwaited_ = 0;
    for (const TBiDiContext& c : std::as_const(treeContexts_)) {
        if (titleAsked_.contains(c.id))
            continue;
        titleAsked_.insert(c.id);
        ++titlesAwaited_;
        const QString id = c.id;
        const QString url = c.url;
        const auto done = [this, id, url, generation](const QString* title) {
            titleAsked_.remove(id);
            if (title)
                titles_.insert(id, {*title, url});
            if (generation == generation_ && snapshotPending_ && --titlesAwaited_ == 0)
                FinishSnapshot(generation);
        };
        connection_.Call(
            QStringLiteral("script.evaluate"), TitleQuery(id),
            [done](const QJsonObject& answer) {
                QString title;
                done(ParseEvaluatedString(answer, &title) ? &title : nullptr);
            },
            [done](const QString&) { done(nullptr); });
    }
    if (titlesAwaited_ == 0)
        FinishSnapshot(generation);
    else
        titleTimer_.start();
}

void TFirefoxWindowList::FinishSnapshot(int generation)
{
    if (generation != generation_ || !snapshotPending_)
        return;
    titleTimer_.stop();
    snapshotPending_ = false;
    QList<Tab> tabs;
    tabs.reserve(treeContexts_.size());
    QHash<QString, Title> titles;
    for (const TBiDiContext& c : std::as_const(treeContexts_)) {
        Tab tab{c.id, c.url, QString(), c.clientWindow};
        const auto it = titles_.constFind(c.id);
        if (it != titles_.constEnd()) {
            titles.insert(c.id, *it);
            // A title read before the tab moved belongs to the page it left.
            if (it->url == c.url)
                tab.title = it->text;
        }
        tabs.append(tab);
    }
    titles_ = std::move(titles);  // forget the titles of tabs that have gone
    const auto same = [](const Tab& a, const Tab& b) {
        return a.id == b.id && a.url == b.url && a.title == b.title && a.clientWindow == b.clientWindow;
    };
    const bool changed = tabs.size() != lastTabs_.size()
        || !std::equal(tabs.cbegin(), tabs.cend(), lastTabs_.cbegin(), same);
    if (changed) {
        lastTabs_ = tabs;
        QList<Entry> entries;
        QHash<QString, std::shared_ptr<Browser>> browsers;
        for (const Tab& t : std::as_const(tabs)) {
            if (browsers.contains(t.id))
                continue;
            std::shared_ptr<Browser> browser = browsers_.value(t.id);
            if (!browser)
                browser = std::make_shared<Browser>(this, t.id);
            browsers.insert(t.id, browser);
            entries.append({t, HandleOf(t.id), browser});
        }
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.handle < b.handle; });
        entries_ = std::move(entries);
        browsers_ = std::move(browsers);
        indexOf_.clear();
        for (int i = 0; i < entries_.size(); ++i)
            indexOf_.insert(entries_[i].tab.id, i);
    }
    emit SnapshotReady(changed);
}

void TFirefoxWindowList::ClearTabs()
{
    entries_.clear();
    indexOf_.clear();
    browsers_.clear();
    lastTabs_.clear();
}

QUrl TFirefoxWindowList::SocketUrl() const
{
    // Only the path is ours: commands go to the host and port of the setting.
    QUrl socket = address_;
    socket.setScheme(QStringLiteral("ws"));
    socket.setPath(QStringLiteral("/session"));
    socket.setQuery(QString());
    return socket;
}

const TFirefoxWindowList::Tab* TFirefoxWindowList::FindTab(const QString& id) const
{
    const auto it = indexOf_.constFind(id);
    return it == indexOf_.constEnd() ? nullptr : &entries_[*it].tab;
}

quint32 TFirefoxWindowList::HandleOf(const QString& id) const
{
    auto it = handles_.find(id);
    if (it == handles_.end())
        it = handles_.insert(id, nextHandle_++);
    return *it;
}

void TFirefoxWindowList::NavigateTab(const QString& id, const QString& address)
{
    if (!FindTab(id))
        throw AutomationError(QStringLiteral("The browser window has been closed."));
    QJsonObject params;
    params.insert(QLatin1String("context"), id);
    params.insert(QLatin1String("url"), address);
    params.insert(QLatin1String("wait"), QStringLiteral("none"));
    connection_.Call(QStringLiteral("browsingContext.navigate"), params, {}, [this, address](const QString& why) {
        Report(QStringLiteral("The browser refused to load %1: %2").arg(address, why));
    });
}

void TFirefoxWindowList::SendSysCommand(quint32 handle, quint16 command)
{
    const auto it = std::find_if(entries_.cbegin(), entries_.cend(),
                                 [handle](const Entry& e) { return e.handle == handle; });
    if (it == entries_.cend())
        return;  // the window has gone already
    QJsonObject params;
    QString method;
    if (command == SC_CLOSE) {
        method = QStringLiteral("browsingContext.close");
        params.insert(QLatin1String("context"), it->tab.id);
    } else {
        const QString state = command == SC_MINIMIZE ? QStringLiteral("minimized")
            : command == SC_MAXIMIZE                 ? QStringLiteral("maximized")
            : command == SC_RESTORE                  ? QStringLiteral("normal")
                                                     : QString();
        if (state.isEmpty())
            return;
        method = QStringLiteral("browser.setClientWindowState");
        params.insert(QLatin1String("clientWindow"), it->tab.clientWindow);
        params.insert(QLatin1String("state"), state);
    }
    // A tab that closed meanwhile makes the browser refuse: no matter.
    connection_.Call(method, params);
}

TShellBrowserRef TFirefoxWindowList::NewWindow(const QString& address)
{
    auto browser = std::make_shared<Browser>(this, QString());
    wanted_.append({address, browser});
    EnsureBrowser();
    return browser;
}

void TFirefoxWindowList::LaunchBrowser()
{
    launchWanted_ = true;
    EnsureBrowser();
}

void TFirefoxWindowList::EnsureBrowser()
{
    switch (connection_.Status()) {
    case TBiDiConnection::State::Ready: {
        launchWanted_ = false;
        const QList<Wanted> wanted = std::exchange(wanted_, {});
        for (const Wanted& w : wanted)
            CreateTab(w.address, w.browser);
        break;
    }
    case TBiDiConnection::State::Connecting:
        break;  // Connected or ConnectionLost carries on
    case TBiDiConnection::State::Closed:
        if (wanted_.isEmpty() && !launchWanted_)
            break;
        if (!starting_)
            connection_.Open(SocketUrl());
        break;
    }
}

void TFirefoxWindowList::CreateTab(const QString& address, const std::weak_ptr<Browser>& browser)
{
    QJsonObject params;
    params.insert(QLatin1String("type"), QStringLiteral("window"));
    connection_.Call(
        QStringLiteral("browsingContext.create"), params,
        [this, address, browser](const QJsonObject& result) {
            const QString id = result.value(QLatin1String("context")).toString();
            if (id.isEmpty())
                return;
            HandleOf(id);
            if (auto b = browser.lock())
                b->SetId(id);
            if (address.isEmpty() || address == QLatin1String("about:blank"))
                return;
            QJsonObject navigate;
            navigate.insert(QLatin1String("context"), id);
            navigate.insert(QLatin1String("url"), address);
            navigate.insert(QLatin1String("wait"), QStringLiteral("none"));
            connection_.Call(QStringLiteral("browsingContext.navigate"), navigate, {},
                             [this, address](const QString& why) {
                                 Report(QStringLiteral("The browser refused to load %1: %2").arg(address, why));
                             });
        },
        [this](const QString& why) {
            Report(QStringLiteral("The browser refused to open a new window: %1").arg(why));
        });
}

void TFirefoxWindowList::StartBrowser()
{
    if (!starting_) {
        const QStringList words = SplitBrowserCommand(browserCommand_, QDir::homePath());
        if (words.isEmpty()) {
            wanted_.clear();
            launchWanted_ = false;
            Report(QStringLiteral("No browser answers at %1, and no browser command is set "
                                  "(BrowserCommand in the [Services] section of Verbolo.ini).")
                       .arg(address_.toString()));
            return;
        }
        // Firefox waits for a profile folder that does not exist yet instead
        // of making it.
        const qsizetype profile = words.indexOf(QStringLiteral("--profile"));
        if (profile > 0 && profile + 1 < words.size())
            QDir().mkpath(words.at(profile + 1));
        QProcess process;
        process.setProgram(words.first());
        process.setArguments(words.mid(1));
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        qint64 pid = 0;
        if (!process.startDetached(&pid)) {
            wanted_.clear();
            launchWanted_ = false;
            Report(QStringLiteral("No browser answers at %1, and the browser command \"%2\" could not be started.")
                       .arg(address_.toString(), browserCommand_));
            return;
        }
        startedPid_ = pid;
        starting_ = true;
        startedAt_.start();
    } else if (!ProcessRunning(startedPid_)) {
        // Firefox hands a start on a profile that is in use over to the
        // instance that holds it and ends.
        starting_ = false;
        wanted_.clear();
        launchWanted_ = false;
        Report(QStringLiteral("Firefox ended without opening its remote port at %1. A Firefox that "
                              "runs already on the same profile takes such a start over: close it, or "
                              "choose another profile (BrowserProfile in the [Services] section of "
                              "Verbolo.ini).")
                   .arg(address_.toString()));
        return;
    } else if (startedAt_.elapsed() > StartTimeout) {
        starting_ = false;
        wanted_.clear();
        launchWanted_ = false;
        Report(QStringLiteral("The browser started with \"%1\" does not answer at %2.")
                   .arg(browserCommand_, address_.toString()));
        return;
    }
    // One knock at a time, whoever else finds the port closed meanwhile.
    if (!startPoll_.isActive())
        startPoll_.start();
}

} // namespace verbolo::observer
