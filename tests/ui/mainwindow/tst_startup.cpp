// The main window's start-up and close: the settings file read and written,
// the install language, the language lists, their swap and the target rule.
#include "core/inifile.h"
#include "ui/mainwindow.h"
#include "ui/webview/webview.h"
#include "windowcontrols/windowcontrols.h"
#include "common/appmessages.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using namespace verbolo;
using namespace verbolo::controls;

// Each test gets a fresh temporary folder and settings path from init, and a message hook that
// records the text of every message the window raises instead of showing it. cleanup removes the
// hook again.
class TstStartup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstStartWithoutFile();
    void preparedFile();
    void chineseSystemAlwaysChinese();
    void unknownSourceNamePassesThrough();
    void targetRuleAndSwap();
    void closeFailureKeepsOldFile();
    void frameControls();

private:
    // Builds the window over this test's settings path with the given install language code. The
    // tests check the window's state right after construction, before any user step.
    std::unique_ptr<TfrmMain> start(const QString& installLanguage);
    QByteArray readFile() const;
    void writeFile(const QByteArray& bytes) const;

    // Held by pointer so that each init can replace it with a new, empty folder. The previous
    // folder is removed with its contents when the old object goes.
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
    // The text of each message request made through the hook, in the order the requests came.
    QStringList messages_;
};

void TstStartup::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    path_ = dir_->filePath(QStringLiteral("Verbolo.ini"));
    messages_.clear();
    // The hook answers Ok to every request, so no dialog waits for a user. A close that reports a
    // failure still goes on.
    SetMessageHook([this](const MessageRequest& r) {
        messages_ << r.text;
        return QMessageBox::Ok;
    });
}

void TstStartup::cleanup() { SetMessageHook({}); }

std::unique_ptr<TfrmMain> TstStartup::start(const QString& installLanguage)
{
    MainWindowEnvironment env;
    env.settingsPath = path_;
    env.installLanguage = installLanguage;
    return std::make_unique<TfrmMain>(env);
}

