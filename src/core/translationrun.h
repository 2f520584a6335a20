#pragma once
// The text translation run: the source pane's text, whole or cut into pieces
// of at most PieceLength characters that end at word ends, goes to the
// selected text service; pairs that no service takes directly go through
// English in two calls; the translation is added to the target pane. The run
// drives the window through TranslationHost, so tests can drive it without a
// screen.

#include "core/textserver.h"

#include <QString>

#include <functional>
#include <optional>

namespace verbolo {

class TextTranslator;

// The length of the split run's piece that starts at FROM in a text of TOTAL
// characters, read one at a time through CHARAT: at most PIECELENGTH
// characters, ending just after the last blank or line end among them, so
// that no word is cut in two. A piece with no blank in it (one word longer
// than PIECELENGTH) is cut at PIECELENGTH, never between the two halves of a
// surrogate pair; the text's last piece ends with the text.
qsizetype SplitPieceLength(const std::function<QChar(qsizetype)>& charAt, qsizetype from, qsizetype total,
                           qsizetype pieceLength);

// What the run needs of the main window.
class TranslationHost {
public:
    virtual ~TranslationHost() = default;

    virtual bool sourceModified() const = 0;
    virtual QString sourceText() const = 0;            // plain text of the source pane
    virtual int sourceLength() const = 0;              // its length, without copying it
    virtual QChar sourceCharAt(int position) const = 0;
    virtual void selectSource(int start, int length) = 0;
    virtual QString selectedSourceText() const = 0;    // plain text of the selection
    virtual void appendTargetLine(const QString& text) = 0;  // a new last line
    virtual void appendTargetText(const QString& text) = 0;  // right after the pane's text
    virtual void setPieceText(const QString& text) = 0;      // the hidden piece field
    virtual void setStatus(const QString& text) = 0;
    virtual void setBusyCursor(bool busy) = 0;
    virtual void processMessages() = 0;                // lets pending window messages through
    virtual void focusTarget() = 0;
    // A plain message box with OK; an empty TITLE means the program's title.
    virtual void showMessage(const QString& text, const QString& title = QString()) = 0;
    // The program's standard error box.
    virtual void showError(const QString& text) = 0;
};

struct RunRequest {
    TextServer textServer = TextServer::One;
    QString sourceLanguage;    // codes
    QString targetLanguage;
    QString sourceListText;    // what the two language lists show
    QString targetListText;
    bool multiThreading = false;
    int mtQuote = 3000;
};

class TranslationRun {
public:
    enum class Outcome { Done, NothingToTranslate, SameLanguage, Failed, Cancelled };

    TranslationRun(TranslationHost& host, TextTranslator& translator);

    Outcome run(const RunRequest& request);
    // Ends the run: the call in progress fails as cancelled, no further call
    // is made and no error box is shown.
    void cancel();
    bool running() const { return running_; }

    // The text the last call returned.
    QString ResultText;
    // The error text of the last failed run.
    QString LastError;

    // MT Quote when it is above 100, otherwise 3000.
    static int PieceLength(int mtQuote);

    static QString DoneText(const QString& targetLanguage);
    static const QString NothingToTranslate;
    static const QString SameLanguageText;
    static const QString SameLanguageTitle;

private:
    Outcome wholeRun(const RunRequest& r);
    Outcome splitRun(const RunRequest& r);
    // Translates TEXT into ResultText, direct or through English, showing the
    // status texts of the whole run (N < 0) or of a split piece.
    void translate(const RunRequest& r, const QString& text, qsizetype n, qsizetype m);
    void finish(const RunRequest& r);
    // translate() with the run's failure handling: on an error the clean-up
    // runs, the error box shows it, and the outcome to end the run with comes
    // back; nothing comes back when the calls succeeded.
    std::optional<Outcome> translateOrFail(const RunRequest& r, const QString& text, qsizetype n,
                                           qsizetype m);

    TranslationHost& host_;
    TextTranslator& translator_;
    bool running_ = false;
    bool cancelled_ = false;
};

} // namespace verbolo
