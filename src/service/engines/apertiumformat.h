#pragma once
// Apertium's stream format for plain text, done in-process so that a call
// costs no formatter processes: special characters are escaped with a
// backslash, every blank other than one space goes into a superblank
// "[...]", and each paragraph and the whole text end with the sentence end
// ".[]" that the engine needs to flush its last words (and that the
// unformatter removes again).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace verbolo::service {

// TEXT in Apertium's stream format, UTF-8. NUL characters are dropped: the
// chains use NUL as the end of a text.
QByteArray FormatPlainText(const QString& text);

// TEXT cut into pieces of at most MAXLENGTH characters that translate on
// their own: each cut follows a run of blanks, preferably one with a line
// break, else one after the end of a sentence, else any; a piece without
// any blank is cut where it must. The pieces joined give TEXT again.
QStringList SplitIntoPieces(const QString& text, qsizetype maxLength);

// An Apertium stream (as the HTML formatter writes it) cut into pieces of
// about PIECEBYTES that translate on their own. A cut follows a sentence end
// ".[]" and the superblank after it; where none comes for a long stretch,
// the cut follows a superblank and a sentence end ".[]" is put before it
// (the reformatter removes it again). Escapes and superblanks are never cut.
QList<QByteArray> SplitStreamIntoPieces(const QByteArray& stream, qsizetype pieceBytes);

// The plain text of an Apertium stream: escapes undone, superblanks opened,
// the sentence ends ".[]" removed.
QString UnformatPlainText(const QByteArray& stream);

} // namespace verbolo::service
