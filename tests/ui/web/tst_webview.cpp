// The main window's web view against a local site peer: switching views,
// the address row, the translation switch, the server box, re-sent links,
// status texts and the desktop browser's history.
#include "profilefixtures.h"
#include "sitepeer/sitepeer.h"
#include "ui/frame/shortcutyield.h"
#include "ui/mainwindow.h"
#include "ui/webview/webview.h"
#include "windowcontrols/windowcontrols.h"
#include "common/appmessages.h"
#include "web/browser.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMenuBar>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QtTest>

using namespace verbolo;
using namespace verbolo::controls;
using namespace verbolo::fixtures;


class TstWebView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstSwitchReadsHistoryOnce();
    void historyReadAgainWhileListEmpty();
    void site5LoadsPageAndLinksAsTheyAre();
    void site1ReSendsLinksAndFrames();
    void siteAddressWrittenOtherwiseIsNotReSentForEver();
    void homeChangeAndReTranslate();
    void statusGoesOnInTextView();
    void messagesAndRefusedCommands();
    void serverBox();
    void jumpWithinPageKeepsLinksTranslated();
    void progressTexts_data();
    void progressTexts();
    void pageMenuPrintsAndShowsEncodings();
    void keysInThePageActOnThePage();

private:
    TfrmMain* makeWindow(const QString& site1Host = QString());
    bool waitLoaded(const QString& location);
    QString site1Base() const;
    TfrmMain* pageThroughSite1();
    void click(const QString& id);
    QStringList messages() const;

    SitePeer peer_;
    QTemporaryDir dir_;
    std::unique_ptr<TfrmMain> w_;
    QList<MessageRequest> messages_;
    QString pdf_;
};

void TstWebView::initTestCase()
{
    QVERIFY(peer_.start());
    SetBrowserModulePath(QStringLiteral(VERBOLO_BIN_DIR "/libverbolo_webengine.so"));
    SetMessageHook([this](const MessageRequest& r) {
        messages_.append(r);
        return QMessageBox::Ok;
    });
    SetPrintDialogHook([this](QWidget*, QPrinter* printer) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf_);
        return true;
    });
}

void TstWebView::init()
{
    messages_.clear();
    peer_.clearRequests();
}

void TstWebView::cleanup() { w_.reset(); }

TfrmMain* TstWebView::makeWindow(const QString& site1Host)
{
    const QString ini = dir_.filePath(QStringLiteral("Verbolo.ini"));
    QFile f(ini);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray services = "[Services]\r\n";
    for (int i = 1; i <= 7; ++i)
        services += "Site" + QByteArray::number(i) + "="
                    + (i == 1 && !site1Host.isEmpty() ? site1Host : peer_.host()).toUtf8() + "\r\n";
    services += "HomePage=" + peer_.url("/frame1.html").toUtf8() + "\r\n";
    f.write(services);
    f.close();
    MainWindowEnvironment env;
    env.settingsPath = ini;
    env.installLanguage = QStringLiteral("0409");
    w_ = std::make_unique<TfrmMain>(env);
    // No profile of the tester's own desktop browser is read.
    w_->webView().setProfileHome(dir_.filePath(QStringLiteral("nohome")));
    w_->webView().setProfileConfigHome(dir_.filePath(QStringLiteral("noconfig")));
    CB1(w_)->setCurrentIndex(1);  // French
    CB2(w_)->setCurrentIndex(0);  // English
    w_->setLanguageCodes(QStringLiteral("fr"), QStringLiteral("en"));
    w_->show();
    return w_.get();
}

// The address site 1 puts in front of a page it translates (French to English).
QString TstWebView::site1Base() const
{
    return peer_.url("/systran/cgi?partner=demo-SystranSoft&&f=32&&lp=fr_en&&urltext=");
}

// A new window's web view on site 1 with /page.html loaded through the site
// by Go; null when it did not load.
TfrmMain* TstWebView::pageThroughSite1()
{
    TfrmMain* w = makeWindow();
    w->SpeedButton5Click();
    w->webView().setPageSite(PageSite::Site1);
    const QString page = peer_.url("/page.html");
    URLs(w)->setEditText(page);
    w->webView().go();
    return waitLoaded(site1Base() + page) ? w : nullptr;
}

