// The panes' plain classes: the plain-text writer, default extension, file
// errors, search and replace, and the character attributes of a selection.
#include "ui/panes/documentfile.h"
#include "ui/panes/panedialogs.h"
#include "ui/panes/plaintextwriter.h"
#include "ui/panes/textattributes.h"
#include "ui/panes/textsearch.h"

#include <QDir>
#include <QFileDialog>
#include <QListView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace verbolo;

namespace {

// How a save is kept from completing.
enum class Obstacle { FolderRefusesNewFiles, DiskFull };

} // namespace
// Registers Obstacle as a metatype so it can serve as a QTest data column. The macro has to stand
// at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Obstacle)
namespace {

// A folder the test may fill to the brim: a small file system of its own
// when the test may mount one, otherwise a limit on the size of files this
// process writes. Undone when it goes.
class SmallDisk {
public:
    // As root it mounts a 256k tmpfs on the folder, so a larger write fails for lack of space.
    // Otherwise it lowers this process's soft file-size limit to 200000 bytes and ignores SIGXFSZ,
    // so a larger write fails with an error. reason_ holds the words the save error is expected to
    // carry.
    explicit SmallDisk(const QString& folder) : folder_(folder)
    {
        QDir().mkpath(folder);
        if (geteuid() == 0
            && mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=256k") == 0) {
            mounted_ = true;
            reason_ = QStringLiteral("No space left on device");
            return;
        }
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit small = old_;
        small.rlim_cur = 200000;
        setrlimit(RLIMIT_FSIZE, &small);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        reason_ = QStringLiteral("File too large");
    }
    // Undoes whichever setup the constructor made: it unmounts the tmpfs, or it restores the old
    // limit and the previous signal handler.
    ~SmallDisk()
    {
        if (mounted_) {
            umount(QFile::encodeName(folder_).constData());
        } else {
            setrlimit(RLIMIT_FSIZE, &old_);
            std::signal(SIGXFSZ, oldHandler_);
        }
    }
    // The system's words for the failure this disk causes.
    QString reason() const { return reason_; }

private:
    QString folder_;
    bool mounted_ = false;
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
    QString reason_;
};

// Runs CALL as a user who may write FILE but not make new files in its
// folder: as root through another effective user, since root may write any
// folder; otherwise with the folder made read-only.
bool asUserWithoutFolderRights(const QString& file, const std::function<bool()>& call)
{
    const QString folder = QFileInfo(file).absolutePath();
    const QByteArray f = QFile::encodeName(file), d = QFile::encodeName(folder);
    if (geteuid() == 0) {
        const uid_t nobody = 65534;
        // The folders on the way are root's, open to others for reading.
        const QByteArray above = QFile::encodeName(QFileInfo(folder).absolutePath());
        // The file is given to the user named nobody so that user may write it. Mode 0755 on the
        // folder and its parent lets that user reach the file but not add entries. Any failure
        // returns false, so the caller's QVERIFY catches a setup that did not take.
        if (chown(f.constData(), nobody, nobody) != 0 || chmod(d.constData(), 0755) != 0
            || chmod(above.constData(), 0755) != 0)
            return false;
        // seteuid changes only the effective user, which keeps the way back to root open. Failing
        // to return is fatal, because the rest of the run would be left without root's rights.
        if (seteuid(nobody) != 0)
            return false;
        const bool result = call();
        if (seteuid(0) != 0)
            qFatal("could not return to the root user");
        return result;
    }
    // Without root, a read-only folder (0555) refuses new entries while the existing file stays
    // writable. The folder is set back to 0755 afterwards so the temporary directory can be
    // removed.
    chmod(d.constData(), 0555);
    const bool result = call();
    chmod(d.constData(), 0755);
    return result;
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    // An unreadable file yields a marker text, which then shows in a failed comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

} // namespace

// Each slot builds its own documents and temporary folders and shares nothing with the others.
class TestPaneLogic : public QObject {
    Q_OBJECT
private slots:
    void plainTextUsesCrLf();
    void writesAndReplacesFilesSafely();
    void largeFileReadsInPieces();
    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();
    void dialogFiltersIgnoreCase_data();
    void dialogFiltersIgnoreCase();
    void openDialogListsFilesOfEitherCase();
    void defaultExtension_data();
    void defaultExtension();
    void findsForwardCaseSensitive_data();
    void findsForwardCaseSensitive();
    void replacesFirstAndAll();
    void selectionAttributesTakeUniformStylesOnly();
};

void TestPaneLogic::plainTextUsesCrLf()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText("first");
    c.insertBlock();
    c.insertText(QString("second") + QChar(QChar::LineSeparator) + QString::fromUtf8("line é"));
    c.insertBlock();
    // Paragraph breaks and line separators both become CRLF, and the trailing empty paragraph
    // gives a final CRLF. The bytes are UTF-8, so é is C3 A9. An empty document gives no bytes at
    // all.
    QCOMPARE(PlainTextOf(doc), QString::fromUtf8("first\r\nsecond\r\nline é\r\n"));
    QCOMPARE(PlainTextBytes(doc), QByteArray("first\r\nsecond\r\nline \xC3\xA9\r\n"));
    QTextDocument empty;
    QCOMPARE(PlainTextBytes(empty), QByteArray());
}

