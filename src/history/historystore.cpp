/*
 * Keeps translations in an SQLite file through Qt SQL, under a connection name of its own so that
 * several stores can live side by side. open() makes the folder and the tables. When the file
 * proves to be no database, or a damaged one, open() renames it aside and starts again. Every
 * command calls ensureOpen() first, so a store whose open failed tries again at its next use. Each
 * failure goes through fail(), which turns SQLite's result code into a sentence in error() and
 * returns false for the caller to pass on.
 */
#include "history/historystore.h"

#include "history/historysearch.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace verbolo {

namespace {

// Numbers each store's Qt connection name, verbolo-history-0, -1 and so on, so that two stores
// never share a connection.
QAtomicInt connectionCount;

// SQLite's primary result codes that the user's words depend on.
enum class SqliteCode { Busy = 5, Locked = 6, ReadOnly = 8, IoError = 10, Corrupt = 11, Full = 13,
                        CantOpen = 14, NotADatabase = 26 };

// Compares only the low byte of the driver's native code, which is the primary result: an extended
// code such as 261 (256 + 5) counts as Busy. A code that is not a number matches nothing.
bool is(const QSqlError& error, SqliteCode code)
{
    bool ok = false;
    const int native = error.nativeErrorCode().toInt(&ok);
    return ok && (native & 0xff) == int(code);
}

// Every statement runs at each open; IF NOT EXISTS leaves an existing file as it is.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS entries ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " time INTEGER NOT NULL,"
    " source_language TEXT NOT NULL,"
    " target_language TEXT NOT NULL,"
    " engine TEXT NOT NULL,"
    " source TEXT NOT NULL,"
    " result TEXT NOT NULL)",
};

// The full-text index follows the table through its triggers.
const char* const kFullTextSchema[] = {
    "CREATE VIRTUAL TABLE IF NOT EXISTS entries_text USING fts5("
    " source, result, content='entries', content_rowid='id', tokenize='trigram')",
    "CREATE TRIGGER IF NOT EXISTS entries_text_insert AFTER INSERT ON entries BEGIN"
    " INSERT INTO entries_text(rowid, source, result) VALUES (new.id, new.source, new.result); END",
    "CREATE TRIGGER IF NOT EXISTS entries_text_delete AFTER DELETE ON entries BEGIN"
    " INSERT INTO entries_text(entries_text, rowid, source, result)"
    " VALUES ('delete', old.id, old.source, old.result); END",
};

// Reads a row in the column order that both SELECTs in this file use: id, time in milliseconds
// since the epoch, the two languages, engine, source, result.
HistoryEntry entryFrom(const QSqlQuery& q)
{
    HistoryEntry e;
    e.id = q.value(0).toLongLong();
    e.time = QDateTime::fromMSecsSinceEpoch(q.value(1).toLongLong());
    e.sourceLanguage = q.value(2).toString();
    e.targetLanguage = q.value(3).toString();
    e.engine = q.value(4).toString();
    e.sourceText = q.value(5).toString();
    e.resultText = q.value(6).toString();
    return e;
}

} // namespace

HistoryStore::HistoryStore()
    : connection_(QStringLiteral("verbolo-history-%1").arg(connectionCount.fetchAndAddRelaxed(1)))
{
}

HistoryStore::~HistoryStore()
{
    {
        // The handle is scoped so that it is gone before removeDatabase(), which Qt would
        // otherwise report as a connection still in use.
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(connection_))
        QSqlDatabase::removeDatabase(connection_);
}

bool HistoryStore::isOpen() const
{
    return QSqlDatabase::contains(connection_) && QSqlDatabase::database(connection_, false).isOpen();
}

// Returns false so that a command can end with return fail(...); the message reads as WHAT:
// REASON.
bool HistoryStore::fail(const QString& what, const QString& reason)
{
    error_ = what + QStringLiteral(": ") + reason + QLatin1Char('.');
    return false;
}

// The cause is named in the user's words, checked in this order; any other code falls back to the
// path and the driver's own text.
QString HistoryStore::reasonOf(const QSqlError& error) const
{
    if (is(error, SqliteCode::Busy) || is(error, SqliteCode::Locked))
        return QStringLiteral("the file %1 is locked by another program").arg(path_);
    if (is(error, SqliteCode::ReadOnly))
        return QStringLiteral("the file %1 cannot be written").arg(path_);
    if (is(error, SqliteCode::NotADatabase) || is(error, SqliteCode::Corrupt))
        return QStringLiteral("the file %1 is damaged").arg(path_);
    if (is(error, SqliteCode::Full))
        return QStringLiteral("the disk that holds %1 is full").arg(path_);
    if (is(error, SqliteCode::CantOpen) || is(error, SqliteCode::IoError))
        return QStringLiteral("the file %1 cannot be read or written").arg(path_);
    return QStringLiteral("%1 (%2)").arg(path_, error.text());
}

