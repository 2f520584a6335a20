// The document panes and their commands in the real main window, offscreen,
// with scripted standard dialogs and message boxes.
#include "common/appmessages.h"
#include "ui/mainwindow.h"
#include "ui/panes/documentprinter.h"
#include "ui/panes/finddialog.h"
#include "ui/panes/panedialogs.h"
#include "ui/panes/replacedialog.h"
#include "ui/panes/textattributes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

using namespace verbolo;

namespace {

// Answers the standard dialogs as a test tells it to and counts the calls.
class ScriptedDialogs : public PaneDialogs {
public:
    QString openPath, savePath, pdfPath;
    std::optional<QFont> font;
    std::optional<QColor> color;
    QColor colorShown;
    bool printOk = true;
    int calls = 0;
    QString saveExtension;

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
    bool PrintDialog1(QWidget*, QPrinter* printer) override
    {
        ++calls;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdfPath);
        return printOk;
    }
    bool PrinterSetupDialog1(QWidget*, QPrinter*) override { ++calls; return true; }
};

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Select(QTextEdit* pane, int from, int to)
{
    QTextCursor c(pane->document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    pane->setTextCursor(c);
}

} // namespace

class TestPanes : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void panesAsCreated();
    void openReadsByContentNotName();
    void openFailureKeepsThePane();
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
    QTemporaryDir dir_;
    TfrmMain* w_ = nullptr;
    std::shared_ptr<ScriptedDialogs> dialogs_;
    QList<MessageRequest> messages_;
    QMessageBox::StandardButton answer_ = QMessageBox::Yes;
};

void TestPanes::init()
{
    messages_.clear();
    answer_ = QMessageBox::Yes;
    SetMessageHook([this](const MessageRequest& r) {
        messages_ << r;
        return r.kind == MessageRequest::Question ? answer_ : QMessageBox::Ok;
    });
    MainWindowEnvironment env;
    env.settingsPath = dir_.filePath("Verbolo.ini");
    env.installLanguage = QStringLiteral("0409");
    w_ = new TfrmMain(env);
    dialogs_ = std::make_shared<ScriptedDialogs>();
    dialogs_->pdfPath = dir_.filePath("out.pdf");
    w_->SetPaneDialogs(dialogs_);
    w_->show();
    QVERIFY(QTest::qWaitForWindowActive(w_));
}

void TestPanes::cleanup()
{
    delete w_;
    w_ = nullptr;
    SetMessageHook({});
}

