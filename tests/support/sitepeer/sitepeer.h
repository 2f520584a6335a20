#pragma once
// SitePeer: a small HTTP server on 127.0.0.1 for tests. It plays the page
// translation sites 1, 5 and 7 (the paths of their base addresses) and serves
// plain pages with links and frames:
//
//   /page.html    links: #out to /target.html, #onsite1 to site 1's address
//                 of /target.html (fr_en), #onsite5 likewise for site 5
//   /target.html  a plain page titled "Target"
//   /frames.html  an iframe #f showing /frame1.html
//   /frame1.html  a plain page titled "Frame one"
//   /slow.html    answers after two seconds
//   /russian.html Russian text (#text) in UTF-8 and a relative link #rel to
//                 target.html
//
// A site answers with the page named in its query (served by this peer),
// titled "Site N: " + the page's title, with a banner of the pair in front;
// an unknown page gets a 404. Every request's raw target (path and query as
// sent, "&&" included) is recorded.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

namespace verbolo {

struct ServicesConfig;

class SitePeer : public QObject {
    Q_OBJECT
public:
    explicit SitePeer(QObject* parent = nullptr);
    ~SitePeer() override;

    bool start();              // listens on 127.0.0.1, any free port
    void stop();
    quint16 port() const;
    QString host() const;      // "127.0.0.1:PORT"
    QString url(const QString& path) const;  // "http://127.0.0.1:PORT" + path

    // Points sites 1 to 7 of SERVICES at this peer.
    void applyTo(ServicesConfig& services) const;

    QStringList requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }
    // Whether a request whose raw target starts with PREFIX has come.
    bool received(const QString& prefix) const;

    // The page address a site request carries, or empty for a page request.
    static QString PageOfSiteRequest(const QString& target);

signals:
    void requestReceived(const QString& target);

private:
    void onConnection();
    void answer(class QTcpSocket* socket, const QString& target);
    QByteArray pageBody(const QString& path, QString* title) const;

    QTcpServer server_;
    QStringList requests_;
    QHash<class QTcpSocket*, QByteArray> buffers_;
};

} // namespace verbolo
