#pragma once
// One HTTP exchange as the service's handlers see it: the parts of the
// request they read and the reply they build. Plain data, so that handlers
// run on worker threads and tests drive them without a socket.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace verbolo::service {

struct HttpRequestData {
    QByteArray method;    // "GET", "POST" ...
    QString path;         // decoded path, "/sd/BabelFishService.wsdl"
    QByteArray rawQuery;  // the query exactly as sent, without "?"
    QByteArray host;      // the Host header, already checked
    QByteArray soapAction;
    bool hasSoapAction = false;
    QByteArray body;
};

struct HttpReply {
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QString logNote;  // what the request log adds to its line

    static HttpReply text(int status, const QString& message, const QString& note = {});
};

// TEXT with & < > " escaped for HTML.
QString HtmlEscape(const QString& text);

// A small HTML page with a title and one paragraph, for errors and the home
// page. MESSAGE is HTML: escape what came from outside with HtmlEscape.
HttpReply HtmlMessagePage(int status, const QString& title, const QString& message, const QString& note = {});

} // namespace verbolo::service
