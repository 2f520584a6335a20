// The three text services against the strict peer on 127.0.0.1.
#include "core/soap/soapenvelope.h"
#include "core/soap/textservices.h"
#include "soappeer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

using namespace verbolo;
using verbolo::test::SoapPeer;

namespace {

// Points each of the three description slots at the strict peer. The services are numbered from 1
// and the array from 0, so slot 0 holds the URL of service 1, slot 1 that of service 2, and slot 2
// that of service 3.
ServicesConfig configFor(const SoapPeer& peer)
{
    ServicesConfig c;
    for (int i = 1; i <= 3; ++i)
        c.textService[i - 1] = peer.descriptionUrl(i);
    return c;
}

// Runs the call and hands back the SoapError it throws, so a test can inspect its kind and
// message. Only SoapError is caught; any other exception passes through to the test framework.
SoapError failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const SoapError& e) {
        return e;
    }
    // A call that does not throw yields an Answer error whose message is "(no error)". A test
    // expecting another kind then fails on its comparison instead of stopping on a missing
    // exception.
    return SoapError(SoapError::Answer, QStringLiteral("(no error)"));
}

// A port on 127.0.0.1 that nothing listens on.
quint16 unusedPort()
{
    // Listening without a port lets the system choose a free one on loopback. The server is
    // destroyed on return, which closes it, so the port it reports has no listener afterwards.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// Joins the peer's violations one per line, so a failing QVERIFY2 prints all of them.
QString violations(const SoapPeer& peer) { return peer.violations().join(QLatin1Char('\n')); }

} // namespace

