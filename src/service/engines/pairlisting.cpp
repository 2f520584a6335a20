/*
 * Serialises the translator's reachable directions as compact JSON, one object per direction under
 * "pairs". Each object gives the source, the target, the languages passed through and one engine
 * label per leg.
 */
#include "service/engines/pairlisting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace verbolo::service {

QByteArray PairListJson(const Translator& translator)
{
    QJsonArray pairs;
    for (const ReachableDirection& d : translator.reachableDirections()) {
        pairs.append(QJsonObject{{QStringLiteral("source"), d.source},
                                 {QStringLiteral("target"), d.target},
                                 {QStringLiteral("languages"), QJsonArray::fromStringList(d.languages)},
                                 {QStringLiteral("engines"), QJsonArray::fromStringList(d.engines)}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("pairs"), pairs}}).toJson(QJsonDocument::Compact);
}

} // namespace verbolo::service
