#pragma once
// The desktop's list of open browser and folder windows, as the Observer sees
// it. TShellWindowObserver needs only what is declared here: a snapshot of the
// windows (Count and Item), and for each window its address, title, handle and
// a way to send it somewhere else. One implementation speaks to a real browser
// over its DevTools port; a scripted one stands in for it in tests.

#include <QObject>
#include <QString>
#include <memory>
#include <stdexcept>

namespace verbolo::observer {

// A call that the browser or the window list refused. AutomationException is
// the narrower kind: it carries a description of what went wrong in one
// window; the observer's pass absorbs it for that window only.
class AutomationError : public std::runtime_error {
public:
    explicit AutomationError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

class AutomationException : public AutomationError {
public:
    using AutomationError::AutomationError;
};

// System commands that a host may send a tracked window.
constexpr quint16 SC_CLOSE = 0xF060;
constexpr quint16 SC_MAXIMIZE = 0xF030;
constexpr quint16 SC_MINIMIZE = 0xF020;
constexpr quint16 SC_RESTORE = 0xF120;

// One browser (or folder) window. The object stays valid after its window has
// gone; its calls then throw AutomationError.
class TShellBrowser {
public:
    virtual ~TShellBrowser() = default;
    virtual QString LocationURL() const = 0;
    virtual QString LocationName() const = 0;
    // The handle of the window's top-level frame, stable for the window's life.
    virtual quint32 HWND() const = 0;
    // Starts loading ADDRESS and returns. A refusal that only shows later is
    // reported through TShellWindowList::CommandFailed.
    virtual void Navigate(const QString& address) = 0;
};

using TShellBrowserRef = std::shared_ptr<TShellBrowser>;

class TShellWindowList : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The windows of the last snapshot.
    virtual int Count() const = 0;
    // The window at a 0-based index, or nothing when it has gone.
    virtual TShellBrowserRef Item(int index) const = 0;

    // Asks for a fresh snapshot; SnapshotReady or SnapshotFailed follows,
    // at once for a list that needs nobody to ask.
    virtual void RequestSnapshot() = 0;
    // True while a snapshot is on its way.
    virtual bool SnapshotPending() const = 0;

    // Sends the window with HANDLE a system command (SC_CLOSE and so on).
    virtual void SendSysCommand(quint32 handle, quint16 command) = 0;
    // Opens a new, visible browser window showing ADDRESS.
    virtual TShellBrowserRef NewWindow(const QString& address) = 0;

signals:
    // CHANGED is false when the snapshot is exactly the one before it.
    void SnapshotReady(bool changed);
    void SnapshotFailed();
    // A command (navigate, new window, close) failed after it had been sent.
    void CommandFailed(const QString& message);
};

} // namespace verbolo::observer
