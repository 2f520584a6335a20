#include "ui/rtf/rtfbuilder.h"

#include <QColor>
#include <QFont>

#include <utility>

namespace verbolo {

namespace {
// Twips to the document's pixels at 96 dots per inch (1440 twips an inch).
qreal Pixels(int twips) { return twips / 15.0; }
} // namespace

QTextCharFormat ToCharFormat(const RtfCharFormat& f)
{
    QTextCharFormat c;
    if (!f.family.isEmpty())
        c.setFontFamilies(QStringList{f.family});
    if (f.halfPoints > 0)
        c.setFontPointSize(f.halfPoints / 2.0);
    c.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    c.setFontItalic(f.italic);
    c.setFontUnderline(f.underline);
    c.setFontStrikeOut(f.strike);
    if (f.color)
        c.setForeground(QColor::fromRgb(static_cast<QRgb>(*f.color | 0xFF000000u)));
    if (f.background)
        c.setBackground(QColor::fromRgb(static_cast<QRgb>(*f.background | 0xFF000000u)));
    if (f.vertical > 0)
        c.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (f.vertical < 0)
        c.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    return c;
}

QTextBlockFormat ToBlockFormat(const RtfParagraphFormat& p)
{
    QTextBlockFormat b;
    switch (p.alignment) {
    case RtfAlignment::Left: b.setAlignment(Qt::AlignLeft); break;
    case RtfAlignment::Centre: b.setAlignment(Qt::AlignHCenter); break;
    case RtfAlignment::Right: b.setAlignment(Qt::AlignRight); break;
    case RtfAlignment::Justify: b.setAlignment(Qt::AlignJustify); break;
    }
    // A negative first-line indent hangs into the left indent; the document
    // cannot place text left of its margin.
    const int left = qMax(0, p.leftIndent);
    b.setLeftMargin(Pixels(left));
    b.setRightMargin(Pixels(qMax(0, p.rightIndent)));
    b.setTextIndent(Pixels(qMax(-left, p.firstLineIndent)));
    b.setTopMargin(Pixels(p.spaceBefore));
    b.setBottomMargin(Pixels(p.spaceAfter));
    return b;
}

RtfParagraphWriter::RtfParagraphWriter(QTextCursor& cursor) : cursor_(cursor)
{
    cursor_.beginEditBlock();
    if (cursor_.hasSelection())
        cursor_.removeSelectedText();   // what is written replaces the selection
}

RtfParagraphWriter::~RtfParagraphWriter()
{
    finish();
}

namespace {
// The value kept for KEY in CACHE, made by MAKE when there is none. The
// entry found moves to the front: documents switch among a few formats.
template <typename Key, typename Value, typename Make>
const Value& Remembered(std::vector<std::pair<Key, Value>>& cache, std::size_t limit, const Key& key, Make make)
{
    for (std::size_t i = 0; i < cache.size(); ++i) {
        if (cache[i].first == key) {
            if (i > 0)
                std::swap(cache[i], cache[0]);
            return cache[0].second;
        }
    }
    if (cache.size() >= limit)
        cache.pop_back();
    cache.emplace(cache.begin(), key, make());
    return cache.front().second;
}
} // namespace

const QTextCharFormat& RtfParagraphWriter::charFormat(const RtfCharFormat& f)
{
    return Remembered(chars_, kRemembered, f, [&] { return ToCharFormat(f); });
}

const QTextBlockFormat& RtfParagraphWriter::blockFormat(const RtfParagraphFormat& f)
{
    return Remembered(blocks_, kRemembered, f, [&] { return ToBlockFormat(f); });
}

void RtfParagraphWriter::add(const RtfParagraph& para)
{
    const RtfRun* firstRun = nullptr;
    for (const RtfRun& run : para.runs) {
        if (run.length > 0) {
            firstRun = &run;
            break;
        }
    }
    // The block's own char format: that of its first run as the reader gave
    // it, even when that run holds no text.
    const RtfCharFormat* blockChars = para.runs.isEmpty() ? nullptr : &para.runs.first().format;
    if (first_) {
        first_ = false;
        cursor_.setBlockFormat(blockFormat(para.format));
        cursor_.setBlockCharFormat(blockChars ? charFormat(*blockChars) : QTextCharFormat());
        block_ = para.format;
    } else if (blockChars && firstRun == &para.runs.first() && !held_.isEmpty() && para.format == block_
               && *blockChars == heldFormat_) {
        // The cursor starts the block, in the held text's char format, when
        // it inserts the held text.
        held_ += QChar::ParagraphSeparator;
    } else {
        flush();
        cursor_.insertBlock(blockFormat(para.format), blockChars ? charFormat(*blockChars) : QTextCharFormat());
        block_ = para.format;
    }
    qsizetype at = 0;
    for (const RtfRun& run : para.runs) {
        if (run.length > 0)
            hold(QStringView(para.text).sliced(at, run.length), run.format);
        at += run.length;
    }
}

void RtfParagraphWriter::hold(QStringView text, const RtfCharFormat& format)
{
    if (!held_.isEmpty() && !(format == heldFormat_))
        flush();
    if (held_.isEmpty())
        heldFormat_ = format;
    held_ += text;
    if (held_.size() >= kHeldCharacters)
        flush();
}

void RtfParagraphWriter::flush()
{
    if (held_.isEmpty())
        return;
    cursor_.insertText(held_, charFormat(heldFormat_));
    held_.resize(0);
}

void RtfParagraphWriter::finish()
{
    if (finished_)
        return;
    finished_ = true;
    flush();
    cursor_.endEditBlock();
}

void InsertRtfDocument(const RtfDocument& doc, QTextCursor& cursor)
{
    RtfParagraphWriter writer(cursor);
    for (const RtfParagraph& para : doc.paragraphs)
        writer.add(para);
    writer.finish();
}

} // namespace verbolo
