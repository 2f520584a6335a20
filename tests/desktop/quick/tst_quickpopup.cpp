// The short way inside one Verbolo: its door on a private session bus, the
// X11 key grab pressed through xdotool, the PRIMARY selection and the
// clipboard owned by another client (xclip), `Verbolo --translate-selection`
// run as a command, and the result popup read back through the
// accessibility tree. The text services are the strict SOAP peer, which
// answers PAIR(TEXT).

#include "desktop/desktopbus.h"
#include "desktop/desktopintegration.h"
#include "desktop/globalshortcut.h"
#include "desktop/quicktranslate.h"
#include "desktop/resultpopup.h"
#include "desktop/x11keygrab.h"
#include "desktopprobe.h"
#include "privatebus.h"
#include "soappeer.h"
#include "ui/desktop/maindesktop.h"
#include "ui/mainwindow.h"
#include "windowcontrols/windowcontrols.h"

#include <QAccessible>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>

#include <memory>

using namespace verbolo;
using namespace verbolo::controls;
using verbolo::test::AccessibleName;
using verbolo::test::PrivateBus;
using verbolo::test::RunTool;
using verbolo::test::SoapPeer;
using verbolo::test::WriteWindowSettings;

namespace {

// Puts TEXT into the X selection SELECTION ("primary", "clipboard") as
// another program does: xclip owns it until someone else takes it.
bool Offer(const QString& selection, const QString& text)
{
    // xclip receives TEXT as UTF-8 on its standard input and keeps owning the selection
    // afterwards.
    return RunTool(QStringLiteral("xclip"), {QStringLiteral("-selection"), selection}, text.toUtf8());
}

// The same, offering BYTES in the one form TARGET only ("STRING": Latin-1).
bool OfferAs(const QString& selection, const QString& target, const QByteArray& bytes)
{
    // With -target, xclip offers BYTES under that single target. For example, the Latin-1 row
    // offers STRING only, so Verbolo must read that target to get any text.
    return RunTool(QStringLiteral("xclip"),
               {QStringLiteral("-selection"), selection, QStringLiteral("-target"), target}, bytes);
}

} // namespace

class TestQuickPopup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void busTranslate_data();
    void busTranslate();
    void busTranslateFails();
    void commandTranslatesPrimary();
    void keyGrabTranslatesPrimary();
    void primaryInEveryForm_data();
    void primaryInEveryForm();
    void recognisedSourceLanguage();
    void keyClashIsReported();
    void clipboardThroughBus();
    void escapeAndClickElsewhereClose();
    void copyAndOpenInVerbolo();

private:
    // Returns null until the first quick translation creates the popup. Callers check for null
    // before use.
    ResultPopup* popup() const { return desktop_->integration().quick().popup(); }
    // Waits until the popup shows TEXT.
    bool popupShows(const QString& text);

    PrivateBus bus_;
    QTemporaryDir dir_;
    std::unique_ptr<SoapPeer> peer_;
    std::unique_ptr<TfrmMain> window_;
    MainDesktop* desktop_ = nullptr;
};

void TestQuickPopup::initTestCase()
{
    QVERIFY2(bus_.start(), qPrintable(bus_.error()));
    // Before anything touches the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().toUtf8());
    peer_ = std::make_unique<SoapPeer>();
    const QString path = dir_.filePath(QStringLiteral("Verbolo.ini"));
    const QStringList services{peer_->descriptionUrl(1), peer_->descriptionUrl(2), peer_->descriptionUrl(3)};
    // The [Desktop] Shortcut entry makes start() bind Ctrl+Alt+T. The key tests below press that
    // key through xdotool.
    QVERIFY(WriteWindowSettings(path, services, QStringLiteral("[Desktop]\nShortcut=Ctrl+Alt+T\n")));
    MainWindowEnvironment env;
    env.settingsPath = path;
    env.installLanguage = QStringLiteral("0409");
    window_ = std::make_unique<TfrmMain>(env);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    desktop_ = new MainDesktop(*window_, path);
    QVERIFY(desktop_->start());
    GlobalShortcut* key = desktop_->integration().shortcut();
    QVERIFY(key);
    // The grab must already be Active here, before any test presses the key.
    QCOMPARE(key->state(), GlobalShortcut::State::Active);
}

void TestQuickPopup::cleanupTestCase()
{
    window_.reset();
    bus_.stop();
}

// Service 1 is reset to answering before each test, since busTranslateFails switches it to Fault.
void TestQuickPopup::init() { peer_->setBehaviour(1, SoapPeer::Answer); }

void TestQuickPopup::cleanup()
{
    // Closing the popup after each test means the next test's popupShows has to wait for a fresh
    // translation.
    if (popup())
        popup()->close();
    QVERIFY2(peer_->violations().isEmpty(), qPrintable(peer_->violations().join('\n')));
}

