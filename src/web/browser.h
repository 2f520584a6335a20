#pragma once
// The one interface through which the programs drive an embedded web
// browser: navigate, back, forward, stop, refresh, the current location and
// title, and three events (before each navigation, progress, document
// complete), delivered on the user-interface thread.
//
// Every browser brings its own page menu, opened by a right click in the
// page: Back, Forward, Reload, Copy, Select All, Encoding, Display Font and
// Print. Its commands are part of the interface too (Print, SetEncoding,
// ...), so that the main program's web view and Runeview offer the same menu
// and the tests can run its commands. A page's own window.print() prints as
// the menu's Print does.
//
// The Qt WebEngine implementation lives in a module of its own
// (libverbolo_webengine.so beside the programs, or installed in lib/verbolo/), loaded by CreateBrowser on
// first use, so that a program pays for Qt WebEngine only once it shows a
// page. The interface is free of moc on purpose: the module and the program
// each compile it, and the events are plain callbacks.
//
// A program need not set Qt::AA_ShareOpenGLContexts: the first CreateBrowser
// makes the shared OpenGL context Qt WebEngine renders with, so a program
// that shows pages only later starts without OpenGL. A program that shows a
// page at once (Runeview) may set it before its QApplication exists.

#include <QFont>
#include <QString>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace verbolo {

class Browser {
public:
    virtual ~Browser() = default;

    // Starts loading ADDRESS, read as a browser's address box reads it (a
    // bare host gets the web scheme) but otherwise unchanged: nothing is
    // escaped or re-encoded. Before-navigation fires before loading starts.
    // Called from inside the before-navigation event, the load starts once
    // the event has returned. False, with ERROR set, when the address cannot
    // be loaded at all (empty or unusable); nothing changes then.
    virtual bool Navigate(const QString& address, QString* error = nullptr) = 0;
    // The browser's own history. False, with ERROR set and nothing changed,
    // when there is no earlier (later) page.
    virtual bool GoBack(QString* error = nullptr) = 0;
    virtual bool GoForward(QString* error = nullptr) = 0;
    // Stops loading. Called from inside the before-navigation event, it
    // refuses the navigation being announced.
    virtual void Stop() = 0;
    // Loads the current page again; a page shown in another encoding is
    // read or fetched again and shown in that encoding. False, with ERROR
    // set, when no page has been loaded.
    virtual bool Refresh(QString* error = nullptr) = 0;

    // The address of the page shown now, empty before the first load.
    virtual QString LocationURL() const = 0;
    // The page's title.
    virtual QString LocationName() const = 0;
    // Whether a load is in progress.
    virtual bool IsBusy() const = 0;

    // The widget to embed; owned by the browser's parent widget.
    virtual QWidget* Widget() const = 0;

    // The page menu's commands.
    // Shows the page's bytes decoded as CHARSET, or, when CHARSET is empty,
    // as the page itself says. A local file's bytes are those read when the
    // browser loaded it (a file changed since still shows as it was); a page
    // from the network is fetched again once and shown with its own address
    // as the base of its links. The page is not announced as a navigation.
    // A failure (no page, a fetch that fails) goes to CommandFailed.
    virtual void SetEncoding(const QString& charset) = 0;
    // The character set chosen, empty for the page's own.
    virtual QString Encoding() const = 0;
    virtual void SelectAll() = 0;
    virtual void Copy() = 0;
    // The font and size of text that names none.
    virtual void SetDisplayFont(const QFont& font) = 0;
    virtual QFont DisplayFont() const = 0;
    // Asks for a printer (ChoosePrinter, else Qt's print dialog) and prints
    // the page to it. The job runs on after the call; PrintFinished tells
    // how it ended, and a failure goes to CommandFailed as well.
    virtual void Print() = 0;

    // Before each navigation of the page or of a frame, whoever started it:
    // the address about to load and whether it is the whole page. A jump
    // within the page (to an anchor) is announced too, as the address
    // changes; it cannot be refused.
    std::function<void(const QString& address, bool isMainFrame)> BeforeNavigate;
    // As loading proceeds: progress and maximum; a maximum of 0 means the
    // load has ended.
    std::function<void(int progress, int progressMax)> ProgressChange;
    // When a document has loaded (successfully or as an error page).
    std::function<void()> DocumentComplete;

    // The print dialog: true when the user chose a printer, which PRINTER
    // then holds. Unset: Qt's print dialog over the browser's window.
    std::function<bool(QPrinter* printer)> ChoosePrinter;
    // When a print job has ended.
    std::function<void(bool ok)> PrintFinished;
    // A page command that failed, in words for the user.
    std::function<void(const QString& message)> CommandFailed;
};

// Creates the Qt WebEngine browser as a child of PARENT, loading the module
// on first use. Null, with ERROR set, when the module cannot be loaded.
// A failed page command is shown in the program's error box over PARENT's
// window; the print dialog is the one SetPrintDialogHook gives, if any.
std::unique_ptr<Browser> CreateBrowser(QWidget* parent, QString* error = nullptr);

// The print dialog of every browser made from now on: true when the user
// chose a printer, which PRINTER then holds. Tests choose a PDF file here.
// An empty hook brings Qt's print dialog back.
using PrintDialogHook = std::function<bool(QWidget* parent, QPrinter* printer)>;
void SetPrintDialogHook(PrintDialogHook hook);

// Where CreateBrowser looks for the module: by default
// libverbolo_webengine.so beside the program (the build tree), else in the
// installed module folder (ShippedBrowserModulePath).
// Tests, which run from another folder, point it at the build's bin folder.
void SetBrowserModulePath(const QString& path);
QString BrowserModulePath();

// The module's entry point, resolved by name.
using CreateBrowserFunction = Browser* (*)(QWidget* parent);
inline constexpr char CreateBrowserSymbol[] = "verbolo_create_webengine_browser";

} // namespace verbolo
