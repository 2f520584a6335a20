// Start-up on a real X server, against yardsticks measured in the same run.
//
//   bench_startup [samples] [--no-web]    (default 9)
//
// --no-web measures the main window's start only.
//
// The benchmark starts a private Xvfb of its own (Xvfb picks a free display)
// and runs every child on the xcb platform there, as a desktop would. Each
// sample is a new process (this program, or bench_startup_web beside it, in
// child mode), so nothing one start warms up helps the next; the kinds of
// start alternate and the medians are compared:
//
//   * the main window against a bare QMainWindow + QTextEdit: time from the
//     process's start to its window's first paint, and resident memory then;
//   * the first switch to the web view (Web clicked, a local page loaded,
//     until the browser area shows it) against a bare QWebEngineView
//     window's whole start until it shows the same page;
//   * Runeview against the bare QWebEngineView window, to its window and to
//     its page.
//
// Each line also says whether an OpenGL driver was loaded at that moment.
#include "../common/privatexvfb.h"
#include "startupprobe.h"
#include "ui/mainwindow.h"
#include "web/browser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

using namespace startupprobe;

// ---------------------------------------------------------------------------
// Children. The main window's children start as Verbolo starts: no OpenGL
// attribute, nothing of Qt WebEngine until the web view opens.

QMainWindow* MakeMainWindow()
{
    verbolo::MainWindowEnvironment env;
    env.settingsPath = qEnvironmentVariable("BENCH_SETTINGS");
    env.installLanguage = QStringLiteral("0409");
    return new verbolo::TfrmMain(env);
}

template <typename T> T* Find(QWidget* w, const char* name)
{
    T* child = w->findChild<T*>(QString::fromLatin1(name));
    if (!child) {
        std::fprintf(stderr, "no %s in the main window\n", name);
        std::_Exit(3);
    }
    return child;
}

// Clicks Web, turns page translation off and goes to the local page; reports
// the time from the click until the browser area shows the page.
void OpenWebView(QWidget* w)
{
    static QElapsedTimer clock;
    clock.start();
    Find<QAbstractButton>(w, "SpeedButton5")->click();
    if (Find<QLabel>(w, "LblMode")->text() == QLatin1String("Enabled"))
        Find<QAbstractButton>(w, "ChangeBtn")->click();
    Find<QComboBox>(w, "URLs")->setEditText(qEnvironmentVariable("BENCH_PAGE"));
    Find<QAbstractButton>(w, "GoBtn")->click();
    new PagePainted(Find<QWidget>(w, "WebArea"), [](bool ok) {
        if (!ok) {
            std::fprintf(stderr, "the web view never showed the page\n");
            std::_Exit(4);
        }
        Report("web", clock.nsecsElapsed() / 1e6);
        std::_Exit(0); // Qt WebEngine's shutdown is no part of the start
    });
}

int Child(int argc, char* argv[], const QByteArray& mode)
{
    QApplication app(argc, argv);
    QMainWindow* w = nullptr;
    if (mode == "--child-bare") {
        w = new QMainWindow;
        w->setCentralWidget(new QTextEdit);
        w->resize(718, 540);
    } else {
        verbolo::SetBrowserModulePath(QStringLiteral(VERBOLO_BIN_DIR "/libverbolo_webengine.so"));
        w = MakeMainWindow();
    }
    FirstPaint watcher(w, [w, mode] {
        Report("painted", 0);
        if (mode == "--child-web")
            QTimer::singleShot(300, w, [w] { OpenWebView(w); }); // once the start has settled
        else
            QCoreApplication::exit(0);
    });
    w->show();
    const int rc = app.exec();
    // Leave without writing anything: only the start counts here.
    std::_Exit(rc);
}

// ---------------------------------------------------------------------------
// The parent.

struct Event {
    double sinceStart = 0; // ms from the child's start to the line
    double inner = 0;      // ms the child measured itself
    double rssKb = 0;
    bool gl = false;
};
using Events = QMap<QByteArray, Event>;

Events RunChild(const QString& program, const QString& mode, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(program, {mode});
    p.waitForStarted();
    Events events;
    QByteArray pending;
    while (p.state() == QProcess::Running || p.bytesAvailable()) {
        if (!p.bytesAvailable() && !p.waitForReadyRead(90000))
            break;
        const double at = t.nsecsElapsed() / 1e6;
        pending += p.readAllStandardOutput();
        int nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> f = pending.left(nl).trimmed().split(' ');
            pending.remove(0, nl + 1);
            if (f.size() == 4)
                events.insert(f[0], {at, f[1].toDouble(), f[2].toDouble(), f[3] == "1"});
        }
    }
    p.waitForFinished(10000);
    if (p.exitCode() != 0)
        std::fprintf(stderr, "%s %s ended with %d\n", qPrintable(program), qPrintable(mode), p.exitCode());
    return events;
}

struct Series {
    std::vector<double> v;
    void add(double x) { v.push_back(x); }
    double median() const
    {
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        return s.empty() ? 0 : s[s.size() / 2];
    }
    QByteArray spread() const
    {
        if (v.empty())
            return "-";
        const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        return QByteArray::number(*lo, 'f', 0) + "-" + QByteArray::number(*hi, 'f', 0);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && qstrncmp(argv[1], "--child-", 8) == 0)
        return Child(argc, argv, QByteArray(argv[1]));