void TestPaneLogic::writesAndReplacesFilesSafely()
{
    QTemporaryDir dir;
    QTextDocument doc;
    doc.setPlainText("a\nb");
    // The ".rtf" name does not change the output: the file still gets plain text with CRLF.
    const QString path = dir.filePath("out.rtf");
    QString error;
    QVERIFY(WritePlainTextFile(doc, path, &error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("a\r\nb"));

    // When a folder on the path is missing, the error names both the path and the system's reason.
    const QString missing = dir.filePath("no/such/folder/x.txt");
    QVERIFY(!WritePlainTextFile(doc, missing, &error));
    QVERIFY2(error.contains(missing) && error.contains("No such file or directory"), qPrintable(error));

    QByteArray bytes;
    QVERIFY(!ReadDocumentFile(dir.filePath("absent.txt"), &bytes, &error));
    QVERIFY2(error.startsWith("Cannot open \"" + dir.filePath("absent.txt") + "\" for reading."), qPrintable(error));
    // Reading a folder's path fails, and the error names that path.
    QVERIFY(!ReadDocumentFile(dir.path(), &bytes, &error));
    QVERIFY2(error.contains(dir.path()), qPrintable(error));
}

// A large file comes in whole, read in pieces with a call between them (the
// window lets events through there); a small one in one read.
void TestPaneLogic::largeFileReadsInPieces()
{
    QTemporaryDir dir;
    QByteArray content;
    // The content is built to just over 9 MiB, so it is read in pieces with the callback run three
    // times between them. The 3-byte file below is read without any call.
    for (int i = 0; content.size() < 9 * 1024 * 1024 + 7; ++i)
        content += QByteArray::number(i) + ' ';
    const QString path = dir.filePath("large.txt");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
    f.close();
    int calls = 0;
    QByteArray bytes;
    QString error;
    QVERIFY(ReadDocumentFile(path, &bytes, &error, [&calls] { ++calls; }));
    QVERIFY(bytes == content);
    QCOMPARE(calls, 3);
    calls = 0;
    const QString small = dir.filePath("small.txt");
    QFile g(small);
    QVERIFY(g.open(QIODevice::WriteOnly) && g.write("abc") == 3);
    g.close();
    QVERIFY(ReadDocumentFile(small, &bytes, &error, [&calls] { ++calls; }));
    QCOMPARE(bytes, QByteArray("abc"));
    QCOMPARE(calls, 0);
}

// Saving a long translation over a document, where the save cannot be
// completed, fails with the system's reason and leaves the document whole.
void TestPaneLogic::failedSaveKeepsTheOldFile_data()
{
    QTest::addColumn<Obstacle>("obstacle");
    QTest::newRow("folder refuses new files") << Obstacle::FolderRefusesNewFiles;
    QTest::newRow("disk full") << Obstacle::DiskFull;
}

void TestPaneLogic::failedSaveKeepsTheOldFile()
{
    QFETCH(Obstacle, obstacle);
    QTemporaryDir dir;
    const QString folder = dir.filePath("docs");
    QVERIFY(QDir().mkpath(folder));
    // disk is declared after dir, so it is destroyed first. The mount is removed, or the limit
    // restored, before the temporary folder is deleted.
    std::unique_ptr<SmallDisk> disk;
    if (obstacle == Obstacle::DiskFull)
        disk = std::make_unique<SmallDisk>(folder);
    const QString path = folder + "/Doc.txt";
    QByteArray old;
    // The old document of about 104000 bytes is written after the obstacle is set up, so it fits
    // under both the 200000-byte limit and the 256k tmpfs. The 1000000-character new text fits
    // under neither.
    for (int i = 0; old.size() < 104000; ++i)
        old += "Line " + QByteArray::number(i) + " of the document the user keeps.\r\n";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(old), old.size());
    }
    QTextDocument doc;
    doc.setPlainText(QString(1000000, QLatin1Char('n')));

    QString error;
    bool written = true;
    if (obstacle == Obstacle::FolderRefusesNewFiles)
        QVERIFY(asUserWithoutFolderRights(path, [&] {
            written = WritePlainTextFile(doc, path, &error);
            return true;
        }));
    else
        written = WritePlainTextFile(doc, path, &error);

    QVERIFY(!written);
    QVERIFY2(error.startsWith("Cannot write \"" + path + "\"."), qPrintable(error));
    const QString reason = obstacle == Obstacle::DiskFull ? disk->reason() : QStringLiteral("Permission denied");
    QVERIFY2(error.contains(reason), qPrintable(error));
    // The error must carry the system's own words, not a generic unknown error.
    QVERIFY2(!error.contains("Unknown error"), qPrintable(error));
    if (obstacle == Obstacle::FolderRefusesNewFiles)
        QVERIFY2(error.contains("no new file can be made in the folder"), qPrintable(error));
    QVERIFY2(error.contains("left as it was"), qPrintable(error));
    QCOMPARE(contentOf(path), old);
    // Only Doc.txt is left in the folder, hidden files included, so the failed save leaves no
    // other file behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Doc.txt"});
}

