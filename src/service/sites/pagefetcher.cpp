/*
 * Fetches a web page for translation, checking each hop itself. fetch creates a shared Fetch
 * record and starts the overall timer and a watch on the client. go checks the scheme, the host
 * and the own address, then resolves the name; the lookup callback picks the first resolved
 * address the policy accepts. request connects to that address while sending the original Host,
 * and follows redirects by hand through go again. Timeout, client departure, refusal, error and
 * success all go through end, which acts once, cancels the pending step and calls done. DecodePage
 * turns the body into text.
 */
#include "service/sites/pagefetcher.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace verbolo::service {

const QByteArray FetcherUserAgent = "Mozilla/5.0 (X11; Linux x86_64) VerboloService/1.0";

namespace {

// Why the fetch may not go on from FROM to TO, or nothing.
QString RedirectRefusal(const QUrl& from, const QUrl& to, quint16 ownPort)
{
    // Only the scheme and the direction are checked here; the target host is resolved and checked
    // when go runs for it.
    const QString scheme = to.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return QStringLiteral("it redirects to %1, which is not a web page address").arg(to.toString());
    // A redirect from https to http is refused, while one from http to https is followed.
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
    // A host that QHostAddress cannot parse but that looks numeric is taken as own without
    // resolving it, since such spellings can reach loopback. Other names give false here and are
    // checked after resolution.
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
    // Loopback, the wildcard addresses and every address of this machine's interfaces count as
    // own.
    if (address.isLoopback() || address == QHostAddress(QHostAddress::AnyIPv4) || address == QHostAddress(QHostAddress::AnyIPv6))
        return true;
    for (const QHostAddress& own : QNetworkInterface::allAddresses()) {
        if (own.isEqual(address, QHostAddress::TolerantConversion))
            return true;
    }
    return false;
}

// timeLimitMs bounds both the whole fetch and each transfer's inactivity.
PageFetcher::PageFetcher(QObject* parent, qint64 maxBytes, int timeLimitMs)
    : QObject(parent), m_network(this), m_maxBytes(maxBytes), m_timeLimitMs(timeLimitMs)
{
    // The addresses checked are the ones connected to: no proxy in between.
    m_network.setProxy(QNetworkProxy::NoProxy);
}

// Shared by the callbacks of each step. finished makes later callbacks no-ops once end has run,
// and reply and lookup let end cancel the step in progress.
struct PageFetcher::Fetch {
    QUrl url;  // where the fetch is now, as the page names it
    QString language;
    std::function<void(FetchedPage)> done;
    ClientWatch client;
    ClientWatch::Subscription clientGone;
    QTimer timer;  // the whole fetch, redirects included
    int redirects = 0;
    int lookup = -1;
    QPointer<QNetworkReply> reply;
    QByteArray body;
    QString ownError;
    bool timedOut = false;
    bool finished = false;
};

void PageFetcher::fetch(const QUrl& url, const QString& language, std::function<void(FetchedPage)> done,
                        const ClientWatch& client)
{
    // The fetch is held by the step in progress: the name's resolution or the request.
    auto fetch = std::make_shared<Fetch>();
    fetch->url = url;
    fetch->language = language;
    fetch->done = std::move(done);
    fetch->client = client;
    fetch->timer.setSingleShot(true);
    std::weak_ptr<Fetch> weak(fetch);
    const int limitMs = m_timeLimitMs;
    // A limit of 15000 ms is reported as "15 seconds"; the weak pointer keeps the timer's
    // connection from owning the record.
    connect(&fetch->timer, &QTimer::timeout, this, [this, weak, limitMs] {
        if (const std::shared_ptr<Fetch> f = weak.lock()) {
            FetchedPage p;
            p.url = f->url;
            p.error = QStringLiteral("it did not arrive within %1 seconds").arg(limitMs / 1000);
            p.timedOut = true;
            end(f, p);
        }
    });
    fetch->timer.start(m_timeLimitMs);
    QPointer<PageFetcher> self(this);
    // Stored in the record and cleared by end, so a client departure after the fetch has ended
    // does nothing.
    fetch->clientGone = client.onGone([self, weak] {
        const std::shared_ptr<Fetch> f = weak.lock();
        if (!self || !f)
            return;
        // Later, on this object's thread: the client may be told gone from within a call here.
        QMetaObject::invokeMethod(self.data(), [self, f] {
            if (!self)
                return;
            FetchedPage p;
            p.url = f->url;
            p.error = QStringLiteral("the client that asked for it has gone");
            self->end(f, p);
        }, Qt::QueuedConnection);
    });
    // After this, the record lives only through the captures of the pending lookup or reply
    // callbacks.
    go(fetch);
}

QString PageFetcher::refusal(const QUrl& url, const QHostAddress& address) const
{
    // The resolved address stands in for the name, so a name leading to this machine on the
    // service's port is refused.
    QUrl at = url;
    at.setHost(address.toString());
    if (m_ownPort != 0 && IsOwnAddress(at, m_ownPort))
        return QStringLiteral("it is on this translation service itself");
    // A host allowed by name passes whatever it resolves to; otherwise the address must be public
    // or lie in an allowed range.
    if (m_policy.allowsName(url.host()) || m_policy.allowsAddress(address))
        return {};
    return QStringLiteral("%1 is an address of this machine or the local network (%2), which the service does not "
                          "fetch pages from; the settings file VerboloService.ini allows such hosts by name or "
                          "range in [Sites] AllowedHosts")
        .arg(url.host(), address.toString());
}

void PageFetcher::go(const std::shared_ptr<Fetch>& fetch)
{
    const QUrl url = fetch->url;
    const QString scheme = url.scheme().toLower();
    auto fail = [&](const QString& why) {
        FetchedPage p;
        p.url = url;
        p.error = why;
        end(fetch, p);
    };
    if (scheme != u"http" && scheme != u"https")
        return fail(QStringLiteral("only http and https pages are translated"));
    if (url.host().isEmpty())
        return fail(QStringLiteral("its address names no host"));
    if (m_ownPort != 0 && IsOwnAddress(url, m_ownPort))
        return fail(QStringLiteral("it is on this translation service itself"));
    QPointer<PageFetcher> self(this);
    // Every spelling of an address ("127.1", "2130706433") is resolved as
    // the system would connect to it, and the result is what is checked.
    fetch->lookup = QHostInfo::lookupHost(url.host(), this, [self, f = fetch](const QHostInfo& info) {
        // A lookup that completes after the fetch has ended is ignored.
        if (!self || f->finished)
            return;
        f->lookup = -1;
        FetchedPage p;
        p.url = f->url;
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            p.error = QStringLiteral("the host %1 is not known").arg(f->url.host());
            return self->end(f, p);
        }
        // IPv4 first: the address tried is the only one, and a machine
        // without an IPv6 route still reaches a host that has both.
        QList<QHostAddress> addresses = info.addresses();
        std::stable_partition(addresses.begin(), addresses.end(), [](const QHostAddress& a) {
            return a.protocol() == QAbstractSocket::IPv4Protocol;
        });
        QString why;
        // The first acceptable address is used; if none is, the last refusal is reported and the
        // page is marked refused.
        for (const QHostAddress& a : std::as_const(addresses)) {
            why = self->refusal(f->url, a);
            if (why.isEmpty())
                return self->request(f, a);
        }
        p.error = why;
        p.refused = true;
        self->end(f, p);
    });
}

