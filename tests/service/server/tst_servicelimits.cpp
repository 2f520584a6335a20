// VerboloService against clients that would take its memory or its
// connections: a wrong Host with a huge body, a 512 MB body streamed in,
// a client that sends a byte at a time, a connection left idle, and a flood
// of connections that never finish their requests. The service runs as its
// own program with short time limits; its resident memory is read from
// /proc while the clients push.
#include "servicefixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// A plain blocking socket on 127.0.0.1:PORT, or -1; with SENDBUFFER, the
// system holds that many bytes of what it sends.
int Connect(quint16 port, int sendBuffer = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (sendBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const QByteArray& bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        at += n;
    }
    return true;
}

// What FD receives within TIMEOUTMS, up to the end of the connection; CLOSED
// tells whether the service closed it.
QByteArray Receive(int fd, int timeoutMs, bool* closed = nullptr)
{
    QByteArray got;
    QElapsedTimer t;
    t.start();
    if (closed)
        *closed = false;
    for (;;) {
        const qint64 left = timeoutMs - t.elapsed();
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(qBound(qint64(0), left, qint64(50)))) <= 0) {
            if (left <= 0)
                break;
            continue;
        }
        char buffer[65536];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            if (closed)
                *closed = true;
            break;
        }
        got.append(buffer, n);
    }
    return got;
}

QByteArray SoapCall(const QByteArray& text)
{
    const QByteArray body = "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                            "<soap:Body><m:BabelFish xmlns:m=\"urn:xmethodsBabelFish\"><translationmode>fr_en</translationmode>"
                            "<sourcedata>" + text + "</sourcedata></m:BabelFish></soap:Body></soap:Envelope>";
    return "POST /soap/babelfish HTTP/1.1\r\nHost: 127.0.0.1\r\nSOAPAction: \"urn:xmethodsBabelFish#BabelFish\"\r\n"
           "Content-Type: text/xml\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The final answers in BYTES, each whole as its Content-Length frames it;
// interim (1xx) answers are left out, and so is a last answer cut short.
QList<QByteArray> SplitAnswers(QByteArray bytes)
{
    QList<QByteArray> answers;
    static const QRegularExpression length(QStringLiteral("(?i)\r\ncontent-length:\\s*(\\d+)"));
    for (;;) {
        const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
        if (headEnd < 0)
            break;
        const QByteArray head = bytes.left(headEnd + 2);
        const QRegularExpressionMatch m = length.match(QString::fromLatin1(head));
        const qsizetype total = headEnd + 4 + (m.hasMatch() ? m.captured(1).toLongLong() : 0);
        if (bytes.size() < total)
            break;
        if (!head.startsWith("HTTP/1.1 1"))
            answers.append(bytes.left(total));
        bytes.remove(0, total);
    }
    return answers;
}

} // namespace

class TestServiceLimits : public QObject {
    Q_OBJECT
    ServiceProcess m_service;
    qint64 m_baseKb = 0;

    // A call from an ordinary client, answered while the others push.
    void verifyServed()
    {
        QElapsedTimer t;
        t.start();
        const QByteArray answer = RawRequest(m_service.port(), SoapCall("Le chien."));
        QVERIFY2(answer.startsWith("HTTP/1.1 200") && answer.contains("The dog."), answer.constData());
        QVERIFY2(t.elapsed() < 8000, "an ordinary call waited behind the others");
    }

