#pragma once
// An Apertium APy server as an engine: its directions from GET /listPairs
// (ISO 639-3 codes, variants such as por_BR), a text through POST /translate
// with langpair=eng|spa and q, in the answer's responseData.translatedText.
// Unknown words come back unmarked; HTML goes with format=html.

#include "service/engines/remoteengine.h"

namespace verbolo::service {

class ApyEngine : public RemoteEngine {
    Q_OBJECT
public:
    explicit ApyEngine(RemoteSettings settings, QObject* parent = nullptr);

    // The directions in a /listPairs answer; a plain pair is preferred to a
    // variant of the same languages.
    static bool ParsePairs(const QJsonDocument& answer, RemotePairs* pairs, QString* error);

protected:
    QString kind() const override { return QStringLiteral("APy server"); }
    QNetworkRequest listRequest() const override;
    bool parsePairs(const QJsonDocument& answer, RemotePairs* pairs, QString* error) const override
    {
        return ParsePairs(answer, pairs, error);
    }
    QNetworkRequest translateRequest(const QPair<QString, QString>& pair, const QString& text, TextFormat format,
                                     QByteArray* body) const override;
    bool parseTranslation(const QJsonDocument& answer, QString* text, QString* error) const override;
    QString errorDetail(const QJsonDocument& answer) const override;
};

} // namespace verbolo::service
