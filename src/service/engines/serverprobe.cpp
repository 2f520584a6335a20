/*
 * Checks whether a server is an engine of the given kind, using a chain of asynchronous replies of
 * which only one is current at a time. probe() aborts any running reply, stores the kind, address
 * and key, and sends the list request. watch() puts a time-out and a size limit on each reply.
 * listed() parses the list with the parser of the kind; an APy server is done at that point, while
 * a LibreTranslate server gets one test translation, which translated() judges. Every path ends in
 * finish(), which takes the key out of the detail before emitting finished().
 */
#include "service/engines/serverprobe.h"

#include "service/engines/apyengine.h"
#include "service/engines/libretranslateengine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTimer>

namespace verbolo::service {

namespace {

// A list or a word is small: an answer past this size is no answer of an engine.
constexpr qint64 MaxAnswerBytes = 4 * 1024 * 1024;

// The "error" string of a JSON object body, cut to 200 characters; empty when the body is no JSON
// object or has no such string.
QString ErrorText(const QByteArray& body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    return doc.object().value(QStringLiteral("error")).toString().left(200);
}

} // namespace

ServerProbe::ServerProbe(QObject* parent) : QObject(parent), m_network(this)
{
    // Redirects are not followed, so a 3xx status reaches failed() and counts as NotThatKind with
    // its status in the detail.
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QUrl ServerProbe::endpoint(const QString& path) const
{
    return ServerEndpoint(m_url, path);
}

void ServerProbe::probe(EngineKind kind, const QUrl& url, const QString& apiKey)
{
    // The old reply is disconnected before it is aborted, so the finished() that abort() emits
    // reaches neither listed() nor translated().
    if (m_reply) {
        QNetworkReply* old = m_reply;
        m_reply = nullptr;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    m_kind = kind;
    m_url = url;
    m_apiKey = apiKey;
    m_directions.clear();
    // Only a watch timer sets this flag, and failed() reads it to tell a time-out from any other
    // reply that ended with no HTTP status.
    m_timedOut = false;
    const QUrl list = endpoint(kind == EngineKind::Apy ? QStringLiteral("/listPairs") : QStringLiteral("/languages"));
    m_reply = m_network.get(QNetworkRequest(list));
    watch(m_reply);
    // The raw pointer is captured so that take() can still compare this reply with m_reply after
    // m_reply has moved on to a newer one.
    connect(m_reply, &QNetworkReply::finished, this, [this, reply = m_reply.data()] { listed(reply); });
}

void ServerProbe::watch(QNetworkReply* reply)
{
    // The timer is a child of the reply, so it dies with the reply and cannot abort a reply that
    // is already deleted.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [this, reply] {
        m_timedOut = true;
        reply->abort();
    });
    timer->start(m_timeoutMs);
    // An answer is cut off once more than MaxAnswerBytes have arrived.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > MaxAnswerBytes)
            reply->abort();
    });
}

bool ServerProbe::failed(QNetworkReply* reply, ProbeResult* result) const
{
    // Status 0 means no HTTP answer came at all: refused, aborted or not reached.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0) {
        // A refusal and a time-out say all there is; anything else carries
        // the system's reason.
        if (m_timedOut) {
            result->outcome = ProbeOutcome::TimedOut;
        } else if (reply->error() == QNetworkReply::ConnectionRefusedError) {
            result->outcome = ProbeOutcome::Refused;
        } else {
            result->outcome = ProbeOutcome::Unreachable;
            result->detail = reply->errorString();
        }
        return true;
    }
    if (status == 200)
        return false;
    result->detail = QStringLiteral("HTTP %1").arg(status);
    // For example 401 or 403 give BadKey with the detail "HTTP 401", while 404 or 500 give
    // NotThatKind.
    result->outcome = status == 401 || status == 403 ? ProbeOutcome::BadKey : ProbeOutcome::NotThatKind;
    return true;
}

bool ServerProbe::take(QNetworkReply* reply)
{
    // The reply is deleted later in every case, so a stale reply is freed as well.
    reply->deleteLater();
    if (reply != m_reply)
        return false;
    m_reply = nullptr;
    return true;
}

