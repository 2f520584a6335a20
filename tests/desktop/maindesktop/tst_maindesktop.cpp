// Verbolo's window with its desktop parts, driven as a user does on a real X
// server: a tray (trayer) shows the icon, and a left click on it translates
// the clipboard (owned by xclip) into the popup, read back through the
// accessibility tree; a right click on a pane opens its context menu, and
// "Speak" picked there reads the pane's selection, or the whole pane, in
// the pane's language, to a speech-dispatcher of the test's own that writes
// down what it was given. A language without a voice is said in a message.
// The text services are the strict SOAP peer, which answers PAIR(TEXT).

#include "common/appmessages.h"
#include "desktop/desktopintegration.h"
#include "desktop/desktoptexts.h"
#include "desktop/quicktranslate.h"
#include "desktop/resultpopup.h"
#include "desktop/verbolotray.h"
#include "desktopprobe.h"
#include "privatebus.h"
#include "soappeer.h"
#include "speechdaemon.h"
#include "ui/desktop/maindesktop.h"
#include "ui/mainwindow.h"
#include "ui/panes/paneeditor.h"
#include "windowcontrols/windowcontrols.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTextToSpeech>
#include <QtTest>

#include <memory>

using namespace verbolo;
using namespace verbolo::controls;
using verbolo::test::AccessibleName;
using verbolo::test::PrivateBus;
using verbolo::test::RunTool;
using verbolo::test::SoapPeer;
using verbolo::test::WriteWindowSettings;
using verbolo::test::SpeechDaemon;

namespace {

// A click of BUTTON (1 left, 3 right) at the screen point AT, by xdotool.
bool Click(const QPoint& at, int button)
{
    return RunTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                           QString::number(at.y()), QStringLiteral("click"),
                                           QString::number(button)});
}

} // namespace

class TestMainDesktop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void trayClickTranslatesClipboard();
    void speakFromPaneMenu_data();
    void speakFromPaneMenu();
    void speakWithoutVoice();

private:
    ResultPopup* popup() const { return desktop_->integration().quick().popup(); }
    // Right-clicks PANE and picks "Speak" in the menu that opens.
    void speakThroughMenu(QTextEdit* pane);

    PrivateBus bus_;
    SpeechDaemon speech_;
    QProcess trayer_;
    QTemporaryDir dir_;
    std::unique_ptr<SoapPeer> peer_;
    std::unique_ptr<TfrmMain> window_;
    MainDesktop* desktop_ = nullptr;
    QStringList messages_;
};

void TestMainDesktop::initTestCase()
{
    QVERIFY2(bus_.start(), qPrintable(bus_.error()));
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().toUtf8());
    if (!QTextToSpeech::availableEngines().contains(QStringLiteral("speechd")))
        QFAIL("Qt TextToSpeech has no speechd engine (qt6-speech-speechd-plugin)");
    QVERIFY2(speech_.start({QStringLiteral("en"), QStringLiteral("fr")}), qPrintable(speech_.error()));
    // The tray is there before Verbolo looks for it.
    trayer_.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("bottom")});
    QVERIFY2(trayer_.waitForStarted(5000), "trayer does not start");
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);

    peer_ = std::make_unique<SoapPeer>();
    const QString path = dir_.filePath(QStringLiteral("Verbolo.ini"));
    const QStringList services{peer_->descriptionUrl(1), peer_->descriptionUrl(2), peer_->descriptionUrl(3)};
    QVERIFY(WriteWindowSettings(path, services));
    MainWindowEnvironment env;
    env.settingsPath = path;
    env.installLanguage = QStringLiteral("0409");
    window_ = std::make_unique<TfrmMain>(env);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // The tray shows the program's icon; any drawn one does here.
    QPixmap drawn(32, 32);
    drawn.fill(Qt::darkCyan);
    QApplication::setWindowIcon(QIcon(drawn));
    desktop_ = new MainDesktop(*window_, path);
    desktop_->start();
    QVERIFY(desktop_->integration().tray());
    SetMessageHook([this](const MessageRequest& request) {
        messages_ << request.text;
        return QMessageBox::Ok;
    });
}

void TestMainDesktop::cleanupTestCase()
{
    SetMessageHook({});
    window_.reset();
    trayer_.kill();
    trayer_.waitForFinished(5000);
    bus_.stop();
}

