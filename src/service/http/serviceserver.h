#pragma once
// VerboloService's HTTP side: listens on 127.0.0.1 only, answers only
// requests addressed to 127.0.0.1 or localhost (a page elsewhere on the web
// cannot reach it through a host name of its own), hands each request to the
// text services or the page translation sites, and logs one line per request
// on stderr once its answer is written, what came from the client escaped. Each client's connection is an
// HttpConnection; the server holds their number to the limit, making room
// for a newcomer by closing one that has not sent a whole request yet, or
// else the longest idle one; a request that has come whole is never
// turned away to make room.

#include "service/http/httpconnection.h"
#include "service/http/httpexchange.h"
#include "service/http/servicesettings.h"
#include "service/sites/pagefetcher.h"
#include "service/sites/sitehandler.h"
#include "service/soap/textservicehandler.h"
#include "service/engines/translationengine.h"

#include <QElapsedTimer>
#include <QList>
#include <QThreadPool>

#include <functional>

namespace verbolo::service {

class ServiceServer : public QObject {
    Q_OBJECT
public:
    explicit ServiceServer(Translator& translator, QObject* parent = nullptr);
    ~ServiceServer() override;

    // The limits on connections and requests; set before listening.
    void setLimits(const HttpLimits& limits) { m_limits = limits; }
    const HttpLimits& limits() const { return m_limits; }
    // Every setting: the limits, the page text limit, where pages may come from.
    void setSettings(const ServiceSettings& settings);

    // Listens on 127.0.0.1:PORT (0: any free port). False and ERROR on failure.
    bool listenOnLoopback(quint16 port, QString* error);
    quint16 port() const { return m_port; }

    // Whether HOST (a Host header) names this machine's loopback service.
    static bool IsLocalHost(const QByteArray& host);

    // Where the request log goes; stderr unless set.
    void setLog(std::function<void(const QString&)> log) { m_log = std::move(log); }

    // Waits for the translations still running on the workers.
    void finishWork();

private:
    using Done = std::function<void(HttpReply)>;
    void acceptConnection(qintptr descriptor);
    // Closes the connection that gives way most readily; false when none does.
    bool makeRoom();
    // A refusal of the request with HEAD before its body is read, or nothing.
    std::optional<HttpReply> checkHead(const ParsedRequest& head) const;
    void dispatch(const HttpRequestData& data, const Done& done);
    HttpReply homePage() const;
    void logRequest(const QString& remote, const QByteArray& method, const QString& path, const HttpReply& reply,
                    qint64 ms, const QString& outcome);

    Translator& m_translator;
    QThreadPool m_workers;
    PageFetcher m_fetcher;
    TextServiceHandler m_textServices;
    SiteHandler m_sites;
    quint16 m_port = 0;
    std::function<void(const QString&)> m_log;
    HttpLimits m_limits;
    BodyBudget m_budget{0};
    ClientListener m_tcp;
    QList<HttpConnection*> m_connections;
};

// TEXT as the request log writes it: control characters (C0, DEL, C1),
// line and paragraph separators and direction overrides as \xHH or
// \u{HHHH}, and the backslash doubled, so that what a client sends can
// neither start a line of its own nor reach the terminal as an escape.
QString EscapeForLog(const QString& text);

} // namespace verbolo::service
