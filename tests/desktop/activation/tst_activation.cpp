// Verbolo as the session bus starts it: a call to org.verbolo.Verbolo
// starts the program without its window, which answers; ShowMainWindow
// shows the window; closing the window (WM_DELETE_WINDOW, as a window
// manager's close box sends it) writes the settings and ends the program,
// unless Keep In Tray is set and a tray is there, when the window only hides.

#include "core/inifile.h"
#include "privatebus.h"
#include "soappeer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>

#include <signal.h>

using verbolo::test::PrivateBus;
using verbolo::test::SoapPeer;

namespace {

// Serves both as the bus name and as the interface name of every call.
const QString kName = QStringLiteral("org.verbolo.Verbolo");

// The visible top-level window titled "Verbolo 3.20"; 0 when there is none.
xcb_window_t VisibleMainWindow()
{
    // The title pattern is anchored, so only an exact match counts; when several windows match,
    // the first listed is taken, and no output reads as 0.
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), QStringLiteral("^Verbolo 3\\.20$")});
    search.waitForFinished(10000);
    return xcb_window_t(search.readAllStandardOutput().trimmed().split('\n').first().toULong());
}

// What a window manager's close box does: WM_DELETE_WINDOW to the window.
void CloseAsWindowManager(xcb_window_t window)
{
    xcb_connection_t* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    // Interns an atom, creating it if it does not yet exist; the reply is freed, and a failed
    // request gives 0.
    auto atom = [c](const char* name) {
        auto r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        free(r);
        return a;
    };
    // A 32-bit client message of type WM_PROTOCOLS with WM_DELETE_WINDOW and a timestamp in its
    // data, as ICCCM describes it.
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window;
    e.type = atom("WM_PROTOCOLS");
    e.data.data32[0] = atom("WM_DELETE_WINDOW");
    e.data.data32[1] = XCB_CURRENT_TIME;
    // With no event mask, X delivers the event to the client that created the window, which is
    // Verbolo; the flush sends it before the caller starts waiting.
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(c);
}

} // namespace

class TestActivation : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void busStartsVerboloWithoutWindow();
    void closingTheWindowEndsVerbolo();
    void keepInTrayHidesTheWindow();

private:
    void start(const QString& desktopSection);
    QDBusMessage call(const QString& method, const QVariantList& args = {});
    // The program counts as running while it owns the name on the private bus.
    bool running() { return bus_->interface()->isServiceRegistered(kName); }

    // The configuration directory; Verbolo finds its ini there through XDG_CONFIG_HOME.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<PrivateBus> privateBus_;
    std::unique_ptr<SoapPeer> peer_;
    std::unique_ptr<QDBusConnection> bus_;
    // A tray process, started only by the tray test.
    std::unique_ptr<QProcess> trayer_;
};

