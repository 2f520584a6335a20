// The in-process text formatter against the engine's stream format, and the
// mode files turned into chains without a shell.
#include "service/apertiumformat.h"
#include "service/apertiummodes.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace verbolo::service;

class TestApertiumFormat : public QObject {
    Q_OBJECT
private slots:
    void format_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("stream");
        QTest::newRow("sentence") << "Bonjour le monde." << QByteArray("Bonjour le monde..[]");
        QTest::newRow("specials") << "[x] a\\b ^c$ @d /e <f> {g}"
                                  << QByteArray("\\[x\\] a\\\\b \\^c\\$ \\@d \\/e \\<f\\> \\{g\\}.[]");
        QTest::newRow("line break") << "one\ntwo" << QByteArray("one[\n]two.[]");
        QTest::newRow("paragraph") << "one\n\ntwo" << QByteArray("one.[][\n\n]two.[]");
        QTest::newRow("double space") << "a  b" << QByteArray("a[  ]b.[]");
        QTest::newRow("leading and trailing") << "  abc\n" << QByteArray("[  ]abc.[][\n]");
        QTest::newRow("tilde") << "a~b" << QByteArray("a[~]b.[]");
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
    }
    void roundTrip()
    {
        QFETCH(QString, text);
        QCOMPARE(UnformatPlainText(FormatPlainText(text)), text);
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
        QVERIFY(ParseModePipeline(pipeline, &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestApertiumFormat)
#include "tst_apertiumformat.moc"
