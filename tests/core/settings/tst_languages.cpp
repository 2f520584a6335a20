// The language catalogue, its conversions, the routing of a pair, and the
// install language derived from the locale.
#include "core/installlanguage.h"
#include "core/languages.h"

#include <QtTest>

using namespace verbolo;

class TstLanguages : public QObject {
    Q_OBJECT
private slots:
    void conversions();
    void routing_data();
    void routing();
    void directPairsAreTheTwenty();
    void installLanguage_data();
    void installLanguage();
    void localeVariablesInOrder();
};

void TstLanguages::conversions()
{
    // The ten names take indexes 0 to 9 in this order, each paired with the code in the same
    // position of the next list.
    const QStringList names = {"English", "French", "German", "Spanish", "Italian",
                               "Portuguese", "Russian", "Chinese", "Korean", "Japanese"};
    const QStringList codes = {"en", "fr", "de", "es", "it", "pt", "ru", "zh", "ko", "ja"};
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(NameToCode(names[i]), codes[i]);
        QCOMPARE(CodeToName(codes[i]), names[i]);
        QCOMPARE(NameToIndex(names[i]), i);
    }
    // Anything else passes through unchanged and has no index.
    QCOMPARE(NameToCode(QStringLiteral("french")), QStringLiteral("french"));
    QCOMPARE(NameToCode(QString()), QString());
    QCOMPARE(CodeToName(QStringLiteral("EN")), QStringLiteral("EN"));
    QCOMPARE(NameToIndex(QStringLiteral("Klingon")), -1);
    QCOMPARE(NameToIndex(QString()), -1);
}

void TstLanguages::routing_data()
{
    // A direct pair gives one call "src_dst". Any other pair gives two calls through English,
    // "src_en" then "en_dst". An empty source is not rejected and still yields "_en".
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("fr-en direct") << "fr" << "en" << QStringList{"fr_en"};
    QTest::newRow("de-fr direct") << "de" << "fr" << QStringList{"de_fr"};
    QTest::newRow("en-ru direct") << "en" << "ru" << QStringList{"en_ru"};
    QTest::newRow("ru-en direct") << "ru" << "en" << QStringList{"ru_en"};
    QTest::newRow("es-it via en") << "es" << "it" << QStringList{"es_en", "en_it"};
    QTest::newRow("it-fr via en") << "it" << "fr" << QStringList{"it_en", "en_fr"};
    QTest::newRow("ja-ru via en") << "ja" << "ru" << QStringList{"ja_en", "en_ru"};
    QTest::newRow("en-es direct") << "en" << "es" << QStringList{"en_es"};
    QTest::newRow("empty source") << "" << "fr" << QStringList{"_en", "en_fr"};
}

void TstLanguages::routing()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QStringList, calls);
    QCOMPARE(RoutePair(source, target), calls);
}

void TstLanguages::directPairsAreTheTwenty()
{
    // Twenty comes from the nine other languages paired with English in both directions (18), plus
    // de_fr and fr_de.
    QCOMPARE(DirectPairs().size(), 20);
    const QStringList codes = LanguageCodes();
    // Every pair with English is direct, and de_fr, fr_de; the rest is not,
    // and both its steps through English are.
    for (const QString& s : codes)
        for (const QString& t : codes) {
            if (s == t)
                continue;
            // A pair is direct when either side is English, or it is German with French in either
            // direction.
            const bool expected = s == "en" || t == "en" || (s == "de" && t == "fr") || (s == "fr" && t == "de");
            QCOMPARE(IsDirectPair(LanguagePair(s, t)), expected);
            if (!expected)
                for (const QString& step : RoutePair(s, t))
                    QVERIFY(IsDirectPair(step));
        }
}

// The region picks the four-digit id: fr_FR gives 040C, fr_CA gives 0C0C. The encoding after the
// dot and the @euro modifier are ignored, and a bare "fr" gives 040C. C, POSIX and unknown locales
// give an empty id. Only French, Spanish, German, Portuguese, Japanese and Italian have an
// interface language; all others get English.
void TstLanguages::installLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("interface");
    QTest::newRow("fr_FR") << "fr_FR.UTF-8" << "040C" << "French";
    QTest::newRow("fr_CA") << "fr_CA.UTF-8" << "0C0C" << "French";
    QTest::newRow("es_ES") << "es_ES.UTF-8" << "0C0A" << "Spanish";
    QTest::newRow("es_MX") << "es_MX" << "080A" << "Spanish";
    QTest::newRow("de_DE") << "de_DE.UTF-8@euro" << "0407" << "German";
    QTest::newRow("de_AT") << "de_AT" << "0C07" << "German";
    QTest::newRow("pt_BR") << "pt_BR.UTF-8" << "0416" << "Portuguese";
    QTest::newRow("pt_PT") << "pt_PT.UTF-8" << "0816" << "Portuguese";
    QTest::newRow("ja_JP") << "ja_JP.UTF-8" << "0411" << "Japanese";
    QTest::newRow("it_IT") << "it_IT.UTF-8" << "0410" << "Italian";
    QTest::newRow("zh_CN") << "zh_CN.UTF-8" << "0804" << "English";
    QTest::newRow("zh_TW") << "zh_TW.UTF-8" << "0404" << "English";
    QTest::newRow("en_US") << "en_US.UTF-8" << "0409" << "English";
    QTest::newRow("en_GB") << "en_GB.UTF-8" << "0809" << "English";
    QTest::newRow("ko_KR") << "ko_KR.UTF-8" << "0412" << "English";
    QTest::newRow("ru_RU") << "ru_RU.UTF-8" << "0419" << "English";
    QTest::newRow("bare fr") << "fr" << "040C" << "French";
    QTest::newRow("C") << "C.UTF-8" << "" << "English";
    QTest::newRow("POSIX") << "POSIX" << "" << "English";
    QTest::newRow("unknown") << "xx_YY" << "" << "English";
}

void TstLanguages::installLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, id);
    QFETCH(QString, interface);
    QCOMPARE(LanguageIdForLocale(locale), id);
    QCOMPARE(DefaultInterfaceLanguage(id), interface);
}

void TstLanguages::localeVariablesInOrder()
{
    QProcessEnvironment env;
    env.insert("LANG", "de_DE.UTF-8");
    QCOMPARE(InstallLanguage(env), QStringLiteral("0407"));
    // LC_MESSAGES comes before LANG.
    env.insert("LC_MESSAGES", "it_IT.UTF-8");
    QCOMPARE(InstallLanguage(env), QStringLiteral("0410"));
    // An empty LC_ALL counts as unset, so LC_MESSAGES still decides.
    env.insert("LC_ALL", "");
    QCOMPARE(InstallLanguage(env), QStringLiteral("0410"));
    // A non-empty LC_ALL comes before both.
    env.insert("LC_ALL", "ja_JP.UTF-8");
    QCOMPARE(InstallLanguage(env), QStringLiteral("0411"));
    // Only characters 3 and 4 count; short values give English.
    QCOMPARE(DefaultInterfaceLanguage("XX0C"), QStringLiteral("French"));
    QCOMPARE(DefaultInterfaceLanguage("0C"), QStringLiteral("English"));
}

QTEST_GUILESS_MAIN(TstLanguages)
#include "tst_languages.moc"
