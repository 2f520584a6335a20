#pragma once
// Fetches the page that a site request names: http and https only, at most
// MaxBytes and TimeLimit, redirects followed within the same or a safer
// scheme. No address it goes to, first or after a redirect, is the
// service's own port on this machine: a page cannot make the service call
// itself. Lives on the thread of its QNetworkAccessManager (the server's).

#include "service/http/httpexchange.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace verbolo::service {

struct FetchedPage {
    bool ok = false;
    QUrl url;                 // where the page came from, after redirects
    int status = 0;           // the origin's HTTP status
    QByteArray contentType;
    QByteArray body;
    QString error;            // why the page could not be fetched
    bool timedOut = false;
};

class PageFetcher : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 DefaultMaxBytes = 10 * 1024 * 1024;
    static constexpr int DefaultTimeLimitMs = 20000;

    explicit PageFetcher(QObject* parent = nullptr, qint64 maxBytes = DefaultMaxBytes,
                         int timeLimitMs = DefaultTimeLimitMs);

    // The port the service listens on, never fetched from on this machine.
    void setOwnPort(quint16 port) { m_ownPort = port; }

    // Calls DONE on this object's thread once the page is in or has failed.
    // The fetch stops when CLIENT, who asked for the page, has gone.
    void fetch(const QUrl& url, const QString& language, std::function<void(FetchedPage)> done,
               const ClientWatch& client = {});

private:
    void get(const QUrl& url, const QString& language, std::function<void(FetchedPage)> done, const ClientWatch& client);
    // Calls THEN with why URL may not be fetched once its host name is
    // resolved (a name of this machine on the service's port), or with nothing.
    void checkResolved(const QUrl& url, std::function<void(const QString&)> then);

    QNetworkAccessManager m_network;
    qint64 m_maxBytes;
    int m_timeLimitMs;
    quint16 m_ownPort = 0;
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