void TestPanes::panesAsCreated()
{
    for (QTextEdit* m : {w_->Memo1, w_->Memo2}) {
        QCOMPARE(m->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(m->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(m->lineWrapMode(), QTextEdit::WidgetWidth);
        QCOMPARE(m->contextMenuPolicy(), Qt::CustomContextMenu);
        QVERIFY(!m->accessibleName().isEmpty());
    }
    QCOMPARE(w_->Memo1->document()->blockCount(), 4);
    QVERIFY(!w_->Memo1->document()->isModified());
    QCOMPARE(w_->ActivePane, 0);
    QCOMPARE(w_->FindDialog1->objectName(), QString("FindDialog1"));
    QCOMPARE(w_->ReplaceDialog1->objectName(), QString("ReplaceDialog1"));
    // The two panes share the height: (H - 72) / 2 each, one under the other.
    const int h = (w_->OuterSize().height() - 72) / 2;
    QCOMPARE(w_->Memo1->height(), h);
    QCOMPARE(w_->Memo2->height(), h);
    QCOMPARE(w_->Memo2->y(), w_->Memo1->y() + h);
    w_->Memo2->setFocus();
    QCOMPARE(w_->ActivePane, 2);
    w_->Memo1->setFocus();
    QCOMPARE(w_->ActivePane, 1);
}

void TestPanes::openReadsByContentNotName()
{
    const QString rtfNamedTxt = dir_.filePath("formatted.txt");
    WriteFile(rtfNamedTxt, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello \\b bold\\b0\\par\\qc centred\\par}");
    dialogs_->openPath = rtfNamedTxt;
    w_->Opensourcefile1->trigger();
    QTextDocument* doc = w_->Memo1->document();
    QCOMPARE(doc->toPlainText(), QString("Hello bold\ncentred"));
    QTextCursor c(doc);
    c.setPosition(8);
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
    QCOMPARE(doc->begin().next().blockFormat().alignment(), Qt::AlignHCenter);
    QVERIFY(doc->isModified());   // can be translated straight away
    QVERIFY(w_->Memo1->hasFocus());

    const QString plainNamedRtf = dir_.filePath("plain.rtf");
    WriteFile(plainNamedRtf, "Just \\b text\r\nwith caf\xE9");
    dialogs_->openPath = plainNamedRtf;
    w_->OpenBtn->click();
    QCOMPARE(doc->toPlainText(), QString::fromUtf8("Just \\b text\nwith café"));
    c.setPosition(2);
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Normal));
    QCOMPARE(doc->begin().next().blockFormat().alignment(), Qt::AlignLeft);

    // Cancelling changes nothing but the focus.
    w_->Memo2->setFocus();
    dialogs_->openPath.clear();
    w_->OpenBtn->click();
    QCOMPARE(doc->toPlainText(), QString::fromUtf8("Just \\b text\nwith café"));
    QVERIFY(w_->Memo1->hasFocus());
    QVERIFY(messages_.isEmpty());
}

void TestPanes::openFailureKeepsThePane()
{
    w_->Memo1->setPlainText("keep me");
    const QString missing = dir_.filePath("missing.rtf");
    dialogs_->openPath = missing;
    w_->OpenBtn->click();
    QCOMPARE(w_->Memo1->toPlainText(), QString("keep me"));
    QCOMPARE(messages_.size(), 1);
    QCOMPARE(messages_.at(0).kind, MessageRequest::Error);
    QVERIFY(messages_.at(0).text.contains(missing));
    QVERIFY(messages_.at(0).text.contains("No such file or directory"));
}

void TestPanes::saveWritesPlainTextWithCrLf()
{
    w_->Memo2->setFocus();
    QTest::keyClicks(w_->Memo2, "first");
    QTest::keyClick(w_->Memo2, Qt::Key_Return);
    QTest::keyClicks(w_->Memo2, "second");
    QVERIFY(w_->Memo2->document()->isModified());
    const QString html = w_->Memo2->toHtml();

    dialogs_->savePath = dir_.filePath("result.rtf");
    w_->Open1->trigger();
    QCOMPARE(dialogs_->saveExtension, QString("TXT"));
    QCOMPARE(ReadFile(dialogs_->savePath), QByteArray("first\r\nsecond"));
    QCOMPARE(w_->Memo2->toHtml(), html);   // content and formatting untouched

    dialogs_->savePath = dir_.filePath("noext");
    w_->SaveBtn->click();
    QCOMPARE(ReadFile(dir_.filePath("noext.TXT")), QByteArray("first\r\nsecond"));
    QVERIFY(!QFile::exists(dir_.filePath("noext")));
    QVERIFY(messages_.isEmpty());
}

void TestPanes::saveNeedsTheModifiedFlag()
{
    w_->Memo2->setPlainText("set by a program");
    w_->Memo2->document()->setModified(false);
    dialogs_->savePath = dir_.filePath("never.txt");
    w_->SaveBtn->click();
    QCOMPARE(dialogs_->calls, 0);
    QVERIFY(!QFile::exists(dialogs_->savePath));
}

void TestPanes::saveFailureNamesThePath()
{
    w_->Memo2->setPlainText("precious");
    w_->Memo2->document()->setModified(true);
    const QString bad = dir_.filePath("no-such-folder/out.txt");
    dialogs_->savePath = bad;
    w_->SaveBtn->click();
    QCOMPARE(messages_.size(), 1);
    QVERIFY(messages_.at(0).text.contains(bad));
    QCOMPARE(w_->Memo2->toPlainText(), QString("precious"));
}