void ServerProbe::listed(QNetworkReply* reply)
{
    if (!take(reply))
        return;
    ProbeResult result;
    if (failed(reply, &result)) {
        finish(result);
        return;
    }
    QJsonParseError pe{};
    const QJsonDocument doc = QJsonDocument::fromJson(reply->read(MaxAnswerBytes), &pe);
    RemotePairs pairs;
    QString error;
    // A body that is not JSON fails with the detail "no JSON"; a JSON body of the wrong shape
    // fails with the parser's own error.
    const bool parsed = pe.error == QJsonParseError::NoError
                        && (m_kind == EngineKind::Apy ? ApyEngine::ParsePairs(doc, &pairs, &error)
                                                      : LibreTranslateEngine::ParseLanguages(doc, &pairs, &error));
    if (!parsed) {
        result.outcome = ProbeOutcome::NotThatKind;
        result.detail = pe.error == QJsonParseError::NoError ? error : QStringLiteral("no JSON");
        finish(result);
        return;
    }
    // The directions are built from the keys, which are our two-letter codes, giving "fr>de"; this
    // happens before the empty check.
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
        m_directions << it.key().first + u'>' + it.key().second;
    if (pairs.isEmpty()) {
        result.outcome = ProbeOutcome::OffersNothing;
        finish(result);
        return;
    }
    // For APy the list is enough, because no key is tested.
    if (m_kind == EngineKind::Apy) {
        result.outcome = ProbeOutcome::Offers;
        result.directions = m_directions;
        finish(result);
        return;
    }
    // Only a translation tells whether the server takes the key.
    const QPair<QString, QString> pair = pairs.first();
    QJsonObject body{{QStringLiteral("q"), QStringLiteral("Hello")},
                     {QStringLiteral("source"), pair.first},
                     {QStringLiteral("target"), pair.second},
                     {QStringLiteral("format"), QStringLiteral("text")}};
    // The key goes only into the body; finish() removes it from any detail the server echoes back.
    if (!m_apiKey.isEmpty())
        body.insert(QStringLiteral("api_key"), m_apiKey);
    QNetworkRequest request(endpoint(QStringLiteral("/translate")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    m_reply = m_network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    watch(m_reply);
    connect(m_reply, &QNetworkReply::finished, this, [this, next = m_reply.data()] { translated(next); });
}

void ServerProbe::translated(QNetworkReply* reply)
{
    if (!take(reply))
        return;
    ProbeResult result;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The body is read before failed(), because an error body carries the server's reason.
    const QByteArray body = reply->read(MaxAnswerBytes);
    if (failed(reply, &result)) {
        const QString error = ErrorText(body);
        if (!error.isEmpty())
            result.detail += QStringLiteral(": ") + error;
        // A 400 whose message mentions a key ("Invalid API key") becomes BadKey. Other HTTP errors
        // become TranslationFailed, since the list has already shown the kind.
        if (status == 400 && error.contains(QLatin1String("key"), Qt::CaseInsensitive))
            result.outcome = ProbeOutcome::BadKey;
        else if (result.outcome == ProbeOutcome::NotThatKind)
            result.outcome = ProbeOutcome::TranslationFailed;
        finish(result);
        return;
    }
    // A status of 200 without a string translatedText still means that something other than
    // LibreTranslate is answering.
    if (!QJsonDocument::fromJson(body).object().value(QStringLiteral("translatedText")).isString()) {
        result.outcome = ProbeOutcome::NotThatKind;
        result.detail = QStringLiteral("no translatedText");
        finish(result);
        return;
    }
    result.outcome = ProbeOutcome::Offers;
    result.directions = m_directions;
    finish(result);
}

void ServerProbe::finish(ProbeResult result)
{
    // Every occurrence of the key is replaced, including occurrences inside the server's error
    // text.
    if (!m_apiKey.isEmpty())
        result.detail.replace(m_apiKey, QStringLiteral("[API key]"));
    emit finished(result);
}

} // namespace verbolo::service
