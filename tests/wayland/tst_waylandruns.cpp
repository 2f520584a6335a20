// Verbolo, the Observer and Runeview on Wayland: each starts under a headless
// Weston, opens its window there through the Wayland protocol and draws it;
// Verbolo translates through its bus door, Runeview's page draws, the
// Observer watches a real Firefox; Verbolo's menu and the Observer's about
// box open over their windows and close, worked through the accessibility
// bus as a screen reader works them (the headless compositor has no pointer
// or keyboard).

#include "firefoxpeer.h"
#include "privatebus.h"
#include "soappeer.h"
#include "westonpeer.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusPendingReply>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace verbolo::test;

namespace {

constexpr int Slow = 40000;

#define WAIT_FOR(expr) QVERIFY2(QTest::qWaitFor([&] { return bool(expr); }, Slow), #expr)

// A program of ours on the compositor, its Wayland requests logged.
struct Program {
    QProcess process;
    QByteArray log;

    Program(const QString& name, QProcessEnvironment env)
    {
        env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("1"));
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&process, &QProcess::readyRead, [this] { log += process.readAll(); });
        process.start(QStringLiteral(VERBOLO_BIN_DIR "/") + name, {});
    }
    ~Program()
    {
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
        process.waitForFinished(5000);
    }
    // The titles of the top-level windows it made on the compositor.
    QStringList titles() const
    {
        static const QRegularExpression setTitle(QStringLiteral("xdg_toplevel@\\d+\\.set_title\\(\"([^\"]*)\"\\)"));
        QStringList out;
        for (auto it = setTitle.globalMatch(QString::fromUtf8(log)); it.hasNext();)
            out << it.next().captured(1);
        return out;
    }
    // Whether it gave the compositor a drawn picture of a surface.
    bool committedBuffer() const { return log.contains(".attach(wl_buffer@") && log.contains("wl_surface@"); }
};

int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            count += p[x] != q[x];
    }
    return count;
}

// Pixels white in AFTER that were not white in BEFORE.
int newWhitePixels(const QImage& before, const QImage& after)
{
    if (before.size() != after.size())
        return -1;
    const QImage a = before.convertToFormat(QImage::Format_RGB32);
    const QImage b = after.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < b.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < b.width(); ++x)
            count += (q[x] & 0xFFFFFF) == 0xFFFFFF && (p[x] & 0xFFFFFF) != 0xFFFFFF;
    }
    return count;
}

// The accessible objects of the programs on an accessibility bus, found by
// their names and pressed as a screen reader presses them.
class AccessibilityBus {
public:
    static constexpr char Launcher[] = "/usr/libexec/at-spi-bus-launcher";

    explicit AccessibilityBus(const QDBusConnection& bus) : bus_(bus) {}

    // Starts BUS, a session bus whose accessibility bus comes on demand (its
    // socket in the runtime folder of ENV), and has the programs started with
    // ENV speak on it.
    static bool start(PrivateBus& bus, QProcessEnvironment& env)
    {
        bus.addService(QStringLiteral("org.a11y.Bus"),
                       {QString::fromLatin1(Launcher), QStringLiteral("--launch-immediately")});
        if (!bus.start(env))
            return false;
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        return true;
    }

    // The accessibility bus that comes with the session bus at SESSION;
    // ERROR says why there is none.
    static AccessibilityBus of(const QString& session, QString* error)
    {
        // Named after the bus, so that a test that failed half way leaves
        // the next one a connection of its own.
        QDBusConnection sessionBus = QDBusConnection::connectToBus(session, QStringLiteral("a11y-session ") + session);
        QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                          QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        const QDBusMessage address = sessionBus.call(ask, QDBus::Block, 10000);
        if (address.type() != QDBusMessage::ReplyMessage)
            *error = address.errorMessage();
        const QString a11y = address.arguments().value(0).toString();
        return AccessibilityBus(QDBusConnection::connectToBus(a11y, QStringLiteral("a11y ") + a11y));
    }

    struct Node {
        QString service;
        QString path;
    };

