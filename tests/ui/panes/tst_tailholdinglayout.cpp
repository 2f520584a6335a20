// The tail-holding layout: text added below the visible area stays out of
// the layout while held; once released, the pane ends with the layout it
// would have had without the hold (each paragraph right below the one
// before, the view where it was), laid out in steps between events; an edit
// above held text lays everything out again.
#include "ui/panes/tailholdinglayout.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>
#include <QtTest>

using namespace verbolo;

namespace {

// A shown pane 300 pixels wide with the tail-holding layout.
class HoldingPane : public QTextEdit {
public:
    explicit HoldingPane(int height = 200)
    {
        InstallTailHoldingLayout(this);
        resize(300, height);
        show();
    }
};

} // namespace

class TstTailHoldingLayout : public QObject {
    Q_OBJECT
private slots:
    void heldTextIsLaidOutAfterRelease();
    void visibleTextIsLaidOutAtOnce();
    void editAboveHeldTextLaysOutAgain();
    void paragraphLengthenedBelowViewKeepsItsLines();

private:
    static QString lines(int from, int count);
    static void waitLaidOut(QTextEdit& pane);
    // Every paragraph laid out, each right below the one before.
    static void verifyLaidOutInOrder(const QTextEdit& pane);
};

QString TstTailHoldingLayout::lines(int from, int count)
{
    QString text;
    for (int i = from; i < from + count; ++i)
        text += QStringLiteral("\nParagraph %1 with some words to wrap over the pane's width, and some more.").arg(i);
    return text;
}

void TstTailHoldingLayout::waitLaidOut(QTextEdit& pane)
{
    QTRY_VERIFY_WITH_TIMEOUT(LaidOutCompletely(&pane), 10000);
}

void TstTailHoldingLayout::verifyLaidOutInOrder(const QTextEdit& pane)
{
    qreal y = -1;
    for (QTextBlock b = pane.document()->firstBlock(); b.isValid(); b = b.next()) {
        const QTextLayout* layout = b.layout();
        QVERIFY2(layout->lineCount() > 0, qPrintable(b.text()));
        if (y >= 0)
            QCOMPARE(layout->position().y(), y);
        y = layout->position().y() + layout->boundingRect().height();
    }
}

void TstTailHoldingLayout::heldTextIsLaidOutAfterRelease()
{
    HoldingPane pane;
    pane.setPlainText(lines(0, 100));
    waitLaidOut(pane);
    // Well down, with the last paragraph below the view.
    const int maximum = pane.verticalScrollBar()->maximum();
    const int value = maximum * 3 / 4;
    pane.verticalScrollBar()->setValue(value);

    HoldTail(&pane);
    const int end = pane.document()->characterCount() - 1;
    QTextCursor cursor(pane.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(lines(100, 300));
    QCOMPARE(HeldFrom(&pane), end);
    QVERIFY(!LaidOutCompletely(&pane));
    QVERIFY(pane.document()->lastBlock().layout()->lineCount() == 0);  // not laid out
    QCoreApplication::processEvents();
    QCOMPARE(pane.verticalScrollBar()->maximum(), maximum);
    QVERIFY(pane.document()->lastBlock().layout()->lineCount() == 0);

    ReleaseTail(&pane);
    QCOMPARE(HeldFrom(&pane), -1);
    QCOMPARE(pane.verticalScrollBar()->value(), value);  // the view keeps its place
    waitLaidOut(pane);
    verifyLaidOutInOrder(pane);
    QVERIFY(pane.verticalScrollBar()->maximum() > 3 * maximum);
    QCOMPARE(pane.toPlainText(), lines(0, 400));
}

void TstTailHoldingLayout::visibleTextIsLaidOutAtOnce()
{
    HoldingPane pane(400);
    pane.setPlainText(QStringLiteral("First"));
    waitLaidOut(pane);
    HoldTail(&pane);
    QTextCursor cursor(pane.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(lines(0, 2));
    QCOMPARE(HeldFrom(&pane), -1);
    QVERIFY(LaidOutCompletely(&pane));
    verifyLaidOutInOrder(pane);
    ReleaseTail(&pane);
}

void TstTailHoldingLayout::editAboveHeldTextLaysOutAgain()
{
    HoldingPane pane;
    pane.setPlainText(lines(0, 30));
    waitLaidOut(pane);
    HoldTail(&pane);
    QTextCursor cursor(pane.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(lines(30, 100));
    QVERIFY(HeldFrom(&pane) > 0);
    QTextCursor(pane.document()).insertText(QStringLiteral("Typed at the top. "));
    QCOMPARE(HeldFrom(&pane), -1);
    waitLaidOut(pane);
    verifyLaidOutInOrder(pane);
    QCOMPARE(pane.toPlainText(), QStringLiteral("Typed at the top. ") + lines(0, 130));
    ReleaseTail(&pane);
}

// A long last paragraph that reaches below the view: what joins it is held,
// its lines keep showing its beginning, and it is laid out whole on release.
void TstTailHoldingLayout::paragraphLengthenedBelowViewKeepsItsLines()
{
    HoldingPane pane;
    const QString words = QStringLiteral("word and another word ").repeated(200);
    pane.setPlainText(words);
    waitLaidOut(pane);
    const int lineCount = pane.document()->firstBlock().layout()->lineCount();
    HoldTail(&pane, TailHold::All);
    QTextCursor cursor(pane.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(words);
    QCOMPARE(HeldFrom(&pane), words.size());
    QTextLayout* layout = pane.document()->firstBlock().layout();
    QCOMPARE(layout->lineCount(), lineCount);
    QCOMPARE(layout->lineAt(0).textStart(), 0);
    pane.viewport()->repaint();  // draws the lines it has
    ReleaseTail(&pane);
    waitLaidOut(pane);
    QVERIFY(pane.document()->firstBlock().layout()->lineCount() >= 2 * lineCount - 1);
    QCOMPARE(pane.toPlainText(), words + words);
}

QTEST_MAIN(TstTailHoldingLayout)
#include "tst_tailholdinglayout.moc"
