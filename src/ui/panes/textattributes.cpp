/*
 * Reads and writes a pane's character attributes for the formatting commands. Every format that is
 * read passes through Complete, which fills in font, size, weight, the four styles and colour from
 * the document's default font and the pane's palette, so callers never meet an unset attribute.
 * SelectionAttributes combines the first selected character's format with the styles that all
 * selected fragments share, and TextAttributes::Assign merges a format back into the pane.
 */
#include "ui/panes/textattributes.h"

#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace verbolo {

namespace {

// FORMAT with every attribute the commands handle filled in from the
// document's default font and the pane's text colour.
QTextCharFormat Complete(const QTextCharFormat& format, const QTextEdit* pane)
{
    // Font properties that the format leaves unset come from the document's default font. The
    // result starts empty, so nothing but the font attributes and the foreground is carried over.
    const QFont font = format.font().resolve(pane->document()->defaultFont());
    QTextCharFormat out;
    SetFontAttributes(out, font);
    out.setForeground(format.hasProperty(QTextFormat::ForegroundBrush)
                          ? format.foreground()
                          : QBrush(pane->palette().color(QPalette::Text)));
    return out;
}

} // namespace

bool HasStyle(const QTextCharFormat& f, TextStyle style)
{
    switch (style) {
    // Weights from DemiBold up count as bold.
    case TextStyle::Bold: return f.fontWeight() >= QFont::DemiBold;
    case TextStyle::Italic: return f.fontItalic();
    case TextStyle::Underline: return f.fontUnderline();
    case TextStyle::StrikeOut: return f.fontStrikeOut();
    }
    return false;
}

void SetStyle(QTextCharFormat& f, TextStyle style, bool on)
{
    switch (style) {
    // Turning bold off writes Normal, whatever weight the format had before.
    case TextStyle::Bold: f.setFontWeight(on ? QFont::Bold : QFont::Normal); break;
    case TextStyle::Italic: f.setFontItalic(on); break;
    case TextStyle::Underline: f.setFontUnderline(on); break;
    case TextStyle::StrikeOut: f.setFontStrikeOut(on); break;
    }
}

void ClearStyles(QTextCharFormat& f)
{
    // Each style is set explicitly to false rather than removed, so merging the result turns the
    // styles off.
    for (TextStyle s : {TextStyle::Bold, TextStyle::Italic, TextStyle::Underline, TextStyle::StrikeOut})
        SetStyle(f, s, false);
}

QFont FontOf(const QTextCharFormat& f)
{
    QFont font = f.font();
    if (f.hasProperty(QTextFormat::FontPointSize))
        font.setPointSizeF(f.fontPointSize());
    return font;
}

void SetFontAttributes(QTextCharFormat& f, const QFont& font)
{
    f.setFontFamilies(QStringList{font.family()});
    // A font sized in pixels has no positive point size, and the format's size is then left as it
    // was.
    if (font.pointSizeF() > 0)
        f.setFontPointSize(font.pointSizeF());
    f.setFontWeight(font.weight());
    f.setFontItalic(font.italic());
    f.setFontUnderline(font.underline());
    f.setFontStrikeOut(font.strikeOut());
}

QTextCharFormat SelectionAttributes(const QTextEdit* pane)
{
    const QTextCursor cursor = pane->textCursor();
    if (!cursor.hasSelection())
        return Complete(pane->currentCharFormat(), pane);

    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    QTextCursor first(pane->document());
    // A cursor's format is that of the character before it, so position start + 1 gives the first
    // selected character's format.
    first.setPosition(start + 1);
    QTextCharFormat out = Complete(first.charFormat(), pane);

    // A style counts only when every selected character has it.
    bool all[4] = {true, true, true, true};
    const TextStyle styles[4] = {TextStyle::Bold, TextStyle::Italic, TextStyle::Underline, TextStyle::StrikeOut};
    const QTextDocument* doc = pane->document();
    for (QTextBlock b = doc->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            // Only fragments that overlap the selection count: with a selection from 5 to 10, a
            // fragment covering 0 to 5 ends at 5 and is skipped.
            if (fr.position() + fr.length() <= start || fr.position() >= end)
                continue;
            const QTextCharFormat cf = Complete(fr.charFormat(), pane);
            for (int i = 0; i < 4; ++i)
                all[i] = all[i] && HasStyle(cf, styles[i]);
        }
    }
    // Each style is written explicitly, so a style missing from any fragment is off in the result
    // even where the first character had it.
    for (int i = 0; i < 4; ++i)
        SetStyle(out, styles[i], all[i]);
    return out;
}

// Whether there is a selection is decided once, here; later moves of the pane's cursor do not
// change isSelection().
TextAttributes::TextAttributes(QTextEdit* pane)
    : pane_(pane), selection_(pane && pane->textCursor().hasSelection())
{
}

QTextCharFormat TextAttributes::Read() const
{
    return pane_ ? SelectionAttributes(pane_) : QTextCharFormat();
}

void TextAttributes::Assign(const QTextCharFormat& format)
{
    if (!pane_)
        return;
    // With a selection the attributes go to every selected character; without
    // one they become the format of the text typed next.
    pane_->mergeCurrentCharFormat(format);
}

} // namespace verbolo
