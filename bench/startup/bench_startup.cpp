// Start-up of the main window against a bare window with one text editor.
//
// Each sample is a new process (this same program in child mode), so that
// nothing one start warms up helps the next. The parent measures from the
// start of the child to the moment the child reports its first paint, and
// reads the child's resident memory at that moment. The two kinds of start
// alternate, and the medians are compared:
//
//   bench_startup [samples]          (default 15; runs offscreen)
#include "ui/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* w) : window_(w) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Paint && !done_) {
            done_ = true;
            QTimer::singleShot(0, [] {
                long rssKb = 0;
                QFile status(QStringLiteral("/proc/self/status"));
                if (status.open(QIODevice::ReadOnly)) {
                    for (const QByteArray& line : status.readAll().split('\n'))
                        if (line.startsWith("VmRSS:"))
                            rssKb = line.mid(6).trimmed().split(' ').value(0).toLong();
                }
                std::printf("painted %ld\n", rssKb);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    QWidget* window_;
    bool done_ = false;
};

int child(int argc, char* argv[], bool full)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QMainWindow* w = nullptr;
    if (full) {
        verbolo::MainWindowEnvironment env;
        env.settingsPath = qEnvironmentVariable("BENCH_SETTINGS");
        env.installLanguage = QStringLiteral("0409");
        w = new verbolo::TfrmMain(env);
    } else {
        w = new QMainWindow;
        w->setCentralWidget(new QTextEdit);
        w->resize(718, 540);
    }
    FirstPaint watcher(w);
    w->installEventFilter(&watcher);
    w->show();
    int rc = app.exec();
    w->removeEventFilter(&watcher);
    // Leave without writing anything: only the start counts here.
    std::_Exit(rc);
}

struct Sample {
    double ms;
    long rssKb;
};

Sample runChild(const QString& self, const QString& mode, const QString& settings)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("BENCH_SETTINGS"), settings);
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(self, {mode});
    p.waitForStarted();
    QByteArray out;
    while (!out.contains('\n') && p.waitForReadyRead(10000))
        out += p.readAllStandardOutput();
    const double ms = t.nsecsElapsed() / 1e6;
    p.waitForFinished(10000);
    long rss = out.trimmed().split(' ').value(1).toLong();
    return {ms, rss};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && (qstrcmp(argv[1], "--child-main") == 0 || qstrcmp(argv[1], "--child-bare") == 0))
        return child(argc, argv, qstrcmp(argv[1], "--child-main") == 0);

    QCoreApplication app(argc, argv);
    const int samples = argc > 1 ? std::max(3, atoi(argv[1])) : 15;
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("Verbolo.ini"));
    const QString self = QCoreApplication::applicationFilePath();

    std::vector<double> mainMs, bareMs, mainRss, bareRss;
    runChild(self, QStringLiteral("--child-bare"), settings); // warm the file cache
    runChild(self, QStringLiteral("--child-main"), settings);
    for (int i = 0; i < samples; ++i) {
        Sample b = runChild(self, QStringLiteral("--child-bare"), settings);
        Sample m = runChild(self, QStringLiteral("--child-main"), settings);
        bareMs.push_back(b.ms);
        mainMs.push_back(m.ms);
        bareRss.push_back(b.rssKb);
        mainRss.push_back(m.rssKb);
    }
    const double mb = median(bareMs), mm = median(mainMs);
    std::printf("start-up to first paint, median of %d new processes (offscreen)\n", samples);
    std::printf("  bare QMainWindow + QTextEdit : %8.1f ms   %7.1f MiB resident\n", mb, median(bareRss) / 1024.0);
    std::printf("  Verbolo main window          : %8.1f ms   %7.1f MiB resident\n", mm, median(mainRss) / 1024.0);
    std::printf("  time ratio   %.2f   (goal: at most 1.30)\n", mm / mb);
    std::printf("  memory ratio %.2f\n", median(mainRss) / median(bareRss));
    return 0;
}
