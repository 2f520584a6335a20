#include "web/resultexportencode.h"
#include "web/resultexportoutput.h"

#include <QChar>

#include <array>
#include <bit>
#include <cstdint>

namespace verbolo {

namespace {

using namespace exportwalk;

constexpr qsizetype kTextMaxBytesPerChar = 3;  // a pair: four bytes for two

// One character (or a pair) at I in UTF-8, CR LF for a line feed.
inline char* TextChar(const char16_t* p, qsizetype& i, qsizetype n, char* cur)
{
    char16_t c = p[i];
    if (c < 0x80) {
        if (c == u'\n')
            *cur++ = '\r';
        *cur++ = char(c);
        ++i;
        return cur;
    }
    if (c < 0x800) {
        *cur++ = char(0xC0 | (c >> 6));
        *cur++ = char(0x80 | (c & 0x3F));
        ++i;
        return cur;
    }
    if (QChar::isSurrogate(c)) {
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            const char32_t cp = QChar::surrogateToUcs4(c, p[i + 1]);
            *cur++ = char(0xF0 | (cp >> 18));
            *cur++ = char(0x80 | ((cp >> 12) & 0x3F));
            *cur++ = char(0x80 | ((cp >> 6) & 0x3F));
            *cur++ = char(0x80 | (cp & 0x3F));
            i += 2;
            return cur;
        }
        c = QChar::ReplacementCharacter;  // a half of a pair standing alone
    }
    *cur++ = char(0xE0 | (c >> 12));
    *cur++ = char(0x80 | ((c >> 6) & 0x3F));
    *cur++ = char(0x80 | (c & 0x3F));
    ++i;
    return cur;
}

#if VERBOLO_EXPORT_X86
// Sixteen ASCII characters, none a line feed: their bytes in one store.
inline bool TextAscii16(const char16_t* p, char* cur)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
    const __m128i high = _mm_and_si128(_mm_or_si128(a, b), _mm_set1_epi16(short(0xFF80)));
    const __m128i lf = _mm_set1_epi16('\n');
    const __m128i bad = _mm_or_si128(_mm_cmpeq_epi16(a, lf), _mm_cmpeq_epi16(b, lf));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF || _mm_movemask_epi8(bad) != 0)
        return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cur), _mm_packus_epi16(a, b));
    return true;
}

// For four characters of one, two or three bytes each, held as 32-bit
// lanes with their bytes in order: the shuffle that packs the bytes
// together, and how many there are. Indexed by the lanes of two or more
// bytes (low four bits) and those of three (high four bits).
struct Compact {
    std::array<std::uint8_t, 16> shuffle;
    std::uint8_t length;
};

constexpr std::array<Compact, 256> MakeCompact()
{
    std::array<Compact, 256> table{};
    for (int index = 0; index < 256; ++index) {
        Compact& t = table[index];
        t.shuffle.fill(0x80);
        int out = 0;
        for (int lane = 0; lane < 4; ++lane) {
            const int length = 1 + ((index >> lane) & 1) + ((index >> (lane + 4)) & 1);
            for (int b = 0; b < length; ++b)
                t.shuffle[out++] = std::uint8_t(4 * lane + b);
        }
        t.length = std::uint8_t(out);
    }
    return table;
}
constexpr std::array<Compact, 256> kCompact = MakeCompact();

// Eight characters of three bytes each: the bytes of each taken from the
// register of first and second bytes (A: 0-7 first, 8-15 second) and the
// register of third bytes (B).
constexpr std::array<std::uint8_t, 32> MakeThreeShuffle(bool fromA)
{
    std::array<std::uint8_t, 32> m{};
    for (int j = 0; j < 24; ++j) {
        const int lane = j / 3, part = j % 3;
        if (fromA)
            m[j] = part == 2 ? 0x80 : std::uint8_t(part * 8 + lane);
        else
            m[j] = part == 2 ? std::uint8_t(lane) : 0x80;
    }
    for (int j = 24; j < 32; ++j)
        m[j] = 0x80;
    return m;
}
constexpr std::array<std::uint8_t, 32> kThreeFromA = MakeThreeShuffle(true);
constexpr std::array<std::uint8_t, 32> kThreeFromB = MakeThreeShuffle(false);

