/*
 * Turns code page numbers into text decoders and per-byte tables. An RTF font charset maps to a
 * Windows code page, the page maps to an encoding name that Qt's converters know, and
 * DecodeCodePage decodes bytes with a cached stateless decoder for that page. SingleByteCodePage
 * builds a 256-entry table from that decoder, once per page. The symbol-font functions use their
 * own mappings where those have a character and windows-1252 everywhere else.
 */
#include "ui/rtf/codepages.h"

#include <QStringDecoder>

#include <map>
#include <memory>
#include <mutex>

namespace verbolo {

int CodePageForCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;    // ANSI
    case 77: return 10000;  // Mac Roman
    case 128: return 932;   // Shift_JIS
    case 129: return 949;   // Hangul
    case 130: return 1361;  // Johab
    case 134: return 936;   // GB2312 / GBK
    case 136: return 950;   // Big5
    case 161: return 1253;  // Greek
    case 162: return 1254;  // Turkish
    case 163: return 1258;  // Vietnamese
    case 177: return 1255;  // Hebrew
    case 178: return 1256;  // Arabic
    case 186: return 1257;  // Baltic
    case 204: return 1251;  // Cyrillic
    case 222: return 874;   // Thai
    case 238: return 1250;  // Eastern European
    case 254: return 437;   // PC 437
    case 255: return 850;   // OEM
    // A result of 0 names no code page; EncodingNameForCodePage has no name for 0, so
    // DecodeCodePage decodes such text as windows-1252.
    default: return 0;      // DEFAULT, SYMBOL and unknown sets
    }
}

QByteArray EncodingNameForCodePage(int codePage)
{
    switch (codePage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 874: return "windows-874";
    case 932: return "windows-932";
    case 936: return "windows-936";
    case 949: return "windows-949";
    case 950: return "windows-950";
    case 1200: return "UTF-16LE";
    case 10000: return "macintosh";
    case 20866: return "KOI8-R";
    case 65001: return "UTF-8";
    default: break;
    }
    // The contiguous ranges are named by arithmetic: 1251 becomes windows-1251, and 28595 becomes
    // ISO-8859-5 (28595 minus 28590).
    if (codePage >= 1250 && codePage <= 1258)
        return "windows-" + QByteArray::number(codePage);
    if (codePage >= 28591 && codePage <= 28599)
        return "ISO-8859-" + QByteArray::number(codePage - 28590);
    return {};
}

QString DecodeCodePage(int codePage, const QByteArray& bytes)
{
    // Decoders of the ICU code pages are costly to create: keep one per page.
    // Stateless, so that a cut multi-byte sequence never leaks into the next
    // piece of text.
    static std::mutex lock;
    static std::map<int, QStringDecoder> decoders;
    // The lock is held through the decoding too, so concurrent calls take turns whatever their
    // pages.
    std::lock_guard guard(lock);
    auto it = decoders.find(codePage);
    if (it == decoders.end()) {
        QByteArray name = EncodingNameForCodePage(codePage);
        // An unknown page, or one the converters lack, falls back to windows-1252 and then to
        // Latin-1, and the decoder that results is cached under the page that was asked for.
        QStringDecoder decoder(name.isEmpty() ? "windows-1252" : name.constData(),
                               QStringConverter::Flag::Stateless);
        if (!decoder.isValid())
            decoder = QStringDecoder("windows-1252", QStringConverter::Flag::Stateless);
        if (!decoder.isValid())
            decoder = QStringDecoder(QStringConverter::Latin1, QStringConverter::Flag::Stateless);
        it = decoders.emplace(codePage, std::move(decoder)).first;
    }
    return it->second.decode(bytes);
}

