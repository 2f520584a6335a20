// The observer window under real window managers on the test's X server
// (IceWM with its own tray, openbox without one, openbox with trayer): the
// manager offers to minimise it and keeps it on top; "Minimize" hides it in
// the tray or, with no tray, minimises it; "Verbolo" minimises it; and it
// comes back from the task bar (the manager is asked to activate it, as task
// bars do) or from a click on the tray icon.

#include "observer/observerform.h"
#include "observer/scriptedwindowlist.h"
#include "observer/traycycler.h"
#include "common/appmessages.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

using namespace verbolo;
using namespace verbolo::observer;

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(5000))
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

QString windowProperty(WId window, const char* atom)
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QString::fromLatin1(atom)});
}

// A program of the desktop, run on the test's display and ended by its id.
class Helper {
public:
    ~Helper() { stop(); }
    bool start(const QString& program, const QStringList& args = {})
    {
        process_.setProgram(program);
        process_.setArguments(args);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.start();
        return process_.waitForStarted(5000);
    }
    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

private:
    QProcess process_;
};

bool managerRuns()
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
        .contains(QLatin1String("window id"));
}

bool iconic(WId window)
{
    return windowProperty(window, "WM_STATE").contains(QLatin1String("Iconic"));
}

} // namespace

class TestObserverWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void minimisesAndComesBack_data();
    void minimisesAndComesBack();
};

void TestObserverWindow::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
    for (const char* tool : {"xprop", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP("xprop and xdotool are needed");
    SetMessageHook([](const MessageRequest&) { return QMessageBox::Ok; });
}

void TestObserverWindow::minimisesAndComesBack_data()
{
    QTest::addColumn<QString>("manager");
    QTest::addColumn<bool>("trayer");
    QTest::newRow("icewm") << "icewm" << false;
    QTest::newRow("openbox") << "openbox" << false;
    QTest::newRow("openbox with trayer") << "openbox" << true;
}

void TestObserverWindow::minimisesAndComesBack()
{
    QFETCH(QString, manager);
    QFETCH(bool, trayer);
    if (QStandardPaths::findExecutable(manager).isEmpty()
        || (trayer && QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty()))
        QSKIP("the window manager is not installed");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));  // no user's settings for the manager
    // A manager that ended leaves its mark on the root window.
    run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-remove"),
                                  QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    Helper wm;
    QVERIFY(wm.start(manager));
    QTRY_VERIFY_WITH_TIMEOUT(managerRuns(), 10000);
    QTest::qWait(500);  // let it settle before a window asks to be managed
    Helper panel;
    if (trayer)
        QVERIFY(panel.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("bottom")}));
    const bool tray = manager == QLatin1String("icewm") || trayer;
    QTRY_COMPARE_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), tray, 10000);

    QTemporaryDir dir;
    TScriptedWindowList list;
    ObserverEnvironment env;
    env.settingsPath = dir.filePath(QStringLiteral("Verbolo.ini"));
    env.windowList = &list;
    // The "Verbolo" beside it is a stand-in that ends at once.
    env.programDir = dir.path();
    QFile standIn(dir.filePath(QStringLiteral("Verbolo")));
    QVERIFY(standIn.open(QIODevice::WriteOnly));
    standIn.write("#!/bin/sh\nexit 0\n");
    standIn.close();
    standIn.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile(env.settingsPath).open(QIODevice::WriteOnly);
    TForm1 form(env);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, 15000));
    const WId id = form.winId();
    QTRY_VERIFY_WITH_TIMEOUT(windowProperty(id, "_NET_WM_ALLOWED_ACTIONS").contains(QLatin1String("_NET_WM_ACTION_MINIMIZE")),
                             5000);
    QTRY_VERIFY_WITH_TIMEOUT(windowProperty(id, "_NET_WM_STATE").contains(QLatin1String("_NET_WM_STATE_ABOVE")), 5000);
    const auto comeBackFromTaskBar = [&] {
        run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(id)});
        return !iconic(id) && form.isVisible() && !form.isMinimized();
    };

    // "Verbolo" starts the main program and gets out of its way.
    QTest::mouseClick(form.findChild<QPushButton*>("BitBtn2"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(iconic(id), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(comeBackFromTaskBar(), 5000);
    QVERIFY(windowProperty(id, "_NET_WM_STATE").contains(QLatin1String("_NET_WM_STATE_ABOVE")));

    // "Minimize": into the tray where there is one, else to the task bar.
    QTest::mouseClick(form.findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
    if (tray) {
        QTRY_VERIFY(!form.isVisible());
        QVERIFY(form.CT1->isVisible());
        QVERIFY(form.Cycler()->Enabled());
        // The icon is clicked where the tray shows it, once it is there.
        QRect icon;
        const auto clickIcon = [&] {
            icon = form.CT1->geometry();
            if (icon.isValid())
                run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(icon.center().x()),
                                                QString::number(icon.center().y()), QStringLiteral("click"),
                                                QStringLiteral("1")});
            return QTest::qWaitFor([&] { return form.isVisible(); }, 500);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(clickIcon(), qPrintable(QStringLiteral("icon at %1,%2 %3x%4").arg(icon.x()).arg(icon.y()).arg(icon.width()).arg(icon.height())), 10000);
        QVERIFY(!form.CT1->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!iconic(id), 5000);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(iconic(id), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(comeBackFromTaskBar(), 5000);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(windowProperty(id, "_NET_WM_STATE").contains(QLatin1String("_NET_WM_STATE_ABOVE")),
                              qPrintable(windowProperty(id, "_NET_WM_STATE")), 5000);
    form.close();
}

QTEST_MAIN(TestObserverWindow)
#include "tst_observerwindow.moc"
