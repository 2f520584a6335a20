/*
 * Turns the bytes of one connection into HTTP/1.x requests with a phase machine. append only
 * buffers bytes; parse walks the phases from the current position until it needs more bytes or has
 * something to report. The phases run Head, then HeadReported (after HeadReady), then Body or
 * ChunkSize, ChunkData, ChunkEnd and Trailer, then Ready. The caller must call parse again after
 * HeadReady to read the body, and must call takeRequest after RequestReady, which resets to Head
 * for the next pipelined request. fail clears all state and sticks. compact drops consumed bytes.
 * ParsedRequest's helpers read the lower-cased header list, and HttpReasonPhrase names statuses.
 */
#include "service/http/httprequestparser.h"

#include <algorithm>
#include <cctype>

namespace verbolo::service {

namespace {

// These are the tchar characters of the HTTP token grammar: letters, digits and these symbols.
bool IsTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool IsToken(const QByteArray& s)
{
    // An empty method or header name is not a token, so both are refused.
    if (s.isEmpty())
        return false;
    for (char c : s) {
        if (!IsTokenChar(c))
            return false;
    }
    return true;
}

// The comma-separated tokens of a header value, in lower case.
QList<QByteArray> Tokens(const QByteArray& value)
{
    QList<QByteArray> out;
    for (const QByteArray& part : value.split(',')) {
        // Empty elements from ",," or a trailing comma are dropped. For example, " Keep-Alive,
        // ,close" gives ["keep-alive", "close"].
        const QByteArray t = part.trimmed().toLower();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// Only whole multiples get a unit. For example, 8388608 gives "8 MB", 65536 gives "64 KB" and 1000
// gives "1000 bytes".
QString SizeInWords(qint64 bytes)
{
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KB").arg(bytes / 1024);
    return QStringLiteral("%1 bytes").arg(bytes);
}

// This bounds how many bytes may wait for a chunk-size line's line feed.
constexpr qsizetype MaxChunkLine = 4096;

} // namespace

QByteArray ParsedRequest::header(const QByteArray& name) const
{
    // Returns the first match. Names are stored in lower case, so NAME must be lower case too.
    for (const auto& [k, v] : headers) {
        if (k == name)
            return v;
    }
    return {};
}

QByteArray ParsedRequest::host() const
{
    for (const char* const s : {"http://", "https://"}) {
        const QByteArray scheme(s);
        if (target.size() > scheme.size() && target.left(scheme.size()).toLower() == scheme) {
            const QByteArray rest = target.mid(scheme.size());
            qsizetype end = rest.size();
            for (const char c : {'/', '?', '#'}) {
                const qsizetype at = rest.indexOf(c);
                if (at >= 0 && at < end)
                    end = at;
            }
            const QByteArray authority = rest.left(end);
            // Without the user information, which names no host.
            return authority.mid(authority.lastIndexOf('@') + 1);
        }
    }
    // For an origin-form target this is the Host header, or empty when there is none.
    return header("host");
}

bool ParsedRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first == name)
            return true;
    }
    return false;
}

bool ParsedRequest::keepAlive() const
{
    // Every Connection header and every token in it counts, and "close" wins over "keep-alive".
    bool close = false;
    bool keep = false;
    for (const auto& [k, v] : headers) {
        if (k != "connection")
            continue;
        for (const QByteArray& t : Tokens(v)) {
            close = close || t == "close";
            keep = keep || t == "keep-alive";
        }
    }
    if (close)
        return false;
    return minorVersion >= 1 || keep;
}

bool ParsedRequest::expectsContinue() const
{
    // Only HTTP/1.1 counts, and only the first Expect header, compared after trimming and
    // lowering.
    return minorVersion >= 1 && header("expect").trimmed().toLower() == "100-continue";
}

void HttpRequestParser::append(const QByteArray& bytes)
{
    // Once the parser has failed, bytes are thrown away, so the buffer stays empty.
    if (m_phase != Phase::Failed)
        m_buffer.append(bytes);
}