// Under each filter of the open and save dialogs a file is listed whatever
// the letter case of its name, even by a dialog that matches patterns
// case-sensitively.
void TestPaneLogic::dialogFiltersIgnoreCase_data()
{
    QTest::addColumn<QString>("filter");     // the entry's description
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("listed");
    QTest::newRow("notes.txt") << "Plain Text files" << "notes.txt" << true;
    QTest::newRow("NOTES.TXT") << "Plain Text files" << "NOTES.TXT" << true;
    QTest::newRow("article.rtf") << "Rich Text files" << "article.rtf" << true;
    QTest::newRow("ARTICLE.RTF") << "Rich Text files" << "ARTICLE.RTF" << true;
    QTest::newRow("rtf under text") << "Plain Text files" << "article.rtf" << false;
    QTest::newRow("TXT under rich") << "Rich Text files" << "NOTES.TXT" << false;
    QTest::newRow("anything under all") << "All files" << "Photo.PNG" << true;
}

void TestPaneLogic::dialogFiltersIgnoreCase()
{
    QFETCH(QString, filter);
    QFETCH(QString, file);
    QFETCH(bool, listed);
    // The rewritten filter is matched below with case-sensitive wildcards, as a dialog might match
    // it. A name of either case can therefore be listed only through the patterns the rewrite
    // produced.
    const QString qtFilter = CaseInsensitiveFilter(
        QStringLiteral("Plain Text files (*.txt);;Rich Text files (*.rtf);;All files (*)"));
    const QStringList entries = qtFilter.split(";;");
    QCOMPARE(entries.size(), 3);
    QString entry;
    for (const QString& e : entries)
        if (e.startsWith(filter + " ("))
            entry = e;
    QVERIFY2(!entry.isEmpty(), qPrintable(qtFilter));
    // The patterns are the text between the entry's parentheses, split at spaces. For example, "A
    // (*.a *.b)" gives "*.a" and "*.b".
    const QStringList patterns = entry.section('(', 1).chopped(1).split(' ', Qt::SkipEmptyParts);
    bool matched = false;
    for (const QString& p : patterns)
        matched = matched || QRegularExpression::fromWildcard(p, Qt::CaseSensitive).match(file).hasMatch();
    QCOMPARE(matched, listed);
}

