#include "ui/rtf/rtftext.h"

namespace verbolo {

namespace {

bool IsAscii(const QByteArray& bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool NeedsSanitising(QStringView text)
{
    for (const QChar c : text)
        if (RtfTextCollector::IsSuspect(c.unicode()))
            return true;
    return false;
}

// Lone surrogates (a \u pair cut in half) and control characters that a
// text document cannot hold become U+FFFD or disappear.
QString Sanitised(QStringView text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                out += c;
                out += text.at(++i);
            } else {
                out += QChar(QChar::ReplacementCharacter);
            }
        } else if (c.isLowSurrogate()) {
            out += QChar(QChar::ReplacementCharacter);
        } else if (c.unicode() < 0x20 && c != QLatin1Char('\t')) {
            continue;
        } else if (c == QChar::ParagraphSeparator || c.unicode() == 0xFFFC || c.unicode() == 0xFDD0
                   || c.unicode() == 0xFDD1 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) {
            // Characters the text document keeps for its own structure.
            out += QChar(QChar::ReplacementCharacter);
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

void RtfTextCollector::decodeBytes(const RtfCharFormat& format, int codePage, SymbolFont symbols)
{
    if (bytes_.isEmpty())
        return;
    if (symbols != SymbolFont::None) {
        addText(DecodeSymbolFont(symbols, bytes_), format);
    } else if (IsAscii(bytes_)) {   // the same in every code page
        startRun(format);
        if (bytesSuspect_)
            suspect_ = true;
        paragraph_.text.append(QLatin1StringView(bytes_));
    } else if (const SingleByteTable* table = singleByteTable(codePage)) {
        // Byte by byte through the code page's table.
        startRun(format);
        QString& text = paragraph_.text;
        const qsizetype at = text.size();
        text.resize(at + bytes_.size());
        char16_t* out = reinterpret_cast<char16_t*>(text.data()) + at;
        for (const char b : std::as_const(bytes_)) {
            const char16_t c = (*table)[static_cast<unsigned char>(b)];
            if (IsSuspect(c))
                suspect_ = true;
            *out++ = c;
        }
    } else {
        addText(DecodeCodePage(codePage, bytes_), format);
    }
    bytes_.resize(0);
    bytesSuspect_ = false;
}

const SingleByteTable* RtfTextCollector::singleByteTable(int codePage)
{
    if (codePage != tableCodePage_) {
        table_ = SingleByteCodePage(codePage);
        tableCodePage_ = codePage;
    }
    return table_;
}

void RtfTextCollector::addText(const QString& text, const RtfCharFormat& format)
{
    if (text.isEmpty())
        return;
    startRun(format);
    if (NeedsSanitising(text))
        suspect_ = true;
    paragraph_.text += text;
}

void RtfTextCollector::newRun(const RtfCharFormat& format)
{
    endRun();
    runStart_ = paragraph_.text.size();
    paragraph_.runs.append(RtfRun{0, format});
    open_ = true;
}

void RtfTextCollector::endRun()
{
    if (!open_)
        return;
    open_ = false;
    QString& text = paragraph_.text;
    if (suspect_) {
        // Each run on its own, as a cut surrogate pair is cut by the format.
        suspect_ = false;
        const QString clean = Sanitised(text.sliced(runStart_));
        text.truncate(runStart_);
        text += clean;
    }
    // A run that cleaning left empty stays: when it is the paragraph's first,
    // its format is the block's own.
    paragraph_.runs.back().length = text.size() - runStart_;
}

void RtfTextCollector::endParagraph(const RtfParagraphFormat& format)
{
    endRun();
    paragraph_.format = format;
    hand();
}

void RtfTextCollector::endDocument(const RtfParagraphFormat& format)
{
    endRun();
    if (!paragraph_.runs.isEmpty() || paragraphs_ == 0) {
        paragraph_.format = format;
        hand();
    }
}

void RtfTextCollector::hand()
{
    ++paragraphs_;
    if (!stopped_ && !sink_(paragraph_))
        stopped_ = true;
    // The next paragraph reuses the buffers, unless the sink kept them.
    paragraph_.text.resize(0);
    paragraph_.runs.clear();
}

} // namespace verbolo