bool HttpRequestParser::inRequest() const
{
    // True in any phase past Head, or when unread bytes wait in Head, blank lines included.
    return m_phase != Phase::Head || m_pos < m_buffer.size();
}

HttpRequestParser::Step HttpRequestParser::fail(int status, const QString& text)
{
    // Failed is final: parse returns Failed from then on, and takeRequest keeps this phase.
    m_phase = Phase::Failed;
    m_errorStatus = status;
    m_errorText = text;
    m_buffer.clear();
    m_pos = 0;
    m_headScanned = 0;
    m_request = {};
    return Step::Failed;
}

void HttpRequestParser::compact()
{
    // When everything is consumed the buffer resets. Otherwise the tail is shifted only after more
    // than 64 KiB are consumed, so small pipelined requests don't move it each time. m_headScanned
    // moves with it, clamped at 0.
    if (m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
        m_headScanned = 0;
    } else if (m_pos > 64 * 1024) {
        m_buffer.remove(0, m_pos);
        m_headScanned = std::max<qsizetype>(0, m_headScanned - m_pos);
        m_pos = 0;
    }
}

bool HttpRequestParser::takeLine(QByteArray* line)
{
    const qsizetype nl = m_buffer.indexOf('\n', m_pos);
    if (nl < 0)
        return false;
    qsizetype end = nl;
    // The end > m_pos check keeps an empty line from looking at the previous line's last byte.
    // Both CRLF and a bare LF end a line.
    if (end > m_pos && m_buffer.at(end - 1) == '\r')
        --end;
    *line = m_buffer.mid(m_pos, end - m_pos);
    m_pos = nl + 1;
    return true;
}

