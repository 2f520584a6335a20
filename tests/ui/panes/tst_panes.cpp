// The document panes and their commands in the real main window, offscreen,
// with scripted standard dialogs and message boxes.
#include "common/appmessages.h"
#include "ui/mainwindow.h"
#include "ui/panes/paneeditor.h"
#include "windowcontrols/windowcontrols.h"
#include "ui/panes/documentprinter.h"
#include "ui/panes/finddialog.h"
#include "ui/panes/panedialogs.h"
#include "ui/panes/replacedialog.h"
#include "ui/panes/textattributes.h"
#include "ui/panes/unbrokenruns.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTextLayout>
#include <QtTest>

using namespace verbolo;
using namespace verbolo::controls;

namespace {

// Answers the standard dialogs as a test tells it to and counts the calls.
class ScriptedDialogs : public PaneDialogs {
public:
    // Paths that the next Open, Save and Print dialogs answer with; the tests clear openPath to
    // make the Open dialog come back cancelled.
    QString openPath, savePath, pdfPath;
    // An empty optional makes the font or colour dialog count as cancelled; the tests reset these
    // to cancel and assign a value to accept.
    std::optional<QFont> font;
    std::optional<QColor> color;
    // Records the colour each colour dialog was opened on, so a test can check that it opens on
    // the last colour chosen.
    QColor colorShown;
    bool printOk = true;
    // Incremented by every dialog method, so a value of 0 proves that a command never reached its
    // dialog.
    int calls = 0;
    // Keeps the default extension that the last save dialog was given.
    QString saveExtension;

    // Touches no file: the pane code does the reading, so a missing or mislabelled file tests that
    // code's own handling.
    QString OpenDlg(QWidget*, const QString&) override { ++calls; return openPath; }
    QString SaveDlg(QWidget*, const QString&, const QString& ext) override
    {
        ++calls;
        saveExtension = ext;
        return savePath;
    }
    std::optional<QFont> FontDialog1(QWidget*, const QFont&) override { ++calls; return font; }
    std::optional<QColor> ColorDialog1(QWidget*, const QColor& initial) override
    {
        ++calls;
        colorShown = initial;
        return color;
    }
    // Sends the print to a PDF file at pdfPath, so the pages can be read back. With printOk false
    // the dialog counts as cancelled and no file appears, as printWritesTheTargetPane checks.
    bool PrintDialog1(QWidget*, QPrinter* printer) override
    {
        ++calls;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdfPath);
        return printOk;
    }
    // Accepts without changing the printer.
    bool PrinterSetupDialog1(QWidget*, QPrinter*) override { ++calls; return true; }
};

// Any failure to create the fixture aborts the run with qFatal, so a broken fixture cannot pass as
// a failure of the code under test.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Gives an empty array when the file cannot be opened, so a missing output simply fails the
// comparison with the expected bytes.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The anchor goes at from and the caret at to. With from equal to to this leaves a bare caret,
// which is how Select(pane, 0, 0) moves the caret to the start.
void Select(QTextEdit* pane, int from, int to)
{
    QTextCursor c(pane->document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    pane->setTextCursor(c);
}

} // namespace

// Each test slot gets a new main window from init and loses it in cleanup. The message hook
// diverts every message into messages_, so no box blocks the offscreen run, and answer_ sets the
// reply.
class TestPanes : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void panesAsCreated();
    void longParagraphKeepsItsLayout();
    void openReadsByContentNotName();
    void typingAfterAnOpenIsAStepOfItsOwn_data();
    void typingAfterAnOpenIsAStepOfItsOwn();
    void openFailureKeepsThePane();
    void cancelledOpenKeepsThePane();
    void fileGivenAtStartOpensLikeOpen();
    void openLaysOutWhatIsShownFirst();
    void desktopShortcuts();
    void saveWritesPlainTextWithCrLf();
    void saveNeedsTheModifiedFlag();
    void saveFailureNamesThePath();
    void printWritesTheTargetPane();
    void printButtonInWebViewGivesHint();
    void commandsDoNothingBeforeAPaneHadFocus();
    void editMenuActsOnTargetWhenFocusIsElsewhere();
    void undoAndRedo();
    void clearButtonAsksOnlyWhenSourceModified();
    void clearOnePaneResetsItsFlag();
    void alignmentAlwaysChangesSourcePane();
    void styleButtonsToggleOnSelectionOrTyping();
    void fontAndColourCommands();
    void wordWrapPerPane();
    void findNextWalksForwardCaseSensitive();
    void replaceAndReplaceAll();
    void contextMenuShowsPopMenu();

private:
    // One temporary directory serves every slot for the settings file, the fixtures and the
    // outputs. Each test uses its own file names, so leftovers do not collide.
    QTemporaryDir dir_;
    TfrmMain* w_ = nullptr;
    std::shared_ptr<ScriptedDialogs> dialogs_;
    // Every message the window raised since init, in order; tests count them and compare kind,
    // title and text.
    QList<MessageRequest> messages_;
    // The reply that the hook gives to Question messages; every other kind gets Ok. init sets it
    // back to Yes.
    QMessageBox::StandardButton answer_ = QMessageBox::Yes;
};

void TestPanes::init()
{
    // Starts each slot with no recorded messages and the default answer, so nothing carries over
    // from the previous slot.
    messages_.clear();
    answer_ = QMessageBox::Yes;
    // Installed before the window is built, so anything the window reports from its construction
    // on is recorded rather than shown.
    SetMessageHook([this](const MessageRequest& r) {
        messages_ << r;
        return r.kind == MessageRequest::Question ? answer_ : QMessageBox::Ok;
    });
    MainWindowEnvironment env;
    // Keeps the window's settings inside the temporary directory.
    env.settingsPath = dir_.filePath("Verbolo.ini");
    env.installLanguage = QStringLiteral("0409");
    w_ = new TfrmMain(env);
    // A new scripted object for each slot, so counters and answers start from their defaults.
    // pdfPath points into the temporary directory, so a plain Print writes there.
    dialogs_ = std::make_shared<ScriptedDialogs>();
    dialogs_->pdfPath = dir_.filePath("out.pdf");
    // Must come before any command that opens a standard dialog, or the real dialogs would appear.
    w_->panes().setDialogs(dialogs_);
    // The window must be shown and active, because focus, hasFocus and the active pane drive most
    // of the commands under test.
    w_->show();
    QVERIFY(QTest::qWaitForWindowActive(w_));
}

