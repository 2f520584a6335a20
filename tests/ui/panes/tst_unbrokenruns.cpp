// Runs of text without break opportunities, and the pane that wraps them
// anywhere so that laying them out stays linear, text unchanged.
#include "ui/panes/unbrokenruns.h"

#include <QApplication>
#include <QTextEdit>
#include <QtTest>

using namespace verbolo;

class TstUnbrokenRuns : public QObject {
    Q_OBJECT
private slots:
    void longestRun_data();
    void longestRun();
    void paneWrapsAnywhereOnlyForLongRuns();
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

QTEST_MAIN(TstUnbrokenRuns)
#include "tst_unbrokenruns.moc"
