#pragma once
// A headless Weston for tests: the compositor's headless back-end with its
// software renderer, its socket in a runtime folder of its own (mode 0700),
// its screenshot tool allowed. Programs are started on it with env().

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

class WestonPeer {
public:
    WestonPeer() = default;
    ~WestonPeer();
    WestonPeer(const WestonPeer&) = delete;
    WestonPeer& operator=(const WestonPeer&) = delete;

    static bool available();
    bool start(QString* error);
    void stop();

    // The environment of a Qt program on this compositor.
    QProcessEnvironment env() const;
    // The whole output as the compositor shows it, or a null image.
    QImage screenshot();

private:
    QTemporaryDir runtime_;
    QProcess weston_;
    QString socket_;
};
