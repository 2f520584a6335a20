/*
 * Serves HTTP on the loopback interface. Each accepted socket is wrapped in an HttpConnection that
 * is given this server's checkHead, dispatch and logRequest as callbacks. The number of
 * connections is capped by evicting the one that ranks first to yield. dispatch routes by path:
 * SOAP text services run on the worker pool and answer back on the server's thread, pages go to
 * the site handler, and the server answers pair listings, the home page and 404s itself. Long work
 * gets a cancel token tied to the client hanging up. setSettings must come before
 * listenOnLoopback, which builds the body budget from the current limits.
 */
#include "service/http/serviceserver.h"

#include "service/engines/pairlisting.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace verbolo::service {

namespace {

// A token that is cancelled when CLIENT hangs up, so that the engines stop
// the work nobody waits for. The watch on the client lasts until DONE has
// run: a client that goes after its answer calls nothing off.
CancelTokenPtr CancelWhenGone(const ClientWatch& client, std::function<void(HttpReply)>* done)
{
    auto cancel = std::make_shared<CancelToken>();
    // Subscription is move-only and std::function needs a copyable target, so it is held in a
    // shared_ptr. Every copy of the wrapped done shares it.
    auto watch = std::make_shared<ClientWatch::Subscription>(client.onGone([cancel] { cancel->cancel(); }));
    *done = [watch, inner = std::move(*done)](HttpReply reply) {
        *watch = ClientWatch::Subscription();
        // The watch is dropped before the answer is passed on, so a hang-up after this point
        // cancels nothing.
        inner(std::move(reply));
    };
    return cancel;
}

} // namespace

ServiceServer::ServiceServer(Translator& translator, QObject* parent)
    : QObject(parent),
      m_translator(translator),
      m_fetcher(this),
      m_textServices(translator),
      m_sites(translator, m_workers, m_fetcher, this)
{
    // The workers read requests and decode pages; the engines translate
    // without holding them.
    m_workers.setMaxThreadCount(16);
    // Log lines go to stderr by default and are flushed one by one.
    m_log = [](const QString& line) {
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    };
    connect(&m_tcp, &ClientListener::clientArrived, this, &ServiceServer::acceptConnection);
}

ServiceServer::~ServiceServer()
{
    // New clients are refused first, then connections are torn down.
    m_tcp.close();
    // The connections go first (those closing too), so that none outlives
    // the budget it gives back to.
    m_connections.clear();
    // Connections that are closing are no longer in m_connections but are still children.
    // Disconnecting first keeps their closed signal from reaching this object while it is being
    // destroyed.
    const QList<HttpConnection*> connections = findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly);
    for (HttpConnection* c : connections) {
        disconnect(c, nullptr, this, nullptr);
        delete c;
    }
    // Waits for queued and running pool tasks before members go.
    finishWork();
}

void ServiceServer::setSettings(const ServiceSettings& settings)
{
    m_limits = settings.http;
    m_sites.setMaxPageTextLength(settings.maxPageTextLength);
    m_fetcher.setPolicy(settings.destinations);
}

void ServiceServer::finishWork()
{
    m_workers.waitForDone();
}

bool ServiceServer::listenOnLoopback(quint16 port, QString* error)
{
    // The budget is rebuilt from the limits in force at each call.
    m_budget = BodyBudget(m_limits.bodyBudgetBytes);
    m_tcp.setListenBacklogSize(128);
    if (!m_tcp.listen(QHostAddress::LocalHost, port)) {
        *error = m_tcp.errorString();
        return false;
    }
    // The port actually bound is passed to the site handler and the fetcher.
    m_port = m_tcp.serverPort();
    m_sites.setOwnPort(m_port);
    m_fetcher.setOwnPort(m_port);
    return true;
}

bool ServiceServer::IsLocalHost(const QByteArray& host)
{
    QByteArray name = host.trimmed().toLower();
    const qsizetype colon = name.lastIndexOf(':');
    if (colon >= 0) {
        bool ok = false;
        name.mid(colon + 1).toUShort(&ok);
        if (!ok)
            return false;
        name.truncate(colon);
    }
    return name == "127.0.0.1" || name == "localhost";
}

