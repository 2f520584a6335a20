#include "service/http/httpconnection.h"

#include <QDateTime>
#include <QUrl>

#include <utility>

namespace verbolo::service {

namespace {

// Bodies up to this size need nothing from the shared budget: the number of
// connections bounds them.
constexpr qint64 SmallBody = 64 * 1024;
constexpr qint64 BudgetStep = 1024 * 1024;
constexpr qint64 ReadChunk = 64 * 1024;
// How long a connection that is being closed still takes (and drops) what
// the client sends, so that it reads the answer before the close.
constexpr int LingerMs = 2000;
// After the end of input, how often the system is asked whether the client
// has closed altogether, and how long a ready answer may take before the
// interim answer is sent to learn it.
constexpr int WatchMs = 100;
constexpr int ProbeDelayMs = 200;

qint64 Now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

bool BodyBudget::take(qint64 bytes)
{
    if (bytes > m_free)
        return false;
    m_free -= bytes;
    return true;
}

bool MakeRequestData(const ParsedRequest& request, HttpRequestData* data)
{
    QByteArray path;
    QByteArray query;
    bool hasQuery = false;
    const QByteArray& target = request.target;
    if (target.startsWith('/')) {
        const qsizetype q = target.indexOf('?');
        path = q < 0 ? target : target.left(q);
        hasQuery = q >= 0;
        query = hasQuery ? target.mid(q + 1) : QByteArray();
    } else if (target.startsWith("http://") || target.startsWith("https://")) {
        const QUrl url = QUrl::fromEncoded(target);
        if (!url.isValid())
            return false;
        path = url.path(QUrl::FullyEncoded).toLatin1();
        if (path.isEmpty())
            path = "/";
        hasQuery = url.hasQuery();
        query = url.query(QUrl::FullyEncoded).toLatin1();
    } else if (target == "*") {
        path = "*";
    } else {
        return false;
    }
    data->method = request.method;
    data->path = QUrl::fromPercentEncoding(path);
    // The query as a browser would send it: what is not allowed in an
    // address bare (blanks, letters beyond ASCII) percent-encoded.
    if (hasQuery) {
        QUrl normal;
        normal.setQuery(QString::fromUtf8(query));
        data->rawQuery = normal.query(QUrl::FullyEncoded).toLatin1();
    }
    data->host = request.host();
    data->hasSoapAction = request.hasHeader("soapaction");
    data->soapAction = request.header("soapaction");
    data->userAgent = request.header("user-agent");
    data->body = request.body;
    return true;
}

HttpConnection::HttpConnection(ClientSocket* socket, const HttpLimits& limits, BodyBudget& budget, HeadCheck headCheck,
                               Handler handler, Log log, QObject* parent)
    : QObject(parent),
      m_socket(socket),
      m_limits(limits),
      m_budget(budget),
      m_headCheck(std::move(headCheck)),
      m_handler(std::move(handler)),
      m_log(std::move(log)),
      m_parser(HttpParserLimits{limits.maxHeadBytes, limits.maxBodyBytes})
{
    m_socket->setParent(this);
    // The socket keeps no more of what the client sends than one read takes; the
    // rest waits in the system, which slows the client down.
    m_socket->setReadBufferSize(ReadChunk);
    m_requestTimer.setSingleShot(true);
    m_requestTimer.setInterval(m_limits.requestTimeLimitMs);
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(m_limits.idleTimeLimitMs);
    m_lingerTimer.setSingleShot(true);
    m_lingerTimer.setInterval(LingerMs);
    connect(&m_requestTimer, &QTimer::timeout, this, [this] {
        refuse(408, QStringLiteral("The request did not arrive whole within %1 seconds.")
                        .arg(m_limits.requestTimeLimitMs / 1000.0),
               m_headMethod, m_headPath);
    });
    connect(&m_idleTimer, &QTimer::timeout, this, &HttpConnection::idleTimeout);
    m_watchTimer.setInterval(WatchMs);
    connect(&m_lingerTimer, &QTimer::timeout, this, &HttpConnection::onGone);
    connect(&m_watchTimer, &QTimer::timeout, this, &HttpConnection::watchClient);
    connect(m_socket, &ClientSocket::readyRead, this, &HttpConnection::readSome);
    connect(m_socket, &ClientSocket::endOfInput, this, &HttpConnection::readSome);
    connect(m_socket, &ClientSocket::bytesWritten, this, [this] {
        touch();
        if (m_closeWhenWritten && m_socket->bytesToWrite() == 0)
            halfClose();
        else if (m_state == State::Open && !backlogged())
            resumeLater();  // the client takes its answers again
    });
    connect(m_socket, &ClientSocket::failed, this, &HttpConnection::onGone);
    touch();
    m_opened = m_lastActivity;
    // What came with the connection is read once the server holds it.
    QMetaObject::invokeMethod(this, &HttpConnection::readSome, Qt::QueuedConnection);
}

HttpConnection::~HttpConnection()
{
    for (const Exchange& e : m_exchanges) {
        e.client.markGone();
        m_budget.give(e.budget);
    }
    m_budget.give(m_reserved);
}

void HttpConnection::touch()
{
    m_lastActivity = Now();
    if (m_state != State::Gone)
        m_idleTimer.start();
}

void HttpConnection::readSome()
{
    if (m_state == State::Gone)
        return;
    if (m_state == State::Closing) {
        // Nothing more is read as requests; what still comes is dropped
        // (and does not count as activity: a client that only sends is cut
        // off once the idle time is over).
        if (m_socket->bytesAvailable() > 0)
            m_socket->read(m_socket->bytesAvailable());
        endOfInput();
        return;
    }
    while (m_state == State::Open && !pipelineFull() && !backlogged() && m_socket->bytesAvailable() > 0) {
        m_parser.append(m_socket->read(ReadChunk));
        touch();
        process();
    }
    updateTimers();
    endOfInput();
}

void HttpConnection::endOfInput()
{
    if (!m_socket->inputEnded() || m_endHandled || m_state == State::Gone)
        return;
    if (m_state == State::Open) {
        if (m_socket->bytesAvailable() > 0)
            return;  // read once the client takes its answers or the pipeline has room
        if (m_parser.inRequest()) {
            if (pipelineFull() || backlogged())
                return;  // whole requests may wait in the parser
            // A request cut short can never be whole: the client has gone.
            onGone();
            return;
        }
        if (m_exchanges.empty()) {
            onGone();
            return;
        }
        // Everything sent is read: the last request's answer is the last.
        m_exchanges.back().closeAfter = true;
        m_state = State::Closing;
        m_requestTimer.stop();
    }
    m_endHandled = true;
    if (m_exchanges.empty()) {
        // The last answer is written or going out; the connection closes once it is.
        if (m_socket->bytesToWrite() == 0)
            onGone();
        return;
    }
    m_sinceEnd.start();
    m_watchTimer.start();
}

void HttpConnection::watchClient()
{
    if (m_exchanges.empty()) {
        m_watchTimer.stop();
        return;
    }
    if (m_socket->peerGone()) {
        onGone();
        return;
    }
    // Nothing has told the client's side yet: an interim answer, which a
    // client closed both ways answers with a reset. HTTP/1.0 knows none.
    if (!m_probed && m_sinceEnd.elapsed() >= ProbeDelayMs && m_socket->bytesToWrite() == 0
        && m_exchanges.front().minorVersion >= 1) {
        m_probed = true;
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
}

bool HttpConnection::reserveBody(qint64 bytes)
{
    if (bytes <= SmallBody || bytes <= m_reserved)
        return true;
    const qint64 want = qMin(((bytes + BudgetStep - 1) / BudgetStep) * BudgetStep, m_limits.maxBodyBytes);
    const qint64 more = qMax<qint64>(want, bytes) - m_reserved;
    if (!m_budget.take(more))
        return false;
    m_reserved += more;
    return true;
}

void HttpConnection::process()
{
    if (m_inProcess)
        return;
    m_inProcess = true;
    while (m_state == State::Open && !pipelineFull() && !backlogged()) {
        const HttpRequestParser::Step step = m_parser.parse();
        if (step == HttpRequestParser::Step::HeadReady) {
            if (!checkHead())
                break;
            continue;
        }
        if (step == HttpRequestParser::Step::Failed) {
            refuse(m_parser.errorStatus(), m_parser.errorText(), m_headMethod, m_headPath);
            break;
        }
        if (!reserveBody(m_parser.bodyBytes())) {
            refuse(503, QStringLiteral("The service is busy with other large requests; send this one again shortly."),
                   m_headMethod, m_headPath);
            break;
        }
        if (step == HttpRequestParser::Step::NeedMore)
            break;
        m_requestTimer.stop();
        m_headMethod.clear();
        m_headPath.clear();
        ++m_requests;
        dispatch(m_parser.takeRequest());
    }
    m_inProcess = false;
}

bool HttpConnection::checkHead()
{
    const ParsedRequest& head = m_parser.head();
    HttpRequestData probe;
    const QString path = QString::fromLatin1(head.target.left(200));
    if (!MakeRequestData(head, &probe)) {
        refuse(400, QStringLiteral("The request target \"%1\" is neither a path nor a web address.").arg(path),
               head.method, path);
        return false;
    }
    m_headMethod = head.method;
    m_headPath = probe.path;
    if (std::optional<HttpReply> refusal = m_headCheck(head)) {
        refusal->headers.append(qMakePair(QByteArray("Connection"), QByteArray("close")));
        Exchange e;
        e.id = ++m_nextId;
        e.clock.start();
        e.method = head.method;
        e.path = probe.path;
        e.minorVersion = head.minorVersion;
        e.closeAfter = true;
        e.reply = std::move(*refusal);
        m_exchanges.push_back(std::move(e));
        m_state = State::Closing;
        flush();
        return false;
    }
    // A body announced whole takes its room in the budget before it comes.
    const qint64 announced = head.header("content-length").toLongLong();
    if (announced <= m_limits.maxBodyBytes && !reserveBody(announced)) {
        refuse(503, QStringLiteral("The service is busy with other large requests; send this one again shortly."),
               head.method, probe.path);
        return false;
    }
    const bool hasBody = announced > 0 || head.hasHeader("transfer-encoding");
    if (head.expectsContinue() && hasBody && m_exchanges.empty() && announced <= m_limits.maxBodyBytes)
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    return true;
}

void HttpConnection::dispatch(ParsedRequest request)
{
    HttpRequestData data;
    MakeRequestData(request, &data);
    Exchange e;
    e.id = ++m_nextId;
    e.clock.start();
    e.method = request.method;
    e.path = data.path;
    e.minorVersion = request.minorVersion;
    e.closeAfter = !request.keepAlive();
    e.budget = std::exchange(m_reserved, 0);
    data.client = e.client;
    const quint64 id = e.id;
    const bool last = e.closeAfter;
    m_exchanges.push_back(std::move(e));
    if (last)
        m_state = State::Closing;  // requests after this one are not read
    request.body.clear();
    QPointer<HttpConnection> self(this);
    QElapsedTimer clock;
    clock.start();
    m_handler(data, [self, id, log = m_log, method = data.method, path = data.path, clock](HttpReply reply) {
        if (self)
            self->complete(id, std::move(reply));
        else
            log(method, path, reply, clock.elapsed(), QStringLiteral("client gone"));
    });
}

void HttpConnection::refuse(int status, const QString& text, const QByteArray& method, const QString& path)
{
    if (m_state == State::Gone)
        return;
    m_requestTimer.stop();
    HttpReply reply = HttpReply::text(status, text);
    reply.headers.append(qMakePair(QByteArray("Connection"), QByteArray("close")));
    if (status == 503)
        reply.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("1")));
    Exchange e;
    e.id = ++m_nextId;
    e.clock.start();
    e.method = method.isEmpty() ? QByteArray("-") : method;
    e.path = path.isEmpty() ? QStringLiteral("-") : path;
    e.closeAfter = true;
    e.reply = std::move(reply);
    m_exchanges.push_back(std::move(e));
    m_state = State::Closing;
    flush();
}

void HttpConnection::complete(quint64 id, HttpReply reply)
{
    for (Exchange& e : m_exchanges) {
        if (e.id == id) {
            e.reply = std::move(reply);
            break;
        }
    }
    flush();
}

void HttpConnection::flush()
{
    bool closing = false;
    while (!m_exchanges.empty() && m_exchanges.front().reply) {
        Exchange e = std::move(m_exchanges.front());
        m_exchanges.pop_front();
        m_budget.give(e.budget);
        if (m_state == State::Gone) {
            m_log(e.method, e.path, *e.reply, e.clock.elapsed(), QStringLiteral("client gone"));
            continue;
        }
        write(e);
        m_log(e.method, e.path, *e.reply, e.clock.elapsed(), QString());
        if (e.closeAfter) {
            closing = true;
            break;
        }
    }
    if (closing) {
        // What was asked after the last answer is not answered.
        for (Exchange& e : m_exchanges)
            e.client.markGone();
        m_exchanges.clear();
        startClosing();
        return;
    }
    // Room in the pipeline again: go on with what the client has sent.
    if (m_state == State::Open && !pipelineFull())
        resumeLater();
    updateTimers();
}

bool HttpConnection::backlogged() const
{
    return m_socket->bytesToWrite() >= m_limits.maxUnsentBytes;
}

void HttpConnection::resumeLater()
{
    if (m_resumeQueued)
        return;
    m_resumeQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_resumeQueued = false;
            process();
            readSome();
        },
        Qt::QueuedConnection);
}

