/*
 * Maps RTF control word names to what the reader does with them, and for words that stand for one
 * character, to that UTF-16 unit. MakeTable fills a fixed open-addressing table once, on the first
 * look-up; LookUpKeyword hashes the given word and probes from its slot. A name that is not in the
 * table comes back as Unknown with character 0. Several names share one meaning: all the underline
 * styles, strike and striked, qj and qd, and the four paragraph breaks.
 */
#include "ui/rtf/rtfkeywords.h"

#include <array>
#include <cstring>
#include <string_view>

namespace verbolo {

namespace {

// An open-addressing hash table of the names, four times as large as their
// number: a look-up hashes the word once and mostly compares one name.
class Table {
public:
    // Probes on from the hash slot to the next free one, wrapping around through the mask. This
    // ends only because the table is never full.
    void add(std::string_view name, RtfWord word, char16_t c)
    {
        size_t i = Hash(name);
        while (!slots_[i].name.empty())
            i = (i + 1) & (kSlots - 1);
        slots_[i] = {name, RtfKeyword{word, c}};
    }

    RtfKeyword find(std::string_view word) const
    {
        // Probing stops at the first empty slot (not found, so Unknown) or at a name with the same
        // length and bytes; an empty name marks a free slot.
        for (size_t i = Hash(word);; i = (i + 1) & (kSlots - 1)) {
            const Slot& slot = slots_[i];
            if (slot.name.empty())
                return {};
            if (slot.name.size() == word.size() && std::memcmp(slot.name.data(), word.data(), word.size()) == 0)
                return slot.keyword;
        }
    }

private:
    // Must be a power of two, because every slot index is masked with kSlots - 1.
    static constexpr size_t kSlots = 1024;

    static size_t Hash(std::string_view s)
    {
        quint32 h = 2166136261u;   // FNV-1a
        for (char c : s)
            h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        // Folding the high bits down before masking to 10 bits lets all of the FNV-1a hash decide
        // the slot, not just its lowest bits.
        return (h ^ (h >> 15)) & (kSlots - 1);
    }

    struct Slot {
        // The views point into string literals, which last as long as the program, so the table
        // never owns or copies a name.
        std::string_view name;
        RtfKeyword keyword;
    };
    std::array<Slot, kSlots> slots_{};
};

Table MakeTable()
{
    Table t;
    auto add = [&t](std::string_view name, RtfWord word, char16_t c = 0) { t.add(name, word, c); };

    add("bin", RtfWord::Binary);
    add("fonttbl", RtfWord::FontTable);
    add("colortbl", RtfWord::ColorTable);
    // Destinations whose content is not part of the visible text.
    for (std::string_view name :
         {"stylesheet", "info", "pict", "object", "objdata", "objclass", "header", "headerl", "headerr", "headerf",
          "footer", "footerl", "footerr", "footerf", "footnote", "annotation", "atnid", "atnauthor", "nonshppict",
          "shp", "shprslt", "shpinst", "fldinst", "datafield", "themedata", "colorschememapping", "latentstyles",
          "listtable", "listoverridetable", "rsidtbl", "generator", "pgdsctbl", "revtbl", "filetbl", "xmlnstbl",
          "mmathPr", "template", "docvar", "userprops", "do", "pn", "bkmkstart", "bkmkend", "field_inst", "blipuid",
          "txe", "xe", "tc", "private", "comment", "author", "operator", "title", "subject", "keywords", "doccomm",
          "company", "buptim", "creatim", "revtim", "printim", "hlinkbase", "ftnsep", "ftnsepc", "ftncn", "aftnsep",
          "aftnsepc", "aftncn", "wgrffmtfilter", "passwordhash", "protusertbl", "formfield", "datastore",
          "factoidname"})
        add(name, RtfWord::Skipped);

    add("f", RtfWord::Font);
    add("fcharset", RtfWord::FontCharset);
    add("cpg", RtfWord::CodePage);
    add("red", RtfWord::Red);
    add("green", RtfWord::Green);
    add("blue", RtfWord::Blue);

    add("ansicpg", RtfWord::AnsiCodePage);
    add("ansi", RtfWord::Ansi);
    add("mac", RtfWord::Mac);
    add("pc", RtfWord::Pc);
    add("pca", RtfWord::Pca);
    add("deff", RtfWord::DefaultFont);
    add("uc", RtfWord::UnicodeSkip);
    add("u", RtfWord::Unicode);

    // Section, page and row ends all end the current paragraph, just as \par does.
    for (std::string_view name : {"par", "sect", "page", "row"})
        add(name, RtfWord::Paragraph);
    const struct {
        std::string_view name;
        char16_t c;
    } specials[] = {
        {"line", 0x2028},      {"tab", u'\t'},        {"cell", u'\t'},     {"nestcell", u'\t'},
        {"emdash", 0x2014},    {"endash", 0x2013},    {"emspace", 0x2003}, {"enspace", 0x2002},
        {"qmspace", 0x2005},   {"bullet", 0x2022},    {"lquote", 0x2018},  {"rquote", 0x2019},
        {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"zwj", 0x200D},     {"zwnj", 0x200C},
    };
    for (const auto& s : specials)
        add(s.name, RtfWord::Special, s.c);

    add("plain", RtfWord::Plain);
    add("b", RtfWord::Bold);
    add("v", RtfWord::Hidden);
    add("i", RtfWord::Italic);
    add("strike", RtfWord::Strike);
    add("striked", RtfWord::Strike);
    add("ulnone", RtfWord::UnderlineNone);
    for (std::string_view name : {"ul", "uld", "uldb", "uldash", "uldashd", "uldashdd", "ulhair", "ulth", "ulw",
                                  "ulwave", "ulthd", "ulthdash", "ulldash", "ulthldash", "ulhwave", "ululdbwave",
                                  "ulthdashd", "ulthdashdd"})
        add(name, RtfWord::Underline);
    add("fs", RtfWord::FontSize);
    add("cf", RtfWord::Colour);
    for (std::string_view name : {"highlight", "cb", "chcbpat"})
        add(name, RtfWord::Background);
    add("super", RtfWord::Super);
    add("sub", RtfWord::Sub);
    add("nosupersub", RtfWord::NoSuperSub);

    add("pard", RtfWord::ParagraphDefault);
    add("ql", RtfWord::AlignLeft);
    add("qc", RtfWord::AlignCentre);
    add("qr", RtfWord::AlignRight);
    add("qj", RtfWord::AlignJustify);
    add("qd", RtfWord::AlignJustify);
    add("li", RtfWord::LeftIndent);
    add("ri", RtfWord::RightIndent);
    add("fi", RtfWord::FirstIndent);
    add("sb", RtfWord::SpaceBefore);
    add("sa", RtfWord::SpaceAfter);
    return t;
}

} // namespace

RtfKeyword LookUpKeyword(QByteArrayView word)
{
    // Built on the first call only; C++ makes that first initialization of a static local happen
    // once even when several threads call.
    static const Table table = MakeTable();
    // The view carries its length, so the name needs no terminator.
    return table.find(std::string_view(word.data(), size_t(word.size())));
}

} // namespace verbolo
