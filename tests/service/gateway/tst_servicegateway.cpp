// VerboloService as a gateway, started as its own program with a settings
// file that names Debian's apertium-apy (started on a free loopback port),
// a LibreTranslate stand-in with an API key, and the local engine: the text
// services and a site route each direction to its engine, failures of an
// engine come back as faults that name it, the key never shows, and a
// wrong settings file stops the program with a clear message.
#include "apyprocess.h"
#include "libretranslatepeer.h"
#include "servicefixture.h"

#include <QNetworkAccessManager>
#include <QTcpSocket>
#include <QThread>

#include <type_traits>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Key = QStringLiteral("gateway-key-9182");
const QByteArray BabelAction = "\"urn:xmethodsBabelFish#BabelFish\"";

QByteArray BabelFish(const QByteArray& mode, const QString& text)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<m:BabelFish xmlns:m=\"urn:xmethodsBabelFish\"><translationmode>" + mode + "</translationmode><sourcedata>"
        + text.toHtmlEscaped().toUtf8() + "</sourcedata></m:BabelFish></soap:Body></soap:Envelope>";
}

} // namespace

// The stand-in runs on a thread of its own: the test's thread blocks while
// the service starts, and the service asks for the languages meanwhile.
class PeerThread {
public:
    PeerThread()
    {
        m_peer.moveToThread(&m_thread);
        m_thread.start();
    }
    ~PeerThread()
    {
        QMetaObject::invokeMethod(
            &m_peer, [this] { m_peer.moveToThread(QCoreApplication::instance()->thread()); },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    // Runs FN with the stand-in, on its thread.
    template <typename Fn>
    auto on(Fn fn)
    {
        using Result = decltype(fn());
        if constexpr (std::is_void_v<Result>) {
            QMetaObject::invokeMethod(&m_peer, fn, Qt::BlockingQueuedConnection);
        } else {
            Result result{};
            QMetaObject::invokeMethod(&m_peer, [&] { result = fn(); }, Qt::BlockingQueuedConnection);
            return result;
        }
    }
    LibreTranslatePeer& peer() { return m_peer; }

private:
    QThread m_thread;
    LibreTranslatePeer m_peer;
};

class TestServiceGateway : public QObject {
    Q_OBJECT
    PeerThread m_peerThread;
    LibreTranslatePeer& m_peer = m_peerThread.peer();
    ApyProcess m_apy;
    ServiceProcess m_service;
    PageServer m_pages;
    QTemporaryDir m_dir;
    QNetworkAccessManager m_nam;

    QString call(const QByteArray& mode, const QString& text, int* status = nullptr)
    {
        const HttpResult r = HttpPost(m_nam, m_service.base() + QStringLiteral("/soap/babelfish"), BabelFish(mode, text),
                                      BabelAction);
        if (status)
            *status = r.status;
        return r.status == 200 ? ElementText(r.body, QStringLiteral("return")) : ElementText(r.body, QStringLiteral("faultstring"));
    }

private slots:
    void initTestCase()
    {
        qputenv("no_proxy", "127.0.0.1,localhost");
        QVERIFY(m_peerThread.on([this] { return m_peer.start(); }));
        m_peerThread.on([this] { m_peer.setApiKey(Key); });
        QString error;
        QVERIFY2(m_apy.start(&error), qPrintable(error));
        QVERIFY(m_pages.start());
        QFile ini(m_dir.filePath(QStringLiteral("VerboloService.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Sites]\nAllowedHosts=127.0.0.1\n[Engines]\nOrder=apy, office, apertium\n\n[apy]\nUrl=%1\n\n"
                                 "[office]\nType=libretranslate\nUrl=%2\nApiKey=%3\nTimeoutSeconds=5\n")
                      .arg(m_apy.url(), m_peer.url(), Key)
                      .toUtf8());
        ini.close();
        QVERIFY2(m_service.start(&error, {QStringLiteral("--config"), ini.fileName()}), qPrintable(error));
    }

    void cleanupTestCase()
    {
        m_service.stop();
        // The key is used, never logged.
        QVERIFY(m_peerThread.on([this] { return m_peer.translateCount(); }) > 0);
        QVERIFY2(!m_service.log().contains(Key), qPrintable(m_service.log()));
    }

    // English to Spanish goes to APy (first), French to English through APy's
    // Spanish, German to English to LibreTranslate, German to Japanese
    // through LibreTranslate's English.
    void routes_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("APy direct") << QByteArray("en_es") << "The black cat eats an apple." << "El gato negro come una manzana.";
        QTest::newRow("APy pivot") << QByteArray("fr_en") << "Le chat noir mange une pomme." << "The black cat eats an apple.";
        QTest::newRow("LibreTranslate direct") << QByteArray("de_en") << "Hallo Welt" << "[de>en] Hallo Welt";
        QTest::newRow("LibreTranslate pivot") << QByteArray("de_ja") << "Hallo" << "[en>ja] [de>en] Hallo";
    }
    void routes()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        int status = 0;
        QCOMPARE(call(mode, text, &status), expected);
        QCOMPARE(status, 200);
    }

    // The home page advertises what the engines together offer.
    void homePage()
    {
        const HttpResult r = HttpGet(m_nam, m_service.base() + u'/');
        QVERIFY2(r.body.contains("de_en") && r.body.contains("it_en"), r.body.constData());
    }

    // A page through a site goes to LibreTranslate as HTML.
    void sitePage()
    {
        m_pages.setPage(QStringLiteral("/de.html"), "text/html; charset=utf-8",
                        "<html><body><p>Guten Tag</p></body></html>");
        const HttpResult r = HttpGet(m_nam, m_service.base() + QStringLiteral("/translate_c?sl=de&hl=en&u=%1")
                                                                    .arg(m_pages.url(QStringLiteral("/de.html"))));
        QCOMPARE(r.status, 200);
        QVERIFY2(r.body.contains("[de>en] "), r.body.constData());
        QCOMPARE(m_peerThread.on([this] { return m_peer.lastRequest(); }).value("format").toString(), QStringLiteral("html"));
    }

    // An engine that fails: the fault names it, its address and why.
    void engineFaults()
    {
        m_peerThread.on([this] { m_peer.setFailure(429, R"({"error": "Too many requests from gateway-key-9182"})"); });
        int status = 0;
        QCOMPARE(call("de_en", QStringLiteral("Hallo"), &status),
                 QStringLiteral("The LibreTranslate server \"office\" at %1 answered with HTTP status 429 (too many "
                                "requests): Too many requests from [API key].").arg(m_peer.url()));
        QCOMPARE(status, 500);
        m_peerThread.on([this] { m_peer.setFailure(0, {}); });

        m_apy.stop();
        QCOMPARE(call("en_es", QStringLiteral("The cat."), &status),
                 QStringLiteral("The APy server \"apy\" at %1 could not be reached: it refused the connection.")
                     .arg(m_apy.url()));
        // French to Korean goes to English on the APy server and on through
        // the LibreTranslate server: the fault names the half that failed.
        QCOMPARE(call("fr_ko", QStringLiteral("Le chat.")),
                 QStringLiteral("The APy server \"apy\" at %1 could not be reached: it refused the connection.")
                     .arg(m_apy.url()));
    }

    // One call takes at most 100000 characters.
    void textTooLong()
    {
        int status = 0;
        const QString fault = call("de_en", QString(100001, u'a'), &status);
        QCOMPARE(status, 500);
        QCOMPARE(fault, QStringLiteral("The text has 100001 characters; one call translates at most 100000. "
                                       "Send it in smaller parts."));
    }

    // A client that hangs up during a long text: the local engine stops
    // after the piece it is in, and the log says so.
    void goneClientStopsItsWork()
    {
        QFile ini(m_dir.filePath(QStringLiteral("local.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Engines]\nOrder=apertium\n");
        ini.close();
        ServiceProcess local;
        QString error;
        QVERIFY2(local.start(&error, {QStringLiteral("--config"), ini.fileName()}), qPrintable(error));
        QString text;
        while (text.size() < 95000)
            text += QStringLiteral("La ville se réveille lentement sous un ciel gris. Les marchands installent leurs étals.\n");
        const QByteArray body = BabelFish("fr_es", text);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, local.port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("POST /soap/babelfish HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nSOAPAction: "
                     + BabelAction + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QVERIFY(socket.waitForBytesWritten(5000));
        QTest::qWait(500);
        socket.abort();
        QVERIFY2(QTest::qWaitFor([&] { return local.log().contains(QStringLiteral("the translation was stopped")); }, 30000),
                 qPrintable(local.log().right(2000)));
    }

    void badSettingsFile()
    {
        QFile ini(m_dir.filePath(QStringLiteral("bad.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Engines]\nOrder=apy\n[apy]\nUrl=gopher://x\n");
        ini.close();
        QProcess p;
        p.start(QStringLiteral(VERBOLO_BIN_DIR "/VerboloService"),
                {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--config"), ini.fileName()});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 2);
        QCOMPARE(QString::fromLocal8Bit(p.readAllStandardError()).trimmed(),
                 QStringLiteral("VerboloService: %1: engine \"apy\": the address \"gopher://x\" is not an http or https "
                                "address.").arg(ini.fileName()));
    }
};

QTEST_GUILESS_MAIN(TestServiceGateway)
#include "tst_servicegateway.moc"
