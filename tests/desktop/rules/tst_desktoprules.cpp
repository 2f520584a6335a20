// The pure rules of the desktop parts: where the popup goes, which pair a
// quick translation takes, the key names given to X11 and to the portal,
// the [Desktop] settings and the command-line commands.

#include "core/inifile.h"
#include "desktop/desktopbus.h"
#include "desktop/desktopsettings.h"
#include "desktop/popupplacement.h"
#include "desktop/portalshortcut.h"
#include "desktop/quicktranslate.h"
#include "desktop/x11keygrab.h"

#include <QtTest>

#include <xcb/xcb.h>

using namespace verbolo;

// QtTest runs each private slot once per row that its _data slot of the same name adds.
class TestDesktopRules : public QObject {
    Q_OBJECT
private slots:
    void popupPosition_data();
    void popupPosition();
    void quickPair_data();
    void quickPair();
    void x11Keys();
    void portalTrigger();
    void settings_data();
    void settings();
    void commands();
};

// Rows give area, pointer, popup size and the expected top-left corner: the popup sits a
// PopupPointerGap below and right of the pointer, flipping on any axis where it would leave the
// area.
void TestDesktopRules::popupPosition_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("expected");
    const QRect screen(0, 0, 1280, 1024);
    const int g = PopupPointerGap;
    QTest::newRow("room below right") << screen << QPoint(100, 100) << QSize(300, 150) << QPoint(100 + g, 100 + g);
    // 1200 + gap + 300 passes 1280 for any gap, so only x flips.
    QTest::newRow("right edge: left of pointer")
        << screen << QPoint(1200, 100) << QSize(300, 150) << QPoint(1200 - g - 300, 100 + g);
    QTest::newRow("bottom edge: above pointer")
        << screen << QPoint(100, 1000) << QSize(300, 150) << QPoint(100 + g, 1000 - g - 150);
    QTest::newRow("corner") << screen << QPoint(1279, 1023) << QSize(300, 150)
                            << QPoint(1279 - g - 300, 1023 - g - 150);
    // Area 400 x 300, pointer (200, 150), popup 300 x 200: neither 200 + gap + 300 <= 400 nor 200
    // - gap - 300 >= 0 holds, so x = 400 - 300 = 100, and likewise y = 300 - 200 = 100.
    QTest::newRow("neither side fits: pressed to the far end")
        << QRect(0, 0, 400, 300) << QPoint(200, 150) << QSize(300, 200) << QPoint(100, 100);
    // A popup larger than the area starts at the area's top-left corner.
    QTest::newRow("larger than the area: top-left on it")
        << QRect(0, 0, 400, 300) << QPoint(200, 150) << QSize(500, 400) << QPoint(0, 0);
    // The area ends at x 2304 and y 768, so both axes flip.
    QTest::newRow("second screen, offset area")
        << QRect(1280, 24, 1024, 744) << QPoint(2290, 700) << QSize(300, 150) << QPoint(2290 - g - 300, 700 - g - 150);
    // The pointer lies above the area's top at 24, so y is pulled down to 24 while x keeps the
    // gap.
    QTest::newRow("pointer off the area (panel)")
        << QRect(0, 24, 1280, 1000) << QPoint(10, 5) << QSize(300, 150) << QPoint(10 + g, 24);
}

void TestDesktopRules::popupPosition()
{
    QFETCH(QRect, area);
    QFETCH(QPoint, pointer);
    QFETCH(QSize, size);
    QFETCH(QPoint, expected);
    const QPoint got = PopupPosition(area, pointer, size);
    QCOMPARE(got, expected);
    // Only a popup larger than the area on some axis may stick out of it.
    QVERIFY(area.contains(QRect(got, size)) || size.width() > area.width() || size.height() > area.height());
}

// An asked language wins; otherwise a recognised one replaces the window's source, and when it
// equals the window's target the window pair is turned round.
void TestDesktopRules::quickPair_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("recognised");
    QTest::addColumn<QString>("windowSource");
    QTest::addColumn<QString>("windowTarget");
    QTest::addColumn<QString>("expectFrom");
    QTest::addColumn<QString>("expectTo");
    QTest::newRow("window's pair") << "" << "" << "" << "fr" << "en" << "fr" << "en";
    QTest::newRow("recognised source") << "" << "" << "de" << "fr" << "en" << "de" << "en";
    QTest::newRow("already in the target: turned round") << "" << "" << "en" << "fr" << "en" << "en" << "fr";
    QTest::newRow("asked pair wins") << "es" << "it" << "de" << "fr" << "en" << "es" << "it";
    // An asked target is kept even when it matches the source.
    QTest::newRow("asked target equal to the source stays") << "" << "de" << "de" << "fr" << "en" << "de" << "de";
    QTest::newRow("window's languages the same") << "" << "" << "" << "en" << "en" << "en" << "en";
    // An empty window target stays empty, so the pair has no target.
    QTest::newRow("no target chosen: nothing to do") << "" << "" << "" << "fr" << "" << "fr" << "";
}