void TestPanes::printWritesTheTargetPane()
{
    w_->Memo1->setPlainText("source text is never printed");
    QStringList lines;
    for (int i = 0; i < 150; ++i)
        lines << QStringLiteral("translated line %1").arg(i);
    w_->Memo2->setPlainText(lines.join('\n'));
    w_->Print1->trigger();
    const QByteArray pdf = ReadFile(dialogs_->pdfPath);
    QVERIFY(pdf.startsWith("%PDF"));
    QVERIFY(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page ") >= 2);
    QCOMPARE(w_->Printer()->docName(), QString("Document Printing Session"));
    QVERIFY(messages_.isEmpty());

    // The Print button does the same in the text view; a cancelled dialog prints nothing.
    QFile::remove(dialogs_->pdfPath);
    dialogs_->printOk = false;
    w_->SpeedButton2->click();
    QCOMPARE(dialogs_->calls, 2);
    QVERIFY(!QFile::exists(dialogs_->pdfPath));

    // A printer that cannot start is reported.
    dialogs_->printOk = true;
    dialogs_->pdfPath = dir_.filePath("no-such-folder/out.pdf");
    w_->Print1->trigger();
    QCOMPARE(messages_.size(), 1);
    QCOMPARE(messages_.at(0).kind, MessageRequest::Error);
}

void TestPanes::printButtonInWebViewGivesHint()
{
    w_->ViewMode = 1;
    w_->SpeedButton2Click();
    w_->ViewMode = 0;
    QCOMPARE(dialogs_->calls, 0);
    QCOMPARE(messages_.size(), 1);
    QCOMPARE(messages_.at(0).text, QString("Right-click your mouse, and then select 'Print' on the quick menu."));
}

void TestPanes::commandsDoNothingBeforeAPaneHadFocus()
{
    w_->CB1->setFocus();
    QCOMPARE(w_->ActivePane, 0);
    w_->Memo1->setPlainText("abc abc");
    w_->Memo1->document()->setModified(true);
    w_->Memo2->setPlainText("xyz");
    const QString before1 = w_->Memo1->toHtml();
    const QString before2 = w_->Memo2->toHtml();
    w_->FindDialog1->setFindText("abc");
    w_->ReplaceDialog1->setFindText("abc");

    w_->Clear1->trigger();
    w_->BitBtn6->click();
    w_->BoldBtn->click();
    w_->ItalicBtn->click();
    w_->UnderlineBtn->click();
    w_->FontBtn->click();
    dialogs_->color = QColor(Qt::red);
    w_->SpeedButton1->click();
    w_->FindDialog1Find();
    w_->ReplaceDialog1Replace();

    QCOMPARE(dialogs_->calls, 1);   // only the colour dialog, which comes first
    QCOMPARE(w_->Memo1->toHtml(), before1);
    QCOMPARE(w_->Memo2->toHtml(), before2);
    QVERIFY(!w_->Memo1->textCursor().hasSelection());
    QVERIFY(messages_.isEmpty());
}

void TestPanes::editMenuActsOnTargetWhenFocusIsElsewhere()
{
    w_->Memo1->setPlainText("source");
    w_->Memo2->setPlainText("target");
    w_->CB1->setFocus();
    QVERIFY(!w_->Memo1->hasFocus());
    w_->SelectAll1->trigger();
    QCOMPARE(w_->Memo2->textCursor().selectedText(), QString("target"));
    QVERIFY(!w_->Memo1->textCursor().hasSelection());
    w_->Copy1->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QString("target"));
    w_->Cut1->trigger();
    QCOMPARE(w_->Memo2->toPlainText(), QString());
    w_->Paste1->trigger();
    w_->Paste1->trigger();
    QCOMPARE(w_->Memo2->toPlainText(), QString("targettarget"));
    w_->Undo1->trigger();
    QCOMPARE(w_->Memo2->toPlainText(), QString("target"));
    QCOMPARE(w_->Memo1->toPlainText(), QString("source"));

    // With the focus in the source pane, the same items act there.
    w_->Memo1->setFocus();
    w_->SelectAll1->trigger();
    QCOMPARE(w_->Memo1->textCursor().selectedText(), QString("source"));
}

