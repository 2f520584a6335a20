/*
 * Holds the texts added to the main window beyond its design and hands them out by key. AddedText
 * searches the table for a key and, when the language's cell is null, falls back to the English
 * cell. ApplyAddedCaptions walks every row and puts each text either on the root window's title
 * or, through SetControlText, on the child control with that name. AddedCaptionTable exposes the
 * same rows. Rows that name a message rather than a control, such as "ServerAdded" or
 * "ProbeTimedOut", are fetched with AddedText by their callers, which fill in %1, %2 and %3.
 */
#include "ui/captions/addedcaptions.h"

#include "ui/captions/controltext.h"

#include <QWidget>

namespace verbolo {

namespace {

// Columns: English, French, Spanish, German, Italian, Portuguese, Japanese,
// Chinese. An empty cell takes the English text: no translation was at hand.
constexpr CaptionRow kRows[] = {
    // Edit and Preference menu entries
    {"CopyTranslation1",
     {"Copy Translation", "Copier la traduction", "Copiar traducción", "Übersetzung kopieren", "Copia traduzione",
      "Copiar tradução", "訳文をコピー", "复制译文"}},
    {"History1",
     {"History ...", "Historique ...", "Historial ...", "Verlauf ...", "Cronologia ...", "Histórico ...", "履歴...",
      "历史记录(&H)..."}},
    {"Engines1",
     {"Translation Engines ...", "Moteurs de traduction ...", "Motores de traducción ...", "Übersetzungsdienste ...",
      "Motori di traduzione ...", "Motores de tradução ...", "翻訳エンジン...", "翻译引擎..."}},

    // The Translation Engines window
    {"EnginesForm",
     {"Translation Engines", "Moteurs de traduction", "Motores de traducción", "Übersetzungsdienste",
      "Motori di traduzione", "Motores de tradução", "翻訳エンジン", "翻译引擎"}},
    {"EnginesNote",
     {"Each engine with the directions it takes part in. The servers added or removed here are written to "
      "VerboloService.ini, and the service takes them without a restart.",
      "Chaque moteur avec les directions auxquelles il prend part. Les serveurs ajoutés ou retirés ici sont écrits "
      "dans VerboloService.ini, et le service les prend en compte sans redémarrer.",
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"EnginesUnknown",
     {"The text service does not say what it can translate.",
      "Le service de texte ne dit pas ce qu'il sait traduire.", nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr}},
    {"ServersLabel",
     {"&Servers in VerboloService.ini:", "&Serveurs dans VerboloService.ini :",
      "&Servidores en VerboloService.ini:", "&Server in VerboloService.ini:", "&Server in VerboloService.ini:",
      "&Servidores em VerboloService.ini:", nullptr, nullptr}},
    {"ServersColumns",
     {"Name|Kind|Address|API key", "Nom|Type|Adresse|Clé d'API", "Nombre|Tipo|Dirección|Clave de API",
      "Name|Art|Adresse|API-Schlüssel", "Nome|Tipo|Indirizzo|Chiave API", "Nome|Tipo|Endereço|Chave de API",
      nullptr, nullptr}},
    {"ServerNoKey", {"none", "aucune", "ninguna", "keiner", "nessuna", "nenhuma", nullptr, nullptr}},
    {"ServerTestSelected",
     {"&Test", "&Tester", "&Probar", "&Testen", "&Prova", "&Testar", nullptr, nullptr}},
    {"ServerRemove",
     {"&Remove", "&Retirer", "&Quitar", "&Entfernen", "&Rimuovi", "&Remover", nullptr, nullptr}},
    {"AddServerBox",
     {"Add a server", "Ajouter un serveur", "Añadir un servidor", "Server hinzufügen", "Aggiungi un server",
      "Adicionar um servidor", nullptr, nullptr}},
    {"ServerKindLabel", {"&Kind:", "Ty&pe :", "&Tipo:", "A&rt:", "&Tipo:", "&Tipo:", nullptr, nullptr}},
    {"ServerAddressLabel",
     {"A&ddress:", "A&dresse :", "&Dirección:", "A&dresse:", "&Indirizzo:", "&Endereço:", nullptr, nullptr}},
    {"ServerKeyLabel",
     {"API ke&y:", "&Clé d'API :", "&Clave de API:", "API-&Schlüssel:", "&Chiave API:", "&Chave de API:", nullptr,
      nullptr}},
    {"ServerTest", {"T&est", "T&ester", "P&robar", "T&esten", "P&rova", "T&estar", nullptr, nullptr}},
    {"ServerAdd", {"&Add", "A&jouter", "&Añadir", "&Hinzufügen", "&Aggiungi", "&Adicionar", nullptr, nullptr}},
    {"ServerAdded",
     {"%1 is added as \"%2\"; the service takes it within a few seconds.",
      "%1 est ajouté sous le nom « %2 » ; le service le prend en compte dans quelques secondes.", nullptr, nullptr,
      nullptr, nullptr, nullptr, nullptr}},
    {"ServerRemoved",
     {"\"%1\" is removed; the service leaves it within a few seconds.",
      "« %1 » est retiré ; le service le quitte dans quelques secondes.", nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr}},
    {"ServerBadAddress",
     {"The address must be an http or https address, such as http://127.0.0.1:5000.",
      "L'adresse doit être une adresse http ou https, comme http://127.0.0.1:5000.", nullptr, nullptr, nullptr,
      nullptr, nullptr, nullptr}},
    {"ConfigUnreadable",
     {"The engines of %1 cannot be read: %2", "Les moteurs de %1 ne peuvent pas être lus : %2", nullptr, nullptr,
      nullptr, nullptr, nullptr, nullptr}},
    {"ConfigUnwritable",
     {"The engines could not be saved: %1", "Les moteurs n'ont pas pu être enregistrés : %1", nullptr, nullptr,
      nullptr, nullptr, nullptr, nullptr}},
    {"ProbeAsking",
     {"Asking %1 what it offers ...", "Demande à %1 ce qu'il offre ...", nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr}},
    {"ProbeOffers",
     {"%1 answers: it offers %2 directions among Verbolo's languages (%3).",
      "%1 répond : il offre %2 directions entre les langues de Verbolo (%3).", nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr}},
    {"ProbeOffersNothing",
     {"%1 answers, but offers no direction among Verbolo's languages.",
      "%1 répond, mais n'offre aucune direction entre les langues de Verbolo.", nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr}},
    {"ProbeRefused",
     {"%1 refused the connection: no server listens there.",
      "%1 a refusé la connexion : aucun serveur n'y écoute.", nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr}},
    {"ProbeTimedOut",
     {"%1 did not answer within %2 seconds.", "%1 n'a pas répondu en %2 secondes.", nullptr, nullptr, nullptr,
      nullptr, nullptr, nullptr}},
    {"ProbeUnreachable",
     {"%1 cannot be reached.", "%1 ne peut pas être joint.", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"ProbeNotThatKind",
     {"%1 answers, but it is no %2 server.", "%1 répond, mais ce n'est pas un serveur %2.", nullptr, nullptr,
      nullptr, nullptr, nullptr, nullptr}},
    {"ProbeBadKey",
     {"%1 does not accept the API key.", "%1 n'accepte pas la clé d'API.", nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr}},
    {"ProbeTranslationFailed",
     {"%1 lists its languages, but a test translation failed.",
      "%1 donne ses langues, mais une traduction d'essai a échoué.", nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr}},

    // The History window
    {"HistoryForm", {"History", "Historique", "Historial", "Verlauf", "Cronologia", "Histórico", "履歴", "历史记录"}},
    {"HistorySearchLabel",
     {"&Search:", "&Rechercher :", "&Buscar:", "&Suchen:", "&Cerca:", "&Pesquisar:", "検索:", "搜索(&S):"}},
    {"HistoryUse",
     {"&Put Back", "&Remettre", "&Restaurar", "&Zurückholen", "&Ripristina", "&Restaurar", "戻す", "放回(&P)"}},
    {"HistoryDelete",
     {"&Delete", "&Supprimer", "&Eliminar", "&Löschen", "&Elimina", "&Excluir", "削除", "删除(&D)"}},
    {"HistoryClear",
     {"Clear &All", "&Tout effacer", "Borrar &todo", "&Alle löschen", "Cancella &tutto", "Limpar &tudo",
      "すべて消去", "全部清除(&A)"}},
    {"HistoryClose", {"Close", "Fermer", "Cerrar", "Schließen", "Chiudi", "Fechar", "閉じる", "关闭"}},
    {"HistoryKeep",
     {"&Keep translations, at most", "&Garder les traductions, au plus", "&Guardar traducciones, como máximo",
      "Übersetzungen &behalten, höchstens", "&Conserva le traduzioni, al massimo",
      "&Guardar traduções, no máximo", "翻訳を保存する(最大)", "保留译文(&K)，最多"}},
    {"HistoryClearQuestion",
     {"Delete every kept translation?", "Supprimer toutes les traductions gardées ?",
      "¿Eliminar todas las traducciones guardadas?", "Alle behaltenen Übersetzungen löschen?",
      "Eliminare tutte le traduzioni conservate?", "Excluir todas as traduções guardadas?",
      "保存したすべての翻訳を削除しますか?", "删除所有保留的译文？"}},
    {"HistoryOff",
     {"Translations are not being kept.", "Les traductions ne sont pas gardées.", "Las traducciones no se guardan.",
      "Übersetzungen werden nicht behalten.", "Le traduzioni non vengono conservate.",
      "As traduções não estão sendo guardadas.", "翻訳は保存されていません。", "译文未被保留。"}},

    // The status line's note on the source language, and its button
    {"SourceLooksLike",
     {"This text looks %1; the source language is %2.", "Ce texte semble être en %1 ; la langue source est %2.",
      "Este texto parece %1; el idioma de origen es %2.", "Dieser Text sieht nach %1 aus; die Ausgangssprache ist %2.",
      "Questo testo sembra %1; la lingua di origine è %2.", "Este texto parece %1; o idioma de origem é %2.",
      "このテキストは%1のようです。原文の言語は%2です。", "此文本看起来是%1；源语言是%2。"}},
    {"SourceSwitch",
     {"Use %1 (Ctrl+Shift+L)", "Passer en %1 (Ctrl+Maj+L)", "Usar %1 (Ctrl+Shift+L)", "%1 verwenden (Strg+Umschalt+L)",
      "Usa %1 (Ctrl+Shift+L)", "Usar %1 (Ctrl+Shift+L)", "%1を使う (Ctrl+Shift+L)", "使用%1 (Ctrl+Shift+L)"}},

    // The status line's note on a direction that cannot be translated
    {"PairMissing",
     {"%1 to %2 cannot be translated here: %3. To add an engine, add an APy or LibreTranslate server in "
      "Preference > Translation Engines ...",
      "%1 vers %2 ne peut pas être traduit ici : %3. Pour ajouter un moteur, ajoutez un serveur APy ou LibreTranslate "
      "dans Préférences > Moteurs de traduction ...",
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"PairMissingReason",
     {"no engine translates %1 to %2", "aucun moteur ne traduit de %1 vers %2", nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr}},
    {"PairMuted",
     {"Cannot be translated from %1 here", "Ne peut pas être traduit depuis %1 ici", nullptr, nullptr, nullptr,
      nullptr, nullptr, nullptr}},
};

} // namespace

// The span views the static array itself, with no copy, so it stays valid for as long as the
// program runs.
std::span<const CaptionRow> AddedCaptionTable() { return std::span<const CaptionRow>(kRows); }

// Example: AddedText("EnginesNote", the Spanish language) finds the row, meets a null Spanish cell
// and returns the English sentence. AddedText("ServerNoKey", French) returns "aucune".
// AddedText("ServerAdded", French) returns the French text with %1 and %2 still in place for the
// caller's arg() calls.
QString AddedText(const char* key, InterfaceLanguageId language)
{
    // Each call searches the table from the top, so if two rows share a key, the first one wins.
    // The cost grows with the table's length.
    for (const CaptionRow& row : kRows) {
        // qstrcmp compares the raw key bytes, so a key must match exactly, including case:
        // "history1" finds nothing.
        if (qstrcmp(row.control, key) == 0) {
            // The column is the language's integer value, so each row's cells must follow the
            // enum's order. English must stay at index 0, because the fallback reads that index.
            const char* cell = row.cells.at(static_cast<int>(language));
            // A null cell means no translation was at hand. Every row fills column 0 with English,
            // so the fallback always yields a text.
            return QString::fromUtf8(cell ? cell : row.cells.at(0));
        }
    }
    // An unknown key gives a null QString, which a caller can tell apart from an empty text with
    // isNull().
    return QString();
}

// Every row is offered to ROOT, whatever window ROOT is, so the same call serves the main window,
// the History window and the engines dialog. Rows that name controls of other windows, and rows
// that are message texts, reach SetControlText with a name ROOT has no control for. That call's
// result is ignored here, unlike in ApplyCaptions, because for any one root many rows are meant
// for somewhere else.
void ApplyAddedCaptions(QWidget* root, InterfaceLanguageId language)
{
    // Rows are applied in table order. Each one calls AddedText, which searches the table again
    // from the top, so one pass costs the square of the row count.
    for (const CaptionRow& row : kRows) {
        // The keys are ASCII, so the Latin-1 conversion gives the objectName exactly.
        const QString name = QString::fromLatin1(row.control);
        // A row that names ROOT itself sets ROOT's title. For example, on a window named
        // "HistoryForm" that row's text, "Historique" in French, becomes the title, while the
        // other History rows such as "HistoryUse" and "HistoryClose" go to its buttons.
        if (root->objectName() == name)
            root->setWindowTitle(AddedText(row.control, language));
        else
            SetControlText(root, name, AddedText(row.control, language));
    }
}

} // namespace verbolo
