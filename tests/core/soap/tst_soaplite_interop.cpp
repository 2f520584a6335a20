// The three services against a third-party SOAP 1.1 RPC/encoded server:
// SOAP::Lite's HTTP daemon (Debian's libsoap-lite-perl) on 127.0.0.1, with
// the descriptions served by the test peer pointing at it.
#include "core/soap/textservices.h"
#include "soappeer.h"

#include <QProcess>
#include <QtTest>

using namespace verbolo;
using verbolo::test::SoapPeer;

class TestSoapLiteInterop : public QObject {
    Q_OBJECT
private slots:
    // Removed so that no proxy from the environment sits between these requests and the loopback
    // daemon.
    void initTestCase() { qunsetenv("http_proxy"); }

    void translatesThroughSoapLite_data()
    {
        // The schema year is passed to the Perl script as its argument, once for 2001 and once for
        // 1999.
        QTest::addColumn<QString>("schema");
        QTest::newRow("2001") << "2001";
        QTest::newRow("1999") << "1999";
    }
    void translatesThroughSoapLite()
    {
        QFETCH(QString, schema);
        QProcess perl;
        perl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        perl.start(QStringLiteral("perl"), {QStringLiteral(VERBOLO_SOURCE_DIR "/tests/core/soap/soaplite_server.pl"), schema});
        QVERIFY2(perl.waitForStarted(5000), "perl is not installed");
        // The script prints its URL as the first line of output. Waiting for output is therefore
        // waiting for the daemon to be ready.
        QVERIFY2(perl.waitForReadyRead(10000), "SOAP::Lite did not start (is libsoap-lite-perl installed?)");
        QString url = QString::fromUtf8(perl.readLine()).trimmed();
        QVERIFY2(url.startsWith("http://127.0.0.1:"), qPrintable(url));
        // The trailing slash is dropped from the base before the peer joins paths onto it.
        if (url.endsWith(QLatin1Char('/')))
            url.chop(1);

        SoapPeer peer;
        peer.setEndpointBase(url);
        // SOAP::Lite wants the action as namespace#method when one is sent.
        peer.setSoapAction(2, QStringLiteral("urn:vgx-translate#getTranslation"));
        ServicesConfig config;
        for (int i = 1; i <= 3; ++i)
            config.textService[i - 1] = peer.descriptionUrl(i);
        TextServices services(config);
        services.SetTimeOut(10000);
        // Non-ASCII letters, & and < check escaping in both directions. The script's answer is
        // expected to be "perl[de_en]" followed by the text unchanged.
        const QString text = QString::fromUtf8("Grüße & <Freunde> 日本");
        for (int s = 1; s <= 3; ++s) {
            try {
                QCOMPARE(services.TranslateText(s, QStringLiteral("de_en"), text), QStringLiteral("perl[de_en]") + text);
            } catch (const SoapError& e) {
                perl.kill();
                perl.waitForFinished();
                QFAIL(qPrintable(QStringLiteral("service %1: %2").arg(s).arg(e.message())));
            }
        }
        perl.kill();
        perl.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestSoapLiteInterop)
#include "tst_soaplite_interop.moc"
