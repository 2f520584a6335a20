/*
 * Runs speech-dispatcher on a socket in a temporary directory with a configuration generated
 * there: one generic module whose synthesis command saves the language and the text into files,
 * has espeak-ng write a WAV, then creates a marker file. start() must succeed first; language(),
 * text() and spokenSeconds() read those files, and clear() deletes them so the next reading stands
 * alone. The destructor terminates the daemon and kills it after 5 s.
 */
#include "speechdaemon.h"

#include <QDir>
#include <QFile>

namespace verbolo::test {

namespace {

QString ReadAll(const QString& path)
{
    QFile f(path);
    // Empty when the file cannot be opened, as before anything was spoken.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

} // namespace

SpeechDaemon::~SpeechDaemon()
{
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000))
            daemon_.kill();
    }
}

bool SpeechDaemon::start(const QStringList& voices)
{
    const QString moduleDir = QStringLiteral("/usr/lib/speech-dispatcher-modules");
    // The generic module is looked for only in this fixed folder.
    if (!QFile::exists(moduleDir + QStringLiteral("/sd_generic"))) {
        error_ = QStringLiteral("speech-dispatcher's generic module is not installed");
        return false;
    }
    QDir().mkpath(file(QStringLiteral("conf/modules")));
    QDir().mkpath(file(QStringLiteral("log")));
    QFile conf(file(QStringLiteral("conf/speechd.conf")));
    QFile module(file(QStringLiteral("conf/modules/wavfile.conf")));
    if (!conf.open(QIODevice::WriteOnly) || !module.open(QIODevice::WriteOnly)) {
        error_ = QStringLiteral("cannot write the configuration in %1").arg(dir_.path());
        return false;
    }
    conf.write(QStringLiteral("LogLevel 3\nLogDir \"%1\"\n"
                              // The module writes files; the ALSA null device keeps the daemon content.
                              "AudioOutputMethod \"alsa\"\nAudioALSADevice \"null\"\n"
                              "AddModule \"wavfile\" \"sd_generic\" \"wavfile.conf\"\n"
                              "DefaultModule wavfile\nDefaultLanguage \"en\"\n")
                   .arg(file(QStringLiteral("log")))
                   .toUtf8());
    // The module fills in $LANGUAGE and $DATA; the marker is touched last, after espeak-ng has
    // finished writing the WAV, so its presence means the file is whole.
    QString m = QStringLiteral("GenericExecuteSynth \"printf %s \\'$LANGUAGE\\' > %1; printf %s \\'$DATA\\' > %2; "
                               "espeak-ng -v $LANGUAGE -w %3 -f %2; touch %4\"\n"
                               "GenericCmdDependency \"espeak-ng\"\n")
                    .arg(file(QStringLiteral("voice")), file(QStringLiteral("text")),
                         file(QStringLiteral("spoken.wav")), file(QStringLiteral("spoken")));
    // Each code is mapped to itself and given one voice; a language not listed has none.
    for (const QString& code : voices)
        m += QStringLiteral("GenericLanguage \"%1\" \"%1\" \"utf-8\"\nAddVoice \"%1\" \"MALE1\" \"%1\"\n").arg(code);
    module.write(m.toUtf8());
    conf.close();
    module.close();

    const QString socket = file(QStringLiteral("speechd.sock"));
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon_.start(QStringLiteral("speech-dispatcher"),
                  {QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("0"), QStringLiteral("-c"),
                   QStringLiteral("unix_socket"), QStringLiteral("-S"), socket,
                   // A pid file of its own: another test's daemon may run at the same time.
                   QStringLiteral("-P"), file(QStringLiteral("speechd.pid")), QStringLiteral("-C"),
                   file(QStringLiteral("conf")), QStringLiteral("-m"), moduleDir, QStringLiteral("-L"),
                   file(QStringLiteral("log"))});
    if (!daemon_.waitForStarted(5000)) {
        error_ = QStringLiteral("speech-dispatcher does not start");
        return false;
    }
    // Polls every 50 ms for up to about 10 s; waitForFinished(50) serves as the pause and returns
    // early if the daemon ends, which the next check catches.
    for (int waited = 0; !QFile::exists(socket); waited += 50) {
        if (waited > 10000 || daemon_.state() == QProcess::NotRunning) {
            error_ = QStringLiteral("speech-dispatcher opens no socket");
            return false;
        }
        daemon_.waitForFinished(50);
    }
    // The engine's library finds the daemon through this.
    qputenv("SPEECHD_ADDRESS", QStringLiteral("unix_socket:%1").arg(socket).toUtf8());
    return true;
}

QString SpeechDaemon::language() const { return ReadAll(file(QStringLiteral("voice"))); }

QString SpeechDaemon::text() const { return ReadAll(file(QStringLiteral("text"))); }

double SpeechDaemon::spokenSeconds() const
{
    // The WAV file is whole once the voice has ended.
    if (!QFile::exists(file(QStringLiteral("spoken"))))
        return -1;
    // Returns -1 while the marker is missing or when sox fails; otherwise sox --i -D prints the
    // duration in seconds.
    QProcess sox;
    sox.start(QStringLiteral("sox"), {QStringLiteral("--i"), QStringLiteral("-D"), file(QStringLiteral("spoken.wav"))});
    if (!sox.waitForFinished(10000) || sox.exitCode() != 0)
        return -1;
    return sox.readAllStandardOutput().trimmed().toDouble();
}

void SpeechDaemon::clear()
{
    // Missing files are simply not removed, so clear() may run before anything was said.
    for (const char* name : {"voice", "text", "spoken.wav", "spoken"})
        QFile::remove(file(QString::fromLatin1(name)));
}

} // namespace verbolo::test
