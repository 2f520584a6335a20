#pragma once
// What the two walks of the result export share: the output buffer that
// hands their bytes to the device in whole pieces, the size of the blocks
// they take the text in, and the level of processor instructions in use.
// Only the export's own sources include this.

#include "web/resultexportencode.h"

#include <QByteArray>
#include <QIODevice>

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#define VERBOLO_EXPORT_X86 1
#include <immintrin.h>
#endif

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
// Bytes a vector store may write past the last byte it means.
inline constexpr qsizetype kSlack = 32;

// The level the walks use now: the processor's best unless a test lowered it.
ExportInstructions CurrentInstructions();

} // namespace verbolo::exportwalk
