/*
 * Serves a recognised site request in stages. First, handle refuses a request that carries an
 * error, a language pair the translator cannot serve, or a page on this service's own port.
 * Otherwise it asks the fetcher for the page. The fetch callback checks the fetch result and
 * whether anyone still waits, then hands the rest to the worker pool. There TranslatePage decodes
 * the page, measures its text, passes it to the translator and, for the sites that need it,
 * rewrites links and form actions. Replies are posted back through a queued call, so the DONE
 * given to handle runs on this object's thread.
 */
#include "service/sites/sitehandler.h"

#include "core/languages.h"
#include "service/engines/enginerouter.h"
#include "service/sites/pagerewriter.h"

#include <QPointer>

namespace verbolo::service {

namespace {

QString PageLink(const QUrl& url)
{
    // The escaped address serves as both the href and the visible text, so quotes or angle
    // brackets in a page address cannot break the attribute or the markup.
    const QString a = HtmlEscape(url.toString());
    return QStringLiteral("<a href=\"%1\"><code>%1</code></a>").arg(a);
}

QString SiteNote(const SiteRequest& r)
{
    // Log note naming the site and language pair; site 4 from fr to en gives "site 4 fr_en".
    return QStringLiteral("site %1 %2_%3").arg(r.site).arg(r.source, r.target);
}

} // namespace

SiteHandler::SiteHandler(Translator& translator, QThreadPool& workers, PageFetcher& fetcher, QObject* parent)
    : QObject(parent), m_translator(translator), m_workers(workers), m_fetcher(fetcher)
{
}

bool SiteHandler::RewritesLinks(int site)
{
    // Only these four sites get TranslatePage's link and form functions; for every other site
    // RewritePage is given empty ones.
    return site == 2 || site == 5 || site == 6 || site == 7;
}

void SiteHandler::handle(const SiteRequest& request, const QByteArray& host, CancelTokenPtr cancel,
                         std::function<void(HttpReply)> done, const ClientWatch& client)
{
    // An address that has a site's form but cannot be served is answered at once with its own
    // error, before any language check or fetch.
    if (!request.ok()) {
        done(HtmlMessagePage(400, QStringLiteral("Page not translated"), HtmlEscape(request.error),
                             QStringLiteral("site %1: %2").arg(request.site).arg(request.error)));
        return;
    }
    // Pairs the translator cannot serve are refused before fetching, so no page is downloaded for
    // nothing.
    if (!m_translator.canTranslate(request.source, request.target)) {
        const QString why = NotAvailableMessage(request.source, request.target);
        done(HtmlMessagePage(400, QStringLiteral("Page not translated"),
                             HtmlEscape(why) + QStringLiteral(".<br>Page: ") + PageLink(request.page),
                             SiteNote(request) + QStringLiteral(": ") + why));
        return;
    }
    // With no own port set (still 0) this check is skipped entirely.
    if (m_ownPort != 0 && IsOwnAddress(request.page, m_ownPort)) {
        const QString why = QStringLiteral("The page is on this translation service itself; it is not translated again.");
        done(HtmlMessagePage(400, QStringLiteral("Page not translated"),
                             HtmlEscape(why) + QStringLiteral("<br>Page: ") + PageLink(request.page),
                             SiteNote(request) + QStringLiteral(": own page refused")));
        return;
    }
    // The fetch completes later; the QPointer lets the callback see that the handler has been
    // destroyed meanwhile and drop the result.
    QPointer<SiteHandler> self(this);
    m_fetcher.fetch(request.page, request.source, [self, request, host, cancel, done, client](FetchedPage page) {
        if (!self)
            return;
        if (!page.ok) {
            // Refused is tested first, then timed out: refused gives 403, timed out 504, any other
            // fetch failure 502.
            done(HtmlMessagePage(page.refused ? 403 : page.timedOut ? 504 : 502, QStringLiteral("Page not translated"),
                                 QStringLiteral("The page %1 could not be fetched: %2.")
                                     .arg(PageLink(request.page), HtmlEscape(page.error)),
                                 SiteNote(request) + QStringLiteral(": ") + page.error));
            return;
        }
        // Nobody waits for the page any more: it is not translated.
        if ((cancel && cancel->isCancelled()) || client.gone()) {
            done(HttpReply::text(503, CancelledMessage(), SiteNote(request)));
            return;
        }
        // The worker job gets a plain pointer to the translator and a copy of the limit instead of
        // self, so it reads nothing of the handler while it runs.
        Translator* translator = &self->m_translator;
        const qsizetype maxTextLength = self->m_maxPageTextLength;
        // Wraps DONE so that, however TranslatePage ends (on a worker or in the translator's
        // callback), the reply is posted to this object's thread by a queued call.
        auto finished = [self, done](HttpReply reply) {
            QMetaObject::invokeMethod(
                self.data(), [done, reply = std::move(reply)] { done(reply); }, Qt::QueuedConnection);
        };
        // Decoding, measuring and starting the translation run on the pool; the fetched page is
        // moved into the job.
        self->m_workers.start([translator, request, host, cancel, finished, maxTextLength, page = std::move(page)] {
            TranslatePage(*translator, request, host, page, maxTextLength, cancel, finished);
        });
    }, client);
}

HttpReply SiteHandler::FormSubmissionReply(const FormSubmission& submission)
{
    // A submission with an error gets a 400 page. Otherwise a 303 sends the browser, with GET, to
    // the site address built from the form's action and fields.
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

void SiteHandler::TranslatePage(Translator& translator, const SiteRequest& request, const QByteArray& host,
                                const FetchedPage& page, qsizetype maxTextLength, CancelTokenPtr cancel,
                                std::function<void(HttpReply)> done)
{
    // The media type is the part of Content-Type before any ';', trimmed and lowercased;
    // "Text/HTML; charset=UTF-8" gives "text/html". An empty type counts as HTML below.
    const QByteArray type = page.contentType.split(';').first().trimmed().toLower();
    const bool html = type.isEmpty() || type == "text/html" || type == "application/xhtml+xml";
    // The origin's status is kept when it lies in 200 to 599; any other value, 0 for example,
    // becomes 200.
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
        done(reply);
        return;
    }
    // Pages from anywhere are served from this service's own address. Their
    // scripts run in a sandbox with an origin of its own, so that a page
    // cannot read what the service fetches for it elsewhere (this machine's
    // or the local network's services) through the sites.
    reply.headers.append(qMakePair(QByteArray("Content-Security-Policy"),
                                   QByteArray("sandbox allow-scripts allow-forms allow-popups allow-modals "
                                              "allow-popups-to-escape-sandbox allow-downloads")));
    // nosniff keeps the browser to the declared type instead of guessing another from the body.
    reply.headers.append(qMakePair(QByteArray("X-Content-Type-Options"), QByteArray("nosniff")));
    const QString text = DecodePage(page.body, page.contentType);
    const QUrl pageUrl = page.url;
    // For HTML the length is what PageTextLength measures in the decoded text; plain text counts
    // every character.
    const qsizetype length = html ? PageTextLength(text) : text.size();
    // Only more than the limit is refused: with a limit of 100000, a page of exactly 100000
    // characters is still translated.
    if (length > maxTextLength) {
        done(HtmlMessagePage(413, QStringLiteral("Page not translated"),
                             QStringLiteral("The page %1 holds %2 characters of text; this service translates pages "
                                            "of up to %3.")
                                 .arg(PageLink(pageUrl))
                                 .arg(length)
                                 .arg(maxTextLength),
                             SiteNote(request) + QStringLiteral(": %1 characters of text, too long").arg(length)));
        return;
    }
    // The prepared reply, with its status and security headers, is copied into the callback and
    // completed there; cancel goes to the translator so that the translation can stop for a client
    // that has gone.
    translator.translate(
        request.source, request.target, text, html ? TextFormat::Html : TextFormat::Plain, std::move(cancel),
        [request, host, pageUrl, html, reply, done](TranslationResult result) mutable {
            if (!result.ok()) {
                done(HtmlMessagePage(500, QStringLiteral("Page not translated"),
                                     QStringLiteral("The page %1 could not be translated: %2")
                                         .arg(PageLink(pageUrl), HtmlEscape(result.error)),
                                     SiteNote(request) + QStringLiteral(": ") + result.error));
                return;
            }
            // Plain text is returned as translated, with no rewriting.
            if (!html) {
                reply.contentType = "text/plain; charset=utf-8";
                reply.body = result.text.toUtf8();
                done(reply);
                return;
            }
            std::function<QByteArray(const QUrl&)> linkFor;
            std::function<QByteArray(const QUrl&)> formFor;
            // Left empty for sites whose links are not rewritten.
            if (RewritesLinks(request.site)) {
                // These references point at this callback's own copies of request and host, which
                // stay valid while the callback runs; that covers the RewritePage call below.
                linkFor = [&request, &host](const QUrl& target) { return request.addressFor(host, target); };
                formFor = [&request, &host](const QUrl& action) { return request.formActionFor(host, action); };
            }
            reply.contentType = "text/html; charset=utf-8";
            reply.body = RewritePage(result.text, pageUrl, linkFor, formFor).toUtf8();
            done(reply);
        });
}

} // namespace verbolo::service
