#include "ui/panes/unbrokenruns.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

namespace verbolo {

qsizetype LongestUnbrokenRun(QStringView text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text.data(), int(text.size()));
    qsizetype longest = 0, last = 0;
    for (qsizetype at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary()) {
        longest = qMax(longest, at - last);
        last = at;
    }
    return qMax(longest, text.size() - last);
}

namespace {

bool IsAsciiLetterOrDigit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Whether TEXT surely has no stretch longer than kLongestWordWrapRun
// between two break opportunities, found by looking only for the plainest
// ones: a line break, and a blank between two ASCII letters or digits (the
// line breaking rules always allow a break there). False says nothing.
// TEXT follows a stretch of CARRIED characters without such an opportunity;
// TRAILING, when given, receives the stretch at its end (CARRIED included
// when TEXT has no opportunity).
bool SurelyOnlyShortRuns(QStringView text, qsizetype carried = 0, qsizetype* trailing = nullptr)
{
    qsizetype start = -carried;  // of the stretch after the last opportunity found
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if (i + 1 - start > kLongestWordWrapRun)
            return false;
        // The line break or the blank ends the stretch it is in.
        const char16_t c = text[i].unicode();
        if (c == u'\n'
            || (c == u' ' && IsAsciiLetterOrDigit(text[i - 1].unicode()) && IsAsciiLetterOrDigit(text[i + 1].unicode())))
            start = i + 1;
    }
    if (trailing)
        *trailing = text.size() - start;
    return text.size() - start <= kLongestWordWrapRun;
}

} // namespace

void WrapForAppendedText(QTextEdit* pane, QStringView appended)
{
    // An empty pane starts over with word wrap.
    if (pane->document()->isEmpty() && pane->wordWrapMode() == QTextOption::WrapAnywhere)
        pane->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    if (pane->wordWrapMode() == QTextOption::WrapAnywhere || appended.size() <= kLongestWordWrapRun)
        return;
    // Ordinary text is seen to be so at a glance; the line breaking rules
    // are asked only about the rest.
    if (!SurelyOnlyShortRuns(appended) && LongestUnbrokenRun(appended) > kLongestWordWrapRun)
        pane->setWordWrapMode(QTextOption::WrapAnywhere);
}

void WrapForAppendedText(QTextEdit* pane, const QStringList& pieces)
{
    // Plainly ordinary pieces, also where one runs into the next, are seen
    // to be so without joining them.
    qsizetype carried = 0;
    bool plain = true;
    for (const QString& piece : pieces)
        if (!(plain = SurelyOnlyShortRuns(piece, carried, &carried)))
            break;
    if (plain || pieces.size() == 1)
        WrapForAppendedText(pane, plain ? QStringView() : QStringView(pieces.first()));
    else if (pane->wordWrapMode() != QTextOption::WrapAnywhere || pane->document()->isEmpty())
        WrapForAppendedText(pane, pieces.join(QString()));
}

namespace {

// The long paragraphs of one document that keep their layout's measurements,
// each by a cursor in it, so that the budget is checked without visiting
// every paragraph.
class KeptLayouts : public QObject {
public:
    explicit KeptLayouts(QTextDocument* document) : QObject(document) { setObjectName(kName); }

    static KeptLayouts* of(QTextDocument* document)
    {
        auto* kept = dynamic_cast<KeptLayouts*>(document->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly));
        return kept ? kept : new KeptLayouts(document);
    }

    // Whether BLOCK keeps its measurements: it is long and the budget
    // allows it.
    bool keep(const QTextBlock& block)
    {
        const qsizetype length = block.length();
        if (!block.isValid() || length < kLongParagraph)
            return false;
        QTextLayout* layout = block.layout();
        if (layout->cacheEnabled())
            return true;
        qsizetype total = 0;
        QList<int> counted;  // block numbers: two cursors may end up in one block
        for (auto it = cursors_.begin(); it != cursors_.end();) {
            const QTextBlock b = it->block();
            if (!b.isValid() || !b.layout()->cacheEnabled() || counted.contains(b.blockNumber())) {
                it = cursors_.erase(it);
                continue;
            }
            counted << b.blockNumber();
            total += b.length();
            ++it;
        }
        if (total + length > kKeptLayoutBudget)
            return false;
        layout->setCacheEnabled(true);
        cursors_ << QTextCursor(block);
        return true;
    }

private:
    static constexpr QLatin1StringView kName{"verbolo-kept-layouts"};
    QList<QTextCursor> cursors_;
};

} // namespace

void KeepLayoutsOfLongParagraphs(QTextDocument* document, int from, int length)
{
    QTextBlock block = document->findBlock(from);
    if (length < kLongParagraph && block.length() < kLongParagraph)
        return;
    KeptLayouts* kept = KeptLayouts::of(document);
    // A paragraph of kLongParagraph characters or more that the change
    // touches holds one of the positions FROM, FROM + kLongParagraph, ...
    // or the change's end: looking at the paragraphs there finds them all
    // without visiting each of the million paragraphs a large document
    // may bring.
    const qint64 end = qint64(from) + length;
    for (qint64 at = from;; at += kLongParagraph) {
        const QTextBlock b = at < end ? document->findBlock(int(at)) : document->findBlock(int(end));
        if (b.length() >= kLongParagraph)
            kept->keep(b);
        if (at >= end)
            break;
    }
}

void KeepLayoutOfLongLastParagraph(QTextEdit* pane, QStringView appended)
{
    // What APPENDED adds to the last paragraph: up to its first line break.
    qsizetype head = 0;
    while (head < appended.size() && appended[head] != QLatin1Char('\n') && appended[head] != QLatin1Char('\r')
           && appended[head] != QChar::ParagraphSeparator)
        ++head;
    // Whatever its length: a long answer's paragraph is laid out and
    // repainted as it grows.
    const QTextBlock last = pane->document()->lastBlock();
    if (last.length() + head >= kLongParagraph && !last.layout()->cacheEnabled())
        last.layout()->setCacheEnabled(true);
}

} // namespace verbolo
