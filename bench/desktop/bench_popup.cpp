// The short way, timed as a user meets it, against yardsticks measured in
// the same run (medians of N samples, default 9):
//
//   bench_popup [samples]
//
// Runs under its own Xvfb (through xvfb-run when DISPLAY is not set), with a
// private session bus whose service folder lets the bus start Verbolo, and
// VerboloService translating English into Spanish through its local chain.
//
//   * Verbolo running, `Verbolo --translate-selection` run as a command:
//     from starting the command to the popup being mapped with the
//     translation, against one SOAP call of the same sentence to the same
//     service plus a bare frameless Qt window of the popup's size, started
//     as a program of its own until it is mapped (the command is a program
//     start too);
//   * Verbolo running, the shortcut Ctrl+Alt+T pressed (through the X
//     server's XTest extension, as xdotool does, from this program so that
//     no helper's start is timed): from the key press to the popup, against
//     the SOAP call plus showing a bare frameless window in a running
//     program; how long the X server takes to deliver the same keys to a
//     program that grabbed them is printed beside it;
//   * Verbolo not running: from the command (the bus starts Verbolo) to the
//     popup, against Verbolo's own start-up until its main window is mapped.
//
// The popup counts as shown when the X server maps it: it is filled in
// before it is shown.

#include "core/services.h"
#include "core/soap/textservices.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <signal.h>
#include <chrono>

namespace {

const QString kSentence = QStringLiteral("The children are playing in the garden behind the old house.");

double Median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

xcb_connection_t* Connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The keycode of the key whose first keysym is SYM; 0 when none.
xcb_keycode_t KeyCode(xcb_keysym_t sym)
{
    xcb_connection_t* c = Connection();
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto* map = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr);
    if (!map)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    xcb_keycode_t code = 0;
    for (int k = 0; k < count && !code; ++k)
        if (syms[k * map->keysyms_per_keycode] == sym)
            code = xcb_keycode_t(setup->min_keycode + k);
    free(map);
    return code;
}

// Presses the keys SYMS together and lets them go, as a keyboard does,
// through the XTest extension.
void PressKeys(std::initializer_list<xcb_keysym_t> syms)
{
    xcb_connection_t* c = Connection();
    std::vector<xcb_keycode_t> codes;
    for (xcb_keysym_t sym : syms)
        codes.push_back(KeyCode(sym));
    for (xcb_keycode_t code : codes)
        xcb_test_fake_input(c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        xcb_test_fake_input(c, XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
}

constexpr xcb_keysym_t kControl = 0xffe3, kAlt = 0xffe9, kT = 't', kEscape = 0xff1b;

// Waits, running the event loop, until the X server maps a window of the
// kind asked for (override-redirect for popups, managed for main windows)
// that is not one of ours; returns its milliseconds since TIMER started, -1
// after TIMEOUTMS. The window's size goes to SIZE.
class MapWatcher {
public:
    MapWatcher()
    {
        xcb_connection_t* c = Connection();
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        // Added to what Qt listens to on the root window, not in its place.
        uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        if (auto a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root_), nullptr)) {
            mask |= a->your_event_mask;
            free(a);
        }
        xcb_change_window_attributes(c, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
    }
    // ONLY: that window alone (one of ours), whatever its kind.
    double wait(const QElapsedTimer& timer, bool overrideRedirect, QSize* size = nullptr, int timeoutMs = 30000,
                xcb_window_t only = 0)
    {
        xcb_connection_t* c = Connection();
        QElapsedTimer limit;
        limit.start();
        while (limit.elapsed() < timeoutMs) {
            // Qt reads the connection; the root's events reach us through
            // its filter below. Sleeping until something comes leaves the
            // processor to the programs measured.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 20);
            for (const Mapped& m : std::exchange(mapped_, {})) {
                if (only ? m.window != only : (m.overrideRedirect != overrideRedirect || ours(m.window)))
                    continue;
                const double ms = double(m.when - timerStart(timer)) / 1e6;
                shown_ = m.window;
                if (size) {
                    auto g = xcb_get_geometry_reply(c, xcb_get_geometry(c, m.window), nullptr);
                    if (g) {
                        *size = QSize(g->width, g->height);
                        free(g);
                    }
                }
                return ms;
            }
        }
        return -1;
    }
    void record(xcb_window_t window, bool overrideRedirect)
    {
        mapped_.push_back({window, overrideRedirect, clockNs()});
    }
    static qint64 clockNs()
    {
        // The monotonic clock, as QElapsedTimer reads it.
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    static qint64 timerStart(const QElapsedTimer& timer) { return clockNs() - timer.nsecsElapsed(); }
    void clear() { mapped_.clear(); keyAt_ = 0; }
    // The window the last wait() found, until the X server unmaps it.
    xcb_window_t shown() const { return shown_; }
    void unmapped(xcb_window_t window)
    {
        if (window == shown_)
            shown_ = 0;
    }
    void keyPressed(qint64 when) { keyAt_ = when; }
    // Waits for a key press grabbed by this program; milliseconds since TIMER started.
    double waitKey(const QElapsedTimer& timer, int timeoutMs = 10000)
    {
        QElapsedTimer limit;
        limit.start();
        while (!keyAt_ && limit.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 20);
        return keyAt_ ? double(keyAt_ - timerStart(timer)) / 1e6 : -1;
    }

private:
    bool ours(xcb_window_t w) const
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->internalWinId() == w)
                return true;
        return false;
    }
    struct Mapped {
        xcb_window_t window;
        bool overrideRedirect;
        qint64 when;
    };
    xcb_window_t root_ = 0;
    xcb_window_t shown_ = 0;
    std::vector<Mapped> mapped_;
    qint64 keyAt_ = 0;
public:
    xcb_window_t root() const { return root_; }
};

