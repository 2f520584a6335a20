/*
 * Reads and writes the three desktop settings in one ini section, keeping the defaults for
 * anything missing or unreadable.
 */
#include "desktop/desktopsettings.h"

#include "core/inifile.h"

namespace verbolo {

namespace {
const QString kSection = QStringLiteral("Desktop");
const QString kShortcut = QStringLiteral("Shortcut");
const QString kShortcutOn = QStringLiteral("Global Shortcut");
const QString kKeepInTray = QStringLiteral("Keep In Tray");
} // namespace

DesktopSettings DesktopSettings::fromIni(const IniFile& ini)
{
    DesktopSettings s;
    const QString text = ini.readString(kSection, kShortcut, QString());
    const QKeySequence keys = QKeySequence::fromString(text, QKeySequence::PortableText);
    // A shortcut is taken only when the text parses to exactly one combination with a known key;
    // "Ctrl+Alt+T, Ctrl+X" gives two and keeps the default, as does an empty text.
    if (!text.isEmpty() && keys.count() == 1 && keys[0].key() != Qt::Key_unknown)
        s.shortcut = keys;
    s.shortcutOn = ini.readBool(kSection, kShortcutOn, true);
    s.keepInTray = ini.readBool(kSection, kKeepInTray, false);
    return s;
}

void DesktopSettings::writeTo(IniFile& ini) const
{
    // Portable text does not depend on the interface language, so fromIni reads back what is
    // written here.
    ini.writeString(kSection, kShortcut, shortcut.toString(QKeySequence::PortableText));
    ini.writeBool(kSection, kShortcutOn, shortcutOn);
    ini.writeBool(kSection, kKeepInTray, keepInTray);
}

} // namespace verbolo
