#pragma once
// The desktop's browser windows as Firefox reports them through WebDriver
// BiDi on its remote port (the [Services] setting BrowserDevTools). The list
// keeps one session open while it watches; each snapshot is the tree of
// top-level browsing contexts (the tabs) with their titles, which are read
// in a sandbox of ours so that a page cannot dress them up. A tab keeps one
// handle for its whole life. Tabs are sent elsewhere with
// browsingContext.navigate, opened with browsingContext.create and closed
// with browsingContext.close. When no browser answers, the list is empty;
// opening a new window then starts the browser command first, and
// LaunchBrowser starts it on its own. Failures of commands are reported from
// the event loop, so that a host may open a modal box on them.

#include "observer/browsers/firefox/bidiconnection.h"
#include "observer/browserwindowlist.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <memory>

namespace verbolo::observer {

class TFirefoxWindowList : public TBrowserWindowList {
    Q_OBJECT
public:
    static constexpr int StartTimeout = 30000;   // ms for a started browser to answer
    static constexpr int StartPoll = 250;        // ms between its checks
    // How long a snapshot waits for the tabs' titles; a tab that answers
    // later (a page busy loading) keeps the title it had.
    static constexpr int TitleWait = 300;

    TFirefoxWindowList(const QUrl& address, const QString& browserCommand, QObject* parent = nullptr);
    ~TFirefoxWindowList() override;

    int Count() const override;
    TShellBrowserRef Item(int index) const override;
    void RequestSnapshot() override;
    bool SnapshotPending() const override { return snapshotPending_; }
    void SendSysCommand(quint32 handle, quint16 command) override;
    TShellBrowserRef NewWindow(const QString& address) override;

    BrowserKind Kind() const override { return BrowserKind::Firefox; }
    QUrl Address() const override { return address_; }
    bool BrowserAnswered() const override { return answered_; }
    QString BrowserName() const override;
    QString Problem() const override { return problem_; }
    void LaunchBrowser() override;
    qint64 StartedBrowserPid() const override { return startedPid_; }

    // For the window objects.
    struct Tab {
        QString id;
        QString url;
        QString title;
        QString clientWindow;
    };
    const Tab* FindTab(const QString& id) const;
    quint32 HandleOf(const QString& id) const;
    void NavigateTab(const QString& id, const QString& address);

private:
    class Browser;
    struct Entry {
        Tab tab;
        quint32 handle = 0;
        TShellBrowserRef browser;
    };
    struct Title {
        QString text;
        QString url;  // the address the tab had when it was read
    };

    void Connected();
    void ConnectionLost(bool nobody, bool inUse, const QString& why);
    void ReadTree();
    void TreeArrived(const QJsonObject& result, int generation);
    void FinishSnapshot(int generation);
    void Report(const QString& message);
    void SetAnswered(bool answered, const QString& problem);
    // Opens the windows asked for while no browser answered, once one does.
    void EnsureBrowser();
    void StartBrowser();
    void CreateTab(const QString& address, const std::weak_ptr<Browser>& browser);
    void ClearTabs();
    QUrl SocketUrl() const;

    QUrl address_;
    QString browserCommand_;
    TBiDiConnection connection_;
    bool answered_ = false;
    QString problem_;
    bool snapshotPending_ = false;
    int generation_ = 0;
    QList<TBiDiContext> treeContexts_;
    int titlesAwaited_ = 0;
    QTimer titleTimer_;
    QHash<QString, Title> titles_;
    QSet<QString> titleAsked_;
    QList<Tab> lastTabs_;
    QList<Entry> entries_;
    QHash<QString, int> indexOf_;
    QHash<QString, std::shared_ptr<Browser>> browsers_;
    mutable QHash<QString, quint32> handles_;
    mutable quint32 nextHandle_ = 0x00010010;

    // Windows and a start asked for while no browser answered.
    struct Wanted {
        QString address;
        std::weak_ptr<Browser> browser;
    };
    QList<Wanted> wanted_;
    bool launchWanted_ = false;
    bool starting_ = false;
    QElapsedTimer startedAt_;
    QTimer startPoll_;
    qint64 startedPid_ = 0;
};

} // namespace verbolo::observer
