#pragma once
// A window list that does what it is told: tests and benchmarks open, move,
// retitle and close windows by hand, make a window refuse to answer, and read
// back which windows were sent where.

#include "observer/shellwindowlist.h"

#include <QList>
#include <QPointer>
#include <QStringList>

namespace verbolo::observer {

class TScriptedWindowList : public TShellWindowList {
    Q_OBJECT
public:
    // How a window answers the observer's questions.
    enum class Fault {
        None,
        Gone,       // Item yields nothing
        Exception,  // every call throws AutomationException
        SysError,   // every call throws AutomationError
    };

    struct Window {
        quint32 handle = 0;
        QString url;
        QString title;
        Fault fault = Fault::None;
        QStringList navigations;  // addresses it was sent to
    };

    struct Command {
        quint32 handle;
        quint16 command;
    };

    using TShellWindowList::TShellWindowList;
    ~TScriptedWindowList() override;

    int Count() const override;
    TShellBrowserRef Item(int index) const override;
    void RequestSnapshot() override;
    bool SnapshotPending() const override { return false; }
    void SendSysCommand(quint32 handle, quint16 command) override;
    TShellBrowserRef NewWindow(const QString& address) override;

    // Opens a window and returns its handle (new handles count up from
    // 0x00010010 unless one is given).
    quint32 Open(const QString& url, const QString& title = QString(), quint32 handle = 0);
    void Close(quint32 handle);
    void Move(quint32 handle, const QString& url, const QString& title);
    void Retitle(quint32 handle, const QString& title);
    void SetFault(quint32 handle, Fault fault);
    // Makes Count itself throw, as a list that cannot be read.
    void SetCountFails(bool fails) { countFails_ = fails; }
    Window* Find(quint32 handle);

    QList<Window> windows;
    QList<Command> commands;      // system commands received
    QStringList newWindows;       // addresses of windows opened through NewWindow
    int snapshots = 0;            // snapshots asked for

private:
    class Browser;
    quint32 nextHandle_ = 0x00010010;
    bool countFails_ = false;
};

} // namespace verbolo::observer
