#include "ui/rtf/rtfreader.h"

#include "ui/rtf/codepages.h"
#include "ui/rtf/rtfkeywords.h"

#include <QHash>

#include <limits>
#include <vector>

namespace verbolo {

namespace {

constexpr int kMaxDepth = 1024;        // deeper groups share their parent's state
constexpr int kMaxWordLength = 32;     // longer control words are cut

enum class Destination { Text, Skip, FontTable, ColorTable };

struct FontEntry {
    QString name;
    int codePage = 0;   // 0: the document's code page
    SymbolFont symbols = SymbolFont::None;
};

struct GroupState {
    Destination destination = Destination::Text;
    RtfCharFormat chars;
    RtfParagraphFormat paragraph;
    int font = -1;        // \f number; -1: none chosen
    int unicodeSkip = 1;  // \uc
    bool hidden = false;  // \v: text that is not shown
};

class Reader {
public:
    // Reads from START, where the document's first group opens.
    Reader(const QByteArray& bytes, qsizetype start, const RtfParagraphSink& sink, const RtfReadProgress& progress)
        : data_(bytes), pos_(start), sink_(sink), progress_(progress)
    {
    }

    RtfReadResult run()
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
            } else if (skipChars_ == 0 && state().destination == Destination::Text && !state().hidden
                       && static_cast<unsigned char>(c) >= 0x20) {
                // A stretch of text, taken whole.
                const qsizetype from = pos_;
                while (pos_ < n && IsPlainTextByte(p[pos_]))
                    ++pos_;
                if (pos_ == from)
                    ++pos_;   // cannot happen: C is plain text
                pendingBytes_.append(p + from, pos_ - from);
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
        endDocument();
        if (cancelled_)
            return RtfReadResult::Cancelled;
        if (progress_ && !progress_(n, n))
            return RtfReadResult::Cancelled;
        return RtfReadResult::Read;
    }

private:
    GroupState& state() { return stack_.back(); }

    // Text that stands for itself: not markup, not a line end, no control
    // character (a tab is one).
    static bool IsPlainTextByte(char c)
    {
        return static_cast<unsigned char>(c) >= 0x20 && c != '{' && c != '}' && c != '\\';
    }

    void openGroup()
    {
        if (static_cast<int>(stack_.size()) >= kMaxDepth) {
            ++overflow_;
            return;
        }
        GroupState copy = stack_.back();
        stack_.push_back(std::move(copy));
    }

    void closeGroup()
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
        const Destination closing = stack_.back().destination;
        if (closing == Destination::FontTable)
            finishFontEntry();
        stack_.pop_back();
    }

    // ---- text ------------------------------------------------------------

    void textByte(char c)
    {
        switch (state().destination) {
        case Destination::Text:
            if (state().hidden)
                break;
            if (c == '\t') {
                flushBytes();
                appendText(QString(QLatin1Char('\t')));
            } else if (static_cast<unsigned char>(c) >= 0x20) {
                pendingBytes_.append(c);
            }
            break;
        case Destination::FontTable:
            if (c == ';')
                finishFontEntry();
            else
                fontNameBytes_.append(c);
            break;
        case Destination::ColorTable:
            if (c == ';') {
                if (colorHasParts_)
                    colors_.append(colorParts_);
                else
                    colors_.append(std::nullopt);
                colorParts_ = 0;
                colorHasParts_ = false;
            }
            break;
        case Destination::Skip:
            break;
        }
    }

    int currentCodePage() const
    {
        const GroupState& s = stack_.back();
        if (s.font >= 0) {
            auto it = fonts_.constFind(s.font);
            if (it != fonts_.constEnd() && it->codePage > 0)
                return it->codePage;
        }
        return codePage_;
    }

    static bool IsAscii(const QByteArray& bytes)
    {
        for (char c : bytes)
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
        return true;
    }

    SymbolFont currentSymbolFont() const
    {
        auto it = fonts_.constFind(stack_.back().font);
        return it != fonts_.constEnd() ? it->symbols : SymbolFont::None;
    }

    void flushBytes()
    {
        if (pendingBytes_.isEmpty())
            return;
        const SymbolFont symbols = currentSymbolFont();
        if (symbols != SymbolFont::None) {
            appendText(DecodeSymbolFont(symbols, pendingBytes_));
        } else if (IsAscii(pendingBytes_)) {
            // The same in every code page.
            startRun();
            runText_.append(QLatin1StringView(pendingBytes_));
        } else {
            appendText(DecodeCodePage(currentCodePage(), pendingBytes_));
        }
        pendingBytes_.resize(0);
    }