const SingleByteTable* SingleByteCodePage(int codePage)
{
    switch (codePage) {
    // These multi-byte and Unicode pages are answered with null at once, without trying to build a
    // table.
    case 932: case 936: case 949: case 950: case 1200: case 1361: case 65001:
        return nullptr;
    default:
        break;
    }
    static std::mutex lock;
    static std::map<int, std::unique_ptr<SingleByteTable>> tables;
    std::lock_guard guard(lock);
    auto it = tables.find(codePage);
    if (it == tables.end()) {
        auto table = std::make_unique<SingleByteTable>();
        // Each byte from 0 to 255 is decoded on its own. As soon as one byte does not give exactly
        // one character, the table is dropped and the loop stops.
        for (int b = 0; b < 256 && table; ++b) {
            const QString c = DecodeCodePage(codePage, QByteArray(1, char(b)));
            if (c.size() == 1)
                (*table)[b] = c.front().unicode();
            else
                table.reset();   // not one character a byte after all
        }
        // A null table is cached as well, so a page found not to be single-byte is not tried
        // again. Entries are never removed, so a returned pointer stays valid.
        it = tables.emplace(codePage, std::move(table)).first;
    }
    return it->second.get();
}

namespace {
// The Symbol font's characters from 0x20 on, as the Unicode characters they
// show: Greek letters, mathematical signs and arrows, the pieces of large
// brackets. 0 where the font has no character.
constexpr char16_t kSymbolFont[0xE0] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B,  // 20
    0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393,  // 40
    0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,  // 48
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,  // 50
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,  // 58
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,  // 60
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF,  // 68
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9,  // 70
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0,  // 78
    0, 0, 0, 0, 0, 0, 0, 0,  // 80
    0, 0, 0, 0, 0, 0, 0, 0,  // 88
    0, 0, 0, 0, 0, 0, 0, 0,  // 90
    0, 0, 0, 0, 0, 0, 0, 0,  // 98
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663,  // A0
    0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,  // A8
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,  // B0
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5,  // B8
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,  // C0
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,  // C8
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5,  // D0
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,  // D8
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C,  // E0
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA,  // E8
    0, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F,  // F0
    0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0,  // F8
};

char16_t WingdingsCharacter(unsigned char b)
{
    // Only the bytes listed here have a mapping; any other byte gives 0 and falls back to
    // windows-1252 in the callers.
    switch (b) {
    case 0x6E: return 0x25A0;   // black square
    case 0x71: return 0x2751;   // shadowed square
    case 0x76: return 0x2756;   // diamond
    case 0x9F: return 0x2022;   // bullet
    case 0xA7: return 0x25AA;   // small square
    case 0xD8: return 0x27A2;   // arrowhead
    case 0xFC: return 0x2713;   // check mark
    default: return 0;
    }
}

char16_t MappedSymbol(SymbolFont font, unsigned char b)
{
    if (font == SymbolFont::Symbol)
        return b >= 0x20 ? kSymbolFont[b - 0x20] : 0;
    if (font == SymbolFont::Wingdings)
        return WingdingsCharacter(b);
    return 0;
}
} // namespace

char16_t SymbolFontCharacter(SymbolFont font, unsigned char byte)
{
    if (const char16_t mapped = MappedSymbol(font, byte))
        return mapped;
    // A byte with no symbol mapping, or one whose table entry is 0, is read as windows-1252; an
    // empty decoding gives the replacement character.
    const QString other = DecodeCodePage(1252, QByteArray(1, char(byte)));
    return other.isEmpty() ? char16_t(QChar::ReplacementCharacter) : other.front().unicode();
}

QString DecodeSymbolFont(SymbolFont font, const QByteArray& bytes)
{
    // The whole run is first decoded as windows-1252, and then each byte that has a symbol mapping
    // overwrites the character at its own index. Bounding the index by both sizes keeps it inside
    // both strings.
    QString out = DecodeCodePage(1252, bytes);
    for (qsizetype i = 0; i < bytes.size() && i < out.size(); ++i)
        if (const char16_t mapped = MappedSymbol(font, static_cast<unsigned char>(bytes.at(i))))
            out[i] = QChar(mapped);
    return out;
}

} // namespace verbolo
