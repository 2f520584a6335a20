/*
 * Gives the desktop texts for an interface language. It starts from a default-built DesktopTexts
 * and, for French only, overwrites every field. Any other language gets the defaults unchanged. A
 * stored language name is resolved first and falls back to English.
 */
#include "ui/captions/desktopcaptions.h"

namespace verbolo {

DesktopTexts DesktopTextsFor(InterfaceLanguageId language)
{
    DesktopTexts t;
    // Every language other than French returns t exactly as DesktopTexts constructs it.
    if (language != InterfaceLanguageId::French)
        return t;
    t.copy = QStringLiteral("Copier");
    t.speak = QStringLiteral("Lire");
    t.openInVerbolo = QStringLiteral("Ouvrir dans Verbolo");
    t.translating = QStringLiteral("Traduction ...");
    t.nothingToTranslate = QStringLiteral("Rien à traduire.");
    t.sameLanguage = QStringLiteral("Le texte est déjà dans la langue cible.");
    // The caller fills %1; the main window passes the language's name, as in CodeToName(language).
    t.noVoice = QStringLiteral("Aucune voix pour %1 n'est installée. Installez-en une pour speech-dispatcher ou flite.");
    t.noSpeech = QStringLiteral("La synthèse vocale n'est pas disponible : %1");
    t.showWindow = QStringLiteral("Afficher Verbolo");
    t.translateClipboard = QStringLiteral("Traduire le presse-papiers");
    t.shortcutOn = QStringLiteral("Raccourci global %1");
    t.shortcutOff = QStringLiteral("Raccourci global désactivé");
    t.shortcutClash = QStringLiteral("Le raccourci %1 est pris par un autre programme ; choisissez-en un autre.");
    t.shortcutNone = QStringLiteral(
        "Pas de raccourci global sur ce bureau : associez une touche à \"Verbolo --translate-selection\".");
    t.keepInTray = QStringLiteral("Garder dans la zone de notification à la fermeture");
    t.quit = QStringLiteral("Quitter");
    return t;
}

DesktopTexts DesktopTextsForStoredName(const QString& name)
{
    InterfaceLanguageId id = InterfaceLanguageId::English;
    // Resetting after a failed lookup keeps English even if the lookup wrote to id before it
    // failed.
    if (!InterfaceLanguageFromStoredName(name, &id))
        id = InterfaceLanguageId::English;
    return DesktopTextsFor(id);
}

// The whole set is built just to read one field.
QString SpeakCaption(InterfaceLanguageId language) { return DesktopTextsFor(language).speak; }

} // namespace verbolo
