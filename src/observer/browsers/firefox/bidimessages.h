#pragma once
// What Firefox says on its WebDriver BiDi socket, read without any network:
// answers to commands, the tree of top-level browsing contexts (the tabs),
// and the commands sent. Everything here takes bytes from outside and trusts
// none of them.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace verbolo::observer {

// One top-level browsing context: a tab. CLIENTWINDOW is the browser window
// that holds it.
struct TBiDiContext {
    QString id;
    QString url;
    QString clientWindow;
};

// A command as sent over the socket.
QByteArray BiDiCommand(int id, const QString& method, const QJsonObject& params);

// What one message from the socket is.
struct TBiDiMessage {
    enum class Kind { Answer, Refusal, Event, Garbage };
    Kind kind = Kind::Garbage;
    int id = 0;             // Answer and Refusal: the command's id
    QString method;         // Event: its name
    QJsonObject result;     // Answer: the result; Event: the parameters
    QString error;          // Refusal: the error code ("session not created")
    QString message;        // Refusal: the browser's own words
};
TBiDiMessage ParseBiDiMessage(const QByteArray& message);

// The top-level contexts of a browsingContext.getTree result, in the order
// given; entries without an id are left out. False for a result that holds
// no list of contexts.
bool ParseContextTree(const QJsonObject& result, QList<TBiDiContext>* contexts);

// The text of a script.evaluate result whose value is a string; false for a
// script that threw or gave anything else.
bool ParseEvaluatedString(const QJsonObject& result, QString* text);

// The parameters that read a tab's title. The script runs in a sandbox of
// ours, so that a page cannot change what document.title gives us.
QJsonObject TitleQuery(const QString& context);

} // namespace verbolo::observer
