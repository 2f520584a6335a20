// The user's guides that ship beside the programs say what the programs do.
#include "ui/rtf/documentloader.h"

#include <QFile>
#include <QTextDocument>
#include <QtTest>

using namespace verbolo;

namespace {
// The guide as a reader sees it, one paragraph a line.
QString guideText(const QString& name)
{
    QFile f(QStringLiteral(VERBOLO_SOURCE_DIR "/docs/manuals/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QTextDocument doc;
    if (ReplaceDocumentContent(&doc, f.readAll()) != DocumentKind::Rtf)
        return {};
    return doc.toPlainText();
}

QString paragraphWith(const QString& text, const QString& words)
{
    for (const QString& p : text.split(QLatin1Char('\n')))
        if (p.contains(words))
            return p;
    return {};
}
} // namespace

class TestManuals : public QObject {
    Q_OBJECT
private slots:
    void describeSaveAndDragAndDrop_data()
    {
        QTest::addColumn<QString>("guide");
        QTest::addColumn<QString>("save");          // words that open the Save sentence
        QTest::addColumn<QString>("plainText");     // how it says "plain text"
        QTest::addColumn<QString>("notRtf");        // what it must not say of Save
        QTest::addColumn<QString>("options");       // the options tab's paragraph
        QTest::addColumn<QString>("dragAndDrop");   // the switch's name in the guide
        QTest::addColumn<QString>("noEffect");      // that the switch does nothing
        QTest::newRow("English") << "ManualEN.doc" << "Save saves the target pane" << "plain text"
                                 << "or RTF document" << "Translation & Environment" << "Drag and Drop"
                                 << "changes nothing";
        QTest::newRow("French") << "ManuelFR.doc" << "Enregistrer enregistre le volet cible" << "texte brut"
                                << "texte ou RTF" << QString::fromUtf8("Traduction et contexte")
                                << QString::fromUtf8("Glisser-déposer") << "sans effet";
    }
    void describeSaveAndDragAndDrop()
    {
        QFETCH(QString, guide);
        QFETCH(QString, save);
        QFETCH(QString, plainText);
        QFETCH(QString, notRtf);
        QFETCH(QString, options);
        QFETCH(QString, dragAndDrop);
        QFETCH(QString, noEffect);
        const QString text = guideText(guide);
        QVERIFY2(!text.isEmpty(), qPrintable(guide));

        const QString saveSentence = paragraphWith(text, save).section(save, 1);
        QVERIFY2(saveSentence.contains(plainText), qPrintable(saveSentence));
        QVERIFY2(!saveSentence.contains(notRtf), qPrintable(saveSentence));

        const QString optionsParagraph = paragraphWith(text, options);
        QVERIFY2(optionsParagraph.contains(dragAndDrop) && optionsParagraph.contains(noEffect),
                 qPrintable(optionsParagraph));
    }
};

QTEST_MAIN(TestManuals)
#include "tst_manuals.moc"
