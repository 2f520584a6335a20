#pragma once
// What the two walks of the result export share: the output buffer that
// hands their bytes to the device in whole pieces, the size of the blocks
// they take the text in, and the reading of four characters as one word.
// Only the export's own sources include this.

#include <QByteArray>
#include <QIODevice>

#include <bit>
#include <cstdint>
#include <cstring>

namespace verbolo::exportwalk {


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
inline constexpr qsizetype kBlock = 4096;
// Bytes a walk may write past the last byte it means (an entry of the
// page's table is stored whole).
inline constexpr qsizetype kSlack = 8;

// Four characters read as one 64-bit word, in lanes of sixteen bits, the
// first character in the lowest lane whatever the machine's byte order, so
// that the walks test four characters with a few operations on one word.
inline std::uint64_t FourChars(const char16_t* p)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    } else {
        return std::uint64_t(p[0]) | std::uint64_t(p[1]) << 16 | std::uint64_t(p[2]) << 32
               | std::uint64_t(p[3]) << 48;
    }
}

inline constexpr std::uint64_t kLanes = 0x0001000100010001;

// The top bit of each lane of FOUR that equals C's lane; exact as to whether
// any lane does (a lane above an equal one may be marked too).
inline std::uint64_t LanesEqual(std::uint64_t four, std::uint16_t c)
{
    const std::uint64_t x = four ^ (kLanes * c);
    return (x - kLanes) & ~x & (kLanes * 0x8000);
}

// The four low bytes of the lanes of FOUR (each below 0x100), in order.
inline char* PutFourBytes(char* out, std::uint64_t four)
{
    out[0] = char(four);
    out[1] = char(four >> 16);
    out[2] = char(four >> 32);
    out[3] = char(four >> 48);
    return out + 4;
}

} // namespace verbolo::exportwalk
