#pragma once
// The engines of a running service follow its settings file. The handlers
// speak to a LiveTranslator, which hands each call to the router in service
// at that moment. EngineConfigWatcher watches the settings file (and its
// folder, since a file saved whole replaces the old one), and a short while
// after the file changes reads its engines again: when they differ from
// those in service, it builds a new router (the engines whose settings stayed
// the same are taken over as they are, so the local engine keeps its chains
// and a server its list), lets the new servers list their languages for a
// few seconds, and then puts the new router in service. Calls already
// running finish on the engines they started with; an engine leaves only
// once its last call is done, and is deleted on the thread that made it. A
// file whose engines cannot be read leaves the engines in service as they
// are, and the log says why.
//
// Nothing that comes over the network can change the engines: only the
// settings file can.

#include "service/engines/engineconfig.h"
#include "service/engines/enginerouter.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace verbolo::service {

// The engines of SETTINGS. Where KEPTSETTINGS holds the same settings, the
// engine of KEPT at that place is taken over; the others are made new on the
// calling thread, which must run an event loop, and deleted there when no
// router and no call holds them any more.
std::vector<std::shared_ptr<TranslationEngine>> CreateSharedEngines(
    const QList<EngineSettings>& settings, const QList<EngineSettings>& keptSettings = {},
    const std::vector<std::shared_ptr<TranslationEngine>>& kept = {});

class LiveTranslator : public Translator {
public:
    explicit LiveTranslator(std::shared_ptr<EngineRouter> router);

    std::shared_ptr<EngineRouter> router() const;
    // Puts ROUTER in service; calls from now on go to it.
    void setRouter(std::shared_ptr<EngineRouter> router);

    bool canTranslate(const QString& source, const QString& target) const override;
    QString notAvailable(const QString& source, const QString& target) const override;
    QList<ReachableDirection> reachableDirections() const override;
    void translate(const QString& source, const QString& target, const QString& text, TextFormat format,
                   CancelTokenPtr cancel, TranslationDone done) override;

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<EngineRouter> m_router;
};

class EngineConfigWatcher : public QObject {
    Q_OBJECT
public:
    // TRANSLATOR serves the engines of SETTINGS, read from PATH.
    EngineConfigWatcher(QString path, LiveTranslator& translator, QList<EngineSettings> settings,
                        QObject* parent = nullptr);
    ~EngineConfigWatcher() override;

    // Where the watcher's messages go; stderr unless set.
    void setLog(std::function<void(const QString&)> log) { m_log = std::move(log); }
    // How long new servers may take to list their languages before the new
    // engines go into service anyway (a server that has not listed them yet
    // adds its directions when it does).
    void setListingWaitMs(int ms) { m_listingWaitMs = ms; }
    // How long the file must stay still before it is read.
    void setSettleMs(int ms) { m_settle.setInterval(ms); }

    // Reads the file now, as a change of it does after the pause.
    void reload();
    const QList<EngineSettings>& settings() const { return m_settings; }

signals:
    // The engines the file names are in service.
    void taken();
    // The file was read, but its engines could not be: WHY, in words for
    // the log. Once for each fault, however often the file is read again.
    void refused(const QString& why);

private:
    struct Pending;
    void watch();
    void finish(const std::shared_ptr<Pending>& pending);
    void log(const QString& line) const;

    const QString m_path;
    LiveTranslator& m_translator;
    QList<EngineSettings> m_settings;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    std::shared_ptr<Pending> m_pending;
    QString m_refusal;  // why the file was last refused; empty once it is taken
    int m_listingWaitMs = 5000;
    std::function<void(const QString&)> m_log;
};

} // namespace verbolo::service
