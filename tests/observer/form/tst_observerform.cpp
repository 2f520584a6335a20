// The observer window driven through its controls against a scripted window
// list: start state, the list, both translate commands with every check in
// order, closing, the tray, the about box and starting Verbolo.

#include "common/appmessages.h"
#include "observer/observerabout.h"
#include "observer/observerform.h"
#include "observer/scriptedwindowlist.h"
#include "observer/tabwindowlist.h"
#include "observer/watchedbrowser.h"
#include "observer/traycycler.h"
#include "common/localservice.h"

#include <QAccessible>
#include <QApplication>
#include <QTextDocument>
#include <QToolTip>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <signal.h>

using namespace verbolo;
using namespace verbolo::observer;

namespace {

// Settings text that the default Fixture writes to Verbolo.ini: a [Services] section naming seven
// sites, s1.test to s7.test. The hosts in the expected URLs of the data tables below come from
// these entries.
const char* const Ini =
    "[Services]\n"
    "Site1=s1.test\nSite2=s2.test\nSite3=s3.test\nSite4=s4.test\n"
    "Site5=s5.test\nSite6=s6.test\nSite7=s7.test\n";

// The address expected for server 1, with the doubled ampersands kept verbatim. Tests append a
// page URL to it to build a page that already sits on site 1, and to build the navigation expected
// from server 1.
const QString Site1Base = QStringLiteral("http://s1.test/systran/cgi?partner=demo-SystranSoft&&f=32&&urltext=");
// The prefix of server 2's address. A page opened under it counts as already translated for
// Translate Now, while Translate in New wraps the page again.
const QString Site2Base = QStringLiteral("http://s2.test/tr?");
const QString Site5Base = QStringLiteral("http://s5.test/translate_c?");

// Built once per test: it writes the settings into a temporary folder, routes every message box
// into messages and constructs the form against that folder. The members are destroyed in reverse
// order, so the form goes before the list it watches and before the folder it reads.
struct Fixture {
    // Holds Verbolo.ini and also serves as programDir, so tests can drop programs such as
    // "Verbolo" next to the settings.
    QTemporaryDir dir;
    // The scripted window list. Tests open, move and close windows on it, then read back
    // navigations, newWindows and commands to see what the form did.
    TScriptedWindowList list;
    // Declared after list, so the form is destroyed while the scripted list it points to still
    // exists.
    std::unique_ptr<TForm1> form;
    // Every MessageRequest the form raises lands here. Many tests assert it stays empty, to show
    // that a problem went to the status line instead of a box.
    QList<MessageRequest> messages;

    // Which window list the form watches: the scripted one, or the real one
    // of the browser that the settings' [Services] name.
    enum class Windows { Scripted, Browser };

    // The defaults give the Ini settings, no local service starter and the scripted list. With
    // Windows::Browser no list is passed in, and the form builds its own from the settings.
    explicit Fixture(const QByteArray& ini = Ini, LocalServiceStarter* starter = nullptr,
                     Windows windows = Windows::Scripted)
    {
        // The file is named Verbolo.ini inside the temporary folder. A failed open is not checked
        // here; the path is passed on either way.
        QFile f(dir.filePath(QStringLiteral("Verbolo.ini")));
        if (f.open(QIODevice::WriteOnly))
            f.write(ini);
        f.close();
        // The hook is installed before the form is built, so that boxes raised during construction
        // are caught too. Each request is answered Ok, as if a user had acknowledged it.
        SetMessageHook([this](const MessageRequest& r) {
            messages.append(r);
            return QMessageBox::Ok;
        });
        ObserverEnvironment env;
        env.settingsPath = f.fileName();
        // A null windowList makes the form watch the browser named in the settings instead of the
        // scripted list.
        env.windowList = windows == Windows::Scripted ? &list : nullptr;
        env.programDir = dir.path();
        env.serviceStarter = starter;
        // The form is built last, after the settings file and the message hook are in place.
        form = std::make_unique<TForm1>(env);
    }
    // The hook captures this fixture, so it must be cleared here. Otherwise a later box would be
    // appended to a destroyed list.
    ~Fixture() { SetMessageHook({}); }

    // Runs one observer pass on demand. Tests that switch the observer off use it to rebuild the
    // list at a chosen moment.
    void scan() { form->ShellWindowObserver1->ScanWindows(); }
    void select(int row) { form->ListView1->selectRow(row); }
    // Clicks a button found by its object name; startState lists the names and captions.
    void click(const char* name) { QTest::mouseClick(form->findChild<QPushButton*>(name), Qt::LeftButton); }
    QString status() const { return form->StatusText(); }
    // Reads the text of one table cell: column 0 is the row number, 1 the title and 2 the URL.
    QString cell(int row, int col) const { return form->ListView1->item(row, col)->text(); }
};

} // namespace

// What the status line says while nobody answers at ADDRESS.
static QString NoBrowserAt(const QString& address)
{
    return QStringLiteral("No browser answers at %1 (BrowserDevTools in Verbolo.ini). Click \"Start web "
                          "browser\".").arg(address);
}

