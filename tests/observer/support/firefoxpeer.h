#pragma once
// A headless Firefox for tests: Debian's firefox-esr with a profile of its own
// in a temporary folder, its remote port on 127.0.0.1, quiet towards the
// network, stopped and removed again at the end. It can hold the browser's one
// remote session itself, as another automation program would.

#include "observer/browsers/firefox/bidiconnection.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

class FirefoxPeer {
public:
    static constexpr char Binary[] = "/usr/bin/firefox-esr";

    FirefoxPeer() = default;
    ~FirefoxPeer();
    FirefoxPeer(const FirefoxPeer&) = delete;
    FirefoxPeer& operator=(const FirefoxPeer&) = delete;

    static bool available();
    // The arguments of a headless Firefox on PORT with its profile in PROFILE.
    static QStringList arguments(const QString& profile, quint16 port);
    // Settings that keep a test profile from reaching out to the network.
    static void writeQuietPrefs(const QString& profile);
    // Whether something answers HTTP at ADDRESS (Firefox answers 404).
    static bool answers(const QUrl& address);

    bool start(QString* error);
    void stop();
    quint16 port() const { return port_; }
    qint64 pid() const { return process_.processId(); }
    QString profile() const { return profile_.path(); }
    QUrl address() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_)); }

    // Takes the browser's session and keeps it until released; false at
    // once when someone else holds it.
    bool holdSession();
    void releaseSession();

private:
    QTemporaryDir profile_;
    QProcess process_;
    quint16 port_ = 0;
    verbolo::observer::TBiDiConnection* held_ = nullptr;
};
