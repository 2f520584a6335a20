#pragma once
// What a start-up benchmark's child process reports to its parent, one line
// on standard output each: "<event> <milliseconds> <resident KiB> <gl>".
// The milliseconds are measured inside the child from a point the event
// names (0 when the parent times the event from the child's start); <gl> is
// 1 when an OpenGL driver is mapped into the process at that moment.
//
// A page counts as painted when the X server shows its colour in the middle
// of the browser area: that is what the user sees, whatever Qt WebEngine's
// own notion of "loaded" says.

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

namespace startupprobe {

// The colour of the local page the web children load.
inline const QColor kPageColour(31, 122, 60);

inline QByteArray PageHtml()
{
    return "<!DOCTYPE html><html><head><title>Probe</title></head>"
           "<body style=\"margin:0;background:#1f7a3c\">page</body></html>";
}

inline long ResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Whether Mesa's driver (and with it LLVM) has been loaded.
inline bool OpenGlLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = maps.readAll();
    return all.contains("libLLVM") || all.contains("_dri.so") || all.contains("libGLX_mesa");
}

inline void Report(const char* event, double ms)
{
    std::printf("%s %.1f %ld %d\n", event, ms, ResidentKb(), OpenGlLoaded() ? 1 : 0);
    std::fflush(stdout);
}

// Calls DONE once WINDOW has been painted for the first time.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* window, std::function<void()> done) : window_(window), done_(std::move(done))
    {
        window_->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Paint && done_) {
            window_->removeEventFilter(this);
            auto done = std::move(done_);
            done_ = nullptr;
            QTimer::singleShot(0, this, done);
        }
        return false;
    }

private:
    QWidget* window_;
    std::function<void()> done_;
};

// Polls the screen until the middle of AREA shows the page colour, then
// calls DONE. Gives up (DONE with false) after TIMEOUTMS.
class PagePainted : public QObject {
public:
    PagePainted(QWidget* area, std::function<void(bool)> done, int timeoutMs = 60000)
        : area_(area), done_(std::move(done)), timeoutMs_(timeoutMs)
    {
        clock_.start();
        connect(&timer_, &QTimer::timeout, this, &PagePainted::look);
        timer_.start(5);
    }

private:
    void look()
    {
        if (area_->isVisible() && area_->width() > 20 && area_->height() > 20) {
            const QPoint centre = area_->mapToGlobal(area_->rect().center());
            QScreen* screen = QGuiApplication::primaryScreen();
            const QImage shot = screen->grabWindow(0, centre.x() - 2, centre.y() - 2, 4, 4).toImage();
            if (!shot.isNull()) {
                const QColor c = shot.pixelColor(1, 1);
                if (qAbs(c.red() - kPageColour.red()) < 6 && qAbs(c.green() - kPageColour.green()) < 6
                    && qAbs(c.blue() - kPageColour.blue()) < 6)
                    return finish(true);
            }
        }
        if (clock_.elapsed() > timeoutMs_)
            finish(false);
    }
    void finish(bool ok)
    {
        timer_.stop();
        if (done_) {
            auto done = std::move(done_);
            done_ = nullptr;
            done(ok);
        }
    }

    QWidget* area_;
    std::function<void(bool)> done_;
    int timeoutMs_;
    QElapsedTimer clock_;
    QTimer timer_;
};

} // namespace startupprobe
