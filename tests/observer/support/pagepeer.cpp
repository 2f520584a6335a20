/*
 * Serves every connection from one QTcpServer on 127.0.0.1. Each socket keeps its unanswered bytes
 * in its "buffer" property between readyRead calls. Each complete request head gets a generated
 * page, and its target is appended to requests. Only the request line is read; the other headers
 * are ignored.
 */
#include "pagepeer.h"

#include <QTcpSocket>
#include <QTimer>

PagePeer::PagePeer(QObject* parent) : QObject(parent)
{
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            // A socket is deleted once its client disconnects, and its handlers and pending slow
            // answers go with it.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // Every complete request head is answered in turn; the
                // connection stays open for the next, as browsers expect.
                QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
                for (qsizetype end; (end = buffer.indexOf("\r\n\r\n")) >= 0;) {
                    const QByteArray head = buffer.left(end);
                    buffer.remove(0, end + 4);
                    // From "GET /a?b=1 HTTP/1.1" the target is "/a?b=1" and the path is "/a", so
                    // the title reads "Page /a"; a request line without a space gives an empty
                    // target.
                    const QList<QByteArray> parts = head.left(head.indexOf("\r\n")).split(' ');
                    const QString target = parts.size() > 1 ? QString::fromLatin1(parts[1]) : QString();
                    requests.append(target);
                    // Escaping keeps a path such as /<b> from adding markup to the page.
                    const QString path = target.section(QLatin1Char('?'), 0, 0).toHtmlEscaped();
                    // A page under /retitle renames itself a moment after it loaded.
                    const QString script = target.startsWith(QLatin1String("/retitle"))
                        ? QStringLiteral("<script>setTimeout(function () { document.title = 'Renamed ' + "
                                         "location.pathname; }, %1);</script>").arg(RetitleDelay)
                        : QString();
                    const QByteArray body = QStringLiteral("<html><head><title>Page %1</title></head>"
                                                           "<body><p>%1</p>%2</body></html>")
                                                .arg(path, script)
                                                .toUtf8();
                    // Content-Length counts the body's UTF-8 bytes, which lets the connection stay
                    // open for the next request.
                    const QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                                              "Cache-Control: no-store\r\nContent-Length: "
                        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
                    if (target.startsWith(QLatin1String("/slow"))) {
                        QTimer::singleShot(SlowDelay, socket, [socket, answer] { socket->write(answer); });
                        continue;
                    }
                    socket->write(answer);
                }
                // Keeps any incomplete head for the next readyRead.
                socket->setProperty("buffer", buffer);
            });
        }
    });
}

bool PagePeer::listen()
{
    // Port 0 lets the system pick a free port, which port() then reports.
    return server_.listen(QHostAddress::LocalHost, 0);
}
