// The desktop browser's start page and typed addresses, from fixture
// Chromium and Firefox profiles.
#include "profilefixtures.h"
#include "web/browserhistory.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using namespace verbolo;
using namespace verbolo::fixtures;

// Each slot writes its profiles into a temporary folder of its own and reads them through a new
// BrowserHistory, so no slot sees another's files.
class TstBrowserHistory : public QObject {
    Q_OBJECT
private slots:
    void noProfile();
    void chromium();
    void chromiumLockedDatabase();
    void chromiumNewTabPage();
    void chromiumBeforeFirefox();
    void firefox();
    void firefoxStartPages_data();
    void firefoxStartPages();
    void corruptDatabase();

private:
    // config is the Chromium side and home the Firefox side, the same paths the tests give the
    // fixture writers.
    static BrowserHistory::Locations At(const QTemporaryDir& dir)
    {
        return {dir.filePath("config"), dir.filePath("home")};
    }
    // Three of the four places are typed, and expected_ lists them newest first by lastVisit: 400,
    // 200, 100. The place with typed 0 is left out, though at 500 it is the newest.
    const QList<TypedPlace> places_ = {
        {"http://old.example/", 1, 100},
        {"http://clicked.example/", 0, 500},  // visited by a link, never typed
        {"http://newest.example/", 3, 400},
        {"http://middle.example/", 2, 200},
    };
    const QStringList expected_ = {"http://newest.example/", "http://middle.example/", "http://old.example/"};
};

void TstBrowserHistory::noProfile()
{
    QTemporaryDir dir;
    const BrowserHistory h(At(dir));
    QCOMPARE(h.kind(), BrowserHistory::Kind::None);
    QVERIFY(!h.StartPage().has_value());
    QVERIFY(h.TypedAddresses().isEmpty());
}

void TstBrowserHistory::chromium()
{
    QTemporaryDir dir;
    WriteChromiumProfile(dir.filePath("config"), "http://start.example/", places_);
    const BrowserHistory h(At(dir));
    QCOMPARE(h.kind(), BrowserHistory::Kind::Chromium);
    QCOMPARE(h.StartPage().value_or("none"), QString("http://start.example/"));
    QCOMPARE(h.TypedAddresses(), expected_);
    // A limit of 2 keeps the first two entries of the same order.
    QCOMPARE(h.TypedAddresses(2), expected_.mid(0, 2));
}

void TstBrowserHistory::chromiumLockedDatabase()
{
    QTemporaryDir dir;
    const QString profile = WriteChromiumProfile(dir.filePath("config"), "x", places_);
    // A running browser holds its history locked; the file is read as a copy
    // and stays untouched.
    sqlite3* db = nullptr;
    // The exclusive lock keeps other connections out until ROLLBACK. The reader must still return
    // the places, and the file's bytes must be unchanged afterwards.
    QCOMPARE(sqlite3_open(QFile::encodeName(profile + "/History").constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    const QByteArray before = [&] { QFile f(profile + "/History"); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    QCOMPARE(BrowserHistory(At(dir)).TypedAddresses(), expected_);
    QFile f(profile + "/History");
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void TstBrowserHistory::chromiumNewTabPage()
{
    QTemporaryDir dir;
    WriteChromiumProfile(dir.filePath("config"), "http://start.example/", {}, true);
    const BrowserHistory h(At(dir));
    // With the new tab page chosen, the start page is present but empty, so value_or gives an
    // empty string and not none.
    QCOMPARE(h.StartPage().value_or("none"), QString());
    QVERIFY(h.TypedAddresses().isEmpty());
    // A profile without a home page key names none.
    WriteChromiumProfile(dir.filePath("config"), QString(), {});
    // Rewriting the profile with a null homepage drops the key, and StartPage is again present and
    // empty.
    QCOMPARE(BrowserHistory(At(dir)).StartPage().value_or("none"), QString());
}

void TstBrowserHistory::chromiumBeforeFirefox()
{
    QTemporaryDir dir;
    WriteFirefoxProfile(dir.filePath("home"), "user_pref(\"browser.startup.homepage\", \"http://fx.example/\");", places_);
    // Firefox is found while it is the only profile; once a Chromium profile exists as well,
    // Chromium wins.
    QCOMPARE(BrowserHistory(At(dir)).kind(), BrowserHistory::Kind::Firefox);
    WriteChromiumProfile(dir.filePath("config"), "http://chromium.example/", {});
    const BrowserHistory h(At(dir));
    QCOMPARE(h.kind(), BrowserHistory::Kind::Chromium);
    QCOMPARE(h.StartPage().value_or("none"), QString("http://chromium.example/"));
}

void TstBrowserHistory::firefox()
{
    QTemporaryDir dir;
    const QString profile = WriteFirefoxProfile(
        dir.filePath("home"), "user_pref(\"browser.startup.homepage\", \"http://fx.example/\");", places_);
    const BrowserHistory h(At(dir));
    QCOMPARE(h.kind(), BrowserHistory::Kind::Firefox);
    QCOMPARE(h.profileDir(), profile);  // the installation's default, not the first listed
    QCOMPARE(h.StartPage().value_or("none"), QString("http://fx.example/"));
    QCOMPARE(h.TypedAddresses(), expected_);
}

void TstBrowserHistory::firefoxStartPages_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("start");
    // An empty line leaves prefs.js with no homepage, and the start page is present but empty.
    QTest::newRow("none set") << "" << "";
    // When the pages are joined by |, only the first is the start page.
    QTest::newRow("several pages") << R"(user_pref("browser.startup.homepage", "http://a.example/|http://b.example/");)"
                                   << "http://a.example/";
    // The escaped quotes come back unescaped.
    QTest::newRow("escaped quote") << R"(user_pref("browser.startup.homepage", "http://a.example/?q=\"x\"");)"
                                   << "http://a.example/?q=\"x\"";
    QTest::newRow("about:blank") << R"(user_pref("browser.startup.homepage", "about:blank");)" << "about:blank";
}

void TstBrowserHistory::firefoxStartPages()
{
    QFETCH(QString, line);
    QFETCH(QString, start);
    QTemporaryDir dir;
    WriteFirefoxProfile(dir.filePath("home"), line, {});
    QCOMPARE(BrowserHistory(At(dir)).StartPage().value_or("none"), start);
}

void TstBrowserHistory::corruptDatabase()
{
    QTemporaryDir dir;
    const QString profile = WriteChromiumProfile(dir.filePath("config"), "http://start.example/", {});
    QFile f(profile + "/History");
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The history is no longer an SQLite file, so the typed addresses come back empty while the
    // start page is still read from Preferences.
    f.write("this is not a database");
    f.close();
    const BrowserHistory h(At(dir));
    QVERIFY(h.TypedAddresses().isEmpty());
    QCOMPARE(h.StartPage().value_or("none"), QString("http://start.example/"));
}

QTEST_GUILESS_MAIN(TstBrowserHistory)
#include "tst_browserhistory.moc"
