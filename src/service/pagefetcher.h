#pragma once
// Fetches the page that a site request names: http and https only, at most
// MaxBytes and TimeLimit, redirects followed within the same or a safer
// scheme. Lives on the thread of its QNetworkAccessManager (the server's).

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

    // Calls DONE on this object's thread once the page is in or has failed.
    void fetch(const QUrl& url, const QString& language, std::function<void(FetchedPage)> done);

private:
    QNetworkAccessManager m_network;
    qint64 m_maxBytes;
    int m_timeLimitMs;
};

// The text of a page: the charset of the Content-Type header, else the one
// the page declares in a meta element, else UTF-8 when the bytes are valid
// UTF-8, else windows-1252.
QString DecodePage(const QByteArray& body, const QByteArray& contentType);

} // namespace verbolo::service
