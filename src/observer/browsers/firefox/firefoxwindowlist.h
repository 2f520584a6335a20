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
#include "observer/tabwindowlist.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QTimer>
#include <memory>

namespace verbolo::observer {

class TFirefoxWindowList : public TTabWindowList {
    Q_OBJECT
public:
    static constexpr int StartTimeout = 30000;   // ms for a started browser to answer
    static constexpr int StartPoll = 250;        // ms between its checks
    // How long a snapshot waits for the tabs' titles; a tab that answers
    // later (a page busy loading) keeps the title it had.
    static constexpr int TitleWait = 300;

    TFirefoxWindowList(const QUrl& address, const QString& browserCommand, QObject* parent = nullptr);
    ~TFirefoxWindowList() override;

    void RequestSnapshot() override;
    bool SnapshotPending() const override { return snapshotPending_; }

    BrowserKind Kind() const override { return BrowserKind::Firefox; }
    QString BrowserName() const override;
    void LaunchBrowser() override;

protected:
    void NavigateTab(const QString& id, const QString& address) override;
    void OpenTab(const QString& address, const WindowRef& window) override;
    void SendTabCommand(const TBrowserTab& tab, quint16 command) override;

private:
    struct Title {
        QString text;
        QString url;  // the address the tab had when it was read
    };

    void Connected();
    void ConnectionLost(bool nobody, bool inUse, const QString& why);
    void ReadTree();
    void TreeArrived(const QJsonObject& result, int generation);
    void FinishSnapshot(int generation);
    // Opens the windows asked for while no browser answered, once one does.
    void EnsureBrowser();
    void StartBrowser();
    // Gives up the windows and the start asked for, saying WHY.
    void GiveUpWanted(const QString& why);
    void CreateTab(const QString& address, const std::weak_ptr<Window>& window);
    QUrl SocketUrl() const;

    TBiDiConnection connection_;
    bool snapshotPending_ = false;
    int generation_ = 0;
    QList<TBiDiContext> treeContexts_;
    int titlesAwaited_ = 0;
    QTimer titleTimer_;
    QHash<QString, Title> titles_;
    QSet<QString> titleAsked_;

    // Windows and a start asked for while no browser answered.
    struct Wanted {
        QString address;
        std::weak_ptr<Window> window;
    };
    QList<Wanted> wanted_;
    bool launchWanted_ = false;
    bool starting_ = false;
    QElapsedTimer startedAt_;
    QTimer startPoll_;
};

} // namespace verbolo::observer
