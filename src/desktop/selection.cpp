/*
 * Reads marked text from the PRIMARY selection when Qt's clipboard supports one, otherwise from
 * the clipboard; ClipboardText always reads the clipboard.
 */
#include "desktop/selection.h"

#include <QClipboard>
#include <QGuiApplication>

namespace verbolo {

SelectionKind SelectionSource()
{
    return QGuiApplication::clipboard()->supportsSelection() ? SelectionKind::Primary : SelectionKind::Clipboard;
}

QString SelectedText()
{
    return QGuiApplication::clipboard()->text(SelectionSource() == SelectionKind::Primary ? QClipboard::Selection
                                                                                           : QClipboard::Clipboard);
}

QString ClipboardText() { return QGuiApplication::clipboard()->text(QClipboard::Clipboard); }

} // namespace verbolo
