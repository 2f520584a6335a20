// Which engine takes a direction, and the engines as the settings file
// names them.
#include "core/inifile.h"
#include "service/engines/engineconfig.h"
#include "service/engines/enginerouter.h"

#include <QtTest>

using namespace verbolo::service;

namespace {

// Engines that each take the directions listed as "fr>es".
struct FakeEngines {
    QList<QStringList> directions;  // per engine: "fr>es", ...
    QStringList pivots;
    bool offers(int i, const QString& s, const QString& t) const
    {
        return directions.at(i).contains(s + u'>' + t);
    }
};

} // namespace

class TestEngineRouting : public QObject {
    Q_OBJECT
private slots:
    void routes_data()
    {
        QTest::addColumn<QList<QStringList>>("directions");
        QTest::addColumn<QStringList>("pivots");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("engine");
        QTest::addColumn<QStringList>("languages");
        const QStringList apertium = {"fr>es", "es>fr", "es>en", "en>es", "es>it", "pt>es"};
        const QStringList libre = {"en>de", "de>en", "en>ja", "ja>en", "en>fr", "fr>en"};
        const QList<QStringList> both = {apertium, libre};
        const QStringList pivots = {"es", "en"};
        QTest::newRow("first engine direct") << both << pivots << "fr" << "es" << 0 << QStringList{"fr", "es"};
        QTest::newRow("second engine direct") << both << pivots << "de" << "en" << 1 << QStringList{"de", "en"};
        // A direct direction of a later engine comes before a pivot of an earlier one.
        QTest::newRow("direct before pivot") << both << pivots << "fr" << "en" << 1 << QStringList{"fr", "en"};
        QTest::newRow("first engine's pivot") << both << pivots << "pt" << "fr" << 0 << QStringList{"pt", "es", "fr"};
        QTest::newRow("second engine's pivot") << both << pivots << "de" << "ja" << 1 << QStringList{"de", "en", "ja"};
        // Halves on two engines meet at English: the first engine's half
        // through its own pivot, the second's direct.
        QTest::newRow("halves on two engines") << both << pivots << "pt" << "de" << 0
                                               << QStringList{"pt", "es", "en", "de"};
        QTest::newRow("second engine first") << both << pivots << "ja" << "it" << 1
                                             << QStringList{"ja", "en", "es", "it"};
        // Where English joins nothing, another shared language does.
        QTest::newRow("meet at Spanish") << QList<QStringList>{{"fr>es"}, {"es>it"}} << QStringList{"", ""} << "fr"
                                         << "it" << 0 << QStringList{"fr", "es", "it"};
        QTest::newRow("none") << both << pivots << "ko" << "en" << -1 << QStringList{};
        QTest::newRow("order decides") << QList<QStringList>{libre, {"fr>en"}} << QStringList{"en", "es"} << "fr" << "en"
                                       << 0 << QStringList{"fr", "en"};
        QTest::newRow("no pivot") << QList<QStringList>{libre} << QStringList{""} << "de" << "ja" << -1 << QStringList{};
        QTest::newRow("pivot is an end") << QList<QStringList>{apertium} << QStringList{"es"} << "es" << "pt" << -1
                                         << QStringList{};
        QTest::newRow("no engines") << QList<QStringList>{} << QStringList{} << "fr" << "es" << -1 << QStringList{};
    }
    void routes()
    {
        QFETCH(QList<QStringList>, directions);
        QFETCH(QStringList, pivots);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(int, engine);
        QFETCH(QStringList, languages);
        const FakeEngines e{directions, pivots};
        const EngineRoute r = PlanRoute(source, target, pivots,
                                        [&](int i, const QString& s, const QString& t) { return e.offers(i, s, t); });
        QCOMPARE(r.engine, engine);
        QCOMPARE(r.languages, languages);
        // The legs join up to the whole route.
        QStringList joined;
        for (const RouteLeg& leg : r.legs) {
            QVERIFY(joined.isEmpty() || joined.last() == leg.languages.first());
            joined += joined.isEmpty() ? leg.languages : leg.languages.mid(1);
            QVERIFY(leg.languages.size() == 2 ? e.offers(leg.engine, leg.languages[0], leg.languages[1])
                                              : e.offers(leg.engine, leg.languages[0], leg.languages[1])
                                                    && e.offers(leg.engine, leg.languages[1], leg.languages[2]));
        }
        QCOMPARE(joined, languages);
    }

