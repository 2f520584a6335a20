#include "ui/translate/panetranslationhost.h"

#include "ui/panes/paneappender.h"
#include "ui/panes/paneeditor.h"
#include "ui/panes/unbrokenruns.h"
#include "ui/translate/repaintpacer.h"
#include "common/appmessages.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

namespace verbolo {

PaneTranslationHost::PaneTranslationHost(PaneEditor* panes, QWidget* window,
                                         std::function<void(const QString&)> status)
    : panes_(panes),
      window_(window),
      status_(std::move(status)),
      pacer_(std::make_unique<RepaintPacer>(window)),
      appender_(std::make_unique<PaneAppender>(panes ? panes->target() : nullptr))
{
    selectionTimer_.setSingleShot(true);
    selectionTimer_.callOnTimeout([this] { showSelection(); });
    idleTimer_.setSingleShot(true);
    idleTimer_.callOnTimeout([this] { showIdleCursor(); });
}

PaneTranslationHost::~PaneTranslationHost()
{
    appender_.reset();
    showSelection();
    showPiece();
    for (const QTextCursor& kept : std::as_const(keptLayouts_))
        if (!kept.isNull())
            kept.block().layout()->setCacheEnabled(false);
    busy_ = false;
    showIdleCursor();
}

bool PaneTranslationHost::sourceModified() const { return panes_ && panes_->source()->document()->isModified(); }

QString PaneTranslationHost::sourceText() const { return panes_ ? panes_->source()->toPlainText() : QString(); }

int PaneTranslationHost::sourceLength() const
{
    return panes_ ? panes_->source()->document()->characterCount() - 1 : 0;
}

QChar PaneTranslationHost::sourceCharAt(int position) const
{
    return panes_ ? panes_->source()->document()->characterAt(position) : QChar();
}

// The selection goes into the source pane at once after a pause, and then
// at most at the repaint pace: selecting in the pane has it make the
// selection visible, which measures the text around it.
void PaneTranslationHost::selectSource(int start, int length)
{
    if (!panes_)
        return;
    QTextDocument* source = panes_->source()->document();
    const int end = qMin(start + length, source->characterCount() - 1);
    keepLayoutOf(source->findBlock(start));
    keepLayoutOf(source->findBlock(end));
    selection_ = QTextCursor(source);
    // Placed inside an edit (which changes nothing): a cursor placed outside
    // one measures where it lands on its line.
    selection_.beginEditBlock();
    selection_.setPosition(start);
    selection_.setPosition(end, QTextCursor::KeepAnchor);
    selection_.endEditBlock();
    selectionShown_ = false;
    const qint64 waited = sinceSelectionShown_.isValid() ? sinceSelectionShown_.elapsed() : RepaintPacer::kIntervalMs;
    if (waited >= RepaintPacer::kIntervalMs)
        showSelection();
    else if (!selectionTimer_.isActive())
        selectionTimer_.start(int(RepaintPacer::kIntervalMs - waited));
}

void PaneTranslationHost::showSelection()
{
    selectionTimer_.stop();
    if (selectionShown_ || !panes_ || selection_.isNull())
        return;
    panes_->source()->setTextCursor(selection_);
    selectionShown_ = true;
    sinceSelectionShown_.start();
}

void PaneTranslationHost::showPiece()
{
    if (pieceShown_ || !panes_)
        return;
    panes_->piece()->setPlainText(piece_);
    pieceShown_ = true;
}

// Placing the cursor in a paragraph measures the paragraph's text from its
// start, which Qt does again after each repaint unless the paragraph's
// layout keeps what it measured: for a paragraph of a megabyte that is a
// third of a second for each piece. The run has the long paragraphs it
// selects in keep it while it runs.
void PaneTranslationHost::keepLayoutOf(const QTextBlock& block)
{
    if (!block.isValid() || block.length() < kLongParagraph || block.layout()->cacheEnabled())
        return;
    block.layout()->setCacheEnabled(true);
    keptLayouts_ << QTextCursor(block);
}

// The selection as plain text: paragraph and line separators become line
// breaks and non-breaking spaces plain ones, as in the pane's plain text.
// (Read straight from the document: a selection fragment would copy the
// piece into a document of its own.)
QString PaneTranslationHost::selectedSourceText() const
{
    if (!panes_)
        return QString();
    QString text = selection_.selectedText();
    for (QChar& c : text) {
        switch (c.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case 0xFDD0:
        case 0xFDD1:
            c = QLatin1Char('\n');
            break;
        case QChar::Nbsp:
            c = QLatin1Char(' ');
            break;
        default:
            break;
        }
    }
    return text;
}

void PaneTranslationHost::appendTargetLine(const QString& text)
{
    if (!panes_)
        return;
    appender_->flush();
    WrapForAppendedText(panes_->target(), text);
    QTextCursor c(panes_->target()->document());
    c.movePosition(QTextCursor::End);
    // An empty last line (an empty pane, or a text that ends with a line
    // break) takes the text; otherwise it goes on a line of its own. The
    // length says so without copying a long last line.
    if (c.block().length() > 1)
        c.insertBlock();
    KeepLayoutOfLongLastParagraph(panes_->target(), text);
    c.insertText(text);
}

void PaneTranslationHost::appendTargetText(const QString& text)
{
    if (panes_)
        appender_->append(text);
}

void PaneTranslationHost::setPieceText(const QString& text)
{
    piece_ = text;
    pieceShown_ = false;
}

void PaneTranslationHost::setStatus(const QString& text)
{
    if (panes_ && status_)
        status_(text);
}

// The busy cursor stays between two pieces: it goes back only when the run
// has not been busy for a repaint interval, before a message box shows and
// when the run ends (changing the cursor is a round trip to the display).
void PaneTranslationHost::setBusyCursor(bool busy)
{
    busy_ = busy;
    if (!busy) {
        if (busyShown_ && !idleTimer_.isActive())
            idleTimer_.start(RepaintPacer::kIntervalMs);
        return;
    }
    idleTimer_.stop();
    if (!busyShown_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        busyShown_ = true;
    }
}

void PaneTranslationHost::showIdleCursor()
{
    idleTimer_.stop();
    if (busy_ || !busyShown_)
        return;
    QApplication::restoreOverrideCursor();
    busyShown_ = false;
}

void PaneTranslationHost::processMessages() { QCoreApplication::processEvents(); }

void PaneTranslationHost::focusTarget()
{
    appender_->flush();
    if (panes_ && window_ && window_->isVisible())
        panes_->target()->setFocus();
}

void PaneTranslationHost::showMessage(const QString& text, const QString& title)
{
    appender_->flush();
    showIdleCursor();
    showSelection();
    showPiece();
    ShowMessage(window_, text, title);
}

void PaneTranslationHost::showError(const QString& text)
{
    appender_->flush();
    showIdleCursor();
    showSelection();
    showPiece();
    ShowError(window_, text);
}

} // namespace verbolo
