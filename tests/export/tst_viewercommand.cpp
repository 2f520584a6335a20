// The Viewer and Observe commands of the main window: when the result files
// are written, where, and which program is started.
#include "ui/mainwindow.h"
#include "windowcontrols/windowcontrols.h"
#include "common/appmessages.h"
#include "common/programlauncher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <memory>

using namespace verbolo;
using namespace verbolo::controls;

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    // Returns a marker rather than empty bytes when the file cannot be opened, so a missing file
    // cannot pass as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}
} // namespace

class TestViewerCommand : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
    QStringList messages_;
    QStringList started_;
    std::unique_ptr<TfrmMain> window_;

    TfrmMain& window() { return *window_; }

    // The pane is marked as modified, because the Viewer command writes nothing while the modified
    // flag is clear.
    void setTarget(const QString& text, const QString& code)
    {
        Memo2(&window())->setPlainText(text);
        Memo2(&window())->document()->setModified(true);
        window().setLanguageCodes(window().sourceLanguage(), code);
    }

private slots:
    void initTestCase()
    {
        // Records each message and answers OK at once, so no dialog stops the test.
        SetMessageHook([this](const MessageRequest& r) {
            messages_ << r.text;
            return QMessageBox::Ok;
        });
        // Records the path of each program that would be started and reports success, so no real
        // program runs.
        SetProgramStartHook([this](const QString& path) {
            started_ << path;
            return true;
        });
    }

    void init()
    {
        messages_.clear();
        started_.clear();
        MainWindowEnvironment env;
        env.settingsPath = home_.filePath("Verbolo.ini");
        env.installLanguage = QStringLiteral("0409");
        window_ = std::make_unique<TfrmMain>(env);
        // Cleared again because building the window may post messages that no test expects.
        messages_.clear();
        window().setExportDirectory(home_.filePath("out"));
        QDir().mkpath(window().ResultDirectory());
        // Leftover files from an earlier test are removed, since the output folder lives in the
        // shared home.
        QFile::remove(window().ResultDirectory() + "/Result.txt");
        QFile::remove(window().ResultDirectory() + "/Result.htm");
    }

    void cleanup() { window_.reset(); }

    void targetCharsetFollowsTargetLanguage()
    {
        window().setLanguageCodes(window().sourceLanguage(), QStringLiteral("zh"));
        QCOMPARE(window().TargetCharset(), QStringLiteral("gb2312"));
        window().setLanguageCodes(window().sourceLanguage(), QStringLiteral("ru"));
        QCOMPARE(window().TargetCharset(), QStringLiteral("iso-8859-5"));
        window().setLanguageCodes(window().sourceLanguage(), QStringLiteral("Klingon"));
        QCOMPARE(window().TargetCharset(), QString());
    }

    void exportsAndStartsViewer()
    {
        setTarget(QString::fromUtf8("日本語\n<二>"), QStringLiteral("ja"));
        // Clicking the button must go through the same path as calling HelpBtnClick, with no
        // message shown.
        HelpBtn(&window())->click();
        QCOMPARE(messages_, QStringList());
        const QString dir = window().ResultDirectory();
        QCOMPARE(readAll(dir + "/Result.txt"), QString::fromUtf8("日本語\r\n<二>").toUtf8());
        QCOMPARE(readAll(dir + "/Result.htm"),
                 QByteArray("<META content=\"text/html; charset=EUC-JP\" http-equiv=Content-type>\r\n"
                            "\xc6\xfc\xcb\xdc\xb8\xec<br>\r\n&lt;\xc6\xf3&gt;"));
        QCOMPARE(started_, QStringList{QCoreApplication::applicationDirPath() + "/Runeview"});
        // The pane keeps its text and its flag: a second click exports again.
        QCOMPARE(Memo2(&window())->toPlainText(), QString::fromUtf8("日本語\n<二>"));
        QVERIFY(Memo2(&window())->document()->isModified());
        // Only the language changes; the second click rewrites the page with the new charset in
        // its header.
        window().setLanguageCodes(window().sourceLanguage(), QStringLiteral("ko"));
        window().HelpBtnClick();
        QCOMPARE(started_.size(), 2);
        QVERIFY(readAll(dir + "/Result.htm").startsWith("<META content=\"text/html; charset=EUC-KR\""));
    }

    // "Result.txt" holds what Save would write: no-break spaces and line
    // breaks inside a paragraph included.
    void resultTextAsSaveWritesIt()
    {
        // The no-break space keeps its own bytes, while the line separator U+2028 comes out as CR
        // LF in both files, just like the line feed.
        setTarget(QString::fromUtf8("a\u00a0b\u2028c\nd"), QStringLiteral("fr"));
        window().HelpBtnClick();
        const QString dir = window().ResultDirectory();
        QCOMPARE(readAll(dir + "/Result.txt"), QByteArray("a\xc2\xa0" "b\r\nc\r\nd"));
        QVERIFY(readAll(dir + "/Result.htm").endsWith("Content-type>\r\na\xa0" "b<br>\r\nc<br>\r\nd"));
    }

    void silentWithoutChangesOrInWebView()
    {
        window().setLanguageCodes(window().sourceLanguage(), QStringLiteral("ja"));
        // No message, no start and no files are expected from this click, since the pane has not
        // been changed yet.
        window().HelpBtnClick();  // right after start: the flag is clear
        setTarget(QStringLiteral("text"), QStringLiteral("ja"));
        window().SpeedButton5Click();
        // Only messages raised by the following click are checked.
        messages_.clear();  // a browser that cannot start here says so
        window().HelpBtnClick();
        QCOMPARE(messages_, QStringList());
        QCOMPARE(started_, QStringList());
        // Neither click wrote anything into the output folder.
        QVERIFY(QDir(window().ResultDirectory()).isEmpty());
    }

    // A result file that cannot be written stops the command with a message
    // naming it; no viewer is started.
    void fileErrorStartsNoViewer_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::newRow("Result.txt") << "Result.txt";
        QTest::newRow("Result.htm") << "Result.htm";
    }
    void fileErrorStartsNoViewer()
    {
        QFETCH(QString, blocked);
        const QString dir = window().ResultDirectory();
        // A folder with the file's name makes the file impossible to create.
        QVERIFY(QDir(dir).mkdir(blocked));
        setTarget(QStringLiteral("text"), QStringLiteral("en"));
        window().HelpBtnClick();
        QCOMPARE(messages_.size(), 1);
        QVERIFY2(messages_[0].startsWith(QStringLiteral("Cannot create file \"%1/%2\". ").arg(dir, blocked)),
                 qPrintable(messages_[0]));
        QCOMPARE(started_, QStringList());
        QCOMPARE(Memo2(&window())->toPlainText(), QStringLiteral("text"));
        // The folder is removed so that later rows and tests see an empty output folder.
        QDir(dir).rmdir(blocked);
    }

    // Whatever the current directory, the files go beside the program.
    void writesBesideTheProgram()
    {
        const QString programDir = QCoreApplication::applicationDirPath();
        // An empty export directory makes the files go to the program's own directory.
        window().setExportDirectory(QString());
        QTemporaryDir elsewhere;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        setTarget(QStringLiteral("beside"), QStringLiteral("pt"));
        window().HelpBtnClick();
        // The previous working directory is restored before any check, so a failing check does not
        // leave it changed for later tests.
        QDir::setCurrent(before);
        QVERIFY(QDir(elsewhere.path()).isEmpty());
        QCOMPARE(readAll(programDir + "/Result.txt"), QByteArray("beside"));
        QVERIFY(readAll(programDir + "/Result.htm").endsWith("Content-type>\r\nbeside"));
        // These files land outside the temporary home, so the test removes them itself.
        QFile::remove(programDir + "/Result.txt");
        QFile::remove(programDir + "/Result.htm");
        QCOMPARE(started_, QStringList{programDir + "/Runeview"});
    }

    void observeStartsObserver()
    {
        window().ObBtnClick();
        window().ObBtnClick();
        QCOMPARE(started_, QStringList(2, QCoreApplication::applicationDirPath() + "/Observer"));
        QCOMPARE(messages_, QStringList());
    }

    // Without the hook: a program file that is not there starts nothing; the
    // status line names it, and no box interrupts the user.
    void missingProgramIsNamed()
    {
        // Without the hook, starting a program goes through the real launcher.
        SetProgramStartHook(nullptr);
        const QString observer = QCoreApplication::applicationDirPath() + "/Observer";
        // The test relies on no program named Observer being next to the test binary.
        QVERIFY(!QFile::exists(observer));
        window().ObBtnClick();
        QCOMPARE(window().StatusText(), QStringLiteral("Cannot start Observer: %1 is missing.").arg(observer));
        QVERIFY(!StartProgramBesideMe(QStringLiteral("Observer")));
        QVERIFY(!StartDetachedProgram(home_.path()));  // a folder is no program
        QCOMPARE(messages_, QStringList());
        // The recording hook is put back, because the remaining tests expect no real program to
        // start.
        SetProgramStartHook([this](const QString& path) {
            started_ << path;
            return true;
        });
    }

    // A real start: no arguments, the current directory inherited, no wait.
    void startsDetached()
    {
        QTemporaryDir dir;
        const QString script = dir.filePath("prog");
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script writes its argument count and working directory to "prog.out" and prints
        // noise, which must not disturb the caller.
        f.write("#!/bin/sh\necho \"$#:$(pwd)\" > \"$0.out\"\necho noise\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir.path());
        QVERIFY(StartDetachedProgram(script, true));
        QDir::setCurrent(before);
        // The program runs detached, so its output file is polled until it appears.
        QTRY_VERIFY(QFile::exists(script + ".out"));
        // The script's pwd output is compared with the canonical path, so a temporary path that
        // goes through a symbolic link still matches.
        QTRY_COMPARE(readAll(script + ".out").trimmed(), "0:" + QDir(dir.path()).canonicalPath().toUtf8());
    }
};

// QTEST_MAIN builds a full application object, unlike the other tests, because the main window is
// made of widgets.
QTEST_MAIN(TestViewerCommand)
#include "tst_viewercommand.moc"
