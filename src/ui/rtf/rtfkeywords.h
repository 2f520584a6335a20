#pragma once
// The RTF control words that the reader knows by name, in one table: what
// each does (a destination it reads or skips, a word that stands for one
// character, a format it sets), found with one look-up per word.

#include <QByteArrayView>

namespace verbolo {

enum class RtfWord : unsigned char {
    Unknown,
    // Destinations.
    Binary, FontTable, ColorTable, Skipped,
    // Font and colour table entries.
    Font, FontCharset, CodePage, Red, Green, Blue,
    // Document settings.
    AnsiCodePage, Ansi, Mac, Pc, Pca, DefaultFont, UnicodeSkip, Unicode,
    // Text.
    Paragraph, Special,
    // Character formatting.
    Plain, Bold, Hidden, Italic, Strike, UnderlineNone, Underline, FontSize, Colour, Background,
    Super, Sub, NoSuperSub,
    // Paragraph formatting.
    ParagraphDefault, AlignLeft, AlignCentre, AlignRight, AlignJustify,
    LeftIndent, RightIndent, FirstIndent, SpaceBefore, SpaceAfter,
};

struct RtfKeyword {
    RtfWord word = RtfWord::Unknown;
    char16_t character = 0;   // for Special: the character the word stands for
};

RtfKeyword LookUpKeyword(QByteArrayView word);

} // namespace verbolo
