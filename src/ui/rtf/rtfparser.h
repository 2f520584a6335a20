#pragma once
// The RTF reader's inside: walks the file byte by byte through groups
// ({...}, each with the formatting state it inherits), control words
// (\b, \fs24, \'e9, \u8364) and destinations (the body's text, the font and
// colour tables, and the parts it skips). Text goes to the text collector,
// table entries to the tables. The group and destination walk is in
// rtfparser.cpp, what each control word does in rtfcontrolwords.cpp.
// Only rtfreader.cpp uses it.

#include "ui/rtf/rtfkeywords.h"
#include "ui/rtf/rtfreader.h"
#include "ui/rtf/rtftables.h"
#include "ui/rtf/rtftext.h"

#include <QByteArrayView>

#include <vector>

namespace verbolo {

class RtfParser {
public:
    // Reads BYTES from START, where the document's first group opens.
    RtfParser(const QByteArray& bytes, qsizetype start, const RtfParagraphSink& sink, const RtfReadProgress& progress);
    RtfReadResult run();

private:
    enum class Destination { Text, Skip, FontTable, ColorTable };

    // What a group inherits from the group around it.
    struct GroupState {
        Destination destination = Destination::Text;
        RtfCharFormat chars;
        RtfParagraphFormat paragraph;
        int font = -1;        // \f number; -1: none chosen
        int unicodeSkip = 1;  // \uc
        bool hidden = false;  // \v: text that is not shown
    };

    static constexpr int kMaxDepth = 1024;      // deeper groups share their parent's state
    static constexpr int kMaxWordLength = 32;   // longer control words are cut
    static constexpr qsizetype kReportEvery = 256 * 1024;   // bytes read between reports

    // rtfparser.cpp: groups, bytes, text.
    GroupState& state() { return stack_.back(); }
    const GroupState& state() const { return stack_.back(); }
    bool showsText() const { return state().destination == Destination::Text && !state().hidden; }
    void openGroup();
    void closeGroup();
    void textByte(char c);
    void flushBytes()
    {
        if (text_.holdsBytes())
            decodeBytes();
    }
    void decodeBytes();
    void addCharacter(char16_t c);
    void endParagraph();
    void applyFont(GroupState& s);
    void finishFontEntry();
    void controlSequence();

    // rtfcontrolwords.cpp: what each control word and symbol does.
    void controlSymbol(char c);
    void controlWord(QByteArrayView name, bool hasParam, int param);
    void tableWord(RtfWord w, bool hasParam, int param);
    void formatWord(RtfWord w, bool hasParam, int param, char16_t character);

    const QByteArray& data_;
    qsizetype pos_ = 0;
    const RtfReadProgress& progress_;
    RtfTextCollector text_;
    std::vector<GroupState> stack_;
    int overflow_ = 0;
    bool finished_ = false;
    int skipChars_ = 0;
    int codePage_ = 1252;
    int defaultFont_ = -1;
    RtfFontTable fonts_;
    RtfColorTable colors_;
};

} // namespace verbolo