void HttpConnection::write(const Exchange& e)
{
    const HttpReply& r = *e.reply;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + HttpReasonPhrase(r.status) + "\r\n";
    head += "Content-Type: " + r.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    head += "Server: VerboloService\r\n";
    bool saysConnection = false;
    for (const auto& [k, v] : r.headers) {
        saysConnection = saysConnection || k.compare("connection", Qt::CaseInsensitive) == 0;
        head += k + ": " + v + "\r\n";
    }
    if (!saysConnection) {
        if (e.closeAfter)
            head += "Connection: close\r\n";
        else if (e.minorVersion == 0)
            head += "Connection: keep-alive\r\n";
    }
    head += "\r\n";
    // Head and body in one piece to the system, so that a small answer
    // leaves in one segment instead of the body waiting for the head's
    // acknowledgement.
    if (e.method != "HEAD")
        head += r.body;
    m_socket->write(head);
    touch();
}

void HttpConnection::startClosing()
{
    m_state = State::Closing;
    m_closeWhenWritten = true;
    m_requestTimer.stop();
    if (m_socket->bytesToWrite() == 0)
        halfClose();
    readSome();
}

void HttpConnection::halfClose()
{
    if (m_halfClosed || m_state == State::Gone)
        return;
    m_halfClosed = true;
    // The answer is out: the client sees its end, and what it still sends
    // is dropped for a moment, so that the close does not reset the
    // connection before the answer is read. A client that has ended what
    // it sends has nothing left to drop.
    m_socket->shutdownWrite();
    if (m_socket->inputEnded()) {
        onGone();
        return;
    }
    m_lingerTimer.start();
}