// Keeps the SQL error so that open() can tell a damaged file from other failures.
bool HistoryStore::fail(const QString& what, const QSqlError& error)
{
    lastSqlError_ = error;
    return fail(what, reasonOf(error));
}

bool HistoryStore::openFile()
{
    const QString cannotOpen = QStringLiteral("The history cannot be opened");
    {
        // Reuses the connection that an earlier open made, so a reopen does not add a second one
        // under the same name.
        QSqlDatabase db = QSqlDatabase::contains(connection_)
                              ? QSqlDatabase::database(connection_, false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        // An invalid handle means Qt has no QSQLITE driver to load.
        if (!db.isValid())
            return fail(cannotOpen, QStringLiteral("Qt's SQLite driver (libqt6sql6-sqlite) is not installed"));
        // Closing first lets a reopen point the connection at a new path.
        db.close();
        db.setDatabaseName(path_);
        // A file locked by another program is retried for 250 ms before the open or the statement
        // fails with Busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=250"));
        if (!db.open())
            return fail(cannotOpen, db.lastError());
    }
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    for (const char* statement : kSchema) {
        if (!q.exec(QString::fromLatin1(statement)))
            return fail(cannotOpen, q.lastError());
    }
    // The full-text index where this SQLite has it.
    fullText_ = true;
    for (const char* statement : kFullTextSchema) {
        // A failure here is fatal unless SQLite lacks the FTS5 module. In that case the store runs
        // without the index, and list() uses LIKE for every word.
        if (!q.exec(QString::fromLatin1(statement))) {
            if (!q.lastError().text().contains(QLatin1String("no such module")))
                return fail(cannotOpen, q.lastError());
            fullText_ = false;
            break;
        }
    }
    return true;
}

void HistoryStore::closeFile()
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (db.isValid())
        db.close();
}

bool HistoryStore::open(const QString& path)
{
    // The path, the set-aside name and both errors are reset first, so everything this call leaves
    // describes this open alone.
    path_ = path;
    setAside_.clear();
    error_.clear();
    lastSqlError_ = QSqlError();
    const QString folder = QFileInfo(path).absolutePath();
    // An in-memory database has no folder to make.
    if (path != QLatin1String(":memory:") && !QDir().mkpath(folder))
        return fail(QStringLiteral("The history cannot be opened"),
                    QStringLiteral("the folder %1 cannot be made").arg(folder));
    if (openFile())
        return true;
    // Only a file that is no database, or is corrupt, is set aside. A locked, read-only or
    // unreadable file leaves the connection closed and the file untouched.
    if (!is(lastSqlError_, SqliteCode::NotADatabase) && !is(lastSqlError_, SqliteCode::Corrupt)) {
        closeFile();
        return false;
    }
    // A file that is no database, or a damaged one, is set aside and a new
    // history begins; the old file stays for whoever wants it back.
    closeFile();
    // The suffix is the date and time to the second, so an earlier damaged copy is not
    // overwritten.
    const QString aside = path + QStringLiteral(".damaged-")
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (!QFile::rename(path, aside))
        return fail(QStringLiteral("The history cannot be opened"),
                    QStringLiteral("the file %1 is damaged and cannot be set aside").arg(path));
    // The new history is made at the old path, which the rename has freed.
    if (!openFile()) {
        closeFile();
        return false;
    }
    setAside_ = aside;
    // A successful open still leaves a message in error(), so the caller can tell the user.
    error_ = QStringLiteral("The history file %1 was damaged. It has been kept as %2, and a new history begins.")
                 .arg(path, aside);
    return true;
}

bool HistoryStore::ensureOpen()
{
    // After a failed open isOpen() is false, so the next command runs open(path_) again, which may
    // also set a damaged file aside.
    if (isOpen())
        return true;
    if (path_.isEmpty())
        return fail(QStringLiteral("The history is not open"), QStringLiteral("no file was given"));
    return open(path_);
}

