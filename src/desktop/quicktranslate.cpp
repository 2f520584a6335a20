/*
 * Turns text into a translation shown in the result popup and serves the popup's buttons. popUp
 * takes the selection or clipboard text, picks the language pair from the recognised language and
 * the main window's languages, and hands it to run, which also serves translate() for callers that
 * give their own languages. run translates synchronously through the host's translator, step by
 * step along RoutePair, and keeps calls that arrive while one is running; serveNext starts the
 * next after each one ends. The popup is made on first use and kept; the speaker is made on the
 * first press of Speak.
 */
#include "desktop/quicktranslate.h"

#include "core/languages.h"
#include "core/soap/soaperror.h"
#include "core/soap/texttranslator.h"
#include "core/textserver.h"
#include "desktop/desktophost.h"
#include "desktop/resultpopup.h"
#include "desktop/selection.h"
#include "desktop/speaker.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>

namespace verbolo {

// With no from or to, recognised "de" and the window on "de" to "en", the pair is de to en;
// recognised "en" gives en to en, so to turns to the window's source, en to de; nothing recognised
// gives the window's own pair.
QuickPair ChooseQuickPair(const QString& from, const QString& to, const QString& recognised,
                          const QString& windowSource, const QString& windowTarget)
{
    QuickPair pair;
    pair.to = to.isEmpty() ? windowTarget : to;
    pair.from = !from.isEmpty() ? from : !recognised.isEmpty() ? recognised : windowSource;
    // Text already in the target language goes the other way, when no
    // target was asked for.
    if (pair.from == pair.to && to.isEmpty() && !windowSource.isEmpty() && windowSource != pair.to)
        pair.to = windowSource;
    return pair;
}

QuickTranslate::QuickTranslate(DesktopHost& host, QObject* parent) : QObject(parent), host_(host) {}

QuickTranslate::~QuickTranslate()
{
    // The popup has no parent, so this object deletes it.
    delete popup_;
}

Speaker& QuickTranslate::speaker()
{
    if (!speaker_)
        speaker_ = std::make_unique<Speaker>();
    return *speaker_;
}

void QuickTranslate::translateSelection() { popUp(SelectedText()); }

void QuickTranslate::translateClipboard() { popUp(ClipboardText()); }

void QuickTranslate::showMainWindow() { host_.showMainWindow(); }

void QuickTranslate::popUp(const QString& text)
{
    if (!popup_) {
        popup_ = new ResultPopup;
        connect(popup_, &ResultPopup::copyClicked, this, &QuickTranslate::copyResult);
        connect(popup_, &ResultPopup::speakClicked, this, &QuickTranslate::speakResult);
        connect(popup_, &ResultPopup::openClicked, this, &QuickTranslate::openResult);
    }
    // The texts are read on each call, so a change of interface language shows in the next popup.
    const DesktopTexts texts = host_.texts();
    popup_->setTexts(texts);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        popup_->setMessage(texts.nothingToTranslate);
        showPopup();
        return;
    }
    // No languages are asked for here, so a recognised language wins over the window's source.
    const QuickPair pair = ChooseQuickPair(QString(), QString(), host_.recognise(trimmed), host_.sourceLanguage(),
                                           host_.targetLanguage());
    QPointer<QuickTranslate> self(this);
    run(trimmed, pair, [self, trimmed, pair](bool ok, const QString& result) {
        // The popup is only filled when this object still exists when the result comes.
        if (!self || !self->popup_)
            return;
        if (ok)
            self->popup_->setResult(trimmed, result, pair.from, pair.to);
        else
            self->popup_->setMessage(result);
        self->showPopup();
    });
}

void QuickTranslate::translate(const QString& text, const QString& from, const QString& to, Done done)
{
    const QuickPair pair =
        ChooseQuickPair(from, to, from.isEmpty() ? host_.recognise(text) : QString(), host_.sourceLanguage(),
                        host_.targetLanguage());
    run(text, pair, done);
}

void QuickTranslate::run(const QString& text, const QuickPair& pair,
                         const std::function<void(bool, const QString&)>& done)
{
    // A call that arrives while a translation runs is kept with its arguments and run later by
    // serveNext, in the order of arrival.
    if (busy_) {
        waiting_.push_back([this, text, pair, done] { run(text, pair, done); });
        return;
    }
    const DesktopTexts texts = host_.texts();
    if (text.trimmed().isEmpty()) {
        done(false, texts.nothingToTranslate);
        return;
    }
    // From "en" to "en" reports sameLanguage; an empty side, when nothing was recognised and the
    // window has no language, reports nothingToTranslate.
    if (pair.from.isEmpty() || pair.to.isEmpty() || pair.from == pair.to) {
        done(false, pair.from == pair.to && !pair.to.isEmpty() ? texts.sameLanguage : texts.nothingToTranslate);
        return;
    }
    busy_ = true;
    QPointer<QuickTranslate> self(this);
    bool ok = true;
    QString result = text;
    // Each step's output is the next step's input; the first step starts from the text itself.
    try {
        // Pairs no service takes in one call go through English.
        for (const QString& step : RoutePair(pair.from, pair.to))
            result = host_.translator().TranslateText(TextServerNumber(host_.textServer()), step, result);
    } catch (const SoapError& e) {
        ok = false;
        result = e.message();
    }
    // If this object was destroyed during the call, neither members nor done are touched.
    if (!self)
        return;
    // busy_ is cleared before done, so a done that calls run starts at once instead of waiting.
    busy_ = false;
    done(ok, result);
    serveNext();
}

void QuickTranslate::serveNext()
{
    if (busy_ || waiting_.empty())
        return;
    // The next call is taken off before it runs, because running it may add to the queue again.
    auto next = std::move(waiting_.front());
    waiting_.pop_front();
    next();
}

void QuickTranslate::showPopup()
{
    // The popup goes where the mouse pointer is now.
    popup_->popUpAt(QCursor::pos());
    emit popupShown();
}

void QuickTranslate::copyResult()
{
    // The clipboard proper, not the selection, gets the translation.
    QGuiApplication::clipboard()->setText(popup_->translation(), QClipboard::Clipboard);
    popup_->close();
}

void QuickTranslate::speakResult()
{
    const DesktopTexts texts = host_.texts();
    Speaker& voice = speaker();
    // Speaking and having nothing to say both clear any note left by an earlier press.
    switch (voice.speak(popup_->translation(), popup_->targetLanguage())) {
    case Speaker::Outcome::Speaking:
    case Speaker::Outcome::NothingToSay:
        popup_->setNote(QString());
        break;
    case Speaker::Outcome::NoVoice:
        // The note names the language, not its code.
        popup_->setNote(texts.noVoice.arg(CodeToName(popup_->targetLanguage())));
        break;
    case Speaker::Outcome::NoEngine:
        popup_->setNote(texts.noSpeech.arg(voice.lastError()));
        break;
    }
}

void QuickTranslate::openResult()
{
    const QString source = popup_->source();
    const QString translation = popup_->translation();
    const QString from = popup_->sourceLanguage();
    const QString to = popup_->targetLanguage();
    // Everything the main window needs is read before the popup closes.
    popup_->close();
    host_.openInPanes(source, translation, from, to);
}

} // namespace verbolo
