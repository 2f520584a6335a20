#pragma once
// The desktop's browser windows as a Chromium-family browser reports them on
// its DevTools port (the [Services] setting BrowserDevTools). Each snapshot is
// one /json/list request; its page targets are the windows, file: targets
// being the folder windows. A target keeps one handle for its whole life.
// Windows are sent elsewhere with Page.navigate, opened with
// Target.createTarget and closed with /json/close. When no browser answers,
// the list is empty; opening a new window then starts BrowserCommand first,
// and LaunchBrowser starts it on its own. Failures of commands are reported
// from the event loop, never from inside a network handler, so that a host
// may open a modal box on them.

#include "observer/devtoolstargets.h"
#include "observer/keepaliveget.h"
#include "observer/tabwindowlist.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QUrl>
#include <functional>

class QNetworkReply;

namespace verbolo::observer {

class TDevToolsWindowList : public TTabWindowList {
    Q_OBJECT
public:
    static constexpr int RequestTimeout = 2000;   // ms for one answer of the port
    static constexpr int StartTimeout = 20000;    // ms for a started browser to answer
    static constexpr int StartPoll = 250;         // ms between its checks
    // The longest list answer taken: a thousand tabs fit in well under 1 MB.
    static constexpr qsizetype MaxListAnswer = 4 * 1024 * 1024;

    TDevToolsWindowList(const QUrl& devTools, const QString& browserCommand, QObject* parent = nullptr);
    ~TDevToolsWindowList() override;

    void RequestSnapshot() override;
    bool SnapshotPending() const override { return poll_.Busy(); }
    // Starts BrowserCommand unless a browser answers on the port already.
    void LaunchBrowser() override;

    QUrl DevTools() const { return Address(); }
    BrowserKind Kind() const override { return BrowserKind::Chromium; }
    QString BrowserName() const override { return QStringLiteral("Chromium"); }

protected:
    void NavigateTab(const QString& id, const QString& address) override;
    void OpenTab(const QString& address, const WindowRef& window) override;
    void SendTabCommand(const TBrowserTab& tab, quint16 command) override;

private:
    QNetworkReply* Get(const QString& path);
    // Runs DONE once REPLY has finished, then lets the reply go.
    void OnFinished(QNetworkReply* reply, std::function<void(QNetworkReply*)> done);
    void SnapshotFinished(int status, const QByteArray& body);
    void SnapshotUnanswered(bool nobody);
    void TakeSnapshot(const QList<TDevToolsTarget>& targets);
    // With no WINDOW, the browser is only started: no window is opened.
    void OpenWindow(const QString& address, const WindowRef& window);
    void CreateTarget(const QString& socketPath, const QString& address, const WindowRef& window);
    void StartBrowser(const QString& address, const WindowRef& window);
    void WaitForBrowser(const QString& address, const WindowRef& window, const QElapsedTimer& since);
    void SetWindowState(const QString& id, const QString& state);
    static bool NoBrowser(QNetworkReply* reply);

    QNetworkAccessManager network_;
    TKeepAliveGet poll_;  // the list request of every pass
    QByteArray lastBody_;
    bool starting_ = false;
};

} // namespace verbolo::observer
