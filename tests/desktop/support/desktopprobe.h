#pragma once
// What the desktop tests read back and run on the way: the name that the
// accessibility tree gives a control, as a screen reader hears it, and a
// helper program (xclip, xdotool, ...) run to its end with some input, and
// the settings file of a window that translates through given services.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

namespace verbolo::test {

// The name the accessibility tree gives the control NAME inside ROOT, or
// "<no NAME in the tree>".
QString AccessibleName(QObject* root, const QString& name);

// Writes Verbolo's settings file PATH for a French to English window whose
// three text services are SERVICEURLS, with EXTRA (whole sections) added
// before the services; false when it cannot be written.
bool WriteWindowSettings(const QString& path, const QStringList& serviceUrls, const QString& extra = QString());

// Runs PROGRAM with ARGS, writes INPUT to it and waits for its end; false
// when it does not start, does not end within 10 s or fails.
bool RunTool(const QString& program, const QStringList& args, const QByteArray& input = QByteArray());

} // namespace verbolo::test
