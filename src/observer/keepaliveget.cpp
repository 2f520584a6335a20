/*
 * Sends one HTTP/1.1 GET at a time over a single TCP socket that stays open between requests, and
 * reports each result once, through Finished or Failed. Get resets the per-request state and
 * starts the timeout. It then writes the request at once on a connected socket, or connects first
 * and writes from the socket's connected signal. Read gathers bytes into buffer_, parses the head
 * once, and tests the body for completion on every arrival. The timer, socket errors and a quiet
 * disconnect end in SocketError or Fail, while aborting_ and retryPending_ keep self-caused socket
 * signals from being reported.
 */
#include "observer/keepaliveget.h"

namespace verbolo::observer {

TKeepAliveGet::TKeepAliveGet(const QUrl& server, int timeoutMs, QObject* parent)
    : QObject(parent), server_(server)
{
    // One timer covers the whole request, from Get until Done or Fail stops it.
    timer_.setSingleShot(true);
    timer_.setInterval(timeoutMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Abort comes first so that the socket signals it raises are swallowed through aborting_;
        // busy_ is still true here, so Fail reports.
        Abort();
        Fail(false, QStringLiteral("no answer within %1 ms").arg(timer_.interval()));
    });
    // Only a fresh connection reaches Send this way; a reused one is written from Get, and sent_
    // stops a second write.
    connect(&socket_, &QTcpSocket::connected, this, &TKeepAliveGet::Send);
    connect(&socket_, &QTcpSocket::readyRead, this, &TKeepAliveGet::Read);
    connect(&socket_, &QTcpSocket::errorOccurred, this, &TKeepAliveGet::SocketError);
    // A peer that closes quietly may leave no error behind.
    connect(&socket_, &QTcpSocket::disconnected, this, [this] {
        // Routed to SocketError as a remote close, so bodies that run to the close and the one
        // retry are handled in one place; after Done or Fail busy_ is false and nothing is
        // reported twice.
        if (busy_ && !aborting_ && !retryPending_ && socket_.state() == QAbstractSocket::UnconnectedState)
            SocketError(QAbstractSocket::RemoteHostClosedError);
    });
}

void TKeepAliveGet::Abort()
{
    // The socket may emit errorOccurred and disconnected while aborting; SocketError and the
    // disconnected handler both return while this flag is set.
    aborting_ = true;
    socket_.abort();
    aborting_ = false;
}

bool TKeepAliveGet::Get(const QString& path)
{
    // A second call while busy leaves the running request untouched.
    if (busy_)
        return false;
    busy_ = true;
    sent_ = false;
    retried_ = false;
    path_ = path;
    buffer_.clear();
    haveHead_ = false;
    body_.clear();
    timer_.start();
    if (socket_.state() == QAbstractSocket::ConnectedState) {
        reused_ = true;
        Send();
    } else {
        reused_ = false;
        // Brings a connecting, closing or broken socket back to unconnected before connectToHost.
        Abort();
        socket_.connectToHost(server_.host(), quint16(server_.port(80)));
    }
    return true;
}

void TKeepAliveGet::Send()
{
    if (!busy_ || sent_)
        return;
    sent_ = true;
    // With server port 9222 on localhost this gives "localhost:9222"; a URL without a port gives
    // ":80".
    const QByteArray host = server_.host().toUtf8() + ':' + QByteArray::number(server_.port(80));
    // Slash, question mark, ampersand and equals stay as they are, so the path and query keep
    // their shape; "/json/list?a=b c" is sent as "/json/list?a=b%20c".
    socket_.write("GET " + QUrl::toPercentEncoding(path_, "/?&=") + " HTTP/1.1\r\nHost: " + host
                  + "\r\nConnection: keep-alive\r\nAccept: application/json\r\n\r\n");
}

void TKeepAliveGet::Read()
{
    // The socket is drained before the busy check, so stray bytes never pile up in it.
    buffer_ += socket_.readAll();
    if (!busy_) {
        buffer_.clear();  // nothing asked: ignore
        return;
    }
    // Counts head, body and chunk framing as received so far, before any parsing.
    if (buffer_.size() > maxAnswer_) {
        Abort();
        Fail(false, QStringLiteral("the answer is too long"));
        return;
    }
    // False here means either an unfinished head or a failure that has already been reported.
    if (!haveHead_ && !ParseHead())
        return;
    // busy_ is checked again because ParseHead may have failed; BodyComplete may also end the
    // request itself.
    if (!busy_ || !BodyComplete())
        return;
    // The next Get finds the socket unconnected and connects anew.
    if (closeAfter_)
        socket_.disconnectFromHost();
    Done(status_, body_);
}

