/*
 * Looks up the main window's controls for tests through one template, Find, which searches the
 * window's object tree for a child of the requested type and object name. When none matches, Find
 * ends the process with qFatal. Every finder below is a one-line wrapper that fixes the type and
 * the name, so a test names the control and gets a typed pointer. Nothing is cached; each call
 * searches again.
 */
#pragma once
// The main window's controls as the tests reach them: found by their object
// names, which are the control names of the original design. Each finder
// takes the window (a pointer or a smart pointer) and fails the test run when
// the control is missing.

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QtGlobal>

namespace verbolo::controls {

// W may be a raw pointer or any type whose operator* yields the window; it is taken by const
// reference, so a smart pointer is not copied.
template <class T, class W>
T* Find(const W& window, const char* name)
{
    // &*window turns either form into a plain pointer, and template is needed because findChild is
    // a member template of a dependent type. findChild searches recursively by default and matches
    // through qobject_cast, so an object with the right name but another type does not count.
    T* control = (&*window)->template findChild<T*>(QString::fromLatin1(name));
    // qFatal aborts the whole test program, not just the current test function, so later tests do
    // not run either.
    if (!control)
        qFatal("The window has no control %s", name);
    return control;
}

// Each tool button below must be a QToolButton under exactly this name; a QPushButton of the same
// name would not be found.
template <class W> QToolButton* OpenBtn(const W& w) { return Find<QToolButton>(w, "OpenBtn"); }
template <class W> QToolButton* SaveBtn(const W& w) { return Find<QToolButton>(w, "SaveBtn"); }
template <class W> QToolButton* TransBtn(const W& w) { return Find<QToolButton>(w, "TransBtn"); }
template <class W> QToolButton* ClearBtn(const W& w) { return Find<QToolButton>(w, "ClearBtn"); }
template <class W> QToolButton* BitBtn6(const W& w) { return Find<QToolButton>(w, "BitBtn6"); }
template <class W> QToolButton* FontBtn(const W& w) { return Find<QToolButton>(w, "FontBtn"); }
template <class W> QToolButton* BoldBtn(const W& w) { return Find<QToolButton>(w, "BoldBtn"); }
template <class W> QToolButton* ItalicBtn(const W& w) { return Find<QToolButton>(w, "ItalicBtn"); }
template <class W> QToolButton* UnderlineBtn(const W& w) { return Find<QToolButton>(w, "UnderlineBtn"); }
template <class W> QToolButton* LeftBtn(const W& w) { return Find<QToolButton>(w, "LeftBtn"); }
template <class W> QToolButton* CentreBtn(const W& w) { return Find<QToolButton>(w, "CentreBtn"); }
template <class W> QToolButton* RightBtn(const W& w) { return Find<QToolButton>(w, "RightBtn"); }
// SpeedButton1, SpeedButton2 and SpeedButton5 are three separate lookups by those exact names.
template <class W> QToolButton* SpeedButton1(const W& w) { return Find<QToolButton>(w, "SpeedButton1"); }
template <class W> QToolButton* SpeedButton2(const W& w) { return Find<QToolButton>(w, "SpeedButton2"); }
template <class W> QToolButton* SetBtn(const W& w) { return Find<QToolButton>(w, "SetBtn"); }
template <class W> QToolButton* HelpBtn(const W& w) { return Find<QToolButton>(w, "HelpBtn"); }
template <class W> QToolButton* SpeedButton5(const W& w) { return Find<QToolButton>(w, "SpeedButton5"); }
template <class W> QToolButton* BackBtn(const W& w) { return Find<QToolButton>(w, "BackBtn"); }
template <class W> QToolButton* ForwardBtn(const W& w) { return Find<QToolButton>(w, "ForwardBtn"); }
template <class W> QToolButton* StopBtn(const W& w) { return Find<QToolButton>(w, "StopBtn"); }
template <class W> QToolButton* RefreshBtn(const W& w) { return Find<QToolButton>(w, "RefreshBtn"); }
template <class W> QToolButton* GoBtn(const W& w) { return Find<QToolButton>(w, "GoBtn"); }
template <class W> QToolButton* HomeBtn(const W& w) { return Find<QToolButton>(w, "HomeBtn"); }
template <class W> QToolButton* ObBtn(const W& w) { return Find<QToolButton>(w, "ObBtn"); }
template <class W> QToolButton* TextBtn(const W& w) { return Find<QToolButton>(w, "TextBtn"); }
template <class W> QToolButton* ReTranBtn(const W& w) { return Find<QToolButton>(w, "ReTranBtn"); }

// The combo boxes are found as QComboBox, so a subclass also matches.
template <class W> QComboBox* CB1(const W& w) { return Find<QComboBox>(w, "CB1"); }
template <class W> QComboBox* CB2(const W& w) { return Find<QComboBox>(w, "CB2"); }
template <class W> QComboBox* URLs(const W& w) { return Find<QComboBox>(w, "URLs"); }
template <class W> QComboBox* CBServer(const W& w) { return Find<QComboBox>(w, "CBServer"); }

template <class W> QLabel* LblAddress(const W& w) { return Find<QLabel>(w, "LblAddress"); }
template <class W> QLabel* LblMode(const W& w) { return Find<QLabel>(w, "LblMode"); }
// StatusBar1 is looked up as a QLabel, not a QStatusBar, so the window must give a label that
// name.
template <class W> QLabel* StatusBar1(const W& w) { return Find<QLabel>(w, "StatusBar1"); }

// Found as plain QWidget: any widget of that name matches, whatever its class.
template <class W> QWidget* Panel1(const W& w) { return Find<QWidget>(w, "Panel1"); }
template <class W> QWidget* WebArea(const W& w) { return Find<QWidget>(w, "WebArea"); }

// Memo1 and Memo2 must be QTextEdit, while Memo3 must be QPlainTextEdit; neither class derives
// from the other, so swapping them makes the lookup fail.
template <class W> QTextEdit* Memo1(const W& w) { return Find<QTextEdit>(w, "Memo1"); }
template <class W> QTextEdit* Memo2(const W& w) { return Find<QTextEdit>(w, "Memo2"); }
template <class W> QPlainTextEdit* Memo3(const W& w) { return Find<QPlainTextEdit>(w, "Memo3"); }
// ChangeBtn is the one button found as QPushButton rather than QToolButton.
template <class W> QPushButton* ChangeBtn(const W& w) { return Find<QPushButton>(w, "ChangeBtn"); }

// The menus must be QMenu objects inside the window's object tree; a menu created without the
// window as an ancestor is not found.
template <class W> QMenu* N1(const W& w) { return Find<QMenu>(w, "N1"); }
template <class W> QMenu* Edit1(const W& w) { return Find<QMenu>(w, "Edit1"); }
// The name ranslate1 is matched exactly as written here.
template <class W> QMenu* ranslate1(const W& w) { return Find<QMenu>(w, "ranslate1"); }
template <class W> QMenu* Server1(const W& w) { return Find<QMenu>(w, "Server1"); }
template <class W> QMenu* Screen1(const W& w) { return Find<QMenu>(w, "Screen1"); }
template <class W> QMenu* Voice1(const W& w) { return Find<QMenu>(w, "Voice1"); }
template <class W> QMenu* Preference1(const W& w) { return Find<QMenu>(w, "Preference1"); }
template <class W> QMenu* Help1(const W& w) { return Find<QMenu>(w, "Help1"); }
template <class W> QMenu* PopMenu(const W& w) { return Find<QMenu>(w, "PopMenu"); }

// Actions are found only when the window is among their QObject ancestors, as when the window or
// one of its menus owns them.
template <class W> QAction* Opensourcefile1(const W& w) { return Find<QAction>(w, "Opensourcefile1"); }
template <class W> QAction* Open1(const W& w) { return Find<QAction>(w, "Open1"); }
template <class W> QAction* Print1(const W& w) { return Find<QAction>(w, "Print1"); }
template <class W> QAction* PrinterSetup1(const W& w) { return Find<QAction>(w, "PrinterSetup1"); }
template <class W> QAction* Exit1(const W& w) { return Find<QAction>(w, "Exit1"); }
template <class W> QAction* Undo1(const W& w) { return Find<QAction>(w, "Undo1"); }
template <class W> QAction* Redo1(const W& w) { return Find<QAction>(w, "Redo1"); }
template <class W> QAction* Copy1(const W& w) { return Find<QAction>(w, "Copy1"); }
template <class W> QAction* Cut1(const W& w) { return Find<QAction>(w, "Cut1"); }
template <class W> QAction* Paste1(const W& w) { return Find<QAction>(w, "Paste1"); }
template <class W> QAction* SelectAll1(const W& w) { return Find<QAction>(w, "SelectAll1"); }
template <class W> QAction* Find1(const W& w) { return Find<QAction>(w, "Find1"); }
template <class W> QAction* Replace1(const W& w) { return Find<QAction>(w, "Replace1"); }
template <class W> QAction* ranslateSinglethreaded1(const W& w) { return Find<QAction>(w, "ranslateSinglethreaded1"); }
// XMethodMenu is looked up as a QAction, so the object carrying that name must be an action, not a
// QMenu.
template <class W> QAction* XMethodMenu(const W& w) { return Find<QAction>(w, "XMethodMenu"); }
template <class W> QAction* Xmethod2001(const W& w) { return Find<QAction>(w, "Xmethod2001"); }
template <class W> QAction* VelociGenMenu(const W& w) { return Find<QAction>(w, "VelociGenMenu"); }
// Each language action is a separate lookup; a missing name aborts only when its own finder is
// called.
template <class W> QAction* English1(const W& w) { return Find<QAction>(w, "English1"); }
template <class W> QAction* French1(const W& w) { return Find<QAction>(w, "French1"); }
template <class W> QAction* Spanish1(const W& w) { return Find<QAction>(w, "Spanish1"); }
template <class W> QAction* German1(const W& w) { return Find<QAction>(w, "German1"); }
template <class W> QAction* Italian1(const W& w) { return Find<QAction>(w, "Italian1"); }
template <class W> QAction* Portuguese1(const W& w) { return Find<QAction>(w, "Portuguese1"); }
template <class W> QAction* Korean1(const W& w) { return Find<QAction>(w, "Korean1"); }
template <class W> QAction* Japanese1(const W& w) { return Find<QAction>(w, "Japanese1"); }
template <class W> QAction* Chinese1(const W& w) { return Find<QAction>(w, "Chinese1"); }
template <class W> QAction* ranslate2(const W& w) { return Find<QAction>(w, "ranslate2"); }
template <class W> QAction* Network1(const W& w) { return Find<QAction>(w, "Network1"); }
template <class W> QAction* ProxySettings1(const W& w) { return Find<QAction>(w, "ProxySettings1"); }
template <class W> QAction* Manual1(const W& w) { return Find<QAction>(w, "Manual1"); }
template <class W> QAction* Update1(const W& w) { return Find<QAction>(w, "Update1"); }
template <class W> QAction* Homepage1(const W& w) { return Find<QAction>(w, "Homepage1"); }
template <class W> QAction* About1(const W& w) { return Find<QAction>(w, "About1"); }
// Undo2 through Replace2 are objects other than Undo1 through Replace1, each with its own name, so
// a test uses the set it means.
template <class W> QAction* Undo2(const W& w) { return Find<QAction>(w, "Undo2"); }
template <class W> QAction* Redo2(const W& w) { return Find<QAction>(w, "Redo2"); }
template <class W> QAction* Clear1(const W& w) { return Find<QAction>(w, "Clear1"); }
template <class W> QAction* Copy2(const W& w) { return Find<QAction>(w, "Copy2"); }
template <class W> QAction* Paste2(const W& w) { return Find<QAction>(w, "Paste2"); }
template <class W> QAction* Cut2(const W& w) { return Find<QAction>(w, "Cut2"); }
template <class W> QAction* SelectAll2(const W& w) { return Find<QAction>(w, "SelectAll2"); }
template <class W> QAction* Find2(const W& w) { return Find<QAction>(w, "Find2"); }
template <class W> QAction* Replace2(const W& w) { return Find<QAction>(w, "Replace2"); }
// As with every finder, the pointer comes back non-null or the program has already ended.
template <class W> QAction* AutoWrap1(const W& w) { return Find<QAction>(w, "AutoWrap1"); }

} // namespace verbolo::controls
