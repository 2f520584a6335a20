/*
 * Adapts a LibreTranslate server to RemoteEngine. It builds the language-list and translate
 * requests and reads their JSON answers, while RemoteEngine sends the requests and keeps the
 * resulting pairs.
 */
#include "service/engines/libretranslateengine.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkRequest>

namespace verbolo::service {

LibreTranslateEngine::LibreTranslateEngine(RemoteSettings settings, QObject* parent) : RemoteEngine(
    [&] {
        if (settings.pivot.isEmpty())
            settings.pivot = QStringLiteral("en");
        return std::move(settings);
    }(),
    parent)
{
}

QNetworkRequest LibreTranslateEngine::listRequest() const
{
    return QNetworkRequest(endpoint(QStringLiteral("/languages")));
}

bool LibreTranslateEngine::ParseLanguages(const QJsonDocument& answer, RemotePairs* pairs, QString* error)
{
    if (!answer.isArray()) {
        *error = QStringLiteral("sent a list of languages that is not a JSON array");
        return false;
    }
    // Entries whose code maps to no client language are skipped, as are their targets.
    for (const QJsonValue& v : answer.array()) {
        const QJsonObject o = v.toObject();
        const QString code = o.value(QStringLiteral("code")).toString();
        const QString source = ClientLanguage(code);
        if (source.isEmpty())
            continue;
        for (const QJsonValue& t : o.value(QStringLiteral("targets")).toArray()) {
            const QString target = ClientLanguage(t.toString());
            if (target.isEmpty() || target == source)
                continue;
            // "zh" is taken before a variant such as "zh-Hant".
            const auto it = pairs->constFind({source, target});
            // For one client direction, a shorter pair of server codes replaces a longer one: "zh"
            // with "en" (4 characters) beats "zh-Hant" with "en" (9). On equal length, the pair
            // listed first stays.
            if (it == pairs->constEnd() || code.size() + t.toString().size() < it->first.size() + it->second.size())
                pairs->insert({source, target}, {code, t.toString()});
        }
    }
    return true;
}

QNetworkRequest LibreTranslateEngine::translateRequest(const QPair<QString, QString>& pair, const QString& text,
                                                       TextFormat format, QByteArray* body) const
{
    QNetworkRequest request(endpoint(QStringLiteral("/translate")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QJsonObject o{{QStringLiteral("q"), text},
                  {QStringLiteral("source"), pair.first},
                  {QStringLiteral("target"), pair.second},
                  {QStringLiteral("format"), format == TextFormat::Html ? QStringLiteral("html") : QStringLiteral("text")}};
    // api_key is sent only when a key is set.
    if (!settings().apiKey.isEmpty())
        o.insert(QStringLiteral("api_key"), settings().apiKey);
    *body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    return request;
}

bool LibreTranslateEngine::parseTranslation(const QJsonDocument& answer, QString* text, QString* error) const
{
    const QJsonValue t = answer.object().value(QStringLiteral("translatedText"));
    // An answer that is not an object reads as an empty object, so it also ends up here.
    if (!t.isString()) {
        *error = QStringLiteral("sent an answer without translatedText");
        return false;
    }
    *text = t.toString();
    return true;
}

QString LibreTranslateEngine::errorDetail(const QJsonDocument& answer) const
{
    // This is empty when the answer has no error string, and send then adds no detail.
    return answer.object().value(QStringLiteral("error")).toString();
}

} // namespace verbolo::service