HttpConnection::Yield HttpConnection::yieldRank() const
{
    if (m_state != State::Open)
        return m_exchanges.empty() ? Yield::Closing : Yield::Never;
    if (!m_exchanges.empty())
        return Yield::Never;
    // Bytes that have come after a whole request, not read yet: the start
    // of the next request, about to be served.
    if (!m_parser.inRequest() && hasUnreadBytes())
        return Yield::Never;
    return m_requests == 0 ? Yield::NoRequestYet : Yield::BetweenRequests;
}

bool HttpConnection::hasUnreadBytes() const
{
    return m_socket->hasUnreadBytes();
}

qint64 HttpConnection::yieldOrder() const
{
    return yieldRank() == Yield::NoRequestYet ? m_opened : m_lastActivity;
}

void HttpConnection::evict()
{
    // Part of a request in, or still in the system (not read yet).
    const bool sentSomething = m_parser.inRequest() || hasUnreadBytes();
    if (m_state == State::Open && sentSomething) {
        const QByteArray body = "The service has too many open connections; send the request again.\n";
        m_socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: "
                        + QByteArray::number(body.size()) + "\r\nConnection: close\r\nRetry-After: 1\r\n\r\n" + body);
        if (m_socket->bytesToWrite() == 0)
            m_socket->shutdownWrite();
    }
    onGone();
}

void HttpConnection::onGone()
{
    if (m_state == State::Gone)
        return;
    m_state = State::Gone;
    m_requestTimer.stop();
    m_idleTimer.stop();
    m_lingerTimer.stop();
    m_watchTimer.stop();
    for (const Exchange& e : m_exchanges)
        e.client.markGone();
    m_socket->close();
    emit closed();
    deleteLater();
}

void HttpConnection::updateTimers()
{
    if (m_state == State::Open && !pipelineFull() && !backlogged() && m_parser.inRequest()) {
        if (!m_requestTimer.isActive())
            m_requestTimer.start();
    } else {
        m_requestTimer.stop();
    }
}

void HttpConnection::idleTimeout()
{
    for (const Exchange& e : m_exchanges) {
        if (!e.reply) {
            // An answer is in work: its own limits hold.
            m_idleTimer.start();
            return;
        }
    }
    if (m_state == State::Open && m_parser.inRequest() && m_socket->bytesToWrite() == 0) {
        m_idleTimer.start();  // the request time limit holds
        return;
    }
    // Idle between requests, or a client that does not read its answers.
    onGone();
}

} // namespace verbolo::service