    void settings_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("engines");  // "name:kind:url:key:pivot:timeoutMs" each, blank-separated
        QTest::addColumn<QString>("error");
        QTest::newRow("no file") << QByteArray() << "apertium:0::::30000" << "";
        QTest::newRow("no order") << QByteArray("[Other]\nx=1\n") << "apertium:0::::30000" << "";
        QTest::newRow("full") << QByteArray("[Engines]\nOrder = office, apy, apertium\n"
                                            "[office]\nType=LibreTranslate\nUrl=http://127.0.0.1:5000/\nApiKey=s3cret\n"
                                            "TimeoutSeconds=5\nPivot=EN\n"
                                            "[apy]\nUrl=https://apy.example:2737\n")
                              << "office:2:http://127.0.0.1:5000/:s3cret:en:5000 apy:1:https://apy.example:2737:::30000 "
                                 "apertium:0::::30000"
                              << "";
        QTest::newRow("empty order") << QByteArray("[Engines]\nOrder= , \n") << ""
                                     << "[Engines] Order names no engine; name at least one, such as apertium.";
        QTest::newRow("unknown type") << QByteArray("[Engines]\nOrder=deepl\n") << ""
                                      << "engine \"deepl\": the type \"deepl\" is not one of apertium, apy, "
                                         "libretranslate (set Type= in its section [deepl]).";
        QTest::newRow("no url") << QByteArray("[Engines]\nOrder=apy\n") << ""
                                << "engine \"apy\": it needs the address of its server: Url=http://host:port";
        QTest::newRow("bad url") << QByteArray("[Engines]\nOrder=lt\n[lt]\nType=libretranslate\nUrl=ftp://x/\n") << ""
                                 << "engine \"lt\": the address \"ftp://x/\" is not an http or https address.";
        QTest::newRow("bad timeout") << QByteArray("[Engines]\nOrder=apy\n[apy]\nUrl=http://h\nTimeoutSeconds=0\n") << ""
                                     << "engine \"apy\": TimeoutSeconds must be a number from 1 to 600, not \"0\".";
        QTest::newRow("bad pivot") << QByteArray("[Engines]\nOrder=apy\n[apy]\nUrl=http://h\nPivot=xx\n") << ""
                                   << "engine \"apy\": the pivot \"xx\" is not a language code such as en or es.";
        QTest::newRow("twice") << QByteArray("[Engines]\nOrder=apertium, Apertium\n") << ""
                               << "engine \"Apertium\": it is named twice in [Engines] Order.";
    }
    void settings()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, engines);
        QFETCH(QString, error);
        verbolo::IniFile file;
        file.loadFromBytes(ini);
        QList<EngineSettings> read;
        QString why;
        const bool ok = ReadEngineSettings(file, &read, &why);
        QCOMPARE(why, error);
        QCOMPARE(ok, error.isEmpty());
        if (!ok)
            return;
        QStringList got;
        for (const EngineSettings& s : read)
            got << QStringLiteral("%1:%2:%3:%4:%5:%6")
                       .arg(s.name)
                       .arg(int(s.kind))
                       .arg(s.remote.url.toString(), s.remote.apiKey, s.remote.pivot)
                       .arg(s.remote.timeoutMs);
        QCOMPARE(got.join(u' '), engines);
    }
};

QTEST_GUILESS_MAIN(TestEngineRouting)
#include "tst_enginerouting.moc"
