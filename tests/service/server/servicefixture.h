#pragma once
// Test helpers: VerboloService started as its own process on a free port of
// 127.0.0.1, a small page server for the sites to fetch from, and blocking
// HTTP calls.

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

class QTcpSocket;

struct HttpResult {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    QByteArray contentSecurityPolicy;
    QByteArray location;
};

class ServiceProcess {
public:
    ~ServiceProcess() { stop(); }
    // Starts bin/VerboloService --port 0 and ARGUMENTS; false when it does not
    // come up. Without a --config of the test's own, its settings allow pages
    // from 127.0.0.1, where the tests' page servers are.
    bool start(QString* error, const QStringList& arguments = {});
    // SIGTERM and wait; the exit code, or -1 when it had to be killed.
    int stop();
    quint16 port() const { return m_port; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    qint64 pid() const { return m_process.processId(); }
    // The service's resident memory in KB (VmRSS), or -1.
    qint64 residentKb() const;
    // Everything the service wrote on stderr so far.
    QString log();

private:
    QProcess m_process;
    QTemporaryDir m_dir;
    QByteArray m_log;
    quint16 m_port = 0;
};

// Serves fixed pages on 127.0.0.1 for the service to fetch.
class PageServer : public QAbstractHttpServer {
public:
    bool start();
    quint16 port() const { return m_port; }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }
    void setPage(const QString& path, const QByteArray& contentType, const QByteArray& body)
    {
        m_pages.insert(path, {contentType, body});
    }
    // PATH answers 302 to LOCATION.
    void setRedirect(const QString& path, const QByteArray& location) { m_redirects.insert(path, location); }
    // The query PATH was last asked for with, as sent.
    QByteArray lastQuery(const QString& path) const { return m_queries.value(path); }
    // How often PATH was asked for.
    int hits(const QString& path) const { return m_hits.value(path); }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    QHash<QString, QPair<QByteArray, QByteArray>> m_pages;
    QHash<QString, QByteArray> m_redirects;
    QHash<QString, QByteArray> m_queries;
    QHash<QString, int> m_hits;
    quint16 m_port = 0;
};

HttpResult HttpGet(QNetworkAccessManager& nam, const QString& url);
HttpResult HttpPost(QNetworkAccessManager& nam, const QString& url, const QByteArray& body,
                    const QByteArray& soapAction, bool withAction = true);
// A request written by hand on a raw socket; the whole answer.
QByteArray RawRequest(quint16 port, const QByteArray& request);
// One answer read from SOCKET: its head and the body its Content-Length
// announces, or what came within TIMEOUTMS. Bytes after it stay in REST.
QByteArray ReadAnswer(QTcpSocket& socket, QByteArray& rest, int timeoutMs = 10000);
// The text of the first element named NAME in XML.
QString ElementText(const QByteArray& xml, const QString& name);
