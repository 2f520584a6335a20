/*
 * Drives one DevTools socket through a queue of commands. The constructor opens the socket and
 * starts the timer, and connecting sends the first queued command. Each answer whose id matches
 * the one sent runs its callback and sends the next command. An empty queue leads to Finish, which
 * closes at once or first lingers for a chosen event; an error, a close or a timeout before then
 * goes through Fail. Either way over_ is set and the session deletes itself later, so a caller
 * must not keep its pointer past Failed.
 */
#include "observer/devtoolssession.h"

#include "observer/devtoolstargets.h"

#include <QJsonDocument>

namespace verbolo::observer {

TDevToolsSession::TDevToolsSession(const QUrl& socket, QObject* parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    timer_.setInterval(Timeout);
    connect(&timer_, &QTimer::timeout, this,
            [this] { Fail(QStringLiteral("no answer within %1 seconds").arg(Timeout / 1000)); });
    connect(&socket_, &QWebSocket::connected, this, [this] {
        connected_ = true;
        SendNext();
    });
    connect(&socket_, &QWebSocket::textMessageReceived, this, &TDevToolsSession::Received);
    connect(&socket_, &QWebSocket::disconnected, this,
            [this] { Fail(QStringLiteral("the connection was closed")); });
    connect(&socket_, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError) { Fail(socket_.errorString()); });
    // The timer already runs while connecting, so a port that never completes the handshake also
    // fails after Timeout ms.
    timer_.start();
    // No Origin header: the browser refuses sockets from foreign origins.
    socket_.open(socket);
}

TDevToolsSession::~TDevToolsSession() = default;

void TDevToolsSession::Call(const QString& method, const QJsonObject& params, Answer answer)
{
    queue_.append({method, params, std::move(answer)});
    // Before the socket connects, commands only wait; the connected handler sends the first one.
    if (connected_ && !waiting_)
        SendNext();
}

void TDevToolsSession::LingerFor(const QString& event, int ms)
{
    lingerEvent_ = event;
    lingerMs_ = ms;
}

void TDevToolsSession::SendNext()
{
    if (over_ || waiting_)
        return;
    if (queue_.isEmpty()) {
        Finish();
        return;
    }
    current_ = queue_.takeFirst();
    // Each command gets a fresh id starting at 1, so a late answer to an earlier command never
    // matches the current one.
    ++currentId_;
    waiting_ = true;
    timer_.start();
    socket_.sendTextMessage(QString::fromUtf8(CommandMessage(currentId_, current_.method, current_.params)));
}

void TDevToolsSession::Received(const QString& message)
{
    if (over_)
        return;
    if (lingering_) {
        // The cheap text search skips parsing most events; only a message whose method is exactly
        // the awaited event ends the linger.
        if (message.contains(lingerEvent_)
            && QJsonDocument::fromJson(message.toUtf8()).object().value(QLatin1String("method")).toString()
                == lingerEvent_)
            Finish();
        return;
    }
    if (!waiting_)
        return;
    QJsonObject result;
    QString error;
    if (!ParseCommandAnswer(message.toUtf8(), currentId_, &result, &error))
        return;  // an event or someone else's answer
    waiting_ = false;
    if (!error.isEmpty()) {
        Fail(error);
        return;
    }
    if (current_.answer)
        current_.answer(result);
    SendNext();
}

void TDevToolsSession::Fail(const QString& what)
{
    if (over_)
        return;
    // During the linger a timeout or a close is no failure: every answer is already in, so the
    // session ends quietly.
    if (lingering_) {
        Finish();
        return;
    }
    over_ = true;
    timer_.stop();
    emit Failed(what);
    // Failed is emitted before the abort, and any signal the abort raises finds over_ set and is
    // ignored.
    socket_.abort();
    deleteLater();
}

void TDevToolsSession::Finish()
{
    // The first Finish with a linger event set only starts the linger on the timer with its own
    // interval; the second, from the event or the timer, closes.
    if (!lingering_ && !lingerEvent_.isEmpty()) {
        lingering_ = true;
        timer_.start(lingerMs_);
        return;
    }
    over_ = true;
    timer_.stop();
    socket_.close();
    deleteLater();
}

} // namespace verbolo::observer
