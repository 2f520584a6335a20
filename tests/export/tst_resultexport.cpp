// The bytes of "Result.txt" and "Result.htm", and the writing of both files.
#include "export/resultexport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace verbolo;

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    // Returns a marker rather than empty bytes when the file cannot be opened, so a missing file
    // fails the comparison visibly instead of matching an expected empty text file such as the
    // "empty pane" row's.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QByteArray header(const char* charset)
{
    // Every page starts with this one CR LF ended line; with an empty charset, as in the UTF-8
    // rows, the value after "charset=" is left empty.
    return QByteArray("<META content=\"text/html; charset=") + charset + "\" http-equiv=Content-type>\r\n";
}

// Reads a page body back as a browser would: decode, take each line break
// ("<br>" and CR LF) as one, then resolve the character references this
// export writes.
QString readBack(const QByteArray& body, const QString& charset)
{
    // An empty charset means the export wrote UTF-8, so the body is decoded as UTF-8 as well.
    QStringDecoder decoder(charset.isEmpty() ? "UTF-8" : charset.toLatin1().constData());
    QString text = decoder.decode(body);
    // Line breaks are folded before references are resolved, so a "&lt;br&gt;" in the text can
    // never turn into a break.
    text.replace(QLatin1String("<br>\r\n"), QLatin1String("\n"));
    // Numeric references are resolved first and "&amp;" last: a written "&amp;#65;" must come back
    // as the text "&#65;" and "&amp;lt;" as "&lt;", not as "A" or "<".
    static const QRegularExpression ref(QStringLiteral("&#(\\d+);"));
    QString out;
    qsizetype last = 0;
    for (auto it = ref.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        // The captured digits are the decimal code point; fromUcs4 turns values above 0xFFFF back
        // into a surrogate pair, for example "&#128512;" into two UTF-16 units.
        const char32_t cp = m.captured(1).toUInt();
        out += QString::fromUcs4(&cp, 1);
        last = m.capturedEnd();
    }
    // Appends whatever follows the last reference, or the whole text when there was none.
    out += text.mid(last);
    out.replace(QLatin1String("&lt;"), QLatin1String("<"));
    out.replace(QLatin1String("&gt;"), QLatin1String(">"));
    out.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return out;
}
} // namespace

