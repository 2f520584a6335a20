// One client connection with handlers that answer when the test says so:
// answers leave in request order whatever order they are ready in, no more
// requests are taken than the pipeline holds, and a request learns that its
// client has gone, or learns that it has closed the connection altogether
// after its request.
#include "service/http/httpconnection.h"

#include <QTcpSocket>
#include <QtTest>

#include <map>
#include <sys/socket.h>

using namespace verbolo::service;

namespace {

// How the client ends its side of the connection.
enum class Ending { HalfClose, Close, Reset };

struct Pending {
    HttpRequestData data;
    std::function<void(HttpReply)> done;
};

} // namespace

class TestHttpConnection : public QObject {
    Q_OBJECT
    ClientListener m_server;
    QList<qintptr> m_arrived;
    BodyBudget m_budget{64 * 1024 * 1024};
    std::map<QString, Pending> m_pending;  // by path
    QStringList m_log;
    QTcpSocket m_client;
    QPointer<HttpConnection> m_connection;

    // A client connected to a fresh HttpConnection whose handler waits.
    void connectClient(HttpLimits limits = {})
    {
        m_pending.clear();
        m_log.clear();
        m_client.abort();
        m_client.connectToHost(QHostAddress::LocalHost, m_server.serverPort());
        QVERIFY(m_client.waitForConnected(5000));
        QVERIFY(QTest::qWaitFor([&] { return !m_arrived.isEmpty(); }, 5000));
        m_connection = new HttpConnection(
            new ClientSocket(m_arrived.takeFirst()), limits, m_budget,
            [](const ParsedRequest&) { return std::optional<HttpReply>(); },
            [this](const HttpRequestData& data, std::function<void(HttpReply)> done) {
                m_pending[data.path] = {data, std::move(done)};
            },
            [this](const QByteArray&, const QString& path, const HttpReply&, qint64, const QString& outcome) {
                m_log << path + (outcome.isEmpty() ? QString() : u' ' + outcome);
            },
            this);
    }

    void answer(const QString& path)
    {
        HttpReply r = HttpReply::text(200, QStringLiteral("answer to ") + path);
        m_pending.at(path).done(r);
    }

    QByteArray received(int ms)
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            m_client.waitForReadyRead(20);
            QCoreApplication::processEvents();
            got += m_client.readAll();
        }
        return got;
    }

