#pragma once
// The page shown again in another character set. The browser keeps the
// bytes of the page it shows: a local file's are read as the page loads, so
// that a file changed since still shows as it was loaded; a page from the
// network is fetched again, once, the first time another encoding is chosen.
// The bytes are shown with the chosen set in their content type and the
// page's own address as the base of its links (QWebEnginePage::setContent),
// or, for a page too large for that, under the encoded page scheme. Neither
// is a navigation to another page: the browser does not announce them.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QWebEnginePage;

namespace verbolo {

class PageEncoding : public QObject {
    Q_OBJECT
public:
    explicit PageEncoding(QWebEnginePage* page);
    ~PageEncoding() override;

    // A navigation of the whole page to URL is about to load: the bytes kept
    // so far are dropped, a local file is read now, and the page shows in
    // its own encoding again.
    void pageLoading(const QUrl& url);
    // Whether a navigation to URL is the page shown again by this part.
    bool isOwnLoad(const QUrl& url);
    // The page whose bytes are kept; empty before the first page.
    QUrl address() const { return address_; }
    // Whether the page on show is the copy this part made.
    bool showsCopy() const { return copyShown_; }
    // Whether URL is the address the scheme shows a large copy under.
    bool isCopyAddress(const QUrl& url) const;

    // Shows the page decoded as CHARSET; empty: as the page says.
    void setEncoding(const QString& charset);
    QString encoding() const { return encoding_; }
    // Reads or fetches the bytes again and shows them in the chosen encoding.
    void reload();

    // A command that failed, in words for the user.
    std::function<void(const QString& message)> failed;

private:
    void readFile();
    void fetch();
    void show();

    QWebEnginePage* page_;
    QUrl address_;
    QByteArray bytes_;
    bool haveBytes_ = false;
    QString mimeType_;     // without parameters
    QString ownType_;      // as the page came, with its own character set
    QString encoding_;
    bool copyShown_ = false;
    bool ownLoadPending_ = false;
    QUrl copyAddress_;
    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> reply_;
};

} // namespace verbolo