// Polls for up to 10 s. It reads the text through the accessible name of the "PopupText" child, so
// it checks what the accessibility tree exposes.
bool TestQuickPopup::popupShows(const QString& text)
{
    return QTest::qWaitFor([&] {
        return popup() && popup()->isVisible() && AccessibleName(popup(), QStringLiteral("PopupText")) == text;
    }, 10000);
}

// Empty from and to use the window's pair, French to English. The de to it row goes through
// English: the peer's nesting shows de to en first, then en to it.
void TestQuickPopup::busTranslate_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the window's pair") << "" << "" << "fr_en(Bonjour)";
    QTest::newRow("a direct pair") << "en" << "fr" << "en_fr(Bonjour)";
    QTest::newRow("through English") << "de" << "it" << "en_it(de_en(Bonjour))";
}

void TestQuickPopup::busTranslate()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    // From a connection of its own, as another program calls.
    QDBusConnection other = QDBusConnection::connectToBus(bus_.address(), QStringLiteral("other"));
    QDBusMessage call = QDBusMessage::createMethodCall(DesktopBusService, DesktopBusPath, DesktopBusInterface,
                                                       QStringLiteral("Translate"));
    call << QStringLiteral("Bonjour") << from << to;
    // The call is asynchronous and the test waits with QTRY, which keeps the event loop running so
    // this process's bus object can answer.
    QDBusPendingReply<QString> reply = other.asyncCall(call, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(reply.isFinished(), 10000);
    QVERIFY2(reply.isValid(), qPrintable(reply.error().message()));
    QTEST(reply.value(), "expected");
    // Translate only returns the text: the popup stays hidden.
    QVERIFY(!popup() || !popup()->isVisible());  // Translate shows no popup
}

void TestQuickPopup::busTranslateFails()
{
    // A SOAP fault from service 1 should come back as a DesktopBusFailed error whose message is
    // the fault string.
    peer_->setBehaviour(1, SoapPeer::Fault);
    peer_->setFaultString(QStringLiteral("Translation quota exceeded"));
    QDBusConnection other = QDBusConnection::connectToBus(bus_.address(), QStringLiteral("other"));
    QDBusMessage call = QDBusMessage::createMethodCall(DesktopBusService, DesktopBusPath, DesktopBusInterface,
                                                       QStringLiteral("Translate"));
    call << QStringLiteral("Bonjour") << QString() << QString();
    QDBusPendingReply<QString> reply = other.asyncCall(call, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(reply.isFinished(), 10000);
    QVERIFY(reply.isError());
    QCOMPARE(reply.error().name(), QString::fromLatin1(DesktopBusFailed));
    QCOMPARE(reply.error().message(), QStringLiteral("Translation quota exceeded"));
    // Nothing to translate is said as such, without a call.
    call.setArguments({QStringLiteral("  \n"), QString(), QString()});
    // Text that is only whitespace is refused with a message, and the peer sees no call.
    reply = other.asyncCall(call, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(reply.isFinished(), 10000);
    QCOMPARE(reply.error().message(), QStringLiteral("Nothing to translate."));
}

void TestQuickPopup::commandTranslatesPrimary()
{
    QVERIFY(Offer(QStringLiteral("primary"), QStringLiteral("Le chat dort.")));
    QProcess command;
    // A second Verbolo process runs the command. The popup checked below is the one in this test's
    // process.
    command.start(QStringLiteral(VERBOLO_BIN_DIR "/Verbolo"), {QStringLiteral("--translate-selection")});
    QVERIFY(popupShows(QStringLiteral("fr_en(Le chat dort.)")));
    // The command should end with exit code 0 once the popup is up.
    QTRY_COMPARE_WITH_TIMEOUT(command.state(), QProcess::NotRunning, 10000);
    QCOMPARE(command.exitCode(), 0);
    QCOMPARE(AccessibleName(popup(), QStringLiteral("PopupLanguages")), QStringLiteral("French \u2192 English"));
    // On the pointer's screen, whole.
    QVERIFY(popup()->screen()->availableGeometry().contains(popup()->frameGeometry()));
}

void TestQuickPopup::keyGrabTranslatesPrimary()
{
    QVERIFY(Offer(QStringLiteral("primary"), QStringLiteral("Il pleut.")));
    QVERIFY(RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+t")}));
    QVERIFY(popupShows(QStringLiteral("fr_en(Il pleut.)")));
    // Caps Lock on does not kill the shortcut.
    popup()->close();
    QVERIFY(Offer(QStringLiteral("primary"), QStringLiteral("Il neige.")));
    // Caps Lock is toggled on, the shortcut is pressed, and Caps Lock is toggled off again, so
    // later tests start with it off.
    QVERIFY(RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Caps_Lock"),
                                            QStringLiteral("ctrl+alt+t"), QStringLiteral("Caps_Lock")}));
    QVERIFY(popupShows(QStringLiteral("fr_en(Il neige.)")));
}

void TestQuickPopup::primaryInEveryForm_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("UTF-8") << "UTF8_STRING" << QStringLiteral("Le café brûle à l’œil.").toUtf8()
                           << QStringLiteral("fr_en(Le café brûle à l’œil.)");
    // An owner that offers Latin-1 text only, in no other form.
    QTest::newRow("Latin-1 only") << "STRING" << QByteArray("Le th\xe9 est froid.")
                                  << QStringLiteral("fr_en(Le thé est froid.)");
}

