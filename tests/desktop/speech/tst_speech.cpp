// Speaker reads a text in its language through Qt TextToSpeech. The test
// runs a speech-dispatcher of its own on a private socket, whose one output
// module has espeak-ng write what it says into a WAV file instead of a sound
// card; sox measures the file. Languages the module has no voice for are
// refused with NoVoice, and nothing is said.

#include "desktop/speaker.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextToSpeech>
#include <QtTest>

using namespace verbolo;

class TestSpeech : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void speaksInTheTextsLanguage_data();
    void speaksInTheTextsLanguage();
    void languageWithoutVoice();
    void noEngine();

private:
    // The length in seconds of the WAV file espeak-ng wrote; -1 when none.
    double spokenSeconds() const;
    QString file(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    QProcess daemon_;
};

void TestSpeech::initTestCase()
{
    if (!QTextToSpeech::availableEngines().contains(QStringLiteral("speechd")))
        QFAIL("Qt TextToSpeech has no speechd engine (qt6-speech-speechd-plugin)");
    const QString moduleDir = QStringLiteral("/usr/lib/speech-dispatcher-modules");
    QVERIFY2(QFile::exists(moduleDir + QStringLiteral("/sd_generic")), "speech-dispatcher's generic module");
    QVERIFY(QDir().mkpath(file(QStringLiteral("conf/modules"))));
    QVERIFY(QDir().mkpath(file(QStringLiteral("log"))));
    QFile conf(file(QStringLiteral("conf/speechd.conf")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write(QStringLiteral("LogLevel 3\nLogDir \"%1\"\n"
                              // The module writes files; the ALSA null device keeps the daemon content.
                              "AudioOutputMethod \"alsa\"\nAudioALSADevice \"null\"\n"
                              "AddModule \"wavfile\" \"sd_generic\" \"wavfile.conf\"\n"
                              "DefaultModule wavfile\nDefaultLanguage \"en\"\n")
                   .arg(file(QStringLiteral("log")))
                   .toUtf8());
    conf.close();
    QFile module(file(QStringLiteral("conf/modules/wavfile.conf")));
    QVERIFY(module.open(QIODevice::WriteOnly));
    QString m = QStringLiteral("GenericExecuteSynth \"printf %s \\'$LANGUAGE\\' > %1; printf %s \\'$DATA\\' | "
                               "espeak-ng -v $LANGUAGE -w %2 --stdin\"\n"
                               "GenericCmdDependency \"espeak-ng\"\n")
                    .arg(file(QStringLiteral("voice")), file(QStringLiteral("spoken.wav")));
    // Voices for three of the ten languages only.
    for (const char* code : {"en", "fr", "de"})
        m += QStringLiteral("GenericLanguage \"%1\" \"%1\" \"utf-8\"\nAddVoice \"%1\" \"MALE1\" \"%1\"\n")
                 .arg(QLatin1String(code));
    module.write(m.toUtf8());
    module.close();

    const QString socket = file(QStringLiteral("speechd.sock"));
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon_.start(QStringLiteral("speech-dispatcher"),
                  {QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("0"), QStringLiteral("-c"),
                   QStringLiteral("unix_socket"), QStringLiteral("-S"), socket, QStringLiteral("-C"),
                   file(QStringLiteral("conf")), QStringLiteral("-m"), moduleDir, QStringLiteral("-L"),
                   file(QStringLiteral("log"))});
    QVERIFY2(daemon_.waitForStarted(5000), "speech-dispatcher does not start");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 10000);
    // The engine's library finds the daemon through this, and starts none of its own.
    qputenv("SPEECHD_ADDRESS", QStringLiteral("unix_socket:%1").arg(socket).toUtf8());
}

void TestSpeech::cleanupTestCase()
{
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000))
        daemon_.kill();
}

double TestSpeech::spokenSeconds() const
{
    if (!QFile::exists(file(QStringLiteral("spoken.wav"))))
        return -1;
    QProcess sox;
    sox.start(QStringLiteral("sox"), {QStringLiteral("--i"), QStringLiteral("-D"), file(QStringLiteral("spoken.wav"))});
    if (!sox.waitForFinished(10000) || sox.exitCode() != 0)
        return -1;
    return sox.readAllStandardOutput().trimmed().toDouble();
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
    QFile::remove(file(QStringLiteral("spoken.wav")));
    QFile::remove(file(QStringLiteral("voice")));
    Speaker speaker({QStringLiteral("speechd")});
    const Speaker::Outcome outcome = speaker.speak(text, language);
    QVERIFY2(outcome == Speaker::Outcome::Speaking, qPrintable(speaker.lastError()));
    QCOMPARE(speaker.engineName(), QStringLiteral("speechd"));
    // Done when the engine is ready again and the file is whole.
    QTRY_VERIFY_WITH_TIMEOUT(speaker.engine()->state() == QTextToSpeech::Ready && spokenSeconds() > 0, 30000);
    const double seconds = spokenSeconds();
    QVERIFY2(seconds >= minSeconds && seconds <= maxSeconds, qPrintable(QString::number(seconds)));
    QFile voice(file(QStringLiteral("voice")));
    QVERIFY(voice.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(voice.readAll()).trimmed(), language);
}

void TestSpeech::languageWithoutVoice()
{
    QFile::remove(file(QStringLiteral("spoken.wav")));
    Speaker speaker({QStringLiteral("speechd")});
    QCOMPARE(speaker.speak(QStringLiteral("안녕하세요"), QStringLiteral("ko")), Speaker::Outcome::NoVoice);
    QCOMPARE(speaker.speak(QStringLiteral("Hola a todos"), QStringLiteral("es")), Speaker::Outcome::NoVoice);
    QCOMPARE(speaker.speak(QStringLiteral("   "), QStringLiteral("fr")), Speaker::Outcome::NothingToSay);
    QTest::qWait(500);
    QVERIFY(!QFile::exists(file(QStringLiteral("spoken.wav"))));
}

void TestSpeech::noEngine()
{
    Speaker speaker({QStringLiteral("no-such-engine")});
    QCOMPARE(speaker.speak(QStringLiteral("Bonjour"), QStringLiteral("fr")), Speaker::Outcome::NoEngine);
    QVERIFY(!speaker.lastError().isEmpty());
}

QTEST_GUILESS_MAIN(TestSpeech)
#include "tst_speech.moc"
