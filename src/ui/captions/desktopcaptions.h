#pragma once
// The texts of the desktop parts (result popup, tray icon, speech) in each
// interface language. English and French are written out; the other
// languages show the English texts.

#include "desktop/desktoptexts.h"
#include "ui/captions/interfacelanguages.h"

namespace verbolo {

DesktopTexts DesktopTextsFor(InterfaceLanguageId language);
// For the stored name of the interface language ("French"); English for any
// name that applies none.
DesktopTexts DesktopTextsForStoredName(const QString& name);
// The entry "Speak" of the panes' context menu.
QString SpeakCaption(InterfaceLanguageId language);

} // namespace verbolo
