/*
 * Base for engines that translate through an HTTP server. refresh fetches the server's directions
 * through the subclass's listRequest and parsePairs and stores them in m_pairs under a mutex.
 * translate queues onto the engine's thread, where step takes the text through the languages one
 * pair at a time. Each request goes through send, which turns timeouts, size limits, cancelling,
 * HTTP statuses and JSON errors into an Answer. Failures are worded by failureMessage, which adds
 * the engine's label and removes the API key.
 */
#include "service/engines/remoteengine.h"

#include "core/languages.h"
#include "service/engines/apertiummodes.h"

#include <QDateTime>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace verbolo::service {

namespace {

// The ten client codes in order. ClientLanguage returns the first one whose Apertium names include
// a server's base code.
const char* const ClientCodes[] = {"en", "fr", "de", "es", "it", "pt", "ru", "zh", "ko", "ja"};

QString StatusName(int status)
{
    // Only common statuses have names here; any other gives an empty string, and send then falls
    // back to the server's reason phrase.
    switch (status) {
    case 400: return QStringLiteral("bad request");
    case 401: return QStringLiteral("not authorised");
    case 403: return QStringLiteral("forbidden; the API key may be wrong or missing");
    case 404: return QStringLiteral("not found");
    case 408: return QStringLiteral("request time-out");
    case 413: return QStringLiteral("request too large");
    case 429: return QStringLiteral("too many requests");
    case 500: return QStringLiteral("internal server error");
    case 502: return QStringLiteral("bad gateway");
    case 503: return QStringLiteral("service unavailable");
    case 504: return QStringLiteral("gateway time-out");
    default: return {};
    }
}

QString NetworkReason(QNetworkReply::NetworkError error, const QString& errorString)
{
    // Each phrase follows the engine's label in a failure message. Any other error carries Qt's
    // own error text.
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("could not be reached: it refused the connection");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("could not be reached: its host name is not known");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("closed the connection without an answer");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("could not be reached: the secure connection failed");
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("could not be reached: its address is not an http or https address");
    default:
        return QStringLiteral("could not be reached: %1").arg(errorString);
    }
}

} // namespace

QString ClientLanguage(const QString& code)
{
    // Example: " ZH-Hant " becomes "zh-hant" with base "zh", which is compared with each client
    // code's Apertium names. When nothing matches, an empty string is returned, and callers skip
    // it.
    const QString lower = code.trimmed().toLower();
    const QString base = lower.section(QRegularExpression(QStringLiteral("[_-]")), 0, 0);
    for (const char* c : ClientCodes) {
        const QString ours = QString::fromLatin1(c);
        if (ApertiumLanguageNames(ours).contains(base))
            return ours;
    }
    return {};
}

