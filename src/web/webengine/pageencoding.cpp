/*
 * Keeps the bytes of the page a QWebEnginePage shows, and shows them again decoded with a chosen
 * character set. pageLoading resets the state for each navigation and reads a local file at once.
 * setEncoding and reload show the kept bytes, or fetch them first through a QNetworkAccessManager.
 * show hands the bytes to the page, either as a data address or through the encoded page scheme,
 * and sets ownLoadPending_ first so the next such navigation is claimed as the copy. Each copy is
 * recorded in copies_ under a SHA-1 digest of its address; isOwnLoad, isCopy and pageOf look there
 * to tell copies from real navigations, including history returning to one.
 */
#include "web/webengine/pageencoding.h"

#include "web/webengine/encodedpagescheme.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace verbolo {

namespace {
QString Tr(const char* text) { return QCoreApplication::translate("Browser", text); }

// The longest address Qt WebEngine loads; setContent makes a data address
// of the percent-encoded bytes.
constexpr qsizetype kMaxDataAddress = 2 * 1024 * 1024;
// Local files larger than this are not kept; they are read when needed.
constexpr qint64 kMaxKeptFile = 64 * 1024 * 1024;
} // namespace

PageEncoding::PageEncoding(QWebEnginePage* page) : QObject(page), page_(page) {}

PageEncoding::~PageEncoding() = default;

void PageEncoding::pageLoading(const QUrl& url)
{
    // A fetch still running for the previous page is cancelled; its finished handler then sees
    // OperationCanceledError and returns without touching the new state.
    if (reply_)
        reply_->abort();
    address_ = url;
    bytes_.clear();
    haveBytes_ = false;
    encoding_.clear();
    copyShown_ = false;
    mimeType_.clear();
    ownType_.clear();
    // Reading now keeps the file as it was loaded, so a later encoding change does not show edits
    // made since.
    if (url.isLocalFile())
        readFile();
}

QByteArray PageEncoding::keyOf(const QUrl& url)
{
    // A 20-byte digest stands in for the whole address, which for a data copy holds all of the
    // page's percent-encoded bytes.
    return QCryptographicHash::hash(url.toEncoded(), QCryptographicHash::Sha1);
}

bool PageEncoding::isOwnLoad(const QUrl& url)
{
    const bool data = url.scheme() == QLatin1String("data");
    if (!data && url.scheme() != QLatin1String(EncodedPageScheme::schemeName()))
        return false;
    const QByteArray key = keyOf(url);
    // The first data or scheme navigation after show is the copy it asked for; it is recorded with
    // the address and encoding current at that moment.
    if (ownLoadPending_) {
        // The copy just asked for: Qt WebEngine makes its data address.
        ownLoadPending_ = false;
        copies_.insert(key, {address_, encoding_});
        return true;
    }
    const auto copy = copies_.constFind(key);
    // A data or scheme address never recorded is an ordinary navigation and goes on to be
    // announced.
    if (copy == copies_.constEnd())
        return false;
    // Back or Forward to an earlier copy: its bytes come with its address.
    if (copy->address != address_) {
        if (reply_)
            reply_->abort();
        address_ = copy->address;
        // The earlier page's bytes are not kept, so the next setEncoding fetches them again.
        bytes_.clear();
        haveBytes_ = false;
    }
    encoding_ = copy->encoding;
    copyShown_ = true;
    return true;
}

bool PageEncoding::isCopy(const QUrl& url) const
{
    return (url.scheme() == QLatin1String("data") || url.scheme() == QLatin1String(EncodedPageScheme::schemeName()))
           && copies_.contains(keyOf(url));
}

QUrl PageEncoding::pageOf(const QUrl& url) const
{
    // A data copy shows its base address already; a copy under the scheme
    // has an address of its own.
    if (url.scheme() != QLatin1String(EncodedPageScheme::schemeName()))
        return url;
    const auto copy = copies_.constFind(keyOf(url));
    return copy == copies_.constEnd() ? url : copy->address;
}

