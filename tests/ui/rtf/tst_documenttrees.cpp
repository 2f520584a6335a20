// A document opened without an undo history gets its text's pieces and its
// blocks added to its trees in bulk. The trees must keep every rule that
// the text document's own edits rely on (the sizes each node keeps of its
// left subtree, the colours that keep them balanced, the node count), and
// the document must then edit, undo and lay out as one written by a cursor.
#include "ui/rtf/documentloader.h"
#include "ui/rtf/rtfbuilder.h"
#include "ui/rtf/rtfreader.h"
#include "writtenbycursor.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtGui/private/qtextdocument_p.h>
#include <QtTest>

using namespace verbolo;

namespace {

// What is wrong with the tree of MAP; empty when nothing is.
template <class Fragment>
class TreeCheck {
public:
    static constexpr int kFields = Fragment::size_array_max;
    static constexpr quint32 kRed = 0;

    explicit TreeCheck(const QFragmentMap<Fragment>& map) : map_(map) {}

    QString fault()
    {
        if (map_.numNodes() == 0)
            return {};
        uint root = map_.firstNode();
        while (map_.fragment(root)->parent)
            root = map_.fragment(root)->parent;
        if (map_.fragment(root)->color == kRed)
            return QStringLiteral("red root");
        quint32 total[kFields];
        walk(root, 0, total);
        if (fault_.isEmpty() && nodes_ != map_.numNodes())
            fault_ = QStringLiteral("%1 nodes in the tree, %2 counted").arg(nodes_).arg(map_.numNodes());
        return fault_;
    }

private:
    // The black height below X; TOTAL gets the sizes of X's subtree.
    int walk(uint x, uint parent, quint32* total)
    {
        std::fill(total, total + kFields, 0u);
        if (!x || !fault_.isEmpty())
            return 0;
        ++nodes_;
        const Fragment* f = map_.fragment(x);
        if (f->parent != parent)
            fault_ = QStringLiteral("node %1 names the wrong parent").arg(x);
        if (f->size_array[0] == 0)
            fault_ = QStringLiteral("node %1 is empty").arg(x);
        for (uint child : {f->left, f->right})
            if (f->color == kRed && child && map_.fragment(child)->color == kRed)
                fault_ = QStringLiteral("red node %1 has a red child").arg(x);
        quint32 left[kFields], right[kFields];
        const int l = walk(f->left, x, left);
        const int r = walk(f->right, x, right);
        if (l != r)
            fault_ = QStringLiteral("node %1: black heights %2 and %3").arg(x).arg(l).arg(r);
        for (int i = 0; i < kFields; ++i) {
            if (f->size_left_array[i] != left[i])
                fault_ = QStringLiteral("node %1 keeps %2 as its left size %3, not %4")
                             .arg(x).arg(f->size_left_array[i]).arg(i).arg(left[i]);
            total[i] = left[i] + f->size_array[i] + right[i];
        }
        return l + (f->color == kRed ? 0 : 1);
    }

    const QFragmentMap<Fragment>& map_;
    QString fault_;
    int nodes_ = 0;
};

QString TreeFaults(QTextDocument& doc)
{
    QTextDocumentPrivate* d = QTextDocumentPrivate::get(&doc);
    const QString fragments = TreeCheck<QTextFragmentData>(d->fragmentMap()).fault();
    const QString blocks = TreeCheck<QTextBlockData>(d->blockMap()).fault();
    return fragments.isEmpty() && blocks.isEmpty() ? QString() : "pieces: " + fragments + "; blocks: " + blocks;
}

// Edits all over DOC: typing inside a run, a new block, a format over many
// runs, a selection over many blocks removed, and text at both ends.
void Edit(QTextDocument& doc)
{
    const int n = doc.characterCount();
    QTextCursor c(&doc);
    c.setPosition(n / 3);
    c.insertText(QStringLiteral("typed"));
    c.setPosition(n / 2);
    c.insertBlock();
    c.setPosition(n / 5);
    c.setPosition(n / 4, QTextCursor::KeepAnchor);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    c.mergeCharFormat(italic);
    c.setPosition(n / 2 + 10);
    c.setPosition(3 * n / 4, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral(" end"));
    c.movePosition(QTextCursor::Start);
    c.insertText(QStringLiteral("start "));
}

QByteArray Formatted(int paragraphs)
{
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\n";
    for (int i = 0; i < paragraphs; ++i) {
        rtf += "\\pard\\q" + QByteArray(i % 3 ? "l" : "c") + " Paragraph " + QByteArray::number(i)
               + " with \\b bold\\b0 , {\\cf1 red} and \\i italic\\i0  text.\\par\n";
        if (i % 7 == 0)
            rtf += "\\par\n";   // an empty paragraph
    }
    return rtf + "}";
}

} // namespace

