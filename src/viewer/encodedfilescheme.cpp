/*
 * Serves files from memory under its own URL scheme, so that a page can be shown in a character
 * set chosen by the caller. urlFor builds an address from a file's absolute path and an optional
 * charset query item, setFileBytes and forgetFile keep the bytes in a hash keyed by that same
 * absolute path, and requestStarted looks the request's path up there. The scheme must be
 * registered once, before the application object exists, and a handler is installed per profile on
 * first use.
 */
#include "viewer/encodedfilescheme.h"

#include <QBuffer>
#include <QFileInfo>
#include <QUrlQuery>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace verbolo {

namespace {
// Character set names are plain tokens; anything else would change the
// meaning of the content type.
bool IsCharsetName(const QString& name)
{
    // Accepts 1 to 40 characters, each an ASCII letter or digit or one of - _ . :, so "Shift_JIS"
    // passes and "utf-8;x=y" fails on the semicolon.
    if (name.isEmpty() || name.size() > 40)
        return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_' && c != u'.' && c != u':')
            return false;
    return true;
}
} // namespace

QByteArray EncodedFileScheme::schemeName() { return QByteArrayLiteral("verbolo-encoded"); }

void EncodedFileScheme::registerScheme()
{
    // Returns early when the name is already registered, so a second call does not register it
    // again.
    if (QWebEngineUrlScheme::schemeByName(schemeName()).name() == schemeName())
        return;
    QWebEngineUrlScheme scheme(schemeName());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

EncodedFileScheme* EncodedFileScheme::forProfile(QWebEngineProfile* profile)
{
    // A handler already installed under the scheme's name is returned as this class, so every
    // caller of one profile shares one file table.
    if (auto* existing = const_cast<QWebEngineUrlSchemeHandler*>(profile->urlSchemeHandler(schemeName())))
        return static_cast<EncodedFileScheme*>(existing);
    // The profile is the handler's parent, so the handler lives as long as that profile.
    auto* handler = new EncodedFileScheme(profile);
    profile->installUrlSchemeHandler(schemeName(), handler);
    return handler;
}

EncodedFileScheme::EncodedFileScheme(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {}

QUrl EncodedFileScheme::urlFor(const QString& path, const QString& charset)
{
    QUrl url;
    url.setScheme(QString::fromLatin1(schemeName()));
    // The absolute path is the same key that setFileBytes and forgetFile use, so the request's
    // path finds the stored bytes.
    url.setPath(QFileInfo(path).absoluteFilePath());
    if (!charset.isEmpty()) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("charset"), charset);
        url.setQuery(query);
    }
    return url;
}

void EncodedFileScheme::setFileBytes(const QString& path, const QByteArray& bytes)
{
    files_.insert(QFileInfo(path).absoluteFilePath(), bytes);
}

void EncodedFileScheme::forgetFile(const QString& path)
{
    files_.remove(QFileInfo(path).absoluteFilePath());
}

void EncodedFileScheme::requestStarted(QWebEngineUrlRequestJob* job)
{
    const QUrl url = job->requestUrl();
    const QString path = url.path();
    const QString charset = QUrlQuery(url).queryItemValue(QStringLiteral("charset"));
    const auto file = files_.constFind(path);
    // A path that was never given, or a charset that is not a plain name, gets UrlNotFound and
    // nothing is served.
    if (file == files_.constEnd() || (!charset.isEmpty() && !IsCharsetName(charset))) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The buffer is parented to the job, so it is freed with the job.
    auto* buffer = new QBuffer(job);
    buffer->setData(*file);
    buffer->open(QIODevice::ReadOnly);
    // A charset of "EUC-JP" gives the content type "text/html;charset=EUC-JP"; with no charset the
    // type is plain "text/html".
    job->reply(charset.isEmpty() ? QByteArrayLiteral("text/html") : "text/html;charset=" + charset.toLatin1(), buffer);
}

} // namespace verbolo
