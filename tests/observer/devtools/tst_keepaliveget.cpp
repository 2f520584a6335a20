// The list request's HTTP client against a scripted server on 127.0.0.1:
// the ways an answer may be framed, a kept connection the server let go, and
// peers that refuse, stall or talk nonsense.

#include "observer/keepaliveget.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace verbolo;
using namespace verbolo::observer;

namespace {

// Answers each request head with the next scripted answer; an empty answer
// closes the connection unanswered, "stall" says nothing.
class ScriptedServer : public QObject {
public:
    // Holds the request line of each head received, in arrival order across every connection, e.g.
    // "GET /json/list HTTP/1.1".
    QStringList requests;
    // Consumed one per request head from any connection; once empty, each further request is
    // closed unanswered.
    QList<QByteArray> answers;
    // Counted per accepted socket: reuse of a kept connection shows as 1, a reconnect after a drop
    // as 2.
    int connections = 0;
    // Set when an answer has no length, so its body can only end at the close, as in the "to the
    // close" row.
    bool closeAfterAnswer = false;

    ScriptedServer()
    {
        // Port 0 lets the system choose a free port, which url() reads back.
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                ++connections;
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    // Bytes collect in the one member buffer, so a head split across reads is
                    // handled only once its blank line arrives.
                    buffer += s->readAll();
                    // Several heads in one read get one scripted answer each, in order.
                    for (qsizetype end; (end = buffer.indexOf("\r\n\r\n")) >= 0;) {
                        requests << QString::fromLatin1(buffer.left(buffer.indexOf("\r\n")));
                        // The +4 removes the blank line too; a GET carries no body, so the next
                        // head starts right after.
                        buffer.remove(0, end + 4);
                        const QByteArray a = answers.isEmpty() ? QByteArray() : answers.takeFirst();
                        // A stall uses up its answer but writes nothing and keeps the socket open,
                        // so the client must give up on its own timer.
                        if (a == "stall")
                            continue;
                        // An empty answer drops the socket; returning skips any heads still
                        // buffered for it.
                        if (a.isEmpty()) {
                            s->close();
                            return;
                        }
                        s->write(a);
                        if (closeAfterAnswer)
                            s->disconnectFromHost();
                    }
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())); }

    QTcpServer server;
    QByteArray buffer;
};

// Stays all false and zero when Get refuses or neither signal arrives within 5 s.
struct Outcome {
    bool finished = false;
    int status = 0;
    QByteArray body;
    bool failed = false;
    bool nobody = false;
};

Outcome run(TKeepAliveGet& get, const QString& path = QStringLiteral("/json/list"))
{
    Outcome o;
    // The spies exist before Get, so a signal sent during the call is still caught.
    QSignalSpy done(&get, &TKeepAliveGet::Finished);
    QSignalSpy failed(&get, &TKeepAliveGet::Failed);
    // Get returns false while a request is pending, as oneRequestAtATime checks.
    if (!get.Get(path))
        return o;
    (void)QTest::qWaitFor([&] { return !done.isEmpty() || !failed.isEmpty(); }, 5000);
    if (!done.isEmpty()) {
        o.finished = true;
        o.status = done.first().at(0).toInt();
        o.body = done.first().at(1).toByteArray();
    } else if (!failed.isEmpty()) {
        o.failed = true;
        // Failed carries one bool; nobodyListening shows it true when no one accepts the
        // connection.
        o.nobody = failed.first().at(0).toBool();
    }
    return o;
}

} // namespace

class TestKeepAliveGet : public QObject {
    Q_OBJECT
private slots:
    void framing_data();
    void framing();
    void keepsOneConnection();
    void asksAgainWhenKeptConnectionWasDropped();
    void nobodyListening();
    void stallingPeerTimesOut();
    void oneRequestAtATime();
    void longAnswerIsRefused_data();
    void longAnswerIsRefused();
};

void TestKeepAliveGet::framing_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("closeAfter");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("content-length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n[1,2]") << false << true << 200 << QByteArray("[1,2]");
    QTest::newRow("header case and blanks") << QByteArray("HTTP/1.1 200 OK\r\ncontent-LENGTH:   2 \r\n\r\n[]") << false << true << 200 << QByteArray("[]");
    // Chunk sizes are hex: 3 gives "[1," and 2 gives "2]", the ";x=y" extension is skipped, and
    // the 0 chunk ends the body as "[1,2]".
    QTest::newRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\n[1,\r\n2;x=y\r\n2]\r\n0\r\n\r\n") << false << true << 200 << QByteArray("[1,2]");
    QTest::newRow("to the close") << QByteArray("HTTP/1.0 200 OK\r\n\r\n[3]") << true << true << 200 << QByteArray("[3]");
    QTest::newRow("not found") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n") << false << true << 404 << QByteArray();
    QTest::newRow("not http") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << false << false << 0 << QByteArray();
    QTest::newRow("broken chunks") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n") << false << false << 0 << QByteArray();
    // 50 bytes are promised but 2 arrive before the close, which must count as a failure rather
    // than a short body.
    QTest::newRow("cut short") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n[1") << true << false << 0 << QByteArray();
}

