// The Options dialog, the About box and the help links of the main window.
// Dialogs are handed to a hook instead of a modal loop; the addresses that go
// to the desktop are caught by URL handlers.

#include "common/appmessages.h"
#include "ui/about/aboutbox.h"
#include "ui/about/helplinks.h"
#include "ui/about/manualreader.h"
#include "ui/captions/controltext.h"
#include "ui/mainwindow.h"
#include "windowcontrols/windowcontrols.h"
#include "ui/options/optiondialog.h"
#include "ui/rtf/documentloader.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>

using namespace verbolo;
using namespace verbolo::controls;

// Records what the desktop was asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Holds every URL the desktop was asked to open for the three registered schemes, in call
    // order. Because init() empties it, counts such as 1 or 2 refer only to the running test.
    QList<QUrl> urls;
public slots:
    // Qt calls this by the name "open" given to QDesktopServices::setUrlHandler, so it must stay a
    // slot taking a const QUrl reference.
    void open(const QUrl& url) { urls << url; }
};

// Drives the main window's Options, help and About entries without any modal loop. Exec hooks hand
// each dialog to a lambda, the message hook records every message, and URL handlers catch whatever
// would go to the desktop. The fields live across all test functions, and init() resets them
// before each one.
class TestInterfaceDialogs : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Path of the settings file inside dir_. It is set once in initTestCase and rewritten by every
    // makeWindow call.
    QString ini_;
    UrlRecorder recorder_;
    // Every message the program asked to show, in order. Tests expect it to be empty unless they
    // provoke an error.
    QList<MessageRequest> messages_;

    // Truncates the settings file and writes iniText before the window is built, so each window
    // reads exactly the text given here and nothing left by an earlier test. A failed write aborts
    // the whole run.
    std::unique_ptr<TfrmMain> makeWindow(const QByteArray& iniText = QByteArray())
    {
        QFile f(ini_);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the test settings file");
        f.write(iniText);
        f.close();
        MainWindowEnvironment env;
        env.settingsPath = ini_;
        // Fixed so that every window starts from the same install language.
        env.installLanguage = QStringLiteral("0409");
        return std::make_unique<TfrmMain>(env);
    }

