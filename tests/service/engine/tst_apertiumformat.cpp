// The in-process text formatter against the engine's stream format, and the
// mode files turned into chains without a shell.
#include "service/engines/apertiumformat.h"
#include "service/engines/apertiummodes.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace verbolo::service;

// Tests the formatter, unformatter and splitters as pure functions, plus one comparison with the
// installed apertium-destxt.
class TestApertiumFormat : public QObject {
    Q_OBJECT
private slots:
    void format_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("stream");
        // The text's own full stop stays, and a ".[]" closes the text.
        QTest::newRow("sentence") << "Bonjour le monde." << QByteArray("Bonjour le monde..[]");
        // Each of the special characters gets a backslash, while single spaces stay bare.
        QTest::newRow("specials") << "[x] a\\b ^c$ @d /e <f> {g}"
                                  << QByteArray("\\[x\\] a\\\\b \\^c\\$ \\@d \\/e \\<f\\> \\{g\\}.[]");
        QTest::newRow("line break") << "one\ntwo" << QByteArray("one[\n]two.[]");
        // A blank line is a paragraph break, so ".[]" goes before it; a single line break, as in
        // the row above, is only bracketed.
        QTest::newRow("paragraph") << "one\n\ntwo" << QByteArray("one.[][\n\n]two.[]");
        // A run of blanks is bracketed whole, while a single space is not.
        QTest::newRow("double space") << "a  b" << QByteArray("a[  ]b.[]");
        // Leading spaces are bracketed, and ".[]" comes before the trailing line break, not after
        // it.
        QTest::newRow("leading and trailing") << "  abc\n" << QByteArray("[  ]abc.[][\n]");
        // The tilde is bracketed rather than escaped.
        QTest::newRow("tilde") << "a~b" << QByteArray("a[~]b.[]");
        // A NUL character is dropped rather than passed on.
        QTest::newRow("nul dropped") << QString::fromUtf8("a\0b", 3) << QByteArray("ab.[]");
        QTest::newRow("non-latin") << QString::fromUtf8("é 日本語") << QByteArray("é 日本語.[]");
    }
    void format()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, stream);
        QCOMPARE(FormatPlainText(text), stream);
    }

    // What comes out of the engine unformats back into the text's own blanks.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        for (const char* t : {"Bonjour le monde.", "[x] a\\b ^c$ @d /e <f> {g}", "one\n\ntwo\n", "  a\t b~c ",
                              "é ü ß 日本語 Ελληνικά", "end.[]"})
            QTest::newRow(t) << QString::fromUtf8(t);
        // A byte order mark at the start is text too.
        QTest::newRow("leading U+FEFF") << QChar(0xFEFF) + QStringLiteral("Bonjour.");
    }
    void roundTrip()
    {
        QFETCH(QString, text);
        // Every blank run and every escape or bracket that FormatPlainText adds must come out
        // exactly as in the input; "end.[]" checks that literal brackets in the text survive.
        QCOMPARE(UnformatPlainText(FormatPlainText(text)), text);
    }

    // Long texts are cut after blanks, best at a line break or a sentence
    // end in the second half of a piece; the pieces give the text again.
    void pieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("short") << "Le chat." << 20 << QStringList{"Le chat."};
        QTest::newRow("empty") << "" << 20 << QStringList{""};
        QTest::newRow("line break") << "Un deux trois.\nQuatre cinq." << 20 << QStringList{"Un deux trois.\n", "Quatre cinq."};
        // The text is 21 long and the limit is 20: the cut falls after ". " at 13, which is in the
        // second half.
        QTest::newRow("sentence end") << "Aaaa bbbbbb. Cc dd ee" << 20 << QStringList{"Aaaa bbbbbb. ", "Cc dd ee"};
        // "Un deux. " ends at 9, under half of 20, so the cut goes after the last blank that fits:
        // "Un deux. Trois " is 15 long.
        QTest::newRow("early sentence end") << "Un deux. Trois quatre cinq six" << 20
                                            << QStringList{"Un deux. Trois ", "quatre cinq six"};
        // The line break ends at 4, in the first half of 16, while the sentence end at 14 lies in
        // the second half, so the sentence end wins.
        QTest::newRow("sentence before line") << "Ab.\nCd ef gh. Ij kl mn op" << 16
                                              << QStringList{"Ab.\nCd ef gh. ", "Ij kl mn op"};
        // With no line break or sentence end, the cut goes after the last blank within 12, at 10.
        QTest::newRow("any blank") << "aaaa bbbb cccc dddd" << 12 << QStringList{"aaaa bbbb ", "cccc dddd"};
        // Without any blank, the text is cut hard every maxLength characters.
        QTest::newRow("no blank") << "abcdefghij" << 4 << QStringList{"abcd", "efgh", "ij"};
        // The cut at 11 takes in the whole run of spaces and line breaks instead of splitting it.
        QTest::newRow("blank run kept whole") << "aaaa   \n\n  bbbb" << 12 << QStringList{"aaaa   \n\n  ", "bbbb"};
        // Length counts UTF-16 units, and the emoji takes two, so "abc" plus the emoji would make
        // 5; the cut comes before the emoji and never between its halves.
        QTest::newRow("surrogate pair") << QString::fromUtf8("abc😀def") << 4
                                        << QStringList{"abc", QString::fromUtf8("😀de"), "f"};
    }
    void pieces()
    {
        QFETCH(QString, text);
        QFETCH(int, maxLength);
        QFETCH(QStringList, pieces);
        const QStringList got = SplitIntoPieces(text, maxLength);
        QCOMPARE(got, pieces);
        // Joining the pieces must give back the text, so no character is lost or doubled at a cut.
        QCOMPARE(got.join(QString()), text);
    }

    // The HTML formatter's stream is cut after a sentence end and the
    // superblank after it; a stretch without one is cut after a superblank
    // with a sentence end put before it. Escapes and superblanks stay whole.
    void streamPieces_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("pieceBytes");
        QTest::addColumn<QList<QByteArray>>("pieces");
        using L = QList<QByteArray>;
        QTest::newRow("short") << QByteArray(".[][<p>]Le chat.[][</p>]") << 100 << L{".[][<p>]Le chat.[][</p>]"};
        // With 10 bytes a piece, each cut falls after a sentence end and its superblank; a piece
        // runs past 10 bytes when it has no earlier cut point.
        QTest::newRow("at sentence ends")
            << QByteArray(".[][<p>]Un deux.[][</p><p>]Trois quatre.[][</p>]") << 10
            << L{".[][<p>]", "Un deux.[][</p><p>]", "Trois quatre.[][</p>]"};
        QTest::newRow("sentence end without superblank")
            << QByteArray("Aaaa bbbb.[]Cccc dddd.[]") << 8 << L{"Aaaa bbbb.[]", "Cccc dddd.[]"};
        QTest::newRow("escaped brackets are text")
            << QByteArray("Un \\[x\\] deux.[][<br>]Trois.[][</p>]") << 5
            << L{"Un \\[x\\] deux.[][<br>]", "Trois.[][</p>]"};
        // The escaped bracket inside the superblank does not close it.
        QTest::newRow("escape inside a superblank")
            << QByteArray("Un.[][<a title=\"\\]\">]deux.[][</a>]") << 2 << L{"Un.[][<a title=\"\\]\">]", "deux.[][</a>]"};
        // There is no ".[]" anywhere, so the cut goes after "[</b>]" with ".[]" put before it; the
        // rest has no superblank and stays whole.
        QTest::newRow("no sentence end for long")
            << QByteArray("aa bb[<b>]cc dd[</b>]ee ff gg hh ii") << 4
            << L{"aa bb[<b>]cc dd.[][</b>]", "ee ff gg hh ii"};
    }
    void streamPieces()
    {
        QFETCH(QByteArray, stream);
        QFETCH(int, pieceBytes);
        QFETCH(QList<QByteArray>, pieces);
        QCOMPARE(SplitStreamIntoPieces(stream, pieceBytes), pieces);
    }

    // Where Apertium's own text formatter is installed, ours agrees with it.
    void agreesWithDestxt()
    {
        const QString destxt = QStandardPaths::findExecutable(QStringLiteral("apertium-destxt"));
        if (destxt.isEmpty())
            QSKIP("apertium-destxt is not installed");
        const QString text = QStringLiteral("Line one.\nLine two\n\nPara [three] é  two\ttab {x} ^y$ a/b");
        QProcess p;
        p.start(destxt, {});
        QVERIFY(p.waitForStarted());
        p.write(text.toUtf8());
        // Closing the write side lets the tool see the end of its input and finish.
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished());
        QCOMPARE(FormatPlainText(text), p.readAllStandardOutput());
    }

    void parsePipeline()
    {
        QString error;
        const auto stages = ParseModePipeline(
            QStringLiteral("lt-proc -z '/a b/x.bin' | apertium-tagger -z -g $2 '/p.prob' | lt-proc -z $1 /g.bin\n"), &error);
        QCOMPARE(stages.size(), 3);
        QCOMPARE(stages[0], (ApertiumStage{"lt-proc", {"-z", "/a b/x.bin"}}));
        QCOMPARE(stages[1], (ApertiumStage{"apertium-tagger", {"-z", "-g", "/p.prob"}}));
        QCOMPARE(stages[2], (ApertiumStage{"lt-proc", {"-z", "-n", "/g.bin"}}));

        QList<ApertiumStage> plain = ParseModePipeline(QStringLiteral("a x | b"), &error);
        // AddNullFlush puts "-z" in front of each stage's arguments, as both "a x" and "b" show.
        AddNullFlush(plain);
        QCOMPARE(plain[0].arguments, (QStringList{"-z", "x"}));
        QCOMPARE(plain[1].arguments, (QStringList{"-z"}));
    }

    // Nothing that a shell would act on passes: a mode file never runs a command
    // of its own choosing.
    void pipelineRefusesShellSyntax_data()
    {
        QTest::addColumn<QString>("pipeline");
        for (const char* p : {"a; rm -rf /", "a > /tmp/x", "a `id`", "a $(id)", "a $HOME", "a && b", "a | | b",
                              "a 'open", "a \"$1\"", "a$1"})
            QTest::newRow(p) << QString::fromUtf8(p);
    }
    void pipelineRefusesShellSyntax()
    {
        QFETCH(QString, pipeline);
        QString error;
        // Each row must give no stages and an error: separators, redirection, command
        // substitution, variables other than a bare $1 or $2, an empty stage, an unclosed quote,
        // and a quoted or glued $1.
        QVERIFY(ParseModePipeline(pipeline, &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestApertiumFormat)
#include "tst_apertiumformat.moc"
