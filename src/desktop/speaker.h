#pragma once
// Reads a text aloud in its language through Qt TextToSpeech: the system's
// speech-dispatcher where it runs, else flite. A language no installed voice
// speaks is refused with a message instead of being read in a wrong voice.
// The engine is made at the first use, so a program that never speaks loads
// none.

#include <QString>
#include <QStringList>

#include <memory>

class QTextToSpeech;

namespace verbolo {

class Speaker {
public:
    // ENGINES: the Qt TextToSpeech engines to try, in order; empty: the
    // default ("speechd", then "flite").
    explicit Speaker(QStringList engines = {});
    ~Speaker();

    enum class Outcome { Speaking, NoVoice, NoEngine, NothingToSay };
    // Starts reading TEXT in the language LANGUAGECODE ("fr"); stops any
    // reading in progress first.
    Outcome speak(const QString& text, const QString& languageCode);
    void stop();
    bool speaking() const;
    // The engine in use and, after NoEngine, the reason given by Qt.
    QString engineName() const { return engineName_; }
    QString lastError() const { return lastError_; }

    // The engine object, once made; tests watch its state.
    QTextToSpeech* engine() const { return tts_.get(); }

private:
    bool ensureEngine();

    QStringList engines_;
    std::unique_ptr<QTextToSpeech> tts_;
    QString engineName_;
    QString lastError_;
};

} // namespace verbolo
