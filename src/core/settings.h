#pragma once
// The user's choices that live in Verbolo.ini: the Settings, Interface and
// Options sections, and the History section of the kept translations, read
// once at start and written once at close.

#include <QProcessEnvironment>
#include <QString>

namespace verbolo {

class IniFile;

struct Options {
    bool multiThreading = false;  // "MultiThreading": split run on
    bool dragAndDrop = true;      // "Drag and Drop"
    bool loadSettings = true;     // "Load Settings": read [Settings] at start
    int mtQuote = 3000;           // "MT Quote": piece length of the split run
    int timeOut = 50000;          // "TimeOut": limit of each service call, ms
    bool autoUpdate = true;       // "Auto Update"
    bool proxySpecified = false;  // "Proxy Speficied"
    QString proxyAddr;            // "Proxy Addr"
    int proxyPort = 8080;         // "Proxy Port"

    // The proxy text handed to the transports: address, ":" and the port.
    QString proxyText() const { return proxyAddr + QLatin1Char(':') + QString::number(proxyPort); }
};

// What [Settings] holds. The language values are list names ("French").
struct PaneSettings {
    QString srcLang = QStringLiteral("French");
    QString dstLang = QStringLiteral("English");
    QString srcFont = QStringLiteral("Arial");
    QString dstFont = QStringLiteral("Arial");
    int srcFntS = 10;
    int dstFntS = 10;
};

// What [History] holds.
struct HistorySettings {
    bool keep = true;     // "Keep History": every translation that ends is kept
    int size = 10000;     // "History Size": the oldest go beyond this many

    // SIZE as the store takes it: a value below 1 gives the default.
    int limit() const { return size >= 1 ? size : HistorySettings().size; }
};

// Reads the Options keys in their order, then Interface/Language with
// DEFAULTLANGUAGE as its default.
void ReadOptions(const IniFile& ini, Options& options);
QString ReadInterfaceLanguage(const IniFile& ini, const QString& defaultLanguage);
PaneSettings ReadPaneSettings(const IniFile& ini);
HistorySettings ReadHistorySettings(const IniFile& ini);

// Writes every key of the four sections, in the order of the close.
void WriteAllSettings(IniFile& ini, const PaneSettings& panes, const QString& interfaceLanguage,
                      const Options& options, const HistorySettings& history = HistorySettings());

// Where Verbolo.ini lives: $XDG_CONFIG_HOME/Verbolo.ini, else
// ~/.config/Verbolo.ini.
QString SettingsFilePath(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

} // namespace verbolo
