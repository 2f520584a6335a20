// PaneAppender: pieces end up after the pane's text exactly and in order,
// quick successions go in together on a real timer, the appender's
// insertions undo as one step unless the pane was edited in between, a
// pane that goes away while text is held is no fault, and a long last
// paragraph that pieces join keeps its measurements and ends laid out whole.
#include "ui/panes/paneappender.h"
#include "ui/panes/unbrokenruns.h"

#include <QApplication>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

using namespace verbolo;

class TstPaneAppender : public QObject {
    Q_OBJECT
private slots:
    void piecesFollowTheTextExactly();
    void quickPiecesGoInTogetherOnTheTimer();
    void insertionsUndoAsOneStep();
    void anEditBetweenStartsANewUndoStep();
    void paneGoneWhileHolding();
    void longParagraphGrowsLaidOut();
};

void TstPaneAppender::piecesFollowTheTextExactly()
{
    QTextEdit pane;
    pane.setHtml(QStringLiteral("<b>Bold</b>"));
    const QStringList pieces{QStringLiteral("one\ntwo "), QStringLiteral("three"), QString(),
                             QStringLiteral("\n\nfour\u00e9\U0001F600"), QString(5000, QLatin1Char('x'))};
    {
        PaneAppender appender(&pane);
        for (const QString& p : pieces)
            appender.append(p);
    }
    QCOMPARE(pane.toPlainText(), QStringLiteral("Bold") + pieces.join(QString()));
    QTextCursor c(pane.document());
    c.setPosition(1);
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));  // the earlier text keeps its look
}

void TstPaneAppender::quickPiecesGoInTogetherOnTheTimer()
{
    QTextEdit pane;
    PaneAppender appender(&pane);
    appender.append(QStringLiteral("a"));
    QCOMPARE(pane.toPlainText(), QStringLiteral("a"));  // the first piece at once
    appender.append(QStringLiteral("b"));
    appender.append(QStringLiteral("c"));
    QVERIFY(appender.holding());
    QCOMPARE(pane.toPlainText(), QStringLiteral("a"));
    // The event loop runs on; the timer puts them in.
    QTRY_COMPARE(pane.toPlainText(), QStringLiteral("abc"));
    QVERIFY(!appender.holding());
    appender.append(QStringLiteral("d"));
    appender.flush();
    QCOMPARE(pane.toPlainText(), QStringLiteral("abcd"));
}

void TstPaneAppender::insertionsUndoAsOneStep()
{
    QTextEdit pane;
    pane.setPlainText(QStringLiteral("Earlier"));
    {
        PaneAppender appender(&pane);
        for (int i = 0; i < 4; ++i) {
            appender.append(QStringLiteral(" piece\n%1").arg(i));
            appender.flush();
        }
    }
    QCOMPARE(pane.toPlainText(), QStringLiteral("Earlier piece\n0 piece\n1 piece\n2 piece\n3"));
    pane.undo();
    QCOMPARE(pane.toPlainText(), QStringLiteral("Earlier"));
}

void TstPaneAppender::anEditBetweenStartsANewUndoStep()
{
    QTextEdit pane;
    PaneAppender appender(&pane);
    appender.append(QStringLiteral("first"));
    appender.flush();
    QTextCursor typed(pane.document());
    typed.movePosition(QTextCursor::End);
    typed.insertText(QStringLiteral("!"));
    appender.append(QStringLiteral(" second"));
    appender.flush();
    QCOMPARE(pane.toPlainText(), QStringLiteral("first! second"));
    pane.undo();
    QCOMPARE(pane.toPlainText(), QStringLiteral("first!"));
}

void TstPaneAppender::paneGoneWhileHolding()
{
    auto* pane = new QTextEdit;
    PaneAppender appender(pane);
    appender.append(QStringLiteral("a"));
    appender.append(QStringLiteral("b"));
    QVERIFY(appender.holding());
    delete pane;
    appender.flush();  // nothing to put it into, and no fault
    QTest::qWait(PaneAppender::kFlushIntervalMs * 2);
}

// Pieces that join a last paragraph reaching far below the view: once it is
// long it keeps its layout's measurements, and it is laid out whole, every
// line of it, as soon as the appender has ended; the run undoes as one step.
void TstPaneAppender::longParagraphGrowsLaidOut()
{
    QTextEdit pane;
    pane.resize(300, 200);
    pane.show();
    const QString words = QStringLiteral("word and another word ").repeated(100);
    pane.setPlainText(words);
    const QTextLayout* layout = pane.document()->firstBlock().layout();
    QTRY_VERIFY(layout->lineCount() > 0);
    const int lineCount = layout->lineCount();
    {
        PaneAppender appender(&pane);
        for (int i = 0; i < 20; ++i) {
            appender.append(words);
            appender.flush();
        }
    }
    QCOMPARE(pane.toPlainText(), words.repeated(21));
    QVERIFY(words.size() * 21 >= kLongParagraph);
    QVERIFY(layout->cacheEnabled());
    QVERIFY(layout->lineCount() > 20 * lineCount);
    pane.undo();
    QCOMPARE(pane.toPlainText(), words);
}

QTEST_MAIN(TstPaneAppender)
#include "tst_paneappender.moc"