RemoteEngine::RemoteEngine(RemoteSettings settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_network(this)
{
    // Redirects are not followed, so a 3xx answer arrives as a status other than 200 and fails.
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_log = [](const QString& line) {
        std::fprintf(stderr, "VerboloService: %s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    };
}

QString RemoteEngine::label() const
{
    const QString address = m_settings.url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment
                                                    | QUrl::StripTrailingSlash);
    return QStringLiteral("the %1 \"%2\" at %3").arg(kind(), m_settings.name, address);
}

bool RemoteEngine::offers(const QString& source, const QString& target) const
{
    // The mutex is needed because refresh replaces m_pairs on the engine's thread while the router
    // asks from other threads.
    std::lock_guard l(m_mutex);
    return m_pairs.contains({source, target});
}

int RemoteEngine::directionCount() const
{
    std::lock_guard l(m_mutex);
    return int(m_pairs.size());
}

QString RemoteEngine::refreshError() const
{
    std::lock_guard l(m_mutex);
    return m_refreshError;
}

QUrl ServerEndpoint(const QUrl& base, const QString& path)
{
    QUrl u = base;
    QString p = u.path();
    // Example: base path "/api//" with "/translate" gives "/api/translate". Any query or fragment
    // on the base is dropped.
    while (p.endsWith(u'/'))
        p.chop(1);
    u.setPath(p + path);
    u.setQuery(QString());
    u.setFragment(QString());
    return u;
}

QUrl RemoteEngine::endpoint(const QString& path) const
{
    return ServerEndpoint(m_settings.url, path);
}

QString RemoteEngine::scrubbed(QString text) const
{
    // Every occurrence of the key is replaced; with no key set, nothing is replaced.
    if (!m_settings.apiKey.isEmpty())
        text.replace(m_settings.apiKey, QStringLiteral("[API key]"));
    return text;
}

QString RemoteEngine::failureMessage(const QString& reason) const
{
    QString l = label();
    // The first letter is capitalised so the label can open a sentence: "The LibreTranslate server
    // ... did not answer ...".
    l[0] = l.at(0).toUpper();
    return scrubbed(QStringLiteral("%1 %2.").arg(l, reason));
}

void RemoteEngine::log(const QString& line) const
{
    if (m_log)
        m_log(scrubbed(line));
}

void RemoteEngine::send(const QNetworkRequest& request, const QByteArray* body, const CancelTokenPtr& cancel,
                        std::function<void(Answer)> then)
{
    // POST is used when a body is given, and GET otherwise.
    QNetworkReply* reply = body ? m_network.post(request, *body) : m_network.get(request);
    // The timeout, size and cancel handlers share this reason. Once one of them is set, it is
    // reported instead of the error Qt gives for the abort.
    auto reason = std::make_shared<QString>();
    const qint64 maxBytes = m_settings.maxAnswerBytes;
    // The timer is parented to the reply, so it goes away with the reply.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply, reason, this] {
        *reason = QStringLiteral("did not answer within %1 seconds").arg(double(m_settings.timeoutMs) / 1000.0);
        reply->abort();
    });
    timer->start(m_settings.timeoutMs);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, reason, maxBytes](qint64 received, qint64 total) {
        // total is -1 when the size is unknown, and then received alone decides. A reason already
        // set is kept.
        if ((received > maxBytes || total > maxBytes) && reason->isEmpty()) {
            *reason = QStringLiteral("sent an answer larger than %1 bytes").arg(maxBytes);
            reply->abort();
        }
    });
    if (cancel) {
        QPointer<QNetworkReply> r(reply);
        QPointer<RemoteEngine> self(this);
        // onCancel may run on any thread, so the abort is queued to the engine's thread, where the
        // reply lives. The QPointers cover an engine or a reply that is already gone.
        cancel->onCancel([self, r, reason] {
            if (!self)
                return;
            QMetaObject::invokeMethod(self.data(), [r, reason] {
                if (r && r->isRunning()) {
                    *reason = CancelledMessage();
                    r->abort();
                }
            }, Qt::QueuedConnection);
        });
    }
    connect(reply, &QNetworkReply::finished, this, [this, reply, reason, maxBytes, then = std::move(then)] {
        // The reply is deleted later because it is the sender of this signal.
        reply->deleteLater();
        Answer a;
        if (!reason->isEmpty()) {
            a.failure = *reason;
            then(std::move(a));
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray data = reply->readAll();
        // Status 0 means no HTTP answer arrived, so the failure is the network error.
        if (status == 0) {
            a.failure = NetworkReason(reply->error(), reply->errorString());
            then(std::move(a));
            return;
        }
        // The whole body is checked here as well as during the download.
        if (data.size() > maxBytes) {
            a.failure = QStringLiteral("sent an answer larger than %1 bytes").arg(maxBytes);
            then(std::move(a));
            return;
        }
        QJsonParseError pe{};
        const QJsonDocument doc = QJsonDocument::fromJson(data, &pe);
        if (status != 200) {
            QString name = StatusName(status);
            if (name.isEmpty())
                name = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toLower();
            a.failure = QStringLiteral("answered with HTTP status %1").arg(status);
            if (!name.isEmpty())
                a.failure += QStringLiteral(" (%1)").arg(name);
            // A detail is taken only from a body that parsed, and is cut to 300 characters.
            const QString detail = pe.error == QJsonParseError::NoError ? errorDetail(doc).left(300) : QString();
            if (!detail.isEmpty())
                a.failure += QStringLiteral(": ") + detail;
        } else if (pe.error != QJsonParseError::NoError) {
            a.failure = QStringLiteral("sent an answer that is not JSON (%1 at byte %2)")
                            .arg(pe.errorString())
                            .arg(pe.offset);
        } else {
            a.ok = true;
            a.json = doc;
        }
        then(std::move(a));
    });
}

