/*
 * Keeps page bytes by path in a hash and serves them under its own scheme. registerScheme must run
 * before WebEngine starts. forProfile installs one handler per profile and returns that same
 * handler on later calls. urlFor puts the content type in the query, and requestStarted reads it
 * back, checks it, and replies with the kept bytes or fails.
 */
#include "web/webengine/encodedpagescheme.h"

#include <QBuffer>
#include <QUrlQuery>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace verbolo {

namespace {
// A content type is a MIME type and at most a character set, both plain
// tokens; anything else would change its meaning.
bool IsContentType(const QString& type)
{
    // Types that are empty or longer than 100 characters are refused before the character check.
    if (type.isEmpty() || type.size() > 100)
        return false;
    // Only ASCII letters, digits and the listed punctuation pass. "text/html;charset=iso-8859-1"
    // passes; "text/html; charset=x" fails on its space.
    for (QChar c : type)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && !QStringLiteral("-_.:/;=+").contains(c))
            return false;
    return true;
}
} // namespace

QByteArray EncodedPageScheme::schemeName() { return QByteArrayLiteral("verbolo-encoded"); }

void EncodedPageScheme::registerScheme()
{
    // A second call finds the scheme already known and does nothing.
    if (QWebEngineUrlScheme::schemeByName(schemeName()).name() == schemeName())
        return;
    QWebEngineUrlScheme scheme(schemeName());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

EncodedPageScheme* EncodedPageScheme::forProfile(QWebEngineProfile* profile)
{
    // Reuses the handler already installed for this scheme, so repeated calls share one page
    // table.
    if (auto* existing = const_cast<QWebEngineUrlSchemeHandler*>(profile->urlSchemeHandler(schemeName())))
        return static_cast<EncodedPageScheme*>(existing);
    auto* handler = new EncodedPageScheme(profile);
    profile->installUrlSchemeHandler(schemeName(), handler);
    return handler;
}

EncodedPageScheme::EncodedPageScheme(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {}

QUrl EncodedPageScheme::urlFor(const QString& key, const QString& contentType)
{
    QUrl url;
    url.setScheme(QString::fromLatin1(schemeName()));
    url.setPath(key);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("type"), contentType);
    url.setQuery(query);
    return url;
}

void EncodedPageScheme::setPageBytes(const QString& key, const QByteArray& bytes) { pages_.insert(key, bytes); }

void EncodedPageScheme::forgetPage(const QString& key) { pages_.remove(key); }

void EncodedPageScheme::requestStarted(QWebEngineUrlRequestJob* job)
{
    const QUrl url = job->requestUrl();
    const QString type = QUrlQuery(url).queryItemValue(QStringLiteral("type"), QUrl::FullyDecoded);
    const auto page = pages_.constFind(url.path());
    // An unknown key and a rejected type both fail as UrlNotFound.
    if (page == pages_.constEnd() || !IsContentType(type)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The buffer is the job's child and goes with it. It holds its own QByteArray, so a forgetPage
    // during the reply leaves it intact.
    auto* buffer = new QBuffer(job);
    buffer->setData(*page);
    buffer->open(QIODevice::ReadOnly);
    // toLatin1 loses nothing here, since IsContentType let only ASCII through.
    job->reply(type.toLatin1(), buffer);
}

} // namespace verbolo
