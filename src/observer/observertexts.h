#pragma once
// The texts that the Observer's window shows beyond its design: the start of
// a browser, and what the status line says of the watched browser. They
// follow the interface language that Verbolo shows ([Interface] Language of
// Verbolo.ini); English and French are written out, the other languages show
// the English texts. Texts with %1, %2 are filled in by the caller. The
// texts of the design itself (buttons, the translate commands' messages) and
// of the error boxes stay English in every language.

#include "core/interfacelanguages.h"

#include <QString>

namespace verbolo::observer {

struct ObserverTexts {
    // The status line before the first pass.
    QString ready = QStringLiteral("Ready.                       If nothing appears, start your web browser with its "
                                   "DevTools port (see BrowserCommand) first.");
    QString startBrowser = QStringLiteral("Start web browser");  // button and list menu entry
    QString watching = QStringLiteral("Watching %1 at %2.");    // browser, address
    QString noBrowser = QStringLiteral("No browser answers at %1 (BrowserDevTools in Verbolo.ini). Click "
                                       "\"Start web browser\".");
    QString starting = QStringLiteral("Starting %1 for %2 (BrowserCommand) ...");  // kind, address
    // Firefox answers, but another program holds its one session.
    QString drivenElsewhere = QStringLiteral("Firefox at %1 is driven by another program already: close that "
                                             "program, or restart Firefox.");
    // A [Services] key that names no browser: key, value, why.
    QString settingUnusable = QStringLiteral("%1 in the [Services] section of Verbolo.ini cannot be used "
                                             "(\"%2\"): %3. No browser is watched.");
};

ObserverTexts ObserverTextsFor(InterfaceLanguageId language);
// For the stored name of the interface language ("French"); English for any
// name that applies none.
ObserverTexts ObserverTextsForStoredName(const QString& name);

} // namespace verbolo::observer