void TestQuickPopup::primaryInEveryForm()
{
    QFETCH(QString, target);
    QFETCH(QByteArray, bytes);
    // The owner offers only the row's target, so each row tests one conversion path.
    QVERIFY(OfferAs(QStringLiteral("primary"), target, bytes));
    QVERIFY(RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+t")}));
    QFETCH(QString, expected);
    QVERIFY(popupShows(expected));
}

void TestQuickPopup::recognisedSourceLanguage()
{
    // The window's pair is French to English; the text is plainly German.
    const QString german = QStringLiteral("Der Hund schläft heute den ganzen Tag im Garten hinter dem alten Haus.");
    QVERIFY(Offer(QStringLiteral("primary"), german));
    QVERIFY(RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+t")}));
    // Detection overrides the window's French source: the peer is asked for German to English.
    QVERIFY(popupShows(QStringLiteral("de_en(%1)").arg(german)));
    QCOMPARE(AccessibleName(popup(), QStringLiteral("PopupLanguages")), QStringLiteral("German \u2192 English"));
    // Already in the target language: it goes into the window's source.
    const QString english = QStringLiteral("The dog sleeps all day long in the garden behind the old house.");
    QVERIFY(Offer(QStringLiteral("primary"), english));
    QVERIFY(RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+t")}));
    // The window's pair is fr to en. The text is detected as en, the target, so the direction
    // flips to en to fr, giving "en_fr(...)".
    QVERIFY(popupShows(QStringLiteral("en_fr(%1)").arg(english)));
}

void TestQuickPopup::keyClashIsReported()
{
    // Another X client holds Ctrl+Alt+F7 before Verbolo asks for it.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even when it fails, so the error flag is what has to
    // be checked.
    QVERIFY(!xcb_connection_has_error(other));
    const xcb_setup_t* setup = xcb_get_setup(other);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    // The probe shows the keys are free before the other client grabs them. The probe is released
    // so it does not hold them itself.
    X11KeyGrab probe;
    probe.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+F7")));
    QCOMPARE(probe.state(), GlobalShortcut::State::Active);
    probe.release();
    // The keycode Verbolo found for F7 is the one to take away from it.
    xcb_keycode_t f7 = 0;
    {
        // The mapping is fetched for every keycode from min to max. Its count is max - min + 1.
        auto cookie = xcb_get_keyboard_mapping(other, setup->min_keycode, setup->max_keycode - setup->min_keycode + 1);
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(other, cookie, nullptr);
        QVERIFY(map);
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        // The loop stops at the first keycode that has the wanted keysym in any column. Entries
        // are indexed as i * keysyms_per_keycode + j.
        for (int i = 0; i <= setup->max_keycode - setup->min_keycode && !f7; ++i)
            for (int j = 0; j < map->keysyms_per_keycode; ++j)
                if (syms[i * map->keysyms_per_keycode + j] == 0xffc4)
                    f7 = static_cast<xcb_keycode_t>(setup->min_keycode + i);
        // The reply was allocated by xcb and is freed with free.
        free(map);
    }
    QVERIFY(f7);
    // The grab is on the root window with the Control and Mod1 masks, the same combination the
    // probe used.
    xcb_void_cookie_t grab = xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, f7,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    // xcb_request_check returns null when the grab succeeded.
    QVERIFY(!xcb_request_check(other, grab));

    X11KeyGrab clash;
    QSignalSpy changes(&clash, &GlobalShortcut::stateChanged);
    clash.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+F7")));
    // The clash is known as soon as setShortcut returns. It is reported with exactly one
    // stateChanged.
    QCOMPARE(clash.state(), GlobalShortcut::State::Clash);
    QVERIFY2(clash.error().contains(QStringLiteral("another program")), qPrintable(clash.error()));
    QCOMPARE(changes.size(), 1);
    xcb_disconnect(other);
    // Once the other client has gone, the keys can be taken (the X server
    // ends the other connection in its own time).
    QTRY_VERIFY_WITH_TIMEOUT((clash.setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+F7"))),
                              clash.state() == GlobalShortcut::State::Active),
                             5000);
}

void TestQuickPopup::clipboardThroughBus()
{
    QVERIFY(Offer(QStringLiteral("clipboard"), QStringLiteral("Au revoir")));
    QVERIFY(Offer(QStringLiteral("primary"), QStringLiteral("not this one")));
    QDBusConnection other = QDBusConnection::connectToBus(bus_.address(), QStringLiteral("other"));
    other.asyncCall(QDBusMessage::createMethodCall(DesktopBusService, DesktopBusPath, DesktopBusInterface,
                                                   QStringLiteral("TranslateClipboard")));
    QVERIFY(popupShows(QStringLiteral("fr_en(Au revoir)")));
}

void TestQuickPopup::escapeAndClickElsewhereClose()
{
    QVERIFY(Offer(QStringLiteral("primary"), QStringLiteral("Un")));
    // The pointer is moved first, so the popup opens near (300, 300) and away from the point
    // clicked later.
    QVERIFY(RunTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("300")}));
    QVERIFY(RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+t")}));
    QVERIFY(popupShows(QStringLiteral("fr_en(Un)")));
    QVERIFY(RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}));
    QTRY_VERIFY_WITH_TIMEOUT(!popup()->isVisible(), 5000);

    QVERIFY(Offer(QStringLiteral("primary"), QStringLiteral("Deux")));
    QVERIFY(RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+t")}));
    QVERIFY(popupShows(QStringLiteral("fr_en(Deux)")));
    const QRect shown = popup()->frameGeometry();
    // The click point must lie outside the popup, or the click would land on it instead of
    // elsewhere.
    QVERIFY(!shown.contains(QPoint(1200, 1000)));
    QVERIFY(RunTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("1200"),
                                            QStringLiteral("1000"), QStringLiteral("click"), QStringLiteral("1")}));
    QTRY_VERIFY_WITH_TIMEOUT(!popup()->isVisible(), 5000);
}

