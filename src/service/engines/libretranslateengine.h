#pragma once
// A LibreTranslate server as an engine: its directions from GET /languages
// (codes with their targets), a text through POST /translate with JSON
// {q, source, target, format, api_key}, answered {translatedText}; errors
// come as {error} with 400, 403, 429 or 500. The API key is optional.

#include "service/engines/remoteengine.h"

namespace verbolo::service {

class LibreTranslateEngine : public RemoteEngine {
    Q_OBJECT
public:
    explicit LibreTranslateEngine(RemoteSettings settings, QObject* parent = nullptr);

    static bool ParseLanguages(const QJsonDocument& answer, RemotePairs* pairs, QString* error);

protected:
    QString kind() const override { return QStringLiteral("LibreTranslate server"); }
    QNetworkRequest listRequest() const override;
    bool parsePairs(const QJsonDocument& answer, RemotePairs* pairs, QString* error) const override
    {
        return ParseLanguages(answer, pairs, error);
    }
    QNetworkRequest translateRequest(const QPair<QString, QString>& pair, const QString& text, TextFormat format,
                                     QByteArray* body) const override;
    bool parseTranslation(const QJsonDocument& answer, QString* text, QString* error) const override;
    QString errorDetail(const QJsonDocument& answer) const override;
};

} // namespace verbolo::service
