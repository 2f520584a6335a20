#pragma once
// A LibreTranslate stand-in for tests, on a free port of 127.0.0.1. It
// follows the documented API only: GET /languages lists codes with their
// targets; POST /translate takes JSON {q, source, target, format, api_key}
// and answers {"translatedText": "[source>target] q"}; errors are
// {"error": "..."} with 400 (bad request), 403 (API key) and whatever a test
// sets. A test can make /translate fail with a given status and body, answer
// late or not at all.

#include <QAbstractHttpServer>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <vector>

class LibreTranslatePeer : public QAbstractHttpServer {
public:
    LibreTranslatePeer();
    bool start();
    quint16 port() const { return m_port; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // The languages list; by default en with de, es, ja, ru, zh, ko as
    // targets, and each of those with en.
    void setLanguages(const QJsonArray& languages) { m_languages = languages; }
    // The key every translation must carry; empty: none needed.
    void setApiKey(const QString& key) { m_apiKey = key; }
    // /translate answers STATUS with BODY (status 0: translate normally).
    void setFailure(int status, const QByteArray& body) { m_failStatus = status; m_failBody = body; }
    // /translate answers after DELAYMS; a negative delay: never.
    void setDelay(int delayMs) { m_delayMs = delayMs; }

    // The translation the peer gives.
    static QString Translation(const QString& text, const QString& source, const QString& target);

    QJsonObject lastRequest() const { return m_lastRequest; }
    int translateCount() const { return m_translateCount; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    QJsonArray m_languages;
    QString m_apiKey;
    int m_failStatus = 0;
    QByteArray m_failBody;
    int m_delayMs = 0;
    QJsonObject m_lastRequest;
    int m_translateCount = 0;
    quint16 m_port = 0;
    std::vector<std::shared_ptr<QHttpServerResponder>> m_held;  // answers never sent
};