void PageFetcher::request(const std::shared_ptr<Fetch>& fetch, const QHostAddress& address)
{
    const QUrl url = fetch->url;
    // Connecting to the checked address rather than the name keeps a second resolution from
    // leading elsewhere.
    QUrl pinned = url;
    pinned.setHost(address.toString());
    QNetworkRequest request(pinned);
    // The name the page was asked for goes to the server and, for https,
    // is what its certificate must name.
    request.setRawHeader("Host", url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1());
    if (url.scheme().toLower() == u"https")
        request.setPeerVerifyName(url.host());
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Redirects are followed here, each one checked and resolved again.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A transfer idle this long is aborted, and the finished handler reports the resulting
    // OperationCanceledError as a stall.
    request.setTransferTimeout(m_timeLimitMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, FetcherUserAgent);
    request.setRawHeader("Accept", "text/html,application/xhtml+xml,text/plain;q=0.9,*/*;q=0.5");
    if (!fetch->language.isEmpty())
        request.setRawHeader("Accept-Language", fetch->language.toLatin1());

    QNetworkReply* reply = m_network.get(request);
    fetch->reply = reply;
    fetch->body.clear();
    const qint64 maxBytes = m_maxBytes;
    std::weak_ptr<Fetch> weak(fetch);
    // The error is recorded before aborting, so the finished handler reports the size instead of a
    // cancellation.
    auto tooLarge = [weak, reply, maxBytes] {
        if (const std::shared_ptr<Fetch> f = weak.lock())
            f->ownError = QStringLiteral("it is larger than %1 MB").arg(maxBytes / (1024 * 1024));
        reply->abort();
    };
    // Headers are checked on arrival, so an announced oversized body is refused before it is
    // downloaded.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [weak, reply, maxBytes, tooLarge] {
        const std::shared_ptr<Fetch> f = weak.lock();
        if (!f)
            return;
        // A translation service answering: a name that leads back to this
        // machine, or a loop through another service.
        if (reply->rawHeader("Server").startsWith("VerboloService")) {
            f->ownError = QStringLiteral("it leads to a translation service on this machine, which does not "
                                         "translate its own pages");
            reply->abort();
            return;
        }
        // Without Content-Length this is 0 and passes; readyRead enforces the limit on what
        // actually arrives.
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (length > maxBytes)
            tooLarge();
    });
    connect(reply, &QNetworkReply::readyRead, reply, [weak, reply, maxBytes, tooLarge] {
        const std::shared_ptr<Fetch> f = weak.lock();
        if (!f)
            return;
        f->body += reply->readAll();
        if (f->body.size() > maxBytes)
            tooLarge();
    });
    connect(reply, &QNetworkReply::finished, this, [this, f = fetch, reply] {
        reply->deleteLater();
        // Ignored once end has run or when a redirect has replaced this reply; deleteLater comes
        // first, so the reply is freed either way.
        if (f->finished || f->reply != reply)
            return;
        FetchedPage page;
        page.url = f->url;
        page.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        page.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        // The size and self-loop errors win over whatever status the reply carried.
        if (!f->ownError.isEmpty()) {
            page.error = f->ownError;
            return end(f, page);
        }
        f->body += reply->readAll();
        const QByteArray location = reply->rawHeader("Location");
        if (page.status >= 300 && page.status < 400 && location.isEmpty()) {
            page.error = QStringLiteral("it answers %1 without an address to go on to").arg(page.status);
            return end(f, page);
        }
        if (page.status >= 300 && page.status < 400) {
            const QUrl to = f->url.resolved(QUrl::fromEncoded(location.trimmed()));
            QString why = RedirectRefusal(f->url, to, m_ownPort);
            if (why.isEmpty() && !to.isValid())
                why = QStringLiteral("it redirects to an address that is not valid");
            if (why.isEmpty() && ++f->redirects > MaxRedirects)
                why = QStringLiteral("it redirects more than %1 times").arg(MaxRedirects);
            if (!why.isEmpty()) {
                page.error = why;
                return end(f, page);
            }
            f->url = to;
            // The new address is resolved and checked like the first, while the overall timer
            // keeps running across hops.
            return go(f);
        }
        // An HTTP error status such as 404 still keeps the body; only a failure without any status
        // loses it.
        if (reply->error() == QNetworkReply::OperationCanceledError)
            page.error = QStringLiteral("the transfer stalled");
        else if (reply->error() != QNetworkReply::NoError && page.status == 0)
            page.error = reply->errorString();
        else
            page.body = std::move(f->body);
        page.ok = page.error.isEmpty();
        end(f, page);
    });
}

