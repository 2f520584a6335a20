// The XML reader that the client's description and answer readers and the
// service's request reader share: what it refuses, where its limits lie, and
// how prefixes resolve through the tree.
#include "core/xml/xmltree.h"

#include <QtTest>

using namespace verbolo;

Q_DECLARE_METATYPE(verbolo::XmlReadError::Kind)

class TestXmlTree : public QObject {
    Q_OBJECT
private slots:
    // A tiny set of limits shows each one at its edge: the last document
    // that fits reads, one more byte, level or element is refused.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<XmlReadError::Kind>("kind");
        QTest::addColumn<QString>("words");
        using K = XmlReadError::Kind;
        const QByteArray fits = QByteArray("<a><b><c/></b></a>").leftJustified(32, ' ');
        QTest::newRow("fits") << fits << true << K::Malformed << QString();
        QTest::newRow("one byte too many") << fits + ' ' << false << K::TooLarge << "larger than 32 bytes";
        QTest::newRow("one level too deep") << QByteArray("<a><b><c><d/></c></b></a>") << false << K::TooDeep
                                            << "nested more than 3 deep";
        QTest::newRow("one element too many") << QByteArray("<a><b/><c/><d/><e/></a>") << false
                                              << K::TooManyElements << "more than 4 elements";
        QTest::newRow("document type") << QByteArray("<!DOCTYPE a><a/>") << false << K::DocumentType
                                       << "document type declarations are not accepted (line 1)";
        // With no declaration allowed, every entity is undeclared: not well-formed.
        QTest::newRow("entity") << QByteArray("<a>&x;</a>") << false << K::Malformed << "'x'";
        QTest::newRow("second root") << QByteArray("<a/><b/>") << false << K::Malformed << "(line 1, column";
        QTest::newRow("no element") << QByteArray("<!-- x -->") << false << K::Malformed << "(line 1, column";
    }
    void refusals()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, ok);
        QFETCH(XmlReadError::Kind, kind);
        QFETCH(QString, words);
        const XmlLimits limits{3, 32, 4};
        XmlDocument doc;
        XmlReadError error;
        const bool read = ReadXmlTree(xml, doc, &error, limits);
        QCOMPARE(read, ok);
        QCOMPARE(bool(doc.root), ok);
        if (ok)
            return;
        QCOMPARE(error.kind, kind);
        QString described;
        QVERIFY(!ReadXmlTree(xml, doc, &described, limits));
        QVERIFY2(described.contains(words), qPrintable(described));
        QCOMPARE(described, error.describe());
    }

    // Prefixes resolve through the ancestors, the nearest declaration wins,
    // an undeclared prefix resolves to nothing and no prefix to the default
    // namespace (or none).
    void namespaces_data()
    {
        QTest::addColumn<QString>("qname");
        QTest::addColumn<bool>("resolves");
        QTest::addColumn<QString>("ns");
        QTest::addColumn<QString>("local");
        QTest::newRow("from the root") << "x:string" << true << "urn:x" << "string";
        QTest::newRow("redeclared nearer") << "y:int" << true << "urn:inner" << "int";
        QTest::newRow("default") << " string " << true << "urn:default" << "string";
        QTest::newRow("undeclared") << "q:string" << false << QString() << "string";
        QTest::newRow("xml") << "xml:lang" << true << "http://www.w3.org/XML/1998/namespace" << "lang";
    }
    void namespaces()
    {
        QFETCH(QString, qname);
        QFETCH(bool, resolves);
        QFETCH(QString, ns);
        QFETCH(QString, local);
        XmlDocument doc;
        QString error;
        QVERIFY2(ReadXmlTree("<r xmlns:x=\"urn:x\" xmlns:y=\"urn:outer\"><m xmlns=\"urn:default\">"
                             "<v xmlns:y=\"urn:inner\" x:a=\"1\"/></m></r>",
                             doc, &error),
                 qPrintable(error));
        const XmlElement* v = doc.root->child(QStringLiteral("m"))->child(QStringLiteral("v"));
        QVERIFY(v);
        QCOMPARE(v->ns, QStringLiteral("urn:default"));
        QVERIFY(v->attribute(QStringLiteral("a"), QStringLiteral("urn:x")));
        QString gotNs;
        QString gotLocal;
        QCOMPARE(v->resolveQName(qname, &gotNs, &gotLocal), resolves);
        QCOMPARE(gotNs, ns);
        QCOMPARE(gotLocal, local);
    }
};

QTEST_GUILESS_MAIN(TestXmlTree)
#include "tst_xmltree.moc"
