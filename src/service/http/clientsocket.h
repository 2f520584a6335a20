#pragma once
// A client's TCP connection as the service reads and writes it: a
// non-blocking socket with notifiers of its own. The end of what the client
// sends is only that: the connection stays open for the answers, which the
// client may still read after closing its sending side. Reads into a buffer
// of at most readBufferSize bytes; the rest waits in the system, which slows
// the client down. Writes what the system takes at once and keeps the rest
// until it can take more. A reset or another fault of the connection is
// told once, on the next round of the event loop, and the socket is closed.
//
//   ClientListener listener;             // a QTcpServer handing out descriptors
//   connect(&listener, &ClientListener::clientArrived, [&](qintptr fd) {
//       auto* socket = new ClientSocket(fd, owner);
//       connect(socket, &ClientSocket::readyRead, ...);
//   });

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

class QSocketNotifier;

namespace verbolo::service {

class ClientSocket : public QObject {
    Q_OBJECT
public:
    // Takes DESCRIPTOR (a connected TCP socket) over; it is closed with this object.
    explicit ClientSocket(qintptr descriptor, QObject* parent = nullptr);
    ~ClientSocket() override;

    // -1 once closed.
    qintptr descriptor() const { return m_fd; }
    QHostAddress peerAddress() const;

    void setReadBufferSize(qint64 bytes);
    // Bytes read from the system and not taken yet.
    qint64 bytesAvailable() const { return m_in.size(); }
    QByteArray read(qint64 maxBytes);
    // Whether the client has ended what it sends (everything before the end
    // may still wait in bytesAvailable()).
    bool inputEnded() const { return m_inputEnded; }
    // Whether bytes have come that are not taken yet, here or in the system.
    bool hasUnreadBytes() const;

    // Sends BYTES after what waits already; nothing once closed.
    void write(const QByteArray& bytes);
    // Bytes given to write() that the system has not taken yet.
    qint64 bytesToWrite() const { return m_out.size() - m_outSent; }
    // Ends what this side sends: the client sees the end of the answers.
    void shutdownWrite();
    // Whether the connection has been reset or closed from the client's side
    // as far as the system knows now (an answer sent to a client that has
    // closed the connection altogether brings a reset back).
    bool peerGone() const;
    // Closes at once; what waits to be written is dropped. Tells nothing.
    void close();

signals:
    // New bytes to read.
    void readyRead();
    // The client has ended what it sends.
    void endOfInput();
    // Bytes waiting to be written went out.
    void bytesWritten(qint64 bytes);
    // The connection broke; the socket is closed.
    void failed();

private:
    void onReadable();
    void onWritable();
    // Writes what the system takes; false when the connection broke.
    bool send();
    void fail();
    void updateReading();

    qintptr m_fd;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QByteArray m_in;
    QByteArray m_out;
    qsizetype m_outSent = 0;  // bytes of m_out already sent
    qint64 m_readBufferSize = 64 * 1024;
    bool m_inputEnded = false;
    bool m_failed = false;
};

// Listens like QTcpServer, but hands each accepted connection out as its
// descriptor, for a ClientSocket to take over.
class ClientListener : public QTcpServer {
    Q_OBJECT
public:
    using QTcpServer::QTcpServer;

signals:
    void clientArrived(qintptr descriptor);

protected:
    void incomingConnection(qintptr descriptor) override { emit clientArrived(descriptor); }
};

} // namespace verbolo::service