HttpRequestParser::Step HttpRequestParser::parse()
{
    // A break inside the switch reaches the outer break with step set. A continue goes on at once
    // to the new phase.
    Step step = Step::NeedMore;
    for (;;) {
        switch (m_phase) {
        case Phase::Failed:
            return Step::Failed;
        case Phase::Ready:
            // RequestReady is reported again on each call until takeRequest resets the phase.
            step = Step::RequestReady;
            break;
        case Phase::Head:
            step = readHead();
            break;
        case Phase::HeadReported:
            // startBody returns NeedMore when it has chosen a body phase, and the loop then reads
            // whatever body bytes are already buffered.
            step = startBody();
            if (step == Step::NeedMore)
                continue;  // the body's phase goes on at once
            break;
        case Phase::Body:
        case Phase::ChunkData: {
            // It takes what is buffered, up to what remains. For example, with 10 remaining and 4
            // buffered it appends 4, leaves 6 and asks for more.
            const qint64 n = qMin<qint64>(m_remaining, m_buffer.size() - m_pos);
            m_request.body.append(m_buffer.constData() + m_pos, n);
            m_pos += n;
            m_remaining -= n;
            if (m_remaining > 0) {
                step = Step::NeedMore;
                break;
            }
            // A finished body makes the request ready. A finished chunk must be followed by its
            // line end.
            m_phase = m_phase == Phase::Body ? Phase::Ready : Phase::ChunkEnd;
            continue;
        }
        case Phase::ChunkSize: {
            QByteArray line;
            if (!takeLine(&line)) {
                // Refusing more than 4096 pending bytes without a line feed keeps a chunk-size
                // line from growing the buffer without bound.
                if (m_buffer.size() - m_pos > MaxChunkLine)
                    return fail(400, QStringLiteral("The request is not valid HTTP: a chunk size line is too long."));
                step = Step::NeedMore;
                break;
            }
            // chunk-size = 1*HEXDIG, then nothing, or blanks and ";" before an extension.
            qsizetype digitCount = 0;
            while (digitCount < line.size() && std::isxdigit(uchar(line.at(digitCount))))
                ++digitCount;
            const QByteArray digits = line.left(digitCount);
            qsizetype rest = digitCount;
            while (rest < line.size() && (line.at(rest) == ' ' || line.at(rest) == '\t'))
                ++rest;
            // At most 15 hex digits keep the value below 2^60, so it fits a qint64. After the
            // digits the line either ends with nothing else, or has optional blanks and then ';'.
            // For example, "1a" gives 26 and "1a ;x" is accepted. "1a " is refused, and "0x1a" is
            // refused because 'x' follows "0".
            bool ok = digitCount > 0 && digitCount <= 15 && (rest == line.size() ? rest == digitCount : line.at(rest) == ';');
            const qint64 size = ok ? digits.toLongLong(&ok, 16) : 0;
            if (!ok || size < 0)
                return fail(400, QStringLiteral("The request is not valid HTTP: a chunk size is not a hexadecimal number."));
            // A zero-size chunk is the last one; trailer fields follow.
            if (size == 0) {
                m_phase = Phase::Trailer;
                m_trailerBytes = 0;
                continue;
            }
            // The limit is checked before the chunk's data is read, against the body so far plus
            // the announced size.
            if (m_request.body.size() + size > m_limits.maxBodyBytes)
                return fail(413, QStringLiteral("The request body is larger than the %1 this service accepts.")
                                     .arg(SizeInWords(m_limits.maxBodyBytes)));
            m_remaining = size;
            m_phase = Phase::ChunkData;
            continue;
        }
        case Phase::ChunkEnd: {
            QByteArray line;
            if (!takeLine(&line)) {
                // After a chunk's data only its line end may follow. More than two bytes without a
                // line feed means the data ran past the size.
                if (m_buffer.size() - m_pos > 2)
                    return fail(400, QStringLiteral("The request is not valid HTTP: a chunk is longer than its size says."));
                step = Step::NeedMore;
                break;
            }
            if (!line.isEmpty())
                return fail(400, QStringLiteral("The request is not valid HTTP: a chunk is longer than its size says."));
            m_phase = Phase::ChunkSize;
            continue;
        }
        case Phase::Trailer: {
            QByteArray line;
            const qsizetype before = m_pos;
            if (!takeLine(&line)) {
                // Trailer lines, including an incomplete one, count against the head limit, so
                // endless trailers are refused before their line ends.
                if (m_trailerBytes + (m_buffer.size() - m_pos) > m_limits.maxHeadBytes)
                    return fail(431, QStringLiteral("The request's trailer fields are larger than %1.")
                                         .arg(SizeInWords(m_limits.maxHeadBytes)));
                step = Step::NeedMore;
                break;
            }
            m_trailerBytes += m_pos - before;
            // takeLine strips only the final carriage return, so any that remains stands alone.
            if (line.contains('\r') || line.contains('\0'))
                return fail(400, QStringLiteral("The request is not valid HTTP: a trailer field holds a carriage return "
                                                "or a NUL."));
            if (m_trailerBytes > m_limits.maxHeadBytes)
                return fail(431, QStringLiteral("The request's trailer fields are larger than %1.")
                                     .arg(SizeInWords(m_limits.maxHeadBytes)));
            // Trailer fields are counted and checked but not kept. The empty line ends the
            // message.
            if (line.isEmpty())
                m_phase = Phase::Ready;
            continue;
        }
        }
        break;
    }
    // Compacting here covers every return path except the failures, which already cleared the
    // buffer.
    compact();
    return step;
}

