#pragma once
// The page menu of every browser, opened by a right click in the page:
// Back, Forward, Reload, Copy, Select All, the Encoding submenu (the page's
// bytes shown again in another character set), Display Font and Print. It
// runs the browser's own commands; the main program's web view and Runeview
// both get it from here.

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QActionGroup;
class QMenu;
class QPoint;
class QWebEngineView;

namespace verbolo {

class Browser;

class PageMenu : public QObject {
    Q_OBJECT
public:
    struct Encoding {
        QString charset; // empty: as the page says
        QString title;
    };
    // The character sets offered, the page's own choice first.
    static const QList<Encoding>& Encodings();

    // Serves VIEW, which shows BROWSER's pages.
    PageMenu(QWebEngineView* view, Browser* browser);

    QMenu* menu() const { return menu_; }

private:
    void popup(const QPoint& pos);
    void update();
    void chooseFont();

    QPointer<QWebEngineView> view_;
    Browser* browser_;
    QMenu* menu_ = nullptr;
    QMenu* encodingMenu_ = nullptr;
    QActionGroup* encodingGroup_ = nullptr;
    QAction *back_ = nullptr, *forward_ = nullptr, *reload_ = nullptr, *copy_ = nullptr, *selectAll_ = nullptr;
    QAction *font_ = nullptr, *print_ = nullptr;
};

} // namespace verbolo
