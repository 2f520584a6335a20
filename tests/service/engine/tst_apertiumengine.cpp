// The Apertium engine with the pairs installed on this machine: direct and
// pivoted directions, every direction it advertises, modes that cannot run,
// HTML, a killed chain process, concurrent texts, the pool of chains, long
// texts in pieces and cancelled calls.
#include "core/languages.h"
#include "service/engines/apertiumengine.h"
#include "service/engines/enginerouter.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <future>
#include <signal.h>

using namespace verbolo::service;

namespace {

std::vector<std::unique_ptr<TranslationEngine>> LocalEngine(int chainsPerMode)
{
    std::vector<std::unique_ptr<TranslationEngine>> engines;
    engines.push_back(std::make_unique<ApertiumEngine>(DefaultModesDirectory(), chainsPerMode));
    return engines;
}

QString LongFrenchText(qsizetype length)
{
    const QString paragraph = QStringLiteral(
        "La ville se réveille lentement sous un ciel gris. Les marchands installent leurs étals sur la place, "
        "pendant que les enfants courent vers l'école avec leurs cartables.\n");
    QString text;
    while (text.size() < length)
        text += paragraph;
    return text;
}

} // namespace

class TestApertiumEngine : public QObject {
    Q_OBJECT
    // One engine with two chains a mode, so that each chain starts once.
    EngineRouter m_router{LocalEngine(2)};
    ApertiumEngine& m_engine = static_cast<ApertiumEngine&>(*m_router.engines().front());

    QString translate(const QString& source, const QString& target, const QString& text,
                      TextFormat format = TextFormat::Plain)
    {
        const TranslationResult r = TranslateAndWait(m_router, source, target, text, format);
        if (!r.ok())
            throw EngineError(r.error);
        return r.text;
    }

private slots:
    void initTestCase()
    {
        if (!m_engine.offers(QStringLiteral("fr"), QStringLiteral("es")))
            QFAIL("Apertium's fr-es pair is not installed (scripts/packages.txt lists it)");
    }

    // Every mode the packages install can run: none is left out.
    void installedModesAllRun()
    {
        QVERIFY2(m_engine.leftOut().isEmpty(), qPrintable(m_engine.leftOut().join(u'\n')));
        QVERIFY(m_engine.modes().contains(QStringLiteral("ita-spa")));
    }

    // One sentence in every direction the service advertises.
    void everyAdvertisedDirectionTranslates()
    {
        const QMap<QString, QString> sentences = {
            {"en", "The black cat eats an apple in the house."},
            {"fr", "Le chat noir mange une pomme dans la maison."},
            {"es", "El gato negro come una manzana en la casa."},
            {"it", "Il gatto nero mangia una mela nella casa."},
            {"pt", "O gato preto come uma maçã na casa."},
        };
        const QStringList codes = {"en", "fr", "de", "es", "it", "pt", "ru", "zh", "ko", "ja"};
        int directions = 0;
        for (const QString& s : codes) {
            for (const QString& t : codes) {
                if (s == t || !m_router.canTranslate(s, t))
                    continue;
                ++directions;
                QVERIFY2(sentences.contains(s), qPrintable(s + u'_' + t + QStringLiteral(" advertised")));
                const TranslationResult r = TranslateAndWait(m_router, s, t, sentences[s]);
                QVERIFY2(r.ok(), qPrintable(s + u'_' + t + QStringLiteral(": ") + r.error));
                QVERIFY2(!r.text.trimmed().isEmpty() && r.text != sentences[s],
                         qPrintable(s + u'_' + t + QStringLiteral(": ") + r.text));
            }
        }
        QCOMPARE(directions, 20);  // the five languages Apertium has here, each way
    }

    // A mode whose program or data is missing is left out with the reason;
    // the others of the same folder stay.
    void modeThatCannotRunIsLeftOut()
    {
        QTemporaryDir dir;
        QVERIFY(QFile::copy(DefaultModesDirectory() + QStringLiteral("/fr-es.mode"), dir.filePath("fr-es.mode")));
        auto write = [&](const QString& name, const QByteArray& text) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        write("ita-spa.mode", "lt-proc '/usr/share/apertium/apertium-fr-es/fr-es.automorf.bin' | verbolo-no-such-stage -z\n");
        write("spa-ita.mode", "lt-proc '/nonexistent/spa-ita.automorf.bin'\n");
        const ApertiumEngine engine(dir.path());
        QCOMPARE(engine.modes(), QStringList{"fr-es"});
        QCOMPARE(engine.leftOut(), (QStringList{"ita-spa: verbolo-no-such-stage is not installed",
                                                "spa-ita: its data file /nonexistent/spa-ita.automorf.bin is missing"}));
        QVERIFY(!engine.offers(QStringLiteral("it"), QStringLiteral("es")));
        QVERIFY(engine.offers(QStringLiteral("fr"), QStringLiteral("es")));
    }

