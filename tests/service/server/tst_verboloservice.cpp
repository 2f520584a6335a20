// VerboloService as users and clients meet it: started as its own program,
// reached over HTTP on 127.0.0.1 by raw requests, by our SOAP client, by a
// third-party SOAP client and by page requests through the sites; stopped
// with SIGTERM.
#include "servicefixture.h"

#include "core/services.h"
#include "core/soap/soaperror.h"
#include "core/soap/textservices.h"

#include <QDir>
#include <QTcpSocket>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QtTest>

#include <future>
#include <signal.h>

namespace {

// SOAPAction header value for the BabelFish endpoints, quotes included because the header carries
// a quoted string. Calls, faults, pipelining, concurrent calls and the killed-chain test all send
// it.
const QByteArray BabelAction = "\"urn:xmethodsBabelFish#BabelFish\"";
// SOAPAction for the /vx_engine/soap endpoint, whose operation is getTranslation.
const QByteArray VxAction = "\"urn:vgx-translate\"";

// Wraps BODY in a SOAP 1.1 envelope that declares the soap, soapenc, xsi and xsd prefixes, so a
// body can use xsi:type="xsd:string" without declaring them. BODY is pasted in unescaped, which
// lets the fault rows send deliberately malformed contents.
QByteArray Envelope(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
           "<soap:Body>" + body + "</soap:Body></soap:Envelope>";
}

// TEXT as XML character data; a carriage return survives only as a reference.
QByteArray Escaped(const QString& text)
{
    // toHtmlEscaped covers &, <, > and ". An XML parser would turn a literal CR in character data
    // into LF, so writing it as &#13; keeps the CR LF of the "accents" rows intact on the way in.
    return text.toHtmlEscaped().replace(QStringLiteral("\r"), QStringLiteral("&#13;")).toUtf8();
}

// Builds a BabelFish call with translationmode and sourcedata. TYPED marks both as xsd:string so
// rows cover typed and untyped parameters. MODE goes in unescaped, which the "bad mode" fault row
// uses.
QByteArray BabelFish(const QByteArray& mode, const QString& text, bool typed)
{
    // Empty when untyped, so the tags come out bare, e.g.
    // "<translationmode>fr_en</translationmode>".
    const QByteArray type = typed ? " xsi:type=\"xsd:string\"" : "";
    return Envelope("<m:BabelFish xmlns:m=\"urn:xmethodsBabelFish\"><translationmode" + type + ">" + mode
                    + "</translationmode><sourcedata" + type + ">" + Escaped(text)
                    + "</sourcedata></m:BabelFish>");
}

// A getTranslation call in one of two encodings. With multiRef, the operation's body element is an
// empty href="#1" and the fields sit in a sibling element with id="1". Otherwise the fields sit
// inline inside body.
QByteArray GetTranslation(const QByteArray& mode, const QString& text, bool multiRef)
{
    // Both fields are typed strings; the language pair, e.g. "es_it", goes in language.
    const QByteArray fields = "<text xsi:type=\"xsd:string\">" + Escaped(text)
        + "</text><language xsi:type=\"xsd:string\">" + mode + "</language>";
    // Here the referenced element is a second child of soap:Body, so the service has to resolve
    // href across the whole body; the "dangling reference" fault row points at #9, which exists
    // nowhere.
    if (multiRef)
        return Envelope("<v:getTranslation xmlns:v=\"urn:vgx-translate\"><body href=\"#1\"/></v:getTranslation>"
                        "<v:getTranslation id=\"1\" xsi:type=\"v:getTranslation\" xmlns:v=\"urn:vgx-translate\">"
                        + fields + "</v:getTranslation>");
    // Inline form: body itself carries xsi:type="v:getTranslation" and holds text and language
    // directly.
    return Envelope("<v:getTranslation xmlns:v=\"urn:vgx-translate\"><body xsi:type=\"v:getTranslation\">" + fields
                    + "</body></v:getTranslation>");
}

// The charset is named only by the meta element. initTestCase serves this page without a charset
// in Content-Type, so the service can learn the encoding only from the markup.
const QByteArray FrenchPage =
    "<!DOCTYPE html>\n<html><head><meta charset=\"iso-8859-1\"><title>Le chat</title></head>"
    "<body><p id=\"text\">Le chat noir mange une pomme.</p>"
    "<p><a id=\"next\" href=\"second.html\">Le livre</a> <img src=\"cat.png\"></p></body></html>";

} // namespace

// Every slot talks to the one service process started in initTestCase, so its log accumulates
// across slots. requestLog counts lines left by concurrentCalls and hostCheck, which QtTest runs
// earlier because slots run in declaration order.
class TestVerboloService : public QObject {
    Q_OBJECT
    ServiceProcess m_service;
    // Local HTTP server the sites fetch pages from; its pages are registered in initTestCase, and
    // url(QString()) gives its base for the PAGES placeholder.
    PageServer m_pages;
    // One manager shared by HttpGet, HttpPost and concurrentCalls; it needs the event loop that
    // QTEST_GUILESS_MAIN provides.
    QNetworkAccessManager m_nam;

