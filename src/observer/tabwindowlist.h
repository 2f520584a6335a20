#pragma once
// What every browser watched on its remote port has in common, whatever
// protocol it speaks: its tabs are the windows. The list keeps the rows of
// the last snapshot in the order of first sight, gives each tab one handle
// for its whole life and one window object that answers from the rows (and
// throws once its tab has gone), finds the tab of a handle for the window
// commands, starts the browser command, and reports a failed command from the
// event loop, so that a host may open a modal box on it. A browser's own
// class only speaks its protocol: it reads the tabs, sends one elsewhere,
// opens one, and passes a window command on.

#include "observer/browserwindowlist.h"
#include "observer/observertexts.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace verbolo::observer {

// One tab as the browser reported it.
struct TBrowserTab {
    QString id;
    QString url;
    QString title;
    // The browser's name for the window that holds the tab, where it gives one.
    QString window;

    bool operator==(const TBrowserTab&) const = default;
};

class TTabWindowList : public TBrowserWindowList {
    Q_OBJECT
public:
    TTabWindowList(const QUrl& address, const QString& browserCommand, QObject* parent = nullptr);
    ~TTabWindowList() override;

    int Count() const override;
    TShellBrowserRef Item(int index) const override;
    void SendSysCommand(quint32 handle, quint16 command) override;
    TShellBrowserRef NewWindow(const QString& address) override;

    QUrl Address() const override { return address_; }
    bool BrowserAnswered() const override { return answered_; }
    QString Problem() const override { return problem_; }
    qint64 StartedBrowserPid() const override { return startedPid_; }

    // The tab ID of the last snapshot, or nothing when it has gone.
    const TBrowserTab* FindTab(const QString& id) const;
    // The handle of tab ID, made on first sight.
    quint32 HandleOf(const QString& id) const;
    // The texts of the problems the list names (English unless set).
    void SetTexts(const ObserverTexts& texts) { texts_ = texts; }
    const ObserverTexts& Texts() const { return texts_; }

protected:
    class Window;
    using WindowRef = std::shared_ptr<Window>;

    // Sends tab ID, which is in the rows, to ADDRESS.
    virtual void NavigateTab(const QString& id, const QString& address) = 0;
    // Opens a new window on ADDRESS for WINDOW (see TabOpened).
    virtual void OpenTab(const QString& address, const WindowRef& window) = 0;
    // Passes a system command on to TAB; one the browser cannot carry out is
    // dropped.
    virtual void SendTabCommand(const TBrowserTab& tab, quint16 command) = 0;

    // The browser made tab ID for WINDOW, which may have been let go.
    void TabOpened(const WindowRef& window, const QString& id);
    // Takes TABS as the rows: a tab listed twice keeps its first place, tabs
    // seen for the first time get new handles in the order given, and the
    // rows stay in the order of their handles. True when the rows changed.
    bool SetTabs(const QList<TBrowserTab>& tabs);
    void SetBrowserState(bool answered, const QString& problem = QString());
    // Emits CommandFailed once control is back in the event loop.
    void Report(const QString& message);
    // Starts the browser command detached and notes its process. False, with
    // the failure reported, when no command is set or it cannot be started.
    bool StartBrowserCommand();
    // The browser command's words (program first).
    QStringList CommandWords() const;
    const QString& BrowserCommand() const { return browserCommand_; }

private:
    struct Row {
        TBrowserTab tab;
        quint32 handle = 0;
        std::shared_ptr<Window> window;
    };

    QUrl address_;
    QString browserCommand_;
    ObserverTexts texts_;
    bool answered_ = false;
    QString problem_;
    qint64 startedPid_ = 0;
    QList<Row> rows_;  // ordered by handle, that is by first sight
    QHash<QString, int> indexOf_;  // tab id to position in rows_
    mutable QHash<QString, quint32> handles_;
    mutable quint32 nextHandle_ = 0x00010010;
};

} // namespace verbolo::observer
