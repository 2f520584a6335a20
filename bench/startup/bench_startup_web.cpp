// The children of bench_startup that link Qt WebEngine: a bare window with a
// QWebEngineView, and Runeview's window. Both start as a program that needs
// Qt WebEngine at once must: with the shared OpenGL contexts set before the
// application object. They load BENCH_DIR's "Result.htm" and report the
// moment their window is exposed and the moment the page shows.
#include "startupprobe.h"
#include "viewer/viewerwindow.h"
#include "web/browser.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QUrl>
#include <QWindow>
#include <QWebEngineView>

#include <cstdio>

using namespace startupprobe;

int main(int argc, char* argv[])
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QString dir = qEnvironmentVariable("BENCH_DIR");
    QWidget* window = nullptr;
    QWidget* pageArea = nullptr;
    if (mode == "--child-runeview") {
        verbolo::SetBrowserModulePath(QStringLiteral(VERBOLO_BIN_DIR "/libverbolo_webengine.so"));
        auto* form = new verbolo::viewer::TForm1(dir);
        window = form;
        pageArea = form->WB1;
    } else if (mode == "--child-bareweb") {
        // A window around the view, as the text yardstick has one: the view
        // itself gets no paint event of its own.
        auto* frame = new QMainWindow;
        auto* view = new QWebEngineView;
        frame->setCentralWidget(view);
        frame->resize(718, 540);
        view->load(QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("Result.htm"))));
        window = frame;
        pageArea = view;
    } else {
        std::fprintf(stderr, "usage: bench_startup_web --child-runeview | --child-bareweb\n");
        return 2;
    }
    if (!pageArea)
        return 3;
    // A window holding Qt WebEngine's view gets no reliable paint event of
    // its own: both children count from the moment the X server shows the
    // window (exposed) and look for the page from the start.
    QTimer exposed;
    QObject::connect(&exposed, &QTimer::timeout, [&exposed, window] {
        if (window->windowHandle() && window->windowHandle()->isExposed()) {
            exposed.stop();
            Report("painted", 0);
        }
    });
    exposed.start(2);
    new PagePainted(pageArea, [](bool ok) {
        if (!ok) {
            std::fprintf(stderr, "the page never showed\n");
            std::_Exit(4);
        }
        Report("page", 0);
        std::_Exit(0); // Qt WebEngine's shutdown is no part of the start
    });
    window->show();
    const int rc = app.exec();
    std::_Exit(rc);
}
