#pragma once
// The system's install language as a Windows language identifier, derived
// from the locale, and the default interface language that follows from it.

#include <QProcessEnvironment>
#include <QString>

namespace verbolo {

// The locale that decides the language: LC_ALL, then LC_MESSAGES, then LANG
// (the first that is set and not empty).
QString LocaleFromEnvironment(const QProcessEnvironment& env);

// A locale such as "fr_FR.UTF-8" as four upper-case hexadecimal digits
// ("040C"); empty for a locale that is not known (C, POSIX, unknown names).
QString LanguageIdForLocale(const QString& locale);

QString InstallLanguage(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// Characters 3 and 4 of the identifier: "0C" French, "0A" Spanish, "07"
// German, "16" Portuguese, "11" Japanese, "10" Italian, else English.
QString DefaultInterfaceLanguage(const QString& installLanguage);

} // namespace verbolo
