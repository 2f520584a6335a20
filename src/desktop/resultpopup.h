#pragma once
// The result popup: a small frameless window near the mouse pointer with the
// translated text, the two languages, and Copy, Speak and Open in Verbolo.
// It is a popup window in Qt's sense: it takes the pointer and keyboard only
// while it shows, is never made the active window by the window manager, and
// closes on Escape or a click elsewhere. The buttons only report; the
// translator behind it decides what they do.
//
// Object names, for tests and for the accessibility tree: the window
// "ResultPopup", the languages "PopupLanguages", the text "PopupText", the
// note under it (speech messages) "PopupNote", and the buttons "PopupCopy",
// "PopupSpeak" and "PopupOpen".

#include "desktop/desktoptexts.h"

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;
class QScrollArea;

namespace verbolo {

class ResultPopup : public QFrame {
    Q_OBJECT
public:
    explicit ResultPopup(QWidget* parent = nullptr);

    void setTexts(const DesktopTexts& texts);

    // The translation of SOURCE from FROM into TO (language codes).
    void setResult(const QString& source, const QString& translation, const QString& from, const QString& to);
    // A message in place of a translation (an error, nothing to translate):
    // Copy, Speak and Open are disabled.
    void setMessage(const QString& text);
    // A line under the text, e.g. why speech is not possible; empty hides it.
    void setNote(const QString& text);

    // Shows the popup, sized to its content, near POINTER and on its screen.
    void popUpAt(const QPoint& pointer);

    QString source() const { return source_; }
    QString translation() const { return translation_; }
    QString sourceLanguage() const { return from_; }
    QString targetLanguage() const { return to_; }

    // The widest the popup grows before it wraps its text.
    static constexpr int MaxTextWidth = 440;
    static constexpr int MaxTextHeight = 320;

signals:
    void copyClicked();
    void speakClicked();
    void openClicked();

private:
    void fitText();

    QLabel* languages_;
    QScrollArea* scroll_;
    QLabel* text_;
    QLabel* note_;
    QPushButton* copy_;
    QPushButton* speak_;
    QPushButton* open_;
    QString source_;
    QString translation_;
    QString from_;
    QString to_;
};

} // namespace verbolo
