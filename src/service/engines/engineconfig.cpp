/*
 * Reads and edits the engine list in the service's INI settings and builds engine objects from it.
 * [Engines] Order gives the names in order, and each name's section gives its Type, Url and other
 * keys. ReadEngineSettings validates all of it into EngineSettings, which CreateEngines turns into
 * engines, while AddServerSettings and RemoveEngineSettings keep Order and the sections in step. A
 * file without Order means the local Apertium engine alone.
 */
#include "service/engines/engineconfig.h"

#include "core/languages.h"
#include "service/engines/apertiumengine.h"
#include "service/engines/apyengine.h"
#include "service/engines/libretranslateengine.h"

#include <QDir>
#include <QStandardPaths>

namespace verbolo::service {

namespace {

const QString EnginesSection = QStringLiteral("Engines");
const QString OrderKey = QStringLiteral("Order");

QStringList OrderNames(const IniFile& ini)
{
    QStringList names;
    // Names are trimmed and empty ones dropped, so "a,,b" and " , " add nothing.
    for (const QString& n : ini.readString(EnginesSection, OrderKey, {}).split(u',', Qt::SkipEmptyParts)) {
        if (!n.trimmed().isEmpty())
            names << n.trimmed();
    }
    return names;
}

} // namespace

QString AddServerSettings(IniFile* ini, EngineKind kind, const QString& url, const QString& apiKey)
{
    // A file without Order meant the local engine alone, so that name is kept ahead of the new
    // server.
    QStringList names = ini->hasKey(EnginesSection, OrderKey) ? OrderNames(*ini) : QStringList{QStringLiteral("apertium")};
    const QString type = kind == EngineKind::Apy ? QStringLiteral("apy") : QStringLiteral("libretranslate");
    QString name = type;
    // Numbering starts at 2 and runs until the name matches no section, no listed name and not
    // Engines itself, ignoring case; with libretranslate and libretranslate2 taken it becomes
    // libretranslate3.
    for (int n = 2; ini->hasSection(name) || names.contains(name, Qt::CaseInsensitive)
                    || name.compare(EnginesSection, Qt::CaseInsensitive) == 0; ++n)
        name = type + QString::number(n);
    names << name;
    // Order is always written here, so after this call the file names its engines explicitly.
    ini->writeString(EnginesSection, OrderKey, names.join(QStringLiteral(", ")));
    ini->writeString(name, QStringLiteral("Type"), type);
    ini->writeString(name, QStringLiteral("Url"), url.trimmed());
    if (!apiKey.trimmed().isEmpty())
        ini->writeString(name, QStringLiteral("ApiKey"), apiKey.trimmed());
    return name;
}

void RemoveEngineSettings(IniFile* ini, const QString& name)
{
    if (ini->hasKey(EnginesSection, OrderKey)) {
        QStringList names = OrderNames(*ini);
        names.removeIf([&name](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
        ini->writeString(EnginesSection, OrderKey,
                         names.isEmpty() ? QStringLiteral("apertium") : names.join(QStringLiteral(", ")));
    }
    // The Engines section itself is never dropped, even when named.
    if (name.compare(EnginesSection, Qt::CaseInsensitive) != 0)
        ini->removeSection(name);
}

bool ReadEngineSettings(const IniFile& ini, QList<EngineSettings>* engines, QString* error)
{
    engines->clear();
    // Without Order only the local engine serves, with empty remote settings and the installed
    // modes.
    if (!ini.hasKey(EnginesSection, OrderKey)) {
        engines->append(EngineSettings{QStringLiteral("apertium"), EngineKind::Apertium, {}, {}});
        return true;
    }
    const QStringList names = OrderNames(ini);
    if (names.isEmpty()) {
        *error = QStringLiteral("[Engines] Order names no engine; name at least one, such as apertium.");
        return false;
    }
    for (const QString& name : std::as_const(names)) {
        auto fail = [&](const QString& why) {
            *error = QStringLiteral("engine \"%1\": %2").arg(name, why);
            return false;
        };
        // Names already accepted are compared ignoring case, so "Apy, apy" fails on the second.
        for (const EngineSettings& e : std::as_const(*engines)) {
            if (e.name.compare(name, Qt::CaseInsensitive) == 0)
                return fail(QStringLiteral("it is named twice in [Engines] Order."));
        }
        EngineSettings s;
        s.name = name;
        // Type defaults to the section name, so a section named apy needs no Type line; values are
        // lowercased, so Type=APY is accepted.
        const QString type = ini.readString(name, QStringLiteral("Type"), name).trimmed().toLower();
        if (type == u"apertium")
            s.kind = EngineKind::Apertium;
        else if (type == u"apy")
            s.kind = EngineKind::Apy;
        else if (type == u"libretranslate")
            s.kind = EngineKind::LibreTranslate;
        else
            return fail(QStringLiteral("the type \"%1\" is not one of apertium, apy, libretranslate "
                                       "(set Type= in its section [%2]).").arg(type, name));
        const QString pivot = ini.readString(name, QStringLiteral("Pivot"), {}).trimmed().toLower();
        if (!pivot.isEmpty() && CodeToIndex(pivot) < 0)
            return fail(QStringLiteral("the pivot \"%1\" is not a language code such as en or es.").arg(pivot));
        if (s.kind == EngineKind::Apertium) {
            s.modesDirectory = ini.readString(name, QStringLiteral("ModesDirectory"), {}).trimmed();
            // The local engine accepts only an empty pivot or es.
            if (!pivot.isEmpty() && pivot != u"es")
                return fail(QStringLiteral("the local Apertium engine pivots through Spanish only."));
            engines->append(s);
            continue;
        }
        const QString url = ini.readString(name, QStringLiteral("Url"), {}).trimmed();
        if (url.isEmpty())
            return fail(QStringLiteral("it needs the address of its server: Url=http://host:port"));
        s.remote.url = QUrl(url, QUrl::StrictMode);
        const QString scheme = s.remote.url.scheme().toLower();
        // An address needs an http or https scheme and a host, so "localhost:5000" without a
        // scheme fails.
        if (!s.remote.url.isValid() || (scheme != u"http" && scheme != u"https") || s.remote.url.host().isEmpty())
            return fail(QStringLiteral("the address \"%1\" is not an http or https address.").arg(url));
        s.remote.name = name;
        s.remote.apiKey = ini.readString(name, QStringLiteral("ApiKey"), {}).trimmed();
        s.remote.pivot = pivot;
        bool ok = true;
        const QString timeout = ini.readString(name, QStringLiteral("TimeoutSeconds"), {}).trimmed();
        if (!timeout.isEmpty()) {
            // Seconds are kept as milliseconds, so 30 gives 30000; keys left out keep the defaults
            // of RemoteSettings.
            const int seconds = IniFile::parseInteger(timeout, 0, &ok);
            if (!ok || seconds < 1 || seconds > 600)
                return fail(QStringLiteral("TimeoutSeconds must be a number from 1 to 600, not \"%1\".").arg(timeout));
            s.remote.timeoutMs = seconds * 1000;
        }
        const QString maxBytes = ini.readString(name, QStringLiteral("MaxAnswerBytes"), {}).trimmed();
        if (!maxBytes.isEmpty()) {
            const int bytes = IniFile::parseInteger(maxBytes, 0, &ok);
            if (!ok || bytes < 1024)
                return fail(QStringLiteral("MaxAnswerBytes must be a number of at least 1024, not \"%1\".").arg(maxBytes));
            s.remote.maxAnswerBytes = bytes;
        }
        engines->append(s);
    }
    return true;
}

QString DefaultServiceConfigPath()
{
    QString dir = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require.
    if (dir.isEmpty() || !QDir::isAbsolutePath(dir))
        dir = QDir::homePath() + QStringLiteral("/.config");
    return dir + QStringLiteral("/VerboloService.ini");
}

std::vector<std::unique_ptr<TranslationEngine>> CreateEngines(const QList<EngineSettings>& settings)
{
    std::vector<std::unique_ptr<TranslationEngine>> engines;
    for (const EngineSettings& s : settings) {
        switch (s.kind) {
        case EngineKind::Apertium:
            // An empty modesDirectory means the installed modes, looked up when the engine is
            // created.
            engines.push_back(std::make_unique<ApertiumEngine>(
                s.modesDirectory.isEmpty() ? DefaultModesDirectory() : s.modesDirectory));
            break;
        case EngineKind::Apy:
            engines.push_back(std::make_unique<ApyEngine>(s.remote));
            break;
        case EngineKind::LibreTranslate:
            engines.push_back(std::make_unique<LibreTranslateEngine>(s.remote));
            break;
        }
    }
    return engines;
}

} // namespace verbolo::service
