/*
 * Turns a recognised site request into a reply. handle answers at once with a 400 page when the
 * request carries an error, the engine lacks the language pair, or the page is on the service
 * itself. Otherwise it asks the fetcher for the page, translates it on the worker pool, and hands
 * the result back to the handler's thread through a queued call before done runs. TranslatedPage
 * chooses by content type between a redirect, a plain-text translation and an HTML translation
 * whose links may be rewritten.
 */
#include "service/sitehandler.h"

#include "core/languages.h"
#include "service/pagerewriter.h"

#include <QPointer>

namespace verbolo::service {

namespace {

// The address is escaped once and fills both %1 places, so a quote in it cannot end the href
// attribute.
QString PageLink(const QUrl& url)
{
    const QString a = HtmlEscape(url.toString());
    return QStringLiteral("<a href=\"%1\"><code>%1</code></a>").arg(a);
}

// E.g. site 4 from fr to en gives "site 4 fr_en".
QString SiteNote(const SiteRequest& r)
{
    return QStringLiteral("site %1 %2_%3").arg(r.site).arg(r.source, r.target);
}

} // namespace

SiteHandler::SiteHandler(TranslationEngine& engine, QThreadPool& workers, PageFetcher& fetcher, QObject* parent)
    : QObject(parent), m_engine(engine), m_workers(workers), m_fetcher(fetcher)
{
}

// Only these sites keep the reader inside the service; for sites 1, 3 and 4, RewritePage receives
// empty link and form functions.
bool SiteHandler::RewritesLinks(int site)
{
    return site == 2 || site == 5 || site == 6 || site == 7;
}

void SiteHandler::handle(const SiteRequest& request, const QByteArray& host, std::function<void(HttpReply)> done,
                         const ClientWatch& client)
{
    if (!request.ok()) {
        done(HtmlMessagePage(400, QStringLiteral("Page not translated"), HtmlEscape(request.error),
                             QStringLiteral("site %1: %2").arg(request.site).arg(request.error)));
        return;
    }
    if (!m_engine.canTranslate(request.source, request.target)) {
        const QString why = QStringLiteral("Translation from %1 to %2 is not available")
                                .arg(CodeToName(request.source), CodeToName(request.target));
        done(HtmlMessagePage(400, QStringLiteral("Page not translated"),
                             HtmlEscape(why) + QStringLiteral(".<br>Page: ") + PageLink(request.page),
                             SiteNote(request) + QStringLiteral(": ") + why));
        return;
    }
    // Checked only once the own port is known, that is, when it is nonzero.
    if (m_ownPort != 0 && IsOwnAddress(request.page, m_ownPort)) {
        const QString why = QStringLiteral("The page is on this translation service itself; it is not translated again.");
        done(HtmlMessagePage(400, QStringLiteral("Page not translated"),
                             HtmlEscape(why) + QStringLiteral("<br>Page: ") + PageLink(request.page),
                             SiteNote(request) + QStringLiteral(": own page refused")));
        return;
    }
    // The fetch ends later; the QPointer lets the callback drop the result if the handler was
    // destroyed meanwhile, since its engine and workers are reached through it.
    QPointer<SiteHandler> self(this);
    m_fetcher.fetch(request.page, request.source, [self, request, host, done, client](FetchedPage page) {
        if (!self)
            return;
        // 504 when the fetcher's time limit ran out, and 502 for any other failure, such as an
        // unknown host or a refused address.
        if (!page.ok) {
            done(HtmlMessagePage(page.timedOut ? 504 : 502, QStringLiteral("Page not translated"),
                                 QStringLiteral("The page %1 could not be fetched: %2.")
                                     .arg(PageLink(request.page), HtmlEscape(page.error)),
                                 SiteNote(request) + QStringLiteral(": ") + page.error));
            return;
        }
        TranslationEngine* engine = &self->m_engine;
        self->m_workers.start([self, engine, request, host, done, client, page = std::move(page)] {
            // Nobody waits for the page any more: it is not translated.
            HttpReply reply = client.gone() ? HttpReply::text(499, QStringLiteral("The client has gone."))
                                            : TranslatedPage(*engine, request, host, page);
            // done runs on the handler's thread through a queued call, not on the worker.
            QMetaObject::invokeMethod(
                self.data(), [done, reply = std::move(reply)] { done(reply); }, Qt::QueuedConnection);
        });
    }, client);
}

// A 303 makes the browser follow Location with a GET; a submission carrying an error gets a 400
// page instead.
HttpReply SiteHandler::FormSubmissionReply(const FormSubmission& submission)
{
    if (!submission.error.isEmpty())
        return HtmlMessagePage(400, QStringLiteral("Form not sent"), HtmlEscape(submission.error),
                               QStringLiteral("form: ") + submission.error);
    HttpReply reply;
    reply.status = 303;
    reply.contentType = "text/plain; charset=utf-8";
    reply.headers.append(qMakePair(QByteArray("Location"), submission.location));
    reply.body = "The form's answer comes through " + submission.location + "\n";
    reply.logNote = QStringLiteral("form sent on");
    return reply;
}

HttpReply SiteHandler::TranslatedPage(TranslationEngine& engine, const SiteRequest& request, const QByteArray& host,
                                      const FetchedPage& page)
{
    // The media type is taken without parameters: "Text/HTML; charset=UTF-8" gives "text/html". A
    // missing type counts as HTML.
    const QByteArray type = page.contentType.split(';').first().trimmed().toLower();
    const bool html = type.isEmpty() || type == "text/html" || type == "application/xhtml+xml";
    // The origin's status is kept, so a translated 404 page stays 404; anything outside 200–599,
    // such as 0, becomes 200.
    const int status = page.status >= 200 && page.status < 600 ? page.status : 200;
    HttpReply reply;
    reply.status = status;
    reply.logNote = SiteNote(request);
    if (!html && type != "text/plain") {
        // Pictures, documents and the like are not translated: the browser
        // takes them from where they are.
        reply.status = 302;
        reply.headers.append(qMakePair(QByteArray("Location"), page.url.toEncoded()));
        reply.contentType = "text/plain; charset=utf-8";
        reply.body = "This is not a page to translate; it is at " + page.url.toEncoded() + "\n";
        reply.logNote += QStringLiteral(", not text: passed on");
        return reply;
    }
    // Pages from anywhere are served from this service's own address. Their
    // scripts run in a sandbox with an origin of its own, so that a page
    // cannot read what the service fetches for it elsewhere (this machine's
    // or the local network's services) through the sites.
    reply.headers.append(qMakePair(QByteArray("Content-Security-Policy"),
                                   QByteArray("sandbox allow-scripts allow-forms allow-popups allow-modals "
                                              "allow-popups-to-escape-sandbox allow-downloads")));
    reply.headers.append(qMakePair(QByteArray("X-Content-Type-Options"), QByteArray("nosniff")));
    // Decoded once for both the plain-text and the HTML path.
    const QString text = DecodePage(page.body, page.contentType);
    try {
        if (!html) {
            reply.contentType = "text/plain; charset=utf-8";
            reply.body = engine.translate(request.source, request.target, text, TextFormat::Plain).toUtf8();
            return reply;
        }
        const QString translated = engine.translate(request.source, request.target, text, TextFormat::Html);
        // These stay empty for sites that do not rewrite links. The lambdas capture request and
        // host by reference, which holds because RewritePage runs before this function returns.
        std::function<QByteArray(const QUrl&)> linkFor;
        std::function<QByteArray(const QUrl&)> formFor;
        if (RewritesLinks(request.site)) {
            linkFor = [&request, &host](const QUrl& target) { return request.addressFor(host, target); };
            formFor = [&request, &host](const QUrl& action) { return request.formActionFor(host, action); };
        }
        reply.contentType = "text/html; charset=utf-8";
        // page.url is the address after redirects, which may differ from request.page.
        reply.body = RewritePage(translated, page.url, linkFor, formFor).toUtf8();
        return reply;
    } catch (const EngineError& e) {
        return HtmlMessagePage(500, QStringLiteral("Page not translated"),
                               QStringLiteral("The page %1 could not be translated: %2")
                                   .arg(PageLink(page.url), HtmlEscape(e.message())),
                               SiteNote(request) + QStringLiteral(": ") + e.message());
    }
}

} // namespace verbolo::service
