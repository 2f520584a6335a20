/*
 * Turns the History window's search text into the two kinds of condition a HistoryQuery carries:
 * full-text phrases joined with AND, and LIKE patterns. Words are split on runs of whitespace.
 */
#include "history/historysearch.h"

#include <QRegularExpression>

namespace verbolo {

namespace {

QString likePattern(QString word)
{
    // The backslash is escaped first, so the backslashes added for % and _ are not doubled again.
    word.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    word.replace(QLatin1Char('%'), QLatin1String("\\%"));
    word.replace(QLatin1Char('_'), QLatin1String("\\_"));
    // For example, 50%_x becomes %50\%\_x%, which matches those characters literally anywhere in
    // the text.
    return QLatin1Char('%') + word + QLatin1Char('%');
}

} // namespace

HistoryQuery BuildHistoryQuery(const QString& search, bool fullTextIndex)
{
    HistoryQuery query;
    QStringList phrases;
    const QStringList words = search.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        // A trigram index finds nothing for fewer than three characters.
        if (fullTextIndex && word.size() >= 3) {
            QString quoted = word;
            quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
            phrases << QLatin1Char('"') + quoted + QLatin1Char('"');
        } else {
            query.likeWords << likePattern(word);
        }
    }
    query.match = phrases.join(QLatin1String(" AND "));
    return query;
}

} // namespace verbolo
