// The plain reader against the stream reader: whatever the plain reader
// takes, the stream reader takes too and reads into the same tree (names,
// namespaces, attributes, declarations and texts, null and empty alike);
// the usual documents are taken, everything it does not know is left to the
// stream reader. Besides a table, a few thousand small changes to seed
// documents (characters that matter to XML put in, taken out, doubled) catch
// a document that only the plain reader would take.
#include "core/xml/plainxmlreader.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace verbolo;

namespace {

// A null string shows as <null> and any other string in quotes, so a null and an empty value read
// differently in a message: <null> against "".
QString Show(const QString& s) { return s.isNull() ? QStringLiteral("<null>") : QLatin1Char('"') + s + QLatin1Char('"'); }

// The difference between two trees in words, or empty when they are the same.
QString Difference(const XmlElement& a, const XmlElement& b, const QString& path)
{
    const QString here = path + QLatin1Char('/') + a.name;
    // QString's == treats a null and an empty string as equal, so null-ness is compared as well:
    // the plain reader must leave a field null exactly where the stream reader does.
    const auto same = [](const QString& x, const QString& y) { return x == y && x.isNull() == y.isNull(); };
    // The first mismatch found, depth first, ends the walk, so a message names one difference
    // only.
    if (!same(a.name, b.name) || !same(a.ns, b.ns) || !same(a.prefix, b.prefix))
        return here + QStringLiteral(": name %1 %2 %3 against %4 %5 %6")
                          .arg(Show(a.name), Show(a.ns), Show(a.prefix), Show(b.name), Show(b.ns), Show(b.prefix));
    if (!same(a.text, b.text))
        return here + QStringLiteral(": text %1 against %2").arg(Show(a.text), Show(b.text));
    if (a.attributes.size() != b.attributes.size())
        return here + QStringLiteral(": %1 attributes against %2").arg(a.attributes.size()).arg(b.attributes.size());
    // Attributes are compared by position, so the same attributes in another order count as a
    // difference.
    for (qsizetype i = 0; i < a.attributes.size(); ++i) {
        const XmlAttribute &x = a.attributes[i], &y = b.attributes[i];
        if (!same(x.ns, y.ns) || !same(x.name, y.name) || !same(x.qualified, y.qualified) || !same(x.value, y.value))
            return here + QStringLiteral(": attribute %1 %2 %3 against %4 %5 %6")
                              .arg(Show(x.qualified), Show(x.ns), Show(x.value), Show(y.qualified), Show(y.ns),
                                   Show(y.value));
    }
    if (a.declarations.size() != b.declarations.size())
        return here + QStringLiteral(": %1 declarations against %2").arg(a.declarations.size()).arg(b.declarations.size());
    for (qsizetype i = 0; i < a.declarations.size(); ++i)
        if (!same(a.declarations[i].prefix, b.declarations[i].prefix) || !same(a.declarations[i].uri, b.declarations[i].uri))
            return here + QStringLiteral(": declaration %1=%2 against %3=%4")
                              .arg(Show(a.declarations[i].prefix), Show(a.declarations[i].uri),
                                   Show(b.declarations[i].prefix), Show(b.declarations[i].uri));
    if (a.children.size() != b.children.size())
        return here + QStringLiteral(": %1 children against %2").arg(a.children.size()).arg(b.children.size());
    // Children are held through pointers; each pair is checked before descending into it.
    for (size_t i = 0; i < a.children.size(); ++i) {
        // Both trees must link every child back to its own parent, not just hold the same
        // children.
        if (a.children[i]->parent != &a || b.children[i]->parent != &b)
            return here + QStringLiteral(": a child's parent is wrong");
        // The path grows with each level: a root "a" with a differing child "b" gives "/a/b: text
        // … against …".
        const QString d = Difference(*a.children[i], *b.children[i], here);
        if (!d.isEmpty())
            return d;
    }
    return QString();
}

// Empty when the plain reader declines DATA or reads it as the stream
// reader does; otherwise what differs.
QString Disagreement(const QByteArray& data, bool* taken = nullptr, const XmlLimits& limits = {})
{
    XmlDocument plain, stream;
    // The plain reader goes first; the stream reader is consulted only for what it took.
    const bool plainTook = ReadPlainXmlTree(data, plain, limits);
    if (taken)
        *taken = plainTook;
    // A declined document needs no comparison, but the plain reader must not leave a half-built
    // tree behind in that case.
    if (!plainTook)
        return plain.root ? QStringLiteral("declined, but left a tree") : QString();
    XmlReadError error;
    // Anything the plain reader takes must be well-formed to the stream reader under the same
    // limits.
    if (!ReadXmlTreeWithStreamReader(data, stream, &error, limits))
        return QStringLiteral("taken, but the stream reader refuses it: ") + error.describe();
    // Both roots are set here, since both readers succeeded.
    return Difference(*plain.root, *stream.root, QString());
}

// A seed with a declaration that names its encoding, prefixed namespaces, a namespaced attribute,
// predefined entities, decimal and hex character references, and raw non-ASCII UTF-8 beside
// references.
const QByteArray kAnswer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
    "<SOAP-ENV:Body><ns1:BabelFishResponse xmlns:ns1=\"urn:xmethodsBabelFish\">"
    "<return xsi:type=\"xsd:string\">fr_en(Une phrase &amp; une autre &lt;b&gt; \xc3\xa9t\xc3\xa9 &#x41;&#66; "
    "\xf0\x9f\x98\x80 &#x1F600;)</return>"
    "</ns1:BabelFishResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>\n";

// A seed with single-quoted values holding the other quote, a default namespace and its reset by
// xmlns='', xml:lang, a tab in text and blanks and line feeds between elements.
const QByteArray kMultiRef =
    "<e:Envelope xmlns:e='http://schemas.xmlsoap.org/soap/envelope/' xmlns='urn:default'>\n"
    "  <e:Body>\n    <r:getTranslationResponse xmlns:r='urn:r'><text href='#id1'/></r:getTranslationResponse>\n"
    "    <multiRef id='id1' e:root='0' xmlns:c='urn:c' c:x=\"'\" y='\"'>a\tb</multiRef>\n"
    "    <plain xmlns='' xml:lang='fr'>x</plain>\n  </e:Body>\n</e:Envelope>";

} // namespace