    // The first object named NAME, looked for breadth first through every
    // program's tree; an empty service when there is none.
    Node find(const QString& name) const
    {
        QList<Node> queue = children({QStringLiteral("org.a11y.atspi.Registry"), QString::fromLatin1(RootPath)});
        for (int seen = 0; !queue.isEmpty() && seen < 2000; ++seen) {
            const Node node = queue.takeFirst();
            if (this->name(node) == name)
                return node;
            queue << children(node);
        }
        return {};
    }
    bool press(const Node& node) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path,
                                                           QStringLiteral("org.a11y.atspi.Action"),
                                                           QStringLiteral("DoAction"));
        call << 0;
        const QDBusMessage reply = bus_.call(call, QDBus::Block, 5000);
        return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
    }

private:
    static constexpr char RootPath[] = "/org/a11y/atspi/accessible/root";

    QString name(const Node& node) const
    {
        QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path,
                                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Get"));
        call << QStringLiteral("org.a11y.atspi.Accessible") << QStringLiteral("Name");
        const QDBusMessage reply = bus_.call(call, QDBus::Block, 2000);
        return reply.arguments().value(0).value<QDBusVariant>().variant().toString();
    }
    QList<Node> children(const Node& node) const
    {
        const QDBusMessage reply = bus_.call(
            QDBusMessage::createMethodCall(node.service, node.path, QStringLiteral("org.a11y.atspi.Accessible"),
                                           QStringLiteral("GetChildren")),
            QDBus::Block, 2000);
        QList<Node> out;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return out;
        const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString service;
            QDBusObjectPath path;
            list.beginStructure();
            list >> service >> path;
            list.endStructure();
            out.append({service, path.path()});
        }
        list.endArray();
        return out;
    }

    QDBusConnection bus_;
};

} // namespace

class TestWaylandRuns : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void verboloTranslates();
    void runeviewDrawsItsPage();
    void observerWatchesFirefox();
    void observerAboutBoxOpensAndCloses();
    void verboloMenuOpens();

private:
    // The picture before a program starts, and a wait until it has drawn.
    bool drewOver(const QImage& before, int atLeast);

    WestonPeer weston_;
    QTemporaryDir home_;
};

void TestWaylandRuns::initTestCase()
{
    if (!WestonPeer::available())
        QSKIP("Debian's weston package is not installed");
    QString error;
    QVERIFY2(weston_.start(&error), qPrintable(error));
}

bool TestWaylandRuns::drewOver(const QImage& before, int atLeast)
{
    return QTest::qWaitFor([&] { return differingPixels(before, weston_.screenshot()) >= atLeast; }, Slow);
}

void TestWaylandRuns::verboloTranslates()
{
    SoapPeer peer;
    QTemporaryDir config;
    QFile ini(config.filePath(QStringLiteral("Verbolo.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    QString text = QStringLiteral("[Settings]\nSrcLang=French\nDstLang=English\n[Services]\n");
    for (int i = 1; i <= 3; ++i)
        text += QStringLiteral("TextService%1=%2\n").arg(i).arg(peer.descriptionUrl(i));
    ini.write(text.toUtf8());
    ini.close();
    QProcessEnvironment env = weston_.env();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("HOME"), home_.path());
    PrivateBus bus;
    QVERIFY2(bus.start(env), qPrintable(bus.error()));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());

    const QImage before = weston_.screenshot();
    QVERIFY(!before.isNull());
    Program verbolo(QStringLiteral("Verbolo"), env);
    WAIT_FOR(verbolo.titles().join(QLatin1Char('|')).contains(QStringLiteral("Verbolo 3")));
    WAIT_FOR(verbolo.committedBuffer());
    QVERIFY(drewOver(before, 200000));

    // A translation through the running program, from another program.
    QDBusConnection other = QDBusConnection::connectToBus(bus.address(), QStringLiteral("wayland-test"));
    QString answer;
    const auto translated = [&] {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.verbolo.Verbolo"),
                                                           QStringLiteral("/Verbolo"),
                                                           QStringLiteral("org.verbolo.Verbolo"),
                                                           QStringLiteral("Translate"));
        call << QStringLiteral("Bonjour") << QString() << QString();
        QDBusPendingReply<QString> reply = other.asyncCall(call, 10000);
        // The text services answer from this process: keep its loop running.
        if (!QTest::qWaitFor([&] { return reply.isFinished(); }, 12000))
            return false;
        answer = reply.isValid() ? reply.value() : reply.error().message();
        return reply.isValid();
    };
    QVERIFY2(QTest::qWaitFor(translated, Slow), qPrintable(answer));
    QCOMPARE(answer, QStringLiteral("fr_en(Bonjour)"));
    QVERIFY2(peer.violations().isEmpty(), qPrintable(peer.violations().join('\n')));
    QDBusConnection::disconnectFromBus(QStringLiteral("wayland-test"));
}

