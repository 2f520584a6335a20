#pragma once
// What the desktop parts need of the main program, so that they know
// nothing of its window: the languages and text service the main window has
// chosen, the translator its runs use, and the few things they may ask of
// the window. The main program implements it; tests script it.

#include "core/textserver.h"
#include "desktop/desktoptexts.h"

#include <QString>

namespace verbolo {

class TextTranslator;

class DesktopHost {
public:
    virtual ~DesktopHost() = default;

    virtual QString sourceLanguage() const = 0;   // codes, as the main window holds them
    virtual QString targetLanguage() const = 0;
    virtual TextServer textServer() const = 0;
    // The language of TEXT when it can be recognised; empty otherwise.
    virtual QString recognise(const QString& text) const = 0;
    // The translator a popup's calls go through (the local service started
    // when it is the one addressed and not running).
    virtual TextTranslator& translator() = 0;
    virtual DesktopTexts texts() const = 0;

    virtual void showMainWindow() = 0;
    // SOURCE into the source pane and TRANSLATION into the target pane, with
    // the main window's languages set to FROM and TO, and the window shown.
    virtual void openInPanes(const QString& source, const QString& translation, const QString& from,
                             const QString& to) = 0;
};

} // namespace verbolo