// Each private slot is one test case. A slot ending in _data supplies the rows for the slot of the
// same name without the suffix.
class TestObserverForm : public QObject {
    Q_OBJECT
private slots:
    void startState();
    void beforeFirstPassNothingIsSelected();
    void listShowsEntriesAndRebuildClearsSelection();
    void selectorsSetCodesAndServer();
    void translateNow_data();
    void translateNow();
    void translateNowOnClosedWindowShowsError();
    void translateInNew_data();
    void translateInNew();
    void closeSelected();
    void minimizeAndTray();
    void trayCyclesPictures();
    void aboutBox();
    void verboloButtonStartsMainProgram();
    void localSiteStartsTheServiceFirst();
    void unreadableSettingsAreReported();
    void noBrowserStaysIdle();
    void statusLineIsReadAloud();
    void pageTextsArePlainInToolTips();
    void devToolsAddressProblems_data();
    void devToolsAddressProblems();
    void textsFollowVerbolosLanguage_data();
    void textsFollowVerbolosLanguage();
};

void TestObserverForm::startState()
{
    // Default settings with the scripted list and no local service starter.
    Fixture fx;
    TForm1& f = *fx.form;
    // The doubled spaces are part of the expected title.
    QCOMPARE(f.windowTitle(), QStringLiteral("Pagewatch  for Verbolo  V3.00"));
    // A normal window that window managers let minimise, kept on top.
    QVERIFY(f.windowFlags() & Qt::WindowStaysOnTopHint);
    // After masking, the window type is a plain Qt::Window rather than a tool window or dialog.
    QCOMPARE(f.windowFlags() & Qt::WindowType_Mask, Qt::Window);
    QVERIFY(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    // The long run of spaces is part of the expected ready text.
    QCOMPARE(fx.status(), QStringLiteral("Ready.                       If nothing appears, start your web browser "
                                         "with its DevTools port (see BrowserCommand) first."));
    // The label shows StatusText unchanged when the text holds no carriage return.
    QCOMPARE(f.Label1->text(), fx.status());
    QCOMPARE(f.SourceLanguage(), QStringLiteral("fr"));
    QCOMPARE(f.TargetLanguage(), QStringLiteral("en"));
    // WebServer is 1-based: the default 5 is the entry at index 4 in CBServer, as checked below.
    QCOMPARE(f.WebServer(), 5);

    // The same ten names in the same order fill both language boxes, and each entry carries an
    // icon.
    const QStringList languages = {"English", "French", "German", "Spanish", "Italian",
                                   "Portuguese", "Russian", "Chinese", "Korean", "Japanese"};
    for (QComboBox* box : {f.CB1, f.CB2}) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i) {
            items << box->itemText(i);
            QVERIFY(!box->itemIcon(i).isNull());
        }
        QCOMPARE(items, languages);
        // Ten visible items show all ten languages without scrolling.
        QCOMPARE(box->maxVisibleItems(), 10);
        QVERIFY(!box->accessibleName().isEmpty());
    }
    QCOMPARE(f.CB1->currentText(), QStringLiteral("French"));
    QCOMPARE(f.CB2->currentText(), QStringLiteral("English"));
    // Seven entries captioned "Server  N" with two spaces; index 4 holds the default "Server  5".
    QCOMPARE(f.CBServer->count(), 7);
    QCOMPARE(f.CBServer->itemText(0), QStringLiteral("Server  1"));
    QCOMPARE(f.CBServer->itemText(6), QStringLiteral("Server  7"));
    QCOMPARE(f.CBServer->currentText(), QStringLiteral("Server  5"));
    QCOMPARE(f.CBServer->maxVisibleItems(), 8);

    // These object names are the ones Fixture::click uses throughout; the trailing spaces in the
    // captions are expected verbatim.
    const QList<QPair<const char*, const char*>> buttons = {
        {"GoButton", "Translate   Now "}, {"NewButton", "Translate in New"},
        {"CloseButton", "Close selected"}, {"BitBtn3", "About le program"},
        {"BitBtn2", "Verbolo"}, {"BitBtn1", "Minimize"}};
    for (const auto& [name, caption] : buttons) {
        auto* b = f.findChild<QPushButton*>(name);
        QVERIFY2(b, name);
        QCOMPARE(b->text(), QString::fromLatin1(caption));
    }
    QCOMPARE(f.ListView1->columnCount(), 3);
    QCOMPARE(f.ListView1->horizontalHeaderItem(0)->text(), QStringLiteral("No."));
    QCOMPARE(f.ListView1->horizontalHeaderItem(1)->text(), QStringLiteral("Title"));
    QCOMPARE(f.ListView1->horizontalHeaderItem(2)->text(), QStringLiteral("URL"));
    // Only the first two column widths are fixed; the URL column is left unchecked.
    QCOMPARE(f.ListView1->columnWidth(0), 30);
    QCOMPARE(f.ListView1->columnWidth(1), 200);
    QVERIFY(!f.ListView1->accessibleName().isEmpty());
    QCOMPARE(f.ListView1->selectionBehavior(), QAbstractItemView::SelectRows);

    // The observer's starting configuration: active, logging folders, comma-delimited, with
    // smClose as its message.
    TShellWindowObserver* o = f.ShellWindowObserver1;
    QVERIFY(o->LoggingDirs());
    QVERIFY(o->Active());
    QCOMPARE(o->Delimiter(), QLatin1Char(','));
    QCOMPARE(o->SendAMessage(), TShellMessage::smClose);
    // CT1 starts hidden and, as the next check shows, has no tool tip.
    QVERIFY(f.CT1 && !f.CT1->isVisible());
    QVERIFY(f.CT1->toolTip().isEmpty());  // its hint is not shown
    // The start-browser action does not exist while the scripted list is watched.
    QVERIFY(!f.StartBrowserAction);        // only with a browser over DevTools
    // The icon cycler starts off, at index 1, with a 1000 ms interval.
    QVERIFY(!f.Cycler()->Enabled());
    QCOMPARE(f.Cycler()->IconIndex(), 1);
    QCOMPARE(f.Cycler()->CycleInterval(), 1000);
}

