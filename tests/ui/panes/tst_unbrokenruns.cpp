// Runs of text without break opportunities, and the pane that wraps them
// anywhere so that laying them out stays linear, text unchanged.
#include "ui/panes/unbrokenruns.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QtTest>

using namespace verbolo;

class TstUnbrokenRuns : public QObject {
    Q_OBJECT
private slots:
    void longestRun_data();
    void longestRun();
    void paneWrapsAnywhereOnlyForLongRuns();
    void wrapModeForAppendedText_data();
    void wrapModeForAppendedText();
    void longLastParagraphKeepsItsLayout_data();
    void longLastParagraphKeepsItsLayout();
    void longParagraphsKeepTheirLayoutWithinTheBudget_data();
    void longParagraphsKeepTheirLayoutWithinTheBudget();
};

void TstUnbrokenRuns::longestRun_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("longest");
    const QString letters(3000, QLatin1Char('a'));
    QTest::newRow("empty") << QString() << qsizetype(0);
    QTest::newRow("words") << QStringLiteral("ab cde f") << qsizetype(4);
    QTest::newRow("line ends") << QStringLiteral("abcd\nef") << qsizetype(5);
    QTest::newRow("long run at the end") << (QStringLiteral("x ") + letters) << qsizetype(3000);
    QTest::newRow("long run at the start") << (letters + QStringLiteral("\nx")) << qsizetype(3001);
    // Ideographs break between each other without any blank.
    QTest::newRow("ideographs") << QString(3000, QChar(0x65E5)) << qsizetype(1);
    // A blank that does not allow a break does not end the run.
    QTest::newRow("no-break space") << (letters + QChar(0x00A0) + letters) << qsizetype(6001);
}

void TstUnbrokenRuns::longestRun()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, longest);
    QCOMPARE(LongestUnbrokenRun(text), longest);
}

void TstUnbrokenRuns::paneWrapsAnywhereOnlyForLongRuns()
{
    QTextEdit pane;
    const QTextOption::WrapMode wordWrap = pane.wordWrapMode();
    const QString ordinary = QStringLiteral("a few words of an ordinary paragraph\n").repeated(200);
    WrapForAppendedText(&pane, ordinary);
    pane.insertPlainText(ordinary);
    QCOMPARE(pane.wordWrapMode(), wordWrap);

    const QString unbroken(kLongestWordWrapRun + 1, QLatin1Char('z'));
    WrapForAppendedText(&pane, unbroken);
    pane.moveCursor(QTextCursor::End);
    pane.insertPlainText(unbroken);
    QCOMPARE(pane.wordWrapMode(), QTextOption::WrapAnywhere);
    QCOMPARE(pane.toPlainText(), ordinary + unbroken);
    // Ordinary text after it keeps the pane as it is ...
    WrapForAppendedText(&pane, ordinary);
    QCOMPARE(pane.wordWrapMode(), QTextOption::WrapAnywhere);
    // ... until the pane has been emptied.
    pane.clear();
    WrapForAppendedText(&pane, ordinary);
    QCOMPARE(pane.wordWrapMode(), wordWrap);
}

void TstUnbrokenRuns::wrapModeForAppendedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("anywhere");
    const qsizetype n = kLongestWordWrapRun;
    QTest::newRow("words") << QStringLiteral("some words ").repeated(n) << false;
    QTest::newRow("letters") << QString(n + 1, QLatin1Char('z')) << true;
    QTest::newRow("words, then letters") << (QStringLiteral("some words ").repeated(n) + QString(n + 1, 'z')) << true;
    // The blank after a word belongs to its run.
    QTest::newRow("letters and a blank, just short enough") << (QString(n - 1, 'z') + QStringLiteral(" a")) << false;
    QTest::newRow("letters and a blank, one too many") << (QString(n, 'z') + QStringLiteral(" a")) << true;
    // Blanks the rules allow no break at: after an opening parenthesis.
    QTest::newRow("blanks without breaks") << QStringLiteral("( a").repeated(n) << true;
    QTest::newRow("accented words") << QStringLiteral("été à ").repeated(n) << false;
    QTest::newRow("ideographs") << QString(n + 1, QChar(0x65E5)) << false;
}

void TstUnbrokenRuns::wrapModeForAppendedText()
{
    QFETCH(QString, text);
    QFETCH(bool, anywhere);
    QTextEdit pane;
    WrapForAppendedText(&pane, text);
    QCOMPARE(pane.wordWrapMode() == QTextOption::WrapAnywhere, anywhere);
    // The same text in pieces appended one after another: a run may cross
    // from one piece into the next.
    for (const qsizetype length : {qsizetype(1), qsizetype(700), text.size()}) {
        QStringList pieces;
        for (qsizetype at = 0; at < text.size(); at += length)
            pieces << text.mid(at, length);
        QTextEdit piecesPane;
        WrapForAppendedText(&piecesPane, pieces);
        QVERIFY2((piecesPane.wordWrapMode() == QTextOption::WrapAnywhere) == anywhere, qPrintable(QString::number(length)));
    }
}

