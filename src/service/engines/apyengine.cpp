/*
 * Adapts an APy server to the RemoteEngine interface: it builds the /listPairs request and the
 * form-encoded /translate request, and turns the JSON answers into a pair table, a translated text
 * or an error detail. The server's addresses and key come from the settings kept by the base
 * class.
 */
#include "service/engines/apyengine.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrlQuery>

namespace verbolo::service {

// The settings are changed before the base is built: an empty pivot becomes "es".
ApyEngine::ApyEngine(RemoteSettings settings, QObject* parent) : RemoteEngine(
    [&] {
        if (settings.pivot.isEmpty())
            settings.pivot = QStringLiteral("es");
        return std::move(settings);
    }(),
    parent)
{
}

QNetworkRequest ApyEngine::listRequest() const
{
    return QNetworkRequest(endpoint(QStringLiteral("/listPairs")));
}

bool ApyEngine::ParsePairs(const QJsonDocument& answer, RemotePairs* pairs, QString* error)
{
    const QJsonValue data = answer.object().value(QStringLiteral("responseData"));
    if (!data.isArray()) {
        *error = QStringLiteral("sent a list of pairs without responseData");
        return false;
    }
    for (const QJsonValue& v : data.toArray()) {
        const QString s = v.toObject().value(QStringLiteral("sourceLanguage")).toString();
        const QString t = v.toObject().value(QStringLiteral("targetLanguage")).toString();
        const QString source = ClientLanguage(s);
        const QString target = ClientLanguage(t);
        // Languages that ClientLanguage does not map, and pairs of a language with itself, are
        // skipped.
        if (source.isEmpty() || target.isEmpty() || source == target)
            continue;
        const bool plain = !s.contains(u'_') && !t.contains(u'_');
        const auto it = pairs->constFind({source, target});
        // A pair goes in when its client languages are new, or when it is plain and the stored one
        // is a variant; so a variant listed first is replaced by the plain pair, while a plain
        // pair listed first is kept.
        if (it == pairs->constEnd() || (plain && (it->first.contains(u'_') || it->second.contains(u'_'))))
            pairs->insert({source, target}, {s, t});
    }
    return true;
}

QNetworkRequest ApyEngine::translateRequest(const QPair<QString, QString>& pair, const QString& text,
                                            TextFormat format, QByteArray* body) const
{
    QNetworkRequest request(endpoint(QStringLiteral("/translate")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    // Each field is percent-encoded, so the '|' of langpair or an '&' in the text cannot break the
    // form body.
    auto field = [](const QString& v) { return QUrl::toPercentEncoding(v); };
    *body = "langpair=" + field(pair.first + u'|' + pair.second) + "&q=" + field(text) + "&markUnknown=no&format="
          + (format == TextFormat::Html ? "html" : "txt");
    if (!settings().apiKey.isEmpty())
        *body += "&key=" + field(settings().apiKey);
    return request;
}

bool ApyEngine::parseTranslation(const QJsonDocument& answer, QString* text, QString* error) const
{
    const QJsonObject o = answer.object();
    const QJsonValue status = o.value(QStringLiteral("responseStatus"));
    // responseStatus is checked only when it is a number; an answer without it goes straight to
    // the translatedText check.
    if (status.isDouble() && status.toInt() != 200) {
        *error = QStringLiteral("answered with status %1: %2")
                     .arg(status.toInt())
                     .arg(o.value(QStringLiteral("responseDetails")).toString());
        return false;
    }
    const QJsonValue t = o.value(QStringLiteral("responseData")).toObject().value(QStringLiteral("translatedText"));
    if (!t.isString()) {
        *error = QStringLiteral("sent an answer without responseData.translatedText");
        return false;
    }
    *text = t.toString();
    return true;
}

QString ApyEngine::errorDetail(const QJsonDocument& answer) const
{
    const QJsonObject o = answer.object();
    // The first non-empty of these keys is the detail; none of them gives an empty string.
    for (const char* key : {"explanation", "responseDetails", "message"}) {
        const QString s = o.value(QLatin1String(key)).toString();
        if (!s.isEmpty())
            return s;
    }
    return {};
}

} // namespace verbolo::service
