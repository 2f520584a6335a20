#include "ui/rtf/rtfparser.h"

#include <array>
#include <limits>

namespace verbolo {

RtfParser::RtfParser(const QByteArray& bytes, qsizetype start, const RtfParagraphSink& sink,
                     const RtfReadProgress& progress)
    : data_(bytes), pos_(start), progress_(progress), text_(sink)
{
}

namespace {
// Text that stands for itself: not markup, not a line end, no control
// character (a tab is one). A table, for the loop that takes a stretch of
// text whole: 1 for ASCII, 2 for the bytes above it, 0 for the rest.
constexpr std::array<unsigned char, 256> kPlainText = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0x20; c < 256; ++c)
        t[c] = c == '{' || c == '}' || c == '\\' ? 0 : c < 0x80 ? 1 : 2;
    return t;
}();
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

RtfReadResult RtfParser::run()
{
    stack_.reserve(64);
    stack_.push_back(GroupState{});
    const qsizetype n = data_.size();
    const char* p = data_.constData();
    qsizetype nextReport = pos_;
    while (pos_ < n && !finished_) {
        if (pos_ >= nextReport) {
            if (progress_ && !progress_(pos_, n))
                return RtfReadResult::Cancelled;
            nextReport = pos_ + kReportEvery;
        }
        const char c = p[pos_];
        if (c == '{') {
            ++pos_;
            flushBytes();
            skipChars_ = 0;
            openGroup();
        } else if (c == '}') {
            ++pos_;
            flushBytes();
            skipChars_ = 0;
            closeGroup();
        } else if (c == '\\') {
            ++pos_;
            controlSequence();
        } else if (c == '\r' || c == '\n') {
            ++pos_;
        } else if (skipChars_ == 0 && showsText() && static_cast<unsigned char>(c) >= 0x20) {
            // A stretch of text, taken whole. ASCII reads the same in every
            // code page: it goes in at once, unless bytes before it wait for
            // their decoding or the font is a picture font.
            const qsizetype from = pos_;
            unsigned kinds = 0;
            for (unsigned k; pos_ < n && (k = kPlainText[static_cast<unsigned char>(p[pos_])]) != 0; ++pos_)
                kinds |= k;
            if (pos_ == from)
                ++pos_;   // cannot happen: C is plain text
            if (kinds == 1 && !text_.holdsBytes() && fonts_.symbols(state().font) == SymbolFont::None)
                text_.addAscii(p + from, pos_ - from, state().chars);
            else
                text_.addPrintableBytes(p + from, pos_ - from);
        } else {
            ++pos_;
            if (skipChars_ > 0) {
                --skipChars_;
                continue;
            }
            textByte(c);
        }
    }
    flushBytes();
    text_.endDocument(state().paragraph);
    if (text_.stopped())
        return RtfReadResult::Cancelled;
    if (progress_ && !progress_(n, n))
        return RtfReadResult::Cancelled;
    return RtfReadResult::Read;
}

void RtfParser::openGroup()
{
    if (static_cast<int>(stack_.size()) >= kMaxDepth) {
        ++overflow_;
        return;
    }
    GroupState copy = stack_.back();
    stack_.push_back(std::move(copy));
}

void RtfParser::closeGroup()
{
    if (overflow_ > 0) {
        --overflow_;
        return;
    }
    if (stack_.size() <= 2) {
        // The document's own group ends here, and with it the document;
        // what follows its closing brace is not part of it.
        finished_ = true;
        return;
    }
    if (stack_.back().destination == Destination::FontTable)
        finishFontEntry();
    stack_.pop_back();
}

void RtfParser::textByte(char c)
{
    switch (state().destination) {
    case Destination::Text:
        if (state().hidden)
            break;
        if (c == '\t') {
            flushBytes();
            addCharacter(u'\t');
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            text_.addByte(c);
        }
        break;
    case Destination::FontTable:
        if (c == ';')
            finishFontEntry();
        else
            fonts_.addNameByte(c);
        break;
    case Destination::ColorTable:
        if (c == ';')
            colors_.endEntry();
        break;
    case Destination::Skip:
        break;
    }
}

void RtfParser::decodeBytes()
{
    const GroupState& s = state();
    text_.decodeBytes(s.chars, fonts_.codePage(s.font, codePage_), fonts_.symbols(s.font));
}

void RtfParser::addCharacter(char16_t c)
{
    flushBytes();
    if (showsText())
        text_.addCharacter(c, state().chars);
}

void RtfParser::endParagraph()
{
    flushBytes();
    text_.endParagraph(state().paragraph);
    if (text_.stopped())
        finished_ = true;
}

void RtfParser::applyFont(GroupState& s)
{
    s.chars.family = fonts_.family(s.font);
}

void RtfParser::finishFontEntry()
{
    if (!fonts_.end(codePage_))
        return;
    // The default font named before its table applies from here on.
    for (GroupState& g : stack_)
        if (g.destination != Destination::FontTable && g.font >= 0)
            applyFont(g);
}

void RtfParser::controlSequence()
{
    const char* p = data_.constData();
    const qsizetype n = data_.size();
    if (pos_ >= n)
        return;
    const char c = p[pos_];
    if (!IsLetter(c)) {
        ++pos_;
        controlSymbol(c);
        return;
    }
    // The word is read in place: no copy, no allocation.
    const qsizetype wordStart = pos_;
    while (pos_ < n && IsLetter(p[pos_]))
        ++pos_;
    const QByteArrayView word(p + wordStart, qMin<qsizetype>(pos_ - wordStart, kMaxWordLength));
    bool hasParam = false;
    long long value = 0;
    bool negative = false;
    if (pos_ < n && p[pos_] == '-' && pos_ + 1 < n && IsDigit(p[pos_ + 1])) {
        negative = true;
        ++pos_;
    }
    int digits = 0;
    while (pos_ < n && IsDigit(p[pos_])) {
        hasParam = true;
        if (digits < 10)
            value = value * 10 + (p[pos_] - '0');
        ++digits;
        ++pos_;
    }
    if (negative)
        value = -value;
    if (pos_ < n && p[pos_] == ' ')
        ++pos_;   // the delimiting blank belongs to the control word
    const long long lo = std::numeric_limits<int>::min();
    const long long hi = std::numeric_limits<int>::max();
    controlWord(word, hasParam, static_cast<int>(qBound(lo, value, hi)));
}

} // namespace verbolo
