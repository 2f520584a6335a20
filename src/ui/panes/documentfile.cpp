/*
 * Reads a document file whole, or in fixed pieces with a callback after each when the file is
 * large, words read and write errors with the native path and a reason, and appends a default
 * extension to bare file names.
 */
#include "ui/panes/documentfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace verbolo {

QString FileErrorText(FileAction action, const QString& path, const QString& reason)
{
    // Example: an empty reason becomes "Unknown error.", and "Disk full" becomes "Disk full.", so
    // every message ends its reason with one period.
    QString why = reason.trimmed();
    if (why.isEmpty())
        why = QStringLiteral("Unknown error");
    if (!why.endsWith(QLatin1Char('.')))
        why += QLatin1Char('.');
    const QString shown = QDir::toNativeSeparators(path);
    const QString what = action == FileAction::Read
        ? QStringLiteral("Cannot open \"%1\" for reading.").arg(shown)
        : QStringLiteral("Cannot write \"%1\".").arg(shown);
    return what + QLatin1Char('\n') + why;
}

bool ReadDocumentFile(const QString& path, QByteArray* bytes, QString* error,
                      const std::function<void()>& betweenPieces)
{
    // 4 MiB: files up to this size are read in one call even when a callback is given.
    constexpr qint64 kPiece = 4 * 1024 * 1024;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = FileErrorText(FileAction::Read, path, file.errorString());
        return false;
    }
    QByteArray data;
    const qint64 size = file.size();
    // Sequential devices report no usable size, so they, small files and calls without a callback
    // are read in one readAll.
    if (!betweenPieces || file.isSequential() || size <= kPiece) {
        data = file.readAll();
    } else {
        // Into a buffer of the file's size; a file that changes meanwhile
        // gives what could be read.
        data.resize(size);
        qint64 got = 0;
        // n starts at 1 only so the loop body runs; a read giving 0 or less ends it, as does
        // filling the buffer.
        for (qint64 n = 1; got < size && n > 0; got += n) {
            n = file.read(data.data() + got, std::min(kPiece, size - got));
            betweenPieces();
        }
        // Drops the tail of the buffer when the file gave fewer bytes than its size at open.
        data.truncate(got);
        // A file that grew since its size was taken has the rest appended.
        if (file.error() == QFileDevice::NoError && !file.atEnd())
            data += file.readAll();
    }
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = FileErrorText(FileAction::Read, path, file.errorString());
        return false;
    }
    *bytes = std::move(data);
    return true;
}

// Example: "docs/notes" with "txt" gives "docs/notes.txt"; "notes.rtf", ".profile" and a path
// ending in a separator, whose file name is empty, come back unchanged.
QString WithDefaultExtension(const QString& path, const QString& extension)
{
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty() || name.contains(QLatin1Char('.')))
        return path;
    return path + QLatin1Char('.') + extension;
}

} // namespace verbolo
