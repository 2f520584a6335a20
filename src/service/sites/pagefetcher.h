#pragma once
// Fetches the page that a site request names: http and https only, at most
// MaxBytes and TimeLimit, up to MaxRedirects redirects followed within the
// same or a safer scheme. Every address it goes to, first or after a
// redirect, has its name resolved here and is checked against the
// destination policy: this machine and the local network are refused unless
// the settings allow them, and the service's own port on this machine
// always is, so that a page can make the service neither call itself nor
// probe what answers around it. The connection goes to the address that was
// checked, not to a second resolution of the name. Lives on the thread of
// its QNetworkAccessManager (the server's).

#include "service/http/httpexchange.h"
#include "service/sites/destinationpolicy.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace verbolo::service {

struct FetchedPage {
    bool ok = false;
    QUrl url;                 // where the page came from, after redirects
    int status = 0;           // the origin's HTTP status
    QByteArray contentType;
    QByteArray body;
    QString error;            // why the page could not be fetched
    bool timedOut = false;
    bool refused = false;     // the destination is one pages are not fetched from
};

class PageFetcher : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 DefaultMaxBytes = 10 * 1024 * 1024;
    static constexpr int DefaultTimeLimitMs = 20000;
    static constexpr int MaxRedirects = 10;

    explicit PageFetcher(QObject* parent = nullptr, qint64 maxBytes = DefaultMaxBytes,
                         int timeLimitMs = DefaultTimeLimitMs);

    // The port the service listens on, never fetched from on this machine.
    void setOwnPort(quint16 port) { m_ownPort = port; }
    // Which hosts of this machine and the local network may be fetched from.
    void setPolicy(const DestinationPolicy& policy) { m_policy = policy; }

    // Calls DONE on this object's thread once the page is in or has failed.
    // The fetch stops when CLIENT, who asked for the page, has gone.
    void fetch(const QUrl& url, const QString& language, std::function<void(FetchedPage)> done,
               const ClientWatch& client = {});

private:
    struct Fetch;
    // Resolves the fetch's current address and goes there, or ends it.
    void go(const std::shared_ptr<Fetch>& fetch);
    void request(const std::shared_ptr<Fetch>& fetch, const QHostAddress& address);
    void end(const std::shared_ptr<Fetch>& fetch, FetchedPage page);
    // Why URL may not be fetched from ADDRESS, or empty.
    QString refusal(const QUrl& url, const QHostAddress& address) const;

    QNetworkAccessManager m_network;
    qint64 m_maxBytes;
    int m_timeLimitMs;
    quint16 m_ownPort = 0;
    DestinationPolicy m_policy;
};

// Whether URL names PORT on this machine: a loopback address in any
// spelling, "localhost" and its subdomains, the unspecified address, this
// machine's own addresses and name.
bool IsOwnAddress(const QUrl& url, quint16 port);

// The User-Agent of the service's page fetches; a site request that carries
// it is the service (or another on this machine) calling itself.
extern const QByteArray FetcherUserAgent;

// The text of a page: decoded in the charset of the Content-Type header,
// else the one the page declares in a meta element (bytes invalid in it
// become U+FFFD), else UTF-8 when the bytes are valid UTF-8, else
// windows-1252. A byte order mark outweighs them all.
QString DecodePage(const QByteArray& body, const QByteArray& contentType);

} // namespace verbolo::service
