#include "desktop/speaker.h"

#include <QLocale>
#include <QTextToSpeech>

namespace verbolo {

Speaker::Speaker(QStringList engines) : engines_(std::move(engines))
{
    if (engines_.isEmpty())
        engines_ = {QStringLiteral("speechd"), QStringLiteral("flite")};
}

Speaker::~Speaker() = default;

bool Speaker::ensureEngine()
{
    if (tts_)
        return true;
    const QStringList available = QTextToSpeech::availableEngines();
    for (const QString& name : engines_) {
        if (!available.contains(name))
            continue;
        auto tts = std::make_unique<QTextToSpeech>(name);
        // An engine without a voice for the system's own language starts in
        // the error state; it still speaks the languages it has voices for,
        // and speak() sets the locale each time.
        if (tts->state() == QTextToSpeech::Error && tts->availableLocales().isEmpty()) {
            lastError_ = tts->errorString();
            continue;
        }
        tts_ = std::move(tts);
        engineName_ = name;
        return true;
    }
    if (lastError_.isEmpty())
        lastError_ = available.isEmpty() ? QStringLiteral("no speech engine is installed")
                                         : QStringLiteral("no speech engine could start");
    return false;
}

Speaker::Outcome Speaker::speak(const QString& text, const QString& languageCode)
{
    if (text.trimmed().isEmpty())
        return Outcome::NothingToSay;
    if (!ensureEngine())
        return Outcome::NoEngine;
    const QLocale::Language language = QLocale(languageCode).language();
    QLocale chosen;
    bool found = false;
    for (const QLocale& locale : tts_->availableLocales()) {
        if (locale.language() == language) {
            // The locale of the language's main country when there are several.
            if (!found || locale == QLocale(language))
                chosen = locale;
            found = true;
        }
    }
    if (!found || language == QLocale::C)
        return Outcome::NoVoice;
    tts_->stop();
    if (tts_->locale() != chosen)
        tts_->setLocale(chosen);
    tts_->say(text);
    return Outcome::Speaking;
}

void Speaker::stop()
{
    if (tts_)
        tts_->stop();
}

bool Speaker::speaking() const { return tts_ && tts_->state() == QTextToSpeech::Speaking; }

} // namespace verbolo