void PageFetcher::end(const std::shared_ptr<Fetch>& fetch, FetchedPage page)
{
    // A second ending, e.g. the timer firing while a reply finishes, returns here.
    if (fetch->finished)
        return;
    fetch->finished = true;
    fetch->timer.stop();
    fetch->clientGone = ClientWatch::Subscription();
    if (fetch->lookup >= 0)
        QHostInfo::abortHostLookup(fetch->lookup);
    if (fetch->reply) {
        QNetworkReply* reply = fetch->reply;
        // Nulled before abort, so the finished signal that abort emits sees a different reply and
        // returns.
        fetch->reply = nullptr;
        reply->abort();
    }
    if (!page.ok)
        page.body.clear();
    // Moved out, so the record no longer holds done or its captures.
    auto done = std::move(fetch->done);
    done(std::move(page));
}

QString DecodePage(const QByteArray& body, const QByteArray& contentType)
{
    auto charsetIn = [](const QString& s) -> QString {
        static const QRegularExpression re(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_.:-]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = re.match(s);
        return m.hasMatch() ? m.captured(1) : QString();
    };
    // A UTF-8 byte order mark overrides any declared charset and is stripped.
    if (body.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(body.mid(3));
    QString charset = charsetIn(QString::fromLatin1(contentType));
    if (charset.isEmpty()) {
        static const QRegularExpression meta(QStringLiteral("<meta[^>]*charset[^>]*>"), QRegularExpression::CaseInsensitiveOption);
        // Only the first 4096 bytes are searched for a meta charset; they are read as Latin-1, so
        // each byte is one character.
        const QRegularExpressionMatch m = meta.match(QString::fromLatin1(body.left(4096)));
        if (m.hasMatch())
            charset = charsetIn(m.captured(0));
    }
    if (!charset.isEmpty()) {
        // As declared; what is invalid in it becomes U+FFFD.
        QStringDecoder decoder(charset.toLatin1().constData());
        // An unknown charset name falls through to the guesses below.
        if (decoder.isValid())
            return decoder.decode(body);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(body);
    // Without a usable declared charset, the body is UTF-8 if it decodes cleanly, else
    // windows-1252, and Latin-1 only when that codec is missing.
    if (!utf8.hasError())
        return text;
    QStringDecoder western("windows-1252");
    if (western.isValid())
        return western.decode(body);
    return QString::fromLatin1(body);
}

} // namespace verbolo::service