void TestPanes::undoAndRedo()
{
    w_->Memo1->setFocus();
    w_->Memo1->clear();
    QTest::keyClicks(w_->Memo1, "one");
    QTest::keyClick(w_->Memo1, Qt::Key_Return);
    QTest::keyClicks(w_->Memo1, "two");
    QCOMPARE(w_->Memo1->toPlainText(), QString("one\ntwo"));
    w_->Undo1->trigger();
    const QString undone = w_->Memo1->toPlainText();
    QVERIFY(undone != QString("one\ntwo"));
    // Redo brings back what Undo took away.
    w_->Redo1->trigger();
    QCOMPARE(w_->Memo1->toPlainText(), QString("one\ntwo"));
    w_->Undo2->trigger();
    QCOMPARE(w_->Memo1->toPlainText(), undone);
    // The toolbar's Undo works on the active pane even though it took the focus.
    w_->Redo2->trigger();
    w_->BitBtn6->click();
    QCOMPARE(w_->ActivePane, 1);
    QCOMPARE(w_->Memo1->toPlainText(), undone);
}

void TestPanes::clearButtonAsksOnlyWhenSourceModified()
{
    w_->Memo2->setPlainText("translation");
    w_->ClearBtn->click();
    QVERIFY(messages_.isEmpty());
    QCOMPARE(w_->Memo2->toPlainText(), QString("translation"));
    QVERIFY(w_->Memo1->hasFocus());

    QTest::keyClicks(w_->Memo1, "typed");
    answer_ = QMessageBox::No;
    w_->ClearBtn->click();
    QCOMPARE(messages_.size(), 1);
    QCOMPARE(messages_.at(0).kind, MessageRequest::Question);
    QCOMPARE(messages_.at(0).title, QString("Warning"));
    QCOMPARE(messages_.at(0).text, QString("Clear all content in both windows?"));
    QVERIFY(w_->Memo1->toPlainText().contains("typed"));

    answer_ = QMessageBox::Yes;
    w_->ClearBtn->click();
    QCOMPARE(w_->Memo1->toPlainText(), QString());
    QCOMPARE(w_->Memo2->toPlainText(), QString());
    QVERIFY(!w_->Memo1->document()->isModified());
    QVERIFY(!w_->Memo2->document()->isModified());
    QVERIFY(w_->Memo1->hasFocus());
}

void TestPanes::clearOnePaneResetsItsFlag()
{
    w_->Memo1->setPlainText("source");
    w_->Memo2->setFocus();
    QTest::keyClicks(w_->Memo2, "typed");
    QVERIFY(w_->Memo2->document()->isModified());
    w_->Memo2->selectAll();
    w_->BoldBtn->click();
    w_->CentreBtn->click();   // the source pane's
    w_->Clear1->trigger();
    QCOMPARE(w_->Memo2->toPlainText(), QString());
    QVERIFY(!w_->Memo2->document()->isModified());
    QCOMPARE(w_->Memo1->toPlainText(), QString("source"));
    // Clearing can be taken back.
    w_->Undo1->trigger();
    QCOMPARE(w_->Memo2->toPlainText(), QString("typed"));
    // What is typed into a cleared pane is plain again.
    w_->Clear1->trigger();
    QTest::keyClicks(w_->Memo2, "new");
    QTextCursor probe(w_->Memo2->document());
    probe.setPosition(2);
    QCOMPARE(probe.charFormat().fontWeight(), int(QFont::Normal));
}

