#include "service/engines/engineconfig.h"

#include "core/languages.h"
#include "service/engines/apertiumengine.h"
#include "service/engines/apyengine.h"
#include "service/engines/libretranslateengine.h"

#include <QDir>
#include <QStandardPaths>

namespace verbolo::service {

bool ReadEngineSettings(const IniFile& ini, QList<EngineSettings>* engines, QString* error)
{
    engines->clear();
    const QString section = QStringLiteral("Engines");
    if (!ini.hasKey(section, QStringLiteral("Order"))) {
        engines->append(EngineSettings{QStringLiteral("apertium"), EngineKind::Apertium, {}, {}});
        return true;
    }
    QStringList names;
    for (const QString& n : ini.readString(section, QStringLiteral("Order"), {}).split(u',', Qt::SkipEmptyParts)) {
        if (!n.trimmed().isEmpty())
            names << n.trimmed();
    }
    if (names.isEmpty()) {
        *error = QStringLiteral("[Engines] Order names no engine; name at least one, such as apertium.");
        return false;
    }
    for (const QString& name : std::as_const(names)) {
        auto fail = [&](const QString& why) {
            *error = QStringLiteral("engine \"%1\": %2").arg(name, why);
            return false;
        };
        for (const EngineSettings& e : std::as_const(*engines)) {
            if (e.name.compare(name, Qt::CaseInsensitive) == 0)
                return fail(QStringLiteral("it is named twice in [Engines] Order."));
        }
        EngineSettings s;
        s.name = name;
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
        if (!s.remote.url.isValid() || (scheme != u"http" && scheme != u"https") || s.remote.url.host().isEmpty())
            return fail(QStringLiteral("the address \"%1\" is not an http or https address.").arg(url));
        s.remote.name = name;
        s.remote.apiKey = ini.readString(name, QStringLiteral("ApiKey"), {}).trimmed();
        s.remote.pivot = pivot;
        bool ok = true;
        const QString timeout = ini.readString(name, QStringLiteral("TimeoutSeconds"), {}).trimmed();
        if (!timeout.isEmpty()) {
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
