/*
 * Keeps a plain list of Window records that tests edit through Open, Move, Retitle, SetFault and
 * Close, and hands out Browser objects that hold only a handle. Browser calls look the record up
 * each time, so closing, moving or faulting a window shows at once. Navigate, SendSysCommand and
 * NewWindow write into the record and into the public commands and newWindows lists, which tests
 * read back.
 */
#include "observer/scriptedwindowlist.h"

namespace verbolo::observer {

// A window seen through the list: every call looks the window up afresh, so
// that a window that closed or changed answers as it is now.
class TScriptedWindowList::Browser : public TShellBrowser {
public:
    // Holds no copy of the window, only the list and the handle.
    Browser(TScriptedWindowList* list, quint32 handle) : list_(list), handle_(handle) {}

    QString LocationURL() const override { return window().url; }
    QString LocationName() const override { return window().title; }
    quint32 HWND() const override { return window().handle; }
    // Records the address and makes it the window's URL; the title stays as it was.
    void Navigate(const QString& address) override
    {
        Window& w = window();
        w.navigations.append(address);
        w.url = address;
    }

private:
    Window& window() const
    {
        // QPointer turns null once the list is destroyed, so a Browser outliving its list throws
        // instead of touching freed memory.
        Window* w = list_ ? list_->Find(handle_) : nullptr;
        if (!w)
            throw AutomationError(QStringLiteral("The browser window has been closed."));
        // Gone is not checked here: it only hides the window from Item, while a Browser already
        // handed out still answers.
        if (w->fault == Fault::Exception)
            throw AutomationException(QStringLiteral("The window did not answer."));
        if (w->fault == Fault::SysError)
            throw AutomationError(QStringLiteral("The window list failed."));
        return *w;
    }

    QPointer<TScriptedWindowList> list_;
    quint32 handle_;
};

TScriptedWindowList::~TScriptedWindowList() = default;

int TScriptedWindowList::Count() const
{
    if (countFails_)
        throw AutomationError(QStringLiteral("The window list cannot be read."));
    return int(windows.size());
}

TShellBrowserRef TScriptedWindowList::Item(int index) const
{
    // A Gone window still counts in Count but yields nothing here.
    if (index < 0 || index >= windows.size() || windows[index].fault == Fault::Gone)
        return nullptr;
    // Browser needs a non-const list to reach Find and Navigate.
    return std::make_shared<Browser>(const_cast<TScriptedWindowList*>(this), windows[index].handle);
}

void TScriptedWindowList::RequestSnapshot()
{
    ++snapshots;
    // Reports every snapshot as changed, at once, so no request stays pending.
    emit SnapshotReady(true);
}

void TScriptedWindowList::SendSysCommand(quint32 handle, quint16 command)
{
    commands.append({handle, command});
    // Only SC_CLOSE removes the window; other commands are recorded only.
    if (command == SC_CLOSE)
        Close(handle);
}

TShellBrowserRef TScriptedWindowList::NewWindow(const QString& address)
{
    newWindows.append(address);
    const quint32 handle = Open(address);
    return std::make_shared<Browser>(this, handle);
}

quint32 TScriptedWindowList::Open(const QString& url, const QString& title, quint32 handle)
{
    // A given handle is used as it is and does not move the counter.
    if (handle == 0)
        handle = nextHandle_++;
    windows.append({handle, url, title, Fault::None, {}});
    return handle;
}

void TScriptedWindowList::Close(quint32 handle)
{
    for (int i = 0; i < windows.size(); ++i) {
        if (windows[i].handle == handle) {
            // Only the first window with that handle goes.
            windows.removeAt(i);
            return;
        }
    }
}

void TScriptedWindowList::Move(quint32 handle, const QString& url, const QString& title)
{
    // Unknown handles are ignored here, in Retitle and in SetFault.
    if (Window* w = Find(handle)) {
        w->url = url;
        w->title = title;
    }
}

void TScriptedWindowList::Retitle(quint32 handle, const QString& title)
{
    if (Window* w = Find(handle))
        w->title = title;
}

void TScriptedWindowList::SetFault(quint32 handle, Fault fault)
{
    if (Window* w = Find(handle))
        w->fault = fault;
}

TScriptedWindowList::Window* TScriptedWindowList::Find(quint32 handle)
{
    for (Window& w : windows)
        if (w.handle == handle)
            return &w;
    return nullptr;
}

} // namespace verbolo::observer