    // The service's base is used as a plain prefix, so PATH must begin with '/'.
    QString url(const QString& path) const { return m_service.base() + path; }

private slots:
    // Starts the service before any slot runs and registers every page the site tests fetch.
    void initTestCase()
    {
        // Our client follows the system's proxy settings; loopback goes direct.
        qputenv("no_proxy", "127.0.0.1,localhost");
        QString error;
        // If the service cannot start, the whole test case fails with the error text from start().
        QVERIFY2(m_service.start(&error), qPrintable(error));
        QVERIFY(m_pages.start());
        // The page says what it is in ISO-8859-1 and says so only in a meta element.
        QByteArray latin1 = FrenchPage;
        // \xE9 is é in ISO-8859-1 but is not valid UTF-8 on its own. sitePages expects
        // "<p>Zoé</p>", which is only produced if the meta charset is honoured.
        latin1.replace("</body>", "<p>Zo\xE9</p></body>");
        // No charset parameter here, unlike second.html and notes.txt.
        m_pages.setPage(QStringLiteral("/index.html"), "text/html", latin1);
        m_pages.setPage(QStringLiteral("/second.html"), "text/html; charset=utf-8",
                        "<html><body><p>Le livre est sur la table.</p></body></html>");
        m_pages.setPage(QStringLiteral("/notes.txt"), "text/plain; charset=utf-8", "Le chien mange.");
        // Only the first bytes of a PNG signature: siteOtherContent needs just the image/png type
        // to get a 302 instead of a translation.
        m_pages.setPage(QStringLiteral("/cat.png"), "image/png", "\x89PNG");
        // 11 MiB of 'a', just over the limit that the "too large" row of siteErrors expects its
        // message to name as 10 MB.
        m_pages.setPage(QStringLiteral("/big.html"), "text/html", QByteArray(11 * 1024 * 1024, 'a'));
    }

    // Runs after every slot, so the service has served all of them before it is stopped.
    void cleanupTestCase()
    {
        // SIGTERM ends the service cleanly, and it says so.
        QCOMPARE(m_service.stop(), 0);
        // Read after stop() so the service's last line is already in the log.
        QVERIFY2(m_service.log().contains(QStringLiteral("VerboloService: stopping")), qPrintable(m_service.log()));
    }