void TestPanes::cleanup()
{
    // Deleted while the hook is still set, so any message raised during teardown still goes to
    // this test's lambda.
    delete w_;
    w_ = nullptr;
    // The empty hook stops later code from calling a lambda that refers to this test object.
    SetMessageHook({});
}

void TestPanes::panesAsCreated()
{
    // Both panes must be created with the same scroll bars, wrapping, context menu policy and an
    // accessible name.
    for (QTextEdit* m : {Memo1(w_), Memo2(w_)}) {
        QCOMPARE(m->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(m->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(m->lineWrapMode(), QTextEdit::WidgetWidth);
        QCOMPARE(m->contextMenuPolicy(), Qt::CustomContextMenu);
        QVERIFY(!m->accessibleName().isEmpty());
    }
    // A new window starts with four paragraphs in the source pane, and they are not flagged as
    // modified.
    QCOMPARE(Memo1(w_)->document()->blockCount(), 4);
    QVERIFY(!Memo1(w_)->document()->isModified());
    // No pane counts as active until one has had focus; commandsDoNothingBeforeAPaneHadFocus
    // depends on this.
    QCOMPARE(w_->panes().activePane(), ActivePane::None);
    QCOMPARE(w_->panes().findDialog()->objectName(), QString("FindDialog1"));
    QCOMPARE(w_->panes().replaceDialog()->objectName(), QString("ReplaceDialog1"));
    // The two panes share the height: (H - 72) / 2 each, one under the other.
    const int h = (w_->OuterSize().height() - 72) / 2;
    QCOMPARE(Memo1(w_)->height(), h);
    QCOMPARE(Memo2(w_)->height(), h);
    QCOMPARE(Memo2(w_)->y(), Memo1(w_)->y() + h);
    // Focus alone switches the active pane, in both directions.
    Memo2(w_)->setFocus();
    QCOMPARE(w_->panes().activePane(), ActivePane::Target);
    Memo1(w_)->setFocus();
    QCOMPARE(w_->panes().activePane(), ActivePane::Source);
}

// A long paragraph put into either pane keeps what its layout measured, so
// that placing the cursor in it later does not measure all of it again.
void TestPanes::longParagraphKeepsItsLayout()
{
    for (QTextEdit* m : {Memo1(w_), Memo2(w_)}) {
        // The short first paragraph is left uncached while the long second one is cached, so
        // caching is decided paragraph by paragraph, by length, and not for the whole pane.
        m->setPlainText(QStringLiteral("short\n") + QString(kLongParagraph, QLatin1Char('x')));
        QVERIFY(!m->document()->firstBlock().layout()->cacheEnabled());
        QVERIFY(m->document()->lastBlock().layout()->cacheEnabled());
    }
}

void TestPanes::openReadsByContentNotName()
{
    // A file named .txt that holds RTF, so the reader must choose the format by content.
    const QString rtfNamedTxt = dir_.filePath("formatted.txt");
    WriteFile(rtfNamedTxt, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello \\b bold\\b0\\par\\qc centred\\par}");
    dialogs_->openPath = rtfNamedTxt;
    // The menu action is used here and the toolbar button for the next file, so both must take the
    // same open path.
    Opensourcefile1(w_)->trigger();
    QTextDocument* doc = Memo1(w_)->document();
    QCOMPARE(doc->toPlainText(), QString("Hello bold\ncentred"));
    QTextCursor c(doc);
    // Position 8 lies inside "bold": in "Hello bold", b is at 6 and the character before 8 is l.
    c.setPosition(8);
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
    // The second paragraph "centred" carries the centring from its paragraph format.
    QCOMPARE(doc->begin().next().blockFormat().alignment(), Qt::AlignHCenter);
    QVERIFY(doc->isModified());   // can be translated straight away
    // Open leaves the focus in the source pane.
    QVERIFY(Memo1(w_)->hasFocus());

    const QString plainNamedRtf = dir_.filePath("plain.rtf");
    // A file named .rtf that holds plain text with a CR LF and an RTF-like word. The expected text
    // keeps "\b" literally and turns CR LF into a single break.
    WriteFile(plainNamedRtf, "Just \\b text\r\nwith caf\xE9");
    dialogs_->openPath = plainNamedRtf;
    OpenBtn(w_)->click();
    QCOMPARE(doc->toPlainText(), QString::fromUtf8("Just \\b text\nwith café"));
    // Normal weight at 2 shows that the literal \b did not start bold, and the left alignment
    // below shows that nothing was kept from the previous RTF document.
    c.setPosition(2);
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Normal));
    QCOMPARE(doc->begin().next().blockFormat().alignment(), Qt::AlignLeft);

    // Cancelling changes nothing but the focus.
    Memo2(w_)->setFocus();
    // Clearing openPath makes the scripted Open dialog come back cancelled.
    dialogs_->openPath.clear();
    OpenBtn(w_)->click();
    QCOMPARE(doc->toPlainText(), QString::fromUtf8("Just \\b text\nwith café"));
    // The focus goes back to the source pane even after a cancelled open.
    QVERIFY(Memo1(w_)->hasFocus());
    QVERIFY(messages_.isEmpty());
}

