/*
 * Serves fixed test pages over HTTP from a QTcpServer on localhost, and imitates three page
 * translation sites by recognising their base paths. Each connection keeps a buffer in buffers_
 * until its header block is complete. The target from the request line is then recorded in
 * requests_, announced through requestReceived, and passed to answer. answer either serves a page
 * from pageBody or, for a site path, takes the embedded page address from PageOfSiteRequest and
 * wraps that page with a banner. Every answer closes its connection, and port, host and url give a
 * usable value only after start succeeds.
 */
#include "sitepeer/sitepeer.h"

#include "core/services.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace verbolo {

namespace {

// One imitated site: its number, the path prefix that identifies it, and the query key after which
// its page address follows.
struct Site {
    int number;
    const char* path;       // path and "?" of the site's base address
    const char* pageKey;    // the query key that carries the page
};

const Site kSites[] = {
    {1, "/systran/cgi?", "urltext="},
    {5, "/translate_c?", "&&u="},
    {7, "/Translate/index.shtml?", "&&url="},
};

// Returns the first site whose base path begins TARGET, or null when none does, which marks a
// plain page request.
const Site* SiteOf(const QString& target)
{
    for (const Site& s : kSites)
        if (target.startsWith(QLatin1String(s.path)))
            return &s;
    return nullptr;
}

} // namespace

SitePeer::SitePeer(QObject* parent) : QObject(parent)
{
    connect(&server_, &QTcpServer::newConnection, this, &SitePeer::onConnection);
}

SitePeer::~SitePeer() { stop(); }

// Port 0 lets the system choose a free port, which is then read back through port().
bool SitePeer::start() { return server_.listen(QHostAddress::LocalHost, 0); }

void SitePeer::stop()
{
    server_.close();
    // Open connections are dropped at once and their buffers forgotten.
    for (auto it = buffers_.begin(); it != buffers_.end(); ++it)
        it.key()->abort();
    buffers_.clear();
}

quint16 SitePeer::port() const { return server_.serverPort(); }
QString SitePeer::host() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }
QString SitePeer::url(const QString& path) const { return QStringLiteral("http://") + host() + path; }

void SitePeer::applyTo(ServicesConfig& services) const
{
    // Every site entry is replaced by the bare host and port, with no scheme or path.
    for (QString& s : services.site)
        s = host();
}

bool SitePeer::received(const QString& prefix) const
{
    for (const QString& r : requests_)
        if (r.startsWith(prefix))
            return true;
    return false;
}

QString SitePeer::PageOfSiteRequest(const QString& target)
{
    const Site* site = SiteOf(target);
    if (!site)
        return QString();
    const QString key = QLatin1String(site->pageKey);
    const int at = target.indexOf(key);
    if (at < 0)
        return QString();
    QString page = target.mid(at + key.size());
    // The observer's site-1 form puts the pair after the page.
    if (site->number == 1) {
        // For site 1, "urltext=X&&lp=fr_en" is cut to "X".
        const int lp = page.indexOf(QLatin1String("&&lp="));
        if (lp >= 0)
            page.truncate(lp);
    }
    return QUrl::fromPercentEncoding(page.toUtf8());
}

void SitePeer::onConnection()
{
    // Drains every pending connection, since one newConnection signal can stand for several.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        buffers_.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers_.remove(socket);
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // Bytes accumulate until the blank line that ends the headers has arrived; only the
            // request line is used and any body is ignored.
            QByteArray& buffer = buffers_[socket];
            buffer += socket->readAll();
            const int end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
            buffer.clear();
            // A request line with fewer than two words is recorded as an empty target.
            const QString target = requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString();
            requests_.append(target);
            emit requestReceived(target);
            // The slow page is answered after 2000 ms; the QPointer guard skips the answer if the
            // socket was deleted in the meantime.
            if (target.startsWith(QLatin1String("/slow.html"))) {
                QPointer<QTcpSocket> guard(socket);
                QTimer::singleShot(2000, this, [this, guard, target] {
                    if (guard)
                        answer(guard, target);
                });
                return;
            }
            answer(socket, target);
        });
    }
}

