/*
 * Recognizes requests shaped like the page-translation addresses of several translation sites, and
 * reads from them the source and target languages and the page to fetch. Each site form is a query
 * template compiled once into a regular expression. The first form whose path and query match
 * gives a SiteRequest, which keeps the raw query text before and after the page address so that
 * addressFor can build the same kind of address for any other page. formActionFor packs such an
 * address into a base64url path for a GET form's action, and RecognizeFormSubmission unpacks it
 * when the form is sent, putting the form's fields in place of the page's query.
 */
#include "service/sites/siteaddress.h"

#include "core/languages.h"

#include <QRegularExpression>

namespace verbolo::service {

namespace {

// How a form names its languages: one pair such as "en_fr", a direction of two language names
// split by '/', two separate codes, or two three-letter codes that CodeOfSiteLanguage maps.
enum class Languages { Pair, DirectionName, Codes, ThreeLetter };

struct SiteForm {
    int site;
    const char* path;
    // The query, with "&" standing for one or two ampersands. Named groups:
    // a (pair, direction or source), b (target), page, tail (after the page).
    const char* query;
    Languages languages;
};

// Order matters where forms share a path: the more specific comes first.
const SiteForm Forms[] = {
    {1, "/systran/cgi", "^partner=demo-SystranSoft&f=32&lp=(?<a>[^&]*)&urltext=(?<page>.*)$", Languages::Pair},
    {1, "/systran/cgi", "^partner=demo-SystranSoft&f=32&urltext=(?<page>.*?)(?<tail>&lp=(?<a>[^&]*))$", Languages::Pair},
    {2, "/tr", "^lp=(?<a>[^&]*)&url=(?<page>.*?)(?<tail>&doit=done&tt=url&urltext=.*)?$", Languages::Pair},
    {3, "/url_b.html", "^lp=(?<a>[^&]*)&url=(?<page>.*)$", Languages::Pair},
    {4, "/", "^sequence=core&language=(?<a>[^&]*)&url=(?<page>.*)$", Languages::DirectionName},
    {5, "/translate_c", "^sl=(?<a>[^&]*)&hl=(?<b>[^&]*)&u=(?<page>.*)$", Languages::Codes},
    {6, "/", "^partner=Lycos2-en&submit=Translate&lp=(?<a>[^&]*)&urltext=(?<page>.*)$", Languages::Pair},
    {7, "/Translate/index.shtml", "^type=url&from=(?<a>[^&]*)&to=(?<b>[^&]*)&url=(?<page>.*)$", Languages::ThreeLetter},
};

// Every '&' becomes "&&?", which accepts one or two; the second replacement undoes this inside the
// "[^&]" classes, which would otherwise exclude '?' too, so "lp=(?<a>[^&]*)&url=" becomes
// "lp=(?<a>[^&]*)&&?url=".
QRegularExpression FormExpression(const char* query)
{
    QString pattern = QString::fromLatin1(query);
    pattern.replace(u'&', QStringLiteral("&&?"));
    pattern.replace(QStringLiteral("[^&&?]"), QStringLiteral("[^&]"));
    return QRegularExpression(pattern);
}

// '+' stands for a space, as in form encoding, then percent escapes are read as UTF-8 and the ends
// trimmed: "English%2FFrench" gives "English/French".
QString Decoded(const QString& s)
{
    QByteArray b = s.toUtf8();
    b.replace('+', ' ');
    return QUrl::fromPercentEncoding(b).trimmed();
}

// A code is known when CodeToIndex gives a non-negative index.
bool IsLanguage(const QString& code)
{
    return CodeToIndex(code) >= 0;
}

// Fills source and target, or the error.
void ReadLanguages(Languages kind, const QString& a, const QString& b, SiteRequest& req)
{
    switch (kind) {
    case Languages::Pair: {
        // Case does not matter, so "EN_fr" gives en and fr; anything but exactly two known codes
        // is an error that quotes the pair as given.
        const QStringList parts = Decoded(a).toLower().split(u'_');
        if (parts.size() == 2 && IsLanguage(parts[0]) && IsLanguage(parts[1])) {
            req.source = parts[0];
            req.target = parts[1];
        } else {
            req.error = QStringLiteral("The address names no language pair that this site knows (\"%1\").").arg(Decoded(a));
        }
        return;
    }
    case Languages::DirectionName: {
        const QString direction = Decoded(a);
        const QStringList names = direction.split(u'/');
        if (direction.isEmpty()) {
            req.error = QStringLiteral("The address names no translation direction.");
        } else if (names.size() == 2 && NameToIndex(names[0]) >= 0 && NameToIndex(names[1]) >= 0) {
            req.source = NameToCode(names[0]);
            req.target = NameToCode(names[1]);
        } else {
            req.error = QStringLiteral("The translation direction \"%1\" is not one that this site knows.").arg(direction);
        }
        return;
    }
    case Languages::Codes:
    case Languages::ThreeLetter: {
        const bool three = kind == Languages::ThreeLetter;
        const QString s = Decoded(a).toLower();
        const QString t = Decoded(b).toLower();
        // Source and target are set before they are checked, so after an error they may hold what
        // was read; an unknown three-letter code maps to an empty string.
        req.source = three ? CodeOfSiteLanguage(s) : s;
        req.target = three ? CodeOfSiteLanguage(t) : t;
        // Source is checked before target and the first fault ends the loop; a missing value and
        // an unknown one get different messages, naming the query key and the language as given.
        for (const auto& [code, given, key] : {std::tuple{req.source, s, three ? "from" : "sl"},
                                               std::tuple{req.target, t, three ? "to" : "hl"}}) {
            if (given.isEmpty()) {
                req.error = QStringLiteral("The address names no language in %1=.").arg(QLatin1String(key));
                return;
            }
            if (!IsLanguage(code)) {
                req.error = QStringLiteral("The language \"%1\" in %2= is not one that this site knows.")
                                .arg(given, QLatin1String(key));
                return;
            }
        }
        return;
    }
    }
}

// Returns an empty QUrl and sets *error unless the value reads as an http or https address with a
// host.
QUrl PageUrl(QByteArray page, QString* error)
{
    page = page.trimmed();
    // A page address that came percent-encoded as a whole is opened once.
    if (page.toLower().startsWith("http%3a") || page.toLower().startsWith("https%3a"))
        page = QByteArray::fromPercentEncoding(page);
    if (page.isEmpty()) {
        *error = QStringLiteral("The address names no page to translate.");
        return {};
    }
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    if (!scheme.match(QString::fromLatin1(page)).hasMatch() || page.startsWith("localhost:"))
        page.prepend("http://");  // a bare host name, as site 1 sends it
    QUrl url = QUrl::fromEncoded(page, QUrl::TolerantMode);
    const QString s = url.scheme().toLower();
    if (!url.isValid() || ((s == u"http" || s == u"https") && url.host().isEmpty())) {
        *error = QStringLiteral("The page address %1 is not a valid web address.").arg(QString::fromUtf8(page));
        return {};
    }
    if (s != u"http" && s != u"https") {
        *error = QStringLiteral("Only http and https pages are translated, not %1 addresses.").arg(s);
        return {};
    }
    // The fragment is dropped, since it is never sent to the page's server.
    url.setFragment(QString());
    return url;
}

} // namespace

// The lookup ignores case; an unknown code gives an empty string.
QString CodeOfSiteLanguage(const QString& threeLetters)
{
    static const QHash<QString, QString> codes = {
        {QStringLiteral("eng"), QStringLiteral("en")}, {QStringLiteral("poe"), QStringLiteral("pt")},
        {QStringLiteral("por"), QStringLiteral("pt")}, {QStringLiteral("spa"), QStringLiteral("es")},
        {QStringLiteral("fre"), QStringLiteral("fr")}, {QStringLiteral("fra"), QStringLiteral("fr")},
        {QStringLiteral("ger"), QStringLiteral("de")}, {QStringLiteral("deu"), QStringLiteral("de")},
        {QStringLiteral("ita"), QStringLiteral("it")}, {QStringLiteral("jpn"), QStringLiteral("ja")},
        {QStringLiteral("rus"), QStringLiteral("ru")},
    };
    return codes.value(threeLetters.toLower());
}

std::optional<SiteRequest> RecognizeSiteAddress(const QString& path, const QByteArray& rawQuery)
{
    // Built once, in the order of Forms, so expressions[i] belongs to Forms[i].
    static const std::vector<QRegularExpression> expressions = [] {
        std::vector<QRegularExpression> v;
        for (const SiteForm& form : Forms)
            v.push_back(FormExpression(form.query));
        return v;
    }();
    // Read as Latin-1, each byte becomes one character, so the match's offsets also index rawQuery
    // below.
    const QString query = QString::fromLatin1(rawQuery);
    for (std::size_t i = 0; i < std::size(Forms); ++i) {
        const SiteForm& form = Forms[i];
        if (path != QLatin1String(form.path))
            continue;
        // The first form whose path and query both match wins, so the order of Forms decides
        // between forms that share a path.
        const QRegularExpressionMatch m = expressions[i].match(query);
        if (!m.hasMatch())
            continue;
        SiteRequest req;
        req.site = form.site;
        const qsizetype pageStart = m.capturedStart(u"page");
        const qsizetype pageEnd = m.capturedEnd(u"page");
        req.prefix = path.toUtf8() + '?' + rawQuery.left(pageStart);
        req.suffix = rawQuery.mid(pageEnd);
        ReadLanguages(form.languages, m.captured(u"a"), m.captured(u"b"), req);
        QString pageError;
        req.page = PageUrl(rawQuery.mid(pageStart, pageEnd - pageStart), &pageError);
        // A request is returned even when it carries an error; a language error is reported before
        // a page error.
        if (req.error.isEmpty())
            req.error = pageError;
        return req;
    }
    return std::nullopt;
}

QByteArray SiteRequest::addressFor(const QByteArray& host, const QUrl& pageUrl) const
{
    QUrl bare = pageUrl;
    const QString fragment = bare.fragment(QUrl::FullyEncoded);
    bare.setFragment(QString());
    QByteArray a = "http://" + host + prefix + bare.toEncoded() + suffix;
    if (!fragment.isEmpty())
        a += '#' + fragment.toUtf8();
    return a;
}

} // namespace verbolo::service

