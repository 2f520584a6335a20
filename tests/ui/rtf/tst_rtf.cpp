// The document reader: RTF as word processors write it, plain text in its
// encodings, and the fuzz corpus replayed through the same path as Open.
#include "exercise/documentexercise.h"
#include "ui/rtf/codepages.h"
#include "ui/rtf/documentloader.h"
#include "ui/rtf/rtfbuilder.h"
#include "ui/rtf/rtfreader.h"
#include "writtenbycursor.h"

#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <algorithm>

using namespace verbolo;

namespace {
// Reads a fixture from the fuzz corpus under the source tree. A fixture that cannot be opened
// stops the whole test run through qFatal instead of failing a single row.
QByteArray Corpus(const char* name)
{
    QFile f(QStringLiteral(VERBOLO_SOURCE_DIR "/fuzz/corpus/rtf/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return f.readAll();
}

// Keeps only each paragraph's text, so rows that compare paragraphs ignore runs and formatting.
QStringList Paragraphs(const RtfDocument& doc)
{
    QStringList out;
    for (const RtfParagraph& p : doc.paragraphs)
        out << p.text;
    return out;
}

// The run that holds TEXT.
const RtfRun* RunWith(const RtfDocument& doc, const QString& text)
{
    // Walks the runs while tracking "at", the offset where each run starts in the paragraph text.
    // It returns the first run, in document order, whose own slice contains TEXT. For a paragraph
    // "plain bold" with runs of lengths 6 and 4, "bold" is found in the slice from 6. Text that
    // spans two runs is never found.
    for (const RtfParagraph& p : doc.paragraphs) {
        qsizetype at = 0;
        for (const RtfRun& r : p.runs) {
            // This relies on the run lengths of a paragraph adding up to no more than its text's
            // length; sliced must not reach past the end.
            if (QStringView(p.text).sliced(at, r.length).contains(text))
                return &r;
            at += r.length;
        }
    }
    // A null result tells the caller that no single run holds the text.
    return nullptr;
}
} // namespace

class TestRtf : public QObject {
    Q_OBJECT
private slots:
    void detectsRtfByContent_data();
    void detectsRtfByContent();
    void readsText_data();
    void readsText();
    void readsCharacterFormatting();
    void readsParagraphFormatting();
    void readsWordProcessorFiles_data();
    void readsWordProcessorFiles();
    void singleByteTablesDecodeAsTheCodePage();
    void decodesPlainText_data();
    void decodesPlainText();
    void buildsFormattedDocument();
    void writesRunsAsCursorWould_data();
    void writesRunsAsCursorWould();
    void replaceIsOneUndoStep();
    void largeOpenStartsNewUndoHistory();
    void loadReportsProgress_data();
    void loadReportsProgress();
    void cancelledLoadKeepsDocument_data();
    void cancelledLoadKeepsDocument();
    void replaysFuzzCorpus();
};

// Rows for detection. The header may follow a byte order mark and blanks. A marker that appears
// later in the bytes, a cut-off marker, or empty input must not count as RTF.
void TestRtf::detectsRtfByContent_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("rtf");
    QTest::newRow("header") << QByteArray("{\\rtf1 x}") << true;
    QTest::newRow("blanks and BOM first") << QByteArray("\xEF\xBB\xBF \r\n{\\rtf1 x}") << true;
    QTest::newRow("plain") << QByteArray("rtf1 {\\rtf") << false;
    QTest::newRow("almost") << QByteArray("{\\rt") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestRtf::detectsRtfByContent()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, rtf);
    QCOMPARE(LooksLikeRtf(bytes), rtf);
    // Detection and reading must agree: the reader gives a document exactly for the rows the
    // detector accepts.
    QCOMPARE(ReadRtf(bytes).has_value(), rtf);
}