// The same, in Qt's own open dialog as the program shows it.
void TestPaneLogic::openDialogListsFilesOfEitherCase()
{
    QTemporaryDir dir;
    for (const char* name : {"notes.txt", "NOTES.TXT", "article.rtf", "photo.png"}) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QFileDialog dialog(nullptr, "Open", dir.path(),
                       CaseInsensitiveFilter("Plain Text files (*.txt);;Rich Text files (*.rtf);;All files (*)"));
    // The non-native dialog is used so that its list view, named "listView", can be found and
    // read.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* list = dialog.findChild<QListView*>("listView");
    QVERIFY(list);
    auto listed = [&] {
        QStringList names;
        const QModelIndex root = list->rootIndex();
        for (int row = 0; row < list->model()->rowCount(root); ++row) {
            const QModelIndex index = list->model()->index(row, 0, root);
            // Rows hidden by the current filter are skipped, and the names are sorted so the
            // comparison does not depend on row order.
            if (!list->isRowHidden(row))
                names << index.data().toString();
        }
        names.sort();
        return names;
    };
    dialog.show();
    QTRY_COMPARE(listed(), (QStringList{"NOTES.TXT", "notes.txt"}));
    // Switching to the second entry, the rich text filter, shows only the .rtf file.
    dialog.selectNameFilter(dialog.nameFilters().at(1));
    QTRY_COMPARE(listed(), QStringList{"article.rtf"});
}

void TestPaneLogic::defaultExtension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("result");
    // "TXT" is added only when the file name itself has no extension. A dot in a folder name does
    // not count, and an existing .rtf or .txt is kept.
    QTest::newRow("bare name") << "/tmp/x/result" << "/tmp/x/result.TXT";
    QTest::newRow("rtf kept") << "/tmp/x/result.rtf" << "/tmp/x/result.rtf";
    QTest::newRow("dot in folder only") << "/tmp/x.d/result" << "/tmp/x.d/result.TXT";
    QTest::newRow("txt kept") << "r.txt" << "r.txt";
}

void TestPaneLogic::defaultExtension()
{
    QFETCH(QString, path);
    QFETCH(QString, result);
    QCOMPARE(WithDefaultExtension(path, "TXT"), result);
}

void TestPaneLogic::findsForwardCaseSensitive_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("at");
    // text: "abc Abc abc"
    QTest::newRow("from start") << "abc" << 0 << 0;
    // From position 1 the match at 0 is passed. "Abc" at 4 differs in case, so the next match is
    // at 8.
    QTest::newRow("after first") << "abc" << 1 << 8;
    QTest::newRow("case matters") << "Abc" << 0 << 4;
    QTest::newRow("other case absent") << "ABC" << 0 << -1;
    // From 9 only "bc" remains, so there is no whole match.
    QTest::newRow("past the last") << "abc" << 9 << -1;
    QTest::newRow("empty never found") << "" << 0 << -1;
}