bool TstWebView::waitLoaded(const QString& location)
{
    return QTest::qWaitFor([&] {
        Browser* b = w_->webView().browser();
        return b && b->LocationURL() == location && !b->IsBusy() && w_->StatusText() == QLatin1String("Done.");
    }, 15000);
}

void TstWebView::click(const QString& id)
{
    auto* view = qobject_cast<QWebEngineView*>(w_->webView().browser()->Widget());
    QVERIFY(view);
    view->page()->runJavaScript(QStringLiteral("document.getElementById('%1').click()").arg(id));
}

QStringList TstWebView::messages() const
{
    QStringList texts;
    for (const MessageRequest& r : messages_)
        texts.append(r.text);
    return texts;
}

void TstWebView::firstSwitchReadsHistoryOnce()
{
    QTemporaryDir fx;
    const QString profile = WriteChromiumProfile(fx.filePath("config"), "http://start.example/",
                                                 {{"http://b.example/", 1, 100}, {"http://a.example/", 2, 300},
                                                  {"http://linked.example/", 0, 900}});
    TfrmMain* w = makeWindow();
    w->webView().setProfileConfigHome(fx.filePath("config"));

    QVERIFY(!w->webView().browser());
    QCOMPARE(URLs(w)->count(), 0);

    const QPoint openPos = OpenBtn(w)->pos(), colorPos = SpeedButton1(w)->pos(), webPos = SpeedButton5(w)->pos();
    SpeedButton5(w)->click();
    QCOMPARE(w->viewMode(), ViewMode::Web);
    QVERIFY(w->webView().browser());
    QCOMPARE(w->webView().startPage(), QString("http://start.example/"));
    QCOMPARE(w->webView().typedUrlCount(), 2);
    QCOMPARE(URLs(w)->count(), 2);
    QCOMPARE(URLs(w)->itemText(0), QString("http://a.example/"));
    QCOMPARE(URLs(w)->itemText(1), QString("http://b.example/"));
    QCOMPARE(URLs(w)->currentText(), QString());
    QVERIFY(w->webView().browser()->LocationURL().isEmpty());

    // The web buttons stand where the text buttons stood.
    QVERIFY(OpenBtn(w)->isHidden() && SpeedButton1(w)->isHidden() && SpeedButton5(w)->isHidden());
    QCOMPARE(BackBtn(w)->pos(), openPos);
    QCOMPARE(ObBtn(w)->pos(), colorPos);
    QCOMPARE(TextBtn(w)->pos(), webPos);
    for (QWidget* c : std::initializer_list<QWidget*>{BackBtn(w), HomeBtn(w), TextBtn(w), ReTranBtn(w), ChangeBtn(w),
                                                      CBServer(w), URLs(w)})
        QVERIFY2(c->isVisible(), qPrintable(c->objectName()));
    QVERIFY(Memo1(w)->isHidden() && Memo2(w)->isHidden());
    QCOMPARE(WebArea(w)->pos(), QPoint(Memo1(w)->x(), Memo1(w)->y() + URLs(w)->height() + 6));
    QVERIFY(WebArea(w)->width() > 600 && WebArea(w)->width() <= w->OuterSize().width() - 10);
    QCOMPARE(w->webView().browser()->Widget()->size(), WebArea(w)->size());

    // Back to the text view: the browser only shrinks out of sight.
    Browser* browser = w->webView().browser();
    TextBtn(w)->click();
    QCOMPARE(w->viewMode(), ViewMode::Text);
    QVERIFY(Memo1(w)->isVisible() && OpenBtn(w)->isVisible() && SpeedButton5(w)->isVisible());
    QVERIFY(TextBtn(w)->isHidden() && BackBtn(w)->isHidden() && URLs(w)->isHidden() && ReTranBtn(w)->isHidden());
    QCOMPARE(WebArea(w)->size(), QSize(1, 1));
    QCOMPARE(WebArea(w)->x(), Memo1(w)->x() + Memo1(w)->width() - 20);

    // A later switch reads the start page again but not the history.
    WriteChromiumProfile(fx.filePath("config"), "http://other.example/", {{"http://new.example/", 1, 999}});
    Q_UNUSED(profile);
    SpeedButton5(w)->click();
    QCOMPARE(w->webView().browser(), browser);
    QCOMPARE(w->webView().startPage(), QString("http://other.example/"));
    QCOMPARE(URLs(w)->count(), 2);
    QCOMPARE(URLs(w)->itemText(0), QString("http://a.example/"));
}