// Each row pairs bytes with the paragraph texts the reader must give. Line ends in the source
// vanish, and \par separates paragraphs.
void TestRtf::readsText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("paragraphs");
    QTest::newRow("paragraphs and line ends ignored")
        << QByteArray("{\\rtf1\\ansi Hello\r\n world\\par Second\\par}") << QStringList{"Hello world", "Second"};
    QTest::newRow("text after the last par") << QByteArray("{\\rtf1 a\\par b}") << QStringList{"a", "b"};
    QTest::newRow("escaped braces and backslash")
        << QByteArray("{\\rtf1 \\{x\\} \\\\y}") << QStringList{"{x} \\y"};
    // \line becomes U+2028, a line separator inside the paragraph; \tab becomes a tab character.
    QTest::newRow("line and tab") << QByteArray("{\\rtf1 a\\line b\\tab c}")
                                  << QStringList{QString("a") + QChar(0x2028) + "b\tc"};
    // \ansicpg picks the code page through which \' hex bytes are decoded.
    QTest::newRow("ansi hex in 1252") << QByteArray("{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80}")
                                      << QStringList{QString::fromUtf8("café €")};
    QTest::newRow("ansi hex in 1251")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}") << QStringList{QString::fromUtf8("Привет")};
    QTest::newRow("unicode with one fallback")
        << QByteArray("{\\rtf1\\uc1 \\u945?\\u946\\'3f!}") << QStringList{QString::fromUtf8("αβ!")};
    QTest::newRow("unicode with two fallbacks, negative")
        << QByteArray("{\\rtf1\\uc2\\u-3913 ab c}") << QStringList{QString(QChar(0xF0B7)) + " c"};
    QTest::newRow("uc0") << QByteArray("{\\rtf1\\uc0\\u8364 x}") << QStringList{QString::fromUtf8("€x")};
    QTest::newRow("uc scoped by group")
        << QByteArray("{\\rtf1{\\uc2\\u233 xx}\\u233 y}") << QStringList{QString::fromUtf8("éé")};
    QTest::newRow("surrogate pair")
        << QByteArray("{\\rtf1\\uc1\\u-10179?\\u-8704?}") << QStringList{QString::fromUtf8("😀")};
    QTest::newRow("lone surrogate replaced")
        << QByteArray("{\\rtf1\\uc1\\u-10179?x}") << QStringList{QString(QChar(0xFFFD)) + "x"};
    // A font with \fcharset128 decodes its bytes through a double-byte page. The second byte of a
    // pair may appear as a literal character instead of a hex escape, as the "e" after the last
    // escape does here.
    QTest::newRow("shift-jis font with literal trail byte")
        << QByteArray("{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 X;}}\\f0 \\'82\\'a0\\'83e}")
        << QStringList{QString::fromUtf8("あテ")};
    // The same byte \'b7 gives different characters in the Symbol font and in Arial. Fonts with
    // \fcharset2 map bytes to the characters their glyphs show.
    QTest::newRow("bullets of picture fonts")
        << QByteArray("{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}{\\f2\\fcharset2 Wingdings;}{\\f3\\fcharset0 Arial;}}"
                      "{\\f1 \\'b7}{\\f2 \\'a7\\'fc}{\\f3 \\'b7}}")
        << QStringList{QString::fromUtf8("•▪✓·")};
    // Starred destinations, pictures, objects, headers, info and the stylesheet are skipped with
    // every group nested inside them. Only the text around them stays.
    QTest::newRow("stars, pictures, objects and headers skipped")
        << QByteArray("{\\rtf1 a{\\*\\unknown x}{\\pict\\pngblip 89ab}{\\object{\\objdata 01}}{\\header h}"
                      "{\\info{\\title t}}{\\stylesheet{Normal;}}b}")
        << QStringList{"ab"};
    // A field shows its result and hides its instruction, whether or not the instruction group is
    // starred.
    QTest::newRow("field result shown, instruction hidden")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}} and {\\field{\\fldinst PAGE}{\\fldrslt 1}}}")
        << QStringList{"link and 1"};
    // The space ends \bin4, and the next four braces are raw data, not group ends. The fifth brace
    // closes the picture group.
    QTest::newRow("binary data skipped")
        << QByteArray("{\\rtf1 a{\\pict\\bin4 }}}}}b}") << QStringList{"ab"};
    QTest::newRow("symbols") << QByteArray("{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\~x}")
                             << QStringList{QString::fromUtf8("—–•‘’“”\u00a0x")};
    // A backslash followed by a line end counts as \par.
    QTest::newRow("backslash line end is a par") << QByteArray("{\\rtf1 a\\\nb}") << QStringList{"a", "b"};
    // Input cut off inside a hex escape keeps the text read before it.
    QTest::newRow("cut off inside hex") << QByteArray("{\\rtf1 a\\'e") << QStringList{"a"};
    // Whatever follows the close of the document's outermost group is ignored.
    QTest::newRow("nothing after the document's group") << QByteArray("{\\rtf1 a}}} b") << QStringList{"a"};
    // Groups still open when the input ends do not lose their text.
    QTest::newRow("unclosed groups") << QByteArray("{\\rtf1{\\b a{\\i b") << QStringList{"ab"};
    // An empty body gives one empty paragraph, not zero paragraphs.
    QTest::newRow("empty document") << QByteArray("{\\rtf1}") << QStringList{""};
    QTest::newRow("byte order mark before the header")
        << QByteArray("\xEF\xBB\xBF{\\rtf1 BOM first}") << QStringList{"BOM first"};
    QTest::newRow("blanks before the header")
        << QByteArray(" \t\r\n {\\rtf1 Leading blanks}") << QStringList{"Leading blanks"};
    QTest::newRow("hidden text")
        << QByteArray("{\\rtf1 shown {\\v hidden} and \\v gone\\v0 back\\par \\v secret\\par\\v0 last"
                      "{\\v \\'e9\\u945?\\tab\\emdash\\~}\\v x\\plain !}")
        << QStringList{"shown  and back", "last!"};
    QTest::newRow("Symbol font")
        << QByteArray("{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}{\\f1 abc\\'b7 \\'d6\\'a5\\'44\\u61559?}}")
        << QStringList{QString::fromUtf8("αβχ• √∞Δω")};
}

