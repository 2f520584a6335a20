#include "observer/browsers/firefox/bidiconnection.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

namespace verbolo::observer {

namespace {

// The socket of a session given up before the browser made it. It waits for
// the browser's late answer; when that makes the session, it ends it, so
// that the browser does not keep it and refuse everyone else. Then it
// closes and goes, LINGER ms at the most after it was left.
class LateSessionEnd : public QObject {
public:
    LateSessionEnd(QWebSocket* socket, int sessionCall, int endCall, int linger)
        : socket_(socket), sessionCall_(sessionCall), endCall_(endCall)
    {
        socket_->setParent(this);
        connect(socket_, &QWebSocket::textMessageReceived, this, &LateSessionEnd::Received);
        connect(socket_, &QWebSocket::disconnected, this, &LateSessionEnd::Finish);
        connect(socket_, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, &LateSessionEnd::Finish);
        QTimer::singleShot(linger, this, &LateSessionEnd::Finish);
    }

    bool Done() const { return finished_; }

private:
    void Received(const QString& text)
    {
        const TBiDiMessage m = ParseBiDiMessage(text.toUtf8());
        if (m.kind != TBiDiMessage::Kind::Answer && m.kind != TBiDiMessage::Kind::Refusal)
            return;
        if (m.id == sessionCall_ && m.kind == TBiDiMessage::Kind::Answer)
            socket_->sendTextMessage(QString::fromUtf8(BiDiCommand(endCall_, QStringLiteral("session.end"), {})));
        else if (m.id == sessionCall_ || m.id == endCall_)
            Finish();
    }
    void Finish()
    {
        if (finished_)
            return;
        finished_ = true;
        const QSignalBlocker quiet(socket_);
        socket_->close();
        deleteLater();
    }

    QWebSocket* socket_;
    int sessionCall_;
    int endCall_;
    bool finished_ = false;
};

} // namespace

TBiDiConnection::TBiDiConnection(QObject* parent) : QObject(parent)
{
    MakeSocket();
}

void TBiDiConnection::MakeSocket()
{
    socket_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket_->setMaxAllowedIncomingMessageSize(MaxMessage);
    socket_->setMaxAllowedIncomingFrameSize(MaxMessage);
    connect(socket_, &QWebSocket::connected, this, [this] {
        // The socket is open; the session comes with the answer to this.
        sessionCall_ = ++nextId_;
        QJsonObject params;
        params.insert(QLatin1String("capabilities"), QJsonObject());
        socket_->sendTextMessage(QString::fromUtf8(BiDiCommand(sessionCall_, QStringLiteral("session.new"), params)));
        QTimer::singleShot(sessionTimeout_, this, [this, id = sessionCall_] {
            if (state_ == State::Connecting && sessionCall_ == id)
                GiveUpSession();
        });
    });
    connect(socket_, &QWebSocket::textMessageReceived, this, &TBiDiConnection::Received);
    connect(socket_, &QWebSocket::disconnected, this, [this] {
        // A refused connection says so only after this: let it speak first.
        QTimer::singleShot(0, this, [this, opened = opened_] {
            if (opened == opened_)
                Drop(false, false, QStringLiteral("the connection was closed"));
        });
    });
    connect(socket_, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError error) {
        const bool nobody = state_ == State::Connecting
            && (error == QAbstractSocket::ConnectionRefusedError || error == QAbstractSocket::HostNotFoundError);
        Drop(nobody, false, socket_->errorString());
    });
}

void TBiDiConnection::GiveUpSession()
{
    disconnect(socket_, nullptr, this, nullptr);
    late_.removeAll(nullptr);
    late_.append(new LateSessionEnd(socket_, sessionCall_, ++nextId_, Timeout + EndWait));
    MakeSocket();
    Drop(false, false, QStringLiteral("no answer within %1 seconds").arg(sessionTimeout_ / 1000.0));
}

TBiDiConnection::~TBiDiConnection()
{
    Close();
}

void TBiDiConnection::Open(const QUrl& socket)
{
    if (state_ != State::Closed)
        return;
    state_ = State::Connecting;
    sessionCall_ = 0;
    ++opened_;
    // No Origin header: the browser refuses sockets from web pages' origins.
    socket_->open(socket);
}