namespace verbolo::service {

namespace {

// Path prefix of form actions; what follows it is a site address in unpadded base64url, whose
// alphabet holds no '/', '?' or '#'.
const QLatin1String FormPath("/verbolo-form/");

} // namespace

// Unlike addressFor, the whole site address goes into the path, because the browser replaces a GET
// form action's query with the form's fields.
QByteArray SiteRequest::formActionFor(const QByteArray& host, const QUrl& action) const
{
    QUrl bare = action;
    bare.setFragment(QString());
    const QByteArray address = prefix + bare.toEncoded() + suffix;
    return "http://" + host + QByteArray(FormPath.data(), FormPath.size())
        + address.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

std::optional<FormSubmission> RecognizeFormSubmission(const QString& path, const QByteArray& rawQuery,
                                                      const QByteArray& host)
{
    // Only paths under FormPath are form submissions; other requests get nullopt.
    if (!path.startsWith(FormPath))
        return std::nullopt;
    FormSubmission submission;
    const QByteArray::FromBase64Result site = QByteArray::fromBase64Encoding(
        path.mid(FormPath.size()).toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    // Decoding stops on any character outside base64url, and the decoded address must have a path
    // before its '?'.
    const qsizetype question = site ? site.decoded.indexOf('?') : -1;
    const std::optional<SiteRequest> request =
        question > 0 ? RecognizeSiteAddress(QString::fromUtf8(site.decoded.left(question)), site.decoded.mid(question + 1))
                     : std::nullopt;
    if (!request || !request->ok()) {
        submission.error = QStringLiteral("The form's address is not one that a translated page sends forms to.");
        return submission;
    }
    // A GET form's fields replace its action's query.
    QUrl target = request->page;
    target.setQuery(QString::fromLatin1(rawQuery), QUrl::TolerantMode);
    submission.location = request->addressFor(host, target);
    return submission;
}

} // namespace verbolo::service
