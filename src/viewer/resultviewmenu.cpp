/*
 * Builds and runs the right-click menu of a result view. The constructor makes the Copy, Select
 * All, Encoding, Display Font, Print and Reload entries and also adds the actions with shortcuts
 * to the view, so those keys work in the page. Update runs each time the menu is about to show and
 * enables entries from the current selection, from whether a print is running and from whether a
 * file was given. SetEncoding reloads the given file either as a plain local file or through
 * EncodedFileScheme with the chosen charset. Printing sets a flag that blocks a second print until
 * the view reports the end of the job, which is then emitted as printed.
 */
#include "viewer/resultviewmenu.h"

#include "common/appmessages.h"
#include "viewer/encodedfilescheme.h"

#include <QAction>
#include <QActionGroup>
#include <QFontDialog>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace verbolo {

const QList<ResultViewMenu::Encoding>& ResultViewMenu::Encodings()
{
    // An empty charset stands for the file's own header line; it is the first entry and the one
    // checked at the start.
    static const QList<Encoding> list = {
        {QString(), QStringLiteral("As the File Says")},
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
        {QStringLiteral("UTF-8"), QStringLiteral("Unicode (UTF-8)")},
    };
    return list;
}

ResultViewMenu::ResultViewMenu(QWebEngineView* view) : QObject(view), view_(view)
{
    menu_ = new QMenu(view);
    menu_->setObjectName(QStringLiteral("ViewerMenu"));

    copy_ = menu_->addAction(tr("&Copy"), this, &ResultViewMenu::Copy);
    copy_->setObjectName(QStringLiteral("CopyItem"));
    copy_->setShortcut(QKeySequence::Copy);
    selectAll_ = menu_->addAction(tr("Select &All"), this, &ResultViewMenu::SelectAll);
    selectAll_->setObjectName(QStringLiteral("SelectAllItem"));
    selectAll_->setShortcut(QKeySequence::SelectAll);
    menu_->addSeparator();

    encodingMenu_ = menu_->addMenu(tr("&Encoding"));
    encodingMenu_->setObjectName(QStringLiteral("EncodingMenu"));
    encodingGroup_ = new QActionGroup(this);
    encodingGroup_->setExclusive(true);
    for (const Encoding& e : Encodings()) {
        QAction* a = encodingMenu_->addAction(e.title);
        // The first entry's object name is just "Encoding:", because its charset is empty.
        a->setObjectName(QStringLiteral("Encoding:") + e.charset);
        a->setData(e.charset);
        a->setCheckable(true);
        // Only the empty-charset entry starts checked; the exclusive group keeps a single check
        // after that.
        a->setChecked(e.charset.isEmpty());
        encodingGroup_->addAction(a);
        // The separator sets the file's own choice apart from the named sets below it.
        if (e.charset.isEmpty())
            encodingMenu_->addSeparator();
        connect(a, &QAction::triggered, this, [this, a] { SetEncoding(a->data().toString()); });
    }
    font_ = menu_->addAction(tr("Display &Font ..."), this, &ResultViewMenu::ChooseFont);
    font_->setObjectName(QStringLiteral("FontItem"));
    menu_->addSeparator();
    print_ = menu_->addAction(tr("&Print ..."), this, &ResultViewMenu::Print);
    print_->setObjectName(QStringLiteral("PrintItem"));
    print_->setShortcut(QKeySequence::Print);
    reload_ = menu_->addAction(tr("&Reload"), this, &ResultViewMenu::Reload);
    reload_->setObjectName(QStringLiteral("ReloadItem"));
    reload_->setShortcut(QKeySequence::Refresh);

    // The shortcuts work in the page as well as in the menu.
    for (QAction* a : {copy_, selectAll_, print_, reload_}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        view->addAction(a);
    }

    // The view's own menu is replaced: a right click sends the position to Popup, which maps it to
    // screen coordinates.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &ResultViewMenu::Popup);
    // The flag is cleared and the Print entry is enabled again before printed is emitted, so a
    // handler of printed can start another print.
    connect(view, &QWebEngineView::printFinished, this, [this](bool ok) {
        printing_ = false;
        Update();
        emit printed(ok);
    });
    // A print asked for by the page itself goes the same way.
    connect(view->page(), &QWebEnginePage::printRequested, this, &ResultViewMenu::Print);
    connect(menu_, &QMenu::aboutToShow, this, &ResultViewMenu::Update);
}

