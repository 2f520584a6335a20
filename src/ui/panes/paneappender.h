#pragma once
// PaneAppender adds text to the end of a pane piece after piece, as the split
// run produces it, at a cost that follows what is added, not what the pane
// already holds. Pieces that come in quick succession go into the pane
// together: the first piece after a pause goes in at once, later ones at most
// every kFlushIntervalMs (longer while each insertion takes long). Whatever
// is still held goes in when flush() is called and when the appender ends.
// Each insertion is one edit; the appender's insertions join into one undo
// step for as long as nothing else changes the pane in between. The view is
// not moved.
//
// Qt's text edit lays out each insertion as it goes in, so the layout of a
// run costs about what laying its text out once costs, in steps of what
// came within an interval. A paragraph that grows long while pieces join it
// keeps its layout's measurements (unbrokenruns), so that laying it out
// again does not measure all of it again; and an insertion that took long
// makes the appender wait longer before the next, so that laying out stays
// a small part of the run.

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class QTextEdit;

namespace verbolo {

class PaneAppender {
public:
    // How long pieces are gathered before they go into the pane.
    static constexpr int kFlushIntervalMs = 100;

    explicit PaneAppender(QTextEdit* pane);
    ~PaneAppender();
    PaneAppender(const PaneAppender&) = delete;
    PaneAppender& operator=(const PaneAppender&) = delete;

    // TEXT after the pane's text (and after what is still held).
    void append(const QString& text);
    // Puts what is held into the pane now.
    void flush();
    bool holding() const { return !held_.isEmpty(); }

private:
    QPointer<QTextEdit> pane_;
    QStringList held_;
    QTimer timer_;                 // puts held text in when the interval is over
    QElapsedTimer sinceFlush_;     // invalid before the first insertion
    qint64 pauseMs_ = kFlushIntervalMs;  // between two insertions
    bool inserting_ = false;
    bool joinNext_ = false;        // the last edit of the pane was the appender's
    QMetaObject::Connection watch_;
};

} // namespace verbolo
