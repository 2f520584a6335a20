// The main window does not load Qt WebEngine until the web view first
// shows. This program links what Verbolo links, and no more.
#include "common/appmessages.h"
#include "ui/mainwindow.h"
#include "web/browser.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace verbolo;

namespace {

bool WebEngineLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

} // namespace

class TstWebStartup : public QObject {
    Q_OBJECT
private slots:
    void missingModuleIsReported();
    void browserLoadedOnFirstWebView();
};

void TstWebStartup::browserLoadedOnFirstWebView()
{
    SetBrowserModulePath(QStringLiteral(VERBOLO_BIN_DIR "/libverbolo_webengine.so"));
    QTemporaryDir dir;
    MainWindowEnvironment env;
    env.settingsPath = dir.filePath(QStringLiteral("Verbolo.ini"));
    env.installLanguage = QStringLiteral("0409");
    TfrmMain w(env);
    w.BrowserProfileHome = w.BrowserProfileConfigHome = dir.path();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.WebBrowser1());

    w.SpeedButton5Click();
    QVERIFY(w.WebBrowser1());
    QVERIFY(WebEngineLoaded());
    QCOMPARE(w.WebBrowser1()->Widget()->parentWidget(), w.WebArea);
    QCOMPARE(w.WebBrowser1()->Widget()->accessibleName(), QStringLiteral("Web page"));
}

void TstWebStartup::missingModuleIsReported()
{
    // Without its module the web view says why and stays usable; a later
    // command tries again.
    QList<MessageRequest> messages;
    SetMessageHook([&](const MessageRequest& r) {
        messages.append(r);
        return QMessageBox::Ok;
    });
    SetBrowserModulePath(QStringLiteral("/nonexistent/libverbolo_webengine.so"));
    QTemporaryDir dir;
    MainWindowEnvironment env;
    env.settingsPath = dir.filePath(QStringLiteral("Verbolo.ini"));
    env.installLanguage = QStringLiteral("0409");
    TfrmMain w(env);
    w.BrowserProfileHome = w.BrowserProfileConfigHome = dir.path();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY2(!WebEngineLoaded(), "Qt WebEngine is loaded before the web view shows");
    w.SpeedButton5Click();
    QVERIFY(!w.WebBrowser1());
    QCOMPARE(w.ViewMode, 1);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].kind, MessageRequest::Error);
    QVERIFY2(messages[0].text.startsWith("The web browser cannot be started"), qPrintable(messages[0].text));
    w.resize(800, 600);  // no new box for every layout
    QCOMPARE(messages.size(), 1);
    w.URLs->setEditText(QStringLiteral("about:blank"));
    w.ChangeBtnClick();
    w.GoBtnClick();
    QCOMPARE(messages.size(), 2);
    QVERIFY(!WebEngineLoaded());

    SetBrowserModulePath(QStringLiteral(VERBOLO_BIN_DIR "/libverbolo_webengine.so"));
    w.GoBtnClick();
    QCOMPARE(messages.size(), 2);
    QVERIFY(w.WebBrowser1());
    SetMessageHook(nullptr);
}

int main(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TstWebStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webstartup.moc"
