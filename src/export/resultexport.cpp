/*
 * Writes a translation result as a text file and an HTML page in one directory, and builds the
 * same bytes in memory. write creates the text file first and fills the page on a second thread
 * while the text file is filled. It removes the page when the text file failed. create and fill
 * turn Qt's file errors into messages kept in error_, while the encoding itself lies in
 * WriteResultText and WriteResultBody.
 */
#include "export/resultexport.h"

#include "export/resultexportencode.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <functional>
#include <optional>
#include <system_error>
#include <thread>

namespace verbolo {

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
    // Any code not listed above gives an empty string.
    return {};
}

namespace {

// The result of WRITE is ignored; the bytes are whatever reached the buffer.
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
    // The charset goes in as Latin-1 bytes and the line ends with CRLF.
    return "<META content=\"text/html; charset=" + charset.toLatin1() + "\" http-equiv=Content-type>\r\n";
}

QByteArray ResultHtmlBody(QStringView paneText, const QString& charset)
{
    return InMemory([&](QIODevice* d) { return WriteResultBody(d, paneText, charset); });
}

QByteArray ResultHtmlBytes(QStringView paneText, const QString& charset)
{
    // The same header and body bytes the page file receives from write.
    return ResultHtmlHeader(charset) + ResultHtmlBody(paneText, charset);
}

ResultExport::ResultExport(QString directory) : directory_(std::move(directory)) {}

QString ResultExport::textPath() const { return QDir(directory_).filePath(textFileName()); }
QString ResultExport::htmlPath() const { return QDir(directory_).filePath(htmlFileName()); }

bool ResultExport::write(QStringView paneText, const QString& charset)
{
    error_.clear();
    QFile text(textPath());
    // Without the text file, no page is attempted.
    if (!create(text, error_))
        return false;
    QString pageError;
    bool pageBegun = false;
    const auto writePage = [&] {
        QFile page(htmlPath());
        pageBegun = create(page, pageError);
        if (pageBegun)
            pageError = fill(page, [&](QIODevice* d) {
                const QByteArray header = ResultHtmlHeader(charset);
                return d->write(header) == header.size() && WriteResultBody(d, paneText, charset);
            });
    };
    // The page on a second thread; on this one, after the text file, if no
    // thread can be started.
    std::optional<std::thread> pageThread;
    try {
        // Starting a std::thread throws system_error when no thread can be made; pageThread then
        // stays empty.
        pageThread.emplace(writePage);
    } catch (const std::system_error&) {
    }
    error_ = fill(text, [&](QIODevice* d) { return WriteResultText(d, paneText); });
    // Joined before any result is read, so pageBegun and pageError are settled.
    if (pageThread)
        pageThread->join();
    if (!error_.isEmpty()) {
        if (pageBegun)
            QFile::remove(htmlPath());  // no page without its text file
        return false;
    }
    // The fallback page is written here only once the text file has succeeded.
    if (!pageThread)
        writePage();
    // From here the result is the page's error, the text file having succeeded.
    error_ = pageError;
    return error_.isEmpty();
}

bool ResultExport::create(QFile& file, QString& error)
{
    // Truncate empties an existing file; Unbuffered sends writes past QFile's own buffer.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return true;
    error = QStringLiteral("Cannot create file \"%1\". %2")
                .arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
    return false;
}

QString ResultExport::fill(QFile& file, const std::function<bool(QIODevice*)>& content)
{
    const auto failure = [&file] {
        return QStringLiteral("Cannot write file \"%1\". %2")
            .arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
    };
    if (!content(&file) || !file.flush() || file.error() != QFileDevice::NoError) {
        const QString error = failure();  // closing would clear the reason
        file.close();
        return error;
    }
    file.close();
    // Closing can fail as well, so the error is checked again after it.
    return file.error() == QFileDevice::NoError ? QString() : failure();
}

} // namespace verbolo
