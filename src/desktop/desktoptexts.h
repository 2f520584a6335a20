#pragma once
// The texts of the desktop parts (result popup, tray icon, speech messages)
// in the interface language the main window shows. The caption tables fill
// them in; the defaults are the English ones.

#include <QString>

namespace verbolo {

struct DesktopTexts {
    QString copy = QStringLiteral("Copy");
    QString speak = QStringLiteral("Speak");
    QString openInVerbolo = QStringLiteral("Open in Verbolo");
    QString translating = QStringLiteral("Translating ...");
    QString nothingToTranslate = QStringLiteral("Nothing to translate.");
    QString sameLanguage = QStringLiteral("The text is already in the target language.");
    QString noVoice = QStringLiteral("No voice for %1 is installed. Install one for speech-dispatcher or flite.");
    QString noSpeech = QStringLiteral("Speech is not available: %1");
    QString showWindow = QStringLiteral("Show Verbolo");
    QString translateClipboard = QStringLiteral("Translate Clipboard");
    QString shortcutOn = QStringLiteral("Global shortcut %1");
    QString shortcutOff = QStringLiteral("Global shortcut off");
    QString shortcutClash = QStringLiteral("The shortcut %1 is held by another program; choose another one.");
    QString shortcutNone = QStringLiteral("No global shortcut on this desktop: bind a key to \"Verbolo --translate-selection\".");
    QString keepInTray = QStringLiteral("Keep in Tray When Closed");
    QString quit = QStringLiteral("Quit");
};

} // namespace verbolo
