#pragma once
// Shows the result file decoded in a character set of the user's choosing,
// whatever its header line names, without touching the file: the file's
// bytes are served under a scheme of our own with the chosen set in the
// content type, which the browser puts before the page's own label.

#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;

namespace verbolo {

class EncodedFileScheme : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    static QByteArray schemeName();
    // Makes the scheme known; must run before the QApplication exists.
    static void registerScheme();
    // The handler of PROFILE, installed on first use.
    static EncodedFileScheme* forProfile(QWebEngineProfile* profile);

    // The address that shows the file at PATH decoded as CHARSET.
    static QUrl urlFor(const QString& path, const QString& charset);

    // Only files allowed here are served; any other address is refused.
    void allowFile(const QString& path);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    explicit EncodedFileScheme(QObject* parent);
    QStringList allowed_;
};

} // namespace verbolo
