#include "ui/panes/plaintextwriter.h"

#include "ui/panes/documentfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>

#include <unistd.h>

namespace verbolo {

QString PlainTextOf(const QTextDocument& doc)
{
    static const QString crlf = QStringLiteral("\r\n");
    QString out;
    out.reserve(doc.characterCount() + doc.blockCount());
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block != doc.begin())
            out += crlf;
        QString text = block.text();
        text.replace(QChar(QChar::LineSeparator), crlf);
        text.remove(QChar(QChar::ObjectReplacementCharacter));   // pictures
        out += text;
    }
    return out;
}

QByteArray PlainTextBytes(const QTextDocument& doc)
{
    return PlainTextOf(doc).toUtf8();
}

bool WritePlainTextFile(const QTextDocument& doc, const QString& path, QString* error)
{
    const QByteArray bytes = PlainTextBytes(doc);
    const QFileInfo target(path);
    const bool replacing = target.exists();
    auto fail = [&](QString reason, const QString& advice = QString()) {
        reason = reason.trimmed();
        while (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        if (reason.isEmpty())
            reason = QStringLiteral("Unknown error");
        if (replacing)
            reason += QStringLiteral(". The file on disk was left as it was");
        if (!advice.isEmpty())
            reason += QStringLiteral(". ") + advice;
        if (error)
            *error = FileErrorText(FileAction::Write, path, reason);
        return false;
    };
    // The new text goes to a new file beside the old one, which replaces it
    // only once complete. There is deliberately no fallback to writing into
    // the file itself: when the text does not fit, that destroys the document.
    QSaveFile file(path);
    // Unbuffered, so that a write the disk refuses fails here with the
    // system's reason, and not in a flush inside commit() that loses it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QString reason = file.errorString();
        const QFileInfo folder(target.absolutePath());
        if (replacing && folder.isDir() && euidaccess(QFile::encodeName(folder.absoluteFilePath()).constData(), W_OK) != 0)
            return fail(QStringLiteral("%1: no new file can be made in the folder \"%2\", and a document is only "
                                       "replaced by a complete new copy")
                            .arg(reason.trimmed(), QDir::toNativeSeparators(folder.absoluteFilePath())),
                        QStringLiteral("Save it in another folder"));
        return fail(reason);
    }
    // A write the disk takes only in part says nothing; the next one then
    // fails with the system's reason ("No space left on device").
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    if (written != bytes.size() || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace verbolo