void TestPanes::typingAfterAnOpenIsAStepOfItsOwn_data()
{
    // Four rows: plain text or RTF, each with the caret reaching the end by a click or by
    // Ctrl+End.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("click");   // the cursor gets to the end by a click, else by Ctrl+End
    // Neither file ends with a line break, which is the case under test.
    const QByteArray plain = "Une seule ligne sans fin";
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Une seule ligne sans fin}";
    QTest::newRow("text, Ctrl+End") << plain << false;
    QTest::newRow("text, click") << plain << true;
    QTest::newRow("rtf, Ctrl+End") << rtf << false;
    QTest::newRow("rtf, click") << rtf << true;
}

// A document whose text has no final line break ends in an insertion that
// typing at its end would continue: the open stays one undo step, the typing
// another. Keys and clicks are real.
void TestPanes::typingAfterAnOpenIsAStepOfItsOwn()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, click);
    QTextEdit* memo = Memo1(w_);
    memo->setFocus();
    // Ctrl+A followed by typing replaces the starting text with "Avant", leaving an undo step from
    // before the open.
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(memo, "Avant");
    const QString path = dir_.filePath("one-line.doc");
    WriteFile(path, file);
    dialogs_->openPath = path;
    // A real mouse click on the button, so the open runs through ordinary input handling.
    QTest::mouseClick(OpenBtn(w_), Qt::LeftButton);
    const QString opened = QStringLiteral("Une seule ligne sans fin");
    QCOMPARE(memo->toPlainText(), opened);
    if (click) {
        QTextCursor end(memo->document());
        end.movePosition(QTextCursor::End);
        const QRect r = memo->cursorRect(end);
        // A click 20 pixels right of the end caret, on its line, places the cursor at the document
        // end.
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(r.right() + 20, r.center().y()));
    } else {
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    }
    // The opened text is 24 characters long, so the caret must stand at 24.
    QCOMPARE(memo->textCursor().position(), opened.size());
    QTest::keyClicks(memo, " XYZ");
    QCOMPARE(memo->toPlainText(), opened + " XYZ");

    // The first Ctrl+Z must remove only " XYZ". Had the typing joined the open's insertion, this
    // single undo would have gone straight back to "Avant".
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo->toPlainText(), opened);
    // The second Ctrl+Z takes back the open itself.
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo->toPlainText(), QString("Avant"));
}

void TestPanes::openFailureKeepsThePane()
{
    Memo1(w_)->setPlainText("keep me");
    const QString missing = dir_.filePath("missing.rtf");
    dialogs_->openPath = missing;
    OpenBtn(w_)->click();
    QCOMPARE(Memo1(w_)->toPlainText(), QString("keep me"));
    QCOMPARE(messages_.size(), 1);
    QCOMPARE(messages_.at(0).kind, MessageRequest::Error);
    // The error text names both the path and the system's reason.
    QVERIFY(messages_.at(0).text.contains(missing));
    QVERIFY(messages_.at(0).text.contains("No such file or directory"));
}

// Opening a large document shows a progress box; a click on its Cancel
// leaves the source pane's text, formatting and flag as they were.
void TestPanes::cancelledOpenKeepsThePane()
{
    Memo1(w_)->setPlainText("keep me");
    // The flag is cleared first, so the final check shows that the cancelled open did not set it.
    Memo1(w_)->document()->setModified(false);
    const QString before = Memo1(w_)->toHtml();
    // 300000 paragraphs make the open long enough for the progress box to appear and be clicked.
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\n";
    for (int i = 0; i < 300000; ++i)
        rtf += "\\pard Paragraph " + QByteArray::number(i) + " with \\b bold\\b0  text.\\par\n";
    const QString big = dir_.filePath("big.rtf");
    WriteFile(big, rtf + "}");
    dialogs_->openPath = big;

    bool clicked = false;
    // The timer fires while click() is still running, because the open processes events. It looks
    // for the box by object name and clicks its Cancel button.
    QTimer poll;
    poll.setInterval(50);
    connect(&poll, &QTimer::timeout, [&] {
        auto* box = w_->findChild<QProgressDialog*>(QStringLiteral("OpenProgress"));
        // clicked guards against a second click if the box lingers.
        if (!clicked && box && box->isVisible()) {
            QPushButton* cancel = box->findChild<QPushButton*>();
            QVERIFY(cancel);
            QTest::mouseClick(cancel, Qt::LeftButton);
            clicked = true;
        }
    });
    poll.start();
    // Returns only after the open has ended or been cancelled.
    OpenBtn(w_)->click();
    poll.stop();
    QVERIFY(clicked);
    // The HTML comparison covers both text and formatting, and updatesEnabled shows that painting
    // was switched back on after the cancel.
    QCOMPARE(Memo1(w_)->toHtml(), before);
    QVERIFY(!Memo1(w_)->document()->isModified());
    QVERIFY(Memo1(w_)->updatesEnabled());
    QVERIFY(messages_.isEmpty());
}

// "Open with Verbolo": the path goes into the source pane as Open would put
// it; an unreadable one is reported and the pane kept.
void TestPanes::fileGivenAtStartOpensLikeOpen()
{
    const QString path = dir_.filePath("given.txt");
    WriteFile(path, "Le chat noir.");
    // Returns true on success and, like Open, leaves the text flagged as modified.
    QVERIFY(w_->panes().openSourceFile(path));
    QCOMPARE(Memo1(w_)->toPlainText(), QString("Le chat noir."));
    QVERIFY(Memo1(w_)->document()->isModified());
    // A missing file returns false, keeps the text and raises one message naming the path.
    QVERIFY(!w_->panes().openSourceFile(dir_.filePath("gone.txt")));
    QCOMPARE(Memo1(w_)->toPlainText(), QString("Le chat noir."));
    QCOMPARE(messages_.size(), 1);
    QVERIFY(messages_.at(0).text.contains(dir_.filePath("gone.txt")));
}