    QCoreApplication app(argc, argv);
    const int samples = argc > 1 ? std::max(3, atoi(argv[1])) : 9;
    const bool withWeb = !(argc > 2 && qstrcmp(argv[2], "--no-web") == 0);
    QTemporaryDir dir;
    const QString self = QCoreApplication::applicationFilePath();
    const QString webProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_startup_web");

    QFile page(dir.filePath(QStringLiteral("Result.htm")));
    if (!page.open(QIODevice::WriteOnly) || page.write(PageHtml()) < 0)
        return 1;
    page.close();

    QProcess xvfb;
    QString display;
    if (!verbolo::bench::StartPrivateXvfb(xvfb, &display)) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("BENCH_SETTINGS"), dir.filePath(QStringLiteral("Verbolo.ini")));
    env.insert(QStringLiteral("BENCH_PAGE"), QUrl::fromLocalFile(page.fileName()).toString());
    env.insert(QStringLiteral("BENCH_DIR"), dir.path());
    if (geteuid() == 0)
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    // A user profile of the test machine must not be touched.
    env.insert(QStringLiteral("HOME"), dir.path());
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.remove(QStringLiteral("XDG_CACHE_HOME"));

    const QString bare = QStringLiteral("--child-bare"), main = QStringLiteral("--child-main");
    const QString web = QStringLiteral("--child-web"), bareWeb = QStringLiteral("--child-bareweb");
    const QString viewer = QStringLiteral("--child-runeview");
    // Warm the file cache.
    for (const QString& m : {bare, main})
        RunChild(self, m, env);

    Series bareMs, bareRss, mainMs, mainRss, webMs, bareWebPage, bareWebWindow, viewerWindow, viewerPage;
    bool mainGl = false, bareGl = false;
    for (int i = 0; i < samples; ++i) {
        const Events b = RunChild(self, bare, env);
        const Events m = RunChild(self, main, env);
        const Events w = withWeb ? RunChild(self, web, env) : Events();
        const Events bw = withWeb ? RunChild(webProgram, bareWeb, env) : Events();
        const Events v = withWeb ? RunChild(webProgram, viewer, env) : Events();
        bareMs.add(b.value("painted").sinceStart);
        bareRss.add(b.value("painted").rssKb / 1024);
        bareGl = bareGl || b.value("painted").gl;
        mainMs.add(m.value("painted").sinceStart);
        mainRss.add(m.value("painted").rssKb / 1024);
        mainGl = mainGl || m.value("painted").gl;
        webMs.add(w.value("web").inner);
        bareWebWindow.add(bw.value("painted").sinceStart);
        bareWebPage.add(bw.value("page").sinceStart);
        viewerWindow.add(v.value("painted").sinceStart);
        viewerPage.add(v.value("page").sinceStart);
        // Each sample as it comes, so that a slow machine still shows some.
        std::printf("sample %d: bare %.0f, main %.0f ms; web view %.0f, bare web page %.0f ms; "
                    "Runeview %.0f / %.0f, bare web window %.0f ms\n",
                    i + 1, b.value("painted").sinceStart, m.value("painted").sinceStart, w.value("web").inner,
                    bw.value("page").sinceStart, v.value("painted").sinceStart, v.value("page").sinceStart,
                    bw.value("painted").sinceStart);
        std::fflush(stdout);
    }
    xvfb.terminate();
    xvfb.waitForFinished(5000);

    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.isEmpty())
        flags = "none";
    std::printf("start-up on xcb (private Xvfb %s), median of %d alternating new processes [min-max];\n"
                "Chromium flags: %s\n",
                qPrintable(display), samples, flags.constData());
    std::printf("  bare QMainWindow + QTextEdit     : %7.1f ms [%s]  %6.1f MiB  OpenGL %s\n", bareMs.median(),
                bareMs.spread().constData(), bareRss.median(), bareGl ? "loaded" : "not loaded");
    std::printf("  Verbolo main window              : %7.1f ms [%s]  %6.1f MiB  OpenGL %s\n", mainMs.median(),
                mainMs.spread().constData(), mainRss.median(), mainGl ? "loaded" : "not loaded");
    std::printf("    time ratio   %.2f   (goal: at most 1.30)\n", mainMs.median() / bareMs.median());
    std::printf("    memory ratio %.2f   (goal: at most 1.50)\n", mainRss.median() / bareRss.median());
    std::printf("  bare QWebEngineView window, start to page shown : %7.1f ms [%s]\n", bareWebPage.median(),
                bareWebPage.spread().constData());
    std::printf("  Verbolo, Web clicked to page shown              : %7.1f ms [%s]\n", webMs.median(),
                webMs.spread().constData());
    std::printf("    first web view ratio %.2f   (goal: at most 1.30)\n", webMs.median() / bareWebPage.median());
    std::printf("  bare QWebEngineView window to its window : %7.1f ms [%s]\n", bareWebWindow.median(),
                bareWebWindow.spread().constData());
    std::printf("  Runeview to its window                   : %7.1f ms [%s]\n", viewerWindow.median(),
                viewerWindow.spread().constData());
    std::printf("  Runeview to its page shown               : %7.1f ms [%s]\n", viewerPage.median(),
                viewerPage.spread().constData());
    std::printf("    Runeview ratio, window %.2f, page %.2f   (goal: at most 1.20)\n",
                viewerWindow.median() / bareWebWindow.median(), viewerPage.median() / bareWebPage.median());
    return 0;
}
