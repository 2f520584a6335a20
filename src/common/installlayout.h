#pragma once
// Where a program finds what ships with it. In the build tree everything sits
// side by side in build/bin; installed, the programs are in bin/, the web
// browser module in lib/verbolo/ and the user's guides in share/verbolo/,
// all under one prefix. Each lookup tries the folder of the running program
// first and then the installed folder relative to it, so that a build tree
// and an installed copy both find their own files, never each other's.
//
// The installed folders are given relative to the programs' folder at build
// time (VERBOLO_BIN_TO_MODULE_DIR, VERBOLO_BIN_TO_DATA_DIR), so that the
// whole tree can be installed under any prefix.

#include <QString>
#include <QStringList>

namespace verbolo {

// The file name of the web browser module.
QString BrowserModuleFileName();

// The folders, in the order tried, where the browser module or the guides
// of the program in PROGRAMDIR may be.
QStringList BrowserModuleFolders(const QString& programDir);
QStringList GuideFolders(const QString& programDir);

// The first of FOLDERS that holds a file FILENAME; the first folder when
// none does (so that a missing file is reported where it belongs).
QString FolderHolding(const QStringList& folders, const QString& fileName);

// The browser module and the guides' folder for the running program.
QString ShippedBrowserModulePath();
QString GuideDirectory();

// True when the running program is an installed copy: its guides are not
// beside it but in the installed data folder.
bool RunsInstalled();

} // namespace verbolo