void TstWebView::historyReadAgainWhileListEmpty()
{
    QTemporaryDir fx;
    TfrmMain* w = makeWindow();
    w->webView().setProfileHome(fx.filePath("home"));
    w->webView().setStartPage(QStringLiteral("kept"));
    URLs(w)->setEditText(QStringLiteral("typed, not entered"));
    w->SpeedButton5Click();
    QCOMPARE(URLs(w)->count(), 0);
    QCOMPARE(w->webView().startPage(), QString("kept"));  // no profile: kept as it was

    WriteFirefoxProfile(fx.filePath("home"), R"(user_pref("browser.startup.homepage", "http://fx.example/");)",
                        {{"http://one.example/", 1, 10}, {"http://two.example/", 1, 20}});
    w->TextBtnClick();
    w->SpeedButton5Click();
    QCOMPARE(w->webView().startPage(), QString("http://fx.example/"));
    QCOMPARE(URLs(w)->count(), 2);
    QCOMPARE(URLs(w)->itemText(0), QString("http://two.example/"));
    QCOMPARE(URLs(w)->currentText(), QString("typed, not entered"));
}

void TstWebView::site5LoadsPageAndLinksAsTheyAre()
{
    TfrmMain* w = makeWindow();
    w->SpeedButton5Click();
    QCOMPARE(SiteNumber(w->webView().pageSite()), 5);
    const QString bare = peer_.host() + "/page.html";
    URLs(w)->setEditText(bare);
    QTest::keyClick(URLs(w)->lineEdit(), Qt::Key_Return);
    // The box shows the normalised address, which heads the list.
    const QString page = "http://" + bare;
    QCOMPARE(URLs(w)->currentText(), page);
    QCOMPARE(URLs(w)->itemText(0), bare);
    QCOMPARE(w->webView().typedUrlCount(), 1);
    const QString site = peer_.url("/translate_c?sl=fr&&hl=en&&u=") + page;
    QVERIFY(waitLoaded(site));
    QVERIFY(peer_.requests().contains("/translate_c?sl=fr&&hl=en&&u=" + page));
    QCOMPARE(w->webView().browser()->LocationName(), QString("Site 5: Page"));
    QCOMPARE(w->webView().lastNavUrl(), site);

    // Site 5: a followed link loads as it is; the status names the box's text.
    QStringList statuses;
    const auto before = w->webView().browser()->BeforeNavigate;
    w->webView().browser()->BeforeNavigate = [&](const QString& url, bool main) {
        before(url, main);
        statuses.append(w->StatusText());
    };
    click("out");
    QVERIFY(waitLoaded(peer_.url("/target.html")));
    QCOMPARE(statuses.value(0), "Connecting to " + page + " ...");
    QCOMPARE(w->webView().lastNavUrl(), peer_.url("/target.html"));

    // The same address in other letters adds nothing to the list.
    URLs(w)->setEditText(bare.toUpper());
    w->webView().addressKey(Qt::Key_Return);
    QCOMPARE(URLs(w)->count(), 1);
    QCOMPARE(w->webView().typedUrlCount(), 1);
}