void ServiceServer::acceptConnection(qintptr descriptor)
{
    auto* socket = new ClientSocket(descriptor);
    // makeRoom is tried only at the cap. It evicts one connection, and the new one takes its
    // place.
    if (m_connections.size() >= m_limits.maxConnections && !makeRoom()) {
        // Every connection has a request in work: the newcomer is turned
        // away with an answer small enough for the system to take at once.
        const QByteArray body = "The service has too many open connections; send the request again.\n";
        socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
                      "Content-Length: " + QByteArray::number(body.size())
                      + "\r\nConnection: close\r\nRetry-After: 1\r\n\r\n" + body);
        socket->shutdownWrite();
        delete socket;
        m_log(QStringLiteral("%1 connection refused: %2 connections are open")
                  .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))
                  .arg(m_connections.size()));
        return;
    }
    // The peer address is taken now for the log lines of every request on this connection.
    const QString remote = socket->peerAddress().toString();
    auto* connection = new HttpConnection(
        socket, m_limits, m_budget, [this](const ParsedRequest& head) { return checkHead(head); },
        [this](const HttpRequestData& data, std::function<void(HttpReply)> done) { dispatch(data, done); },
        [this, remote](const QByteArray& method, const QString& path, const HttpReply& reply, qint64 ms,
                       const QString& outcome) { logRequest(remote, method, path, reply, ms, outcome); },
        this);
    m_connections.append(connection);
    // Only the list entry goes here; the connection stays a child until it is deleted.
    connect(connection, &HttpConnection::closed, this, [this, connection] { m_connections.removeOne(connection); });
}

bool ServiceServer::makeRoom()
{
    HttpConnection* victim = nullptr;
    // The starting key is never compared, because !victim takes the first candidate.
    std::pair<int, qint64> best{int(HttpConnection::Yield::Never), 0};
    for (HttpConnection* c : std::as_const(m_connections)) {
        const HttpConnection::Yield rank = c->yieldRank();
        if (rank == HttpConnection::Yield::Never)
            continue;
        const std::pair<int, qint64> key{int(rank), c->yieldOrder()};
        // The smallest (rank, order) pair wins: a lower rank first, then on a tie the lower
        // yieldOrder.
        if (!victim || key < best) {
            victim = c;
            best = key;
        }
    }
    if (!victim)
        return false;
    victim->evict();
    return true;
}

std::optional<HttpReply> ServiceServer::checkHead(const ParsedRequest& head) const
{
    // Exactly one Host header is required. Zero or several get 400.
    int hosts = 0;
    for (const auto& h : head.headers)
        hosts += h.first == "host" ? 1 : 0;
    if (hosts == 0)
        return HttpReply::text(400, QStringLiteral("The request has no Host header."));
    if (hosts > 1)
        return HttpReply::text(400, QStringLiteral("The request has more than one Host header."));
    // An absolute-form target names the host itself, whatever Host says.
    const QByteArray host = head.host();
    // The note names the refused host, cut to 100 bytes.
    if (!IsLocalHost(host))
        return HttpReply::text(403, QStringLiteral("VerboloService answers only requests addressed to 127.0.0.1 or localhost."),
                               QStringLiteral("refused host %1").arg(QString::fromLatin1(host.left(100))));
    // nullopt lets the connection go on to read the body.
    return std::nullopt;
}

void ServiceServer::logRequest(const QString& remote, const QByteArray& method, const QString& path,
                               const HttpReply& reply, qint64 ms, const QString& outcome)
{
    // Fields are time, peer, method, path, status, duration and body size. The note and outcome
    // are appended only when non-empty, and everything taken from the request is escaped.
    m_log(QStringLiteral("%1 %2 %3 %4 %5 %6 ms %7 bytes%8%9")
              .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), remote,
                   EscapeForLog(QString::fromLatin1(method)), EscapeForLog(path), QString::number(reply.status))
              .arg(ms)
              .arg(reply.body.size())
              .arg(reply.logNote.isEmpty() ? QString() : QStringLiteral(" - ") + EscapeForLog(reply.logNote),
                   outcome.isEmpty() ? QString() : QStringLiteral(" (") + EscapeForLog(outcome) + u')'));
}

