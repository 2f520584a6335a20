// Engines on other servers: a LibreTranslate stand-in started here (its
// directions, translations through a pivot, every way an answer can fail,
// a slow server that holds up no other engine, a cancelled call) and
// Debian's apertium-apy started on a free loopback port.
#include "apyprocess.h"
#include "libretranslatepeer.h"
#include "service/engines/apertiumengine.h"
#include "service/engines/apyengine.h"
#include "service/engines/enginerouter.h"
#include "service/engines/libretranslateengine.h"
#include "service/http/serviceserver.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace verbolo::service;

namespace {

// The key the shared peer demands (set in initTestCase) and every LibreTranslate engine here
// sends; the failure checks make sure no message or log line contains it, and the "key echoed" row
// has the peer put it inside its own error.
const QString Key = QStringLiteral("s3cret-key-4711");

// Settings for a LibreTranslate engine named "lt" at URL. Timeout and answer cap default to 10 s
// and 10 MiB; failures() lowers them to 800 ms and 4096 bytes so the timeout and size rows fail
// quickly.
RemoteSettings Settings(const QString& url, int timeoutMs = 10000, qint64 maxBytes = 10 * 1024 * 1024)
{
    RemoteSettings s;
    s.name = QStringLiteral("lt");
    s.url = QUrl(url);
    s.apiKey = Key;
    s.timeoutMs = timeoutMs;
    s.maxAnswerBytes = maxBytes;
    return s;
}

// A router over ENGINE (and more), its directions listed.
template <typename... E>
EngineRouter Router(std::unique_ptr<E>... engines)
{
    // The fold expression moves any number of engines of mixed types into one list of base
    // pointers, keeping the order they were given in.
    std::vector<std::unique_ptr<TranslationEngine>> list;
    (list.push_back(std::move(engines)), ...);
    for (const auto& e : list) {
        // Only remote engines have directions to fetch before use; local engines fail the
        // dynamic_cast and are left as they are.
        if (auto* r = dynamic_cast<RemoteEngine*>(e.get())) {
            bool done = false;
            r->setLog({});
            // done is captured by reference, and qWaitFor spins the event loop until refresh's
            // callback sets it. A timeout only warns, so the test fails later on its own checks.
            r->refresh([&done] { done = true; });
            if (!QTest::qWaitFor([&] { return done; }, 20000))
                qWarning("the engine's directions did not come in time");
        }
    }
    // The router takes the engines in the order given; pivotsAcrossEngines relies on that order
    // when it compares labels with engines()[0] and engines()[1].
    return EngineRouter(std::move(list));
}

} // namespace

class TestRemoteEngines : public QObject {
    Q_OBJECT
    LibreTranslatePeer m_peer;

private slots:
    void initTestCase()
    {
        // Keeps a proxy set in the environment from catching requests to the loopback peer.
        qputenv("no_proxy", "127.0.0.1,localhost");
        // The peer is started once and shared by every test function. init() resets its failure
        // and delay before each one.
        QVERIFY(m_peer.start());
        m_peer.setApiKey(Key);
    }
    void init()
    {
        // Resets before each test function, so a failure row or the never-answering delay of one
        // test does not carry into the next.
        m_peer.setFailure(0, {});
        m_peer.setDelay(0);
    }

    // The languages list gives the directions; a direction it lacks goes
    // through English; the key and the format go with each request.
    void libreTranslateTranslates()
    {
        EngineRouter router = Router(std::make_unique<LibreTranslateEngine>(Settings(m_peer.url())));
        // The router holds only this engine, so the front entry is the LibreTranslate engine built
        // above.
        auto& engine = static_cast<RemoteEngine&>(*router.engines().front());
        QCOMPARE(engine.directionCount(), 12);
        QVERIFY(engine.offers(QStringLiteral("de"), QStringLiteral("en")));
        QVERIFY(!engine.offers(QStringLiteral("de"), QStringLiteral("ja")));
        // No engine translates French to English: there is neither a direct direction nor a route
        // through English.
        QVERIFY(!router.canTranslate(QStringLiteral("fr"), QStringLiteral("en")));

        // The peer marks each leg as [source>target] around its input. De to ja runs de>en and
        // then en>ja, so the second mark wraps the first: "[en>ja] [de>en] Hallo".
        TranslationResult r = TranslateAndWait(router, QStringLiteral("de"), QStringLiteral("ja"), QStringLiteral("Hallo"));
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.text, QStringLiteral("[en>ja] [de>en] Hallo"));
        // lastRequest is the request of the second leg; both the key and the plain-text format go
        // with it.
        QCOMPARE(m_peer.lastRequest().value("api_key").toString(), Key);
        QCOMPARE(m_peer.lastRequest().value("format").toString(), QStringLiteral("text"));