// A large document opens without the pane laying all of it out first: the
// pane shows its start with the cursor there at once, and lays out the rest
// between events, as for a text set whole. Typing then goes where the
// cursor stands; Undo gives back what the pane held.
void TestPanes::openLaysOutWhatIsShownFirst()
{
    QByteArray rtf = "{\\rtf1\\ansi ";
    QString expected;
    // 3000 RTF lines with a bold word each. The plain text expected from them joins the lines with
    // single breaks.
    for (int i = 0; i < 3000; ++i) {
        rtf += "Line " + QByteArray::number(i) + " of a long \\b document\\b0 .\\par\n";
        expected += QStringLiteral("Line %1 of a long document.\n").arg(i);
    }
    rtf += "}";
    expected.chop(1);   // the last paragraph mark ends the last line
    const QString path = dir_.filePath("long.rtf");
    WriteFile(path, rtf);
    QTextEdit* pane = Memo1(w_);
    pane->setPlainText("Held before.");
    // The caret is put at the end first, so finding it at 0 after the open shows that the open
    // moved it.
    pane->moveCursor(QTextCursor::End);
    QVERIFY(w_->panes().openSourceFile(path));
    QTextDocument* doc = pane->document();
    QCOMPARE(pane->textCursor().position(), 0);
    QVERIFY(!pane->textCursor().hasSelection());
    // The first paragraph is laid out at once and the last one not yet. QTRY then waits while the
    // event loop lays out the rest.
    QVERIFY(doc->firstBlock().layout()->lineCount() > 0);
    QCOMPARE(doc->lastBlock().layout()->lineCount(), 0);   // not laid out yet
    QTRY_VERIFY(doc->lastBlock().layout()->lineCount() > 0);
    QCOMPARE(pane->toPlainText(), expected);
    // "ab" goes in at position 0, where the open left the caret.
    QTest::keyClicks(pane, "ab");
    QVERIFY(pane->toPlainText().startsWith("abLine 0 "));
    // Two undos take back the typing and then the open, which restores the text held before.
    doc->undo();
    doc->undo();
    QCOMPARE(pane->toPlainText(), QString("Held before."));
}

