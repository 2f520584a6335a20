/*
 * Keeps the font and colour tables that the reader fills while it walks the font and colour table
 * groups, and answers the text's lookups from them. A font entry is built up in member state
 * between begin() and end(), then stored in a hash keyed by its number. find() keeps a pointer to
 * the last entry looked up, and end() drops that pointer whenever the hash gains an entry. Colours
 * are packed as 0xRRGGBB into a list indexed by entry order, with the automatic colour held as an
 * empty optional.
 */
#include "ui/rtf/rtftables.h"

namespace verbolo {

void RtfFontTable::begin(int number)
{
    number_ = number;
    codePage_ = 0;
    pictureFont_ = false;
    name_.clear();
}

void RtfFontTable::setCharset(int charset)
{
    // An explicit code page wins in either order: a later setCodePage() overwrites this value, and
    // an earlier nonzero one keeps codePage_ from being 0, so the charset is ignored.
    pictureFont_ = charset == 2;
    if (codePage_ == 0)
        codePage_ = CodePageForCharset(charset);
}

void RtfFontTable::setCodePage(int codePage)
{
    codePage_ = codePage;
}

bool RtfFontTable::end(int documentCodePage)
{
    if (number_ < 0) {
        name_.clear();
        return false;
    }
    Entry entry;
    entry.codePage = codePage_;
    entry.name = DecodeCodePage(codePage_ > 0 ? codePage_ : documentCodePage, name_).trimmed();
    entry.name.remove(QChar(QChar::ReplacementCharacter));
    if (entry.name.size() > 64)
        entry.name.truncate(64);
    if (pictureFont_)
        entry.symbols = entry.name.startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive) ? SymbolFont::Wingdings
                                                                                              : SymbolFont::Symbol;
    // After this insert, a cached miss for this number would be stale, and so would a pointer into
    // the rehashed table.
    if (!fonts_.contains(number_)) {
        fonts_.insert(number_, entry);
        foundNumber_ = -1;   // the table may have moved its entries
        found_ = nullptr;
    }
    name_.clear();
    number_ = -1;
    codePage_ = 0;
    return true;
}

const RtfFontTable::Entry* RtfFontTable::find(int number) const
{
    if (number < 0)
        return nullptr;
    if (number != foundNumber_) {
        auto it = fonts_.constFind(number);
        found_ = it != fonts_.constEnd() ? &*it : nullptr;
        foundNumber_ = number;
    }
    return found_;
}

QString RtfFontTable::family(int number) const
{
    const Entry* e = find(number);
    return e ? e->name : QString();
}

int RtfFontTable::codePage(int number, int documentCodePage) const
{
    const Entry* e = find(number);
    return e && e->codePage > 0 ? e->codePage : documentCodePage;
}

SymbolFont RtfFontTable::symbols(int number) const
{
    const Entry* e = find(number);
    return e ? e->symbols : SymbolFont::None;
}

void RtfColorTable::clear()
{
    colors_.clear();
    parts_ = 0;
    hasParts_ = false;
}

void RtfColorTable::setPart(Part part, int value)
{
    // The value is clamped to 0..255 and packed into its byte: \red255 then \green128 gives
    // 0xFF8000.
    const unsigned v = static_cast<unsigned>(qBound(0, value, 255));
    switch (part) {
    case Part::Red: parts_ = (parts_ & 0x00FFFFu) | (v << 16); break;
    case Part::Green: parts_ = (parts_ & 0xFF00FFu) | (v << 8); break;
    case Part::Blue: parts_ = (parts_ & 0xFFFF00u) | v; break;
    }
    hasParts_ = true;
}

void RtfColorTable::endEntry()
{
    if (hasParts_)
        colors_.append(parts_);
    else
        colors_.append(std::nullopt);
    parts_ = 0;
    hasParts_ = false;
}

std::optional<unsigned> RtfColorTable::at(int index) const
{
    if (index < 0 || index >= colors_.size())
        return std::nullopt;
    return colors_.at(index);
}

} // namespace verbolo
