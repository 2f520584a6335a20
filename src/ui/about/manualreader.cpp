/*
 * Decides where the user's guide opens, and opens it there. OpenManual asks DesktopReaderFor which
 * desktop entry handles the file, and DesktopReaderFor puts two questions to xdg-mime through
 * AskXdgMime. ShowsInOwnReader then chooses between the desktop and a read-only QTextBrowser
 * inside the program. Each reader window is a direct child of the parent and is found again by its
 * object name and by the path kept in its "manualPath" property.
 */
#include "ui/about/manualreader.h"

#include "ui/about/helplinks.h"
#include "ui/panes/documentfile.h"
#include "ui/rtf/documentloader.h"
#include "common/appmessages.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>

namespace verbolo {

namespace {

// One question to xdg-mime, the desktop's own tool for file types; its
// answer's first line, empty when there is none.
QString AskXdgMime(const QStringList& args)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return {};
    QProcess query;
    query.setStandardErrorFile(QProcess::nullDevice());
    query.start(xdgMime, args);
    // Each question gets at most five seconds; a tool that hangs is killed and counts as giving no
    // answer.
    if (!query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished(1000);
        return {};
    }
    return QString::fromLocal8Bit(query.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace

QString DesktopReaderFor(const QString& path)
{
    // The type as the desktop sees it, by the same tool that opens the file.
    QString type = AskXdgMime({QStringLiteral("query"), QStringLiteral("filetype"), path});
    // When xdg-mime gives no answer, Qt's own database guesses the type from the file's content.
    if (type.isEmpty())
        type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent).name();
    return AskXdgMime({QStringLiteral("query"), QStringLiteral("default"), type});
}

bool ShowsInOwnReader(const QString& entry)
{
    return entry.isEmpty() || entry == QLatin1String(kOwnDesktopEntry);
}

void OpenManual(QWidget* parent, const QString& path)
{
    // A missing file also goes to the desktop, which reports it in its own way.
    if (!QFileInfo(path).isFile() || !ShowsInOwnReader(DesktopReaderFor(path))) {
        OpenWithDesktop(QUrl::fromLocalFile(path));
        return;
    }
    const QString name = QStringLiteral("ManualReader");
    // A guide already open from this same path is brought to the front rather than opened a second
    // time.
    for (auto* open : parent->findChildren<QTextBrowser*>(name, Qt::FindDirectChildrenOnly)) {
        if (open->property("manualPath").toString() == path) {
            open->show();
            open->raise();
            open->activateWindow();
            return;
        }
    }
    QByteArray bytes;
    QString error;
    if (!ReadDocumentFile(path, &bytes, &error)) {
        ShowError(parent, error);
        return;
    }
    auto* reader = new QTextBrowser(parent);
    reader->setWindowFlag(Qt::Window);
    // Closing the window deletes it, so the search above no longer finds it and the next request
    // builds a new reader.
    reader->setAttribute(Qt::WA_DeleteOnClose);
    reader->setObjectName(name);
    reader->setWindowTitle(QFileInfo(path).fileName());
    ReplaceDocumentContent(reader->document(), bytes);
    reader->setProperty("manualPath", path);
    reader->document()->setUndoRedoEnabled(false);
    reader->setReadOnly(true);
    reader->resize(720, 600);
    reader->show();
}

} // namespace verbolo
