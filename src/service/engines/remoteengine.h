#pragma once
// An engine on another server, spoken to over HTTP without blocking: the
// directions it offers are asked for at start (and again after a failure),
// and each step of a translation is one request. Every failure (unreachable,
// no answer within the time limit, an HTTP error, an answer that is not the
// JSON expected or larger than the size limit) becomes a message that names
// the engine, its address and the reason. The API key goes only into the
// requests: it is taken out of every message. Lives on the thread that
// creates it (the service's main thread); translate() may be called from
// any thread.

#include "service/engines/translationengine.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <functional>
#include <mutex>

class QNetworkReply;
class QNetworkRequest;

namespace verbolo::service {

struct RemoteSettings {
    QString name;      // the name the settings give the engine
    QUrl url;          // the server's base address
    QString apiKey;    // empty: none
    QString pivot;     // empty: the kind's own
    int timeoutMs = 30000;
    qint64 maxAnswerBytes = 10 * 1024 * 1024;
    bool operator==(const RemoteSettings&) const = default;
};

// Directions as the engine's own language codes, by our two-letter codes.
using RemotePairs = QMap<QPair<QString, QString>, QPair<QString, QString>>;

class RemoteEngine : public QObject, public TranslationEngine {
    Q_OBJECT
public:
    RemoteEngine(RemoteSettings settings, QObject* parent = nullptr);

    QString label() const override;
    bool offers(const QString& source, const QString& target) const override;
    QString pivot() const override { return m_settings.pivot; }
    void translate(TranslationCall call, TranslationDone done) override;

    // Asks the server for its directions; FINISHED (may be empty) runs on
    // this object's thread when the answer is in or has failed.
    void refresh(std::function<void()> finished = {});
    // Why the last refresh failed; empty after a good one.
    QString refreshError() const;
    // How many directions the server offers.
    int directionCount() const;
    // Where messages about the engine go (its directions, failures to list them).
    void setLog(std::function<void(const QString&)> log) { m_log = std::move(log); }

    const RemoteSettings& settings() const { return m_settings; }

protected:
    // The kind's name for messages: "APy server", "LibreTranslate server".
    virtual QString kind() const = 0;
    // The request that lists the directions, and the directions in its answer
    // (false and ERROR when the answer has not the expected shape).
    virtual QNetworkRequest listRequest() const = 0;
    virtual bool parsePairs(const QJsonDocument& answer, RemotePairs* pairs, QString* error) const = 0;
    // The request for one step; BODY is sent with POST.
    virtual QNetworkRequest translateRequest(const QPair<QString, QString>& pair, const QString& text,
                                             TextFormat format, QByteArray* body) const = 0;
    // The translated text of an answer with HTTP status 200, or false and ERROR.
    virtual bool parseTranslation(const QJsonDocument& answer, QString* text, QString* error) const = 0;
    // The message in an error answer's body, if it has one.
    virtual QString errorDetail(const QJsonDocument& answer) const = 0;

    // URL's path with PATH appended ("http://h:1/lt" and "/translate").
    QUrl endpoint(const QString& path) const;

private:
    struct Answer {
        bool ok = false;
        QJsonDocument json;
        QString failure;  // the reason in plain words
    };
    void send(const QNetworkRequest& request, const QByteArray* body, const CancelTokenPtr& cancel,
              std::function<void(Answer)> then);
    void step(std::shared_ptr<TranslationCall> call, int index, QString text, TranslationDone done);
    QString failureMessage(const QString& reason) const;
    QString scrubbed(QString text) const;
    void log(const QString& line) const;

    const RemoteSettings m_settings;
    QNetworkAccessManager m_network;
    mutable std::mutex m_mutex;
    RemotePairs m_pairs;
    QString m_refreshError;
    bool m_refreshing = false;
    qint64 m_lastRefresh = 0;
    std::function<void(const QString&)> m_log;
};

// PATH appended to the path of a server's base address BASE, without its
// query and fragment ("http://h:1/lt" and "/translate").
QUrl ServerEndpoint(const QUrl& base, const QString& path);

// Our two-letter code for an engine's language code ("eng", "en", "por_BR",
// "zh-Hans" ...), or empty when it is none of the client's languages.
QString ClientLanguage(const QString& code);

} // namespace verbolo::service