void TestObserverForm::beforeFirstPassNothingIsSelected()
{
    Fixture fx;
    // With the observer switched off no pass runs, so the opened window never becomes a row and
    // nothing can be selected.
    fx.form->ShellWindowObserver1->setActive(false);
    fx.list.Open(QStringLiteral("http://a.test/"));
    fx.click("GoButton");
    QCOMPARE(fx.status(), QStringLiteral("Select a Title or URL please."));
    // Clearing the label first proves that the New button writes the same message itself.
    fx.form->findChild<QLabel*>("Label1")->clear();
    fx.click("NewButton");
    QCOMPARE(fx.status(), QStringLiteral("Select a Title or URL please."));
    // Neither button reaches the window list: New opens nothing, Close sends no command and the
    // window stays open.
    QVERIFY(fx.list.newWindows.isEmpty());
    fx.click("CloseButton");
    QVERIFY(fx.list.commands.isEmpty());
    QCOMPARE(fx.list.windows.size(), 1);
}

void TestObserverForm::listShowsEntriesAndRebuildClearsSelection()
{
    Fixture fx;
    fx.form->ShellWindowObserver1->setActive(false);
    // The %20 in this URL is expected to appear as a space in the URL column.
    fx.list.Open(QStringLiteral("http://a.test/x%20y"), QStringLiteral("Page A"));
    const quint32 b = fx.list.Open(QStringLiteral("file:///home/user"), QStringLiteral("user"));
    fx.scan();
    QCOMPARE(fx.form->ListView1->rowCount(), 2);
    // The first column numbers the rows from 1.
    QCOMPARE(fx.cell(0, 0), QStringLiteral("1"));
    QCOMPARE(fx.cell(0, 1), QStringLiteral("Page A"));
    QCOMPARE(fx.cell(0, 2), QStringLiteral("http://a.test/x y"));
    QCOMPARE(fx.cell(1, 2), QStringLiteral("file:///home/user"));

    // Row 0 is selected, then another window moves and a pass rebuilds the list. Go then reports
    // that nothing is selected and row 0's window receives no navigation, so a rebuild drops the
    // selection.
    fx.select(0);
    fx.list.Move(b, QStringLiteral("file:///tmp"), QStringLiteral("tmp"));
    fx.scan();
    QCOMPARE(fx.cell(1, 2), QStringLiteral("file:///tmp"));
    fx.click("GoButton");
    QCOMPARE(fx.status(), QStringLiteral("Select a Title or URL please."));
    QVERIFY(fx.list.windows[0].navigations.isEmpty());
}

void TestObserverForm::selectorsSetCodesAndServer()
{
    Fixture fx;
    TForm1& f = *fx.form;
    f.CB1->setCurrentIndex(f.CB1->findText(QStringLiteral("Japanese")));
    f.CB2->setCurrentIndex(f.CB2->findText(QStringLiteral("German")));
    // Index 2 is the third entry, so WebServer reports 3.
    f.CBServer->setCurrentIndex(2);
    // The language boxes map to two-letter codes: Japanese gives "ja" and German gives "de".
    QCOMPARE(f.SourceLanguage(), QStringLiteral("ja"));
    QCOMPARE(f.TargetLanguage(), QStringLiteral("de"));
    QCOMPARE(f.WebServer(), 3);
}

