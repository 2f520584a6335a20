#pragma once
// The engines of the service as its settings file names them
// (VerboloService.ini in the user's configuration folder, or --config FILE):
//
//   [Engines]
//   Order=office, apertium        ; first choice first
//   [office]
//   Type=libretranslate           ; apertium, apy or libretranslate; the
//                                 ; section's name when left out
//   Url=http://127.0.0.1:5000
//   ApiKey=...                    ; optional
//   TimeoutSeconds=30             ; optional, 1 to 600
//   MaxAnswerBytes=10485760       ; optional
//   Pivot=en                      ; optional; the kind's own when left out
//
// An apertium section may name ModesDirectory. Without a file or an Order,
// the local Apertium engine serves alone.

#include "core/inifile.h"
#include "service/engines/remoteengine.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace verbolo::service {

enum class EngineKind { Apertium, Apy, LibreTranslate };

struct EngineSettings {
    QString name;
    EngineKind kind = EngineKind::Apertium;
    RemoteSettings remote;   // apy and libretranslate
    QString modesDirectory;  // apertium; empty: the installed modes
    bool operator==(const EngineSettings&) const = default;
};

// The engines that INI names, in order. False and ERROR (in words that name
// the engine and the setting) when a setting is wrong.
bool ReadEngineSettings(const IniFile& ini, QList<EngineSettings>* engines, QString* error);

// Adds a server of KIND (apy or libretranslate) at URL to INI: a section of
// its own (Type, Url, and ApiKey when APIKEY is not empty) named after the
// kind ("libretranslate", else "libretranslate2" ...), and that name at the
// end of [Engines] Order, after the local engine when the file named no
// engines. Every other line stays as it was. Returns the name.
QString AddServerSettings(IniFile* ini, EngineKind kind, const QString& url, const QString& apiKey);

// Takes the engine NAME out of [Engines] Order and drops its section. An
// Order left empty names the local engine, as a file without one does.
void RemoveEngineSettings(IniFile* ini, const QString& name);

// $XDG_CONFIG_HOME/VerboloService.ini (~/.config when the variable is unset).
QString DefaultServiceConfigPath();

// The engines of SETTINGS. Remote engines are created on the calling thread.
std::vector<std::unique_ptr<TranslationEngine>> CreateEngines(const QList<EngineSettings>& settings);

} // namespace verbolo::service
