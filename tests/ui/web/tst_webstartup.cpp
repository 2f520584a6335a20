// The main window does not load Qt WebEngine until the web view first
// shows. This program links what Verbolo links, and no more.
#include "ui/mainwindow.h"
#include "ui/webview/webview.h"
#include "windowcontrols/windowcontrols.h"
#include "common/appmessages.h"
#include "web/browser.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace verbolo;
using namespace verbolo::controls;

namespace {

bool WebEngineLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// The main window on settings of its own, its browser's profile kept in the
// same temporary folder.
struct ShownWindow {
    QTemporaryDir dir;
    std::unique_ptr<TfrmMain> window;

    ShownWindow()
    {
        MainWindowEnvironment env;
        env.settingsPath = dir.filePath(QStringLiteral("Verbolo.ini"));
        env.installLanguage = QStringLiteral("0409");
        window = std::make_unique<TfrmMain>(env);
        window->webView().setProfileHome(dir.path());
        window->webView().setProfileConfigHome(dir.path());
        window->show();
    }
};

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
    ShownWindow shown;
    TfrmMain& w = *shown.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.webView().browser());

    w.SpeedButton5Click();
    QVERIFY(w.webView().browser());
    QVERIFY(WebEngineLoaded());
    QCOMPARE(w.webView().browser()->Widget()->parentWidget(), WebArea(&w));
    QCOMPARE(w.webView().browser()->Widget()->accessibleName(), QStringLiteral("Web page"));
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
    ShownWindow shown;
    TfrmMain& w = *shown.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY2(!WebEngineLoaded(), "Qt WebEngine is loaded before the web view shows");
    w.SpeedButton5Click();
    QVERIFY(!w.webView().browser());
    QCOMPARE(w.viewMode(), ViewMode::Web);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].kind, MessageRequest::Error);
    QVERIFY2(messages[0].text.startsWith("The web browser cannot be started"), qPrintable(messages[0].text));
    w.resize(800, 600);  // no new box for every layout
    QCOMPARE(messages.size(), 1);
    URLs(&w)->setEditText(QStringLiteral("about:blank"));
    w.webView().toggleTranslation();
    w.webView().go();
    QCOMPARE(messages.size(), 2);
    QVERIFY(!WebEngineLoaded());

    SetBrowserModulePath(QStringLiteral(VERBOLO_BIN_DIR "/libverbolo_webengine.so"));
    w.webView().go();
    QCOMPARE(messages.size(), 2);
    QVERIFY(w.webView().browser());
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
