// VerboloService: Verbolo's local translation service. Plays the three SOAP
// text services and the seven page translation sites on 127.0.0.1, backed by
// the engines of its settings file (the local Apertium engine when there is
// none), within the limits of the same file. The engines follow the file
// while the service runs. Usage: VerboloService [--port N]
// [--config FILE] [--request-time-limit S] [--idle-time-limit S]
#include "service/engines/apertiumengine.h"
#include "service/engines/engineconfig.h"
#include "service/engines/enginerouter.h"
#include "service/engines/liveengines.h"
#include "service/engines/remoteengine.h"
#include "service/http/serviceserver.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("VerboloService"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Verbolo's local translation service: the text services and page translation sites on 127.0.0.1."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (default 8711; 0 takes any free port and names it in the first line)."),
                                        QStringLiteral("port"), QStringLiteral("8711"));
    parser.addOption(portOption);
    const QCommandLineOption requestTimeOption(
        QStringLiteral("request-time-limit"),
        QStringLiteral("Seconds a request may take to arrive whole before it is answered 408 (default 20, or "
                       "[Limits] RequestTimeLimit)."),
        QStringLiteral("seconds"));
    const QCommandLineOption idleTimeOption(
        QStringLiteral("idle-time-limit"),
        QStringLiteral("Seconds a kept-alive connection may stay idle before it is closed (default 30, or "
                       "[Limits] IdleTimeLimit)."),
        QStringLiteral("seconds"));
    parser.addOption(requestTimeOption);
    parser.addOption(idleTimeOption);
    const QCommandLineOption configOption(
        QStringLiteral("config"),
        QStringLiteral("Settings file that names the translation engines (default %1).").arg(verbolo::service::DefaultServiceConfigPath()),
        QStringLiteral("file"));
    parser.addOption(configOption);
    parser.process(app);
    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "VerboloService: the port must be a number from 0 to 65535, not \"%s\".\n",
                     qPrintable(parser.value(portOption)));
        return 2;
    }
    std::vector<std::pair<const QCommandLineOption*, int>> timeLimits;
    for (const QCommandLineOption* option : {&requestTimeOption, &idleTimeOption}) {
        if (!parser.isSet(*option))
            continue;
        const double seconds = parser.value(*option).toDouble(&ok);
        if (!ok || seconds <= 0 || seconds > 3600) {
            std::fprintf(stderr, "VerboloService: --%s must be a number of seconds from 0 to 3600, not \"%s\".\n",
                         qPrintable(option->names().first()), qPrintable(parser.value(*option)));
            return 2;
        }
        timeLimits.push_back({option, int(seconds * 1000)});
    }

    // SIGTERM and SIGINT end the event loop from a notifier, so that the
    // chains are stopped and the workers finished on the way out.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
        std::perror("VerboloService: socketpair");
        return 1;
    }
    QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] {
        char c;
        [[maybe_unused]] auto n = ::read(g_signalPipe[0], &c, 1);
        QCoreApplication::quit();
    });
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);

    using namespace verbolo::service;
    const QString configPath = parser.isSet(configOption) ? parser.value(configOption) : DefaultServiceConfigPath();
    if (parser.isSet(configOption) && !QFileInfo::exists(configPath)) {
        std::fprintf(stderr, "VerboloService: the settings file %s does not exist.\n", qPrintable(configPath));
        return 2;
    }
    verbolo::IniFile ini;
    QString error;
    QList<EngineSettings> settings;
    ServiceSettings service;
    if (!ini.load(configPath, &error) || !ReadEngineSettings(ini, &settings, &error)
        || !ReadServiceSettings(ini, &service, &error)) {
        std::fprintf(stderr, "VerboloService: %s: %s\n", qPrintable(configPath), qPrintable(error));
        return 2;
    }
    int status = 0;
    {
        std::vector<std::shared_ptr<TranslationEngine>> engines = CreateSharedEngines(settings);
        ApertiumEngine* local = nullptr;
        int listing = 0;
        for (const auto& e : engines) {
            if (auto* a = dynamic_cast<ApertiumEngine*>(e.get())) {
                local = a;
                for (const QString& why : a->leftOut())
                    std::fprintf(stderr, "VerboloService: the Apertium pair %s is left out: %s.\n",
                                 qPrintable(why.section(u':', 0, 0)), qPrintable(why.section(u':', 1).trimmed()));
            } else if (auto* r = dynamic_cast<RemoteEngine*>(e.get())) {
                ++listing;
                r->refresh([&listing] { --listing; });
            }
        }
        // The remote engines are asked for their directions before the first
        // request comes; one that does not answer is asked again later.
        QElapsedTimer waited;
        waited.start();
        while (listing > 0 && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        if (listing > 0)
            std::fprintf(stderr, "VerboloService: not every engine has listed its languages yet; their directions are "
                                 "added when they do.\n");
        std::fflush(stderr);

        // The engines follow the settings file from now on.
        LiveTranslator translator(std::make_shared<EngineRouter>(std::move(engines)));
        EngineConfigWatcher watcher(configPath, translator, settings);
        // A change made while the servers were listing their languages.
        watcher.reload();
        ServiceServer server(translator);
        for (const auto& [option, ms] : timeLimits)
            (option == &requestTimeOption ? service.http.requestTimeLimitMs : service.http.idleTimeLimitMs) = ms;
        server.setSettings(service);
        if (!server.listenOnLoopback(quint16(port), &error)) {
            std::fprintf(stderr, "VerboloService: cannot listen on 127.0.0.1:%u: %s\n", port, qPrintable(error));
            return 1;
        }
        std::fprintf(stderr, "VerboloService: listening on http://127.0.0.1:%u/\n", unsigned(server.port()));
        std::fflush(stderr);
        // Verbolo starts with French to English: where the local engine takes
        // that direction, its chains are started now, so that the first text
        // does not wait for them.
        // The router is let go of at once, so that engines the file drops
        // later are not held here.
        if (const std::shared_ptr<EngineRouter> router = translator.router(); local) {
            const EngineRoute warm = router->route(QStringLiteral("fr"), QStringLiteral("en"));
            if (warm.ok() && router->engines()[size_t(warm.engine)].get() == local) {
                router->translate(QStringLiteral("fr"), QStringLiteral("en"), QStringLiteral("Bonjour."),
                                  TextFormat::Plain, nullptr, [](TranslationResult r) {
                    if (!r.ok())
                        std::fprintf(stderr, "VerboloService: %s\n", qPrintable(r.error));
                });
            }
        }
        status = app.exec();
        std::fprintf(stderr, "VerboloService: stopping\n");
        std::fflush(stderr);
    }
    // The engines let go of on the way out are deleted now, stopping their chains.
    QCoreApplication::sendPostedEvents();
    return status;
}