void PageEncoding::readFile()
{
    QFile file(address_.toLocalFile());
    haveBytes_ = false;
    // A file over 64 MiB, or one that fails to open, leaves haveBytes_ false, and setEncoding then
    // falls back to fetch.
    if (file.size() > kMaxKeptFile || !file.open(QIODevice::ReadOnly))
        return;
    bytes_ = file.readAll();
    haveBytes_ = true;
    // The type comes from the file name alone, so ownType_ carries no charset parameter for a
    // local file.
    mimeType_ = QMimeDatabase().mimeTypeForFile(address_.toLocalFile(), QMimeDatabase::MatchExtension).name();
    ownType_ = mimeType_;
}

void PageEncoding::setEncoding(const QString& charset)
{
    if (address_.isEmpty()) {
        // Before any navigation there is nothing to fetch; the message goes to failed only if a
        // handler is set.
        if (failed)
            failed(Tr("There is no page to show in another encoding."));
        return;
    }
    encoding_ = charset;
    if (haveBytes_)
        show();
    else
        fetch();
}

void PageEncoding::reload()
{
    if (address_.isEmpty())
        return;
    if (address_.isLocalFile()) {
        readFile();
        if (haveBytes_) {
            show();
            return;
        }
    }
    haveBytes_ = false;
    fetch();
}

void PageEncoding::fetch()
{
    if (reply_)
        reply_->abort();
    if (!network_)
        network_ = new QNetworkAccessManager(this);
    QNetworkRequest request(address_);
    request.setHeader(QNetworkRequest::UserAgentHeader, page_->profile()->httpUserAgent());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network_->get(request);
    reply_ = reply;
    const QUrl address = address_;
    // The address is captured so a reply that finishes after another page has started is dropped.
    connect(reply, &QNetworkReply::finished, this, [this, reply, address] {
        reply->deleteLater();
        if (address != address_ || reply->error() == QNetworkReply::OperationCanceledError)
            return; // another page came meanwhile
        if (reply->error() != QNetworkReply::NoError) {
            if (failed)
                failed(Tr("The page cannot be read again to show it in another encoding: %1")
                           .arg(reply->errorString()));
            return;
        }
        bytes_ = reply->readAll();
        haveBytes_ = true;
        // For example, "text/html; charset=EUC-JP" is kept whole as ownType_, and mimeType_
        // becomes "text/html".
        ownType_ = reply->header(QNetworkRequest::ContentTypeHeader).toString().trimmed();
        mimeType_ = ownType_.section(u';', 0, 0).trimmed();
        show();
    });
}

void PageEncoding::show()
{
    const QString mime = mimeType_.isEmpty() ? QStringLiteral("text/html") : mimeType_;
    // With mimeType_ "text/html" and encoding_ "Shift_JIS" the type is
    // "text/html;charset=Shift_JIS"; an empty encoding_ restores the page's own type and charset.
    const QString type = encoding_.isEmpty() ? (ownType_.isEmpty() ? mime : ownType_)
                                             : mime + QStringLiteral(";charset=") + encoding_;
    copyShown_ = true;
    ownLoadPending_ = true;
    // The size estimate adds the type to the percent-encoded bytes; 1 MiB of bytes that all need
    // escaping grows to 3 MiB and so goes through the scheme.
    if (qsizetype(6 + type.size()) + bytes_.toPercentEncoding().size() <= kMaxDataAddress) {
        page_->setContent(bytes_, type, address_);
        return;
    }
    // Too large for a data address: the scheme serves the bytes instead,
    // those of one page at a time.
    EncodedPageScheme* scheme = EncodedPageScheme::forProfile(page_->profile());
    // The key is a slash, the 40 hex digits of the digest, a slash and the file name, for example
    // "/…/index.html", or "page" when the address has no file name.
    const QString key = QLatin1Char('/') + QString::fromLatin1(keyOf(address_).toHex()) + QLatin1Char('/')
                        + (address_.fileName().isEmpty() ? QStringLiteral("page") : address_.fileName());
    // The scheme holds one page's bytes at a time: the previous page's bytes are dropped once
    // another page's are shown.
    if (!schemeKey_.isEmpty() && schemeKey_ != key)
        scheme->forgetPage(schemeKey_);
    schemeKey_ = key;
    scheme->setPageBytes(key, bytes_);
    page_->load(EncodedPageScheme::urlFor(key, type));
}

} // namespace verbolo
