// Which engine takes a direction, the engines as the settings file names
// them, and servers added to and removed from the file.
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
        // A direction counts only as the exact "source>target" string. Nothing here joins two
        // directions through a pivot, so any chaining is PlanRoute's own work. at() needs i to be
        // a valid engine index.
        return directions.at(i).contains(s + u'>' + t);
    }
};

} // namespace

class TestEngineRouting : public QObject {
    Q_OBJECT
private slots:
    // Each row names the engines' directions in router order, one pivot per engine, and the
    // expected engine and language chain. An engine of -1 with an empty chain means no route.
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
        // Pivots go by engine index: engine 0 (the apertium list) may pivot through es, and engine
        // 1 (the libre list) through en.
        const QStringList pivots = {"es", "en"};
        QTest::newRow("first engine direct") << both << pivots << "fr" << "es" << 0 << QStringList{"fr", "es"};
        QTest::newRow("second engine direct") << both << pivots << "de" << "en" << 1 << QStringList{"de", "en"};
        // A direct direction of a later engine comes before a pivot of an earlier one.
        QTest::newRow("direct before pivot") << both << pivots << "fr" << "en" << 1 << QStringList{"fr", "en"};
        // pt>es and es>fr are both on engine 0, so that engine alone carries the route through its
        // pivot es.
        QTest::newRow("first engine's pivot") << both << pivots << "pt" << "fr" << 0 << QStringList{"pt", "es", "fr"};
        QTest::newRow("second engine's pivot") << both << pivots << "de" << "ja" << 1 << QStringList{"de", "en", "ja"};
        // Halves on two engines meet at English: the first engine's half
        // through its own pivot, the second's direct.
        QTest::newRow("halves on two engines") << both << pivots << "pt" << "de" << 0
                                               << QStringList{"pt", "es", "en", "de"};
        // The first half, ja>en, is direct on engine 1. The second half, en>es>it, runs on engine
        // 0 through its pivot es. The expected engine is 1, the engine of the first half, as in
        // the row above, where it is 0.
        QTest::newRow("second engine first") << both << pivots << "ja" << "it" << 1
                                             << QStringList{"ja", "en", "es", "it"};
        // Where English joins nothing, another shared language does.
        QTest::newRow("meet at Spanish") << QList<QStringList>{{"fr>es"}, {"es>it"}} << QStringList{"", ""} << "fr"
                                         << "it" << 0 << QStringList{"fr", "es", "it"};
        // No engine lists any direction from ko, so there is no route and no languages.
        QTest::newRow("none") << both << pivots << "ko" << "en" << -1 << QStringList{};
        // Both engines offer fr>en directly, and the earlier engine in the list is chosen.
        QTest::newRow("order decides") << QList<QStringList>{libre, {"fr>en"}} << QStringList{"en", "es"} << "fr" << "en"
                                       << 0 << QStringList{"fr", "en"};
        // With a blank pivot the lone engine may not chain de>en>ja, although both halves exist on
        // it. No second engine can supply a half either.
        QTest::newRow("no pivot") << QList<QStringList>{libre} << QStringList{""} << "de" << "ja" << -1 << QStringList{};
        // es is both the source and this engine's pivot, and no direction ends in pt, so the
        // planner finds nothing.
        QTest::newRow("pivot is an end") << QList<QStringList>{apertium} << QStringList{"es"} << "es" << "pt" << -1
                                         << QStringList{};
        // With no engines, the route must come back empty rather than fail.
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
        // The fake gets the row's engines and pivots; PlanRoute below is given the pivot list
        // directly and asks the fake, through the lambda, whether engine i offers s>t.
        const FakeEngines e{directions, pivots};
        // The lambda holds e by reference, which is safe because PlanRoute uses it only during
        // this call.
        const EngineRoute r = PlanRoute(source, target, pivots,
                                        [&](int i, const QString& s, const QString& t) { return e.offers(i, s, t); });
        QCOMPARE(r.engine, engine);
        QCOMPARE(r.languages, languages);
        // The legs join up to the whole route.
        QStringList joined;
        // Each leg must start where the previous one ended. The shared language is dropped when
        // joining, so {pt,es,en} then {en,de} gives {pt,es,en,de}.
        for (const RouteLeg& leg : r.legs) {
            QVERIFY(joined.isEmpty() || joined.last() == leg.languages.first());
            joined += joined.isEmpty() ? leg.languages : leg.languages.mid(1);
            // A leg of two languages must be a direct direction of its engine. A leg of three must
            // have both of its halves on that same engine.
            QVERIFY(leg.languages.size() == 2 ? e.offers(leg.engine, leg.languages[0], leg.languages[1])
                                              : e.offers(leg.engine, leg.languages[0], leg.languages[1])
                                                    && e.offers(leg.engine, leg.languages[1], leg.languages[2]));
        }
        // When there is no route there are no legs, so joined stays empty and matches the empty
        // expected list.
        QCOMPARE(joined, languages);
    }

    void settings_data()
    {
        QTest::addColumn<QByteArray>("ini");
        // kind is printed as its integer. From the rows below, 0 is apertium, 1 is apy and 2 is
        // libretranslate. timeoutMs is in milliseconds.
        QTest::addColumn<QString>("engines");  // "name:kind:url:key:pivot:timeoutMs" each, blank-separated
        QTest::addColumn<QString>("error");
        // With no file or no Order, the only engine is the local apertium one, with no URL, key or
        // pivot and a 30000 ms timeout.
        QTest::newRow("no file") << QByteArray() << "apertium:0::::30000" << "";
        QTest::newRow("no order") << QByteArray("[Other]\nx=1\n") << "apertium:0::::30000" << "";
        // The Order is kept as written. Type is matched without case (LibreTranslate gives 2), 5
        // seconds becomes 5000, and EN becomes en. apy has no Type, so its name gives kind 1.
        QTest::newRow("full") << QByteArray("[Engines]\nOrder = office, apy, apertium\n"
                                            "[office]\nType=LibreTranslate\nUrl=http://127.0.0.1:5000/\nApiKey=s3cret\n"
                                            "TimeoutSeconds=5\nPivot=EN\n"
                                            "[apy]\nUrl=https://apy.example:2737\n")
                              << "office:2:http://127.0.0.1:5000/:s3cret:en:5000 apy:1:https://apy.example:2737:::30000 "
                                 "apertium:0::::30000"
                              << "";
        // Names are split on commas and blanks are dropped, so " , " leaves no engine at all.
        QTest::newRow("empty order") << QByteArray("[Engines]\nOrder= , \n") << ""
                                     << "[Engines] Order names no engine; name at least one, such as apertium.";
        // Without a Type= line the engine's name is tried as its type, and deepl is not one of the
        // known types.
        QTest::newRow("unknown type") << QByteArray("[Engines]\nOrder=deepl\n") << ""
                                      << "engine \"deepl\": the type \"deepl\" is not one of apertium, apy, "
                                         "libretranslate (set Type= in its section [deepl]).";
        QTest::newRow("no url") << QByteArray("[Engines]\nOrder=apy\n") << ""
                                << "engine \"apy\": it needs the address of its server: Url=http://host:port";
        QTest::newRow("bad url") << QByteArray("[Engines]\nOrder=lt\n[lt]\nType=libretranslate\nUrl=ftp://x/\n") << ""
                                 << "engine \"lt\": the address \"ftp://x/\" is not an http or https address.";
        // 0 falls outside the accepted 1 to 600 seconds.
        QTest::newRow("bad timeout") << QByteArray("[Engines]\nOrder=apy\n[apy]\nUrl=http://h\nTimeoutSeconds=0\n") << ""
                                     << "engine \"apy\": TimeoutSeconds must be a number from 1 to 600, not \"0\".";
        QTest::newRow("bad pivot") << QByteArray("[Engines]\nOrder=apy\n[apy]\nUrl=http://h\nPivot=xx\n") << ""
                                   << "engine \"apy\": the pivot \"xx\" is not a language code such as en or es.";
        // Names are compared without case, and the message names the second spelling.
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
        // why must be empty exactly when the read succeeds.
        QCOMPARE(ok, error.isEmpty());
        if (!ok)
            return;
        QStringList got;
        // The three-string arg() fills %3, %4 and %5 in one step. apertium has an empty URL, so
        // its fields print as "::::".
        for (const EngineSettings& s : read)
            got << QStringLiteral("%1:%2:%3:%4:%5:%6")
                       .arg(s.name)
                       .arg(int(s.kind))
                       .arg(s.remote.url.toString(), s.remote.apiKey, s.remote.pivot)
                       .arg(s.remote.timeoutMs);
        QCOMPARE(got.join(u' '), engines);
    }

    // A server added gets a name of its own and the end of the order; one
    // removed leaves the order and its section; every other line stays.
    void addAndRemove_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("change");  // "+apy URL", "+lt URL KEY" or "-NAME"
        QTest::addColumn<QByteArray>("expected");
        // The file has no [Engines] yet, so the order starts with apertium and adds the new server
        // under its kind's name. A blank line goes before each new section, and the comment and
        // [Limits] stay unchanged.
        QTest::newRow("first server") << QByteArray("; mine\n[Limits]\nMaxConnections=9\n") << "+lt http://h:5000 k1"
                                      << QByteArray("; mine\n[Limits]\nMaxConnections=9\n\n[Engines]\n"
                                                    "Order=apertium, libretranslate\n\n[libretranslate]\n"
                                                    "Type=libretranslate\nUrl=http://h:5000\nApiKey=k1\n");
        // apy is taken by the order and apy2 by a section, so the first free name is apy3.
        QTest::newRow("name taken") << QByteArray("[Engines]\nOrder=apy\n[apy]\nUrl=http://a\n[apy2]\nx=1\n")
                                    << "+apy http://b:2737"
                                    << QByteArray("[Engines]\nOrder=apy, apy3\n[apy]\nUrl=http://a\n[apy2]\nx=1\n\n"
                                                  "[apy3]\nType=apy\nUrl=http://b:2737\n");
        // -LT removes lt without regard to case. Its section goes with its comment and the blank
        // line before it.
        QTest::newRow("remove") << QByteArray("[Engines]\nOrder=apertium, lt, apy\n\n[lt]\n; the office's\nUrl=http://h\n"
                                              "\n[apy]\nUrl=http://a\n")
                                << "-LT"
                                << QByteArray("[Engines]\nOrder=apertium, apy\n\n[apy]\nUrl=http://a\n");
        // Removing the only server leaves Order=apertium, and both sections named lt are removed.
        QTest::newRow("remove the last") << QByteArray("[Engines]\nOrder=lt\n[lt]\nUrl=http://h\n[lt]\nApiKey=k\n")
                                         << "-lt" << QByteArray("[Engines]\nOrder=apertium\n");
    }
    void addAndRemove()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, change);
        QFETCH(QByteArray, expected);
        verbolo::IniFile file;
        file.loadFromBytes(ini);
        const QStringList words = change.mid(1).split(u' ');
        if (change.startsWith(u'-'))
            RemoveEngineSettings(&file, words.at(0));
        else
            AddServerSettings(&file, words.at(0) == u"apy" ? EngineKind::Apy : EngineKind::LibreTranslate, words.at(1),
                              words.value(2));
        QCOMPARE(file.toBytes(), expected);
        QList<EngineSettings> read;
        QString why;
        // The edited file must also read back without error.
        QVERIFY2(ReadEngineSettings(file, &read, &why), qPrintable(why));
    }
};

// Runs the tests under QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestEngineRouting)
#include "tst_enginerouting.moc"
