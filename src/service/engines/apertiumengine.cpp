/*
 * Implements the local Apertium engine on top of ApertiumChain. At construction, each mode file
 * found is checked by ModeProblem and either kept or listed as left out. chain() builds a pool per
 * mode on first use and picks or adds a chain by its pending bytes. translate() hands each call to
 * a thread pool, where translateNow() picks one mode per language step, cuts the text into pieces
 * and runs each piece through the modes in turn. Plain text is formatted in-process; HTML goes
 * through external formatter processes via RunFormatter.
 */
#include "service/engines/apertiumengine.h"

#include "core/languages.h"
#include "service/engines/apertiumformat.h"

#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringDecoder>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <thread>

namespace verbolo::service {

QString ModeProblem(const QString& modeFile)
{
    // The checks run in order: the file can be read, the pipeline is not empty, then each stage's
    // program and its absolute-path arguments. The first problem found is returned.
    QFile f(modeFile);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(modeFile, f.errorString());
    QString error;
    const QList<ApertiumStage> stages = ParseModePipeline(QString::fromUtf8(f.readAll()), &error);
    if (stages.isEmpty())
        return QStringLiteral("its mode file cannot be used: %1").arg(error);
    for (const ApertiumStage& st : stages) {
        // A program with a slash must be executable at that path; any other name is looked up on
        // PATH.
        const bool found = st.program.contains(u'/') ? QFileInfo(st.program).isExecutable()
                                                     : !QStandardPaths::findExecutable(st.program).isEmpty();
        if (!found)
            return QStringLiteral("%1 is not installed").arg(st.program);
        for (const QString& a : st.arguments) {
            // Only arguments that start with '/' are checked as data files; relative paths and
            // options are not.
            if (a.startsWith(u'/') && !QFileInfo::exists(a))
                return QStringLiteral("its data file %1 is missing").arg(a);
        }
    }
    return {};
}

// Example: chainsPerMode 0 on an 8-core machine gives 8; if hardware_concurrency() reports 0, the
// limit is still 1.
ApertiumEngine::ApertiumEngine(const QString& modesDirectory, int chainsPerMode)
    : m_maxChains(chainsPerMode > 0 ? chainsPerMode : std::max(1, int(std::thread::hardware_concurrency())))
{
    // A chain that dies must show up as a failed write, not end the service.
    std::signal(SIGPIPE, SIG_IGN);
    const QMap<QString, QString> found = FindModes(modesDirectory);
    for (auto it = found.begin(); it != found.end(); ++it) {
        const QString problem = ModeProblem(it.value());
        if (problem.isEmpty())
            m_modeFiles.insert(it.key(), it.value());
        else
            m_leftOut << QStringLiteral("%1: %2").arg(it.key(), problem);
    }
    // Callers wait here for the chains, not for the processor.
    m_threads.setMaxThreadCount(64);
}

ApertiumEngine::~ApertiumEngine()
{
    // Queued and running translation tasks finish before the pools and chains they use are
    // destroyed.
    m_threads.waitForDone();
}

QString ApertiumEngine::directMode(const QString& source, const QString& target) const
{
    // Every name either language may go by is tried, sources in the outer loop; the first
    // installed mode wins.
    for (const QString& s : ApertiumLanguageNames(source)) {
        for (const QString& t : ApertiumLanguageNames(target)) {
            const QString mode = s + u'-' + t;
            if (m_modeFiles.contains(mode))
                return mode;
        }
    }
    return {};
}

bool ApertiumEngine::offers(const QString& source, const QString& target) const
{
    return !directMode(source, target).isEmpty();
}

ApertiumChain& ApertiumEngine::chain(const QString& mode)
{
    // The lock covers both the lookup and the choice. A caller that finds every chain busy adds
    // one, and the next caller then sees it with load 0.
    std::lock_guard l(m_mutex);
    auto it = m_pools.find(mode);
    if (it == m_pools.end()) {
        const QString file = m_modeFiles.value(mode);
        if (file.isEmpty())
            throw EngineError(QStringLiteral("The translation engine has no mode %1.").arg(mode));
        QString error;
        QList<ApertiumStage> stages = LoadModeChain(file, &error);
        if (stages.isEmpty())
            throw EngineError(QStringLiteral("The translation engine cannot use mode %1: %2.").arg(mode, error));
        it = m_pools.emplace(mode, Pool{std::move(stages), {}}).first;
    }
    Pool& pool = it->second;
    ApertiumChain* best = nullptr;
    qsizetype bestLoad = 0;
    for (const auto& c : pool.chains) {
        const qsizetype load = c->pendingBytes();
        if (!best || load < bestLoad) {
            best = c.get();
            bestLoad = load;
        }
    }
    // An idle chain is reused; otherwise a new chain is added while the pool has room. Example:
    // with a limit of 4 and loads 500, 200, 900, a fourth chain starts; with four chains already,
    // the one at 200 is used.
    if (best && (bestLoad == 0 || int(pool.chains.size()) >= m_maxChains))
        return *best;
    pool.chains.push_back(std::make_unique<ApertiumChain>(mode, pool.stages));
    return *pool.chains.back();
}

int ApertiumEngine::chainCount(const QString& mode) const
{
    std::lock_guard l(m_mutex);
    const auto it = m_pools.find(mode);
    return it == m_pools.end() ? 0 : int(it->second.chains.size());
}

QByteArray ApertiumEngine::runChains(const QStringList& modes, const QByteArray& stream, const CancelTokenPtr& cancel)
{
    // The output of one chain is in the stream format that the next one reads.
    QByteArray s = stream;
    // Each mode's output becomes the next mode's input, so the stream is formatted only once for
    // the whole path.
    for (const QString& mode : modes)
        s = chain(mode).run(s, cancel);
    return s;
}

QString ApertiumEngine::translateNow(const QStringList& languages, const QString& text, TextFormat format,
                                     const CancelTokenPtr& cancel)
{
    QStringList modes;
    // Example: languages [a, b, c] need the modes a→b and b→c. A single language gives no modes,
    // and the text is returned unchanged.
    for (qsizetype i = 0; i + 1 < languages.size(); ++i) {
        const QString mode = directMode(languages[i], languages[i + 1]);
        if (mode.isEmpty())
            throw EngineError(QStringLiteral("The local Apertium engine has no pair from %1 to %2.")
                                  .arg(CodeToName(languages[i]), CodeToName(languages[i + 1])));
        modes << mode;
    }
    // Blank text skips the chains entirely and comes back exactly as given.
    if (text.trimmed().isEmpty() || modes.isEmpty())
        return text;
    auto stopIfCancelled = [&] {
        if (cancel && cancel->isCancelled())
            throw EngineError(CancelledMessage());
    };
    if (format == TextFormat::Plain) {
        // A byte order mark at the start is no word: the engine's stages
        // may drop it with the word it clings to, so it goes round them.
        QString out;
        if (text.startsWith(QChar(0xFEFF)))
            out += QChar(0xFEFF);
        const QString rest = out.isEmpty() ? text : text.mid(1);
        for (const QString& piece : SplitIntoPieces(rest, PieceLength)) {
            // The check before each piece keeps a cancelled call from starting another one; run()
            // also watches the token while a piece is in a chain.
            stopIfCancelled();
            out += UnformatPlainText(runChains(modes, FormatPlainText(piece), cancel));
        }
        return out;
    }
    stopIfCancelled();
    QByteArray html = text.toUtf8();
    // NULs are dropped before deshtml, as the chain framing does with the stream.
    html.removeIf([](char c) { return c == '\0'; });
    const QByteArray stream = RunFormatter(QStringLiteral("apertium-deshtml"), html, cancel);
    QByteArray translated;
    translated.reserve(stream.size());
    for (const QByteArray& piece : SplitStreamIntoPieces(stream, HtmlPieceBytes)) {
        stopIfCancelled();
        translated += runChains(modes, piece, cancel);
    }
    stopIfCancelled();
    // A byte order mark at the start is part of the page.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(RunFormatter(QStringLiteral("apertium-rehtml"), translated, cancel));
}

void ApertiumEngine::translate(TranslationCall call, TranslationDone done)
{
    m_threads.start([this, call = std::move(call), done = std::move(done)] {
        // A call cancelled before its task runs fails at once, without touching any chain.
        if (call.cancelled()) {
            done(TranslationResult::failure(CancelledMessage()));
            return;
        }
        try {
            done(TranslationResult::success(translateNow(call.languages, call.text, call.format, call.cancel)));
        } catch (const EngineError& e) {
            done(TranslationResult::failure(e.message()));
        }
    });
}

QByteArray RunFormatter(const QString& program, const QByteArray& input, const CancelTokenPtr& cancel)
{
    QProcess p;
    // As with the chain stages, stderr is discarded and LC_ALL is forced to C.UTF-8.
    p.setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(program, {});
    if (!p.waitForStarted(10000))
        throw EngineError(QStringLiteral("The translation engine cannot start %1: %2.").arg(program, p.errorString()));
    p.write(input);
    // Closing the write channel lets QProcess close the formatter's stdin once its buffered input
    // is written, so the formatter sees the end of its input.
    p.closeWriteChannel();
    QElapsedTimer clock;
    clock.start();
    // Waiting in 100 ms steps lets the loop check for cancellation and the 60-second limit while
    // the formatter runs.
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(100)) {
        if (p.state() == QProcess::NotRunning)
            break;
        const bool cancelled = cancel && cancel->isCancelled();
        if (cancelled || clock.elapsed() > 60000) {
            p.kill();
            p.waitForFinished(1000);
            if (cancelled)
                throw EngineError(CancelledMessage());
            throw EngineError(QStringLiteral("The translation engine's %1 did not finish within 60 seconds.").arg(program));
        }
    }
    // A crash or a non-zero exit fails the call; otherwise all of stdout is the result.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw EngineError(QStringLiteral("The translation engine's %1 failed.").arg(program));
    return p.readAllStandardOutput();
}

} // namespace verbolo::service