void TestWaylandRuns::runeviewDrawsItsPage()
{
    QProcessEnvironment env = weston_.env();
    env.insert(QStringLiteral("HOME"), home_.path());
    const QImage before = weston_.screenshot();
    Program runeview(QStringLiteral("Runeview"), env);
    WAIT_FOR(runeview.titles().join(QLatin1Char('|')).contains(QStringLiteral("Runeview")));
    // The page (a white sheet, whether it shows the result or says there is
    // none) covers a good part of its window. Where the compositor places the
    // window differs from run to run, so the page is looked for in what
    // changed: white pixels where the desktop was not white before.
    WAIT_FOR(newWhitePixels(before, weston_.screenshot()) > 60000);
}

void TestWaylandRuns::observerWatchesFirefox()
{
    if (!FirefoxPeer::available())
        QSKIP("Debian's firefox-esr package is not installed");
    FirefoxPeer firefox;
    QString error;
    QVERIFY2(firefox.start(&error), qPrintable(error));
    QTemporaryDir config;
    QFile ini(config.filePath(QStringLiteral("Verbolo.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Services]\nBrowserDevTools=127.0.0.1:%1\n").arg(firefox.port()).toUtf8());
    ini.close();
    QProcessEnvironment env = weston_.env();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("HOME"), home_.path());

    const QImage before = weston_.screenshot();
    auto observer = std::make_unique<Program>(QStringLiteral("Observer"), env);
    WAIT_FOR(observer->titles().contains(QStringLiteral("Pagewatch  for Verbolo  V3.00")));
    WAIT_FOR(observer->committedBuffer());
    QVERIFY(drewOver(before, 60000));
    // It watches the browser: it holds the browser's one session.
    const auto observerHolds = [&] {
        if (!firefox.holdSession())
            return true;
        firefox.releaseSession();
        QTest::qWait(300);
        return false;
    };
    WAIT_FOR(observerHolds());
    // Ended as a desktop session ends it, it lets go of the browser.
    observer->process.terminate();
    QVERIFY(observer->process.waitForFinished(10000));
    QCOMPARE(observer->process.exitStatus(), QProcess::NormalExit);
    // The browser may take a moment to end the session the Observer closed.
    WAIT_FOR(firefox.holdSession());
}

