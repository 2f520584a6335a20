// Verbolo, the Observer and Runeview on Wayland: each starts under a headless
// Weston, opens its window there through the Wayland protocol and draws it;
// Verbolo translates through its bus door, Runeview's page draws, and the
// Observer watches a real Firefox.

#include "firefoxpeer.h"
#include "privatebus.h"
#include "soappeer.h"
#include "westonpeer.h"

#include <QDBusConnection>
#include <QDBusMessage>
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

} // namespace

class TestWaylandRuns : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void verboloTranslates();
    void runeviewDrawsItsPage();
    void observerWatchesFirefox();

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

QTEST_GUILESS_MAIN(TestWaylandRuns)
#include "tst_waylandruns.moc"