// Every row must parse, and its paragraph texts must match in order.
void TestRtf::readsText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, paragraphs);
    const std::optional<RtfDocument> doc = ReadRtf(bytes);
    QVERIFY(doc);
    QCOMPARE(Paragraphs(*doc), paragraphs);
}

void TestRtf::readsCharacterFormatting()
{
    const QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman Times New Roman;}}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "\\f0\\fs20 plain \\b bold\\b0  \\i italic\\i0  \\ul under\\ulnone  \\strike gone\\strike0  "
        "{\\f1\\fs36\\cf1 big red}{\\cf2\\highlight1 blue} \\uldb double\\ul0  after\\plain reset}";
    const std::optional<RtfDocument> doc = ReadRtf(rtf);
    QVERIFY(doc);
    struct Expect {
        const char* text;
        const char* family;
        int halfPoints;
        bool bold, italic, underline, strike;
        // Empty when the run has no \cf colour.
        std::optional<unsigned> color;
    };
    const Expect cases[] = {
        {"plain", "Arial", 20, false, false, false, false, {}},
        {"bold", "Arial", 20, true, false, false, false, {}},
        {"italic", "Arial", 20, false, true, false, false, {}},
        {"under", "Arial", 20, false, false, true, false, {}},
        {"gone", "Arial", 20, false, false, false, true, {}},
        {"big red", "Times New Roman", 36, false, false, false, false, 0xFF0000u},
        {"blue", "Arial", 20, false, false, false, false, 0x0000FFu},
        {"double", "Arial", 20, false, false, true, false, {}},
        {"after", "Arial", 20, false, false, false, false, {}},
        {"reset", "Arial", 0, false, false, false, false, {}},
    };
    for (const Expect& e : cases) {
        const RtfRun* run = RunWith(*doc, QString::fromLatin1(e.text));
        QVERIFY2(run, e.text);
        QCOMPARE(run->format.family, QString::fromLatin1(e.family));
        QCOMPARE(run->format.halfPoints, e.halfPoints);
        QCOMPARE(run->format.bold, e.bold);
        QCOMPARE(run->format.italic, e.italic);
        QCOMPARE(run->format.underline, e.underline);
        QCOMPARE(run->format.strike, e.strike);
        QCOMPARE(run->format.color, e.color);
    }
    // Only the "blue" run carries \highlight1, so it alone is checked for a background.
    QCOMPARE(RunWith(*doc, "blue")->format.background, std::optional<unsigned>(0xFF0000u));
}

