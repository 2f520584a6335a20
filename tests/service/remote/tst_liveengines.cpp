// The engines follow the settings file while the service runs: VerboloService
// started with the local engine alone gains French to German through the
// LibreTranslate stand-in once the file names it, keeps its engines when the
// file turns bad, and loses the server when the file drops it; a call that
// is running when the engines change finishes on the engine it started on.
#include "../server/servicefixture.h"
#include "libretranslatepeer.h"
#include "core/inifile.h"
#include "service/engines/liveengines.h"
#include "service/engines/remoteengine.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace verbolo::service;

namespace {

const QByteArray BabelAction = "\"urn:xmethodsBabelFish#BabelFish\"";

QByteArray BabelFish(const QByteArray& mode, const QByteArray& text)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
           "<m:BabelFish xmlns:m=\"urn:xmethodsBabelFish\"><translationmode>" + mode
           + "</translationmode><sourcedata>" + text + "</sourcedata></m:BabelFish></soap:Body></soap:Envelope>";
}

// Writes the file whole under its name, as an editor or Verbolo does.
void Write(const QString& path, const QByteArray& text)
{
    verbolo::IniFile ini;
    ini.loadFromBytes(text);
    QString error;
    QVERIFY2(ini.save(path, &error), qPrintable(error));
}

QByteArray WithServer(const QString& url)
{
    return "; the engines, first choice first\n[Engines]\nOrder=apertium, office\n"
           "[office]\nType=libretranslate\nUrl=" + url.toUtf8() + "\nApiKey=k-123\n"
           "[Sites]\nAllowedHosts=127.0.0.1\n";
}

} // namespace

class TestLiveEngines : public QObject {
    Q_OBJECT
    LibreTranslatePeer m_peer;
    QNetworkAccessManager m_nam;

    QStringList directions(const ServiceProcess& service)
    {
        const HttpResult r = HttpGet(m_nam, service.base() + QStringLiteral("/pairs"));
        QStringList list;
        for (const QJsonValue& v : QJsonDocument::fromJson(r.body).object().value(QStringLiteral("pairs")).toArray())
            list << v[QStringLiteral("source")].toString() + u'>' + v[QStringLiteral("target")].toString();
        return list;
    }

private slots:
    void initTestCase()
    {
        qputenv("no_proxy", "127.0.0.1,localhost");
        QVERIFY(m_peer.start());
        m_peer.setApiKey(QStringLiteral("k-123"));
    }

