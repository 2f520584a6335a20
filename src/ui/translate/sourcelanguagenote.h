#pragma once
// The status bar's note on the source language: when Translate is pressed on
// a text long enough to tell that is clearly in another of the ten languages
// than the chosen source, the note says so ("This text looks German; the
// source language is French.") with a button, and the key Ctrl+Shift+L,
// that make that language the source. Nothing is switched by itself; the
// note goes when the source language changes or the next check finds
// nothing to say.

#include "ui/captions/interfacelanguages.h"

#include <QWidget>

class QLabel;
class QShortcut;
class QToolButton;

namespace verbolo {

class SourceLanguageNote : public QWidget {
    Q_OBJECT
public:
    // The key works anywhere in WINDOW.
    SourceLanguageNote(QWidget* parent, QWidget* window);

    // Shows the note when TEXT is clearly in another language than SOURCE
    // (a code), hides it otherwise. True when the note shows.
    bool check(const QString& text, const QString& source, InterfaceLanguageId language);
    void dismiss();
    QString suggestedLanguage() const { return suggested_; }  // a code; empty while hidden
    QString noteText() const;

signals:
    void switchRequested(const QString& code);

private:
    void accept();

    QLabel* text_ = nullptr;
    QToolButton* switch_ = nullptr;
    QShortcut* key_ = nullptr;
    QString suggested_;
};

} // namespace verbolo
