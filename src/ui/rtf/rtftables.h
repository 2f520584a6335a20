#pragma once
// The font and colour tables of an RTF document, filled entry by entry as
// the reader meets them ({\fonttbl{\f1\fcharset204 Arial;}...} and
// {\colortbl;\red255\green0\blue0;}), and what the text takes from them:
// a font's family, the code page its \'hh bytes are read in, whether it is
// a picture font, and the colour a \cf or \cb number stands for.

#include "ui/rtf/codepages.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace verbolo {

class RtfFontTable {
public:
    // Entry by entry: begin() at \fN, the settings, then end() at ';' or at
    // the entry's closing brace. An entry without a number is dropped; the
    // first entry of a number counts.
    void begin(int number);
    void setCharset(int charset);
    void setCodePage(int codePage);
    void addNameByte(char c) { name_.append(c); }
    // DOCUMENTCODEPAGE reads names of fonts without a code page of their
    // own. False when the entry had no number.
    bool end(int documentCodePage);

    // The family of font NUMBER; empty when there is none.
    QString family(int number) const;
    // The code page of font NUMBER's bytes, or DOCUMENTCODEPAGE.
    int codePage(int number, int documentCodePage) const;
    SymbolFont symbols(int number) const;

private:
    struct Entry {
        QString name;
        int codePage = 0;   // 0: the document's code page
        SymbolFont symbols = SymbolFont::None;
    };
    // The entry of font NUMBER, or none. The last one found is kept: the
    // text asks for the same font again and again.
    const Entry* find(int number) const;

    QHash<int, Entry> fonts_;
    mutable int foundNumber_ = -1;
    mutable const Entry* found_ = nullptr;
    int number_ = -1;
    int codePage_ = 0;
    bool pictureFont_ = false;   // \fcharset2
    QByteArray name_;
};

class RtfColorTable {
public:
    // Starts the table again (a document has one).
    void clear();
    // \red, \green, \blue of the entry being read: 0 to 255.
    enum class Part { Red, Green, Blue };
    void setPart(Part part, int value);
    // ';' ends an entry; one without parts is the automatic colour.
    void endEntry();
    // The colour of entry INDEX as 0xRRGGBB; none for the automatic colour
    // and numbers outside the table.
    std::optional<unsigned> at(int index) const;

private:
    QList<std::optional<unsigned>> colors_;
    unsigned parts_ = 0;
    bool hasParts_ = false;
};

} // namespace verbolo
