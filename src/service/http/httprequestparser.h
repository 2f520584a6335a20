#pragma once
// Reads HTTP/1.x requests out of the bytes of one connection as they come
// in: the request line, the header fields, then a body framed by
// Content-Length or by chunked transfer coding. Requests may follow one
// another in the same bytes (pipelining); each is handed out whole, in order.
// The head of a request is handed out on its own first, so that the caller
// can refuse it before its body is read; a head or body past the limits, or
// bytes that are not HTTP, stop the parser with the status to answer. The
// framing is read strictly, as the HTTP/1.1 message syntax has it (a chunk
// size is hexadecimal digits and nothing else, a carriage return only ends
// a line), so that no peer can read a request's bounds differently. Each
// byte of a head is looked at once however the head arrives.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace verbolo::service {

struct HttpParserLimits {
    qsizetype maxHeadBytes = 64 * 1024;
    qint64 maxBodyBytes = 8 * 1024 * 1024;
    int maxHeaderFields = 100;
};

struct ParsedRequest {
    QByteArray method;  // as sent, "GET"
    QByteArray target;  // as sent, "/path?query"
    int minorVersion = 1;
    QList<QPair<QByteArray, QByteArray>> headers;  // names in lower case, values trimmed
    QByteArray body;

    // The host the request is for: the authority of an absolute-form target
    // (http://host:port/path), which outweighs the Host header, else the
    // Host header.
    QByteArray host() const;
    // The first value of the header NAME (lower case), or empty.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    // Whether the connection stays open after the answer: HTTP/1.1 unless
    // "Connection: close", HTTP/1.0 only with "Connection: keep-alive".
    bool keepAlive() const;
    // Whether the client waits for "100 Continue" before sending its body.
    bool expectsContinue() const;
};

class HttpRequestParser {
public:
    enum class Step {
        NeedMore,      // every byte given is used; more are needed
        HeadReady,     // head() holds the next request's head; its body follows
        RequestReady,  // takeRequest() gives the next whole request
        Failed         // errorStatus() and errorText() say why; nothing more is read
    };

    explicit HttpRequestParser(HttpParserLimits limits = {}) : m_limits(limits) {}

    void append(const QByteArray& bytes);
    // Goes on through the bytes given so far, up to the next thing to report.
    Step parse();

    const ParsedRequest& head() const { return m_request; }
    // The request that parse() reported ready; the parser then goes on to the next.
    ParsedRequest takeRequest();

    // Whether part of a request is in: bytes after the last whole request.
    bool inRequest() const;
    // Whether the request being read has a body still to come.
    bool expectsBody() const { return m_phase == Phase::Body || m_phase == Phase::ChunkSize; }
    // Body bytes of the request being read so far.
    qint64 bodyBytes() const { return m_request.body.size(); }

    int errorStatus() const { return m_errorStatus; }
    QString errorText() const { return m_errorText; }

private:
    enum class Phase { Head, HeadReported, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Ready, Failed };

    Step fail(int status, const QString& text);
    Step readHead();
    Step startBody();
    // The next line of the buffer without its end, or false when none is complete.
    bool takeLine(QByteArray* line);
    void compact();

    HttpParserLimits m_limits;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_headScanned = 0;  // where the search for the head's end goes on
    Phase m_phase = Phase::Head;
    ParsedRequest m_request;
    qint64 m_remaining = 0;  // of the body or the current chunk
    bool m_chunked = false;
    qsizetype m_trailerBytes = 0;
    int m_errorStatus = 0;
    QString m_errorText;
};

// The reason phrase of an HTTP status, "Not Found".
QByteArray HttpReasonPhrase(int status);

} // namespace verbolo::service
