/*
 * Turns the process environment into a language identifier, and that identifier into an interface
 * language name. LocaleFromEnvironment picks the locale text, and LanguageIdForLocale strips its
 * encoding and modifier and looks it up in a fixed table. InstallLanguage chains the two, and
 * DefaultInterfaceLanguage reads only the third and fourth digits of the result.
 */
#include "core/installlanguage.h"

#include <QHash>
#include <QRegularExpression>

namespace verbolo {

QString LocaleFromEnvironment(const QProcessEnvironment& env)
{
    // The order matters because LC_ALL overrides the other two. A variable that is set but empty
    // is skipped as if it were unset.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString v = env.value(QString::fromLatin1(name));
        if (!v.isEmpty())
            return v;
    }
    return {};
}

QString LanguageIdForLocale(const QString& locale)
{
    // Keys are either a bare language code or language_territory. A territory that is not listed
    // falls back to the bare code below, so "de_XX" gives 0x0407, the same as "de".
    static const QHash<QString, int> ids = {
        {"en", 0x0409}, {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009},
        {"en_NZ", 0x1409}, {"en_IE", 0x1809}, {"en_ZA", 0x1C09}, {"en_IN", 0x4009}, {"en_SG", 0x4809},
        {"fr", 0x040C}, {"fr_FR", 0x040C}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C},
        {"fr_LU", 0x140C}, {"fr_MC", 0x180C},
        {"es", 0x0C0A}, {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"es_GT", 0x100A}, {"es_CR", 0x140A},
        {"es_PA", 0x180A}, {"es_DO", 0x1C0A}, {"es_VE", 0x200A}, {"es_CO", 0x240A}, {"es_PE", 0x280A},
        {"es_AR", 0x2C0A}, {"es_EC", 0x300A}, {"es_CL", 0x340A}, {"es_UY", 0x380A}, {"es_PY", 0x3C0A},
        {"es_BO", 0x400A}, {"es_SV", 0x440A}, {"es_HN", 0x480A}, {"es_NI", 0x4C0A}, {"es_PR", 0x500A},
        {"es_US", 0x540A},
        {"de", 0x0407}, {"de_DE", 0x0407}, {"de_CH", 0x0807}, {"de_AT", 0x0C07}, {"de_LU", 0x1007},
        {"de_LI", 0x1407}, {"de_BE", 0x0407},
        {"pt", 0x0816}, {"pt_BR", 0x0416}, {"pt_PT", 0x0816},
        {"ja", 0x0411}, {"ja_JP", 0x0411},
        {"it", 0x0410}, {"it_IT", 0x0410}, {"it_CH", 0x0810},
        {"zh", 0x0804}, {"zh_CN", 0x0804}, {"zh_SG", 0x1004}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04},
        {"zh_MO", 0x1404},
        {"ko", 0x0412}, {"ko_KR", 0x0412},
        {"ru", 0x0419}, {"ru_RU", 0x0419}, {"ru_UA", 0x0819},
    };
    // "fr_FR.UTF-8@euro": language and territory only.
    QString name = locale;
    int cut = name.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        name.truncate(cut);
    // A hyphenated locale such as "pt-BR" is accepted as "pt_BR" and gives 0x0416.
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    auto it = ids.constFind(name);
    if (it == ids.constEnd()) {
        // The second try uses only the part before the first '_'. An empty locale finds neither
        // entry and gives an empty result.
        it = ids.constFind(name.section(QLatin1Char('_'), 0, 0));
        if (it == ids.constEnd())
            return {};
    }
    // Formats the value as four hexadecimal digits, zero-padded and upper-cased, so 0x0C0A becomes
    // "0C0A" and 0x0416 becomes "0416".
    return QStringLiteral("%1").arg(*it, 4, 16, QLatin1Char('0')).toUpper();
}

QString InstallLanguage(const QProcessEnvironment& env)
{
    return LanguageIdForLocale(LocaleFromEnvironment(env));
}

QString DefaultInterfaceLanguage(const QString& installLanguage)
{
    // Takes the characters at index 2 and 3, so "0416" gives "16", which is Portuguese. An empty
    // or short identifier gives a short slice and falls through to English, as do the Chinese,
    // Korean and Russian identifiers ("0804" gives "04").
    const QString c = installLanguage.mid(2, 2);
    if (c == QLatin1String("0C")) return QStringLiteral("French");
    if (c == QLatin1String("0A")) return QStringLiteral("Spanish");
    if (c == QLatin1String("07")) return QStringLiteral("German");
    if (c == QLatin1String("16")) return QStringLiteral("Portuguese");
    if (c == QLatin1String("11")) return QStringLiteral("Japanese");
    if (c == QLatin1String("10")) return QStringLiteral("Italian");
    return QStringLiteral("English");
}

} // namespace verbolo