__attribute__((target("ssse3"))) inline __m128i Select(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// Four characters in 32-bit lanes, none a half of a pair: their UTF-8.
__attribute__((target("ssse3"))) inline char* TextFour(__m128i c, char* cur)
{
    const __m128i low6 = _mm_set1_epi32(0x3F), cont = _mm_set1_epi32(0x80);
    const __m128i lf = _mm_cmpeq_epi32(c, _mm_set1_epi32('\n'));
    const __m128i two = _mm_cmpgt_epi32(c, _mm_set1_epi32(0x7F));
    const __m128i three = _mm_cmpgt_epi32(c, _mm_set1_epi32(0x7FF));
    const __m128i last = _mm_or_si128(_mm_and_si128(c, low6), cont);
    const __m128i middle = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(c, 6), low6), cont);
    const __m128i asTwo = _mm_or_si128(_mm_or_si128(_mm_srli_epi32(c, 6), _mm_set1_epi32(0xC0)), _mm_slli_epi32(last, 8));
    const __m128i asThree = _mm_or_si128(_mm_or_si128(_mm_srli_epi32(c, 12), _mm_set1_epi32(0xE0)),
                                         _mm_or_si128(_mm_slli_epi32(middle, 8), _mm_slli_epi32(last, 16)));
    const __m128i bytes = Select(three, asThree, Select(two, asTwo, Select(lf, _mm_set1_epi32(0x0A0D), c)));
    const int index = _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(two, lf)))
                      | (_mm_movemask_ps(_mm_castsi128_ps(three)) << 4);
    const Compact& t = kCompact[index];
    const __m128i packed = _mm_shuffle_epi8(bytes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.shuffle.data())));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cur), packed);
    return cur + t.length;
}

// For eight characters of one or two bytes each, held as 16-bit lanes with
// their bytes in order: the shuffle that packs the bytes together, and how
// many there are. Indexed by the lanes of one byte.
constexpr std::array<Compact, 256> MakeCompactTwo()
{
    std::array<Compact, 256> table{};
    for (int index = 0; index < 256; ++index) {
        Compact& t = table[index];
        t.shuffle.fill(0x80);
        int out = 0;
        for (int lane = 0; lane < 8; ++lane) {
            t.shuffle[out++] = std::uint8_t(2 * lane);
            if (!((index >> lane) & 1))
                t.shuffle[out++] = std::uint8_t(2 * lane + 1);
        }
        t.length = std::uint8_t(out);
    }
    return table;
}
constexpr std::array<Compact, 256> kCompactTwo = MakeCompactTwo();

// Eight characters below 0x800: their UTF-8, a line feed as CR LF.
__attribute__((target("ssse3"))) inline char* TextTwo(__m128i v, char* cur)
{
    const __m128i lf = _mm_cmpeq_epi16(v, _mm_set1_epi16('\n'));
    const __m128i one = _mm_andnot_si128(lf, _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFF80))),
                                                             _mm_setzero_si128()));
    const __m128i asTwo = _mm_or_si128(_mm_or_si128(_mm_srli_epi16(v, 6), _mm_set1_epi16(0xC0)),
                                       _mm_slli_epi16(_mm_or_si128(_mm_and_si128(v, _mm_set1_epi16(0x3F)),
                                                                   _mm_set1_epi16(0x80)), 8));
    const __m128i bytes = Select(one, v, Select(lf, _mm_set1_epi16(0x0A0D), asTwo));
    const int index = _mm_movemask_epi8(_mm_packs_epi16(one, _mm_setzero_si128()));
    const Compact& t = kCompactTwo[index];
    const __m128i packed = _mm_shuffle_epi8(bytes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.shuffle.data())));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cur), packed);
    return cur + t.length;
}

