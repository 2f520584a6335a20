#pragma once
// What the service asks of a translation engine: whether it knows a direction
// and the translation of one text. Apertium serves English, French, Spanish,
// Italian and Portuguese; another engine can take German, Russian, Chinese,
// Korean and Japanese behind the same interface later.

#include <QString>
#include <stdexcept>

namespace verbolo::service {

// The form of the text handed to the engine.
enum class TextFormat { Plain, Html };

// A failure of the engine, in words a user can read.
class EngineError : public std::runtime_error {
public:
    explicit EngineError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

class TranslationEngine {
public:
    virtual ~TranslationEngine() = default;

    // Whether TRANSLATE can take SOURCE to TARGET (two-letter codes).
    virtual bool canTranslate(const QString& source, const QString& target) const = 0;

    // The translation of TEXT; blocks until it is done. Thread-safe.
    // Throws EngineError.
    virtual QString translate(const QString& source, const QString& target,
                              const QString& text, TextFormat format) = 0;
};

} // namespace verbolo::service
