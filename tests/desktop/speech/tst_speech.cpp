// Speaker reads a text in its language through Qt TextToSpeech, here the
// speechd engine talking to a speech-dispatcher of the test's own whose
// voice (espeak-ng) writes a WAV file, measured with sox. Languages the
// module has no voice for are refused with NoVoice, and nothing is said.

#include "desktop/speaker.h"
#include "speechdaemon.h"

#include <QTextToSpeech>
#include <QtTest>

using namespace verbolo;
using verbolo::test::SpeechDaemon;

class TestSpeech : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void speaksInTheTextsLanguage_data();
    void speaksInTheTextsLanguage();
    void languageWithoutVoice();
    void noEngine();

private:
    SpeechDaemon speech_;
};

void TestSpeech::initTestCase()
{
    if (!QTextToSpeech::availableEngines().contains(QStringLiteral("speechd")))
        QFAIL("Qt TextToSpeech has no speechd engine (qt6-speech-speechd-plugin)");
    // Voices for three of the ten languages only.
    QVERIFY2(speech_.start({QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("de")}),
             qPrintable(speech_.error()));
}

void TestSpeech::speaksInTheTextsLanguage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("language");
    QTest::addColumn<double>("minSeconds");
    QTest::addColumn<double>("maxSeconds");
    QTest::newRow("French sentence") << "Le chat dort sur le canapé depuis ce matin." << "fr" << 1.5 << 8.0;
    QTest::newRow("German word") << "Guten Tag." << "de" << 0.4 << 3.0;
    QTest::newRow("English paragraph")
        << "The weather was fine, so we walked along the river to the old bridge, and then back "
           "through the park, where children were playing football until the evening."
        << "en" << 5.0 << 20.0;
}

void TestSpeech::speaksInTheTextsLanguage()
{
    QFETCH(QString, text);
    QFETCH(QString, language);
    QFETCH(double, minSeconds);
    QFETCH(double, maxSeconds);
    speech_.clear();
    Speaker speaker({QStringLiteral("speechd")});
    const Speaker::Outcome outcome = speaker.speak(text, language);
    QVERIFY2(outcome == Speaker::Outcome::Speaking, qPrintable(speaker.lastError()));
    QCOMPARE(speaker.engineName(), QStringLiteral("speechd"));
    // Done when the engine is ready again and the file is whole.
    QTRY_VERIFY_WITH_TIMEOUT(speaker.engine()->state() == QTextToSpeech::Ready && speech_.spokenSeconds() > 0, 30000);
    const double seconds = speech_.spokenSeconds();
    QVERIFY2(seconds >= minSeconds && seconds <= maxSeconds, qPrintable(QString::number(seconds)));
    QCOMPARE(speech_.language(), language);
}

void TestSpeech::languageWithoutVoice()
{
    speech_.clear();
    Speaker speaker({QStringLiteral("speechd")});
    QCOMPARE(speaker.speak(QStringLiteral("안녕하세요"), QStringLiteral("ko")), Speaker::Outcome::NoVoice);
    QCOMPARE(speaker.speak(QStringLiteral("Hola a todos"), QStringLiteral("es")), Speaker::Outcome::NoVoice);
    QCOMPARE(speaker.speak(QStringLiteral("   "), QStringLiteral("fr")), Speaker::Outcome::NothingToSay);
    QTest::qWait(500);
    QCOMPARE(speech_.spokenSeconds(), -1.0);
}

void TestSpeech::noEngine()
{
    Speaker speaker({QStringLiteral("no-such-engine")});
    QCOMPARE(speaker.speak(QStringLiteral("Bonjour"), QStringLiteral("fr")), Speaker::Outcome::NoEngine);
    QVERIFY(!speaker.lastError().isEmpty());
}

QTEST_GUILESS_MAIN(TestSpeech)
#include "tst_speech.moc"
