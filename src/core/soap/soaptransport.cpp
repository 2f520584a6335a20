/*
 * Runs blocking HTTP exchanges for a SOAP client on a Qt network manager. A transport first
 * fetches and caches the service description through port(); call() then posts envelopes to the
 * endpoint it names. Both go through exchange(), which sends the request and spins a local event
 * loop until the reply ends, a time-out fires, the answer grows too large or cancel() aborts it.
 * It turns each failure into a SoapError worded for the user. Proxy choice sits in a factory
 * replaced on each setProxy(), and current_ allows one exchange per transport at a time.
 */
#include "core/soap/soaptransport.h"

#include "core/soap/soapanswer.h"
#include "core/soap/soaperror.h"

#include <QEventLoop>
#include <QHash>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace verbolo {

namespace {

// Sent as the User-Agent header on every exchange, description fetches and calls alike.
const QByteArray kUserAgent = QByteArrayLiteral("Borland SOAP 1.1");
// 128 MB. A download that passes this size is aborted and reported in whole megabytes
// (kMaxAnswerBytes >> 20 gives 128).
constexpr qint64 kMaxAnswerBytes = 128LL * 1024 * 1024;

// Whether HOST is this machine: "localhost" and its subdomains, 127.0.0.0/8
// and ::1. Such addresses are always reached directly, as browsers do: a
// proxy would take them for its own machine.
bool IsLoopbackHost(const QString& host)
{
    // Lower-cased first so "LocalHost" matches; the trailing-dot forms cover fully qualified
    // names. setAddress accepts only literal addresses, so any other name is not counted as
    // loopback.
    const QString h = host.toLower();
    if (h == QLatin1String("localhost") || h == QLatin1String("localhost.") || h.endsWith(QLatin1String(".localhost"))
        || h.endsWith(QLatin1String(".localhost.")))
        return true;
    QHostAddress address;
    return address.setAddress(h) && address.isLoopback();
}

// The proxy of one manager: the transport's own proxy when it has one,
// otherwise the system's configuration (http_proxy, https_proxy, no_proxy
// and the desktop's settings); loopback addresses go direct either way.
// Asking the system costs about a millisecond, more than a call on the local
// network, so the answer for each scheme, host and port is kept.
class TransportProxyFactory : public QNetworkProxyFactory {
public:
    // An empty OWN means the system configuration is asked.
    explicit TransportProxyFactory(std::optional<QNetworkProxy> own = std::nullopt) : own_(std::move(own)) {}

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        // The loopback test comes before the transport's own proxy, so even an explicitly set
        // proxy is bypassed for this machine.
        if (IsLoopbackHost(query.peerHostName()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        if (own_)
            return {*own_};
        // An https query to host h on port 8443 gives the key "https|h|8443". The cache lives as
        // long as the factory, so each setProxy, which installs a new factory, starts it empty.
        const QString key = query.protocolTag() + QLatin1Char('|') + query.peerHostName() + QLatin1Char('|')
                            + QString::number(query.peerPort());
        auto it = known_.constFind(key);
        if (it != known_.constEnd())
            return *it;
        const QList<QNetworkProxy> proxies = systemProxyForQuery(query);
        known_.insert(key, proxies);
        return proxies;
    }

private:
    std::optional<QNetworkProxy> own_;
    QHash<QString, QList<QNetworkProxy>> known_;
};

// " through the proxy HOST:PORT" when URL goes through one, else empty.
QString ViaProxy(QNetworkAccessManager* manager, const QUrl& url)
{
    // Asks the same factory the manager uses, so the proxy named is the one the request went
    // through, taken from the cache when the system was asked.
    QNetworkProxyFactory* factory = manager->proxyFactory();
    if (!factory)
        return {};
    const QList<QNetworkProxy> proxies = factory->queryProxy(QNetworkProxyQuery(url));
    if (proxies.isEmpty())
        return {};
    const QNetworkProxy& p = proxies.constFirst();
    // DefaultProxy and host-less entries are not named, so the phrase appears only when a concrete
    // proxy host is known.
    if (p.type() == QNetworkProxy::NoProxy || p.type() == QNetworkProxy::DefaultProxy || p.hostName().isEmpty())
        return {};
    return QStringLiteral(" through the proxy %1:%2").arg(p.hostName()).arg(p.port());
}

QString statusText(int status, const QString& reason)
{
    // A status of 404 with reason "Not Found" gives "404 (Not Found)"; an empty reason gives just
    // "404".
    return reason.trimmed().isEmpty() ? QString::number(status)
                                      : QStringLiteral("%1 (%2)").arg(status).arg(reason.trimmed());
}

QString WithoutFullStop(QString text)
{
    // Avoids a doubled full stop when the text is placed inside a sentence: "Connection refused."
    // becomes "Connection refused".
    text = text.trimmed();
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

bool splitProxy(const QString& text, QString* host, int* port)
{
    // The last colon splits, so "proxy.lan:3128" gives host "proxy.lan" and port 3128. HOST is
    // written before the port is checked, and checkProxy relies on that to tell an empty host
    // apart from other failures. The port must lie in 1..65535.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    *host = text.left(colon).trimmed();
    bool ok = false;
    *port = text.mid(colon + 1).trimmed().toInt(&ok);
    return ok && !host->isEmpty() && *port > 0 && *port < 65536;
}

} // namespace

SoapTransport::SoapTransport(QString descriptionUrl, QString serviceName, QString portName, QObject* parent,
                             QNetworkAccessManager* shared)
    : QObject(parent),
      descriptionUrl_(std::move(descriptionUrl)),
      serviceName_(std::move(serviceName)),
      portName_(std::move(portName)),
      manager_(shared ? shared : new QNetworkAccessManager(this))
{
    // The manager takes ownership of the factory. On a shared manager this replaces the factory
    // for every transport using it, so the last proxy set applies to all of them.
    manager_->setProxyFactory(new TransportProxyFactory);
}

SoapTransport::~SoapTransport()
{
    // current_ is a QPointer, so a reply already deleted reads as null and is not touched.
    if (current_)
        current_->abort();
}

void SoapTransport::setProxy(const QString& proxy)
{
    proxy_ = proxy;
    QString host;
    int port = 0;
    if (proxy.isEmpty()) {
        // An empty text restores the system configuration through a fresh factory, which also
        // drops the cached answers. An unparsable text leaves the previous factory in place.
        manager_->setProxyFactory(new TransportProxyFactory);
    } else if (splitProxy(proxy, &host, &port)) {
        manager_->setProxyFactory(
            new TransportProxyFactory(QNetworkProxy(QNetworkProxy::HttpProxy, host, static_cast<quint16>(port))));
    }
    // A proxy text without a host or port is refused at each exchange.
}

void SoapTransport::checkProxy() const
{
    if (proxy_.isEmpty())
        return;
    QString host;
    int port = 0;
    if (!splitProxy(proxy_, &host, &port)) {
        // splitProxy fills host whenever a colon exists, so ":8080" reports a missing host.
        // "proxy", which has no colon, and "proxy:abc" report the general form error.
        const bool noHost = proxy_.lastIndexOf(QLatin1Char(':')) >= 0 && host.isEmpty();
        throw SoapError(SoapError::Transport,
                        noHost ? QStringLiteral("The proxy \"%1\" has no host name. Set the proxy's address "
                                                "in the proxy settings, or turn the proxy off.")
                                     .arg(proxy_)
                               : QStringLiteral("The proxy \"%1\" is not a host name and a port.").arg(proxy_));
    }
}

void SoapTransport::cancel()
{
    // The flag stays set until resetCancel(), so every later exchange on this transport throws
    // Cancelled at once.
    cancelled_ = true;
    if (current_)
        current_->abort();
}

SoapTransport::Exchange SoapTransport::exchange(QNetworkRequest request, const QByteArray* postBody,
                                                const QString& what)
{
    // Three checks come before anything is sent: a cancelled transport, a second exchange started
    // from inside the event loop of the first, and a malformed proxy text.
    if (cancelled_)
        throw SoapError(SoapError::Cancelled, QStringLiteral("The translation was cancelled."));
    if (current_)
        throw SoapError(SoapError::Transport, QStringLiteral("The transport is busy with another call."));
    checkProxy();

    request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
    // HTTP/2 is turned off and the cache is bypassed for both loading and saving, so every
    // exchange is a fresh HTTP/1.1 request.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    QNetworkReply* reply = postBody ? manager_->post(request, *postBody) : manager_->get(request);
    // current_ lets cancel() and the destructor abort this reply; it is cleared before any result
    // or error leaves.
    current_ = reply;
    QEventLoop loop;
    bool timedOut = false;
    bool tooLarge = false;
    QTimer timer;
    timer.setSingleShot(true);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Aborting makes the reply finish, which quits the loop; the flag tells this cause apart from
    // a network error once the loop has ended.
    connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > kMaxAnswerBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    // A time-out of 0 or less starts no timer, so the exchange waits until the reply ends or is
    // cancelled.
    if (timeOut_ > 0) {
        connect(&timer, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            reply->abort();
        });
        timer.start(timeOut_);
    }
    // A reply that has already finished will not emit finished again, so running the loop then
    // would never return.
    if (!reply->isFinished())
        loop.exec(QEventLoop::AllEvents);
    timer.stop();
    current_ = nullptr;

