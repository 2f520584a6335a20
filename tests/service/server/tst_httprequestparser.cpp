// Reading HTTP requests out of a connection's bytes: framing, pipelining,
// keep-alive, the refusals for what passes the limits or is not HTTP or
// leaves its framing open to two readings, and the fuzz corpus replayed.
#include "exercise/httpexercise.h"
#include "service/http/httprequestparser.h"

#include <QDir>
#include <QElapsedTimer>

#include <QtTest>

using namespace verbolo::service;

namespace {

// Everything the parser reports for BYTES given in pieces of STEP bytes (0: all at once).
QStringList Run(const QByteArray& bytes, int step, HttpParserLimits limits = {})
{
    return verbolo::exercise::ParseInPieces(bytes, step == 0 ? QList<int>() : QList<int>{step}, limits);
}

} // namespace

class TestHttpRequestParser : public QObject {
    Q_OBJECT

private slots:
    void requests_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("GET 1.1 stays open") << QByteArray("GET /a?b=c HTTP/1.1\r\nHost: h\r\n\r\n")
                                            << QStringList{"head", "request GET /a?b=c  keep"};
        QTest::newRow("Connection: close") << QByteArray("GET / HTTP/1.1\r\nHost: h\r\nConnection: Keep-Alive, Close\r\n\r\n")
                                           << QStringList{"head", "request GET /  close"};
        QTest::newRow("HTTP/1.0 closes") << QByteArray("GET / HTTP/1.0\r\n\r\n") << QStringList{"head", "request GET /  close"};
        QTest::newRow("HTTP/1.0 keep-alive") << QByteArray("GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n")
                                             << QStringList{"head", "request GET /  keep"};
        QTest::newRow("bare line feeds") << QByteArray("GET / HTTP/1.1\nHost: h\n\n") << QStringList{"head", "request GET /  keep"};
        QTest::newRow("Content-Length body")
            << QByteArray("POST /s HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhello")
            << QStringList{"head", "request POST /s hello keep"};
        QTest::newRow("chunked with extension and trailer")
            << QByteArray("POST /s HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n"
                          "3;x=y\r\nhel\r\nA\r\nlo, world!\r\n0\r\nX-Sum: 1\r\n\r\n")
            << QStringList{"head", "request POST /s hello, world! keep"};
        // Requests one after another in the same bytes come out whole and in order;
        // the blank line a client puts after a body is passed over.
        QTest::newRow("pipelined") << QByteArray("POST /1 HTTP/1.1\r\nContent-Length: 2\r\n\r\nab\r\n"
                                                 "GET /2 HTTP/1.1\r\n\r\nGET /3 HTTP/1.1\r\nConnection: close\r\n\r\n")
                                   << QStringList{"head", "request POST /1 ab keep", "head", "request GET /2  keep",
                                                  "head", "request GET /3  close"};
        QTest::newRow("incomplete body") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc")
                                         << QStringList{"head", "partial"};
        QTest::newRow("incomplete head") << QByteArray("GET / HTTP/1.1\r\nHo") << QStringList{"partial"};
    }
    // Whole, and one byte at a time: the same requests.
    void requests()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, events);
        QCOMPARE(Run(bytes, 0), events);
        QCOMPARE(Run(bytes, 1), events);
        QCOMPARE(Run(bytes, 7), events);
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("events");
        // The head is handed out before a body over the limit is refused: a
        // wrong Host can be answered first, and nothing of the body is kept.
        QTest::newRow("announced body too large")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 1025\r\n\r\nab") << QStringList{"head", "failed 413"};
        QTest::newRow("chunked body grows too large")
            << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n400\r\n") + QByteArray(1024, 'a')
                   + "\r\n1\r\nb\r\n0\r\n\r\n"
            << QStringList{"head", "failed 413"};
        QTest::newRow("head too large, unfinished") << "GET / HTTP/1.1\r\nX: " + QByteArray(600, 'a')
                                                    << QStringList{"failed 431"};
        QTest::newRow("not HTTP") << QByteArray("HELLO\r\n\r\n") << QStringList{"failed 400"};
        QTest::newRow("HTTP/2") << QByteArray("GET / HTTP/2.0\r\n\r\n") << QStringList{"failed 505"};
        QTest::newRow("gzip coding") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n")
                                     << QStringList{"head", "failed 501"};
        QTest::newRow("length and chunked") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n")
                                            << QStringList{"head", "failed 400"};
        QTest::newRow("two lengths") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd")
                                     << QStringList{"head", "failed 400"};
        QTest::newRow("negative length") << QByteArray("POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n")
                                         << QStringList{"head", "failed 400"};
        QTest::newRow("folded header") << QByteArray("GET / HTTP/1.1\r\nX: a\r\n b\r\n\r\n") << QStringList{"failed 400"};
        QTest::newRow("blank before colon") << QByteArray("GET / HTTP/1.1\r\nHost : h\r\n\r\n") << QStringList{"failed 400"};
        QTest::newRow("bad chunk size") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n")
                                        << QStringList{"head", "failed 400"};
        // Framing that a peer in front of the service could read otherwise.
        const QByteArray chunked = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
        QTest::newRow("chunk size 0x5") << chunked + "0x5\r\nhello\r\n0\r\n\r\n" << QStringList{"head", "failed 400"};
        QTest::newRow("chunk size in blanks") << chunked + " 5 \r\nhello\r\n0\r\n\r\n" << QStringList{"head", "failed 400"};
        QTest::newRow("chunk size, blank, no extension") << chunked + "5 \r\nhello\r\n0\r\n\r\n"
                                                          << QStringList{"head", "failed 400"};
        QTest::newRow("chunk size with sign") << chunked + "+5\r\nhello\r\n0\r\n\r\n" << QStringList{"head", "failed 400"};
        QTest::newRow("bare CR in a value") << QByteArray("GET / HTTP/1.1\r\nHost: a\rX-Injected: b\r\n\r\n")
                                            << QStringList{"failed 400"};
        QTest::newRow("bare CR ends a line") << QByteArray("GET / HTTP/1.1\rHost: a\r\n\r\n") << QStringList{"failed 400"};
        QTest::newRow("NUL in a value") << QByteArray("GET / HTTP/1.1\r\nHost: a\0b\r\n\r\n", 29) << QStringList{"failed 400"};
        QTest::newRow("bare CR in a trailer") << chunked + "0\r\nX: a\rb\r\n\r\n" << QStringList{"head", "failed 400"};
        QTest::newRow("chunk longer than said") << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nabc\r\n")
                                                << QStringList{"head", "failed 400"};
    }
    void refusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, events);
        const HttpParserLimits small{512, 1024, 100};
        QCOMPARE(Run(bytes, 0, small), events);
        QCOMPARE(Run(bytes, 1, small), events);
    }

    // A chunk size may be followed by blanks before an extension, which is passed over.
    void chunkExtension()
    {
        const QByteArray bytes = "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5 ;a=b\r\nhello\r\n0\r\n\r\n";
        QCOMPARE(Run(bytes, 1), (QStringList{"head", "request POST /x hello keep"}));
    }

    // The host a request is for: an absolute-form target's own, else Host.
    void requestHost_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("host");
        QTest::newRow("origin form") << QByteArray("/a") << QByteArray("from-header");
        QTest::newRow("absolute form") << QByteArray("http://127.0.0.1:8711/a?b") << QByteArray("127.0.0.1:8711");
        QTest::newRow("scheme in capitals") << QByteArray("HTTP://evil.example/") << QByteArray("evil.example");
        QTest::newRow("user information") << QByteArray("http://localhost@evil.example?x") << QByteArray("evil.example");
        QTest::newRow("no path") << QByteArray("https://localhost") << QByteArray("localhost");
    }
    void requestHost()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, host);
        ParsedRequest r;
        r.target = target;
        r.headers = {{"host", "from-header"}};
        QCOMPARE(r.host(), host);
    }

    // A head that comes a few bytes at a time is looked at once, not again
    // from its start with every piece: a megabyte in pieces of two bytes
    // takes as long as a few whole requests, not minutes.
    void headScannedOnce()
    {
        const QByteArray head = "GET / HTTP/1.1\r\nHost: h\r\nX: " + QByteArray(1024 * 1024, 'a') + "\r\n\r\n";
        HttpRequestParser parser(HttpParserLimits{2 * 1024 * 1024, 1024, 100});
        QElapsedTimer t;
        t.start();
        HttpRequestParser::Step step = HttpRequestParser::Step::NeedMore;
        for (qsizetype at = 0; at < head.size(); at += 2) {
            parser.append(head.mid(at, 2));
            step = parser.parse();
        }
        QCOMPARE(step, HttpRequestParser::Step::HeadReady);
        QVERIFY2(t.elapsed() < 3000, qPrintable(QStringLiteral("%1 ms").arg(t.elapsed())));
    }

    // The fuzz corpus: the same report whole and in pieces.
    void corpusReplays()
    {
        const QDir corpus(QStringLiteral(VERBOLO_SOURCE_DIR "/fuzz/corpus/fuzz_http_request"));
        const QStringList files = corpus.entryList(QDir::Files);
        QVERIFY(files.size() >= 5);
        for (const QString& name : files) {
            QFile f(corpus.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(verbolo::exercise::ExerciseHttpRequest(f.readAll()), qPrintable(name));
        }
    }

    // A refused body is not kept: the parser holds no more than a read's worth.
    void failedParserKeepsNothing()
    {
        HttpRequestParser parser(HttpParserLimits{512, 1024, 100});
        parser.append("POST / HTTP/1.1\r\nContent-Length: 999999999\r\n\r\n");
        QCOMPARE(parser.parse(), HttpRequestParser::Step::HeadReady);
        QCOMPARE(parser.parse(), HttpRequestParser::Step::Failed);
        parser.append(QByteArray(100000, 'a'));
        QCOMPARE(parser.parse(), HttpRequestParser::Step::Failed);
        QCOMPARE(parser.bodyBytes(), 0);
        QVERIFY(parser.errorText().contains(QStringLiteral("larger than the 1 KB")));
    }
};

QTEST_GUILESS_MAIN(TestHttpRequestParser)
#include "tst_httprequestparser.moc"