void TestObserverForm::translateNow_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("server");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    // Every row gives a status; an empty sentTo means the window must receive no navigation.
    QTest::addColumn<QString>("status");   // expected status, or empty
    QTest::addColumn<QString>("sentTo");   // expected navigation, or empty

    // The ready text is read from ObserverTexts, so the rows do not repeat its wording.
    const QString ready = ObserverTexts().ready;
    // The space in the page URL is passed through unencoded after "u=".
    QTest::newRow("site 5") << "http://page.test/a b" << 5 << "French" << "English" << ready
                            << Site5Base + "sl=fr&&hl=en&&u=http://page.test/a b";
    // Server 1 puts the page right after its base and appends the language pair as "lp=fr_en".
    QTest::newRow("site 1, observer form") << "http://page.test/" << 1 << "French" << "English" << ready
                                           << Site1Base + "http://page.test/&&lp=fr_en";
    QTest::newRow("folder window") << "file:///home/user" << 7 << "English" << "French" << ready
                                   << "http://s7.test:2000/Translate/index.shtml?type=url&&from=eng&&to=fre&&url=file:///home/user";
    // A blank page is refused before anything is sent.
    QTest::newRow("blank page") << "about:blank" << 5 << "French" << "English"
                                << "Blank page could not be translated!" << "";
    // A page already on site 1's address is refused even though server 5 is chosen.
    QTest::newRow("on site 1, site 5 chosen") << Site1Base + "http://p.test/&&lp=fr_en" << 5 << "French" << "English"
                                              << "The Webpage has already been translated!" << "";
    // The same refusal applies to a page on site 2's address when server 7 is chosen.
    QTest::newRow("on site 2, site 7 chosen") << Site2Base + "lp=fr_en&&url=http://p.test/" << 7 << "French" << "English"
                                              << "The Webpage has already been translated!" << "";
    // A page on site 5's address is not refused. It is wrapped whole after site 6's "urltext="
    // field.
    QTest::newRow("on site 5, sent again") << Site5Base + "sl=fr&&hl=en&&u=http://p.test/" << 6 << "French" << "English"
                                           << ready << "http://s6.test/?partner=Lycos2-en&&submit=Translate&&lp=fr_en&&urltext=" + Site5Base + "sl=fr&&hl=en&&u=http://p.test/";
    // Server 5 refuses a pair with the same language on both sides. The \r in the message becomes
    // a line break on the label.
    QTest::newRow("same language on 5") << "http://page.test/" << 5 << "English" << "English"
                                        << "English->English Translation are not supported by Server 5\rTry Server another please." << "";
    // Server 7 accepts the same pair, sending from=eng&&to=eng.
    QTest::newRow("same language on 7") << "http://page.test/" << 7 << "English" << "English" << ready
                                        << "http://s7.test:2000/Translate/index.shtml?type=url&&from=eng&&to=eng&&url=http://page.test/";
    // Server 3 refuses Japanese to English.
    QTest::newRow("ja to en on 3") << "http://page.test/" << 3 << "Japanese" << "English"
                                   << "Japanese->English Translation are not supported by Server 3\rTry Server another please." << "";
}

void TestObserverForm::translateNow()
{
    QFETCH(QString, url);
    QFETCH(int, server);
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, status);
    QFETCH(QString, sentTo);
    Fixture fx;
    TForm1& f = *fx.form;
    // With the observer off, the window list changes only at the explicit scan() below.
    f.ShellWindowObserver1->setActive(false);
    // A decoy window takes row 0, so the page under test is row 1 and row 0 must stay untouched.
    fx.list.Open(QStringLiteral("http://other.test/"));
    fx.list.Open(url, QStringLiteral("T"));
    fx.scan();
    f.CB1->setCurrentIndex(f.CB1->findText(source));
    f.CB2->setCurrentIndex(f.CB2->findText(target));
    // The data gives the 1-based server number, while the box index starts at 0.
    f.CBServer->setCurrentIndex(server - 1);
    fx.select(1);
    fx.click("GoButton");
    QCOMPARE(fx.status(), status);
    // StatusText keeps the \r; the label shows it as \n.
    QCOMPARE(f.Label1->text(), QString(status).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    // The window receives exactly one navigation, sentTo, or none at all when sentTo is empty.
    QCOMPARE(fx.list.windows[1].navigations, sentTo.isEmpty() ? QStringList() : QStringList{sentTo});
    QVERIFY(fx.list.windows[0].navigations.isEmpty());
    QVERIFY(fx.list.newWindows.isEmpty());
    // Refusals reach the status line only, never a message box.
    QVERIFY(fx.messages.isEmpty());
    // The window becomes the target once the early checks have passed.
    const bool early = status.startsWith(QLatin1String("Blank")) || status.startsWith(QLatin1String("The Webpage"));
    QCOMPARE(f.TargetBrowser() == fx.form->Rows().at(1)->Browser, !early);
}

void TestObserverForm::translateNowOnClosedWindowShowsError()
{
    Fixture fx;
    fx.form->ShellWindowObserver1->setActive(false);
    // The window is listed and selected, then closed underneath the form, so the selected row
    // names a window that no longer exists.
    const quint32 h = fx.list.Open(QStringLiteral("http://page.test/"));
    fx.scan();
    fx.select(0);
    fx.list.Close(h);
    fx.click("GoButton");
    // This failure is reported as an error box rather than in the status line.
    QCOMPARE(fx.messages.size(), 1);
    QCOMPARE(fx.messages[0].kind, MessageRequest::Error);
    QCOMPARE(fx.messages[0].text, QStringLiteral("The browser window has been closed."));
    // Failures the list reports later reach the same box, once the list's
    // own handling has returned.
    emit fx.list.CommandFailed(QStringLiteral("The browser refused to load x: y"));
    // Right after the emit the box has not yet been raised; QTRY_COMPARE spins the event loop
    // until the second request arrives.
    QCOMPARE(fx.messages.size(), 1);
    QTRY_COMPARE(fx.messages.size(), 2);
    QCOMPARE(fx.messages[1].text, QStringLiteral("The browser refused to load x: y"));
}

