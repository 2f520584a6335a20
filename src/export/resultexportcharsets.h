#pragma once
// Where the viewer and this system disagree about a result character set.
//
// The viewer's browser engine has decoders of its own, and for some
// characters they read the bytes that this system's encoder writes as
// another character (a gb2312 label is read as GBK, for one, where a few
// hundred of the encoder's byte pairs stand for private-use characters).
// The export writes such characters as numeric character references. The
// table is checked against the viewer's engine by a test that renders every
// character of the Basic Multilingual Plane in each result character set.

#include <QString>

namespace verbolo {

// True when the viewer reads the bytes that this system's encoder writes for
// C in CHARSET (a result character set name, in any letter case) as
// something other than C.
bool ViewerMisreads(const QString& charset, char16_t c);

// True for the control characters whose numeric character reference HTML
// reads as another character: "&#128;" shows the euro sign, as byte 0x80 of
// windows-1252 does. No page can show such a character but through its byte
// in a set that holds it.
bool ReferenceMisread(char32_t c);

} // namespace verbolo