void TstWebView::site1ReSendsLinksAndFrames()
{
    TfrmMain* w = pageThroughSite1();
    QVERIFY(w);
    const QString base = site1Base();
    const QString page = peer_.url("/page.html");
    QCOMPARE(URLs(w)->count(), 0);  // Go does not add to the list

    // A link outside the site is stopped and loaded through the site.
    click("out");
    const QString target = peer_.url("/target.html");
    QVERIFY(waitLoaded(base + target));
    QCOMPARE(w->webView().browser()->LocationName(), QString("Site 1: Target"));
    QVERIFY(!peer_.received("/target.html"));

    // A link already on the site loads unchanged.
    w->webView().go();
    QVERIFY(waitLoaded(base + page));
    peer_.clearRequests();
    click("onsite1");
    QVERIFY(waitLoaded(base + target));
    QCOMPARE(peer_.requests().filter("/systran/").size(), 1);

    // A frame outside the site sends the whole page through the site.
    URLs(w)->setEditText(peer_.url("/frames.html"));
    w->webView().go();
    QVERIFY(waitLoaded(base + peer_.url("/frame1.html")));
    QCOMPARE(w->webView().browser()->LocationName(), QString("Site 1: Frame one"));
}

void TstWebView::siteAddressWrittenOtherwiseIsNotReSentForEver()
{
    // The browser writes the host in small letters: the addresses the
    // program sent through the site must still pass, once.
    TfrmMain* w = makeWindow(QStringLiteral("LocalHost:%1").arg(peer_.port()));
    w->SpeedButton5Click();
    w->webView().setPageSite(PageSite::Site1);
    int announced = 0;
    const auto before = w->webView().browser()->BeforeNavigate;
    w->webView().browser()->BeforeNavigate = [&](const QString& url, bool main) {
        ++announced;
        before(url, main);
    };
    URLs(w)->setEditText(peer_.url("/page.html"));
    w->webView().go();
    QVERIFY(QTest::qWaitFor([&] { return announced > 0 && !w->webView().browser()->IsBusy(); }, 15000));
    QTest::qWait(500);
    QCOMPARE(announced, 1);
    QVERIFY(w->webView().browser()->LocationURL().startsWith(
        QStringLiteral("http://localhost:%1/systran/cgi?").arg(peer_.port())));
}

void TstWebView::homeChangeAndReTranslate()
{
    TfrmMain* w = makeWindow();
    w->SpeedButton5Click();

    // Nothing loaded yet: the hint names the source language.
    ReTranBtn(w)->click();
    QCOMPARE(messages(), QStringList(
        "Click this button, only when translation fails or web content remains to be in French"));

    ChangeBtn(w)->click();
    QCOMPARE(LblMode(w)->text(), QString("Disabled"));
    QCOMPARE(w->webView().translating(), false);
    ChangeBtn(w)->click();
    QCOMPARE(LblMode(w)->text(), QString("Enabled"));
    QCOMPARE(w->webView().translating(), true);

    // Home turns the switch off and loads the start page directly.
    w->webView().setStartPage(peer_.url("/target.html"));
    HomeBtn(w)->click();
    QCOMPARE(LblMode(w)->text(), QString("Disabled"));
    QCOMPARE(w->webView().translating(), false);
    QCOMPARE(URLs(w)->currentText(), peer_.url("/target.html"));
    QVERIFY(waitLoaded(peer_.url("/target.html")));

    // Re-translate a page loaded directly: loaded directly again.
    peer_.clearRequests();
    ReTranBtn(w)->click();
    QVERIFY(QTest::qWaitFor([&] { return peer_.received("/target.html"); }, 15000));
    QVERIFY(waitLoaded(peer_.url("/target.html")));
    // With the switch on it goes through the site.
    w->webView().toggleTranslation();
    w->webView().reTranslate();
    const QString site = peer_.url("/translate_c?sl=fr&&hl=en&&u=") + peer_.url("/target.html");
    QVERIFY(waitLoaded(site));
    // Even a page that came through the site is sent through it once more.
    w->webView().reTranslate();
    QCOMPARE(URLs(w)->currentText(), site);
    QVERIFY(waitLoaded(peer_.url("/translate_c?sl=fr&&hl=en&&u=") + site));

    // A start page of about:blank, or none, falls back to the home page; one
    // in other letters is taken as it is.
    const struct { QString start; QString expected; } cases[] = {
        {"about:blank", peer_.url("/frame1.html")},
        {"", peer_.url("/frame1.html")},
        {"About:Blank", "About:Blank"},
    };
    for (const auto& c : cases) {
        w->webView().setStartPage(c.start);
        w->webView().home();
        QCOMPARE(URLs(w)->currentText(), c.expected);
        QCOMPARE(LblMode(w)->text(), QString("Disabled"));
    }
    QVERIFY(waitLoaded(QStringLiteral("about:blank")) || w->webView().browser()->LocationURL().startsWith("about:"));
}