void TestObserverForm::translateInNew_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("server");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("opened");

    const QString ready = ObserverTexts().ready;
    // Translate in New runs the same checks as Translate Now on fewer rows, but opens a window
    // instead of navigating the selected one.
    QTest::newRow("site 5") << "http://page.test/" << 5 << "French" << "English" << ready
                            << Site5Base + "sl=fr&&hl=en&&u=http://page.test/";
    // Unlike Translate Now, a blank page is sent along to the server.
    QTest::newRow("blank page goes too") << "about:blank" << 5 << "French" << "English" << ready
                                         << Site5Base + "sl=fr&&hl=en&&u=about:blank";
    // An already translated page is wrapped again by server 2, with
    // "&&doit=done&&tt=url&&urltext=" appended after the wrapped address.
    QTest::newRow("already on site 1 goes too") << Site1Base + "http://p.test/&&lp=fr_en" << 2 << "French" << "English" << ready
                                                << "http://s2.test/tr?lp=fr_en&&url=" + Site1Base + "http://p.test/&&lp=fr_en&&doit=done&&tt=url&&urltext=";
    // A refused pair still opens a new window, left at about:blank. This message ends differently
    // from Translate Now's ("Try another server please.").
    QTest::newRow("not offered: window stays empty") << "http://page.test/" << 5 << "English" << "English"
                                                     << "English->English Translation are not supported by Server 5\rTry another server please."
                                                     << "about:blank";
}

void TestObserverForm::translateInNew()
{
    QFETCH(QString, url);
    QFETCH(int, server);
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, status);
    QFETCH(QString, opened);
    Fixture fx;
    TForm1& f = *fx.form;
    f.ShellWindowObserver1->setActive(false);
    fx.list.Open(url, QStringLiteral("T"));
    fx.scan();
    f.CB1->setCurrentIndex(f.CB1->findText(source));
    f.CB2->setCurrentIndex(f.CB2->findText(target));
    f.CBServer->setCurrentIndex(server - 1);
    fx.select(0);
    fx.click("NewButton");
    QCOMPARE(fx.status(), status);
    // Exactly one window is opened, at the expected address.
    QCOMPARE(fx.list.newWindows, QStringList{opened});
    QVERIFY(fx.list.windows[0].navigations.isEmpty());
    QVERIFY(f.TargetBrowser());
    // The new window is the second entry in the scripted list's windows, and it becomes the
    // target.
    QCOMPARE(f.TargetBrowser()->HWND(), fx.list.windows[1].handle);
    // The new window is listed at the next pass.
    fx.scan();
    // After the next pass the new window appears as a second row.
    QCOMPARE(f.ListView1->rowCount(), 2);
}

void TestObserverForm::closeSelected()
{
    Fixture fx;
    fx.form->ShellWindowObserver1->setActive(false);
    fx.list.Open(QStringLiteral("http://a.test/"));
    const quint32 b = fx.list.Open(QStringLiteral("http://b.test/"));
    fx.scan();
    fx.select(1);
    fx.click("CloseButton");
    // Exactly one command goes to the selected window's handle; its code is compared verbatim.
    QCOMPARE(fx.list.commands.size(), 1);
    QCOMPARE(fx.list.commands[0].handle, b);
    QCOMPARE(fx.list.commands[0].command, quint16(0xF060));
    QCOMPARE(fx.status(), ObserverTexts().ready);
    // After the next pass the closed window's row is gone and the other window is row 0.
    fx.scan();
    QCOMPARE(fx.form->ListView1->rowCount(), 1);
    QCOMPARE(fx.cell(0, 2), QStringLiteral("http://a.test/"));
}

void TestObserverForm::minimizeAndTray()
{
    Fixture fx;
    TForm1& f = *fx.form;
    // The form must be shown and exposed for Minimize to act on a real window.
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    fx.click("BitBtn1");
    // The outcome depends on the platform. With a system tray the window hides while CT1 shows and
    // the cycler runs.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        QVERIFY(!f.isVisible());
        QVERIFY(f.CT1->isVisible());
        QVERIFY(f.Cycler()->Enabled());
    } else {
        // With nowhere to put the tray icon the window only minimises, so
        // that it can still be brought back.
        QVERIFY(f.isVisible());
        QVERIFY(f.isMinimized());
        QVERIFY(!f.CT1->isVisible());
    }
    // CT1Click restores the window in both cases: visible, not minimised, CT1 hidden and the
    // cycler stopped.
    f.CT1Click();
    QVERIFY(f.isVisible());
    QVERIFY(!f.isMinimized());
    QVERIFY(!f.CT1->isVisible());
    QVERIFY(!f.Cycler()->Enabled());
}

