/*
 * Decides which browser family, Chromium or Firefox, the Observer talks to, and builds the command
 * line that starts that browser with remote debugging. A setting names the family, or is left
 * empty. In that case DesktopDefaultBrowser reads the desktop's default http handler from
 * mimeapps.list files, and KindOfBrowserEntry tells the family from its file name. BrowserProgram
 * and MakeBrowserCommand then give the program and its flags.
 */
#include "observer/browserchoice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace verbolo::observer {

bool ParseBrowserKind(const QString& value, std::optional<BrowserKind>* kind, QString* why)
{
    // Case and surrounding blanks do not matter: " Chrome " gives Chromium.
    const QString v = value.trimmed().toLower();
    *kind = std::nullopt;
    // Empty or auto succeeds with no kind; WHY is written only when false is returned.
    if (v.isEmpty() || v == QLatin1String("auto"))
        return true;
    if (v == QLatin1String("chromium") || v == QLatin1String("chrome")) {
        *kind = BrowserKind::Chromium;
        return true;
    }
    if (v == QLatin1String("firefox")) {
        *kind = BrowserKind::Firefox;
        return true;
    }
    *why = QStringLiteral("it names no browser the Observer knows (chromium, firefox, or empty "
                          "to tell by the browser's answer)");
    return false;
}

QString BrowserKindName(BrowserKind kind)
{
    return kind == BrowserKind::Firefox ? QStringLiteral("Firefox") : QStringLiteral("Chromium");
}

std::optional<BrowserKind> KindOfBrowserEntry(const QString& entry)
{
    // Only the file name counts, lower-cased: org.mozilla.firefox.desktop gives Firefox,
    // google-chrome.desktop gives Chromium. Firefox is checked first.
    const QString name = QFileInfo(entry.trimmed()).fileName().toLower();
    if (name.isEmpty())
        return std::nullopt;
    if (name.contains(QLatin1String("firefox")))
        return BrowserKind::Firefox;
    if (name.contains(QLatin1String("chromium")) || name.contains(QLatin1String("chrome")))
        return BrowserKind::Chromium;
    return std::nullopt;
}

QString DefaultWebEntry(const QByteArray& mimeapps)
{
    bool inDefaults = false;
    const QList<QByteArray> lines = mimeapps.split('\n');
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        // Only lines of the [Default Applications] section count; any other section header ends
        // it.
        if (line.startsWith('[')) {
            inDefaults = line == "[Default Applications]";
            continue;
        }
        if (!inDefaults)
            continue;
        const qsizetype eq = line.indexOf('=');
        // The first http line of the section decides:
        // x-scheme-handler/http=firefox.desktop;chromium.desktop; gives firefox.desktop.
        if (eq < 0 || line.left(eq).trimmed() != "x-scheme-handler/http")
            continue;
        // The first entry of a list is the default.
        return QString::fromUtf8(line.mid(eq + 1).split(';').first().trimmed());
    }
    return {};
}

BrowserKind DesktopDefaultBrowser()
{
    QStringList files;
    files << QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    files << QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    // Config folders come before application folders, each in Qt's order. A file that is missing,
    // has no http default or names an unknown browser passes on to the next.
    for (const QString& dir : std::as_const(files)) {
        QFile f(dir + QStringLiteral("/mimeapps.list"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // At most 1 MiB of each file is read.
        const QString entry = DefaultWebEntry(f.read(1024 * 1024));
        if (entry.isEmpty())
            continue;
        if (const auto kind = KindOfBrowserEntry(entry))
            return *kind;
    }
    // The x-www-browser link is followed to its real program; a missing link gives an empty name
    // and no kind.
    if (const auto kind = KindOfBrowserEntry(QFileInfo(QStringLiteral("/usr/bin/x-www-browser")).canonicalFilePath()))
        return *kind;
    return BrowserKind::Chromium;
}

QString MakeBrowserCommand(BrowserKind kind, const QString& program, quint16 port, const QString& profile,
                           const QString& home)
{
    // Wraps a word holding a space in double quotes; other words stay bare.
    const auto quoted = [](const QString& word) {
        return word.contains(QLatin1Char(' ')) ? QLatin1Char('"') + word + QLatin1Char('"') : word;
    };
    QString folder = profile.trimmed();
    const bool own = folder.isEmpty();
    // A profile of default, in any case, passes no profile flag, so the browser uses its usual
    // profile. An empty profile means a folder of Verbolo's own under HOME/.cache.
    const bool browserDefault = folder.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0;
    if (own) {
        folder = QDir(home).filePath(kind == BrowserKind::Firefox ? QStringLiteral(".cache/verbolo-firefox")
                                                                  : QStringLiteral(".cache/verbolo-browser"));
    }
    QStringList words{quoted(program)};
    if (kind == BrowserKind::Firefox) {
        words << QStringLiteral("--remote-debugging-port") << QString::number(port);
        if (!browserDefault)
            words << QStringLiteral("--profile") << quoted(folder);
    } else {
        words << QStringLiteral("--remote-debugging-address=127.0.0.1")
              << QStringLiteral("--remote-debugging-port=%1").arg(port);
        if (!browserDefault)
            words << quoted(QStringLiteral("--user-data-dir=") + folder);
        words << QStringLiteral("--no-first-run");
    }
    return words.join(QLatin1Char(' '));
}

QString BrowserProgram(BrowserKind kind)
{
    const QStringList names = kind == BrowserKind::Firefox
        ? QStringList{QStringLiteral("firefox-esr"), QStringLiteral("firefox")}
        : QStringList{QStringLiteral("chromium"), QStringLiteral("google-chrome")};
    // Returns the first name found on PATH. When none is found it returns the first name anyway,
    // so the command still names a program.
    for (const QString& name : names)
        if (!QStandardPaths::findExecutable(name).isEmpty())
            return name;
    return names.first();
}

} // namespace verbolo::observer
