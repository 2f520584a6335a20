#include "ui/mainwindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // No Qt::AA_ShareOpenGLContexts here: it makes the application object
    // create an OpenGL context at once, which loads the software renderer
    // (and LLVM) into every start. The first web view makes the shared
    // context Qt WebEngine needs (CreateBrowser).
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Verbolo"));
    verbolo::TfrmMain window;
    window.show();
    return app.exec();
}
