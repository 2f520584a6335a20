#include "ui/mainwindow.h"
#include "common/systemlanguage.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Qt WebEngine, loaded when the web view first opens, needs this set
    // before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    verbolo::InstallQtTranslations(&app);
    QApplication::setApplicationName(QStringLiteral("Verbolo"));
    verbolo::TfrmMain window;
    window.show();
    return app.exec();
}
