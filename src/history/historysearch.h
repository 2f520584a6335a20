#pragma once
// What the History window's search box asks of the kept translations, as the
// conditions of one query: every blank-separated word of the search must be
// in the source text or in the result. Words of three characters or more go
// to the full-text index (a trigram index, so that a word matches inside
// longer words and in scripts without blanks); shorter words, and every word
// when the index is missing, are matched with LIKE.

#include <QString>
#include <QStringList>

namespace verbolo {

struct HistoryQuery {
    QString match;           // the full-text expression; empty: none
    QStringList likeWords;   // each to be found with LIKE, as patterns with '\' as escape
};

HistoryQuery BuildHistoryQuery(const QString& search, bool fullTextIndex);

} // namespace verbolo
