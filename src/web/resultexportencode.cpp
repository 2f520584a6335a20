#include "web/resultexportencode.h"
#include "web/resultexportoutput.h"
#include "web/resultexporttable.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstdint>

namespace verbolo {

namespace {

using namespace exportwalk;

ExportInstructions Detect()
{
#if VERBOLO_EXPORT_X86
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
        && __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2"))
        return ExportInstructions::Avx512;
    if (__builtin_cpu_supports("ssse3"))
        return ExportInstructions::Ssse3;
#endif
    return ExportInstructions::Plain;
}

std::atomic<ExportInstructions> gInstructions{Detect()};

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

class BodyWriter {
public:
    BodyWriter(QIODevice* device, const QString& charset)
        : table_(ResultCharsetTable::forCharset(charset)), out_(device),
          gather_(CurrentInstructions() == ExportInstructions::Avx512)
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
    // end of the page.
    qsizetype block(const char16_t* p, qsizetype i, qsizetype to, qsizetype n, char*& cur)
    {
#if VERBOLO_EXPORT_X86
        if (gather_)
            return blockGather(p, i, to, n, cur);
#endif
        // Kept in locals: the bytes written through OUT could otherwise be
        // any of the members.
        const std::atomic<std::uint64_t>* const entries = table_.entries();
        char* out = cur;
#if VERBOLO_EXPORT_X86
        const bool ascii = table_.asciiSame(), latin1 = table_.latin1Same();
        while (ascii && i + 16 <= to) {
            const int same = Same16(p + i, latin1, out);
            out += same;
            i += same;
            if (same == 16)
                continue;
            // The next sixteen one by one: where one character breaks a
            // group, more tend to follow (markup, a text in another script).
            if (!fromTable(entries, p, i, std::min(to, i + 16), n, out)) {
                cur = out;
                return -1;
            }
        }
#endif
        const bool more = fromTable(entries, p, i, to, n, out);
        cur = out;
        return more ? i : -1;
    }

#if VERBOLO_EXPORT_X86
    // The same walk on processors with AVX-512: eight characters' entries
    // taken together and their bytes packed at once. In Latin-1 the
    // characters written as they are go sixteen at a time first.
    __attribute__((target("avx512f,avx512bw,avx512vbmi2"))) qsizetype blockGather(const char16_t* p, qsizetype i,
                                                                                   qsizetype to, qsizetype n,
                                                                                   char*& cur)
    {
        const std::atomic<std::uint64_t>* const entries = table_.entries();
        const bool latin1 = table_.latin1Same();
        const GatherConstants k = MakeGatherConstants();
        char* out = cur;
        while (i + 32 <= to && latin1) {
            const int same = Same32(p + i, out, k);
            out += same;
            i += same;
            if (same == 32)
                continue;
            if (!gatherSixteen<false>(entries, p, i, to, n, out, k)) {
                cur = out;
                return -1;
            }
        }
        while (i + 16 <= to) {
            if (!gatherSixteen<true>(entries, p, i, to, n, out, k)) {
                cur = out;
                return -1;
            }
        }
        const bool more = fromTable(entries, p, i, to, n, out);
        cur = out;
        return more ? i : -1;
    }

    // The constants of the wide walk, made once per block and kept in
    // registers: the compiler would otherwise build each again in every
    // round.
    struct GatherConstants {
        __m512i above1, c1Mask, c1, amp, lt, gt, lf, ctrlZ;
        __m512i one, two, maxBytes, eightBytes;
    };
    __attribute__((target("avx512f,avx512bw,avx512vbmi2"))) static GatherConstants MakeGatherConstants()
    {
        GatherConstants k{_mm512_set1_epi16(0xFF),  _mm512_set1_epi16(short(0xFFE0)),
                          _mm512_set1_epi16(0x80),  _mm512_set1_epi16('&'),
                          _mm512_set1_epi16('<'),   _mm512_set1_epi16('>'),
                          _mm512_set1_epi16('\n'),  _mm512_set1_epi16(0x1A),
                          _mm512_set1_epi8(1),      _mm512_set1_epi8(2),
                          _mm512_set1_epi8(char(ResultCharsetTable::kMaxBytes)),
                          _mm512_set1_epi8(ResultCharsetTable::EightBytes)};
        asm("" : "+v"(k.above1), "+v"(k.c1Mask), "+v"(k.c1), "+v"(k.amp), "+v"(k.lt), "+v"(k.gt), "+v"(k.lf),
            "+v"(k.ctrlZ), "+v"(k.one), "+v"(k.two), "+v"(k.maxBytes), "+v"(k.eightBytes));
        return k;
    }

    // Of thirty-two characters, how many from the first Latin-1 writes as
    // their own bytes (all of 0x00 to 0xFF but "&", "<", ">", the line feed,
    // Ctrl+Z and 0x80 to 0x9F). Their bytes are written at CUR, and up to
    // thirty-two bytes more.
    __attribute__((target("avx512f,avx512bw,avx512vbmi2"), always_inline)) static inline int Same32(
        const char16_t* p, char* cur, const GatherConstants& k)
    {
        const __m512i v = _mm512_loadu_si512(p);
        const auto is = [v](__m512i c) __attribute__((target("avx512f,avx512bw"))) {
            return _mm512_cmpeq_epi16_mask(v, c);
        };
        const __mmask32 c1 = _mm512_cmpeq_epi16_mask(_mm512_and_si512(v, k.c1Mask), k.c1);
        const std::uint32_t bad = _mm512_cmpgt_epu16_mask(v, k.above1) | c1 | is(k.amp) | is(k.lt) | is(k.gt)
                                  | is(k.lf) | is(k.ctrlZ);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cur), _mm512_maskz_cvtepi16_epi8(~__mmask32(0), v));
        return bad ? std::countr_zero(bad) : 32;
    }