class TestPlainXmlReader : public QObject {
    Q_OBJECT
private slots:
    void sameTree_data()
    {
        QTest::addColumn<QByteArray>("xml");
        // Whether the plain reader is expected to take the row; when it declines, the row's
        // outcome is the stream reader's, good or bad.
        QTest::addColumn<bool>("taken");
        // Taken: what services and the client exchange.
        QTest::newRow("answer") << kAnswer << true;
        QTest::newRow("multi-reference, default namespaces") << kMultiRef << true;
        QTest::newRow("no namespace at all") << QByteArray("<a b=''><c/>text</a>") << true;
        QTest::newRow("empty root") << QByteArray("<a/>") << true;
        QTest::newRow("end tag with blanks") << QByteArray("<a  >x</a \n>") << true;
        QTest::newRow("declaration without encoding") << QByteArray("<?xml version='1.0'?><a/>") << true;
        QTest::newRow("character references") << QByteArray("<a>&#13;&#10;&#9;&#x10FFFF;</a>") << true;
        // Left to the stream reader, which reads or refuses them.
        QTest::newRow("comment") << QByteArray("<a><!-- c -->x</a>") << false;
        QTest::newRow("processing instruction") << QByteArray("<?pi x?><a/>") << false;
        QTest::newRow("CDATA") << QByteArray("<a><![CDATA[<x>]]></a>") << false;
        QTest::newRow("document type") << QByteArray("<!DOCTYPE a><a/>") << false;
        QTest::newRow("Latin-1") << QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?><a>\xe9</a>") << false;
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF<a/>") << false;
        QTest::newRow("carriage return") << QByteArray("<a>x\r\ny</a>") << false;
        QTest::newRow("line feed in an attribute") << QByteArray("<a b='x\ny'/>") << false;
        QTest::newRow("name beyond ASCII") << QByteArray("<\xc3\xa9/>") << false;
        QTest::newRow("undeclared entity") << QByteArray("<a>&nbsp;</a>") << false;
        QTest::newRow("invalid character reference") << QByteArray("<a>&#xFFFE;</a>") << false;
        QTest::newRow("invalid UTF-8") << QByteArray("<a>\xc3</a>") << false;
        QTest::newRow("U+FFFF") << QByteArray("<a>\xef\xbf\xbf</a>") << false;
        QTest::newRow("control character") << QByteArray("<a>\x01</a>") << false;
        QTest::newRow("]]> in text") << QByteArray("<a>]]></a>") << false;
        QTest::newRow("unbound prefix") << QByteArray("<p:a/>") << false;
        QTest::newRow("attribute twice") << QByteArray("<a b='1' b='2'/>") << false;
        QTest::newRow("attribute twice through two prefixes")
            << QByteArray("<a xmlns:p='u' xmlns:q='u' p:b='1' q:b='2'/>") << false;
        // Binding a prefix to an empty namespace name is not allowed in XML 1.0 namespaces.
        QTest::newRow("prefix undeclared") << QByteArray("<a xmlns:p=''/>") << false;
        QTest::newRow("end tag of another element") << QByteArray("<a><b></a></b>") << false;
        QTest::newRow("text after the root") << QByteArray("<a/>x") << false;
        QTest::newRow("second root") << QByteArray("<a/><b/>") << false;
        QTest::newRow("unclosed") << QByteArray("<a><b/>") << false;
        QTest::newRow("empty") << QByteArray("  ") << false;
        QTest::newRow("version 1.1") << QByteArray("<?xml version='1.1'?><a/>") << false;
        // An XML declaration is only allowed at the very first byte.
        QTest::newRow("declaration after a blank") << QByteArray(" <?xml version='1.0'?><a/>") << false;
    }
    void sameTree()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, taken);
        bool took = false;
        // The trees are compared first, then whether the plain reader took the row as expected.
        const QString difference = Disagreement(xml, &took);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QCOMPARE(took, taken);
        // Whoever reads it, ReadXmlTree's answer is the stream reader's.
        XmlDocument a, b;
        XmlReadError ea, eb;
        // Both calls must succeed or fail together; on success the trees must match, on failure
        // the wording must, so the reader chosen never shows in the result.
        QCOMPARE(ReadXmlTree(xml, a, &ea), ReadXmlTreeWithStreamReader(xml, b, &eb));
        if (a.root)
            QCOMPARE(Difference(*a.root, *b.root, QString()), QString());
        else
            QCOMPARE(ea.describe(), eb.describe());
    }

    // The limits are left to the stream reader, which words them.
    void limits()
    {
        // Depth 2 and 3 elements: <a><b/><c/></a> reaches depth 2 with 3 elements and fits; one
        // more level or one more element goes past a limit.
        XmlLimits tight;
        tight.maxDepth = 2;
        tight.maxElements = 3;
        bool took = true;
        // At both limits exactly, the plain reader still takes the document.
        QCOMPARE(Disagreement("<a><b/><c/></a>", &took, tight), QString());
        QVERIFY(took);
        // Depth 3 exceeds 2: the plain reader must decline rather than refuse, so that the stream
        // reader's refusal is the one that counts.
        QCOMPARE(Disagreement("<a><b><c/></b></a>", &took, tight), QString());
        QVERIFY(!took);
        // Four elements against a limit of 3: declined in the same way.
        QCOMPARE(Disagreement("<a><b/><c/><d/></a>", &took, tight), QString());
        QVERIFY(!took);
    }

    void changedDocuments()
    {
        // The third seed adds an entity, a child that declares its own prefix, and text after a
        // child.
        const QList<QByteArray> seeds = {kAnswer, kMultiRef, QByteArray("<a x='1'>&amp;<b:c xmlns:b='u'/>t</a>")};
        // Characters and strings that matter to XML, plus non-ASCII, truncated UTF-8 and control
        // bytes.
        const QByteArray pieces[] = {"<", ">", "/", "&", ";", "'", "\"", "=", ":", " ", "\n", "\r", "\t", "]]>",
                                     "<!--", "?", "#", "x", "&#", "xmlns", "xmlns:", "\xc3\xa9", "\xc3", "\x01", "\0"};
        // A fixed seed makes every run produce the same documents, so a failing one can be
        // reproduced.
        QRandomGenerator random(20261217);
        int taken = 0;
        for (int round = 0; round < 6000; ++round) {
            QByteArray xml = seeds[random.bounded(int(seeds.size()))];
            // One to three changes, each applied to the document already changed.
            for (int changes = 1 + random.bounded(3); changes > 0; --changes) {
                const int at = random.bounded(int(xml.size()));
                switch (random.bounded(4)) {
                // Removes one to four bytes.
                case 0: xml.remove(at, 1 + random.bounded(4)); break;
                case 1: xml.insert(at, pieces[random.bounded(int(std::size(pieces)))]); break;
                // Doubles up to eight bytes by inserting a copy of them at the same place.
                case 2: xml.insert(at, xml.mid(at, 1 + random.bounded(8))); break;
                // Overwrites one byte with a piece's first byte, such as ']' from "]]>".
                default: xml[at] = pieces[random.bounded(int(std::size(pieces)))][0]; break;
                }
            }
            bool took = false;
            const QString difference = Disagreement(xml, &took);
            // On failure the document itself is printed above the difference.
            QVERIFY2(difference.isEmpty(), qPrintable(QString::fromUtf8(xml) + QStringLiteral("\n") + difference));
            // Counts the documents the plain reader took; the bool adds 0 or 1.
            taken += took;
        }
        // Many changed documents stay plain and well-formed.
        QVERIFY2(taken > 300, qPrintable(QString::number(taken)));
    }
};

// The test runs with a core application and no GUI.
QTEST_GUILESS_MAIN(TestPlainXmlReader)
#include "tst_plainxmlreader.moc"