    void serviceFollowsItsFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("VerboloService.ini"));
        Write(path, "[Engines]\nOrder=apertium\n[Sites]\nAllowedHosts=127.0.0.1\n");
        ServiceProcess service;
        QString error;
        QVERIFY2(service.start(&error, {QStringLiteral("--config"), path}), qPrintable(error));
        const QString babelFish = service.base() + QStringLiteral("/soap/babelfish");
        QVERIFY(directions(service).contains(QStringLiteral("fr>en")));
        QVERIFY(!directions(service).contains(QStringLiteral("fr>de")));
        HttpResult r = HttpPost(m_nam, babelFish, BabelFish("fr_de", "Le chat noir."), BabelAction);
        QCOMPARE(r.status, 500);
        QVERIFY2(ElementText(r.body, QStringLiteral("faultstring")).contains(QStringLiteral("English to German")),
                 r.body.constData());

        // The server named in the file: French to German through English.
        Write(path, WithServer(m_peer.url()));
        QTRY_VERIFY_WITH_TIMEOUT(directions(service).contains(QStringLiteral("fr>de")), 20000);
        r = HttpPost(m_nam, babelFish, BabelFish("fr_de", "Le chat noir."), BabelAction);
        QVERIFY2(r.status == 200, r.body.constData());
        QCOMPARE(ElementText(r.body, QStringLiteral("return")), QStringLiteral("[en>de] The black cat."));
        QCOMPARE(m_peer.lastRequest().value(QStringLiteral("api_key")).toString(), QStringLiteral("k-123"));
        QVERIFY2(service.log().contains(QStringLiteral("the engines in service now: apertium, office.")),
                 qPrintable(service.log()));

        // A file whose engines cannot be read changes nothing, and the log says why.
        Write(path, "[Engines]\nOrder=apertium, office\n[office]\nType=libretranslate\nUrl=ftp://nowhere\n");
        QTRY_VERIFY_WITH_TIMEOUT(service.log().contains(QStringLiteral("The engines in service stay as they are.")),
                                 20000);
        QVERIFY(service.log().contains(QStringLiteral("the address \"ftp://nowhere\" is not an http or https address")));
        r = HttpPost(m_nam, babelFish, BabelFish("fr_de", "Le chat."), BabelAction);
        QCOMPARE(ElementText(r.body, QStringLiteral("return")), QStringLiteral("[en>de] The cat."));

        // The file without the server: German is gone again, French to English stays.
        Write(path, "[Engines]\nOrder=apertium\n");
        QTRY_VERIFY_WITH_TIMEOUT(!directions(service).contains(QStringLiteral("fr>de")), 20000);
        r = HttpPost(m_nam, babelFish, BabelFish("fr_en", "Le chat."), BabelAction);
        QCOMPARE(ElementText(r.body, QStringLiteral("return")), QStringLiteral("The cat."));
        QCOMPARE(service.stop(), 0);
    }

    // A slow call to the server finishes on it after the file has dropped
    // it; the server's engine leaves once that call is done.
    void runningCallFinishesOnItsEngine()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("VerboloService.ini"));
        const QByteArray withServer = "[Engines]\nOrder=lt\n[lt]\nType=libretranslate\nApiKey=k-123\nUrl="
                                      + m_peer.url().toUtf8() + "\n";
        Write(path, withServer);
        verbolo::IniFile ini;
        ini.loadFromBytes(withServer);
        QList<EngineSettings> settings;
        QString error;
        QVERIFY2(ReadEngineSettings(ini, &settings, &error), qPrintable(error));
        LiveTranslator translator(std::make_shared<EngineRouter>(CreateSharedEngines(settings)));
        std::weak_ptr<TranslationEngine> server = translator.router()->engines().front();
        auto* remote = dynamic_cast<RemoteEngine*>(server.lock().get());
        remote->setLog({});
        bool listed = false;
        remote->refresh([&listed] { listed = true; });
        QVERIFY(QTest::qWaitFor([&] { return listed; }, 10000));
        EngineConfigWatcher watcher(path, translator, settings);
        QStringList log;
        watcher.setLog([&log](const QString& line) { log << line; });
        watcher.setSettleMs(50);
        QSignalSpy taken(&watcher, &EngineConfigWatcher::taken);

        m_peer.setDelay(1500);
        const int before = m_peer.translateCount();
        std::optional<TranslationResult> slow;
        translator.translate(QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("Hallo"), TextFormat::Plain,
                             nullptr, [&slow](TranslationResult r) { slow = r; });
        QVERIFY(QTest::qWaitFor([&] { return m_peer.translateCount() > before; }, 10000));
        Write(path, "[Engines]\nOrder=apertium\n");
        QVERIFY(taken.wait(10000));
        QVERIFY(!slow);
        QVERIFY(!translator.canTranslate(QStringLiteral("de"), QStringLiteral("en")));
        QVERIFY(!server.expired());
        QVERIFY(QTest::qWaitFor([&] { return slow.has_value(); }, 10000));
        m_peer.setDelay(0);
        QVERIFY2(slow->ok(), qPrintable(slow->error));
        QCOMPARE(slow->text, QStringLiteral("[de>en] Hallo"));
        QTRY_VERIFY(server.expired());
        QCOMPARE(log.size(), 1);
    }

    // A file that stays bad is said once, however often it is read again;
    // the engines in service stay.
    void aFaultIsSaidOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("VerboloService.ini"));
        Write(path, "[Engines]\nOrder=apertium\n");
        const QList<EngineSettings> settings{EngineSettings{QStringLiteral("apertium"), EngineKind::Apertium, {}, {}}};
        LiveTranslator translator(std::make_shared<EngineRouter>(CreateSharedEngines(settings)));
        const std::shared_ptr<EngineRouter> before = translator.router();
        EngineConfigWatcher watcher(path, translator, settings);
        QStringList log;
        watcher.setLog([&log](const QString& line) { log << line; });
        QSignalSpy refused(&watcher, &EngineConfigWatcher::refused);
        Write(path, "[Engines]\nOrder=apertium, deepl\n");
        watcher.reload();
        watcher.reload();
        QTest::qWait(500);   // and the change of the file itself
        QCOMPARE(refused.size(), 1);
        QCOMPARE(log, QStringList{QStringLiteral("%1: engine \"deepl\": the type \"deepl\" is not one of apertium, "
                                                 "apy, libretranslate (set Type= in its section [deepl]). The engines "
                                                 "in service stay as they are.").arg(path)});
        QCOMPARE(translator.router(), before);
        QVERIFY(translator.canTranslate(QStringLiteral("fr"), QStringLiteral("en")));
    }
};

QTEST_GUILESS_MAIN(TestLiveEngines)
#include "tst_liveengines.moc"
