#pragma once
// The page shown again in another character set. The browser keeps the
// bytes of the page it shows: a local file's are read as the page loads, so
// that a file changed since still shows as it was loaded; a page from the
// network is fetched again, once, the first time another encoding is chosen.
// The bytes are shown with the chosen set in their content type and the
// page's own address as the base of its links (QWebEnginePage::setContent),
// or, for a page too large for that, under the encoded page scheme. Neither
// is a navigation to another page: the browser does not announce them, nor
// the copies' entries in the page's history when Back or Forward return to
// them.

#include <QByteArray>
#include <QHash>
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
    // Whether a navigation of the whole page to URL shows a copy this part
    // made, now or earlier (from the history); the copy's page and encoding
    // are the current ones then.
    bool isOwnLoad(const QUrl& url);
    // Whether the page on show is a copy this part made.
    bool showsCopy() const { return copyShown_; }
    // Whether URL is the address of a copy that the scheme shows.
    bool isCopy(const QUrl& url) const;
    // The page a copy shown at URL was made of; any other URL as it is.
    QUrl pageOf(const QUrl& url) const;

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
    static QByteArray keyOf(const QUrl& url);

    struct Copy {
        QUrl address;
        QString encoding;
    };

    QWebEnginePage* page_;
    QUrl address_;
    QByteArray bytes_;
    bool haveBytes_ = false;
    QString mimeType_;     // without parameters
    QString ownType_;      // as the page came, with its own character set
    QString encoding_;
    bool copyShown_ = false;
    bool ownLoadPending_ = false;
    QHash<QByteArray, Copy> copies_; // by a digest of the copy's address
    QString schemeKey_;              // the page the scheme serves now
    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> reply_;
};

} // namespace verbolo
