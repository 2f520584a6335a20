#pragma once
// DesktopIntegration puts the short way together for one running Verbolo:
// the quick translator and its popup, the door on the session bus, the
// global shortcut the desktop allows, and the tray icon. The main program
// makes one after its window and keeps it for its life.

#include "desktop/desktopsettings.h"

#include <QObject>

#include <memory>

class QIcon;

namespace verbolo {

class DesktopBus;
class DesktopHost;
class GlobalShortcut;
class QuickTranslate;
class VerboloTray;

class DesktopIntegration : public QObject {
    Q_OBJECT
public:
    DesktopIntegration(DesktopHost& host, const DesktopSettings& settings, QObject* parent = nullptr);
    ~DesktopIntegration() override;

    // Registers the bus door on the session bus; false (with the reason on
    // standard error) when another Verbolo holds it or there is no bus.
    bool registerBus();
    // Takes the global shortcut, if wanted and the desktop allows one; the
    // factory gives the way (tests give their own).
    void startShortcut(std::unique_ptr<GlobalShortcut> shortcut);
    // Shows the tray icon where the desktop has a tray.
    void startTray(const QIcon& icon);
    // The interface language changed: the tray and popup take its texts.
    void refreshTexts();

    const DesktopSettings& settings() const { return settings_; }
    QuickTranslate& quick() const { return *quick_; }
    GlobalShortcut* shortcut() const { return shortcut_.get(); }
    VerboloTray* tray() const { return tray_.get(); }
    bool trayVisible() const;

signals:
    void quitRequested();
    void settingsChanged();

private:
    void setShortcutOn(bool on);
    void showShortcutState();

    DesktopHost& host_;
    DesktopSettings settings_;
    std::unique_ptr<QuickTranslate> quick_;
    std::unique_ptr<DesktopBus> bus_;
    std::unique_ptr<GlobalShortcut> shortcut_;
    std::unique_ptr<VerboloTray> tray_;
};

} // namespace verbolo
