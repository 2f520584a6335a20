#include "ui/rtf/codepages.h"

#include <QStringDecoder>

#include <map>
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
    std::lock_guard guard(lock);
    auto it = decoders.find(codePage);
    if (it == decoders.end()) {
        QByteArray name = EncodingNameForCodePage(codePage);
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

QString DecodeSymbolFont(SymbolFont font, const QByteArray& bytes)
{
    QString out = DecodeCodePage(1252, bytes);
    for (qsizetype i = 0; i < bytes.size() && i < out.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        char16_t mapped = 0;
        if (font == SymbolFont::Symbol) {
            if (b == 0xB7)
                mapped = 0x2022;   // bullet
        } else if (font == SymbolFont::Wingdings) {
            switch (b) {
            case 0x6E: mapped = 0x25A0; break;   // black square
            case 0x71: mapped = 0x2751; break;   // shadowed square
            case 0x76: mapped = 0x2756; break;   // diamond
            case 0x9F: mapped = 0x2022; break;   // bullet
            case 0xA7: mapped = 0x25AA; break;   // small square
            case 0xD8: mapped = 0x27A2; break;   // arrowhead
            case 0xFC: mapped = 0x2713; break;   // check mark
            default: break;
            }
        }
        if (mapped)
            out[i] = QChar(mapped);
    }
    return out;
}

} // namespace verbolo
