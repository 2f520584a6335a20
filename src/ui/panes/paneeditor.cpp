/*
 * Builds the two rich-text panes, the hidden plain-text field, the panes' shared context menu and
 * the find and replace dialogs, and runs every pane command. Focus-in events reach eventFilter,
 * which records the active pane. Clipboard, undo and wrap commands instead use whichever pane has
 * the focus when they run, while clearing, most formatting and find and replace use the active
 * pane. Formatting commands read the selection into scratch_, change it, write it back through
 * currentAttributes and empty it again. The dialogs and the printer are made on first use and then
 * kept.
 */
#include "ui/panes/paneeditor.h"

#include "ui/panes/documentfile.h"
#include "ui/panes/documentprinter.h"
#include "ui/panes/finddialog.h"
#include "ui/panes/panedialogs.h"
#include "ui/panes/plaintextwriter.h"
#include "ui/panes/replacedialog.h"
#include "ui/panes/unbrokenruns.h"
#include "ui/panes/textattributes.h"
#include "ui/panes/textsearch.h"
#include "ui/rtf/documentloader.h"
#include "common/appmessages.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace verbolo {

namespace {
const QString kFileFilter = QStringLiteral("Plain Text files (*.txt);;Rich Text files (*.rtf);;All files (*)");
const QString kDefaultExtension = QStringLiteral("TXT");
} // namespace

// The window is the QObject parent, so PaneEditor is deleted with the window; the panes themselves
// belong to CLIENT.
PaneEditor::PaneEditor(QWidget* client, QWidget* window)
    : QObject(window), window_(window), scratch_(std::make_shared<QTextCharFormat>())
{
    // Every pane gets this object as its event filter, which is how eventFilter learns of its
    // focus. Its font is set both as the widget font and as the document default, so text without
    // a font of its own shows in 10-point Arial.
    auto pane = [this, client](const char* name, const QString& accessible) {
        auto* m = new QTextEdit(client);
        m->setObjectName(QString::fromLatin1(name));
        m->setAccessibleName(accessible);
        m->setAcceptRichText(true);
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m->setLineWrapMode(QTextEdit::WidgetWidth);
        QFont f(QStringLiteral("Arial"));
        f.setPointSize(10);
        m->setFont(f);
        m->document()->setDefaultFont(f);
        m->installEventFilter(this);
        // The pane is the connection's context, so the handler goes when the pane does; of each
        // change only its start and the number of characters added are passed on.
        connect(m->document(), &QTextDocument::contentsChange, m, [m](int from, int, int added) {
            KeepLayoutsOfLongParagraphs(m->document(), from, added);
        });
        return m;
    };
    memo1_ = pane("Memo1", QStringLiteral("Source text"));
    memo2_ = pane("Memo2", QStringLiteral("Translation"));
    // The source pane starts holding four empty lines.
    memo1_->setPlainText(QStringLiteral("\n\n\n"));
    // The flags are cleared after the starting text is in, so both panes count as unchanged:
    // clearBoth then asks nothing and saveTarget offers no dialog.
    memo1_->document()->setModified(false);
    memo2_->document()->setModified(false);

    memo3_ = new QPlainTextEdit(client);
    memo3_->setObjectName(QStringLiteral("Memo3"));
    memo3_->hide();

    buildPopMenu();
    connectSearchDialogs();
}

PaneEditor::~PaneEditor() = default;

