#include "core/settings.h"

#include "core/inifile.h"

#include <QDir>

namespace verbolo {

namespace {
const QString kSettings = QStringLiteral("Settings");
const QString kInterface = QStringLiteral("Interface");
const QString kOptions = QStringLiteral("Options");
}

void ReadOptions(const IniFile& ini, Options& o)
{
    const Options d;
    o.multiThreading = ini.readBool(kOptions, QStringLiteral("MultiThreading"), d.multiThreading);
    o.dragAndDrop = ini.readBool(kOptions, QStringLiteral("Drag and Drop"), d.dragAndDrop);
    o.loadSettings = ini.readBool(kOptions, QStringLiteral("Load Settings"), d.loadSettings);
    o.mtQuote = ini.readInteger(kOptions, QStringLiteral("MT Quote"), d.mtQuote);
    o.timeOut = ini.readInteger(kOptions, QStringLiteral("TimeOut"), d.timeOut);
    o.autoUpdate = ini.readBool(kOptions, QStringLiteral("Auto Update"), d.autoUpdate);
    o.proxySpecified = ini.readBool(kOptions, QStringLiteral("Proxy Speficied"), d.proxySpecified);
    o.proxyAddr = ini.readString(kOptions, QStringLiteral("Proxy Addr"), d.proxyAddr);
    o.proxyPort = ini.readInteger(kOptions, QStringLiteral("Proxy Port"), d.proxyPort);
}

QString ReadInterfaceLanguage(const IniFile& ini, const QString& defaultLanguage)
{
    return ini.readString(kInterface, QStringLiteral("Language"), defaultLanguage);
}

PaneSettings ReadPaneSettings(const IniFile& ini)
{
    const PaneSettings d;
    PaneSettings p;
    p.srcLang = ini.readString(kSettings, QStringLiteral("SrcLang"), d.srcLang);
    p.dstLang = ini.readString(kSettings, QStringLiteral("DstLang"), d.dstLang);
    p.srcFont = ini.readString(kSettings, QStringLiteral("SrcFont"), d.srcFont);
    p.dstFont = ini.readString(kSettings, QStringLiteral("DstFont"), d.dstFont);
    p.srcFntS = ini.readInteger(kSettings, QStringLiteral("SrcFntS"), d.srcFntS);
    p.dstFntS = ini.readInteger(kSettings, QStringLiteral("DstFntS"), d.dstFntS);
    return p;
}

void WriteAllSettings(IniFile& ini, const PaneSettings& p, const QString& interfaceLanguage,
                      const Options& o)
{
    ini.writeString(kSettings, QStringLiteral("SrcLang"), p.srcLang);
    ini.writeString(kSettings, QStringLiteral("DstLang"), p.dstLang);
    ini.writeString(kSettings, QStringLiteral("SrcFont"), p.srcFont);
    ini.writeString(kSettings, QStringLiteral("DstFont"), p.dstFont);
    ini.writeInteger(kSettings, QStringLiteral("SrcFntS"), p.srcFntS);
    ini.writeInteger(kSettings, QStringLiteral("DstFntS"), p.dstFntS);
    ini.writeString(kInterface, QStringLiteral("Language"), interfaceLanguage);
    ini.writeBool(kOptions, QStringLiteral("MultiThreading"), o.multiThreading);
    ini.writeBool(kOptions, QStringLiteral("Drag and Drop"), o.dragAndDrop);
    ini.writeBool(kOptions, QStringLiteral("Load Settings"), o.loadSettings);
    ini.writeInteger(kOptions, QStringLiteral("MT Quote"), o.mtQuote);
    ini.writeInteger(kOptions, QStringLiteral("TimeOut"), o.timeOut);
    ini.writeBool(kOptions, QStringLiteral("Auto Update"), o.autoUpdate);
    ini.writeBool(kOptions, QStringLiteral("Proxy Speficied"), o.proxySpecified);
    ini.writeString(kOptions, QStringLiteral("Proxy Addr"), o.proxyAddr);
    ini.writeInteger(kOptions, QStringLiteral("Proxy Port"), o.proxyPort);
}

QString SettingsFilePath(const QProcessEnvironment& env)
{
    QString dir = env.value(QStringLiteral("XDG_CONFIG_HOME"));
    if (dir.isEmpty() || !QDir::isAbsolutePath(dir)) {
        QString home = env.value(QStringLiteral("HOME"));
        if (home.isEmpty())
            home = QDir::homePath();
        dir = home + QStringLiteral("/.config");
    }
    return QDir::cleanPath(dir + QStringLiteral("/Verbolo.ini"));
}

} // namespace verbolo
