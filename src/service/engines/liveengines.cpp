/*
 * Keeps the service's engines in step with the settings file. LiveTranslator hands each call to
 * the router current at that moment, read under a mutex. EngineConfigWatcher rereads the file
 * after a quiet pause and builds engines, reusing those whose settings are unchanged. It waits for
 * newly made remote engines to list their languages, or for a timeout, and then swaps in a new
 * router. Routers and running calls share the engines, which Retire deletes on the application's
 * thread.
 */
#include "service/engines/liveengines.h"

#include "service/engines/remoteengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <cstdio>

namespace verbolo::service {

namespace {

// An engine whose last holder lets go may be inside one of its own workers
// or callbacks: it is deleted later, on the main thread, between events.
void Retire(TranslationEngine* engine)
{
    // Without an application there is no event loop to queue on, so the engine is deleted at once.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        delete engine;
        return;
    }
    QMetaObject::invokeMethod(app, [engine] { delete engine; }, Qt::QueuedConnection);
}

} // namespace

std::vector<std::shared_ptr<TranslationEngine>> CreateSharedEngines(
    const QList<EngineSettings>& settings, const QList<EngineSettings>& keptSettings,
    const std::vector<std::shared_ptr<TranslationEngine>>& kept)
{
    std::vector<std::shared_ptr<TranslationEngine>> engines;
    for (const EngineSettings& s : settings) {
        // indexOf finds the first equal entry, whose position in KEPTSETTINGS matches the engine
        // at the same position in KEPT. The watcher keeps that order. Two equal entries in
        // SETTINGS both take that one engine.
        const qsizetype k = keptSettings.indexOf(s);
        if (k >= 0 && size_t(k) < kept.size() && kept[size_t(k)]) {
            engines.push_back(kept[size_t(k)]);
            continue;
        }
        std::vector<std::unique_ptr<TranslationEngine>> made = CreateEngines({s});
        // Retire is the deleter, so the last holder, whether a router, a call or a callback, never
        // deletes the engine on its own stack.
        engines.push_back(std::shared_ptr<TranslationEngine>(made.front().release(), Retire));
    }
    return engines;
}

LiveTranslator::LiveTranslator(std::shared_ptr<EngineRouter> router) : m_router(std::move(router)) {}

std::shared_ptr<EngineRouter> LiveTranslator::router() const
{
    // A copy is taken under the lock, so the caller keeps that router alive even if another is set
    // meanwhile.
    std::lock_guard l(m_mutex);
    return m_router;
}

void LiveTranslator::setRouter(std::shared_ptr<EngineRouter> router)
{
    // The old router is released only after the lock is dropped. Its destruction, and that of any
    // engines only it held, therefore runs outside the mutex.
    std::shared_ptr<EngineRouter> old;
    {
        std::lock_guard l(m_mutex);
        old = std::exchange(m_router, std::move(router));
    }
}

bool LiveTranslator::canTranslate(const QString& source, const QString& target) const
{
    return router()->canTranslate(source, target);
}

QString LiveTranslator::notAvailable(const QString& source, const QString& target) const
{
    return router()->notAvailable(source, target);
}

QList<ReachableDirection> LiveTranslator::reachableDirections() const
{
    return router()->reachableDirections();
}

void LiveTranslator::translate(const QString& source, const QString& target, const QString& text, TextFormat format,
                               CancelTokenPtr cancel, TranslationDone done)
{
    // The router holds on to the engines a call runs on until it is done.
    router()->translate(source, target, text, format, std::move(cancel), std::move(done));
}

struct EngineConfigWatcher::Pending {
    QList<EngineSettings> settings;
    std::vector<std::shared_ptr<TranslationEngine>> engines;
    int listing = 0;  // new servers that have not listed their languages yet
};

EngineConfigWatcher::EngineConfigWatcher(QString path, LiveTranslator& translator, QList<EngineSettings> settings,
                                         QObject* parent)
    : QObject(parent), m_path(QFileInfo(path).absoluteFilePath()), m_translator(translator),
      m_settings(std::move(settings))
{
    // Each change restarts the single-shot timer, so a burst of changes leads to one reload, 300
    // ms after the last.
    m_settle.setSingleShot(true);
    m_settle.setInterval(300);
    connect(&m_settle, &QTimer::timeout, this, &EngineConfigWatcher::reload);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
    watch();
}

