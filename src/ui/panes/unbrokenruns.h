#pragma once
// Text without line-break opportunities in a pane. Qt's word wrap looks for
// the end of the word in every line it lays out, so a paragraph with a very
// long run that has nowhere to break (a megabyte of letters, a long encoded
// string) takes time in proportion to the square of its length and freezes
// the window. A pane that is given such a run wraps anywhere instead, which
// costs what ordinary text costs; the text itself is never changed. A very
// long paragraph also keeps what its layout measured, so that repainting a
// few of its lines does not measure all of it again.

#include <QStringList>
#include <QStringView>

class QTextDocument;
class QTextEdit;

namespace verbolo {

// A paragraph at least this long keeps what its layout measured (glyphs,
// break opportunities) after laying out: otherwise each repaint and each
// placing of the cursor in it measures the whole paragraph again (a
// megabyte: about 40 MB of measurements made again, a tenth of a second).
inline constexpr int kLongParagraph = 20000;
// The long paragraphs of one document keep theirs while they hold this many
// characters in all (about 80 MB of measurements); more are measured again.
inline constexpr qsizetype kKeptLayoutBudget = 2 * 1024 * 1024;

// Runs up to this length keep word wrap: they wrap quickly enough, and a
// line cannot hold more anyway.
inline constexpr qsizetype kLongestWordWrapRun = 2000;

// The longest stretch of TEXT between two line-break opportunities (as the
// Unicode line breaking rules find them; a line break is one).
qsizetype LongestUnbrokenRun(QStringView text);

// Before APPENDED is added to PANE: PANE wraps anywhere from the moment it
// is given a run longer than kLongestWordWrapRun until it is emptied (word
// wrap again). Looks at APPENDED only, so the cost follows what is
// appended, not what the pane holds.
void WrapForAppendedText(QTextEdit* pane, QStringView appended);
// The same for PIECES appended one after another.
void WrapForAppendedText(QTextEdit* pane, const QStringList& pieces);

// Right before APPENDED is added at the end of PANE: its last paragraph,
// once it is kLongParagraph long with what APPENDED adds to it, keeps its
// layout's measurements (see kLongParagraph), beyond kKeptLayoutBudget too.
void KeepLayoutOfLongLastParagraph(QTextEdit* pane, QStringView appended);

// The paragraphs that a change of LENGTH characters at FROM made or left
// long keep their layout's measurements, within kKeptLayoutBudget. Called
// on the document's contentsChange, which comes before the layout.
void KeepLayoutsOfLongParagraphs(QTextDocument* document, int from, int length);

} // namespace verbolo
