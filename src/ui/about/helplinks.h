#pragma once
// The addresses that the Help menu and the About box hand to the desktop: the
// user's guide beside the program, the home page and the support mail link.
// The desktop opens them with the user's own programs; a failure (no such
// file, no mail program) is the desktop's to show, not the program's.

#include <QString>
#include <QUrl>

namespace verbolo {

// The user's guide in DIRECTORY for INTERFACELANGUAGE: "ManuelFR.doc" when it
// is exactly "French", "ManualEN.doc" for every other language.
QString ManualPath(const QString& directory, const QString& interfaceLanguage);

// "mailto:" + SUPPORTMAIL + "?Subject=Verbolo v3.20 support".
QUrl SupportMailUrl(const QString& supportMail);

// A web address as configured; a bare host name gets "http://".
QUrl HomePageUrl(const QString& homePage);

// Hands URL to the desktop and returns at once, whatever becomes of it.
void OpenWithDesktop(const QUrl& url);

} // namespace verbolo