void TestMainDesktop::cleanup()
{
    if (popup())
        popup()->close();
    window_->panes().popMenu()->close();
    messages_.clear();
    QVERIFY2(peer_->violations().isEmpty(), qPrintable(peer_->violations().join('\n')));
}

void TestMainDesktop::trayClickTranslatesClipboard()
{
    QVERIFY(RunTool(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")}, "Au revoir"));
    QVERIFY(RunTool(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("primary")}, "not this one"));
    QSystemTrayIcon* icon = desktop_->integration().tray()->icon();
    // Clicked where the tray shows it, once it is there.
    QPoint at;
    const auto clickIcon = [&] {
        if (!icon->geometry().isValid())
            return false;
        at = icon->geometry().center();
        return Click(at, 1) && QTest::qWaitFor([&] { return popup() && popup()->isVisible(); }, 1000);
    };
    QTRY_VERIFY2_WITH_TIMEOUT(clickIcon(), qPrintable(QStringLiteral("icon at %1,%2").arg(at.x()).arg(at.y())), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(AccessibleName(popup(), QStringLiteral("PopupText")), QStringLiteral("fr_en(Au revoir)"),
                              10000);
    QCOMPARE(AccessibleName(popup(), QStringLiteral("PopupLanguages")), QStringLiteral("French \u2192 English"));
    // Near the icon, whole on the screen.
    QVERIFY(popup()->screen()->availableGeometry().contains(popup()->frameGeometry()));
    QVERIFY2(QLineF(popup()->frameGeometry().center(), at).length() < 600,
             qPrintable(QStringLiteral("popup at %1,%2").arg(popup()->x()).arg(popup()->y())));
}

void TestMainDesktop::speakThroughMenu(QTextEdit* pane)
{
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QMenu* menu = window_->panes().popMenu();
    QVERIFY(Click(pane->viewport()->mapToGlobal(pane->viewport()->rect().center()), 3));
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 5000);
    QAction* speak = menu->findChild<QAction*>(QStringLiteral("SpeakPane"));
    QVERIFY(speak);
    QCOMPARE(speak->text(), DesktopTexts().speak);
    QVERIFY(Click(menu->mapToGlobal(menu->actionGeometry(speak).center()), 1));
    QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), 5000);
}

void TestMainDesktop::speakFromPaneMenu_data()
{
    QTest::addColumn<bool>("source");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");  // empty: no selection
    QTest::addColumn<QString>("language");
    QTest::newRow("the source pane, whole") << true << "Le chat dort sur le canapé." << "" << "fr";
    QTest::newRow("the target pane, its selection")
        << false << "The cat sleeps. The dog barks in the garden." << "The dog barks" << "en";
}

void TestMainDesktop::speakFromPaneMenu()
{
    QFETCH(bool, source);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(QString, language);
    window_->setLanguageCodes(QStringLiteral("fr"), QStringLiteral("en"));
    QTextEdit* pane = source ? Memo1(window_.get()) : Memo2(window_.get());
    pane->setPlainText(text);
    if (!selected.isEmpty()) {
        QTextCursor cursor(pane->document());
        cursor.setPosition(text.indexOf(selected));
        cursor.setPosition(text.indexOf(selected) + selected.size(), QTextCursor::KeepAnchor);
        pane->setTextCursor(cursor);
    }
    speech_.clear();
    speakThroughMenu(pane);
    QTRY_COMPARE_WITH_TIMEOUT(speech_.language(), language, 30000);
    QCOMPARE(speech_.text(), selected.isEmpty() ? text : selected);
    QVERIFY(messages_.isEmpty());
}

void TestMainDesktop::speakWithoutVoice()
{
    // Spanish has no voice here: the user is told, and nothing is read.
    window_->setLanguageCodes(QStringLiteral("es"), QStringLiteral("en"));
    Memo1(window_.get())->setPlainText(QStringLiteral("Hola a todos"));
    speech_.clear();
    speakThroughMenu(Memo1(window_.get()));
    QTRY_COMPARE_WITH_TIMEOUT(messages_, QStringList{DesktopTexts().noVoice.arg(QStringLiteral("Spanish"))}, 10000);
    QTest::qWait(500);
    QCOMPARE(speech_.text(), QString());
    window_->setLanguageCodes(QStringLiteral("fr"), QStringLiteral("en"));
}

QTEST_MAIN(TestMainDesktop)
#include "tst_maindesktop.moc"
