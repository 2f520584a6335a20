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

RtfParagraphWriter::RtfParagraphWriter(QTextCursor& cursor) : cursor_(cursor), out_(cursor) {}

namespace {
// The number kept for KEY in CACHE, made by MAKE when there is none. The
// entry found moves to the front: documents switch among a few formats.
template <typename Key, typename Make>
int Remembered(std::vector<std::pair<Key, int>>& cache, std::size_t limit, const Key& key, Make make)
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

int RtfParagraphWriter::charFormat(const RtfCharFormat& f)
{
    return Remembered(chars_, kRemembered, f, [&] { return out_.charFormat(ToCharFormat(f)); });
}

int RtfParagraphWriter::blockFormat(const RtfParagraphFormat& f)
{
    return Remembered(blocks_, kRemembered, f, [&] { return out_.blockFormat(ToBlockFormat(f)); });
}

void RtfParagraphWriter::add(const RtfParagraph& para)
{
    TextAppender::Paragraph entry{!first_, 0, 0, 0};
    if (first_) {
        first_ = false;
        cursor_.setBlockFormat(ToBlockFormat(para.format));
        cursor_.setBlockCharFormat(para.runs.isEmpty() ? QTextCharFormat() : ToCharFormat(para.runs.first().format));
    } else {
        if (!para.runs.isEmpty()) {
            entry.charFormat = charFormat(para.runs.first().format);
        } else {
            if (emptyChars_ < 0)
                emptyChars_ = out_.charFormat(QTextCharFormat());
            entry.charFormat = emptyChars_;
        }
        entry.blockFormat = blockFormat(para.format);
    }
    for (const RtfRun& run : para.runs) {
        if (run.length > 0) {
            pieces_.push_back({int(run.length), charFormat(run.format)});
            ++entry.pieces;
        }
    }
    text_ += para.text;
    paragraphs_.push_back(entry);
    if (text_.size() >= kBatchCharacters || paragraphs_.size() >= kBatchParagraphs)
        flush();
}

void RtfParagraphWriter::flush()
{
    if (paragraphs_.empty())
        return;
    out_.insertParagraphs(text_, paragraphs_, pieces_);
    text_.resize(0);
    paragraphs_.clear();
    pieces_.clear();
}

void RtfParagraphWriter::finish()
{
    flush();
    out_.finish();
}

void InsertRtfDocument(const RtfDocument& doc, QTextCursor& cursor)
{
    RtfParagraphWriter writer(cursor);
    for (const RtfParagraph& para : doc.paragraphs)
        writer.add(para);
    writer.finish();
}

} // namespace verbolo
