/*
 * Picks the folder for the result files. ResultDirectory gathers the program's folder, whether it
 * runs installed, whether that folder can be written, XDG_DATA_HOME and the home folder.
 * ResultDirectoryFor alone decides from these.
 */
#include "web/resultplace.h"

#include "common/installlayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace verbolo {

QString ResultDirectoryFor(const ResultPlace& place)
{
    if (!place.installed && place.programDirWritable)
        return place.programDir;
    // A relative XDG_DATA_HOME is invalid and ignored.
    const QString dataHome = QDir::isAbsolutePath(place.xdgDataHome)
                                 ? place.xdgDataHome
                                 : QDir(place.home).filePath(QStringLiteral(".local/share"));
    // With xdgDataHome "data" (relative) and home "/home/u", this gives
    // "/home/u/.local/share/verbolo".
    return QDir::cleanPath(QDir(dataHome).filePath(QStringLiteral("verbolo")));
}

QString ResultDirectory()
{
    ResultPlace place;
    place.programDir = QCoreApplication::applicationDirPath();
    place.installed = RunsInstalled();
    place.programDirWritable = QFileInfo(place.programDir).isWritable();
    place.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    place.home = QDir::homePath();
    const QString dir = ResultDirectoryFor(place);
    // The program's own folder is used as it is. Only the data folder is made, with any missing
    // parents.
    if (dir != place.programDir)
        QDir().mkpath(dir);
    return dir;
}

} // namespace verbolo
