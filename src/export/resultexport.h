#pragma once
// The result export behind the Viewer command: from the target pane's plain
// text and the target language to the bytes of "Result.txt" and
// "Result.htm", and the writing of both files beside the program.
//
// "Result.txt" is the pane's text as Save writes it: UTF-8, paragraphs
// separated by CR LF. "Result.htm" is one header line naming the target's
// character set, then the same text with "&", "<" and ">" written as
// character references, each line break as "<br>" and CR LF, so that the
// viewer shows the paragraphs apart, and cut at the first Ctrl+Z (code 26).
// The body is converted to the character set that the header names, so that
// the viewer decodes exactly the translation; a character that set lacks,
// or whose bytes the viewer would read back as another character, is written
// as a numeric character reference ("&#12354;"), so nothing is lost.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>

class QFile;
class QIODevice;

namespace verbolo {

// The character set name that labels the result of a translation into
// TARGETCODE: "EUC-JP", "EUC-KR", "iso-8859-5", "gb2312", "iso-8859-1" for
// the Latin languages, empty for anything else.
QString TargetCharsetFor(const QString& targetCode);

// The bytes of "Result.txt" for the pane text PANETEXT (paragraphs separated
// by '\n', as QTextEdit::toPlainText gives them).
QByteArray ResultTextBytes(QStringView paneText);

// The header line of "Result.htm", CR LF included.
QByteArray ResultHtmlHeader(const QString& charset);

// The body of "Result.htm" (no header) in CHARSET; an empty CHARSET, or one
// this system cannot convert to, gives UTF-8.
QByteArray ResultHtmlBody(QStringView paneText, const QString& charset);

// Header and body together: the whole of "Result.htm".
QByteArray ResultHtmlBytes(QStringView paneText, const QString& charset);

// Writes "Result.txt" and "Result.htm" into a directory, the page on a
// thread of its own while the text file is written, so that the two take
// about the time of the longer one.
class ResultExport {
public:
    static QString textFileName() { return QStringLiteral("Result.txt"); }
    static QString htmlFileName() { return QStringLiteral("Result.htm"); }

    explicit ResultExport(QString directory);

    QString textPath() const;
    QString htmlPath() const;

    // Writes both files and returns false when one of them cannot be
    // created or written; error() then names the first of them in order
    // ("Result.txt" before "Result.htm") and the reason. The page is begun
    // only once "Result.txt" is created, and removed when "Result.txt"
    // cannot be written in full; a partly written "Result.htm" may remain
    // when the page alone failed. No thread outlives the call.
    bool write(QStringView paneText, const QString& charset);
    QString error() const { return error_; }

private:
    // FILE opened empty for writing; false, with ERROR naming it and the
    // reason, when it cannot be.
    static bool create(QFile& file, QString& error);
    // FILE filled by CONTENT and closed: an empty string, or what failed.
    static QString fill(QFile& file, const std::function<bool(QIODevice*)>& content);

    QString directory_;
    QString error_;
};

} // namespace verbolo
