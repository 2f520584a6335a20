/*
 * Three helpers with no shared state: one walks the accessibility tree breadth-first for a named
 * object, one writes a French-to-English settings file with numbered text services, and one runs
 * an outside program with input and waits for it.
 */
#include "desktopprobe.h"

#include <QAccessible>
#include <QFile>
#include <QList>
#include <QProcess>

namespace verbolo::test {

QString AccessibleName(QObject* root, const QString& name)
{
    // A null interface for the root or a child is skipped, and the first match in breadth order
    // wins.
    QList<QAccessibleInterface*> todo{QAccessible::queryAccessibleInterface(root)};
    while (!todo.isEmpty()) {
        QAccessibleInterface* i = todo.takeFirst();
        if (!i)
            continue;
        if (i->object() && i->object()->objectName() == name)
            return i->text(QAccessible::Name);
        for (int c = 0; c < i->childCount(); ++c)
            todo << i->child(c);
    }
    return QStringLiteral("<no %1 in the tree>").arg(name);
}

bool WriteWindowSettings(const QString& path, const QStringList& serviceUrls, const QString& extra)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QString ini = QStringLiteral("[Settings]\nSrcLang=French\nDstLang=English\n[Options]\nTimeOut=5000\n") + extra +
                  QStringLiteral("[Services]\n");
    for (int i = 0; i < serviceUrls.size(); ++i)
        ini += QStringLiteral("TextService%1=%2\n").arg(i + 1).arg(serviceUrls[i]);
    // Fails on a zero-byte write or a failed flush.
    return f.write(ini.toUtf8()) > 0 && f.flush();
}

bool RunTool(const QString& program, const QStringList& args, const QByteArray& input)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return false;
    p.write(input);
    p.closeWriteChannel();
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

} // namespace verbolo::test