    void routes_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("languages");
        QTest::newRow("direct") << "fr" << "es" << QStringList{"fr", "es"};
        QTest::newRow("through Spanish") << "fr" << "en" << QStringList{"fr", "es", "en"};
        QTest::newRow("pt to it") << "pt" << "it" << QStringList{"pt", "es", "it"};
        QTest::newRow("German") << "de" << "en" << QStringList{};
        QTest::newRow("Japanese") << "en" << "ja" << QStringList{};
    }
    void routes()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QStringList, languages);
        QCOMPARE(m_router.route(source, target).languages, languages);
        QCOMPARE(m_router.canTranslate(source, target), !languages.isEmpty());
    }

    void modeNames()
    {
        QCOMPARE(m_engine.directMode(QStringLiteral("en"), QStringLiteral("es")), QStringLiteral("eng-spa"));
        QCOMPARE(m_engine.directMode(QStringLiteral("es"), QStringLiteral("pt")), QStringLiteral("es-pt"));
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
        // A byte order mark at the start comes back with the text.
        QTest::newRow("leading U+FEFF") << "fr" << "es" << QChar(0xFEFF) + QStringLiteral("Le chat.")
                                        << QChar(0xFEFF) + QStringLiteral("El gato.");
        QTest::newRow("leading U+FEFF, pivot") << "fr" << "en" << QChar(0xFEFF) + QStringLiteral("Bonjour.")
                                               << QChar(0xFEFF) + QStringLiteral("Greeting.");
    }
    void translates()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(translate(source, target, text), expected);
    }

    void notAvailable()
    {
        const TranslationResult r = TranslateAndWait(m_router, QStringLiteral("de"), QStringLiteral("en"),
                                                     QStringLiteral("Hallo"));
        QCOMPARE(r.error, QStringLiteral("Translation from German to English is not available"));
    }

    void html()
    {
        const QString out = translate(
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
        QCOMPARE(translate(QStringLiteral("fr"), QStringLiteral("es"), QStringLiteral("Le chat.")),
                 QStringLiteral("El gato."));
        const int starts = chain.startCount();
        const auto pids = chain.processIds();
        QVERIFY(pids.size() > 3);
        ::kill(pids[pids.size() / 2], SIGKILL);
        QCOMPARE(translate(QStringLiteral("fr"), QStringLiteral("es"), QStringLiteral("Le chien.")),
                 QStringLiteral("El perro."));
        QCOMPARE(chain.startCount(), starts + 1);
        // The first stage too, which only shows when the next text goes in.
        ::kill(chain.processIds().front(), SIGKILL);
        QCOMPARE(translate(QStringLiteral("fr"), QStringLiteral("es"), QStringLiteral("Le chat.")),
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
                return m_engine.translateNow({QStringLiteral("fr"), QStringLiteral("es")}, text, TextFormat::Plain);
            }));
        }
        for (int i = 0; i < 20; ++i) {
            const QString out = futures[i].get();
            QVERIFY2(out.contains(expected[i % 5]) && out.contains(QString::number(i)), qPrintable(out));
        }
        // Busy, the pair got a second chain, and no more than the pool allows.
        QCOMPARE(m_engine.chainCount(QStringLiteral("fr-es")), 2);
    }

    // A long text goes in pieces: the same translation as piece by piece,
    // and a short text sent meanwhile on the same single chain comes back
    // before the long one is done.
    void shortTextPassesLongOne()
    {
        ApertiumEngine engine(DefaultModesDirectory(), 1);
        const QString text = LongFrenchText(40 * ApertiumEngine::PieceLength);
        std::atomic<bool> longDone{false};
        auto longCall = std::async(std::launch::async, [&] {
            QString out = engine.translateNow({QStringLiteral("fr"), QStringLiteral("es")}, text, TextFormat::Plain);
            longDone = true;
            return out;
        });
        QTest::qWait(300);
        QCOMPARE(engine.translateNow({QStringLiteral("fr"), QStringLiteral("es")}, QStringLiteral("Le chat."),
                                     TextFormat::Plain),
                 QStringLiteral("El gato."));
        QVERIFY(!longDone);
        const QString out = longCall.get();
        QCOMPARE(engine.chainCount(QStringLiteral("fr-es")), 1);
        QCOMPARE(out.count(u'\n'), text.count(u'\n'));
        QVERIFY(out.startsWith(QStringLiteral("La ciudad")));
    }

    // A cancelled call stops between its pieces with the cancelled message;
    // one cancelled before it starts never reaches a chain.
    void cancelledCallStops()
    {
        auto cancel = std::make_shared<CancelToken>();
        std::promise<TranslationResult> promise;
        m_engine.translate({{QStringLiteral("fr"), QStringLiteral("es")}, LongFrenchText(200 * ApertiumEngine::PieceLength),
                            TextFormat::Plain, cancel},
                           [&](TranslationResult r) { promise.set_value(std::move(r)); });
        QTest::qWait(300);
        cancel->cancel();
        const TranslationResult r = promise.get_future().get();
        QCOMPARE(r.error, CancelledMessage());

        auto before = std::make_shared<CancelToken>();
        before->cancel();
        const TranslationResult early = TranslateAndWait(
            m_engine, {{QStringLiteral("fr"), QStringLiteral("es")}, QStringLiteral("Le chat."), TextFormat::Plain, before});
        QCOMPARE(early.error, CancelledMessage());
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
