/*
 * Switches the main window between the text panes and an embedded browser, and loads addresses
 * either directly or through a translation site chosen by WebServer. EnsureBrowser creates the
 * browser on demand, and switching back to text only shrinks it. Its navigation, progress and
 * completion events come back to the WebBrowser1 handlers. GoToAddress builds the address. When
 * TranslationSwitch is 1 the address goes through the site, and reWrapSent_ marks each address the
 * program sent itself, so the next main-frame navigation event lets it pass instead of wrapping it
 * again. ViewMode records the current view: 1 for the browser, 0 for text.
 */
#include "ui/mainwindow.h"

#include "core/languages.h"
#include "common/appmessages.h"
#include "web/browser.h"
#include "web/browserhistory.h"
#include "web/pageaddress.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

#include <cmath>

// The web view: switching views, the address row, the browser commands and
// the handling of the browser's events.
namespace verbolo {

namespace {

// Compared with LblMode's caption, which also serves as the on/off state of the translation
// switch.
const QString kEnabled = QStringLiteral("Enabled");
const QString kDisabled = QStringLiteral("Disabled");

} // namespace

void TfrmMain::InitSiteBases()
{
    // SiteBase is built for the main program from Services; GoToAddress and the navigation handler
    // both read it.
    SiteBase = SiteBases::fromServices(Services, AddressProgram::MainProgram);
}

// ---------------------------------------------------------------------------
// The browser

bool TfrmMain::EnsureBrowser(bool report)
{
    if (webBrowser_)
        return true;
    // report only decides whether an earlier failure blocks a retry. Each attempt that fails shows
    // its error, whatever report says.
    if (browserFailed_ && !report)
        return false;
    QString error;
    std::unique_ptr<Browser> browser = CreateBrowser(WebArea, &error);
    if (!browser) {
        browserFailed_ = true;
        ShowError(this, error);
        return false;
    }
    browserFailed_ = false;
    Browser* b = browser.get();
    b->BeforeNavigate = [this](const QString& url, bool isMainFrame) {
        WebBrowser1BeforeNavigate2(url, isMainFrame);
    };
    b->ProgressChange = [this](int progress, int progressMax) {
        WebBrowser1ProgressChange(progress, progressMax);
    };
    b->DocumentComplete = [this] { WebBrowser1DocumentComplete(); };
    QWidget* view = b->Widget();
    // Sized to WebArea now; LayoutWebView resizes it together with the area later.
    view->setGeometry(0, 0, WebArea->width(), WebArea->height());
    view->show();
    // Stored only after the handlers and geometry are set, so a failed creation leaves webBrowser_
    // null.
    webBrowser_ = std::move(browser);
    return true;
}

bool TfrmMain::NavigateBrowser(const QString& address)
{
    // true, because a command the user asked for retries even after an earlier failure.
    if (!EnsureBrowser(true))
        return false;
    QString error;
    if (!webBrowser_->Navigate(address, &error)) {
        ShowError(this, error);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Switching views

void TfrmMain::LayoutWebView()
{
    ViewMode = 1;
    Memo1->hide();
    Memo2->hide();
    URLs->show();

    const QSize outer = OuterSize();
    const int left = Memo1->x();
    // Leaves a 6-pixel gap below the address list.
    const int top = Memo1->y() + URLs->height() + 6;
    // The browser fills what the window leaves it, and never runs under the
    // status line or past the right edge.
    const QWidget* client = centralWidget();
    // Worked through: with an outer size of 800×600, a client area of 790×540, Memo1 at (8, 40)
    // and a 24-pixel list, top is 70, width is min(790, 782) = 782 and height is min(456, 470) =
    // 456. qMax keeps each at least 1.
    const int width = qMax(1, qMin(outer.width() - 10, client->width() - left));
    const int height = qMax(1, qMin(outer.height() - 144, client->height() - top));
    WebArea->setGeometry(left, top, width, height);
    WebArea->raise();
    WebArea->show();
    // After one failure, switching to this view neither retries nor reports again.
    if (!webBrowser_ && !browserFailed_)
        EnsureBrowser(false);
    if (webBrowser_)
        webBrowser_->Widget()->setGeometry(0, 0, width, height);
}

void TfrmMain::SpeedButton5Click()
{
    LayoutWebView();
    ReTranBtn->show();

    const QList<QPair<QToolButton*, QToolButton*>> places = {
        {BackBtn, OpenBtn}, {ForwardBtn, SaveBtn}, {StopBtn, TransBtn}, {RefreshBtn, ClearBtn},
        {GoBtn, BitBtn6},   {HomeBtn, FontBtn},    {ObBtn, SpeedButton1},
    };
    // Every text-view button is hidden before any web-view button moves into its place, pair by
    // pair.
    for (const auto& [web, text] : places)
        text->hide();
    for (const auto& [web, text] : places) {
        web->move(text->pos());
        web->show();
    }

    // TextBtn takes SpeedButton5's place, so the same spot switches between the two views.
    TextBtn->move(SpeedButton5->pos());
    TextBtn->show();
    SpeedButton5->hide();

    ChangeBtn->show();
    CBServer->show();

    // Read again on every switch to the web view, so the start page stays current.
    ReadBrowserHistory();
    URLs->setFocus();
}

void TfrmMain::ReadBrowserHistory()
{
    BrowserHistory::Locations where = BrowserHistory::Locations::fromEnvironment();
    // Profile locations set in the program take precedence over those from the environment.
    if (!BrowserProfileHome.isEmpty())
        where.home = BrowserProfileHome;
    if (!BrowserProfileConfigHome.isEmpty())
        where.configHome = BrowserProfileConfigHome;
    const BrowserHistory history(where);

    // The start page is read afresh every time; without a profile it keeps
    // what it had.
    if (const std::optional<QString> start = history.StartPage())
        BrowserStartPage = *start;

    // The typed addresses only while nothing has been put into the list.
    if (TypedURLCount != 0)
        return;
    const QStringList typed = history.TypedAddresses();
    // If the history holds no typed addresses, the count stays 0 and the next switch reads them
    // again. Any address typed in URLsKeyDown also raises the count and stops further loading.
    TypedURLCount += int(typed.size());
    const QString text = URLs->currentText();
    URLs->clear();
    URLs->addItems(typed);
    // clear() also drops the edit text, so it is saved first and put back without selecting any
    // list item.
    URLs->setCurrentIndex(-1);
    URLs->setEditText(text);
}

void TfrmMain::TextBtnClick()
{
    ViewMode = 0;

    ReTranBtn->hide();
    for (QToolButton* b : {OpenBtn, SaveBtn, TransBtn, ClearBtn, BitBtn6, FontBtn, SpeedButton1})
        b->show();
    for (QToolButton* b : {BackBtn, ForwardBtn, StopBtn, RefreshBtn, GoBtn, HomeBtn, ObBtn})
        b->hide();

    // The browser stays alive, page, history and download included: it only
    // shrinks out of sight.
    WebArea->setGeometry(Memo1->x() + Memo1->width() - 20, WebArea->y(), 1, 1);
    if (webBrowser_)
        webBrowser_->Widget()->setGeometry(0, 0, 1, 1);

    URLs->hide();
    CBServer->hide();
    Memo1->show();
    Memo2->show();
    TextBtn->hide();
    ChangeBtn->hide();
    SpeedButton5->show();

    FormResize();
    update();
}

// ---------------------------------------------------------------------------
// Loading addresses

void TfrmMain::GoToAddress()
{
    // With the switch off, the address box's text loads as it is, with no pair check and no
    // prefix.
    if (TranslationSwitch == 0) {
        NavigateBrowser(URLs->currentText());
        return;
    }
    // Servers 1 to 6 are checked against the language pair. Any other number, such as 7 from
    // CBServer, skips the check.
    if (WebServer >= 1 && WebServer <= 6
        && !IsPairOffered(WebServer, LanguagePair(SourceLanguage, TargetLanguage), AddressProgram::MainProgram)) {
        ShowMessage(this, NotSupportedMessage(CB1->currentText(), CB2->currentText(), WebServer,
                                              QString::fromLatin1(TryAnotherServer)));
        return;
    }
    QString page = URLs->currentText();
    // Every server except 1 gets the address passed through AddHttpPrefix, and the result is
    // written back into the box.
    if (WebServer != 1) {
        page = AddHttpPrefix(page);
        URLs->setEditText(page);
    }
    const QString address = TranslatedPageAddress(SiteBase, WebServer, SourceLanguage, TargetLanguage, page);
    // Recorded only when navigation started, so WebBrowser1BeforeNavigate2 lets this address pass
    // once.
    if (NavigateBrowser(address))
        reWrapSent_ = address;
}

void TfrmMain::GoBtnClick()
{
    if (URLs->currentText().isEmpty()) {
        ShowMessage(this, QStringLiteral("No URL"));
        return;
    }
    GoToAddress();
}

void TfrmMain::URLsKeyDown(int key)
{
    // On key 13 an empty box shows only a message. Otherwise an address not yet in the list goes
    // to its top and is counted, then the address is loaded.
    if (key == 13) {
        const QString text = URLs->currentText();
        if (text.isEmpty()) {
            ShowMessage(this, QStringLiteral("No URL"));
            return;
        }
        // The list's own search ignores letter case.
        if (URLs->findText(text, Qt::MatchFixedString) < 0) {
            URLs->insertItem(0, text);
            ++TypedURLCount;
            URLs->setEditText(text);
        }
        GoToAddress();
    } else if (key == 17 && CtrlHintShown == 0) {
        // The hint shows once; CtrlHintShown stays 1 afterwards.
        CtrlHintShown = 1;
        ShowMessage(this, QStringLiteral("Right click your mouse on the Address Blank please"));
    }
}

void TfrmMain::URLsSelect() {}

void TfrmMain::HomeBtnClick()
{
    // Home always loads without the translation site, because an enabled switch is turned off
    // first.
    if (LblMode->text() == kEnabled)
        ChangeBtnClick();
    // Uses the profile's start page unless it is empty or about:blank, and HomePageURL otherwise.
    if (!BrowserStartPage.isEmpty() && BrowserStartPage != QLatin1String("about:blank"))
        URLs->setEditText(BrowserStartPage);
    else
        URLs->setEditText(HomePageURL);
    GoToAddress();
}

void TfrmMain::ReTranBtnClick()
{
    // Every navigation event sets LastNavURL, so it is empty only before the browser has navigated
    // anywhere.
    if (LastNavURL.isEmpty()) {
        ShowMessage(this, QStringLiteral("Click this button, only when translation fails or web content remains to be in ")
                              + CB1->currentText());
        return;
    }
    if (!EnsureBrowser(true))
        return;
    // Reloads the browser's current location through GoToAddress, so with the switch on it is sent
    // through the site again.
    URLs->setEditText(webBrowser_->LocationURL());
    GoToAddress();
}

void TfrmMain::ChangeBtnClick()
{
    // Any caption other than these two leaves the switch unchanged.
    if (LblMode->text() == kEnabled) {
        LblMode->setText(kDisabled);
        TranslationSwitch = 0;
    } else if (LblMode->text() == kDisabled) {
        LblMode->setText(kEnabled);
        TranslationSwitch = 1;
    }
    LblMode->adjustSize();
}

void TfrmMain::CBServerSelect()
{
    const QString text = CBServer->currentText();
    // The captions contain two spaces and must match exactly. Their numbers do not follow their
    // order: "Server  1" gives 5, "Server  2" gives 7 and "Server  3" gives 3, while any other
    // caption keeps the current value.
    if (text == QLatin1String("Server  1"))
        WebServer = 5;
    else if (text == QLatin1String("Server  2"))
        WebServer = 7;
    else if (text == QLatin1String("Server  3"))
        WebServer = 3;
}

// ---------------------------------------------------------------------------
// Browser commands: a command the browser refuses changes nothing.

void TfrmMain::BackBtnClick()
{
    QString error;
    // EnsureBrowser reports its own failure, so only the browser's refusal is shown here.
    if (EnsureBrowser(true) && !webBrowser_->GoBack(&error))
        ShowError(this, error);
}

void TfrmMain::ForwardBtnClick()
{
    QString error;
    if (EnsureBrowser(true) && !webBrowser_->GoForward(&error))
        ShowError(this, error);
}

void TfrmMain::StopBtnClick()
{
    if (EnsureBrowser(true))
        webBrowser_->Stop();
}

void TfrmMain::RefreshBtnClick()
{
    QString error;
    if (EnsureBrowser(true) && !webBrowser_->Refresh(&error))
        ShowError(this, error);
}

// ---------------------------------------------------------------------------
// Browser events

void TfrmMain::WebBrowser1BeforeNavigate2(const QString& url, bool isMainFrame)
{
    // Every navigation, frames included, updates LastNavURL.
    LastNavURL = url;
    // The status names the address box's text, not the url being navigated.
    SetStatus(QStringLiteral("Connecting to ") + URLs->currentText() + QStringLiteral(" ..."));

    // An address the program sent through the site (a page loaded with the
    // switch on, a re-sent link) announces itself next. The browser may
    // write it differently from how it was composed (a host in capitals, an
    // explicit default port); it passes all the same, or the page would be
    // re-sent for ever.
    if (!reWrapSent_.isEmpty() && isMainFrame) {
        // One pass per sent address: the next main-frame event clears the mark whatever address it
        // carries, while frame events leave the mark in place.
        reWrapSent_.clear();
        return;
    }
    // Only servers 1, 3 and 4 wrap links followed inside the page, and an address already on the
    // site is left alone.
    if (TranslationSwitch == 1 && (WebServer == 1 || WebServer == 3 || WebServer == 4)
        && !IsSiteAddress(SiteBase, WebServer, url) && webBrowser_) {
        const QString wrapped = ReWrapAddress(SiteBase, WebServer, SourceLanguage, TargetLanguage, url);
        // Inside this event the browser refuses the announced navigation and
        // starts the new one once the event has returned.
        webBrowser_->Stop();
        QString error;
        // Marked only when Navigate reports success.
        if (webBrowser_->Navigate(wrapped, &error))
            reWrapSent_ = wrapped;
    }
}

void TfrmMain::WebBrowser1ProgressChange(int progress, int progressMax)
{
    // A zero maximum reads as done, which also avoids dividing by zero.
    if (progressMax == 0) {
        SetStatus(QStringLiteral("Done."));
        return;
    }
    // Rounded to the nearest integer, halves to the even neighbour.
    const double percent = double(progress) / double(progressMax) * 100.0;
    // For example, 1 of 8 gives 12.5 and is shown as 12, while 3 of 8 gives 37.5 and is shown as
    // 38.
    const long long rounded = std::llrint(percent);
    SetStatus(QStringLiteral("Translating ... ") + QString::number(rounded) + QStringLiteral("% Complete."));
}

void TfrmMain::WebBrowser1DocumentComplete()
{
    SetStatus(QStringLiteral("Done."));
}

} // namespace verbolo
