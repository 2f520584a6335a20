#include "web/browser.h"

#include "common/appmessages.h"
#include "common/installlayout.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QOpenGLContext>
#include <QPointer>
#include <QWidget>

// Qt GUI's own: the context that every later OpenGL context shares with.
QOpenGLContext* qt_gl_global_share_context();
void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace verbolo {

namespace {

// Qt WebEngine renders through OpenGL contexts that share with one global
// context. A program that sets Qt::AA_ShareOpenGLContexts gets that context
// from its application object at start, and with it the software renderer
// and LLVM, whether it ever shows a page or not. Programs that show pages
// only later leave the attribute unset; the context is made here instead,
// as the application object would have made it, once, before Qt WebEngine
// is loaded. It lives as long as the program.
void EnsureSharedOpenGlContext()
{
    if (qt_gl_global_share_context())
        return;
    auto* context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create(); // without OpenGL Qt WebEngine renders in software
    qt_gl_set_global_share_context(context);
    // Widgets that render through OpenGL share with the global context only
    // under the attribute. Qt warns that it belongs before the application
    // object; here it comes later on purpose, with the context it stands
    // for, so that one warning is kept quiet.
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& where, const QString& text) {
        if (!text.contains(QLatin1String("AA_ShareOpenGLContexts")) && previous)
            previous(type, where, text);
    });
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(previous);
}

QString& ModulePathOverride()
{
    static QString path;
    return path;
}

PrintDialogHook& PrintDialog()
{
    static PrintDialogHook hook;
    return hook;
}

} // namespace

void SetPrintDialogHook(PrintDialogHook hook) { PrintDialog() = std::move(hook); }

void SetBrowserModulePath(const QString& path) { ModulePathOverride() = path; }

QString BrowserModulePath()
{
    if (!ModulePathOverride().isEmpty())
        return ModulePathOverride();
    return ShippedBrowserModulePath();
}

std::unique_ptr<Browser> CreateBrowser(QWidget* parent, QString* error)
{
    // The module stays loaded for the rest of the run: the browsers it makes
    // live in its code.
    static QLibrary* module = nullptr;
    static CreateBrowserFunction create = nullptr;
    if (!create) {
        EnsureSharedOpenGlContext();
        if (!module)
            module = new QLibrary(BrowserModulePath());
        module->setFileName(BrowserModulePath());
        if (!module->load()) {
            if (error)
                *error = QCoreApplication::translate("Browser", "The web browser cannot be started: %1")
                             .arg(module->errorString());
            return nullptr;
        }
        create = reinterpret_cast<CreateBrowserFunction>(module->resolve(CreateBrowserSymbol));
        if (!create) {
            if (error)
                *error = QCoreApplication::translate("Browser", "The web browser cannot be started: %1 is not a browser module.")
                             .arg(BrowserModulePath());
            return nullptr;
        }
    }
    std::unique_ptr<Browser> browser(create(parent));
    if (!browser) {
        if (error)
            *error = QCoreApplication::translate("Browser", "The web browser cannot be started.");
        return browser;
    }
    QPointer<QWidget> owner(parent);
    browser->CommandFailed = [owner](const QString& message) {
        ShowError(owner ? owner->window() : nullptr, message);
    };
    if (PrintDialogHook hook = PrintDialog()) {
        browser->ChoosePrinter = [owner, hook](QPrinter* printer) {
            return hook(owner ? owner->window() : nullptr, printer);
        };
    }
    return browser;
}

} // namespace verbolo
