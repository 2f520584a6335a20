#include "export/resultexporttable.h"

#include "export/resultexportcharsets.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

namespace verbolo {

namespace {

constexpr std::uint64_t Entry(ResultCharsetTable::Tag tag) { return std::uint64_t(tag) << 56; }

std::uint64_t BytesEntry(const char* bytes, qsizetype length)
{
    std::uint64_t e = std::uint64_t(length) << 56;
    for (qsizetype i = 0; i < length; ++i)
        e |= std::uint64_t(std::uint8_t(bytes[i])) << (8 * i);
    return e;
}

// Converting to the set and back, one character at a time. Encoders keep a
// state, so the probes of one set take turns.
struct Prober {
    std::mutex lock;
    QStringEncoder encoder;
    QStringDecoder decoder;
};

Prober& ProberFor(const QString& charset)
{
    static std::mutex registryLock;
    static QHash<QString, std::shared_ptr<Prober>> probers;
    std::lock_guard guard(registryLock);
    std::shared_ptr<Prober>& p = probers[charset];
    if (!p) {
        p = std::make_shared<Prober>();
        p->encoder = QStringEncoder(charset.toLatin1().constData());
        p->decoder = QStringDecoder(charset.toLatin1().constData());
    }
    return *p;
}

// The bytes of S in CHARSET, or nothing when the set lacks it: when its
// bytes do not decode back to S, here or in the viewer.
QByteArray Probe(const QString& charset, QStringView s)
{
    // An encoder may stand in for a character it lacks with bytes that
    // decode as the replacement character: never trust those.
    if (s.size() == 1 && (s.front() == QChar::ReplacementCharacter || ViewerMisreads(charset, s.front().unicode())))
        return {};
    Prober& p = ProberFor(charset);
    std::lock_guard guard(p.lock);
    p.encoder.resetState();
    const QByteArray bytes = p.encoder.encode(s);
    if (p.encoder.hasError() || bytes.isEmpty())
        return {};
    p.decoder.resetState();
    const QString back = p.decoder.decode(bytes);
    if (p.decoder.hasError() || back != s)
        return {};
    return bytes;
}

} // namespace

ResultCharsetTable::ResultCharsetTable(const QString& charset, bool unicode)
    : charset_(charset), unicode_(unicode), entries_(new std::atomic<std::uint64_t>[0x10000])
{
    for (char32_t c = 0; c < 0x10000; ++c)
        entries_[c].store(Entry(Unknown), std::memory_order_relaxed);
    const auto text = [this](char16_t c, std::string_view bytes) {
        entries_[c].store(BytesEntry(bytes.data(), qsizetype(bytes.size())), std::memory_order_relaxed);
    };
    text(u'&', "&amp;");
    text(u'<', "&lt;");
    text(u'>', "&gt;");
    text(u'\n', "<br>\r\n");
    entries_[0x1A].store(Entry(End), std::memory_order_relaxed);
    for (char32_t c = 0xD800; c <= 0xDFFF; ++c)
        entries_[c].store(Entry(Surrogate), std::memory_order_relaxed);
    // The first 256 at once: whether the walk may copy them as they are.
    asciiSame_ = latin1Same_ = true;
    for (char16_t c = 0; c < 0x100; ++c) {
        const std::uint64_t e = entry(c);
        if (c == u'&' || c == u'<' || c == u'>' || c == u'\n' || c == 0x1A)
            continue;
        const char self = char(c);
        const bool same = e == BytesEntry(&self, 1);
        if (c < 0x80)
            asciiSame_ = asciiSame_ && same;
        else if (c >= 0xA0)
            latin1Same_ = latin1Same_ && same;
    }
    latin1Same_ = latin1Same_ && asciiSame_;
    // In UTF-8 everything of the 16-bit range but the halves of pairs is
    // known without asking: fill it now.
    if (unicode_) {
        for (char32_t c = 0x100; c < 0x10000; ++c)
            entry(char16_t(c));
    }
}

std::uint64_t ResultCharsetTable::classify(char16_t c) const
{
    const QStringView s(&c, 1);
    std::uint64_t e;
    if (unicode_) {
        // The UTF-8 of a character of the 16-bit range, not a half of a pair.
        const char bytes[3] = {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        const char two[2] = {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        const char one = char(c);
        e = c < 0x80 ? BytesEntry(&one, 1) : c < 0x800 ? BytesEntry(two, 2) : BytesEntry(bytes, 3);
        entries_[c].store(e, std::memory_order_relaxed);
        return e;
    }
    const QByteArray bytes = Probe(charset_, s);
    if (!bytes.isEmpty() && bytes.size() <= qsizetype(kMaxBytes)) {
        e = BytesEntry(bytes.constData(), bytes.size());
    } else if (!bytes.isEmpty()) {
        e = Entry(Long);
    } else {
        // Lacking: its numeric reference. A control character that no
        // reference shows as itself becomes the replacement character.
        const QByteArray reference = "&#" + QByteArray::number(ReferenceMisread(c) ? 0xFFFD : c) + ';';
        if (reference.size() <= qsizetype(kMaxBytes))
            e = BytesEntry(reference.constData(), reference.size());
        else  // eight bytes, the last ";"
            e = (BytesEntry(reference.constData(), kMaxBytes) & ~(std::uint64_t(0xFF) << 56))
                | (std::uint64_t(EightBytes) << 56);
    }
    entries_[c].store(e, std::memory_order_relaxed);
    return e;
}

QByteArray ResultCharsetTable::bytesOf(QStringView s) const
{
    return unicode_ ? s.toUtf8() : Probe(charset_, s);
}

const ResultCharsetTable& ResultCharsetTable::forCharset(const QString& charset)
{
    static std::mutex lock;
    static std::vector<std::unique_ptr<const ResultCharsetTable>> owned;
    static QHash<QString, const ResultCharsetTable*> byName;
    const QString key = charset.toLower();
    std::lock_guard guard(lock);
    if (const ResultCharsetTable* t = byName.value(key))
        return *t;
    bool valid = !charset.isEmpty();
    if (valid) {
        // Tried the way the export's converters are made.
        const QByteArray name = charset.toLatin1();
        valid = QStringEncoder(name.constData(), QStringConverter::Flag::Stateless).isValid()
                && QStringDecoder(name.constData()).isValid();
    }
    const ResultCharsetTable* t = byName.value(QString());
    if (valid || !t) {
        // No such set here: the body stays UTF-8, which holds everything.
        owned.push_back(std::make_unique<const ResultCharsetTable>(valid ? charset : QString(), !valid));
        t = owned.back().get();
        if (!valid)
            byName.insert(QString(), t);
    }
    byName.insert(key, t);
    return *t;
}

} // namespace verbolo
