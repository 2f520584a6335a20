#pragma once
// A small web site on 127.0.0.1: every address answers with a page whose
// title is "Page " and the address's path, and every request is recorded.
// Addresses whose path begins with "/slow" are answered after SlowDelay ms,
// so that a browser lists their tabs before it knows their titles. Pages
// under "/retitle" set their title to "Renamed " and their path RetitleDelay
// ms after loading.

#include <QStringList>
#include <QTcpServer>

class PagePeer : public QObject {
    Q_OBJECT
public:
    static constexpr int SlowDelay = 1500;
    static constexpr int RetitleDelay = 800;

    explicit PagePeer(QObject* parent = nullptr);
    bool listen();
    quint16 port() const { return server_.serverPort(); }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }
    QString url(const QString& path) const { return QStringLiteral("http://%1%2").arg(host(), path); }
    // Request targets as received ("/path?query").
    QStringList requests;

private:
    QTcpServer server_;
};
