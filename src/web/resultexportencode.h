#pragma once
// The two walks over the pane text that give the bytes of the result files,
// each in one pass straight into a reused buffer that goes to the device in
// large writes.
//
// "Result.txt": UTF-8, each line feed as CR LF, a half of a surrogate pair
// that stands alone as U+FFFD. "Result.htm"'s body: the characters in the
// page's character set from that set's table (resultexporttable), "&", "<"
// and ">" as named references, each line feed as "<br>" and CR LF, a
// character the set lacks as a numeric reference, and nothing from the
// first Ctrl+Z on. Groups of characters the set writes as they are (ASCII,
// and Latin-1 in iso-8859-1) are narrowed sixteen at a time; on processors
// with SSSE3 the UTF-8 walk also turns groups of eight characters of any
// length into their bytes at once.

#include <QString>
#include <QStringView>

class QIODevice;

namespace verbolo {

// Both return false when a write to DEVICE failed.
bool WriteResultText(QIODevice* device, QStringView paneText);
bool WriteResultBody(QIODevice* device, QStringView paneText, const QString& charset);

} // namespace verbolo
