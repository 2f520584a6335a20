#include "common/appmessages.h"
#include "common/systemlanguage.h"
#include "observer/observerform.h"
#include "observer/observerplatform.h"
#include "observer/quitonsignal.h"

#include <QApplication>
#include <QIcon>

#include <vector>

int main(int argc, char* argv[])
{
    // On a Wayland desktop with XWayland, through X11: there the window can
    // stay on top. Asked for with -platform, so that the programs the
    // Observer starts choose for themselves.
    std::vector<char*> args(argv, argv + argc);
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    char platformFlag[] = "-platform";
    char xcb[] = "xcb";
    if (verbolo::observer::PreferredObserverPlatform(QProcessEnvironment::systemEnvironment(), given) == QLatin1String("xcb")) {
        args.insert(args.begin() + 1, {platformFlag, xcb});
    }
    args.push_back(nullptr);
    int count = int(args.size()) - 1;
    QApplication app(count, args.data());
    verbolo::InstallQtTranslations(&app);
    QApplication::setApplicationName(QStringLiteral("Observer"));
    // The drawn icon for every window, and the menu entry the desktop matches
    // the windows with.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/org.verbolo.Observer.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.verbolo.Observer"));
    verbolo::SetApplicationTitle(QStringLiteral("Pagewatch for Verbolo  V3.0"));
    // The window hides in the tray at times; only closing it ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    verbolo::observer::TForm1 form;
    QObject::connect(&form, &verbolo::observer::TForm1::Closed, &app, &QApplication::quit, Qt::QueuedConnection);
    // Asked to end by the session or a terminal: the window's destructor
    // still runs and lets go of the browser.
    verbolo::observer::QuitOnTerminationSignals(&app);
    form.show();
    return app.exec();
}
