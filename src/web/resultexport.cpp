#include "web/resultexport.h"

#include "web/resultexportcharsets.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <charconv>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

namespace verbolo {

QString TargetCharsetFor(const QString& targetCode)
{
    if (targetCode == QLatin1String("ja"))
        return QStringLiteral("EUC-JP");
    if (targetCode == QLatin1String("ko"))
        return QStringLiteral("EUC-KR");
    if (targetCode == QLatin1String("ru"))
        return QStringLiteral("iso-8859-5");
    if (targetCode == QLatin1String("zh"))
        return QStringLiteral("gb2312");
    static const QStringList latin = {QStringLiteral("it"), QStringLiteral("fr"), QStringLiteral("de"),
                                      QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("pt")};
    if (latin.contains(targetCode))
        return QStringLiteral("iso-8859-1");
    return {};
}

namespace {

// Collects converted bytes in a buffer of a megabyte and hands each full
// buffer to the device: a big text needs no buffer of its size, and the
// device gets few large writes.
class ChunkedOutput {
public:
    static constexpr qsizetype kPiece = 8 * 1024;         // characters converted per call
    static constexpr qsizetype kCapacity = 1024 * 1024;   // bytes held before writing

    explicit ChunkedOutput(QIODevice* device) : device_(device)
    {
        buffer_.resize(kCapacity);
        cur_ = buffer_.data();
    }

    // Room for BYTES more bytes.
    char* room(qsizetype bytes)
    {
        if (buffer_.constData() + buffer_.size() - cur_ < bytes) {
            flush();
            if (buffer_.size() < bytes) {
                buffer_.resize(bytes);
                cur_ = buffer_.data();
            }
        }
        return cur_;
    }
    void advance(char* to) { cur_ = to; }

    // Converts RUN with ENCODER, piece by piece; pairs of surrogates are
    // never cut.
    void convert(QStringEncoder& encoder, QStringView run)
    {
        while (!run.isEmpty()) {
            qsizetype n = std::min(run.size(), kPiece);
            if (n < run.size() && run[n - 1].isHighSurrogate() && n > 1)
                --n;
            const QStringView piece = run.first(n);
            cur_ = encoder.appendToBuffer(room(encoder.requiredSpace(n)), piece);
            run = run.sliced(n);
        }
    }

    // Writes what is left; false when any write failed.
    bool finish()
    {
        flush();
        return ok_;
    }

private:
    void flush()
    {
        const qsizetype n = cur_ - buffer_.constData();
        if (n > 0 && ok_ && device_->write(buffer_.constData(), n) != n)
            ok_ = false;
        cur_ = buffer_.data();
    }

    QIODevice* device_;
    QByteArray buffer_;
    char* cur_ = nullptr;
    bool ok_ = true;
};

// The text file: UTF-8 with CR LF for each line feed, written in one pass
// straight into the output buffer. Stretches of ASCII without a line feed go
// eight characters at a time; a half of a surrogate pair that stands alone
// becomes U+FFFD.
bool WriteResultText(QIODevice* device, QStringView paneText)
{
    constexpr qsizetype kBlock = 4096;   // UTF-16 units per block; at most 3 bytes each
    ChunkedOutput out(device);
    const char16_t* p = paneText.utf16();
    const qsizetype n = paneText.size();
    for (qsizetype from = 0; from < n;) {
        const qsizetype to = std::min(n, from + kBlock);
        char* cur = out.room(3 * (to - from) + 4);
        qsizetype i = from;
        while (i < to) {
            char16_t c = p[i];
            if (c < 0x80) {
#if defined(__SSE2__)
                if (i + 8 <= to) {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFF80))),
                                                          _mm_setzero_si128());
                    const __m128i lf = _mm_cmpeq_epi16(v, _mm_set1_epi16('\n'));
                    if (_mm_movemask_epi8(ascii) == 0xFFFF && _mm_movemask_epi8(lf) == 0) {
                        _mm_storel_epi64(reinterpret_cast<__m128i*>(cur), _mm_packus_epi16(v, v));
                        cur += 8;
                        i += 8;
                        continue;
                    }
                }
#endif
                if (c == u'\n') {
                    *cur++ = '\r';
                    *cur++ = '\n';
                } else {
                    *cur++ = char(c);
                }
                ++i;
            } else if (c < 0x800) {
                *cur++ = char(0xC0 | (c >> 6));
                *cur++ = char(0x80 | (c & 0x3F));
                ++i;
            } else if (!QChar::isSurrogate(c)) {
                *cur++ = char(0xE0 | (c >> 12));
                *cur++ = char(0x80 | ((c >> 6) & 0x3F));
                *cur++ = char(0x80 | (c & 0x3F));
                ++i;
            } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
                // A pair may reach one unit past the block: the room has four bytes spare.
                const char32_t cp = QChar::surrogateToUcs4(c, p[i + 1]);
                *cur++ = char(0xF0 | (cp >> 18));
                *cur++ = char(0x80 | ((cp >> 12) & 0x3F));
                *cur++ = char(0x80 | ((cp >> 6) & 0x3F));
                *cur++ = char(0x80 | (cp & 0x3F));
                i += 2;
            } else {
                c = QChar::ReplacementCharacter;
                *cur++ = char(0xE0 | (c >> 12));
                *cur++ = char(0x80 | ((c >> 6) & 0x3F));
                *cur++ = char(0x80 | (c & 0x3F));
                ++i;
            }
        }
        out.advance(cur);
        from = i;
    }
    return out.finish();
}