void TestActivation::start(const QString& desktopSection)
{
    // Each test gets a fresh directory and peer, so no settings carry over between tests.
    dir_ = std::make_unique<QTemporaryDir>();
    peer_ = std::make_unique<SoapPeer>();
    QFile f(dir_->filePath(QStringLiteral("Verbolo.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // desktopSection must end with a line feed, since the Services section follows it directly.
    QString ini = QStringLiteral("[Settings]\nSrcLang=French\nDstLang=English\n[Options]\nTimeOut=5000\n") +
                  desktopSection + QStringLiteral("[Services]\n");
    // All three text services point at the peer.
    for (int i = 1; i <= 3; ++i)
        ini += QStringLiteral("TextService%1=%2\n").arg(i).arg(peer_->descriptionUrl(i));
    f.write(ini.toUtf8());
    f.close();
    privateBus_ = std::make_unique<PrivateBus>();
    // Registers Verbolo for activation, so the bus starts it on the first call to the name; the
    // environment given to start() reaches the program it launches.
    privateBus_->addService(kName, {QStringLiteral(VERBOLO_BIN_DIR "/Verbolo"), QStringLiteral("--dbus-activated")});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_->path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QVERIFY2(privateBus_->start(env), qPrintable(privateBus_->error()));
    // The connection is named so that cleanup can drop it by that name.
    bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(privateBus_->address(), QStringLiteral("t")));
    QVERIFY(bus_->isConnected());
}

void TestActivation::init() {}

void TestActivation::cleanup()
{
    if (bus_ && running()) {
        // Verbolo is ended through the process id the bus reports, then waited for until its name
        // is gone.
        const uint pid = bus_->interface()->servicePid(kName);
        ::kill(pid_t(pid), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(!running(), 10000);
    }
    if (trayer_) {
        trayer_->kill();
        trayer_->waitForFinished();
        trayer_.reset();
    }
    // The connection is released before the private bus it belongs to.
    bus_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("t"));
    privateBus_.reset();
    QVERIFY2(!peer_ || peer_->violations().isEmpty(), qPrintable(peer_->violations().join('\n')));
}

QDBusMessage TestActivation::call(const QString& method, const QVariantList& args)
{
    QDBusMessage m = QDBusMessage::createMethodCall(kName, QStringLiteral("/Verbolo"), kName, method);
    m.setArguments(args);
    // The peer answers from this thread: wait with the event loop running.
    QDBusPendingCall pending = bus_->asyncCall(m, 20000);
    (void)QTest::qWaitFor([&] { return pending.isFinished(); }, 25000);
    return pending.reply();
}

void TestActivation::busStartsVerboloWithoutWindow()
{
    // Nothing has called the name yet, so nothing runs; the Translate call itself starts Verbolo.
    start(QString());
    QVERIFY(!running());
    const QDBusMessage reply = call(QStringLiteral("Translate"), {QStringLiteral("Bonjour"), QString(), QString()});
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    // The answer is the peer's marking of the text with the pair from the ini settings.
    QCOMPARE(reply.arguments().value(0).toString(), QStringLiteral("fr_en(Bonjour)"));
    QVERIFY(running());
    // Answering a call must not show the window.
    QCOMPARE(VisibleMainWindow(), xcb_window_t(0));
}

void TestActivation::closingTheWindowEndsVerbolo()
{
    start(QString());
    QCOMPARE(call(QStringLiteral("ShowMainWindow")).type(), QDBusMessage::ReplyMessage);
    xcb_window_t window = 0;
    // The assignment keeps the window found, for the close that follows.
    QTRY_VERIFY_WITH_TIMEOUT((window = VisibleMainWindow()) != 0, 10000);
    CloseAsWindowManager(window);
    QTRY_VERIFY_WITH_TIMEOUT(!running(), 10000);
    // The window wrote the settings on its way out.
    verbolo::IniFile ini;
    QVERIFY(ini.load(dir_->filePath(QStringLiteral("Verbolo.ini"))));
    // The test's ini has no Interface section, so this key shows the settings were written while
    // closing.
    QVERIFY(ini.hasKey(QStringLiteral("Interface"), QStringLiteral("Language")));
}

void TestActivation::keepInTrayHidesTheWindow()
{
    trayer_ = std::make_unique<QProcess>();
    // The tray is started before Verbolo so that a tray already exists when Verbolo starts; the
    // wait gives it time to come up.
    trayer_->start(QStringLiteral("trayer"), {});
    QVERIFY(trayer_->waitForStarted(5000));
    QTest::qWait(500);
    start(QStringLiteral("[Desktop]\nKeep In Tray=1\n"));
    QCOMPARE(call(QStringLiteral("ShowMainWindow")).type(), QDBusMessage::ReplyMessage);
    xcb_window_t window = 0;
    QTRY_VERIFY_WITH_TIMEOUT((window = VisibleMainWindow()) != 0, 10000);
    CloseAsWindowManager(window);
    QTRY_COMPARE_WITH_TIMEOUT(VisibleMainWindow(), xcb_window_t(0), 10000);
    // A short wait, so that a late exit would show before the running check.
    QTest::qWait(300);
    QVERIFY(running());
    // Still translating, and the window comes back when asked.
    const QDBusMessage reply = call(QStringLiteral("Translate"), {QStringLiteral("Salut"), QString(), QString()});
    QCOMPARE(reply.arguments().value(0).toString(), QStringLiteral("fr_en(Salut)"));
    QCOMPARE(call(QStringLiteral("ShowMainWindow")).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY_WITH_TIMEOUT(VisibleMainWindow() != 0, 10000);
}

// A GUI application, whose X connection CloseAsWindowManager uses.
QTEST_MAIN(TestActivation)
#include "tst_activation.moc"
