#include "ui/mainwindow.h"
#include "common/systemlanguage.h"
#include "desktop/desktopbus.h"
#include "desktop/quicktranslate.h"
#include "desktop/resultpopup.h"
#include "desktop/desktopintegration.h"
#include "ui/desktop/maindesktop.h"
#include "ui/panes/paneeditor.h"

#include <QApplication>
#include <QDBusConnection>
#include <QIcon>
#include <QProcess>
#include <QTimer>

#include <cstdio>

namespace {

// "Verbolo --translate-selection" and "--translate-clipboard" hand the
// command to the running Verbolo through the session bus (which starts one
// when none runs and the service file is installed) and end. Returns the
// exit code, or -1 when no Verbolo can take the call: the caller then
// starts one here, in the background, to do the command.
int ForwardCommand(int argc, char* argv[], verbolo::DesktopCommand command)
{
    QCoreApplication core(argc, argv);
    QString error;
    const QString method = command == verbolo::DesktopCommand::TranslateSelection
                               ? QStringLiteral("TranslateSelection")
                               : QStringLiteral("TranslateClipboard");
    switch (verbolo::CallDesktopBus(QDBusConnection::sessionBus(), method, &error)) {
    case verbolo::CallOutcome::Done:
        return 0;
    case verbolo::CallOutcome::Failed:
        std::fprintf(stderr, "Verbolo: %s\n", qPrintable(error));
        return 1;
    case verbolo::CallOutcome::NotRunning:
    case verbolo::CallOutcome::NoBus:
        break;
    }
    // A Verbolo of our own, without its window, does the command.
    QStringList arguments = core.arguments().mid(1);
    arguments.prepend(QStringLiteral("--here"));
    arguments.prepend(QStringLiteral("--dbus-activated"));
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments(arguments);
    child.setStandardOutputFile(QProcess::nullDevice());
    if (!child.startDetached()) {
        std::fprintf(stderr, "Verbolo: cannot start %s\n", qPrintable(child.program()));
        return 1;
    }
    return 0;
}

} // namespace

// The program's main, called by the Verbolo program file (src/launcher).
extern "C" Q_DECL_EXPORT int VerboloMain(int argc, char* argv[])
{
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    const verbolo::DesktopCommand command = verbolo::DesktopCommandFromArguments(rawArguments);
    const bool here = rawArguments.contains(QLatin1String("--here"));
    if (command != verbolo::DesktopCommand::None && !here)
        return ForwardCommand(argc, argv, command);
    // Started by the session bus (or to do a command): no window until asked.
    const bool background = rawArguments.contains(QLatin1String("--dbus-activated"));

    // No Qt::AA_ShareOpenGLContexts here: it makes the application object
    // create an OpenGL context at once, which loads the software renderer
    // (and LLVM) into every start. The first web view makes the shared
    // context Qt WebEngine needs (CreateBrowser).
    QApplication app(argc, argv);
    verbolo::InstallQtTranslations(&app);
    QApplication::setApplicationName(QStringLiteral("Verbolo"));
    // The drawn icon for every window, and the menu entry the desktop matches
    // the windows with.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/org.verbolo.Verbolo.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.verbolo.Verbolo"));
    const verbolo::MainWindowEnvironment environment = verbolo::MainWindowEnvironment::fromSystem();
    verbolo::TfrmMain window(environment);
    // The door on the session bus, the global shortcut and the tray icon.
    auto* desktop = new verbolo::MainDesktop(window, environment.settingsPath);
    desktop->start();
    if (!background)
        window.show();
    if (command != verbolo::DesktopCommand::None) {
        verbolo::QuickTranslate* quick = &desktop->integration().quick();
        QTimer::singleShot(0, quick, [quick, command] {
            if (command == verbolo::DesktopCommand::TranslateSelection)
                quick->translateSelection();
            else
                quick->translateClipboard();
        });
    }
    // "Open with Verbolo": the first file named on the command line goes into
    // the source pane (QApplication has taken its own options out of argv).
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (!arg.startsWith(u'-')) {
            window.panes().openSourceFile(arg);
            break;
        }
    }
    return app.exec();
}