HttpRequestParser::Step HttpRequestParser::readHead()
{
    // Empty lines before a request are passed over.
    while (m_pos < m_buffer.size() && (m_buffer.at(m_pos) == '\r' || m_buffer.at(m_pos) == '\n'))
        ++m_pos;
    // The search for the empty line goes on where it stopped: at the last
    // line end that could not be judged yet, or the first byte not seen.
    qsizetype end = -1;
    // The search resumes at m_headScanned, so each byte is scanned once across calls. The head
    // ends at a line feed followed by LF or by CRLF.
    for (qsizetype i = std::max(m_pos, m_headScanned);;) {
        const qsizetype nl = m_buffer.indexOf('\n', i);
        if (nl < 0) {
            m_headScanned = m_buffer.size();
            break;
        }
        const qsizetype next = nl + 1;
        if (next < m_buffer.size() && m_buffer.at(next) == '\n') {
            end = next + 1;
            break;
        }
        if (next + 1 < m_buffer.size() && m_buffer.at(next) == '\r' && m_buffer.at(next + 1) == '\n') {
            end = next + 2;
            break;
        }
        // When fewer than two bytes follow this line feed, they can't be judged yet. For example,
        // a buffer ending "x\r\n\r" resumes next time from that '\n'.
        if (next + 1 >= m_buffer.size()) {
            m_headScanned = nl;  // what follows this line end is still to come
            break;
        }
        i = next;
    }
    // When no end is found, all pending bytes count, so an oversized head is refused before its
    // end arrives.
    const qsizetype headSize = (end < 0 ? m_buffer.size() : end) - m_pos;
    if (headSize > m_limits.maxHeadBytes)
        return fail(431, QStringLiteral("The request's head is larger than %1.").arg(SizeInWords(m_limits.maxHeadBytes)));
    if (end < 0)
        return Step::NeedMore;

    // The final line feed leaves empty trailing elements, which are removed below.
    QList<QByteArray> lines = m_buffer.mid(m_pos, end - m_pos).split('\n');
    m_pos = end;
    m_headScanned = 0;
    const QString notHttp = QStringLiteral("The request is not valid HTTP: %1.");
    // Only one trailing carriage return per line is stripped, so any other is a bare one.
    for (QByteArray& l : lines) {
        if (l.endsWith('\r'))
            l.chop(1);
        // A carriage return ends a line or nothing: one on its own is refused,
        // as is a NUL, never taken into a value.
        if (l.contains('\r') || l.contains('\0'))
            return fail(400, notHttp.arg(QStringLiteral("its head holds a carriage return not followed by a line feed, "
                                                        "or a NUL")));
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return fail(400, notHttp.arg(QStringLiteral("it has no request line")));
    // The line is split on single spaces and must give exactly three parts, so a double or
    // trailing space makes an extra empty part and is refused.
    const QList<QByteArray> parts = lines.first().split(' ');
    if (parts.size() != 3 || !IsToken(parts[0]) || parts[1].isEmpty())
        return fail(400, notHttp.arg(QStringLiteral("the request line is not \"METHOD target HTTP/1.1\"")));
    for (char c : parts[1]) {
        // Bytes up to 0x20 (space and controls) and DEL are refused. Bytes of 0x80 and above pass,
        // thanks to the uchar cast.
        if (uchar(c) <= 0x20 || c == 0x7f)
            return fail(400, notHttp.arg(QStringLiteral("the request target holds control characters")));
    }
    const QByteArray& version = parts[2];
    if (version == "HTTP/1.1" || version == "HTTP/1.0") {
        // The minor version is the last character: "HTTP/1.0" gives 0.
        m_request.minorVersion = version.at(7) - '0';
    } else if (version.startsWith("HTTP/")) {
        // Other HTTP versions get 505. At most 10 characters of the version are echoed.
        return fail(505, QStringLiteral("HTTP version %1 is not supported; send HTTP/1.1 or HTTP/1.0.")
                             .arg(QString::fromLatin1(version.mid(5).left(10))));
    } else {
        return fail(400, notHttp.arg(QStringLiteral("the request line names no HTTP version")));
    }
    m_request.method = parts[0];
    m_request.target = parts[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        if (line.startsWith(' ') || line.startsWith('\t'))
            return fail(400, notHttp.arg(QStringLiteral("a header field is folded over lines")));
        const qsizetype colon = line.indexOf(':');
        // A colon at position 0, or no colon at all, leaves an empty name, which is refused. So is
        // a blank before the colon.
        const QByteArray name = colon > 0 ? line.left(colon) : QByteArray();
        if (!IsToken(name))
            return fail(400, notHttp.arg(QStringLiteral("a header line is not \"Name: value\"")));
        // The count is checked before appending, so at most maxHeaderFields fields are kept.
        if (m_request.headers.size() >= m_limits.maxHeaderFields)
            return fail(431, QStringLiteral("The request has more than %1 header fields.").arg(m_limits.maxHeaderFields));
        // Duplicate names are kept in arrival order. header() returns the first.
        m_request.headers.append({name.toLower(), line.mid(colon + 1).trimmed()});
    }
    // The body framing is read only on the next parse, after the caller has seen the head.
    m_phase = Phase::HeadReported;
    return Step::HeadReady;
}

HttpRequestParser::Step HttpRequestParser::startBody()
{
    const QString notHttp = QStringLiteral("The request is not valid HTTP: %1.");
    QList<QByteArray> codings;
    bool hasLength = false;
    qint64 length = -1;
    // Tokens from every Transfer-Encoding header are joined together. Each comma-separated
    // Content-Length value must be 1 to 18 digits (below 10^18, so it fits), and all must be
    // equal. For example, "5, 5" gives 5, while "5, 6", "+5" and an empty value are refused.
    for (const auto& [k, v] : m_request.headers) {
        if (k == "transfer-encoding") {
            codings += Tokens(v);
        } else if (k == "content-length") {
            for (const QByteArray& part : v.split(',')) {
                const QByteArray digits = part.trimmed();
                bool ok = !digits.isEmpty() && digits.size() <= 18;
                for (char c : digits)
                    ok = ok && c >= '0' && c <= '9';
                const qint64 n = ok ? digits.toLongLong(&ok) : -1;
                if (!ok || (hasLength && n != length))
                    return fail(400, notHttp.arg(QStringLiteral("its Content-Length is not one number")));
                hasLength = true;
                length = n;
            }
        }
    }
    m_request.body.clear();
    if (!codings.isEmpty()) {
        if (hasLength)
            return fail(400, notHttp.arg(QStringLiteral("it has both a Content-Length and a Transfer-Encoding")));
        // Only a lone "chunked" is accepted: "gzip, chunked" or "chunked, chunked" gets 501.
        if (codings != QList<QByteArray>{"chunked"})
            return fail(501, QStringLiteral("The transfer coding \"%1\" is not supported; send the body as it is or chunked.")
                                 .arg(QString::fromLatin1(codings.join(", ").left(100))));
        m_phase = Phase::ChunkSize;
        return Step::NeedMore;
    }
    // length stays -1 without a Content-Length, so no body is read.
    if (length > m_limits.maxBodyBytes)
        return fail(413, QStringLiteral("The request body is larger than the %1 this service accepts.")
                             .arg(SizeInWords(m_limits.maxBodyBytes)));
    if (length > 0) {
        // The reservation is capped at 1 MB, so a large declared length allocates nothing before
        // its bytes arrive.
        m_request.body.reserve(qMin<qint64>(length, 1024 * 1024));
        m_remaining = length;
        m_phase = Phase::Body;
        return Step::NeedMore;
    }
    m_phase = Phase::Ready;
    return Step::RequestReady;
}

ParsedRequest HttpRequestParser::takeRequest()
{
    ParsedRequest r = std::move(m_request);
    m_request = {};
    // Any phase other than Failed returns to Head, ready for the next pipelined request.
    m_phase = m_phase == Phase::Failed ? Phase::Failed : Phase::Head;
    m_remaining = 0;
    return r;
}

QByteArray HttpReasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 508: return "Loop Detected";
    // Unlisted codes get their class name. For example, 418 gives "Client Error" and 299 gives
    // "OK".
    default: return status < 300 ? "OK" : status < 400 ? "Redirect" : status < 500 ? "Client Error" : "Server Error";
    }
}

} // namespace verbolo::service