bool HistoryStore::record(HistoryEntry entry)
{
    const QString what = QStringLiteral("The translation could not be kept in the history");
    if (!ensureOpen())
        return false;
    // A null time stands for now.
    if (entry.time.isNull())
        entry.time = QDateTime::currentDateTime();
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    // The insert and the trim share one transaction: a failure in either rolls back both, and
    // after a committed record() at most limit_ entries remain.
    if (!db.transaction())
        return fail(what, db.lastError());
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO entries (time, source_language, target_language, engine, source, result)"
                             " VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(entry.time.toMSecsSinceEpoch());
    q.addBindValue(entry.sourceLanguage);
    q.addBindValue(entry.targetLanguage);
    q.addBindValue(entry.engine);
    q.addBindValue(entry.sourceText);
    q.addBindValue(entry.resultText);
    QSqlError err;
    if (!q.exec()) {
        err = q.lastError();
    } else {
        // The oldest beyond the limit go in the same transaction.
        QSqlQuery bound(db);
        // Finds the id of the (limit+1)-th newest entry and deletes it and every older one. With
        // limit 3 and ids 1 to 5, the newest-first order is 5,4,3,2,1, OFFSET 3 gives 2, and ids 1
        // and 2 go. With limit or fewer entries the subquery is NULL and nothing is deleted.
        bound.prepare(QStringLiteral("DELETE FROM entries WHERE id <= "
                                     "(SELECT id FROM entries ORDER BY id DESC LIMIT 1 OFFSET ?)"));
        bound.addBindValue(limit_);
        if (!bound.exec())
            err = bound.lastError();
    }
    if (err.isValid()) {
        db.rollback();
        return fail(what, err);
    }
    // A failed commit is rolled back explicitly so that the connection does not stay inside the
    // transaction.
    if (!db.commit()) {
        err = db.lastError();
        db.rollback();
        return fail(what, err);
    }
    // Clears any earlier message, such as the notice about a set-aside file.
    error_.clear();
    return true;
}

bool HistoryStore::list(const QString& search, int maxCount, QList<HistoryEntry>* entries)
{
    // Emptied first, so that a failure leaves the caller with an empty list.
    entries->clear();
    const QString what = QStringLiteral("The history cannot be read");
    if (!ensureOpen())
        return false;
    // Without the index, every word becomes a LIKE condition.
    const HistoryQuery query = BuildHistoryQuery(search, fullText_);
    // WHERE 1 lets each condition below begin with AND. substr cuts both texts to PreviewLength
    // characters in the database itself.
    QString sql = QStringLiteral("SELECT id, time, source_language, target_language, engine,"
                                 " substr(source, 1, %1), substr(result, 1, %1) FROM entries WHERE 1")
                      .arg(PreviewLength);
    if (!query.match.isEmpty())
        sql += QStringLiteral(" AND id IN (SELECT rowid FROM entries_text WHERE entries_text MATCH ?)");
    for (qsizetype i = 0; i < query.likeWords.size(); ++i)
        sql += QStringLiteral(" AND (source LIKE ? ESCAPE '\\' OR result LIKE ? ESCAPE '\\')");
    sql += QStringLiteral(" ORDER BY id DESC LIMIT ?");
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    // Forward-only because the rows are read once, in order.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return fail(what, q.lastError());
    // Values are bound in the order of the placeholders: the match, then each pattern twice, then
    // the count.
    if (!query.match.isEmpty())
        q.addBindValue(query.match);
    for (const QString& like : query.likeWords) {
        q.addBindValue(like);
        q.addBindValue(like);
    }
    q.addBindValue(maxCount);
    if (!q.exec())
        return fail(what, q.lastError());
    while (q.next())
        entries->append(entryFrom(q));
    return true;
}

bool HistoryStore::entry(qint64 id, HistoryEntry* entry)
{
    const QString what = QStringLiteral("The history cannot be read");
    if (!ensureOpen())
        return false;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("SELECT id, time, source_language, target_language, engine, source, result"
                             " FROM entries WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec())
        return fail(what, q.lastError());
    // An id that finds no row, such as an entry removed or trimmed since list(), is reported as a
    // failure.
    if (!q.next())
        return fail(what, QStringLiteral("the entry is no longer there"));
    *entry = entryFrom(q);
    return true;
}

bool HistoryStore::remove(qint64 id)
{
    if (!ensureOpen())
        return false;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    // The delete trigger also takes the entry out of the full-text index.
    q.prepare(QStringLiteral("DELETE FROM entries WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec())
        return fail(QStringLiteral("The entry could not be deleted from the history"), q.lastError());
    return true;
}

bool HistoryStore::clear()
{
    if (!ensureOpen())
        return false;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    // The delete trigger fires for each row, so the index is emptied along with the table.
    if (!q.exec(QStringLiteral("DELETE FROM entries")))
        return fail(QStringLiteral("The history could not be cleared"), q.lastError());
    return true;
}

// A limit of 0 or -5 becomes 1, so record() always keeps at least the entry just added.
void HistoryStore::setLimit(int limit) { limit_ = qMax(1, limit); }

QString HistoryFilePath(const QProcessEnvironment& env)
{
    QString dir = env.value(QStringLiteral("XDG_DATA_HOME"));
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask. An unset HOME
    // falls back to Qt's home folder.
    if (dir.isEmpty() || !QDir::isAbsolutePath(dir)) {
        QString home = env.value(QStringLiteral("HOME"));
        if (home.isEmpty())
            home = QDir::homePath();
        dir = home + QStringLiteral("/.local/share");
    }
    // cleanPath folds a trailing slash in the folder, so /data/ gives
    // /data/verbolo/history.sqlite.
    return QDir::cleanPath(dir + QStringLiteral("/verbolo/history.sqlite"));
}

} // namespace verbolo
