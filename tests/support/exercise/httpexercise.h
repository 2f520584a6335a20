#pragma once
// The service's HTTP request parser over any bytes, the way a connection
// feeds it: everything it reports, and the promise that what it reports does
// not depend on how the bytes arrive (whole, a byte at a time, or in pieces
// of any sizes). Header-only: the fuzz target builds the parser from its
// sources, the tests link the service library.

#include "service/http/httprequestparser.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace verbolo::exercise {

// Everything the parser reports for BYTES given in pieces of the sizes in
// STEPS, used in turn (empty: all at once): "head", then "request METHOD
// TARGET BODY keep|close" for each request, "failed STATUS" at the end of a
// failure, "partial" when a request is left unfinished.
inline QStringList ParseInPieces(const QByteArray& bytes, const QList<int>& steps,
                                 service::HttpParserLimits limits = {})
{
    using service::HttpRequestParser;
    HttpRequestParser parser(limits);
    QStringList events;
    qsizetype at = 0;
    int turn = 0;
    do {
        const int step = steps.isEmpty() ? 0 : qMax(1, steps.at(turn++ % steps.size()));
        const qsizetype n = step == 0 ? bytes.size() : qMin<qsizetype>(step, bytes.size() - at);
        parser.append(bytes.mid(at, n));
        at += n;
        for (;;) {
            const HttpRequestParser::Step s = parser.parse();
            if (s == HttpRequestParser::Step::NeedMore)
                break;
            if (s == HttpRequestParser::Step::Failed) {
                events << QStringLiteral("failed %1").arg(parser.errorStatus());
                return events;
            }
            if (s == HttpRequestParser::Step::HeadReady) {
                events << QStringLiteral("head");
                continue;
            }
            const service::ParsedRequest r = parser.takeRequest();
            events << QStringLiteral("request %1 %2 %3 %4")
                          .arg(QString::fromLatin1(r.method), QString::fromLatin1(r.target), QString::fromLatin1(r.body),
                               r.keepAlive() ? QStringLiteral("keep") : QStringLiteral("close"));
        }
    } while (at < bytes.size());
    if (parser.inRequest())
        events << QStringLiteral("partial");
    return events;
}

// Whether BYTES give the same report whole, a byte at a time, and in the
// pieces that the first bytes choose (each byte a piece size from 1 to 16).
// Small limits, so that the limits' edges are reached too.
inline bool ExerciseHttpRequest(const QByteArray& bytes)
{
    const service::HttpParserLimits limits{2048, 4096, 20};
    const QStringList whole = ParseInPieces(bytes, {}, limits);
    QList<int> steps;
    for (qsizetype i = 0; i < qMin<qsizetype>(8, bytes.size()); ++i)
        steps << 1 + (uchar(bytes.at(i)) % 16);
    return ParseInPieces(bytes, {1}, limits) == whole && ParseInPieces(bytes, steps, limits) == whole;
}

} // namespace verbolo::exercise
