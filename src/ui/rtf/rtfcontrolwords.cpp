// What each control word and control symbol does to the reader's state: the
// RtfParser's part that knows the words (found by name in rtfkeywords).
#include "ui/rtf/rtfparser.h"

namespace verbolo {

namespace {
// Gives the value 0 to 15 of one hex digit in either case, and -1 for any other byte, so a caller
// needs only one test for a bad digit.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

void RtfParser::controlSymbol(char c)
{
    if (c == '\'') {
        const char* p = data_.constData();
        const qsizetype n = data_.size();
        // Each digit is read only while it lies inside the data, so an escape cut off at the end
        // of the file comes out as a broken escape and not as a read past the end.
        const int hi = pos_ < n ? HexValue(p[pos_]) : -1;
        const int lo = pos_ + 1 < n ? HexValue(p[pos_ + 1]) : -1;
        if (hi < 0 || lo < 0) {
            // A broken escape: skip what hex digits there are.
            if (hi >= 0)
                ++pos_;
            return;
        }
        pos_ += 2;
        if (skipChars_ > 0) {
            --skipChars_;
            return;
        }
        // Example: \'e9 gives hi 14 and lo 9, so byte 233; the text collector holds such bytes
        // until a flush decodes them in the group's code page.
        const char byte = static_cast<char>(hi * 16 + lo);
        // In the font table the byte belongs to the font's name; in the colour table, a skipped
        // part or hidden text it is dropped.
        if (showsText())
            text_.addByte(byte);
        else if (state().destination == Destination::FontTable)
            fonts_.addNameByte(byte);
        return;
    }
    if (c == '\r' || c == '\n') {
        // A backslash before a line end is a paragraph mark.
        controlWord("par", false, 0);
        return;
    }
    // \* does not use up a fallback character, and it still marks its group as skipped.
    if (skipChars_ > 0 && c != '*') {
        --skipChars_;
        return;
    }
    switch (c) {
    case '\\': case '{': case '}':
        // Escaped braces and backslashes go through textByte like any other byte, so in the font
        // table they become part of the name.
        textByte(c);
        return;
    case '~':
        addCharacter(0x00A0);
        return;
    case '_':
        addCharacter(0x2011);
        return;
    case '*':
        // Bytes held so far are decoded before the group turns to skipping, so text read before
        // the \* is not held over into the skipped part.
        flushBytes();
        state().destination = Destination::Skip;
        return;
    default:   // '-' optional hyphen, '|' and ':' formula and index marks
        return;
    }
}

void RtfParser::controlWord(QByteArrayView name, bool hasParam, int param)
{
    // Flushing before every word decodes held bytes in the format they were read in: in \'e9\b the
    // é is not bold.
    flushBytes();
    const RtfKeyword keyword = LookUpKeyword(name);
    const RtfWord w = keyword.word;
    // \bin acts even in skipped parts and under a skip count, because its data must be passed over
    // whatever the state. It is bounded by the bytes left so that pos_ never passes the end; a
    // missing, zero or negative parameter passes over nothing.
    if (w == RtfWord::Binary) {
        // Binary data of PARAM bytes follows; it is never text.
        const qsizetype left = data_.size() - pos_;
        pos_ += hasParam && param > 0 ? qMin<qsizetype>(param, left) : 0;
        return;
    }
    if (skipChars_ > 0) {
        --skipChars_;
        return;
    }
    GroupState& s = state();
    if (s.destination == Destination::Skip || w == RtfWord::Unknown)
        return;   // anything unknown changes nothing that a pane shows

    switch (w) {
    // Only the current group's destination changes, so the table ends when its group closes and
    // the group around it reads on as before.
    case RtfWord::FontTable:
        s.destination = Destination::FontTable;
        fonts_.begin(-1);
        return;
    case RtfWord::ColorTable:
        s.destination = Destination::ColorTable;
        colors_.clear();
        return;
    case RtfWord::Skipped:
        s.destination = Destination::Skip;
        return;
    default:
        break;
    }
    // Table words and body words share names such as \f, so the destination decides what the word
    // means.
    if (s.destination == Destination::FontTable || s.destination == Destination::ColorTable)
        tableWord(w, hasParam, param);
    else
        formatWord(w, hasParam, param, keyword.character);
}

// A word inside the font or the colour table.
void RtfParser::tableWord(RtfWord w, bool hasParam, int param)
{
    if (state().destination == Destination::FontTable) {
        // \f closes the entry being read and opens one under the new number; the name bytes that
        // follow go to that entry.
        switch (w) {
        case RtfWord::Font:
            finishFontEntry();
            fonts_.begin(hasParam ? param : -1);
            return;
        case RtfWord::FontCharset: fonts_.setCharset(param); return;
        case RtfWord::CodePage: fonts_.setCodePage(param); return;
        default: return;
        }
    }
    // Each colour word sets one channel of the entry being read; a ';' ends the entry in textByte.
    switch (w) {
    case RtfWord::Red: colors_.setPart(RtfColorTable::Part::Red, param); return;
    case RtfWord::Green: colors_.setPart(RtfColorTable::Part::Green, param); return;
    case RtfWord::Blue: colors_.setPart(RtfColorTable::Part::Blue, param); return;
    default: return;
    }
}

// A word of the body: document settings, text, character and paragraph
// formatting.
void RtfParser::formatWord(RtfWord w, bool hasParam, int param, char16_t character)
{
    GroupState& s = state();
    RtfCharFormat& f = s.chars;
    RtfParagraphFormat& pf = s.paragraph;
    // A toggle without a parameter, or with a parameter other than 0, turns on: \b bolds and \b0
    // ends it.
    const bool on = !hasParam || param != 0;
    // Example: \li40000 is cut to 31680 twips, which is 22 inches at 1440 twips an inch.
    const int twips = qBound(-31680, param, 31680);   // 22 inches either way
    switch (w) {
    // Document settings.
    case RtfWord::AnsiCodePage:
        // A code page with no known encoding is ignored and the one set before stays.
        if (hasParam && !EncodingNameForCodePage(param).isEmpty())
            codePage_ = param;
        return;
    case RtfWord::Ansi: codePage_ = 1252; return;
    case RtfWord::Mac: codePage_ = 10000; return;
    case RtfWord::Pc: codePage_ = 437; return;
    case RtfWord::Pca: codePage_ = 850; return;
    case RtfWord::DefaultFont:
        defaultFont_ = hasParam ? param : -1;
        // The root group's font is set as well, so that \plain in any later group falls back to
        // this font.
        stack_.front().font = defaultFont_;
        if (stack_.size() > 1)
            s.font = defaultFont_;
        return;
    case RtfWord::UnicodeSkip:
        // No parameter means 1 fallback character; larger counts are cut to 16.
        s.unicodeSkip = hasParam ? qBound(0, param, 16) : 1;
        return;
    case RtfWord::Unicode: {
        int code = param;
        if (code < 0)
            code += 65536;
        if (code >= 0 && code <= 0xFFFF) {
            char16_t unit = static_cast<char16_t>(code);
            // Picture fonts written as Unicode use the private-use page U+F0xx.
            const SymbolFont symbols = fonts_.symbols(s.font);
            // Example: U+F041 in a picture font is replaced by what SymbolFontCharacter gives for
            // byte 0x41 of that font.
            if (symbols != SymbolFont::None && unit >= 0xF020 && unit <= 0xF0FF)
                unit = SymbolFontCharacter(symbols, static_cast<unsigned char>(unit & 0xFF));
            addCharacter(unit);
        }
        // The fallback count is set even when the code is out of range and nothing was added.
        skipChars_ = s.unicodeSkip;
        return;
    }

    // Text that control words stand for.
    case RtfWord::Paragraph:
        // A hidden paragraph mark joins its paragraph to the next.
        if (showsText())
            endParagraph();
        return;
    case RtfWord::Special:
        addCharacter(character);
        return;

    // Character formatting.
    case RtfWord::Plain:
        // \plain also shows hidden text again and goes back to the default font, whose family
        // applyFont looks up again.
        f = RtfCharFormat{};
        s.hidden = false;
        s.font = defaultFont_;
        applyFont(s);
        return;
    case RtfWord::Bold: f.bold = on; return;
    case RtfWord::Hidden: s.hidden = on; return;
    case RtfWord::Italic: f.italic = on; return;
    case RtfWord::Strike: f.strike = on; return;
    case RtfWord::UnderlineNone: f.underline = false; return;
    case RtfWord::Underline: f.underline = on; return;
    // Without a parameter the size is 24 half points (12 points); otherwise it is bounded to
    // between 2 and 3276 half points.
    case RtfWord::FontSize: f.halfPoints = hasParam ? qBound(2, param, 3276) : 24; return;
    case RtfWord::Font:
        s.font = hasParam ? param : -1;
        applyFont(s);
        return;
    case RtfWord::Colour: f.color = colors_.at(param); return;
    case RtfWord::Background: f.background = colors_.at(param); return;
    case RtfWord::Super: f.vertical = 1; return;
    case RtfWord::Sub: f.vertical = -1; return;
    case RtfWord::NoSuperSub: f.vertical = 0; return;

    // Paragraph formatting.
    case RtfWord::ParagraphDefault: pf = RtfParagraphFormat{}; return;
    case RtfWord::AlignLeft: pf.alignment = RtfAlignment::Left; return;
    case RtfWord::AlignCentre: pf.alignment = RtfAlignment::Centre; return;
    case RtfWord::AlignRight: pf.alignment = RtfAlignment::Right; return;
    case RtfWord::AlignJustify: pf.alignment = RtfAlignment::Justify; return;
    case RtfWord::LeftIndent: pf.leftIndent = twips; return;
    case RtfWord::RightIndent: pf.rightIndent = twips; return;
    case RtfWord::FirstIndent: pf.firstLineIndent = twips; return;
    // Spacing is first bounded like every other twips value and then kept from going below 0.
    case RtfWord::SpaceBefore: pf.spaceBefore = qMax(0, twips); return;
    case RtfWord::SpaceAfter: pf.spaceAfter = qMax(0, twips); return;
    default:
        return;   // table words outside their tables change nothing
    }
}

} // namespace verbolo
