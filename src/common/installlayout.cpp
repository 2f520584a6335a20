/*
 * Builds two-folder search lists, the running program's folder first and then a folder given at
 * build time relative to it, and picks the first that holds a wanted file. The browser module
 * path, the guides' folder and RunsInstalled all go through FolderHolding with the running
 * program's folder. RunsInstalled decides from the guide lookup alone.
 */
#include "common/installlayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef VERBOLO_BIN_TO_MODULE_DIR
// Defaults used when the build does not define these relative paths.
#define VERBOLO_BIN_TO_MODULE_DIR "../lib/verbolo"
#endif
#ifndef VERBOLO_BIN_TO_DATA_DIR
#define VERBOLO_BIN_TO_DATA_DIR "../share/verbolo"
#endif

namespace verbolo {

namespace {

QStringList BesideThenInstalled(const QString& programDir, const char* relative)
{
    const QDir dir(programDir);
    // cleanPath resolves the "..", so a program folder /opt/v/bin with ../lib/verbolo yields
    // /opt/v/lib/verbolo.
    return {QDir::cleanPath(programDir), QDir::cleanPath(dir.filePath(QString::fromUtf8(relative)))};
}

} // namespace

QString BrowserModuleFileName() { return QStringLiteral("libverbolo_webengine.so"); }

QStringList BrowserModuleFolders(const QString& programDir)
{
    return BesideThenInstalled(programDir, VERBOLO_BIN_TO_MODULE_DIR);
}

QStringList GuideFolders(const QString& programDir)
{
    return BesideThenInstalled(programDir, VERBOLO_BIN_TO_DATA_DIR);
}

QString FolderHolding(const QStringList& folders, const QString& fileName)
{
    for (const QString& folder : folders) {
        if (QFileInfo(QDir(folder).filePath(fileName)).isFile())
            return folder;
    }
    return folders.value(0);
}

QString ShippedBrowserModulePath()
{
    const QString folder =
        FolderHolding(BrowserModuleFolders(QCoreApplication::applicationDirPath()), BrowserModuleFileName());
    return QDir(folder).filePath(BrowserModuleFileName());
}

QString GuideDirectory()
{
    // Both guides ship together; the English one stands for the pair.
    return FolderHolding(GuideFolders(QCoreApplication::applicationDirPath()), QStringLiteral("ManualEN.doc"));
}

bool RunsInstalled()
{
    const QString programDir = QDir::cleanPath(QCoreApplication::applicationDirPath());
    // When the guide is in neither folder, FolderHolding falls back to the program's own folder,
    // so this is then false.
    return GuideDirectory() != programDir;
}

} // namespace verbolo