QByteArray TstStartup::readFile() const
{
    QFile f(path_);
    // A missing or unreadable file reads as an empty array rather than failing the test here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TstStartup::writeFile(const QByteArray& bytes) const
{
    QFile f(path_);
    // On failure, QVERIFY records the failure and returns from this helper only. The calling test
    // then goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void TstStartup::firstStartWithoutFile()
{
    // With no settings file, install code "040C" gives a French interface and a French source, an
    // English target, site 5, text server 1 and the XMethod menu checked.
    auto w = start(QStringLiteral("040C"));
    QCOMPARE(w->interfaceLanguage(), QStringLiteral("French"));
    QCOMPARE(w->sourceLanguage(), QStringLiteral("fr"));
    QCOMPARE(w->targetLanguage(), QStringLiteral("en"));
    QCOMPARE(CB1(w)->currentIndex(), 1);
    QCOMPARE(CB2(w)->currentIndex(), 0);
    QCOMPARE(CB1(w)->currentText(), QStringLiteral("French"));
    QCOMPARE(Memo1(w)->font().family(), QStringLiteral("Arial"));
    QCOMPARE(Memo2(w)->font().pointSize(), 10);
    QCOMPARE(TextServerNumber(w->textServer()), 1);
    QVERIFY(XMethodMenu(w)->isChecked());
    QCOMPARE(SiteNumber(w->webView().pageSite()), 5);
    QCOMPARE(w->webView().translating(), true);
    QCOMPARE(w->StatusText(), QStringLiteral("Ready."));
    QCOMPARE(w->windowTitle(), QStringLiteral("Verbolo 3.20"));
    // Every interface language names the application "Verbolo 3.20".
    QCOMPARE(ApplicationTitle(), QStringLiteral("Verbolo 3.20"));
    // Starting reads the settings but writes nothing; the file first appears when the window
    // closes.
    QVERIFY(!QFile::exists(path_));

    // Closing writes every setting without raising a message. The loop then checks each key for
    // presence and for its default. The key "Proxy Speficied" is spelled as the window writes it.
    w->close();
    QVERIFY(messages_.isEmpty());
    IniFile ini;
    ini.loadFromBytes(readFile());
    const QList<QPair<QString, QString>> expected = {
        {"Settings/SrcLang", "French"}, {"Settings/DstLang", "English"}, {"Settings/SrcFont", "Arial"},
        {"Settings/DstFont", "Arial"}, {"Settings/SrcFntS", "10"}, {"Settings/DstFntS", "10"},
        {"Interface/Language", "French"}, {"Options/MultiThreading", "0"}, {"Options/Drag and Drop", "1"},
        {"Options/Load Settings", "1"}, {"Options/MT Quote", "3000"}, {"Options/TimeOut", "50000"},
        {"Options/Auto Update", "1"}, {"Options/Proxy Speficied", "0"}, {"Options/Proxy Addr", ""},
        {"Options/Proxy Port", "8080"}};
    for (const auto& [where, value] : expected) {
        // The text before the first slash is the section and the rest is the key. For example,
        // "Options/Drag and Drop" gives section "Options" and key "Drag and Drop". The fallback
        // "?" turns a missing value into a mismatch.
        const QString section = where.section('/', 0, 0), key = where.section('/', 1);
        QVERIFY2(ini.hasKey(section, key), qPrintable(where));
        QCOMPARE(ini.readString(section, key, "?"), value);
    }
}

void TstStartup::preparedFile()
{
    // The prepared file has an unknown key, MyOwnKey, non-decimal option texts ("0x1F90", "abc")
    // and Load Settings=0.
    writeFile("[Services]\nTextService1=http://127.0.0.1:1/x.wsdl\nSite5=127.0.0.1:9\n\n"
              "[Settings]\nSrcLang=German\nDstLang=Italian\nSrcFont=Courier New\nSrcFntS=14\nMyOwnKey=kept\n\n"
              "[Interface]\nLanguage=Korean\n\n"
              "[Options]\nLoad Settings=0\nProxy Port=0x1F90\nProxy Speficied=1\nMT Quote=abc\n");
    auto w = start(QStringLiteral("0409"));
    // Load Settings 0: nothing of [Settings] is read.
    QCOMPARE(CB1(w)->currentIndex(), -1);
    QCOMPARE(CB2(w)->currentIndex(), -1);
    QCOMPARE(w->sourceLanguage(), QString());
    QCOMPARE(w->targetLanguage(), QString());
    QCOMPARE(Memo1(w)->font().family(), QStringLiteral("Arial"));
    QCOMPARE(Memo1(w)->font().pointSize(), 10);
    // Whatever the stored Proxy Port and MT Quote texts, the options hold 8080 and 3000. The proxy
    // text joins the empty address and the port as ":8080".
    QCOMPARE(w->options().proxyPort, 8080);
    QCOMPARE(w->options().mtQuote, 3000);
    QCOMPARE(w->options().proxyText(), QStringLiteral(":8080"));
    // [Interface] and [Services] are still read when Load Settings is 0; only [Settings] is
    // skipped.
    QCOMPARE(w->interfaceLanguage(), QStringLiteral("Korean"));
    QCOMPARE(w->services().textServiceUrl(1), QStringLiteral("http://127.0.0.1:1/x.wsdl"));
    QCOMPARE(w->services().siteHost(5), QStringLiteral("127.0.0.1:9"));
    QCOMPARE(ranslateSinglethreaded1(w)->text(), QStringLiteral("Translate")); // design texts
    QCOMPARE(ApplicationTitle(), QStringLiteral("Verbolo  3.20"));
    w->close();

    // The file is rewritten with [Services] first and unchanged. The unknown key is kept, the
    // skipped languages are written back empty, and Load Settings stays 0.
    const QByteArray out = readFile();
    QVERIFY(out.startsWith("[Services]\nTextService1=http://127.0.0.1:1/x.wsdl\nSite5=127.0.0.1:9\n"));
    QVERIFY(out.contains("MyOwnKey=kept\n"));
    QVERIFY(out.contains("Language=Korean\n"));
    QVERIFY(out.contains("SrcLang=\n"));
    QVERIFY(out.contains("DstLang=\n"));
    QVERIFY(out.contains("Proxy Port=8080\n"));
    QVERIFY(out.contains("Load Settings=0\n"));
}

void TstStartup::chineseSystemAlwaysChinese()
{
    writeFile("[Interface]\nLanguage=English\n");
    // Install code "0804" replaces the stored English with "Chinois". Code "0404" keeps the stored
    // language. With no file at all, "0C0A" gives Spanish.
    auto w = start(QStringLiteral("0804"));
    QCOMPARE(w->interfaceLanguage(), QStringLiteral("Chinois"));
    // reset destroys each window before the next one reads the same file.
    w.reset();
    auto t = start(QStringLiteral("0404")); // Taiwan: the stored language
    QCOMPARE(t->interfaceLanguage(), QStringLiteral("English"));
    t.reset();
    QFile::remove(path_);
    auto s = start(QStringLiteral("0C0A"));
    QCOMPARE(s->interfaceLanguage(), QStringLiteral("Spanish"));
}

void TstStartup::unknownSourceNamePassesThrough()
{
    // "Klingon" is in neither list. The DstFntS text "$E" comes out as point size 14 below.
    writeFile("[Settings]\nSrcLang=Klingon\nDstLang=Japanese\nDstFont=Courier New\nDstFntS=$E\n");
    auto w = start(QStringLiteral("0409"));
    QCOMPARE(CB1(w)->currentText(), QStringLiteral("Klingon"));
    QCOMPARE(CB1(w)->currentIndex(), -1);
    // A name missing from the list stays as the box's edit text with no index and passes through
    // unchanged as the source code.
    QCOMPARE(w->sourceLanguage(), QStringLiteral("Klingon"));
    QCOMPARE(w->targetLanguage(), QStringLiteral("ja"));
    QCOMPARE(CB2(w)->currentIndex(), 9);
    QCOMPARE(Memo2(w)->font().family(), QStringLiteral("Courier New"));
    QCOMPARE(Memo2(w)->font().pointSize(), 14);
    QCOMPARE(SiteNumber(w->webView().pageSite()), 5); // restoring a target runs no site rule
    w->close();
    // Close writes the unknown source name back exactly as it was read.
    QVERIFY(readFile().contains("SrcLang=Klingon\n"));
    QVERIFY(readFile().contains("DstFont=Courier New\n"));
}

void TstStartup::targetRuleAndSwap()
{
    auto w = start(QStringLiteral("0409"));
    // setCurrentIndex alone does not emit activated, which Qt emits only for user choices. pick
    // emits it by hand so that the window reacts as it would to a click.
    auto pick = [&](QComboBox* box, const QString& name) {
        box->setCurrentIndex(box->findText(name));
        emit box->activated(box->currentIndex());
    };
    // Choosing a target runs the site rule, and the server box follows the site. Russian gives
    // site 7; Japanese and Chinese give site 2.
    pick(CB2(w), QStringLiteral("Russian"));
    QCOMPARE(w->targetLanguage(), QStringLiteral("ru"));
    QCOMPARE(SiteNumber(w->webView().pageSite()), 7);
    QCOMPARE(CBServer(w)->currentText(), QStringLiteral("Server  7"));
    pick(CB2(w), QStringLiteral("Japanese"));
    QCOMPARE(SiteNumber(w->webView().pageSite()), 2);
    QCOMPARE(CBServer(w)->currentText(), QStringLiteral("Server  2"));
    pick(CB2(w), QStringLiteral("Chinese"));
    QCOMPARE(SiteNumber(w->webView().pageSite()), 2);

    pick(CB1(w), QStringLiteral("French"));
    pick(CB2(w), QStringLiteral("Russian"));
    // SetBtn swaps the two codes and the two list texts, and the site stays where the target rule
    // last put it.
    SetBtn(w)->click();
    QCOMPARE(w->sourceLanguage(), QStringLiteral("ru"));
    QCOMPARE(w->targetLanguage(), QStringLiteral("fr"));
    QCOMPARE(CB1(w)->currentText(), QStringLiteral("Russian"));
    QCOMPARE(CB2(w)->currentText(), QStringLiteral("French"));
    QCOMPARE(SiteNumber(w->webView().pageSite()), 7); // the swap leaves the site alone

    // A source list with no valid name: the target list ends with none.
    CB1(w)->setCurrentIndex(-1);
    // The edit text and the window's codes are set separately, so the swap meets a source name
    // with no list index. Afterwards the target list has no selection, the target code is
    // "Klingon", and the source list shows the old target.
    CB1(w)->setEditText(QStringLiteral("Klingon"));
    w->setLanguageCodes(QStringLiteral("Klingon"), w->targetLanguage());
    SetBtn(w)->click();
    QCOMPARE(CB2(w)->currentIndex(), -1);
    QCOMPARE(w->targetLanguage(), QStringLiteral("Klingon"));
    QCOMPARE(CB1(w)->currentText(), QStringLiteral("French"));
}

void TstStartup::closeFailureKeepsOldFile()
{
    // The padding makes the old file longer than the 8-byte limit below, so a save that replaced
    // it would have to break that limit. The file must survive byte for byte.
    const QByteArray old = "[Interface]\nLanguage=German\n" + QByteArray(100, ';') + "\n";
    writeFile(old);
    auto w = start(QStringLiteral("0409"));
    // With SIGXFSZ ignored, a write past the file-size limit fails with an error instead of ending
    // the test process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit full = saved;
    full.rlim_cur = 8; // as good as a full disk
    // Only the soft limit is lowered, so it can be raised back to the saved value without
    // privileges.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &full), 0);
    w->close();
    // The limit is restored right after close and before any check. A failing check returns from
    // the test and would otherwise leave every later write limited.
    setrlimit(RLIMIT_FSIZE, &saved);
    // The window still closes. Exactly one message names the settings path, and the old file is
    // left untouched.
    QVERIFY(!w->isVisible());
    QCOMPARE(messages_.size(), 1);
    QVERIFY2(messages_.first().startsWith(QStringLiteral("Unable to write to ") + path_), qPrintable(messages_.first()));
    QCOMPARE(readFile(), old);
}

void TstStartup::frameControls()
{
    auto w = start(QStringLiteral("0409"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    for (const char* name : {"Panel1", "OpenBtn", "SaveBtn", "TransBtn", "ClearBtn", "BitBtn6", "FontBtn", "BoldBtn",
                             "ItalicBtn", "UnderlineBtn", "LeftBtn", "CentreBtn", "RightBtn", "SpeedButton1",
                             "SpeedButton2", "SetBtn", "HelpBtn", "SpeedButton5", "CB1", "CB2", "Memo1", "Memo2",
                             "StatusBar1", "CBServer", "URLs", "LblAddress", "LblMode", "ChangeBtn", "ReTranBtn"})
        QVERIFY2(w->findChild<QWidget*>(QString::fromLatin1(name)), name);
    for (const char* name : {"N1", "Edit1", "ranslate1", "Server1", "Screen1", "Voice1", "Preference1", "Help1",
                             "Print1", "Undo1", "Redo1", "Copy1", "Cut1", "Paste1", "SelectAll1", "Find1",
                             "Replace1", "ranslateSinglethreaded1", "XMethodMenu", "Xmethod2001", "VelociGenMenu"})
        QVERIFY2(w->findChild<QAction*>(QString::fromLatin1(name)), name);
    QCOMPARE(Print1(w)->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    QCOMPARE(ranslateSinglethreaded1(w)->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
    QCOMPARE(Replace1(w)->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
    QVERIFY(!Voice1(w)->menuAction()->isVisible());
    QVERIFY(!Korean1(w)->isVisible());
    // Toolbar places and sizes.
    QCOMPARE(TransBtn(w)->geometry(), QRect(95, 2, 48, 48));
    QCOMPARE(FontBtn(w)->x(), 237);
    QCOMPARE(SpeedButton5(w)->x(), 542);
    QCOMPARE(BoldBtn(w)->size(), QSize(24, 24));
    QCOMPARE(Panel1(w)->height(), 52);
    // The panes share the height: (H - 72) / 2 each, the target under the source.
    const int h = (w->frameGeometry().height() - 72) / 2;
    QCOMPARE(Memo1(w)->height(), h);
    QCOMPARE(Memo2(w)->height(), h);
    QCOMPARE(Memo2(w)->y(), Memo1(w)->y() + h);
    // After the resize, the height rule still holds. For example, a frame height of 772 gives (772
    // - 72) / 2 = 350 for each pane.
    w->resize(800, 701);
    QCOMPARE(Memo1(w)->height(), (w->frameGeometry().height() - 72) / 2);
    // The source pane starts out holding three empty lines.
    QCOMPARE(Memo1(w)->toPlainText(), QStringLiteral("\n\n\n"));
    QVERIFY(!Memo1(w)->accessibleName().isEmpty());
}

// QTEST_MAIN creates the application and runs each private slot in turn, with init before and
// cleanup after each one.
QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