    // Makes the run being collected one in the current format.
    void startRun()
    {
        const RtfCharFormat& f = state().chars;
        if (!runText_.isEmpty() && !(runFormat_ == f))
            flushRun();
        if (runText_.isEmpty())
            runFormat_ = f;
    }

    void appendText(const QString& text)
    {
        if (text.isEmpty())
            return;
        startRun();
        runText_ += text;
    }

    void appendUnit(char16_t unit)
    {
        flushBytes();
        if (state().hidden)
            return;
        // Picture fonts written as Unicode use the private-use page U+F0xx.
        const SymbolFont symbols = currentSymbolFont();
        if (symbols != SymbolFont::None && unit >= 0xF020 && unit <= 0xF0FF)
            unit = SymbolFontCharacter(symbols, static_cast<unsigned char>(unit & 0xFF));
        appendText(QString(QChar(unit)));
    }

    void flushRun()
    {
        if (runText_.isEmpty())
            return;
        if (NeedsSanitising(runText_))
            runText_ = Sanitised(runText_);
        paragraph_.runs.append(RtfRun{std::move(runText_), runFormat_});
        runText_ = QString();
    }

    void endParagraph()
    {
        flushBytes();
        flushRun();
        paragraph_.format = state().paragraph;
        hand(std::move(paragraph_));
        paragraph_ = RtfParagraph{};
    }

    void hand(RtfParagraph&& paragraph)
    {
        ++paragraphs_;
        if (!cancelled_ && !sink_(std::move(paragraph))) {
            cancelled_ = true;
            finished_ = true;
        }
    }

    void endDocument()
    {
        flushRun();
        if (!paragraph_.runs.isEmpty() || paragraphs_ == 0) {
            paragraph_.format = state().paragraph;
            hand(std::move(paragraph_));
        }
    }

