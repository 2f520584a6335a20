#include "service/apertiumengine.h"

#include "core/languages.h"
#include "service/apertiumformat.h"

#include <QProcess>

#include <csignal>

namespace verbolo::service {

namespace {
const QString Pivot = QStringLiteral("es");
}

ApertiumEngine::ApertiumEngine(const QString& modesDirectory)
    : m_modeFiles(FindModes(modesDirectory))
{
    // A chain that dies must show up as a failed write, not end the service.
    std::signal(SIGPIPE, SIG_IGN);
}

ApertiumEngine::~ApertiumEngine() = default;

QString ApertiumEngine::NotAvailableMessage(const QString& source, const QString& target)
{
    return QStringLiteral("Translation from %1 to %2 is not available")
        .arg(CodeToName(source), CodeToName(target));
}

QString ApertiumEngine::directMode(const QString& source, const QString& target) const
{
    for (const QString& s : ApertiumLanguageNames(source)) {
        for (const QString& t : ApertiumLanguageNames(target)) {
            const QString mode = s + u'-' + t;
            if (m_modeFiles.contains(mode))
                return mode;
        }
    }
    return {};
}

QStringList ApertiumEngine::route(const QString& source, const QString& target) const
{
    const QString direct = directMode(source, target);
    if (!direct.isEmpty())
        return {direct};
    if (source == Pivot || target == Pivot)
        return {};
    const QString first = directMode(source, Pivot);
    const QString second = directMode(Pivot, target);
    if (first.isEmpty() || second.isEmpty())
        return {};
    return {first, second};
}

bool ApertiumEngine::canTranslate(const QString& source, const QString& target) const
{
    if (source == target)
        return CodeToIndex(source) >= 0;
    return !route(source, target).isEmpty();
}

ApertiumChain& ApertiumEngine::chain(const QString& mode)
{
    std::lock_guard l(m_mutex);
    auto it = m_chains.find(mode);
    if (it != m_chains.end())
        return *it->second;
    const QString file = m_modeFiles.value(mode);
    if (file.isEmpty())
        throw EngineError(QStringLiteral("The translation engine has no mode %1.").arg(mode));
    QString error;
    QList<ApertiumStage> stages = LoadModeChain(file, &error);
    if (stages.isEmpty())
        throw EngineError(QStringLiteral("The translation engine cannot use mode %1: %2.").arg(mode, error));
    auto chain = std::make_unique<ApertiumChain>(mode, std::move(stages));
    ApertiumChain& ref = *chain;
    m_chains.emplace(mode, std::move(chain));
    return ref;
}

QByteArray ApertiumEngine::runChains(const QStringList& modes, const QByteArray& stream)
{
    // The output of one chain is in the stream format that the next one reads.
    QByteArray s = stream;
    for (const QString& mode : modes)
        s = chain(mode).run(s);
    return s;
}

QString ApertiumEngine::translate(const QString& source, const QString& target, const QString& text,
                                  TextFormat format)
{
    if (source == target && CodeToIndex(source) >= 0)
        return text;
    const QStringList modes = route(source, target);
    if (modes.isEmpty())
        throw EngineError(NotAvailableMessage(source, target));
    if (text.trimmed().isEmpty())
        return text;
    if (format == TextFormat::Plain)
        return UnformatPlainText(runChains(modes, FormatPlainText(text)));
    QByteArray html = text.toUtf8();
    html.removeIf([](char c) { return c == '\0'; });
    const QByteArray stream = RunFormatter(QStringLiteral("apertium-deshtml"), html);
    return QString::fromUtf8(RunFormatter(QStringLiteral("apertium-rehtml"), runChains(modes, stream)));
}

QByteArray RunFormatter(const QString& program, const QByteArray& input)
{
    QProcess p;
    p.setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(program, {});
    if (!p.waitForStarted(10000))
        throw EngineError(QStringLiteral("The translation engine cannot start %1: %2.").arg(program, p.errorString()));
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(1000);
        throw EngineError(QStringLiteral("The translation engine's %1 did not finish within 60 seconds.").arg(program));
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw EngineError(QStringLiteral("The translation engine's %1 failed.").arg(program));
    return p.readAllStandardOutput();
}

} // namespace verbolo::service
