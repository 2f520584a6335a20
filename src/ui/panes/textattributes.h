#pragma once
// Character attributes of a pane as the formatting commands read and write
// them: font name, size, colour and the style set (bold, italic, underline,
// strike-out), always complete.

#include <QTextCharFormat>

class QTextEdit;

namespace verbolo {

enum class TextStyle { Bold, Italic, Underline, StrikeOut };

// The attributes of PANE's selection as a whole: name, size and colour of its
// first character, and each style only where every selected character has
// it. Without a selection: the format that text typed at the caret takes.
QTextCharFormat SelectionAttributes(const QTextEdit* pane);

bool HasStyle(const QTextCharFormat& format, TextStyle style);
void SetStyle(QTextCharFormat& format, TextStyle style, bool on);
void ClearStyles(QTextCharFormat& format);

// The font that FORMAT describes, and a format's font attributes set from
// FONT (colour untouched).
QFont FontOf(const QTextCharFormat& format);
void SetFontAttributes(QTextCharFormat& format, const QFont& font);

// Where a formatting command writes: the selection of the pane when it is at
// least one character long, otherwise the pane's typing format (what text
// typed from then on looks like). A null target (no pane) ignores writes.
class TextAttributes {
public:
    explicit TextAttributes(QTextEdit* pane = nullptr);
    bool isNull() const { return pane_ == nullptr; }
    bool isSelection() const { return selection_; }
    QTextCharFormat Read() const;
    // Writes every attribute of FORMAT.
    void Assign(const QTextCharFormat& format);

private:
    QTextEdit* pane_;
    bool selection_;
};

} // namespace verbolo
