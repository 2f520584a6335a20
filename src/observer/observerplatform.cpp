/*
 * Picks the Qt platform plugin from the environment and the program's arguments: only a session
 * that shows both Wayland and an X display gets "xcb".
 */
#include "observer/observerplatform.h"

namespace verbolo::observer {

QString PreferredObserverPlatform(const QProcessEnvironment& env, const QStringList& arguments)
{
    // A platform the user named always wins, so the function stays silent.
    if (!env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty()
        || arguments.contains(QLatin1String("-platform")) || arguments.contains(QLatin1String("--platform")))
        return {};
    const bool wayland = !env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()
        || env.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
    const bool x11 = !env.value(QStringLiteral("DISPLAY")).isEmpty();
    // Both must hold: with XDG_SESSION_TYPE=wayland and DISPLAY set the result is "xcb"; without
    // DISPLAY it is empty.
    return wayland && x11 ? QStringLiteral("xcb") : QString();
}

} // namespace verbolo::observer
