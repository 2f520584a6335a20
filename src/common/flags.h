#pragma once
// Flag pictures of the ten languages, in LanguageIndex order, drawn by hand
// so that they need no image files: the language lists of both programs and
// the observer's tray icon use them.

#include <QIcon>
#include <QPixmap>

namespace verbolo {

QPixmap FlagPixmap(int languageIndex, const QSize& size = QSize(20, 14));
QIcon FlagIcon(int languageIndex);

} // namespace verbolo
