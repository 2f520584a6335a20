#include "pagepeer.h"

#include <QTcpSocket>

PagePeer::PagePeer(QObject* parent) : QObject(parent)
{
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // Answer once the whole head has come, and read all of it:
                // closing with unread bytes would reset the connection and
                // lose the answer.
                QByteArray head = socket->property("head").toByteArray() + socket->readAll();
                socket->setProperty("head", head);
                if (!head.contains("\r\n\r\n") || socket->property("answered").toBool())
                    return;
                socket->setProperty("answered", true);
                const QList<QByteArray> parts = head.left(head.indexOf("\r\n")).split(' ');
                const QString target = parts.size() > 1 ? QString::fromLatin1(parts[1]) : QString();
                requests.append(target);
                const QString path = target.section(QLatin1Char('?'), 0, 0).toHtmlEscaped();
                const QByteArray body = QStringLiteral("<html><head><title>Page %1</title></head>"
                                                       "<body><p>%1</p></body></html>")
                                            .arg(path)
                                            .toUtf8();
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                              "Connection: close\r\nContent-Length: "
                              + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
        }
    });
}

bool PagePeer::listen()
{
    return server_.listen(QHostAddress::LocalHost, 0);
}