void PaneEditor::buildPopMenu()
{
    // No shortcuts, English in every interface language.
    popMenu_ = new QMenu(window_);
    popMenu_->setObjectName(QStringLiteral("PopMenu"));
    // Each item calls a member slot of this object; the action is returned so that the wrap item
    // can be kept in autoWrap_.
    auto item = [this](const char* name, const QString& text, void (PaneEditor::*command)()) {
        QAction* a = popMenu_->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, command);
        return a;
    };
    item("Undo2", QStringLiteral("Undo"), &PaneEditor::undo);
    item("Redo2", QStringLiteral("Redo"), &PaneEditor::redo);
    popMenu_->addSeparator();
    item("Clear1", QStringLiteral("Clear"), &PaneEditor::clearActive);
    popMenu_->addSeparator();
    item("Copy2", QStringLiteral("Copy"), &PaneEditor::copy);
    item("Paste2", QStringLiteral("Paste"), &PaneEditor::paste);
    item("Cut2", QStringLiteral("Cut"), &PaneEditor::cut);
    item("SelectAll2", QStringLiteral("Select All"), &PaneEditor::selectAll);
    popMenu_->addSeparator();
    item("Find2", QStringLiteral("Find ..."), &PaneEditor::showFind);
    item("Replace2", QStringLiteral("Replace"), &PaneEditor::showReplace);
    popMenu_->addSeparator();
    autoWrap_ = item("AutoWrap1", QStringLiteral("Auto Wrap"), &PaneEditor::toggleWordWrap);
    autoWrap_->setCheckable(true);
    autoWrap_->setChecked(true);
    // One menu serves both panes while wrapping is set per pane, so the mark is set afresh from
    // the focused pane each time the menu opens.
    connect(popMenu_, &QMenu::aboutToShow, this, &PaneEditor::showWrapMark);

    for (QTextEdit* pane : {memo1_, memo2_}) {
        pane->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(pane, &QWidget::customContextMenuRequested, this, [this, pane](const QPoint& pos) {
            popMenu_->popup(pane->viewport()->mapToGlobal(pos));
        });
    }
}

void PaneEditor::connectSearchDialogs()
{
    findDialog_ = new FindDialog(window_);
    replaceDialog_ = new ReplaceDialog(window_);
    // Find Next from the replace dialog points findRequester_ at itself for that one call and then
    // back at the find dialog, so findNext reads the search text from the dialog that asked.
    findRequester_ = findDialog_;
    connect(findDialog_, &FindDialog::findNext, this, [this] {
        findRequester_ = findDialog_;
        findNext();
    });
    connect(replaceDialog_, &ReplaceDialog::findNext, this, [this] {
        findRequester_ = replaceDialog_;
        findNext();
        findRequester_ = findDialog_;
    });
    connect(replaceDialog_, &ReplaceDialog::replace, this, &PaneEditor::replace);
}

bool PaneEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Only focus-in changes the active pane, and nothing resets it to None, so it names the pane
    // focused last even after the focus moves to a dialog; the event is then passed on unchanged.
    if (event->type() == QEvent::FocusIn) {
        if (watched == memo1_)
            activePane_ = ActivePane::Source;
        else if (watched == memo2_)
            activePane_ = ActivePane::Target;
    }
    return QObject::eventFilter(watched, event);
}

PaneDialogs& PaneEditor::dialogs()
{
    // Made on first use; after setDialogs with a null pointer, the next call makes standard ones
    // again.
    if (!dialogs_)
        dialogs_ = std::make_shared<StandardPaneDialogs>();
    return *dialogs_;
}

void PaneEditor::setDialogs(std::shared_ptr<PaneDialogs> dialogs) { dialogs_ = std::move(dialogs); }

QPrinter* PaneEditor::printer()
{
    // Created once at high resolution and kept, so choices made in the page setup dialog reach the
    // next print.
    if (!printer_)
        printer_ = std::make_shared<QPrinter>(QPrinter::HighResolution);
    return printer_.get();
}

// When neither pane has the focus, the target pane is returned.
QTextEdit* PaneEditor::focusedPane() const { return memo1_->hasFocus() ? memo1_ : memo2_; }

QTextEdit* PaneEditor::activeEditor() const
{
    switch (activePane_) {
    case ActivePane::Source:
        return memo1_;
    case ActivePane::Target:
        return memo2_;
    case ActivePane::None:
        break;
    }
    return nullptr;
}

TextAttributes PaneEditor::currentAttributes() { return TextAttributes(activeEditor()); }

