/*
 * Helpers for the service tests. ServiceProcess runs VerboloService as a child process, learns its
 * port from what it writes on stderr, and later stops it. PageServer answers with fixed pages or
 * redirects and counts each request by path. HttpGet and HttpPost block on a QNetworkAccessManager
 * reply by spinning the event loop. RawRequest and ReadAnswer work on plain sockets and use
 * Content-Length to tell where an HTTP answer ends. ElementText pulls the text of one element out
 * of an XML answer.
 */
#include "servicefixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QXmlStreamReader>

bool ServiceProcess::start(QString* error, const QStringList& arguments)
{
    // The service binary is found through VERBOLO_BIN_DIR, which the build defines.
    m_process.setProgram(QStringLiteral(VERBOLO_BIN_DIR "/VerboloService"));
    QStringList settings;
    if (!arguments.contains(QStringLiteral("--config"))) {
        QFile ini(m_dir.filePath(QStringLiteral("VerboloService.ini")));
        if (!ini.open(QIODevice::WriteOnly) || ini.write("[Sites]\nAllowedHosts=127.0.0.1\n") < 0) {
            *error = ini.errorString();
            return false;
        }
        settings = QStringList{QStringLiteral("--config"), ini.fileName()};
    }
    m_process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + settings + arguments);
    // The user's own engine settings stay out of the tests.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points XDG_CONFIG_HOME at a directory that does not exist, so no config file of the user's
    // is read.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("/nonexistent/verbolo-test-config"));
    m_process.setProcessEnvironment(env);
    // Stdout is discarded; only stderr is kept, and it is used both for the port and for log().
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        *error = m_process.errorString();
        return false;
    }
    static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)/"));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15000) {
        m_process.waitForReadyRead(200);
        const QRegularExpressionMatch m = listening.match(log());
        if (m.hasMatch()) {
            m_port = quint16(m.captured(1).toUInt());
            return true;
        }
        if (m_process.state() != QProcess::Running)
            break;
    }
    *error = QStringLiteral("VerboloService did not start: ") + log();
    return false;
}

