/*
 * Builds the two canned replies the handlers share: a plain UTF-8 text reply and a small HTML
 * page.
 */
#include "service/httpexchange.h"

namespace verbolo::service {

HttpReply HttpReply::text(int status, const QString& message, const QString& note)
{
    HttpReply r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    // The body always ends in a newline; with no NOTE, the log line repeats MESSAGE.
    r.body = message.toUtf8() + '\n';
    r.logNote = note.isEmpty() ? message : note;
    return r;
}

QString HtmlEscape(const QString& text)
{
    return text.toHtmlEscaped();
}

HttpReply HtmlMessagePage(int status, const QString& title, const QString& message, const QString& note)
{
    HttpReply r;
    r.status = status;
    r.body = QStringLiteral(
                 "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>"
                 "<style>body{font-family:sans-serif;margin:3em auto;max-width:42em;line-height:1.5}"
                 "h1{font-size:1.4em}code{word-break:break-all}</style></head>\n"
                 "<body><h1>%1</h1>\n<p>%2</p>\n<p><small>VerboloService</small></p></body></html>\n")
                 .arg(HtmlEscape(title), message)
                 .toUtf8();
    r.logNote = note;
    return r;
}

} // namespace verbolo::service
