#include "ui/panes/unbrokenruns.h"

#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextEdit>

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

} // namespace verbolo
