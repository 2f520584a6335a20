/*
 * Sets up the two text panes' shared context menu and the find and replace dialogs, then carries
 * out the file, edit, formatting and search commands on the panes. Memo1 is the source pane and
 * Memo2 the target: opening reads into Memo1, while saving and printing write out Memo2. Commands
 * for "the active pane" go through ActivePaneEditor, which follows ActivePane and may return null.
 * Undo, redo and the clipboard commands go through FocusedPane instead. The formatting commands
 * share the Scratch format: each fills it from the selection, changes it, assigns it and then
 * passes it to ClearStyles. The dialogs object and the printer are made on first use.
 */
#include "ui/mainwindow.h"

#include "ui/panes/documentfile.h"
#include "ui/panes/documentprinter.h"
#include "ui/panes/finddialog.h"
#include "ui/panes/panedialogs.h"
#include "ui/panes/plaintextwriter.h"
#include "ui/panes/replacedialog.h"
#include "ui/panes/textattributes.h"
#include "ui/panes/textsearch.h"
#include "ui/rtf/documentloader.h"
#include "common/appmessages.h"

#include <QAction>
#include <QMenu>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

// Panes and editing commands.
//
// The modified flag of a pane is its document's own (QTextDocument::
// isModified): typing, pasting, cutting, dropping and formatting set it;
// clearing a pane resets it. Opening a document into the source pane sets it,
// so that the document can be translated straight away. Whatever adds text to
// the target pane must leave its flag set, so that the result can be saved
// and exported.
namespace verbolo {

namespace {
// Qt file-dialog filter syntax: entries are separated by ";;", and each is a caption followed by
// its patterns in parentheses.
const QString kOpenFilter = QStringLiteral("Plain Text files (*.txt);;Rich Text files (*.rtf);;All files (*)");
const QString kSaveFilter = QStringLiteral("Plain Text files (*.txt);;Rich Text files (*.rtf);;All files (*)");
// Passed both to the save dialog and to WithDefaultExtension, which is applied to the path the
// dialog returns.
const QString kDefaultExtension = QStringLiteral("TXT");
} // namespace

void TfrmMain::InitPanes()
{
    // Each formatting command refills Scratch from the selection before using it, so its starting
    // contents never matter.
    Scratch = std::make_shared<QTextCharFormat>();
    // The colour the colour dialog opens with; SpeedButton1Click stores each colour the user picks
    // here.
    ColorDialog1Color = Qt::black;
    for (QTextEdit* pane : {Memo1, Memo2}) {
        // Both panes show the shared PopMenu instead of QTextEdit's own menu. The position arrives
        // in viewport coordinates, so it is mapped to the screen from the viewport, not from the
        // pane.
        pane->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(pane, &QWidget::customContextMenuRequested, this, [this, pane](const QPoint& pos) {
            PopMenu->popup(pane->viewport()->mapToGlobal(pos));
        });
    }
    FindDialog1 = new FindDialog(this);
    ReplaceDialog1 = new ReplaceDialog(this);
    // findRequester_ tells FindDialog1Find whose search text to use; between searches it rests on
    // FindDialog1.
    findRequester_ = FindDialog1;
    connect(FindDialog1, &FindDialog::findNext, this, [this] {
        findRequester_ = FindDialog1;
        FindDialog1Find();
    });
    // The replace dialog's Find Next borrows FindDialog1Find. It marks itself as the requester
    // only for that call and hands the mark back, so a later search from the find dialog reads the
    // find dialog's text.
    connect(ReplaceDialog1, &ReplaceDialog::findNext, this, [this] {
        findRequester_ = ReplaceDialog1;
        FindDialog1Find();
        findRequester_ = FindDialog1;
    });
    connect(ReplaceDialog1, &ReplaceDialog::replace, this, &TfrmMain::ReplaceDialog1Replace);
}

// Made on first use unless SetPaneDialogs has supplied one; SetPaneDialogs swaps in another
// implementation for the file, print, font and colour dialogs used here.
PaneDialogs& TfrmMain::Dialogs()
{
    if (!paneDialogs_)
        paneDialogs_ = std::make_shared<StandardPaneDialogs>();
    return *paneDialogs_;
}

void TfrmMain::SetPaneDialogs(std::shared_ptr<PaneDialogs> dialogs) { paneDialogs_ = std::move(dialogs); }

// One printer is made on first use and kept, so settings chosen in printer setup carry over to the
// next print.
QPrinter* TfrmMain::Printer()
{
    if (!printer_)
        printer_ = std::make_shared<QPrinter>(QPrinter::HighResolution);
    return printer_.get();
}

// Returns Memo2 whenever Memo1 lacks the focus, including when neither pane has it.
QTextEdit* TfrmMain::FocusedPane() const { return Memo1->hasFocus() ? Memo1 : Memo2; }

// Follows ActivePane rather than the focus: 1 gives Memo1, 2 gives Memo2, and any other value
// gives null, which the commands below check for.
QTextEdit* TfrmMain::ActivePaneEditor() const
{
    if (ActivePane == 1)
        return Memo1;
    if (ActivePane == 2)
        return Memo2;
    return nullptr;
}

// Wraps whatever ActivePaneEditor returns, null included; every caller here checks for a pane
// before calling it.
TextAttributes TfrmMain::CurrentAttributes() { return TextAttributes(ActivePaneEditor()); }

void TfrmMain::ClearPane(QTextEdit* pane)
{
    // The emptied pane starts afresh: what is typed next takes the pane's
    // own font and a left-aligned paragraph.
    QTextCursor cursor(pane->document());
    // A single edit block, so one undo step brings the cleared text back.
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    cursor.endEditBlock();
    // The widget keeps its own current format, which also has to be reset, or typing would pick up
    // the format the caret held before clearing.
    pane->setCurrentCharFormat(QTextCharFormat());
    // Reset last, because the edits above set the flag.
    pane->document()->setModified(false);
}

// ---------------------------------------------------------------------------
// File

void TfrmMain::OpenBtnClick()
{
    // An empty path means the dialog was cancelled; the focus still goes back to Memo1 below.
    const QString path = Dialogs().OpenDlg(this, kOpenFilter);
    if (!path.isEmpty()) {
        QByteArray bytes;
        QString error;
        // On a read failure Memo1 keeps its content and flag, and only the error is shown.
        if (ReadDocumentFile(path, &bytes, &error)) {
            ReplaceDocumentContent(Memo1->document(), bytes);
            Memo1->moveCursor(QTextCursor::Start);
            Memo1->document()->setModified(true);
        } else {
            ShowError(this, error);
        }
    }
    Memo1->setFocus();
}

void TfrmMain::SaveBtnClick()
{
    // A target that is not modified, for example one just cleared, returns silently without
    // showing a dialog.
    if (!Memo2->document()->isModified())
        return;
    QString path = Dialogs().SaveDlg(this, kSaveFilter, kDefaultExtension);
    if (path.isEmpty())
        return;
    path = WithDefaultExtension(path, kDefaultExtension);
    QString error;
    if (!WritePlainTextFile(*Memo2->document(), path, &error))
        ShowError(this, error);
}

void TfrmMain::Print1Click()
{
    // The shared printer, so the print dialog starts from the last setup.
    QPrinter* printer = Printer();
    if (!Dialogs().PrintDialog1(this, printer))
        return;
    QString error;
    if (!PrintDocument(*Memo2->document(), printer, &error))
        ShowError(this, error);
}

void TfrmMain::SpeedButton2Click()
{
    // ViewMode 0 is the text view, set by TextBtnClick, and here it triggers Print1. Any other
    // mode shows a message instead of printing.
    if (ViewMode == 0)
        Print1->trigger();
    else
        ShowMessage(this, QStringLiteral("Right-click your mouse, and then select 'Print' on the quick menu."));
}

void TfrmMain::PrinterSetup1Click() { Dialogs().PrinterSetupDialog1(this, Printer()); }

// ---------------------------------------------------------------------------
// Edit

void TfrmMain::Undo2Click() { FocusedPane()->undo(); }
void TfrmMain::Redo2Click() { FocusedPane()->redo(); }

void TfrmMain::Clear1Click()
{
    // Clears only the active pane, with no confirmation, unlike ClearBtnClick.
    if (QTextEdit* pane = ActivePaneEditor())
        ClearPane(pane);
}

// The clipboard commands act on the focused pane, not on ActivePane.
void TfrmMain::Copy2Click() { FocusedPane()->copy(); }
void TfrmMain::Paste2Click() { FocusedPane()->paste(); }
void TfrmMain::Cut2Click() { FocusedPane()->cut(); }
void TfrmMain::SelectAll2Click() { FocusedPane()->selectAll(); }

void TfrmMain::Find1Click() { FindDialog1->present(); }
void TfrmMain::Replace1Click() { ReplaceDialog1->present(); }

void TfrmMain::AutoWrap1Click()
{
    QTextEdit* pane = FocusedPane();
    // Toggles the wrap: a pane with no wrap gets wrapping at the widget's width, and any other
    // mode becomes no wrap. The menu check then shows the new state.
    const bool wrap = pane->lineWrapMode() == QTextEdit::NoWrap;
    pane->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    AutoWrap1->setChecked(wrap);
}

// Matches the check mark to the focused pane's wrap mode, since each pane keeps its own mode.
void TfrmMain::PopMenuPopup() { AutoWrap1->setChecked(FocusedPane()->lineWrapMode() != QTextEdit::NoWrap); }

void TfrmMain::ClearBtnClick()
{
    // Only a modified source leads to the question. An unmodified source leaves both panes
    // untouched, even when the target holds text.
    if (Memo1->document()->isModified()
        && AskYesNo(this, QStringLiteral("Warning"), QStringLiteral("Clear all content in both windows?"))) {
        ClearPane(Memo1);
        ClearPane(Memo2);
    }
    Memo1->setFocus();
}

void TfrmMain::BitBtn6Click()
{
    // Undoes in the active pane, whereas Undo2Click uses the focused one.
    if (QTextEdit* pane = ActivePaneEditor())
        pane->undo();
}

// ---------------------------------------------------------------------------
// Formatting

void TfrmMain::ToggleStyle(int style)
{
    QTextEdit* pane = ActivePaneEditor();
    if (!pane)
        return;
    // style carries a TextStyle value as an int; the three buttons below pass Bold, Italic and
    // Underline.
    const auto s = static_cast<TextStyle>(style);
    *Scratch = SelectionAttributes(pane);
    // Flips the style against the selection's current state: a selection that reads as bold has
    // bold turned off.
    SetStyle(*Scratch, s, !HasStyle(*Scratch, s));
    // Applied through a fresh TextAttributes for the active pane, the same pane that was read
    // above.
    CurrentAttributes().Assign(*Scratch);
    ClearStyles(*Scratch);
    // The focus goes back to the pane so typing continues there.
    pane->setFocus();
}

void TfrmMain::BoldBtnClick() { ToggleStyle(static_cast<int>(TextStyle::Bold)); }
void TfrmMain::ItalicBtnClick() { ToggleStyle(static_cast<int>(TextStyle::Italic)); }
void TfrmMain::UnderlineBtnClick() { ToggleStyle(static_cast<int>(TextStyle::Underline)); }

void TfrmMain::FontBtnClick()
{
    if (QTextEdit* pane = ActivePaneEditor()) {
        *Scratch = SelectionAttributes(pane);
        // A cancelled dialog yields no font, so neither Scratch's selection state nor the pane
        // changes.
        if (std::optional<QFont> chosen = Dialogs().FontDialog1(this, FontOf(*Scratch))) {
            SetFontAttributes(*Scratch, *chosen);
            TextAttributes target = CurrentAttributes();
            if (!target.isSelection()) {
                // The pane's own font: what its unformatted text shows and
                // what the settings file keeps at exit.
                QFont paneFont = pane->font();
                paneFont.setFamily(chosen->family());
                // A chosen font without a point size, where pointSizeF is not above 0 (as with a
                // pixel-sized font), leaves the pane's size as it is.
                if (chosen->pointSizeF() > 0)
                    paneFont.setPointSizeF(chosen->pointSizeF());
                pane->setFont(paneFont);
            }
            target.Assign(*Scratch);
        }
        pane->setFocus();
    }
    ClearStyles(*Scratch);
}

void TfrmMain::SpeedButton1Click()
{
    // The colour is remembered even when no pane is active, so the next dialog opens with it.
    const std::optional<QColor> color = Dialogs().ColorDialog1(this, ColorDialog1Color);
    if (!color)
        return;
    ColorDialog1Color = *color;
    QTextEdit* pane = ActivePaneEditor();
    if (!pane)
        return;
    *Scratch = SelectionAttributes(pane);
    // Only the foreground changes; the rest of Scratch keeps the selection's attributes.
    Scratch->setForeground(*color);
    CurrentAttributes().Assign(*Scratch);
    ClearStyles(*Scratch);
    pane->setFocus();
}

void TfrmMain::AlignSource(Qt::Alignment alignment)
{
    // The source pane, whichever pane is active; the focus stays where it is.
    QTextCursor cursor = Memo1->textCursor();
    QTextBlockFormat format;
    format.setAlignment(alignment);
    // Merging keeps the paragraphs' other block properties, and the alignment covers every
    // paragraph the caret's selection touches.
    cursor.mergeBlockFormat(format);
}

void TfrmMain::LeftBtnClick() { AlignSource(Qt::AlignLeft); }
void TfrmMain::CentreBtnClick() { AlignSource(Qt::AlignHCenter); }
void TfrmMain::RightBtnClick() { AlignSource(Qt::AlignRight); }

// ---------------------------------------------------------------------------
// Find and replace

void TfrmMain::FindDialog1Find()
{
    QTextEdit* pane = ActivePaneEditor();
    if (!pane)
        return;
    // Reads the search text from whichever dialog asked, according to findRequester_.
    const QString what = findRequester_ == ReplaceDialog1 ? ReplaceDialog1->findText() : FindDialog1->findText();
    const QTextCursor selection = pane->textCursor();
    // From the end of the selection, or from the beginning of the text when
    // nothing is selected (not from the caret).
    const int from = selection.hasSelection() ? selection.selectionEnd() : 0;
    // A negative result means no match; then nothing changes and no message appears.
    const int at = FindForward(pane->document(), what, from);
    if (at < 0)
        return;
    // The find dialog closes on a match even when the replace dialog asked.
    if (FindDialog1->isVisible())
        FindDialog1->close();
    QTextCursor match(pane->document());
    match.setPosition(at);
    // The match stays selected so the next search starts after it: for "ab" found at 10, the
    // selection runs from 10 to 12 and the next search starts at 12.
    match.setPosition(at + what.size(), QTextCursor::KeepAnchor);
    pane->setTextCursor(match);
    pane->setFocus();
}

void TfrmMain::ReplaceDialog1Replace()
{
    QTextEdit* pane = ActivePaneEditor();
    if (!pane)
        return;
    // The pane shows its selection even while the dialog has the focus.
    QPalette palette = pane->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    pane->setPalette(palette);

    const QString what = ReplaceDialog1->findText();
    const QString with = ReplaceDialog1->replaceText();
    QTextCursor after;
    int count = 0;
    if (ReplaceDialog1->replaceAllRequested()) {
        count = ReplaceAll(pane->document(), what, with, &after);
    } else {
        after = ReplaceFirst(pane->document(), what, with);
        // ReplaceFirst signals that nothing was found with a null cursor.
        count = after.isNull() ? 0 : 1;
    }
    if (count == 0) {
        ShowError(this, QStringLiteral("Cannot find ") + what + QStringLiteral(" string."));
        return;
    }
    // The cursor keeps its position but loses any selection before it becomes the pane's caret.
    after.clearSelection();
    pane->setTextCursor(after);
    // Activates the main window again once the dialog has acted.
    activateWindow();
}

} // namespace verbolo