    void verifyMemoryBounded(const char* when)
    {
        const qint64 kb = m_service.residentKb();
        QVERIFY(kb > 0);
        QVERIFY2(kb < m_baseKb + 100 * 1024,
                 qPrintable(QStringLiteral("%1: %2 MB resident, %3 MB at the start")
                                .arg(QLatin1String(when)).arg(kb / 1024).arg(m_baseKb / 1024)));
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_service.start(&error, {QStringLiteral("--request-time-limit"), QStringLiteral("1.5"),
                                          QStringLiteral("--idle-time-limit"), QStringLiteral("2")}),
                 qPrintable(error));
        verifyServed();  // the chains are up
        m_baseKb = m_service.residentKb();
    }

    void cleanupTestCase() { QCOMPARE(m_service.stop(), 0); }

    // A wrong Host is refused on its head: the 256 MB the client announces
    // are never waited for.
    void wrongHostRefusedBeforeBody()
    {
        const int fd = Connect(m_service.port());
        QVERIFY(fd >= 0);
        QVERIFY(SendAll(fd, "POST /soap/babelfish HTTP/1.1\r\nHost: evil.example\r\nContent-Length: 268435456\r\n\r\n"));
        bool closed = false;
        const QByteArray answer = Receive(fd, 5000, &closed);
        ::close(fd);
        QVERIFY2(answer.startsWith("HTTP/1.1 403"), answer.constData());
        QVERIFY(answer.contains("Connection: close\r\n"));
        QVERIFY(closed);
    }

    // 512 MB streamed at the service, announced or chunked: refused with 413
    // once the limit is passed, and the service's memory stays where it was.
    void hugeBody_data()
    {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("announced") << false;
        QTest::newRow("chunked") << true;
    }
    void hugeBody()
    {
        QFETCH(bool, chunked);
        constexpr qint64 total = 512LL * 1024 * 1024;
        const int fd = Connect(m_service.port());
        QVERIFY(fd >= 0);
        QVERIFY(SendAll(fd, "POST /soap/babelfish HTTP/1.1\r\nHost: 127.0.0.1\r\nSOAPAction: \"\"\r\n"
                            + (chunked ? QByteArray("Transfer-Encoding: chunked")
                                       : "Content-Length: " + QByteArray::number(total))
                            + "\r\n\r\n"));
        const QByteArray piece(256 * 1024, 'a');
        const QByteArray chunk = chunked ? "40000\r\n" + piece + "\r\n" : piece;
        QByteArray answer;
        qint64 sent = 0;
        qint64 peakKb = 0;
        QElapsedTimer t;
        t.start();
        qsizetype offset = 0;  // into the piece being sent
        while (sent < total && t.elapsed() < 60000 && !answer.contains("\r\n\r\n")) {
            pollfd p{fd, POLLIN | POLLOUT, 0};
            if (::poll(&p, 1, 200) <= 0)
                continue;
            if (p.revents & POLLIN) {
                char buffer[4096];
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                answer.append(buffer, n);
            } else if (p.revents & POLLOUT) {
                const ssize_t n = ::send(fd, chunk.constData() + offset, size_t(chunk.size() - offset),
                                         MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && errno != EAGAIN)
                    break;
                if (n > 0) {
                    sent += n;
                    offset = (offset + n) % chunk.size();
                }
            } else {
                break;
            }
            if ((sent / piece.size()) % 16 == 0)
                peakKb = qMax(peakKb, m_service.residentKb());
        }
        answer += Receive(fd, 3000);
        ::close(fd);
        QVERIFY2(answer.startsWith("HTTP/1.1 413"), answer.left(300).constData());
        QVERIFY(answer.contains("larger than the 8 MB this service accepts"));
        QVERIFY2(sent < total, "the service read the whole body");
        peakKb = qMax(peakKb, m_service.residentKb());
        QVERIFY2(peakKb < m_baseKb + 100 * 1024,
                 qPrintable(QStringLiteral("%1 MB resident at most, %2 MB at the start").arg(peakKb / 1024).arg(m_baseKb / 1024)));
        verifyServed();
    }

    // A client that sends a byte at a time is cut off with 408 when the
    // request time is over, and the connection is closed.
    void slowSender()
    {
        const int fd = Connect(m_service.port());
        QVERIFY(fd >= 0);
        const QByteArray request = SoapCall("Le chat noir mange une pomme.");
        QByteArray answer;
        QElapsedTimer t;
        t.start();
        for (qsizetype i = 0; i < request.size() && i < 100 && answer.isEmpty(); ++i) {
            if (!SendAll(fd, request.mid(i, 1)))
                break;
            answer += Receive(fd, 200);
        }
        bool closed = false;
        answer += Receive(fd, 5000, &closed);
        ::close(fd);
        QVERIFY2(answer.startsWith("HTTP/1.1 408"), answer.constData());
        QVERIFY(answer.contains("did not arrive whole within 1.5 seconds"));
        QVERIFY(closed);
        QVERIFY2(t.elapsed() < 6000, qPrintable(QString::number(t.elapsed())));
    }

    // A client that closes its sending side after its requests (as
    // "printf ... | nc -N" does) is answered, every whole request in order,
    // and then sees the connection end; one that closes it partway through
    // a request has gone, and gets nothing.
    void halfClosedClient_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QStringList>("answers");  // what each answer holds, in order
        const QByteArray wsdl10 = "GET /sd/BabelFishService.wsdl HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        const QByteArray wsdl11 = "GET /sd/BabelFishService.wsdl HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        const QByteArray dog = SoapCall("Le chien.");
        const QByteArray cat = SoapCall("Le chat.");
        QTest::newRow("SOAP call") << dog << QStringList{QStringLiteral("The dog.")};
        QTest::newRow("SOAP call, Connection: close")
            << QByteArray(dog).replace("Host:", "Connection: close\r\nHost:") << QStringList{QStringLiteral("The dog.")};
        QTest::newRow("GET, HTTP/1.0") << wsdl10 << QStringList{QStringLiteral("</definitions>")};
        QTest::newRow("GET, HTTP/1.1") << wsdl11 << QStringList{QStringLiteral("</definitions>")};
        QTest::newRow("two SOAP calls") << dog + cat << QStringList{QStringLiteral("The dog."), QStringLiteral("The cat.")};
        QTest::newRow("GET then SOAP call") << wsdl11 + cat
                                            << QStringList{QStringLiteral("</definitions>"), QStringLiteral("The cat.")};
        QTest::newRow("SOAP call cut short") << dog.chopped(5) << QStringList{};
        QTest::newRow("head cut short") << wsdl11.chopped(2) << QStringList{};
    }
    void halfClosedClient()
    {
        QFETCH(QByteArray, request);
        QFETCH(QStringList, answers);
        for (int i = 0; i < 3; ++i) {
            const int fd = Connect(m_service.port());
            QVERIFY(fd >= 0);
            QVERIFY(SendAll(fd, request));
            ::shutdown(fd, SHUT_WR);
            bool closed = false;
            const QByteArray got = Receive(fd, 5000, &closed);
            ::close(fd);
            QVERIFY2(closed, "the connection was left open");
            const QList<QByteArray> split = SplitAnswers(got);
            QVERIFY2(split.size() == answers.size(), got.constData());
            for (qsizetype a = 0; a < split.size(); ++a) {
                QVERIFY2(split[a].startsWith("HTTP/1.1 200 ") && split[a].contains(answers[a].toUtf8()),
                         got.constData());
            }
        }
    }

    // A client that closes its sending side after many requests and never
    // reads the answers: they are held to the same bound as any client's,
    // and the connection is closed once the idle time is over, instead of
    // waiting for the client for ever.
    void halfClosedClientThatNeverReads()
    {
        const QByteArray one = "GET /sd/BabelFishService.wsdl HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        const qint64 answerBytes = RawRequest(m_service.port(), one).size();
        // 7 MB of answers: more than the system holds for the client. The
        // requests all go out, whenever the service reads them.
        constexpr int requests = 4000;
        const int fd = Connect(m_service.port(), int(one.size()) * requests);
        QVERIFY(fd >= 0);
        QVERIFY(SendAll(fd, one.repeated(requests)));
        ::shutdown(fd, SHUT_WR);
        QTest::qWait(4000);  // twice the idle time
        verifyMemoryBounded("while the client does not read");
        bool closed = false;
        QElapsedTimer t;
        t.start();
        const QByteArray got = Receive(fd, 10000, &closed);
        ::close(fd);
        QVERIFY2(closed && t.elapsed() < 5000, "the connection was left open");
        QVERIFY2(got.size() < requests * answerBytes,
                 qPrintable(QStringLiteral("%1 of %2 bytes").arg(got.size()).arg(requests * answerBytes)));
    }

    // Pages asked for by clients that then go, as four <img> elements of a
    // page would: their translation stops within a second of the close, and
    // an ordinary call is not kept waiting behind them. A page with more text
    // than the limit is refused before any engine sees it.
    void droppedPageTranslationStops()
    {
        PageServer pages;
        QVERIFY(pages.start());
        QByteArray page = "<html><body>";
        const QByteArray paragraph = "<p>Le chat noir mange la souris dans la maison de mon grand-p\xc3\xa8re qui habite "
                                     "\xc3\xa0 Paris depuis longtemps.</p>\n";
        while (page.size() < 200 * 1024)
            page += paragraph;
        page += "</body></html>";
        pages.setPage(QStringLiteral("/long.html"), "text/html; charset=utf-8", page);
        QTemporaryDir dir;
        QFile ini(dir.filePath(QStringLiteral("VerboloService.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Sites]\nAllowedHosts=127.0.0.1\n[Limits]\nMaxPageTextLength=300000\n");
        ini.close();
        ServiceProcess service;
        QString error;
        QVERIFY2(service.start(&error, {QStringLiteral("--config"), ini.fileName()}), qPrintable(error));
        QVERIFY(RawRequest(service.port(), SoapCall("Le chien.")).contains("The dog."));

        const QByteArray ask = "GET /translate_c?sl=fr&hl=en&u=" + pages.url(QStringLiteral("/long.html")).toLatin1()
            + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        std::vector<int> clients;
        for (int i = 0; i < 4; ++i) {
            const int fd = Connect(service.port());
            QVERIFY(fd >= 0);
            QVERIFY(SendAll(fd, ask));
            clients.push_back(fd);
        }
        QTest::qWait(1500);  // the page is served and in the engine
        QVERIFY2(!service.log().contains(QStringLiteral("GET /translate_c 200")), "translated before the clients left");
        for (const int fd : clients)
            ::close(fd);
        QElapsedTimer t;
        t.start();
        QVERIFY2(QTest::qWaitFor([&] { return service.log().count(QStringLiteral("(client gone)")) == 4; }, 1500),
                 qPrintable(service.log()));
        const QByteArray answer = RawRequest(service.port(), SoapCall("Le chien."));
        QVERIFY2(answer.contains("The dog."), answer.constData());
        QVERIFY2(t.elapsed() < 2500, qPrintable(QStringLiteral("the engine was free after %1 ms").arg(t.elapsed())));

        // Past the limit: refused with the reason, and never translated.
        page += page;
        pages.setPage(QStringLiteral("/longer.html"), "text/html; charset=utf-8", page);
        const int fd = Connect(service.port());
        QVERIFY(fd >= 0);
        QVERIFY(SendAll(fd, "GET /translate_c?sl=fr&hl=en&u=" + pages.url(QStringLiteral("/longer.html")).toLatin1()
                                + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
        QByteArray refused;
        QVERIFY(QTest::qWaitFor([&] {
            refused += Receive(fd, 10);
            return refused.contains("</html>");
        }, 5000));
        ::close(fd);
        QVERIFY2(refused.startsWith("HTTP/1.1 413") && refused.contains("characters of text; this service translates "
                                                                        "pages of up to 300000"),
                 refused.constData());
        QCOMPARE(service.stop(), 0);
    }

    // A client that sends requests and never reads their answers: the
    // service stops reading it once a megabyte of answers waits, instead of
    // piling them up in memory, and every request read is answered in order
    // once the client reads.
    void unreadAnswersHeld()
    {
        ServiceProcess service;
        QString error;
        QVERIFY2(service.start(&error), qPrintable(error));
        const QByteArray one = "GET /sd/BabelFishService.wsdl HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        const QByteArray answer = RawRequest(service.port(), one);
        QVERIFY(answer.startsWith("HTTP/1.1 200"));
        const qint64 baseKb = service.residentKb();
        const int fd = Connect(service.port());
        QVERIFY(fd >= 0);
        const QByteArray many = one.repeated(1000);
        qint64 sent = 0;
        QElapsedTimer t;
        t.start();
        // 100,000 requests at most, or as many as go out in three seconds.
        while (sent < 100 * many.size() && t.elapsed() < 3000) {
            const qsizetype at = sent % many.size();
            const ssize_t n = ::send(fd, many.constData() + at, size_t(many.size() - at), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                sent += n;
            else
                QTest::qWait(20);
        }
        QTest::qWait(500);
        const qint64 kb = service.residentKb();
        QVERIFY2(kb < baseKb + 40 * 1024, qPrintable(QStringLiteral("%1 MB resident, %2 MB before; %3 requests sent")
                                                         .arg(kb / 1024).arg(baseKb / 1024).arg(sent / one.size())));
        // Every whole request sent is answered once the client reads.
        const qint64 requests = sent / one.size();
        const qint64 expected = requests * answer.size();
        qint64 got = 0;
        char buffer[65536];
        t.restart();
        while (got < expected && t.elapsed() < 30000) {
            QCoreApplication::processEvents();  // the service's log is read on
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            got += n;
        }
        ::close(fd);
        QCOMPARE(got, expected);
        QCOMPARE(service.stop(), 0);
    }

    // Connections that dribble a head a byte at a time fill the service; a
    // kept-alive client that pauses between its calls keeps its connection:
    // those that have not sent a whole request make room first.
    void evictionSparesKeptAliveClients()
    {
        QTemporaryDir dir;
        QFile ini(dir.filePath(QStringLiteral("VerboloService.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Limits]\nMaxConnections=16\n");
        ini.close();
        ServiceProcess service;
        QString error;
        QVERIFY2(service.start(&error, {QStringLiteral("--config"), ini.fileName()}), qPrintable(error));
        const int client = Connect(service.port());
        QVERIFY(client >= 0);
        const QByteArray call = "GET /sd/BabelFishService.wsdl HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        std::vector<int> dribblers;
        int answered = 0;
        for (int round = 0; round < 12; ++round) {
            QVERIFY(SendAll(client, call));
            QByteArray got;
            QElapsedTimer t;
            t.start();
            while (!got.endsWith("</definitions>\n") && t.elapsed() < 3000)
                got += Receive(client, 50);
            answered += got.startsWith("HTTP/1.1 200") && got.endsWith("</definitions>\n") ? 1 : 0;
            // The client pauses; newcomers arrive and everyone else dribbles.
            for (int i = 0; i < 4; ++i) {
                const int fd = Connect(service.port());
                QVERIFY(fd >= 0);
                dribblers.push_back(fd);
                SendAll(fd, "GET / HTTP/1.1\r\n");
            }
            for (int tick = 0; tick < 3; ++tick) {
                QTest::qWait(100);
                for (const int fd : dribblers)
                    ::send(fd, "X", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
        }
        for (const int fd : dribblers)
            ::close(fd);
        ::close(client);
        QCOMPARE(answered, 12);
        QCOMPARE(service.stop(), 0);
    }

    // A kept-alive connection is closed once it has been idle for the time limit.
    void idleConnectionClosed()
    {
        const int fd = Connect(m_service.port());
        QVERIFY(fd >= 0);
        QVERIFY(SendAll(fd, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        bool closed = false;
        const QByteArray first = Receive(fd, 1000, &closed);
        QVERIFY2(first.startsWith("HTTP/1.1 200") && !closed, first.constData());
        QElapsedTimer t;
        t.start();
        Receive(fd, 6000, &closed);
        ::close(fd);
        QVERIFY(closed);
        QVERIFY2(t.elapsed() > 800, "closed before it was idle");
    }

    // Connections that never finish their requests, more than the service
    // keeps open: it makes room by closing the longest idle ones (with a
    // status, as they had begun a request), serves an ordinary client
    // meanwhile, and keeps its memory. A service of its own, with the usual
    // time limits, so that none of them times out meanwhile.
    void halfOpenFlood()
    {
        ServiceProcess service;
        QString error;
        QVERIFY2(service.start(&error), qPrintable(error));
        const QByteArray call = SoapCall("Le chien.");
        QVERIFY(RawRequest(service.port(), call).contains("The dog."));
        const qint64 baseKb = service.residentKb();

        std::vector<int> flood;
        // Half of them stop within the head, half within a body they announce at 1 MB.
        const QByteArray part(32 * 1024, 'a');
        const QByteArray inHead = "POST /soap/babelfish HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: " + part;
        const QByteArray inBody = "POST /soap/babelfish HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000000\r\n\r\n" + part;
        for (int i = 0; i < 400; ++i) {
            const int fd = Connect(service.port());
            if (fd < 0)
                break;
            flood.push_back(fd);
            SendAll(fd, i % 2 ? inBody : inHead);
        }
        QCOMPARE(int(flood.size()), 400);
        QElapsedTimer t;
        t.start();
        const QByteArray answer = RawRequest(service.port(), call);
        QVERIFY2(answer.startsWith("HTTP/1.1 200") && answer.contains("The dog."), answer.constData());
        QVERIFY(t.elapsed() < 8000);
        const qint64 kb = service.residentKb();
        QVERIFY2(kb < baseKb + 100 * 1024, qPrintable(QStringLiteral("%1 MB resident, %2 MB before the flood")
                                                          .arg(kb / 1024).arg(baseKb / 1024)));
        int closedByService = 0;
        int told503 = 0;
        for (const int fd : flood) {
            bool closed = false;
            const QByteArray got = Receive(fd, 1, &closed);
            closedByService += closed ? 1 : 0;
            told503 += got.startsWith("HTTP/1.1 503") ? 1 : 0;
        }
        for (const int fd : flood)
            ::close(fd);
        // At most 256 stay open, the ordinary client's among them.
        QVERIFY2(closedByService >= 400 + 1 - 256, qPrintable(QString::number(closedByService)));
        QVERIFY2(told503 >= closedByService - 5, qPrintable(QStringLiteral("%1 of %2").arg(told503).arg(closedByService)));
        QCOMPARE(service.stop(), 0);
    }
};

QTEST_GUILESS_MAIN(TestServiceLimits)
#include "tst_servicelimits.moc"
