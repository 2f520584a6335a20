#pragma once
// One short conversation with a browser over a DevTools socket: connect, send
// commands one after another, hand each answer to its callback, and close
// once no command is left. The session deletes itself when it is over; a
// refusal, a lost connection or silence for Timeout ms ends it with Failed.

#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <functional>

namespace verbolo::observer {

class TDevToolsSession : public QObject {
    Q_OBJECT
public:
    static constexpr int Timeout = 10000;
    using Answer = std::function<void(const QJsonObject& result)>;

    explicit TDevToolsSession(const QUrl& socket, QObject* parent = nullptr);
    ~TDevToolsSession() override;

    // Queues METHOD; ANSWER runs with its result and may queue more commands.
    void Call(const QString& method, const QJsonObject& params, Answer answer = {});
    // Keeps the connection open after the last answer until EVENT arrives or
    // MS pass: the browser drops a navigation whose client leaves before it
    // has been taken over. Nothing is reported from that time on.
    void LingerFor(const QString& event, int ms);

signals:
    // WHAT is the browser's own message, or what happened to the connection.
    void Failed(const QString& what);

private:
    struct Pending {
        QString method;
        QJsonObject params;
        Answer answer;
    };
    void SendNext();
    void Received(const QString& message);
    void Fail(const QString& what);
    void Finish();

    QWebSocket socket_;
    QTimer timer_;
    QList<Pending> queue_;
    Pending current_;
    int currentId_ = 0;
    bool connected_ = false;
    bool waiting_ = false;
    bool over_ = false;
    QString lingerEvent_;
    int lingerMs_ = 0;
    bool lingering_ = false;
};

} // namespace verbolo::observer
