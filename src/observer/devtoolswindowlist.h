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
#include "observer/browserwindowlist.h"

#include <QElapsedTimer>
#include <QHash>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <functional>

class QNetworkReply;

namespace verbolo::observer {

class TDevToolsWindowList : public TBrowserWindowList {
    Q_OBJECT
public:
    static constexpr int RequestTimeout = 2000;   // ms for one answer of the port
    static constexpr int StartTimeout = 20000;    // ms for a started browser to answer
    static constexpr int StartPoll = 250;         // ms between its checks
    // The longest list answer taken: a thousand tabs fit in well under 1 MB.
    static constexpr qsizetype MaxListAnswer = 4 * 1024 * 1024;

    TDevToolsWindowList(const QUrl& devTools, const QString& browserCommand, QObject* parent = nullptr);
    ~TDevToolsWindowList() override;

    int Count() const override;
    TShellBrowserRef Item(int index) const override;
    void RequestSnapshot() override;
    bool SnapshotPending() const override { return poll_.Busy(); }
    void SendSysCommand(quint32 handle, quint16 command) override;
    TShellBrowserRef NewWindow(const QString& address) override;
    // Starts BrowserCommand unless a browser answers on the port already.
    void LaunchBrowser() override;

    QUrl DevTools() const { return devTools_; }
    BrowserKind Kind() const override { return BrowserKind::Chromium; }
    QUrl Address() const override { return devTools_; }
    bool BrowserAnswered() const override { return browserAnswered_; }
    QString BrowserName() const override { return QStringLiteral("Chromium"); }
    qint64 StartedBrowserPid() const override { return startedPid_; }

    // For the window objects: the target with ID in the last snapshot, or
    // nothing when it has gone; the handle of ID (made on first sight).
    const TDevToolsTarget* FindTarget(const QString& id) const;
    quint32 HandleOf(const QString& id) const;
    void NavigateTarget(const QString& id, const QString& address);

private:
    class Browser;
    struct Entry {
        TDevToolsTarget target;
        quint32 handle = 0;
        TShellBrowserRef browser;
    };

    QNetworkReply* Get(const QString& path);
    // Runs DONE once REPLY has finished, then lets the reply go.
    void OnFinished(QNetworkReply* reply, std::function<void(QNetworkReply*)> done);
    // Emits CommandFailed once control is back in the event loop.
    void Report(const QString& message);
    void SnapshotFinished(int status, const QByteArray& body);
    void SnapshotUnanswered(bool nobody);
    void TakeSnapshot(const QList<TDevToolsTarget>& targets);
    void OpenWindow(const QString& address, const std::shared_ptr<Browser>& browser);
    void CreateTarget(const QString& socketPath, const QString& address,
                      const std::shared_ptr<Browser>& browser);
    // With an empty ADDRESS no window is opened once the browser answers.
    void StartBrowser(const QString& address, const std::shared_ptr<Browser>& browser);
    void WaitForBrowser(const QString& address, const std::shared_ptr<Browser>& browser,
                        const QElapsedTimer& since);
    void SetWindowState(const QString& id, const QString& state);
    void SetAnswered(bool answered);
    static bool NoBrowser(QNetworkReply* reply);

    QUrl devTools_;
    QString browserCommand_;
    QNetworkAccessManager network_;
    TKeepAliveGet poll_;  // the list request of every pass
    QByteArray lastBody_;
    bool browserAnswered_ = false;
    QList<Entry> entries_;  // ordered by handle, that is by first sight
    QHash<QString, int> indexOf_;  // target id to position in entries_
    QHash<QString, std::shared_ptr<Browser>> browsers_;
    mutable QHash<QString, quint32> handles_;
    mutable quint32 nextHandle_ = 0x00010010;
    qint64 startedPid_ = 0;
    bool starting_ = false;
};

} // namespace verbolo::observer
