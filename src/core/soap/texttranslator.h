#pragma once
// The one call that the translation run makes of a text service, as an
// interface, so that the run can be driven by a scripted translator in tests.

#include <QString>

namespace verbolo {

class TextTranslator {
public:
    virtual ~TextTranslator() = default;

    // Translates TEXT with the service numbered TEXTSERVER (1, 2 or 3) for the
    // language pair PAIR ("fr_en"). Throws SoapError on any failure.
    virtual QString TranslateText(int textServer, const QString& pair, const QString& text) = 0;

    // Ends the call in progress, if any, and makes every later call fail with
    // SoapError::Cancelled until resetCancel().
    virtual void cancel() {}
    virtual void resetCancel() {}
};

} // namespace verbolo
