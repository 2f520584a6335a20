#pragma once
// A private X server for the benchmarks that measure windows: Xvfb picks a
// free display itself (-displayfd) and writes its number, which comes back
// as ":N". Header only; the benchmarks include it by its path.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace verbolo::bench {

// Starts XVFB and sets DISPLAY to its display; false when it did not start.
inline bool StartPrivateXvfb(QProcess& xvfb, QString* display)
{
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                        QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!xvfb.waitForStarted(10000))
        return false;
    QByteArray out;
    while (!out.contains('\n') && xvfb.waitForReadyRead(20000))
        out += xvfb.readAllStandardOutput();
    bool ok = false;
    const int n = out.trimmed().toInt(&ok);
    if (!ok)
        return false;
    *display = QStringLiteral(":%1").arg(n);
    return true;
}

} // namespace verbolo::bench
