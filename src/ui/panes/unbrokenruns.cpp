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

void WrapForAppendedText(QTextEdit* pane, QStringView appended)
{
    // An empty pane starts over with word wrap.
    if (pane->document()->isEmpty() && pane->wordWrapMode() == QTextOption::WrapAnywhere)
        pane->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    if (pane->wordWrapMode() == QTextOption::WrapAnywhere || appended.size() <= kLongestWordWrapRun)
        return;
    if (LongestUnbrokenRun(appended) > kLongestWordWrapRun)
        pane->setWordWrapMode(QTextOption::WrapAnywhere);
}

void KeepLayoutOfLongLastParagraph(QTextEdit* pane, QStringView appended)
{
    // What APPENDED adds to the last paragraph: up to its first line break.
    qsizetype head = 0;
    while (head < appended.size() && appended[head] != QLatin1Char('\n') && appended[head] != QLatin1Char('\r')
           && appended[head] != QChar::ParagraphSeparator)
        ++head;
    const QTextBlock last = pane->document()->lastBlock();
    if (last.length() + head >= kLongParagraph && !last.layout()->cacheEnabled())
        last.layout()->setCacheEnabled(true);
}

} // namespace verbolo
