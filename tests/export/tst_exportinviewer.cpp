// The result page as the viewer's browser engine reads it: every character
// of the Basic Multilingual Plane, in each result character set, must show
// as itself, and the export may write a character as a reference only where
// the engine cannot read that set's bytes for it back.
#include "export/resultexport.h"

#include <QApplication>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <vector>

using namespace verbolo;

namespace {

// Characters the page holds apart from the character set: markup, the line
// break and Ctrl+Z are written specially, and the HTML parser itself drops
// NUL and turns CR into a line feed.
bool Tested(char16_t c)
{
    return !QChar::isSurrogate(c) && c != 0 && c != u'\r' && c != u'\n' && c != 0x1A && c != u'&'
           && c != u'<' && c != u'>';
}

std::vector<char16_t> TestedCharacters()
{
    std::vector<char16_t> out;
    for (char32_t c = 0; c <= 0xFFFF; ++c)
        if (Tested(char16_t(c)))
            out.push_back(char16_t(c));
    return out;
}

// The bytes that this system's encoder gives for C, when it gives any that
// its own decoder reads back as C. Not the replacement character, which an
// encoder may write for what it lacks.
QByteArray Encoded(const QByteArray& charset, char16_t c)
{
    QStringEncoder encoder(charset.constData());
    QStringDecoder decoder(charset.constData());
    const QByteArray bytes = encoder.encode(QStringView(&c, 1));
    if (encoder.hasError() || bytes.isEmpty() || c == QChar::ReplacementCharacter)
        return {};
    const QString back = decoder.decode(bytes);
    return !decoder.hasError() && back == QStringView(&c, 1) ? bytes : QByteArray();
}

// Loads the page file at PATH as the viewer does and gives the text between
// its line breaks, one piece per line, without the line end after each break.
QStringList LinesShown(QWebEnginePage& page, const QString& path)
{
    bool loaded = false;
    bool ok = false;
    const auto connection = QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool success) {
        loaded = true;
        ok = success;
    });
    page.load(QUrl::fromLocalFile(path));
    const bool finished = QTest::qWaitFor([&] { return loaded; }, 60000);
    QObject::disconnect(connection);
    if (!finished || !ok)
        return {};
    QStringList lines;
    bool answered = false;
    page.runJavaScript(QStringLiteral(
                           "(function() { var out = [], cur = '';"
                           "  for (const n of document.body.childNodes) {"
                           "    if (n.nodeName === 'BR') { out.push(cur); cur = ''; } else cur += n.textContent; }"
                           "  out.push(cur); return out; })()"),
                       [&](const QVariant& v) {
                           lines = v.toStringList();
                           answered = true;
                       });
    if (!QTest::qWaitFor([&] { return answered; }, 60000))
        return {};
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (lines[i].startsWith(u'\n'))
            lines[i].remove(0, 1);
    return lines;
}

// Code points as a short list of ranges: "U+3007 U+2160-2169".
QString Ranges(const std::vector<char16_t>& points)
{
    QString out;
    for (size_t i = 0; i < points.size();) {
        size_t j = i;
        while (j + 1 < points.size() && points[j + 1] == points[j] + 1)
            ++j;
        out += QStringLiteral(" {0x%1, 0x%2},").arg(uint(points[i]), 4, 16, QLatin1Char('0'))
                   .arg(uint(points[j]), 4, 16, QLatin1Char('0'));
        i = j + 1;
    }
    return out;
}

} // namespace

class TestExportInViewer : public QObject {
    Q_OBJECT
    QWebEngineProfile* profile_ = nullptr;
    QWebEnginePage* page_ = nullptr;

private slots:
    void initTestCase()
    {
        profile_ = new QWebEngineProfile(this);
        page_ = new QWebEnginePage(profile_, profile_);
    }

    void everyCharacterShowsAsItself_data()
    {
        QTest::addColumn<QString>("code");
        for (const char* code : {"ja", "ko", "zh", "ru", "fr"})
            QTest::newRow(code) << code;
    }

    void everyCharacterShowsAsItself()
    {
        QFETCH(QString, code);
        const QString charset = TargetCharsetFor(code);
        const QByteArray name = charset.toLatin1();
        const std::vector<char16_t> chars = TestedCharacters();
        const qsizetype n = qsizetype(chars.size());
        QTemporaryDir dir;

        // The export of every character, one a line.
        QString text = QStringLiteral("S");
        for (char16_t c : chars) {
            text += u'\n';
            text += QChar(c);
        }
        ResultExport exporter(dir.path());
        QVERIFY2(exporter.write(text, charset), qPrintable(exporter.error()));
        QFile htm(exporter.htmlPath());
        QVERIFY(htm.open(QIODevice::ReadOnly));
        const QByteArray header = ResultHtmlHeader(charset);
        const QByteArray written = htm.readAll();
        QVERIFY(written.startsWith(header));
        const QList<QByteArray> writtenLines = written.mid(header.size()).split('\n');  // "S<br>\r", then one a line
        QCOMPARE(writtenLines.size(), n + 1);

        // One page for the engine: first the encoder's own bytes for each
        // character, which tell the characters the set holds for the viewer,
        // then the export.
        QByteArray page = header + "R";
        for (char16_t c : chars)
            page += "<br>\r\n" + Encoded(name, c);
        page += "<br>\r\n" + written.mid(header.size());
        const QString pagePath = dir.filePath(QStringLiteral("page.htm"));
        {
            QFile f(pagePath);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(page) == page.size());
        }
        const QStringList shown = LinesShown(*page_, pagePath);
        QCOMPARE(shown.size(), 2 * (n + 1));

        std::vector<char16_t> wrong, otherWay;
        for (qsizetype i = 0; i < n; ++i) {
            const QStringView c(&chars[size_t(i)], 1);
            const bool held = shown[1 + i] == c && !Encoded(name, c.front().unicode()).isEmpty();
            const bool reference = writtenLines[1 + i].startsWith("&#");
            // A control character whose reference HTML reads as another
            // character may only come out as the replacement character.
            const bool replaced = reference && c.front().unicode() >= 0x80 && c.front().unicode() <= 0x9F
                                  && shown[n + 2 + i] == QChar(QChar::ReplacementCharacter)
                                  && writtenLines[1 + i].startsWith("&#65533;");
            if (shown[n + 2 + i] != c && !replaced)
                wrong.push_back(c.front().unicode());
            else if (held == reference)
                otherWay.push_back(c.front().unicode());
        }
        QVERIFY2(wrong.empty() && otherWay.empty(),
                 qPrintable(QStringLiteral("%1 characters shown otherwise:%2\n"
                                           "%3 written as references where the viewer reads their bytes, or the other way round:%4")
                                .arg(wrong.size()).arg(Ranges(wrong))
                                .arg(otherWay.size()).arg(Ranges(otherWay))));
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestExportInViewer test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_exportinviewer.moc"