// Alignment carries from paragraph to paragraph until \pard resets it to Left. The \qc inside the
// braces ends before the \par that closes "inside", so that paragraph is Left. Indents are kept as
// the numbers in the file.
void TestRtf::readsParagraphFormatting()
{
    const std::optional<RtfDocument> doc = ReadRtf(
        "{\\rtf1 \\qc centre\\par \\qr right\\par\\qj justified\\par\\pard left\\par"
        "{\\qc inside}\\par\\li720\\fi-360 indented}");
    QVERIFY(doc);
    QCOMPARE(Paragraphs(*doc), (QStringList{"centre", "right", "justified", "left", "inside", "indented"}));
    const RtfAlignment expected[] = {RtfAlignment::Centre, RtfAlignment::Right, RtfAlignment::Justify,
                                     RtfAlignment::Left, RtfAlignment::Left, RtfAlignment::Left};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(doc->paragraphs.at(i).format.alignment, expected[i]);
    QCOMPARE(doc->paragraphs.at(5).format.leftIndent, 720);
    QCOMPARE(doc->paragraphs.at(5).format.firstLineIndent, -360);
}

// Fixtures saved by several word processors. An empty boldText means the row checks no bold run.
void TestRtf::readsWordProcessorFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("paragraphs");
    QTest::addColumn<QString>("boldText");
    QTest::newRow("WordPad") << QByteArray("wordpad.rtf")
                             << QStringList{"Hello bold and italic.", "Centred red", QString::fromUtf8("Right été")}
                             << "bold";
    QTest::newRow("Word") << QByteArray("word.rtf")
                          << QStringList{"A title",
                                         QString::fromUtf8("Café naïve “quoted” – dash; Greek αβ; euro €."),
                                         QString::fromUtf8("\u2022\tFirst item"), "a link after", ""}
                          << "A title";
    QTest::newRow("LibreOffice") << QByteArray("libreoffice.rtf")
                                 << QStringList{QString::fromUtf8("Plain line with € and an ñe."), "Bold centred struck",
                                                "Large red italic",
                                                QString("Line one") + QChar(0x2028) + "Line two\ttabbed"}
                                 << "Bold centred";
    QTest::newRow("TextEdit") << QByteArray("textedit.rtf")
                              << QStringList{"First paragraph", "second paragraph with green word", "",
                                             QString::fromUtf8("monospace © 2024")}
                              << QString();
    QTest::newRow("Japanese") << QByteArray("japanese.rtf")
                              << QStringList{QString::fromUtf8("こんにちは (Arial) 日本テ")} << QString();
    QTest::newRow("Cyrillic") << QByteArray("cyrillic.rtf")
                              << QStringList{QString::fromUtf8("Привет, мир!"), QString::fromUtf8("Заголовок")}
                              << QString::fromUtf8("Заголовок");
}

void TestRtf::readsWordProcessorFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, paragraphs);
    QFETCH(QString, boldText);
    const std::optional<RtfDocument> doc = ReadRtf(Corpus(file.constData()));
    QVERIFY(doc);
    QCOMPARE(Paragraphs(*doc), paragraphs);
    // Rows without bold text skip the bold check.
    if (!boldText.isEmpty()) {
        const RtfRun* run = RunWith(*doc, boldText);
        QVERIFY(run);
        QVERIFY(run->format.bold);
    }
}

// A code page read through its table reads as its decoder reads it, byte
// for byte within one string; pages of more than one byte a character have
// no table.
void TestRtf::singleByteTablesDecodeAsTheCodePage()
{
    // Holds every byte value in order, so index b of the decoded string stands for byte b.
    QByteArray all(256, 0);
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    // For each single-byte page, its table must agree with DecodeCodePage at every byte. A decoded
    // size of 256 shows exactly one character per byte.
    for (int codePage : {437, 850, 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 10000, 20866, 28592}) {
        const SingleByteTable* table = SingleByteCodePage(codePage);
        QVERIFY2(table, qPrintable(QString::number(codePage)));
        const QString decoded = DecodeCodePage(codePage, all);
        QCOMPARE(decoded.size(), 256);
        for (int b = 0; b < 256; ++b)
            QCOMPARE(QChar((*table)[b]), decoded.at(b));
    }
    // Pages of more than one byte per character, and UTF-8, have no table.
    for (int codePage : {932, 936, 949, 950, 65001})
        QVERIFY(!SingleByteCodePage(codePage));
}