void PaneEditor::clearPane(QTextEdit* pane)
{
    // The emptied pane starts afresh: what is typed next takes the pane's
    // own font and a left-aligned paragraph.
    QTextCursor cursor(pane->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // Still inside the edit block, the single empty block left over loses its alignment and
    // character format, so one Undo brings back text and formats together.
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    cursor.endEditBlock();
    pane->setCurrentCharFormat(QTextCharFormat());
    pane->document()->setModified(false);
}

void PaneEditor::setPaneFont(QTextEdit* pane, const QString& face, int size)
{
    // Starts from the pane's current font, so bold, italic and its other settings stay; with a
    // SIZE of 0, a pane at 10 points stays at 10.
    QFont f = pane->font();
    f.setFamily(face);
    if (size > 0)
        f.setPointSize(size);
    pane->setFont(f);
    pane->document()->setDefaultFont(f);
}

void PaneEditor::setPanesVisible(bool visible)
{
    memo1_->setVisible(visible);
    memo2_->setVisible(visible);
}

void PaneEditor::layOut(const QRect& area)
{
    // Each pane gets half the height, rounded down: an area 301 pixels high gives two panes of
    // 150, with the second starting 150 pixels down.
    const int h = area.height() / 2;
    memo1_->setGeometry(area.x(), area.y(), area.width(), h);
    memo2_->setGeometry(area.x(), area.y() + h, area.width(), h);
}

// ---------------------------------------------------------------------------
// File

void PaneEditor::openSource()
{
    // A cancelled dialog gives an empty path and loads nothing; the source pane takes the focus
    // either way.
    const QString path = dialogs().OpenDlg(window_, kFileFilter);
    if (!path.isEmpty())
        openSourceFile(path);
    memo1_->setFocus();
}

bool PaneEditor::openSourceFile(const QString& path)
{
    QByteArray bytes;
    QString error;
    // A large file reads for a while: the window repaints and timers run
    // meanwhile (input waits until the load's box is there).
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    // processEvents runs only once kOpenTurnMs (50 ms) have passed since the last turn, so
    // ReadDocumentFile can call this often at the cost of a timer check.
    const auto turn = [&sinceTurn] {
        if (sinceTurn.elapsed() >= kOpenTurnMs) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceTurn.restart();
        }
    };
    // On a read error the message is shown and the pane keeps its text.
    if (!ReadDocumentFile(path, &bytes, &error, turn)) {
        ShowError(window_, error);
        return false;
    }
    if (!loadIntoSource(bytes))
        return false;
    memo1_->moveCursor(QTextCursor::Start);
    memo1_->document()->setModified(true);
    return true;
}

