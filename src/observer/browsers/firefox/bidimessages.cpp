/*
 * Turns the JSON text of the BiDi socket into typed messages, and builds the commands sent on it.
 * ParseBiDiMessage sorts each message by its type field into an answer, a refusal or an event, and
 * leaves anything else as Garbage. The other readers take the result of a message already sorted
 * as an answer, and pick out the tab contexts or a script's string value. TitleQuery builds the
 * script.evaluate parameters whose answer ParseEvaluatedString reads.
 */
#include "observer/browsers/firefox/bidimessages.h"

#include "observer/devtoolstargets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace verbolo::observer {

QByteArray BiDiCommand(int id, const QString& method, const QJsonObject& params)
{
    // A command has the shape of a DevTools command.
    return CommandMessage(id, method, params);
}

TBiDiMessage ParseBiDiMessage(const QByteArray& message)
{
    TBiDiMessage m;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return m;
    const QJsonObject o = doc.object();
    const QString type = o.value(QLatin1String("type")).toString();
    const QJsonValue id = o.value(QLatin1String("id"));
    // An id counts only as a whole number from 0 to the largest int. Values such as 3.5, -1 or
    // 3e10 cannot match the id of any command sent, so such a message falls to Garbage instead of
    // carrying a wrong id.
    const bool hasId = id.isDouble() && id.toDouble() >= 0 && id.toDouble() <= 2147483647.0
        && id.toDouble() == double(id.toInt());
    // A success whose result is not an object is no answer, and ends as Garbage.
    if (type == QLatin1String("success") && hasId && o.value(QLatin1String("result")).isObject()) {
        m.kind = TBiDiMessage::Kind::Answer;
        m.id = id.toInt();
        m.result = o.value(QLatin1String("result")).toObject();
    } else if (type == QLatin1String("error") && hasId) {
        m.kind = TBiDiMessage::Kind::Refusal;
        m.id = id.toInt();
        m.error = o.value(QLatin1String("error")).toString();
        m.message = o.value(QLatin1String("message")).toString();
        // A refusal always hands its callback some words: the browser's message, else the error
        // code, else "refused".
        if (m.message.isEmpty())
            m.message = m.error.isEmpty() ? QStringLiteral("refused") : m.error;
    } else if (type == QLatin1String("event") && o.value(QLatin1String("method")).isString()) {
        m.kind = TBiDiMessage::Kind::Event;
        m.method = o.value(QLatin1String("method")).toString();
        m.result = o.value(QLatin1String("params")).toObject();
    }
    return m;
}

bool ParseContextTree(const QJsonObject& result, QList<TBiDiContext>* contexts)
{
    contexts->clear();
    const QJsonValue list = result.value(QLatin1String("contexts"));
    if (!list.isArray())
        return false;
    const QJsonArray array = list.toArray();
    // An entry that is not an object reads as an empty object, so its id is empty and it is
    // skipped below.
    for (const QJsonValue& value : array) {
        const QJsonObject c = value.toObject();
        TBiDiContext context;
        context.id = c.value(QLatin1String("context")).toString();
        if (context.id.isEmpty())
            continue;
        context.url = c.value(QLatin1String("url")).toString();
        context.clientWindow = c.value(QLatin1String("clientWindow")).toString();
        contexts->append(context);
    }
    return true;
}

bool ParseEvaluatedString(const QJsonObject& result, QString* text)
{
    // The outer type is the script's outcome, which is "exception" for a script that threw. Only
    // then is the value inside looked at.
    if (result.value(QLatin1String("type")).toString() != QLatin1String("success"))
        return false;
    const QJsonObject value = result.value(QLatin1String("result")).toObject();
    if (value.value(QLatin1String("type")).toString() != QLatin1String("string"))
        return false;
    *text = value.value(QLatin1String("value")).toString();
    return true;
}

QJsonObject TitleQuery(const QString& context)
{
    QJsonObject target;
    target.insert(QLatin1String("context"), context);
    target.insert(QLatin1String("sandbox"), QStringLiteral("verbolo-observer"));
    QJsonObject params;
    params.insert(QLatin1String("expression"), QStringLiteral("document.title"));
    params.insert(QLatin1String("target"), target);
    // document.title gives a string, not a promise, so nothing is awaited.
    params.insert(QLatin1String("awaitPromise"), false);
    return params;
}

} // namespace verbolo::observer