// Line ends become \n, and a UTF-8 mark is stripped. Bytes that are not valid UTF-8 fall back to
// Windows-1252 for the whole text: in "after a line", the valid pair before the line end is also
// read as two Windows-1252 characters.
void TestRtf::decodesPlainText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("utf-8 and line ends") << QByteArray("caf\xC3\xA9\r\nb\rc\nd") << QString::fromUtf8("café\nb\nc\nd");
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBFx") << QString("x");
    QTest::newRow("windows-1252") << QByteArray("caf\xE9 \x80") << QString::fromUtf8("café €");
    QTest::newRow("windows-1252 after a line") << QByteArray("\xC3\xA9\r\nx\xE9") << QString::fromUtf8("Ã©\nxé");
    QTest::newRow("a character of four bytes") << QByteArray("a\xF0\x9F\x98\x80" "b") << QString::fromUtf8("a\xF0\x9F\x98\x80" "b");
    QTest::newRow("utf-16 with mark") << QByteArray("\xFF\xFEh\0i\0", 6) << QString("hi");
    QTest::newRow("NUL dropped") << QByteArray("a\0b", 3) << QString("ab");
}

void TestRtf::decodesPlainText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(DecodePlainText(bytes), text);
    // In pieces of any size: line ends, characters and the fall-back to
    // Windows-1252 come out the same.
    for (const qsizetype piece : {1, 2, 3}) {
        qsizetype last = 0;
        const std::optional<QString> pieces = DecodePlainText(
            bytes,
            [&last](qsizetype done, qsizetype) {
                last = done;
                return true;
            },
            piece);
        QCOMPARE(pieces, std::optional<QString>(text));
        QVERIFY(last > 0);
    }
    if (bytes.size() > 2)
        QCOMPARE(DecodePlainText(bytes, [](qsizetype, qsizetype) { return false; }, 1), std::nullopt);
}

// The WordPad fixture must give three blocks with their alignments and fonts. Next, bytes whose
// RTF marker is not at the start load as plain text, with no block alignment left over from the
// previous content.
void TestRtf::buildsFormattedDocument()
{
    QTextDocument doc;
    QCOMPARE(ReplaceDocumentContent(&doc, Corpus("wordpad.rtf")), DocumentKind::Rtf);
    QCOMPARE(doc.blockCount(), 3);
    QTextBlock second = doc.begin().next();
    QCOMPARE(second.blockFormat().alignment(), Qt::AlignHCenter);
    QCOMPARE(doc.begin().next().next().blockFormat().alignment(), Qt::AlignRight);

    QTextCursor c(&doc);
    // The +1 puts the cursor after the first letter of "bold"; QTextCursor::charFormat reports the
    // character before the position.
    c.setPosition(doc.toPlainText().indexOf("bold") + 1);
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
    QCOMPARE(c.charFormat().fontFamilies().toStringList(), QStringList{"Calibri"});
    QCOMPARE(c.charFormat().fontPointSize(), 11.0);
    // As above, this reads the format of the second block's first character.
    c.setPosition(second.position() + 1);
    QCOMPARE(c.charFormat().foreground().color(), QColor(255, 0, 0));
    QVERIFY(c.charFormat().fontUnderline());

    QCOMPARE(ReplaceDocumentContent(&doc, "plain {\\rtf1 not at the start"), DocumentKind::PlainText);
    QCOMPARE(doc.toPlainText(), QString("plain {\\rtf1 not at the start"));
    QCOMPARE(doc.begin().blockFormat().alignment(), Qt::AlignLeft);
}

namespace {
// The document as a text cursor writes what the reader read. The loader
// must give the same.
QString WrittenByCursor(const QByteArray& bytes)
{
    // The reference: a fresh document written run by run with a text cursor, compared as HTML.
    QTextDocument doc;
    WriteByCursor(bytes, doc);
    return doc.toHtml();
}
} // namespace

