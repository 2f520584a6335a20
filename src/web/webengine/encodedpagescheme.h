#pragma once
// Serves the bytes a browser keeps of a page under a scheme of our own, with
// a character set of the user's choosing in the content type, which the
// browser puts before the page's own label. It is the way a page too large
// for QWebEnginePage::setContent (whose data address may not pass 2 MB) is
// shown in another encoding. Only pages handed over here are served; any
// other address under the scheme is refused.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;

namespace verbolo {

class EncodedPageScheme : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    static QByteArray schemeName();
    // Makes the scheme known; must run before Qt WebEngine's first page.
    static void registerScheme();
    // The handler of PROFILE, installed on first use.
    static EncodedPageScheme* forProfile(QWebEngineProfile* profile);

    // The address that shows the page kept under KEY (a path) with
    // CONTENTTYPE (a MIME type, with or without a character set).
    static QUrl urlFor(const QString& key, const QString& contentType);

    // Serves BYTES under KEY, replacing what was kept there.
    void setPageBytes(const QString& key, const QByteArray& bytes);
    void forgetPage(const QString& key);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    explicit EncodedPageScheme(QObject* parent);
    QHash<QString, QByteArray> pages_;
};

} // namespace verbolo
