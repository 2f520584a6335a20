#pragma once
// The translation run's view of the panes part: the source pane read and
// selected, the translation appended to the target pane, the piece field, the
// busy cursor and the message boxes. Status texts go to a function the
// translate command gives it. The host lives as long as one run: the split
// run's pieces go into the target pane through a PaneAppender (all of them
// are in by the time a message box shows, the focus moves or the run ends),
// and the window repaints at the pace of a RepaintPacer meanwhile. The
// source pane shows the piece being translated selected at that pace too,
// the busy cursor stays between pieces, and the hidden piece field is
// written when a message box shows and when the run ends: the pieces are
// read from the source document itself.

#include "core/translationrun.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTextCursor>
#include <QTimer>

#include <functional>
#include <memory>

class QTextBlock;
class QWidget;

namespace verbolo {

class PaneAppender;
class PaneEditor;
class RepaintPacer;

class PaneTranslationHost : public TranslationHost {
public:
    PaneTranslationHost(PaneEditor* panes, QWidget* window, std::function<void(const QString&)> status);
    ~PaneTranslationHost() override;

    bool sourceModified() const override;
    QString sourceText() const override;
    int sourceLength() const override;
    QChar sourceCharAt(int position) const override;
    void selectSource(int start, int length) override;
    QString selectedSourceText() const override;
    void appendTargetLine(const QString& text) override;
    void appendTargetText(const QString& text) override;
    void setPieceText(const QString& text) override;
    void setStatus(const QString& text) override;
    void setBusyCursor(bool busy) override;
    void processMessages() override;
    void focusTarget() override;
    void showMessage(const QString& text, const QString& title) override;
    void showError(const QString& text) override;

private:
    // Long paragraphs of the source pane (kLongParagraph) keep their
    // layout's measurements during the run.
    void keepLayoutOf(const QTextBlock& block);
    // The piece's selection and the piece field as they are now.
    void showSelection();
    void showPiece();
    void showIdleCursor();

    QPointer<PaneEditor> panes_;   // gone when the window closes during the run
    QPointer<QWidget> window_;
    std::function<void(const QString&)> status_;
    bool busy_ = false;                        // as the run last said
    bool busyShown_ = false;
    QTimer idleTimer_;                         // shows the normal cursor when the run stays idle
    std::unique_ptr<RepaintPacer> pacer_;
    std::unique_ptr<PaneAppender> appender_;
    QList<QTextCursor> keptLayouts_;           // in the long paragraphs that keep theirs
    QTextCursor selection_;                    // the piece in the source document
    bool selectionShown_ = true;
    QElapsedTimer sinceSelectionShown_;        // invalid before the first
    QTimer selectionTimer_;                    // shows the last selection when the interval is over
    QString piece_;
    bool pieceShown_ = true;
};

} // namespace verbolo
