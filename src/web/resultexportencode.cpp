#include "web/resultexportencode.h"

#include "web/resultexporttable.h"

#include <QHash>
#include <QIODevice>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#define VERBOLO_EXPORT_X86 1
#include <immintrin.h>
#endif

namespace verbolo {

namespace {

// Collects bytes in a buffer that stays in the processor's cache and hands
// them to the device in whole pieces: a big text needs no buffer of its
// size, and the device gets few large writes, each ending at a multiple of
// the piece's size.
class ChunkedOutput {
public:
    // Bytes per write: whole pieces at offsets that are multiples of this
    // cost the system less than pieces of any length.
    static constexpr qsizetype kPiece = 256 * 1024;
    // Room a walk may ask for at once beyond a full piece.
    static constexpr qsizetype kSpare = 64 * 1024;

    explicit ChunkedOutput(QIODevice* device)
        : device_(device), next_(kPiece - device->pos() % kPiece)
    {
        buffer_.resize(kPiece + kSpare);
        cur_ = buffer_.data();
    }

    // Room for BYTES more bytes.
    char* room(qsizetype bytes)
    {
        for (qsizetype held = cur_ - buffer_.constData(); held >= next_; held = cur_ - buffer_.constData()) {
            // A whole piece out; what is beyond it moves to the front.
            write(buffer_.constData(), next_);
            std::memmove(buffer_.data(), buffer_.constData() + next_, size_t(held - next_));
            cur_ = buffer_.data() + (held - next_);
            next_ = kPiece;
        }
        if (buffer_.constData() + buffer_.size() - cur_ < bytes) {
            const qsizetype at = cur_ - buffer_.constData();
            buffer_.resize(at + bytes);
            cur_ = buffer_.data() + at;
        }
        return cur_;
    }
    void advance(char* to) { cur_ = to; }

    // Writes what is left; false when any write failed.
    bool finish()
    {
        write(buffer_.constData(), cur_ - buffer_.constData());
        cur_ = buffer_.data();
        return ok_;
    }

private:
    void write(const char* data, qsizetype n)
    {
        if (n > 0 && ok_ && device_->write(data, n) != n)
            ok_ = false;
    }

