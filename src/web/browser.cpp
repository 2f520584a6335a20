#include "web/browser.h"

#include "common/installlayout.h"

#include <QCoreApplication>
#include <QLibrary>

namespace verbolo {

namespace {

QString& ModulePathOverride()
{
    static QString path;
    return path;
}

} // namespace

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
    if (!browser && error)
        *error = QCoreApplication::translate("Browser", "The web browser cannot be started.");
    return browser;
}

} // namespace verbolo
