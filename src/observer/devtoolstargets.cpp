/*
 * Parsers and builders for the DevTools port, none of which touch the network. They turn /json
 * answers and socket messages into plain values, check the configured address, build socket
 * addresses and command messages, and split the browser command into words; the window list and
 * the session feed them bytes and use the results.
 */
#include "observer/devtoolstargets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace verbolo::observer {

QString UnescapeListTitle(const QString& title)
{
    // Only these five entities are undone; any other '&' sequence, such as &nbsp;, stays as
    // written.
    static const std::pair<QLatin1String, QChar> entities[] = {
        {QLatin1String("&amp;"), QLatin1Char('&')}, {QLatin1String("&lt;"), QLatin1Char('<')},
        {QLatin1String("&gt;"), QLatin1Char('>')},  {QLatin1String("&quot;"), QLatin1Char('"')},
        {QLatin1String("&#39;"), QLatin1Char('\'')},
    };
    QString out;
    out.reserve(title.size());
    // Text produced by a replacement is never scanned again, so "&amp;lt;" gives "&lt;" rather
    // than "<".
    for (qsizetype i = 0; i < title.size();) {
        bool replaced = false;
        if (title[i] == QLatin1Char('&')) {
            for (const auto& [entity, ch] : entities) {
                if (QStringView(title).mid(i).startsWith(entity)) {
                    out += ch;
                    i += entity.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += title[i++];
    }
    return out;
}

bool ParseTargetList(const QByteArray& json, QList<TDevToolsTarget>* pages)
{
    // Cleared first, so PAGES is empty on every false return and holds no earlier entries
    // otherwise.
    pages->clear();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return false;
    const QJsonArray targets = doc.array();
    for (const QJsonValue& value : targets) {
        if (!value.isObject())
            continue;
        const QJsonObject target = value.toObject();
        if (target.value(QLatin1String("type")).toString() != QLatin1String("page"))
            continue;
        TDevToolsTarget t;
        t.id = target.value(QLatin1String("id")).toString();
        if (t.id.isEmpty())
            continue;
        t.title = UnescapeListTitle(target.value(QLatin1String("title")).toString());
        t.url = target.value(QLatin1String("url")).toString();
        pages->append(t);
    }
    return true;
}

QString ParseBrowserSocketPath(const QByteArray& json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        return {};
    // Only the path is kept, and only under /devtools/browser/; host and port from the answer are
    // dropped, and a page socket or a missing field gives an empty string.
    const QUrl socket(doc.object().value(QLatin1String("webSocketDebuggerUrl")).toString());
    const QString path = socket.path();
    return path.startsWith(QLatin1String("/devtools/browser/")) ? path : QString();
}

bool ParseDevToolsAddress(const QString& value, QUrl* address, QString* why)
{
    *address = QUrl();
    QString text = value.trimmed();
    if (text.isEmpty()) {
        *why = QStringLiteral("it is empty");
        return false;
    }
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("http://"));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) {
        *why = QStringLiteral("it is no address");
        return false;
    }
    if (url.scheme() != QLatin1String("http")) {
        *why = QStringLiteral("the browser is reached through http:// only");
        return false;
    }
    if (url.host().isEmpty()) {
        *why = QStringLiteral("it names no host");
        return false;
    }
    const int port = url.port(80);
    if (port < 1 || port > 65535) {
        *why = QStringLiteral("its port must be a number from 1 to 65535");
        return false;
    }
    // Only scheme, host and port are kept: any path, query or user info in the setting is dropped.
    address->setScheme(QStringLiteral("http"));
    address->setHost(url.host());
    address->setPort(port);
    why->clear();
    return true;
}

QUrl DevToolsSocketUrl(const QUrl& devTools, const QString& path)
{
    QUrl url;
    url.setScheme(devTools.scheme() == QLatin1String("https") ? QStringLiteral("wss")
                                                               : QStringLiteral("ws"));
    url.setHost(devTools.host());
    url.setPort(devTools.port());
    url.setPath(path);
    return url;
}

QString PageSocketPath(const QString& targetId)
{
    // The id is percent-encoded as one segment, so "a/b?c" becomes "a%2Fb%3Fc" and cannot add path
    // segments or a query.
    return QStringLiteral("/devtools/page/") + QString::fromLatin1(QUrl::toPercentEncoding(targetId));
}

QByteArray CommandMessage(int id, const QString& method, const QJsonObject& params)
{
    QJsonObject message;
    message.insert(QLatin1String("id"), id);
    message.insert(QLatin1String("method"), method);
    message.insert(QLatin1String("params"), params);
    // Compact JSON, e.g. {"id":1,"method":"Page.enable","params":{}}.
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

bool ParseCommandAnswer(const QByteArray& message, int id, QJsonObject* result, QString* error)
{
    const QJsonDocument doc = QJsonDocument::fromJson(message);
    if (!doc.isObject())
        return false;
    const QJsonObject answer = doc.object();
    const QJsonValue answerId = answer.value(QLatin1String("id"));
    // JSON numbers arrive as doubles; a missing or string id means the message is not this answer.
    if (!answerId.isDouble() || answerId.toDouble() != id)
        return false;
    *result = answer.value(QLatin1String("result")).toObject();
    error->clear();
    if (answer.contains(QLatin1String("error"))) {
        const QJsonValue e = answer.value(QLatin1String("error"));
        *error = e.toObject().value(QLatin1String("message")).toString();
        // An error object without a message still counts as a refusal, reported as "unknown
        // error".
        if (error->isEmpty())
            *error = QStringLiteral("unknown error");
    }
    return true;
}

QStringList SplitBrowserCommand(const QString& command, const QString& home)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (int i = 0; i < command.size(); ++i) {
        const QChar c = command.at(i);
        // A quote only toggles grouping and is dropped; it also marks a word as begun, so ""
        // yields an empty argument and "a b"c yields "a bc".
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inWord = true;
            continue;
        }
        if (!quoted && c.isSpace()) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
            continue;
        }
        const bool wordStart = word.isEmpty() || word.endsWith(QLatin1Char('='));
        // A '~' expands only outside quotes, at a word's start or after '=', and only when a '/',
        // a blank or the end follows: with HOME /home/u, --profile=~/p gives --profile=/home/u/p,
        // while ~user and "~/p" stay as written.
        if (!quoted && c == QLatin1Char('~') && wordStart
            && (i + 1 == command.size() || command.at(i + 1) == QLatin1Char('/')
                || command.at(i + 1).isSpace())) {
            word += home;
        } else {
            word += c;
        }
        inWord = true;
    }
    // A word still open at the end, including one inside an unclosed quote, is kept.
    if (inWord)
        words.append(word);
    return words;
}

} // namespace verbolo::observer