int ServiceProcess::stop()
{
    // When the process has already ended, this gives its exit code, or -1 when it crashed.
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    // SIGTERM first, with 15 s to finish; failing that it is killed and -1 is returned.
    m_process.terminate();
    if (!m_process.waitForFinished(15000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
        return -1;
    }
    // Collects the last stderr output, so log() still has it after the process is gone.
    log();
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

qint64 ServiceProcess::residentKb() const
{
    // Reads VmRSS from /proc: "VmRSS:   12345 kB" becomes "12345 kB" after mid(6) and trimmed(),
    // and 12345 after the split. It is -1 when the file cannot be opened or has no such line.
    QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

QString ServiceProcess::log()
{
    // Appends to m_log, so every call returns everything written so far, not only the new part.
    m_log += m_process.readAllStandardError();
    return QString::fromUtf8(m_log);
}

bool PageServer::start()
{
    // Listens on a free loopback port; bind() hands its connections to the QAbstractHttpServer,
    // which calls handleRequest.
    auto* tcp = new QTcpServer(this);
    if (!tcp->listen(QHostAddress::LocalHost, 0))
        return false;
    m_port = tcp->serverPort();
    bind(tcp);
    return true;
}

bool PageServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    const QString path = request.url().path();
    // The query and the hit count are recorded before answering, so redirects and unknown paths
    // are counted too.
    m_queries.insert(path, request.url().query(QUrl::FullyEncoded).toUtf8());
    ++m_hits[path];
    // A redirect for a path takes precedence over a page set for the same path.
    if (m_redirects.contains(path)) {
        responder.write({{"Location", m_redirects.value(path)}}, QHttpServerResponder::StatusCode::Found);
        return true;
    }
    const auto it = m_pages.constFind(path);
    if (it == m_pages.constEnd()) {
        responder.write("no such page", "text/plain", QHttpServerResponder::StatusCode::NotFound);
        return true;
    }
    // Each stored pair holds the content type first and the body second.
    responder.write(it->second, it->first);
    return true;
}

namespace {

HttpResult Wait(QNetworkReply* reply)
{
    // The result of the 60-second wait is ignored; the fields are read from the reply whatever
    // state it is in.
    static_cast<void>(QTest::qWaitFor([reply] { return reply->isFinished(); }, 60000));
    HttpResult r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    r.body = reply->readAll();
    r.contentSecurityPolicy = reply->rawHeader("Content-Security-Policy");
    r.location = reply->rawHeader("Location");
    // The reply is freed once control returns to the event loop, after its fields have been
    // copied.
    reply->deleteLater();
    return r;
}

} // namespace

HttpResult HttpGet(QNetworkAccessManager& nam, const QString& url)
{
    QNetworkRequest request{QUrl(url, QUrl::TolerantMode)};
    // Manual redirects, so a 302 and its Location reach the test instead of being followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return Wait(nam.get(request));
}

HttpResult HttpPost(QNetworkAccessManager& nam, const QString& url, const QByteArray& body,
                    const QByteArray& soapAction, bool withAction)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml"));
    // Passing withAction false leaves the SOAPAction header out entirely, rather than sending it
    // empty.
    if (withAction)
        request.setRawHeader("SOAPAction", soapAction);
    return Wait(nam.post(request, body));
}

QByteArray RawRequest(quint16 port, const QByteArray& request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // Returns empty when no connection is made within 5 s.
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(request);
    QByteArray answer;
    QElapsedTimer t;
    t.start();
    // The answer is complete once its Content-Length is in.
    while (t.elapsed() < 10000) {
        socket.waitForReadyRead(200);
        answer += socket.readAll();
        const qsizetype headerEnd = answer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            continue;
        static const QRegularExpression length(QStringLiteral("(?i)content-length:\\s*(\\d+)"));
        const QRegularExpressionMatch m = length.match(QString::fromLatin1(answer.left(headerEnd)));
        // Stops once the head is complete and either no Content-Length is given or the body has
        // reached it. For example, headerEnd 100 and length 5 need at least 109 bytes.
        if (!m.hasMatch() || answer.size() - headerEnd - 4 >= m.captured(1).toLongLong())
            break;
    }
    return answer;
}

QByteArray ReadAnswer(QTcpSocket& socket, QByteArray& rest, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    static const QRegularExpression length(QStringLiteral("(?i)content-length:\\s*(\\d+)"));
    // Answers already buffered in rest are split off before reading more, so pipelined answers
    // that arrived together come out one by one.
    while (t.elapsed() < timeoutMs) {
        const qsizetype headerEnd = rest.indexOf("\r\n\r\n");
        if (headerEnd >= 0) {
            const QRegularExpressionMatch m = length.match(QString::fromLatin1(rest.left(headerEnd)));
            // Without Content-Length the body counts as empty: the answer ends at the blank line.
            const qsizetype total = headerEnd + 4 + (m.hasMatch() ? m.captured(1).toLongLong() : 0);
            if (rest.size() >= total) {
                const QByteArray answer = rest.left(total);
                rest.remove(0, total);
                return answer;
            }
        }
        // Gives up when nothing is buffered, nothing arrives within 100 ms, and the socket is no
        // longer connected.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(100) && socket.state() != QAbstractSocket::ConnectedState)
            break;
        rest += socket.readAll();
    }
    // On timeout or disconnect, whatever was received is returned as it is, and rest is emptied.
    const QByteArray partial = rest;
    rest.clear();
    return partial;
}

QString ElementText(const QByteArray& xml, const QString& name)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        // Only the first element with this name counts, and its text includes that of its child
        // elements.
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == name)
            return r.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    // When no such element exists, a readable marker is returned instead of an empty string, so a
    // failed comparison shows what was missing.
    return QStringLiteral("<no %1 element>").arg(name);
}
