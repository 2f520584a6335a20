// The main window's web view against a local site peer: switching views,
// the address row, the translation switch, the server box, re-sent links,
// status texts and the desktop browser's history.
#include "common/appmessages.h"
#include "profilefixtures.h"
#include "sitepeer/sitepeer.h"
#include "ui/mainwindow.h"
#include "web/browser.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

using namespace verbolo;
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
    void progressTexts_data();
    void progressTexts();

private:
    TfrmMain* makeWindow(const QString& site1Host = QString());
    bool waitLoaded(const QString& location);
    void click(const QString& id);
    QStringList messages() const;

    SitePeer peer_;
    QTemporaryDir dir_;
    std::unique_ptr<TfrmMain> w_;
    QList<MessageRequest> messages_;
};

void TstWebView::initTestCase()
{
    QVERIFY(peer_.start());
    SetBrowserModulePath(QStringLiteral(VERBOLO_BIN_DIR "/libverbolo_webengine.so"));
    SetMessageHook([this](const MessageRequest& r) {
        messages_.append(r);
        return QMessageBox::Ok;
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
    w_->BrowserProfileHome = dir_.filePath(QStringLiteral("nohome"));
    w_->BrowserProfileConfigHome = dir_.filePath(QStringLiteral("noconfig"));
    w_->CB1->setCurrentIndex(1);  // French
    w_->CB2->setCurrentIndex(0);  // English
    w_->SourceLanguage = QStringLiteral("fr");
    w_->TargetLanguage = QStringLiteral("en");
    w_->show();
    return w_.get();
}

bool TstWebView::waitLoaded(const QString& location)
{
    return QTest::qWaitFor([&] {
        Browser* b = w_->WebBrowser1();
        return b && b->LocationURL() == location && !b->IsBusy() && w_->StatusText() == QLatin1String("Done.");
    }, 15000);
}

void TstWebView::click(const QString& id)
{
    auto* view = qobject_cast<QWebEngineView*>(w_->WebBrowser1()->Widget());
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
    w->BrowserProfileConfigHome = fx.filePath("config");

    QVERIFY(!w->WebBrowser1());
    QCOMPARE(w->URLs->count(), 0);

    const QPoint openPos = w->OpenBtn->pos(), colorPos = w->SpeedButton1->pos(), webPos = w->SpeedButton5->pos();
    w->SpeedButton5->click();
    QCOMPARE(w->ViewMode, 1);
    QVERIFY(w->WebBrowser1());
    QCOMPARE(w->BrowserStartPage, QString("http://start.example/"));
    QCOMPARE(w->TypedURLCount, 2);
    QCOMPARE(w->URLs->count(), 2);
    QCOMPARE(w->URLs->itemText(0), QString("http://a.example/"));
    QCOMPARE(w->URLs->itemText(1), QString("http://b.example/"));
    QCOMPARE(w->URLs->currentText(), QString());
    QVERIFY(w->WebBrowser1()->LocationURL().isEmpty());

    // The web buttons stand where the text buttons stood.
    QVERIFY(w->OpenBtn->isHidden() && w->SpeedButton1->isHidden() && w->SpeedButton5->isHidden());
    QCOMPARE(w->BackBtn->pos(), openPos);
    QCOMPARE(w->ObBtn->pos(), colorPos);
    QCOMPARE(w->TextBtn->pos(), webPos);
    for (QWidget* c : std::initializer_list<QWidget*>{w->BackBtn, w->HomeBtn, w->TextBtn, w->ReTranBtn, w->ChangeBtn,
                                                      w->CBServer, w->URLs})
        QVERIFY2(c->isVisible(), qPrintable(c->objectName()));
    QVERIFY(w->Memo1->isHidden() && w->Memo2->isHidden());
    QCOMPARE(w->WebArea->pos(), QPoint(w->Memo1->x(), w->Memo1->y() + w->URLs->height() + 6));
    QVERIFY(w->WebArea->width() > 600 && w->WebArea->width() <= w->OuterSize().width() - 10);
    QCOMPARE(w->WebBrowser1()->Widget()->size(), w->WebArea->size());

    // Back to the text view: the browser only shrinks out of sight.
    Browser* browser = w->WebBrowser1();
    w->TextBtn->click();
    QCOMPARE(w->ViewMode, 0);
    QVERIFY(w->Memo1->isVisible() && w->OpenBtn->isVisible() && w->SpeedButton5->isVisible());
    QVERIFY(w->TextBtn->isHidden() && w->BackBtn->isHidden() && w->URLs->isHidden() && w->ReTranBtn->isHidden());
    QCOMPARE(w->WebArea->size(), QSize(1, 1));
    QCOMPARE(w->WebArea->x(), w->Memo1->x() + w->Memo1->width() - 20);

    // A later switch reads the start page again but not the history.
    WriteChromiumProfile(fx.filePath("config"), "http://other.example/", {{"http://new.example/", 1, 999}});
    Q_UNUSED(profile);
    w->SpeedButton5->click();
    QCOMPARE(w->WebBrowser1(), browser);
    QCOMPARE(w->BrowserStartPage, QString("http://other.example/"));
    QCOMPARE(w->URLs->count(), 2);
    QCOMPARE(w->URLs->itemText(0), QString("http://a.example/"));
}

void TstWebView::historyReadAgainWhileListEmpty()
{
    QTemporaryDir fx;
    TfrmMain* w = makeWindow();
    w->BrowserProfileHome = fx.filePath("home");
    w->BrowserStartPage = QStringLiteral("kept");
    w->URLs->setEditText(QStringLiteral("typed, not entered"));
    w->SpeedButton5Click();
    QCOMPARE(w->URLs->count(), 0);
    QCOMPARE(w->BrowserStartPage, QString("kept"));  // no profile: kept as it was

    WriteFirefoxProfile(fx.filePath("home"), R"(user_pref("browser.startup.homepage", "http://fx.example/");)",
                        {{"http://one.example/", 1, 10}, {"http://two.example/", 1, 20}});
    w->TextBtnClick();
    w->SpeedButton5Click();
    QCOMPARE(w->BrowserStartPage, QString("http://fx.example/"));
    QCOMPARE(w->URLs->count(), 2);
    QCOMPARE(w->URLs->itemText(0), QString("http://two.example/"));
    QCOMPARE(w->URLs->currentText(), QString("typed, not entered"));
}

void TstWebView::site5LoadsPageAndLinksAsTheyAre()
{
    TfrmMain* w = makeWindow();
    w->SpeedButton5Click();
    QCOMPARE(w->WebServer, 5);
    const QString bare = peer_.host() + "/page.html";
    w->URLs->setEditText(bare);
    QTest::keyClick(w->URLs->lineEdit(), Qt::Key_Return);
    // The box shows the normalised address, which heads the list.
    const QString page = "http://" + bare;
    QCOMPARE(w->URLs->currentText(), page);
    QCOMPARE(w->URLs->itemText(0), bare);
    QCOMPARE(w->TypedURLCount, 1);
    const QString site = peer_.url("/translate_c?sl=fr&&hl=en&&u=") + page;
    QVERIFY(waitLoaded(site));
    QVERIFY(peer_.requests().contains("/translate_c?sl=fr&&hl=en&&u=" + page));
    QCOMPARE(w->WebBrowser1()->LocationName(), QString("Site 5: Page"));
    QCOMPARE(w->LastNavURL, site);

    // Site 5: a followed link loads as it is; the status names the box's text.
    QStringList statuses;
    const auto before = w->WebBrowser1()->BeforeNavigate;
    w->WebBrowser1()->BeforeNavigate = [&](const QString& url, bool main) {
        before(url, main);
        statuses.append(w->StatusText());
    };
    click("out");
    QVERIFY(waitLoaded(peer_.url("/target.html")));
    QCOMPARE(statuses.value(0), "Connecting to " + page + " ...");
    QCOMPARE(w->LastNavURL, peer_.url("/target.html"));

    // The same address in other letters adds nothing to the list.
    w->URLs->setEditText(bare.toUpper());
    w->URLsKeyDown(13);
    QCOMPARE(w->URLs->count(), 1);
    QCOMPARE(w->TypedURLCount, 1);
}

void TstWebView::site1ReSendsLinksAndFrames()
{
    TfrmMain* w = makeWindow();
    w->SpeedButton5Click();
    w->WebServer = 1;
    const QString base = peer_.url("/systran/cgi?partner=demo-SystranSoft&&f=32&&lp=fr_en&&urltext=");
    const QString page = peer_.url("/page.html");
    w->URLs->setEditText(page);
    w->GoBtnClick();
    QVERIFY(waitLoaded(base + page));
    QCOMPARE(w->URLs->count(), 0);  // Go does not add to the list

    // A link outside the site is stopped and loaded through the site.
    click("out");
    const QString target = peer_.url("/target.html");
    QVERIFY(waitLoaded(base + target));
    QCOMPARE(w->WebBrowser1()->LocationName(), QString("Site 1: Target"));
    QVERIFY(!peer_.received("/target.html"));

    // A link already on the site loads unchanged.
    w->GoBtnClick();
    QVERIFY(waitLoaded(base + page));
    peer_.clearRequests();
    click("onsite1");
    QVERIFY(waitLoaded(base + target));
    QCOMPARE(peer_.requests().filter("/systran/").size(), 1);

    // A frame outside the site sends the whole page through the site.
    w->URLs->setEditText(peer_.url("/frames.html"));
    w->GoBtnClick();
    QVERIFY(waitLoaded(base + peer_.url("/frame1.html")));
    QCOMPARE(w->WebBrowser1()->LocationName(), QString("Site 1: Frame one"));
}

void TstWebView::siteAddressWrittenOtherwiseIsNotReSentForEver()
{
    // The browser writes the host in small letters: the addresses the
    // program sent through the site must still pass, once.
    TfrmMain* w = makeWindow(QStringLiteral("LocalHost:%1").arg(peer_.port()));
    w->SpeedButton5Click();
    w->WebServer = 1;
    int announced = 0;
    const auto before = w->WebBrowser1()->BeforeNavigate;
    w->WebBrowser1()->BeforeNavigate = [&](const QString& url, bool main) {
        ++announced;
        before(url, main);
    };
    w->URLs->setEditText(peer_.url("/page.html"));
    w->GoBtnClick();
    QVERIFY(QTest::qWaitFor([&] { return announced > 0 && !w->WebBrowser1()->IsBusy(); }, 15000));
    QTest::qWait(500);
    QCOMPARE(announced, 1);
    QVERIFY(w->WebBrowser1()->LocationURL().startsWith(
        QStringLiteral("http://localhost:%1/systran/cgi?").arg(peer_.port())));
}

void TstWebView::homeChangeAndReTranslate()
{
    TfrmMain* w = makeWindow();
    w->SpeedButton5Click();

    // Nothing loaded yet: the hint names the source language.
    w->ReTranBtn->click();
    QCOMPARE(messages(), QStringList(
        "Click this button, only when translation fails or web content remains to be in French"));

    w->ChangeBtn->click();
    QCOMPARE(w->LblMode->text(), QString("Disabled"));
    QCOMPARE(w->TranslationSwitch, 0);
    w->ChangeBtn->click();
    QCOMPARE(w->LblMode->text(), QString("Enabled"));
    QCOMPARE(w->TranslationSwitch, 1);

    // Home turns the switch off and loads the start page directly.
    w->BrowserStartPage = peer_.url("/target.html");
    w->HomeBtn->click();
    QCOMPARE(w->LblMode->text(), QString("Disabled"));
    QCOMPARE(w->TranslationSwitch, 0);
    QCOMPARE(w->URLs->currentText(), peer_.url("/target.html"));
    QVERIFY(waitLoaded(peer_.url("/target.html")));

    // Re-translate a page loaded directly: loaded directly again.
    peer_.clearRequests();
    w->ReTranBtn->click();
    QVERIFY(QTest::qWaitFor([&] { return peer_.received("/target.html"); }, 15000));
    QVERIFY(waitLoaded(peer_.url("/target.html")));
    // With the switch on it goes through the site.
    w->ChangeBtnClick();
    w->ReTranBtnClick();
    const QString site = peer_.url("/translate_c?sl=fr&&hl=en&&u=") + peer_.url("/target.html");
    QVERIFY(waitLoaded(site));
    // Even a page that came through the site is sent through it once more.
    w->ReTranBtnClick();
    QCOMPARE(w->URLs->currentText(), site);
    QVERIFY(waitLoaded(peer_.url("/translate_c?sl=fr&&hl=en&&u=") + site));

    // A start page of about:blank, or none, falls back to the home page; one
    // in other letters is taken as it is.
    const struct { QString start; QString expected; } cases[] = {
        {"about:blank", peer_.url("/frame1.html")},
        {"", peer_.url("/frame1.html")},
        {"About:Blank", "About:Blank"},
    };
    for (const auto& c : cases) {
        w->BrowserStartPage = c.start;
        w->HomeBtnClick();
        QCOMPARE(w->URLs->currentText(), c.expected);
        QCOMPARE(w->LblMode->text(), QString("Disabled"));
    }
    QVERIFY(waitLoaded(QStringLiteral("about:blank")) || w->WebBrowser1()->LocationURL().startsWith("about:"));
}

void TstWebView::statusGoesOnInTextView()
{
    TfrmMain* w = makeWindow();
    w->SpeedButton5Click();
    w->ChangeBtnClick();
    w->URLs->setEditText(peer_.url("/slow.html"));
    w->GoBtnClick();
    QVERIFY(QTest::qWaitFor([&] { return peer_.received("/slow.html"); }, 15000));
    QVERIFY2(w->StatusText().startsWith("Translating ... "), qPrintable(w->StatusText()));
    // Leaving the web view keeps the download and its status texts going.
    w->TextBtnClick();
    QVERIFY(waitLoaded(peer_.url("/slow.html")));
    QCOMPARE(w->WebBrowser1()->LocationName(), QString("Slow"));
    QCOMPARE(w->ViewMode, 0);
    w->SpeedButton5Click();
    QCOMPARE(w->WebBrowser1()->LocationURL(), peer_.url("/slow.html"));
}

void TstWebView::messagesAndRefusedCommands()
{
    TfrmMain* w = makeWindow();
    w->SpeedButton5Click();
    const QString status = w->StatusText();

    w->GoBtnClick();
    w->URLsKeyDown(13);
    QCOMPARE(messages(), QStringList({"No URL", "No URL"}));
    QCOMPARE(w->URLs->count(), 0);

    // The Ctrl hint shows once a run.
    messages_.clear();
    QTest::keyClick(w->URLs->lineEdit(), Qt::Key_Control);
    w->URLsKeyDown(17);
    QCOMPARE(messages(), QStringList("Right click your mouse on the Address Blank please"));
    QCOMPARE(w->CtrlHintShown, 1);

    // A pair the site does not offer: "Server  1" is site 5.
    messages_.clear();
    w->CBServer->setCurrentIndex(0);
    w->CBServerSelect();
    w->TargetLanguage = QStringLiteral("ru");
    w->CB2->setCurrentIndex(6);
    w->URLs->setEditText(QStringLiteral("example.org"));
    w->URLsKeyDown(13);
    QCOMPARE(messages(), QStringList(
        "French->Russian Translation are not supported by Server 5\rTry another server please."));
    QCOMPARE(w->URLs->currentText(), QString("example.org"));

    // Commands the browser refuses: an error box, nothing changed.
    messages_.clear();
    w->BackBtnClick();
    w->ForwardBtnClick();
    w->RefreshBtnClick();
    QCOMPARE(messages_.size(), 3);
    for (const MessageRequest& m : messages_)
        QCOMPARE(m.kind, MessageRequest::Error);
    QVERIFY(w->LastNavURL.isEmpty());
    QCOMPARE(w->StatusText(), status);
    QVERIFY(w->WebBrowser1()->LocationURL().isEmpty());
    QCOMPARE(w->ViewMode, 1);
}

void TstWebView::serverBox()
{
    TfrmMain* w = makeWindow();
    const struct { QString entry; int server; } table[] = {
        {"Server  2", 7}, {"Server  3", 3}, {"Server  1", 5}};
    for (const auto& row : table) {
        w->CBServer->setCurrentIndex(w->CBServer->findText(row.entry));
        w->CBServerSelect();
        QCOMPARE(w->WebServer, row.server);
    }
    w->CBServer->setEditText(QStringLiteral("Server  7"));
    w->CBServerSelect();
    QCOMPARE(w->WebServer, 5);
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
    w->WebBrowser1ProgressChange(progress, maximum);
    QCOMPARE(w->StatusText(), status);
    w->SetStatus(QStringLiteral("x"));
    w->WebBrowser1DocumentComplete();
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
