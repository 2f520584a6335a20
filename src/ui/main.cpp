#include "ui/mainwindow.h"
#include "common/systemlanguage.h"
#include "ui/panes/paneeditor.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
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
    verbolo::TfrmMain window;
    window.show();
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