// Eight characters at P, none a half of a pair: their UTF-8. Returns null
// when one of them is a half of a pair.
__attribute__((target("ssse3"))) inline char* TextEight(const char16_t* p, char* cur)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i top = _mm_and_si128(v, _mm_set1_epi16(short(0xF800)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(top, _mm_set1_epi16(short(0xD800)))) != 0)
        return nullptr;
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(top, _mm_setzero_si128())) == 0) {
        // All of three bytes.
        const __m128i low6 = _mm_set1_epi16(0x3F), cont = _mm_set1_epi16(0x80);
        const __m128i first = _mm_or_si128(_mm_srli_epi16(v, 12), _mm_set1_epi16(0xE0));
        const __m128i second = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 6), low6), cont);
        const __m128i third = _mm_or_si128(_mm_and_si128(v, low6), cont);
        const __m128i a = _mm_packus_epi16(first, second);
        const __m128i b = _mm_packus_epi16(third, third);
        const auto mask = [](const std::array<std::uint8_t, 32>& m, int at) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(m.data() + at));
        };
        const __m128i out0 = _mm_or_si128(_mm_shuffle_epi8(a, mask(kThreeFromA, 0)), _mm_shuffle_epi8(b, mask(kThreeFromB, 0)));
        const __m128i out1 = _mm_or_si128(_mm_shuffle_epi8(a, mask(kThreeFromA, 16)), _mm_shuffle_epi8(b, mask(kThreeFromB, 16)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cur), out0);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(cur + 16), out1);
        return cur + 24;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(top, _mm_setzero_si128())) == 0xFFFF)
        return TextTwo(v, cur);
    cur = TextFour(_mm_unpacklo_epi16(v, _mm_setzero_si128()), cur);
    return TextFour(_mm_unpackhi_epi16(v, _mm_setzero_si128()), cur);
}

// The constants of the wide walk, made once per block and kept in
// registers: the compiler would otherwise build each again in every round.
// Those ending in 16 are for sixteen-bit lanes, the others for 32-bit ones.
struct WideConstants {
    __m512i above2_16, above1_16, lf16, lead16, low6_16, cont16, crlf16;
    __m512i surrogateMask, surrogate, lf, above1, above2, low6, cont, lead2, lead3, crlf, inGroup, groups;
};

__attribute__((target("avx512f,avx512bw,avx512vbmi2"))) inline WideConstants MakeWideConstants()
{
    WideConstants k{
        _mm512_set1_epi16(0x7FF), _mm512_set1_epi16(0x7F), _mm512_set1_epi16('\n'), _mm512_set1_epi16(0xC0),
        _mm512_set1_epi16(0x3F), _mm512_set1_epi16(0x80), _mm512_set1_epi16(0x0A0D),
        _mm512_set1_epi32(0xF800), _mm512_set1_epi32(0xD800), _mm512_set1_epi32('\n'), _mm512_set1_epi32(0x7F),
        _mm512_set1_epi32(0x7FF), _mm512_set1_epi32(0x3F), _mm512_set1_epi32(0x80), _mm512_set1_epi32(0xC0),
        _mm512_set1_epi32(0xE0), _mm512_set1_epi32(0x0A0D),
        // Three bytes of each 32-bit lane packed within its sixteen-byte
        // group, then the groups' twelve bytes together.
        _mm512_set_epi32(-1, 0x0E0D0C0A, 0x09080605, 0x04020100, -1, 0x0E0D0C0A, 0x09080605, 0x04020100, -1,
                         0x0E0D0C0A, 0x09080605, 0x04020100, -1, 0x0E0D0C0A, 0x09080605, 0x04020100),
        _mm512_set_epi32(15, 15, 15, 15, 14, 13, 12, 10, 9, 8, 6, 5, 4, 2, 1, 0)};
    asm("" : "+v"(k.above2_16), "+v"(k.above1_16), "+v"(k.lf16), "+v"(k.lead16), "+v"(k.low6_16), "+v"(k.cont16),
        "+v"(k.crlf16), "+v"(k.surrogateMask), "+v"(k.surrogate), "+v"(k.lf), "+v"(k.above1), "+v"(k.above2));
    asm("" : "+v"(k.low6), "+v"(k.cont), "+v"(k.lead2), "+v"(k.lead3), "+v"(k.crlf), "+v"(k.inGroup), "+v"(k.groups));
    return k;
}

