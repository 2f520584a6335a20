#include "export/resultexportencode.h"
#include "export/resultexportoutput.h"

#include <QChar>

#include <algorithm>
#include <cstdint>

namespace verbolo {

namespace {

using namespace exportwalk;

constexpr qsizetype kTextMaxBytesPerChar = 3;  // a pair: four bytes for two

// One character (or a pair) at I in UTF-8, CR LF for a line feed.
inline char* TextChar(const char16_t* p, qsizetype& i, qsizetype n, char* cur)
{
    char16_t c = p[i];
    if (c < 0x80) {
        if (c == u'\n')
            *cur++ = '\r';
        *cur++ = char(c);
        ++i;
        return cur;
    }
    if (c < 0x800) {
        *cur++ = char(0xC0 | (c >> 6));
        *cur++ = char(0x80 | (c & 0x3F));
        ++i;
        return cur;
    }
    if (QChar::isSurrogate(c)) {
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            const char32_t cp = QChar::surrogateToUcs4(c, p[i + 1]);
            *cur++ = char(0xF0 | (cp >> 18));
            *cur++ = char(0x80 | ((cp >> 12) & 0x3F));
            *cur++ = char(0x80 | ((cp >> 6) & 0x3F));
            *cur++ = char(0x80 | (cp & 0x3F));
            i += 2;
            return cur;
        }
        c = QChar::ReplacementCharacter;  // a half of a pair standing alone
    }
    *cur++ = char(0xE0 | (c >> 12));
    *cur++ = char(0x80 | ((c >> 6) & 0x3F));
    *cur++ = char(0x80 | (c & 0x3F));
    ++i;
    return cur;
}

// Whether four characters are ASCII and none a line feed: their UTF-8 is
// their low bytes.
inline bool PlainAscii(std::uint64_t four)
{
    return (four & (kLanes * 0xFF80)) == 0 && LanesEqual(four, u'\n') == 0;
}

// The characters from I up to TO (a pair may reach one further): groups of
// four plain ASCII characters narrowed at once, the others one by one.
qsizetype TextBlock(const char16_t* p, qsizetype i, qsizetype to, qsizetype n, char*& cur)
{
    char* out = cur;
    while (i + 4 <= to) {
        const std::uint64_t four = FourChars(p + i);
        if (PlainAscii(four)) {
            out = PutFourBytes(out, four);
            i += 4;
            continue;
        }
        for (const qsizetype stop = i + 4; i < stop;)
            out = TextChar(p, i, n, out);
    }
    while (i < to)
        out = TextChar(p, i, n, out);
    cur = out;
    return i;
}

} // namespace

bool WriteResultText(QIODevice* device, QStringView paneText)
{
    ChunkedOutput out(device);
    const char16_t* p = paneText.utf16();
    const qsizetype n = paneText.size();
    for (qsizetype from = 0; from < n;) {
        const qsizetype to = std::min(n, from + kBlock);
        char* cur = out.room((to - from) * kTextMaxBytesPerChar + kSlack);
        from = TextBlock(p, from, to, n, cur);  // a pair at the end reaches one further
        out.advance(cur);
    }
    return out.finish();
}

} // namespace verbolo