class TestResultExport : public QObject {
    Q_OBJECT
private slots:
    void charsetTable_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("charset");
        // The lookup is exact and case sensitive: only these lower-case two-letter codes have a
        // charset, and anything else, empty included, yields an empty string.
        QTest::newRow("ja") << "ja" << "EUC-JP";
        QTest::newRow("ko") << "ko" << "EUC-KR";
        QTest::newRow("ru") << "ru" << "iso-8859-5";
        QTest::newRow("zh") << "zh" << "gb2312";
        for (const char* c : {"it", "fr", "de", "en", "es", "pt"})
            QTest::newRow(c) << c << "iso-8859-1";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("unknown") << "xx" << "";
        QTest::newRow("upper case is another value") << "JA" << "";
        QTest::newRow("a name, not a code") << "Japanese" << "";
    }
    void charsetTable()
    {
        QFETCH(QString, code);
        QFETCH(QString, charset);
        QCOMPARE(TargetCharsetFor(code), charset);
    }

    // Both files byte for byte, as written into a directory.
    void filesByteExact_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("txt");
        QTest::addColumn<QByteArray>("htm");

        // Each row gives the pane's text, the exact bytes of "Result.txt" (UTF-8, LF turned into
        // CR LF) and of "Result.htm" (header plus body in the target charset).
        QTest::newRow("Japanese") << "ja" << QString::fromUtf8("こんにちは、世界")
            << QByteArray("\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf\xe3\x80\x81\xe4\xb8\x96\xe7\x95\x8c")
            << header("EUC-JP") + "\xa4\xb3\xa4\xf3\xa4\xcb\xa4\xc1\xa4\xcf\xa1\xa2\xc0\xa4\xb3\xa6";
        QTest::newRow("Chinese") << "zh" << QString::fromUtf8("中文翻译")
            << QByteArray("\xe4\xb8\xad\xe6\x96\x87\xe7\xbf\xbb\xe8\xaf\x91")
            << header("gb2312") + "\xd6\xd0\xce\xc4\xb7\xad\xd2\xeb";
        QTest::newRow("Korean") << "ko" << QString::fromUtf8("한국어 번역")
            << QString::fromUtf8("한국어 번역").toUtf8()
            << header("EUC-KR") + "\xc7\xd1\xb1\xb9\xbe\xee \xb9\xf8\xbf\xaa";
        QTest::newRow("Russian") << "ru" << QString::fromUtf8("Привет, мир")
            << QString::fromUtf8("Привет, мир").toUtf8()
            << header("iso-8859-5") + "\xbf\xe0\xd8\xd2\xd5\xe2, \xdc\xd8\xe0";
        QTest::newRow("Portuguese") << "pt" << QString::fromUtf8("Olá, ação")
            << QByteArray("Ol\xc3\xa1, a\xc3\xa7\xc3\xa3o")
            << header("iso-8859-1") + "Ol\xe1, a\xe7\xe3o";
        QTest::newRow("markup characters") << "en" << QStringLiteral("if a<b && c>d then <p>")
            << QByteArray("if a<b && c>d then <p>")
            << header("iso-8859-1") + "if a&lt;b &amp;&amp; c&gt;d then &lt;p&gt;";
        QTest::newRow("references stay text") << "fr" << QStringLiteral("&amp; &#65;")
            << QByteArray("&amp; &#65;")
            << header("iso-8859-1") + "&amp;amp; &amp;#65;";
        QTest::newRow("paragraphs") << "de" << QStringLiteral("Erste Zeile\nZweite\n\nVierte\n")
            << QByteArray("Erste Zeile\r\nZweite\r\n\r\nVierte\r\n")
            << header("iso-8859-1") + "Erste Zeile<br>\r\nZweite<br>\r\n<br>\r\nVierte<br>\r\n";
        // The text file keeps the Ctrl+Z and all that follows it, while the page stops just before
        // it, so the "<x>" after it is neither written nor escaped.
        QTest::newRow("Ctrl+Z ends the page") << "ja" << QString::fromUtf8("前\n半\x1a後半 <x>")
            << QByteArray("\xe5\x89\x8d\r\n\xe5\x8d\x8a\x1a\xe5\xbe\x8c\xe5\x8d\x8a <x>")
            << header("EUC-JP") + "\xc1\xb0<br>\r\n\xc8\xbe";
        // With Ctrl+Z as the first character, the page holds only its header.
        QTest::newRow("Ctrl+Z first") << "en" << QStringLiteral("\x1a" "abc")
            << QByteArray("\x1a" "abc") << header("iso-8859-1");
        // An empty text gives an empty text file and a page that is just the header.
        QTest::newRow("empty pane") << "ko" << QString() << QByteArray() << header("EUC-KR");
        QTest::newRow("no charset: UTF-8") << "" << QString::fromUtf8("Ж<日本>")
            << QByteArray("\xd0\x96<\xe6\x97\xa5\xe6\x9c\xac>")
            << header("") + "\xd0\x96&lt;\xe6\x97\xa5\xe6\x9c\xac&gt;";
        // Characters the labelled set lacks become numeric references.
        QTest::newRow("Korean in EUC-JP") << "ja" << QString::fromUtf8("あ한")
            << QString::fromUtf8("あ한").toUtf8() << header("EUC-JP") + "\xa4\xa2&#54620;";
        QTest::newRow("Hangul in gb2312") << "zh" << QString::fromUtf8("中한")
            << QString::fromUtf8("中한").toUtf8() << header("gb2312") + "\xd6\xd0&#54620;";
        // Bytes of the set that the viewer would read as other characters
        // (its engine reads gb2312 as GBK, iso-8859-1 as windows-1252).
        QTest::newRow("gb2312 read as GBK") << "zh" << QString::fromUtf8("二〇八▼")
            << QString::fromUtf8("二〇八▼").toUtf8() << header("gb2312") + "\xb6\xfe&#12295;\xb0\xcb&#9660;";
        // HTML reads "&#128;" as the euro sign: such a control character can
        // only come out as the replacement character.
        QTest::newRow("control characters no reference shows") << "fr" << QString::fromUtf8("a\u0080b\u0081")
            << QByteArray("a\xc2\x80" "b\xc2\x81") << header("iso-8859-1") + "a&#65533;b\x81";
        QTest::newRow("euro in iso-8859-1") << "es" << QString::fromUtf8("5 €, ñ")
            << QString::fromUtf8("5 €, ñ").toUtf8() << header("iso-8859-1") + "5 &#8364;, \xf1";
        QTest::newRow("accent in iso-8859-5") << "ru" << QString::fromUtf8("café Ж")
            << QString::fromUtf8("café Ж").toUtf8() << header("iso-8859-5") + "caf&#233; \xb6";
        QTest::newRow("outside the BMP") << "ko" << QString::fromUtf8("😀!")
            << QString::fromUtf8("😀!").toUtf8() << header("EUC-KR") + "&#128512;!";
        // The page is converted in blocks of characters; a pair may straddle two.
        const QString straddle = QString(4095, u'a') + QString::fromUtf8("😀b");
        QTest::newRow("pair across blocks") << "ko" << straddle << straddle.toUtf8()
            << header("EUC-KR") + QByteArray(4095, 'a') + "&#128512;b";
        QTest::newRow("pair across blocks, UTF-8") << "" << straddle << straddle.toUtf8()
            << header("") + straddle.toUtf8();
        // An unpaired high surrogate becomes U+FFFD: its UTF-8 bytes in the text file, a
        // "&#65533;" reference in the page.
        QTest::newRow("lone surrogate") << "en" << QString(QChar(0xD800)) + u'x'
            << QByteArray("\xef\xbf\xbdx") << header("iso-8859-1") + "&#65533;x";
    }
    void filesByteExact()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QFETCH(QByteArray, txt);
        QFETCH(QByteArray, htm);
        QTemporaryDir dir;
        ResultExport exporter(dir.path());
        // The error text is printed when the write fails, and must be empty on success.
        QVERIFY2(exporter.write(text, TargetCharsetFor(code)), qPrintable(exporter.error()));
        QCOMPARE(exporter.error(), QString());
        QCOMPARE(readAll(dir.filePath("Result.txt")), txt);
        QCOMPARE(readAll(dir.filePath("Result.htm")), htm);
        // Builds the page in memory without touching the disk, and its bytes must equal the file
        // that was written.
        QCOMPARE(ResultHtmlBytes(text, TargetCharsetFor(code)), htm);
    }

    // Whatever the text, reading the page back gives the text as far as the
    // first Ctrl+Z, in every character set.
    void nothingLost_data()
    {
        QTest::addColumn<QString>("charset");
        // The empty charset row is named "UTF-8", because that is what the export writes without a
        // charset.
        for (const char* c : {"EUC-JP", "EUC-KR", "gb2312", "iso-8859-5", "iso-8859-1", ""})
            QTest::newRow(*c ? c : "UTF-8") << c;
    }
    void nothingLost()
    {
        QFETCH(QString, charset);
        const QString text = QString::fromUtf8(
            "English & <tags>; Français: à é ç œ €; Deutsch: ß ü; Русский: съешь же ещё\n"
            "日本語: ひらがな カタカナ 漢字 ｶﾀｶﾅ ①; 中文: 简体 繁體 龍; 한국어: 가 똠 햏\n"
            "\tsymbols: © ® ™ ¥ ¢ § ° ± × ÷ … “quotes” — 😀 𝄞 \\ ~ ?\x1a" "after");
        // Only the body is checked, since readBack does not expect the header line.
        const QByteArray body = ResultHtmlBody(text, charset);
        // The text holds one Ctrl+Z, so the expected text is everything before it.
        const QString expected = text.left(text.indexOf(QChar(0x1A)));
        QCOMPARE(readBack(body, charset), expected);
    }

    // Random texts, long enough to cross the converter's blocks, drawn from
    // characters every set has, some lack, and the ones written specially
    // (not the controls 0x80 to 0x9F, which the table above covers).
    void nothingLostRandom_data() { nothingLost_data(); }
    void nothingLostRandom()
    {
        QFETCH(QString, charset);
        // Both surrogate halves are in the pool on their own; when a high half happens to precede
        // a low half they form a valid pair.
        const QString pool = QString::fromUtf8("aZ09 &<>\n\t\x1a~\\éñЖжあア日中한€😀𝄞ｶ①")
                             + QChar(0xD800) + QChar(0xDC00);
        // The fixed seed makes each round's text the same on every run, so a reported round can be
        // reproduced.
        QRandomGenerator random(4242);
        for (int round = 0; round < 40; ++round) {
            QString text;
            // Lengths run from 1 to 8999, so many texts pass the 4096-character block boundary.
            const int length = random.bounded(1, 9000);
            for (int i = 0; i < length; ++i) {
                // About one character in four is drawn from 0xA0 to 0xD7FE, which lies above the
                // C1 controls and below the surrogates.
                if (random.bounded(4) == 0)
                    text += QChar(char16_t(random.bounded(0xA0, 0xD7FF)));
                else
                    text += pool.at(random.bounded(pool.size()));
            }
            // indexOf returns -1 when no Ctrl+Z was drawn, and left(-1) keeps the whole text.
            QString expected = text.left(text.indexOf(QChar(0x1A)));
            // Halves of pairs standing alone carry no character.
            QString clean;
            for (qsizetype i = 0; i < expected.size(); ++i) {
                const QChar c = expected.at(i);
                if (c.isHighSurrogate() && i + 1 < expected.size() && expected.at(i + 1).isLowSurrogate()) {
                    clean += c;
                    clean += expected.at(++i);
                } else {
                    // A lone half comes back from "&#65533;" as the replacement character, so the
                    // expectation uses the same character.
                    clean += c.isSurrogate() ? QChar(QChar::ReplacementCharacter) : c;
                }
            }
            const QString back = readBack(ResultHtmlBody(text, charset), charset);
            if (back != clean) {
                qsizetype at = 0;
                // Finds the first differing position, so the message shows where the round went
                // wrong instead of dumping up to 9000 characters.
                while (at < back.size() && at < clean.size() && back[at] == clean[at])
                    ++at;
                QFAIL(qPrintable(QStringLiteral("round %1 differs at %2 of %3").arg(round).arg(at).arg(clean.size())));
            }
        }
    }

    void replacesEarlierFiles()
    {
        QTemporaryDir dir;
        ResultExport exporter(dir.path());
        QVERIFY(exporter.write(QString(5000, u'x'), QStringLiteral("EUC-JP")));
        // The second, shorter write must replace both files entirely; if the earlier 5000
        // characters were not truncated, part of them would still be there.
        QVERIFY(exporter.write(QStringLiteral("short"), QStringLiteral("EUC-JP")));
        QCOMPARE(readAll(exporter.textPath()), QByteArray("short"));
        QCOMPARE(readAll(exporter.htmlPath()), header("EUC-JP") + "short");
    }

    // A file that cannot be created or written stops the export at that
    // file, naming it and the reason.
    void fileErrors()
    {
        QTemporaryDir dir;

        // The directory does not exist, so the export fails at "Result.txt", the first file, and
        // the message names that path and the system's reason.
        ResultExport missing(dir.filePath("no/such/dir"));
        QVERIFY(!missing.write(QStringLiteral("t"), QStringLiteral("EUC-KR")));
        QCOMPARE(missing.error(), QStringLiteral("Cannot create file \"%1\". No such file or directory")
                                      .arg(dir.filePath("no/such/dir/Result.txt")));

        // "Result.htm" taken by a folder: the text file is written, the page is not.
        QVERIFY(QDir(dir.path()).mkdir("Result.htm"));
        ResultExport blockedPage(dir.path());
        QVERIFY(!blockedPage.write(QStringLiteral("t"), QStringLiteral("EUC-KR")));
        // Only the prefix is checked, because the reason for failing to open a folder as a file
        // can vary by system.
        QVERIFY2(blockedPage.error().startsWith(
                     QStringLiteral("Cannot create file \"%1\". ").arg(dir.filePath("Result.htm"))),
                 qPrintable(blockedPage.error()));
        QCOMPARE(readAll(dir.filePath("Result.txt")), QByteArray("t"));

        // A full device: created, but not written.
        QTemporaryDir full;
        if (!QFile::exists("/dev/full"))
            QSKIP("no /dev/full here");
        // A link to /dev/full can be opened, but writing to it fails for lack of space, so this
        // tests the write error and not the create error.
        QVERIFY(QFile::link("/dev/full", full.filePath("Result.txt")));
        ResultExport noSpace(full.path());
        QVERIFY(!noSpace.write(QString(100000, u'a'), QString()));
        QCOMPARE(noSpace.error(), QStringLiteral("Cannot write file \"%1\". No space left on device")
                                      .arg(full.filePath("Result.txt")));
        // After the text file fails, no page is left in the directory.
        QVERIFY(!QFile::exists(full.filePath("Result.htm")));
    }

    // The page is written while the text file is: when both fail, the text
    // file is still the one named, and no page stays behind without it.
    void textFileFailsFirst_data()
    {
        QTest::addColumn<QString>("page");  // what "Result.htm" is beforehand
        QTest::addColumn<bool>("pageStays");
        QTest::newRow("a folder") << "folder" << true;
        // The page is a second link to /dev/full, so both files fail.
        QTest::newRow("a link to a full device") << "full" << false;
        // The page is an empty file left by an earlier run.
        QTest::newRow("an earlier page") << "file" << false;
    }
    void textFileFailsFirst()
    {
        QFETCH(QString, page);
        QFETCH(bool, pageStays);
        if (!QFile::exists("/dev/full"))
            QSKIP("no /dev/full here");
        QTemporaryDir dir;
        // The text file always fails at writing; the rows vary only what already stands at the
        // page's path.
        QVERIFY(QFile::link("/dev/full", dir.filePath("Result.txt")));
        const QString pagePath = dir.filePath("Result.htm");
        if (page == "folder")
            QVERIFY(QDir(dir.path()).mkdir("Result.htm"));
        else if (page == "full")
            QVERIFY(QFile::link("/dev/full", pagePath));
        else
            QVERIFY(QFile(pagePath).open(QIODevice::WriteOnly));
        ResultExport exporter(dir.path());
        QVERIFY(!exporter.write(QString(300000, u'a'), QStringLiteral("iso-8859-1")));
        QCOMPARE(exporter.error(), QStringLiteral("Cannot write file \"%1\". No space left on device")
                                       .arg(dir.filePath("Result.txt")));
        // exists() follows links, so isSymLink() is also checked so that a link left in place
        // still counts as a page that stayed.
        QCOMPARE(QFileInfo(pagePath).exists() || QFileInfo(pagePath).isSymLink(), pageStays);
    }

    void unwritableDirectory()
    {
        // The permission check cannot fail for root, so the test would not see an error.
        if (geteuid() == 0)
            QSKIP("the superuser writes into read-only folders");
        QTemporaryDir dir;
        // The owner's write permission is removed from the folder, so no file can be created
        // inside it.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        ResultExport exporter(dir.path());
        QVERIFY(!exporter.write(QStringLiteral("t"), QStringLiteral("EUC-JP")));
        QCOMPARE(exporter.error(), QStringLiteral("Cannot create file \"%1\". Permission denied")
                                       .arg(dir.filePath("Result.txt")));
        // Write permission is restored so that QTemporaryDir can delete the folder and its
        // contents when it goes out of scope.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

QTEST_GUILESS_MAIN(TestResultExport)
#include "tst_resultexport.moc"