private slots:
    void initTestCase()
    {
        connect(&m_server, &ClientListener::clientArrived, this, [this](qintptr fd) { m_arrived.append(fd); });
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
    }

    void answersInRequestOrder()
    {
        connectClient();
        m_client.write("GET /1 HTTP/1.1\r\nHost: h\r\n\r\nGET /2 HTTP/1.1\r\nHost: h\r\n\r\nGET /3 HTTP/1.1\r\nHost: h\r\n\r\n");
        QVERIFY(QTest::qWaitFor([&] { return m_pending.size() == 3; }, 5000));
        answer(QStringLiteral("/3"));
        answer(QStringLiteral("/2"));
        QCOMPARE(received(200), QByteArray());  // the first is not ready: nothing goes out
        answer(QStringLiteral("/1"));
        const QByteArray got = received(300);
        const qsizetype a1 = got.indexOf("answer to /1"), a2 = got.indexOf("answer to /2"), a3 = got.indexOf("answer to /3");
        QVERIFY2(a1 >= 0 && a1 < a2 && a2 < a3, got.constData());
        QCOMPARE(m_log, (QStringList{"/1", "/2", "/3"}));
    }

    // No more requests are taken than the pipeline holds; the rest wait
    // until an answer is out.
    void pipelineDepthHeld()
    {
        HttpLimits limits;
        limits.maxPipelined = 2;
        connectClient(limits);
        QByteArray requests;
        for (int i = 1; i <= 4; ++i)
            requests += "GET /" + QByteArray::number(i) + " HTTP/1.1\r\nHost: h\r\n\r\n";
        m_client.write(requests);
        received(300);
        QCOMPARE(m_pending.size(), std::size_t(2));
        answer(QStringLiteral("/1"));
        QVERIFY(QTest::qWaitFor([&] { return m_pending.size() == 3; }, 5000));
        answer(QStringLiteral("/2"));
        answer(QStringLiteral("/3"));
        QVERIFY(QTest::qWaitFor([&] { return m_pending.size() == 4; }, 5000));
    }

    // A client that hangs up is told to the work for its request, at once;
    // the answer that comes later is dropped.
    void clientGoneIsTold()
    {
        connectClient();
        m_client.write("POST /work HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\n\r\nab");
        QVERIFY(QTest::qWaitFor([&] { return m_pending.count(QStringLiteral("/work")) == 1; }, 5000));
        const ClientWatch watch = m_pending.at(QStringLiteral("/work")).data.client;
        QCOMPARE(m_pending.at(QStringLiteral("/work")).data.body, QByteArray("ab"));
        int told = 0;
        int forgotten = 0;
        const ClientWatch::Subscription s = watch.onGone([&] { ++told; });
        {
            const ClientWatch::Subscription dropped = watch.onGone([&] { ++forgotten; });
        }
        QVERIFY(!watch.gone());
        m_client.abort();
        QVERIFY(QTest::qWaitFor([&] { return watch.gone(); }, 5000));
        QCOMPARE(told, 1);
        QCOMPARE(forgotten, 0);
        QVERIFY(QTest::qWaitFor([&] { return m_connection.isNull(); }, 5000));
        answer(QStringLiteral("/work"));
        QCOMPARE(m_log, QStringList{QStringLiteral("/work client gone")});
        // Asked once the client has gone, the watch answers at once.
        const ClientWatch::Subscription late = watch.onGone([&] { ++told; });
        QCOMPARE(told, 2);
    }
    // A client that closes its sending side after its requests still gets
    // every answer, however late they are ready, and then the end of the
    // connection; one that closes the connection altogether is told to the
    // work as gone, though the system shows both alike at first, and so is
    // one that resets it.
    void endOfInputAfterRequests_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<int>("answerAfterMs");
        QTest::newRow("half-closed, answered soon") << Ending::HalfClose << 50;
        QTest::newRow("half-closed, answered late") << Ending::HalfClose << 700;
        QTest::newRow("closed altogether") << Ending::Close << 0;
        QTest::newRow("reset") << Ending::Reset << 0;
    }
    void endOfInputAfterRequests()
    {
        QFETCH(Ending, ending);
        QFETCH(int, answerAfterMs);
        connectClient();
        m_client.write("GET /1 HTTP/1.1\r\nHost: h\r\n\r\nPOST /2 HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\n\r\nab");
        QVERIFY(m_client.waitForBytesWritten(5000));
        QVERIFY(QTest::qWaitFor([&] { return m_pending.size() == 2; }, 5000));
        const ClientWatch watch = m_pending.at(QStringLiteral("/2")).data.client;
        answer(QStringLiteral("/1"));
        QVERIFY(received(100).contains("answer to /1"));
        if (ending == Ending::HalfClose) {
            ::shutdown(int(m_client.socketDescriptor()), SHUT_WR);
        } else {
            if (ending == Ending::Reset) {
                const linger now{1, 0};
                ::setsockopt(int(m_client.socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
            }
            m_client.close();
            QElapsedTimer t;
            t.start();
            QVERIFY(QTest::qWaitFor([&] { return watch.gone(); }, 5000));
            QVERIFY2(t.elapsed() < 1000, qPrintable(QString::number(t.elapsed())));
            QVERIFY(QTest::qWaitFor([&] { return m_connection.isNull(); }, 1000));
            answer(QStringLiteral("/2"));
            QCOMPARE(m_log, (QStringList{"/1", "/2 client gone"}));
            return;
        }
        QByteArray got = received(answerAfterMs);
        QVERIFY(!watch.gone());
        answer(QStringLiteral("/2"));
        QVERIFY(QTest::qWaitFor([&] {
            QCoreApplication::processEvents();
            got += m_client.readAll();
            return m_client.state() != QAbstractSocket::ConnectedState;
        }, 5000));
        got += m_client.readAll();
        // The answer says that it is the last; an interim 100 Continue may come before it.
        QVERIFY2(got.endsWith("Connection: close\r\n\r\nanswer to /2\n"), got.constData());
        QVERIFY2(got.startsWith("HTTP/1.1 200 ") || got.startsWith("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 "),
                 got.constData());
        QCOMPARE(m_log, (QStringList{"/1", "/2"}));
        QVERIFY(QTest::qWaitFor([&] { return m_connection.isNull(); }, 1000));
    }

    // A client that ends what it sends partway through a request has gone,
    // and the request that came whole before it with it.
    void endOfInputWithinRequest()
    {
        connectClient();
        m_client.write("POST /1 HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\n\r\nabPOST /2 HTTP/1.1\r\nHost: h\r\nContent-Le");
        QVERIFY(m_client.waitForBytesWritten(5000));
        QVERIFY(QTest::qWaitFor([&] { return m_pending.size() == 1; }, 5000));
        const ClientWatch watch = m_pending.at(QStringLiteral("/1")).data.client;
        ::shutdown(int(m_client.socketDescriptor()), SHUT_WR);
        QVERIFY(QTest::qWaitFor([&] { return watch.gone() && m_connection.isNull(); }, 5000));
        QCOMPARE(received(100), QByteArray());
        QCOMPARE(m_client.state(), QAbstractSocket::UnconnectedState);
    }
};

QTEST_GUILESS_MAIN(TestHttpConnection)
#include "tst_httpconnection.moc"
