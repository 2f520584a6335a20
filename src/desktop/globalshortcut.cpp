/*
 * Gives every way of taking a global shortcut the same state reporting, and picks the way for the
 * Qt platform the program runs on.
 */
#include "desktop/globalshortcut.h"

#include "desktop/portalshortcut.h"
#include "desktop/x11keygrab.h"

#include <QDBusConnection>
#include <QGuiApplication>

namespace verbolo {

void GlobalShortcut::setState(State state, const QString& error)
{
    // The error is replaced even when the state stays the same, but stateChanged fires only on a
    // real change, so a listener reads error() after the signal.
    error_ = error;
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged(state);
}

std::unique_ptr<GlobalShortcut> CreateGlobalShortcut()
{
    const QString platform = QGuiApplication::platformName();
    // "xcb" is Qt's X11 platform; Wayland platform names start with "wayland", and there the
    // portal is probed first with a blocking call.
    if (platform == QLatin1String("xcb"))
        return std::make_unique<X11KeyGrab>();
    if (platform.startsWith(QLatin1String("wayland")) && PortalShortcut::Available(QDBusConnection::sessionBus()))
        return std::make_unique<PortalShortcut>(QDBusConnection::sessionBus());
    return nullptr;
}

} // namespace verbolo
