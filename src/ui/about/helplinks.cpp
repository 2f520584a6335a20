/*
 * Builds the paths and links that the Help menu and the About box pass to the desktop, and hands
 * each link over without waiting for it to open.
 */
#include "ui/about/helplinks.h"

#include <QDesktopServices>
#include <QDir>

namespace verbolo {

QString ManualPath(const QString& directory, const QString& interfaceLanguage)
{
    // The match is exact and case-sensitive: "French" picks the French guide, and anything else,
    // even "french", picks the English one.
    const QString file = interfaceLanguage == QLatin1String("French") ? QStringLiteral("ManuelFR.doc")
                                                                       : QStringLiteral("ManualEN.doc");
    return QDir(directory).filePath(file);
}

QUrl SupportMailUrl(const QString& supportMail)
{
    return QUrl(QStringLiteral("mailto:") + supportMail + QStringLiteral("?Subject=Verbolo v3.20 support"));
}

QUrl HomePageUrl(const QString& homePage)
{
    return QUrl::fromUserInput(homePage.trimmed());
}

void OpenWithDesktop(const QUrl& url)
{
    // An invalid or empty address is dropped silently, and the result of openUrl is not checked.
    if (url.isValid() && !url.isEmpty())
        QDesktopServices::openUrl(url);
}

} // namespace verbolo
