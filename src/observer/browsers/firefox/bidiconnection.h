#pragma once
// A kept-open WebDriver BiDi session with Firefox: the socket at /session on
// the browser's remote port, a session made on it, commands sent with their
// answers handed to callbacks. Firefox keeps one session at a time and keeps
// it after its socket closes, so the session is ended explicitly when this
// object goes; a browser whose session another program holds is reported as
// such. A command without an answer within Timeout ms fails on its own. A
// session asked for and not made within that time is given up; should the
// browser make it later, it is ended then, on the old socket, while the
// connection may already try again on a new one.

#include "observer/browsers/firefox/bidimessages.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebSocket>
#include <functional>

namespace verbolo::observer {

class TBiDiConnection : public QObject {
    Q_OBJECT
public:
    static constexpr int Timeout = 10000;
    static constexpr int EndWait = 5000;  // ms for the browser to end the session (it answers at once unless the machine is busy)
    static constexpr qsizetype MaxMessage = 4 * 1024 * 1024;
    enum class State { Closed, Connecting, Ready };
    using Answer = std::function<void(const QJsonObject& result)>;
    using Refusal = std::function<void(const QString& message)>;

    explicit TBiDiConnection(QObject* parent = nullptr);
    ~TBiDiConnection() override;

    // Connects to SOCKET ("ws://host:port/session") and starts a session;
    // Ready or Lost follows.
    void Open(const QUrl& socket);
    // Ends the session and closes the socket, and waits a moment for
    // sessions given up before to be ended; nothing is reported.
    void Close();
    State Status() const { return state_; }
    // The browser's version as the session reported it.
    QString BrowserVersion() const { return version_; }

    // Sends METHOD once Ready. ANSWER or REFUSED runs later, from the event
    // loop, never from inside this call.
    void Call(const QString& method, const QJsonObject& params, Answer answer = {}, Refusal refused = {});
    int PendingCalls() const { return int(pending_.size()); }
    // How long the browser has to make a session (Timeout unless set).
    void SetSessionTimeout(int ms) { sessionTimeout_ = ms; }

signals:
    void Ready();
    // The connection failed or ended. NOBODY: nothing listens at the address.
    // INUSE: a browser answered but another session holds it.
    void Lost(bool nobody, bool inUse, const QString& why);
    void Event(const QString& method, const QJsonObject& params);

private:
    struct Pending {
        Answer answer;
        Refusal refused;
    };
    // A socket of this connection's own, its signals wired to it.
    void MakeSocket();
    // Gives up a session that the browser has not made in time: the socket
    // is left to wait for a late answer and end what it makes.
    void GiveUpSession();
    void Received(const QString& text);
    void Drop(bool nobody, bool inUse, const QString& why);
    void Expire(int id);

    QWebSocket* socket_ = nullptr;  // a child; replaced when a session is given up
    State state_ = State::Closed;
    QHash<int, Pending> pending_;
    int nextId_ = 0;
    int sessionCall_ = 0;
    int sessionTimeout_ = Timeout;
    int opened_ = 0;  // counts Open calls
    QString version_;
    QList<QPointer<QObject>> late_;  // sockets left to end late sessions
};

} // namespace verbolo::observer
