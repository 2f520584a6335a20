/*
 * Writes small Chromium and Firefox profiles into a test folder and fills their history databases
 * with the given places. Both writers make the folders, write the preference files, delete any old
 * history file and then call WriteDatabase. WriteDatabase creates the one table that browser keeps
 * visited addresses in and inserts each place through InsertPlace. AddPlace reopens an existing
 * database and inserts one more row with the same statement.
 */
#include "profilefixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <sqlite3.h>

namespace verbolo::fixtures {

namespace {

// Runs the statement text, given as UTF-8, with no row callback.
void Exec(sqlite3* db, const QString& sql)
{
    sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
}

void InsertPlace(sqlite3* db, bool chromium, const TypedPlace& p)
{
    // Chromium keeps typed_count and last_visit_time in urls, Firefox keeps typed and
    // last_visit_date in moz_places; both take the same three parameters, so one bind sequence
    // serves either.
    const char* sql = chromium ? "INSERT INTO urls (url, typed_count, last_visit_time) VALUES (?1, ?2, ?3)"
                               : "INSERT INTO moz_places (url, typed, last_visit_date) VALUES (?1, ?2, ?3)";
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    const QByteArray url = p.url.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy of the text rather than point into url.
    sqlite3_bind_text(stmt, 1, url.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt, 2, p.typed);
    // lastVisit is stored as given; only its order matters, so 400 counts as more recent than 200.
    sqlite3_bind_int64(stmt, 3, p.lastVisit);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
}

void WriteDatabase(const QString& path, bool chromium, const QList<TypedPlace>& places)
{
    sqlite3* db = nullptr;
    // sqlite3_open creates a missing file, which is why the writers remove any old file before
    // this call.
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    // Besides the columns that InsertPlace fills, only id, title and one defaulted column are
    // declared.
    Exec(db, chromium ? "CREATE TABLE urls (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, "
                        "visit_count INTEGER DEFAULT 0, typed_count INTEGER DEFAULT 0, last_visit_time INTEGER)"
                      : "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, "
                        "typed INTEGER DEFAULT 0, hidden INTEGER DEFAULT 0, last_visit_date INTEGER)");
    for (const TypedPlace& p : places)
        InsertPlace(db, chromium, p);
    sqlite3_close(db);
}

} // namespace

QString WriteChromiumProfile(const QString& configHome, const QString& homepage,
                             const QList<TypedPlace>& places, bool newTabPage)
{
    const QString dir = configHome + "/chromium/Default";
    QDir().mkpath(dir);
    QJsonObject prefs;
    // A null homepage leaves the key out, while an empty but non-null one still writes the key
    // with an empty value.
    if (!homepage.isNull())
        prefs["homepage"] = homepage;
    prefs["homepage_is_newtabpage"] = newTabPage;
    QFile f(dir + "/Preferences");
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(QJsonDocument(prefs).toJson());
    f.close();
    // Without this removal, rewriting a profile in the same test would run CREATE TABLE against an
    // existing table.
    QFile::remove(dir + "/History");
    WriteDatabase(dir + "/History", true, places);
    return dir;
}

QString WriteFirefoxProfile(const QString& home, const QString& prefsLine, const QList<TypedPlace>& places)
{
    const QString root = home + "/.mozilla/firefox";
    // The default profile is listed second and zz.other first, so a reader that takes the first
    // entry gets the wrong folder.
    const QString dir = root + "/ab12cd.default-release";
    QDir().mkpath(dir);
    QDir().mkpath(root + "/zz.other");
    QFile ini(root + "/profiles.ini");
    ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The Install section names ab12cd.default-release as Default, apart from the order of the
    // Profile sections.
    ini.write("[Profile1]\nName=other\nIsRelative=1\nPath=zz.other\n\n"
              "[Profile0]\nName=default-release\nIsRelative=1\nPath=ab12cd.default-release\n\n"
              "[Install4F96D1932A9F858E]\nDefault=ab12cd.default-release\nLocked=1\n\n"
              "[General]\nStartWithLastProfile=1\nVersion=2\n");
    ini.close();
    QFile prefs(dir + "/prefs.js");
    prefs.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The test's own line goes after this fixed line; an empty PREFSLINE adds only a blank line.
    prefs.write("// Mozilla User Preferences\n\nuser_pref(\"browser.startup.page\", 1);\n");
    prefs.write(prefsLine.toUtf8() + "\n");
    prefs.close();
    QFile::remove(dir + "/places.sqlite");
    WriteDatabase(dir + "/places.sqlite", false, places);
    return dir;
}

// Unlike the writers, this neither removes the file nor creates a table, so database must already
// hold one written by WriteDatabase.
void AddPlace(const QString& database, bool chromium, const TypedPlace& place)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(database).constData(), &db);
    InsertPlace(db, chromium, place);
    sqlite3_close(db);
}

} // namespace verbolo::fixtures
