#pragma once
// Whether a server is an engine the service can use, asked before it is
// named in the settings: an APy server lists its pairs (GET /listPairs); a
// LibreTranslate server lists its languages (GET /languages) and translates
// one word with the API key given, since only a translation tells whether
// the key is taken. The outcome says what the server offers, or why it
// cannot be used, as one of a few kinds that a window can put in its own
// words, with the server's own detail beside it. The key goes only into the
// request, never into the detail.

#include "service/engines/engineconfig.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QNetworkReply;

namespace verbolo::service {

enum class ProbeOutcome {
    Offers,            // it answers as its kind does and offers DIRECTIONS
    OffersNothing,     // it answers as its kind does, but with no direction among the ten languages
    Refused,           // nothing listens at the address
    TimedOut,          // no answer within the time limit
    Unreachable,       // the host is not known, the connection failed otherwise
    NotThatKind,       // something answers, but not as a server of the kind given
    BadKey,            // the server does not take the API key (or asks for one)
    TranslationFailed  // it lists its languages, but a test translation failed
};

struct ProbeResult {
    ProbeOutcome outcome = ProbeOutcome::Unreachable;
    QStringList directions;  // "fr>de", among the ten languages
    QString detail;          // the status or message behind a failure; may be empty
};

class ServerProbe : public QObject {
    Q_OBJECT
public:
    explicit ServerProbe(QObject* parent = nullptr);

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }

    // Asks the server of KIND (apy or libretranslate) at URL; finished()
    // follows once, on this object's thread. A probe still running is
    // called off first.
    void probe(EngineKind kind, const QUrl& url, const QString& apiKey);
    bool busy() const { return !m_reply.isNull(); }

signals:
    void finished(const verbolo::service::ProbeResult& result);

private:
    void get(const QUrl& url);
    // Whether REPLY is the answer awaited (it is deleted later either way).
    bool take(QNetworkReply* reply);
    void listed(QNetworkReply* reply);
    void translated(QNetworkReply* reply);
    // The failure of a reply that is not a good answer, or false when it is one.
    bool failed(QNetworkReply* reply, ProbeResult* result) const;
    void watch(QNetworkReply* reply);
    void finish(ProbeResult result);
    QUrl endpoint(const QString& path) const;

    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    EngineKind m_kind = EngineKind::Apy;
    QUrl m_url;
    QString m_apiKey;
    QStringList m_directions;
    bool m_timedOut = false;
    int m_timeoutMs = 10000;
};

} // namespace verbolo::service