// Open, Save, Manual and Exit get the keys a desktop user expects; the
// existing keys stay. Ctrl+O is pressed for real.
void TestPanes::desktopShortcuts()
{
    // Each action's object name paired with the shortcut it must carry.
    const QList<QPair<const char*, const char*>> keys = {
        {"Opensourcefile1", "Ctrl+O"}, {"Open1", "Ctrl+S"}, {"Manual1", "F1"}, {"Exit1", "Ctrl+Q"},
        {"Print1", "Ctrl+P"}, {"ranslateSinglethreaded1", "Ctrl+T"}, {"Find1", "Ctrl+F"}, {"Replace1", "Ctrl+R"}};
    for (const auto& [name, key] : keys) {
        // The action is found by object name; QVERIFY2 names the missing one.
        auto* action = w_->findChild<QAction*>(QString::fromLatin1(name));
        QVERIFY2(action, name);
        QCOMPARE(action->shortcut(), QKeySequence(QString::fromLatin1(key)));
    }
    const QString path = dir_.filePath("keyed.txt");
    WriteFile(path, "par la touche");
    dialogs_->openPath = path;
    // With the focus in the target pane, Ctrl+O still opens into the source pane.
    Memo2(w_)->setFocus();
    QTest::keyClick(Memo2(w_), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(Memo1(w_)->toPlainText(), QString("par la touche"));
}

void TestPanes::saveWritesPlainTextWithCrLf()
{
    Memo2(w_)->setFocus();
    // Real typing sets the modified flag, and Save needs it (see saveNeedsTheModifiedFlag).
    QTest::keyClicks(Memo2(w_), "first");
    QTest::keyClick(Memo2(w_), Qt::Key_Return);
    QTest::keyClicks(Memo2(w_), "second");
    QVERIFY(Memo2(w_)->document()->isModified());
    const QString html = Memo2(w_)->toHtml();

    dialogs_->savePath = dir_.filePath("result.rtf");
    // Open1 opens the save dialog here and saves the target pane.
    Open1(w_)->trigger();
    // TXT is passed to the dialog as the default extension.
    QCOMPARE(dialogs_->saveExtension, QString("TXT"));
    // A path ending in .rtf still gets plain text: the paragraphs are joined by CR LF, with no
    // break at the end. The HTML check shows the pane itself is left unchanged.
    QCOMPARE(ReadFile(dialogs_->savePath), QByteArray("first\r\nsecond"));
    QCOMPARE(Memo2(w_)->toHtml(), html);   // content and formatting untouched

    // A name without an extension gets .TXT added, and no file is written under the bare name.
    dialogs_->savePath = dir_.filePath("noext");
    SaveBtn(w_)->click();
    QCOMPARE(ReadFile(dir_.filePath("noext.TXT")), QByteArray("first\r\nsecond"));
    QVERIFY(!QFile::exists(dir_.filePath("noext")));
    QVERIFY(messages_.isEmpty());
}

void TestPanes::saveNeedsTheModifiedFlag()
{
    // Text set by the program with the flag cleared: Save then returns before opening any dialog,
    // so calls stays 0 and no file appears.
    Memo2(w_)->setPlainText("set by a program");
    Memo2(w_)->document()->setModified(false);
    dialogs_->savePath = dir_.filePath("never.txt");
    SaveBtn(w_)->click();
    QCOMPARE(dialogs_->calls, 0);
    QVERIFY(!QFile::exists(dialogs_->savePath));
}

void TestPanes::saveFailureNamesThePath()
{
    Memo2(w_)->setPlainText("precious");
    // The flag is set by hand so that Save goes on to the dialog.
    Memo2(w_)->document()->setModified(true);
    // The folder does not exist, so the write fails, and the message must name the path while the
    // pane keeps its text.
    const QString bad = dir_.filePath("no-such-folder/out.txt");
    dialogs_->savePath = bad;
    SaveBtn(w_)->click();
    QCOMPARE(messages_.size(), 1);
    QVERIFY(messages_.at(0).text.contains(bad));
    QCOMPARE(Memo2(w_)->toPlainText(), QString("precious"));
}

void TestPanes::printWritesTheTargetPane()
{
    Memo1(w_)->setPlainText("source text is never printed");
    QStringList lines;
    // 150 lines fill more than one page, so at least two page objects are expected.
    for (int i = 0; i < 150; ++i)
        lines << QStringLiteral("translated line %1").arg(i);
    Memo2(w_)->setPlainText(lines.join('\n'));
    Print1(w_)->trigger();
    const QByteArray pdf = ReadFile(dialogs_->pdfPath);
    QVERIFY(pdf.startsWith("%PDF"));
    // "/Type /Page" is counted only when followed by a newline, a CR or a space. This leaves out
    // "/Type /Pages", where an "s" follows.
    QVERIFY(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page ") >= 2);
    // The print job's document name.
    QCOMPARE(w_->panes().printer()->docName(), QString("Document Printing Session"));
    QVERIFY(messages_.isEmpty());

    // The Print button does the same in the text view; a cancelled dialog prints nothing.
    QFile::remove(dialogs_->pdfPath);
    dialogs_->printOk = false;
    SpeedButton2(w_)->click();
    // Two calls: the first Print and this cancelled one from SpeedButton2.
    QCOMPARE(dialogs_->calls, 2);
    QVERIFY(!QFile::exists(dialogs_->pdfPath));

    // A printer that cannot start is reported.
    dialogs_->printOk = true;
    // An output path inside a missing folder, so the printer cannot start.
    dialogs_->pdfPath = dir_.filePath("no-such-folder/out.pdf");
    Print1(w_)->trigger();
    QCOMPARE(messages_.size(), 1);
    QCOMPARE(messages_.at(0).kind, MessageRequest::Error);
}

void TestPanes::printButtonInWebViewGivesHint()
{
    // The message raised by SpeedButton5Click is dropped; only what follows is checked.
    w_->SpeedButton5Click();
    messages_.clear();  // a browser that cannot start here says so
    w_->SpeedButton2Click();
    // TextBtnClick runs before the checks, so it too must open no dialog and raise no message.
    w_->TextBtnClick();
    QCOMPARE(dialogs_->calls, 0);
    QCOMPARE(messages_.size(), 1);
    QCOMPARE(messages_.at(0).text, QString("Right-click your mouse, and then select 'Print' on the quick menu."));
}

void TestPanes::commandsDoNothingBeforeAPaneHadFocus()
{
    // No pane has had focus yet, so the active pane stays None.
    CB1(w_)->setFocus();
    QCOMPARE(w_->panes().activePane(), ActivePane::None);
    Memo1(w_)->setPlainText("abc abc");
    Memo1(w_)->document()->setModified(true);
    Memo2(w_)->setPlainText("xyz");
    const QString before1 = Memo1(w_)->toHtml();
    const QString before2 = Memo2(w_)->toHtml();
    w_->panes().findDialog()->setFindText("abc");
    w_->panes().replaceDialog()->setFindText("abc");

    Clear1(w_)->trigger();
    BitBtn6(w_)->click();
    BoldBtn(w_)->click();
    ItalicBtn(w_)->click();
    UnderlineBtn(w_)->click();
    FontBtn(w_)->click();
    // The colour dialog is given an answer so that, although it is asked, any change to a pane
    // would show in the HTML.
    dialogs_->color = QColor(Qt::red);
    SpeedButton1(w_)->click();
    // Find and replace with texts that do match must still leave both panes unchanged and select
    // nothing.
    w_->panes().findNext();
    w_->panes().replace();

    QCOMPARE(dialogs_->calls, 1);   // only the colour dialog, which comes first
    QCOMPARE(Memo1(w_)->toHtml(), before1);
    QCOMPARE(Memo2(w_)->toHtml(), before2);
    QVERIFY(!Memo1(w_)->textCursor().hasSelection());
    QVERIFY(messages_.isEmpty());
}

void TestPanes::editMenuActsOnTargetWhenFocusIsElsewhere()
{
    Memo1(w_)->setPlainText("source");
    Memo2(w_)->setPlainText("target");
    // No pane has had focus, yet the edit items act on the target pane and leave the source pane
    // alone.
    CB1(w_)->setFocus();
    QVERIFY(!Memo1(w_)->hasFocus());
    SelectAll1(w_)->trigger();
    QCOMPARE(Memo2(w_)->textCursor().selectedText(), QString("target"));
    QVERIFY(!Memo1(w_)->textCursor().hasSelection());
    Copy1(w_)->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QString("target"));
    Cut1(w_)->trigger();
    QCOMPARE(Memo2(w_)->toPlainText(), QString());
    // Two pastes double the text; one Undo then takes back only the second paste.
    Paste1(w_)->trigger();
    Paste1(w_)->trigger();
    QCOMPARE(Memo2(w_)->toPlainText(), QString("targettarget"));
    Undo1(w_)->trigger();
    QCOMPARE(Memo2(w_)->toPlainText(), QString("target"));
    QCOMPARE(Memo1(w_)->toPlainText(), QString("source"));

    // With the focus in the source pane, the same items act there.
    Memo1(w_)->setFocus();
    SelectAll1(w_)->trigger();
    QCOMPARE(Memo1(w_)->textCursor().selectedText(), QString("source"));
}

void TestPanes::undoAndRedo()
{
    Memo1(w_)->setFocus();
    // The pane is emptied so that the typed text is its whole content.
    Memo1(w_)->clear();
    QTest::keyClicks(Memo1(w_), "one");
    QTest::keyClick(Memo1(w_), Qt::Key_Return);
    QTest::keyClicks(Memo1(w_), "two");
    QCOMPARE(Memo1(w_)->toPlainText(), QString("one\ntwo"));
    Undo1(w_)->trigger();
    // Only a change is required here, since how much one Undo removes of typed text depends on
    // QTextDocument's grouping.
    const QString undone = Memo1(w_)->toPlainText();
    QVERIFY(undone != QString("one\ntwo"));
    // Redo brings back what Undo took away.
    Redo1(w_)->trigger();
    QCOMPARE(Memo1(w_)->toPlainText(), QString("one\ntwo"));
    // Undo2 must do the same as Undo1.
    Undo2(w_)->trigger();
    QCOMPARE(Memo1(w_)->toPlainText(), undone);
    // The toolbar's Undo works on the active pane even though it took the focus.
    Redo2(w_)->trigger();
    // BitBtn6 may take the focus, but the source pane stays active and the undo applies there.
    BitBtn6(w_)->click();
    QCOMPARE(w_->panes().activePane(), ActivePane::Source);
    QCOMPARE(Memo1(w_)->toPlainText(), undone);
}

void TestPanes::clearButtonAsksOnlyWhenSourceModified()
{
    Memo2(w_)->setPlainText("translation");
    // The source pane is not modified, so there is no question, nothing is cleared, and the focus
    // still goes to the source pane.
    ClearBtn(w_)->click();
    QVERIFY(messages_.isEmpty());
    QCOMPARE(Memo2(w_)->toPlainText(), QString("translation"));
    QVERIFY(Memo1(w_)->hasFocus());

    // Typing flags the source pane as modified, so the next click must ask.
    QTest::keyClicks(Memo1(w_), "typed");
    // No keeps both panes as they are.
    answer_ = QMessageBox::No;
    ClearBtn(w_)->click();
    QCOMPARE(messages_.size(), 1);
    QCOMPARE(messages_.at(0).kind, MessageRequest::Question);
    QCOMPARE(messages_.at(0).title, QString("Warning"));
    QCOMPARE(messages_.at(0).text, QString("Clear all content in both windows?"));
    QVERIFY(Memo1(w_)->toPlainText().contains("typed"));

    // Yes clears both panes, resets both flags and puts the focus in the source pane.
    answer_ = QMessageBox::Yes;
    ClearBtn(w_)->click();
    QCOMPARE(Memo1(w_)->toPlainText(), QString());
    QCOMPARE(Memo2(w_)->toPlainText(), QString());
    QVERIFY(!Memo1(w_)->document()->isModified());
    QVERIFY(!Memo2(w_)->document()->isModified());
    QVERIFY(Memo1(w_)->hasFocus());
}

void TestPanes::clearOnePaneResetsItsFlag()
{
    Memo1(w_)->setPlainText("source");
    Memo2(w_)->setFocus();
    QTest::keyClicks(Memo2(w_), "typed");
    QVERIFY(Memo2(w_)->document()->isModified());
    // Bold on the selection, so the clear must drop formatting as well as text: text typed
    // afterwards is checked for normal weight.
    Memo2(w_)->selectAll();
    BoldBtn(w_)->click();
    // CentreBtn does not make the source pane active: the following Clear1 still clears the target
    // pane.
    CentreBtn(w_)->click();   // the source pane's
    Clear1(w_)->trigger();
    QCOMPARE(Memo2(w_)->toPlainText(), QString());
    QVERIFY(!Memo2(w_)->document()->isModified());
    QCOMPARE(Memo1(w_)->toPlainText(), QString("source"));
    // Clearing can be taken back.
    Undo1(w_)->trigger();
    QCOMPARE(Memo2(w_)->toPlainText(), QString("typed"));
    // What is typed into a cleared pane is plain again.
    Clear1(w_)->trigger();
    QTest::keyClicks(Memo2(w_), "new");
    QTextCursor probe(Memo2(w_)->document());
    // Position 2 reads the format of "e" in the newly typed "new".
    probe.setPosition(2);
    QCOMPARE(probe.charFormat().fontWeight(), int(QFont::Normal));
}

void TestPanes::alignmentAlwaysChangesSourcePane()
{
    Memo1(w_)->setPlainText("a\nb\nc");
    Memo2(w_)->setPlainText("t");
    // The selection runs from the b to the start of c, so the third paragraph counts as touched as
    // well.
    Select(Memo1(w_), 2, 4);   // "b\nc" touches the second and third paragraphs
    Memo2(w_)->setFocus();
    QCOMPARE(w_->panes().activePane(), ActivePane::Target);
    struct Case { QToolButton* button; Qt::Alignment alignment; };
    // Each alignment button is clicked while the focus is in the target pane.
    for (const Case& c : {Case{CentreBtn(w_), Qt::AlignHCenter}, Case{RightBtn(w_), Qt::AlignRight},
                          Case{LeftBtn(w_), Qt::AlignLeft}}) {
        c.button->click();
        QTextBlock b = Memo1(w_)->document()->begin();
        // The first paragraph lies outside the selection and stays left.
        QCOMPARE(b.blockFormat().alignment(), Qt::AlignLeft);
        QCOMPARE(b.next().blockFormat().alignment(), c.alignment);
        QCOMPARE(b.next().next().blockFormat().alignment(), c.alignment);
        // The target pane's paragraph is never aligned, and the focus stays in that pane.
        QCOMPARE(Memo2(w_)->document()->begin().blockFormat().alignment(), Qt::AlignLeft);
        QVERIFY(Memo2(w_)->hasFocus());
    }
}

void TestPanes::styleButtonsToggleOnSelectionOrTyping()
{
    Memo2(w_)->setPlainText("hello world");
    Memo2(w_)->setFocus();
    // Selects "hello", positions 0 to 5.
    Select(Memo2(w_), 0, 5);
    struct Case { QToolButton* button; TextStyle style; };
    for (const Case& c : {Case{BoldBtn(w_), TextStyle::Bold}, Case{ItalicBtn(w_), TextStyle::Italic},
                          Case{UnderlineBtn(w_), TextStyle::Underline}}) {
        QTextCursor probe(Memo2(w_)->document());
        c.button->click();
        // Position 3 lies in "hello" and position 8 in "world", so only the selected word must
        // change.
        probe.setPosition(3);
        QVERIFY(HasStyle(probe.charFormat(), c.style));
        probe.setPosition(8);
        QVERIFY(!HasStyle(probe.charFormat(), c.style));
        // A second click removes the style from a selection that has it throughout.
        c.button->click();
        probe.setPosition(3);
        QVERIFY(!HasStyle(probe.charFormat(), c.style));
        QVERIFY(!HasStyle(w_->panes().scratch(), c.style));   // the scratch's styles are emptied
        QVERIFY(Memo2(w_)->hasFocus());
    }
    // A half-bold selection becomes bold throughout.
    Select(Memo2(w_), 0, 3);
    BoldBtn(w_)->click();
    Select(Memo2(w_), 0, 8);
    BoldBtn(w_)->click();
    QTextCursor probe(Memo2(w_)->document());
    probe.setPosition(7);
    QVERIFY(HasStyle(probe.charFormat(), TextStyle::Bold));

    // Without a selection the style applies to what is typed next.
    QTextCursor end = Memo2(w_)->textCursor();
    end.movePosition(QTextCursor::End);
    Memo2(w_)->setTextCursor(end);
    ItalicBtn(w_)->click();
    QTest::keyClicks(Memo2(w_), "X");
    probe.movePosition(QTextCursor::End);
    QVERIFY(probe.charFormat().fontItalic());
    probe.setPosition(3);
    QVERIFY(!probe.charFormat().fontItalic());
}

void TestPanes::fontAndColourCommands()
{
    Memo1(w_)->setPlainText("some text");
    Memo1(w_)->setFocus();
    // Selects "some", positions 0 to 4.
    Select(Memo1(w_), 0, 4);

    QFont chosen("Courier New");
    chosen.setPointSize(18);
    chosen.setBold(true);
    dialogs_->font = chosen;
    FontBtn(w_)->click();
    QTextCursor probe(Memo1(w_)->document());
    // Position 2 lies inside "some" and position 7 inside "text", which was not selected.
    probe.setPosition(2);
    QCOMPARE(probe.charFormat().fontFamilies().toStringList(), QStringList{"Courier New"});
    QCOMPARE(probe.charFormat().fontPointSize(), 18.0);
    QVERIFY(HasStyle(probe.charFormat(), TextStyle::Bold));
    probe.setPosition(7);
    QVERIFY(probe.charFormat().fontPointSize() != 18.0);   // outside the selection
    QVERIFY(!HasStyle(w_->panes().scratch(), TextStyle::Bold));

    // Without a selection the font is for text typed from then on: the text
    // already there and the pane's own font stay as they were.
    QTextCursor caret = Memo1(w_)->textCursor();
    // Position 9 is the end of "some text".
    caret.setPosition(9);
    Memo1(w_)->setTextCursor(caret);
    const QFont paneBefore = Memo1(w_)->font();
    QFont typing("Times New Roman");
    typing.setPointSize(14);
    dialogs_->font = typing;
    FontBtn(w_)->click();
    QCOMPARE(Memo1(w_)->font(), paneBefore);
    probe.setPosition(7);
    QVERIFY(probe.charFormat().fontFamilies().toStringList() != QStringList{"Times New Roman"});
    QVERIFY(probe.charFormat().fontPointSize() != 14.0);
    QTest::keyClicks(Memo1(w_), "X");
    QCOMPARE(Memo1(w_)->toPlainText(), QString("some textX"));
    // Position 10 reads the format of the X typed at index 9.
    probe.setPosition(10);
    QCOMPARE(probe.charFormat().fontFamilies().toStringList(), QStringList{"Times New Roman"});
    QCOMPARE(probe.charFormat().fontPointSize(), 14.0);

    // A cancelled font dialog changes nothing.
    dialogs_->font.reset();
    const QString html = Memo1(w_)->toHtml();
    FontBtn(w_)->click();
    QCOMPARE(Memo1(w_)->toHtml(), html);

    // The colour dialog opens on the last colour chosen, black at first.
    Select(Memo1(w_), 5, 9);
    dialogs_->color = QColor(0, 128, 0);
    SpeedButton1(w_)->click();
    // The first colour dialog opens on black.
    QCOMPARE(dialogs_->colorShown, QColor(Qt::black));
    probe.setPosition(7);
    QCOMPARE(probe.charFormat().foreground().color(), QColor(0, 128, 0));
    probe.setPosition(2);
    QVERIFY(probe.charFormat().foreground().color() != QColor(0, 128, 0));
    dialogs_->color.reset();
    // Even a cancelled dialog opens on the green chosen last.
    SpeedButton1(w_)->click();
    QCOMPARE(dialogs_->colorShown, QColor(0, 128, 0));
}

void TestPanes::wordWrapPerPane()
{
    Memo1(w_)->setFocus();
    // showWrapMark sets the Auto Wrap check from the pane that has the focus.
    w_->panes().showWrapMark();
    QVERIFY(AutoWrap1(w_)->isChecked());
    AutoWrap1(w_)->trigger();
    QCOMPARE(Memo1(w_)->lineWrapMode(), QTextEdit::NoWrap);
    QVERIFY(!AutoWrap1(w_)->isChecked());
    QCOMPARE(Memo2(w_)->lineWrapMode(), QTextEdit::WidgetWidth);

    // With the focus outside both panes, the check follows the target pane, which still wraps.
    CB1(w_)->setFocus();   // outside both panes: the target pane
    w_->panes().showWrapMark();
    QVERIFY(AutoWrap1(w_)->isChecked());
    Memo1(w_)->setFocus();
    w_->panes().showWrapMark();
    QVERIFY(!AutoWrap1(w_)->isChecked());
    AutoWrap1(w_)->trigger();
    QCOMPARE(Memo1(w_)->lineWrapMode(), QTextEdit::WidgetWidth);
    QVERIFY(AutoWrap1(w_)->isChecked());
}

void TestPanes::findNextWalksForwardCaseSensitive()
{
    // In "one Two two\ntwo", "Two" starts at 4, the lowercase "two" matches at 8 and 12, and the
    // break is at 11.
    Memo2(w_)->setPlainText("one Two two\ntwo");
    Memo2(w_)->setFocus();
    QTextCursor caret = Memo2(w_)->textCursor();
    // The caret stands at 9, inside the first lowercase match.
    caret.setPosition(9);   // the caret in the middle, nothing selected
    Memo2(w_)->setTextCursor(caret);

    Find1(w_)->trigger();
    QVERIFY(w_->panes().findDialog()->isVisible());
    QVERIFY(!w_->panes().findDialog()->isModal());
    w_->panes().findDialog()->setFindText("two");
    QTest::mouseClick(w_->panes().findDialog()->FindNextBtn, Qt::LeftButton);
    QCOMPARE(Memo2(w_)->textCursor().selectionStart(), 8);   // from the beginning, not the caret
    QCOMPARE(Memo2(w_)->textCursor().selectedText(), QString("two"));
    QVERIFY(!w_->panes().findDialog()->isVisible());   // a match closes the find dialog

    // The replace dialog's Find Next walks on with its own text; it stays open.
    Replace1(w_)->trigger();
    w_->panes().replaceDialog()->setFindText("two");
    QTest::mouseClick(w_->panes().replaceDialog()->FindNextBtn, Qt::LeftButton);
    QCOMPARE(Memo2(w_)->textCursor().selectionStart(), 12);
    QVERIFY(w_->panes().replaceDialog()->isVisible());
    // After the last one nothing happens.
    w_->panes().replaceDialog()->FindNextBtn->click();
    QCOMPARE(Memo2(w_)->textCursor().selectionStart(), 12);

    // Letter case counts, and a failed search is silent.
    w_->panes().findDialog()->setFindText("TWO");
    w_->panes().findNext();
    QCOMPARE(Memo2(w_)->textCursor().selectionStart(), 12);
    w_->panes().findDialog()->setFindText("Two");
    // From a caret at 0, "Two" is found at 4.
    Select(Memo2(w_), 0, 0);
    w_->panes().findNext();
    QCOMPARE(Memo2(w_)->textCursor().selectionStart(), 4);
    QVERIFY(messages_.isEmpty());
    // The dialogs keep their texts.
    Find1(w_)->trigger();
    QCOMPARE(w_->panes().findDialog()->findText(), QString("Two"));
    QCOMPARE(w_->panes().replaceDialog()->findText(), QString("two"));
    w_->panes().findDialog()->close();
    w_->panes().replaceDialog()->close();
}

void TestPanes::replaceAndReplaceAll()
{
    Memo2(w_)->setPlainText("cat cat cat");
    Memo2(w_)->setFocus();
    // The selection of the last "cat" is ignored: Replace starts at the first match, at 0.
    Select(Memo2(w_), 8, 11);   // the selection is ignored
    Replace1(w_)->trigger();
    w_->panes().replaceDialog()->setFindText("cat");
    w_->panes().replaceDialog()->setReplaceText("dog");
    QTest::mouseClick(w_->panes().replaceDialog()->ReplaceBtn, Qt::LeftButton);
    QCOMPARE(Memo2(w_)->toPlainText(), QString("dog cat cat"));

    QTest::mouseClick(w_->panes().replaceDialog()->ReplaceAllBtn, Qt::LeftButton);
    QCOMPARE(Memo2(w_)->toPlainText(), QString("dog dog dog"));
    QVERIFY(messages_.isEmpty());
    // One Undo takes the whole Replace All back.
    Memo2(w_)->undo();
    QCOMPARE(Memo2(w_)->toPlainText(), QString("dog cat cat"));
    Memo2(w_)->redo();

    struct Case { const char* find; const char* message; };
    // With no "cat" left, or an empty search text, Replace All reports an error. The search text
    // is set into the message, so the empty case shows two spaces.
    for (const Case& c : {Case{"cat", "Cannot find cat string."}, Case{"", "Cannot find  string."}}) {
        messages_.clear();
        w_->panes().replaceDialog()->setFindText(QString::fromLatin1(c.find));
        w_->panes().replaceDialog()->ReplaceAllBtn->click();
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_.at(0).kind, MessageRequest::Error);
        QCOMPARE(messages_.at(0).text, QString::fromLatin1(c.message));
        QCOMPARE(Memo2(w_)->toPlainText(), QString("dog dog dog"));
    }
    // The pane keeps showing its selection without the focus.
    QCOMPARE(Memo2(w_)->palette().color(QPalette::Inactive, QPalette::Highlight),
             Memo2(w_)->palette().color(QPalette::Active, QPalette::Highlight));
    w_->panes().replaceDialog()->close();
}

void TestPanes::contextMenuShowsPopMenu()
{
    // The menu's items in order, with "-" for each separator.
    const QList<QAction*> items = PopMenu(w_)->actions();
    QStringList texts;
    for (QAction* a : items)
        texts << (a->isSeparator() ? QString("-") : a->text());
    QCOMPARE(texts, (QStringList{"Undo", "Redo", "-", "Clear", "-", "Copy", "Paste", "Cut", "Select All", "-",
                                 "Find ...", "Replace", "-", "Auto Wrap"}));
    Memo1(w_)->setFocus();
    Memo1(w_)->setLineWrapMode(QTextEdit::NoWrap);
    // The signal is emitted directly instead of a real right-click. The menu shows up later, hence
    // QTRY.
    emit Memo1(w_)->customContextMenuRequested(QPoint(5, 5));
    QTRY_VERIFY(PopMenu(w_)->isVisible());
    // The source pane was switched to NoWrap just before, so an unchecked Auto Wrap shows the
    // check was read from the focused pane as the menu opened.
    QVERIFY(!AutoWrap1(w_)->isChecked());   // set from the focused pane as it opened
    PopMenu(w_)->close();
}

QTEST_MAIN(TestPanes)
#include "tst_panes.moc"