QString EscapeForLog(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Doubling the backslash keeps the escapes below unambiguous.
        if (u == u'\\') {
            out += QStringLiteral("\\\\");
        } else if (u < 0x20 || (u >= 0x7f && u <= 0x9f)) {
            // C0 controls, DEL and C1 are written as two hex digits, so a line feed becomes
            // "\x0a".
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        } else if (u == 0x2028 || u == 0x2029 || (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069)) {
            out += QStringLiteral("\\u{%1}").arg(int(u), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

void ServiceServer::dispatch(const HttpRequestData& data, const Done& answer)
{
    // This is a copy, because CancelWhenGone replaces it with a wrapper.
    Done done = answer;
    if (data.userAgent == FetcherUserAgent) {
        // A page fetch of this service (or another on this machine) that
        // found its way here through a name or a proxy: no loop.
        done(HtmlMessagePage(508, QStringLiteral("Page not translated"),
                             QStringLiteral("VerboloService does not fetch pages from itself."),
                             QStringLiteral("request from a page fetch refused")));
        return;
    }
    // HEAD is routed like GET here.
    const bool get = data.method == "GET" || data.method == "HEAD";
    if (const TextServiceDefinition* s = TextServiceHandler::descriptionAt(data.path, data.rawQuery)) {
        if (!get) {
            done(HttpReply::text(405, QStringLiteral("The service description is read with GET.")));
            return;
        }
        done(m_textServices.description(*s, data.host));
        return;
    }
    if (const TextServiceDefinition* s = TextServiceHandler::endpointAt(data.path)) {
        if (data.method != "POST") {
            HttpReply r = HttpReply::text(405, QStringLiteral("Send SOAP requests to this address with POST."));
            r.headers.append(qMakePair(QByteArray("Allow"), QByteArray("POST")));
            done(r);
            return;
        }
        // The watch is attached before the work starts, so a hang-up during the call cancels it.
        const CancelTokenPtr cancel = CancelWhenGone(data.client, &done);
        QPointer<ServiceServer> self(this);
        // The task checks the QPointer before using the server from the pool thread.
        m_workers.start([self, s, data, cancel, done] {
            if (!self)
                return;
            self->m_textServices.call(*s, data, cancel, [self, done](HttpReply reply) {
                // The reply is posted back with a queued call, so done runs on the server object's
                // thread, not the worker's.
                QMetaObject::invokeMethod(self.data(), [done, reply = std::move(reply)] { done(reply); },
                                          Qt::QueuedConnection);
            });
        });
        return;
    }
    if (const std::optional<FormSubmission> form = RecognizeFormSubmission(data.path, data.rawQuery, data.host)) {
        // Form submissions are answered at once, and only for GET or HEAD.
        done(get ? SiteHandler::FormSubmissionReply(*form)
                 : HttpReply::text(405, QStringLiteral("Forms of translated pages are sent on with GET.")));
        return;
    }
    if (const std::optional<SiteRequest> site = RecognizeSiteAddress(data.path, data.rawQuery)) {
        if (!get) {
            done(HttpReply::text(405, QStringLiteral("Pages are asked for with GET.")));
            return;
        }
        const CancelTokenPtr cancel = CancelWhenGone(data.client, &done);
        // The site handler gets the cancel token, the wrapped done and the client watch.
        m_sites.handle(*site, data.host, cancel, done, data.client);
        return;
    }
    if (data.path == u"/pairs" && get) {
        HttpReply reply;
        reply.contentType = "application/json";
        reply.body = PairListJson(m_translator);
        // no-store keeps the pair list from being cached.
        reply.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-store")));
        done(reply);
        return;
    }
    // The home page is served only at "/" with no query; anything else falls through to 404.
    if (data.path == u"/" && data.rawQuery.isEmpty() && get) {
        done(homePage());
        return;
    }
    done(HtmlMessagePage(404, QStringLiteral("Not found"),
                         QStringLiteral("VerboloService has nothing at %1.").arg(HtmlEscape(data.path))));
}

HttpReply ServiceServer::homePage() const
{
    static const char* const pairs[][2] = {{"fr", "en"}, {"en", "fr"}, {"es", "en"}, {"en", "es"}, {"it", "en"},
                                           {"en", "it"}, {"pt", "en"}, {"en", "pt"}, {"de", "en"}, {"en", "de"}};
    QStringList available;
    for (const auto& p : pairs) {
        // A pair is listed only when the translator can handle it, written like "fr_en".
        if (m_translator.canTranslate(QString::fromLatin1(p[0]), QString::fromLatin1(p[1])))
            available << QStringLiteral("%1_%2").arg(QLatin1String(p[0]), QLatin1String(p[1]));
    }
    return HtmlMessagePage(200, QStringLiteral("VerboloService"),
                           QStringLiteral("Verbolo's local translation service is running. It plays the three SOAP text "
                                          "services and the seven page translation sites on this machine, offline. "
                                          "Directions to and from English: %1.")
                               .arg(HtmlEscape(available.join(QStringLiteral(", ")))));
}

} // namespace verbolo::service
