#include "common/systemlanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace verbolo {

QList<QTranslator*> InstallQtTranslations(QCoreApplication* app, const QLocale& locale)
{
    QList<QTranslator*> installed;
    if (!app || locale.language() == QLocale::English || locale.language() == QLocale::C)
        return installed;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto install = [&](const QLocale& l, const QString& catalogue) {
        auto* translator = new QTranslator(app);
        if (translator->load(l, catalogue, QStringLiteral("_"), folder) && QCoreApplication::installTranslator(translator)) {
            installed << translator;
            return true;
        }
        delete translator;
        return false;
    };
    // The widgets' and dialogs' texts are in "qtbase". Portuguese has them
    // for Brazil only, which Portugal reads well; "qt" gathers the modules
    // for languages that have no "qtbase" of their own.
    if (install(locale, QStringLiteral("qtbase")))
        return installed;
    if (locale.language() == QLocale::Portuguese
        && install(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase")))
        return installed;
    install(locale, QStringLiteral("qt"));
    return installed;
}

} // namespace verbolo
