#pragma once
// Recognises which of the ten languages a text is written in. The work is
// libexttextcat's: it compares the text's character n-grams with the models
// of the ten languages that the library ships and names the closest. A text
// too short to tell (fewer than three words, or than a handful of Chinese or
// Japanese characters) gets no answer; a text whose closest models lie near
// each other gets an unsure one. Safe to call from any thread; the models
// are loaded at the first call and kept.

#include <QString>

namespace verbolo {

enum class LanguageCertainty {
    None,    // too short, not a text of the ten languages, or no models here
    Unsure,  // the language named is the closest of several close ones
    Clear,   // one language stands out
};

struct RecognisedLanguage {
    QString code;  // two-letter code of one of the ten languages; empty with None
    LanguageCertainty certainty = LanguageCertainty::None;
};

RecognisedLanguage RecogniseLanguage(const QString& text);

// Whether TEXT holds enough words to be told at all.
bool LongEnoughToRecognise(const QString& text);

} // namespace verbolo
