/*
 * Puts one language's column of the main caption table on a window and returns the names of the
 * rows for which the window has no control.
 */
#include "ui/captions/captionapplier.h"

#include "common/appmessages.h"
#include "ui/captions/captiontable.h"
#include "ui/captions/controltext.h"

#include <QWidget>

namespace verbolo {

QStringList ApplyCaptions(QWidget* window, InterfaceLanguageId language)
{
    QStringList missing;
    const int column = static_cast<int>(language);
    for (const CaptionRow& row : MainCaptionTable()) {
        const char* cell = row.cells.at(column);
        // A NotSet cell leaves the control's current text alone; for example, the French
        // "Network1" entry keeps whatever text it had.
        if (!cell)
            continue;
        const QString text = QString::fromUtf8(cell);
        const QString control = QString::fromLatin1(row.control);
        // The window-caption row names no control: its text becomes both the window title and the
        // application title.
        if (control == QLatin1String(WindowCaptionKey)) {
            window->setWindowTitle(text);
            SetApplicationTitle(text);
        } else if (!SetControlText(window, control, text)) {
            missing << control;
        }
    }
    return missing;
}

} // namespace verbolo
