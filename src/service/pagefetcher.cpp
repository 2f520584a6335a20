/*
 * Downloads a page over http or https with Qt's network access manager and turns its bytes into
 * text. fetch checks the scheme and starts a GET, then watches the reply through handlers that
 * share one State: a Content-Length check and a read loop that abort once the size passes the cap,
 * and a timer that aborts at the time limit. The finished handler builds a single FetchedPage and
 * calls DONE. DecodePage picks a charset from a byte-order mark, the header or a meta element,
 * then falls back.
 */
#include "service/pagefetcher.h"

#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>

#include <memory>

namespace verbolo::service {

PageFetcher::PageFetcher(QObject* parent, qint64 maxBytes, int timeLimitMs)
    : QObject(parent), m_network(this), m_maxBytes(maxBytes), m_timeLimitMs(timeLimitMs)
{
}

void PageFetcher::fetch(const QUrl& url, const QString& language, std::function<void(FetchedPage)> done)
{
    const QString scheme = url.scheme().toLower();
    // Other schemes are refused at once, with DONE called before fetch returns.
    if (scheme != u"http" && scheme != u"https") {
        FetchedPage p;
        p.url = url;
        p.error = QStringLiteral("only http and https pages are translated");
        done(p);
        return;
    }
    QNetworkRequest request(url);
    // Redirects to the same scheme or from http to https are followed, at most 10; one from https
    // to http fails.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    // The transfer timeout aborts a stalled transfer; the QTimer below bounds the whole download
    // however steadily bytes arrive.
    request.setTransferTimeout(m_timeLimitMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("Mozilla/5.0 (X11; Linux x86_64) VerboloService/1.0"));
    request.setRawHeader("Accept", "text/html,application/xhtml+xml,text/plain;q=0.9,*/*;q=0.5");
    if (!language.isEmpty())
        request.setRawHeader("Accept-Language", language.toLatin1());

    QNetworkReply* reply = m_network.get(request);
    // Held through a shared_ptr by every handler, so it outlives fetch; ownError records why this
    // code aborted, so that finished can tell that apart from a network error.
    struct State {
        QByteArray body;
        QString ownError;
        bool timedOut = false;
        bool finished = false;
    };
    auto state = std::make_shared<State>();
    // A child of the reply, so it is deleted along with the reply.
    auto timer = new QTimer(reply);
    timer->setSingleShot(true);
    const qint64 maxBytes = m_maxBytes;
    const int limitMs = m_timeLimitMs;
    // ownError is set before abort so the finished handler reports the size rather than a cancel;
    // with maxBytes 10485760 the message reads "larger than 10 MB".
    auto tooLarge = [state, reply, maxBytes] {
        state->ownError = QStringLiteral("it is larger than %1 MB").arg(maxBytes / (1024 * 1024));
        reply->abort();
    };
    connect(timer, &QTimer::timeout, reply, [state, reply, limitMs] {
        state->ownError = QStringLiteral("it did not arrive within %1 seconds").arg(limitMs / 1000);
        state->timedOut = true;
        reply->abort();
    });
    timer->start(m_timeLimitMs);
    // A declared length above the cap stops the download before any body is read; a missing header
    // reads as 0 and passes, leaving the size check to readyRead.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, tooLarge] {
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (length > maxBytes)
            tooLarge();
    });
    connect(reply, &QNetworkReply::readyRead, reply, [state, reply, maxBytes, tooLarge] {
        state->body += reply->readAll();
        if (state->body.size() > maxBytes)
            tooLarge();
    });
    connect(reply, &QNetworkReply::finished, this, [state, reply, done = std::move(done)] {
        // The flag makes sure DONE runs at most once for a reply.
        if (state->finished)
            return;
        state->finished = true;
        reply->deleteLater();
        FetchedPage page;
        page.url = reply->url();
        page.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        page.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        page.timedOut = state->timedOut;
        if (!state->ownError.isEmpty()) {
            page.error = state->ownError;
        } else {
            // Takes the bytes still buffered when finished arrives.
            state->body += reply->readAll();
            // A cancel with no ownError comes from the transfer timeout set on the request, since
            // that abort leaves neither flag set.
            if (reply->error() == QNetworkReply::OperationCanceledError)
                page.error = QStringLiteral("the transfer stalled");
            else if (reply->error() != QNetworkReply::NoError && page.status == 0)
                page.error = reply->errorString();
        }
        page.ok = page.error.isEmpty();
        if (page.ok)
            page.body = std::move(state->body);
        done(std::move(page));
    });
}

QString DecodePage(const QByteArray& body, const QByteArray& contentType)
{
    auto charsetIn = [](const QString& s) -> QString {
        static const QRegularExpression re(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_.:-]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = re.match(s);
        return m.hasMatch() ? m.captured(1) : QString();
    };
    // A UTF-8 byte-order mark overrides any declared charset and is dropped from the text.
    if (body.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(body.mid(3));
    QString charset = charsetIn(QString::fromLatin1(contentType));
    if (charset.isEmpty()) {
        static const QRegularExpression meta(QStringLiteral("<meta[^>]*charset[^>]*>"), QRegularExpression::CaseInsensitiveOption);
        // Only the first 4096 bytes are searched for a meta element; reading them as Latin-1 maps
        // every byte to one character.
        const QRegularExpressionMatch m = meta.match(QString::fromLatin1(body.left(4096)));
        if (m.hasMatch())
            charset = charsetIn(m.captured(0));
    }
    // A declared "utf-8" in any case skips this and goes to the validity check below, and a
    // charset name the decoder does not know falls through to it as well.
    if (!charset.isEmpty() && charset.compare(u"utf-8", Qt::CaseInsensitive) != 0) {
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(body);
    // Bytes that are not valid UTF-8 are decoded again as windows-1252, with Latin-1 as the last
    // resort when that codec is unavailable.
    if (!utf8.hasError())
        return text;
    QStringDecoder western("windows-1252");
    if (western.isValid())
        return western.decode(body);
    return QString::fromLatin1(body);
}

} // namespace verbolo::service
