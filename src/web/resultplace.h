#pragma once
// Where "Result.txt" and "Result.htm" live. Verbolo writes them there and
// Runeview reads them from there, both through ResultDirectory(), so the two
// programs always agree.
//
// The rule: beside the program when it runs from its build folder and that
// folder can be written; otherwise (an installed copy, whose folder belongs
// to the system, or a read-only build) in the user's data folder,
// $XDG_DATA_HOME/verbolo, or ~/.local/share/verbolo when XDG_DATA_HOME is
// unset, empty or not an absolute path. An installed copy never writes into
// its program folder, not even when run by root.

#include <QString>

namespace verbolo {

struct ResultPlace {
    QString programDir;        // the running program's folder
    bool installed = false;    // the program runs from an installed layout
    bool programDirWritable = false;
    QString xdgDataHome;       // $XDG_DATA_HOME as set (may be empty)
    QString home;              // the user's home folder
};

// The folder for the result files under PLACE. Pure: looks at nothing else.
QString ResultDirectoryFor(const ResultPlace& place);

// The folder for the running program, from its layout and the environment.
// When that is the user's data folder it is created if missing.
QString ResultDirectory();

} // namespace verbolo
