/*
 * Builds the addresses at which the seven page translation sites return a translated page, and
 * answers the checks the web view makes before sending a page to one. SiteBases::fromServices
 * works out each site's base address once, from the configured host, the site's default port and
 * its path prefix. TranslatedPageAddress and ReWrapAddress then append the language pair and the
 * page in that site's own query form. IsPairOffered tests a pair against the site's fixed set. The
 * program stored in SiteBases picks between the two site-1 forms, and the program passed to
 * IsPairOffered picks site 3's pair set.
 */
#include "web/pageaddress.h"

#include "core/services.h"

#include <QStringList>

namespace verbolo {

namespace {

// Site numbers start at 1 and end at SiteCount; SiteBases::of makes this check before indexing
// base[server - 1], so 0 or 8 never reads outside the array.
bool ValidServer(int server) { return server >= 1 && server <= SiteCount; }

// Pairs offered by sites 1, 5 and 6.
const QStringList& SetA()
{
    // Built on the first call and kept from then on; IsPairOffered matches by exact,
    // case-sensitive string, so "EN_FR" is not found.
    static const QStringList s = {
        QStringLiteral("de_fr"), QStringLiteral("en_de"), QStringLiteral("en_es"), QStringLiteral("en_fr"),
        QStringLiteral("en_it"), QStringLiteral("en_pt"), QStringLiteral("es_en"), QStringLiteral("es_fr"),
        QStringLiteral("fr_de"), QStringLiteral("fr_en"), QStringLiteral("fr_es"), QStringLiteral("fr_it"),
        QStringLiteral("fr_pt"), QStringLiteral("it_en"), QStringLiteral("it_fr"), QStringLiteral("pt_en"),
        QStringLiteral("de_en")};
    return s;
}

// Pairs offered by site 2, and by site 3 in Verbolo.
const QStringList& SetB()
{
    // Order does not matter here: the list is only searched with contains, a linear scan of its
    // nineteen entries.
    static const QStringList s = {
        QStringLiteral("en_zh"), QStringLiteral("en_fr"), QStringLiteral("en_de"), QStringLiteral("en_it"),
        QStringLiteral("en_ja"), QStringLiteral("en_ko"), QStringLiteral("en_pt"), QStringLiteral("en_es"),
        QStringLiteral("zh_en"), QStringLiteral("fr_en"), QStringLiteral("fr_de"), QStringLiteral("de_en"),
        QStringLiteral("de_fr"), QStringLiteral("it_en"), QStringLiteral("ja_en"), QStringLiteral("ko_en"),
        QStringLiteral("pt_en"), QStringLiteral("ru_en"), QStringLiteral("es_en")};
    return s;
}

// Pairs offered by site 3 in the observer.
const QStringList& SetC()
{
    // Exactly SetB without its seven pairs that involve zh, ja, ko or ru, leaving twelve.
    static const QStringList s = {
        QStringLiteral("en_fr"), QStringLiteral("en_de"), QStringLiteral("en_it"), QStringLiteral("en_pt"),
        QStringLiteral("en_es"), QStringLiteral("fr_en"), QStringLiteral("fr_de"), QStringLiteral("de_en"),
        QStringLiteral("de_fr"), QStringLiteral("it_en"), QStringLiteral("pt_en"), QStringLiteral("es_en")};
    return s;
}

// Pairs offered by site 4: exactly the pairs that have a direction name.
const QStringList& SetD()
{
    // Kept in step with the table in SiteDirectionName: a pair accepted here but missing there
    // would give a site-4 address with nothing after "language=".
    static const QStringList s = {
        QStringLiteral("es_en"), QStringLiteral("fr_en"), QStringLiteral("de_en"), QStringLiteral("it_en"),
        QStringLiteral("pt_en"), QStringLiteral("en_es"), QStringLiteral("en_fr"), QStringLiteral("en_de"),
        QStringLiteral("en_it"), QStringLiteral("en_pt")};
    return s;
}

// A host setting may carry its own port ("127.0.0.1:8080", "[::1]:8080").
bool HostHasPort(const QString& host)
{
    const int bracket = host.lastIndexOf(QLatin1Char(']'));
    return host.indexOf(QLatin1Char(':'), bracket + 1) >= 0;
}

// Spells a pair the way the pair sets do: ("en", "fr") gives "en_fr".
QString Pair(const QString& src, const QString& dst) { return src + QLatin1Char('_') + dst; }

// Verbolo's composition of every site.
QString MainComposition(const QString& base, int server, const QString& src, const QString& dst,
                        const QString& page)
{
    // The base already ends in the site's path prefix, so each case only appends what follows it:
    // for site 3 the pair goes straight after the prefix's "lp=", and for site 4 the direction
    // name goes straight after "language=".
    switch (server) {
    case 1:
    case 6:
        // For base B, en to fr and page P this gives B + "lp=en_fr&&urltext=P".
        return base + QStringLiteral("lp=") + Pair(src, dst) + QStringLiteral("&&urltext=") + page;
    case 2:
        // Site 2 takes the page in "url=" and then needs the fixed trailing parameters, ending
        // with an empty "urltext=".
        return base + QStringLiteral("lp=") + Pair(src, dst) + QStringLiteral("&&url=") + page
               + QStringLiteral("&&doit=done&&tt=url&&urltext=");
    case 3:
        return base + Pair(src, dst) + QStringLiteral("&&url=") + page;
    case 4:
        // A pair with no direction name adds nothing here, so only the pairs in SetD give a
        // complete site-4 address.
        return base + SiteDirectionName(src, dst) + QStringLiteral("&&url=") + page;
    case 5:
        // Site 5 takes source and target as two separate parameters rather than one joined pair.
        return base + QStringLiteral("sl=") + src + QStringLiteral("&&hl=") + dst + QStringLiteral("&&u=") + page;
    case 7:
        // Codes missing from SiteLanguageCode, such as "ko" or "zh", leave "from=" or "to=" empty,
        // and IsPairOffered lets any pair through for this site.
        return base + QStringLiteral("from=") + SiteLanguageCode(src) + QStringLiteral("&&")
               + QStringLiteral("to=") + SiteLanguageCode(dst) + QStringLiteral("&&url=") + page;
    default:
        return QString();
    }
}

} // namespace

// Only site 1 differs by program. The observer's prefix already ends in "urltext=", so
// TranslatedPageAddress appends the page right after it, and ReWrapAddress chops that suffix off
// again.
QString SitePathPrefix(int server, AddressProgram program)
{
    switch (server) {
    case 1:
        return program == AddressProgram::ObserverProgram
                   ? QStringLiteral("/systran/cgi?partner=demo-SystranSoft&&f=32&&urltext=")
                   : QStringLiteral("/systran/cgi?partner=demo-SystranSoft&&f=32&&");
    case 2: return QStringLiteral("/tr?");
    case 3: return QStringLiteral("/url_b.html?lp=");
    case 4: return QStringLiteral("/?sequence=core&&language=");
    case 5: return QStringLiteral("/translate_c?");
    case 6: return QStringLiteral("/?partner=Lycos2-en&&submit=Translate&&");
    case 7: return QStringLiteral("/Translate/index.shtml?type=url&&");
    default: return QString();
    }
}

int SiteDefaultPort(int server)
{
    if (server == 4)
        return 5081;
    if (server == 7)
        return 2000;
    return 0;
}

QString SiteBaseAddress(const QString& host, int server, AddressProgram program)
{
    if (!ValidServer(server))
        return QString();
    QString base = QStringLiteral("http://") + host;
    if (SiteDefaultPort(server) != 0 && !HostHasPort(host))
        base += QLatin1Char(':') + QString::number(SiteDefaultPort(server));
    return base + SitePathPrefix(server, program);
}

// Also stores PROGRAM, so the composing functions can tell which site-1 form the bases were built
// in.
SiteBases SiteBases::fromServices(const ServicesConfig& services, AddressProgram program)
{
    SiteBases b;
    b.program = program;
    for (int server = 1; server <= SiteCount; ++server)
        b.base[server - 1] = SiteBaseAddress(services.siteHost(server), server, program);
    return b;
}

QString SiteBases::of(int server) const
{
    return ValidServer(server) ? base[server - 1] : QString();
}

// Site 3 is the only site whose set depends on PROGRAM; site 7 returns true without any lookup.
bool IsPairOffered(int server, const QString& pair, AddressProgram program)
{
    switch (server) {
    case 1:
    case 5:
    case 6: return SetA().contains(pair);
    case 2: return SetB().contains(pair);
    case 3: return (program == AddressProgram::ObserverProgram ? SetC() : SetB()).contains(pair);
    case 4: return SetD().contains(pair);
    case 7: return true;
    default: return false;
    }
}

// The observer's site-1 form puts the page before the pair: the base ending in "urltext=", then
// PAGE, then "&&lp=en_fr". Every other site and program goes through MainComposition with the base
// unchanged.
QString TranslatedPageAddress(const SiteBases& bases, int server, const QString& src,
                              const QString& dst, const QString& page)
{
    if (server == 1 && bases.program == AddressProgram::ObserverProgram)
        return bases.of(1) + page + QStringLiteral("&&lp=") + Pair(src, dst);
    return MainComposition(bases.of(server), server, src, dst, page);
}

QString ReWrapAddress(const SiteBases& bases, int server, const QString& src,
                      const QString& dst, const QString& address)
{
    // Always Verbolo's form, whatever form BASES was built in: the observer's
    // site-1 base ends in "urltext=", which Verbolo's composition adds itself.
    QString base = bases.of(server);
    // qstrlen counts the eight characters of "urltext=", which is exactly where the observer's
    // site-1 prefix differs from Verbolo's, so after the chop the base equals Verbolo's site-1
    // base.
    if (server == 1 && bases.program == AddressProgram::ObserverProgram)
        base.chop(int(qstrlen("urltext=")));
    return MainComposition(base, server, src, dst, address);
}

QString AddHttpPrefix(const QString& address)
{
    if (address.contains(QLatin1String("http://"), Qt::CaseSensitive))
        return address;
    return QStringLiteral("http://") + address;
}

bool IsSiteAddress(const SiteBases& bases, int server, const QString& address)
{
    const QString base = bases.of(server);
    // An empty base, from an invalid number, would be a substring of every address, so it is
    // rejected first.
    return !base.isEmpty() && address.contains(base, Qt::CaseSensitive);
}

QString NotSupportedMessage(const QString& sourceName, const QString& targetName, int server,
                            const QString& secondLine)
{
    return sourceName + QStringLiteral("->") + targetName
           + QStringLiteral(" Translation are not supported by Server ") + QString::number(server)
           + QLatin1Char('\r') + secondLine;
}

QString SiteDirectionName(const QString& src, const QString& dst)
{
    // Ten rows, the same pairs as SetD, searched in order.
    static const struct { const char* src; const char* dst; const char* name; } table[] = {
        {"es", "en", "Spanish/English"}, {"fr", "en", "French/English"},
        {"de", "en", "German/English"},  {"it", "en", "Italian/English"},
        {"pt", "en", "Portuguese/English"}, {"en", "es", "English/Spanish"},
        {"en", "fr", "English/French"},  {"en", "de", "English/German"},
        {"en", "it", "English/Italian"}, {"en", "pt", "English/Portuguese"},
    };
    // The first matching row wins; codes compare case-sensitively, so "FR" finds nothing.
    for (const auto& row : table)
        if (src == QLatin1String(row.src) && dst == QLatin1String(row.dst))
            return QString::fromLatin1(row.name);
    return QString();
}

QString SiteLanguageCode(const QString& code)
{
    // Eight languages; any other code, such as "ko" or "zh", gives an empty result.
    static const struct { const char* code; const char* site; } table[] = {
        {"en", "eng"}, {"pt", "poe"}, {"es", "spa"}, {"fr", "fre"},
        {"de", "ger"}, {"it", "ita"}, {"ja", "jpn"}, {"ru", "rus"},
    };
    for (const auto& row : table)
        if (code == QLatin1String(row.code))
            return QString::fromLatin1(row.site);
    return QString();
}

bool ReSendsFollowedLinks(PageSite site)
{
    return site == PageSite::Site1 || site == PageSite::Site3 || site == PageSite::Site4;
}

bool SkipsHttpPrefix(PageSite site) { return site == PageSite::Site1; }

// For site 7 the pair test is skipped, matching IsPairOffered, which accepts any pair for that
// site.
bool TestsPairFirst(PageSite site) { return site != PageSite::Site7; }

} // namespace verbolo
