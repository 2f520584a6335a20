// Runeview's window: its frame and buttons, the result page it loads, and
// the page menu of its browser (encodings, font, print, copy, reload).
#include "common/appmessages.h"
#include "viewer/viewerwindow.h"
#include "web/browser.h"
#include "export/resultexport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace verbolo;
using namespace verbolo::viewer;

namespace {
// The text initTestCase exports into Result.htm in EUC-JP; shownText compares the page's innerText
// with it, so its '<' and '&' must come back as text, not as markup.
const QString kJapanese = QString::fromUtf8("翻訳の結果です。\n<第二段落> & 한국어");
// What the page shows of it: each paragraph on a line of its own.
const QString kJapaneseShown = QString::fromUtf8("翻訳の結果です。\n<第二段落> & 한국어");

// Runs SCRIPT in the page and turns the event loop for up to 10 s until its callback has fired; on
// timeout it only warns and returns an invalid QVariant, so the caller's comparison fails instead
// of hanging.
QVariant evaluate(QWebEngineView* view, const QString& script)
{
    QVariant result;
    bool done = false;
    // runJavaScript answers asynchronously, on the event loop that qWaitFor keeps turning, so the
    // result is handed back through these captured locals.
    view->page()->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qWarning("the page gave no answer to %s", qPrintable(script));
    return result;
}

// A file that cannot be opened reads as an empty array, so comparing it with real contents fails.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failing QVERIFY here returns only from this helper; the calling test goes on with the failure
// already recorded.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Truncate makes a shorter export replace a longer one whole, leaving none of the older bytes
    // behind.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
} // namespace

// Qt Test runs the private slots in the order they are declared, calling init before each one and
// before each data row; the hooks set in initTestCase, Result.htm in dir_, and the shared window
// persist across all of them.
class TestViewerWindow : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Every message the window asks for through the message hook; init empties it, so each test
    // counts only its own.
    QList<MessageRequest> messages_;
    // Read by the print hook when printing happens, so it must be set before a print is triggered.
    QString pdf_;

    // Null when WB1 is not a web view, as when the browser module could not be loaded and WB1 is a
    // QLabel.
    QWebEngineView* view(TForm1& w) { return qobject_cast<QWebEngineView*>(w.WB1); }

    // Makes a window over the result directory and waits for its page.
    std::unique_ptr<TForm1> openWindow(const QString& directory)
    {
        auto w = std::make_unique<TForm1>(directory);
        // The spy is made before show so that a load which finishes while the window is being
        // shown is still caught.
        QSignalSpy loaded(view(*w), &QWebEngineView::loadFinished);
        w->show();
        // QVERIFY expands to a plain return, which a function returning a pointer cannot use; the
        // lambda takes that return, and on timeout the window is handed back all the same.
        [&] { QVERIFY(loaded.wait(15000)); }();
        return w;
    }

    // One window over the result, shared by the tests that only look.
    TForm1& shared()
    {
        // Made on first use, so only the first looking test waits for the load; the window then
        // lives until the test object is destroyed.
        if (!shared_)
            shared_ = openWindow(dir_.path());
        return *shared_;
    }
    std::unique_ptr<TForm1> shared_;

    // Looked up by object name among WB1's descendants; null when there is no such menu.
    QMenu* pageMenu(TForm1& w) { return w.WB1->findChild<QMenu*>("PageMenu"); }

    // innerText is the text as rendered, so markup characters in the export must appear in it as
    // characters.
    QString shownText(TForm1& w) { return evaluate(view(w), "document.body.innerText").toString(); }
    QString shownCharset(TForm1& w) { return evaluate(view(w), "document.characterSet").toString(); }

    // Runs a menu action and waits for the page it loads.
    void runAndWait(TForm1& w, QAction* action)
    {
        QSignalSpy finished(view(w), &QWebEngineView::loadFinished);
        action->trigger();
        // If the load finished while trigger ran, wait() would wait for a second one and time out;
        // count() > 0 accepts the load already caught.
        QVERIFY(finished.wait(15000) || finished.count() > 0);
    }