void TestKeepAliveGet::framing()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, closeAfter);
    QFETCH(bool, finished);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    ScriptedServer server;
    server.closeAfterAnswer = closeAfter;
    server.answers << answer;
    // The second argument is the time limit in ms; stallingPeerTimesOut uses 300 so its stall
    // fails within run's 5 s wait.
    TKeepAliveGet get(server.url(), 2000);
    const Outcome o = run(get);
    QCOMPARE(o.finished, finished);
    QCOMPARE(o.failed, !finished);
    QCOMPARE(o.nobody, false);
    QCOMPARE(o.status, status);
    QCOMPARE(o.body, body);
    // Exactly one request line shows that each row sends one GET and does not retry.
    QCOMPARE(server.requests, QStringList{"GET /json/list HTTP/1.1"});
    QVERIFY(!get.Busy());
}

void TestKeepAliveGet::keepsOneConnection()
{
    ScriptedServer server;
    for (int i = 0; i < 3; ++i)
        server.answers << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n") + QByteArray::number(i);
    TKeepAliveGet get(server.url(), 2000);
    QCOMPARE(run(get).body, QByteArray("0"));
    QCOMPARE(run(get).body, QByteArray("1"));
    // The space in the path goes out as %20, as the last request line checks.
    QCOMPARE(run(get, QStringLiteral("/json/close/A B")).body, QByteArray("2"));
    // All three answers came over the first connection.
    QCOMPARE(server.connections, 1);
    QCOMPARE(server.requests.last(), QStringLiteral("GET /json/close/A%20B HTTP/1.1"));
}

void TestKeepAliveGet::asksAgainWhenKeptConnectionWasDropped()
{
    ScriptedServer server;
    // The empty middle answer closes the kept connection when the second request arrives, so the
    // client must reconnect and get "b".
    server.answers << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\na") << QByteArray()
                   << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nb");
    TKeepAliveGet get(server.url(), 2000);
    QCOMPARE(run(get).body, QByteArray("a"));
    const Outcome o = run(get);
    QVERIFY(o.finished);
    QCOMPARE(o.body, QByteArray("b"));
    QCOMPARE(server.connections, 2);
}

void TestKeepAliveGet::nobodyListening()
{
    quint16 port;
    {
        // The probe closes when it leaves this block, leaving a port that was just free and now
        // has no listener.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    TKeepAliveGet get(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), 2000);
    const Outcome o = run(get);
    QVERIFY(o.failed);
    QVERIFY(o.nobody);
}

void TestKeepAliveGet::stallingPeerTimesOut()
{
    ScriptedServer server;
    server.answers << QByteArray("stall") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    TKeepAliveGet get(server.url(), 300);
    const Outcome o = run(get);
    QVERIFY(o.failed);
    QVERIFY(!o.nobody);
    // The next request starts afresh.
    QCOMPARE(run(get).body, QByteArray("ok"));
}

void TestKeepAliveGet::oneRequestAtATime()
{
    ScriptedServer server;
    server.answers << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx");
    TKeepAliveGet get(server.url(), 2000);
    QVERIFY(get.Get(QStringLiteral("/a")));
    QVERIFY(get.Busy());
    // Refused outright and never sent: the server sees only /a.
    QVERIFY(!get.Get(QStringLiteral("/b")));
    QTRY_VERIFY(!get.Busy());
    QCOMPARE(server.requests, QStringList{"GET /a HTTP/1.1"});
}

void TestKeepAliveGet::longAnswerIsRefused_data()
{
    // None of these answers ends: only the limit can end the request before
    // the timeout.
    QTest::addColumn<QByteArray>("answer");
    // 3000 bytes is above the 2000-byte limit set in the test below.
    const QByteArray filler(3000, 'x');
    // The declared 40000000 exceeds the limit before any body arrives.
    QTest::newRow("declared length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 40000000\r\n\r\n[");
    QTest::newRow("to the close") << QByteArray("HTTP/1.0 200 OK\r\n\r\n[") + filler;
    // bb8 is 3000 in hex, one chunk bigger than the limit.
    QTest::newRow("chunks") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nbb8\r\n") + filler + "\r\n";
    // The head never reaches its blank line, so the limit applies to the head too.
    QTest::newRow("endless head") << QByteArray("HTTP/1.1 200 OK\r\nX: ") + filler;
}

void TestKeepAliveGet::longAnswerIsRefused()
{
    QFETCH(QByteArray, answer);
    ScriptedServer server;
    server.answers << answer << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n[]");
    // A 60 s time limit leaves only the size limit able to fail the request within run's 5 s wait.
    TKeepAliveGet get(server.url(), 60000);
    get.setMaxAnswer(2000);
    const Outcome o = run(get);
    QVERIFY(o.failed);
    QVERIFY(!o.nobody);
    // The next request starts afresh.
    QCOMPARE(run(get).body, QByteArray("[]"));
}

// Only sockets and an event loop are used, so no widget application is needed.
QTEST_GUILESS_MAIN(TestKeepAliveGet)
#include "tst_keepaliveget.moc"
