#pragma once
// The RTF control words that the reader knows by name: destinations it
// skips, words that stand for one character, and the underline kinds.

#include <QByteArray>

namespace verbolo {

bool IsSkippedDestination(const QByteArray& word);
// The character WORD stands for (\emdash, \tab ...), or 0.
char16_t SpecialCharacter(const QByteArray& word);
// Any underline kind (\ul, \uldb, \ulwave ...).
bool IsUnderlineWord(const QByteArray& word);

} // namespace verbolo
