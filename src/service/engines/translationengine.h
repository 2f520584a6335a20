#pragma once
// What the service asks of a translation engine. An engine names the
// directions it takes directly and the language it can pivot through, and
// translates a text along a path of languages (source, an optional pivot,
// target) without blocking its caller: the answer comes to a callback, on
// whatever thread the engine finishes on. A caller that no longer wants the
// answer (its client hung up) cancels the call's token, and the engine stops
// the work it can still stop.
//
// The handlers of the service speak to a Translator: one object that knows
// every configured engine and picks the one that takes a direction.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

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

// Calls off a translation whose answer nobody waits for any more. Shared by
// the caller, which cancels, and the engine, which looks or is told.
class CancelToken {
public:
    // Marks the call cancelled and runs the callbacks, once.
    void cancel();
    bool isCancelled() const;
    // Runs FN when the call is cancelled, at once if it already is. FN runs
    // on the thread that cancels.
    void onCancel(std::function<void()> fn);

private:
    mutable std::mutex m_mutex;
    bool m_cancelled = false;
    std::vector<std::function<void()>> m_callbacks;
};
using CancelTokenPtr = std::shared_ptr<CancelToken>;

// The text of a cancelled call; nobody reads it but the log.
QString CancelledMessage();

struct TranslationResult {
    QString text;
    QString error;  // empty on success
    bool ok() const { return error.isEmpty(); }
    static TranslationResult success(QString text) { return {std::move(text), {}}; }
    static TranslationResult failure(QString error) { return {{}, std::move(error)}; }
};
// Called exactly once per call, on any thread.
using TranslationDone = std::function<void(TranslationResult)>;

struct TranslationCall {
    QStringList languages;  // two-letter codes: source, optional pivot, target
    QString text;
    TextFormat format = TextFormat::Plain;
    CancelTokenPtr cancel;  // may be null
    bool cancelled() const { return cancel && cancel->isCancelled(); }
};

class TranslationEngine {
public:
    virtual ~TranslationEngine() = default;

    // How faults and the log name the engine: "the APy server at http://...".
    virtual QString label() const = 0;
    // Whether the engine takes SOURCE to TARGET in one step (two-letter codes).
    virtual bool offers(const QString& source, const QString& target) const = 0;
    // The language through which the engine can join two of its directions.
    virtual QString pivot() const = 0;
    // Translates CALL's text along its languages; every step is one that
    // offers() accepts. Never blocks; thread-safe.
    virtual void translate(TranslationCall call, TranslationDone done) = 0;
};

// A direction the service can translate now: the languages it passes
// through and the engines that take its steps, by their labels.
struct ReachableDirection {
    QString source;
    QString target;
    QStringList languages;  // source, pivots, target
    QStringList engines;    // one label per engine used, in order
};

// What the handlers ask: whether a direction can be translated at all, and
// its translation.
class Translator {
public:
    virtual ~Translator() = default;
    virtual bool canTranslate(const QString& source, const QString& target) const = 0;
    // Why SOURCE to TARGET cannot be translated, in words for the user.
    virtual QString notAvailable(const QString& source, const QString& target) const;
    // Every direction among the ten languages that can be translated now.
    virtual QList<ReachableDirection> reachableDirections() const { return {}; }
    // Calls DONE once, on any thread; never blocks. Thread-safe.
    virtual void translate(const QString& source, const QString& target, const QString& text, TextFormat format,
                           CancelTokenPtr cancel, TranslationDone done) = 0;
};

// Waits for a translation of ENGINE (tests, the warm-up at start). On a
// thread with an event loop, events are processed meanwhile.
TranslationResult TranslateAndWait(TranslationEngine& engine, TranslationCall call);
TranslationResult TranslateAndWait(Translator& translator, const QString& source, const QString& target,
                                   const QString& text, TextFormat format = TextFormat::Plain);

} // namespace verbolo::service
