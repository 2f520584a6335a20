#include "ui/mainwindow.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    // Qt WebEngine, loaded when the web view first opens, needs this set
    // before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Verbolo"));
    // The drawn icon for every window, and the menu entry the desktop matches
    // the windows with.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/org.verbolo.Verbolo.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.verbolo.Verbolo"));
    verbolo::TfrmMain window;
    window.show();
    return app.exec();
}
