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
// While the appender lives, the text it adds is not laid out where the view
// does not show it (a pane with the tail-holding layout, see
// tailholdinglayout.h): text whose paragraph starts below the visible area,
// and all text added once the last paragraph reaches below it (laying a
// long paragraph out again would cost as much as all of it). What is held
// is laid out from the top when the user scrolls near it or resizes the
// pane (at once as far as the view reaches, the rest in steps between
// events), and all of it at once when the user presses a key in the pane or
// selects into the held text. When the appender ends, it is laid out in
// steps between events once the event loop runs again.

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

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
    class InputWatch;
    enum class Need {
        Everything,      // a key, which may take the view anywhere
        View,            // a new size
        IfScrolledNear,  // the view moved
        IfSelectedInto,  // the selection changed
    };

    void layOutForView(Need need);
    bool lastParagraphReachesBelowView() const;

    QPointer<QTextEdit> pane_;
    QStringList held_;
    QTimer timer_;                 // puts held text in when the interval is over
    QElapsedTimer sinceFlush_;     // invalid before the first insertion
    qint64 pauseMs_ = kFlushIntervalMs;  // between two insertions
    bool inserting_ = false;
    bool joinNext_ = false;        // the last edit of the pane was the appender's
    QMetaObject::Connection watch_;
    std::unique_ptr<InputWatch> input_;
};

} // namespace verbolo
