// The kept translations, against databases in a temporary folder: what is
// kept comes back whole and newest first, the search finds words inside
// words and in every script, the size limit drops the oldest, and a damaged
// or locked file gives words for the user without losing anything.

#include "history/historysearch.h"
#include "history/historystore.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace verbolo;

namespace {

// Fills every field but id and time, so id and time stay at HistoryEntry's defaults unless a test
// sets them; languages default to fr to en.
HistoryEntry makeEntry(const QString& source, const QString& result, const QString& from = QStringLiteral("fr"),
                       const QString& to = QStringLiteral("en"))
{
    HistoryEntry e;
    e.sourceLanguage = from;
    e.targetLanguage = to;
    e.engine = QStringLiteral("Server 1 (127.0.0.1:8711)");
    e.sourceText = source;
    e.resultText = result;
    return e;
}

// Keeps only the source texts, in list order, so one comparison checks both which rows came back
// and their order.
QStringList sourcesOf(const QList<HistoryEntry>& entries)
{
    QStringList list;
    for (const HistoryEntry& e : entries)
        list << e.sourceText;
    return list;
}

} // namespace

class TestHistoryStore : public QObject {
    Q_OBJECT
private slots:
    // Writes through one store, then reads through a fresh one on the same file, so what is
    // checked has gone through the disk. The path names two folders that do not exist yet, and
    // open is expected to make them.
    void keepsEveryFieldNewestFirstAcrossReopening()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("deep/er/history.sqlite"));
        const QDateTime when = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
        // 13 characters repeated 1000 times gives 13000, far over PreviewLength, so the list must
        // shorten it while entry returns it whole.
        const QString longSource = QStringLiteral("Le bac part. ").repeated(1000);
        {
            HistoryStore store;
            QVERIFY2(store.open(path), qPrintable(store.error()));
            // The tests below that search by words of three or more characters expect the index to
            // be there.
            QVERIFY(store.hasFullTextIndex());
            HistoryEntry first = makeEntry(longSource, QStringLiteral("The ferry leaves."));
            first.time = when;
            QVERIFY(store.record(first));
            // Recorded after the long text and expected at index 0 of the list, with its own
            // target language kept.
            QVERIFY(store.record(makeEntry(QStringLiteral("Bonjour"), QStringLiteral("Hallo"), "fr", "de")));
        }
        HistoryStore store;
        QVERIFY(store.open(path));
        QList<HistoryEntry> entries;
        QVERIFY(store.list(QString(), 100, &entries));
        QCOMPARE(sourcesOf(entries).size(), 2);
        QCOMPARE(entries[0].sourceText, QStringLiteral("Bonjour"));
        QCOMPARE(entries[0].targetLanguage, QStringLiteral("de"));
        // The list holds the start of a long text; the entry the whole.
        QCOMPARE(entries[1].sourceText.size(), HistoryStore::PreviewLength);
        HistoryEntry whole;
        // The id from the shortened list row fetches the full row.
        QVERIFY(store.entry(entries[1].id, &whole));
        QCOMPARE(whole.sourceText, longSource);
        QCOMPARE(whole.resultText, QStringLiteral("The ferry leaves."));
        QCOMPARE(whole.sourceLanguage, QStringLiteral("fr"));
        QCOMPARE(whole.engine, QStringLiteral("Server 1 (127.0.0.1:8711)"));
        // The set time must come back equal after reopening, not replaced by the time of
        // recording.
        QCOMPARE(whole.time, when);
    }

    // The four rows are recorded in the order below, so the blank search lists them in reverse.
    // Every word must be found, each in the source or the result of the same row: "chat" and
    // "runs" each occur, but never in one row, so nothing is found. "at do" has two-letter words,
    // which go to LIKE as "le" does in withoutTheIndexEveryWordIsLiked; only the cat row has both.
    // "Tokyo weather" holds "at" but not "do".
    void searchesSourceAndResult_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("blank: all, newest first") << QStringLiteral("  ")
                                                  << QStringList{"东京的天气", "50% off_now", "Le chat dort", "Le chien court"};
        QTest::newRow("inside a word, any case") << QStringLiteral("HIE") << QStringList{"Le chien court"};
        QTest::newRow("in the result") << QStringLiteral("sleeps") << QStringList{"Le chat dort"};
        QTest::newRow("every word, source or result") << QStringLiteral("chat sleeps") << QStringList{"Le chat dort"};
        QTest::newRow("a word that is nowhere") << QStringLiteral("chat runs") << QStringList{};
        QTest::newRow("short words") << QStringLiteral("at do") << QStringList{"Le chat dort"};
        QTest::newRow("Chinese, no blanks") << QStringLiteral("京的天") << QStringList{"东京的天气"};
        QTest::newRow("two Chinese characters") << QStringLiteral("天气") << QStringList{"东京的天气"};
        QTest::newRow("LIKE's own signs are plain") << QStringLiteral("0%") << QStringList{"50% off_now"};
        QTest::newRow("underscore is plain") << QStringLiteral("f_n") << QStringList{"50% off_now"};
        // FTS syntax typed by the user must be taken as text: no row holds it, and list must still
        // succeed rather than fail on a syntax error.
        QTest::newRow("quotes and operators") << QStringLiteral("\"NEAR(x\" OR *") << QStringList{};
    }
    // Each row gets a new database with the same four entries; the store's error is printed when
    // list fails.
    void searchesSourceAndResult()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, found);
        QTemporaryDir dir;
        HistoryStore store;
        QVERIFY(store.open(dir.filePath(QStringLiteral("h.sqlite"))));
        QVERIFY(store.record(makeEntry(QStringLiteral("Le chien court"), QStringLiteral("The dog runs"))));
        QVERIFY(store.record(makeEntry(QStringLiteral("Le chat dort"), QStringLiteral("The cat sleeps"))));
        QVERIFY(store.record(makeEntry(QStringLiteral("50% off_now"), QStringLiteral("50 % de remise"))));
        QVERIFY(store.record(makeEntry(QStringLiteral("东京的天气"), QStringLiteral("Tokyo weather"), "zh")));
        QList<HistoryEntry> entries;
        QVERIFY2(store.list(search, 100, &entries), qPrintable(store.error()));
        QCOMPARE(sourcesOf(entries), found);
    }

    // With no index, match stays empty and every word becomes a LIKE pattern wrapped in %, with %
    // escaped by a backslash: 50% becomes %50\%%. With the index, each word is quoted with its own
    // quotes doubled, so "x" with its quotes becomes """x""". Words are joined by AND, while the
    // two-letter "le" still goes to LIKE.
    void withoutTheIndexEveryWordIsLiked()
    {
        const HistoryQuery q = BuildHistoryQuery(QStringLiteral("chien 50%"), false);
        QVERIFY(q.match.isEmpty());
        QCOMPARE(q.likeWords, (QStringList{"%chien%", "%50\\%%"}));
        const HistoryQuery withIndex = BuildHistoryQuery(QStringLiteral("chien \"x\" le"), true);
        QCOMPARE(withIndex.match, QStringLiteral("\"chien\" AND \"\"\"x\"\"\""));
        QCOMPARE(withIndex.likeWords, QStringList{"%le%"});
    }

    // The limit is set before recording, so each record past three drops the oldest: after five
    // records, 1 and 2 are gone.
    void dropsTheOldestBeyondTheLimit()
    {
        QTemporaryDir dir;
        HistoryStore store;
        QVERIFY(store.open(dir.filePath(QStringLiteral("h.sqlite"))));
        store.setLimit(3);
        for (int i = 1; i <= 5; ++i)
            QVERIFY(store.record(makeEntry(QStringLiteral("text %1").arg(i), QStringLiteral("result %1").arg(i))));
        QList<HistoryEntry> entries;
        QVERIFY(store.list(QString(), 100, &entries));
        QCOMPARE(sourcesOf(entries), (QStringList{"text 5", "text 4", "text 3"}));
        // The dropped ones are gone from the index too.
        QVERIFY(store.list(QStringLiteral("text 1"), 100, &entries));
        // "text" is in all three kept rows but none of them holds "1", so only a leftover of entry
        // 1 could have matched.
        QVERIFY(entries.isEmpty());
    }

    // entries[0] is the newest, "deux chiens". "chien" also matches inside "chiens", so finding
    // only "un chien" shows the removal. After clear, recording must still work and the new entry
    // must be found through the search.
    void deletesOneOrAll()
    {
        QTemporaryDir dir;
        HistoryStore store;
        QVERIFY(store.open(dir.filePath(QStringLiteral("h.sqlite"))));
        QVERIFY(store.record(makeEntry(QStringLiteral("un chien"), QStringLiteral("a dog"))));
        QVERIFY(store.record(makeEntry(QStringLiteral("deux chiens"), QStringLiteral("two dogs"))));
        QList<HistoryEntry> entries;
        QVERIFY(store.list(QString(), 10, &entries));
        QVERIFY(store.remove(entries[0].id));
        QVERIFY(store.list(QStringLiteral("chien"), 10, &entries));
        QCOMPARE(sourcesOf(entries), QStringList{"un chien"});
        QVERIFY(store.clear());
        QVERIFY(store.list(QStringLiteral("chien"), 10, &entries));
        QVERIFY(entries.isEmpty());
        QVERIFY(store.record(makeEntry(QStringLiteral("trois chiens"), QStringLiteral("three dogs"))));
        QVERIFY(store.list(QStringLiteral("chien"), 10, &entries));
        QCOMPARE(sourcesOf(entries), QStringList{"trois chiens"});
    }

    // A file that is no database is kept aside as it was, and a new history
    // begins at once.
    void setsADamagedFileAside()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.sqlite"));
        // Plain text of 43 characters repeated 200 times, with no database header. open must still
        // succeed.
        const QByteArray junk = QByteArray("This is not a database at all, only text. ").repeated(200);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(junk);
        }
        HistoryStore store;
        QVERIFY2(store.open(path), qPrintable(store.error()));
        // open returns true, yet error carries a message for the user naming where the old file
        // now lies.
        QVERIFY(!store.setAsidePath().isEmpty());
        QVERIFY2(store.error().contains(QLatin1String("was damaged")), qPrintable(store.error()));
        QVERIFY(store.error().contains(store.setAsidePath()));
        QFile aside(store.setAsidePath());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        // Byte for byte: the file was moved aside unchanged.
        QCOMPARE(aside.readAll(), junk);
        QVERIFY(store.record(makeEntry(QStringLiteral("encore"), QStringLiteral("again"))));
        QList<HistoryEntry> entries;
        QVERIFY(store.list(QString(), 10, &entries));
        // The new history holds only the entry recorded after opening.
        QCOMPARE(entries.size(), 1);
    }

    // Another program holding the file: the record fails soon, in words,
    // and the next one after the lock is gone succeeds.
    void aLockedFileFailsSoonAndRecovers()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.sqlite"));
        HistoryStore store;
        QVERIFY(store.open(path));
        {
            // A second connection under its own name, so it does not clash with the store's. BEGIN
            // EXCLUSIVE keeps even readers out until ROLLBACK.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(path);
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QElapsedTimer timer;
            timer.start();
            QVERIFY(!store.record(makeEntry(QStringLiteral("bloqué"), QStringLiteral("blocked"))));
            // The wait for the lock is bounded: the record must give up well within five seconds.
            QVERIFY(timer.elapsed() < 5000);
            QVERIFY2(store.error().contains(QLatin1String("locked by another program")), qPrintable(store.error()));
            QVERIFY(store.error().contains(path));
            QList<HistoryEntry> entries;
            // Reading fails too while the exclusive lock is held.
            QVERIFY(!store.list(QString(), 10, &entries));
            QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
            other.close();
        }
        // Removed only after the connection and its query have left scope; Qt warns if a
        // connection is removed while still in use.
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        // The same store succeeds once the lock is gone, with no reopening, and the failed
        // "bloqué" is not in the list.
        QVERIFY2(store.record(makeEntry(QStringLiteral("libre"), QStringLiteral("free"))), qPrintable(store.error()));
        QList<HistoryEntry> entries;
        QVERIFY(store.list(QString(), 10, &entries));
        QCOMPARE(sourcesOf(entries), QStringList{"libre"});
    }

    // A store whose file was locked at opening opens at its next command.
    void opensLaterWhenLockedAtFirst()
    {
        // The first store creates the database and closes it, so the lock below is taken on an
        // existing file.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.sqlite"));
        {
            HistoryStore first;
            QVERIFY(first.open(path));
        }
        HistoryStore store;
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(path);
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            // Opening fails while the lock is held. open is not called again afterwards, so record
            // must open the store itself.
            QVERIFY(!store.open(path));
            QVERIFY2(store.error().contains(QLatin1String("locked by another program")), qPrintable(store.error()));
            QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        QVERIFY2(store.record(makeEntry(QStringLiteral("plus tard"), QStringLiteral("later"))), qPrintable(store.error()));
    }
};

QTEST_GUILESS_MAIN(TestHistoryStore)
#include "tst_historystore.moc"
