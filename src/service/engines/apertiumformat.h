#pragma once
// Apertium's stream format for plain text, done in-process so that a call
// costs no formatter processes: special characters are escaped with a
// backslash, every blank other than one space goes into a superblank
// "[...]", and each paragraph and the whole text end with the sentence end
// ".[]" that the engine needs to flush its last words (and that the
// unformatter removes again).

#include <QByteArray>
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

// The plain text of an Apertium stream: escapes undone, superblanks opened,
// the sentence ends ".[]" removed.
QString UnformatPlainText(const QByteArray& stream);

} // namespace verbolo::service
