/*
 * Keeps the list of Firefox's tabs over a WebDriver BiDi connection, and carries out tab commands
 * and new windows on it. A snapshot reads the context tree and then each tab's title through
 * script.evaluate, and finishes once every title is in or TitleWait has passed. A generation
 * counter makes the answers of an older snapshot finish nothing. Tabs to open and launch requests
 * wait in wanted_ and launchWanted_ until the connection is Ready. When nothing listens, the
 * browser is started, and the port is knocked at every StartPoll ms until it answers, its process
 * ends or StartTimeout passes.
 */
#include "observer/browsers/firefox/firefoxwindowlist.h"

#include "observer/devtoolstargets.h"

#include <QDir>

#include <csignal>
#include <sys/types.h>

namespace verbolo::observer {

namespace {

// Whether the process PID still runs. A detached child belongs to init, so
// one that has ended is gone rather than waiting to be collected.
bool ProcessRunning(qint64 pid)
{
    // Signal 0 sends nothing and only tests whether the process exists. A pid of 0 or less would
    // address a process group or every process, hence the guard.
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

} // namespace

TFirefoxWindowList::TFirefoxWindowList(const QUrl& address, const QString& browserCommand, QObject* parent)
    : TTabWindowList(address, browserCommand, parent)
{
    titleTimer_.setSingleShot(true);
    titleTimer_.setInterval(TitleWait);
    // It finishes whatever snapshot is current when it fires, with the titles that have come.
    // TreeArrived restarts the timer, and each finish stops it.
    connect(&titleTimer_, &QTimer::timeout, this, [this] { FinishSnapshot(generation_); });
    startPoll_.setSingleShot(true);
    startPoll_.setInterval(StartPoll);
    connect(&startPoll_, &QTimer::timeout, this, [this] {
        // A knock goes out only when nothing is connecting already, since a snapshot or
        // EnsureBrowser may have opened the connection meanwhile. Each failed knock comes back
        // through ConnectionLost to StartBrowser, which arms the next one.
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

QString TFirefoxWindowList::BrowserName() const
{
    const QString version = connection_.BrowserVersion();
    return version.isEmpty() ? QStringLiteral("Firefox") : QStringLiteral("Firefox %1").arg(version);
}

void TFirefoxWindowList::RequestSnapshot()
{
    // One snapshot at a time: a request made while one runs is answered by that one.
    if (snapshotPending_)
        return;
    snapshotPending_ = true;
    switch (connection_.Status()) {
    case TBiDiConnection::State::Closed:
        // Connected reads the tree once the session is made; if the connection fails instead,
        // ConnectionLost ends the snapshot.
        connection_.Open(SocketUrl());
        break;
    case TBiDiConnection::State::Connecting: break;
    case TBiDiConnection::State::Ready: ReadTree(); break;
    }
}

void TFirefoxWindowList::Connected()
{
    starting_ = false;
    SetBrowserState(true);
    if (snapshotPending_)
        ReadTree();
    // Tabs and launches asked for while the connection was being made are served now.
    EnsureBrowser();
}

void TFirefoxWindowList::ConnectionLost(bool nobody, bool inUse, const QString& why)
{
    titleAsked_.clear();
    const QString busy = Texts().drivenElsewhere.arg(Address().toString());
    // Asked again and again while it stays so, the list backs off.
    const bool refusedBefore = inUse && Problem() == busy;
    if (inUse) {
        SetBrowserState(false, busy);
    } else if (nobody) {
        SetBrowserState(false);
    }
    if (snapshotPending_) {
        snapshotPending_ = false;
        // Late tree or title answers belonging to the lost snapshot now finish nothing.
        ++generation_;
        // When nothing listens, or when another session holds the browser for the first time, the
        // answer is an empty tab list. A repeated in-use refusal fails the snapshot instead.
        if ((nobody || inUse) && !refusedBefore) {
            emit SnapshotReady(SetTabs({}));
        } else {
            emit SnapshotFailed();
        }
    }
    if (!wanted_.isEmpty() || launchWanted_) {
        // A Firefox this list started is given its whole start time: a new
        // profile may keep it too busy to make a session at first.
        if (nobody || (starting_ && !inUse))
            StartBrowser();
        else if (inUse)
            GiveUpWanted(Problem());
        else
            GiveUpWanted(QStringLiteral("Firefox at %1 did not answer: %2").arg(Address().toString(), why));
    }
}

void TFirefoxWindowList::ReadTree()
{
    // Each tree read starts a new generation. Its callbacks carry that generation and act only
    // while it is still current.
    const int generation = ++generation_;
    QJsonObject params;
    // Depth 0 gives the top-level contexts only, without their frames.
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
        // Runs once for each title call, whether answered or refused. It frees the tab for later
        // snapshots and counts down only for the snapshot that asked. A title that arrives for an
        // older snapshot is still kept in titles_ for the next one.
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
    // When every tab is still busy from an earlier snapshot, nothing is awaited, and the snapshot
    // ends at once with the titles already known.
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
    QList<TBrowserTab> tabs;
    tabs.reserve(treeContexts_.size());
    QHash<QString, Title> titles;
    for (const TBiDiContext& c : std::as_const(treeContexts_)) {
        // The title stays empty unless one was read for the tab at its present address.
        TBrowserTab tab{c.id, c.url, QString(), c.clientWindow};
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
    emit SnapshotReady(SetTabs(tabs));
}

QUrl TFirefoxWindowList::SocketUrl() const
{
    // Only the path is ours: commands go to the host and port of the setting.
    QUrl socket = Address();
    // The setting's address may be http; the socket wants ws and the BiDi path /session.
    socket.setScheme(QStringLiteral("ws"));
    socket.setPath(QStringLiteral("/session"));
    socket.setQuery(QString());
    return socket;
}

void TFirefoxWindowList::NavigateTab(const QString& id, const QString& address)
{
    QJsonObject params;
    params.insert(QLatin1String("context"), id);
    params.insert(QLatin1String("url"), address);
    // With "none", the answer comes at once instead of after the page loads, so a slow page does
    // not run into the command timeout.
    params.insert(QLatin1String("wait"), QStringLiteral("none"));
    connection_.Call(QStringLiteral("browsingContext.navigate"), params, {}, [this, address](const QString& why) {
        Report(QStringLiteral("The browser refused to load %1: %2").arg(address, why));
    });
}

void TFirefoxWindowList::SendTabCommand(const TBrowserTab& tab, quint16 command)
{
    QJsonObject params;
    QString method;
    // Only close, minimize, maximize and restore are carried out; any other command is dropped
    // without a word.
    if (command == SC_CLOSE) {
        method = QStringLiteral("browsingContext.close");
        params.insert(QLatin1String("context"), tab.id);
    } else {
        const QString state = command == SC_MINIMIZE ? QStringLiteral("minimized")
            : command == SC_MAXIMIZE                 ? QStringLiteral("maximized")
            : command == SC_RESTORE                  ? QStringLiteral("normal")
                                                     : QString();
        if (state.isEmpty())
            return;
        method = QStringLiteral("browser.setClientWindowState");
        // A window state applies to the tab's whole client window, so every tab in that window
        // changes with it.
        params.insert(QLatin1String("clientWindow"), tab.window);
        params.insert(QLatin1String("state"), state);
    }
    // A tab that closed meanwhile makes the browser refuse: no matter.
    connection_.Call(method, params);
}

void TFirefoxWindowList::OpenTab(const QString& address, const WindowRef& window)
{
    wanted_.append({address, window});
    EnsureBrowser();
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
        // The list is taken whole before the tabs are made, so each request is made once.
        const QList<Wanted> wanted = std::exchange(wanted_, {});
        for (const Wanted& w : wanted)
            CreateTab(w.address, w.window);
        break;
    }
    case TBiDiConnection::State::Connecting:
        break;  // Connected or ConnectionLost carries on
    case TBiDiConnection::State::Closed:
        if (wanted_.isEmpty() && !launchWanted_)
            break;
        // While a started browser is coming up, the start poll does the knocking.
        if (!starting_)
            connection_.Open(SocketUrl());
        break;
    }
}

void TFirefoxWindowList::CreateTab(const QString& address, const std::weak_ptr<Window>& window)
{
    QJsonObject params;
    // Each tab asked for opens in a new browser window, not as a tab of an existing one.
    params.insert(QLatin1String("type"), QStringLiteral("window"));
    connection_.Call(
        QStringLiteral("browsingContext.create"), params,
        [this, address, window](const QJsonObject& result) {
            const QString id = result.value(QLatin1String("context")).toString();
            if (id.isEmpty())
                return;
            // When the window it was meant for has gone, lock gives null, and TabOpened is still
            // told of the new context.
            TabOpened(window.lock(), id);
            // A new context already shows about:blank, so it needs no navigation.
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

void TFirefoxWindowList::GiveUpWanted(const QString& why)
{
    wanted_.clear();
    launchWanted_ = false;
    Report(why);
}

void TFirefoxWindowList::StartBrowser()
{
    if (!starting_) {
        // Firefox waits for a profile folder that does not exist yet instead
        // of making it.
        const QStringList words = CommandWords();
        // The index must be above 0, since word 0 is the program. The folder is made only when a
        // word follows "--profile".
        const qsizetype profile = words.indexOf(QStringLiteral("--profile"));
        if (profile > 0 && profile + 1 < words.size())
            QDir().mkpath(words.at(profile + 1));
        // When the command does not start, every waiting request is dropped, and nothing is
        // reported here.
        if (!StartBrowserCommand()) {
            wanted_.clear();
            launchWanted_ = false;
            return;
        }
        starting_ = true;
        // Measures the time against StartTimeout for the later knocks that find nobody.
        startedAt_.start();
    } else if (!ProcessRunning(StartedBrowserPid())) {
        // Firefox hands a start on a profile that is in use over to the
        // instance that holds it and ends.
        starting_ = false;
        GiveUpWanted(QStringLiteral("Firefox ended without opening its remote port at %1. A Firefox that "
                                    "runs already on the same profile takes such a start over: close it, or "
                                    "choose another profile (BrowserProfile in the [Services] section of "
                                    "Verbolo.ini).")
                         .arg(Address().toString()));
        return;
    } else if (startedAt_.elapsed() > StartTimeout) {
        // Clearing starting_ lets a later request start the browser afresh.
        starting_ = false;
        GiveUpWanted(QStringLiteral("The browser started with \"%1\" does not answer at %2.")
                         .arg(BrowserCommand(), Address().toString()));
        return;
    }
    // One knock at a time, whoever else finds the port closed meanwhile.
    if (!startPoll_.isActive())
        startPoll_.start();
}

} // namespace verbolo::observer
