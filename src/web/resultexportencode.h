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
// and Latin-1 in iso-8859-1) are narrowed sixteen at a time. On processors
// with SSSE3 the UTF-8 walk turns groups of eight characters of any length
// into their bytes at once; with AVX-512 it takes sixteen or thirty-two, and
// the page's walk packs the entries of eight characters at once.

#include <QString>
#include <QStringView>

class QIODevice;

namespace verbolo {

// Both return false when a write to DEVICE failed.
bool WriteResultText(QIODevice* device, QStringView paneText);
bool WriteResultBody(QIODevice* device, QStringView paneText, const QString& charset);

// The processor's instructions the walks use, from the plainest; the
// bytes written are the same with each. By default the most the processor
// has; a test sets each in turn (a level the processor lacks is lowered to
// the most it has).
enum class ExportInstructions { Plain, Ssse3, Avx512 };
ExportInstructions BestExportInstructions();
void UseExportInstructions(ExportInstructions level);

} // namespace verbolo
