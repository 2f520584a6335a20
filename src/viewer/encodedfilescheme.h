#pragma once
// Shows the result file decoded in a character set of the user's choosing,
// whatever its header line names, without touching the file: the bytes read
// from the file are served under a scheme of our own with the chosen set in
// the content type, which the browser puts before the page's own label.
// The bytes are those the viewer loaded, not what the file holds now: a
// newer export never shows in a viewer that was started before it.

#include <QByteArray>
#include <QHash>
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

    // The address that shows the file at PATH decoded as CHARSET; an empty
    // CHARSET leaves the choice to the file's own header line.
    static QUrl urlFor(const QString& path, const QString& charset);

    // Serves BYTES as the file at PATH. Only files given here are served;
    // any other address is refused.
    void setFileBytes(const QString& path, const QByteArray& bytes);
    // Forgets the file: its address is refused again.
    void forgetFile(const QString& path);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    explicit EncodedFileScheme(QObject* parent);
    QHash<QString, QByteArray> files_;
};

} // namespace verbolo
