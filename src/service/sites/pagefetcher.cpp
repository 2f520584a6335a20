#include "service/sites/pagefetcher.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>

#include <memory>

namespace verbolo::service {

const QByteArray FetcherUserAgent = "Mozilla/5.0 (X11; Linux x86_64) VerboloService/1.0";

namespace {

// Why the fetch may not go on from FROM to TO, or nothing.
QString RedirectRefusal(const QUrl& from, const QUrl& to, quint16 ownPort)
{
    const QString scheme = to.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return QStringLiteral("it redirects to %1, which is not a web page address").arg(to.toString());
    if (from.scheme().toLower() == u"https" && scheme == u"http")
        return QStringLiteral("it redirects from a secure address to the insecure %1").arg(to.toString());
    if (ownPort != 0 && IsOwnAddress(to, ownPort))
        return QStringLiteral("it redirects to %1, which is this translation service itself").arg(to.toString());
    return {};
}

} // namespace

bool IsOwnAddress(const QUrl& url, quint16 port)
{
    if (url.port(url.scheme().toLower() == u"https" ? 443 : 80) != port)
        return false;
    QString host = url.host().toLower();
    while (host.endsWith(u'.'))
        host.chop(1);
    if (host == u"localhost" || host.endsWith(u".localhost") || host.isEmpty())
        return true;
    if (host == QHostInfo::localHostName().toLower())
        return true;
    QHostAddress address;
    if (!address.setAddress(host)) {
        // Numeric spellings that the system's resolver takes as addresses
        // ("127.1", "2130706433", "0x7f.1").
        static const QRegularExpression numeric(QStringLiteral("^(0x[0-9a-f]+|[0-9]+)(\\.(0x[0-9a-f]+|[0-9]+)){0,3}$"));
        return numeric.match(host).hasMatch();
    }
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped)
        address = QHostAddress(v4);
    if (address.isLoopback() || address == QHostAddress(QHostAddress::AnyIPv4) || address == QHostAddress(QHostAddress::AnyIPv6))
        return true;
    for (const QHostAddress& own : QNetworkInterface::allAddresses()) {
        if (own.isEqual(address, QHostAddress::TolerantConversion))
            return true;
    }
    return false;
}

PageFetcher::PageFetcher(QObject* parent, qint64 maxBytes, int timeLimitMs)
    : QObject(parent), m_network(this), m_maxBytes(maxBytes), m_timeLimitMs(timeLimitMs)
{
}

void PageFetcher::fetch(const QUrl& url, const QString& language, std::function<void(FetchedPage)> done,
                        const ClientWatch& client)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") {
        FetchedPage p;
        p.url = url;
        p.error = QStringLiteral("only http and https pages are translated");
        done(p);
        return;
    }
    if (m_ownPort != 0 && IsOwnAddress(url, m_ownPort)) {
        FetchedPage p;
        p.url = url;
        p.error = QStringLiteral("it is on this translation service itself");
        done(p);
        return;
    }
    // A name that the system resolves to this machine is the service too.
    QPointer<PageFetcher> self(this);
    checkResolved(url, [self, url, language, done = std::move(done), client](const QString& refusal) mutable {
        if (!self)
            return;
        if (!refusal.isEmpty()) {
            FetchedPage p;
            p.url = url;
            p.error = QStringLiteral("it is on this translation service itself");
            done(p);
            return;
        }
        self->get(url, language, std::move(done), client);
    });
}

void PageFetcher::checkResolved(const QUrl& url, std::function<void(const QString&)> then)
{
    const QString host = url.host();
    if (m_ownPort == 0 || host.isEmpty() || !QHostAddress(host).isNull()) {
        then({});
        return;
    }
    const quint16 ownPort = m_ownPort;
    QHostInfo::lookupHost(host, this, [url, ownPort, then = std::move(then)](const QHostInfo& info) {
        for (const QHostAddress& a : info.addresses()) {
            QUrl resolved = url;
            resolved.setHost(a.toString());
            if (IsOwnAddress(resolved, ownPort))
                return then(QStringLiteral("%1 leads to this translation service itself").arg(url.toString()));
        }
        then({});
    });
}