void TstUnbrokenRuns::longLastParagraphKeepsItsLayout_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("appended");
    QTest::addColumn<bool>("kept");
    const QString half(kLongParagraph / 2, QLatin1Char('a'));
    QTest::newRow("short") << QStringLiteral("words") << QStringLiteral(" more words") << false;
    QTest::newRow("long answer") << QString() << (half + half) << true;
    QTest::newRow("grows long") << half << half << true;
    QTest::newRow("long only after a line break") << half << (QStringLiteral("\n") + half + half) << false;
    QTest::newRow("long only before a line break") << half << (half + QStringLiteral("\nx")) << true;
}

void TstUnbrokenRuns::longLastParagraphKeepsItsLayout()
{
    QFETCH(QString, before);
    QFETCH(QString, appended);
    QFETCH(bool, kept);
    QTextEdit pane;
    pane.setPlainText(before);
    KeepLayoutOfLongLastParagraph(&pane, appended);
    QTextCursor c(pane.document());
    c.movePosition(QTextCursor::End);
    const QTextBlock last = c.block();
    c.insertText(appended);
    QCOMPARE(last.layout()->cacheEnabled(), kept);
    QCOMPARE(pane.toPlainText(), before + appended);
}

void TstUnbrokenRuns::longParagraphsKeepTheirLayoutWithinTheBudget_data()
{
    QTest::addColumn<QList<int>>("lengths");  // of the paragraphs' texts
    QTest::addColumn<QList<bool>>("kept");
    const int half = int(kKeptLayoutBudget / 2);
    QTest::newRow("short") << QList<int>{100, kLongParagraph - 2} << QList<bool>{false, false};
    QTest::newRow("long") << QList<int>{kLongParagraph - 1, 5} << QList<bool>{true, false};
    // Wherever they start among short ones, and last in the change.
    QTest::newRow("among short ones") << QList<int>{0, kLongParagraph - 1, 10, 0, 7, kLongParagraph - 1}
                                      << QList<bool>{false, true, false, false, false, true};
    QTest::newRow("within the budget") << QList<int>{half - 1, 7, half - 1} << QList<bool>{true, false, true};
    // A paragraph's length counts its end.
    QTest::newRow("budget spent") << QList<int>{half - 1, half - 1, kLongParagraph} << QList<bool>{true, true, false};
    QTest::newRow("one character over") << QList<int>{half, half} << QList<bool>{true, false};
}

// As the panes have it: the document's changes keep the layouts of the long
// paragraphs they make, until the budget is spent; what a deleted paragraph
// kept is free again.
void TstUnbrokenRuns::longParagraphsKeepTheirLayoutWithinTheBudget()
{
    QFETCH(QList<int>, lengths);
    QFETCH(QList<bool>, kept);
    QTextDocument doc;
    doc.documentLayout();  // the document tells of changes once it has a layout, as in a pane
    connect(&doc, &QTextDocument::contentsChange, &doc,
            [&doc](int from, int, int added) { KeepLayoutsOfLongParagraphs(&doc, from, added); });
    QStringList paragraphs;
    for (const int n : lengths)
        paragraphs << QString(n, QLatin1Char('x'));
    QTextCursor(&doc).insertText(paragraphs.join(QLatin1Char('\n')));
    for (int i = 0; i < lengths.size(); ++i)
        QVERIFY2(doc.findBlockByNumber(i).layout()->cacheEnabled() == kept[i], qPrintable(QString::number(i)));

    // Typing into a kept paragraph keeps it; once the text is deleted, what
    // it kept is free again for a new long paragraph.
    const QTextBlock first = doc.firstBlock();
    QTextCursor typing(first);
    typing.insertText(QStringLiteral("y"));
    QCOMPARE(first.layout()->cacheEnabled(), kept[0]);
    QTextCursor all(&doc);
    all.select(QTextCursor::Document);
    all.removeSelectedText();
    all.insertText(QLatin1Char('\n') + QString(int(kKeptLayoutBudget) - 2, QLatin1Char('z')));
    QVERIFY(doc.lastBlock().layout()->cacheEnabled());
}

QTEST_MAIN(TstUnbrokenRuns)
#include "tst_unbrokenruns.moc"
