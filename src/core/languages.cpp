/*
 * Holds the ten languages as two parallel lists, with name and code at the same index, and builds
 * pair codes "source_target" from codes. RoutePair checks a pair against the direct list and
 * otherwise splits it into two legs through English.
 */
#include "core/languages.h"

namespace verbolo {

const QStringList& LanguageNames()
{
    // This list must stay in the same order as the codes below, because NameToCode and CodeToName
    // convert through the shared index.
    static const QStringList names = {
        QStringLiteral("English"), QStringLiteral("French"), QStringLiteral("German"),
        QStringLiteral("Spanish"), QStringLiteral("Italian"), QStringLiteral("Portuguese"),
        QStringLiteral("Russian"), QStringLiteral("Chinese"), QStringLiteral("Korean"),
        QStringLiteral("Japanese")};
    return names;
}

const QStringList& LanguageCodes()
{
    static const QStringList codes = {
        QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("de"), QStringLiteral("es"),
        QStringLiteral("it"), QStringLiteral("pt"), QStringLiteral("ru"), QStringLiteral("zh"),
        QStringLiteral("ko"), QStringLiteral("ja")};
    return codes;
}

int NameToIndex(const QString& name) { return LanguageNames().indexOf(name); }
int CodeToIndex(const QString& code) { return LanguageCodes().indexOf(code); }

QString NameToCode(const QString& name)
{
    int i = NameToIndex(name);
    // Unknown text passes through unchanged, so NameToCode("french") returns "french" rather than
    // an empty string.
    return i < 0 ? name : LanguageCodes().at(i);
}

QString CodeToName(const QString& code)
{
    int i = CodeToIndex(code);
    return i < 0 ? code : LanguageNames().at(i);
}

QString LanguagePair(const QString& source, const QString& target)
{
    return source + QLatin1Char('_') + target;
}

const QStringList& DirectPairs()
{
    static const QStringList pairs = {
        QStringLiteral("en_fr"), QStringLiteral("en_de"), QStringLiteral("en_pt"), QStringLiteral("en_es"),
        QStringLiteral("fr_en"), QStringLiteral("de_en"), QStringLiteral("it_en"), QStringLiteral("pt_en"),
        QStringLiteral("es_en"), QStringLiteral("ru_en"), QStringLiteral("de_fr"), QStringLiteral("fr_de"),
        QStringLiteral("en_zh"), QStringLiteral("en_it"), QStringLiteral("en_ja"), QStringLiteral("en_ko"),
        QStringLiteral("zh_en"), QStringLiteral("ja_en"), QStringLiteral("ko_en"), QStringLiteral("en_ru")};
    return pairs;
}

bool IsDirectPair(const QString& pair) { return DirectPairs().contains(pair); }

QStringList RoutePair(const QString& source, const QString& target)
{
    const QString pair = LanguagePair(source, target);
    if (IsDirectPair(pair))
        return {pair};
    // Example: it to fr gives "it_fr", which is not listed, so the calls are "it_en" then "en_fr".
    // For any two different codes of the ten, both legs are themselves in the direct list.
    return {LanguagePair(source, QStringLiteral("en")), LanguagePair(QStringLiteral("en"), target)};
}

bool NeedsViewerHint(const QString& targetCode)
{
    // This compares codes, so a list name such as "Russian" gives false.
    return targetCode == QLatin1String("ru") || targetCode == QLatin1String("zh")
        || targetCode == QLatin1String("ko") || targetCode == QLatin1String("ja");
}

} // namespace verbolo
