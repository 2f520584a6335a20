#pragma once
// Drives the settings reader and writer over arbitrary bytes the way the
// program does: read every key of the three sections, write them back, and
// read the result again. Used by the fuzz target and by the test that
// replays its corpus. Returns false when a written value does not read back.

#include "core/inifile.h"
#include "core/settings.h"

#include <QByteArray>

namespace verbolo {

inline bool ExerciseIniFile(const QByteArray& bytes)
{
    IniFile ini;
    ini.loadFromBytes(bytes);
    Options o;
    ReadOptions(ini, o);
    const QString language = ReadInterfaceLanguage(ini, QStringLiteral("English"));
    const PaneSettings p = ReadPaneSettings(ini);
    ini.sectionValues(QStringLiteral("Services"));
    WriteAllSettings(ini, p, language, o);

    IniFile again;
    again.loadFromBytes(ini.toBytes());
    Options o2;
    ReadOptions(again, o2);
    const PaneSettings p2 = ReadPaneSettings(again);
    const QString language2 = ReadInterfaceLanguage(again, QStringLiteral("English"));
    auto same = [](const QString& written, const QString& read) {
        // A value is cut at its first line end and read back trimmed and
        // without one pair of enclosing quotes, as the profile functions do.
        QString w = written;
        int cut = w.indexOf(QLatin1Char('\n'));
        int cr = w.indexOf(QLatin1Char('\r'));
        if (cr >= 0 && (cut < 0 || cr < cut))
            cut = cr;
        if (cut >= 0)
            w.truncate(cut);
        w = w.trimmed();
        if (w.size() >= 2 && (w.front() == QLatin1Char('"') || w.front() == QLatin1Char('\'')) && w.back() == w.front())
            w = w.mid(1, w.size() - 2);
        return w.left(IniFile::MaxValueLength) == read;
    };
    return o.multiThreading == o2.multiThreading && o.mtQuote == o2.mtQuote && o.timeOut == o2.timeOut
        && o.proxyPort == o2.proxyPort && o.proxySpecified == o2.proxySpecified
        && same(o.proxyAddr, o2.proxyAddr) && same(language, language2) && same(p.srcLang, p2.srcLang)
        && same(p.dstFont, p2.dstFont) && p.srcFntS == p2.srcFntS;
}

} // namespace verbolo