// Walks the pane text once and writes the page body. Whether the character
// set has a character is found out once per character, by converting it
// there and back, and kept in a table together with its bytes; the walk then
// writes each character's bytes from the table, with no call per character.
// "&", "<", ">", the paragraph breaks, Ctrl+Z, the characters the set lacks
// and those outside the 16-bit range are handled one by one.
class BodyWriter {
public:
    explicit BodyWriter(const QString& charset) : charset_(charset)
    {
        if (!charset.isEmpty()) {
            encoder_ = QStringEncoder(charset.toLatin1().constData(), QStringConverter::Flag::Stateless);
            probeEncoder_ = QStringEncoder(charset.toLatin1().constData());
            probeDecoder_ = QStringDecoder(charset.toLatin1().constData());
        }
        if (charset.isEmpty() || !encoder_.isValid() || !probeDecoder_.isValid()) {
            // No such set here: the body stays UTF-8, which holds everything.
            encoder_ = QStringEncoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
            unicode_ = true;
        }
        code_.assign(0x10000, Code{});
        kind_.assign(0x10000, Unknown);
        kind_[u'&'] = Escape;
        kind_[u'<'] = Escape;
        kind_[u'>'] = Escape;
        kind_[u'\n'] = Break;
        kind_[0x1A] = End;
        for (char32_t c = 0xD800; c <= 0xDFFF; ++c)
            kind_[c] = Surrogate;
        // Whether the set writes every ASCII character as itself, which lets
        // the walk copy stretches of ASCII eight at a time.
        asciiSame_ = true;
        for (char16_t c = 0; c < 0x80; ++c) {
            if (kind_[c] != Unknown)
                continue;
            classify(c);
            if (code_[c].length != 1 || code_[c].bytes[0] != char(c))
                asciiSame_ = false;
        }
    }

    bool write(QIODevice* device, QStringView text)
    {
        ChunkedOutput out(device);
        const char16_t* p = text.utf16();
        const qsizetype n = text.size();
        // Blocks of characters, each with room for the longest thing one
        // character can become, so that the inner loop checks no room.
        for (qsizetype from = 0; from < n;) {
            const qsizetype to = std::min(n, from + kBlock);
            char* cur = out.room((to - from) * kMaxBytesPerChar);
            qsizetype i = from;
            bool ended = false;
            // Kept in locals: the bytes written through CUR could otherwise
            // be any of the members.
            const Code* const code = code_.data();
            const bool asciiSame = asciiSame_;
            while (i < to) {
                const char16_t c = p[i];
                if (asciiSame && c < 0x80) {
                    const qsizetype copied = copyAscii(p + i, to - i, cur);
                    i += copied;
                    cur += copied;
                    if (i == to)
                        break;
                }
                const Code e = code[p[i]];
                if (e.length) {
                    // Up to three bytes and their count: write all four,
                    // keep as many as count.
                    std::memcpy(cur, &e, 4);
                    cur += e.length;
                    ++i;
                    continue;
                }
                const Step step = special(p, i, n, cur, out);
                if (!step.cur) {
                    ended = true;  // Ctrl+Z: the page ends here
                    break;
                }
                cur = step.cur;
                i += step.length;
            }
            out.advance(cur);
            if (ended)
                break;
            from = i;  // a pair at the end of the block reaches one further
        }
        return out.finish();
    }

private:
    static constexpr qsizetype kBlock = 4096;
    // "&#1114111;" is the longest: ten bytes.
    static constexpr qsizetype kMaxBytesPerChar = 12;

