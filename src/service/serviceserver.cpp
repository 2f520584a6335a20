/*
 * Takes each HTTP request from Qt's HTTP server layer, copies the parts the handlers read into an
 * HttpRequestData, checks the Host header, and routes the request to a service description, a SOAP
 * endpoint, a page site, the home page or a 404. Each route is given one done callback, which
 * writes the reply through a responder made when the request came, unless the socket is gone, and
 * logs one line. SOAP calls run on the worker pool and pass their reply back to the server's
 * thread through a queued call. When the client disconnects, a shared token cancels its
 * translation.
 */
#include "service/serviceserver.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>
#include <memory>

namespace verbolo::service {

namespace {

// Turns the parsed method back into its name for the log and for the method checks in dispatch; a
// method outside the list becomes "UNKNOWN", which no route accepts.
QByteArray MethodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Connect: return "CONNECT";
    case QHttpServerRequest::Method::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}

// The log shows the bare number, 404 rather than "404 Not Found".
QString ReasonlessStatus(int status)
{
    return QString::number(status);
}

} // namespace

ServiceServer::ServiceServer(Translator& translator, QObject* parent)
    : QAbstractHttpServer(parent),
      m_translator(translator),
      m_fetcher(this),
      m_textServices(translator),
      m_sites(translator, m_workers, m_fetcher, this)
{
    // The workers read requests and decode pages; the engines translate
    // without holding them.
    m_workers.setMaxThreadCount(16);
    // The default log writes each line to stderr and flushes at once so lines appear while the
    // service runs; setLog replaces it.
    m_log = [](const QString& line) {
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    };
}

ServiceServer::~ServiceServer()
{
    // Blocks until the worker pool has no task left, before the members those tasks use are
    // destroyed.
    finishWork();
}

void ServiceServer::finishWork()
{
    m_workers.waitForDone();
}

bool ServiceServer::listenOnLoopback(quint16 port, QString* error)
{
    auto* tcp = new QTcpServer(this);
    if (!tcp->listen(QHostAddress::LocalHost, port)) {
        *error = tcp->errorString();
        delete tcp;
        return false;
    }
    // With port 0 the system picks a free one; serverPort gives the real number, and the site
    // handler is told it as well.
    m_port = tcp->serverPort();
    m_sites.setOwnPort(m_port);
    bind(tcp);
    return true;
}