void RemoteEngine::refresh(std::function<void()> finished)
{
    // The call is re-queued onto the engine's thread, where m_network and its replies live.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, finished] { refresh(finished); }, Qt::QueuedConnection);
        return;
    }
    send(listRequest(), nullptr, nullptr, [this, finished](Answer a) {
        RemotePairs pairs;
        QString error = a.failure;
        // A parser that fails without giving a message gets a generic one.
        if (a.ok && !parsePairs(a.json, &pairs, &error) && error.isEmpty())
            error = QStringLiteral("sent a list of languages of a shape it does not know");
        {
            std::lock_guard l(m_mutex);
            m_refreshError = error.isEmpty() ? QString() : failureMessage(error);
            // On failure the previous list stays, and offers keeps answering from it.
            if (error.isEmpty())
                m_pairs = pairs;
        }
        if (!error.isEmpty()) {
            log(QStringLiteral("%1 Its languages are asked for again in 30 seconds.").arg(failureMessage(error)));
            // The retry passes no finished callback, so the caller's callback runs only once.
            QTimer::singleShot(30000, this, [this] { refresh(); });
        } else {
            QStringList directions;
            for (auto it = pairs.begin(); it != pairs.end(); ++it)
                directions << it.key().first + u'_' + it.key().second;
            log(QStringLiteral("%1 offers %2 directions among the client's languages%3%4")
                    .arg(label())
                    .arg(directions.size())
                    .arg(directions.isEmpty() ? QString() : QStringLiteral(": "), directions.join(u' ')));
        }
        // finished runs whether or not the list arrived.
        if (finished)
            finished();
    });
}

void RemoteEngine::translate(TranslationCall call, TranslationDone done)
{
    auto shared = std::make_shared<TranslationCall>(std::move(call));
    // The step is queued even from the engine's own thread, so done never runs inside this call.
    QMetaObject::invokeMethod(this, [this, shared, done = std::move(done)] {
        step(shared, 0, shared->text, done);
    }, Qt::QueuedConnection);
}

void RemoteEngine::step(std::shared_ptr<TranslationCall> call, int index, QString text, TranslationDone done)
{
    // Cancelling is checked before every step, including after each server answer.
    if (call->cancelled()) {
        done(TranslationResult::failure(CancelledMessage()));
        return;
    }
    // Example: with languages fr, en, de, index 0 asks for fr to en, index 1 for en to de, and
    // index 2 ends the chain. Blank text is returned as it is, without asking the server.
    if (index + 1 >= call->languages.size() || text.trimmed().isEmpty()) {
        done(TranslationResult::success(std::move(text)));
        return;
    }
    const QString source = call->languages.at(index);
    const QString target = call->languages.at(index + 1);
    QPair<QString, QString> pair;
    {
        std::lock_guard l(m_mutex);
        // The pair is looked up at each step, because a refresh may have changed the list. A
        // missing pair gives empty codes.
        pair = m_pairs.value({source, target});
    }
    if (pair.first.isEmpty()) {
        done(TranslationResult::failure(failureMessage(QStringLiteral("does not offer translation from %1 to %2")
                                                           .arg(CodeToName(source), CodeToName(target)))));
        return;
    }
    QByteArray body;
    const QNetworkRequest request = translateRequest(pair, text, call->format, &body);
    send(request, &body, call->cancel, [this, call, index, done](Answer a) {
        if (!a.ok) {
            // A cancellation is passed on bare, without the label, so callers can compare it with
            // CancelledMessage().
            done(TranslationResult::failure(a.failure == CancelledMessage() ? a.failure : failureMessage(a.failure)));
            return;
        }
        QString out;
        QString error;
        if (!parseTranslation(a.json, &out, &error)) {
            done(TranslationResult::failure(failureMessage(error)));
            return;
        }
        step(call, index + 1, out, done);
    });
}

} // namespace verbolo::service
