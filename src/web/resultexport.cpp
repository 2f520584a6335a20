/*
 * Turns the result pane's text into two export forms: plain text, and HTML made of a charset META
 * line followed by the body encoded in that charset. The functions that return bytes run the same
 * writers as the file export, only into an in-memory buffer, so both paths give the same bytes.
 * ResultExport::write writes the text file first and the HTML file second, stops at the first
 * failure and leaves its message in error_.
 */
#include "web/resultexport.h"

#include "web/resultexportencode.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <functional>

namespace verbolo {

// Maps a target language code to the charset its HTML export declares. Any other code, including
// an empty one, gives an empty string.
QString TargetCharsetFor(const QString& targetCode)
{
    if (targetCode == QLatin1String("ja"))
        return QStringLiteral("EUC-JP");
    if (targetCode == QLatin1String("ko"))
        return QStringLiteral("EUC-KR");
    if (targetCode == QLatin1String("ru"))
        return QStringLiteral("iso-8859-5");
    if (targetCode == QLatin1String("zh"))
        return QStringLiteral("gb2312");
    static const QStringList latin = {QStringLiteral("it"), QStringLiteral("fr"), QStringLiteral("de"),
                                      QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("pt")};
    if (latin.contains(targetCode))
        return QStringLiteral("iso-8859-1");
    return {};
}

namespace {

// The writer's bool result is dropped: the bytes written so far are returned whether or not it
// succeeded.
QByteArray InMemory(const std::function<bool(QIODevice*)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(&buffer);
    return bytes;
}

} // namespace

QByteArray ResultTextBytes(QStringView paneText)
{
    return InMemory([&](QIODevice* d) { return WriteResultText(d, paneText); });
}

QByteArray ResultHtmlHeader(const QString& charset)
{
    return "<META content=\"text/html; charset=" + charset.toLatin1() + "\" http-equiv=Content-type>\r\n";
}

QByteArray ResultHtmlBody(QStringView paneText, const QString& charset)
{
    return InMemory([&](QIODevice* d) { return WriteResultBody(d, paneText, charset); });
}

QByteArray ResultHtmlBytes(QStringView paneText, const QString& charset)
{
    return ResultHtmlHeader(charset) + ResultHtmlBody(paneText, charset);
}

ResultExport::ResultExport(QString directory) : directory_(std::move(directory)) {}

QString ResultExport::textPath() const { return QDir(directory_).filePath(textFileName()); }
QString ResultExport::htmlPath() const { return QDir(directory_).filePath(htmlFileName()); }

bool ResultExport::write(QStringView paneText, const QString& charset)
{
    error_.clear();
    // If the text file fails, the HTML file is never opened, and error_ names the text file.
    if (!writeFile(textPath(), [&](QIODevice* d) { return WriteResultText(d, paneText); }))
        return false;
    return writeFile(htmlPath(), [&](QIODevice* d) {
        const QByteArray header = ResultHtmlHeader(charset);
        // If the header is written short, the whole file fails and the body is not written.
        return d->write(header) == header.size() && WriteResultBody(d, paneText, charset);
    });
}

bool ResultExport::writeFile(const QString& path, const std::function<bool(QIODevice*)>& content)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    // Truncate replaces any earlier file of the same name; the native-separator path is used only
    // in the messages.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        error_ = QStringLiteral("Cannot create file \"%1\". %2").arg(shown, file.errorString());
        return false;
    }
    // flush runs only after the content callback succeeds. file.error() is checked as well, to
    // catch a failed write that the callback's result did not report.
    const bool written = content(&file) && file.flush();
    if (!written || file.error() != QFileDevice::NoError) {
        error_ = QStringLiteral("Cannot write file \"%1\". %2").arg(shown, file.errorString());
        file.close();
        return false;
    }
    file.close();
    // close can still set an error of its own, so the state is checked again after it.
    if (file.error() != QFileDevice::NoError) {
        error_ = QStringLiteral("Cannot write file \"%1\". %2").arg(shown, file.errorString());
        return false;
    }
    return true;
}

} // namespace verbolo
