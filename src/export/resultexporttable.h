#pragma once
// What the result page writes for each 16-bit character in one character
// set: its bytes (at most seven: the named references and "<br>" with CR LF
// are held like the bytes of a character), or how it is written instead (a
// numeric character reference, the end of the page ...).
//
// One table per character set lives as long as the program and is shared by
// every export, so the cost of finding out what a set holds is paid once per
// character, not once per export. A set's table starts out knowing the
// characters the page writes specially and the first 256 characters; any
// other character is found out the first time a text holds it, by converting
// it to the set and back (and by the table of characters the viewer's engine
// misreads). Entries are read and filled without a lock: an entry is one
// word, and filling it twice gives the same word.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <atomic>
#include <cstdint>
#include <memory>

namespace verbolo {

class ResultCharsetTable {
public:
    // How a character is written, kept in the top byte of its entry. 1 to 7:
    // that many bytes, held in the low bytes of the entry. A character the
    // set lacks has the bytes of its numeric reference ("&#8364;"); one of
    // eight bytes ("&#54620;") ends in ";", which is then the top byte and
    // tag: the entry stored whole is the reference.
    enum Tag : std::uint8_t {
        Unknown = 0,
        Long = 0x10,  // more than seven bytes in the set: converted when met
        End,          // Ctrl+Z: the page ends before it
        Surrogate,    // a half of a pair
        EightBytes = ';',
    };
    static constexpr unsigned kMaxBytes = 7;

    static std::uint8_t tagOf(std::uint64_t entry) { return std::uint8_t(entry >> 56); }

    // The table for CHARSET (a result character set name, in any letter
    // case); an empty name, or one this system cannot convert to, gives the
    // table for UTF-8.
    static const ResultCharsetTable& forCharset(const QString& charset);

    // The entry of C, never Unknown: found out now if it was not yet.
    std::uint64_t entry(char16_t c) const
    {
        const std::uint64_t e = entries_[c].load(std::memory_order_relaxed);
        return tagOf(e) != Unknown ? e : classify(c);
    }
    // The entry as the table holds it, Unknown included: for the walk's fast
    // path, which calls entry() for anything but bytes.
    const std::atomic<std::uint64_t>* entries() const { return entries_.get(); }

    // True when every character below 0x80 but "&", "<", ">", the line feed
    // and Ctrl+Z is written as its own single byte; likewise 0xA0 to 0xFF for
    // latin1Same().
    bool asciiSame() const { return asciiSame_; }
    bool latin1Same() const { return latin1Same_; }
    bool isUnicode() const { return unicode_; }

    // The bytes of a character outside the 16-bit range, or of a Long one,
    // in the set; empty when the set lacks it.
    QByteArray bytesOf(QStringView s) const;

    ResultCharsetTable(const QString& charset, bool unicode);

private:
    std::uint64_t classify(char16_t c) const;

    QString charset_;  // as the encoder takes it
    bool unicode_;
    bool asciiSame_ = false;
    bool latin1Same_ = false;
    std::unique_ptr<std::atomic<std::uint64_t>[]> entries_;
};

} // namespace verbolo
