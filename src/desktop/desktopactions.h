#pragma once
// What the desktop can ask of a running Verbolo from outside its windows: a
// key, the tray icon or another program through the session bus. QuickTranslate
// is the real one; the bus tests put a recording one in its place.

#include <QString>

#include <functional>

namespace verbolo {

class DesktopActions {
public:
    virtual ~DesktopActions() = default;

    // The selection (PRIMARY where the desktop has one, else the clipboard)
    // translated into the result popup.
    virtual void translateSelection() = 0;
    // The clipboard translated into the result popup.
    virtual void translateClipboard() = 0;

    // Translates TEXT from FROM into TO (language codes; an empty FROM or TO
    // takes the main window's choice) and calls DONE once: ok with the
    // translation, or not ok with the error in the program's words.
    using Done = std::function<void(bool ok, const QString& textOrError)>;
    virtual void translate(const QString& text, const QString& from, const QString& to, Done done) = 0;

    virtual void showMainWindow() = 0;
};

} // namespace verbolo