void TestDesktopRules::quickPair()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, recognised);
    QFETCH(QString, windowSource);
    QFETCH(QString, windowTarget);
    const QuickPair pair = ChooseQuickPair(from, to, recognised, windowSource, windowTarget);
    QTEST(pair.from, "expectFrom");
    QTEST(pair.to, "expectTo");
}

void TestDesktopRules::x11Keys()
{
    // Expected values are X11 keysyms: letters give the lower-case ASCII code.
    QCOMPARE(X11Keysym(Qt::Key_T), 0x74u);   // 't'
    QCOMPARE(X11Keysym(Qt::Key_5), 0x35u);
    QCOMPARE(X11Keysym(Qt::Key_F1), 0xffbeu);
    QCOMPARE(X11Keysym(Qt::Key_F12), 0xffc9u);
    QCOMPARE(X11Keysym(Qt::Key_Space), 0x20u);
    QCOMPARE(X11Keysym(Qt::Key_Insert), 0xff63u);
    QCOMPARE(X11Keysym(Qt::Key_Comma), 0x2cu);
    QCOMPARE(X11Keysym(Qt::Key_Control), 0u);   // a modifier alone is no shortcut
    QCOMPARE(X11Keysym(Qt::Key_unknown), 0u);
    // Alt maps to Mod1 and Meta to Mod4; the keypad flag has no mask.
    QCOMPARE(X11ModifierMask(Qt::ControlModifier | Qt::AltModifier),
             std::uint16_t(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
    QCOMPARE(X11ModifierMask(Qt::ShiftModifier | Qt::MetaModifier),
             std::uint16_t(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4));
    QCOMPARE(X11ModifierMask(Qt::KeypadModifier), std::uint16_t(0));
}

void TestDesktopRules::portalTrigger()
{
    QCOMPARE(PortalTrigger(QKeySequence(QStringLiteral("Ctrl+Alt+T"))), QStringLiteral("CTRL+ALT+t"));
    // Modifiers come in a fixed order, Shift before Logo, however the sequence was written.
    QCOMPARE(PortalTrigger(QKeySequence(QStringLiteral("Meta+Shift+F5"))), QStringLiteral("SHIFT+LOGO+F5"));
    QCOMPARE(PortalTrigger(QKeySequence()), QString());
}

void TestDesktopRules::settings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("keep");
    // Defaults are Ctrl+Alt+T, shortcut on and tray not kept; a shortcut that does not parse or
    // has two chords falls back to them.
    QTest::newRow("absent: defaults") << QByteArray() << "Ctrl+Alt+T" << true << false;
    QTest::newRow("all set") << QByteArray("[Desktop]\nShortcut=Meta+F9\nGlobal Shortcut=0\nKeep In Tray=1\n")
                             << "Meta+F9" << false << true;
    QTest::newRow("not a key: default") << QByteArray("[Desktop]\nShortcut=Hyper+Banana\n") << "Ctrl+Alt+T" << true
                                        << false;
    QTest::newRow("two chords: default") << QByteArray("[Desktop]\nShortcut=Ctrl+K, Ctrl+T\n") << "Ctrl+Alt+T"
                                         << true << false;
}

void TestDesktopRules::settings()
{
    QFETCH(QByteArray, ini);
    IniFile file;
    file.loadFromBytes(ini);
    const DesktopSettings s = DesktopSettings::fromIni(file);
    // Comparing the PortableText form keeps the result independent of the system's language.
    QTEST(s.shortcut.toString(QKeySequence::PortableText), "shortcut");
    QTEST(s.shortcutOn, "on");
    QTEST(s.keepInTray, "keep");
    // Written and read again, the same.
    IniFile again;
    // Writing into an empty IniFile and reading it back must give each field again.
    s.writeTo(again);
    const DesktopSettings back = DesktopSettings::fromIni(again);
    QCOMPARE(back.shortcut, s.shortcut);
    QCOMPARE(back.shortcutOn, s.shortcutOn);
    QCOMPARE(back.keepInTray, s.keepInTray);
}

void TestDesktopRules::commands()
{
    // The lambda puts a program name first, as in QCoreApplication::arguments(); a file name gives
    // None.
    auto cmd = [](QStringList args) { return DesktopCommandFromArguments(QStringList{"Verbolo"} + args); };
    QCOMPARE(cmd({}), DesktopCommand::None);
    QCOMPARE(cmd({"--translate-selection"}), DesktopCommand::TranslateSelection);
    QCOMPARE(cmd({"--translate-clipboard"}), DesktopCommand::TranslateClipboard);
    QCOMPARE(cmd({"notes.txt"}), DesktopCommand::None);
    // The program's own name never counts as an argument.
    QCOMPARE(DesktopCommandFromArguments({"--translate-selection"}), DesktopCommand::None);
}

// QTEST_GUILESS_MAIN gives a main with a QCoreApplication, so no widgets are made.
QTEST_GUILESS_MAIN(TestDesktopRules)
#include "tst_desktoprules.moc"
