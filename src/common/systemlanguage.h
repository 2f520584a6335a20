#pragma once
// Qt's own texts in the system's language: the buttons of message boxes
// (Yes, No, OK, Cancel) and the standard open, save, print, font and colour
// dialogs follow the locale the desktop gives the program, whatever the
// program's own interface language. Every windowed program installs them
// right after making its application object.

#include <QList>
#include <QLocale>

class QCoreApplication;
class QTranslator;

namespace verbolo {

// Loads Qt's translations for LOCALE from Qt's translations folder and
// installs them in APP, which owns them. Returns what was installed: nothing
// for English, or when Qt has no translation for the language.
QList<QTranslator*> InstallQtTranslations(QCoreApplication* app, const QLocale& locale = QLocale::system());

} // namespace verbolo