    QIODevice* device_;
    QByteArray buffer_;
    char* cur_ = nullptr;
    qsizetype next_;  // bytes of the next write: up to the next whole piece
    bool ok_ = true;
};

// Characters per block: each block gets room for the most its characters
// can become, so that the walks check no room inside a block.
constexpr qsizetype kBlock = 4096;
// Bytes a vector store may write past the last byte it means.
constexpr qsizetype kSlack = 32;

// ---- Result.txt ------------------------------------------------------------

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

// Sixteen characters at P, none a half of a pair: their UTF-8, each in a
// 32-bit lane, the lanes' bytes then packed together (up to 64 bytes are
// written). Null when one of them is a half of a pair.
__attribute__((target("avx512f,avx512bw,avx512vbmi2"))) inline char* TextSixteen(const char16_t* p, char* cur)
{
    const __m512i c = _mm512_maskz_cvtepu16_epi32(0xFFFF, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    if (_mm512_cmpeq_epi32_mask(_mm512_and_si512(c, _mm512_set1_epi32(0xF800)), _mm512_set1_epi32(0xD800)))
        return nullptr;
    const __mmask16 lf = _mm512_cmpeq_epi32_mask(c, _mm512_set1_epi32('\n'));
    const __mmask16 two = _mm512_cmpgt_epu32_mask(c, _mm512_set1_epi32(0x7F));
    const __mmask16 three = _mm512_cmpgt_epu32_mask(c, _mm512_set1_epi32(0x7FF));
    const __m512i last = _mm512_or_si512(_mm512_and_si512(c, _mm512_set1_epi32(0x3F)), _mm512_set1_epi32(0x80));
    const __m512i middle = _mm512_or_si512(_mm512_and_si512(_mm512_maskz_srli_epi32(0xFFFF, c, 6), _mm512_set1_epi32(0x3F)), _mm512_set1_epi32(0x80));
    const __m512i asTwo = _mm512_or_si512(_mm512_or_si512(_mm512_maskz_srli_epi32(0xFFFF, c, 6), _mm512_set1_epi32(0xC0)), _mm512_maskz_slli_epi32(0xFFFF, last, 8));
    const __m512i asThree = _mm512_or_si512(_mm512_or_si512(_mm512_maskz_srli_epi32(0xFFFF, c, 12), _mm512_set1_epi32(0xE0)),
                                            _mm512_or_si512(_mm512_maskz_slli_epi32(0xFFFF, middle, 8), _mm512_maskz_slli_epi32(0xFFFF, last, 16)));
    __m512i bytes = _mm512_mask_mov_epi32(c, lf, _mm512_set1_epi32(0x0A0D));
    bytes = _mm512_mask_mov_epi32(bytes, two, asTwo);
    bytes = _mm512_mask_mov_epi32(bytes, three, asThree);
    __m512i count = _mm512_mask_add_epi32(_mm512_set1_epi32(1), __mmask16(two | lf), _mm512_set1_epi32(1), _mm512_set1_epi32(1));
    count = _mm512_mask_add_epi32(count, three, count, _mm512_set1_epi32(1));
    // Each lane's count in all its four bytes: keep the bytes below it.
    const __m512i counts = _mm512_mullo_epi32(count, _mm512_set1_epi32(0x01010101));
    const std::uint64_t keep = _mm512_cmplt_epu8_mask(_mm512_set1_epi32(0x03020100), counts);
    _mm512_storeu_si512(cur, _mm512_maskz_compress_epi8(keep, bytes));
    return cur + std::popcount(keep);
}

// Thirty-two characters at P, all below 0x800: their UTF-8, a line feed as
// CR LF (up to 64 bytes are written). Null when one is not below 0x800.
__attribute__((target("avx512f,avx512bw,avx512vbmi2"))) inline char* TextShort32(const char16_t* p, char* cur)
{
    const __m512i v = _mm512_loadu_si512(p);
    if (_mm512_cmpgt_epu16_mask(v, _mm512_set1_epi16(0x7FF)))
        return nullptr;
    const __mmask32 two = _mm512_cmpgt_epu16_mask(v, _mm512_set1_epi16(0x7F));
    const __mmask32 lf = _mm512_cmpeq_epi16_mask(v, _mm512_set1_epi16('\n'));
    const __m512i asTwo = _mm512_or_si512(
        _mm512_or_si512(_mm512_maskz_srli_epi16(~__mmask32(0), v, 6), _mm512_set1_epi16(0xC0)),
        _mm512_maskz_slli_epi16(~__mmask32(0), _mm512_or_si512(_mm512_and_si512(v, _mm512_set1_epi16(0x3F)),
                                                                _mm512_set1_epi16(0x80)), 8));
    __m512i bytes = _mm512_mask_mov_epi16(v, two, asTwo);
    bytes = _mm512_mask_mov_epi16(bytes, lf, _mm512_set1_epi16(0x0A0D));
    // Every first byte, and the second where there is one.
    const __m512i second = _mm512_or_si512(_mm512_movm_epi16(__mmask32(two | lf)), _mm512_set1_epi16(0x00FF));
    const std::uint64_t keep = _mm512_movepi8_mask(second);
    _mm512_storeu_si512(cur, _mm512_maskz_compress_epi8(keep, bytes));
    return cur + std::popcount(keep);
}

__attribute__((target("avx512f,avx512bw,avx512vbmi2"))) qsizetype TextBlockAvx512(const char16_t* p, qsizetype i,
                                                                                 qsizetype to, qsizetype n,
                                                                                 char*& cur)
{
    char* out = cur;
    while (i + 32 <= to) {
        if (char* next = TextShort32(p + i, out)) {
            out = next;
            i += 32;
            continue;
        }
        for (const qsizetype stop = i + 32; i + 16 <= stop;) {
            if (char* next = TextSixteen(p + i, out)) {
                out = next;
                i += 16;
                continue;
            }
            for (const qsizetype pairStop = i + 16; i < pairStop;)
                out = TextChar(p, i, n, out);
        }
    }
    while (i + 16 <= to) {
        if (char* next = TextSixteen(p + i, out)) {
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

ExportInstructions Detect()
{
#if VERBOLO_EXPORT_X86
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
        && __builtin_cpu_supports("avx512vbmi2"))
        return ExportInstructions::Avx512;
    if (__builtin_cpu_supports("ssse3"))
        return ExportInstructions::Ssse3;
#endif
    return ExportInstructions::Plain;
}

std::atomic<ExportInstructions> gInstructions{Detect()};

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

// ---- Result.htm's body -----------------------------------------------------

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
          gather_(gInstructions.load(std::memory_order_relaxed) == ExportInstructions::Avx512)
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
        char* out = cur;
        while (i + 32 <= to && latin1) {
            const int same = Same32(p + i, out);
            out += same;
            i += same;
            if (same == 32)
                continue;
            for (const qsizetype stop = std::min(to, i + 16); i + 8 <= stop;) {
                if (Gather8(entries, p + i, out)) {
                    i += 8;
                } else if (!fromTable(entries, p, i, i + 8, n, out)) {
                    cur = out;
                    return -1;
                }
            }
        }
        while (i + 16 <= to) {
            for (const qsizetype stop = std::min(to, i + 16); i + 8 <= stop;) {
                if (Gather8(entries, p + i, out)) {
                    i += 8;
                } else if (!fromTable(entries, p, i, i + 8, n, out)) {
                    cur = out;
                    return -1;
                }
            }
        }
        const bool more = fromTable(entries, p, i, to, n, out);
        cur = out;
        return more ? i : -1;
    }

    // Of thirty-two characters, how many from the first Latin-1 writes as
    // their own bytes (all of 0x00 to 0xFF but "&", "<", ">", the line feed,
    // Ctrl+Z and 0x80 to 0x9F). Their bytes are written at CUR, and up to
    // thirty-two bytes more.
    __attribute__((target("avx512f,avx512bw,avx512vbmi2"))) static int Same32(const char16_t* p, char* cur)
    {
        const __m512i v = _mm512_loadu_si512(p);
        const auto is = [v](short c) __attribute__((target("avx512f,avx512bw"))) {
            return _mm512_cmpeq_epi16_mask(v, _mm512_set1_epi16(c));
        };
        const __mmask32 c1 = _mm512_cmpeq_epi16_mask(_mm512_and_si512(v, _mm512_set1_epi16(short(0xFFE0))),
                                                     _mm512_set1_epi16(0x80));
        const std::uint32_t bad = _mm512_cmpgt_epu16_mask(v, _mm512_set1_epi16(0xFF)) | c1 | is('&') | is('<')
                                  | is('>') | is('\n') | is(0x1A);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cur), _mm512_maskz_cvtepi16_epi8(~__mmask32(0), v));
        return bad ? std::countr_zero(bad) : 32;
    }