MapWatcher* gWatcher = nullptr;

class MapFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || !gWatcher)
            return false;
        auto* e = static_cast<xcb_generic_event_t*>(message);
        if ((e->response_type & 0x7f) == XCB_KEY_PRESS) {
            gWatcher->keyPressed(MapWatcher::clockNs());
            return true;
        }
        if ((e->response_type & 0x7f) == XCB_UNMAP_NOTIFY)
            gWatcher->unmapped(reinterpret_cast<xcb_unmap_notify_event_t*>(e)->window);
        if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
            gWatcher->record(m->window, m->override_redirect);
        }
        return false;
    }
};

bool RunQuietly(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    while (!p.waitForFinished(5))
        QCoreApplication::processEvents();
    return p.exitCode() == 0;
}

// The child that shows the bare window: "bench_popup --bare W H".
int BareWindow(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget w(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    auto* layout = new QVBoxLayout(&w);
    layout->addWidget(new QLabel(kSentence));
    w.resize(atoi(argv[2]), atoi(argv[3]));
    w.move(100, 100);
    w.show();
    QTimer::singleShot(3000, &app, &QApplication::quit);
    return app.exec();
}

struct Context {
    QString bin;
    QProcessEnvironment env;
    QString busAddress;
    QDBusConnection bus = QDBusConnection(QString());
};

bool VerboloOnBus(Context& ctx)
{
    return ctx.bus.interface()->isServiceRegistered(QStringLiteral("org.verbolo.Verbolo"));
}

void EndVerbolo(Context& ctx)
{
    if (!VerboloOnBus(ctx))
        return;
    const uint pid = ctx.bus.interface()->servicePid(QStringLiteral("org.verbolo.Verbolo"));
    if (pid)
        ::kill(pid_t(pid), SIGTERM);
    QElapsedTimer t;
    t.start();
    while (VerboloOnBus(ctx) && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QProcess* Start(Context& ctx, const QStringList& args)
{
    auto* p = new QProcess;
    p->setProcessEnvironment(ctx.env);
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    p->start(ctx.bin + QStringLiteral("/Verbolo"), args);
    return p;
}

// Runs the event loop for MS milliseconds, or until DONE says so.
void Spin(int ms, const std::function<bool()>& done = {})
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && !(done && done()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Escape, as the user closes the popup, until the X server has unmapped it:
// a popup still shown would be shown again without being mapped. The key is
// pressed once the popup has had a moment to take the keyboard.
void ClosePopup()
{
    for (int attempt = 0; attempt < 5 && gWatcher->shown(); ++attempt) {
        Spin(30);
        PressKeys({kEscape});
        Spin(1000, [] { return !gWatcher->shown(); });
    }
    if (gWatcher->shown())
        std::fprintf(stderr, "bench_popup: the popup does not close\n");
    Spin(50);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc >= 4 && QByteArray(argv[1]) == "--bare")
        return BareWindow(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                                const_cast<char*>("-screen 0 1280x1024x24")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        std::perror("xvfb-run");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const int samples = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    MapFilter filter;
    app.installNativeEventFilter(&filter);
    MapWatcher watcher;
    gWatcher = &watcher;

    Context ctx;
    ctx.bin = QStringLiteral(VERBOLO_BIN_DIR);
    QTemporaryDir dir;

    // VerboloService on a free port, its English-Spanish chain warmed up.
    QProcess service;
    service.setProcessChannelMode(QProcess::SeparateChannels);
    service.start(ctx.bin + QStringLiteral("/VerboloService"), {QStringLiteral("--port"), QStringLiteral("0")});
    QString port;
    QElapsedTimer wait;
    wait.start();
    while (port.isEmpty() && wait.elapsed() < 10000) {
        service.waitForReadyRead(100);
        const QString err = QString::fromUtf8(service.readAllStandardError());
        const int at = err.indexOf(QStringLiteral("http://127.0.0.1:"));
        if (at >= 0)
            port = err.mid(at + 17).section(u'/', 0, 0);
    }
    if (port.isEmpty()) {
        std::fprintf(stderr, "bench_popup: VerboloService does not start\n");
        return 1;
    }
    verbolo::ServicesConfig services;
    QString ini = QStringLiteral("[Settings]\nSrcLang=English\nDstLang=Spanish\n[Services]\n");
    for (int i = 0; i < 3; ++i) {
        services.textService[i].replace(QStringLiteral(":8711"), u':' + port);
        ini += QStringLiteral("TextService%1=%2\n").arg(i + 1).arg(services.textService[i]);
    }
    QDir().mkpath(dir.filePath(QStringLiteral("config")));
    QFile file(dir.filePath(QStringLiteral("config/Verbolo.ini")));
    file.open(QIODevice::WriteOnly);
    file.write(ini.toUtf8());
    file.close();
    verbolo::TextServices soap(services);
    QString warm;
    try {
        warm = soap.TranslateText(1, QStringLiteral("en_es"), kSentence);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_popup: the service does not translate: %s\n", e.what());
        return 1;
    }
    std::printf("sentence: %s\n      -> %s\n", qPrintable(kSentence), qPrintable(warm));

    // A private session bus that starts Verbolo without its window.
    QDir().mkpath(dir.filePath(QStringLiteral("services")));
    QFile svc(dir.filePath(QStringLiteral("services/org.verbolo.Verbolo.service")));
    svc.open(QIODevice::WriteOnly);
    svc.write(QStringLiteral("[D-BUS Service]\nName=org.verbolo.Verbolo\nExec=%1/Verbolo --dbus-activated\n")
                  .arg(ctx.bin).toUtf8());
    svc.close();
    QFile conf(dir.filePath(QStringLiteral("bus.conf")));
    conf.open(QIODevice::WriteOnly);
    conf.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig><type>session</type><listen>unix:dir=%1</listen><servicedir>%2</servicedir>"
                              "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                   .arg(dir.path(), dir.filePath(QStringLiteral("services")))
                   .toUtf8());
    conf.close();
    ctx.env = QProcessEnvironment::systemEnvironment();
    ctx.env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    ctx.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess daemon;
    daemon.setProcessEnvironment(ctx.env);
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + conf.fileName(),
                                                 QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    while (!daemon.canReadLine() && daemon.waitForReadyRead(5000)) {
    }
    if (!daemon.canReadLine()) {
        std::fprintf(stderr, "bench_popup: dbus-daemon does not start\n");
        return 1;
    }
    ctx.busAddress = QString::fromUtf8(daemon.readLine()).trimmed();
    ctx.env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), ctx.busAddress);
    ctx.bus = QDBusConnection::connectToBus(ctx.busAddress, QStringLiteral("bench"));
    if (!ctx.bus.isConnected()) {
        std::fprintf(stderr, "bench_popup: no private bus at %s: %s\n", qPrintable(ctx.busAddress),
                     qPrintable(ctx.bus.lastError().message()));
        return 1;
    }

    // The selection the popup translates: ours, as another program's would be.
    QGuiApplication::clipboard()->setText(kSentence, QClipboard::Selection);
    RunQuietly(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("400"), QStringLiteral("300")});

    QList<double> command, key, soapMs, bareProcess, bareShown, activation, ownStart;
    QSize popupSize(320, 140);

    // Verbolo's own start-up, and the activated start to the popup.
    for (int i = 0; i < samples; ++i) {
        EndVerbolo(ctx);
        watcher.clear();
        QElapsedTimer t;
        t.start();
        std::unique_ptr<QProcess> p(Start(ctx, {}));
        ownStart << watcher.wait(t, false);
        EndVerbolo(ctx);
        p->waitForFinished(5000);

        watcher.clear();
        t.start();
        std::unique_ptr<QProcess> cmd(Start(ctx, {QStringLiteral("--translate-selection")}));
        activation << watcher.wait(t, true, &popupSize);
        cmd->waitForFinished(5000);
        ClosePopup();
    }

    // Verbolo running: the command and the key.
    if (!VerboloOnBus(ctx)) {
        std::unique_ptr<QProcess> cmd(Start(ctx, {QStringLiteral("--translate-selection")}));
        QElapsedTimer t;
        t.start();
        watcher.wait(t, true);
        ClosePopup();
    }
    for (int i = 0; i < samples; ++i) {
        watcher.clear();
        QElapsedTimer t;
        t.start();
        std::unique_ptr<QProcess> cmd(Start(ctx, {QStringLiteral("--translate-selection")}));
        command << watcher.wait(t, true, &popupSize);
        cmd->waitForFinished(5000);
        ClosePopup();

        watcher.clear();
        t.start();
        PressKeys({kControl, kAlt, kT});
        key << watcher.wait(t, true);
        ClosePopup();
    }
    EndVerbolo(ctx);

    // The yardsticks. How long the X server takes to deliver the key, with
    // the same keys grabbed by this program now that Verbolo has ended.
    QList<double> delivery;
    {
        xcb_connection_t* c = Connection();
        const xcb_keycode_t t = KeyCode(kT);
        // Until Verbolo's X connection has gone, the keys are still its own.
        QElapsedTimer limit;
        limit.start();
        for (;;) {
            xcb_generic_error_t* refused =
                xcb_request_check(c, xcb_grab_key_checked(c, 1, watcher.root(), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                                          t, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            const bool taken = !refused;
            free(refused);
            if (taken || limit.elapsed() > 10000)
                break;
            Spin(50);
        }
        for (int i = 0; i < samples; ++i) {
            watcher.clear();
            QElapsedTimer timer;
            timer.start();
            PressKeys({kControl, kAlt, kT});
            delivery << watcher.waitKey(timer);
        }
        xcb_ungrab_key(c, t, watcher.root(), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
        xcb_flush(c);
    }
    for (int i = 0; i < samples; ++i) {
        QElapsedTimer t;
        t.start();
        soap.TranslateText(1, QStringLiteral("en_es"), kSentence);
        soapMs << t.nsecsElapsed() / 1e6;

        watcher.clear();
        t.start();
        QProcess bare;
        bare.setStandardOutputFile(QProcess::nullDevice());
        bare.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--bare"), QString::number(popupSize.width()), QString::number(popupSize.height())});
        bareProcess << watcher.wait(t, true);
        bare.kill();
        bare.waitForFinished(3000);

        QWidget w(nullptr, Qt::Popup | Qt::FramelessWindowHint);
        auto* layout = new QVBoxLayout(&w);
        layout->addWidget(new QLabel(kSentence));
        w.resize(popupSize);
        w.move(100, 100);
        w.winId();
        watcher.clear();
        t.start();
        w.show();
        const double shown = watcher.wait(t, true, nullptr, 5000, xcb_window_t(w.winId()));
        bareShown << shown;
        w.hide();
    }
    service.terminate();
    service.waitForFinished(3000);
    ctx.bus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(QStringLiteral("bench"));
    daemon.terminate();
    daemon.waitForFinished(3000);

    auto line = [](const char* what, const QList<double>& v) {
        std::printf("%-58s median %8.1f ms\n", what, Median(v));
    };
    std::printf("popup %dx%d, %d samples each\n", popupSize.width(), popupSize.height(), samples);
    line("running: command to popup", command);
    line("running: Ctrl+Alt+T to popup", key);
    line("the X server delivering Ctrl+Alt+T to a program", delivery);
    line("one SOAP call of the sentence", soapMs);
    line("bare frameless window, own program, start to mapped", bareProcess);
    line("bare frameless window, shown in a running program", bareShown);
    line("not running: command (bus starts Verbolo) to popup", activation);
    line("Verbolo's own start-up to its main window mapped", ownStart);
    const double commandRatio = Median(command) / (Median(soapMs) + Median(bareProcess));
    const double keyRatio = Median(key) / (Median(soapMs) + Median(bareShown));
    const double activationRatio = Median(activation) / Median(ownStart);
    std::printf("ratio running, command / (SOAP call + bare window program):  %.2f  (goal <= 1.5)\n", commandRatio);
    std::printf("ratio running, key / (SOAP call + bare window shown):         %.2f  (goal <= 1.5)\n", keyRatio);
    std::printf("ratio not running, activation / Verbolo's own start-up:       %.2f  (goal <= 1.5)\n", activationRatio);
    return 0;
}