class TestTextServices : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qunsetenv("http_proxy");
        qunsetenv("HTTP_PROXY");
        qunsetenv("all_proxy");
    }

    void eachServiceSpeaksToTheLetter_data()
    {
        // Each of the three services gets two rows: a plain text and a text full of markup
        // characters, entity text, both quote kinds, a CRLF line break and characters written as
        // escaped UTF-8 bytes. The text must reach the peer unchanged through the XML encoding.
        QTest::addColumn<int>("service");
        QTest::addColumn<QString>("text");
        const QString tricky = QString::fromUtf8("Grüße <b>&amp; \"x\" 'y'\r\nzweite Zeile ✓ 日本語 \xF0\x9F\x98\x80");
        for (int s = 1; s <= 3; ++s) {
            QTest::addRow("service %d plain", s) << s << QStringLiteral("Guten Tag");
            QTest::addRow("service %d tricky", s) << s << tricky;
        }
    }
    // The peer answers with the pair followed by the text in parentheses, for example "de_fr(Guten
    // Tag)". The test also checks that the peer saw exactly one call carrying the same service,
    // text and pair, and that it found no protocol violation.
    void eachServiceSpeaksToTheLetter()
    {
        QFETCH(int, service);
        QFETCH(QString, text);
        SoapPeer peer;
        TextServices services(configFor(peer));
        QCOMPARE(services.TranslateText(service, QStringLiteral("de_fr"), text), QStringLiteral("de_fr(") + text + ")");
        QVERIFY2(peer.violations().isEmpty(), qPrintable(violations(peer)));
        QCOMPARE(peer.calls().size(), 1);
        QCOMPARE(peer.calls()[0].service, service);
        QCOMPARE(peer.calls()[0].text, text);
        QCOMPARE(peer.calls()[0].pair, QStringLiteral("de_fr"));
    }

    // The peer must catch each of these faults, or the tests above prove nothing.
    void peerRefusesWhatIsWrong_data()
    {
        // Each row breaks one thing in an otherwise correct request. It either overrides a header
        // (the header and headerValue columns) or rewrites the body by replacing `from` with `to`.
        // The violation column is a fragment the peer's single complaint must contain.
        QTest::addColumn<int>("service");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("headerValue");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("violation");
        // An empty header means no header is overridden. Rows that use it change only the body.
        const QByteArray none;
        QTest::newRow("charset") << 3 << QByteArray("Content-Type") << QByteArray("text/xml; charset=utf-8") << "" << "" << "Content-Type";
        QTest::newRow("action unquoted") << 3 << QByteArray("SOAPAction") << QByteArray("urn:xmethodsBabelFish#BabelFish") << "" << "" << "SOAPAction";
        QTest::newRow("user agent") << 3 << QByteArray("User-Agent") << QByteArray("Mozilla/5.0") << "" << "" << "User-Agent";
        // Deleting the xsi:type attribute leaves service 3, which is sent typed, with untyped
        // parameters.
        QTest::newRow("untyped for 3") << 3 << none << none << " xsi:type=\"xsd:string\"" << "" << "no xsi:type";
        // Service 1 is sent untyped, so adding a type to its parameter is the fault here.
        QTest::newRow("typed for 1") << 1 << none << none << "<sourcedata>" << "<sourcedata xsi:type=\"xsd:string\">" << "untyped";
        QTest::newRow("order") << 1 << none << none << "translationmode" << "mode" << "translationmode";
        QTest::newRow("namespace") << 1 << none << none << "urn:xmethodsBabelFish" << "http://www.example.org/wsdl/BabelFish" << "the operation is";
        QTest::newRow("undeclared xsd") << 3 << none << none << " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"" << "" << "undeclared prefix";
        // The href is moved to "#2", which no element carries.
        QTest::newRow("dangling href") << 2 << none << none << "href=\"#1\"" << "href=\"#2\"" << "names no element";
        QTest::newRow("inline body") << 2 << none << none << "<body href=\"#1\"/>" << "<body>x</body>" << "reference element";
        QTest::newRow("latin1") << 1 << none << none << "UTF-8" << "ISO-8859-1" << "UTF-8";
    }
    // Builds by hand the request that TextServices would send: the envelope, the Content-Type, the
    // quoted SOAPAction and the User-Agent. It then breaks it according to the row and posts it
    // with a plain QNetworkAccessManager, so the peer's checks are tested on their own.
    void peerRefusesWhatIsWrong()
    {
        QFETCH(int, service);
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, headerValue);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, violation);
        SoapPeer peer;
        TextServices services(configFor(peer));
        // Service 2 uses the getTranslation operation; services 1 and 3 use BabelFish.
        const OperationBinding op = services.transportFor(service).operation(
            service == 2 ? QStringLiteral("getTranslation") : QStringLiteral("BabelFish"));
        // Service 2 gets a multiRef envelope with 2001 typing. Services 1 and 3 get an RPC
        // envelope, typed with 2001 for service 3 and untyped for service 1.
        QByteArray body = service == 2
            ? WriteMultiRefEnvelope(op, "body", {"urn:vgx-translate", "getTranslation", {{"text", "t"}, {"language", "en_fr"}}},
                                    ParameterTyping::Typed2001)
            : WriteRpcEnvelope(op, {{"translationmode", "en_fr"}, {"sourcedata", "t"}},
                               service == 3 ? ParameterTyping::Typed2001 : ParameterTyping::Untyped);
        if (!from.isEmpty())
            body = QString::fromUtf8(body).replace(from, to).toUtf8();
        QNetworkRequest request(QUrl(op.endpoint));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "text/xml");
        request.setRawHeader("SOAPAction", '"' + op.soapAction.toUtf8() + '"');
        request.setHeader(QNetworkRequest::UserAgentHeader, "Borland SOAP 1.1");
        // Runs after the defaults above, so the row's value takes the place of the correct one.
        if (!header.isEmpty())
            request.setRawHeader(header, headerValue);
        QNetworkAccessManager manager;
        QNetworkReply* reply = manager.post(request, body);
        // Keeps the event loop turning until the reply is finished. The peer runs in this thread,
        // so it can only handle the request while this waits.
        QTRY_VERIFY(reply->isFinished());
        reply->deleteLater();
        // Exactly one violation also shows that the hand-built request was correct apart from the
        // one change.
        QCOMPARE(peer.violations().size(), 1);
        QVERIFY2(peer.violations()[0].contains(violation), qPrintable(peer.violations()[0]));
    }

    // Six translations, two rounds over the three services, must fetch each service description
    // only once. The description is therefore kept per service after the first fetch.
    void descriptionsAreFetchedOnceEach()
    {
        SoapPeer peer;
        TextServices services(configFor(peer));
        for (int round = 0; round < 2; ++round)
            for (int s = 1; s <= 3; ++s)
                services.TranslateText(s, QStringLiteral("en_fr"), QStringLiteral("x"));
        for (int s = 1; s <= 3; ++s)
            QCOMPARE(peer.descriptionFetches(s), 1);
        QCOMPARE(services.transportFor(1).descriptionUrl(), peer.descriptionUrl(1));
        // transportFor maps service 1 to HTTPRIO2 and service 2 to HTTPRIO1, while service 3 stays
        // on HTTPRIO3. The identity of each object is compared, not its contents.
        QCOMPARE(&services.transportFor(1), &services.HTTPRIO2);
        QCOMPARE(&services.transportFor(2), &services.HTTPRIO1);
        QCOMPARE(&services.transportFor(3), &services.HTTPRIO3);
    }

    // The first fetch gets something that is not XML and fails with a Description error naming the
    // URL. Once the peer serves the full description, the same TextServices succeeds. The fetch
    // count of 2 shows that the failed result was not cached.
    void failedFetchIsNotKept()
    {
        SoapPeer peer;
        peer.setDescriptionKind(1, SoapPeer::NotXml);
        TextServices services(configFor(peer));
        const SoapError e = failureOf([&] { services.TranslateText(1, "fr_en", "a"); });
        QCOMPARE(e.kind(), SoapError::Description);
        QVERIFY2(e.message().contains(peer.descriptionUrl(1)), qPrintable(e.message()));
        peer.setDescriptionKind(1, SoapPeer::FullDescription);
        QCOMPARE(services.TranslateText(1, "fr_en", "a"), QStringLiteral("fr_en(a)"));
        QCOMPARE(peer.descriptionFetches(1), 2);
    }

    void answersInEveryStyle_data()
    {
        // Covers services 1 and 2, three schema years, and with or without multiRef: twelve rows.
        // The default namespace follows multiRef and character references are used only without
        // it. For example, "s2 1999 multiRef" gives schema "1999", multiRef true, defaultNamespace
        // true and charRefs false.
        QTest::addColumn<int>("service");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<bool>("multiRef");
        QTest::addColumn<bool>("defaultNamespace");
        QTest::addColumn<bool>("charRefs");
        for (int s : {1, 2})
            for (const char* schema : {"1999", "2000/10", "2001"})
                for (bool multi : {false, true})
                    QTest::addRow("s%d %s%s", s, schema, multi ? " multiRef" : "")
                        << s << QString::fromLatin1(schema) << multi << multi << !multi;
    }
    void answersInEveryStyle()
    {
        QFETCH(int, service);
        QFETCH(QString, schema);
        QFETCH(bool, multiRef);
        QFETCH(bool, defaultNamespace);
        QFETCH(bool, charRefs);
        SoapPeer peer;
        peer.setAnswerStyle(service, {schema, multiRef, defaultNamespace, charRefs});
        TextServices services(configFor(peer));
        // The accented letters must come back intact whether the peer writes them as character
        // references or as raw UTF-8.
        const QString text = QString::fromUtf8("Café crème");
        QCOMPARE(services.TranslateText(service, "fr_en", text), QStringLiteral("fr_en(") + text + ")");
    }

    void failuresGiveClearErrors_data()
    {
        // Maps each peer misbehaviour to the SoapError kind it must produce, together with a
        // fragment of the expected message.
        QTest::addColumn<int>("service");
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("fault 1") << 1 << int(SoapPeer::Fault) << int(SoapError::Fault) << "The service cannot translate this text.";
        QTest::newRow("fault 2") << 2 << int(SoapPeer::Fault) << int(SoapError::Fault) << "The service cannot translate this text.";
        QTest::newRow("http 500") << 3 << int(SoapPeer::HttpError) << int(SoapError::Transport) << "answered with HTTP status 500 (Internal Server Error)";
        QTest::newRow("malformed") << 1 << int(SoapPeer::Malformed) << int(SoapError::Answer) << "The answer of the translation service could not be read";
        // The "300 ms" in this fragment matches the SetTimeOut(300) in the test body.
        QTest::newRow("hang") << 2 << int(SoapPeer::Hang) << int(SoapError::TimeOut) << "within 300 ms (the TimeOut setting)";
        QTest::newRow("cut off") << 1 << int(SoapPeer::CutOff) << int(SoapError::Transport) << "the connection closed early";
    }
    void failuresGiveClearErrors()
    {
        QFETCH(int, service);
        QFETCH(int, behaviour);
        QFETCH(int, kind);
        QFETCH(QString, fragment);
        SoapPeer peer;
        peer.setBehaviour(service, SoapPeer::Behaviour(behaviour));
        TextServices services(configFor(peer));
        // A short limit ends the Hang row quickly. The other rows finish before it.
        services.SetTimeOut(300);
        const SoapError e = failureOf([&] { services.TranslateText(service, "en_de", "x"); });
        QCOMPARE(int(e.kind()), kind);
        QVERIFY2(e.message().contains(fragment), qPrintable(e.message()));
        // A SOAP fault message is the service's fault string alone, with no prefix or suffix
        // added.
        if (kind == SoapError::Fault)
            QCOMPARE(e.message(), fragment);  // exactly the fault string
        // One full stop ends a sentence, never two.
        QVERIFY2(!e.message().contains("..") && !e.message().contains(". ("), qPrintable(e.message()));
        // Even the failing answers must have been asked for with correct requests.
        QVERIFY2(peer.violations().isEmpty(), qPrintable(violations(peer)));
    }

    // A description that lacks the expected port must fail as a Description error naming both the
    // port and the service it looked for.
    void descriptionWithoutThePort()
    {
        SoapPeer peer;
        peer.setDescriptionKind(3, SoapPeer::WithoutPort);
        TextServices services(configFor(peer));
        const SoapError e = failureOf([&] { services.TranslateText(3, "en_de", "x"); });
        QCOMPARE(e.kind(), SoapError::Description);
        QVERIFY2(e.message().contains("has no port \"BabelFishPort\" in service \"BabelFishService\""), qPrintable(e.message()));
    }

    void deadService()
    {
        // Takes a free port and closes it again, so a connection to it is refused and the
        // description cannot be reached.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        ServicesConfig c;
        // Only service 1 is configured; the other slots stay as the default ServicesConfig leaves
        // them.
        c.textService[0] = QStringLiteral("http://127.0.0.1:%1/sd/BabelFishService.wsdl").arg(port);
        TextServices services(c);
        const SoapError e = failureOf([&] { services.TranslateText(1, "en_de", "x"); });
        QCOMPARE(e.kind(), SoapError::Transport);
        QVERIFY2(e.message().startsWith("Could not reach the service description http://127.0.0.1:"), qPrintable(e.message()));
    }

    // Peers that are no translation service, put into words that say what
    // happened: bytes that are not HTTP, a description that redirects to
    // itself without end.
    void peerThatIsNotAService_data()
    {
        // Feeds raw bytes from a hand-made TCP server. One row sends a non-HTTP banner; the other
        // sends a 302 that points back to the description path it was asked for.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH_9.2\r\n") << "did not answer in HTTP";
        QTest::newRow("redirect loop")
            << QByteArray("HTTP/1.1 302 Found\r\nLocation: /sd/BabelFishService.wsdl\r\nContent-Length: 0\r\n\r\n")
            << "redirects again and again";
    }
    void peerThatIsNotAService()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, fragment);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        // Takes every pending connection in a loop, since one newConnection signal can stand for
        // several queued connections.
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                // Each time data arrives, the request is read and discarded, and the canned answer
                // is written. A non-HTTP answer is followed by a disconnect. The redirect leaves
                // the connection open, so each repeated request gets the same 302 again.
                connect(socket, &QTcpSocket::readyRead, socket, [socket, answer] {
                    socket->readAll();
                    socket->write(answer);
                    if (!answer.startsWith("HTTP/"))
                        socket->disconnectFromHost();
                });
            }
        });
        ServicesConfig c;
        c.textService[0] = QStringLiteral("http://127.0.0.1:%1/sd/BabelFishService.wsdl").arg(server.serverPort());
        TextServices services(c);
        // A long limit means the message comes from the broken answer or the endless redirects,
        // not from the timer.
        services.SetTimeOut(5000);
        const SoapError e = failureOf([&] { services.TranslateText(1, "en_de", "x"); });
        QCOMPARE(e.kind(), SoapError::Transport);
        QVERIFY2(e.message().contains(fragment), qPrintable(e.message()));
        // The message must name what happened, not fall back to the texts for an early close or an
        // unreachable host.
        QVERIFY2(!e.message().contains("closed early") && !e.message().contains("Could not reach"), qPrintable(e.message()));
    }

    // A time-out of zero means no limit. The call on a hanging peer ends only when the timer
    // cancels it after 600 ms, so at least 500 ms must pass.
    void noTimeOutWhenZero()
    {
        SoapPeer peer;
        peer.setBehaviour(1, SoapPeer::Hang);
        TextServices services(configFor(peer));
        services.SetTimeOut(0);
        // The timer fires only if TranslateText keeps the event loop running while it waits. The
        // services object is the context, so the lambda is dropped if that object is gone.
        QTimer::singleShot(600, &services, [&] { services.cancel(); });
        QElapsedTimer clock;
        clock.start();
        const SoapError e = failureOf([&] { services.TranslateText(1, "en_de", "x"); });
        QCOMPARE(e.kind(), SoapError::Cancelled);
        QVERIFY(clock.elapsed() >= 500);  // it waited until cancelled, not a default limit
        // A cancelled transport refuses further calls until reset.
        QCOMPARE(failureOf([&] { services.TranslateText(1, "en_de", "x"); }).kind(), SoapError::Cancelled);
        // After resetCancel and with the peer answering again, the same object translates
        // normally.
        services.resetCancel();
        peer.setBehaviour(1, SoapPeer::Answer);
        QCOMPARE(services.TranslateText(1, "en_de", "x"), QStringLiteral("en_de(x)"));
    }

    void proxyCarriesDescriptionAndCalls()
    {
        // Only the proxy (the peer) knows these hosts.
        SoapPeer peer;
        // The descriptions the peer serves then name endpoints on services.invalid, so the calls,
        // like the descriptions, can only go through the proxy.
        peer.setEndpointBase(QStringLiteral("http://services.invalid"));
        ServicesConfig c;
        // The .invalid hosts cannot be resolved, so only the proxy can reach them. Service 2 also
        // spells out port 80.
        c.textService = {QStringLiteral("http://descriptions.invalid") + SoapPeer::descriptionPath(1),
                         QStringLiteral("http://descriptions.invalid:80") + SoapPeer::descriptionPath(2),
                         QStringLiteral("http://descriptions.invalid") + SoapPeer::descriptionPath(3)};
        TextServices services(c);
        // The proxy is given as host:port with no scheme.
        services.SetProxy(QStringLiteral("127.0.0.1:%1").arg(peer.port()));
        for (int s = 1; s <= 3; ++s)
            QCOMPARE(services.TranslateText(s, "en_fr", "x"), QStringLiteral("en_fr(x)"));
        // Six requests means three description fetches and three calls, and every one came through
        // the proxy.
        QCOMPARE(peer.requests().size(), 6);
        for (const auto& r : peer.requests())
            QVERIFY2(r.proxied, r.target.constData());
        QVERIFY2(peer.violations().isEmpty(), qPrintable(violations(peer)));
    }

    void systemProxyWithoutOwnProxy()
    {
        SoapPeer peer;
        peer.setEndpointBase(QStringLiteral("http://services.invalid"));
        // No proxy is set on the object itself, so the environment proxy alone must carry both
        // requests.
        qputenv("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(peer.port()).toLatin1());
        ServicesConfig c;
        c.textService[0] = QStringLiteral("http://descriptions.invalid") + SoapPeer::descriptionPath(1);
        TextServices services(c);
        const QString out = services.TranslateText(1, "en_fr", "y");
        // Removed before the checks, so a failing comparison does not leave the proxy set for
        // later tests.
        qunsetenv("http_proxy");
        QCOMPARE(out, QStringLiteral("en_fr(y)"));
        // The two requests are the description fetch and the call.
        QCOMPARE(peer.requests().size(), 2);
        QVERIFY(peer.requests()[0].proxied && peer.requests()[1].proxied);
    }

    // The local machine is reached directly, whatever proxy is set: a proxy
    // would look for its own 127.0.0.1. The proxy here listens nowhere.
    void loopbackGoesDirect_data()
    {
        QTest::addColumn<bool>("ownProxy");
        QTest::newRow("system proxy") << false;
        QTest::newRow("own proxy") << true;
    }
    void loopbackGoesDirect()
    {
        QFETCH(bool, ownProxy);
        SoapPeer peer;
        // Points the proxy at a port with no listener, so any request that tried to use it would
        // fail.
        const QString proxy = QStringLiteral("127.0.0.1:%1").arg(unusedPort());
        TextServices services(configFor(peer));
        if (ownProxy)
            services.SetProxy(proxy);
        else
            qputenv("http_proxy", ("http://" + proxy).toLatin1());
        const QString out = services.TranslateText(1, "en_fr", "z");
        qunsetenv("http_proxy");
        QCOMPARE(out, QStringLiteral("en_fr(z)"));
        QCOMPARE(peer.requests().size(), 2);
        // Both the description fetch and the call reached the peer directly, not as proxy
        // requests.
        QVERIFY(!peer.requests()[0].proxied && !peer.requests()[1].proxied);
    }

    // A failure on the way through a proxy says which proxy it was.
    void errorThroughProxyNamesIt_data() { loopbackGoesDirect_data(); }
    void errorThroughProxyNamesIt()
    {
        QFETCH(bool, ownProxy);
        // With a .invalid host the request must use the proxy. Because the proxy's port has no
        // listener, the connection is refused.
        const QString proxy = QStringLiteral("127.0.0.1:%1").arg(unusedPort());
        ServicesConfig c;
        c.textService[0] = QStringLiteral("http://descriptions.invalid") + SoapPeer::descriptionPath(1);
        TextServices services(c);
        if (ownProxy)
            services.SetProxy(proxy);
        else
            qputenv("http_proxy", ("http://" + proxy).toLatin1());
        const SoapError e = failureOf([&] { services.TranslateText(1, "en_fr", "x"); });
        qunsetenv("http_proxy");
        QCOMPARE(e.kind(), SoapError::Transport);
        QVERIFY2(e.message().contains("through the proxy " + proxy), qPrintable(e.message()));
        QVERIFY2(e.message().contains("refused"), qPrintable(e.message()));
    }

    void proxyWithoutHostFailsClearly()
    {
        SoapPeer peer;
        TextServices services(configFor(peer));
        // A proxy given as ":8080" has a port but no host.
        services.SetProxy(QStringLiteral(":8080"));
        const SoapError e = failureOf([&] { services.TranslateText(1, "en_fr", "x"); });
        QCOMPARE(e.kind(), SoapError::Transport);
        QVERIFY2(e.message().contains("The proxy \":8080\" has no host name"), qPrintable(e.message()));
        // The error is raised before anything is sent, so the peer receives no request.
        QVERIFY(peer.requests().isEmpty());
    }
};

// A core application without a GUI is enough; it provides the event loop that the network calls
// and timers run on.
QTEST_GUILESS_MAIN(TestTextServices)
#include "tst_textservices.moc"
