#pragma once
// PaneEditor, the panes part of the main window: the source pane Memo1, the
// target pane Memo2, the hidden piece field Memo3, the panes' context menu
// PopMenu, which pane is active, and every command that works on the panes:
// open, save, print, clipboard, undo and redo, clear, find and replace, font,
// colour, bold, italic, underline, alignment and word wrap.
//
// The modified flag of a pane is its document's own (QTextDocument::
// isModified): typing, pasting, cutting, dropping and formatting set it;
// clearing a pane resets it. Opening a document into the source pane sets it,
// so that the document can be translated straight away. Whatever adds text to
// the target pane must leave its flag set, so that the result can be saved
// and exported.

#include <QColor>
#include <QObject>
#include <QTextCharFormat>

#include <memory>

class QAction;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QTextEdit;
class QWidget;

namespace verbolo {

class FindDialog;
class PaneDialogs;
class ReplaceDialog;
class TextAttributes;

// The pane the formatting and clearing commands work on: the one that had
// the focus last, none before either had it.
enum class ActivePane { None, Source, Target };

class PaneEditor : public QObject {
    Q_OBJECT
public:
    // Makes the panes on CLIENT; dialogs, the context menu and message boxes
    // belong to WINDOW.
    PaneEditor(QWidget* client, QWidget* window);
    ~PaneEditor() override;

    QTextEdit* source() const { return memo1_; }
    QTextEdit* target() const { return memo2_; }
    QPlainTextEdit* piece() const { return memo3_; }
    QMenu* popMenu() const { return popMenu_; }

    ActivePane activePane() const { return activePane_; }
    void setActivePane(ActivePane pane) { activePane_ = pane; }
    QTextEdit* activeEditor() const;       // the pane activePane() names, or null
    QTextEdit* focusedPane() const;        // the source pane if focused, else the target

    // Where the formatting commands write: the active pane's selection, or
    // its typing format when nothing is selected.
    TextAttributes currentAttributes();
    // Empties a pane as one step that Undo takes back; resets its modified flag.
    void clearPane(QTextEdit* pane);
    // Gives PANE the font FACE at SIZE points (a size of 0 or less keeps its size).
    static void setPaneFont(QTextEdit* pane, const QString& face, int size);

    // The standard dialogs; tests put scripted ones in place.
    PaneDialogs& dialogs();
    void setDialogs(std::shared_ptr<PaneDialogs> dialogs);
    QPrinter* printer();                   // kept for the run: the printer setup's choices
    FindDialog* findDialog() const { return findDialog_; }
    ReplaceDialog* replaceDialog() const { return replaceDialog_; }
    // The scratch format the formatting commands build their change in;
    // empty between commands.
    QTextCharFormat scratch() const { return *scratch_; }
    QColor lastColour() const { return colour_; }  // the colour chosen last (black at first)

    // Shows or hides both panes; places them one above the other in AREA.
    void setPanesVisible(bool visible);
    void layOut(const QRect& area);

public slots:
    // file
    void openSource();        // the open dialog, then the document into the source pane
    // The document at PATH into the source pane, as Open does (a file given
    // when the program starts); false, with the error shown, when unreadable.
    bool openSourceFile(const QString& path);
    void saveTarget();        // the target pane as plain text, when it has changed
    void printTarget();
    void setUpPrinter();
    // editing: the focused pane
    void undo();
    void redo();
    void copy();
    void paste();
    void cut();
    void selectAll();
    void toggleWordWrap();
    void showWrapMark();      // the context menu's check mark follows the focused pane
    // editing: the active pane
    void clearActive();
    void undoActive();
    void clearBoth();         // asks first; only when the source pane has changed
    // find and replace
    void showFind();
    void showReplace();
    void findNext();
    void replace();
    // formatting
    void chooseFont();
    void chooseColour();
    void toggleBold();
    void toggleItalic();
    void toggleUnderline();
    void alignLeft();
    void alignCentre();
    void alignRight();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // How long opening a document runs before its progress box shows.
    static constexpr int kOpenProgressDelayMs = 400;
    // How long opening a document goes on at most without letting events
    // through (repaints and timers; input only once the box shows).
    static constexpr int kOpenTurnMs = 50;

private:
    // Reads BYTES into the source pane with a progress box that can cancel
    // the reading; false when it was cancelled and the pane kept its text.
    bool loadIntoSource(const QByteArray& bytes);
    void buildPopMenu();
    void connectSearchDialogs();
    void toggleStyle(int style);
    void alignSource(Qt::Alignment alignment);

    QWidget* window_;
    QTextEdit* memo1_ = nullptr;
    QTextEdit* memo2_ = nullptr;
    QPlainTextEdit* memo3_ = nullptr;
    QMenu* popMenu_ = nullptr;
    QAction* autoWrap_ = nullptr;
    ActivePane activePane_ = ActivePane::None;
    FindDialog* findDialog_ = nullptr;
    ReplaceDialog* replaceDialog_ = nullptr;
    QObject* findRequester_ = nullptr;     // the dialog whose Find Next was pressed
    std::shared_ptr<QTextCharFormat> scratch_;
    QColor colour_ = Qt::black;
    std::shared_ptr<PaneDialogs> dialogs_;
    std::shared_ptr<QPrinter> printer_;
};

} // namespace verbolo
