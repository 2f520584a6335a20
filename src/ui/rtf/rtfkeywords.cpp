#include "ui/rtf/rtfkeywords.h"

#include <QHash>
#include <QSet>

namespace verbolo {

bool IsSkippedDestination(const QByteArray& word)
{
    // Destinations whose content is not part of the visible text.
    static const QSet<QByteArray> names = {
        "stylesheet", "info", "pict", "object", "objdata", "objclass", "header", "headerl",
        "headerr", "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "annotation",
        "atnid", "atnauthor", "nonshppict", "shp", "shprslt", "shpinst", "fldinst", "datafield",
        "themedata", "colorschememapping", "latentstyles", "listtable", "listoverridetable",
        "rsidtbl", "generator", "pgdsctbl", "revtbl", "filetbl", "xmlnstbl", "mmathPr", "template",
        "docvar", "userprops", "do", "pn", "bkmkstart", "bkmkend", "field_inst", "blipuid", "txe",
        "xe", "tc", "private", "comment", "author", "operator", "title", "subject", "keywords",
        "doccomm", "company", "buptim", "creatim", "revtim", "printim", "hlinkbase", "ftnsep",
        "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn", "wgrffmtfilter", "passwordhash",
        "protusertbl", "formfield", "datastore", "factoidname"
    };
    return names.contains(word);
}

char16_t SpecialCharacter(const QByteArray& word)
{
    static const QHash<QByteArray, char16_t> symbols = {
        {"line", 0x2028},      {"tab", u'\t'},       {"cell", u'\t'},      {"nestcell", u'\t'},
        {"emdash", 0x2014},    {"endash", 0x2013},   {"emspace", 0x2003},  {"enspace", 0x2002},
        {"qmspace", 0x2005},   {"bullet", 0x2022},   {"lquote", 0x2018},   {"rquote", 0x2019},
        {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"zwj", 0x200D},     {"zwnj", 0x200C},
    };
    return symbols.value(word, 0);
}

bool IsUnderlineWord(const QByteArray& word)
{
    static const QSet<QByteArray> names = {
        "ul",       "uld",       "uldb",    "uldash",    "uldashd",  "uldashdd",   "ulhair",
        "ulth",     "ulw",       "ulwave",  "ulthd",     "ulthdash", "ulldash",    "ulthldash",
        "ulhwave",  "ululdbwave", "ulthdashd", "ulthdashdd",
    };
    return names.contains(word);
}

} // namespace verbolo
