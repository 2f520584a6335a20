#include "ui/rtf/rtfkeywords.h"

#include <string_view>
#include <unordered_map>

namespace verbolo {

namespace {

using Table = std::unordered_map<std::string_view, RtfKeyword>;

Table MakeTable()
{
    Table t;
    auto add = [&t](std::string_view name, RtfWord word, char16_t c = 0) { t.emplace(name, RtfKeyword{word, c}); };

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
    static const Table table = MakeTable();
    const auto it = table.find(std::string_view(word.data(), size_t(word.size())));
    return it != table.end() ? it->second : RtfKeyword{};
}

} // namespace verbolo