void TestQuickPopup::copyAndOpenInVerbolo()
{
    QVERIFY(Offer(QStringLiteral("primary"), QStringLiteral("Bonsoir")));
    QVERIFY(RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+t")}));
    QVERIFY(popupShows(QStringLiteral("fr_en(Bonsoir)")));
    auto* copy = popup()->findChild<QPushButton*>(QStringLiteral("PopupCopy"));
    QVERIFY(copy);
    QTest::mouseClick(copy, Qt::LeftButton);
    // Copy closes the popup as well.
    QTRY_VERIFY(!popup()->isVisible());
    // Another program pastes what Copy put on the clipboard.
    QProcess paste;
    // The clipboard is read by another process, so it is checked as other programs see it.
    paste.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    QTRY_COMPARE_WITH_TIMEOUT(paste.state(), QProcess::NotRunning, 10000);
    QCOMPARE(QString::fromUtf8(paste.readAllStandardOutput()), QStringLiteral("fr_en(Bonsoir)"));

    QVERIFY(Offer(QStringLiteral("primary"), QStringLiteral("Hola")));
    // The window's pair is Spanish to Italian now.
    window_->setLanguageCodes(QStringLiteral("es"), QStringLiteral("it"));
    QVERIFY(RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+t")}));
    QVERIFY(popupShows(QStringLiteral("en_it(es_en(Hola))")));
    // This text gives the Undo below something to restore.
    Memo1(window_.get())->setPlainText(QStringLiteral("what was there"));
    auto* open = popup()->findChild<QPushButton*>(QStringLiteral("PopupOpen"));
    // Open puts the source text, the result and the popup's language pair into the window.
    QTest::mouseClick(open, Qt::LeftButton);
    QTRY_VERIFY(!popup()->isVisible());
    QCOMPARE(Memo1(window_.get())->toPlainText(), QStringLiteral("Hola"));
    QCOMPARE(Memo2(window_.get())->toPlainText(), QStringLiteral("en_it(es_en(Hola))"));
    QCOMPARE(CB1(window_.get())->currentText(), QStringLiteral("Spanish"));
    QCOMPARE(CB2(window_.get())->currentText(), QStringLiteral("Italian"));
    QVERIFY(window_->isVisible());
    // What was in the source pane comes back with one Undo.
    Memo1(window_.get())->undo();
    QCOMPARE(Memo1(window_.get())->toPlainText(), QStringLiteral("what was there"));
    // The French to English pair is put back for the tests that run after this one.
    window_->setLanguageCodes(QStringLiteral("fr"), QStringLiteral("en"));
}

QTEST_MAIN(TestQuickPopup)
#include "tst_quickpopup.moc"