bool PaneEditor::loadIntoSource(const QByteArray& bytes)
{
    // A large document reads for a while: a box shows how far the reading
    // has come, and its Cancel leaves the pane as it was. The pane is not
    // drawn while its document is half written.
    QProgressDialog progress(QStringLiteral("Opening the document ..."), QStringLiteral("Cancel"), 0, 1000, window_);
    progress.setObjectName(QStringLiteral("OpenProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kOpenProgressDelayMs);
    progress.setAutoReset(false);
    // The box, once shown, lets events through at each step (it is modal to
    // the window). Before it shows, the window still repaints and timers
    // run at least every kOpenTurnMs; input waits until the box is there.
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    LoadMonitor monitor;
    monitor.progress = [&progress, &sinceTurn](qint64 done, qint64 total) {
        progress.setMaximum(int(total));
        progress.setValue(int(done));
        if (progress.isVisible()) {
            sinceTurn.restart();
        } else if (sinceTurn.elapsed() >= kOpenTurnMs) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceTurn.restart();
        }
    };
    // Polled through the monitor while the document is being replaced, so it reports the box's
    // Cancel.
    monitor.cancelled = [&progress] { return progress.wasCanceled(); };
    // The pane lays nothing out until the document is in and its cursor at
    // the start; then it lays the document out as it does a text set whole,
    // the part shown first. (A cursor moved from the end of the new text
    // would have it lay out all of it at once.)
    memo1_->setUpdatesEnabled(false);
    DocumentKind kind;
    {
        // The pause lives only inside these braces, so it ends, with the cursor already at the
        // start, before updates are turned back on.
        DocumentLayoutPause pause(memo1_->document());
        kind = ReplaceDocumentContent(memo1_->document(), bytes, monitor);
        if (kind != DocumentKind::Cancelled)
            memo1_->moveCursor(QTextCursor::Start);
    }
    memo1_->setUpdatesEnabled(true);
    return kind != DocumentKind::Cancelled;
}

void PaneEditor::saveTarget()
{
    // Nothing happens, not even a dialog, while the target pane is unchanged. A successful save
    // does not clear the flag, so the next Save offers the dialog again.
    if (!memo2_->document()->isModified())
        return;
    QString path = dialogs().SaveDlg(window_, kFileFilter, kDefaultExtension);
    if (path.isEmpty())
        return;
    path = WithDefaultExtension(path, kDefaultExtension);
    QString error;
    if (!WritePlainTextFile(*memo2_->document(), path, &error))
        ShowError(window_, error);
}

void PaneEditor::printTarget()
{
    QPrinter* p = printer();
    if (!dialogs().PrintDialog1(window_, p))
        return;
    QString error;
    if (!PrintDocument(*memo2_->document(), p, &error))
        ShowError(window_, error);
}

void PaneEditor::setUpPrinter() { dialogs().PrinterSetupDialog1(window_, printer()); }

// ---------------------------------------------------------------------------
// Edit

void PaneEditor::undo() { focusedPane()->undo(); }
// These clipboard and history commands go to focusedPane, not to the active pane, so with neither
// pane focused they act on the target.
void PaneEditor::redo() { focusedPane()->redo(); }
void PaneEditor::copy() { focusedPane()->copy(); }
void PaneEditor::paste() { focusedPane()->paste(); }
void PaneEditor::cut() { focusedPane()->cut(); }
void PaneEditor::selectAll() { focusedPane()->selectAll(); }

void PaneEditor::toggleWordWrap()
{
    QTextEdit* pane = focusedPane();
    // Any mode other than NoWrap counts as wrapping. From NoWrap the pane goes to WidgetWidth,
    // otherwise to NoWrap, and only the focused pane changes.
    const bool wrap = pane->lineWrapMode() == QTextEdit::NoWrap;
    pane->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    autoWrap_->setChecked(wrap);
}

void PaneEditor::showWrapMark() { autoWrap_->setChecked(focusedPane()->lineWrapMode() != QTextEdit::NoWrap); }

void PaneEditor::clearActive()
{
    if (QTextEdit* pane = activeEditor())
        clearPane(pane);
}

void PaneEditor::undoActive()
{
    if (QTextEdit* pane = activeEditor())
        pane->undo();
}

void PaneEditor::clearBoth()
{
    // Asks only when the source pane is modified, and the target is then cleared with it even if
    // unchanged. Right after start, with the four starting lines untouched, nothing happens and no
    // question appears.
    if (memo1_->document()->isModified()
        && AskYesNo(window_, QStringLiteral("Warning"), QStringLiteral("Clear all content in both windows?"))) {
        clearPane(memo1_);
        clearPane(memo2_);
    }
    memo1_->setFocus();
}

// ---------------------------------------------------------------------------
// Formatting

void PaneEditor::toggleStyle(int style)
{
    QTextEdit* pane = activeEditor();
    if (!pane)
        return;
    const auto s = static_cast<TextStyle>(style);
    *scratch_ = SelectionAttributes(pane);
    // The style is flipped against what the selection shows: a selection read as bold becomes not
    // bold, and the reverse.
    SetStyle(*scratch_, s, !HasStyle(*scratch_, s));
    currentAttributes().Assign(*scratch_);
    ClearStyles(*scratch_);
    pane->setFocus();
}

void PaneEditor::toggleBold() { toggleStyle(static_cast<int>(TextStyle::Bold)); }
void PaneEditor::toggleItalic() { toggleStyle(static_cast<int>(TextStyle::Italic)); }
void PaneEditor::toggleUnderline() { toggleStyle(static_cast<int>(TextStyle::Underline)); }

void PaneEditor::chooseFont()
{
    if (QTextEdit* pane = activeEditor()) {
        *scratch_ = SelectionAttributes(pane);
        // The dialog starts from the selection's font; a cancel changes nothing but the focus.
        if (std::optional<QFont> chosen = dialogs().FontDialog1(window_, FontOf(*scratch_))) {
            SetFontAttributes(*scratch_, *chosen);
            // To the selection, or with none to the format of text typed from
            // then on: the text already in the pane keeps its look.
            currentAttributes().Assign(*scratch_);
        }
        pane->setFocus();
    }
    ClearStyles(*scratch_);
}

void PaneEditor::chooseColour()
{
    // The dialog starts from the colour chosen last, not from the selection's colour, and the
    // choice is kept even when no pane is active.
    const std::optional<QColor> color = dialogs().ColorDialog1(window_, colour_);
    if (!color)
        return;
    colour_ = *color;
    QTextEdit* pane = activeEditor();
    if (!pane)
        return;
    *scratch_ = SelectionAttributes(pane);
    scratch_->setForeground(*color);
    currentAttributes().Assign(*scratch_);
    ClearStyles(*scratch_);
    pane->setFocus();
}

void PaneEditor::alignSource(Qt::Alignment alignment)
{
    // The source pane, whichever pane is active; the focus stays where it is.
    QTextCursor cursor = memo1_->textCursor();
    QTextBlockFormat format;
    format.setAlignment(alignment);
    // mergeBlockFormat changes only the alignment of each paragraph the pane's selection touches,
    // or of the caret's paragraph, and leaves the other paragraph settings alone; the copied
    // cursor works on the same document.
    cursor.mergeBlockFormat(format);
}

void PaneEditor::alignLeft() { alignSource(Qt::AlignLeft); }
void PaneEditor::alignCentre() { alignSource(Qt::AlignHCenter); }
void PaneEditor::alignRight() { alignSource(Qt::AlignRight); }

// ---------------------------------------------------------------------------
// Find and replace

void PaneEditor::showFind() { findDialog_->present(); }
void PaneEditor::showReplace() { replaceDialog_->present(); }

void PaneEditor::findNext()
{
    QTextEdit* pane = activeEditor();
    if (!pane)
        return;
    const QString what = findRequester_ == replaceDialog_ ? replaceDialog_->findText() : findDialog_->findText();
    const QTextCursor selection = pane->textCursor();
    // From the end of the selection, or from the beginning of the text when
    // nothing is selected (not from the caret).
    const int from = selection.hasSelection() ? selection.selectionEnd() : 0;
    // A negative result means no match: nothing changes and no message is shown, unlike replace.
    const int at = FindForward(pane->document(), what, from);
    if (at < 0)
        return;
    // The find dialog is closed on a match, even when the replace dialog asked.
    if (findDialog_->isVisible())
        findDialog_->close();
    QTextCursor match(pane->document());
    match.setPosition(at);
    // The match is selected for the length of the search text from its start: found at 20, "ab"
    // selects 20 to 22, and the next search starts at 22.
    match.setPosition(at + what.size(), QTextCursor::KeepAnchor);
    pane->setTextCursor(match);
    pane->setFocus();
}

void PaneEditor::replace()
{
    QTextEdit* pane = activeEditor();
    if (!pane)
        return;
    // The pane shows its selection even while the dialog has the focus.
    QPalette palette = pane->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    pane->setPalette(palette);

    const QString what = replaceDialog_->findText();
    const QString with = replaceDialog_->replaceText();
    QTextCursor after;
    int count = 0;
    if (replaceDialog_->replaceAllRequested()) {
        // ReplaceAll counts the replacements and leaves in AFTER the cursor that is shown;
        // ReplaceFirst gives a null cursor when it found nothing.
        count = ReplaceAll(pane->document(), what, with, &after);
    } else {
        after = ReplaceFirst(pane->document(), what, with);
        count = after.isNull() ? 0 : 1;
    }
    if (count == 0) {
        ShowError(window_, QStringLiteral("Cannot find ") + what + QStringLiteral(" string."));
        return;
    }
    after.clearSelection();
    pane->setTextCursor(after);
    window_->activateWindow();
}

} // namespace verbolo
