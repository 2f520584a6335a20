#include "observer/shellwindowobserver.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace verbolo::observer {

TShellWindowObserver::TShellWindowObserver(TShellWindowList* list, QObject* owner)
    : QObject(owner), list_(list)
{
    timer_.setInterval(TimerInterval);
    connect(&timer_, &QTimer::timeout, this, &TShellWindowObserver::Tick);
    if (list_) {
        connect(list_, &TShellWindowList::SnapshotReady, this, &TShellWindowObserver::SnapshotArrived);
        connect(list_, &TShellWindowList::SnapshotFailed, this, &TShellWindowObserver::SnapshotMissed);
    }
    timer_.start();
}

TShellWindowObserver::~TShellWindowObserver() = default;

void TShellWindowObserver::setSendAMessage(TShellMessage m)
{
    if (m == sendAMessage_)
        return;
    sendAMessage_ = m;
    switch (m) {
    case TShellMessage::smClose: sysCommand_ = SC_CLOSE; break;
    case TShellMessage::smMaximize: sysCommand_ = SC_MAXIMIZE; break;
    case TShellMessage::smMinimize: sysCommand_ = SC_MINIMIZE; break;
    case TShellMessage::smRestore: sysCommand_ = SC_RESTORE; break;
    }
}

void TShellWindowObserver::Tick()
{
    if (!active_ || !list_ || scanning_ || list_->SnapshotPending())
        return;
    list_->RequestSnapshot();
}

void TShellWindowObserver::SnapshotArrived(bool changed)
{
    if (timer_.interval() != TimerInterval)
        timer_.setInterval(TimerInterval);
    if (!active_ || scanning_) {
        changeOwed_ = changeOwed_ || changed;
        return;
    }
    if (!changed && !changeOwed_ && scannedOnce_ && lastLoggingDirs_ == loggingDirs_)
        return;
    ScanWindows();
}

void TShellWindowObserver::SnapshotMissed()
{
    // A list that refused or garbled its answer is asked less often until it
    // answers properly again.
    timer_.setInterval(std::min(timer_.interval() * 2, MaxInterval));
}

bool TShellWindowObserver::IsWebLocation(const QString& address)
{
    return address.contains(QLatin1String("http")) || address.contains(QLatin1String("ftp"))
        || address.contains(QLatin1String("gopher"));
}

QString TShellWindowObserver::SpacedAddress(QString address)
{
    // Left to right; a space put in is never read again.
    return address.replace(QLatin1String("%20"), QLatin1String(" "));
}

bool TShellWindowObserver::IsPlaceholderTitle(const QString& title, const QString& address)
{
    // Compared without scheme and closing slashes, "%20" read as a space.
    const auto bare = [](const QString& raw) {
        QString text = SpacedAddress(raw.trimmed());
        const qsizetype scheme = text.indexOf(QLatin1String("://"));
        if (scheme > 0)
            text.remove(0, scheme + 3);
        while (text.endsWith(QLatin1Char('/')))
            text.chop(1);
        return text;
    };
    if (title.trimmed().isEmpty())
        return true;
    return bare(title) == bare(address);
}

QString TShellWindowObserver::ReportLine(const TShellWindow& entry, QChar d, const QDateTime& time)
{
    const QLocale locale = QLocale::system();
    const QString when = locale.toString(time.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(time.time(), QLocale::LongFormat);
    QString line;
    line += QString::number(entry.Number);
    line += d;
    line += QLatin1Char('-');
    line += d;
    line += QLatin1String("Hwnd");
    line += d;
    line += QLatin1Char(':');
    line += d;
    line += QStringLiteral("%1").arg(entry.Handle, 8, 16, QLatin1Char('0')).toUpper();
    line += d;
    line += entry.URL;
    line += d;
    line += entry.Title;
    line += d;
    line += when;
    return line;
}

void TShellWindowObserver::ScanWindows()
{
    if (!list_ || scanning_)
        return;
    scanning_ = true;
    // This pass reads the list as it is now; a snapshot that arrives during
    // it is owed to the next.
    changeOwed_ = false;
    bool complete = false;
    try {
        const int count = list_->Count();
        for (int i = 0; i < count; ++i) {
            TShellBrowserRef browser = list_->Item(i);
            ExamineWindow(browser);
        }
        PruneWindows();
        complete = true;
    } catch (const AutomationError&) {
        // The pass ends quietly; the next tick starts a new one.
    }
    scanning_ = false;
    scannedOnce_ = complete;
    lastLoggingDirs_ = loggingDirs_;
}

void TShellWindowObserver::ExamineWindow(const TShellBrowserRef& browser)
{
    if (!browser)
        return;
    try {
        const QString address = SpacedAddress(browser->LocationURL());
        const QString title = browser->LocationName();
        if (!loggingDirs_ && !IsWebLocation(address))
            return;
        const quint32 handle = browser->HWND();
        bool known = false;
        // Reporting may run host code; walk a copy so that the list may change.
        const QList<TShellWindowRef> entries = windows_;
        for (const TShellWindowRef& entry : entries) {
            if (entry->Handle != handle)
                continue;
            known = true;
            if (entry->URL != address) {
                entry->URL = address;
                entry->Title = title;
                ReportWindow(entry);
            } else if (title != entry->Title && !IsPlaceholderTitle(title, address)) {
                // The page's title once it has one, and every later title:
                // a browser may report a new address before the new page's
                // title. A stand-in for a title never replaces a real one.
                entry->Title = title;
                ReportWindow(entry);
            }
        }
        if (!known)
            AddWindow(address, title, browser->HWND(), browser);
    } catch (const AutomationException&) {
        // Only this window's examination ends.
    }
}

void TShellWindowObserver::AddWindow(const QString& address, const QString& title, quint32 handle,
                                     const TShellBrowserRef& browser)
{
    qint32 next = 1;
    for (const TShellWindowRef& entry : std::as_const(windows_))
        next = std::max(next, entry->Number + 1);
    auto entry = std::make_shared<TShellWindow>();
    entry->Number = next;
    entry->Handle = handle;
    entry->URL = address;
    entry->Title = title;
    entry->Browser = browser;
    windows_.append(entry);
    emit OnChangedNumber(this, int(windows_.size()));
    ReportWindow(entry);
}

void TShellWindowObserver::ReportWindow(const TShellWindowRef& entry)
{
    const QString line = ReportLine(*entry, delimiter_, QDateTime::currentDateTime());
    log_.append(line);
    emit OnAddedEntry(this, entry, line);
}

bool TShellWindowObserver::WindowPresent(quint32 handle) const
{
    int count = 0;
    try {
        count = list_->Count();
    } catch (const AutomationError&) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        // A window that cannot be asked for its handle is passed over: the
        // entry of that window is then not found and goes, while the entries
        // of the windows after it stay.
        try {
            const TShellBrowserRef browser = list_->Item(i);
            if (browser && browser->HWND() == handle)
                return true;
        } catch (const AutomationError&) {
        }
    }
    return false;
}

void TShellWindowObserver::PruneWindows()
{
    qint32 next = 1;
    bool removed = false;
    for (int i = 0; i < windows_.size();) {
        if (WindowPresent(windows_[i]->Handle)) {
            windows_[i]->Number = next++;
            ++i;
        } else {
            removed = true;
            windows_.removeAt(i);
        }
    }
    if (removed)
        emit OnChangedNumber(this, int(windows_.size()));
}

} // namespace verbolo::observer
