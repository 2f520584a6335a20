/*
 * Runs sibling programs by file name: paths are built from the running executable's folder, and
 * StartProgramBesideMe either hands the path to the test hook or starts it detached. The hook is a
 * process-wide value that SetProgramStartHook replaces. ProgramStartFailure turns a path that
 * could not be started into a message, distinguishing a missing file from one that exists but
 * cannot be run.
 */
#include "common/programlauncher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace verbolo {

namespace {
ProgramStartHook& hook()
{
    // A function-local static, created on first use, holds the single hook shared by every caller.
    static ProgramStartHook h;
    return h;
}
} // namespace

QString ProgramDirectory() { return QCoreApplication::applicationDirPath(); }

QString ProgramFilePath(const QString& name) { return QDir(ProgramDirectory()).filePath(name); }

bool StartDetachedProgram(const QString& path, bool discardOutput)
{
    // An absent or non-executable file is no program: say so without asking
    // the system to run it.
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable())
        return false;
    QProcess process;
    process.setProgram(path);
    // The arguments are explicitly empty, so the program always starts with none.
    process.setArguments({});
    if (discardOutput) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
    // No process id is kept, so nothing can watch or end the program afterwards.
    return process.startDetached();
}

void SetProgramStartHook(ProgramStartHook h) { hook() = std::move(h); }

bool StartProgramBesideMe(const QString& name)
{
    const QString path = ProgramFilePath(name);
    // A hook replaces the start entirely, and its result is returned as is.
    if (hook())
        return hook()(path);
    return StartDetachedProgram(path);
}

QString ProgramStartFailure(const QString& path)
{
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    // Anything that exists but failed the start, such as a directory or a file without execute
    // permission, gets the second wording.
    if (!info.exists())
        return QStringLiteral("Cannot start %1: %2 is missing.").arg(info.fileName(), shown);
    return QStringLiteral("Cannot start %1: %2 is not a program that can be run.").arg(info.fileName(), shown);
}

} // namespace verbolo
