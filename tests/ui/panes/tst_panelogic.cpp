// The panes' plain classes: the plain-text writer, default extension, file
// errors, search and replace, and the character attributes of a selection.
#include "ui/panes/documentfile.h"
#include "ui/panes/plaintextwriter.h"
#include "ui/panes/textattributes.h"
#include "ui/panes/textsearch.h"

#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

using namespace verbolo;

class TestPaneLogic : public QObject {
    Q_OBJECT
private slots:
    void plainTextUsesCrLf();
    void writesAndReplacesFilesSafely();
    void defaultExtension_data();
    void defaultExtension();
    void findsForwardCaseSensitive_data();
    void findsForwardCaseSensitive();
    void replacesFirstAndAll();
    void selectionAttributesTakeUniformStylesOnly();
};

void TestPaneLogic::plainTextUsesCrLf()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText("first");
    c.insertBlock();
    c.insertText(QString("second") + QChar(QChar::LineSeparator) + QString::fromUtf8("line é"));
    c.insertBlock();
    QCOMPARE(PlainTextOf(doc), QString::fromUtf8("first\r\nsecond\r\nline é\r\n"));
    QCOMPARE(PlainTextBytes(doc), QByteArray("first\r\nsecond\r\nline \xC3\xA9\r\n"));
    QTextDocument empty;
    QCOMPARE(PlainTextBytes(empty), QByteArray());
}

void TestPaneLogic::writesAndReplacesFilesSafely()
{
    QTemporaryDir dir;
    QTextDocument doc;
    doc.setPlainText("a\nb");
    const QString path = dir.filePath("out.rtf");
    QString error;
    QVERIFY(WritePlainTextFile(doc, path, &error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("a\r\nb"));

    const QString missing = dir.filePath("no/such/folder/x.txt");
    QVERIFY(!WritePlainTextFile(doc, missing, &error));
    QVERIFY2(error.contains(missing) && error.contains("No such file or directory"), qPrintable(error));

    QByteArray bytes;
    QVERIFY(!ReadDocumentFile(dir.filePath("absent.txt"), &bytes, &error));
    QVERIFY2(error.startsWith("Cannot open \"" + dir.filePath("absent.txt") + "\" for reading."), qPrintable(error));
    QVERIFY(!ReadDocumentFile(dir.path(), &bytes, &error));
    QVERIFY2(error.contains(dir.path()), qPrintable(error));
}

void TestPaneLogic::defaultExtension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("result");
    QTest::newRow("bare name") << "/tmp/x/result" << "/tmp/x/result.TXT";
    QTest::newRow("rtf kept") << "/tmp/x/result.rtf" << "/tmp/x/result.rtf";
    QTest::newRow("dot in folder only") << "/tmp/x.d/result" << "/tmp/x.d/result.TXT";
    QTest::newRow("txt kept") << "r.txt" << "r.txt";
}

void TestPaneLogic::defaultExtension()
{
    QFETCH(QString, path);
    QFETCH(QString, result);
    QCOMPARE(WithDefaultExtension(path, "TXT"), result);
}

void TestPaneLogic::findsForwardCaseSensitive_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("at");
    // text: "abc Abc abc"
    QTest::newRow("from start") << "abc" << 0 << 0;
    QTest::newRow("after first") << "abc" << 1 << 8;
    QTest::newRow("case matters") << "Abc" << 0 << 4;
    QTest::newRow("other case absent") << "ABC" << 0 << -1;
    QTest::newRow("past the last") << "abc" << 9 << -1;
    QTest::newRow("empty never found") << "" << 0 << -1;
}

void TestPaneLogic::findsForwardCaseSensitive()
{
    QFETCH(QString, what);
    QFETCH(int, from);
    QFETCH(int, at);
    QTextDocument doc;
    doc.setPlainText("abc Abc abc");
    QCOMPARE(FindForward(&doc, what, from), at);
}

void TestPaneLogic::replacesFirstAndAll()
{
    QTextDocument doc;
    doc.setPlainText("cat cat\ncat");
    QTextCursor after = ReplaceFirst(&doc, "cat", "dog");
    QCOMPARE(doc.toPlainText(), QString("dog cat\ncat"));
    QCOMPARE(after.position(), 3);
    QVERIFY(ReplaceFirst(&doc, "cow", "x").isNull());

    // Every occurrence in one step; a replacement holding the find text is
    // not searched again.
    QCOMPARE(ReplaceAll(&doc, "cat", "catcat", &after), 2);
    QCOMPARE(doc.toPlainText(), QString("dog catcat\ncatcat"));
    QCOMPARE(after.position(), doc.toPlainText().size());
    doc.undo();
    QCOMPARE(doc.toPlainText(), QString("dog cat\ncat"));
    QCOMPARE(ReplaceAll(&doc, "", "x"), 0);
    QCOMPARE(ReplaceAll(&doc, "CAT", "x"), 0);
}

void TestPaneLogic::selectionAttributesTakeUniformStylesOnly()
{
    QTextEdit edit;
    QFont f("Arial");
    f.setPointSize(10);
    edit.setFont(f);
    QTextCursor c = edit.textCursor();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontFamilies(QStringList{"Courier"});
    c.insertText("bold", bold);
    c.insertText(" plain", QTextCharFormat());

    c.setPosition(0);
    c.setPosition(4, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
    QTextCharFormat a = SelectionAttributes(&edit);
    QVERIFY(HasStyle(a, TextStyle::Bold));
    QCOMPARE(a.fontFamilies().toStringList(), QStringList{"Courier"});

    c.setPosition(2);
    c.setPosition(8, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
    a = SelectionAttributes(&edit);
    QVERIFY(!HasStyle(a, TextStyle::Bold));   // mixed: the style counts as absent
    QCOMPARE(a.fontFamilies().toStringList(), QStringList{"Courier"});   // the first character's

    // Writing to a selection formats the selection; without one, the typing format.
    SetStyle(a, TextStyle::Italic, true);
    TextAttributes(&edit).Assign(a);
    c.setPosition(7);
    QVERIFY(c.charFormat().fontItalic());
    c.setPosition(1);
    QVERIFY(!c.charFormat().fontItalic());
    c.setPosition(10);
    edit.setTextCursor(c);
    TextAttributes typing(&edit);
    QVERIFY(!typing.isSelection());
    QTextCharFormat u = typing.Read();
    QCOMPARE(u.fontPointSize(), 10.0);
    SetStyle(u, TextStyle::Underline, true);
    typing.Assign(u);
    QVERIFY(edit.currentCharFormat().fontUnderline());
    QVERIFY(!edit.toHtml().contains("underline"));   // no text changed
}

QTEST_MAIN(TestPaneLogic)
#include "tst_panelogic.moc"
