/*
 * Serves an accepted socket descriptor without blocking, using a bounded input buffer and an
 * unbounded output buffer. Incoming bytes are read into m_in only while m_in is below
 * m_readBufferSize, so a slow reader holds back the peer. Outgoing bytes are appended to m_out and
 * sent in chunks; the write notifier is enabled only while the system refuses more. Any system
 * error goes to fail(), which closes the descriptor and queues failed(). After close() the
 * descriptor is -1, and every method checks for that.
 */
#include "service/http/clientsocket.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace verbolo::service {

namespace {

// What one call to the system sends at most, so that a large answer does
// not hold the event loop.
constexpr qsizetype SendChunk = 256 * 1024;

} // namespace

ClientSocket::ClientSocket(qintptr descriptor, QObject* parent) : QObject(parent), m_fd(descriptor)
{
    const int fd = int(m_fd);
    const int flags = ::fcntl(fd, F_GETFL);
    // Without non-blocking mode the socket is failed at once; the notifiers are never created.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        fail();
        return;
    }
    ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
    m_readNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    m_writeNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &ClientSocket::onReadable);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &ClientSocket::onWritable);
}

ClientSocket::~ClientSocket()
{
    close();
}

QHostAddress ClientSocket::peerAddress() const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (m_fd < 0 || ::getpeername(int(m_fd), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return {};
    // Gives an empty address once the socket is closed or when getpeername fails.
    return QHostAddress(reinterpret_cast<const sockaddr*>(&address));
}

void ClientSocket::setReadBufferSize(qint64 bytes)
{
    // The buffer holds at least one byte, so reading can always go on.
    m_readBufferSize = qMax<qint64>(1, bytes);
    updateReading();
}

void ClientSocket::updateReading()
{
    // For example, with a 64 KiB limit and 64 KiB waiting in m_in, reading stops until read()
    // takes some bytes out.
    if (m_readNotifier)
        m_readNotifier->setEnabled(!m_inputEnded && m_in.size() < m_readBufferSize);
}

void ClientSocket::onReadable()
{
    if (m_fd < 0 || m_inputEnded)
        return;
    const qint64 room = m_readBufferSize - m_in.size();
    if (room <= 0) {
        updateReading();
        return;
    }
    const qsizetype old = m_in.size();
    // The buffer grows by all the room left, then shrinks back to what recv actually gave.
    m_in.resize(old + room);
    ssize_t n = 0;
    do {
        n = ::recv(int(m_fd), m_in.data() + old, size_t(room), 0);
    } while (n < 0 && errno == EINTR);
    m_in.resize(old + qMax<ssize_t>(n, 0));
    if (n > 0) {
        updateReading();
        emit readyRead();
    } else if (n == 0) {
        m_inputEnded = true;
        updateReading();
        emit endOfInput();
    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
        fail();
    }
}

QByteArray ClientSocket::read(qint64 maxBytes)
{
    // maxBytes is clamped to the range from 0 to the buffered size; a negative value takes
    // nothing.
    const qsizetype n = qsizetype(qBound<qint64>(0, maxBytes, m_in.size()));
    QByteArray taken = m_in.left(n);
    m_in.remove(0, n);
    updateReading();
    return taken;
}

bool ClientSocket::hasUnreadBytes() const
{
    if (!m_in.isEmpty())
        return true;
    char c = 0;
    // Peeks at one byte, without taking it or blocking, to see whether the system still holds
    // unread input.
    return m_fd >= 0 && !m_inputEnded && ::recv(int(m_fd), &c, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

void ClientSocket::write(const QByteArray& bytes)
{
    if (m_fd < 0 || m_failed || bytes.isEmpty())
        return;
    m_out.append(bytes);
    // An enabled notifier means an earlier send() met EAGAIN. Sending now would be refused, and
    // the new bytes wait behind the older ones.
    if (m_writeNotifier && m_writeNotifier->isEnabled())
        return;  // the system takes nothing now: the notifier tells when it does
    if (send() && bytesToWrite() > 0 && m_writeNotifier)
        m_writeNotifier->setEnabled(true);
}

bool ClientSocket::send()
{
    while (m_outSent < m_out.size()) {
        const size_t chunk = size_t(qMin(SendChunk, m_out.size() - m_outSent));
        // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE; a return of 0 or any
        // error other than EINTR and EAGAIN fails the socket.
        const ssize_t n = ::send(int(m_fd), m_out.constData() + m_outSent, chunk, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            m_outSent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        fail();
        return false;
    }
    // What is sent leaves the buffer once it is half of it, so that the
    // buffer is not moved for every piece.
    if (m_outSent == m_out.size()) {
        m_out.clear();
        m_outSent = 0;
    } else if (m_outSent > m_out.size() / 2) {
        // For example, with 1 MiB buffered and 600 KiB sent, the sent part is removed; with 300
        // KiB sent, only the offset moves.
        m_out.remove(0, m_outSent);
        m_outSent = 0;
    }
    return true;
}

void ClientSocket::onWritable()
{
    if (m_fd < 0)
        return;
    // bytesWritten() reports what this round sent: 300 KiB before and 44 KiB after gives 256 KiB.
    const qint64 before = bytesToWrite();
    if (!send())
        return;
    if (bytesToWrite() == 0 && m_writeNotifier)
        m_writeNotifier->setEnabled(false);
    if (bytesToWrite() < before)
        emit bytesWritten(before - bytesToWrite());
}

void ClientSocket::shutdownWrite()
{
    // Only the sending side closes, so the peer sees the end of input while this side can still
    // read.
    if (m_fd >= 0)
        ::shutdown(int(m_fd), SHUT_WR);
}

bool ClientSocket::peerGone() const
{
    if (m_fd < 0)
        return true;
    // Asked for nothing, poll still tells an error and a connection closed
    // both ways.
    pollfd p{int(m_fd), 0, 0};
    // poll is asked for no events, so a positive result can only come from POLLERR or POLLHUP.
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLHUP)) != 0;
}

void ClientSocket::fail()
{
    if (m_failed)
        return;
    // The signal is queued, so even a failure inside the constructor reaches handlers connected
    // after it returns.
    m_failed = true;
    close();
    QMetaObject::invokeMethod(this, [this] { emit failed(); }, Qt::QueuedConnection);
}

void ClientSocket::close()
{
    if (m_fd < 0)
        return;
    // The notifiers stop before the descriptor they watch is closed; they
    // are deleted later, as this may run from their own signal.
    for (QSocketNotifier* n : {m_readNotifier, m_writeNotifier}) {
        if (n) {
            n->setEnabled(false);
            n->deleteLater();
        }
    }
    m_readNotifier = nullptr;
    m_writeNotifier = nullptr;
    ::close(int(m_fd));
    // Output that is still pending is dropped with the descriptor.
    m_fd = -1;
    m_out.clear();
    m_outSent = 0;
}

} // namespace verbolo::service
