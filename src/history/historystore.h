#pragma once
// The kept translations: every translation that ended, with its source text,
// result, languages, the engine or service that made it and its time, in an
// SQLite database ($XDG_DATA_HOME/verbolo/history.sqlite) read and written
// through Qt SQL. Each translation goes in with one transaction, which also
// drops the oldest entries beyond the size limit. A full-text index over
// source and result answers searches as one types; where SQLite lacks it the
// search reads the texts themselves.
//
// Faults never throw and never stop the caller: each command returns false
// and error() says what went wrong in words for the user. A file that is no
// database is set aside beside itself (nothing in it is deleted) and a new
// history begins; a file another program holds locked is waited for a
// quarter of a second, then the command fails.

#include <QDateTime>
#include <QList>
#include <QProcessEnvironment>
#include <QSqlError>
#include <QString>

namespace verbolo {

struct HistoryEntry {
    qint64 id = 0;             // given by the store
    QDateTime time;            // when the translation ended
    QString sourceLanguage;    // two-letter codes
    QString targetLanguage;
    QString engine;            // the service, or the engine, that translated
    QString sourceText;
    QString resultText;
};

class HistoryStore {
public:
    static constexpr int DefaultLimit = 10000;
    // What list() gives of each text: enough for a line of the list.
    static constexpr int PreviewLength = 300;

    HistoryStore();
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // Opens PATH, creating it and its folder if needed. False with error()
    // when the folder or the file cannot be made or read.
    bool open(const QString& path);
    bool isOpen() const;
    QString path() const { return path_; }
    // Where a damaged file was set aside by the last open(), which then
    // returned true with error() telling so; empty if none.
    QString setAsidePath() const { return setAside_; }

    // Entries beyond LIMIT (at least 1) go, oldest first, at the next record().
    void setLimit(int limit);
    int limit() const { return limit_; }

    // Keeps ENTRY (its id and, when null, its time are set here).
    bool record(HistoryEntry entry);
    // The newest first, at most MAXCOUNT, whose source or result holds every
    // word of SEARCH (all when SEARCH is blank). Texts are cut to
    // PreviewLength characters; entry() gives the whole.
    bool list(const QString& search, int maxCount, QList<HistoryEntry>* entries);
    bool entry(qint64 id, HistoryEntry* entry);
    bool remove(qint64 id);
    bool clear();
    bool hasFullTextIndex() const { return fullText_; }

    QString error() const { return error_; }

private:
    bool openFile();
    void closeFile();
    bool ensureOpen();   // opens path() again after a failed open
    QString reasonOf(const QSqlError& error) const;
    bool fail(const QString& what, const QString& reason);
    bool fail(const QString& what, const QSqlError& error);

    QString connection_;
    QString path_;
    QString setAside_;
    QString error_;
    int limit_ = DefaultLimit;
    bool fullText_ = false;
    QSqlError lastSqlError_;
};

// $XDG_DATA_HOME/verbolo/history.sqlite, else ~/.local/share/verbolo/history.sqlite.
QString HistoryFilePath(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

} // namespace verbolo
