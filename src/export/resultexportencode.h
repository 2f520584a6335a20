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
// first Ctrl+Z on. Both walks test four characters at a time in one word
// and copy groups that need nothing but narrowing (ASCII, and in the page
// Latin-1 where the set is iso-8859-1) four bytes at a time.

#include <QString>
#include <QStringView>

class QIODevice;

namespace verbolo {

// Both return false when a write to DEVICE failed.
bool WriteResultText(QIODevice* device, QStringView paneText);
bool WriteResultBody(QIODevice* device, QStringView paneText, const QString& charset);

} // namespace verbolo