void TestObserverForm::trayCyclesPictures()
{
    QList<QIcon> icons;
    // Three solid 8×8 icons, so the cycler has indices 0 to 2.
    for (const QColor c : {Qt::red, Qt::green, Qt::blue}) {
        QPixmap p(8, 8);
        p.fill(c);
        icons << QIcon(p);
    }
    TTrayIconCycler cycler(icons);
    cycler.setIconIndex(1);
    cycler.setCycleInterval(20);
    QList<int> seen;
    connect(&cycler, &TTrayIconCycler::IconChanged, this, [&] { seen << cycler.IconIndex(); });
    // 60 ms covers three 20 ms intervals; while disabled, no change may fire.
    QTest::qWait(60);
    QVERIFY(seen.isEmpty());  // disabled: no change
    cycler.setEnabled(true);
    QTRY_VERIFY(seen.size() >= 3);
    // Starting from 1, the index moves to 2, wraps to 0 after the last icon, then returns to 1.
    QCOMPARE(seen.mid(0, 3), QList<int>({2, 0, 1}));
    cycler.setEnabled(false);
    const qsizetype n = seen.size();
    // Once disabled, another three intervals pass without any new change.
    QTest::qWait(60);
    QCOMPARE(seen.size(), n);
}

void TestObserverForm::aboutBox()
{
    Fixture fx;
    fx.form->show();
    QStringList texts;
    QString title;
    bool closed = false;
    // The About box is modal, so the click below does not return until it closes. This zero-delay
    // timer runs inside the modal loop, reads the box and presses OK.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        for (QLabel* l : box->findChildren<QLabel*>())
            texts << l->text();
        auto* ok = box->findChild<QPushButton*>("OKButton");
        QVERIFY(ok);
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QTest::mouseClick(ok, Qt::LeftButton);
        closed = true;
    });
    fx.click("BitBtn3");
    // closed is true only if the timer found the box and clicked OK before the click returned.
    QVERIFY(closed);
    QCOMPARE(title, QStringLiteral("About"));
    for (const char* t : {"Pagewatch", "(TM)", "for Verbolo", "Version 3.00  (Build 3800)"})
        QVERIFY2(texts.contains(QString::fromLatin1(t)), t);
    // After closing, no TAbout is left among the form's children.
    QVERIFY(fx.form->findChildren<TAbout*>().isEmpty());
}

