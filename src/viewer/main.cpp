#include "common/appmessages.h"
#include "common/systemlanguage.h"
#include "viewer/viewerwindow.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    verbolo::InstallQtTranslations(&app);
    QApplication::setApplicationName(QStringLiteral("Runeview"));
    // The drawn icon for every window, and the menu entry the desktop matches
    // the windows with.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/org.verbolo.Runeview.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.verbolo.Runeview"));
    verbolo::SetApplicationTitle(verbolo::viewer::TForm1::Title());
    verbolo::viewer::TForm1 window;
    window.show();
    return app.exec();
}
