#pragma once
// What the Options dialog shows, as plain values: the three number boxes hold
// text, since the user may type anything into them. Filling the dialog and
// reading it back go through these two functions, which tests drive without
// a screen.

#include "core/settings.h"

#include <QString>

namespace verbolo {

struct OptionsFormValues {
    bool multiThreading = false;  // CheckBox1
    bool dragAndDrop = false;     // CheckBox2
    bool loadSettings = false;    // CheckBox3
    QString mtQuote;              // Edit1
    QString timeOut;              // Edit2
    bool autoUpdate = false;      // CheckBox4
    bool proxySpecified = false;  // CheckBox5
    QString proxyAddr;            // Edit3
    QString proxyPort;            // Edit4
};

// The form filled from OPTIONS, numbers in decimal.
OptionsFormValues FormValuesOf(const Options& options);

// Stores FORM into OPTIONS in the order the dialog shows it: CheckBox1,
// CheckBox2, CheckBox3, Edit1, Edit2, CheckBox4, CheckBox5, Edit3, Edit4.
// A number box whose text is not a whole number stops there: what was stored
// before it keeps its new value, it and everything after keep their old ones,
// and ERROR holds "'<text>' is not a valid integer value".
bool StoreFormValues(const OptionsFormValues& form, Options& options, QString* error);

// A whole number as the number boxes take it: decimal, or hexadecimal after
// "0x" or "$", with an optional sign and blanks around it.
bool ParseWholeNumber(const QString& text, int* value);

} // namespace verbolo
