#include "export/resultexportencode.h"
#include "export/resultexportoutput.h"
#include "export/resultexporttable.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstdint>

namespace verbolo {

namespace {

using namespace exportwalk;

// "&#1114111;" is the longest a character becomes: ten bytes; eight more
// may be written past it (an entry is stored whole).
constexpr qsizetype kBodyMaxBytesPerChar = 12;

inline char* PutReference(char* cur, char32_t cp)
{
    *cur++ = '&';
    *cur++ = '#';
    cur = std::to_chars(cur, cur + 8, std::uint32_t(cp)).ptr;
    *cur++ = ';';
    return cur;
}

// The eight bytes of an entry, its top byte last; the caller keeps as many
// as the entry holds.
inline void PutEntry(char* cur, std::uint64_t e)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(cur, &e, 8);
    } else {
        for (unsigned k = 0; k < 8; ++k)
            cur[k] = char(e >> (8 * k));
    }
}

// Whether the page writes four characters as their own low bytes: ASCII
// (and, with LATIN1, 0xA0 to 0xFF) but "&", "<", ">", the line feed and
// Ctrl+Z.
inline bool SameBytes(std::uint64_t four, bool latin1)
{
    if (latin1) {
        if ((four & (kLanes * 0xFF00)) != 0 || LanesEqual(four & (kLanes * 0xFFE0), 0x80) != 0)
            return false;
    } else if ((four & (kLanes * 0xFF80)) != 0) {
        return false;
    }
    return (LanesEqual(four, u'&') | LanesEqual(four, u'<') | LanesEqual(four, u'>') | LanesEqual(four, u'\n')
            | LanesEqual(four, 0x1A))
           == 0;
}

class BodyWriter {
public:
    BodyWriter(QIODevice* device, const QString& charset)
        : table_(ResultCharsetTable::forCharset(charset)), out_(device)
    {
    }

    bool write(QStringView text)
    {
        const char16_t* p = text.utf16();
        const qsizetype n = text.size();
        for (qsizetype from = 0; from < n;) {
            const qsizetype to = std::min(n, from + kBlock);
            char* cur = out_.room((to - from) * kBodyMaxBytesPerChar + kSlack);
            const qsizetype i = block(p, from, to, n, cur);
            out_.advance(cur);
            if (i < 0)
                break;  // Ctrl+Z: the page ends here
            from = i;   // a pair at the end of the block reaches one further
        }
        return out_.finish();
    }

private:
    struct Step {
        char* out;    // null at Ctrl+Z
        qsizetype i;  // the next character
    };

    // The characters from I up to TO; the position reached, or -1 at the
    // end of the page. Where the set writes ASCII (or Latin-1) as it is,
    // groups of four such characters are narrowed at once; the others go
    // through the table.
    qsizetype block(const char16_t* p, qsizetype i, qsizetype to, qsizetype n, char*& cur)
    {
        // Kept in locals: the bytes written through OUT could otherwise be
        // any of the members.
        const std::atomic<std::uint64_t>* const entries = table_.entries();
        const bool ascii = table_.asciiSame(), latin1 = table_.latin1Same();
        char* out = cur;
        while (ascii && i + 4 <= to) {
            const std::uint64_t four = FourChars(p + i);
            if (SameBytes(four, latin1)) {
                out = PutFourBytes(out, four);
                i += 4;
                continue;
            }
            if (!fromTable(entries, p, i, i + 4, n, out)) {
                cur = out;
                return -1;
            }
        }
        const bool more = fromTable(entries, p, i, to, n, out);
        cur = out;
        return more ? i : -1;
    }

    // The characters from I up to STOP (a pair may reach one further), one
    // by one. False at Ctrl+Z.
    Q_ALWAYS_INLINE bool fromTable(const std::atomic<std::uint64_t>* entries, const char16_t* p, qsizetype& at,
                                   qsizetype stop, qsizetype n, char*& cur)
    {
        qsizetype i = at;
        char* out = cur;
        bool more = true;
        while (i < stop) {
            const std::uint64_t e = entries[p[i]].load(std::memory_order_relaxed);
            const unsigned length = ResultCharsetTable::tagOf(e);
            if (length - 1 < ResultCharsetTable::kMaxBytes) {
                PutEntry(out, e);
                out += length;
                ++i;
                continue;
            }
            if (length == ResultCharsetTable::EightBytes) {
                PutEntry(out, e);
                out += 8;
                ++i;
                continue;
            }
            const Step step = special(p, i, n, out);
            if (!step.out) {
                more = false;
                break;
            }
            out = step.out;
            i = step.i;
        }
        at = i;
        cur = out;
        return more;
    }

    // A character at I that the table holds no bytes for, written at OUT.
    Q_NEVER_INLINE Step special(const char16_t* p, qsizetype i, qsizetype n, char* out)
    {
        const char16_t c = p[i];
        const std::uint64_t e = table_.entry(c);  // found out now if it was not yet
        const unsigned length = ResultCharsetTable::tagOf(e);
        if (length - 1 < ResultCharsetTable::kMaxBytes || length == ResultCharsetTable::EightBytes) {
            PutEntry(out, e);
            return {out + (length == ResultCharsetTable::EightBytes ? 8 : length), i + 1};
        }
        switch (length) {
        case ResultCharsetTable::End:
            return {nullptr, i};
        case ResultCharsetTable::Long:
            return {putBytes(out, QStringView(&p[i], 1), c), i + 1};
        default:
            break;
        }
        if (!(QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])))
            return {PutReference(out, 0xFFFD), i + 1};  // a lone half of a pair: no character at all
        const char32_t cp = QChar::surrogateToUcs4(c, p[i + 1]);
        return {putBytes(out, QStringView(&p[i], 2), cp), i + 2};
    }

    // The bytes of S (one character) in the set, or its reference when the
    // set lacks it. Such characters are rare: their bytes are kept for this
    // export only.
    char* putBytes(char* out, QStringView s, char32_t cp)
    {
        auto it = others_.constFind(cp);
        if (it == others_.constEnd())
            it = others_.insert(cp, table_.bytesOf(s));
        const QByteArray& bytes = it.value();
        if (bytes.isEmpty())
            return PutReference(out, cp);
        if (bytes.size() <= kBodyMaxBytesPerChar) {
            std::memcpy(out, bytes.constData(), bytes.size());
            return out + bytes.size();
        }
        // Longer than the room a character has: through the buffer.
        out_.advance(out);
        char* at = out_.room(bytes.size());
        std::memcpy(at, bytes.constData(), bytes.size());
        out_.advance(at + bytes.size());
        return out_.room(kBlock * kBodyMaxBytesPerChar + kSlack);
    }

    const ResultCharsetTable& table_;
    ChunkedOutput out_;
    QHash<char32_t, QByteArray> others_;
};

} // namespace

bool WriteResultBody(QIODevice* device, QStringView paneText, const QString& charset)
{
    return BodyWriter(device, charset).write(paneText);
}

} // namespace verbolo
