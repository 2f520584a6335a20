/*
 * Builds the right-click menu for a QWebEngineView and routes each item to a Browser command. The
 * constructor creates every action once. update runs on popup and again whenever the menu is about
 * to show: it enables items from the page's history and selection and the browser's address, and
 * checks the encoding that matches Browser::Encoding. The encoding items come from one static list
 * whose empty charset stands for the page's own choice.
 */
#include "web/webengine/pagemenu.h"

#include "web/browser.h"

#include <QAction>
#include <QActionGroup>
#include <QFontDialog>
#include <QMenu>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace verbolo {

const QList<PageMenu::Encoding>& PageMenu::Encodings()
{
    // Built once, on the first call; the empty charset comes first and the menu puts a separator
    // after it.
    static const QList<Encoding> list = {
        {QString(), QStringLiteral("As the Page Says")},
        {QStringLiteral("EUC-JP"), QStringLiteral("Japanese (EUC-JP)")},
        {QStringLiteral("Shift_JIS"), QStringLiteral("Japanese (Shift_JIS)")},
        {QStringLiteral("EUC-KR"), QStringLiteral("Korean (EUC-KR)")},
        {QStringLiteral("gb2312"), QStringLiteral("Chinese Simplified (GB2312)")},
        {QStringLiteral("GB18030"), QStringLiteral("Chinese Simplified (GB18030)")},
        {QStringLiteral("Big5"), QStringLiteral("Chinese Traditional (Big5)")},
        {QStringLiteral("iso-8859-5"), QStringLiteral("Cyrillic (ISO 8859-5)")},
        {QStringLiteral("windows-1251"), QStringLiteral("Cyrillic (Windows-1251)")},
        {QStringLiteral("KOI8-R"), QStringLiteral("Cyrillic (KOI8-R)")},
        {QStringLiteral("iso-8859-1"), QStringLiteral("Western (ISO 8859-1)")},
        {QStringLiteral("windows-1252"), QStringLiteral("Western (Windows-1252)")},
        {QStringLiteral("UTF-8"), QStringLiteral("Unicode (UTF-8)")},
    };
    return list;
}

PageMenu::PageMenu(QWebEngineView* view, Browser* browser) : QObject(view), view_(view), browser_(browser)
{
    menu_ = new QMenu(view);
    menu_->setObjectName(QStringLiteral("PageMenu"));
    // Each item is given an object name such as "BackItem"; the slot type differs for each lambda,
    // hence the generic parameter.
    auto item = [this](const QString& text, const char* name, auto slot) {
        QAction* a = menu_->addAction(text, this, slot);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };

    back_ = item(tr("&Back"), "BackItem", [this] { browser_->GoBack(); });
    forward_ = item(tr("&Forward"), "ForwardItem", [this] { browser_->GoForward(); });
    reload_ = item(tr("&Reload"), "ReloadItem", [this] { browser_->Refresh(); });
    reload_->setShortcut(QKeySequence::Refresh);
    menu_->addSeparator();
    copy_ = item(tr("&Copy"), "CopyItem", [this] { browser_->Copy(); });
    copy_->setShortcut(QKeySequence::Copy);
    selectAll_ = item(tr("Select &All"), "SelectAllItem", [this] { browser_->SelectAll(); });
    selectAll_->setShortcut(QKeySequence::SelectAll);
    menu_->addSeparator();

    encodingMenu_ = menu_->addMenu(tr("&Encoding"));
    encodingMenu_->setObjectName(QStringLiteral("EncodingMenu"));
    encodingGroup_ = new QActionGroup(this);
    // Exclusive, so checking one encoding unchecks the one checked before.
    encodingGroup_->setExclusive(true);
    for (const Encoding& e : Encodings()) {
        QAction* a = encodingMenu_->addAction(e.title);
        // Names run "Encoding:UTF-8" and so on, and plain "Encoding:" for the page's own choice.
        a->setObjectName(QStringLiteral("Encoding:") + e.charset);
        // The charset kept here is what update compares with Browser::Encoding and what triggered
        // passes to SetEncoding.
        a->setData(e.charset);
        a->setCheckable(true);
        encodingGroup_->addAction(a);
        if (e.charset.isEmpty())
            encodingMenu_->addSeparator();
        connect(a, &QAction::triggered, this, [this, a] { browser_->SetEncoding(a->data().toString()); });
    }
    font_ = item(tr("Display &Font ..."), "FontItem", [this] { chooseFont(); });
    menu_->addSeparator();
    print_ = item(tr("&Print ..."), "PrintItem", [this] { browser_->Print(); });
    print_->setShortcut(QKeySequence::Print);

    // The shortcuts work in the page as well as in the menu.
    for (QAction* a : {reload_, copy_, selectAll_, print_}) {
        // The shortcuts fire while focus is anywhere inside the view, not only while the menu is
        // open.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        view->addAction(a);
    }

    // Replaces the view's default context menu with the customContextMenuRequested signal.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &PageMenu::popup);
    // Keeps the items current however the menu comes to be opened.
    connect(menu_, &QMenu::aboutToShow, this, &PageMenu::update);
}

void PageMenu::popup(const QPoint& pos)
{
    // view_ is a QPointer and becomes null once the view is deleted.
    if (!view_)
        return;
    update();
    menu_->popup(view_->mapToGlobal(pos));
}

void PageMenu::update()
{
    if (!view_)
        return;
    QWebEnginePage* page = view_->page();
    back_->setEnabled(page->history()->canGoBack());
    forward_->setEnabled(page->history()->canGoForward());
    // A page counts as shown when the browser reports an address; Reload, Encoding and Print
    // depend on it.
    const bool shown = !browser_->LocationURL().isEmpty();
    reload_->setEnabled(shown);
    copy_->setEnabled(page->hasSelection());
    encodingMenu_->setEnabled(shown);
    print_->setEnabled(shown);
    const QString current = browser_->Encoding();
    // An empty current charset checks "As the Page Says"; a charset missing from the list leaves
    // no item checked.
    for (QAction* a : encodingGroup_->actions())
        a->setChecked(a->data().toString() == current);
}

void PageMenu::chooseFont()
{
    bool ok = false;
    // The dialog starts from the current display font and has no parent once the view is gone.
    const QFont chosen = QFontDialog::getFont(&ok, browser_->DisplayFont(), view_ ? view_->window() : nullptr,
                                              tr("Display Font"));
    // Cancelling the dialog leaves the font as it was.
    if (ok)
        browser_->SetDisplayFont(chosen);
}

} // namespace verbolo
