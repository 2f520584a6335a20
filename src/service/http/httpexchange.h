#pragma once
// One HTTP exchange as the service's handlers see it: the parts of the
// request they read and the reply they build. Plain data, so that handlers
// run on worker threads and tests drive them without a socket.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

namespace verbolo::service {

// Whether the client that sent a request is still there. The connection
// marks it gone when the client hangs up before its answer is written;
// work for the request can then stop. Copies share one state; thread-safe.
//   Poll:   if (request.client.gone()) throw ...;
//   Notify: ClientWatch::Subscription s = request.client.onGone([&] { chain.stop(); });
//           (the callback runs once, on the server's thread, or at once on
//           the caller's when the client is gone already; it is forgotten
//           when the subscription is destroyed, so it never outlives the work)
class ClientWatch {
public:
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription();

    private:
        friend class ClientWatch;
        std::shared_ptr<struct ClientWatchState> m_state;
        quint64 m_id = 0;
    };

    ClientWatch();
    bool gone() const;
    [[nodiscard]] Subscription onGone(std::function<void()> callback) const;
    // The connection's side: the client has gone. Runs the callbacks once.
    void markGone() const;

private:
    std::shared_ptr<struct ClientWatchState> m_state;
};

struct HttpRequestData {
    QByteArray method;    // "GET", "POST" ...
    QString path;         // decoded path, "/sd/BabelFishService.wsdl"
    QByteArray rawQuery;  // the query exactly as sent, without "?"
    QByteArray host;      // the host asked for (target's authority, else Host), already checked
    QByteArray soapAction;
    bool hasSoapAction = false;
    QByteArray userAgent;
    QByteArray body;
    ClientWatch client;  // whether the client still waits for the answer
};

struct HttpReply {
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QString logNote;  // what the request log adds to its line

    static HttpReply text(int status, const QString& message, const QString& note = {});
};

// TEXT with & < > " escaped for HTML.
QString HtmlEscape(const QString& text);

// A small HTML page with a title and one paragraph, for errors and the home
// page. MESSAGE is HTML: escape what came from outside with HtmlEscape.
HttpReply HtmlMessagePage(int status, const QString& title, const QString& message, const QString& note = {});

} // namespace verbolo::service