void TestRtf::writesRunsAsCursorWould_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The fixtures plus generated documents whose format changes often inside each paragraph.
    for (const char* name : {"wordpad.rtf", "word.rtf", "libreoffice.rtf", "textedit.rtf", "japanese.rtf"})
        QTest::newRow(name) << Corpus(name);
    QByteArray formatted = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}{\\colortbl;\\red255\\green0\\blue0;}\n";
    for (int i = 0; i < 1500; ++i)   // more than the writer holds back at a time
        formatted += "\\pard\\qc\\fs22 Paragraph " + QByteArray::number(i)
                     + " with \\b bold\\b0 , {\\cf1 red}, {\\f1 a}\\u55357\\u56832 , caf\\'e9\\par\n";
    QTest::newRow("six changes in every paragraph") << formatted + "}";
    // A run that its cleaning leaves empty, empty paragraphs, a cut pair.
    QTest::newRow("edge runs") << QByteArray("{\\rtf1 {\\b \\'01}\\i x\\par\\par\\par \\u55357 y\\b0 z\\par}");
}

// Whether the document records an undo history (each run inserted by itself)
// or not (a paragraph inserted whole and cut into its runs), it ends as a
// text cursor writing run by run would leave it; Undo and Redo repeat it.
void TestRtf::writesRunsAsCursorWould()
{
    QFETCH(QByteArray, bytes);
    const QString expected = WrittenByCursor(bytes);
    // Each case runs twice, with the undo history on and off, starting from existing text. With
    // history on, one undo must give back "before", and redo must give back the same HTML.
    for (bool recorded : {true, false}) {
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("before"));
        doc.setUndoRedoEnabled(recorded);
        QCOMPARE(ReplaceDocumentContent(&doc, bytes), DocumentKind::Rtf);
        QCOMPARE(doc.toHtml(), expected);
        if (recorded) {
            doc.undo();
            QCOMPARE(doc.toPlainText(), QStringLiteral("before"));
            doc.redo();
            QCOMPARE(doc.toHtml(), expected);
        }
    }
}

// Opening a document is one undo step: Undo gives back what the user had.
void TestRtf::replaceIsOneUndoStep()
{
    QTextDocument doc;
    doc.setPlainText("typed by the user");
    // The result is ignored here; only the undo step is checked.
    ReplaceDocumentContent(&doc, Corpus("cyrillic.rtf"));
    QVERIFY(doc.toPlainText().startsWith(QString::fromUtf8("Привет")));
    doc.undo();
    QCOMPARE(doc.toPlainText(), QString("typed by the user"));
}

// A very large document starts a new undo history instead: recording it would
// double the cost of reading. Undo never leaves the pane half loaded.
void TestRtf::largeOpenStartsNewUndoHistory()
{
    QTextDocument doc;
    QTextCursor(&doc).insertText(QStringLiteral("typed by the user"));
    // One byte over the limit, and all letters, so the bytes load as plain text. Afterwards there
    // is nothing to undo, yet undo stays enabled. A later edit undoes back to the loaded text, not
    // to what the user had typed.
    QByteArray big(kUndoableDocumentBytes + 1, 'a');
    QCOMPARE(ReplaceDocumentContent(&doc, big), DocumentKind::PlainText);
    QVERIFY(!doc.isUndoAvailable());
    QVERIFY(doc.isUndoRedoEnabled());
    QTextCursor(&doc).insertText(QStringLiteral("x"));
    doc.undo();
    QCOMPARE(doc.toPlainText().size(), big.size());
}

namespace {
// A document of PARAGRAPHS formatted paragraphs, as RTF or as plain text.
QByteArray LargeDocument(bool rtf, int paragraphs)
{
    // In the RTF form each paragraph is centred with a bold word. In the plain form every line
    // ends with a newline, which is why the plain load expects one more block, the empty one after
    // the last line end.
    QByteArray out = rtf ? "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\n" : "";
    for (int i = 0; i < paragraphs; ++i)
        out += rtf ? "\\pard\\qc Paragraph " + QByteArray::number(i) + " with \\b bold\\b0  text.\\par\n"
                   : "Paragraph " + QByteArray::number(i) + " with bold text.\n";
    return rtf ? out + "}" : out;
}
} // namespace

