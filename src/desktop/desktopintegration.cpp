/*
 * Wires the quick translator to its three ways in: the session-bus door built on it, the global
 * shortcut whose activated() runs translateSelection, and the tray whose menu asks for the
 * clipboard, the main window, the shortcut switch and quitting. The settings are a copy held here;
 * the tray's switches change that copy and emit settingsChanged so the owner can save it.
 * showShortcutState pushes the shortcut's keys, switch and state to the tray whenever any of them
 * may have changed, and does nothing while there is no tray. startShortcut and startTray may come
 * in either order, since each of them calls it.
 */
#include "desktop/desktopintegration.h"

#include "desktop/desktopbus.h"
#include "desktop/desktophost.h"
#include "desktop/globalshortcut.h"
#include "desktop/quicktranslate.h"
#include "desktop/resultpopup.h"
#include "desktop/verbolotray.h"

#include <QDBusConnection>
#include <QSystemTrayIcon>

#include <cstdio>

namespace verbolo {

// The quick translator exists from construction, so the bus door, the shortcut and the tray can
// all be connected to the same one whenever they start.
DesktopIntegration::DesktopIntegration(DesktopHost& host, const DesktopSettings& settings, QObject* parent)
    : QObject(parent), host_(host), settings_(settings), quick_(std::make_unique<QuickTranslate>(host))
{
}

DesktopIntegration::~DesktopIntegration()
{
    // The shortcut lets its keys go as it ends and says so; the tray that
    // would show it ends first, so nobody listens any more.
    if (shortcut_)
        QObject::disconnect(shortcut_.get(), nullptr, nullptr, nullptr);
}

bool DesktopIntegration::registerBus()
{
    // The door is built on the same quick translator the shortcut and the tray use.
    bus_ = std::make_unique<DesktopBus>(*quick_);
    QString error;
    if (bus_->registerOn(QDBusConnection::sessionBus(), &error))
        return true;
    std::fprintf(stderr, "Verbolo: no D-Bus interface: %s\n", qPrintable(error));
    // On failure the door is dropped, so bus_ is null; a later call builds a fresh one and tries
    // again.
    bus_.reset();
    return false;
}

void DesktopIntegration::startShortcut(std::unique_ptr<GlobalShortcut> shortcut)
{
    // Ownership passes here and any earlier shortcut is destroyed by the assignment; a null
    // pointer, where the desktop offers no way, leaves shortcut_ null and the tray is still told.
    shortcut_ = std::move(shortcut);
    if (shortcut_) {
        connect(shortcut_.get(), &GlobalShortcut::activated, quick_.get(), &QuickTranslate::translateSelection);
        // For the portal the state arrives later, after the desktop has answered, so the tray is
        // updated from this signal and not only below.
        connect(shortcut_.get(), &GlobalShortcut::stateChanged, this, [this] {
            showShortcutState();
            // A clash is said out loud, not only in the tray's menu.
            if (shortcut_->state() == GlobalShortcut::State::Clash ||
                shortcut_->state() == GlobalShortcut::State::Failed)
                std::fprintf(stderr, "Verbolo: the global shortcut %s is not available: %s\n",
                             qPrintable(settings_.shortcut.toString()), qPrintable(shortcut_->error()));
        });
        // The keys are only asked for when the switch is on; otherwise the shortcut stays Off and
        // the tray shows it off.
        if (settings_.shortcutOn)
            shortcut_->setShortcut(settings_.shortcut);
    }
    showShortcutState();
}

void DesktopIntegration::startTray(const QIcon& icon)
{
    // Without a tray tray_ stays null, so trayVisible() is false and refreshTexts and
    // showShortcutState do nothing.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    tray_ = std::make_unique<VerboloTray>(icon);
    tray_->setTexts(host_.texts());
    tray_->setKeepInTray(settings_.keepInTray);
    connect(tray_.get(), &VerboloTray::translateClipboardRequested, quick_.get(), &QuickTranslate::translateClipboard);
    connect(tray_.get(), &VerboloTray::showWindowRequested, this, [this] { host_.showMainWindow(); });
    connect(tray_.get(), &VerboloTray::shortcutToggled, this, &DesktopIntegration::setShortcutOn);
    // Only the setting changes here; what closing the window does is left to whoever reads
    // settings().
    connect(tray_.get(), &VerboloTray::keepInTrayToggled, this, [this](bool keep) {
        settings_.keepInTray = keep;
        emit settingsChanged();
    });
    connect(tray_.get(), &VerboloTray::quitRequested, this, &DesktopIntegration::quitRequested);
    // Catches up with a shortcut state that was reached before the tray existed.
    showShortcutState();
    tray_->show();
}

void DesktopIntegration::refreshTexts()
{
    if (tray_) {
        tray_->setTexts(host_.texts());
        showShortcutState();
    }
}

bool DesktopIntegration::trayVisible() const { return tray_ && tray_->visible(); }

void DesktopIntegration::setShortcutOn(bool on)
{
    // The switch is recorded even with no shortcut, so it is saved, and startShortcut reads it if
    // it runs later.
    settings_.shortcutOn = on;
    if (shortcut_) {
        // On asks the desktop again for the configured keys; off lets them go, which puts the
        // state back to Off.
        if (on)
            shortcut_->setShortcut(settings_.shortcut);
        else
            shortcut_->release();
    }
    showShortcutState();
    emit settingsChanged();
}

void DesktopIntegration::showShortcutState()
{
    if (tray_)
        tray_->showShortcut(settings_.shortcut, settings_.shortcutOn, shortcut_.get());
}

} // namespace verbolo