private slots:
    void initTestCase()
    {
        SetBrowserModulePath(QStringLiteral(VERBOLO_BIN_DIR "/libverbolo_webengine.so"));
        // The lambda reads pdf_ when it is called, not when it is installed, and returns true with
        // the printer set to write PDF there.
        SetPrintDialogHook([this](QWidget*, QPrinter* printer) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf_);
            return true;
        });
        // Each request is recorded and answered with Ok.
        SetMessageHook([this](const MessageRequest& r) {
            messages_ << r;
            return QMessageBox::Ok;
        });
        // The header names EUC-JP; showsTheResult expects the page to be decoded in that set.
        writeFile(dir_.filePath("Result.htm"), ResultHtmlBytes(kJapanese, QStringLiteral("EUC-JP")));
    }

    void init() { messages_.clear(); }

    // Without the browser module the window still opens, says why it is
    // empty, and its buttons work. (First: the module stays loaded once it is.)
    void withoutBrowser()
    {
        // A module path that cannot exist, so the window has to open without a browser.
        SetBrowserModulePath(dir_.filePath("no-such-module.so"));
        {
            TForm1 w(dir_.path());
            w.show();
            QVERIFY(!w.browser);
            auto* label = qobject_cast<QLabel*>(w.WB1);
            QVERIFY(label);
            // The label names the module it could not load.
            QVERIFY2(label->text().contains("no-such-module.so"), qPrintable(label->text()));
            w.BitBtn3->click();
            QCOMPARE(messages_.size(), 1);
            w.BitBtn5->click();
            QVERIFY(!w.isVisible());
        }
        // Restored so that the tests after this one get a real browser.
        SetBrowserModulePath(QStringLiteral(VERBOLO_BIN_DIR "/libverbolo_webengine.so"));
    }

    void frame()
    {
        TForm1 w(dir_.path());
        w.show();
        QVERIFY(view(w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Runeview for Verbolo V2.00"));
        // At 367 px high the panel takes the bottom 43, leaving 324 for the browser.
        QCOMPARE(w.size(), QSize(533, 367));
        QCOMPARE(w.WB1->objectName(), QStringLiteral("WB1"));
        QVERIFY(!w.WB1->accessibleName().isEmpty());
        QCOMPARE(w.WB1->geometry(), QRect(0, 0, 533, 367 - 43));
        QCOMPARE(w.Panel1->geometry(), QRect(0, 367 - 43, 533, 43));
        // Buttons sit 104 px apart, 75 wide and 25 high, at y 11 in the 43-px panel.
        const struct { QPushButton* button; const char* name; const char* caption; int left; } buttons[] = {
            {w.BitBtn1, "BitBtn1", "Change", 72}, {w.BitBtn3, "BitBtn3", "Print", 176},
            {w.BitBtn4, "BitBtn4", "Help", 280}, {w.BitBtn5, "BitBtn5", "Close", 384}};
        for (const auto& b : buttons) {
            QCOMPARE(b.button->objectName(), QString::fromLatin1(b.name));
            QCOMPARE(b.button->text(), QString::fromLatin1(b.caption));
            QCOMPARE(b.button->geometry(), QRect(b.left, 11, 75, 25));
            QVERIFY(!b.button->icon().isNull());
        }
        // The browser follows the window's size.
        w.resize(700, 500);
        // QTRY because the layout may apply the new size only after events are processed; the
        // panel keeps its 43 px, so the browser gets 500 - 43 = 457.
        QTRY_COMPARE(w.WB1->geometry(), QRect(0, 0, 700, 500 - 43));
        QCOMPARE(w.Panel1->geometry(), QRect(0, 500 - 43, 700, 43));
    }

    void helpText()
    {
        const QString help = TForm1::HelpText();
        QCOMPARE(help.size(), 516);
        // Lines are split on a lone CR: 9 pieces means 8 separators, and no LF may appear.
        const QStringList lines = help.split(u'\r');
        QCOMPARE(lines.size(), 9);
        QVERIFY(!help.contains(u'\n'));
        QCOMPARE(lines[0], QStringLiteral("Change: Change the current Coding scheme and Displaying font"));
        QCOMPARE(lines[1], QStringLiteral("Print:      Print out the current translation result"));
        // Continuation lines are indented 15 spaces.
        QCOMPARE(lines[4], QString(15, u' ') + "on the viewer windows, and you will see more!");
        QCOMPARE(lines[8], QString(15, u' ') + "then Paste.");
        for (const QString& line : lines)
            QVERIFY2(!line.endsWith(u' '), qPrintable(line));
    }

    void buttonsShowTheirMessages_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("Change") << "BitBtn1" << "Right-click your mouse button, change the Encode Schema.";
        QTest::newRow("Print") << "BitBtn3" << "Right-click your mouse button, select Print";
        // A copy is taken because replace changes its string in place; the message box text is
        // expected with LF where the help text has CR.
        QTest::newRow("Help") << "BitBtn4" << QString(TForm1::HelpText()).replace(u'\r', u'\n');
    }
    void buttonsShowTheirMessages()
    {
        QFETCH(QString, button);
        QFETCH(QString, message);
        // init clears messages_ before each row, so each row sees exactly the one message from its
        // own click.
        TForm1* w = &shared();
        const QUrl before = view(*w)->url();
        w->findChild<QPushButton*>(button)->click();
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_[0].kind, MessageRequest::Information);
        QCOMPARE(messages_[0].title, QStringLiteral("Runeview"));
        QCOMPARE(messages_[0].text, message);
        QVERIFY(w->isVisible());
        // Clicking a button posts a message only; the page does not navigate.
        QCOMPARE(view(*w)->url(), before);
    }

    void closeButtonCloses()
    {
        TForm1 w(dir_.path());
        w.show();
        w.BitBtn5->click();
        QVERIFY(!w.isVisible());
        QVERIFY(messages_.isEmpty());
    }

    // The page from the result file, decoded in the set its header names.
    void showsTheResult()
    {
        TForm1* w = &shared();
        QCOMPARE(view(*w)->url(), QUrl::fromLocalFile(dir_.filePath("Result.htm")));
        QCOMPARE(shownCharset(*w), QStringLiteral("EUC-JP"));
        QCOMPARE(shownText(*w), kJapaneseShown);
        QVERIFY(messages_.isEmpty());
    }

    void readsBesideTheProgramFromAnyDirectory()
    {
        QTemporaryDir elsewhere;
        const QString before = QDir::currentPath();
        QDir::setCurrent(elsewhere.path());
        TForm1 w;
        // Restored right after construction, so only the constructor sees the other current
        // directory; ResultPath must still resolve next to the program.
        QDir::setCurrent(before);
        QCOMPARE(w.ResultPath(), QCoreApplication::applicationDirPath() + "/Result.htm");
        // QTRY because the load starts asynchronously.
        QTRY_COMPARE(view(w)->url(), QUrl::fromLocalFile(w.ResultPath()));
    }

    void missingFileIsNotReported()
    {
        QTemporaryDir empty;
        auto w = openWindow(empty.path());
        // With no Result.htm the view still points at where it would be, and no message is raised.
        QCOMPARE(view(*w)->url(), QUrl::fromLocalFile(empty.filePath("Result.htm")));
        QVERIFY(!shownText(*w).contains(kJapaneseShown));
        QVERIFY(messages_.isEmpty());
        w->BitBtn1->click();
        QCOMPARE(messages_.size(), 1);
    }

    // Another encoding changes what the page shows, never the file.
    void encodingMenu()
    {
        TForm1* w = &shared();
        QMenu* menu = pageMenu(*w);
        QVERIFY(menu);
        QMenu* encodings = menu->findChild<QMenu*>("EncodingMenu");
        QVERIFY(encodings);
        QStringList offered;
        // Each encoding action carries its charset name in data(); separators carry none and are
        // skipped.
        for (QAction* a : encodings->actions())
            if (!a->isSeparator())
                offered << a->data().toString();
        for (const char* c : {"EUC-JP", "EUC-KR", "gb2312", "iso-8859-5", "iso-8859-1", "UTF-8"})
            QVERIFY2(offered.contains(c), c);
        const QByteArray fileBefore = readAll(dir_.filePath("Result.htm"));

        auto item = [&](const QString& charset) {
            // Items are also found by object name, "Encoding:" followed by the charset name.
            return encodings->findChild<QAction*>("Encoding:" + charset);
        };
        runAndWait(*w, item("UTF-8"));
        QCOMPARE(shownCharset(*w), QStringLiteral("UTF-8"));
        // EUC-JP bytes decoded as UTF-8 no longer give the original characters.
        QVERIFY(!shownText(*w).contains(QString::fromUtf8("翻訳")));
        // Emitted by hand so the menu refreshes its check marks as it would before opening.
        emit menu->aboutToShow();
        QVERIFY(item("UTF-8")->isChecked());
        // The copy stands for the file it was made of.
        QCOMPARE(w->browser->LocationURL(), QUrl::fromLocalFile(dir_.filePath("Result.htm")).toString());

        runAndWait(*w, item("Shift_JIS"));
        QCOMPARE(shownCharset(*w), QStringLiteral("Shift_JIS"));

        runAndWait(*w, item("EUC-JP"));
        QCOMPARE(shownText(*w), kJapaneseShown);

        // The item with an empty charset returns to the set named by the file's header, here
        // EUC-JP.
        runAndWait(*w, item(QString()));
        QCOMPARE(shownCharset(*w), QStringLiteral("EUC-JP"));
        QCOMPARE(shownText(*w), kJapaneseShown);
        // Changing the encoding must leave the file on disk byte for byte as it was.
        QCOMPARE(readAll(dir_.filePath("Result.htm")), fileBefore);
    }

    // Each viewer shows the file as it was when it started: another export
    // after that does not show through a change of encoding.
    void encodingShowsTheFileAsLoaded()
    {
        QTemporaryDir dir;
        // The second write below happens after the window loaded, so every encoding must still
        // show the first export.
        writeFile(dir.filePath("Result.htm"), ResultHtmlBytes(QStringLiteral("first export"), "iso-8859-1"));
        auto w = openWindow(dir.path());
        writeFile(dir.filePath("Result.htm"), ResultHtmlBytes(QStringLiteral("newer export"), "iso-8859-1"));
        for (const QString& charset : {QStringLiteral("UTF-8"), QString(), QStringLiteral("iso-8859-5")}) {
            QSignalSpy finished(view(*w), &QWebEngineView::loadFinished);
            w->browser->SetEncoding(charset);
            QVERIFY(finished.wait(15000));
            // loadFinished's argument tells whether the load succeeded; the failing charset is
            // printed.
            QVERIFY2(finished.at(0).at(0).toBool(), qPrintable(charset));
            QCOMPARE(shownText(*w), QStringLiteral("first export"));
        }
    }

    // Reload reads the file again, in the encoding chosen.
    void reloadReadsTheFileAgain()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("Result.htm"), ResultHtmlBytes(QStringLiteral("first"), "iso-8859-1"));
        auto w = openWindow(dir.path());
        QCOMPARE(shownText(*w), QStringLiteral("first"));
        QAction* reload = pageMenu(*w)->findChild<QAction*>("ReloadItem");
        QVERIFY(reload);
        writeFile(dir.filePath("Result.htm"), ResultHtmlBytes(QString::fromUtf8("второй"), "iso-8859-5"));
        runAndWait(*w, reload);
        // Reload reads the new bytes from disk and decodes them as their header says.
        QCOMPARE(shownText(*w), QString::fromUtf8("второй"));
        w->browser->SetEncoding(QStringLiteral("KOI8-R"));
        QTRY_COMPARE(shownCharset(*w), QStringLiteral("KOI8-R"));
        writeFile(dir.filePath("Result.htm"), ResultHtmlBytes(QStringLiteral("third"), "iso-8859-5"));
        runAndWait(*w, reload);
        QCOMPARE(shownText(*w), QStringLiteral("third"));
        // The chosen encoding survives a reload even though the file's header names another set.
        QCOMPARE(shownCharset(*w), QStringLiteral("KOI8-R"));
    }

    void selectAllAndCopy()
    {
        TForm1* w = &shared();
        QMenu* menu = pageMenu(*w);
        // Cleared first so that text left from earlier cannot pass the check.
        QApplication::clipboard()->clear();
        // The page takes editing commands while its window is active.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        view(*w)->setFocus();
        menu->findChild<QAction*>("SelectAllItem")->trigger();
        // Selection happens asynchronously in the page, hence the retry.
        QTRY_VERIFY(view(*w)->page()->hasSelection());
        // Lets the menu update whether Copy is enabled before it is triggered.
        emit menu->aboutToShow();
        QAction* copy = menu->findChild<QAction*>("CopyItem");
        QVERIFY(copy->isEnabled());
        copy->trigger();
        QTRY_VERIFY(QApplication::clipboard()->text().contains(QString::fromUtf8("翻訳の結果です。")));
    }

    void displayFont()
    {
        TForm1* w = &shared();
        QVERIFY(pageMenu(*w)->findChild<QAction*>("FontItem"));
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPixelSize(30);
        w->browser->SetDisplayFont(font);
        // The font's 30 pixel size must reach the page's computed style as "30px".
        QTRY_COMPARE(evaluate(view(*w), "getComputedStyle(document.body).fontSize").toString(), QStringLiteral("30px"));
        QCOMPARE(w->browser->DisplayFont().family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(w->browser->DisplayFont().pixelSize(), 30);
    }

    void printsThePage()
    {
        TForm1* w = &shared();
        QAction* print = pageMenu(*w)->findChild<QAction*>("PrintItem");
        QVERIFY(print);
        QTemporaryDir out;
        pdf_ = out.filePath("result.pdf");
        QSignalSpy printed(view(*w), &QWebEngineView::printFinished);
        print->trigger();
        QVERIFY(printed.wait(30000));
        // printFinished carries whether printing succeeded; the file must then begin with the PDF
        // header.
        QCOMPARE(printed.at(0).at(0).toBool(), true);
        QVERIFY(readAll(pdf_).startsWith("%PDF"));
        QVERIFY(messages_.isEmpty());
    }

    // A result too large for a data address is shown in another encoding
    // all the same, from the bytes loaded; the encoded page scheme serves
    // those and nothing else.
    void largeResultInAnotherEncoding()
    {
        QTemporaryDir dir;
        const QString big = QString(400000, QChar(0x3042)) + QStringLiteral(" end");
        writeFile(dir.filePath("Result.htm"), ResultHtmlBytes(big, QStringLiteral("EUC-JP")));
        auto w = openWindow(dir.path());
        // Rewritten after the load, so the encoded page can only come from the bytes first loaded.
        writeFile(dir.filePath("Result.htm"), ResultHtmlBytes(QStringLiteral("newer"), "iso-8859-1"));
        runAndWait(*w, pageMenu(*w)->findChild<QAction*>("Encoding:EUC-JP"));
        QCOMPARE(shownCharset(*w), QStringLiteral("EUC-JP"));
        // " end" closes the text, so it shows only if the whole large body was decoded.
        QVERIFY(shownText(*w).endsWith(QStringLiteral(" end")));
        QCOMPARE(w->browser->LocationURL(), QUrl::fromLocalFile(dir.filePath("Result.htm")).toString());

        QTemporaryDir other;
        writeFile(other.filePath("secret.txt"), "secret words");
        QUrl elsewhere = view(*w)->url();
        // Same scheme and host as the encoded page, with only the path pointing at another file;
        // that file's contents must not be shown.
        elsewhere.setPath(other.filePath("secret.txt"));
        QSignalSpy finished(view(*w), &QWebEngineView::loadFinished);
        view(*w)->load(elsewhere);
        QVERIFY(finished.wait(15000));
        QVERIFY(!shownText(*w).contains("secret words"));
    }
};

int main(int argc, char** argv)
{
    // Set before QApplication is constructed, as Qt WebEngine requires.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestViewerWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_viewerwindow.moc"