bool ServiceServer::IsLocalHost(const QByteArray& host)
{
    // Spaces and case are ignored, so " LocalHost:8711 " passes. Whatever follows the last colon
    // must be a number from 0 to 65535, so "localhost:x", "localhost:99999" and "localhost:" all
    // fail, and a bracketed IPv6 name never matches.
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

bool ServiceServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    QElapsedTimer clock;
    clock.start();
    HttpRequestData data;
    data.method = MethodName(request.method());
    const QUrl url = request.url();
    data.path = url.path();
    // The query is kept fully encoded, and the handlers parse it themselves.
    data.rawQuery = url.query(QUrl::FullyEncoded).toLatin1();
    // Header names are matched in any case; when a header is repeated, the last one wins.
    for (const auto& [name, value] : request.headers()) {
        const QByteArray key = name.toLower();
        if (key == "host")
            data.host = value.trimmed();
        else if (key == "soapaction") {
            data.soapAction = value;
            data.hasSoapAction = true;
        }
    }
    data.body = request.body();

    // The responder waits with the socket; a client that hung up meanwhile
    // takes it with it, and its answer is dropped.
    struct Pending {
        QHttpServerResponder responder;
    };
    auto pending = std::make_shared<Pending>(Pending{makeResponder(request, socket)});
    // Turns null if the socket is deleted before the reply is ready.
    QPointer<QTcpSocket> alive(socket);
    const QString remote = request.remoteAddress().toString();
    const QByteArray method = data.method;
    const QString path = data.path;
    // done may run later, after DATA is gone, so it carries its own copies of the method, path,
    // address and clock.
    auto done = [this, pending, alive, clock, remote, method, path](HttpReply reply) {
        QString outcome;
        if (!alive || alive->state() != QAbstractSocket::ConnectedState) {
            outcome = QStringLiteral("client gone");
        } else {
            QHttpServerResponder& r = pending->responder;
            r.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
            r.writeHeader("Content-Type", reply.contentType);
            // A HEAD reply gets the headers with a Content-Length of 0 and no body, while the log
            // still counts the full body size.
            r.writeHeader("Content-Length", QByteArray::number(method == "HEAD" ? 0 : reply.body.size()));
            r.writeHeader("Server", "VerboloService");
            for (const auto& [k, v] : reply.headers)
                r.writeHeader(k, v);
            r.writeBody(method == "HEAD" ? QByteArray() : reply.body);
        }
        // One line per request: UTC time, remote address, method, path, status, elapsed ms and
        // body bytes, then " - note" and " (client gone)" when they apply.
        m_log(QStringLiteral("%1 %2 %3 %4 %5 %6 ms %7 bytes%8%9")
                  .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), remote, QString::fromLatin1(method),
                       path, ReasonlessStatus(reply.status))
                  .arg(clock.elapsed())
                  .arg(reply.body.size())
                  .arg(reply.logNote.isEmpty() ? QString() : QStringLiteral(" - ") + reply.logNote,
                       outcome.isEmpty() ? QString() : QStringLiteral(" (") + outcome + u')'));
    };

    // A request with no Host header gets a 400 before any route is tried.
    if (data.host.isEmpty()) {
        done(HttpReply::text(400, QStringLiteral("The request has no Host header.")));
        return true;
    }
    // A Host naming anything else is refused with 403 even though the connection came over
    // loopback; the log note keeps at most 100 bytes of the name.
    if (!IsLocalHost(data.host)) {
        done(HttpReply::text(403, QStringLiteral("VerboloService answers only requests addressed to 127.0.0.1 or localhost."),
                             QStringLiteral("refused host %1").arg(QString::fromLatin1(data.host.left(100)))));
        return true;
    }
    // A client that hangs up calls off the translation it waits for.
    auto cancel = std::make_shared<CancelToken>();
    connect(socket, &QAbstractSocket::disconnected, this, [cancel] { cancel->cancel(); });
    connect(socket, &QObject::destroyed, this, [cancel] { cancel->cancel(); });
    dispatch(data, cancel, done);
    return true;
}

// Never answers anything, because handleRequest returns true for every request.
void ServiceServer::missingHandler(const QHttpServerRequest&, QTcpSocket*)
{
    // handleRequest answers everything.
}

void ServiceServer::dispatch(const HttpRequestData& data, const CancelTokenPtr& cancel, const Done& done)
{
    // HEAD is accepted wherever GET is, and the reply writer drops the body.
    const bool get = data.method == "GET" || data.method == "HEAD";
    // The routes are tried in this order, and the first one that matches answers.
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
        // The task may start after the server is gone, and the QPointer lets it quit then; the
        // reply is posted back with a queued call so that done writes to the socket on the
        // server's thread.
        QPointer<ServiceServer> self(this);
        m_workers.start([self, s, data, cancel, done] {
            if (!self)
                return;
            self->m_textServices.call(*s, data, cancel, [self, done](HttpReply reply) {
                QMetaObject::invokeMethod(self.data(), [done, reply = std::move(reply)] { done(reply); },
                                          Qt::QueuedConnection);
            });
        });
        return;
    }
    if (const std::optional<SiteRequest> site = RecognizeSiteAddress(data.path, data.rawQuery)) {
        if (!get) {
            done(HttpReply::text(405, QStringLiteral("Pages are asked for with GET.")));
            return;
        }
        m_sites.handle(*site, data.host, cancel, done);
        return;
    }
    // Only a bare "/" with no query is the home page, so "/?x" gets the 404 below.
    if (data.path == u"/" && data.rawQuery.isEmpty() && get) {
        done(homePage());
        return;
    }
    done(HtmlMessagePage(404, QStringLiteral("Not found"),
                         QStringLiteral("VerboloService has nothing at %1.").arg(HtmlEscape(data.path))));
}

HttpReply ServiceServer::homePage() const
{
    // Ten fixed directions are checked, and only those the translator can take right now are
    // listed, for example "fr_en, en_fr".
    static const char* const pairs[][2] = {{"fr", "en"}, {"en", "fr"}, {"es", "en"}, {"en", "es"}, {"it", "en"},
                                           {"en", "it"}, {"pt", "en"}, {"en", "pt"}, {"de", "en"}, {"en", "de"}};
    QStringList available;
    for (const auto& p : pairs) {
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
