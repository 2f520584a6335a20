/*
 * Maps every settings key to a field of one aggregate through a table of accessor functions, so
 * reading and writing walk the same table. Each Read function starts from a default-built
 * aggregate, reads one section's keys into a second one and returns its own part. WriteAllSettings
 * packs the given values into an aggregate and writes every key into the IniFile in table order.
 * It does not save the file.
 */
#include "core/settings.h"

#include "core/inifile.h"

#include <QDir>

#include <variant>

namespace verbolo {

namespace {

// Everything Verbolo.ini holds of the user's choices, as one value.
struct StoredSettings {
    PaneSettings panes;
    QString interfaceLanguage;
    Options options;
    HistorySettings history;
};

// The accessor is a plain function pointer that returns the address of one field. Table entries
// use a unary + to turn each captureless lambda into such a pointer, so the variant picks its
// alternative by the return type.
template <class T>
using FieldOf = T* (*)(StoredSettings&);

// One key of the file: its section, its name, and the field that holds its
// value, whose type is the key's kind (text, number or yes/no). A key's
// default is its field's value in a default StoredSettings.
struct SettingKey {
    const char* section;
    const char* name;
    std::variant<FieldOf<QString>, FieldOf<int>, FieldOf<bool>> field;
};

// Every key, in the order the close writes them.
const SettingKey kKeys[] = {
    {"Settings", "SrcLang", +[](StoredSettings& s) { return &s.panes.srcLang; }},
    {"Settings", "DstLang", +[](StoredSettings& s) { return &s.panes.dstLang; }},
    {"Settings", "SrcFont", +[](StoredSettings& s) { return &s.panes.srcFont; }},
    {"Settings", "DstFont", +[](StoredSettings& s) { return &s.panes.dstFont; }},
    {"Settings", "SrcFntS", +[](StoredSettings& s) { return &s.panes.srcFntS; }},
    {"Settings", "DstFntS", +[](StoredSettings& s) { return &s.panes.dstFntS; }},
    {"Interface", "Language", +[](StoredSettings& s) { return &s.interfaceLanguage; }},
    {"Options", "MultiThreading", +[](StoredSettings& s) { return &s.options.multiThreading; }},
    {"Options", "Drag and Drop", +[](StoredSettings& s) { return &s.options.dragAndDrop; }},
    {"Options", "Load Settings", +[](StoredSettings& s) { return &s.options.loadSettings; }},
    {"Options", "MT Quote", +[](StoredSettings& s) { return &s.options.mtQuote; }},
    {"Options", "TimeOut", +[](StoredSettings& s) { return &s.options.timeOut; }},
    {"Options", "Auto Update", +[](StoredSettings& s) { return &s.options.autoUpdate; }},
    {"Options", "Proxy Speficied", +[](StoredSettings& s) { return &s.options.proxySpecified; }},
    {"Options", "Proxy Addr", +[](StoredSettings& s) { return &s.options.proxyAddr; }},
    {"Options", "Proxy Port", +[](StoredSettings& s) { return &s.options.proxyPort; }},
    {"History", "Keep History", +[](StoredSettings& s) { return &s.history.keep; }},
    {"History", "History Size", +[](StoredSettings& s) { return &s.history.size; }},
};

// Reads the keys of SECTION into VALUES; a key the file lacks takes its value
// in DEFAULTS.
void readSection(const IniFile& ini, const char* section, StoredSettings defaults, StoredSettings& values)
{
    for (const SettingKey& key : kKeys) {
        // Keys of other sections are skipped, so the whole table is walked for every section that
        // is read.
        if (qstrcmp(key.section, section) != 0)
            continue;
        const QString sec = QString::fromLatin1(key.section);
        const QString name = QString::fromLatin1(key.name);
        // The accessor applied to DEFAULTS gives the fallback, and the same accessor applied to
        // VALUES gives the target. Example: with no "TimeOut" key, options.timeOut stays 50000.
        if (auto text = std::get_if<FieldOf<QString>>(&key.field))
            *(*text)(values) = ini.readString(sec, name, *(*text)(defaults));
        else if (auto number = std::get_if<FieldOf<int>>(&key.field))
            *(*number)(values) = ini.readInteger(sec, name, *(*number)(defaults));
        else if (auto flag = std::get_if<FieldOf<bool>>(&key.field))
            *(*flag)(values) = ini.readBool(sec, name, *(*flag)(defaults));
    }
}

} // namespace

void ReadOptions(const IniFile& ini, Options& options)
{
    StoredSettings values;
    // Only the Options part of VALUES is filled; the rest keeps its defaults and is dropped.
    readSection(ini, "Options", StoredSettings(), values);
    options = values.options;
}

QString ReadInterfaceLanguage(const IniFile& ini, const QString& defaultLanguage)
{
    StoredSettings defaults;
    // The default aggregate's language is empty, so the caller's default is put in first. It comes
    // back when the file has no Interface/Language key.
    defaults.interfaceLanguage = defaultLanguage;
    StoredSettings values;
    readSection(ini, "Interface", defaults, values);
    return values.interfaceLanguage;
}

PaneSettings ReadPaneSettings(const IniFile& ini)
{
    StoredSettings values;
    readSection(ini, "Settings", StoredSettings(), values);
    return values.panes;
}

HistorySettings ReadHistorySettings(const IniFile& ini)
{
    StoredSettings values;
    readSection(ini, "History", StoredSettings(), values);
    return values.history;
}

void WriteAllSettings(IniFile& ini, const PaneSettings& panes, const QString& interfaceLanguage,
                      const Options& options, const HistorySettings& history)
{
    StoredSettings values{panes, interfaceLanguage, options, history};
    // Every one of the eighteen keys is written, including those equal to their defaults. Nothing
    // is saved here, so the caller must save the IniFile.
    for (const SettingKey& key : kKeys) {
        const QString sec = QString::fromLatin1(key.section);
        const QString name = QString::fromLatin1(key.name);
        if (auto text = std::get_if<FieldOf<QString>>(&key.field))
            ini.writeString(sec, name, *(*text)(values));
        else if (auto number = std::get_if<FieldOf<int>>(&key.field))
            ini.writeInteger(sec, name, *(*number)(values));
        else if (auto flag = std::get_if<FieldOf<bool>>(&key.field))
            ini.writeBool(sec, name, *(*flag)(values));
    }
}

QString SettingsFilePath(const QProcessEnvironment& env)
{
    QString dir = env.value(QStringLiteral("XDG_CONFIG_HOME"));
    // A relative XDG_CONFIG_HOME is ignored like an unset one. Example: "cfg" with HOME="/home/u"
    // gives /home/u/.config/Verbolo.ini.
    if (dir.isEmpty() || !QDir::isAbsolutePath(dir)) {
        QString home = env.value(QStringLiteral("HOME"));
        // An empty HOME falls back to the home folder that Qt reports.
        if (home.isEmpty())
            home = QDir::homePath();
        dir = home + QStringLiteral("/.config");
    }
    // cleanPath removes doubled separators, so XDG_CONFIG_HOME="/x/cfg/" gives
    // "/x/cfg/Verbolo.ini" rather than "/x/cfg//Verbolo.ini".
    return QDir::cleanPath(dir + QStringLiteral("/Verbolo.ini"));
}

} // namespace verbolo
