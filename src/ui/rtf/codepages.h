#pragma once
// Windows code pages and font character sets as RTF files name them, mapped
// to decoders of this platform.

#include <QByteArray>
#include <QString>

#include <array>

namespace verbolo {

// The code page that an RTF font character set (\fcharset) implies, or 0
// when the set implies none (the document's own code page then applies).
int CodePageForCharset(int charset);

// The platform name of a Windows code page ("windows-1252", "windows-932"
// ...); empty when the platform has no decoder for it.
QByteArray EncodingNameForCodePage(int codePage);

// Decodes BYTES in CODEPAGE; an unknown code page decodes as Windows-1252.
// Bytes that the code page does not map become U+FFFD.
QString DecodeCodePage(int codePage, const QByteArray& bytes);

// The characters of a single-byte code page, byte by byte, the same as
// DecodeCodePage() gives; null for code pages whose characters may take more
// than one byte (those of East Asian scripts, UTF-8, UTF-16). Built once and
// kept for the program's life.
using SingleByteTable = std::array<char16_t, 256>;
const SingleByteTable* SingleByteCodePage(int codePage);

// Picture fonts (\fcharset2) have no code page. The Symbol font's
// characters become the Unicode characters they show ("a" is alpha); of
// Wingdings, the bullets and boxes that lists use. Other bytes read as
// Windows-1252.
enum class SymbolFont { None, Symbol, Wingdings };
QString DecodeSymbolFont(SymbolFont font, const QByteArray& bytes);
// The same for one byte.
char16_t SymbolFontCharacter(SymbolFont font, unsigned char byte);

} // namespace verbolo