void TestWaylandRuns::observerAboutBoxOpensAndCloses()
{
    if (!QFile::exists(QString::fromLatin1(AccessibilityBus::Launcher)))
        QSKIP("Debian's at-spi2-core package is not installed");
    QTemporaryDir config;
    QFile ini(config.filePath(QStringLiteral("Verbolo.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Services]\nBrowserDevTools=127.0.0.1:9\n");
    ini.close();
    QProcessEnvironment env = weston_.env();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("HOME"), home_.path());
        PrivateBus bus;
    QVERIFY2(AccessibilityBus::start(bus, env), qPrintable(bus.error()));

    Program observer(QStringLiteral("Observer"), env);
    static const QRegularExpression mainWindow(
        QStringLiteral("xdg_toplevel@(\\d+)\\.set_title\\(\"Pagewatch  for Verbolo  V3.00\"\\)"));
    WAIT_FOR(mainWindow.match(QString::fromUtf8(observer.log)).hasMatch());
    WAIT_FOR(observer.committedBuffer());
    const QString window = mainWindow.match(QString::fromUtf8(observer.log)).captured(1);

    QString error;
    const AccessibilityBus a11y(AccessibilityBus::of(bus.address(), &error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    AccessibilityBus::Node about;
    WAIT_FOR(!(about = a11y.find(QStringLiteral("About le program"))).service.isEmpty());

    // Pressed, the button opens the box as a window of the Observer's
    // window (placing it is the compositor's), and the box draws.
    const QImage before = weston_.screenshot();
    QVERIFY(a11y.press(about));
    const QRegularExpression child(QStringLiteral("xdg_toplevel@(\\d+)\\.set_parent\\(xdg_toplevel@%1\\)").arg(window));
    WAIT_FOR(child.match(QString::fromUtf8(observer.log)).hasMatch());
    const QString box = child.match(QString::fromUtf8(observer.log)).captured(1);
    QVERIFY(observer.log.contains(QStringLiteral("xdg_toplevel@%1.set_title(\"About\")").arg(box).toUtf8()));
    QVERIFY(drewOver(before, 20000));

    // Its OK button closes it; the Observer's window stays.
    AccessibilityBus::Node ok;
    WAIT_FOR(!(ok = a11y.find(QStringLiteral("OK"))).service.isEmpty());
    QVERIFY(a11y.press(ok));
    WAIT_FOR(observer.log.contains(QStringLiteral("xdg_toplevel@%1.destroy()").arg(box).toUtf8()));
    QVERIFY(!observer.log.contains(QStringLiteral("xdg_toplevel@%1.destroy()").arg(window).toUtf8()));
    QCOMPARE(observer.process.state(), QProcess::Running);
}

void TestWaylandRuns::verboloMenuOpens()
{
    if (!QFile::exists(QString::fromLatin1(AccessibilityBus::Launcher)))
        QSKIP("Debian's at-spi2-core package is not installed");
    QTemporaryDir config;
    QProcessEnvironment env = weston_.env();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("HOME"), home_.path());
    PrivateBus bus;
    QVERIFY2(AccessibilityBus::start(bus, env), qPrintable(bus.error()));

    Program verbolo(QStringLiteral("Verbolo"), env);
    WAIT_FOR(verbolo.titles().join(QLatin1Char('|')).contains(QStringLiteral("Verbolo 3")));
    WAIT_FOR(verbolo.committedBuffer());
    QString error;
    const AccessibilityBus a11y(AccessibilityBus::of(bus.address(), &error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    static const QRegularExpression mainWindow(
        QStringLiteral("xdg_toplevel@(\\d+)\\.set_title\\(\"Verbolo 3.20\"\\)"));
    const QString window = mainWindow.match(QString::fromUtf8(verbolo.log)).captured(1);
    QVERIFY(!window.isEmpty());
    const QString surface =
        QRegularExpression(QStringLiteral("xdg_surface@(\\d+)\\.get_toplevel\\(new id xdg_toplevel@%1\\)").arg(window))
            .match(QString::fromUtf8(verbolo.log))
            .captured(1);
    QVERIFY(!surface.isEmpty());
    AccessibilityBus::Node file;
    WAIT_FOR(!(file = a11y.find(QStringLiteral("File"))).service.isEmpty());

    // Pressed, the menu bar's entry opens its menu over the window, drawn.
    // (Without a seat there is no input serial to make it an xdg_popup: the
    // toolkit then makes the menu a window of the main window, which the
    // compositor places.)
    const QImage before = weston_.screenshot();
    QVERIFY(a11y.press(file));
    const QRegularExpression menu(
        QStringLiteral("xdg_toplevel@(\\d+)\\.set_parent\\(xdg_toplevel@%1\\)|get_popup\\(new id xdg_popup@(\\d+), xdg_surface@%2,")
            .arg(window, surface));
    WAIT_FOR(menu.match(QString::fromUtf8(verbolo.log)).hasMatch());
    const QRegularExpressionMatch opened = menu.match(QString::fromUtf8(verbolo.log));
    const QString shown = opened.captured(1).isEmpty() ? QStringLiteral("xdg_popup@") + opened.captured(2)
                                                       : QStringLiteral("xdg_toplevel@") + opened.captured(1);
    QVERIFY(drewOver(before, 5000));
    // Its entries are there to be read.
    WAIT_FOR(!a11y.find(QStringLiteral("Exit")).service.isEmpty());

    // Pressed again, the entry closes its menu; the window stays.
    const QImage open = weston_.screenshot();
    QVERIFY(a11y.press(file));
    WAIT_FOR(verbolo.log.contains((shown + QStringLiteral(".destroy()")).toUtf8()));
    QVERIFY(drewOver(open, 5000));
    QVERIFY(!verbolo.log.contains(QStringLiteral("xdg_toplevel@%1.destroy()").arg(window).toUtf8()));
    QCOMPARE(verbolo.process.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestWaylandRuns)
#include "tst_waylandruns.moc"