// Sixteen characters at P, none a half of a pair: their UTF-8, each in a
// 32-bit lane, the lanes' bytes then packed together (up to 64 bytes are
// written). Null when one of them is a half of a pair.
__attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi2"), always_inline)) inline char* TextSixteen(
    const char16_t* p, char* cur, const WideConstants& k)
{
    const __m512i c = _mm512_maskz_cvtepu16_epi32(0xFFFF, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    if (_mm512_cmpeq_epi32_mask(_mm512_and_si512(c, k.surrogateMask), k.surrogate))
        return nullptr;
    const __mmask16 lf = _mm512_cmpeq_epi32_mask(c, k.lf);
    const __mmask16 two = _mm512_cmpgt_epu32_mask(c, k.above1);
    const __mmask16 three = _mm512_cmpgt_epu32_mask(c, k.above2);
    const __m512i last = _mm512_or_si512(_mm512_and_si512(c, k.low6), k.cont);
    const __m512i middle = _mm512_or_si512(_mm512_and_si512(_mm512_maskz_srli_epi32(0xFFFF, c, 6), k.low6), k.cont);
    const __m512i asThree = _mm512_or_si512(_mm512_or_si512(_mm512_maskz_srli_epi32(0xFFFF, c, 12), k.lead3),
                                            _mm512_or_si512(_mm512_maskz_slli_epi32(0xFFFF, middle, 8),
                                                            _mm512_maskz_slli_epi32(0xFFFF, last, 16)));
    if (three == 0xFFFF) {
        // All of three bytes (a text in an East Asian script): packed by
        // fixed shuffles.
        _mm512_storeu_si512(cur, _mm512_maskz_permutexvar_epi32(0xFFFF, k.groups,
                                                                _mm512_shuffle_epi8(asThree, k.inGroup)));
        return cur + 48;
    }
    const __m512i asTwo = _mm512_or_si512(_mm512_or_si512(_mm512_maskz_srli_epi32(0xFFFF, c, 6), k.lead2),
                                          _mm512_maskz_slli_epi32(0xFFFF, last, 8));
    __m512i bytes = _mm512_mask_mov_epi32(c, lf, k.crlf);
    bytes = _mm512_mask_mov_epi32(bytes, two, asTwo);
    bytes = _mm512_mask_mov_epi32(bytes, three, asThree);
    // Of each lane's four bytes: the first always, the second for two bytes
    // or more (and for CR LF), the third for three.
    const std::uint64_t keep = 0x1111111111111111 | _pdep_u64(two | lf, 0x2222222222222222)
                               | _pdep_u64(three, 0x4444444444444444);
    _mm512_storeu_si512(cur, _mm512_maskz_compress_epi8(keep, bytes));
    return cur + std::popcount(keep);
}

// Thirty-two characters at P, all below 0x800: their UTF-8, a line feed as
// CR LF (up to 64 bytes are written). Null when one is not below 0x800.
__attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi2"), always_inline)) inline char* TextShort32(
    const char16_t* p, char* cur, const WideConstants& k)
{
    const __m512i v = _mm512_loadu_si512(p);
    if (_mm512_cmpgt_epu16_mask(v, k.above2_16))
        return nullptr;
    const __mmask32 two = _mm512_cmpgt_epu16_mask(v, k.above1_16);
    const __mmask32 lf = _mm512_cmpeq_epi16_mask(v, k.lf16);
    const __m512i asTwo = _mm512_or_si512(
        _mm512_or_si512(_mm512_maskz_srli_epi16(~__mmask32(0), v, 6), k.lead16),
        _mm512_maskz_slli_epi16(~__mmask32(0), _mm512_or_si512(_mm512_and_si512(v, k.low6_16), k.cont16), 8));
    __m512i bytes = _mm512_mask_mov_epi16(v, two, asTwo);
    bytes = _mm512_mask_mov_epi16(bytes, lf, k.crlf16);
    // Every first byte, and the second where there is one.
    const std::uint64_t keep = _pdep_u64(two | lf, 0xAAAAAAAAAAAAAAAA) | 0x5555555555555555;
    _mm512_storeu_si512(cur, _mm512_maskz_compress_epi8(keep, bytes));
    return cur + std::popcount(keep);
}

__attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi2"))) qsizetype TextBlockAvx512(const char16_t* p,
                                                                                      qsizetype i, qsizetype to,
                                                                                      qsizetype n, char*& cur)
{
    const WideConstants k = MakeWideConstants();
    char* out = cur;
    while (i + 32 <= to) {
        if (char* next = TextShort32(p + i, out, k)) {
            out = next;
            i += 32;
            continue;
        }
        for (const qsizetype stop = i + 32; i + 16 <= stop;) {
            if (char* next = TextSixteen(p + i, out, k)) {
                out = next;
                i += 16;
                continue;
            }
            for (const qsizetype pairStop = i + 16; i < pairStop;)
                out = TextChar(p, i, n, out);
        }
    }
    while (i + 16 <= to) {
        if (char* next = TextSixteen(p + i, out, k)) {
            out = next;
            i += 16;
            continue;
        }
        for (const qsizetype stop = i + 16; i < stop;)
            out = TextChar(p, i, n, out);
    }
    while (i < to)
        out = TextChar(p, i, n, out);
    cur = out;
    return i;
}

// The characters from I up to TO (a pair may reach one further), sixteen
// and eight at a time, then one by one.
__attribute__((target("ssse3"))) qsizetype TextBlockSsse3(const char16_t* p, qsizetype i, qsizetype to,
                                                          qsizetype n, char*& cur)
{
    char* out = cur;
    while (i + 16 <= to) {
        if (TextAscii16(p + i, out)) {
            out += 16;
            i += 16;
            continue;
        }
        for (const qsizetype stop = i + 16; i + 8 <= stop;) {
            if (char* next = TextEight(p + i, out)) {
                out = next;
                i += 8;
            } else {
                for (const qsizetype pairStop = i + 8; i < pairStop;)
                    out = TextChar(p, i, n, out);
            }
        }
    }
    while (i < to)
        out = TextChar(p, i, n, out);
    cur = out;
    return i;
}
#endif

qsizetype TextBlockPlain(const char16_t* p, qsizetype i, qsizetype to, qsizetype n, char*& cur)
{
    char* out = cur;
#if VERBOLO_EXPORT_X86
    while (i + 16 <= to) {
        if (TextAscii16(p + i, out)) {
            out += 16;
            i += 16;
            continue;
        }
        for (const qsizetype stop = i + 16; i < stop;)
            out = TextChar(p, i, n, out);
    }
#endif
    while (i < to)
        out = TextChar(p, i, n, out);
    cur = out;
    return i;
}

using TextBlock = qsizetype (*)(const char16_t*, qsizetype, qsizetype, qsizetype, char*&);

TextBlock ChooseTextBlock(ExportInstructions level)
{
#if VERBOLO_EXPORT_X86
    if (level == ExportInstructions::Avx512)
        return TextBlockAvx512;
    if (level == ExportInstructions::Ssse3)
        return TextBlockSsse3;
#else
    Q_UNUSED(level);
#endif
    return TextBlockPlain;
}

} // namespace

bool WriteResultText(QIODevice* device, QStringView paneText)
{
    const TextBlock textBlock = ChooseTextBlock(CurrentInstructions());
    ChunkedOutput out(device);
    const char16_t* p = paneText.utf16();
    const qsizetype n = paneText.size();
    for (qsizetype from = 0; from < n;) {
        const qsizetype to = std::min(n, from + kBlock);
        char* cur = out.room((to - from) * kTextMaxBytesPerChar + kSlack);
        from = textBlock(p, from, to, n, cur);  // a pair at the end reaches one further
        out.advance(cur);
    }
    return out.finish();
}

} // namespace verbolo