void TestPaneLogic::findsForwardCaseSensitive()
{
    QFETCH(QString, what);
    QFETCH(int, from);
    QFETCH(int, at);
    QTextDocument doc;
    doc.setPlainText("abc Abc abc");
    QCOMPARE(FindForward(&doc, what, from), at);
}

void TestPaneLogic::replacesFirstAndAll()
{
    QTextDocument doc;
    doc.setPlainText("cat cat\ncat");
    // The returned cursor stands after the replacement: "dog" ends at 3. When nothing matches, the
    // cursor is null.
    QTextCursor after = ReplaceFirst(&doc, "cat", "dog");
    QCOMPARE(doc.toPlainText(), QString("dog cat\ncat"));
    QCOMPARE(after.position(), 3);
    QVERIFY(ReplaceFirst(&doc, "cow", "x").isNull());

    // Every occurrence in one step; a replacement holding the find text is
    // not searched again.
    QCOMPARE(ReplaceAll(&doc, "cat", "catcat", &after), 2);
    QCOMPARE(doc.toPlainText(), QString("dog catcat\ncatcat"));
    // The cursor ends after the last replacement, which here is the document's end. A single undo
    // then reverts every replacement made in that step.
    QCOMPARE(after.position(), doc.toPlainText().size());
    doc.undo();
    QCOMPARE(doc.toPlainText(), QString("dog cat\ncat"));
    // An empty find text and a text of another case both replace nothing and return 0.
    QCOMPARE(ReplaceAll(&doc, "", "x"), 0);
    QCOMPARE(ReplaceAll(&doc, "CAT", "x"), 0);
}

void TestPaneLogic::selectionAttributesTakeUniformStylesOnly()
{
    QTextEdit edit;
    QFont f("Arial");
    f.setPointSize(10);
    edit.setFont(f);
    QTextCursor c = edit.textCursor();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontFamilies(QStringList{"Courier"});
    c.insertText("bold", bold);
    c.insertText(" plain", QTextCharFormat());

    c.setPosition(0);
    c.setPosition(4, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
    // With only "bold" selected, bold and Courier come through.
    QTextCharFormat a = SelectionAttributes(&edit);
    QVERIFY(HasStyle(a, TextStyle::Bold));
    QCOMPARE(a.fontFamilies().toStringList(), QStringList{"Courier"});

    c.setPosition(2);
    c.setPosition(8, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
    a = SelectionAttributes(&edit);
    QVERIFY(!HasStyle(a, TextStyle::Bold));   // mixed: the style counts as absent
    QCOMPARE(a.fontFamilies().toStringList(), QStringList{"Courier"});   // the first character's

    // Writing to a selection formats the selection; without one, the typing format.
    SetStyle(a, TextStyle::Italic, true);
    // With characters 2 to 8 selected, Assign italicizes just that range. The character before
    // position 7 lies inside it, and the one before position 1 lies outside.
    TextAttributes(&edit).Assign(a);
    c.setPosition(7);
    QVERIFY(c.charFormat().fontItalic());
    c.setPosition(1);
    QVERIFY(!c.charFormat().fontItalic());
    c.setPosition(10);
    edit.setTextCursor(c);
    // With the cursor at 10 and nothing selected, Read gives the typing format with the edit's
    // 10-point size. Assign changes only the current character format, not any text.
    TextAttributes typing(&edit);
    QVERIFY(!typing.isSelection());
    QTextCharFormat u = typing.Read();
    QCOMPARE(u.fontPointSize(), 10.0);
    SetStyle(u, TextStyle::Underline, true);
    typing.Assign(u);
    QVERIFY(edit.currentCharFormat().fontUnderline());
    QVERIFY(!edit.toHtml().contains("underline"));   // no text changed
}

// QTEST_MAIN creates the application that the dialog and text edit tests need and runs each
// private slot.
QTEST_MAIN(TestPaneLogic)
#include "tst_panelogic.moc"
