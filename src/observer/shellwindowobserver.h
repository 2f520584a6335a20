#pragma once
// TShellWindowObserver keeps an up-to-date list of the browser windows open on
// the desktop. Every 75 ms, while Active, it takes a snapshot of the shell's
// window list and runs one pass over it: new windows are added and numbered
// after the largest number so far, windows that moved to another address or
// whose page changed its title are reported again, and windows that have gone
// are pruned, after which the entries are numbered 1 to n in the order in
// which they were found. A title that only stands in for one (empty, or the
// address) never replaces a real one. While the list fails to give a
// snapshot, the timer backs off.

#include "observer/shellwindowlist.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <memory>

namespace verbolo::observer {

enum class TShellMessage { smClose, smMaximize, smMinimize, smRestore };

// One tracked window. Entries are shared: a host may keep one after the
// observer has dropped it from Windows.
struct TShellWindow {
    qint32 Number = 0;
    quint32 Handle = 0;
    QString URL;      // the address, every "%20" read as a space
    QString Title;
    TShellBrowserRef Browser;  // taken when the entry was made, never replaced
};

using TShellWindowRef = std::shared_ptr<TShellWindow>;

class TShellWindowObserver : public QObject {
    Q_OBJECT
public:
    static constexpr int TimerInterval = 75;
    // After a failed snapshot the interval doubles up to this, and goes back
    // to TimerInterval with the next good one.
    static constexpr int MaxInterval = 2400;

    // LIST is the shell's window list; it must outlive the observer.
    explicit TShellWindowObserver(TShellWindowList* list, QObject* owner = nullptr);
    ~TShellWindowObserver() override;

    bool LoggingDirs() const { return loggingDirs_; }
    void setLoggingDirs(bool on) { loggingDirs_ = on; }
    QChar Delimiter() const { return delimiter_; }
    void setDelimiter(QChar d) { delimiter_ = d; }
    bool Active() const { return active_; }
    void setActive(bool on) { active_ = on; }
    TShellMessage SendAMessage() const { return sendAMessage_; }
    void setSendAMessage(TShellMessage m);
    quint16 SysCommand() const { return sysCommand_; }

    const QList<TShellWindowRef>& Windows() const { return windows_; }
    const QStringList& Log() const { return log_; }
    TShellWindowList* ShellWindows() const { return list_; }
    QTimer* Timer() { return &timer_; }

    // One pass over the list's current snapshot. The timer runs it after each
    // fresh snapshot; tests call it directly.
    void ScanWindows();

    // Whether an address is a web location: it holds "http", "ftp" or "gopher".
    static bool IsWebLocation(const QString& address);
    // The address as the entries keep it: every "%20" becomes a space.
    static QString SpacedAddress(QString address);
    // Whether TITLE is no page title yet: empty, or the window's ADDRESS
    // standing in for it (a browser lists a page that is still loading so).
    static bool IsPlaceholderTitle(const QString& title, const QString& address);
    // The report line of ENTRY at TIME, fields joined by DELIMITER.
    static QString ReportLine(const TShellWindow& entry, QChar delimiter, const QDateTime& time);

signals:
    void OnAddedEntry(TShellWindowObserver* sender, const TShellWindowRef& entry, const QString& line);
    void OnChangedNumber(TShellWindowObserver* sender, int count);

private:
    void Tick();
    void SnapshotArrived(bool changed);
    void SnapshotMissed();
    void ExamineWindow(const TShellBrowserRef& browser);
    void AddWindow(const QString& address, const QString& title, quint32 handle,
                   const TShellBrowserRef& browser);
    void ReportWindow(const TShellWindowRef& entry);
    void PruneWindows();
    bool WindowPresent(quint32 handle) const;

    QPointer<TShellWindowList> list_;
    QTimer timer_;
    QList<TShellWindowRef> windows_;
    QStringList log_;
    bool loggingDirs_ = false;
    QChar delimiter_ = QLatin1Char(',');
    bool active_ = false;
    TShellMessage sendAMessage_ = TShellMessage::smClose;
    quint16 sysCommand_ = SC_CLOSE;

    // A pass over a snapshot equal to the one before it finds nothing new;
    // such passes are left out while the filter is the same as then.
    bool scannedOnce_ = false;
    bool lastLoggingDirs_ = false;
    // "Unchanged" is said against the list's previous snapshot: a change that
    // arrived while no pass could run is still owed to the next one.
    bool changeOwed_ = false;
    // A host that opens a dialog from an event lets ticks through; no pass
    // starts inside another.
    bool scanning_ = false;
};

} // namespace verbolo::observer
