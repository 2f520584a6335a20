#pragma once
// A headless Chromium for tests: Debian's browser binary with a profile of its
// own in a temporary folder, its DevTools port on 127.0.0.1 (a free port that
// the browser picks itself), stopped and removed again at the end.

#include "observer/devtoolstargets.h"

#include <QList>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

class ChromiumPeer {
public:
    static constexpr char Binary[] = "/usr/lib/chromium/chromium";

    ChromiumPeer() = default;
    ~ChromiumPeer();
    ChromiumPeer(const ChromiumPeer&) = delete;
    ChromiumPeer& operator=(const ChromiumPeer&) = delete;

    static bool available();
    // The arguments of a headless browser on PORT (0: any free port) with
    // its profile in PROFILE.
    static QStringList arguments(const QString& profile, quint16 port);
    // A port that nothing listens on right now.
    static quint16 freePort();

    bool start(QString* error);
    void stop();
    quint16 port() const { return port_; }
    qint64 pid() const { return process_.processId(); }
    QUrl devTools() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_)); }

    // Direct calls to the browser, waited for.
    QString openTab(const QString& url);
    bool closeTab(const QString& id);
    QList<verbolo::observer::TDevToolsTarget> pages();
    QByteArray get(const QString& path, const QByteArray& verb = "GET");

private:
    QTemporaryDir profile_;
    QProcess process_;
    quint16 port_ = 0;
};

// Ends a process that a test started by its id, and waits for it to go.
void KillProcess(qint64 pid);
