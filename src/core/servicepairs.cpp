/*
 * Fetches a service's list of translatable directions and turns it into a set the window can
 * query. The watcher derives the /pairs address from a description address and keeps at most one
 * GET in flight. It passes each result to take(), which stores it and emits changed() only on a
 * difference. An answer that is missing, fails or does not parse gives an unknown set, and then
 * every direction counts as reachable.
 */
#include "core/servicepairs.h"

#include "core/languages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QUrl>

#include <algorithm>

namespace verbolo {

namespace {
// A list larger than every direction among the ten, many times over, is no
// list of ours.
constexpr qint64 kMaxListBytes = 1024 * 1024;
constexpr int kTimeoutMs = 4000;
} // namespace

bool ReachablePairs::Parse(const QByteArray& json, ReachablePairs* pairs)
{
    *pairs = ReachablePairs();
    // PAIRS is reset before parsing, so every false return leaves it empty and unknown.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonValue list = doc.object().value(QStringLiteral("pairs"));
    if (!list.isArray())
        return false;
    ReachablePairs read;
    for (const QJsonValue& v : list.toArray()) {
        const QString source = v.toObject().value(QStringLiteral("source")).toString();
        const QString target = v.toObject().value(QStringLiteral("target")).toString();
        // An entry with a code outside the ten is skipped together with its engines. So is an
        // entry that is not an object, because its fields read as empty text.
        if (CodeToIndex(source) < 0 || CodeToIndex(target) < 0)
            continue;
        read.pairs_.insert({source, target});
        for (const QJsonValue& engine : v.toObject().value(QStringLiteral("engines")).toArray()) {
            const QString name = engine.toString();
            // The linear search keeps engines in first-named order. A direction listed twice for
            // one engine is appended twice.
            auto it = std::find_if(read.engines_.begin(), read.engines_.end(),
                                   [&name](const auto& e) { return e.first == name; });
            if (it == read.engines_.end())
                it = read.engines_.insert(read.engines_.end(), {name, {}});
            it->second << source + QLatin1Char('>') + target;
        }
    }
    // This is set even for an empty array. The service is then known to reach nothing, and only
    // same-language directions stay reachable.
    read.known_ = true;
    *pairs = read;
    return true;
}

bool ReachablePairs::has(const QString& source, const QString& target) const
{
    return source == target || pairs_.contains({source, target});
}

bool ReachablePairs::reachable(const QString& source, const QString& target) const
{
    return !known_ || has(source, target);
}

QPair<QString, QString> ReachablePairs::missingHalf(const QString& source, const QString& target) const
{
    const QString english = QStringLiteral("en");
    if (source != english && target != english) {
        const bool first = has(source, english);
        const bool second = has(english, target);
        // Example: fr to de, with fr>en listed but en>de not, gives {en, de}. When both halves or
        // neither are listed, or when either end is English, the whole direction comes back.
        if (first && !second)
            return {english, target};
        if (!first && second)
            return {source, english};
    }
    return {source, target};
}

ServicePairsWatcher::ServicePairsWatcher(QObject* parent) : QObject(parent)
{
    // Qt aborts a transfer that moves no data for this long, and finished() then sees an error.
    network_.setTransferTimeout(kTimeoutMs);
    connect(&network_, &QNetworkAccessManager::finished, this, &ServicePairsWatcher::finished);
}

void ServicePairsWatcher::setDescriptionUrl(const QString& url)
{
    QUrl base(url);
    QString list;
    if (base.isValid() && (base.scheme() == QLatin1String("http") || base.scheme() == QLatin1String("https"))) {
        base.setPath(QStringLiteral("/pairs"));
        base.setQuery(QString());
        base.setFragment(QString());
        list = base.toString();
    }
    if (list == listUrl_)
        return;
    listUrl_ = list;
    if (pending_)
        pending_->abort();
    // What the old service said is dropped at once, so no target stays muted while the new service
    // has not yet answered.
    take(ReachablePairs());
    refresh();
}

void ServicePairsWatcher::refresh()
{
    if (listUrl_.isEmpty() || pending_)
        return;
    QNetworkRequest request{QUrl(listUrl_)};
    // A redirect is not followed, so its 3xx status fails the 200 check in finished().
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    pending_ = network_.get(request);
    QNetworkReply* reply = pending_;
    // The reply is the lambda's context, so the connection goes away together with the reply.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxListBytes)
            reply->abort();
    });
}

void ServicePairsWatcher::finished(QNetworkReply* reply)
{
    reply->deleteLater();
    // A reply that is not the pending one is only freed.
    if (reply != pending_.data())
        return;
    pending_ = nullptr;
    ReachablePairs pairs;
    // Anything but a list (no answer, an error, another kind of service)
    // tells nothing.
    if (reply->error() == QNetworkReply::NoError
        && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
        ReachablePairs::Parse(reply->read(kMaxListBytes), &pairs);
    // A failed or unparsed answer hands over an unknown set, which unmutes every target.
    take(pairs);
}

void ServicePairsWatcher::take(const ReachablePairs& pairs)
{
    // The defaulted == compares pairs, engines and known_, so a refresh that returns an identical
    // answer emits nothing.
    if (pairs == pairs_)
        return;
    pairs_ = pairs;
    emit changed();
}

} // namespace verbolo
