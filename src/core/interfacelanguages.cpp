/*
 * Keeps one table of the interface languages and answers lookups by enum value or by the name
 * stored in the settings file.
 */
#include "core/interfacelanguages.h"

#include <array>

namespace verbolo {

namespace {
// The Chinese entry stores the French word for its language; every other
// entry stores the English name.
constexpr std::array<InterfaceLanguageInfo, InterfaceLanguageCount> kLanguages{{
    {InterfaceLanguageId::English, "English", "English1"},
    {InterfaceLanguageId::French, "French", "French1"},
    {InterfaceLanguageId::Spanish, "Spanish", "Spanish1"},
    {InterfaceLanguageId::German, "German", "German1"},
    {InterfaceLanguageId::Italian, "Italian", "Italian1"},
    {InterfaceLanguageId::Portuguese, "Portuguese", "Portuguese1"},
    {InterfaceLanguageId::Japanese, "Japanese", "Japanese1"},
    {InterfaceLanguageId::Chinese, "Chinois", "Chinese1"},
}};
} // namespace

const InterfaceLanguageInfo& InterfaceLanguageAt(InterfaceLanguageId id)
{
    // The enum starts at 0 and follows the table's order, so the value is the index.
    // std::array::at throws std::out_of_range for a value outside 0 to 7.
    return kLanguages.at(static_cast<int>(id));
}

bool InterfaceLanguageFromStoredName(const QString& name, InterfaceLanguageId* id)
{
    for (const InterfaceLanguageInfo& info : kLanguages) {
        // The match on the stored name is exact and case-sensitive, so "Chinese" is not found and
        // only "Chinois" is. ID may be null when only the name needs testing.
        if (name == QLatin1String(info.storedName)) {
            if (id)
                *id = info.id;
            return true;
        }
    }
    return false;
}

QString StoredName(InterfaceLanguageId id)
{
    return QString::fromLatin1(InterfaceLanguageAt(id).storedName);
}

} // namespace verbolo