    enum Kind : quint8 { Unknown, Plain, Long, Lacks, Escape, Break, End, Surrogate };

    struct Code {
        char bytes[3];
        quint8 length;  // 0: not in the table (see kind_)
    };
    static_assert(sizeof(Code) == 4);

    struct Step {
        char* cur;         // null at Ctrl+Z
        qsizetype length;  // characters taken: 1, or 2 for a pair
    };

    // A character with no bytes in the table, at I. Writes at CUR, or
    // through OUT and then at a renewed CUR.
    Step special(const char16_t* p, qsizetype i, qsizetype n, char* cur, ChunkedOutput& out)
    {
        const char16_t c = p[i];
        Kind k = Kind(kind_[c]);
        if (k == Unknown)
            k = classify(c);
        switch (k) {
        case Plain:
            std::memcpy(cur, &code_[c], 4);
            return {cur + code_[c].length, 1};
        case Escape:
            return {put(cur, c == u'&' ? "&amp;" : c == u'<' ? "&lt;" : "&gt;"), 1};
        case Break:
            return {put(cur, "<br>\r\n"), 1};
        case End:
            return {nullptr, 0};
        case Lacks:
            // A control character that no reference shows as itself
            // becomes the replacement character.
            return {putReference(cur, ReferenceMisread(c) ? 0xFFFD : c), 1};
        case Long:
            out.advance(cur);
            out.convert(encoder_, QStringView(&p[i], 1));
            return {out.room(kBlock * kMaxBytesPerChar), 1};
        case Surrogate:
        default:
            break;
        }
        if (!(QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])))
            return {putReference(cur, 0xFFFD), 1};  // a lone half of a pair: no character at all
        const char32_t cp = QChar::surrogateToUcs4(c, p[i + 1]);
        if (!hasAstral(cp, QStringView(&p[i], 2)))
            return {putReference(cur, cp), 2};
        out.advance(cur);
        out.convert(encoder_, QStringView(&p[i], 2));
        return {out.room(kBlock * kMaxBytesPerChar), 2};
    }

    Kind classify(char16_t c)
    {
        Kind k = Lacks;
        const QByteArray bytes = unicode_ ? QStringView(&c, 1).toUtf8() : probe(QStringView(&c, 1));
        if (!bytes.isEmpty() && bytes.size() <= 3) {
            Code& e = code_[c];
            std::memcpy(e.bytes, bytes.constData(), bytes.size());
            e.length = quint8(bytes.size());
            k = Plain;
        } else if (!bytes.isEmpty()) {
            k = Long;
        }
        kind_[c] = k;
        return k;
    }

    // Copies ASCII from P on, eight characters at a time, up to the first
    // group holding anything else; returns how many it copied.
    static qsizetype copyAscii(const char16_t* p, qsizetype available, char* cur)
    {
        qsizetype i = 0;
#if defined(__SSE2__)
        const __m128i high = _mm_set1_epi16(short(0xFF80));
        const __m128i zero = _mm_setzero_si128();
        for (; i + 8 <= available; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(v, high), zero);
            const __m128i special = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('&')), _mm_cmpeq_epi16(v, _mm_set1_epi16('<'))),
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('>')), _mm_cmpeq_epi16(v, _mm_set1_epi16('\n'))),
                             _mm_cmpeq_epi16(v, _mm_set1_epi16(0x1A))));
            if (_mm_movemask_epi8(ascii) != 0xFFFF || _mm_movemask_epi8(special) != 0)
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(cur + i), _mm_packus_epi16(v, v));
        }
