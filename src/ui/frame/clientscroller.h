#pragma once
// The window's client area with its automatic scroll bars. The text view
// gives each pane half of what the window's outer height leaves after the
// menu, the toolbar and the status line as the window was designed; where
// the desktop's frame and bars take more than that, the panes reach below
// the visible area and the area scrolls, so that every line of both panes
// can be reached. The web view fits the visible area and has no scroll bar.

#include <QScrollArea>

#include <functional>

namespace verbolo {

class ClientScroller : public QScrollArea {
public:
    // CLIENT is the area the toolbar, the panes and the web view live on.
    ClientScroller(QWidget* client, QWidget* parent);

    // Called whenever the visible part changes size (a scroll bar coming or
    // going included), to lay the client out again.
    void setLayOut(std::function<void()> layOut) { layOut_ = std::move(layOut); }

    // Sizes the client to the visible width and to at least CONTENTHEIGHT;
    // with SCROLLS false it has exactly the visible size and no scroll bar.
    void fit(int contentHeight, bool scrolls);

    QSize visibleSize() const;

protected:
    bool viewportEvent(QEvent* event) override;

private:
    std::function<void()> layOut_;
    bool layingOut_ = false;
};

} // namespace verbolo
