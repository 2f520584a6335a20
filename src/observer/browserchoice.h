#pragma once
// Which browser the Observer watches and how it starts one, from the
// [Services] settings: BrowserKind names the browser ("chromium", "firefox",
// or empty to tell it by what the address answers), BrowserProfile the
// profile folder ("default" for the browser's own default profile, empty for
// one of the Observer's own), BrowserCommand a whole command of the user's
// that replaces the one made here. With no kind set, a browser is started as
// the desktop's default browser.

#include "observer/browserwindowlist.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace verbolo::observer {

// The kind a BrowserKind value names: nothing for "" and "auto". False, with
// WHY in plain words, for a value naming no browser the Observer knows.
bool ParseBrowserKind(const QString& value, std::optional<BrowserKind>* kind, QString* why);
QString BrowserKindName(BrowserKind kind);

// The kind of browser a desktop entry ("firefox-esr.desktop") or a program
// path ("/usr/bin/firefox-esr") stands for, or nothing for one unknown here.
std::optional<BrowserKind> KindOfBrowserEntry(const QString& entry);

// The desktop entry that a mimeapps.list's [Default Applications] gives for
// web addresses (x-scheme-handler/http), or empty.
QString DefaultWebEntry(const QByteArray& mimeapps);

// The desktop's default browser: the user's and the system's mimeapps.list
// files in the order the desktop reads them, then the system's
// x-www-browser; Chromium when none of them names a browser known here.
BrowserKind DesktopDefaultBrowser();

// The command that starts a browser of KIND with its remote port PORT on
// loopback and PROFILE ("default", a folder, or empty for the Observer's own
// folder under HOME), PROGRAM being the browser's program. Words holding
// blanks are quoted as BrowserCommand is read.
QString MakeBrowserCommand(BrowserKind kind, const QString& program, quint16 port, const QString& profile,
                           const QString& home);

// The browser program of KIND found on PATH ("firefox-esr" before "firefox",
// "chromium" before "google-chrome"), or the first name when none is found.
QString BrowserProgram(BrowserKind kind);

} // namespace verbolo::observer
