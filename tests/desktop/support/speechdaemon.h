#pragma once
// A speech-dispatcher of the test's own on a private socket, whose one
// output module has espeak-ng write what it says into a WAV file instead of
// a sound card, and writes down the language and the text it was given.
// Only the languages named have a voice. start() points Qt TextToSpeech's
// speechd engine at it (SPEECHD_ADDRESS), so it starts no daemon of its own.
//
//   SpeechDaemon speech;
//   QVERIFY2(speech.start({"en", "fr", "de"}), qPrintable(speech.error()));
//   ... speak ...
//   QTRY_COMPARE(speech.language(), QStringLiteral("fr"));

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace verbolo::test {

class SpeechDaemon {
public:
    SpeechDaemon() = default;
    ~SpeechDaemon();

    bool start(const QStringList& voices);
    QString error() const { return error_; }

    // What the module was last given; empty before anything was said.
    QString language() const;
    QString text() const;
    // The length in seconds of the WAV file last spoken, once the voice has
    // ended; -1 until then.
    double spokenSeconds() const;
    // Forgets what was said, so that the next reading is seen alone.
    void clear();

private:
    QString file(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    QProcess daemon_;
    QString error_;
};

} // namespace verbolo::test
