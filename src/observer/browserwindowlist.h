#pragma once
// A window list fed by a real browser on its remote port: the tabs that the
// browser reports are the windows. Besides the list itself it tells whether a
// browser answers at the address, which browser that is, why an answering
// browser cannot be watched, and it starts the browser when asked.

#include "observer/shellwindowlist.h"

#include <QUrl>

namespace verbolo::observer {

// The browsers the Observer can watch, each through its own protocol.
enum class BrowserKind { Chromium, Firefox };

class TBrowserWindowList : public TShellWindowList {
    Q_OBJECT
public:
    using TShellWindowList::TShellWindowList;

    virtual BrowserKind Kind() const = 0;
    // The address watched ("http://127.0.0.1:9222").
    virtual QUrl Address() const = 0;
    // Whether the last snapshot came from a running browser.
    virtual bool BrowserAnswered() const = 0;
    // The browser's name and version as it gave them, or its kind's name.
    virtual QString BrowserName() const = 0;
    // Why a browser that answers cannot be watched; empty when it can.
    virtual QString Problem() const { return {}; }
    // Starts the browser's command unless a browser answers already.
    virtual void LaunchBrowser() = 0;
    // The process id of the browser this list started, or 0.
    virtual qint64 StartedBrowserPid() const = 0;

signals:
    // BrowserAnswered, BrowserName or Problem changed.
    void BrowserStateChanged();
};

} // namespace verbolo::observer
