/*
 * Finds the user's desktop browser profile once, at construction, and records its kind and folder.
 * It looks first for a Chromium or Google Chrome Default folder under the config home, and
 * otherwise for the Firefox profile chosen from profiles.ini. StartPage and TypedAddresses switch
 * on that kind. The start page comes from Chromium's Preferences JSON or from a pref line in
 * prefs.js. Typed addresses come from the browser's SQLite history, which ReadDatabaseCopy queries
 * on a temporary copy. Each missing or unreadable piece gives an empty result, not an error.
 */
#include "web/browserhistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace verbolo {

namespace {

QString FirefoxProfile(const QString& home)
{
    const QString root = home + QStringLiteral("/.mozilla/firefox");
    const QString iniPath = root + QStringLiteral("/profiles.ini");
    if (!QFileInfo::exists(iniPath))
        return QString();
    QSettings ini(iniPath, QSettings::IniFormat);
    auto resolve = [&](const QString& path, bool relative) {
        return relative ? root + QLatin1Char('/') + path : path;
    };
    // The profile an installation uses by default comes first, then the one
    // marked Default=1, then the first one listed.
    QString chosen, marked, first;
    for (const QString& group : ini.childGroups()) {
        ini.beginGroup(group);
        if (group.startsWith(QLatin1String("Install")) && chosen.isEmpty()) {
            // Only the first Install group with a Default counts, and its path is relative unless
            // absolute.
            const QString path = ini.value(QStringLiteral("Default")).toString();
            if (!path.isEmpty())
                chosen = resolve(path, !QDir::isAbsolutePath(path));
        } else if (group.startsWith(QLatin1String("Profile"))) {
            const QString path = ini.value(QStringLiteral("Path")).toString();
            if (!path.isEmpty()) {
                // A Profile group without IsRelative is taken as relative, so Path=abc.default
                // becomes root/abc.default.
                const QString full = resolve(path, ini.value(QStringLiteral("IsRelative"), 1).toInt() == 1);
                if (first.isEmpty())
                    first = full;
                if (marked.isEmpty() && ini.value(QStringLiteral("Default")).toInt() == 1)
                    marked = full;
            }
        }
        ini.endGroup();
    }
    // Each candidate must still be a folder, so a stale installation default falls through to the
    // marked profile and then to the first one.
    for (const QString& p : {chosen, marked, first})
        if (!p.isEmpty() && QFileInfo(p).isDir())
            return p;
    return QString();
}

QString ChromiumStartPage(const QString& profile)
{
    QFile file(profile + QStringLiteral("/Preferences"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Unreadable or invalid JSON yields an empty object, and the missing homepage then gives an
    // empty string.
    const QJsonObject prefs = QJsonDocument::fromJson(file.readAll()).object();
    // A home page that is the new tab page names no address.
    if (prefs.value(QStringLiteral("homepage_is_newtabpage")).toBool(false))
        return QString();
    return prefs.value(QStringLiteral("homepage")).toString();
}

QString FirefoxStartPage(const QString& profile)
{
    QFile file(profile + QStringLiteral("/prefs.js"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    static const QRegularExpression pref(
        QStringLiteral(R"re(user_pref\(\s*"browser\.startup\.homepage"\s*,\s*"((?:[^"\\]|\\.)*)"\s*\))re"));
    const QRegularExpressionMatch m = pref.match(QString::fromUtf8(file.readAll()));
    if (!m.hasMatch())
        return QString();
    QString value;
    const QString raw = m.captured(1);
    // Drops each escaping backslash, so raw a\"b becomes a"b. A backslash at the very end has
    // nothing to escape and is kept.
    for (int i = 0; i < raw.size(); ++i) {
        if (raw[i] == QLatin1Char('\\') && i + 1 < raw.size())
            ++i;
        value += raw[i];
    }
    // Several start pages are joined with "|"; the first is the start page.
    return value.section(QLatin1Char('|'), 0, 0);
}

} // namespace

BrowserHistory::Locations BrowserHistory::Locations::fromEnvironment()
{
    Locations l;
    l.home = QDir::homePath();
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    l.configHome = config.isEmpty() ? l.home + QStringLiteral("/.config") : QString::fromLocal8Bit(config);
    return l;
}

BrowserHistory::BrowserHistory(const Locations& where)
{
    // chromium is tried before google-chrome, and either file marks a profile. Firefox is looked
    // for only when neither folder has one; with no profile at all, kind_ stays None.
    for (const char* name : {"chromium", "google-chrome"}) {
        const QString dir = where.configHome + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("/Default");
        if (QFileInfo::exists(dir + QStringLiteral("/Preferences")) || QFileInfo::exists(dir + QStringLiteral("/History"))) {
            kind_ = Kind::Chromium;
            profileDir_ = dir;
            return;
        }
    }
    const QString firefox = FirefoxProfile(where.home);
    if (!firefox.isEmpty()) {
        kind_ = Kind::Firefox;
        profileDir_ = firefox;
    }
}

std::optional<QString> BrowserHistory::StartPage() const
{
    switch (kind_) {
    case Kind::Chromium: return ChromiumStartPage(profileDir_);
    case Kind::Firefox: return FirefoxStartPage(profileDir_);
    case Kind::None: break;
    }
    return std::nullopt;
}

QStringList BrowserHistory::TypedAddresses(int limit) const
{
    switch (kind_) {
    case Kind::Chromium:
        // Only addresses typed at least once are listed, newest visit first, with id breaking
        // ties. LIMIT is bound as ?1, so 0 gives an empty list and a negative value sets no bound
        // in SQLite.
        return ReadDatabaseCopy(profileDir_ + QStringLiteral("/History"),
                                "SELECT url FROM urls WHERE typed_count > 0 "
                                "ORDER BY last_visit_time DESC, id DESC LIMIT ?1",
                                limit);
    case Kind::Firefox:
        return ReadDatabaseCopy(profileDir_ + QStringLiteral("/places.sqlite"),
                                "SELECT url FROM moz_places WHERE typed > 0 "
                                "ORDER BY last_visit_date DESC, id DESC LIMIT ?1",
                                limit);
    case Kind::None: break;
    }
    return {};
}

QStringList BrowserHistory::ReadDatabaseCopy(const QString& path, const char* query, int limit)
{
    if (!QFileInfo(path).isFile())
        return {};
    // The running browser holds a lock on its database: read a copy, with
    // the write-ahead log that may hold its latest entries.
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    const QString copy = dir.filePath(QStringLiteral("history.db"));
    if (!QFile::copy(path, copy))
        return {};
    // A failed log copy is ignored; the main file still reads, only without the log's entries.
    if (QFileInfo::exists(path + QStringLiteral("-wal")))
        QFile::copy(path + QStringLiteral("-wal"), copy + QStringLiteral("-wal"));
    // The copy is opened read-write below, so it is made owner-writable whatever permissions it
    // got.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);

    QStringList urls;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, query, -1, &stmt, nullptr) == SQLITE_OK) {
            sqlite3_bind_int(stmt, 1, limit);
            // A failed prepare or step ends the list with whatever was read so far.
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                const QString url = text ? QString::fromUtf8(text) : QString();
                // The list ends at the first empty address.
                if (url.isEmpty())
                    break;
                urls.append(url);
            }
        }
        sqlite3_finalize(stmt);
    }
    // This runs even after a failed open: sqlite3_close accepts null, and otherwise frees the
    // handle.
    sqlite3_close(db);
    return urls;
}

} // namespace verbolo
