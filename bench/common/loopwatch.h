#pragma once
// The longest wait between two turns of the event loop while it runs: a
// 5 ms timer notes the longest time between two of its ticks from start()
// to stop(). Header only; the benchmarks include it by its path.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace verbolo::bench {

class LoopWatch {
public:
    LoopWatch()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { longest_ = std::max(longest_, clock_.restart()); });
    }
    void start()
    {
        longest_ = 0;
        clock_.start();
        timer_.start();
    }
    // The longest gap in milliseconds since start(), the last one included.
    qint64 stop()
    {
        timer_.stop();
        return std::max(longest_, clock_.elapsed());
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

} // namespace verbolo::bench
