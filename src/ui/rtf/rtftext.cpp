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

bool NeedsSanitising(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t') || (u >= 0xD800 && u <= 0xDFFF) || u == 0x2029 || u == 0xFFFC || u == 0xFDD0
            || u == 0xFDD1 || u >= 0xFFFE)
            return true;
    }
    return false;
}

// Lone surrogates (a \u pair cut in half) and control characters that a
// text document cannot hold become U+FFFD or disappear.
QString Sanitised(const QString& text)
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
    if (symbols != SymbolFont::None)
        addText(DecodeSymbolFont(symbols, bytes_), format);
    else if (IsAscii(bytes_))   // the same in every code page
        addLatin1(QLatin1StringView(bytes_), format);
    else
        addText(DecodeCodePage(codePage, bytes_), format);
    bytes_.resize(0);
}

void RtfTextCollector::startRun(const RtfCharFormat& format)
{
    if (!runText_.isEmpty() && !(runFormat_ == format))
        endRun();
    if (runText_.isEmpty())
        runFormat_ = format;
}

void RtfTextCollector::addText(const QString& text, const RtfCharFormat& format)
{
    if (text.isEmpty())
        return;
    startRun(format);
    runText_ += text;
}

void RtfTextCollector::addLatin1(QLatin1StringView text, const RtfCharFormat& format)
{
    if (text.isEmpty())
        return;
    startRun(format);
    runText_.append(text);
}

void RtfTextCollector::endRun()
{
    if (runText_.isEmpty())
        return;
    if (NeedsSanitising(runText_))
        runText_ = Sanitised(runText_);
    paragraph_.runs.append(RtfRun{std::move(runText_), runFormat_});
    runText_ = QString();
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
    if (!stopped_ && !sink_(std::move(paragraph_)))
        stopped_ = true;
    paragraph_ = RtfParagraph{};
}

} // namespace verbolo