void TstWebView::statusGoesOnInTextView()
{
    TfrmMain* w = makeWindow();
    w->SpeedButton5Click();
    w->webView().toggleTranslation();
    URLs(w)->setEditText(peer_.url("/slow.html"));
    w->webView().go();
    QVERIFY(QTest::qWaitFor([&] { return peer_.received("/slow.html"); }, 15000));
    QVERIFY2(w->StatusText().startsWith("Translating ... "), qPrintable(w->StatusText()));
    // Leaving the web view keeps the download and its status texts going.
    w->TextBtnClick();
    QVERIFY(waitLoaded(peer_.url("/slow.html")));
    QCOMPARE(w->webView().browser()->LocationName(), QString("Slow"));
    QCOMPARE(w->viewMode(), ViewMode::Text);
    w->SpeedButton5Click();
    QCOMPARE(w->webView().browser()->LocationURL(), peer_.url("/slow.html"));
}

void TstWebView::messagesAndRefusedCommands()
{
    TfrmMain* w = makeWindow();
    w->SpeedButton5Click();
    const QString status = w->StatusText();

    w->webView().go();
    w->webView().addressKey(Qt::Key_Return);
    QCOMPARE(messages(), QStringList({"No URL", "No URL"}));
    QCOMPARE(URLs(w)->count(), 0);

    // The Ctrl hint shows once a run.
    messages_.clear();
    QTest::keyClick(URLs(w)->lineEdit(), Qt::Key_Control);
    w->webView().addressKey(Qt::Key_Control);
    QCOMPARE(messages(), QStringList("Right click your mouse on the Address Blank please"));
    QCOMPARE(w->webView().ctrlHintShown(), true);

    // A pair the site does not offer: "Server  1" is site 5.
    messages_.clear();
    CBServer(w)->setCurrentIndex(0);
    w->webView().serverChosen();
    w->setLanguageCodes(w->sourceLanguage(), QStringLiteral("ru"));
    CB2(w)->setCurrentIndex(6);
    URLs(w)->setEditText(QStringLiteral("example.org"));
    w->webView().addressKey(Qt::Key_Return);
    QCOMPARE(messages(), QStringList(
        "French->Russian Translation are not supported by Server 5\rTry another server please."));
    QCOMPARE(URLs(w)->currentText(), QString("example.org"));

    // Commands the browser refuses: an error box, nothing changed.
    messages_.clear();
    w->webView().back();
    w->webView().forward();
    w->webView().refresh();
    QCOMPARE(messages_.size(), 3);
    for (const MessageRequest& m : messages_)
        QCOMPARE(m.kind, MessageRequest::Error);
    QVERIFY(w->webView().lastNavUrl().isEmpty());
    QCOMPARE(w->StatusText(), status);
    QVERIFY(w->webView().browser()->LocationURL().isEmpty());
    QCOMPARE(w->viewMode(), ViewMode::Web);
}