void PageFetcher::get(const QUrl& url, const QString& language, std::function<void(FetchedPage)> done,
                      const ClientWatch& client)
{
    QNetworkRequest request(url);
    // Every redirect is looked at before it is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    request.setTransferTimeout(m_timeLimitMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, FetcherUserAgent);
    request.setRawHeader("Accept", "text/html,application/xhtml+xml,text/plain;q=0.9,*/*;q=0.5");
    if (!language.isEmpty())
        request.setRawHeader("Accept-Language", language.toLatin1());

    QNetworkReply* reply = m_network.get(request);
    struct State {
        QByteArray body;
        QString ownError;
        bool timedOut = false;
        bool finished = false;
        ClientWatch::Subscription clientGone;
    };
    auto state = std::make_shared<State>();
    auto timer = new QTimer(reply);
    timer->setSingleShot(true);
    const qint64 maxBytes = m_maxBytes;
    const int limitMs = m_timeLimitMs;
    auto tooLarge = [state, reply, maxBytes] {
        state->ownError = QStringLiteral("it is larger than %1 MB").arg(maxBytes / (1024 * 1024));
        reply->abort();
    };
    connect(timer, &QTimer::timeout, reply, [state, reply, limitMs] {
        state->ownError = QStringLiteral("it did not arrive within %1 seconds").arg(limitMs / 1000);
        state->timedOut = true;
        reply->abort();
    });
    timer->start(m_timeLimitMs);
    const quint16 ownPort = m_ownPort;
    connect(reply, &QNetworkReply::redirected, reply, [this, state, reply, ownPort](const QUrl& to) {
        const QString why = RedirectRefusal(reply->url(), to, ownPort);
        if (!why.isEmpty()) {
            state->ownError = why;
            reply->abort();
            return;
        }
        QPointer<QNetworkReply> guarded(reply);
        checkResolved(to, [guarded, state, to](const QString& refusal) {
            if (!guarded || state->finished)
                return;
            if (!refusal.isEmpty()) {
                state->ownError = QStringLiteral("it redirects to %1, which is this translation service itself")
                                      .arg(to.toString());
                guarded->abort();
                return;
            }
            emit guarded->redirectAllowed();
        });
    });
    connect(reply, &QNetworkReply::metaDataChanged, reply, [state, reply, maxBytes, tooLarge] {
        // A translation service answering: a name that leads back to this
        // machine, or a loop through another service.
        if (reply->rawHeader("Server").startsWith("VerboloService")) {
            state->ownError = QStringLiteral("it leads to a translation service on this machine, which does not "
                                             "translate its own pages");
            reply->abort();
            return;
        }
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (length > maxBytes)
            tooLarge();
    });
    connect(reply, &QNetworkReply::readyRead, reply, [state, reply, maxBytes, tooLarge] {
        state->body += reply->readAll();
        if (state->body.size() > maxBytes)
            tooLarge();
    });
    connect(reply, &QNetworkReply::finished, this, [state, reply, done = std::move(done)] {
        if (state->finished)
            return;
        state->finished = true;
        reply->deleteLater();
        FetchedPage page;
        page.url = reply->url();
        page.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        page.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        page.timedOut = state->timedOut;
        if (!state->ownError.isEmpty()) {
            page.error = state->ownError;
        } else {
            state->body += reply->readAll();
            if (reply->error() == QNetworkReply::OperationCanceledError)
                page.error = QStringLiteral("the transfer stalled");
            else if (reply->error() != QNetworkReply::NoError && page.status == 0)
                page.error = reply->errorString();
        }
        page.ok = page.error.isEmpty();
        if (page.ok)
            page.body = std::move(state->body);
        done(std::move(page));
    });
    QPointer<QNetworkReply> guardedReply(reply);
    std::weak_ptr<State> weakState(state);
    state->clientGone = client.onGone([guardedReply, weakState] {
        if (const std::shared_ptr<State> s = weakState.lock(); s && guardedReply && !s->finished) {
            s->ownError = QStringLiteral("the client that asked for it has gone");
            guardedReply->abort();
        }
    });
}

QString DecodePage(const QByteArray& body, const QByteArray& contentType)
{
    auto charsetIn = [](const QString& s) -> QString {
        static const QRegularExpression re(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_.:-]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = re.match(s);
        return m.hasMatch() ? m.captured(1) : QString();
    };
    if (body.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(body.mid(3));
    QString charset = charsetIn(QString::fromLatin1(contentType));
    if (charset.isEmpty()) {
        static const QRegularExpression meta(QStringLiteral("<meta[^>]*charset[^>]*>"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = meta.match(QString::fromLatin1(body.left(4096)));
        if (m.hasMatch())
            charset = charsetIn(m.captured(0));
    }
    if (!charset.isEmpty()) {
        // As declared; what is invalid in it becomes U+FFFD.
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    QStringDecoder western("windows-1252");
    if (western.isValid())
        return western.decode(body);
    return QString::fromLatin1(body);
}

} // namespace verbolo::service
