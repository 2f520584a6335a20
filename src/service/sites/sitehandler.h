#pragma once
// The page translation sites: a recognised site address is fetched,
// translated as HTML by the engines (the page is decoded on a worker
// thread), given its
// <base href> and, for sites 2, 5, 6 and 7, links that come back through the
// same site. A page that cannot be fetched or translated gives an error page
// that says why; so does a page with more text than the limit, which is
// never handed to an engine.

#include "service/http/httpexchange.h"
#include "service/sites/pagefetcher.h"
#include "service/sites/siteaddress.h"
#include "service/engines/translationengine.h"

#include <QObject>
#include <QThreadPool>

#include <functional>

namespace verbolo::service {

class SiteHandler : public QObject {
    Q_OBJECT
public:
    SiteHandler(Translator& translator, QThreadPool& workers, PageFetcher& fetcher, QObject* parent = nullptr);

    // The port this service listens on: its own pages are not fetched again,
    // so that a page redirecting back through a site cannot make the
    // service call itself without end.
    void setOwnPort(quint16 port) { m_ownPort = port; }
    // The most characters of text a page may hold to be translated.
    void setMaxPageTextLength(qsizetype length) { m_maxPageTextLength = length; }

    // Serves REQUEST, asked for at HOST; DONE runs on this object's thread.
    // CANCEL (may be null) stops the translation of a client that has gone;
    // fetching stops when CLIENT has gone.
    void handle(const SiteRequest& request, const QByteArray& host, CancelTokenPtr cancel,
                std::function<void(HttpReply)> done, const ClientWatch& client = {});

    // The answer to a GET form submitted through a translated page: a
    // redirect to the site address of the form's action with its fields.
    static HttpReply FormSubmissionReply(const FormSubmission& submission);

    // Whether SITE's links are rewritten by the service (the client re-sends
    // the links of the others itself).
    static bool RewritesLinks(int site);

    // The reply for a fetched page: translated, based and linked. DONE runs
    // on any thread.
    // A page with more than MAXTEXTLENGTH characters of text is refused.
    static void TranslatePage(Translator& translator, const SiteRequest& request, const QByteArray& host,
                              const FetchedPage& page, qsizetype maxTextLength, CancelTokenPtr cancel,
                              std::function<void(HttpReply)> done);

private:
    Translator& m_translator;
    QThreadPool& m_workers;
    PageFetcher& m_fetcher;
    quint16 m_ownPort = 0;
    qsizetype m_maxPageTextLength = 100000;
};

} // namespace verbolo::service