class TestDocumentTrees : public QObject {
    Q_OBJECT
private slots:
    void bulkWrittenDocumentEditsAsWritten_data();
    void bulkWrittenDocumentEditsAsWritten();
    void cancelledBulkLoadKeepsDocument();
};

void TestDocumentTrees::bulkWrittenDocumentEditsAsWritten_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("one paragraph") << QByteArray("{\\rtf1 one {\\b bold} paragraph}");
    QTest::newRow("a few") << Formatted(3);
    // Many times what the writer holds back at once: joins into a tree
    // both smaller and larger than the batch.
    QTest::newRow("many") << Formatted(5000);
    QTest::newRow("empty paragraphs only") << QByteArray("{\\rtf1 \\par\\par\\par\\par}");
}

// Loaded without an undo history, the document's trees keep their rules; it
// lays out, edits, undoes and redoes as the one a cursor wrote.
void TestDocumentTrees::bulkWrittenDocumentEditsAsWritten()
{
    QFETCH(QByteArray, bytes);
    QTextDocument written, loaded;
    for (QTextDocument* doc : {&written, &loaded}) {
        doc->setTextWidth(300);
        doc->setPlainText(QStringLiteral("what the pane held before, laid out"));
        (void)doc->size();
        doc->setUndoRedoEnabled(false);
    }
    WriteByCursor(bytes, written);
    QCOMPARE(ReplaceDocumentContent(&loaded, bytes), DocumentKind::Rtf);
    QCOMPARE(TreeFaults(loaded), QString());
    QCOMPARE(loaded.toHtml(), written.toHtml());
    QCOMPARE(loaded.blockCount(), written.blockCount());
    QCOMPARE(loaded.size(), written.size());

    for (QTextDocument* doc : {&written, &loaded}) {
        doc->setUndoRedoEnabled(true);
        Edit(*doc);
    }
    QCOMPARE(TreeFaults(loaded), QString());
    QCOMPARE(loaded.toHtml(), written.toHtml());
    QCOMPARE(loaded.size(), written.size());
    const QTextBlock last = loaded.lastBlock();
    QCOMPARE(last.layout()->lineCount(), written.lastBlock().layout()->lineCount());
    while (loaded.isUndoAvailable()) {
        loaded.undo();
        written.undo();
    }
    QCOMPARE(TreeFaults(loaded), QString());
    QCOMPARE(loaded.toHtml(), written.toHtml());
    loaded.redo();
    written.redo();
    QCOMPARE(loaded.toHtml(), written.toHtml());
}

// Stopped halfway, a load that had written batches in bulk leaves the
// document as it was, its trees sound and editable.
void TestDocumentTrees::cancelledBulkLoadKeepsDocument()
{
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    QTextCursor typing(&doc);
    typing.insertText(QStringLiteral("typed "));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    typing.insertText(QStringLiteral("by the user"), bold);
    const QString before = doc.toHtml();
    qint64 reached = 0;
    LoadMonitor monitor;
    monitor.progress = [&](qint64 done, qint64 total) { reached = 1000 * done / total; };
    monitor.cancelled = [&] { return reached >= 500; };
    QCOMPARE(ReplaceDocumentContent(&doc, Formatted(20000), monitor), DocumentKind::Cancelled);
    QCOMPARE(doc.toHtml(), before);
    QCOMPARE(TreeFaults(doc), QString());
    QTextCursor(&doc).insertText(QStringLiteral("more "));
    QCOMPARE(doc.toPlainText(), QStringLiteral("more typed by the user"));
    QCOMPARE(TreeFaults(doc), QString());
}

QTEST_MAIN(TestDocumentTrees)
#include "tst_documenttrees.moc"