    Exchange result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    // The body of a reply aborted by the size limit, the timer or cancel() is not read.
    if (!timedOut && !tooLarge && !cancelled_)
        result.body = reply->readAll();
    reply->deleteLater();

    // The address and the proxy are put into words only for an error.
    const auto url = [&request] { return request.url().toString(QUrl::RemoveUserInfo); };
    // Cancel, time-out and size limit are checked first. The abort they caused shows as a network
    // error, which would otherwise be reported as a failure to reach the host.
    if (cancelled_)
        throw SoapError(SoapError::Cancelled, QStringLiteral("The translation was cancelled."));
    if (timedOut)
        throw SoapError(SoapError::TimeOut,
                        QStringLiteral("No answer from %1 %2 within %3 ms (the TimeOut setting).")
                            .arg(what, url(), QString::number(timeOut_)));
    if (tooLarge)
        throw SoapError(SoapError::Transport, QStringLiteral("The answer from %1 %2 is larger than %3 MB.")
                                                  .arg(what, url(), QString::number(kMaxAnswerBytes >> 20)));
    QString subject = what;  // what starts a sentence
    // Upper-cases only the first letter: "the service description" becomes "The service
    // description".
    if (!subject.isEmpty())
        subject[0] = subject[0].toUpper();
    if (error == QNetworkReply::TooManyRedirectsError)
        throw SoapError(SoapError::Transport, QStringLiteral("%1 %2%3 redirects again and again; it was given up after "
                                                             "%4 redirects.")
                                                  .arg(subject, url(), ViaProxy(manager_, request.url()))
                                                  .arg(request.maximumRedirectsAllowed()));
    if (error == QNetworkReply::InsecureRedirectError)
        throw SoapError(SoapError::Transport, QStringLiteral("%1 %2%3 redirects from a secure address to an insecure one.")
                                                  .arg(subject, url(), ViaProxy(manager_, request.url())));
    // A peer that was reached but sent no HTTP answer: it speaks something else.
    if (result.status == 0 && (error == QNetworkReply::RemoteHostClosedError || error == QNetworkReply::ProtocolFailure))
        throw SoapError(SoapError::Transport, QStringLiteral("%1 %2%3 did not answer in HTTP: what came back is not a web "
                                                             "server's answer.")
                                                  .arg(subject, url(), ViaProxy(manager_, request.url())));
    // Errors of the connection itself (below 100; HTTP statuses and content
    // errors come later in the enumeration).
    const bool connectionFailed = error != QNetworkReply::NoError && int(error) < 100;
    // A status shows the server did answer in HTTP but the connection broke during the answer.
    // RemoteHostClosedError is reported without the error text in parentheses.
    if (connectionFailed && result.status != 0) {
        const QString detail = error == QNetworkReply::RemoteHostClosedError
                                   ? QString()
                                   : QStringLiteral(" (%1)").arg(WithoutFullStop(errorText));
        throw SoapError(SoapError::Transport,
                        QStringLiteral("The answer from %1 %2%3 is incomplete: the connection closed early%4.")
                            .arg(what, url(), ViaProxy(manager_, request.url()), detail));
    }
    // An HTTP status with a body is judged by the caller (a fault comes with
    // status 500); a failure without any HTTP answer ends here.
    if (error != QNetworkReply::NoError && result.status == 0)
        throw SoapError(SoapError::Transport, QStringLiteral("Could not reach %1 %2%3: %4")
                                                  .arg(what, url(), ViaProxy(manager_, request.url()), errorText));
    // The proxy is looked up only for non-200 answers, because callers use it only in error
    // messages.
    if (result.status != 200)
        result.via = ViaProxy(manager_, request.url());
    return result;
}

const PortDescription& SoapTransport::port()
{
    // The description is fetched once and reused until forgetDescription(); a failed fetch stores
    // nothing, so the next use tries again.
    if (port_)
        return *port_;
    const QUrl url(descriptionUrl_);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw SoapError(SoapError::Description,
                        QStringLiteral("The service description address \"%1\" is not an HTTP address.").arg(descriptionUrl_));
    QNetworkRequest request(url);
    // Redirects are followed for the description, but never from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    const Exchange ex = exchange(request, nullptr, QStringLiteral("the service description"));
    if (ex.status != 200)
        throw SoapError(SoapError::Description,
                        QStringLiteral("Could not fetch the service description %1%2: HTTP status %3.")
                            .arg(url.toString(QUrl::RemoveUserInfo), ex.via, statusText(ex.status, ex.reason)));
    PortDescription read = ReadServiceDescription(ex.body, serviceName_, portName_, url.toString(QUrl::RemoveUserInfo));
    // A relative address is taken from where the description came from.
    read.endpoint = url.resolved(QUrl(read.endpoint)).toString();
    for (OperationBinding& op : read.operations)
        op.endpoint = read.endpoint;
    port_ = std::move(read);
    // Counts only successful reads; a throw from ReadServiceDescription leaves the count and port_
    // unchanged.
    ++descriptionFetches_;
    return *port_;
}

OperationBinding SoapTransport::operation(const QString& name)
{
    const PortDescription& p = port();
    const OperationBinding* op = p.find(name);
    if (!op)
        throw SoapError(SoapError::Description,
                        QStringLiteral("The service description %1 has no operation \"%2\" for port \"%3\".")
                            .arg(descriptionUrl_, name, portName_));
    // Returned by value, so the binding stays valid after forgetDescription() drops the port.
    return *op;
}

QByteArray SoapTransport::call(const OperationBinding& operation, const QByteArray& envelope)
{
    const QUrl url(operation.endpoint);
    // The endpoint comes from the description, so a non-HTTP address there fails as a Description
    // error, not a Transport one.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw SoapError(SoapError::Description,
                        QStringLiteral("The service description %1 gives the address \"%2\", which is not an HTTP address.")
                            .arg(descriptionUrl_, operation.endpoint));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml"));
    // The action is wrapped in double quotes; an empty action is sent as a pair of quotes.
    request.setRawHeader("SOAPAction", '"' + operation.soapAction.toUtf8() + '"');
    // Redirects are not followed for a call, so a 3xx answer reaches the status check below and is
    // reported with its status.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const Exchange ex = exchange(request, &envelope, QStringLiteral("the translation service"));
    if (ex.status == 200)
        return ex.body;
    QString fault;
    // A non-200 answer, such as a 500, is read as a fault first; a body that is not a SOAP fault
    // falls through to the HTTP status error.
    if (IsSoapFault(ex.body, &fault))
        throw SoapError(SoapError::Fault, fault);
    throw SoapError(SoapError::Transport,
                    QStringLiteral("The translation service %1%2 answered with HTTP status %3.")
                        .arg(url.toString(QUrl::RemoveUserInfo), ex.via, statusText(ex.status, ex.reason)));
}

} // namespace verbolo
