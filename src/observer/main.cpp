#include "common/appmessages.h"
#include "common/systemlanguage.h"
#include "observer/observerform.h"
#include "observer/quitonsignal.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    verbolo::InstallQtTranslations(&app);
    QApplication::setApplicationName(QStringLiteral("Observer"));
    // The drawn icon for every window, and the menu entry the desktop matches
    // the windows with.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/org.verbolo.Observer.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.verbolo.Observer"));
    verbolo::SetApplicationTitle(QStringLiteral("Pagewatch for Verbolo  V3.0"));
    // The window hides in the tray at times; only closing it ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    verbolo::TForm1 form;
    QObject::connect(&form, &verbolo::TForm1::Closed, &app, &QApplication::quit, Qt::QueuedConnection);
    // Asked to end by the session or a terminal: the window's destructor
    // still runs and lets go of the browser.
    verbolo::QuitOnTerminationSignals(&app);
    form.show();
    return app.exec();
}
