/*
 * Case-sensitive forward search and replacement built on QTextDocument::find, all of it through
 * Match, which gives a null cursor for an empty find text or a negative start.
 */
#include "ui/panes/textsearch.h"

#include <QTextCursor>
#include <QTextDocument>

namespace verbolo {

namespace {
QTextCursor Match(const QTextDocument* doc, const QString& what, int from)
{
    if (what.isEmpty() || from < 0)
        return {};
    return doc->find(what, from, QTextDocument::FindCaseSensitively);
}
} // namespace

int FindForward(const QTextDocument* doc, const QString& what, int from)
{
    const QTextCursor c = Match(doc, what, from);
    return c.isNull() ? -1 : c.selectionStart();
}

QTextCursor ReplaceFirst(QTextDocument* doc, const QString& what, const QString& with)
{
    QTextCursor c = Match(doc, what, 0);
    if (c.isNull())
        return c;
    c.insertText(with);
    return c;
}

int ReplaceAll(QTextDocument* doc, const QString& what, const QString& with, QTextCursor* cursor)
{
    int count = 0;
    QTextCursor edit(doc);
    QTextCursor c = Match(doc, what, 0);
    if (c.isNull())
        return 0;
    edit.beginEditBlock();
    while (!c.isNull()) {
        edit.setPosition(c.selectionStart());
        edit.setPosition(c.selectionEnd(), QTextCursor::KeepAnchor);
        edit.insertText(with);
        ++count;
        // The search resumes after the inserted text, so replacing a with aa in aa finds positions
        // 0 and then 2, giving aaaa and a count of 2 rather than looping.
        c = Match(doc, what, edit.position());
    }
    edit.endEditBlock();
    if (cursor)
        *cursor = edit;
    return count;
}

} // namespace verbolo
