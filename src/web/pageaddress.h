#pragma once
// Address rules of the seven page translation sites: which language pairs a
// site offers, how its address is composed around a page address, the one
// "http://" normalisation, whether an address already lies on a site, and the
// text shown when a site does not offer a pair.
//
// Verbolo and Observer both use these rules. They differ in two of them (the
// composition and base address of site 1, and the pair set of site 3); each
// program passes its own AddressProgram and gets its own form.
//
// Every function is pure: no widgets, no state. The query separators are
// written "&&" on purpose: the sites are sent the addresses exactly as
// composed here, and page addresses go in verbatim, without escaping.

#include <QString>
#include <array>

namespace verbolo {

struct ServicesConfig;

enum class AddressProgram { MainProgram, ObserverProgram };

constexpr int SiteCount = 7;

// The second line of NotSupportedMessage: Verbolo and the observer's
// "Translate in New" use the first, the observer's "Translate   Now " the
// second.
inline constexpr char TryAnotherServer[] = "Try another server please.";
inline constexpr char TryServerAnother[] = "Try Server another please.";

// The fixed path and query prefix of a site's base address (server 1..7) in
// PROGRAM's form; empty for any other number.
QString SitePathPrefix(int server, AddressProgram program);
// The port a site is reached on when its host setting names none: 5081 for
// site 4, 2000 for site 7, 0 (the scheme's default) for the others.
int SiteDefaultPort(int server);
// "http://", the host, the site's port where the table gives one and the host
// names none of its own, then the path and query prefix.
QString SiteBaseAddress(const QString& host, int server, AddressProgram program);

// The base addresses of sites 1 to 7 in one program's form.
struct SiteBases {
    AddressProgram program = AddressProgram::MainProgram;
    std::array<QString, SiteCount> base;

    static SiteBases fromServices(const ServicesConfig& services, AddressProgram program);
    // Base address of SERVER (1..7); empty for any other number.
    QString of(int server) const;
};

// True when SERVER's pair set (PROGRAM's form) holds PAIR ("en_fr"); always
// true for site 7; false for a number outside 1..7.
bool IsPairOffered(int server, const QString& pair, AddressProgram program);

// The address at which SERVER returns PAGE translated from SRC into DST, in
// the program form of BASES. PAGE is put in verbatim. Empty for a number
// outside 1..7.
QString TranslatedPageAddress(const SiteBases& bases, int server, const QString& src,
                              const QString& dst, const QString& page);

// Verbolo's composition for SERVER applied to ADDRESS, whatever the program
// form of BASES: no pair test, no normalisation. Verbolo uses it for sites
// 1, 3 and 4 when a followed link leaves the site.
QString ReWrapAddress(const SiteBases& bases, int server, const QString& src,
                      const QString& dst, const QString& address);

// "http://" + ADDRESS unless ADDRESS contains "http://" anywhere
// (case-sensitive); otherwise ADDRESS unchanged.
QString AddHttpPrefix(const QString& address);

// True when ADDRESS contains SERVER's whole base address (BASES' form) as a
// case-sensitive substring. False for a number outside 1..7.
bool IsSiteAddress(const SiteBases& bases, int server, const QString& address);

// The page translation sites by their number in the [Services] section.
enum class PageSite { Site1 = 1, Site2, Site3, Site4, Site5, Site6, Site7 };

constexpr int SiteNumber(PageSite site) { return static_cast<int>(site); }

// Verbolo's per-site rules of the web view:
// whether a followed link that leaves SITE is stopped and sent through the
// site again (sites 1, 3 and 4; the others translate their links themselves);
bool ReSendsFollowedLinks(PageSite site);
// whether the page address goes to SITE without the "http://" normalisation
// (site 1 takes it as typed);
bool SkipsHttpPrefix(PageSite site);
// whether the language pair is tested before a page goes to SITE (every site
// but 7, which takes any pair).
bool TestsPairFirst(PageSite site);

// "French->English Translation are not supported by Server 5", a carriage
// return (no line feed), then SECONDLINE.
QString NotSupportedMessage(const QString& sourceName, const QString& targetName, int server,
                            const QString& secondLine);

// Site 4's direction name of a pair ("French/English"), or empty.
QString SiteDirectionName(const QString& src, const QString& dst);
// Site 7's three-letter code of a language ("eng", "poe"), or empty.
QString SiteLanguageCode(const QString& code);

} // namespace verbolo