void TstWebView::serverBox()
{
    TfrmMain* w = makeWindow();
    const struct { QString entry; int server; } table[] = {
        {"Server  2", 7}, {"Server  3", 3}, {"Server  1", 5}};
    for (const auto& row : table) {
        CBServer(w)->setCurrentIndex(CBServer(w)->findText(row.entry));
        w->webView().serverChosen();
        QCOMPARE(SiteNumber(w->webView().pageSite()), row.server);
    }
    CBServer(w)->setEditText(QStringLiteral("Server  7"));
    w->webView().serverChosen();
    QCOMPARE(SiteNumber(w->webView().pageSite()), 5);

    // With real input: text in the edit part, matching an entry or not, runs
    // nothing; only an entry picked from the list changes the site.
    w->SpeedButton5Click();
    w->activateWindow();
    w->webView().targetLanguageChosen(QStringLiteral("ja"));
    QCOMPARE(SiteNumber(w->webView().pageSite()), 2);
    QCOMPARE(CBServer(w)->currentText(), QStringLiteral("Server  2"));
    QLineEdit* edit = CBServer(w)->lineEdit();
    QLineEdit* address = URLs(w)->lineEdit();
    QTest::mouseClick(edit, Qt::LeftButton);
    QTRY_VERIFY(edit->hasFocus());
    QTest::mouseClick(address, Qt::LeftButton);
    QTRY_VERIFY(address->hasFocus());
    QCOMPARE(SiteNumber(w->webView().pageSite()), 2);
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, "server  3");
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::mouseClick(address, Qt::LeftButton);
    QTRY_VERIFY(address->hasFocus());
    QCOMPARE(SiteNumber(w->webView().pageSite()), 2);
    CBServer(w)->showPopup();
    QAbstractItemView* list = CBServer(w)->view();
    QTRY_VERIFY(list->isVisible());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
    QTRY_COMPARE(SiteNumber(w->webView().pageSite()), 3);
}

// A jump within a page (loaded by Go) is seen like any navigation: it does
// not leave the sent address waiting, so the next link goes through the site.
void TstWebView::jumpWithinPageKeepsLinksTranslated()
{
    TfrmMain* w = pageThroughSite1();
    QVERIFY(w);
    const QString base = site1Base();
    const QString page = peer_.url("/page.html");

    QStringList statuses;
    const auto before = w->webView().browser()->BeforeNavigate;
    w->webView().browser()->BeforeNavigate = [&](const QString& url, bool main) {
        before(url, main);
        statuses.append(w->StatusText());
    };
    URLs(w)->setEditText(page + "#text");
    w->webView().go();
    QTRY_COMPARE(w->webView().browser()->LocationURL(), base + page + "#text");
    QTRY_COMPARE(w->webView().lastNavUrl(), base + page + "#text");
    QCOMPARE(statuses.value(0), "Connecting to " + page + "#text ...");

    peer_.clearRequests();
    click("out");
    QVERIFY(waitLoaded(base + peer_.url("/target.html")));
    QVERIFY(!peer_.received("/target.html"));
    QCOMPARE(w->webView().lastNavUrl(), base + peer_.url("/target.html"));
}

void TstWebView::progressTexts_data()
{
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("status");
    QTest::newRow("half down to even") << 1 << 8 << "Translating ... 12% Complete.";
    QTest::newRow("half up to even") << 3 << 8 << "Translating ... 38% Complete.";
    QTest::newRow("2.5") << 1 << 40 << "Translating ... 2% Complete.";
    QTest::newRow("whole") << 70 << 100 << "Translating ... 70% Complete.";
    QTest::newRow("not clamped") << 300 << 100 << "Translating ... 300% Complete.";
    QTest::newRow("negative") << -1 << 3 << "Translating ... -33% Complete.";
    QTest::newRow("end") << 5 << 0 << "Done.";
}

void TstWebView::progressTexts()
{
    QFETCH(int, progress);
    QFETCH(int, maximum);
    QFETCH(QString, status);
    TfrmMain* w = makeWindow();
    w->webView().progressChange(progress, maximum);
    QCOMPARE(w->StatusText(), status);
    w->SetStatus(QStringLiteral("x"));
    w->webView().documentComplete();
    QCOMPARE(w->StatusText(), QString("Done."));
}

