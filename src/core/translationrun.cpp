/*
 * Translates the source pane through a TextTranslator, in one call or piece by piece, and reports
 * through TranslationHost. run() refuses reentry and clears the cancel state, then wholeRun or
 * splitRun checks the pane and hands each text to translateOrFail, which wraps translate(): one
 * service call for a direct pair, or two through English, leaving the result in ResultText.
 * Between steps host_.processMessages() lets the window handle input, which is where cancel() can
 * set cancelled_; the flag is tested before every service call and before each piece. Failures
 * become an Outcome plus an error box, except cancellations, which end without one.
 */
#include "core/translationrun.h"

#include "core/languages.h"
#include "core/soap/soaperror.h"
#include "core/soap/texttranslator.h"

namespace verbolo {

const QString TranslationRun::NothingToTranslate = QStringLiteral("Nothing to translate.");
const QString TranslationRun::SameLanguageText = QStringLiteral("Source Language and Destination Language are the same");
const QString TranslationRun::SameLanguageTitle = QStringLiteral("Error");

namespace {

// Marks the run as running for its whole length, also when it throws.
struct RunningFlag {
    // Set in the constructor and cleared in the destructor, so running_ returns to false however
    // run() leaves, including by an exception.
    bool& flag;
    explicit RunningFlag(bool& f) : flag(f) { flag = true; }
    ~RunningFlag() { flag = false; }
};

} // namespace

// When the rest fits, it is taken whole; a FROM at or past TOTAL gives 0. Otherwise the search
// runs backward from the last allowed character for QChar::isSpace, which also covers line ends.
// For "aa bb cc" from 0 with PIECELENGTH 5: charAt(4) and charAt(3) are 'b', charAt(2) is a space,
// so 3 is returned and the piece is "aa ".
qsizetype SplitPieceLength(const std::function<QChar(qsizetype)>& charAt, qsizetype from, qsizetype total,
                           qsizetype pieceLength)
{
    const qsizetype rest = total - from;
    if (rest <= pieceLength)
        return qMax<qsizetype>(rest, 0);
    for (qsizetype n = pieceLength; n > 0; --n)
        if (charAt(from + n - 1).isSpace())
            return n;
    // Here the rest is longer than PIECELENGTH, so index from + pieceLength is still inside the
    // text.
    if (charAt(from + pieceLength - 1).isHighSurrogate() && charAt(from + pieceLength).isLowSurrogate())
        return pieceLength + 1;
    return pieceLength;
}

TranslationRun::TranslationRun(TranslationHost& host, TextTranslator& translator)
    : host_(host), translator_(translator)
{
}

int TranslationRun::PieceLength(int mtQuote)
{
    // An MT Quote of 50 or of 100 gives 3000; 101 gives 101.
    return mtQuote > 100 ? mtQuote : 3000;
}

QString TranslationRun::DoneText(const QString& targetLanguage)
{
    if (NeedsViewerHint(targetLanguage))
        return QStringLiteral("Done.          Hint: If you see mass code such as ????? in the translation "
                              "window, click 'Viewer' button.");
    return QStringLiteral("Done.");
}

void TranslationRun::cancel()
{
    // The flag is set first so this class's own checks stop further calls; the translator's cancel
    // ends a call already waiting.
    cancelled_ = true;
    translator_.cancel();
}

TranslationRun::Outcome TranslationRun::run(const RunRequest& request)
{
    // processMessages lets the window reach run() again during a run; such a call returns at once
    // without touching the run in progress.
    if (running_)
        return Outcome::Cancelled;  // one run at a time; the window refuses a second
    RunningFlag flag(running_);
    cancelled_ = false;
    // Without this, a cancellation from the previous run would make every call of this one fail.
    translator_.resetCancel();
    LastError.clear();
    return request.multiThreading ? splitRun(request) : wholeRun(request);
}

void TranslationRun::translate(const RunRequest& r, const QString& text, qsizetype n, qsizetype m)
{
    // A negative N means the whole pane; splitRun passes the piece's end position and the pane's
    // length.
    const bool split = n >= 0;
    const QString a = r.sourceListText;
    const QString b = r.targetListText;
    const QString pair = LanguagePair(r.sourceLanguage, r.targetLanguage);
    if (IsDirectPair(pair)) {
        host_.processMessages();
        host_.setStatus(split ? QStringLiteral("Translating from %1 to %2...        %3 of %4")
                                    .arg(a, b, QString::number(n), QString::number(m))
                              : QStringLiteral("Translating from %1 to %2...").arg(a, b));
        host_.processMessages();
        // Thrown as a cancelled SoapError so that translateOrFail treats it exactly like a
        // cancelled service call.
        if (cancelled_)
            throw SoapError(SoapError::Cancelled, QString());
        ResultText = translator_.TranslateText(TextServerNumber(r.textServer), pair, text);
        host_.processMessages();
        return;
    }
    host_.processMessages();
    const QString first = LanguagePair(r.sourceLanguage, QStringLiteral("en"));
    host_.processMessages();
    host_.setStatus(split ? QStringLiteral("Translating from %1 to %2  ...        %3 of %4")
                                .arg(a, b, QString::number(n), QString::number(m))
                          : QStringLiteral("Translating from %1 to %2 via English ...").arg(a, b));
    host_.processMessages();
    if (cancelled_)
        throw SoapError(SoapError::Cancelled, QString());
    ResultText = translator_.TranslateText(TextServerNumber(r.textServer), first, text);
    host_.processMessages();
    // Copied because the second call overwrites ResultText; if that call throws, ResultText keeps
    // the English text.
    const QString intermediate = ResultText;
    host_.processMessages();
    host_.setStatus(QStringLiteral("Translating ..."));
    host_.processMessages();
    const QString second = LanguagePair(QStringLiteral("en"), r.targetLanguage);
    host_.processMessages();
    if (cancelled_)
        throw SoapError(SoapError::Cancelled, QString());
    ResultText = translator_.TranslateText(TextServerNumber(r.textServer), second, intermediate);
    host_.processMessages();
}

void TranslationRun::finish(const RunRequest& r)
{
    // Runs after success and on every failure path, so the cursor is restored and the done text
    // shown even when an error box follows.
    host_.setBusyCursor(false);
    host_.setStatus(DoneText(r.targetLanguage));
}

std::optional<TranslationRun::Outcome> TranslationRun::translateOrFail(const RunRequest& r, const QString& text,
                                                                       qsizetype n, qsizetype m)
{
    try {
        translate(r, text, n, m);
        return std::nullopt;
    } catch (const SoapError& e) {
        finish(r);
        // Cancellation ends quietly: no error box, and LastError stays as cleared by run().
        if (e.kind() == SoapError::Cancelled || cancelled_)
            return Outcome::Cancelled;
        LastError = e.message();
    } catch (const std::exception& e) {
        finish(r);
        // Exceptions not derived from std::exception are not caught here and leave run();
        // RunningFlag still clears running_.
        LastError = QString::fromLocal8Bit(e.what());
    }
    host_.showError(LastError);
    return Outcome::Failed;
}

TranslationRun::Outcome TranslationRun::wholeRun(const RunRequest& r)
{
    if (!host_.sourceModified()) {
        host_.showMessage(NothingToTranslate);
        return Outcome::NothingToTranslate;
    }
    if (r.sourceLanguage == r.targetLanguage) {
        host_.showMessage(SameLanguageText, SameLanguageTitle);
        return Outcome::SameLanguage;
    }
    host_.setBusyCursor(true);
    // An outcome comes back only on failure; success falls through to append the result.
    if (const auto failed = translateOrFail(r, host_.sourceText(), -1, -1))
        return *failed;
    host_.appendTargetLine(ResultText);
    host_.processMessages();
    finish(r);
    // The translation has already been appended; a cancel during processMessages only skips moving
    // the focus.
    if (cancelled_)
        return Outcome::Cancelled;
    host_.focusTarget();
    return Outcome::Done;
}

TranslationRun::Outcome TranslationRun::splitRun(const RunRequest& r)
{
    if (!host_.sourceModified()) {
        host_.showMessage(NothingToTranslate);
        return Outcome::NothingToTranslate;
    }
    // With the default MT Quote, each piece holds at most 3000 characters.
    const int pieceLength = PieceLength(r.mtQuote);
    qsizetype position = 0;
    for (;;) {
        // The length is asked afresh for each piece: the pane may change
        // while messages are let through.
        const qsizetype m = host_.sourceLength();
        if (position >= m || cancelled_)
            break;
        // length is at least 1 here, because position < m and PieceLength is always positive, so
        // the loop always advances.
        const qsizetype length = SplitPieceLength(
            [this](qsizetype at) { return host_.sourceCharAt(int(at)); }, position, m, pieceLength);
        host_.selectSource(int(position), int(length));
        host_.setStatus(QStringLiteral("Splitting  %1 / %2").arg(position).arg(m));
        // The position is advanced before the call, so the status shows the piece's end: the first
        // 3000-character piece of 10000 reads "3000 of 10000", after "Splitting  0 / 10000".
        position += length;
        const QString piece = host_.selectedSourceText();
        host_.setPieceText(piece);
        // Checked per piece after selecting it, so with equal languages the first piece is
        // selected and in the piece field when the message appears.
        if (r.sourceLanguage == r.targetLanguage) {
            host_.showMessage(SameLanguageText, SameLanguageTitle);
            return Outcome::SameLanguage;
        }
        host_.setBusyCursor(true);
        if (const auto failed = translateOrFail(r, piece, position, m))
            return *failed;
        // finish() after every piece restores the cursor and shows the done text between pieces.
        finish(r);
        // The piece's translation goes right after the pane's text.
        host_.appendTargetText(ResultText);
        host_.processMessages();
        // Cleared only after success; a failed piece returns above with its text still in the
        // field.
        host_.setPieceText(QString());
    }
    if (cancelled_)
        return Outcome::Cancelled;
    host_.focusTarget();
    return Outcome::Done;
}

} // namespace verbolo
