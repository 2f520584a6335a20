#include "ui/panes/plaintextwriter.h"

#include "ui/panes/documentfile.h"

#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>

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
    QSaveFile file(path);
    // A folder that lets us write the file but not create a new one beside it.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = FileErrorText(FileAction::Write, path, file.errorString());
        return false;
    }
    const QByteArray bytes = PlainTextBytes(doc);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = FileErrorText(FileAction::Write, path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace verbolo