        // En to ko is offered directly: one leg and one mark, with the HTML format passed on as
        // "html".
        r = TranslateAndWait(router, QStringLiteral("en"), QStringLiteral("ko"), QStringLiteral("<p>Hi</p>"), TextFormat::Html);
        QCOMPARE(r.text, QStringLiteral("[en>ko] <p>Hi</p>"));
        QCOMPARE(m_peer.lastRequest().value("format").toString(), QStringLiteral("html"));
    }

    // Each failure names the engine, its address and the reason, and never the key.
    void failures_data()
    {
        // Status and body are what the peer answers with. A delay of -1 means the peer holds the
        // request without answering. Reason is the text expected right after the engine's prefix.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delay");
        QTest::addColumn<QString>("reason");
        QTest::newRow("rate limit") << 429 << QByteArray(R"({"error": "Slowdown: 10 per 1 minute"})") << 0
                                    << "answered with HTTP status 429 (too many requests): Slowdown: 10 per 1 minute.";
        QTest::newRow("server error") << 500 << QByteArray(R"({"error": "Cannot translate text"})") << 0
                                      << "answered with HTTP status 500 (internal server error): Cannot translate text.";
        // The peer sends the key back in its error; the expected message shows "[API key]" where
        // the key stood.
        QTest::newRow("key echoed") << 403 << QByteArray(R"({"error": "Invalid API key s3cret-key-4711"})") << 0
                                    << "answered with HTTP status 403 (forbidden; the API key may be wrong or missing): "
                                       "Invalid API key [API key].";
        QTest::newRow("error without JSON") << 502 << QByteArray("<html>Bad gateway</html>") << 0
                                            << "answered with HTTP status 502 (bad gateway).";
        QTest::newRow("not JSON") << 200 << QByteArray("Hello") << 0 << "sent an answer that is not JSON";
        QTest::newRow("wrong shape") << 200 << QByteArray(R"({"text": "x"})") << 0
                                     << "sent an answer without translatedText.";
        // The body is over 5000 bytes, past the 4096-byte cap that failures() passes to Settings.
        QTest::newRow("too large") << 200 << QByteArray(R"({"translatedText": ")") + QByteArray(5000, 'x') + "\"}" << 0
                                   << "sent an answer larger than 4096 bytes.";
        // With no answer at all, the 800 ms timeout set below ends the call; the message gives it
        // as 0.8 seconds.
        QTest::newRow("no answer") << 0 << QByteArray() << -1 << "did not answer within 0.8 seconds.";
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, delay);
        QFETCH(QString, reason);
        // An 800 ms timeout and a 4096-byte answer cap, both of which the rows above reach.
        EngineRouter router = Router(std::make_unique<LibreTranslateEngine>(Settings(m_peer.url(), 800, 4096)));
        m_peer.setFailure(status, body);
        m_peer.setDelay(delay);
        const TranslationResult r = TranslateAndWait(router, QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("Hi"));
        // Each message starts with the engine kind, its name and its address, followed by the
        // reason; startsWith allows more text after the reason.
        const QString prefix = QStringLiteral("The LibreTranslate server \"lt\" at %1 ").arg(m_peer.url());
        QVERIFY2(r.error.startsWith(prefix + reason), qPrintable(r.error));
        QVERIFY(!r.error.contains(Key));
    }

    // A server that goes away after listing its languages is "not reached";
    // one that cannot be listed offers nothing, and the log says why.
    void unreachable()
    {
        // A peer of this test's own, so destroying it does not touch the shared m_peer.
        auto peer = std::make_unique<LibreTranslatePeer>();
        QVERIFY(peer->start());
        const QString url = peer->url();
        EngineRouter router = Router(std::make_unique<LibreTranslateEngine>(Settings(url)));
        // The peer goes away after Router() has fetched its directions, so the engine still offers
        // en>de, but the connection is refused.
        peer.reset();
        TranslationResult r = TranslateAndWait(router, QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("Hi"));
        QCOMPARE(r.error, QStringLiteral("The LibreTranslate server \"lt\" at %1 could not be reached: it refused the "
                                         "connection.").arg(url));

        // A second engine refreshed against the dead address: it ends with no directions and
        // exactly one log line, which must not contain the key.
        LibreTranslateEngine down(Settings(url));
        QStringList log;
        down.setLog([&log](const QString& line) { log << line; });
        bool done = false;
        down.refresh([&done] { done = true; });
        QVERIFY(QTest::qWaitFor([&] { return done; }, 10000));
        QCOMPARE(down.directionCount(), 0);
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.front().contains(QStringLiteral("could not be reached")) && !log.front().contains(Key),
                 qPrintable(log.front()));
    }

    // While the LibreTranslate server sits on a text, the local engine
    // translates another; the waiting call is then called off.
    void slowServerHoldsUpNoOtherEngine()
    {
        // A 60-second timeout, so the slow call can end within the 5-second wait below only by
        // being cancelled, not by timing out.
        EngineRouter router = Router(std::make_unique<LibreTranslateEngine>(Settings(m_peer.url(), 60000)),
                                     std::make_unique<ApertiumEngine>());
        m_peer.setDelay(-1);
        // The count taken before lets the wait below confirm the request reached the peer before
        // the local translation starts.
        const int before = m_peer.translateCount();
        auto cancel = std::make_shared<CancelToken>();
        bool slowDone = false;
        TranslationResult slow;
        router.translate(QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("Hallo"), TextFormat::Plain, cancel,
                         [&](TranslationResult r) {
                             slow = r;
                             slowDone = true;
                         });
        QVERIFY(QTest::qWaitFor([&] { return m_peer.translateCount() > before; }, 10000));
        // Fr to es runs on the local engine and finishes while the de>en request still sits at the
        // peer.
        const TranslationResult fast = TranslateAndWait(router, QStringLiteral("fr"), QStringLiteral("es"),
                                                        QStringLiteral("Le chat."));
        QCOMPARE(fast.text, QStringLiteral("El gato."));
        QVERIFY(!slowDone);
        // Cancelling delivers the waiting callback with CancelledMessage() well within 5 s,
        // although the peer never answers.
        cancel->cancel();
        QVERIFY(QTest::qWaitFor([&] { return slowDone; }, 5000));
        QCOMPARE(slow.error, CancelledMessage());
    }

    // French to German: the local engine to English (through Spanish), the
    // LibreTranslate server from English; the service lists the direction
    // with both engines. Without the server the fault names the half that
    // is missing.
    void pivotsAcrossEngines()
    {
        EngineRouter router = Router(std::make_unique<ApertiumEngine>(),
                                     std::make_unique<LibreTranslateEngine>(Settings(m_peer.url())));
        // Fr to de is two legs: the local engine goes fr>es>en, and the LibreTranslate engine goes
        // en>de.
        const EngineRoute route = router.route(QStringLiteral("fr"), QStringLiteral("de"));
        QCOMPARE(route.languages, (QStringList{"fr", "es", "en", "de"}));
        QCOMPARE(route.legs.size(), 2);
        QCOMPARE(route.legs[1].languages, (QStringList{"en", "de"}));
        const QString english =
            TranslateAndWait(router, QStringLiteral("fr"), QStringLiteral("en"), QStringLiteral("Le chat noir.")).text;
        QCOMPARE(english, QStringLiteral("The black cat."));
        const TranslationResult german =
            TranslateAndWait(router, QStringLiteral("fr"), QStringLiteral("de"), QStringLiteral("Le chat noir."));
        QVERIFY2(german.ok(), qPrintable(german.error));
        // The German text is what the peer makes of the English result, and the last request's q
        // is that English text, so the second leg was fed the first leg's output.
        QCOMPARE(german.text, LibreTranslatePeer::Translation(english, QStringLiteral("en"), QStringLiteral("de")));
        QCOMPARE(m_peer.lastRequest().value(QStringLiteral("q")).toString(), english);

        // GET /pairs of the running service.
        ServiceServer server(router);
        server.setLog([](const QString&) {});
        QString error;
        QVERIFY2(server.listenOnLoopback(0, &error), qPrintable(error));
        QNetworkAccessManager network;
        QNetworkReply* reply =
            network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/pairs").arg(server.port()))));
        QVERIFY(QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("application/json"));
        // The answer to GET /pairs must carry no CORS header.
        QVERIFY(!reply->hasRawHeader("Access-Control-Allow-Origin"));
        const QJsonArray pairs = QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("pairs")).toArray();
        reply->deleteLater();
        QJsonObject frDe;
        QStringList directions;
        // Every listed direction is collected as "source>target", and the fr>de entry is kept to
        // check its route and engines.
        for (const QJsonValue& v : pairs) {
            const QJsonObject o = v.toObject();
            directions << o.value(QStringLiteral("source")).toString() + u'>' + o.value(QStringLiteral("target")).toString();
            if (directions.last() == QLatin1String("fr>de"))
                frDe = o;
        }
        QCOMPARE(frDe.value(QStringLiteral("languages")).toArray(), QJsonArray({"fr", "es", "en", "de"}));
        const QJsonArray engines = frDe.value(QStringLiteral("engines")).toArray();
        QCOMPARE(engines.size(), 2);
        // The engines are listed in leg order, which here matches the order the router was given.
        QCOMPARE(engines[0].toString(), router.engines()[0]->label());
        QCOMPARE(engines[1].toString(), router.engines()[1]->label());
        QVERIFY(directions.contains(QStringLiteral("ja>pt")));   // the server to English, the local engine on
        // Ru to fr appears in the list exactly when the router can translate it, and is absent
        // exactly when it cannot.
        QVERIFY(!directions.contains(QStringLiteral("ru>fr")) == !router.canTranslate("ru", "fr"));
        QVERIFY(!directions.contains(QStringLiteral("fr>fr")));
        server.finishWork();

        // The local engine alone: which half is missing.
        EngineRouter local = Router(std::make_unique<ApertiumEngine>());
        struct Case {
            const char* source;
            const char* target;
            const char* message;
        };
        // For each case, notAvailable() and an actual translation must give the same message.
        // Fr>de and de>fr name the half the local engine lacks; en>de and de>ja name no half.
        for (const Case& c : {
                 Case{"fr", "de", "Translation from French to German is not available: no engine translates "
                                  "English to German here"},
                 Case{"de", "fr", "Translation from German to French is not available: no engine translates "
                                  "German to English here"},
                 Case{"en", "de", "Translation from English to German is not available"},
                 Case{"de", "ja", "Translation from German to Japanese is not available"},
             }) {
            QCOMPARE(local.notAvailable(c.source, c.target), QString::fromLatin1(c.message));
            QCOMPARE(TranslateAndWait(local, c.source, c.target, QStringLiteral("x")).error,
                     QString::fromLatin1(c.message));
        }
    }

    // APy's list: ISO 639-3 codes, a plain pair before its variant, other
    // languages left out.
    void apyPairs()
    {
        // Spa>por_BR is listed before spa>por, but es>pt must map to the plain spa>por. Eng_US>spa
        // is kept because no plain eng pair is given. The cat pair is left out, and two-letter
        // codes pass through unchanged.
        const QJsonDocument list = QJsonDocument::fromJson(R"({"responseData": [
            {"sourceLanguage": "spa", "targetLanguage": "por_BR"}, {"sourceLanguage": "spa", "targetLanguage": "por"},
            {"sourceLanguage": "eng_US", "targetLanguage": "spa"}, {"sourceLanguage": "cat", "targetLanguage": "spa"},
            {"sourceLanguage": "en", "targetLanguage": "de"}], "responseStatus": 200})");
        RemotePairs pairs;
        QString error;
        QVERIFY(ApyEngine::ParsePairs(list, &pairs, &error));
        RemotePairs expected;
        expected.insert({"es", "pt"}, {"spa", "por"});
        expected.insert({"en", "es"}, {"eng_US", "spa"});
        expected.insert({"en", "de"}, {"en", "de"});
        QCOMPARE(pairs, expected);
    }

    // Debian's apertium-apy on a free loopback port: its directions, a
    // direct text, a text through Spanish and HTML.
    void apyServer()
    {
        // ApyProcess runs Debian's apertium-apy; start() fails with an error message when the
        // server cannot be started.
        ApyProcess apy;
        QString error;
        QVERIFY2(apy.start(&error), qPrintable(error));
        // Only a name and an address are set: no key, and no explicit timeout or size cap.
        RemoteSettings s;
        s.name = QStringLiteral("apy");
        s.url = QUrl(apy.url());
        EngineRouter router = Router(std::make_unique<ApyEngine>(s));
        QVERIFY(router.engines().front()->offers(QStringLiteral("it"), QStringLiteral("es")));
        // Fr to en is routed through Spanish on the APy engine's own directions.
        QCOMPARE(router.route(QStringLiteral("fr"), QStringLiteral("en")).languages, (QStringList{"fr", "es", "en"}));
        TranslationResult r = TranslateAndWait(router, QStringLiteral("en"), QStringLiteral("es"),
                                               QStringLiteral("The black cat eats an apple."));
        QCOMPARE(r.text, QStringLiteral("El gato negro come una manzana."));
        r = TranslateAndWait(router, QStringLiteral("fr"), QStringLiteral("en"), QStringLiteral("Le chat noir mange une pomme."));
        QCOMPARE(r.text, QStringLiteral("The black cat eats an apple."));
        r = TranslateAndWait(router, QStringLiteral("en"), QStringLiteral("es"),
                             QStringLiteral("<p>The <b>black</b> cat.</p>"), TextFormat::Html);
        QVERIFY2(r.text.contains(QStringLiteral("<b>")) && r.text.contains(QStringLiteral("gato")), qPrintable(r.text));
        // Unknown words come back unmarked.
        r = TranslateAndWait(router, QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("The xyzzyq cat."));
        QCOMPARE(r.text, QStringLiteral("El xyzzyq gato."));
    }
};

// Runs the slots under a QCoreApplication, which supplies the event loop that the network and
// engine callbacks need.
QTEST_GUILESS_MAIN(TestRemoteEngines)
#include "tst_remoteengines.moc"
