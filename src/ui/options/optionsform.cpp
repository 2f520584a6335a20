/*
 * Converts between stored Options and the dialog's form values: numbers become decimal text one
 * way and are parsed back the other, with storing stopping at the first number box that fails to
 * parse.
 */
#include "ui/options/optionsform.h"

#include "core/inifile.h"

namespace verbolo {

OptionsFormValues FormValuesOf(const Options& options)
{
    OptionsFormValues f;
    f.multiThreading = options.multiThreading;
    f.dragAndDrop = options.dragAndDrop;
    f.loadSettings = options.loadSettings;
    f.mtQuote = QString::number(options.mtQuote);
    f.timeOut = QString::number(options.timeOut);
    f.autoUpdate = options.autoUpdate;
    f.proxySpecified = options.proxySpecified;
    f.proxyAddr = options.proxyAddr;
    f.proxyPort = QString::number(options.proxyPort);
    return f;
}

bool ParseWholeNumber(const QString& text, int* value)
{
    bool ok = false;
    // Blanks around the text are trimmed before parsing, and *value is written only on success, so
    // a null VALUE just checks the text.
    const int n = IniFile::parseInteger(text.trimmed(), 0, &ok);
    if (ok && value)
        *value = n;
    return ok;
}

bool StoreFormValues(const OptionsFormValues& form, Options& options, QString* error)
{
    // The target field is written only after a successful parse, so a failing box leaves its old
    // number in OPTIONS.
    auto number = [error](const QString& text, int* target) {
        int n = 0;
        if (!ParseWholeNumber(text, &n)) {
            if (error)
                *error = QStringLiteral("'%1' is not a valid integer value").arg(text);
            return false;
        }
        *target = n;
        return true;
    };
    options.multiThreading = form.multiThreading;
    options.dragAndDrop = form.dragAndDrop;
    options.loadSettings = form.loadSettings;
    if (!number(form.mtQuote, &options.mtQuote))
        return false;
    if (!number(form.timeOut, &options.timeOut))
        return false;
    options.autoUpdate = form.autoUpdate;
    options.proxySpecified = form.proxySpecified;
    options.proxyAddr = form.proxyAddr;
    // The port decides the result; by then proxyAddr and every field before it have already been
    // stored.
    return number(form.proxyPort, &options.proxyPort);
}

} // namespace verbolo
