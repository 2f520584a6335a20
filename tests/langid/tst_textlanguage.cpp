// Language recognition: a sentence of each of the ten languages, written for
// this test, is told for what it is; texts too short to tell, or in none of
// the ten, are told for nothing.

#include "langid/textlanguage.h"

#include <QtTest>

using namespace verbolo;

class TestTextLanguage : public QObject {
    Q_OBJECT
private slots:
    // Every row says the same thing in its language. Simplified and traditional Chinese must both
    // give zh, and the Japanese sentence, which mixes kana with Han characters, must give ja, not
    // zh.
    void recognisesEachLanguage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("English") << QStringLiteral("The old ferry leaves the harbour every morning before the fishermen "
                                                   "come back with their nets.")
                                 << "en";
        QTest::newRow("French") << QStringLiteral("Le vieux bac quitte le port chaque matin avant que les pêcheurs ne "
                                                  "reviennent avec leurs filets.")
                                << "fr";
        QTest::newRow("German") << QStringLiteral("Die alte Fähre verlässt jeden Morgen den Hafen, bevor die Fischer "
                                                  "mit ihren Netzen zurückkommen.")
                                << "de";
        QTest::newRow("Spanish") << QStringLiteral("El viejo transbordador sale del puerto cada mañana antes de que los "
                                                   "pescadores vuelvan con sus redes.")
                                 << "es";
        QTest::newRow("Italian") << QStringLiteral("Il vecchio traghetto lascia il porto ogni mattina prima che i "
                                                   "pescatori tornino con le loro reti.")
                                 << "it";
        QTest::newRow("Portuguese") << QStringLiteral("A velha balsa sai do porto todas as manhãs antes que os pescadores "
                                                      "voltem com as suas redes.")
                                    << "pt";
        QTest::newRow("Russian") << QStringLiteral("Старый паром каждое утро уходит из гавани, прежде чем рыбаки "
                                                   "возвращаются со своими сетями.")
                                 << "ru";
        QTest::newRow("Chinese") << QStringLiteral("每天早上，旧渡船在渔民带着渔网回来之前离开港口。") << "zh";
        QTest::newRow("Chinese, traditional") << QStringLiteral("每天早上，舊渡船在漁民帶著漁網回來之前離開港口。")
                                              << "zh";
        QTest::newRow("Korean") << QStringLiteral("낡은 나룻배는 어부들이 그물을 가지고 돌아오기 전에 매일 아침 "
                                                  "항구를 떠납니다.")
                                << "ko";
        QTest::newRow("Japanese") << QStringLiteral("古い渡し船は、漁師たちが網を持って帰ってくる前に、毎朝港を出ます。")
                                  << "ja";
    }
    // A best guess is not enough: the certainty must be Clear as well as the code right.
    void recognisesEachLanguage()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        const RecognisedLanguage result = RecogniseLanguage(text);
        QCOMPARE(result.code, code);
        QCOMPARE(result.certainty, LanguageCertainty::Clear);
    }

    // Each row falls below what can be told: no text, two words, only digits and signs, or four
    // Han characters.
    void tellsNothingOfTooLittle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("two words") << QStringLiteral("Guten Morgen");
        QTest::newRow("numbers and signs") << QStringLiteral("12 345 678 — 90 %, 17:45; 3.14159");
        QTest::newRow("four Han characters") << QStringLiteral("离开港口");
    }
    // LongEnoughToRecognise and RecogniseLanguage must agree: for too little text, the certainty
    // is None and no code is given, never a guess.
    void tellsNothingOfTooLittle()
    {
        QFETCH(QString, text);
        QVERIFY(!LongEnoughToRecognise(text));
        const RecognisedLanguage result = RecogniseLanguage(text);
        QCOMPARE(result.certainty, LanguageCertainty::None);
        QVERIFY(result.code.isEmpty());
    }

    // A long text is told by its start, and a cut in the middle of a
    // character pair does not upset the library.
    void longTextIsToldByItsStart()
    {
        // 1499 characters of German, then U+1F600, which takes two UTF-16 units at indexes 1499
        // and 1500, so a limit cutting there splits the pair. The English after it is about 38
        // characters times 200, much longer than the German, so "de" shows that only the start was
        // read.
        QString text;
        while (text.size() < 1499)
            text += QStringLiteral("Die alte Fähre verlässt jeden Morgen den Hafen. ");
        text.truncate(1499);
        text += QString::fromUcs4(U"\U0001F600") + QStringLiteral(" The rest is English, and much longer.").repeated(200);
        QCOMPARE(RecogniseLanguage(text).code, QStringLiteral("de"));
    }
};

QTEST_GUILESS_MAIN(TestTextLanguage)
#include "tst_textlanguage.moc"
