#pragma once
// Verbolo's tray icon: a left click translates the clipboard into the
// result popup; its menu shows the main window, says what the global
// shortcut does (and why it does nothing, when it cannot), turns the
// shortcut and keeping Verbolo in the tray on and off, and quits.
//
// Menu entries by object name: "TrayShow", "TrayShortcut" (checkable),
// "TrayShortcutState" (a disabled line with the state), "TrayKeepInTray"
// (checkable), "TrayQuit".

#include "desktop/desktoptexts.h"
#include "desktop/globalshortcut.h"

#include <QObject>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace verbolo {

class VerboloTray : public QObject {
    Q_OBJECT
public:
    explicit VerboloTray(const QIcon& icon, QObject* parent = nullptr);
    ~VerboloTray() override;

    void setTexts(const DesktopTexts& texts);
    // What the menu says of the shortcut: KEYS, whether it is wanted, and
    // what the desktop made of it (null SHORTCUT: no way on this desktop).
    void showShortcut(const QKeySequence& keys, bool wanted, const GlobalShortcut* shortcut);
    void setKeepInTray(bool keep);

    void show();
    bool visible() const;
    QSystemTrayIcon* icon() const { return icon_; }
    QMenu* menu() const { return menu_; }

    // The text of the shortcut line for STATE, as the menu shows it.
    static QString ShortcutStateText(const DesktopTexts& texts, const QKeySequence& keys, bool wanted,
                                     const GlobalShortcut* shortcut);

signals:
    void translateClipboardRequested();
    void showWindowRequested();
    void shortcutToggled(bool on);
    void keepInTrayToggled(bool keep);
    void quitRequested();

private:
    QSystemTrayIcon* icon_;
    QMenu* menu_;
    QAction* show_;
    QAction* translate_;
    QAction* shortcut_;
    QAction* shortcutState_;
    QAction* keepInTray_;
    QAction* quit_;
    DesktopTexts texts_;
    QKeySequence keys_;
    bool wanted_ = false;
};

} // namespace verbolo
