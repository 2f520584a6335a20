#include "libretranslatepeer.h"

#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

QByteArray Json(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray Error(const QString& text)
{
    return Json({{QStringLiteral("error"), text}});
}

} // namespace

LibreTranslatePeer::LibreTranslatePeer()
{
    // Only en reaches several languages; each other code targets only en, so de to es is rejected
    // as unsupported.
    const QStringList others = {"de", "es", "ja", "ru", "zh", "ko"};
    QJsonArray english;
    for (const QString& o : others)
        english.append(o);
    m_languages.append(QJsonObject{{"code", "en"}, {"name", "English"}, {"targets", english}});
    for (const QString& o : others)
        m_languages.append(QJsonObject{{"code", o}, {"name", o}, {"targets", QJsonArray{"en"}}});
}

bool LibreTranslatePeer::start()
{
    auto* tcp = new QTcpServer(this);
    if (!tcp->listen(QHostAddress::LocalHost, 0))
        return false;
    m_port = tcp->serverPort();
    bind(tcp);
    return true;
}

QString LibreTranslatePeer::Translation(const QString& text, const QString& source, const QString& target)
{
    // For example, "hi" from en to de gives "[en>de] hi".
    return QStringLiteral("[%1>%2] %3").arg(source, target, text);
}

bool LibreTranslatePeer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // Shared so the responder outlives this call when it is copied into the delayed answer or into
    // m_held.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    const QString path = request.url().path();
    using Status = QHttpServerResponder::StatusCode;
    if (path == u"/languages" && request.method() == QHttpServerRequest::Method::Get) {
        responder->write(QJsonDocument(m_languages).toJson(QJsonDocument::Compact), "application/json");
        return true;
    }
    if (path != u"/translate" || request.method() != QHttpServerRequest::Method::Post) {
        responder->write(Error(QStringLiteral("Not Found")), "application/json", Status::NotFound);
        return true;
    }
    // Counted, and the body recorded below, before any check, so rejected requests count too; a
    // body that fails to parse is recorded as an empty object.
    ++m_translateCount;
    QJsonParseError pe{};
    const QJsonObject in = QJsonDocument::fromJson(request.body(), &pe).object();
    m_lastRequest = in;
    int status = 200;
    QByteArray body;
    const QString q = in.value("q").toString();
    const QString source = in.value("source").toString();
    const QString target = in.value("target").toString();
    // A missing format counts as text.
    const QString format = in.value("format").toString(QStringLiteral("text"));
    bool known = false;
    for (const QJsonValue& l : std::as_const(m_languages)) {
        if (l.toObject().value("code").toString() == source
            && l.toObject().value("targets").toArray().contains(QJsonValue(target)))
            known = true;
    }
    // The first failing check wins: a wrong key on an unsupported pair gives 403, and a set
    // failure applies only to requests that pass every check.
    if (pe.error != QJsonParseError::NoError || !in.contains("q")) {
        status = 400;
        body = Error(QStringLiteral("Invalid request: missing q parameter"));
    } else if (!m_apiKey.isEmpty() && in.value("api_key").toString() != m_apiKey) {
        status = 403;
        body = Error(QStringLiteral("Invalid API key"));
    } else if (!known) {
        status = 400;
        body = Error(QStringLiteral("%1 to %2 is not supported").arg(source, target));
    } else if (format != u"text" && format != u"html") {
        status = 400;
        body = Error(QStringLiteral("%1 format is not supported").arg(format));
    } else if (m_failStatus != 0) {
        status = m_failStatus;
        body = m_failBody;
    } else {
        body = Json({{"translatedText", Translation(q, source, target)}});
    }
    // If the client disconnects before a delayed answer, the QPointer is null and nothing is
    // written.
    QPointer<QTcpSocket> alive(socket);
    auto answer = [responder, alive, status, body] {
        if (alive && alive->state() == QAbstractSocket::ConnectedState)
            responder->write(body, "application/json", Status(status));
    };
    if (m_delayMs < 0)
        m_held.push_back(responder);
    else if (m_delayMs > 0)
        QTimer::singleShot(m_delayMs, this, answer);
    else
        answer();
    return true;
}
