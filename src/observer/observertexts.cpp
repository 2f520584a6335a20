/*
 * Builds an ObserverTexts for an interface language by starting from the English defaults of its
 * members and overwriting each one whose table cell in that language's column holds text.
 */
#include "observer/observertexts.h"

#include <array>

namespace verbolo::observer {

namespace {

// One row per text, one cell per interface language in the Interface menu's
// order; an empty cell shows the English text.
struct TextRow {
    // Member pointer to the ObserverTexts field this row fills.
    QString ObserverTexts::*text;
    std::array<const char*, InterfaceLanguageCount> cells;
};

// Each row spells out two cells; the first is null, so that language keeps the English default,
// and every cell not spelled out is value-initialized to null, so those languages show English
// too.
const std::array<TextRow, 7> kTexts{{
    {&ObserverTexts::ready,
     {nullptr,
      "Prêt.                       Si rien n'apparaît, démarrez d'abord votre navigateur web avec son port "
      "DevTools (voir BrowserCommand)."}},
    {&ObserverTexts::startBrowser, {nullptr, "Démarrer le navigateur web"}},
    {&ObserverTexts::watching, {nullptr, "%1 observé à l'adresse %2."}},
    {&ObserverTexts::noBrowser,
     {nullptr,
      "Aucun navigateur ne répond à l'adresse %1 (BrowserDevTools dans Verbolo.ini). Cliquez sur « Démarrer le "
      "navigateur web »."}},
    {&ObserverTexts::starting, {nullptr, "Démarrage de %1 pour %2 (BrowserCommand) ..."}},
    {&ObserverTexts::drivenElsewhere,
     {nullptr,
      "Firefox à l'adresse %1 est déjà piloté par un autre programme : fermez ce programme, ou redémarrez "
      "Firefox."}},
    {&ObserverTexts::settingUnusable,
     {nullptr,
      "%1 dans la section [Services] de Verbolo.ini est inutilisable (« %2 ») : %3. Aucun navigateur n'est "
      "observé."}},
}};

} // namespace

ObserverTexts ObserverTextsFor(InterfaceLanguageId language)
{
    ObserverTexts texts;
    // The enum's value is the column; at() throws std::out_of_range for a column beyond
    // InterfaceLanguageCount instead of reading past the row.
    const auto column = static_cast<std::size_t>(language);
    for (const TextRow& row : kTexts) {
        const char* cell = row.cells.at(column);
        // Null and empty cells both leave the default in place.
        if (cell && *cell)
            texts.*row.text = QString::fromUtf8(cell);
    }
    return texts;
}

ObserverTexts ObserverTextsForStoredName(const QString& name)
{
    // Preset to English so that a name that maps to no language still yields English texts.
    InterfaceLanguageId language = InterfaceLanguageId::English;
    InterfaceLanguageFromStoredName(name, &language);
    return ObserverTextsFor(language);
}

} // namespace verbolo::observer