void TestPanes::alignmentAlwaysChangesSourcePane()
{
    w_->Memo1->setPlainText("a\nb\nc");
    w_->Memo2->setPlainText("t");
    Select(w_->Memo1, 2, 4);   // "b\nc" touches the second and third paragraphs
    w_->Memo2->setFocus();
    QCOMPARE(w_->ActivePane, 2);
    struct Case { QToolButton* button; Qt::Alignment alignment; };
    for (const Case& c : {Case{w_->CentreBtn, Qt::AlignHCenter}, Case{w_->RightBtn, Qt::AlignRight},
                          Case{w_->LeftBtn, Qt::AlignLeft}}) {
        c.button->click();
        QTextBlock b = w_->Memo1->document()->begin();
        QCOMPARE(b.blockFormat().alignment(), Qt::AlignLeft);
        QCOMPARE(b.next().blockFormat().alignment(), c.alignment);
        QCOMPARE(b.next().next().blockFormat().alignment(), c.alignment);
        QCOMPARE(w_->Memo2->document()->begin().blockFormat().alignment(), Qt::AlignLeft);
        QVERIFY(w_->Memo2->hasFocus());
    }
}

void TestPanes::styleButtonsToggleOnSelectionOrTyping()
{
    w_->Memo2->setPlainText("hello world");
    w_->Memo2->setFocus();
    Select(w_->Memo2, 0, 5);
    struct Case { QToolButton* button; TextStyle style; };
    for (const Case& c : {Case{w_->BoldBtn, TextStyle::Bold}, Case{w_->ItalicBtn, TextStyle::Italic},
                          Case{w_->UnderlineBtn, TextStyle::Underline}}) {
        QTextCursor probe(w_->Memo2->document());
        c.button->click();
        probe.setPosition(3);
        QVERIFY(HasStyle(probe.charFormat(), c.style));
        probe.setPosition(8);
        QVERIFY(!HasStyle(probe.charFormat(), c.style));
        c.button->click();
        probe.setPosition(3);
        QVERIFY(!HasStyle(probe.charFormat(), c.style));
        QVERIFY(!HasStyle(*w_->Scratch, c.style));   // the scratch's styles are emptied
        QVERIFY(w_->Memo2->hasFocus());
    }
    // A half-bold selection becomes bold throughout.
    Select(w_->Memo2, 0, 3);
    w_->BoldBtn->click();
    Select(w_->Memo2, 0, 8);
    w_->BoldBtn->click();
    QTextCursor probe(w_->Memo2->document());
    probe.setPosition(7);
    QVERIFY(HasStyle(probe.charFormat(), TextStyle::Bold));

    // Without a selection the style applies to what is typed next.
    QTextCursor end = w_->Memo2->textCursor();
    end.movePosition(QTextCursor::End);
    w_->Memo2->setTextCursor(end);
    w_->ItalicBtn->click();
    QTest::keyClicks(w_->Memo2, "X");
    probe.movePosition(QTextCursor::End);
    QVERIFY(probe.charFormat().fontItalic());
    probe.setPosition(3);
    QVERIFY(!probe.charFormat().fontItalic());
}

