#include "export/resultexportcharsets.h"

#include <algorithm>
#include <iterator>
#include <span>

namespace verbolo {

namespace {

struct Range {
    char16_t first;
    char16_t last;
};

// Characters per set, in order, as ranges of code points. The browser
// engine reads "gb2312" as GBK, "iso-8859-1" as windows-1252, and a lone
// single shift (0x8E) in the EUC sets as the start of a pair.
constexpr Range kEucJp[] = {
    {0x008E, 0x008E},
};
constexpr Range kEucKr[] = {
    {0x008E, 0x008E},
};
constexpr Range kGb2312[] = {
    {0x0080, 0x008E}, {0x0090, 0x009F}, {0x00B4, 0x00B4}, {0x2010, 0x2010}, {0x2015, 0x2015},
    {0x2025, 0x2025}, {0x2121, 0x2121}, {0x2170, 0x2179}, {0x25BC, 0x25BD}, {0x3006, 0x3007},
    {0x3012, 0x3012}, {0x309B, 0x309E}, {0x30FB, 0x30FE}, {0x3231, 0x3231}, {0xE000, 0xE54F},
    {0xF83D, 0xF83E}, {0xFF07, 0xFF07}, {0xFFE2, 0xFFE2}, {0xFFE4, 0xFFE4},
};
constexpr Range kIso88591[] = {
    {0x0080, 0x0080}, {0x0082, 0x008C}, {0x008E, 0x008E}, {0x0091, 0x009C}, {0x009E, 0x009F},
};

struct Table {
    const char* charset;
    std::span<const Range> ranges;
};

// "iso-8859-5" reads back unchanged.
constexpr Table kTables[] = {
    {"EUC-JP", kEucJp},
    {"EUC-KR", kEucKr},
    {"gb2312", kGb2312},
    {"iso-8859-1", kIso88591},
};

bool InRanges(std::span<const Range> ranges, char16_t c)
{
    const auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                                     [](char16_t v, const Range& r) { return v < r.first; });
    return it != ranges.begin() && c <= std::prev(it)->last;
}

} // namespace

bool ReferenceMisread(char32_t c)
{
    // The same codes as windows-1252 gives other characters.
    return c <= 0xFFFF && InRanges(kIso88591, char16_t(c));
}

bool ViewerMisreads(const QString& charset, char16_t c)
{
    for (const Table& t : kTables) {
        if (charset.compare(QLatin1String(t.charset), Qt::CaseInsensitive) != 0)
            continue;
        return InRanges(t.ranges, c);
    }
    return false;
}

} // namespace verbolo