void TestRtf::loadReportsProgress_data()
{
    QTest::addColumn<bool>("rtf");
    QTest::newRow("RTF") << true;
    QTest::newRow("plain text") << false;
}

// A large document reports its progress in steps that only go forward and
// end at the whole.
void TestRtf::loadReportsProgress()
{
    QFETCH(bool, rtf);
    QTextDocument doc;
    QList<qint64> seen;
    qint64 total = 0;
    LoadMonitor monitor;
    // Records each reported amount and keeps the latest total.
    monitor.progress = [&](qint64 done, qint64 all) {
        seen << done;
        total = all;
    };
    const DocumentKind kind = ReplaceDocumentContent(&doc, LargeDocument(rtf, 200000), monitor);
    QCOMPARE(kind, rtf ? DocumentKind::Rtf : DocumentKind::PlainText);
    QCOMPARE(doc.blockCount(), rtf ? 200000 : 200001);
    // More than five reports, starting at 0 and ending at the total. is_sorted allows equal
    // neighbours, so repeats pass but steps back do not.
    QVERIFY(seen.size() > 5);
    QCOMPARE(seen.first(), 0);
    QCOMPARE(seen.last(), total);
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
}

void TestRtf::cancelledLoadKeepsDocument_data()
{
    QTest::addColumn<bool>("rtf");
    // The per-mille point of progress at which cancelling starts; 0 cancels at the first question.
    QTest::addColumn<int>("cancelAtPerMille");
    QTest::newRow("RTF, at once") << true << 0;
    QTest::newRow("RTF, half read") << true << 500;
    QTest::newRow("plain text, at once") << false << 0;
    QTest::newRow("plain text, half written") << false << 700;
}

// Stopping a load, before or while it writes, leaves the document's text,
// formatting and modified flag as they were.
void TestRtf::cancelledLoadKeepsDocument()
{
    QFETCH(bool, rtf);
    QFETCH(int, cancelAtPerMille);
    QTextDocument doc;
    QTextCursor typing(&doc);
    typing.insertText(QStringLiteral("typed "));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    typing.insertText(QStringLiteral("by the user"), bold);
    doc.setModified(false);
    const QString before = doc.toHtml();

    qint64 reached = 0;
    bool asked = false;
    LoadMonitor monitor;
    // Integer per mille of the work done. For example, done 350 of a total of 700 gives 500, which
    // stops the "half read" row.
    monitor.progress = [&](qint64 done, qint64 total) { reached = 1000 * done / total; };
    // Records that the loader asked, then asks it to stop once progress reaches the row's point.
    monitor.cancelled = [&] {
        asked = true;
        return reached >= cancelAtPerMille;
    };
    QCOMPARE(ReplaceDocumentContent(&doc, LargeDocument(rtf, 200000), monitor), DocumentKind::Cancelled);
    QVERIFY(asked);
    // Progress below 1000 shows the load stopped before the end.
    QVERIFY(reached < 1000);
    QCOMPARE(doc.toHtml(), before);
    // The modified flag cleared at setup stays clear, and undo stays enabled even for a document
    // this large.
    QVERIFY(!doc.isModified());
    QVERIFY(doc.isUndoRedoEnabled());
}

void TestRtf::replaysFuzzCorpus()
{
    QDir dir(QStringLiteral(VERBOLO_SOURCE_DIR "/fuzz/corpus/rtf"));
    const QStringList files = dir.entryList(QDir::Files);
    // An empty or mistyped corpus directory fails here instead of passing with nothing replayed.
    QVERIFY(!files.isEmpty());
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Each corpus file goes through ExerciseDocumentReader, and the file's name is reported
        // when it returns false.
        QVERIFY2(ExerciseDocumentReader(f.readAll()), qPrintable(name));
    }
}

// Uses a main without widgets; these tests use only text documents.
QTEST_GUILESS_MAIN(TestRtf)
#include "tst_rtf.moc"
