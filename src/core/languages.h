#pragma once
// The ten languages: their list names, codes and list positions, the pair
// codes that the text services take, and the routing of a pair.

#include <QString>
#include <QStringList>

namespace verbolo {

constexpr int LanguageCount = 10;

// List names in LanguageIndex order; the same in every interface language.
const QStringList& LanguageNames();
// Two-letter codes in LanguageIndex order.
const QStringList& LanguageCodes();

// Name to code, exact and case-sensitive; any other text comes back unchanged.
QString NameToCode(const QString& name);
// Code to name; any other text comes back unchanged.
QString CodeToName(const QString& code);
// Name to LanguageIndex, or -1 when the text is none of the ten names.
int NameToIndex(const QString& name);
// Code to LanguageIndex, or -1.
int CodeToIndex(const QString& code);

QString LanguagePair(const QString& source, const QString& target);

// The twenty pairs that a text service is asked for in one call.
const QStringList& DirectPairs();
bool IsDirectPair(const QString& pair);

// The calls that translate SOURCE into TARGET: one pair when the pair is
// direct, otherwise source_en then en_target.
QStringList RoutePair(const QString& source, const QString& target);

// Whether the run ends with the Viewer hint for this target.
bool NeedsViewerHint(const QString& targetCode);

} // namespace verbolo