    // Each row gives a description path, the service and port names it must declare, and the
    // endpoint path its location must point at.
    void descriptions_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("endpoint");
        QTest::newRow("1") << "/sd/BabelFishService.wsdl" << "BabelFish" << "BabelFishPort" << "/soap/babelfish";
        QTest::newRow("2") << "/vx_engine/wsdl.vep?translate.wsdl" << "translate" << "Port" << "/vx_engine/soap";
        // The third description uses the service name BabelFishService, while the first uses
        // BabelFish, though both declare the same port name.
        QTest::newRow("3") << "/sd/2001/BabelFishService.wsdl" << "BabelFishService" << "BabelFishPort"
                           << "/soap/2001/babelfish";
    }
    // The location is compared with url(endpoint), so the description names the same base the
    // client used; hostCheck shows the same rule with LocalHost.
    void descriptions()
    {
        QFETCH(QString, path);
        QFETCH(QString, service);
        QFETCH(QString, port);
        QFETCH(QString, endpoint);
        const HttpResult r = HttpGet(m_nam, url(path));
        QCOMPARE(r.status, 200);
        QVERIFY(r.contentType.startsWith("text/xml"));
        const QString doc = QString::fromUtf8(r.body);
        QVERIFY(doc.contains(QStringLiteral("<service name=\"%1\">").arg(service)));
        QVERIFY(doc.contains(QStringLiteral("<port name=\"%1\"").arg(port)));
        QVERIFY2(doc.contains(QStringLiteral("location=\"%1\"").arg(url(endpoint))), qPrintable(doc));
    }

    // element names the result element: return for BabelFish, text for getTranslation. Each row
    // pairs an endpoint with its own SOAPAction and request builder.
    void calls_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("expected");
        QTest::newRow("service 1 untyped fr_en") << "/soap/babelfish" << BabelAction
                                                 << BabelFish("fr_en", "Le chat noir mange une pomme.", false)
                                                 << "return" << "The black cat eats an apple.";
        QTest::newRow("service 3 typed en_es") << "/soap/2001/babelfish" << BabelAction
                                               << BabelFish("en_es", "The black cat eats an apple.", true)
                                               << "return" << "El gato negro come una manzana.";
        QTest::newRow("service 2 multi-reference es_it") << "/vx_engine/soap" << VxAction
                                                          << GetTranslation("es_it", "El gato negro come una manzana.", true)
                                                          << "text" << "Il gatto nero mangia una mela.";
        QTest::newRow("service 2 inline pt_en") << "/vx_engine/soap" << VxAction
                                                << GetTranslation("pt_en", "O gato preto come uma maçã.", false)
                                                << "text" << "The black cat eats an apple.";
        // A SOAPAction of "" is accepted, and the operation comes from the body, unlike the "wrong
        // SOAPAction" and "no SOAPAction" fault rows.
        QTest::newRow("empty SOAPAction") << "/soap/babelfish" << QByteArray("\"\"")
                                          << BabelFish("fr_es", "Le chat.", false) << "return" << "El gato.";
        // Accents, other scripts and line breaks (CR LF too) come back as they went.
        const QString mixed = QStringLiteral("Café y ñandú: 日本語 Ελληνικά\r\nчай");
        // es to fr changes only "y" to "et"; the accents, the CJK, Greek and Cyrillic text and the
        // CR LF must come back byte for byte.
        QTest::newRow("accents service 3") << "/soap/2001/babelfish" << BabelAction
                                           << BabelFish("es_fr", mixed, true) << "return"
                                           << QStringLiteral("Café et ñandú: 日本語 Ελληνικά\r\nчай");
        QTest::newRow("accents service 2") << "/vx_engine/soap" << VxAction << GetTranslation("es_fr", mixed, true)
                                           << "text" << QStringLiteral("Café et ñandú: 日本語 Ελληνικά\r\nчай");
    }
    // Posts the row's request and extracts the named result element from the answer.
    void calls()
    {
        QFETCH(QString, endpoint);
        QFETCH(QByteArray, action);
        QFETCH(QByteArray, request);
        QFETCH(QString, element);
        QFETCH(QString, expected);
        const HttpResult r = HttpPost(m_nam, url(endpoint), request, action);
        // VERIFY2 rather than QCOMPARE so that a fault body is printed when the status is not 200.
        QVERIFY2(r.status == 200, r.body.constData());
        QCOMPARE(ElementText(r.body, element), expected);
    }

    // Every row must give HTTP 500 with a text/xml fault whose faultstring contains the row's
    // phrase; a substring match leaves room for more detail.
    void faults_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("fault");
        const QString b1 = QStringLiteral("/soap/babelfish");
        const QString v = QStringLiteral("/vx_engine/soap");
        QTest::newRow("German") << b1 << BabelAction << BabelFish("de_en", "Hallo", false)
                                << "Translation from German to English is not available";
        QTest::newRow("Japanese target") << v << VxAction << GetTranslation("en_ja", "Hello", true)
                                         << "Translation from English to Japanese is not available";
        QTest::newRow("not XML") << b1 << BabelAction << QByteArray("hello") << "not well-formed XML";
        QTest::newRow("empty") << b1 << BabelAction << QByteArray() << "its body is empty";
        // A small nested entity definition. The expected fault names the document type
        // declaration, so the document must be refused for having a DOCTYPE at all, before any
        // entity is expanded.
        QTest::newRow("entity bomb") << b1 << BabelAction
                                     << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE e [<!ENTITY a \"aaaaaaaaaa\">"
                                                   "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                                                   "<e>&b;</e>")
                                     << "document type declaration";
        QTest::newRow("not an envelope") << b1 << BabelAction << QByteArray("<a/>") << "not a SOAP 1.1 envelope";
        QTest::newRow("wrong namespace") << b1 << BabelAction
                                         << Envelope("<BabelFish><translationmode>fr_en</translationmode>"
                                                     "<sourcedata>x</sourcedata></BabelFish>")
                                         << "must be in the namespace urn:xmethodsBabelFish";
        QTest::newRow("missing parameter") << b1 << BabelAction
                                           << Envelope("<m:BabelFish xmlns:m=\"urn:xmethodsBabelFish\">"
                                                       "<translationmode>fr_en</translationmode></m:BabelFish>")
                                           << "The parameter sourcedata is missing";
        QTest::newRow("dangling reference") << v << VxAction
                                            << Envelope("<v:getTranslation xmlns:v=\"urn:vgx-translate\">"
                                                        "<body href=\"#9\"/></v:getTranslation>")
                                            << "points at no element";
        // An element child inside a string parameter is a structure and is refused, as is an
        // xsi:type of xsd:int in the next row.
        QTest::newRow("structure for a string") << b1 << BabelAction
                                                << Envelope("<m:BabelFish xmlns:m=\"urn:xmethodsBabelFish\"><translationmode>"
                                                            "<x>fr_en</x></translationmode><sourcedata>x</sourcedata></m:BabelFish>")
                                                << "must be a string, not a structure";
        QTest::newRow("integer for a string") << b1 << BabelAction
                                              << Envelope("<m:BabelFish xmlns:m=\"urn:xmethodsBabelFish\"><translationmode>fr_en"
                                                          "</translationmode><sourcedata xsi:type=\"xsd:int\">1</sourcedata>"
                                                          "</m:BabelFish>")
                                              << "must be a string, not xsd:int";
        QTest::newRow("bad mode") << b1 << BabelAction << BabelFish("french", "x", false)
                                  << "\"french\" is not a language pair";
        // A well-formed getTranslation call sent to the BabelFish endpoint, which has no such
        // operation.
        QTest::newRow("wrong operation") << b1 << BabelAction << GetTranslation("fr_en", "x", false)
                                         << "no operation getTranslation";
        QTest::newRow("wrong SOAPAction") << b1 << QByteArray("\"urn:other#Op\"") << BabelFish("fr_en", "x", false)
                                          << "names no operation of this service";
        // An empty action here, with the flag below then false, is meant to leave the header out,
        // unlike the quoted "" of the calls rows.
        QTest::newRow("no SOAPAction") << b1 << QByteArray() << BabelFish("fr_en", "x", false) << "no SOAPAction header";
    }
    void faults()
    {
        QFETCH(QString, endpoint);
        QFETCH(QByteArray, action);
        QFETCH(QByteArray, request);
        QFETCH(QString, fault);
        // The last argument is false only for the row whose action is empty, which expects "no
        // SOAPAction header".
        const HttpResult r = HttpPost(m_nam, url(endpoint), request, action, !action.isEmpty());
        QCOMPARE(r.status, 500);
        QVERIFY(r.contentType.startsWith("text/xml"));
        QVERIFY2(ElementText(r.body, QStringLiteral("faultstring")).contains(fault), r.body.constData());
    }

    // Our own client, through all three services and their descriptions.
    void ourClient()
    {
        // Points the client at the three descriptions. TextServices reads each description to find
        // its endpoint, so this slot also covers description parsing.
        verbolo::ServicesConfig config;
        config.textService = {url(QStringLiteral("/sd/BabelFishService.wsdl")),
                              url(QStringLiteral("/vx_engine/wsdl.vep?translate.wsdl")),
                              url(QStringLiteral("/sd/2001/BabelFishService.wsdl"))};
        verbolo::TextServices services(config);
        // The server numbers 1, 2 and 3 select the description URLs in the order listed above.
        for (int server : {1, 2, 3}) {
            QCOMPARE(services.TranslateText(server, QStringLiteral("fr_en"), QStringLiteral("Le chat noir mange une pomme.")),
                     QStringLiteral("The black cat eats an apple."));
            // es to fr leaves "Café, 日本語" unchanged, so the call checks only that the encoding
            // survives the client and the service.
            QCOMPARE(services.TranslateText(server, QStringLiteral("es_fr"), QStringLiteral("Café, 日本語")),
                     QStringLiteral("Café, 日本語"));
            // The unsupported pair must raise SoapError carrying the faultstring; reaching QFAIL
            // means nothing was thrown.
            try {
                services.TranslateText(server, QStringLiteral("de_en"), QStringLiteral("Hallo"));
                QFAIL("German to English translated");
            } catch (const verbolo::SoapError& e) {
                QCOMPARE(e.message(), QStringLiteral("Translation from German to English is not available"));
            }
        }
    }

    // Third-party SOAP clients, each reading the descriptions itself: Perl's
    // SOAP::Lite, and PHP's SoapClient, which asks for the description with
    // "Connection: close" and reads it to the end of the connection.
    void thirdPartyClients_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("script");
        QTest::newRow("SOAP::Lite") << "perl" << "soaplite_client.pl";
        QTest::newRow("PHP SoapClient") << "php" << "php_soapclient.php";
    }
    void thirdPartyClients()
    {
        QFETCH(QString, program);
        QFETCH(QString, script);
        // findExecutable searches PATH. A missing interpreter fails this row instead of skipping
        // it.
        const QString executable = QStandardPaths::findExecutable(program);
        QVERIFY2(!executable.isEmpty(), qPrintable(program + QStringLiteral(" is not installed")));
        // VERBOLO_SOURCE_DIR is a compile-time string macro, joined to the literal by
        // adjacent-literal concatenation.
        const QString scriptPath = QStringLiteral(VERBOLO_SOURCE_DIR "/tests/service/server/") + script;
        // Straight to 127.0.0.1, whatever proxy the machine names.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both spellings are removed because tools differ in which one they read.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            env.remove(QString::fromLatin1(name));
        const QList<QPair<QString, QString>> services = {{QStringLiteral("/sd/BabelFishService.wsdl"), QStringLiteral("1")},
                                                         {QStringLiteral("/vx_engine/wsdl.vep?translate.wsdl"), QStringLiteral("2")},
                                                         {QStringLiteral("/sd/2001/BabelFishService.wsdl"), QStringLiteral("3")}};
        // Each pair holds a description path and the server number that the script receives.
        for (const auto& [path, server] : services) {
            QProcess p;
            p.setProcessEnvironment(env);
            // Script arguments in order: description URL, server number, language pair, text.
            p.start(executable, {scriptPath, url(path), server, QStringLiteral("es_it"), QStringLiteral("El café negro, 日本語.")});
            // A client that waits for a connection close which never comes shows up as a hang
            // here, after 30 seconds.
            QVERIFY2(p.waitForFinished(30000), qPrintable(program + QStringLiteral(" hangs on service ") + server));
            QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
            // trimmed() drops the newline the script prints after the translation.
            QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("Il caffè nero, 日本語."));
        }
        // One last run with an unsupported pair: the script must exit non-zero and print the
        // service's fault on stderr.
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(executable, {scriptPath, url(services[0].first), QStringLiteral("1"), QStringLiteral("de_en"), QStringLiteral("Hallo")});
        QVERIFY(p.waitForFinished(30000));
        QVERIFY(p.exitCode() != 0);
        QVERIFY(p.readAllStandardError().contains("Translation from German to English is not available"));
    }

    // After an answer the connection is closed when the client asks for it
    // (and the answer says so), kept open otherwise.
    void connectionAfterAnswer_data()
    {
        // closes says whether the server ends the connection; connection is the expected
        // Connection header value, or empty when none may appear.
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QByteArray>("connection");
        // The request line stops at "HTTP/1." so that each row appends its own minor version.
        const QByteArray wsdl = "GET /sd/BabelFishService.wsdl HTTP/1.";
        // HTTP/1.1 is persistent by default, so there is no header. HTTP/1.0 defaults to close,
        // and the answer says close unless keep-alive was asked for and echoed.
        QTest::newRow("1.1") << wsdl + "1\r\nHost: 127.0.0.1\r\n\r\n" << false << QByteArray();
        QTest::newRow("1.1 close") << wsdl + "1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n" << true
                                   << QByteArray("close");
        QTest::newRow("1.0") << wsdl + "0\r\nHost: 127.0.0.1\r\n\r\n" << true << QByteArray("close");
        QTest::newRow("1.0 keep-alive") << wsdl + "0\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n" << false
                                        << QByteArray("keep-alive");
    }
    void connectionAfterAnswer()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, closes);
        QFETCH(QByteArray, connection);
        // A raw socket, so that the connection state after the answer can be observed.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_service.port());
        QVERIFY(socket.waitForConnected(5000));
        // Holds bytes read past one answer for the next ReadAnswer call, in case two answers
        // arrive in one read.
        QByteArray rest;
        // Persistent rows send the request twice on one socket to show that it can be reused;
        // closing rows send it once.
        for (int round = 0; round < (closes ? 1 : 2); ++round) {
            socket.write(request);
            const QByteArray answer = ReadAnswer(socket, rest);
            QVERIFY2(answer.startsWith("HTTP/1.1 200") && answer.endsWith("</definitions>\n"), answer.constData());
            // indexOf finds the blank line, and +2 keeps the last header's CRLF. For
            // "...\r\nConnection: close\r\n\r\n<definitions", the head ends in "close\r\n", so the
            // match below works even for the last header.
            const QByteArray head = answer.left(answer.indexOf("\r\n\r\n") + 2);
            if (connection.isEmpty())
                QVERIFY(!head.contains("Connection:"));
            else
                QVERIFY2(head.contains("\r\nConnection: " + connection + "\r\n"), head.constData());
        }
        // The server may close before this check runs, so the socket is either already unconnected
        // or must disconnect within 3 s.
        if (closes)
            QVERIFY(socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(3000));
        else
            QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
    }

    // Requests sent one after another on one connection are answered in
    // that order, though the first takes longest.
    void pipelinedAnswersInOrder()
    {
        // Content-Length is body.size() of the UTF-8 bytes, which is what HTTP counts.
        auto post = [](const QByteArray& body) {
            return "POST /soap/babelfish HTTP/1.1\r\nHost: 127.0.0.1\r\nSOAPAction: " + BabelAction
                + "\r\nContent-Type: text/xml\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        };
        // 600 sentences of about 33 characters each, roughly 20,000 characters, make the first
        // request by far the slowest.
        QString longText;
        for (int i = 0; i < 600; ++i)
            longText += QStringLiteral("Le chat noir mange une pomme %1. ").arg(i);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_service.port());
        QVERIFY(socket.waitForConnected(5000));
        // All four requests go out in one write: long POST, short POST, GET /, POST fr_es. The
        // answers must come back in this order even though the later requests finish first.
        socket.write(post(BabelFish("fr_en", longText, false)) + post(BabelFish("fr_en", QStringLiteral("Le livre."), false))
                     + "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" + post(BabelFish("fr_es", QStringLiteral("Le chien."), false)));
        QByteArray rest;
        QStringList answers;
        for (int i = 0; i < 4; ++i) {
            // 60 s per answer leaves room for the long translation.
            const QByteArray a = ReadAnswer(socket, rest, 60000);
            // The body begins after the blank line; +4 skips the CR LF CR LF.
            answers << QString::fromUtf8(a.mid(a.indexOf("\r\n\r\n") + 4));
        }
        // The number of the last sentence, 599, shows that the long text came back whole.
        QVERIFY2(answers[0].contains(QStringLiteral("The black cat eats an apple 599.")), qPrintable(answers[0].left(300)));
        QCOMPARE(ElementText(answers[1].toUtf8(), QStringLiteral("return")), QStringLiteral("The book."));
        // GET / answers with a status page rather than a SOAP reply.
        QVERIFY2(answers[2].contains(QStringLiteral("local translation service is running")), qPrintable(answers[2]));
        QCOMPARE(ElementText(answers[3].toUtf8(), QStringLiteral("return")), QStringLiteral("El perro."));
    }

    // Twenty clients at once: each gets its own text back.
    void concurrentCalls()
    {
        // Nouns cycle every five requests; the number i*7 makes each text unique, so a reply
        // delivered to the wrong request fails the check.
        const QStringList nouns = {"chat", "chien", "pomme", "maison", "livre"};
        const QStringList expected = {"cat", "dog", "apple", "house", "book"};
        QList<QNetworkReply*> replies;
        // All twenty posts are issued before any reply is waited on, so the requests overlap.
        for (int i = 0; i < 20; ++i) {
            QNetworkRequest request{QUrl(url(QStringLiteral("/soap/babelfish")))};
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml"));
            request.setRawHeader("SOAPAction", BabelAction);
            replies << m_nam.post(request, BabelFish("fr_en", QStringLiteral("Le %1 %2.").arg(nouns[i % 5]).arg(i * 7), false));
        }
        for (int i = 0; i < 20; ++i) {
            // qWaitFor runs the event loop; replies may finish in any order but are checked by
            // index.
            QVERIFY(QTest::qWaitFor([&] { return replies[i]->isFinished(); }, 60000));
            const QString out = ElementText(replies[i]->readAll(), QStringLiteral("return"));
            QVERIFY2(out.contains(expected[i % 5]) && out.contains(QString::number(i * 7)), qPrintable(out));
            // The caller owns each reply, and deleteLater frees it once control is back in the
            // event loop.
            replies[i]->deleteLater();
        }
    }

    // A chain process killed under the service: the next call still succeeds.
    void killedChainProcess()
    {
        // The same fr_es call runs before and after the kill. The first call also makes sure the
        // fr-es chain is running, so that it can be found below.
        const auto call = [this] {
            return HttpPost(m_nam, url(QStringLiteral("/soap/babelfish")), BabelFish("fr_es", QStringLiteral("Le chien."), false),
                            BabelAction);
        };
        QCOMPARE(ElementText(call().body, QStringLiteral("return")), QStringLiteral("El perro."));
        // The stages are the service's children; take one of the fr-es chain's.
        qint64 victim = 0;
        // Linux only. /proc/PID/task/TID/children lists the pids a thread has started, separated
        // by spaces, so every thread of the service is scanned.
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(m_service.pid()));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile children(tasks.filePath(task + QStringLiteral("/children")));
            if (!children.open(QIODevice::ReadOnly))
                continue;
            // The last entry carries a newline, which trimmed() removes. An empty entry yields
            // /proc//cmdline, which fails to open and is skipped.
            for (const QByteArray& pid : children.readAll().split(' ')) {
                QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(QString::fromLatin1(pid.trimmed())));
                // cmdline holds NUL-separated arguments, and contains() matches the name in any of
                // them. If several processes match, the last one found is taken.
                if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains("fr-es.autobil.bin"))
                    victim = pid.trimmed().toLongLong();
            }
        }
        QVERIFY2(victim > 0, "no fr-es chain process found");
        // SIGKILL cannot be caught, so the stage dies without warning; the following call must
        // still return "El perro.".
        QCOMPARE(::kill(pid_t(victim), SIGKILL), 0);
        QCOMPARE(ElementText(call().body, QStringLiteral("return")), QStringLiteral("El perro."));
    }

    // The Host header decides whether a request is served.
    void hostCheck()
    {
        const quint16 port = m_service.port();
        // A foreign name gets 403; requestLog expects exactly one "refused host evil.example"
        // line, which comes from this request.
        QVERIFY(RawRequest(port, "GET / HTTP/1.1\r\nHost: evil.example\r\n\r\n").startsWith("HTTP/1.1 403"));
        QVERIFY(RawRequest(port, "GET / HTTP/1.1\r\nHost: 127.0.0.1.evil.example:" + QByteArray::number(port) + "\r\n\r\n")
                    .startsWith("HTTP/1.1 403"));
        // An HTTP/1.0 request with no Host at all gets 400, not 403.
        QVERIFY(RawRequest(port, "GET / HTTP/1.0\r\n\r\n").startsWith("HTTP/1.1 400"));
        // localhost is this machine too; the description then names it.
        const QByteArray answer = RawRequest(port, "GET /sd/BabelFishService.wsdl HTTP/1.1\r\nHost: LocalHost:"
                                                       + QByteArray::number(port) + "\r\n\r\n");
        QVERIFY(answer.startsWith("HTTP/1.1 200"));
        // The description echoes the host as the client wrote it, capitals and port included.
        QVERIFY(answer.contains("location=\"http://LocalHost:" + QByteArray::number(port) + "/soap/babelfish\""));
        // An absolute-form target names the host itself: its authority
        // counts, whatever Host says.
        const QByteArray elsewhere = RawRequest(port, "GET http://elsewhere.test/ HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QVERIFY2(elsewhere.startsWith("HTTP/1.1 403"), elsewhere.constData());
        const QByteArray here = RawRequest(port, "GET http://127.0.0.1:" + QByteArray::number(port)
                                                     + "/sd/BabelFishService.wsdl HTTP/1.1\r\nHost: elsewhere.test\r\n\r\n");
        QVERIFY2(here.startsWith("HTTP/1.1 200"), here.constData());
        QVERIFY(here.contains("location=\"http://127.0.0.1:" + QByteArray::number(port) + "/soap/babelfish\""));
    }

    // What a client puts in its path reaches the log escaped: it can neither
    // write a line of its own nor send escape sequences to the terminal.
    void logEscapesControls()
    {
        // The path holds an encoded LF followed by a forged log line, ESC [2J, and %C2%9B, the
        // UTF-8 form of U+009B. The service answers 404 and must log all of it escaped.
        const QByteArray answer = RawRequest(m_service.port(),
                                             "GET /x%0A2026-01-01T00:00:00.000Z%20127.0.0.1%20GET%20/forged%20200%1B[2J%C2%9B"
                                             " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QVERIFY(answer.startsWith("HTTP/1.1 404"));
        // Waits for the line because the log is read from the service process's output and can lag
        // behind the answer.
        QVERIFY(QTest::qWaitFor([this] { return m_service.log().contains(QStringLiteral("GET /x\\x0a2026")); }, 5000));
        const QString log = m_service.log();
        QVERIFY2(!log.contains(QStringLiteral("\n2026-01-01T00:00:00.000Z")), qPrintable(log));
        QVERIFY(!log.contains(QChar(0x1b)) && !log.contains(QChar(0x9b)));
        // Control characters appear as \x plus two lowercase hex digits; U+009B shows as \x9b, by
        // code point rather than as its two UTF-8 bytes.
        QVERIFY2(log.contains(QStringLiteral("/forged 200\\x1b[2J\\x9b 404")), qPrintable(log.right(400)));
    }

    // Sites 5 and 7 bring the page translated, based on its origin, with
    // links that come back through the same site; site 3 leaves the links to
    // the client.
    void sitePages_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("linksRewritten");
        QTest::newRow("site 5") << "/translate_c?sl=fr&&hl=en&&u=%1" << true;
        QTest::newRow("site 7") << "/Translate/index.shtml?type=url&&from=fre&&to=eng&&url=%1" << true;
        // Site 3 still translates the text, but leaves href values as the origin wrote them.
        QTest::newRow("site 3") << "/url_b.html?lp=fr_en&&url=%1" << false;
    }
    void sitePages()
    {
        QFETCH(QString, address);
        QFETCH(bool, linksRewritten);
        const HttpResult r = HttpGet(m_nam, url(address.arg(m_pages.url(QStringLiteral("/index.html")))));
        QCOMPARE(r.status, 200);
        // The answer is always UTF-8, whatever charset the origin page used.
        QCOMPARE(r.contentType, QByteArray("text/html; charset=utf-8"));
        // The page's scripts get an origin of their own, not the service's.
        QVERIFY(r.contentSecurityPolicy.startsWith("sandbox allow-scripts"));
        QVERIFY(!r.contentSecurityPolicy.contains("allow-same-origin"));
        const QString page = QString::fromUtf8(r.body);
        QVERIFY2(page.contains(QStringLiteral("The black cat eats an apple")), qPrintable(page));
        QVERIFY2(page.contains(QStringLiteral("<p>Zoé</p>")), qPrintable(page));  // read as ISO-8859-1
        // The inserted base element points at the origin page, so relative resources such as
        // cat.png still resolve there without being rewritten.
        QVERIFY(page.contains(QStringLiteral("<base href=\"%1\">").arg(m_pages.url(QStringLiteral("/index.html")))));
        QVERIFY(page.contains(QStringLiteral("<img src=\"cat.png\">")));
        const QString second = m_pages.url(QStringLiteral("/second.html"));
        // The expected link is the site address carrying second.html's URL, with & written as
        // &amp; inside the HTML attribute.
        const QString link = address.arg(second).replace(QStringLiteral("&"), QStringLiteral("&amp;"));
        if (!linksRewritten) {
            QVERIFY(page.contains(QStringLiteral("href=\"second.html\"")));
            return;
        }
        QVERIFY2(page.contains(QStringLiteral("href=\"%1\"").arg(url(link))), qPrintable(page));
        // Following that link must translate the second page as well.
        const HttpResult followed = HttpGet(m_nam, url(address.arg(second)));
        QVERIFY2(QString::fromUtf8(followed.body).contains(QStringLiteral("The book is on the table")), followed.body.constData());
    }

    // The /tr site returns a text/plain page as bare translated text, while an image through site
    // 5 is answered with 302 instead of being translated.
    void siteOtherContent()
    {
        const HttpResult text = HttpGet(m_nam, url(QStringLiteral("/tr?lp=fr_en&&url=%1&&doit=done&&tt=url&&urltext="))
                                                   .arg(m_pages.url(QStringLiteral("/notes.txt"))));
        QCOMPARE(text.status, 200);
        QCOMPARE(text.body, QByteArray("The dog eats."));
        const HttpResult picture = HttpGet(m_nam, url(QStringLiteral("/translate_c?sl=fr&&hl=en&&u=%1"))
                                                      .arg(m_pages.url(QStringLiteral("/cat.png"))));
        QCOMPARE(picture.status, 302);
    }

    void siteErrors_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("why");
        // Nothing listens on port 1, so the message carries the socket error.
        QTest::newRow("dead page") << "/translate_c?sl=fr&&hl=en&&u=http://127.0.0.1:1/x.html" << 502
                                   << "could not be fetched: Connection refused";
        QTest::newRow("too large") << "/translate_c?sl=fr&&hl=en&&u=PAGES/big.html" << 502 << "larger than 10 MB";
        QTest::newRow("German") << "/Translate/index.shtml?type=url&&from=ger&&to=eng&&url=PAGES/index.html" << 400
                                << "Translation from German to English is not available";
        QTest::newRow("not http") << "/translate_c?sl=fr&&hl=en&&u=file:///etc/passwd" << 400 << "Only http and https";
        // The page address points at the service itself, so it is refused with 400 before any
        // fetch.
        QTest::newRow("its own page") << "/translate_c?sl=fr&&hl=en&&u=SELF/translate_c?sl=fr&&hl=en&&u=SELF/" << 400
                                      << "on this translation service itself";
        QTest::newRow("nothing here") << "/nowhere" << 404 << "nothing at /nowhere";
    }
    void siteErrors()
    {
        QFETCH(QString, address);
        QFETCH(int, status);
        QFETCH(QString, why);
        // PAGES becomes the page server's base, e.g. PAGES/big.html; SELF becomes the service's
        // base.
        address.replace(QStringLiteral("PAGES"), m_pages.url(QString()));
        address.replace(QStringLiteral("SELF"), m_service.base());
        const HttpResult r = HttpGet(m_nam, url(address));
        QCOMPARE(r.status, status);
        QVERIFY2(QString::fromUtf8(r.body).contains(why), r.body.constData());
    }

    // One line per request on stderr, with method, path and status.
    void requestLog()
    {
        // Queried with ?logcheck, the description path is not served. The expected line holds the
        // bare path, so the query does not appear there.
        HttpGet(m_nam, url(QStringLiteral("/sd/2001/BabelFishService.wsdl?logcheck")));
        QVERIFY(QTest::qWaitFor([this] { return m_service.log().contains(QStringLiteral("GET /sd/2001/BabelFishService.wsdl 404")); }, 5000));
        const QStringList lines = m_service.log().split(u'\n', Qt::SkipEmptyParts);
        // The at least twenty successful POSTs come from concurrentCalls and from the earlier
        // slots that ran in this same process.
        QCOMPARE(lines.filter(QStringLiteral(" POST /soap/babelfish 200")).size() >= 20, true);
        // Exactly one, from hostCheck's first request.
        QVERIFY(lines.filter(QStringLiteral("refused host evil.example")).size() == 1);
    }
};

// A QCoreApplication without a GUI supplies the event loop that the network manager and qWaitFor
// need.
QTEST_GUILESS_MAIN(TestVerboloService)
#include "tst_verboloservice.moc"