bool TKeepAliveGet::ParseHead()
{
    const qsizetype end = buffer_.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    // Lines are split on LF only; each is trimmed below, which drops the CR.
    const QList<QByteArray> lines = buffer_.left(end).split('\n');
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    bool ok = false;
    // "HTTP/1.1 200 OK" splits into three words and gives 200; a line with one word gives no
    // status and fails below.
    status_ = statusLine.size() > 1 ? statusLine[1].toInt(&ok) : 0;
    if (!statusLine.first().startsWith("HTTP/1.") || !ok) {
        Abort();
        Fail(false, QStringLiteral("the answer is no HTTP"));
        return false;
    }
    length_ = -1;
    chunked_ = false;
    // HTTP/1.0 defaults to closing and 1.1 to keeping; a Connection header overrides either.
    closeAfter_ = statusLine.first() == "HTTP/1.0";
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // A line with no colon, or one starting with it, has no header name and is skipped.
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed().toLower();
        if (name == "content-length") {
            length_ = value.toLongLong(&ok);
            if (!ok || length_ < 0)
                length_ = -1;
        } else if (name == "transfer-encoding")
            chunked_ = value.contains("chunked");
        else if (name == "connection")
            closeAfter_ = value.contains("close") ? true : (value.contains("keep-alive") ? false : closeAfter_);
    }
    if (length_ < 0 && !chunked_)
        closeAfter_ = true;  // the body runs up to the close
    // Compared against the room left after the head instead of adding, so a huge length cannot
    // overflow; with the 32 MiB default and a 200-byte head, lengths above 33554232 are refused.
    if (length_ > maxAnswer_ - (end + 4)) {
        Abort();
        Fail(false, QStringLiteral("the answer is too long"));
        return false;
    }
    haveHead_ = true;
    bodyStart_ = end + 4;
    return true;
}

bool TKeepAliveGet::BodyComplete()
{
    if (chunked_) {
        // The chunked body is rebuilt from bodyStart_ on every call, so a chunk that has arrived
        // only in part is never half copied.
        body_.clear();
        qsizetype at = bodyStart_;
        for (;;) {
            const qsizetype lineEnd = buffer_.indexOf("\r\n", at);
            if (lineEnd < 0)
                return false;
            bool ok = false;
            // The size is hex and anything after ';' is dropped: "1a;x=y" gives 26.
            const qsizetype size = buffer_.mid(at, lineEnd - at).split(';').first().trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) {
                Abort();
                Fail(false, QStringLiteral("the answer's chunks are broken"));
                return false;
            }
            if (size == 0)
                return buffer_.indexOf("\r\n", lineEnd + 2) >= 0;
            // A size line ending at 1 with size 5 needs 10 bytes: the size line, CRLF, five data
            // bytes and the closing CRLF.
            if (buffer_.size() < lineEnd + 2 + size + 2)
                return false;
            body_ += buffer_.mid(lineEnd + 2, size);
            // The two bytes after the data are skipped without being checked.
            at = lineEnd + 2 + size + 2;
        }
    }
    if (length_ >= 0) {
        // Bytes past Content-Length are not part of the body; Done clears them with the buffer.
        if (buffer_.size() - bodyStart_ < length_)
            return false;
        body_ = buffer_.mid(bodyStart_, length_);
        return true;
    }
    // Such a body is complete only through SocketError, when the server closes.
    return false;  // read to the close
}

void TKeepAliveGet::SocketError(QAbstractSocket::SocketError error)
{
    // Nothing is reported without a request, during a deliberate abort, or while a retry is
    // queued.
    if (!busy_ || aborting_ || retryPending_)
        return;
    if (error == QAbstractSocket::RemoteHostClosedError) {
        // Here the close marks the end of the body: everything after the head.
        if (haveHead_ && length_ < 0 && !chunked_) {
            Done(status_, buffer_.mid(bodyStart_));
            return;
        }
        // A kept connection that the server had let go: ask once more anew.
        // The socket finishes its own closing after this returns, so the new
        // connection starts from the event loop.
        if (reused_ && !retried_ && buffer_.isEmpty()) {
            retried_ = true;
            reused_ = false;
            sent_ = false;
            // Keeps the error and disconnected signals that the closing socket still sends from
            // being reported before the queued connect.
            retryPending_ = true;
            QTimer::singleShot(0, this, [this] {
                retryPending_ = false;
                if (!busy_)
                    return;
                Abort();
                socket_.connectToHost(server_.host(), quint16(server_.port(80)));
            });
            return;
        }
    }
    // Only a refused connection or an unknown host count as nobody listening; every other error
    // reports false.
    const bool nobody = error == QAbstractSocket::ConnectionRefusedError
        || error == QAbstractSocket::HostNotFoundError;
    // Read before Abort, which can replace the socket's error text.
    const QString why = socket_.errorString();
    Abort();
    Fail(nobody, why);
}

void TKeepAliveGet::Done(int status, const QByteArray& body)
{
    // Stopping the timer keeps a late timeout from aborting the next request; busy_ is cleared
    // before the emit so that a slot can call Get straight away.
    timer_.stop();
    busy_ = false;
    buffer_.clear();
    emit Finished(status, body);
}

void TKeepAliveGet::Fail(bool nobody, const QString& why)
{
    // A failure after the request has already ended is dropped.
    if (!busy_)
        return;
    timer_.stop();
    busy_ = false;
    buffer_.clear();
    emit Failed(nobody, why);
}

} // namespace verbolo::observer