void TestObserverForm::verboloButtonStartsMainProgram()
{
    Fixture fx;
    // The script writes its working directory into "started" through a relative path. The marker
    // therefore appears in fx.dir only if Verbolo runs with the program folder as its working
    // directory.
    const QString marker = fx.dir.filePath(QStringLiteral("started"));
    QFile script(fx.dir.filePath(QStringLiteral("Verbolo")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\npwd > started\n");
    script.close();
    // Without the owner execute bit the script could not be started.
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    fx.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(fx.form.get()));
    fx.click("BitBtn2");
    // The program starts asynchronously, so the test waits for a non-empty marker.
    QTRY_VERIFY(QFile::exists(marker) && QFileInfo(marker).size() > 0);
    // After a successful start the form minimises itself.
    QVERIFY(fx.form->isMinimized());

    // A missing program is named in the status line, and the window stays.
    QFile::remove(script.fileName());
    // The window is restored first, so the next check shows that a failed start leaves it
    // unminimised.
    fx.form->showNormal();
    fx.click("BitBtn2");
    // The status line names the full path of the missing program, and no box is raised.
    QCOMPARE(fx.status(), QStringLiteral("Cannot start Verbolo: %1 is missing.").arg(script.fileName()));
    QVERIFY(!fx.form->isMinimized());
    QVERIFY(fx.messages.isEmpty());
}

// A site at the local service's default place: the service is started
// before the page goes there, once; while it is silent nothing is sent.
void TestObserverForm::localSiteStartsTheServiceFirst()
{
    // A free local port is found by listening on port 0 and releasing it at once.
    QTemporaryDir dir;
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    QFile script(dir.filePath(QStringLiteral("VerboloService")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Each start appends one "started" line to the starts file, then the process sleeps so that it
    // stays alive.
    script.write("#!/bin/sh\necho started >> '" + dir.filePath("starts").toUtf8() + "'\nexec sleep 20\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    // The starter probes the free port found above. Whether the service answers is decided by
    // probe, not by the 8711 in the site address.
    LocalServiceStarter starter(script.fileName(), port, 300);
    // Server 5 is the default, so its local address is the one used by both buttons.
    Fixture fx("[Services]\nSite5=127.0.0.1:8711\n", &starter);
    fx.list.Open(QStringLiteral("http://page.test/"), QStringLiteral("T"));
    fx.scan();
    fx.select(0);
    fx.click("GoButton");
    // The first click starts the service, giving it a positive process id.
    const qint64 pid = starter.startedPid();
    QVERIFY(pid > 0);
    QCOMPARE(fx.status(), QStringLiteral("The local translation service does not answer on 127.0.0.1:%1 yet.").arg(port));
    // While the port is silent the page is not sent; the status line names the probed port.
    QVERIFY(fx.list.windows[0].navigations.isEmpty());

    // Once it answers the page is sent, and nothing is started again.
    QVERIFY(probe.listen(QHostAddress::LocalHost, port));
    fx.click("GoButton");
    QCOMPARE(fx.list.windows[0].navigations.size(), 1);
    // The page now goes to the site address from the settings, not to the probed port.
    QVERIFY(fx.list.windows[0].navigations[0].startsWith(QStringLiteral("http://127.0.0.1:8711/")));
    fx.click("NewButton");
    QCOMPARE(fx.list.newWindows.size(), 1);
    QFile starts(dir.filePath("starts"));
    QVERIFY(starts.open(QIODevice::ReadOnly));
    // A single line shows that two more clicks did not start the service again.
    QCOMPARE(starts.readAll(), QByteArray("started\n"));
    ::kill(pid_t(pid), SIGTERM);
}

void TestObserverForm::unreadableSettingsAreReported()
{
    QTemporaryDir dir;
    QList<MessageRequest> messages;
    // The hook is installed before the form exists, because the problem is reported during
    // construction.
    SetMessageHook([&](const MessageRequest& r) {
        messages.append(r);
        return QMessageBox::Ok;
    });
    TScriptedWindowList list;
    ObserverEnvironment env;
    // A folder cannot be read as a settings file.
    env.settingsPath = dir.path();  // a folder: no file can be read there
    env.windowList = &list;
    TForm1 form(env);
    // QTRY_COMPARE waits, since the report may come only once the event loop runs.
    QTRY_COMPARE(messages.size(), 1);
    QCOMPARE(messages[0].kind, MessageRequest::Error);
    // The error names the unreadable path and says that built-in addresses are used instead.
    QVERIFY2(messages[0].text.contains(dir.path()), qPrintable(messages[0].text));
    QVERIFY(messages[0].text.contains(QStringLiteral("built-in addresses")));
    // The built-in DevTools address applies when no settings can be read.
    QCOMPARE(form.Services().browserDevTools, QStringLiteral("http://127.0.0.1:9222"));
    // The hook captures this function's local list, so it must be cleared before returning.
    SetMessageHook({});
}

void TestObserverForm::noBrowserStaysIdle()
{
    // The real window list, with nobody listening on its port.
    Fixture fx("[Services]\nBrowserDevTools=http://127.0.0.1:9\n", nullptr, Fixture::Windows::Browser);
    // Showing the form lets the real list try to connect; the wait gives those attempts time to
    // fail.
    fx.form->show();
    QTest::qWait(500);
    // No rows appear and the status line names the unreachable address; the start button is
    // offered.
    QCOMPARE(fx.form->ListView1->rowCount(), 0);
    // The line names the address and the setting, and offers a start.
    QCOMPARE(fx.status(), NoBrowserAt(QStringLiteral("http://127.0.0.1:9")));
    QVERIFY(fx.form->StartBrowserButton->isVisible());
    // Not finding a browser never raises a box.
    QVERIFY(fx.messages.isEmpty());
}

void TestObserverForm::statusLineIsReadAloud()
{
    Fixture fx;
    fx.form->show();
    // Clicking Go with nothing selected sets the status line.
    fx.click("GoButton");
    // The label's accessible name follows the status text, and it carries a non-empty description
    // too.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(fx.form->Label1);
    QVERIFY(a);
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Select a Title or URL please."));
    QVERIFY(!a->text(QAccessible::Description).isEmpty());
}

void TestObserverForm::pageTextsArePlainInToolTips()
{
    Fixture fx;
    TForm1& f = *fx.form;
    f.ShellWindowObserver1->setActive(false);
    // The title holds HTML markup and an image, and the URL holds tags and an entity. Both must be
    // shown as literal text.
    const QString title = QStringLiteral("<h1 style='color:red;font-size:40px'>YOUR BANK: LOG IN AGAIN</h1>"
                                         "<img src='file:///usr/share/icons/x.png' width=600 height=300>");
    const QString url = QStringLiteral("http://a.test/<b>x</b>  &amp;");
    fx.list.Open(url, title);
    fx.scan();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    for (int col = 1; col <= 2; ++col) {
        const QString expected = col == 1 ? title : url;
        // The cells hold the texts verbatim.
        QCOMPARE(fx.cell(0, col), expected);
        // Hover the cell as a user does and read what the tip shows.
        QWidget* viewport = f.ListView1->viewport();
        // A tool tip event is sent at the centre of the cell, in viewport coordinates, as hovering
        // would send it.
        const QPoint at = f.ListView1->visualRect(f.ListView1->model()->index(0, col)).center();
        QHelpEvent hover(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &hover);
        QLabel* tip = nullptr;
        // Looks for the tip among the visible top-level widgets by the class name Qt gives its
        // tool tip label.
        const auto findTip = [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->inherits("QTipLabel") && w->isVisible())
                    tip = qobject_cast<QLabel*>(w);
            return tip != nullptr;
        };
        QTRY_VERIFY(findTip());
        QTextDocument shown;
        // The tip's text is read the way the label would render it: as plain text when its format
        // is PlainText, or AutoText that does not look rich; otherwise as HTML.
        if (tip->textFormat() == Qt::PlainText
            || (tip->textFormat() == Qt::AutoText && !Qt::mightBeRichText(tip->text())))
            shown.setPlainText(tip->text());
        else
            shown.setHtml(tip->text());
        // The rendered text must equal the original, and no image may be rendered.
        QCOMPARE(shown.toPlainText(), expected);
        QVERIFY(!shown.toHtml().contains(QLatin1String("<img")));
        // The tip is hidden and the test waits, so the next column finds a fresh tip.
        QToolTip::hideText();
        QTRY_VERIFY(!tip->isVisible());
    }
}

void TestObserverForm::devToolsAddressProblems_data()
{
    QTest::addColumn<QString>("value");
    // An empty why means the value is accepted.
    QTest::addColumn<QString>("why");  // empty: taken
    QTest::newRow("host:port") << "127.0.0.1:9" << "";
    QTest::newRow("broken") << "http://[bad" << "it is no address";
    // Port 0 is rejected because it lies outside 1 to 65535.
    QTest::newRow("port 0") << "127.0.0.1:0" << "its port must be a number from 1 to 65535";
}

void TestObserverForm::devToolsAddressProblems()
{
    QFETCH(QString, value);
    QFETCH(QString, why);
    Fixture fx(QStringLiteral("[Services]\nBrowserDevTools=%1\n").arg(value).toUtf8(), nullptr,
               Fixture::Windows::Browser);
    TForm1& form = *fx.form;
    form.show();
    // The wait gives the real list time to try the address.
    QTest::qWait(300);
    // An accepted value ends with no browser answering; a rejected one is reported with its value
    // and reason.
    const QString expected = why.isEmpty()
        ? NoBrowserAt(QStringLiteral("http://127.0.0.1:9"))
        : QStringLiteral("BrowserDevTools in the [Services] section of Verbolo.ini cannot be used (\"%1\"): %2. "
                         "No browser is watched.").arg(value, why);
    QCOMPARE(form.StatusText(), expected);
    QCOMPARE(form.Label1->text(), expected);
    // The observer stays active, and the start action enabled, only when the address was accepted.
    QCOMPARE(form.ShellWindowObserver1->Active(), why.isEmpty());
    QCOMPARE(form.StartBrowserAction->isEnabled(), why.isEmpty());
    QVERIFY(fx.messages.isEmpty());
}

void TestObserverForm::textsFollowVerbolosLanguage_data()
{
    // An empty language omits the [Interface] section altogether.
    QTest::addColumn<QString>("language");  // [Interface] Language
    QTest::addColumn<bool>("french");
    // Only French switches the texts; every other row, including an unset value, keeps English.
    QTest::newRow("French") << "French" << true;
    QTest::newRow("English") << "English" << false;
    QTest::newRow("not written out") << "German" << false;
    QTest::newRow("no such language") << "Korean" << false;
    QTest::newRow("not set") << "" << false;
}

void TestObserverForm::textsFollowVerbolosLanguage()
{
    QFETCH(QString, language);
    QFETCH(bool, french);
    // An empty value writes no [Interface] section at all.
    const QString interface = language.isEmpty() ? QString() : QStringLiteral("[Interface]\nLanguage=%1\n").arg(language);
    Fixture fx((interface + QStringLiteral("[Services]\nBrowserDevTools=http://127.0.0.1:9\n")).toUtf8(), nullptr,
               Fixture::Windows::Browser);
    TForm1& form = *fx.form;
    // The language applies from construction, before the form is shown.
    QCOMPARE(form.StatusText().startsWith(QStringLiteral("Prêt.")), french);
    form.show();
    const QString noBrowser = french
        ? QStringLiteral("Aucun navigateur ne répond à l'adresse http://127.0.0.1:9 (BrowserDevTools dans "
                         "Verbolo.ini). Cliquez sur « Démarrer le navigateur web ».")
        : NoBrowserAt(QStringLiteral("http://127.0.0.1:9"));
    // The text changes only after a failed attempt, so the test waits for it.
    QTRY_COMPARE(form.StatusText(), noBrowser);
    const QString start = french ? QStringLiteral("Démarrer le navigateur web") : QStringLiteral("Start web browser");
    // The button and the action carry the same caption in the chosen language.
    QCOMPARE(form.StartBrowserButton->text(), start);
    QCOMPARE(form.StartBrowserAction->text(), start);
    // The list of either browser names its problems in the same language.
    const auto* watched = qobject_cast<TWatchedBrowser*>(form.WindowList());
    QVERIFY(watched);
    const auto* list = qobject_cast<TTabWindowList*>(watched->Current());
    QVERIFY(list);
    QCOMPARE(list->Texts().drivenElsewhere.startsWith(QStringLiteral("Firefox à l'adresse")), french);

    // A setting that names no browser.
    Fixture unusable((interface + QStringLiteral("[Services]\nBrowserKind=netscape\n")).toUtf8(), nullptr,
                     Fixture::Windows::Browser);
    // An unknown BrowserKind is reported in the status line, in the chosen language.
    const QString problem = unusable.form->StatusText();
    QVERIFY2(problem.startsWith(french ? QStringLiteral("BrowserKind dans la section [Services] de Verbolo.ini est "
                                                        "inutilisable (« netscape »)")
                                       : QStringLiteral("BrowserKind in the [Services] section of Verbolo.ini "
                                                        "cannot be used (\"netscape\")")),
             qPrintable(problem));
    // Only the first fixture's messages are checked for boxes.
    QVERIFY(fx.messages.isEmpty());
}

// Creates the application and runs every private slot in declaration order.
QTEST_MAIN(TestObserverForm)
#include "tst_observerform.moc"
