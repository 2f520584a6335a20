#pragma once
// The desktop settings, in the [Desktop] section of Verbolo.ini:
//
//   Shortcut        = Ctrl+Alt+T   the global shortcut, in Qt's portable key text
//   Global Shortcut = 1            0 turns it off
//   Keep In Tray    = 0            1: closing the main window keeps Verbolo in the tray
//
// A shortcut text that is not a key sequence reads as the default.

#include <QKeySequence>

namespace verbolo {

class IniFile;

struct DesktopSettings {
    static QKeySequence DefaultShortcut() { return QKeySequence(QStringLiteral("Ctrl+Alt+T")); }

    QKeySequence shortcut = DefaultShortcut();
    bool shortcutOn = true;
    bool keepInTray = false;

    static DesktopSettings fromIni(const IniFile& ini);
    void writeTo(IniFile& ini) const;
};

} // namespace verbolo