int main(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TstWebView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webview.moc"

// The page menu that the Print button's hint sends the user to: a right
// click in the page opens it, Print prints the page, and another encoding
// shows the page again without a navigation, so that no site sends it
// anywhere (site 1 would re-send an address off the site).
void TstWebView::pageMenuPrintsAndShowsEncodings()
{
    TfrmMain* w = makeWindow();
    w->SpeedButton5Click();
    w->webView().toggleTranslation();   // off: the page loads directly
    w->webView().setPageSite(PageSite::Site1);
    const QString page = peer_.url("/russian.html");
    URLs(w)->setEditText(page);
    w->webView().go();
    QVERIFY(waitLoaded(page));
    w->webView().toggleTranslation();   // on again, with site 1

    messages_.clear();
    SpeedButton2(w)->click();
    QCOMPARE(messages(), QStringList("Right-click your mouse, and then select 'Print' on the quick menu."));

    auto* view = qobject_cast<QWebEngineView*>(w->webView().browser()->Widget());
    QWidget* input = view->focusProxy();
    QVERIFY(input);
    const QPoint at(150, 150);
    QTest::mouseMove(input, at);
    QTest::mousePress(input, Qt::RightButton, {}, at);
    QTest::mouseRelease(input, Qt::RightButton, {}, at);
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QCOMPARE(menu->objectName(), QStringLiteral("PageMenu"));
    QAction* print = menu->findChild<QAction*>("PrintItem");
    QVERIFY(print && print->isEnabled());
    QTemporaryDir out;
    pdf_ = out.filePath("page.pdf");
    QSignalSpy printed(view, &QWebEngineView::printFinished);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(print).center());
    QVERIFY(printed.wait(30000));
    QVERIFY(printed.at(0).at(0).toBool());
    QFile pdf(pdf_);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QCOMPARE(pdf.read(5), QByteArray("%PDF-"));

    peer_.clearRequests();
    messages_.clear();
    const QString lastNav = w->webView().lastNavUrl();
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    menu->findChild<QAction*>("Encoding:KOI8-R")->trigger();
    QVERIFY(loaded.wait(15000));
    QVariant charset;
    view->page()->runJavaScript(QStringLiteral("document.characterSet"), [&](const QVariant& v) { charset = v; });
    QTRY_COMPARE(charset.toString(), QStringLiteral("KOI8-R"));
    QTest::qWait(300);
    QCOMPARE(w->webView().browser()->LocationURL(), page);
    QCOMPARE(w->webView().lastNavUrl(), lastNav);
    QCOMPARE(peer_.requests(), QStringList{"/russian.html"});
    QVERIFY(messages_.isEmpty());
}

// With the focus in the page, Ctrl+A selects the page, Ctrl+C copies the
// page's selection and Ctrl+P prints the page: the page menu's keys, pressed
// for real, no longer clash with the main menus' same keys. Back in the
// panes the main menus have their keys again.
void TstWebView::keysInThePageActOnThePage()
{
    TfrmMain* w = makeWindow();
    w->SpeedButton5Click();
    w->webView().toggleTranslation();   // off: the page loads directly
    const QString page = peer_.url("/russian.html");
    URLs(w)->setEditText(page);
    w->webView().go();
    QVERIFY(waitLoaded(page));
    auto* view = qobject_cast<QWebEngineView*>(w->webView().browser()->Widget());
    QWidget* input = view->focusProxy();
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(300, 200));
    QTRY_VERIFY(input->hasFocus());

    // No key of the main menus is one the page claims.
    const QList<QKeySequence> claimed = KeysClaimedAround(input);
    QVERIFY(claimed.contains(QKeySequence(QStringLiteral("Ctrl+P"))));
    for (QAction* a : w->menuBar()->findChildren<QAction*>())
        for (const QKeySequence& k : a->shortcuts())
            QVERIFY2(!claimed.contains(k), qPrintable(a->objectName() + ' ' + k.toString()));

    QApplication::clipboard()->clear();
    QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
    QTRY_VERIFY(view->hasSelection());
    QVERIFY(view->selectedText().contains(QStringLiteral("Привет, мир")));
    QTest::keyClick(input, Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::clipboard()->text(), view->selectedText());

    QTemporaryDir out;
    pdf_ = out.filePath("page.pdf");
    QSignalSpy printed(view, &QWebEngineView::printFinished);
    QTest::keyClick(input, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(printed.wait(30000));
    QVERIFY(printed.at(0).at(0).toBool());
    QVERIFY(QFileInfo(pdf_).size() > 0);

    w->TextBtnClick();
    Memo1(w)->setFocus();
    QTRY_COMPARE(Print1(w)->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    QCOMPARE(Copy1(w)->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
    QCOMPARE(SelectAll1(w)->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
}
