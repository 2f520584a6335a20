#pragma once
// HTTP GET requests on one kept-alive connection, for the list request that
// runs every 75 ms: a plain socket costs a tenth of the processor time of a
// full network access manager per request. One request at a time; the
// answer's body is read by Content-Length, chunks, or up to the close. An
// answer longer than the limit is refused as soon as its length shows.

#include <QObject>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace verbolo::observer {

class TKeepAliveGet : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype DefaultMaxAnswer = 32 * 1024 * 1024;

    TKeepAliveGet(const QUrl& server, int timeoutMs, QObject* parent = nullptr);

    // The longest answer taken, head and body, in bytes.
    qsizetype MaxAnswer() const { return maxAnswer_; }
    void setMaxAnswer(qsizetype bytes) { maxAnswer_ = bytes; }

    // Starts a GET of PATH; false while another is on its way.
    bool Get(const QString& path);
    bool Busy() const { return busy_; }

signals:
    void Finished(int status, const QByteArray& body);
    // NOBODY: nothing listens at the address (connection refused or no such
    // host); otherwise the peer misbehaved or took too long.
    void Failed(bool nobody, const QString& why);

private:
    void Send();
    void Read();
    bool ParseHead();
    bool BodyComplete();
    void Done(int status, const QByteArray& body);
    void Fail(bool nobody, const QString& why);
    void SocketError(QAbstractSocket::SocketError error);
    void Abort();  // drops the connection without reporting it

    QUrl server_;
    qsizetype maxAnswer_ = DefaultMaxAnswer;
    QTcpSocket socket_;
    QTimer timer_;
    QString path_;
    QByteArray buffer_;
    bool busy_ = false;
    bool sent_ = false;
    bool reused_ = false;     // the request went out on an older connection
    bool retried_ = false;
    bool aborting_ = false;
    bool retryPending_ = false;
    // The answer being read.
    bool haveHead_ = false;
    int status_ = 0;
    qsizetype bodyStart_ = 0;
    qsizetype length_ = -1;   // Content-Length, or -1
    bool chunked_ = false;
    bool closeAfter_ = false;
    QByteArray body_;
};

} // namespace verbolo::observer
