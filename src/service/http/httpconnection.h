#pragma once
// One client's TCP connection to the service. Reads its requests one after
// another (several may come before the first is answered), refuses a request
// whose head the server turns down or that passes the limits before its body
// is kept, hands the others to the server, and writes the answers back in
// the order of the requests, whatever order they are ready in. Closes after
// an answer when the client asks for it (Connection: close, HTTP/1.0
// without keep-alive) or after a refusal, cuts off a request that does not
// arrive whole in time (408), and closes a connection left idle. While the
// answers a client has not taken pass maxUnsentBytes, nothing more of what
// it sends is read. A client that ends what it sends after whole requests
// (closing its sending side) is still answered, and the connection closes
// after the last answer; one that ends it partway through a request has
// gone. While such a client waits for an answer in work, the connection
// asks the system now and then whether it has closed altogether, and once
// sends an HTTP/1.1 client an interim 100 Continue to learn it: a client
// that has closed both ways answers that with a reset.

#include "service/http/clientsocket.h"
#include "service/http/httpexchange.h"
#include "service/http/httprequestparser.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <functional>
#include <optional>


namespace verbolo::service {

struct HttpLimits {
    qint64 maxBodyBytes = 8 * 1024 * 1024;      // one request's body
    qsizetype maxHeadBytes = 64 * 1024;          // request line and header fields
    int requestTimeLimitMs = 20000;              // from a request's first byte to its last
    int idleTimeLimitMs = 30000;                 // a connection with nothing going on
    int maxConnections = 256;                    // open at once
    int maxPipelined = 16;                       // requests of one connection not yet answered
    qint64 bodyBudgetBytes = 64 * 1024 * 1024;   // bodies of all connections together
    qint64 maxUnsentBytes = 1024 * 1024;         // answers one client has not taken yet
};

// The bytes that large request bodies may take together, shared by all
// connections: a body that would pass it is refused with 503.
class BodyBudget {
public:
    explicit BodyBudget(qint64 total) : m_free(total) {}
    bool take(qint64 bytes);
    void give(qint64 bytes) { m_free += bytes; }

private:
    qint64 m_free;
};

// The request data handlers see, from a parsed request; false when its
// target is neither a path nor an http address.
bool MakeRequestData(const ParsedRequest& request, HttpRequestData* data);

class HttpConnection : public QObject {
    Q_OBJECT
public:
    // A reply that turns the request down at once, or nothing to go on.
    using HeadCheck = std::function<std::optional<HttpReply>(const ParsedRequest&)>;
    // Serves one whole request; DONE runs once, on this object's thread.
    using Handler = std::function<void(const HttpRequestData&, std::function<void(HttpReply)> done)>;
    // One line of the request log: the answer written, or OUTCOME when it was not.
    using Log = std::function<void(const QByteArray& method, const QString& path, const HttpReply& reply, qint64 ms,
                                   const QString& outcome)>;

    // Takes SOCKET over (it becomes this object's child).
    HttpConnection(ClientSocket* socket, const HttpLimits& limits, BodyBudget& budget, HeadCheck headCheck,
                   Handler handler, Log log, QObject* parent = nullptr);
    ~HttpConnection() override;

    // Whether no request of this client is in work or waiting to be written.
    bool isIdle() const { return m_exchanges.empty(); }
    // When bytes last came in or went out.
    qint64 lastActivity() const { return m_lastActivity; }

    // How readily the connection gives way when another must be let in,
    // lowest first: one that is closing, then one that has not sent a whole
    // request yet (the longest open first), then one idle between requests
    // (the longest idle first). One with a request in work, or whose next
    // request has begun to arrive and is not read yet, never does.
    enum class Yield { Closing, NoRequestYet, BetweenRequests, Never };
    Yield yieldRank() const;
    // Within a rank, the smaller goes first.
    qint64 yieldOrder() const;
    // Drops the connection to make room for another: a request partway in
    // is answered 503 first.
    void evict();

signals:
    // The connection is over; the object deletes itself later.
    void closed();

private:
    enum class State { Open, Closing, Gone };
    struct Exchange {
        quint64 id = 0;
        QElapsedTimer clock;
        QByteArray method;
        QString path;
        int minorVersion = 1;
        bool closeAfter = false;
        qint64 budget = 0;
        ClientWatch client;
        std::optional<HttpReply> reply;
    };

    void readSome();
    void process();
    bool checkHead();
    void dispatch(ParsedRequest request);
    void refuse(int status, const QString& text, const QByteArray& method = {}, const QString& path = {});
    void complete(quint64 id, HttpReply reply);
    void flush();
    void write(const Exchange& e);
    void startClosing();
    void halfClose();
    // Once the client has ended what it sends and all of it is read:
    // answers what is in work and closes, or closes at once.
    void endOfInput();
    void watchClient();
    void onGone();
    void updateTimers();
    void touch();
    void idleTimeout();
    bool pipelineFull() const { return qsizetype(m_exchanges.size()) >= m_limits.maxPipelined; }
    // Whether the answers the client has not taken yet are past the limit.
    bool backlogged() const;
    // Whether bytes have come that are not read yet.
    bool hasUnreadBytes() const;
    // Reads on later, from where the parser stopped.
    void resumeLater();
    // Takes body bytes for the request being read from the budget; false when there are none.
    bool reserveBody(qint64 bytes);

    ClientSocket* m_socket;
    HttpLimits m_limits;
    BodyBudget& m_budget;
    HeadCheck m_headCheck;
    Handler m_handler;
    Log m_log;
    HttpRequestParser m_parser;
    std::deque<Exchange> m_exchanges;
    quint64 m_nextId = 0;
    qint64 m_reserved = 0;  // budget taken for the body being read
    QByteArray m_headMethod;  // of the request being read, for the log
    QString m_headPath;
    State m_state = State::Open;
    bool m_closeWhenWritten = false;  // the last answer is written: close once it is out
    bool m_halfClosed = false;
    bool m_resumeQueued = false;
    bool m_inProcess = false;
    QTimer m_requestTimer;
    QTimer m_idleTimer;
    QTimer m_lingerTimer;
    QTimer m_watchTimer;  // after the end of input, whether the client is still there
    QElapsedTimer m_sinceEnd;
    bool m_endHandled = false;
    bool m_probed = false;
    qint64 m_lastActivity = 0;
    qint64 m_opened = 0;
    int m_requests = 0;  // whole requests read
};

} // namespace verbolo::service
