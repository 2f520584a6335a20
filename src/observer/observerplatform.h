#pragma once
// Which windowing system the Observer asks Qt for. Its window stays above the
// others; a Wayland desktop gives a program no way to ask that, while the
// same desktop's X server (XWayland) keeps an X11 window above native ones.
// So on a Wayland desktop that has an X server too, the Observer runs there,
// unless the user named a platform (QT_QPA_PLATFORM or -platform).

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace verbolo::observer {

// "xcb" when the Observer should run through the desktop's X server, else
// empty (Qt's own choice). ARGUMENTS are the program's own.
QString PreferredObserverPlatform(const QProcessEnvironment& env, const QStringList& arguments);

} // namespace verbolo::observer