void TestPanes::fontAndColourCommands()
{
    w_->Memo1->setPlainText("some text");
    w_->Memo1->setFocus();
    Select(w_->Memo1, 0, 4);

    QFont chosen("Courier New");
    chosen.setPointSize(18);
    chosen.setBold(true);
    dialogs_->font = chosen;
    w_->FontBtn->click();
    QTextCursor probe(w_->Memo1->document());
    probe.setPosition(2);
    QCOMPARE(probe.charFormat().fontFamilies().toStringList(), QStringList{"Courier New"});
    QCOMPARE(probe.charFormat().fontPointSize(), 18.0);
    QVERIFY(HasStyle(probe.charFormat(), TextStyle::Bold));
    probe.setPosition(7);
    QVERIFY(probe.charFormat().fontPointSize() != 18.0);   // outside the selection
    QVERIFY(!HasStyle(*w_->Scratch, TextStyle::Bold));

    // Without a selection the font becomes the pane's own, which the settings keep.
    QTextCursor caret = w_->Memo1->textCursor();
    caret.clearSelection();
    w_->Memo1->setTextCursor(caret);
    QFont paneFont("Times New Roman");
    paneFont.setPointSize(14);
    dialogs_->font = paneFont;
    w_->FontBtn->click();
    QCOMPARE(w_->Memo1->font().family(), QString("Times New Roman"));
    QCOMPARE(w_->Memo1->font().pointSize(), 14);

    // A cancelled font dialog changes nothing.
    dialogs_->font.reset();
    const QString html = w_->Memo1->toHtml();
    w_->FontBtn->click();
    QCOMPARE(w_->Memo1->toHtml(), html);

    // The colour dialog opens on the last colour chosen, black at first.
    Select(w_->Memo1, 5, 9);
    dialogs_->color = QColor(0, 128, 0);
    w_->SpeedButton1->click();
    QCOMPARE(dialogs_->colorShown, QColor(Qt::black));
    probe.setPosition(7);
    QCOMPARE(probe.charFormat().foreground().color(), QColor(0, 128, 0));
    probe.setPosition(2);
    QVERIFY(probe.charFormat().foreground().color() != QColor(0, 128, 0));
    dialogs_->color.reset();
    w_->SpeedButton1->click();
    QCOMPARE(dialogs_->colorShown, QColor(0, 128, 0));
}

void TestPanes::wordWrapPerPane()
{
    w_->Memo1->setFocus();
    w_->PopMenuPopup();
    QVERIFY(w_->AutoWrap1->isChecked());
    w_->AutoWrap1->trigger();
    QCOMPARE(w_->Memo1->lineWrapMode(), QTextEdit::NoWrap);
    QVERIFY(!w_->AutoWrap1->isChecked());
    QCOMPARE(w_->Memo2->lineWrapMode(), QTextEdit::WidgetWidth);

    w_->CB1->setFocus();   // outside both panes: the target pane
    w_->PopMenuPopup();
    QVERIFY(w_->AutoWrap1->isChecked());
    w_->Memo1->setFocus();
    w_->PopMenuPopup();
    QVERIFY(!w_->AutoWrap1->isChecked());
    w_->AutoWrap1->trigger();
    QCOMPARE(w_->Memo1->lineWrapMode(), QTextEdit::WidgetWidth);
    QVERIFY(w_->AutoWrap1->isChecked());
}

void TestPanes::findNextWalksForwardCaseSensitive()
{
    w_->Memo2->setPlainText("one Two two\ntwo");
    w_->Memo2->setFocus();
    QTextCursor caret = w_->Memo2->textCursor();
    caret.setPosition(9);   // the caret in the middle, nothing selected
    w_->Memo2->setTextCursor(caret);

    w_->Find1->trigger();
    QVERIFY(w_->FindDialog1->isVisible());
    QVERIFY(!w_->FindDialog1->isModal());
    w_->FindDialog1->setFindText("two");
    QTest::mouseClick(w_->FindDialog1->FindNextBtn, Qt::LeftButton);
    QCOMPARE(w_->Memo2->textCursor().selectionStart(), 8);   // from the beginning, not the caret
    QCOMPARE(w_->Memo2->textCursor().selectedText(), QString("two"));
    QVERIFY(!w_->FindDialog1->isVisible());   // a match closes the find dialog

    // The replace dialog's Find Next walks on with its own text; it stays open.
    w_->Replace1->trigger();
    w_->ReplaceDialog1->setFindText("two");
    QTest::mouseClick(w_->ReplaceDialog1->FindNextBtn, Qt::LeftButton);
    QCOMPARE(w_->Memo2->textCursor().selectionStart(), 12);
    QVERIFY(w_->ReplaceDialog1->isVisible());
    // After the last one nothing happens.
    w_->ReplaceDialog1->FindNextBtn->click();
    QCOMPARE(w_->Memo2->textCursor().selectionStart(), 12);

    // Letter case counts, and a failed search is silent.
    w_->FindDialog1->setFindText("TWO");
    w_->FindDialog1Find();
    QCOMPARE(w_->Memo2->textCursor().selectionStart(), 12);
    w_->FindDialog1->setFindText("Two");
    Select(w_->Memo2, 0, 0);
    w_->FindDialog1Find();
    QCOMPARE(w_->Memo2->textCursor().selectionStart(), 4);
    QVERIFY(messages_.isEmpty());
    // The dialogs keep their texts.
    w_->Find1->trigger();
    QCOMPARE(w_->FindDialog1->findText(), QString("Two"));
    QCOMPARE(w_->ReplaceDialog1->findText(), QString("two"));
    w_->FindDialog1->close();
    w_->ReplaceDialog1->close();
}