EngineConfigWatcher::~EngineConfigWatcher() = default;

void EngineConfigWatcher::watch()
{
    // A file saved whole is a new file under the old name: the folder tells
    // that it came, and the new file is watched from then on.
    const QFileInfo file(m_path);
    const QString folder = file.absolutePath();
    // The folder is added only if it is a directory, and the file only if it exists. A missing
    // file is picked up by a later watch() once the folder reports it.
    if (!m_watcher.directories().contains(folder) && QFileInfo(folder).isDir())
        m_watcher.addPath(folder);
    if (!m_watcher.files().contains(m_path) && file.exists())
        m_watcher.addPath(m_path);
}

void EngineConfigWatcher::log(const QString& line) const
{
    if (m_log) {
        m_log(line);
        return;
    }
    std::fprintf(stderr, "VerboloService: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void EngineConfigWatcher::reload()
{
    // The file is watched again first, because a file replaced on save may have dropped out of the
    // watcher.
    watch();
    IniFile ini;
    QString error;
    QList<EngineSettings> settings;
    if (!ini.load(m_path, &error) || !ReadEngineSettings(ini, &settings, &error)) {
        // Said once for each fault, not at every change in the folder.
        const QString why = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_path), error);
        if (why != m_refusal) {
            m_refusal = why;
            log(QStringLiteral("%1 The engines in service stay as they are.").arg(why));
            emit refused(why);
        }
        return;
    }
    // Clearing the refusal means that the same fault, if it returns after a good read, is reported
    // again.
    m_refusal.clear();
    // A build for these same settings is already under way, and starting over would restart the
    // listing wait.
    if (m_pending && m_pending->settings == settings)
        return;
    // Engines being made for settings the file no longer holds are dropped.
    m_pending.reset();
    // This check comes after the pending build is dropped, so a file that is changed and then
    // changed back leaves the engines in service untouched.
    if (settings == m_settings)
        return;

    // These engines line up by index with m_settings, which CreateSharedEngines relies on.
    const std::vector<std::shared_ptr<TranslationEngine>> kept = m_translator.router()->engines();
    auto pending = std::make_shared<Pending>();
    pending->settings = settings;
    pending->engines = CreateSharedEngines(settings, m_settings, kept);
    m_pending = pending;
    const std::weak_ptr<Pending> weak = pending;
    const QPointer<EngineConfigWatcher> self(this);
    for (const auto& engine : pending->engines) {
        auto* remote = dynamic_cast<RemoteEngine*>(engine.get());
        // Kept engines already have their lists, and engines that are not remote have nothing to
        // list, so neither is waited for.
        if (!remote || std::find(kept.begin(), kept.end(), engine) != kept.end())
            continue;
        ++pending->listing;
        remote->refresh([self, weak] {
            const std::shared_ptr<Pending> p = weak.lock();
            // self guards against a deleted watcher. The weak lock and the m_pending check guard
            // against a build that was dropped or already finished. Only the last listing to
            // arrive finishes the build.
            if (self && p && self->m_pending == p && --p->listing == 0)
                self->finish(p);
        });
    }
    if (pending->listing == 0) {
        finish(pending);
        return;
    }
    // Whichever comes first, the last listing or this timer, finishes the build. finish clears
    // m_pending, so the other one then finds no match.
    QTimer::singleShot(m_listingWaitMs, this, [this, weak] {
        const std::shared_ptr<Pending> p = weak.lock();
        if (p && m_pending == p)
            finish(p);
    });
}

void EngineConfigWatcher::finish(const std::shared_ptr<Pending>& pending)
{
    // Clearing this first makes any late listing callback or timer do nothing.
    m_pending.reset();
    // m_settings changes together with the router, which keeps the index alignment that the next
    // reload's CreateSharedEngines needs.
    m_settings = pending->settings;
    m_translator.setRouter(std::make_shared<EngineRouter>(pending->engines));
    QStringList names;
    for (const EngineSettings& s : std::as_const(m_settings))
        names << s.name;
    log(QStringLiteral("%1 changed; the engines in service now: %2.")
            .arg(QDir::toNativeSeparators(m_path), names.join(QStringLiteral(", "))));
    emit taken();
}

} // namespace verbolo::service
