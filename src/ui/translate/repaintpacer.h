#pragma once
// RepaintPacer spaces out a window's repaints while a run lets messages
// through many times a second: the window repaints at most every
// kIntervalMs, so drawing the panes and the status line again after each
// piece does not cost more than the piece itself. Input, timers and the
// network go on as before; a repaint held back is made when the interval is
// over, and once more when the pacer ends.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace verbolo {

class RepaintPacer : public QObject {
public:
    static constexpr int kIntervalMs = 100;

    explicit RepaintPacer(QWidget* window);
    ~RepaintPacer() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void requestRepaint();

    QPointer<QWidget> window_;
    QElapsedTimer sincePaint_;
    QTimer timer_;
    bool heldBack_ = false;   // a repaint waits for the timer
    bool passNext_ = false;   // the request the timer posted
};

} // namespace verbolo
