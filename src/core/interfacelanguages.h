#pragma once
// The eight interface languages of Verbolo's windows: their order in the
// Interface menu, the name stored in Verbolo.ini and the menu entry that
// applies each one.

#include <QString>

namespace verbolo {

enum class InterfaceLanguageId {
    English = 0,
    French,
    Spanish,
    German,
    Italian,
    Portuguese,
    Japanese,
    Chinese,
};

constexpr int InterfaceLanguageCount = 8;

struct InterfaceLanguageInfo {
    InterfaceLanguageId id;
    const char* storedName;  // [Interface] Language: "English" ... "Chinois"
    const char* entryName;   // objectName() of the Interface menu entry
};

// The eight languages in the Interface menu's order (Korean, a hidden entry
// with no command, is not one of them).
const InterfaceLanguageInfo& InterfaceLanguageAt(InterfaceLanguageId id);

// The language whose stored name is exactly NAME (with case); false for
// "Korean", "french" and any other text.
bool InterfaceLanguageFromStoredName(const QString& name, InterfaceLanguageId* id);

QString StoredName(InterfaceLanguageId id);

} // namespace verbolo
