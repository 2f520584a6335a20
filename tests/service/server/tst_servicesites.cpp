// VerboloService's sites as a browser meets them, the service started as
// its own program: pages that redirect back to the service, a page with a
// bad byte in its declared charset, and forms sent through a site.
#include "servicefixture.h"

#include "core/services.h"
#include "web/pageaddress.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QtTest>

using namespace verbolo;

class TestServiceSites : public QObject {
    Q_OBJECT
    ServiceProcess m_service;
    ServiceProcess m_strict;  // with the settings' own destinations only
    PageServer m_pages;
    QNetworkAccessManager m_nam;

    QString url(const QString& path) const { return m_service.base() + path; }

private slots:
    void initTestCase()
    {
        qputenv("no_proxy", "127.0.0.1,localhost");
        QString error;
        QVERIFY2(m_service.start(&error), qPrintable(error));
        QVERIFY(m_pages.start());
        m_pages.setPage(QStringLiteral("/index.html"), "text/html; charset=utf-8", "<p>Le chat.</p>");
    }

    void cleanupTestCase() { QCOMPARE(m_service.stop(), 0); }

    // An origin that sends the fetch back to the service, by any name of
    // this machine and any path, is refused at that hop at once: the
    // service never asks itself for a page.
    void redirectBackToService_data()
    {
        QTest::addColumn<QString>("location");
        QTest::newRow("its own site address") << "SELF/translate_c?sl=fr&&hl=en&&u=PAGES/index.html";
        QTest::newRow("localhost, a description") << "http://localhost:PORT/sd/BabelFishService.wsdl";
        QTest::newRow("unspecified address") << "http://0.0.0.0:PORT/";
        QTest::newRow("short loopback form") << "http://127.1:PORT/x";
    }
    void redirectBackToService()
    {
        QFETCH(QString, location);
        location.replace(QStringLiteral("SELF"), m_service.base());
        location.replace(QStringLiteral("PAGES"), m_pages.url(QString()));
        location.replace(QStringLiteral("PORT"), QString::number(m_service.port()));
        m_pages.setRedirect(QStringLiteral("/jump.html"), location.toUtf8());
        const qsizetype requestsBefore = m_service.log().count(QStringLiteral(" GET "));
        QElapsedTimer t;
        t.start();
        const HttpResult r = HttpGet(m_nam, url(QStringLiteral("/translate_c?sl=fr&&hl=en&&u=%1")
                                                     .arg(m_pages.url(QStringLiteral("/jump.html")))));
        QCOMPARE(r.status, 502);
        QVERIFY2(r.body.contains("which is this translation service itself"), r.body.constData());
        QVERIFY(t.elapsed() < 5000);
        QTest::qWait(200);
        QCOMPARE(m_service.log().count(QStringLiteral(" GET ")), requestsBefore + 1);
    }