void TBiDiConnection::Close()
{
    if (state_ == State::Connecting && sessionCall_ != 0 && socket_->state() == QAbstractSocket::ConnectedState) {
        // The browser may still make the session asked for, and would keep
        // it once the socket has gone: wait for its answer, so that a session
        // it makes is ended below. Nobody hears of it: the owner is going.
        const QSignalBlocker quiet(this);
        QEventLoop wait;
        QTimer::singleShot(EndWait, &wait, &QEventLoop::quit);
        const auto answered = connect(socket_, &QWebSocket::textMessageReceived, &wait, [this, &wait] {
            if (state_ != State::Connecting)
                wait.quit();
        });
        const auto lost = connect(socket_, &QWebSocket::disconnected, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        disconnect(answered);
        disconnect(lost);
    }
    if (state_ == State::Ready) {
        // The browser would keep the session after the socket has gone and
        // refuse everyone else: end it first, and give the browser a moment
        // to say it has, as the program may be about to end.
        const int id = ++nextId_;
        QEventLoop wait;
        QTimer::singleShot(EndWait, &wait, &QEventLoop::quit);
        const auto answered = connect(socket_, &QWebSocket::textMessageReceived, &wait,
                                      [&wait, id](const QString& text) {
                                          if (ParseBiDiMessage(text.toUtf8()).id == id)
                                              wait.quit();
                                      });
        const auto lost = connect(socket_, &QWebSocket::disconnected, &wait, &QEventLoop::quit);
        // Nothing pending is answered any more: its callers may be going.
        state_ = State::Closed;
        pending_.clear();
        socket_->sendTextMessage(QString::fromUtf8(BiDiCommand(id, QStringLiteral("session.end"), {})));
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        disconnect(answered);
        disconnect(lost);
    }
    state_ = State::Closed;
    {
        const QSignalBlocker quiet(socket_);
        socket_->close();
    }
    pending_.clear();
    // Sessions given up before may still be made, and then ended, on their
    // old sockets: the program may be about to end, so give them a moment.
    late_.removeAll(nullptr);
    const auto ended = [this] {
        return std::all_of(late_.cbegin(), late_.cend(), [](const QPointer<QObject>& late) {
            return !late || static_cast<const LateSessionEnd*>(late.data())->Done();
        });
    };
    if (!ended()) {
        const QSignalBlocker quiet(this);
        QEventLoop wait;
        QDeadlineTimer deadline(EndWait);
        QTimer tick;
        connect(&tick, &QTimer::timeout, &wait, [&] {
            if (ended() || deadline.hasExpired())
                wait.quit();
        });
        tick.start(50);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

void TBiDiConnection::Call(const QString& method, const QJsonObject& params, Answer answer, Refusal refused)
{
    if (state_ != State::Ready) {
        if (refused)
            QTimer::singleShot(0, this, [refused] { refused(QStringLiteral("the browser is not connected")); });
        return;
    }
    const int id = ++nextId_;
    pending_.insert(id, {std::move(answer), std::move(refused)});
    socket_->sendTextMessage(QString::fromUtf8(BiDiCommand(id, method, params)));
    QTimer::singleShot(Timeout, this, [this, id] { Expire(id); });
}

void TBiDiConnection::Expire(int id)
{
    const auto it = pending_.find(id);
    if (it == pending_.end())
        return;
    const Refusal refused = it->refused;
    pending_.erase(it);
    if (refused)
        refused(QStringLiteral("no answer within %1 seconds").arg(Timeout / 1000));
}

void TBiDiConnection::Received(const QString& text)
{
    if (state_ == State::Closed)
        return;
    const TBiDiMessage m = ParseBiDiMessage(text.toUtf8());
    if (m.kind == TBiDiMessage::Kind::Event) {
        emit Event(m.method, m.result);
        return;
    }
    if (m.kind == TBiDiMessage::Kind::Garbage)
        return;
    if (state_ == State::Connecting) {
        if (m.id != sessionCall_)
            return;
        if (m.kind == TBiDiMessage::Kind::Refusal) {
            Drop(false, m.error == QLatin1String("session not created"), m.message);
            return;
        }
        version_ = m.result.value(QLatin1String("capabilities")).toObject()
                       .value(QLatin1String("browserVersion")).toString();
        state_ = State::Ready;
        emit Ready();
        return;
    }
    const auto it = pending_.find(m.id);
    if (it == pending_.end())
        return;
    const Pending p = *it;
    pending_.erase(it);
    if (m.kind == TBiDiMessage::Kind::Answer) {
        if (p.answer)
            p.answer(m.result);
    } else if (p.refused) {
        p.refused(m.message);
    }
}

void TBiDiConnection::Drop(bool nobody, bool inUse, const QString& why)
{
    if (state_ == State::Closed)
        return;
    state_ = State::Closed;
    {
        const QSignalBlocker quiet(socket_);
        socket_->abort();
    }
    QHash<int, Pending> pending;
    pending.swap(pending_);
    for (const Pending& p : std::as_const(pending))
        if (p.refused)
            p.refused(why);
    emit Lost(nobody, inUse, why);
}

} // namespace verbolo::observer
