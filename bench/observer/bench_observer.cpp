// What watching the browser costs. A headless Chromium shows pages of a
// local web site; the Observer's window list and pass run against it.
//
//  1. CPU time per minute while the browser holds 20 tabs (goal: under 1% of
//     one core), against the same program idling with a 75 ms timer.
//  2. The time of one pass with 50 tabs, against a bare /json/list request.
//  3. A port that answers every list request with 40 MB: CPU time of the
//     Observer's thread and its growth in memory, against the idle baseline.
//
// Usage: bench_observer [seconds per CPU measurement, default 10]

#include "chromiumpeer.h"
#include "pagepeer.h"

#include "observer/devtoolswindowlist.h"
#include "observer/shellwindowobserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

using namespace verbolo;
using namespace verbolo::observer;

namespace {

double ownCpuMs()
{
    // Sums user and system time for the whole process, every thread included. Seconds and
    // microseconds are added separately, so a microsecond total above one million still converts
    // correctly.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// CPU time of the browser's main process, where its DevTools port is served.
double browserCpuMs(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    // A pid of 0 or less returns 0 without reading anything, which is how the flood runs, with no
    // browser, get a browser figure of 0.
    if (pid <= 0 || !f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // The command name in parentheses may contain spaces, so the fields are split only after the
    // last ')'. Index 0 is then the state field, and indices 11 and 12 are utime and stime in
    // clock ticks. For example, 250 ticks at 100 per second gives 2500 ms.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

void spin(int ms)
{
    // Runs the event loop rather than sleeping, so timers, network replies and observer passes
    // keep running during the wait.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    // The condition is checked before the first wait, so a condition that already holds returns at
    // once. Otherwise it polls every 50 ms until more than ms have passed.
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        spin(50);
    }
    return true;
}

// CPU time of the calling thread alone.
double threadCpuMs()
{
    rusage u{};
    // Only the calling thread is counted. Called from main, that is the thread where the observer
    // and its list do their work.
    getrusage(RUSAGE_THREAD, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

double residentMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Milliseconds of CPU spent during one measure window: by this process, by the browser process,
// and by the calling thread.
struct Cpu {
    double own = 0;
    double browser = 0;
    double thread = 0;
};

Cpu measure(int seconds, qint64 browserPid)
{
    const double own0 = ownCpuMs();
    const double browser0 = browserCpuMs(browserPid);
    const double thread0 = threadCpuMs();
    spin(seconds * 1000);
    // Each field is an after-minus-before difference around a spin, so work started before the
    // window is not counted.
    return {ownCpuMs() - own0, browserCpuMs(browserPid) - browser0, threadCpuMs() - thread0};
}

// A DevTools port gone wrong, on a thread of its own: every request gets a
// 40 MB body, streamed in 64 KB pieces, with or without Content-Length.
class FloodPort : public QTcpServer {
public:
    // 41,943,040 bytes, including the leading '['.
    static constexpr qint64 Body = 40LL * 1024 * 1024;
    bool declareLength = true;

protected:
    void incomingConnection(qintptr fd) override
    {
        auto* s = new QTcpSocket(this);
        s->setSocketDescriptor(fd);
        // Bytes of body still to send, shared by both lambdas; 0 means no answer is in progress.
        auto left = std::make_shared<qint64>(0);
        const auto pump = [s, left] {
            static const QByteArray piece(64 * 1024, ' ');
            // At most 256 KB is kept queued in the socket, and bytesWritten refills it. The
            // server's buffer therefore stays small instead of holding 40 MB at once.
            while (*left > 0 && s->bytesToWrite() < 256 * 1024) {
                const qint64 n = std::min<qint64>(*left, piece.size());
                s->write(piece.constData(), n);
                *left -= n;
            }
        };
        connect(s, &QTcpSocket::readyRead, s, [this, s, left, pump] {
            // Replies once a chunk contains the end of a header block. A request that arrives
            // while a body is still streaming is ignored.
            if (!s->readAll().contains("\r\n\r\n") || *left > 0)
                return;
            s->write(declareLength ? "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(Body) + "\r\n\r\n["
                                   : QByteArray("HTTP/1.0 200 OK\r\n\r\n["));
            *left = Body - 1;
            pump();
        });
        connect(s, &QTcpSocket::bytesWritten, s, pump);
        // Sockets are children of the port, so deleting the port also removes any still open.
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }
};

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    // Takes the upper middle for an even count, so 200 values give index 100. An empty list gives
    // 0.
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // A non-numeric or non-positive argument becomes 1 second.
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    PagePeer site;
    ChromiumPeer chromium;
    QString error;
    if (!site.listen() || !chromium.start(&error)) {
        std::fprintf(stderr, "cannot start the peers: %s\n", qPrintable(error));
        return 1;
    }
    const auto openTabs = [&](int total) {
        // Opens only the tabs missing beyond the current count, so openTabs(50) after 20 adds 30.
        // It then waits up to 60 s for them.
        for (int i = chromium.pages().size(); i < total; ++i)
            chromium.openTab(site.url(QStringLiteral("/tab%1").arg(i)));
        return waitFor([&] { return chromium.pages().size() >= total; }, 60000);
    };
    if (!openTabs(20)) {
        std::fprintf(stderr, "the browser did not open 20 tabs\n");
        return 1;
    }
    spin(3000);  // let the pages settle
    const qint64 browserPid = chromium.pid();

    // Baseline: the same program awake every 75 ms with nothing to do.
    Cpu idle;
    {
        QTimer timer;
        // No slot is connected: the timer only wakes the event loop at the observer's interval.
        timer.start(TShellWindowObserver::TimerInterval);
        idle = measure(seconds, browserPid);
    }

    Cpu watching;
    int passes = 0;
    {
        TDevToolsWindowList list(chromium.devTools(), QString());
        TShellWindowObserver observer(&list);
        observer.setLoggingDirs(true);
        observer.setActive(true);
        QObject::connect(&list, &TShellWindowList::SnapshotReady, [&] { ++passes; });
        // The 10-second wait for the observer's first full view is excluded: passes is reset
        // afterwards, so it counts only the measured window.
        if (!waitFor([&] { return observer.Windows().size() >= 20; }, 10000)) {
            std::fprintf(stderr, "the observer did not see 20 tabs\n");
            return 1;
        }
        passes = 0;
        watching = measure(seconds, browserPid);
    }
    // Scales to one minute. For example, 15 ms over 10 s gives 90 ms per minute. Dividing by 600
    // (60000 ms being 100% of a core) gives 0.15%.
    const double perMinute = watching.own * 60.0 / seconds;
    const double idlePerMinute = idle.own * 60.0 / seconds;
    std::printf("20 tabs, %d s each, %d snapshots while watching\n", seconds, passes);
    std::printf("  idle baseline        : %8.1f ms CPU per minute (%.3f%% of one core)\n", idlePerMinute,
                idlePerMinute / 600.0);
    std::printf("  observer watching    : %8.1f ms CPU per minute (%.3f%% of one core; goal < 1%%)\n",
                perMinute, perMinute / 600.0);
    std::printf("  ratio to baseline    : %8.2f\n", idle.own > 0 ? watching.own / idle.own : 0.0);
    std::printf("  browser, its answers : %8.1f ms CPU per minute (%.3f%% of one core; idle %.1f)\n",
                watching.browser * 60.0 / seconds, watching.browser * 60.0 / seconds / 600.0,
                idle.browser * 60.0 / seconds);

    // One pass with 50 tabs.
    if (!openTabs(50)) {
        std::fprintf(stderr, "the browser did not open 50 tabs\n");
        return 1;
    }
    spin(1000);
    const int rounds = 200;
    QNetworkAccessManager network;
    QUrl listUrl = chromium.devTools();
    listUrl.setPath(QStringLiteral("/json/list"));
    QList<double> bare, steady, scan, parse;
    QByteArray body;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        // Each round times a plain GET of the same list through its own event loop. The last body
        // is kept for the parse rounds.
        QNetworkReply* reply = network.get(QNetworkRequest(listUrl));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        body = reply->readAll();
        delete reply;
        bare << t.nsecsElapsed() / 1e6;
    }
    {
        TDevToolsWindowList list(chromium.devTools(), QString());
        // Never set active, so no timer runs passes: each round requests one snapshot, waits for
        // it, then scans by hand.
        TShellWindowObserver observer(&list);  // driven by hand below
        observer.setLoggingDirs(true);
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer t;
            t.start();
            QEventLoop loop;
            auto c = QObject::connect(&list, &TShellWindowList::SnapshotReady, &loop, &QEventLoop::quit);
            list.RequestSnapshot();
            loop.exec();
            // Disconnects each round, so a late SnapshotReady cannot quit a later round's loop.
            QObject::disconnect(c);
            const double request = t.nsecsElapsed() / 1e6;
            t.restart();
            observer.ScanWindows();
            scan << t.nsecsElapsed() / 1e6;
            steady << request;
        }
        if (observer.Windows().size() < 50)
            std::fprintf(stderr, "only %d tabs seen\n", int(observer.Windows().size()));
    }
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        QList<TDevToolsTarget> targets;
        // Parses the body fetched by the bare requests, so parse time is timed on its own, apart
        // from the network.
        ParseTargetList(body, &targets);
        parse << t.nsecsElapsed() / 1e6;
    }
    // A sum of three separate medians, not the median of whole passes.
    const double full0 = median(steady) + median(parse) + median(scan);
    std::printf("50 tabs, medians of %d rounds\n", rounds);
    std::printf("  bare /json/list      : %8.3f ms (baseline)\n", median(bare));
    std::printf("  snapshot request     : %8.3f ms (ratio %.2f)\n", median(steady), median(steady) / median(bare));
    std::printf("  parse of the list    : %8.3f ms\n", median(parse));
    std::printf("  pass over 50 windows : %8.3f ms\n", median(scan));
    std::printf("  one whole pass       : %8.3f ms (ratio %.2f to the bare request)\n", full0, full0 / median(bare));

    // A port that floods every answer.
    chromium.stop();
    for (const bool declared : {true, false}) {
        QThread thread;
        QObject anchor;  // where the port's thread runs code
        // The port is created on the helper thread, so its sockets stream on that thread and not
        // on the measured main thread.
        anchor.moveToThread(&thread);
        thread.start();
        FloodPort* port = nullptr;
        QMetaObject::invokeMethod(&anchor, [&] {
            port = new FloodPort;
            port->declareLength = declared;
            port->listen(QHostAddress::LocalHost, 0);
        }, Qt::BlockingQueuedConnection);
        const double rss0 = residentMb();
        TDevToolsWindowList list(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port->serverPort())), QString());
        TShellWindowObserver observer(&list);
        observer.setActive(true);
        int refused = 0;
        QObject::connect(&list, &TShellWindowList::SnapshotFailed, [&] { ++refused; });
        // Passing pid 0 leaves the browser figure at 0. The thread figure covers main, where the
        // list and observer receive the floods.
        const Cpu flood = measure(seconds, 0);
        // Resident size of the whole process, which also includes the port thread's send buffers.
        const double grown = residentMb() - rss0;
        // Deleted on its own thread before that thread is stopped.
        QMetaObject::invokeMethod(&anchor, [&] { delete port; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
        const double perMinuteFlood = flood.thread * 60.0 / seconds;
        std::printf("40 MB answers %s, %d s: %d refused, interval now %d ms\n",
                    declared ? "with Content-Length" : "to the close", seconds, refused,
                    observer.Timer()->interval());
        std::printf("  observer thread      : %8.1f ms CPU per minute (%.3f%% of one core; ratio %.2f to idle)\n",
                    perMinuteFlood, perMinuteFlood / 600.0, idle.own > 0 ? flood.thread / idle.own : 0.0);
        std::printf("  memory grown by      : %8.1f MB\n", grown);
    }
    return 0;
}