    // The next sixteen characters from I (fewer before TO), eight at a time
    // through their entries; false once the export stops.
    template <bool Uniform>
    __attribute__((target("avx512f,avx512bw,avx512vbmi2"), always_inline)) inline bool gatherSixteen(
        const std::atomic<std::uint64_t>* entries, const char16_t* p, qsizetype& i, qsizetype to, qsizetype n,
        char*& out, const GatherConstants& k)
    {
        for (const qsizetype stop = std::min(to, i + 16); i + 8 <= stop;) {
            if (Gather8<Uniform>(entries, p + i, out, k))
                i += 8;
            else if (!fromTable(entries, p, i, i + 8, n, out))
                return false;
        }
        return true;
    }

    // Eight characters whose entries all hold bytes: those bytes, packed, at
    // OUT, which moves past them (up to 64 bytes are written). False, and
    // nothing written, when one has none. UNIFORM tries first whether all
    // are of one byte or all of two: worth it where eight such characters
    // are common, not where the Latin-1 walk comes here for a character it
    // writes otherwise.
    template <bool Uniform>
    __attribute__((target("avx512f,avx512bw,avx512vbmi2"), always_inline)) static inline bool Gather8(
        const std::atomic<std::uint64_t>* entries, const char16_t* p, char*& out, const GatherConstants& k)
    {
        // Eight loads: quicker than the gather instruction on the processors
        // measured.
        const auto at = [entries, p](int j) {
            return static_cast<long long>(entries[p[j]].load(std::memory_order_relaxed));
        };
        const __m512i e = _mm512_set_epi64(at(7), at(6), at(5), at(4), at(3), at(2), at(1), at(0));
        // Each entry's count (its top byte) in all its eight bytes.
        const __m512i toCount = _mm512_set_epi64(0x0F0F0F0F0F0F0F0F, 0x0707070707070707, 0x0F0F0F0F0F0F0F0F,
                                                 0x0707070707070707, 0x0F0F0F0F0F0F0F0F, 0x0707070707070707,
                                                 0x0F0F0F0F0F0F0F0F, 0x0707070707070707);
        const __m512i count = _mm512_shuffle_epi8(e, toCount);
        // All of one byte or all of two (a text in the set's own script):
        // packed in one step.
        if (Uniform && _mm512_cmpeq_epi8_mask(count, k.one) == ~std::uint64_t(0)) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm512_maskz_cvtepi64_epi8(0xFF, e));
            out += 8;
            return true;
        }
        if (Uniform && _mm512_cmpeq_epi8_mask(count, k.two) == ~std::uint64_t(0)) {
            const __m512i firstWords = _mm512_set_epi16(28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28,
                                                        28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 24, 20, 16, 12, 8, 4, 0);
            _mm512_storeu_si512(out, _mm512_permutexvar_epi16(firstWords, e));
            out += 16;
            return true;
        }
        const std::uint64_t bytes = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(count, k.one), k.maxBytes)
                                    | _mm512_cmpeq_epi8_mask(count, k.eightBytes);
        if (bytes != ~std::uint64_t(0))
            return false;
        const std::uint64_t keep = _mm512_cmplt_epu8_mask(_mm512_set1_epi64(0x0706050403020100), count);
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, e));
        out += std::popcount(keep);
        return true;
    }
#endif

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

#if VERBOLO_EXPORT_X86
    // Of sixteen characters, how many from the first the set writes as their
    // own bytes: ASCII (and 0xA0 to 0xFF when LATIN1) but "&", "<", ">", the
    // line feed and Ctrl+Z. Their bytes are written at CUR, and up to
    // sixteen bytes more.
    static int Same16(const char16_t* p, bool latin1, char* cur)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
        const auto other = [latin1](__m128i v) {
            const __m128i zero = _mm_setzero_si128();
            __m128i bad;
            if (latin1) {
                // Above 0xFF, or 0x80 to 0x9F.
                const __m128i low = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFF00))), zero);
                const __m128i c1 = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFFE0))), _mm_set1_epi16(0x80));
                bad = _mm_or_si128(c1, _mm_andnot_si128(low, _mm_set1_epi16(-1)));
            } else {
                const __m128i low = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFF80))), zero);
                bad = _mm_andnot_si128(low, _mm_set1_epi16(-1));
            }
            const auto is = [v](short c) { return _mm_cmpeq_epi16(v, _mm_set1_epi16(c)); };
            return _mm_or_si128(_mm_or_si128(bad, _mm_or_si128(is('&'), is('<'))),
                                _mm_or_si128(_mm_or_si128(is('>'), is('\n')), is(0x1A)));
        };
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cur), _mm_packus_epi16(a, b));
        const unsigned bad = unsigned(_mm_movemask_epi8(_mm_packs_epi16(other(a), other(b))));
        return bad ? std::countr_zero(bad) : 16;
    }
#endif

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
    const bool gather_;
    QHash<char32_t, QByteArray> others_;
};

} // namespace

bool WriteResultBody(QIODevice* device, QStringView paneText, const QString& charset)
{
    return BodyWriter(device, charset).write(paneText);
}

ExportInstructions BestExportInstructions()
{
    static const ExportInstructions best = Detect();
    return best;
}

void UseExportInstructions(ExportInstructions level)
{
    gInstructions.store(std::min(level, BestExportInstructions()), std::memory_order_relaxed);
}

ExportInstructions exportwalk::CurrentInstructions()
{
    return gInstructions.load(std::memory_order_relaxed);
}

} // namespace verbolo