ResultViewMenu::~ResultViewMenu() = default;

void ResultViewMenu::Popup(const QPoint& pos)
{
    if (view_)
        menu_->popup(view_->mapToGlobal(pos));
}

void ResultViewMenu::Update()
{
    if (!view_)
        return;
    copy_->setEnabled(view_->page()->hasSelection());
    print_->setEnabled(!printing_);
    // The Encoding submenu stays disabled until SetFile has given a path.
    encodingMenu_->setEnabled(!file_.isEmpty());
}

void ResultViewMenu::SetFile(const QString& path)
{
    file_ = path;
    EncodedFileScheme::forProfile(view_->page()->profile())->allowFile(path);
}

void ResultViewMenu::SetEncoding(const QString& charset)
{
    encoding_ = charset;
    // The checks are set here as well, so a call made from code matches the menu just as a click
    // does.
    for (QAction* a : encodingGroup_->actions())
        a->setChecked(a->data().toString() == charset);
    // The chosen charset is kept even with no file; only the reload is skipped.
    if (!view_ || file_.isEmpty())
        return;
    // With an empty charset the file loads as a plain local file, so its own label decides the
    // decoding.
    view_->load(charset.isEmpty() ? QUrl::fromLocalFile(file_) : EncodedFileScheme::urlFor(file_, charset));
}

void ResultViewMenu::SetDisplayFont(const QFont& font)
{
    QWebEngineSettings* s = view_->settings();
    s->setFontFamily(QWebEngineSettings::StandardFont, font.family());
    s->setFontFamily(QWebEngineSettings::SansSerifFont, font.family());
    s->setFontFamily(QWebEngineSettings::SerifFont, font.family());
    // Point sizes as the screen shows them: 12 points are 16 pixels.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : qRound(font.pointSizeF() * 4 / 3);
    if (pixels > 0)
        s->setFontSize(QWebEngineSettings::DefaultFontSize, pixels);
}

QFont ResultViewMenu::DisplayFont() const
{
    const QWebEngineSettings* s = view_->settings();
    QFont f(s->fontFamily(QWebEngineSettings::StandardFont));
    // Reads back the family and pixel size that SetDisplayFont wrote, so the font dialog opens on
    // the current choice.
    f.setPixelSize(s->fontSize(QWebEngineSettings::DefaultFontSize));
    return f;
}

void ResultViewMenu::ChooseFont()
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, DisplayFont(), view_ ? view_->window() : nullptr,
                                              tr("Display Font"));
    if (ok)
        SetDisplayFont(chosen);
}

void ResultViewMenu::PrintTo(QPrinter* printer)
{
    // The flag is set before the job starts and cleared only by the printFinished handler.
    printing_ = true;
    view_->print(printer);
}

void ResultViewMenu::Print()
{
    // Returns early while a job is running, whether this print was asked for from the menu or by
    // the page.
    if (!view_ || printing_)
        return;
    // A fresh printer is made for each print and is kept as a member because the job runs on after
    // this method returns.
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setDocName(view_->title().isEmpty() ? QStringLiteral("Result") : view_->title());
    QPrintDialog dialog(printer_.get(), view_->window());
    // A cancelled dialog returns before the flag is set, so nothing stays blocked.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The job runs on after this returns; a failure is told once it ends.
    connect(this, &ResultViewMenu::printed, this, [this](bool ok) {
        if (!ok)
            ShowError(view_ ? view_->window() : nullptr, tr("The page could not be printed."));
    }, Qt::SingleShotConnection);
    PrintTo(printer_.get());
}

void ResultViewMenu::SelectAll()
{
    if (view_)
        view_->page()->triggerAction(QWebEnginePage::SelectAll);
}

void ResultViewMenu::Copy()
{
    if (view_)
        view_->page()->triggerAction(QWebEnginePage::Copy);
}

void ResultViewMenu::Reload()
{
    if (view_)
        view_->page()->triggerAction(QWebEnginePage::Reload);
}

} // namespace verbolo
