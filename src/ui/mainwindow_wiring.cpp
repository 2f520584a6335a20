/*
 * Connects each toolbar button, menu entry and language list of the main window to its handler.
 * Most handlers live on the pane editor, the web view or the translate command, and the rest on
 * the window. Buttons are found through the toolbar by name, and menu entries by object name among
 * the window's children, so each name given here must match its object's name exactly. The Server
 * menu's check marks follow the chosen text server. The parts' status texts go to SetStatus, and
 * the translate command's running state enables and disables the Translate controls.
 */
#include "ui/mainwindow.h"

#include "ui/frame/mainmenus.h"
#include "ui/frame/maintoolbar.h"
#include "ui/panes/paneeditor.h"
#include "ui/translate/translatecommand.h"
#include "ui/webview/webview.h"

#include <QAction>
#include <QComboBox>
#include <QToolButton>

// The wiring of every control to its command, and the Server menu.
namespace verbolo {

// findChild searches all descendants by object name and returns the first match, or null.
QAction* TfrmMain::entry(const char* name) const { return findChild<QAction*>(QLatin1String(name)); }

QToolButton* TfrmMain::button(const char* name) const { return toolbar_->button(name); }

void TfrmMain::checkTextServer(TextServer server)
{
    // Exactly one of the three entries carries the check mark.
    textServer_ = server;
    // Checks only the entry whose server matches. textServer_ is set before followTextService
    // runs, so that call sees the new choice.
    for (const ServerMenuEntry& row : ServerMenuEntries)
        entry(row.name)->setChecked(row.server == server);
    followTextService();
}

// Each handler takes its server from its own row of ServerMenuEntries, so the table, not the
// caption, decides the number.
void TfrmMain::XMethodMenuClick() { checkTextServer(ServerMenuEntries[0].server); }
void TfrmMain::Xmethod2001Click() { checkTextServer(ServerMenuEntries[1].server); }
void TfrmMain::VelociGenMenuClick() { checkTextServer(ServerMenuEntries[2].server); }

void TfrmMain::connectHandlers()
{
    PaneEditor* p = panes_;
    WebView* v = webView_;
    // Generic lambdas: receiver and slot keep their own types, so one helper connects to the pane
    // editor, the web view and the window alike.
    auto onClick = [this](const char* name, auto* receiver, auto slot) {
        connect(button(name), &QAbstractButton::clicked, receiver, slot);
    };
    auto onTrigger = [this](const char* name, auto* receiver, auto slot) {
        connect(entry(name), &QAction::triggered, receiver, slot);
    };

    // Toolbar: the text view
    onClick("OpenBtn", p, &PaneEditor::openSource);
    onClick("SaveBtn", p, &PaneEditor::saveTarget);
    onClick("TransBtn", this, &TfrmMain::TransBtnClick);
    onClick("ClearBtn", p, &PaneEditor::clearBoth);
    onClick("BitBtn6", p, &PaneEditor::undoActive);
    onClick("FontBtn", p, &PaneEditor::chooseFont);
    onClick("BoldBtn", p, &PaneEditor::toggleBold);
    onClick("ItalicBtn", p, &PaneEditor::toggleItalic);
    onClick("UnderlineBtn", p, &PaneEditor::toggleUnderline);
    onClick("LeftBtn", p, &PaneEditor::alignLeft);
    onClick("CentreBtn", p, &PaneEditor::alignCentre);
    onClick("RightBtn", p, &PaneEditor::alignRight);
    onClick("SpeedButton1", p, &PaneEditor::chooseColour);
    onClick("SpeedButton2", this, &TfrmMain::SpeedButton2Click);
    onClick("SetBtn", this, &TfrmMain::SetBtnClick);
    onClick("HelpBtn", this, &TfrmMain::HelpBtnClick);
    onClick("SpeedButton5", this, &TfrmMain::SpeedButton5Click);
    // Toolbar: the web view
    onClick("BackBtn", v, &WebView::back);
    onClick("ForwardBtn", v, &WebView::forward);
    onClick("StopBtn", v, &WebView::stop);
    onClick("RefreshBtn", v, &WebView::refresh);
    onClick("GoBtn", v, &WebView::go);
    onClick("HomeBtn", v, &WebView::home);
    onClick("ObBtn", this, &TfrmMain::ObBtnClick);
    onClick("TextBtn", this, &TfrmMain::TextBtnClick);
    connect(cb1_, &QComboBox::activated, this, &TfrmMain::CB1Select);
    connect(cb2_, &QComboBox::activated, this, &TfrmMain::CB2Select);

    // File: the open and save entries press the toolbar's buttons
    connect(entry("Opensourcefile1"), &QAction::triggered, button("OpenBtn"), &QToolButton::click);
    connect(entry("Open1"), &QAction::triggered, button("SaveBtn"), &QToolButton::click);
    onTrigger("Print1", p, &PaneEditor::printTarget);
    onTrigger("PrinterSetup1", p, &PaneEditor::setUpPrinter);
    onTrigger("Exit1", this, &TfrmMain::Exit1Click);
    // Edit: the same commands as the context menu's items
    onTrigger("Undo1", p, &PaneEditor::undo);
    onTrigger("Redo1", p, &PaneEditor::redo);
    onTrigger("Copy1", p, &PaneEditor::copy);
    onTrigger("Cut1", p, &PaneEditor::cut);
    onTrigger("Paste1", p, &PaneEditor::paste);
    onTrigger("SelectAll1", p, &PaneEditor::selectAll);
    onTrigger("Find1", p, &PaneEditor::showFind);
    onTrigger("Replace1", p, &PaneEditor::showReplace);
    // Translate presses the toolbar's Translate button
    connect(entry("ranslateSinglethreaded1"), &QAction::triggered, button("TransBtn"), &QToolButton::click);
    // Server
    onTrigger("XMethodMenu", this, &TfrmMain::XMethodMenuClick);
    onTrigger("Xmethod2001", this, &TfrmMain::Xmethod2001Click);
    onTrigger("VelociGenMenu", this, &TfrmMain::VelociGenMenuClick);
    // Interface
    onTrigger("English1", this, &TfrmMain::English1Click);
    onTrigger("French1", this, &TfrmMain::French1Click);
    onTrigger("Spanish1", this, &TfrmMain::Spanish1Click);
    onTrigger("German1", this, &TfrmMain::German1Click);
    onTrigger("Italian1", this, &TfrmMain::Italian1Click);
    onTrigger("Portuguese1", this, &TfrmMain::Portuguese1Click);
    onTrigger("Japanese1", this, &TfrmMain::Japanese1Click);
    onTrigger("Chinese1", this, &TfrmMain::Chinese1Click);
    // Korean1 has no command: keep its check mark where it was.
    connect(entry("Korean1"), &QAction::triggered, this, [this] { entry("Korean1")->setChecked(false); });
    // Preference
    onTrigger("ranslate2", this, &TfrmMain::ranslate2Click);
    onTrigger("Network1", this, &TfrmMain::Network1Click);
    onTrigger("ProxySettings1", this, &TfrmMain::ProxySettings1Click);
    // Help
    onTrigger("Manual1", this, &TfrmMain::Manual1Click);
    onTrigger("Update1", this, &TfrmMain::Update1Click);
    onTrigger("Homepage1", this, &TfrmMain::Homepage1Click);
    onTrigger("About1", this, &TfrmMain::About1Click);

    // The parts' status texts and the run's state
    connect(v, &WebView::statusChanged, this, &TfrmMain::SetStatus);
    connect(translator_, &TranslateCommand::statusChanged, this, &TfrmMain::SetStatus);
    // Both controls follow every change of the running state, in either direction.
    connect(translator_, &TranslateCommand::runningChanged, this, [this](bool running) {
        // One run at a time: the button and the menu entry stay disabled
        // until the run ends.
        button("TransBtn")->setEnabled(!running);
        entry("ranslateSinglethreaded1")->setEnabled(!running);
    });
}

} // namespace verbolo