void TestPanes::replaceAndReplaceAll()
{
    w_->Memo2->setPlainText("cat cat cat");
    w_->Memo2->setFocus();
    Select(w_->Memo2, 8, 11);   // the selection is ignored
    w_->Replace1->trigger();
    w_->ReplaceDialog1->setFindText("cat");
    w_->ReplaceDialog1->setReplaceText("dog");
    QTest::mouseClick(w_->ReplaceDialog1->ReplaceBtn, Qt::LeftButton);
    QCOMPARE(w_->Memo2->toPlainText(), QString("dog cat cat"));

    QTest::mouseClick(w_->ReplaceDialog1->ReplaceAllBtn, Qt::LeftButton);
    QCOMPARE(w_->Memo2->toPlainText(), QString("dog dog dog"));
    QVERIFY(messages_.isEmpty());
    // One Undo takes the whole Replace All back.
    w_->Memo2->undo();
    QCOMPARE(w_->Memo2->toPlainText(), QString("dog cat cat"));
    w_->Memo2->redo();

    struct Case { const char* find; const char* message; };
    for (const Case& c : {Case{"cat", "Cannot find cat string."}, Case{"", "Cannot find  string."}}) {
        messages_.clear();
        w_->ReplaceDialog1->setFindText(QString::fromLatin1(c.find));
        w_->ReplaceDialog1->ReplaceAllBtn->click();
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_.at(0).kind, MessageRequest::Error);
        QCOMPARE(messages_.at(0).text, QString::fromLatin1(c.message));
        QCOMPARE(w_->Memo2->toPlainText(), QString("dog dog dog"));
    }
    // The pane keeps showing its selection without the focus.
    QCOMPARE(w_->Memo2->palette().color(QPalette::Inactive, QPalette::Highlight),
             w_->Memo2->palette().color(QPalette::Active, QPalette::Highlight));
    w_->ReplaceDialog1->close();
}

void TestPanes::contextMenuShowsPopMenu()
{
    const QList<QAction*> items = w_->PopMenu->actions();
    QStringList texts;
    for (QAction* a : items)
        texts << (a->isSeparator() ? QString("-") : a->text());
    QCOMPARE(texts, (QStringList{"Undo", "Redo", "-", "Clear", "-", "Copy", "Paste", "Cut", "Select All", "-",
                                 "Find ...", "Replace", "-", "Auto Wrap"}));
    w_->Memo1->setFocus();
    w_->Memo1->setLineWrapMode(QTextEdit::NoWrap);
    emit w_->Memo1->customContextMenuRequested(QPoint(5, 5));
    QTRY_VERIFY(w_->PopMenu->isVisible());
    QVERIFY(!w_->AutoWrap1->isChecked());   // set from the focused pane as it opened
    w_->PopMenu->close();
}

QTEST_MAIN(TestPanes)
#include "tst_panes.moc"