    static bool NeedsSanitising(const QString& text)
    {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if ((u < 0x20 && u != u'\t') || (u >= 0xD800 && u <= 0xDFFF) || u == 0x2029 || u == 0xFFFC
                || u == 0xFDD0 || u == 0xFDD1 || u >= 0xFFFE)
                return true;
        }
        return false;
    }

    // Lone surrogates (a \u pair cut in half) and control characters that a
    // text document cannot hold become U+FFFD or disappear.
    static QString Sanitised(const QString& text)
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

    // ---- control words -----------------------------------------------------

    void controlSequence()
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
        const int param = static_cast<int>(qBound(lo, value, hi));
        controlWord(word, hasParam, param);
    }

    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static int HexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    void controlSymbol(char c)
    {
        if (c == '\'') {
            const char* p = data_.constData();
            const qsizetype n = data_.size();
            int hi = pos_ < n ? HexValue(p[pos_]) : -1;
            int lo = pos_ + 1 < n ? HexValue(p[pos_ + 1]) : -1;
            if (hi < 0 || lo < 0) {
                // A broken escape: skip what hex digits there are.
                if (hi >= 0)
                    ++pos_;
                return;
            }
            pos_ += 2;
            if (skipChars_ > 0) {
                --skipChars_;
                return;
            }
            const char byte = static_cast<char>(hi * 16 + lo);
            if (state().destination == Destination::Text) {
                if (!state().hidden)
                    pendingBytes_.append(byte);
            }
            else if (state().destination == Destination::FontTable)
                fontNameBytes_.append(byte);
            return;
        }
        if (c == '\r' || c == '\n') {
            // A backslash before a line end is a paragraph mark.
            controlWord("par", false, 0);
            return;
        }
        if (skipChars_ > 0 && c != '*') {
            --skipChars_;
            return;
        }
        switch (c) {
        case '\\': case '{': case '}':
            textByte(c);
            return;
        case '~':
            emitSpecial(0x00A0);
            return;
        case '_':
            emitSpecial(0x2011);
            return;
        case '-':   // optional hyphen: shown only where a line breaks
            return;
        case '*':
            flushBytes();
            state().destination = Destination::Skip;
            return;
        case '|': case ':':   // formula and index markers
            return;
        default:
            return;
        }
    }

    void emitSpecial(char16_t unit)
    {
        if (state().destination == Destination::Text && !state().hidden) {
            flushBytes();
            appendText(QString(QChar(unit)));
        }
    }

    void controlWord(QByteArrayView name, bool hasParam, int param)
    {
        flushBytes();
        const RtfKeyword keyword = LookUpKeyword(name);
        const RtfWord w = keyword.word;
        if (w == RtfWord::Binary) {
            // Binary data of PARAM bytes follows; it is never text.
            const qsizetype left = data_.size() - pos_;
            pos_ += hasParam && param > 0 ? qMin<qsizetype>(param, left) : 0;
            return;
        }
        if (skipChars_ > 0) {
            --skipChars_;
            return;
        }
        GroupState& s = state();
        if (s.destination == Destination::Skip || w == RtfWord::Unknown)
            return;   // anything unknown changes nothing that a pane shows

        // Destinations.
        switch (w) {
        case RtfWord::FontTable:
            s.destination = Destination::FontTable;
            fontNumber_ = -1;
            fontCodePage_ = 0;
            fontNameBytes_.clear();
            return;
        case RtfWord::ColorTable:
            s.destination = Destination::ColorTable;
            colors_.clear();
            colorParts_ = 0;
            colorHasParts_ = false;
            return;
        case RtfWord::Skipped:
            s.destination = Destination::Skip;
            return;
        default:
            break;
        }

        if (s.destination == Destination::FontTable) {
            if (w == RtfWord::Font) {
                finishFontEntry();
                fontNumber_ = hasParam ? param : -1;
                fontCodePage_ = 0;
                fontSymbols_ = false;
            } else if (w == RtfWord::FontCharset) {
                fontSymbols_ = param == 2;
                if (fontCodePage_ == 0)
                    fontCodePage_ = CodePageForCharset(param);
            } else if (w == RtfWord::CodePage) {
                fontCodePage_ = param;
            }
            return;
        }
        if (s.destination == Destination::ColorTable) {
            const unsigned part = static_cast<unsigned>(qBound(0, param, 255));
            if (w == RtfWord::Red) {
                colorParts_ = (colorParts_ & 0x00FFFFu) | (part << 16);
                colorHasParts_ = true;
            } else if (w == RtfWord::Green) {
                colorParts_ = (colorParts_ & 0xFF00FFu) | (part << 8);
                colorHasParts_ = true;
            } else if (w == RtfWord::Blue) {
                colorParts_ = (colorParts_ & 0xFFFF00u) | part;
                colorHasParts_ = true;
            }
            return;
        }

        RtfCharFormat& f = s.chars;
        RtfParagraphFormat& pf = s.paragraph;
        const bool on = !hasParam || param != 0;
        const int twips = qBound(-31680, param, 31680);   // 22 inches either way
        switch (w) {
        // Document settings.
        case RtfWord::AnsiCodePage:
            if (hasParam && !EncodingNameForCodePage(param).isEmpty())
                codePage_ = param;
            return;
        case RtfWord::Ansi: codePage_ = 1252; return;
        case RtfWord::Mac: codePage_ = 10000; return;
        case RtfWord::Pc: codePage_ = 437; return;
        case RtfWord::Pca: codePage_ = 850; return;
        case RtfWord::DefaultFont:
            defaultFont_ = hasParam ? param : -1;
            stack_.front().font = defaultFont_;
            if (stack_.size() > 1)
                s.font = defaultFont_;
            return;
        case RtfWord::UnicodeSkip:
            s.unicodeSkip = hasParam ? qBound(0, param, 16) : 1;
            return;
        case RtfWord::Unicode: {
            int code = param;
            if (code < 0)
                code += 65536;
            if (code >= 0 && code <= 0xFFFF && s.destination == Destination::Text)
                appendUnit(static_cast<char16_t>(code));
            skipChars_ = s.unicodeSkip;
            return;
        }

        // Text that control words stand for.
        case RtfWord::Paragraph:
            // A hidden paragraph mark joins its paragraph to the next.
            if (s.destination == Destination::Text && !s.hidden)
                endParagraph();
            return;
        case RtfWord::Special:
            emitSpecial(keyword.character);
            return;

        // Character formatting.
        case RtfWord::Plain:
            f = RtfCharFormat{};
            s.hidden = false;
            s.font = defaultFont_;
            applyFont(s);
            return;
        case RtfWord::Bold: f.bold = on; return;
        case RtfWord::Hidden: s.hidden = on; return;
        case RtfWord::Italic: f.italic = on; return;
        case RtfWord::Strike: f.strike = on; return;
        case RtfWord::UnderlineNone: f.underline = false; return;
        case RtfWord::Underline: f.underline = on; return;
        case RtfWord::FontSize: f.halfPoints = hasParam ? qBound(2, param, 3276) : 24; return;
        case RtfWord::Font:
            s.font = hasParam ? param : -1;
            applyFont(s);
            return;
        case RtfWord::Colour: f.color = colorAt(param); return;
        case RtfWord::Background: f.background = colorAt(param); return;
        case RtfWord::Super: f.vertical = 1; return;
        case RtfWord::Sub: f.vertical = -1; return;
        case RtfWord::NoSuperSub: f.vertical = 0; return;

        // Paragraph formatting.
        case RtfWord::ParagraphDefault: pf = RtfParagraphFormat{}; return;
        case RtfWord::AlignLeft: pf.alignment = RtfAlignment::Left; return;
        case RtfWord::AlignCentre: pf.alignment = RtfAlignment::Centre; return;
        case RtfWord::AlignRight: pf.alignment = RtfAlignment::Right; return;
        case RtfWord::AlignJustify: pf.alignment = RtfAlignment::Justify; return;
        case RtfWord::LeftIndent: pf.leftIndent = twips; return;
        case RtfWord::RightIndent: pf.rightIndent = twips; return;
        case RtfWord::FirstIndent: pf.firstLineIndent = twips; return;
        case RtfWord::SpaceBefore: pf.spaceBefore = qMax(0, twips); return;
        case RtfWord::SpaceAfter: pf.spaceAfter = qMax(0, twips); return;
        default:
            return;   // table words outside their tables change nothing
        }
    }

    std::optional<unsigned> colorAt(int index) const
    {
        if (index < 0 || index >= colors_.size())
            return std::nullopt;
        return colors_.at(index);
    }

    void applyFont(GroupState& s)
    {
        auto it = fonts_.constFind(s.font);
        s.chars.family = it != fonts_.constEnd() ? it->name : QString();
    }

    void finishFontEntry()
    {
        if (fontNumber_ < 0) {
            fontNameBytes_.clear();
            return;
        }
        FontEntry entry;
        entry.codePage = fontCodePage_;
        entry.name = DecodeCodePage(fontCodePage_ > 0 ? fontCodePage_ : codePage_, fontNameBytes_)
                         .trimmed();
        entry.name.remove(QChar(QChar::ReplacementCharacter));
        if (entry.name.size() > 64)
            entry.name.truncate(64);
        if (fontSymbols_)
            entry.symbols = entry.name.startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive)
                ? SymbolFont::Wingdings
                : SymbolFont::Symbol;
        if (!fonts_.contains(fontNumber_))
            fonts_.insert(fontNumber_, entry);
        fontNameBytes_.clear();
        fontNumber_ = -1;
        fontCodePage_ = 0;
        // The default font named before its table applies from here on.
        for (GroupState& g : stack_)
            if (g.destination != Destination::FontTable && g.font >= 0)
                applyFont(g);
    }

    static constexpr qsizetype kReportEvery = 256 * 1024;   // bytes read between reports

    const QByteArray& data_;
    qsizetype pos_ = 0;
    const RtfParagraphSink& sink_;
    const RtfReadProgress& progress_;
    bool cancelled_ = false;
    qsizetype paragraphs_ = 0;
    int codePage_ = 1252;
    std::vector<GroupState> stack_;
    int overflow_ = 0;
    bool finished_ = false;
    int skipChars_ = 0;
    int defaultFont_ = -1;

    QHash<int, FontEntry> fonts_;
    int fontNumber_ = -1;
    int fontCodePage_ = 0;
    bool fontSymbols_ = false;   // \fcharset2: a picture font
    QByteArray fontNameBytes_;

    QList<std::optional<unsigned>> colors_;
    unsigned colorParts_ = 0;
    bool colorHasParts_ = false;

    QByteArray pendingBytes_;
    QString runText_;
    RtfCharFormat runFormat_;
    RtfParagraph paragraph_;
};

} // namespace

qsizetype RtfStart(const QByteArray& bytes)
{
    qsizetype i = 0;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < bytes.size() && (bytes.at(i) == ' ' || bytes.at(i) == '\t' || bytes.at(i) == '\r'
                                || bytes.at(i) == '\n'))
        ++i;
    return QByteArrayView(bytes).sliced(i).startsWith("{\\rtf") ? i : -1;
}

bool LooksLikeRtf(const QByteArray& bytes)
{
    return RtfStart(bytes) >= 0;
}

RtfReadResult ReadRtf(const QByteArray& bytes, const RtfParagraphSink& sink, const RtfReadProgress& progress)
{
    const qsizetype start = RtfStart(bytes);
    if (start < 0)
        return RtfReadResult::NotRtf;
    Reader reader(bytes, start, sink, progress);
    return reader.run();
}

std::optional<RtfDocument> ReadRtf(const QByteArray& bytes)
{
    RtfDocument doc;
    const RtfReadResult result = ReadRtf(
        bytes, [&doc](RtfParagraph&& p) {
            doc.paragraphs.append(std::move(p));
            return true;
        });
    if (result != RtfReadResult::Read)
        return std::nullopt;
    return doc;
}

} // namespace verbolo
