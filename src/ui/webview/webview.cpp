#include "ui/webview/webview.h"

#include "ui/webview/listchoicebox.h"

#include "common/localservice.h"
#include "core/languages.h"
#include "core/services.h"
#include "ui/toolicons.h"
#include "common/appmessages.h"
#include "web/browser.h"
#include "web/browserhistory.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <cmath>

namespace verbolo {

namespace {

const QString kEnabled = QStringLiteral("Enabled");
const QString kDisabled = QStringLiteral("Disabled");

// The server box's entries and the sites they stand for.
const struct {
    const char* entry;
    PageSite site;
} kServerEntries[] = {
    {"Server  1", PageSite::Site5},
    {"Server  2", PageSite::Site7},
    {"Server  3", PageSite::Site3},
};

} // namespace

WebView::WebView(QWidget* client, QWidget* window, std::function<PageLanguages()> languages)
    : QObject(window), window_(window), languages_(std::move(languages))
{
    lblAddress_ = new QLabel(QStringLiteral("Address"), client);
    lblAddress_->setObjectName(QStringLiteral("LblAddress"));
    lblAddress_->move(3, 60);
    lblAddress_->adjustSize();

    urls_ = new QComboBox(client);
    urls_->setObjectName(QStringLiteral("URLs"));
    urls_->setAccessibleName(QStringLiteral("Address"));
    urls_->setEditable(true);
    urls_->setInsertPolicy(QComboBox::NoInsert);
    urls_->setGeometry(57, 55, 436, 21);
    urls_->hide();
    lblAddress_->setBuddy(urls_);

    reTranBtn_ = new QToolButton(client);
    reTranBtn_->setObjectName(QStringLiteral("ReTranBtn"));
    reTranBtn_->setAccessibleName(QStringLiteral("Translate this page again"));
    reTranBtn_->setIcon(ToolIcon(QStringLiteral("ReTranBtn")));
    reTranBtn_->setGeometry(494, 55, 22, 21);
    reTranBtn_->hide();

    // Only an entry chosen from the list changes the site; text in the edit
    // part runs nothing, even when it matches an entry.
    cbServer_ = new ListChoiceBox(client);
    cbServer_->setObjectName(QStringLiteral("CBServer"));
    cbServer_->setAccessibleName(QStringLiteral("Page translation server"));
    cbServer_->setMaxVisibleItems(8);
    for (const auto& row : kServerEntries)
        cbServer_->addItem(QString::fromLatin1(row.entry));
    cbServer_->setCurrentIndex(0);
    cbServer_->setGeometry(520, 55, 69, 22);
    // Show the start of "Server  1" rather than scroll it to its end.
    connect(cbServer_, &QComboBox::editTextChanged, cbServer_, [this] {
        if (!cbServer_->lineEdit()->hasFocus())
            cbServer_->lineEdit()->setCursorPosition(0);
    });
    cbServer_->lineEdit()->setCursorPosition(0);
    cbServer_->hide();

    lblMode_ = new QLabel(kEnabled, client);
    lblMode_->setObjectName(QStringLiteral("LblMode"));
    QFont bold = lblMode_->font();
    bold.setBold(true);
    lblMode_->setFont(bold);
    lblMode_->move(596, 60);
    lblMode_->adjustSize();
    lblMode_->resize(650 - 596 - 1, lblMode_->height());

    changeBtn_ = new QPushButton(QStringLiteral("Change"), client);
    changeBtn_->setObjectName(QStringLiteral("ChangeBtn"));
    changeBtn_->setGeometry(650, 55, 49, 21);
    changeBtn_->hide();

    webArea_ = new QWidget(client);
    webArea_->setObjectName(QStringLiteral("WebArea"));
    webArea_->setGeometry(0, 52, 1, 1);

    fitRow();

    connect(reTranBtn_, &QAbstractButton::clicked, this, &WebView::reTranslate);
    connect(changeBtn_, &QAbstractButton::clicked, this, &WebView::toggleTranslation);
    connect(cbServer_, &ListChoiceBox::entryChosen, this, &WebView::serverChosen);
    // Another type or style measures the row anew, once every control has it.
    cbServer_->installEventFilter(this);
    urls_->installEventFilter(this);
    if (urls_->lineEdit())
        urls_->lineEdit()->installEventFilter(this);
}

WebView::~WebView() = default;

void WebView::setServices(const ServicesConfig& services)
{
    siteBase_ = SiteBases::fromServices(services, AddressProgram::MainProgram);
    homePageUrl_ = services.homePage;
}

bool WebView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cbServer_ && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
        QMetaObject::invokeMethod(this, &WebView::fitRow, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress && (watched == urls_ || watched == urls_->lineEdit())) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            addressKey(Qt::Key_Return);
            return true;
        }
        if (key == Qt::Key_Control)
            addressKey(Qt::Key_Control);
    }
    if (event->type() == QEvent::KeyRelease && (watched == urls_ || watched == urls_->lineEdit())
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Control) {
        addressKeyUp(Qt::Key_Control);
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// The browser

bool WebView::ensureBrowser(bool report)
{
    if (browser_)
        return true;
    if (browserFailed_ && !report)
        return false;
    QString error;
    std::unique_ptr<Browser> made = CreateBrowser(webArea_, &error);
    if (!made) {
        browserFailed_ = true;
        ShowError(window_, error);
        return false;
    }
    browserFailed_ = false;
    Browser* b = made.get();
    b->BeforeNavigate = [this](const QString& url, bool isMainFrame) { beforeNavigate(url, isMainFrame); };
    b->ProgressChange = [this](int progress, int progressMax) { progressChange(progress, progressMax); };
    b->DocumentComplete = [this] { documentComplete(); };
    QWidget* view = b->Widget();
    view->setGeometry(0, 0, webArea_->width(), webArea_->height());
    view->show();
    browser_ = std::move(made);
    return true;
}

bool WebView::navigate(const QString& address)
{
    if (!ensureBrowser(true))
        return false;
    // A silent service shows the browser's own error page afterwards.
    if (starter_ && PointsAtLocalService(address))
        starter_->ensureRunning([this](const QString& text) { emit statusChanged(text); });
    QString error;
    if (!browser_->Navigate(address, &error)) {
        ShowError(window_, error);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Showing and hiding

void WebView::layOut(const QPoint& paneOrigin, const QSize& outer, const QSize& client)
{
    urls_->show();
    const int left = paneOrigin.x();
    const int top = paneOrigin.y() + urls_->height() + 6;
    // The browser fills what the window leaves it, and never runs under the
    // status line or past the right edge.
    const int width = qMax(1, qMin(outer.width() - 10, client.width() - left));
    const int height = qMax(1, qMin(outer.height() - 144, client.height() - top));
    webArea_->setGeometry(left, top, width, height);
    webArea_->raise();
    webArea_->show();
    if (!browser_ && !browserFailed_)
        ensureBrowser(false);
    if (browser_)
        browser_->Widget()->setGeometry(0, 0, width, height);
}

void WebView::open()
{
    reTranBtn_->show();
    changeBtn_->show();
    cbServer_->show();
    readBrowserHistory();
    urls_->setFocus();
}

void WebView::close(int shrinkX)
{
    reTranBtn_->hide();
    // The browser stays alive, page, history and download included: it only
    // shrinks out of sight.
    webArea_->setGeometry(shrinkX, webArea_->y(), 1, 1);
    if (browser_)
        browser_->Widget()->setGeometry(0, 0, 1, 1);
    urls_->hide();
    cbServer_->hide();
    changeBtn_->hide();
}

void WebView::fitRow()
{
    // Made-for widths; the row ends at the Change button's right edge.
    constexpr int RowEnd = 699, ChangeWidth = 49, ModeWidth = 53, ServerWidth = 69, AddressLeft = 57;
    const int changeWidth = qMax(ChangeWidth, changeBtn_->sizeHint().width());
    changeBtn_->setGeometry(RowEnd - changeWidth, changeBtn_->y(), changeWidth, changeBtn_->height());

    const QFontMetrics bold(lblMode_->font());
    int modeWidth = ModeWidth;
    for (const QString& mode : {kEnabled, kDisabled})
        modeWidth = qMax(modeWidth, bold.horizontalAdvance(mode) + 2);
    lblMode_->move(changeBtn_->x() - 1 - modeWidth, lblMode_->y());
    lblMode_->resize(modeWidth, lblMode_->height());

    // The server box shows its longest entry whole beside its arrow.
    const int serverWidth = qMax(ServerWidth, cbServer_->sizeHint().width());
    cbServer_->setGeometry(lblMode_->x() - 7 - serverWidth, cbServer_->y(), serverWidth, cbServer_->height());
    reTranBtn_->move(cbServer_->x() - 4 - reTranBtn_->width(), reTranBtn_->y());

    lblAddress_->adjustSize();
    const int addressLeft = qMax(AddressLeft, lblAddress_->x() + lblAddress_->width() + 4);
    urls_->setGeometry(addressLeft, urls_->y(), reTranBtn_->x() - 1 - addressLeft, urls_->height());
}

void WebView::readBrowserHistory()
{
    BrowserHistory::Locations where = BrowserHistory::Locations::fromEnvironment();
    if (!profileHome_.isEmpty())
        where.home = profileHome_;
    if (!profileConfigHome_.isEmpty())
        where.configHome = profileConfigHome_;
    const BrowserHistory history(where);

    // The start page is read afresh every time; without a profile it keeps
    // what it had.
    if (const std::optional<QString> start = history.StartPage())
        startPage_ = *start;

    // The typed addresses only while nothing has been put into the list.
    if (typedUrlCount_ != 0)
        return;
    const QStringList typed = history.TypedAddresses();
    typedUrlCount_ += int(typed.size());
    const QString text = urls_->currentText();
    urls_->clear();
    urls_->addItems(typed);
    urls_->setCurrentIndex(-1);
    urls_->setEditText(text);
}

// ---------------------------------------------------------------------------
// Loading addresses

void WebView::goToAddress()
{
    if (!translating_) {
        navigate(urls_->currentText());
        return;
    }
    const PageLanguages languages = languages_();
    const int site = SiteNumber(site_);
    if (TestsPairFirst(site_)
        && !IsPairOffered(site, LanguagePair(languages.source, languages.target), AddressProgram::MainProgram)) {
        ShowMessage(window_, NotSupportedMessage(languages.sourceName, languages.targetName, site,
                                                 QString::fromLatin1(TryAnotherServer)));
        return;
    }
    QString page = urls_->currentText();
    if (!SkipsHttpPrefix(site_)) {
        page = AddHttpPrefix(page);
        urls_->setEditText(page);
    }
    const QString address = TranslatedPageAddress(siteBase_, site, languages.source, languages.target, page);
    if (navigate(address))
        reWrapSent_ = address;
}

void WebView::go()
{
    if (urls_->currentText().isEmpty()) {
        ShowMessage(window_, QStringLiteral("No URL"));
        return;
    }
    goToAddress();
}

void WebView::addressKey(int key)
{
    if (key == Qt::Key_Return) {
        const QString text = urls_->currentText();
        if (text.isEmpty()) {
            ShowMessage(window_, QStringLiteral("No URL"));
            return;
        }
        // The list's own search ignores letter case.
        if (urls_->findText(text, Qt::MatchFixedString) < 0) {
            urls_->insertItem(0, text);
            ++typedUrlCount_;
            urls_->setEditText(text);
        }
        goToAddress();
    } else if (key == Qt::Key_Control && !ctrlHintShown_) {
        // The hint waits until Ctrl comes up: a box shown now would take the
        // key that Ctrl goes with (the paste of Ctrl+V, say) away from the box.
        ctrlHintShown_ = true;
        ctrlHintDue_ = true;
    }
}

void WebView::addressKeyUp(int key)
{
    if (key == Qt::Key_Control && ctrlHintDue_) {
        ctrlHintDue_ = false;
        ShowMessage(window_, QStringLiteral("Right click your mouse on the Address Blank please"));
    }
}

void WebView::home()
{
    if (lblMode_->text() == kEnabled)
        toggleTranslation();
    if (!startPage_.isEmpty() && startPage_ != QLatin1String("about:blank"))
        urls_->setEditText(startPage_);
    else
        urls_->setEditText(homePageUrl_);
    goToAddress();
}

void WebView::reTranslate()
{
    if (lastNavUrl_.isEmpty()) {
        ShowMessage(window_,
                    QStringLiteral("Click this button, only when translation fails or web content remains to be in ")
                        + languages_().sourceName);
        return;
    }
    if (!ensureBrowser(true))
        return;
    urls_->setEditText(browser_->LocationURL());
    goToAddress();
}

void WebView::toggleTranslation()
{
    if (lblMode_->text() == kEnabled) {
        lblMode_->setText(kDisabled);
        translating_ = false;
    } else if (lblMode_->text() == kDisabled) {
        lblMode_->setText(kEnabled);
        translating_ = true;
    }
    lblMode_->adjustSize();
}

void WebView::serverChosen()
{
    const QString text = cbServer_->currentText();
    for (const auto& row : kServerEntries)
        if (text == QLatin1String(row.entry))
            site_ = row.site;
}

void WebView::targetLanguageChosen(const QString& code)
{
    if (code == QLatin1String("ru")) {
        cbServer_->setEditText(QStringLiteral("Server  7"));
        site_ = PageSite::Site7;
    } else if (code == QLatin1String("ja")) {
        cbServer_->setEditText(QStringLiteral("Server  2"));
        site_ = PageSite::Site2;
    }
}

// ---------------------------------------------------------------------------
// Browser commands: a command the browser refuses changes nothing.

void WebView::back()
{
    QString error;
    if (ensureBrowser(true) && !browser_->GoBack(&error))
        ShowError(window_, error);
}

void WebView::forward()
{
    QString error;
    if (ensureBrowser(true) && !browser_->GoForward(&error))
        ShowError(window_, error);
}

void WebView::stop()
{
    if (ensureBrowser(true))
        browser_->Stop();
}

void WebView::refresh()
{
    QString error;
    if (ensureBrowser(true) && !browser_->Refresh(&error))
        ShowError(window_, error);
}

// ---------------------------------------------------------------------------
// Browser events

void WebView::beforeNavigate(const QString& url, bool isMainFrame)
{
    lastNavUrl_ = url;
    emit statusChanged(QStringLiteral("Connecting to ") + urls_->currentText() + QStringLiteral(" ..."));

    // An address the program sent through the site (a page loaded with the
    // switch on, a re-sent link) announces itself next. The browser may
    // write it differently from how it was composed (a host in capitals, an
    // explicit default port); it passes all the same, or the page would be
    // re-sent for ever.
    if (!reWrapSent_.isEmpty() && isMainFrame) {
        reWrapSent_.clear();
        return;
    }
    const int site = SiteNumber(site_);
    if (translating_ && ReSendsFollowedLinks(site_) && !IsSiteAddress(siteBase_, site, url) && browser_) {
        const PageLanguages languages = languages_();
        const QString wrapped = ReWrapAddress(siteBase_, site, languages.source, languages.target, url);
        // Inside this event the browser refuses the announced navigation and
        // starts the new one once the event has returned.
        browser_->Stop();
        QString error;
        if (browser_->Navigate(wrapped, &error))
            reWrapSent_ = wrapped;
    }
}

void WebView::progressChange(int progress, int progressMax)
{
    if (progressMax == 0) {
        emit statusChanged(QStringLiteral("Done."));
        return;
    }
    // Rounded to the nearest integer, halves to the even neighbour.
    const double percent = double(progress) / double(progressMax) * 100.0;
    const long long rounded = std::llrint(percent);
    emit statusChanged(QStringLiteral("Translating ... ") + QString::number(rounded)
                       + QStringLiteral("% Complete."));
}

void WebView::documentComplete() { emit statusChanged(QStringLiteral("Done.")); }

} // namespace verbolo