#else
        Q_UNUSED(p);
        Q_UNUSED(available);
        Q_UNUSED(cur);
#endif
        return i;
    }

    static char* put(char* cur, std::string_view s)
    {
        std::memcpy(cur, s.data(), s.size());
        return cur + s.size();
    }

    static char* putReference(char* cur, char32_t cp)
    {
        *cur++ = '&';
        *cur++ = '#';
        cur = std::to_chars(cur, cur + 8, uint(cp)).ptr;
        *cur++ = ';';
        return cur;
    }

    // The bytes of S in the set, or nothing when the set lacks it: when its
    // bytes do not decode back to S, here or in the viewer.
    QByteArray probe(QStringView s)
    {
        // An encoder may stand in for a character it lacks with bytes that
        // decode as the replacement character: never trust those.
        if (s.size() == 1 && (s.front() == QChar::ReplacementCharacter || ViewerMisreads(charset_, s.front().unicode())))
            return {};
        probeEncoder_.resetState();
        const QByteArray bytes = probeEncoder_.encode(s);
        if (probeEncoder_.hasError() || bytes.isEmpty())
            return {};
        probeDecoder_.resetState();
        const QString back = probeDecoder_.decode(bytes);
        if (probeDecoder_.hasError() || back != s)
            return {};
        return bytes;
    }

    bool hasAstral(char32_t cp, QStringView pair)
    {
        if (unicode_)
            return true;
        auto it = astral_.constFind(cp);
        if (it == astral_.constEnd())
            it = astral_.insert(cp, !probe(pair).isEmpty());
        return it.value();
    }

    QString charset_;
    QStringEncoder encoder_;
    QStringEncoder probeEncoder_;
    QStringDecoder probeDecoder_;
    bool unicode_ = false;
    bool asciiSame_ = false;
    std::vector<quint8> kind_;
    std::vector<Code> code_;
    QHash<char32_t, bool> astral_;
};

QByteArray InMemory(const std::function<bool(QIODevice*)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(&buffer);
    return bytes;
}

} // namespace

QByteArray ResultTextBytes(QStringView paneText)
{
    return InMemory([&](QIODevice* d) { return WriteResultText(d, paneText); });
}

QByteArray ResultHtmlHeader(const QString& charset)
{
    return "<META content=\"text/html; charset=" + charset.toLatin1() + "\" http-equiv=Content-type>\r\n";
}

QByteArray ResultHtmlBody(QStringView paneText, const QString& charset)
{
    return InMemory([&](QIODevice* d) { return BodyWriter(charset).write(d, paneText); });
}

QByteArray ResultHtmlBytes(QStringView paneText, const QString& charset)
{
    return ResultHtmlHeader(charset) + ResultHtmlBody(paneText, charset);
}

ResultExport::ResultExport(QString directory) : directory_(std::move(directory)) {}

QString ResultExport::textPath() const { return QDir(directory_).filePath(textFileName()); }
QString ResultExport::htmlPath() const { return QDir(directory_).filePath(htmlFileName()); }

bool ResultExport::write(QStringView paneText, const QString& charset)
{
    error_.clear();
    if (!writeFile(textPath(), [&](QIODevice* d) { return WriteResultText(d, paneText); }))
        return false;
    return writeFile(htmlPath(), [&](QIODevice* d) {
        const QByteArray header = ResultHtmlHeader(charset);
        return d->write(header) == header.size() && BodyWriter(charset).write(d, paneText);
    });
}

bool ResultExport::writeFile(const QString& path, const std::function<bool(QIODevice*)>& content)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        error_ = QStringLiteral("Cannot create file \"%1\". %2").arg(shown, file.errorString());
        return false;
    }
    const bool written = content(&file) && file.flush();
    if (!written || file.error() != QFileDevice::NoError) {
        error_ = QStringLiteral("Cannot write file \"%1\". %2").arg(shown, file.errorString());
        file.close();
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        error_ = QStringLiteral("Cannot write file \"%1\". %2").arg(shown, file.errorString());
        return false;
    }
    return true;
}

} // namespace verbolo