    // A page on this machine or the local network is not fetched unless the
    // settings allow its host, by any site form, any spelling of the
    // address, or at a redirect's next hop: a web page cannot learn through
    // the service which hosts and ports answer around it. The answer is the
    // same whether something listens there or not, and says how to allow it.
    void localDestinationsRefused_data()
    {
        QTest::addColumn<int>("site");
        QTest::addColumn<QString>("page");
        for (int site = 1; site <= 7; ++site)
            QTest::addRow("site %d", site) << site << "http://127.0.0.1:PORT/secret.html";
        QTest::newRow("decimal spelling") << 5 << "http://2130706433:PORT/secret.html";
        QTest::newRow("IPv6 loopback") << 5 << "http://[::1]:PORT/secret.html";
        QTest::newRow("IPv4 in IPv6") << 5 << "http://[::ffff:127.0.0.1]:PORT/secret.html";
        QTest::newRow("nobody listening") << 5 << "http://127.0.0.1:1/secret.html";
        QTest::newRow("second hop") << 5 << "http://localhost:PORT/hop.html";
    }
    void localDestinationsRefused()
    {
        QFETCH(int, site);
        QFETCH(QString, page);
        if (!m_strict.port()) {
            QTemporaryDir dir;
            QFile ini(dir.filePath(QStringLiteral("VerboloService.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Sites]\nAllowedHosts=localhost\n");
            ini.close();
            QString error;
            QVERIFY2(m_strict.start(&error, {QStringLiteral("--config"), ini.fileName()}), qPrintable(error));
        }
        m_pages.setPage(QStringLiteral("/secret.html"), "text/html", "<p>Le secret.</p>");
        m_pages.setRedirect(QStringLiteral("/hop.html"), m_pages.url(QStringLiteral("/secret.html")).toUtf8());
        page.replace(QStringLiteral("PORT"), QString::number(m_pages.port()));
        const SiteBases bases = SiteBases::fromServices(ServicesConfig(), AddressProgram::MainProgram);
        QString address = TranslatedPageAddress(bases, site, QStringLiteral("fr"), QStringLiteral("en"), page);
        address.replace(QStringLiteral("http://127.0.0.1:8711"), m_strict.base());
        const int before = m_pages.hits(QStringLiteral("/secret.html"));
        const HttpResult r = HttpGet(m_nam, address);
        QCOMPARE(r.status, 403);
        QVERIFY2(r.body.contains("which the service does not fetch pages from") && r.body.contains("AllowedHosts"),
                 r.body.constData());
        QCOMPARE(m_pages.hits(QStringLiteral("/secret.html")), before);
    }

    // A page fetch that reaches the service by a name not known to lead
    // here (one the system resolves to this machine) is refused at once.
    void fetchOfTheServiceRefused()
    {
        const QByteArray answer = RawRequest(m_service.port(), "GET /translate_c?sl=fr&&hl=en&&u=http://x.test/ HTTP/1.1\r\n"
                                                               "Host: 127.0.0.1\r\nUser-Agent: Mozilla/5.0 (X11; Linux x86_64) "
                                                               "VerboloService/1.0\r\n\r\n");
        QVERIFY2(answer.startsWith("HTTP/1.1 508"), answer.constData());
    }

    // A page declared UTF-8 is read as UTF-8, a bad byte and all.
    void declaredCharsetKept()
    {
        m_pages.setPage(QStringLiteral("/cafe.html"), "text/html; charset=utf-8",
                        "<html><body><p>Le caf\xc3\xa9 est tr\xc3\xa8s bon. \xff</p></body></html>");
        const HttpResult r = HttpGet(m_nam, url(QStringLiteral("/translate_c?sl=fr&&hl=en&&u=%1")
                                                     .arg(m_pages.url(QStringLiteral("/cafe.html")))));
        const QString page = QString::fromUtf8(r.body);
        QVERIFY2(page.contains(QStringLiteral("The coffee is very good.")), qPrintable(page));
        QVERIFY(page.contains(QChar(0xFFFD)));
    }

    // A GET form of a page read through a site is sent back through it: its
    // answer comes translated, with the form's fields. A POST form goes to
    // its origin.
    void formThroughSite()
    {
        m_pages.setPage(QStringLiteral("/search.html"), "text/html; charset=utf-8",
                        "<html><body><form action=\"sport.html?old=1\"><input name=\"q\"></form>"
                        "<form method=\"post\" action=\"login.html\"><input name=\"u\"></form></body></html>");
        m_pages.setPage(QStringLiteral("/sport.html"), "text/html; charset=utf-8",
                        "<html><body><p>Le chien mange.</p></body></html>");
        const QString site = QStringLiteral("/translate_c?sl=fr&&hl=en&&u=%1");
        const HttpResult page = HttpGet(m_nam, url(site.arg(m_pages.url(QStringLiteral("/search.html")))));
        static const QRegularExpression actions(QStringLiteral("action=\"([^\"]*)\""));
        QStringList found;
        for (const QRegularExpressionMatch& m : actions.globalMatch(QString::fromUtf8(page.body)))
            found << m.captured(1);
        QCOMPARE(found.size(), 2);
        QVERIFY2(found[0].startsWith(url(QStringLiteral("/"))), qPrintable(found[0]));
        QCOMPARE(found[1], QStringLiteral("login.html"));

        // What a browser does with the form: its fields replace the action's query.
        const HttpResult sent = HttpGet(m_nam, found[0] + QStringLiteral("?q=football+club"));
        QCOMPARE(sent.status, 303);
        const QString location = QString::fromUtf8(sent.location);
        QCOMPARE(location, url(site.arg(m_pages.url(QStringLiteral("/sport.html?q=football+club")))));
        const HttpResult answer = HttpGet(m_nam, location);
        QVERIFY2(answer.body.contains("The dog eats."), answer.body.constData());
        QCOMPARE(m_pages.lastQuery(QStringLiteral("/sport.html")), QByteArray("q=football+club"));
    }

};

QTEST_GUILESS_MAIN(TestServiceSites)
#include "tst_servicesites.moc"