    // Eight characters whose entries all hold bytes: those bytes, packed, at
    // OUT, which moves past them (up to 64 bytes are written). False, and
    // nothing written, when one has none.
    __attribute__((target("avx512f,avx512bw,avx512vbmi2"))) static bool Gather8(
        const std::atomic<std::uint64_t>* entries, const char16_t* p, char*& out)
    {
        // Eight loads: quicker than the gather instruction on the processors
        // measured.
        const auto at = [entries, p](int k) {
            return static_cast<long long>(entries[p[k]].load(std::memory_order_relaxed));
        };
        const __m512i e = _mm512_set_epi64(at(7), at(6), at(5), at(4), at(3), at(2), at(1), at(0));
        // Each entry's count (its top byte) in all its eight bytes.
        const __m512i toCount = _mm512_set_epi64(0x0F0F0F0F0F0F0F0F, 0x0707070707070707, 0x0F0F0F0F0F0F0F0F,
                                                 0x0707070707070707, 0x0F0F0F0F0F0F0F0F, 0x0707070707070707,
                                                 0x0F0F0F0F0F0F0F0F, 0x0707070707070707);
        const __m512i count = _mm512_shuffle_epi8(e, toCount);
        const std::uint64_t bytes = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(count, _mm512_set1_epi8(1)),
                                                           _mm512_set1_epi8(char(ResultCharsetTable::kMaxBytes)))
                                    | _mm512_cmpeq_epi8_mask(count, _mm512_set1_epi8(ResultCharsetTable::EightBytes));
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

bool WriteResultText(QIODevice* device, QStringView paneText)
{
    const TextBlock textBlock = ChooseTextBlock(gInstructions.load(std::memory_order_relaxed));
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

} // namespace verbolo
