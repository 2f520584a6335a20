#pragma once
// VerboloService's HTTP side: listens on 127.0.0.1 only, answers only
// requests addressed to 127.0.0.1 or localhost (a page elsewhere on the web
// cannot reach it through a host name of its own), hands each request to the
// text services or the page translation sites, and logs one line per request
// on stderr once its answer is written.

#include "service/httpexchange.h"
#include "service/pagefetcher.h"
#include "service/sitehandler.h"
#include "service/textservicehandler.h"
#include "service/translationengine.h"

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QThreadPool>

#include <functional>

class QTextStream;

namespace verbolo::service {

class ServiceServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit ServiceServer(Translator& translator, QObject* parent = nullptr);
    ~ServiceServer() override;

    // Listens on 127.0.0.1:PORT (0: any free port). False and ERROR on failure.
    bool listenOnLoopback(quint16 port, QString* error);
    quint16 port() const { return m_port; }

    // Whether HOST (a Host header) names this machine's loopback service.
    static bool IsLocalHost(const QByteArray& host);

    // Where the request log goes; stderr unless set.
    void setLog(std::function<void(const QString&)> log) { m_log = std::move(log); }

    // Waits for the translations still running on the workers.
    void finishWork();

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    using Done = std::function<void(HttpReply)>;
    void dispatch(const HttpRequestData& data, const CancelTokenPtr& cancel, const Done& done);
    HttpReply homePage() const;

    Translator& m_translator;
    QThreadPool m_workers;
    PageFetcher m_fetcher;
    TextServiceHandler m_textServices;
    SiteHandler m_sites;
    quint16 m_port = 0;
    std::function<void(const QString&)> m_log;
};

} // namespace verbolo::service
