/*
 * Shows or hides a status-bar note that proposes another source language for the text. check()
 * runs the recogniser and either fills the label and button, enables the window shortcut and shows
 * the note, or calls dismiss(). The button and the shortcut both lead to accept(), which hides the
 * note before emitting switchRequested with the kept code.
 */
#include "ui/translate/sourcelanguagenote.h"

#include "core/languages.h"
#include "langid/textlanguage.h"
#include "ui/captions/addedcaptions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>

namespace verbolo {

SourceLanguageNote::SourceLanguageNote(QWidget* parent, QWidget* window) : QWidget(parent)
{
    setObjectName(QStringLiteral("SourceNote"));
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("SourceNoteText"));
    switch_ = new QToolButton(this);
    switch_->setObjectName(QStringLiteral("SourceSwitchBtn"));
    switch_->setAutoRaise(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    layout->addWidget(switch_);
    // Parented to WINDOW so the key works anywhere in it; it stays disabled while the note is
    // hidden.
    key_ = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+L")), window);
    key_->setContext(Qt::WindowShortcut);
    key_->setEnabled(false);
    connect(switch_, &QToolButton::clicked, this, &SourceLanguageNote::accept);
    connect(key_, &QShortcut::activated, this, &SourceLanguageNote::accept);
    hide();
}

bool SourceLanguageNote::check(const QString& text, const QString& source, InterfaceLanguageId language)
{
    const RecognisedLanguage found = RecogniseLanguage(text);
    // The note shows only for a clear result that differs from SOURCE, with both codes giving a
    // non-negative index.
    if (found.certainty != LanguageCertainty::Clear || found.code == source || CodeToIndex(found.code) < 0
        || CodeToIndex(source) < 0) {
        dismiss();
        return false;
    }
    suggested_ = found.code;
    const QString looks = CodeToName(found.code);
    text_->setText(AddedText("SourceLooksLike", language).arg(looks, CodeToName(source)));
    switch_->setText(AddedText("SourceSwitch", language).arg(looks));
    key_->setEnabled(true);
    show();
    return true;
}

void SourceLanguageNote::dismiss()
{
    suggested_.clear();
    key_->setEnabled(false);
    hide();
}

QString SourceLanguageNote::noteText() const { return isHidden() ? QString() : text_->text(); }

void SourceLanguageNote::accept()
{
    if (suggested_.isEmpty())
        return;
    // Copied first, because dismiss() clears suggested_.
    const QString code = suggested_;
    dismiss();
    emit switchRequested(code);
}

} // namespace verbolo
