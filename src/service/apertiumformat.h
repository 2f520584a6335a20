#pragma once
// Apertium's stream format for plain text, done in-process so that a call
// costs no formatter processes: special characters are escaped with a
// backslash, every blank other than one space goes into a superblank
// "[...]", and each paragraph and the whole text end with the sentence end
// ".[]" that the engine needs to flush its last words (and that the
// unformatter removes again).

#include <QByteArray>
#include <QString>

namespace verbolo::service {

// TEXT in Apertium's stream format, UTF-8. NUL characters are dropped: the
// chains use NUL as the end of a text.
QByteArray FormatPlainText(const QString& text);

// The plain text of an Apertium stream: escapes undone, superblanks opened,
// the sentence ends ".[]" removed.
QString UnformatPlainText(const QByteArray& stream);

} // namespace verbolo::service