private slots:
    void initTestCase()
    {
        // If the temporary directory could not be made, ini_ would point nowhere and every
        // makeWindow call would abort.
        QVERIFY(dir_.isValid());
        ini_ = dir_.filePath("Verbolo.ini");
        // Answers Ok to every request, so no message box blocks the run and code waiting on the
        // answer carries on as if OK had been pressed.
        SetMessageHook([this](const MessageRequest& r) {
            messages_ << r;
            return QMessageBox::Ok;
        });
        // Only mailto, http and file openings are diverted to recorder_.open. Any other scheme
        // would still reach the real desktop.
        for (const char* scheme : {"mailto", "http", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder_, "open");
    }

    void init()
    {
        messages_.clear();
        recorder_.urls.clear();
        // Drops the previous test's lambdas. They capture that test's locals by reference, which
        // are gone by now.
        TOption::SetExecHook({});
        TAbout::SetExecHook({});
    }

    void cleanupTestCase()
    {
        // Restores the desktop's own handling once all tests have run.
        for (const char* scheme : {"mailto", "http", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    // ---- Options -----------------------------------------------------------

    void preferenceEntryOpensItsSheet_data()
    {
        // Each row pairs a QAction object name with the index of the options page it should open.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("page");
        QTest::newRow("Translation Settings") << "ranslate2" << 1;
        QTest::newRow("Server Settings") << "Network1" << 2;
        QTest::newRow("Proxy Settings") << "ProxySettings1" << 3;
    }

    void preferenceEntryOpensItsSheet()
    {
        QFETCH(QString, entry);
        QFETCH(int, page);
        auto w = makeWindow();
        // A fresh window starts on page 0, so a later value equal to the row's page shows that the
        // entry moved it.
        QCOMPARE(w->optionsPage(), 0);
        int shown = 0;
        QWidget* front = nullptr;
        QWidget* owner = nullptr;
        // The hook runs in place of the modal loop. It only records which page is current and who
        // the parent is, then rejects without touching any control.
        TOption::SetExecHook([&](TOption& d) {
            shown = d.currentPage();
            front = d.PageControl1->currentWidget();
            owner = d.parentWidget();
            return int(QDialog::Rejected);
        });
        w->findChild<QAction*>(entry)->trigger();
        QCOMPARE(shown, page);
        QVERIFY(front);
        // Sheets are named after their page index, e.g. page 2 must show "TabSheet2" in front.
        QCOMPARE(front->objectName(), QStringLiteral("TabSheet%1").arg(page));
        QCOMPARE(owner, w.get());
        // The window keeps the chosen page even though the dialog was rejected.
        QCOMPARE(w->optionsPage(), page);
    }

    void dialogShowsTheSettings()
    {
        auto w = makeWindow("[Options]\nMultiThreading=1\nDrag and Drop=0\nLoad Settings=1\nMT Quote=1200\n"
                            "TimeOut=7000\nAuto Update=0\nProxy Speficied=1\nProxy Addr=cache.lan\nProxy Port=3128\n");
        bool checked = false;
        auto inspect = [&](TOption& d) {
            // values() reports the form as text. Numeric settings come back as strings, e.g. the
            // INI's MT Quote=1200 reads "1200".
            const OptionsFormValues v = d.values();
            QVERIFY(v.multiThreading && !v.dragAndDrop && v.loadSettings && !v.autoUpdate && v.proxySpecified);
            QCOMPARE(v.mtQuote, QStringLiteral("1200"));
            QCOMPARE(v.timeOut, QStringLiteral("7000"));
            QCOMPARE(v.proxyAddr, QStringLiteral("cache.lan"));
            QCOMPARE(v.proxyPort, QStringLiteral("3128"));
            // The display-only controls.
            QVERIFY(d.RB1->isChecked() && !d.RB2->isEnabled() && d.CheckBox6->isChecked());
            // Every check box on every sheet must be bold. The failure message names the box that
            // is not.
            for (QCheckBox* c : d.findChildren<QCheckBox*>())
                QVERIFY2(c->font().bold(), qPrintable(c->objectName()));
            checked = true;
        };
        TOption::SetExecHook([&](TOption& d) {
            inspect(d);
            return int(QDialog::Rejected);
        });
        // values() reads the whole form, so opening the proxy entry is enough to inspect all
        // sheets.
        ProxySettings1(w)->trigger();
        // Guards against the hook never running, in which case no check inside inspect would have
        // executed.
        QVERIFY(checked);
    }

    void proxyBoxesFollowTheProxySwitch()
    {
        auto w = makeWindow();
        // Each round sets proxySpecified through setOptions and opens a new dialog, so both
        // starting states are covered.
        for (bool on : {true, false}) {
            Options options = w->options();
            options.proxySpecified = on;
            w->setOptions(options);
            bool ran = false;
            auto inspect = [&](TOption& d) {
                QCOMPARE(d.Edit3->isEnabled(), on);
                QCOMPARE(d.Edit4->isEnabled(), on);
                // Toggling the proxy switch must enable or disable both edits at once, not only
                // when the dialog opens.
                d.CheckBox5->click();
                QCOMPARE(d.Edit3->isEnabled(), !on);
                QCOMPARE(d.Edit4->isEnabled(), !on);
                ran = true;
            };
            TOption::SetExecHook([&](TOption& d) {
                inspect(d);
                return int(QDialog::Rejected);
            });
            ProxySettings1(w)->trigger();
            QVERIFY(ran);
        }
    }

    void okStoresEverything()
    {
        auto w = makeWindow();
        TOption::SetExecHook([](TOption& d) {
            d.CheckBox1->click();
            d.CheckBox2->click();
            d.CheckBox3->click();
            d.Edit1->setText("500");
            // A negative time-out is accepted and stored as -1.
            d.Edit2->setText("-1");
            d.CheckBox4->click();
            d.CheckBox5->click();
            d.Edit3->setText("10.0.0.1");
            // The port text "0x50" must be stored as 80, so the port reader accepts a hexadecimal
            // prefix.
            d.Edit4->setText("0x50");
            d.Button5->click();  // OK of the proxy sheet
            // The hook's return value stands in for exec(), so the dialog's own result after the
            // button is what the window sees.
            return d.result();
        });
        ProxySettings1(w)->trigger();
        const Options& o = w->options();
        QVERIFY(o.multiThreading && !o.dragAndDrop && !o.loadSettings && !o.autoUpdate && o.proxySpecified);
        QCOMPARE(o.mtQuote, 500);
        QCOMPARE(o.timeOut, -1);
        QCOMPARE(o.proxyAddr, QStringLiteral("10.0.0.1"));
        QCOMPARE(o.proxyPort, 80);
        // Valid input produces no message at all.
        QVERIFY(messages_.isEmpty());
    }

    void cancelAndCloseBoxChangeNothing_data()
    {
        // The row names either the object name of a Cancel button or "close", which closes the
        // dialog directly.
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel of sheet 1") << "Button2";
        QTest::newRow("Cancel of sheet 3") << "Button6";
        QTest::newRow("close box") << "close";
    }

    void cancelAndCloseBoxChangeNothing()
    {
        QFETCH(QString, how);
        auto w = makeWindow();
        const Options before = w->options();
        // One value is changed on each sheet, so any edit leaking into the stored options would
        // show up.
        TOption::SetExecHook([&](TOption& d) {
            d.CheckBox1->click();
            d.Edit1->setText("1");
            d.CheckBox5->click();
            d.Edit3->setText("elsewhere");
            if (how == QLatin1String("close"))
                d.close();
            else
                d.findChild<QPushButton*>(how)->click();
            // Whatever result the chosen way out left on the dialog becomes the exec result.
            return d.result();
        });
        ranslate2(w)->trigger();
        const Options& o = w->options();
        // Only the fields touched by the hook are compared against the snapshot.
        QCOMPARE(o.multiThreading, before.multiThreading);
        QCOMPARE(o.mtQuote, before.mtQuote);
        QCOMPARE(o.proxySpecified, before.proxySpecified);
        QCOMPARE(o.proxyAddr, before.proxyAddr);
        QVERIFY(messages_.isEmpty());
    }

    void badNumberStopsTheReadBack()
    {
        // "abc" as the time-out: the first sheet's values and the piece length
        // are stored, the time-out and everything after it are not.
        auto w = makeWindow();
        // Snapshot used to prove that the fields after the failing time-out keep their old values.
        const Options before = w->options();
        TOption::SetExecHook([](TOption& d) {
            d.CheckBox1->click();
            d.CheckBox3->click();
            d.Edit1->setText("800");
            d.Edit2->setText("abc");
            d.CheckBox4->click();
            d.CheckBox5->click();
            d.Edit3->setText("proxy.lan");
            d.Edit4->setText("81");
            // Button3 finishes the dialog. The read-back then runs and halts at Edit2's text.
            d.Button3->click();
            return d.result();
        });
        Network1(w)->trigger();
        const Options& o = w->options();
        // The clicks on CheckBox1 and CheckBox3 are stored, because they come before the time-out
        // in the read-back.
        QVERIFY(o.multiThreading);
        QVERIFY(!o.loadSettings);
        QCOMPARE(o.mtQuote, 800);
        QCOMPARE(o.timeOut, before.timeOut);
        QCOMPARE(o.autoUpdate, before.autoUpdate);
        QCOMPARE(o.proxySpecified, before.proxySpecified);
        QCOMPARE(o.proxyAddr, before.proxyAddr);
        QCOMPARE(o.proxyPort, before.proxyPort);
        // Exactly one error is reported, quoting the bad text. The valid port "81" that follows is
        // never read, so it raises nothing.
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_[0].kind, MessageRequest::Error);
        QCOMPARE(messages_[0].text, QStringLiteral("'abc' is not a valid integer value"));
    }

    void storeFormValues_data()
    {
        QTest::addColumn<QString>("mtQuote");
        QTest::addColumn<QString>("timeOut");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("storedQuote");
        QTest::addColumn<int>("storedPort");
        // Columns: the three texts put in the form, the expected message (empty means success),
        // then the piece length and port found afterwards.
        QTest::newRow("all good") << "42" << "9" << "8081" << "" << 42 << 8081;
        // Blanks around a number are tolerated: " 42 " stores 42.
        QTest::newRow("blanks around") << " 42 " << "9" << "8081" << "" << 42 << 8081;
        // The piece length is read first, so an empty one fails at once and both numbers keep
        // their defaults of 3000 and 8080.
        QTest::newRow("empty piece length") << "" << "9" << "8081" << "'' is not a valid integer value" << 3000 << 8080;
        // The port is read last: 42 is already stored when "80a" fails, so the port stays 8080.
        QTest::newRow("bad port keeps the rest") << "42" << "9" << "80a" << "'80a' is not a valid integer value" << 42
                                                 << 8080;
        // A value beyond int range is rejected with the same message as a non-number rather than
        // wrapping.
        QTest::newRow("too large") << "99999999999" << "9" << "1" << "'99999999999' is not a valid integer value"
                                   << 3000 << 8080;
        // The message must show '%1' literally, so the input is not taken as a placeholder when
        // the text is built.
        QTest::newRow("percent sign") << "%1" << "9" << "1" << "'%1' is not a valid integer value" << 3000 << 8080;
    }

    void storeFormValues()
    {
        QFETCH(QString, mtQuote);
        QFETCH(QString, timeOut);
        QFETCH(QString, port);
        QFETCH(QString, error);
        QFETCH(int, storedQuote);
        QFETCH(int, storedPort);
        Options o;  // defaults: 3000 and 8080
        // Starts from the form text of default options, so only the four fields replaced below
        // differ.
        OptionsFormValues f = FormValuesOf(o);
        f.mtQuote = mtQuote;
        f.timeOut = timeOut;
        f.proxyPort = port;
        f.proxyAddr = "addr";
        QString message;
        // The return value is true exactly when no message was written through the pointer.
        QCOMPARE(StoreFormValues(f, o, &message), error.isEmpty());
        QCOMPARE(message, error);
        QCOMPARE(o.mtQuote, storedQuote);
        QCOMPARE(o.proxyPort, storedPort);
        // The address comes before the port, so it is stored unless the
        // read-back stopped earlier.
        QCOMPARE(o.proxyAddr == QLatin1String("addr"), storedQuote == 42);
    }

    void frenchTextsOnlyInFrench()
    {
        auto w = makeWindow();
        QHash<QString, QString> seen;
        TOption::SetExecHook([&](TOption& d) {
            // Cleared on every opening, so each check sees only the most recent dialog.
            seen.clear();
            // Each table entry names a control and its French text. ControlText fetches the
            // caption that control currently shows.
            for (int i = 0; i < OptionFrenchCaptionCount; ++i) {
                const QString name = QString::fromLatin1(OptionFrenchCaptions[i].control);
                seen[name] = ControlText(&d, name);
            }
            // These four texts are recorded apart because they must read the same in every
            // language.
            seen["caption"] = d.windowTitle();
            seen["Button1"] = d.Button1->text();
            seen["Label5"] = d.Label5->text();
            seen["Label10"] = d.Label10->text();
            return int(QDialog::Rejected);
        });
        auto checkFrench = [&](bool french) {
            for (int i = 0; i < OptionFrenchCaptionCount; ++i) {
                const QString name = QString::fromLatin1(OptionFrenchCaptions[i].control);
                // A control counts as French only when its text equals the table entry exactly.
                const bool isFrench = seen.value(name) == QString::fromUtf8(OptionFrenchCaptions[i].french);
                // "Proxy" reads the same in both languages.
                if (name != QLatin1String("TabSheet3"))
                    QVERIFY2(isFrench == french, qPrintable(name + ": " + seen.value(name)));
            }
            QCOMPARE(seen.value("caption"), QStringLiteral("Options"));
            QCOMPARE(seen.value("Button1"), QStringLiteral("OK"));
            QCOMPARE(seen.value("Label5"), QStringLiteral("ms"));
            QCOMPARE(seen.value("Label10"), QStringLiteral("Port"));
        };

        // The language applies to the next opening, so the dialog is reopened after each switch.
        French1(w)->trigger();
        ranslate2(w)->trigger();
        checkFrench(true);
        QCOMPARE(seen.value("TabSheet1"), QStringLiteral("Traduction et contexte"));
        // The piece length counts characters.
        QCOMPARE(seen.value("Label2"), QString::fromUtf8("caractères"));

        English1(w)->trigger();
        ranslate2(w)->trigger();
        checkFrench(false);
        // "&&" in a caption displays as a single ampersand in Qt rather than marking a shortcut.
        QCOMPARE(seen.value("TabSheet1"), QStringLiteral("Translation && Environment"));
        QCOMPARE(seen.value("Button2"), QStringLiteral("Cancel"));
        QCOMPARE(seen.value("Label2"), QStringLiteral("characters."));

        // Spanish must show none of the French texts either.
        Spanish1(w)->trigger();
        ranslate2(w)->trigger();
        checkFrench(false);
    }

    // ---- Help links ----------------------------------------------------------

    void manualFollowsTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("file");
        // Only the exact string "French" selects the French manual. Lower-case "french" and every
        // other name fall back to the English one.
        QTest::newRow("French") << "French" << "ManuelFR.doc";
        QTest::newRow("English") << "English" << "ManualEN.doc";
        QTest::newRow("Spanish") << "Spanish" << "ManualEN.doc";
        QTest::newRow("Chinois") << "Chinois" << "ManualEN.doc";
        QTest::newRow("french") << "french" << "ManualEN.doc";
    }

    void manualFollowsTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, file);
        auto w = makeWindow();
        w->setInterfaceLanguage(language);
        Manual1(w)->trigger();
        QCOMPARE(recorder_.urls.size(), 1);
        // The manual goes to the desktop as a local file URL beside the executable, which the
        // recorder catches under the file scheme.
        QCOMPARE(recorder_.urls[0].toLocalFile(), QCoreApplication::applicationDirPath() + "/" + file);
        // A manual that is not there produces no message of the program's own.
        QVERIFY(messages_.isEmpty());
    }

    // The guide is RTF, which the desktop may hand to Verbolo itself (its
    // menu entry claims RTF): then, and where the desktop names no reader, it
    // shows read-only in Verbolo's own window; another reader gets it.
    void manualOpensInAReaderNeverAsADocument_data()
    {
        QTest::addColumn<QStringList>("entries");  // menu entries that claim RTF
        QTest::addColumn<QString>("chosen");       // the desktop's default for RTF, if any
        QTest::addColumn<QString>("reader");       // what the desktop opens RTF with
        QTest::addColumn<bool>("ownReader");
        // kOwnDesktopEntry is the program's own desktop entry name, used to make it claim RTF.
        const QString own = QString::fromLatin1(kOwnDesktopEntry);
        const QString other = QStringLiteral("wordprocessor.desktop");
        QTest::newRow("a word processor chosen") << QStringList{own, other} << other << other << false;
        QTest::newRow("Verbolo chosen") << QStringList{own, other} << own << own << true;
        // With no default chosen, the desktop falls back to the only entry claiming RTF.
        QTest::newRow("only Verbolo claims RTF") << QStringList{own} << QString() << own << true;
        QTest::newRow("no reader at all") << QStringList{} << QString() << QString() << true;
    }
    void manualOpensInAReaderNeverAsADocument()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, chosen);
        QFETCH(QString, reader);
        QFETCH(bool, ownReader);
        // The reader lookup depends on xdg-mime, so without it the rows cannot be checked at all.
        if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
            QSKIP("xdg-mime (xdg-utils) is needed");
        // A desktop of the test's own: its menu entries and its choice of reader.
        QTemporaryDir desktop;
        // Builds a throwaway XDG tree: menu entries under data/applications and the defaults list
        // under config.
        QDir(desktop.path()).mkpath(QStringLiteral("data/applications"));
        for (const QString& entry : entries) {
            QFile f(desktop.filePath(QStringLiteral("data/applications/") + entry));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Each entry claims text/rtf, and its command is "true", so launching it does nothing.
            f.write("[Desktop Entry]\nType=Application\nName=Reader\nExec=true %f\nMimeType=text/rtf;\n");
        }
        QDir(desktop.path()).mkpath(QStringLiteral("config"));
        QFile list(desktop.filePath(QStringLiteral("config/mimeapps.list")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        // Without a chosen reader the list stays empty, leaving the choice to the entries present.
        if (!chosen.isEmpty())
            list.write("[Default Applications]\ntext/rtf=" + chosen.toUtf8() + "\n");
        list.close();
        // Saved so they can be restored below. isNull tells an unset variable apart from an empty
        // one.
        const QByteArray saved[] = {qgetenv("XDG_CONFIG_HOME"), qgetenv("XDG_DATA_HOME"), qgetenv("XDG_DATA_DIRS"),
                                    qgetenv("XDG_CURRENT_DESKTOP")};
        // All lookups now see only the throwaway tree. Unsetting XDG_CURRENT_DESKTOP keeps
        // desktop-specific default lists out of the choice.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(desktop.filePath("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(desktop.filePath("data")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(desktop.filePath("data")));
        qunsetenv("XDG_CURRENT_DESKTOP");
        const QString manual = QStringLiteral(VERBOLO_BIN_DIR "/ManualEN.doc");
        // The expected value is the desktop entry name, or empty when nothing opens RTF.
        QCOMPARE(DesktopReaderFor(manual), reader);

        auto w = makeWindow();
        OpenManual(w.get(), manual);
        // Opening twice must reuse one reader window, hence the count of 1 below.
        OpenManual(w.get(), manual);   // a second time: the same window
        const auto readers = w->findChildren<QTextBrowser*>(QStringLiteral("ManualReader"));
        if (ownReader) {
            QVERIFY(recorder_.urls.isEmpty());
            QCOMPARE(readers.size(), 1);
            QVERIFY(readers[0]->isVisible() && readers[0]->isWindow() && readers[0]->isReadOnly());
            // "Runeview" occurs in the manual, so finding it shows the file's text was loaded.
            QVERIFY(readers[0]->toPlainText().contains(QStringLiteral("Runeview")));
            // The panes hold nothing of it.
            QVERIFY(!Memo1(w)->toPlainText().contains(QStringLiteral("Runeview")));
        } else {
            // With another reader, both calls reach the desktop as the same file URL and no reader
            // window is made.
            QCOMPARE(recorder_.urls, (QList<QUrl>{QUrl::fromLocalFile(manual), QUrl::fromLocalFile(manual)}));
            QVERIFY(readers.isEmpty());
        }
        QVERIFY(messages_.isEmpty());
        const char* names[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP"};
        // Puts back each of the four variables as it was, unsetting those that had been absent.
        for (int i = 0; i < 4; ++i) {
            if (saved[i].isNull())
                qunsetenv(names[i]);
            else
                qputenv(names[i], saved[i]);
        }
    }

    void homePageEntries()
    {
        auto w = makeWindow("[Services]\nHomePage=http://127.0.0.1:9/verbolo/index.html\n");
        // Both entries open the HomePage value from [Services], so the two recorded URLs must be
        // equal.
        Update1(w)->trigger();
        Homepage1(w)->trigger();
        QCOMPARE(recorder_.urls.size(), 2);
        QCOMPARE(recorder_.urls[0], QUrl("http://127.0.0.1:9/verbolo/index.html"));
        QCOMPARE(recorder_.urls[1], recorder_.urls[0]);
        QVERIFY(messages_.isEmpty());
    }

    // ---- About box -------------------------------------------------------------

    void aboutBox()
    {
        auto w = makeWindow("[Services]\nSupportMail=help@verbolo.test\nInfoMail=info@verbolo.test\n"
                            "Site2=babel.example:8080\n");
        bool ran = false;
        auto inspect = [&](TAbout& a) {
            QCOMPARE(a.windowTitle(), QStringLiteral("About"));
            QCOMPARE(a.Label8->text(), QStringLiteral("Version 3.20  (Build 3999)"));
            // The line shows the InfoMail value, while both mail links below carry SupportMail.
            QCOMPARE(a.Label9->text(), QStringLiteral("Email Technical Support: info@verbolo.test"));
            // Built from Site2's host without its port, followed by " services".
            QCOMPARE(a.Label10->text(), QStringLiteral("Acknowlege To: babel.example services"));
            QCOMPARE(a.Button2->text(), QStringLiteral("Support"));
            QVERIFY(!a.Image1->pixmap().isNull());

            // Support and the support line both open the mail link; the box stays.
            a.Button2->click();
            // A QLabel click needs both press and release. The local point is mapped to global so
            // both positions agree.
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), a.Label9->mapToGlobal(QPointF(3, 3)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), a.Label9->mapToGlobal(QPointF(3, 3)),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(a.Label9, &press);
            QCoreApplication::sendEvent(a.Label9, &release);
            // A result of 0 shows that neither action closed the box.
            QCOMPARE(a.result(), 0);

            // The hover swap brings back the text the line had.
            const QString before = a.Label9->text();
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
            QCoreApplication::sendEvent(a.Label9, &enter);
            QCOMPARE(a.Label9->text(), QStringLiteral("<<<Click me to send an E-mail to the author>>>"));
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(a.Label9, &leave);
            QCOMPARE(a.Label9->text(), before);

            ran = true;
        };
        TAbout::SetExecHook([&](TAbout& a) {
            inspect(a);
            // Button1 is what closes the box here, after the other controls have been tried.
            a.Button1->click();
            return a.result();
        });
        About1(w)->trigger();
        QVERIFY(ran);
        // One URL comes from the Support button and one from the support line.
        QCOMPARE(recorder_.urls.size(), 2);
        for (const QUrl& url : recorder_.urls) {
            QCOMPARE(url.scheme(), QStringLiteral("mailto"));
            // The subject carries the same version number that Label8 shows.
            QCOMPARE(url.toString(), QStringLiteral("mailto:help@verbolo.test?Subject=Verbolo v3.20 support"));
        }
        QVERIFY(messages_.isEmpty());
    }

    void manualsShipBesideTheProgram()
    {
        // Both user's guides are RTF documents that a word processor opens.
        for (const char* name : {"ManualEN.doc", "ManuelFR.doc"}) {
            // Read from VERBOLO_BIN_DIR, fixed at build time, rather than from the running
            // program's directory.
            QFile f(QStringLiteral(VERBOLO_BIN_DIR "/") + QString::fromLatin1(name));
            QVERIFY2(f.open(QIODevice::ReadOnly), name);
            const QByteArray text = f.readAll();
            QVERIFY(text.startsWith("{\\rtf1"));
            QVERIFY(text.trimmed().endsWith('}'));
            // Equal counts of { and } are a coarse check that every RTF group closes.
            QCOMPARE(text.count('{'), text.count('}'));
            QVERIFY(text.contains("[Services]"));
            // Verbolo's own document reader opens them too, headings and all.
            QTextDocument doc;
            // The loader detects the format from the bytes and must report RTF for both guides.
            QCOMPARE(ReplaceDocumentContent(&doc, text), DocumentKind::Rtf);
            const QString plain = doc.toPlainText();
            QVERIFY2(plain.contains(QStringLiteral("Observer")) && plain.contains(QStringLiteral("Runeview")),
                     name);
            QVERIFY(plain.contains(QStringLiteral("TextService1")));
            // No backslash may remain in the plain text, showing every control word was consumed
            // instead of leaking into the text.
            QVERIFY(!plain.contains(QLatin1Char('\\')));
        }
        QFile fr(QStringLiteral(VERBOLO_BIN_DIR "/ManuelFR.doc"));
        QVERIFY(fr.open(QIODevice::ReadOnly));
        QTextDocument doc;
        // Only the French content matters here, so the returned kind is not checked.
        ReplaceDocumentContent(&doc, fr.readAll());
        QVERIFY(doc.toPlainText().contains(QString::fromUtf8("Traduire une page web")));
        QVERIFY(doc.toPlainText().contains(QString::fromUtf8("fenêtre principale")));
    }
};

// Builds the application object and runs each private slot, feeding every row of its _data
// companion.
QTEST_MAIN(TestInterfaceDialogs)
#include "tst_interface_dialogs.moc"