QByteArray SitePeer::pageBody(const QString& path, QString* title) const
{
    // These site links point back at this peer, so following them exercises the site paths served
    // here.
    const QByteArray site1 = (QStringLiteral("http://") + host()
                              + QStringLiteral("/systran/cgi?partner=demo-SystranSoft&&f=32&&lp=fr_en&&urltext=")
                              + url(QStringLiteral("/target.html"))).toUtf8();
    const QByteArray site5 = (url(QStringLiteral("/translate_c?sl=fr&&hl=en&&u="))
                              + url(QStringLiteral("/target.html"))).toUtf8();
    if (path == QLatin1String("/page.html")) {
        *title = QStringLiteral("Page");
        return "<p id=\"text\">Bonjour</p>"
               "<p><a id=\"out\" href=\"" + url(QStringLiteral("/target.html")).toUtf8() + "\">out</a></p>"
               "<p><a id=\"onsite1\" href=\"" + site1 + "\">on site 1</a></p>"
               "<p><a id=\"onsite5\" href=\"" + site5 + "\">on site 5</a></p>";
    }
    if (path == QLatin1String("/target.html")) {
        *title = QStringLiteral("Target");
        return "<p id=\"text\">Cible</p>";
    }
    if (path == QLatin1String("/frames.html")) {
        *title = QStringLiteral("Frames");
        return "<p>Cadres</p><iframe id=\"f\" src=\"" + url(QStringLiteral("/frame1.html")).toUtf8() + "\"></iframe>";
    }
    if (path == QLatin1String("/frame1.html")) {
        *title = QStringLiteral("Frame one");
        return "<p id=\"text\">Cadre un</p>";
    }
    if (path == QLatin1String("/russian.html")) {
        *title = QStringLiteral("Russian");
        return QStringLiteral("<p id=\"text\">Привет, мир</p><p><a id=\"rel\" href=\"target.html\">rel</a></p>").toUtf8();
    }
    if (path == QLatin1String("/slow.html")) {
        *title = QStringLiteral("Slow");
        return "<p id=\"text\">Lent</p>";
    }
    // Unknown paths give an empty body and leave TITLE untouched; answer treats an empty body as a
    // 404.
    return QByteArray();
}

void SitePeer::answer(QTcpSocket* socket, const QString& target)
{
    QByteArray status = "200 OK";
    QString title;
    QByteArray body;
    if (const Site* site = SiteOf(target)) {
        const QUrl page(PageOfSiteRequest(target));
        QString pageTitle;
        // Only pages on this peer's port are served through a site. A page address without a port
        // gives -1 from QUrl, so it also ends in a 404.
        const QByteArray pageContent = page.port() == port() ? pageBody(page.path(), &pageTitle) : QByteArray();
        if (pageContent.isEmpty()) {
            status = "404 Not Found";
            title = QStringLiteral("Site %1: not found").arg(site->number);
        } else {
            title = QStringLiteral("Site %1: %2").arg(site->number).arg(pageTitle);
            body = "<div id=\"site\">Translated by site " + QByteArray::number(site->number) + "</div>" + pageContent;
        }
    } else {
        // QUrl drops the query, so "/target.html?x=1" serves /target.html.
        body = pageBody(QUrl(target).path(), &title);
        if (body.isEmpty()) {
            status = "404 Not Found";
            title = QStringLiteral("Not found");
        }
    }
    const QByteArray html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title.toUtf8()
                            + "</title></head><body>" + body + "</body></html>";
    // Content-Length is the byte size of the UTF-8 page, and the connection is closed after the
    // write.
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                  + QByteArray::number(html.size()) + "\r\nConnection: close\r\n\r\n" + html);
    socket->disconnectFromHost();
}

} // namespace verbolo
