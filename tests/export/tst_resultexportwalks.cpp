// The walks behind the result export against a plain model of the export's
// rules: every character of the 16-bit range and mixed texts, in every
// result character set, ending anywhere in a group of characters the walks
// test together.
#include "export/resultexport.h"
#include "export/resultexportcharsets.h"
#include "export/resultexportencode.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

using namespace verbolo;

namespace {

// The bytes of "Result.txt", character by character.
QByteArray ModelText(QStringView text)
{
    QString clean;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            clean += c;
            clean += text[++i];
        } else {
            clean += c.isSurrogate() ? QChar(QChar::ReplacementCharacter) : c;
        }
    }
    return clean.toUtf8().replace("\n", "\r\n");
}

QByteArray Reference(char32_t c) { return "&#" + QByteArray::number(uint(c)) + ';'; }

// The bytes of S in CHARSET, or nothing when the set lacks it or the viewer
// would read them as something else.
QByteArray ModelBytes(const QString& charset, QStringView s)
{
    if (s.size() == 1 && (s[0] == QChar::ReplacementCharacter || ViewerMisreads(charset, s[0].unicode())))
        return {};
    QStringEncoder encoder(charset.toLatin1().constData());
    const QByteArray bytes = encoder.encode(s);
    if (encoder.hasError() || bytes.isEmpty())
        return {};
    QStringDecoder decoder(charset.toLatin1().constData());
    const QString back = decoder.decode(bytes);
    return decoder.hasError() || back != s ? QByteArray() : bytes;
}

// The body of "Result.htm", character by character.
QByteArray ModelBody(QStringView text, const QString& charset)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'&')
            out += "&amp;";
        else if (c == u'<')
            out += "&lt;";
        else if (c == u'>')
            out += "&gt;";
        else if (c == u'\n')
            out += "<br>\r\n";
        else if (c.unicode() == 0x1A)
            break;
        else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const QStringView pair = text.sliced(i++, 2);
            const QByteArray bytes = charset.isEmpty() ? pair.toUtf8() : ModelBytes(charset, pair);
            out += bytes.isEmpty() ? Reference(QChar::surrogateToUcs4(pair[0], pair[1])) : bytes;
        } else if (c.isSurrogate()) {
            out += Reference(0xFFFD);
        } else if (charset.isEmpty()) {
            out += QStringView(&c, 1).toUtf8();
        } else {
            const QByteArray bytes = ModelBytes(charset, QStringView(&c, 1));
            out += !bytes.isEmpty() ? bytes : Reference(ReferenceMisread(c.unicode()) ? 0xFFFD : c.unicode());
        }
    }
    return out;
}

const char* const kCharsets[] = {"EUC-JP", "EUC-KR", "gb2312", "iso-8859-5", "iso-8859-1", ""};

// Mixed texts: runs of ASCII, of Latin-1, of CJK; markup, line feeds, pairs
// and halves of pairs, characters the sets lack, C1 controls.
QString RandomText(QRandomGenerator& random, qsizetype length)
{
    const QString pool = QString::fromUtf8("aZ09 &<>\n\r\t~\\éñàçЖжあア日中한€😀𝄞ｶ①\u0080\u0085\u00a0\u00ff〇▼")
                         + QChar(0xD800) + QChar(0xDC00);
    QString t;
    while (t.size() < length) {
        switch (random.bounded(5)) {
        case 0:
            t += QChar(char16_t(random.bounded(0x1, 0x10000)));
            break;
        case 1:
            t += QString(random.bounded(1, 70), QChar(char16_t(random.bounded(0x20, 0x7F))));
            break;
        case 2:
            for (int k = random.bounded(1, 40); k > 0; --k)
                t += QChar(char16_t(random.bounded(0x4E00, 0x9FA0)));
            break;
        default:
            t += pool.at(random.bounded(pool.size()));
        }
    }
    t.truncate(length);
    t.remove(QChar(0x1A));
    return t;
}

// The text file and the page's body against what the model writes.
void CompareWithModel(QStringView text, const QString& charset)
{
    QCOMPARE(ResultTextBytes(text), ModelText(text));
    QCOMPARE(ResultHtmlBody(text, charset), ModelBody(text, charset));
}

} // namespace

class TestResultExportWalks : public QObject {
    Q_OBJECT
private slots:
    void texts_data()
    {
        QTest::addColumn<QString>("charset");
        QTest::addColumn<QString>("text");
        QString ascending, descending;
        for (char32_t c = 1; c < 0x10000; ++c) {
            ascending += QChar(char16_t(c));
            descending += QChar(char16_t(0x10000 - c));
            descending += u'\n';
        }
        ascending.remove(QChar(0x1A));
        descending.remove(QChar(0x1A));
        QRandomGenerator random(2024);
        const QString mixed = RandomText(random, 30000);
        QString pairs;
        for (char32_t c = 0x10000; c < 0x110000; c += 4099)
            pairs += QString::fromUcs4(&c, 1) + QString(random.bounded(0, 20), u'x');
        // A pair across the end of a block of the walks.
        const QString straddle = QString(4095, QChar(0x3042)) + QString::fromUtf8("😀b\n") + QString(100, u'x');
        const QString latin = QString::fromUtf8("Este é o resultado da tradução. <e> A&B €\n").repeated(300);
        for (const char* charset : kCharsets) {
            const QString name = *charset ? QString::fromLatin1(charset) : QStringLiteral("UTF-8");
            QTest::newRow(qPrintable(name + ": every character")) << charset << ascending;
            QTest::newRow(qPrintable(name + ": every character, each a line")) << charset << descending;
            QTest::newRow(qPrintable(name + ": mixed")) << charset << mixed;
            QTest::newRow(qPrintable(name + ": pairs")) << charset << pairs;
            QTest::newRow(qPrintable(name + ": pair across blocks")) << charset << straddle;
            QTest::newRow(qPrintable(name + ": Latin paragraphs")) << charset << latin;
        }
    }

    // The walks write what the model writes.
    void texts()
    {
        QFETCH(QString, charset);
        QFETCH(QString, text);
        CompareWithModel(text, charset);
    }

    // A text that ends anywhere in a group of characters the walks take
    // together: nothing past its end is read, whatever follows it in memory.
    void endsAnywhere()
    {
        QRandomGenerator random(7);
        const QString big = RandomText(random, 4000) + QString::fromUtf8("ZZ日本ZZ").repeated(40);
        for (const char* charset : kCharsets) {
            for (qsizetype length = 0; length <= 140; ++length) {
                const QStringView text = QStringView(big).sliced(random.bounded(3000), length);
                CompareWithModel(text, QString::fromLatin1(charset));
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }

    // The page ends at the first Ctrl+Z wherever it falls in a group.
    void endsAtCtrlZ()
    {
        const QString base = QString::fromUtf8("Este é o resultado <b> & 日本語の結果\n").repeated(4);
        for (const char* charset : kCharsets) {
            for (qsizetype at = 0; at < base.size(); ++at) {
                QString text = base;
                text[at] = QChar(0x1A);
                QCOMPARE(ResultHtmlBody(text, charset), ModelBody(text, charset));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestResultExportWalks)
#include "tst_resultexportwalks.moc"
