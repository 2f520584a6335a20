// The Apertium engine with the pairs installed on this machine: direct and
// pivoted directions, HTML, a killed chain process, concurrent texts.
#include "service/apertiumengine.h"

#include <QtTest>

#include <future>
#include <signal.h>

using namespace verbolo::service;

class TestApertiumEngine : public QObject {
    Q_OBJECT
    ApertiumEngine m_engine;  // one engine, so that each chain starts once

private slots:
    void initTestCase()
    {
        if (m_engine.route(QStringLiteral("fr"), QStringLiteral("es")).isEmpty())
            QFAIL("Apertium's fr-es pair is not installed (scripts/packages.txt lists it)");
    }

    void routes_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("modes");
        QTest::newRow("direct") << "fr" << "es" << QStringList{"fr-es"};
        QTest::newRow("three-letter pair") << "en" << "es" << QStringList{"eng-spa"};
        QTest::newRow("through Spanish") << "fr" << "en" << QStringList{"fr-es", "spa-eng"};
        QTest::newRow("pt to it") << "pt" << "it" << QStringList{"pt-es", "spa-ita"};
        QTest::newRow("German") << "de" << "en" << QStringList{};
        QTest::newRow("Japanese") << "en" << "ja" << QStringList{};
    }
    void routes()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QStringList, modes);
        QCOMPARE(m_engine.route(source, target), modes);
        QCOMPARE(m_engine.canTranslate(source, target), !modes.isEmpty());
    }

    void translates_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fr_en") << "fr" << "en" << "Le chat noir mange une pomme." << "The black cat eats an apple.";
        QTest::newRow("en_es") << "en" << "es" << "The black cat eats an apple." << "El gato negro come una manzana.";
        QTest::newRow("es_it") << "es" << "it" << "El gato negro come una manzana." << "Il gatto nero mangia una mela.";
        QTest::newRow("pt_en") << "pt" << "en" << "O gato preto come uma maçã." << "The black cat eats an apple.";
        // Unknown words are left as they are, unmarked; blanks and lines stay.
        QTest::newRow("unknown word") << "fr" << "es" << "Le xyzzyq chat." << "El xyzzyq gato.";
        QTest::newRow("lines") << "fr" << "es" << "Le chat.\n\nLe chien.\n" << "El gato.\n\nEl perro.\n";
        QTest::newRow("accents and scripts") << "es" << "fr" << "Café y ñandú: 日本語 Ελληνικά"
                                             << "Café et ñandú: 日本語 Ελληνικά";
        QTest::newRow("same language") << "de" << "de" << "Guten Tag" << "Guten Tag";
        QTest::newRow("blank text") << "fr" << "en" << "  \n" << "  \n";
    }
    void translates()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(m_engine.translate(source, target, text, TextFormat::Plain), expected);
    }

    void notAvailable()
    {
        try {
            m_engine.translate(QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("Hallo"), TextFormat::Plain);
            QFAIL("German to English translated");
        } catch (const EngineError& e) {
            QCOMPARE(e.message(), QStringLiteral("Translation from German to English is not available"));
        }
    }

    void html()
    {
        const QString out = m_engine.translate(
            QStringLiteral("fr"), QStringLiteral("es"),
            QStringLiteral("<html><head><title>Le chat</title></head><body><p>Le <b>chat</b> noir "
                           "<a href=\"le.html?a=1&amp;b=2\">mange</a>.</p><script>var le = \"le\";</script></body></html>"),
            TextFormat::Html);
        QVERIFY2(out.contains(QStringLiteral("<title>El gato</title>")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("<a href=\"le.html?a=1&amp;b=2\">come</a>")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("var le = \"le\";")), qPrintable(out));
    }

    // A stage killed between two texts: the chain starts again and the next
    // text is translated.
    void killedStageRestarts()
    {
        ApertiumChain& chain = m_engine.chain(QStringLiteral("fr-es"));
        QCOMPARE(m_engine.translate(QStringLiteral("fr"), QStringLiteral("es"), QStringLiteral("Le chat."), TextFormat::Plain),
                 QStringLiteral("El gato."));
        const int starts = chain.startCount();
        const auto pids = chain.processIds();
        QVERIFY(pids.size() > 3);
        ::kill(pids[pids.size() / 2], SIGKILL);
        QCOMPARE(m_engine.translate(QStringLiteral("fr"), QStringLiteral("es"), QStringLiteral("Le chien."), TextFormat::Plain),
                 QStringLiteral("El perro."));
        QCOMPARE(chain.startCount(), starts + 1);
        // The first stage too, which only shows when the next text goes in.
        ::kill(chain.processIds().front(), SIGKILL);
        QCOMPARE(m_engine.translate(QStringLiteral("fr"), QStringLiteral("es"), QStringLiteral("Le chat."), TextFormat::Plain),
                 QStringLiteral("El gato."));
    }

    // Twenty texts at once through the same chains: each comes back to its sender.
    void concurrentTextsStayApart()
    {
        const QStringList nouns = {"chat", "chien", "pomme", "maison", "livre"};
        const QStringList expected = {"gato", "perro", "manzana", "casa", "libro"};
        std::vector<std::future<QString>> futures;
        for (int i = 0; i < 20; ++i) {
            const QString text = QStringLiteral("Le %1 numéro %2.").arg(nouns[i % 5]).arg(i);
            futures.push_back(std::async(std::launch::async, [this, text] {
                return m_engine.translate(QStringLiteral("fr"), QStringLiteral("es"), text, TextFormat::Plain);
            }));
        }
        for (int i = 0; i < 20; ++i) {
            const QString out = futures[i].get();
            QVERIFY2(out.contains(expected[i % 5]) && out.contains(QString::number(i)), qPrintable(out));
        }
    }

    // An idle chain stops after its idle time and starts again with the next text.
    void idleChainStops()
    {
        ApertiumChain chain(QStringLiteral("echo"), {{QStringLiteral("cat"), {}}}, std::chrono::seconds(10),
                            std::chrono::milliseconds(300));
        QCOMPARE(chain.run("one"), QByteArray("one"));
        QCOMPARE(chain.processIds().size(), size_t(1));
        QVERIFY(QTest::qWaitFor([&] { return chain.processIds().empty(); }, 5000));
        QCOMPARE(chain.run("two"), QByteArray("two"));
        QCOMPARE(chain.startCount(), 2);
    }

    void missingProgramIsAnError()
    {
        ApertiumChain chain(QStringLiteral("broken"), {{QStringLiteral("verbolo-no-such-program"), {}}});
        try {
            chain.run("text");
            QFAIL("a chain without its program translated");
        } catch (const EngineError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("cannot start")), qPrintable(e.message()));
        }
    }

    // A chain that swallows its input and never answers fails the text after the
    // stall time instead of hanging the caller.
    void stalledChainFails()
    {
        ApertiumChain chain(QStringLiteral("silent"), {{QStringLiteral("sleep"), {QStringLiteral("30")}}},
                            std::chrono::milliseconds(700));
        QElapsedTimer t;
        t.start();
        QVERIFY_THROWS_EXCEPTION(EngineError, chain.run("text"));
        QVERIFY(t.elapsed() < 10000);
    }
};

QTEST_GUILESS_MAIN(TestApertiumEngine)
#include "tst_apertiumengine.moc"
