// Start-up of a bare window, with and without Qt WebEngine linked in.
//
// bench_webengine_link [samples]   (default 15; runs offscreen)
//
// Each sample is a new process that shows a QMainWindow and reports its first
// paint; the same window comes from this program (not linked) and from
// bench_webengine_link_child (linked, never used). The two alternate and the
// medians are compared: the ratio is what Verbolo would pay at every start if
// it linked the browser instead of loading it on first use.
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTimer>
#ifdef LINK_WEBENGINE
#include <QWebEngineView>
#endif

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class FirstPaint : public QMainWindow {
protected:
    void paintEvent(QPaintEvent* e) override
    {
        QMainWindow::paintEvent(e);
        if (!done_) {
            done_ = true;
            std::printf("painted\n");
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }

private:
    bool done_ = false;
};

int child(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
#ifdef LINK_WEBENGINE
    // Keeps the library a real dependency; never true.
    if (argc > 10)
        delete new QWebEngineView;
#endif
    FirstPaint w;
    w.resize(718, 540);
    w.show();
    const int rc = app.exec();
    std::_Exit(rc);
}

[[maybe_unused]] double runChild(const QString& program)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, {QStringLiteral("--child")});
    p.waitForStarted();
    QByteArray out;
    while (!out.contains('\n') && p.waitForReadyRead(10000))
        out += p.readAllStandardOutput();
    const double ms = t.nsecsElapsed() / 1e6;
    p.waitForFinished(10000);
    return ms;
}

[[maybe_unused]] double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
#ifdef LINK_WEBENGINE
    return child(argc, argv);
#else
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv);
    QCoreApplication app(argc, argv);
    const int samples = argc > 1 ? std::max(3, atoi(argv[1])) : 15;
    const QString plain = QCoreApplication::applicationFilePath();
    const QString linked = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_webengine_link_child");
    runChild(plain);  // warm the file cache
    runChild(linked);
    std::vector<double> plainMs, linkedMs;
    for (int i = 0; i < samples; ++i) {
        plainMs.push_back(runChild(plain));
        linkedMs.push_back(runChild(linked));
    }
    const double p = median(plainMs), l = median(linkedMs);
    std::printf("start-up to first paint, median of %d new processes (offscreen)\n", samples);
    std::printf("  QMainWindow                      : %8.1f ms\n", p);
    std::printf("  QMainWindow, Qt WebEngine linked : %8.1f ms\n", l);
    std::printf("  time ratio   %.2f   (the browser module keeps Verbolo at the first)\n", l / p);
    return 0;
#endif
}
