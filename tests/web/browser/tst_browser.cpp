// The Qt WebEngine browser behind the browser interface, against a local
// site peer: events, history, refused commands, the redirection of an
// announced navigation, and the page menu (right click, print, encodings).
#include "sitepeer/sitepeer.h"
#include "web/browser.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

using namespace verbolo;

// Every slot after missingModule uses the one Browser that missingModule makes, and QtTest runs
// the slots in the order declared. Later tests therefore start from the page and history that
// earlier ones left behind. The callbacks set in makeBrowser record into the members below.
class TstBrowser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void missingModule();
    void loadAnnouncesProgressesAndCompletes();
    void refusedCommandsChangeNothing();
    void historyBackAndForward();
    void redirectFromInsideTheEvent();
    void framesAreAnnounced();
    void jumpsWithinThePageAreAnnounced();
    void stopDuringLoad();
    void rightClickOpensThePageMenu();
    void pagePrintsItself();
    void encodingShowsThePageAgain();
    void encodingOfAPageThatCannotBeFetched();
    void cleanupTestCase();

private:
    // One BeforeNavigate event: the announced address, and whether it was for the top-level page.
    struct Nav {
        QString url;
        bool mainFrame;
    };
    void makeBrowser();
    bool loadAndWait(const QString& url);
    void clickLink(const QString& id);
    QVariant evaluate(const QString& script);
    // Expects the browser's widget to be the WebEngine view itself; if it is not, qobject_cast
    // gives null.
    QWebEngineView* view() const { return qobject_cast<QWebEngineView*>(browser_->Widget()); }
    // Waits for the print job that the print dialog sent to PDF file N.
    bool printedTo(const QString& pdf);

    // Local web server for the test pages, started once in initTestCase.
    SitePeer peer_;
    // Parent of each browser; it is shown so that mouse input and popups have a window.
    QWidget host_;
    std::unique_ptr<Browser> browser_;
    // Filled by BeforeNavigate; progress_ below is filled by ProgressChange with (progress,
    // maximum) pairs.
    QList<Nav> navs_;
    QList<QPair<int, int>> progress_;
    // Number of DocumentComplete events; waits compare it with a value taken before the command.
    int completes_ = 0;
    QTemporaryDir out_;
    QString pdf_;              // where the print dialog sends the next job
    int printDialogs_ = 0;
    // One entry per PrintFinished, true when the job worked; printedTo reads only the first.
    QList<bool> printed_;
    // Messages from CommandFailed; tests clear it before the step they check.
    QStringList failures_;
};

void TstBrowser::initTestCase()
{
    // The print dialog chooses a PDF file, so that no printer is needed.
    SetPrintDialogHook([this](QWidget*, QPrinter* printer) {
        // Counted so that a test can check that one print opened exactly one dialog.
        ++printDialogs_;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf_);
        return true;
    });
    QVERIFY(peer_.start());
    host_.resize(800, 600);
    // host_ is shown here, early, because rightClickOpensThePageMenu later waits for it to be
    // exposed.
    host_.show();
}

void TstBrowser::missingModule()
{
    // A path to no file makes CreateBrowser fail with the message checked below. The real module
    // path is then set again before the browser that every later slot uses is made.
    SetBrowserModulePath(QStringLiteral("/nonexistent/libverbolo_webengine.so"));
    QString error;
    QVERIFY(!CreateBrowser(&host_, &error));
    QVERIFY2(error.startsWith("The web browser cannot be started"), qPrintable(error));
    SetBrowserModulePath(QStringLiteral(VERBOLO_BIN_DIR "/libverbolo_webengine.so"));
    makeBrowser();
}

void TstBrowser::makeBrowser()
{
    QString error;
    // Replaces any earlier browser; the callbacks set below are the ones every later slot
    // observes.
    browser_ = CreateBrowser(&host_, &error);
    QVERIFY2(browser_, qPrintable(error));
    browser_->Widget()->setGeometry(0, 0, 800, 600);
    browser_->Widget()->show();
    QCOMPARE(browser_->Widget()->objectName(), QStringLiteral("WebBrowser1"));
    QVERIFY(!browser_->Widget()->accessibleName().isEmpty());
    browser_->BeforeNavigate = [this](const QString& url, bool main) { navs_.append({url, main}); };
    browser_->ProgressChange = [this](int p, int m) { progress_.append({p, m}); };
    browser_->DocumentComplete = [this] { ++completes_; };
    browser_->PrintFinished = [this](bool ok) { printed_.append(ok); };
    browser_->CommandFailed = [this](const QString& message) { failures_.append(message); };
}

QVariant TstBrowser::evaluate(const QString& script)
{
    QVariant result;
    bool done = false;
    // runJavaScript answers later, so qWaitFor runs the event loop until the callback sets done;
    // after 10 seconds with no answer this warns and returns a null QVariant.
    view()->page()->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qWarning("the page gave no answer to %s", qPrintable(script));
    return result;
}

bool TstBrowser::printedTo(const QString& pdf)
{
    // Waits up to 30 seconds for the first PrintFinished. It then needs that report to be true,
    // the file to start with the PDF header and the file to be over 500 bytes, so an empty or
    // failed job does not pass.
    if (!QTest::qWaitFor([&] { return !printed_.isEmpty(); }, 30000))
        return false;
    QFile file(pdf);
    return printed_.value(0) && file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-" && file.size() > 500;
}

bool TstBrowser::loadAndWait(const QString& url)
{
    // The count is taken before Navigate, so a completion that was already counted cannot end the
    // wait; a refused Navigate returns false at once.
    const int before = completes_;
    if (!browser_->Navigate(url))
        return false;
    return QTest::qWaitFor([&] { return completes_ > before; }, 10000);
}

void TstBrowser::clickLink(const QString& id)
{
    auto* view = qobject_cast<QWebEngineView*>(browser_->Widget());
    QVERIFY(view);
    // The click runs inside the page, so the navigation starts from the page's own link; nothing
    // here waits for it.
    view->page()->runJavaScript(QStringLiteral("document.getElementById('%1').click()").arg(id));
}


void TstBrowser::loadAnnouncesProgressesAndCompletes()
{
    // The first check after makeBrowser, on a browser that has loaded nothing yet.
    QVERIFY(browser_->LocationURL().isEmpty());
    navs_.clear();
    progress_.clear();
    completes_ = 0;
    // A bare address is read as a browser's address box reads it.
    QVERIFY(loadAndWait(peer_.host() + "/page.html"));
    // The address given without a scheme must come back as the full URL that peer_.url gives.
    QCOMPARE(browser_->LocationURL(), peer_.url("/page.html"));
    QCOMPARE(browser_->LocationName(), QStringLiteral("Page"));
    QVERIFY(!navs_.isEmpty());
    QCOMPARE(navs_.first().url, peer_.url("/page.html"));
    QVERIFY(navs_.first().mainFrame);
    QVERIFY(!progress_.isEmpty());
    QCOMPARE(progress_.last(), qMakePair(0, 0));  // the end of the load
    // At least one report along the way gave a maximum of 100.
    QVERIFY(std::any_of(progress_.begin(), progress_.end(), [](auto p) { return p.second == 100; }));
    QCOMPARE(completes_, 1);
    QVERIFY(!browser_->IsBusy());

    // Site addresses travel with their "&&" and the page address unescaped.
    const QString site5 = peer_.url("/translate_c?sl=fr&&hl=en&&u=") + peer_.url("/page.html");
    peer_.clearRequests();
    QVERIFY(loadAndWait(site5));
    QVERIFY(peer_.requests().contains("/translate_c?sl=fr&&hl=en&&u=" + peer_.url("/page.html")));
    QCOMPARE(browser_->LocationName(), QStringLiteral("Site 5: Page"));
    QCOMPARE(browser_->LocationURL(), site5);
}

void TstBrowser::refusedCommandsChangeNothing()
{
    QString error;
    // A separate browser with nothing loaded, so each refusal is checked with no history or page
    // at all.
    std::unique_ptr<Browser> fresh = CreateBrowser(&host_, &error);
    QVERIFY(fresh);
    QVERIFY(!fresh->GoBack(&error));
    QCOMPARE(error, QStringLiteral("Cannot go back: there is no earlier page."));
    QVERIFY(!fresh->GoForward(&error));
    QCOMPARE(error, QStringLiteral("Cannot go forward: there is no later page."));
    QVERIFY(!fresh->Refresh(&error));
    QCOMPARE(error, QStringLiteral("There is no page to refresh."));
    QVERIFY(!fresh->Navigate(QStringLiteral("   "), &error));
    QCOMPARE(error, QStringLiteral("There is no address to open."));
    fresh->Stop();  // nothing loading: no harm
    QVERIFY(fresh->LocationURL().isEmpty());
}

void TstBrowser::historyBackAndForward()
{
    QVERIFY(loadAndWait(peer_.url("/page.html")));
    QVERIFY(loadAndWait(peer_.url("/target.html")));
    // before is taken again ahead of each command, so each wait needs a new completion.
    int before = completes_;
    QVERIFY(browser_->GoBack());
    QVERIFY(QTest::qWaitFor([&] { return completes_ > before; }, 10000));
    QCOMPARE(browser_->LocationURL(), peer_.url("/page.html"));
    before = completes_;
    QVERIFY(browser_->GoForward());
    QVERIFY(QTest::qWaitFor([&] { return completes_ > before; }, 10000));
    QCOMPARE(browser_->LocationURL(), peer_.url("/target.html"));
    QString error;
    // At the newest entry Forward is refused, with a message, and the address stays where it was.
    QVERIFY(!browser_->GoForward(&error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(browser_->LocationURL(), peer_.url("/target.html"));
    before = completes_;
    QVERIFY(browser_->Refresh());
    QVERIFY(QTest::qWaitFor([&] { return completes_ > before; }, 10000));
}

void TstBrowser::redirectFromInsideTheEvent()
{
    QVERIFY(loadAndWait(peer_.url("/page.html")));
    // Send the followed link elsewhere from inside the event: Stop refuses
    // it, and the new load starts only once the event has returned.
    int depth = 0;
    bool nested = false;
    QStringList seen;
    browser_->BeforeNavigate = [&](const QString& url, bool) {
        nested = nested || depth > 0;
        ++depth;
        seen.append(url);
        if (url.endsWith("/target.html")) {
            // Stop and then Navigate, from inside the event for target.html, send the followed
            // link to frame1.html.
            browser_->Stop();
            QVERIFY(browser_->Navigate(peer_.url("/frame1.html")));
        }
        --depth;
    };
    peer_.clearRequests();
    const int before = completes_;
    clickLink("out");
    QVERIFY(QTest::qWaitFor([&] { return browser_->LocationURL() == peer_.url("/frame1.html"); }, 10000));
    QVERIFY(QTest::qWaitFor([&] { return completes_ > before; }, 10000));
    QVERIFY(!nested);
    QCOMPARE(seen, QStringList({peer_.url("/target.html"), peer_.url("/frame1.html")}));
    // target.html was never requested, so the redirection came before the fetch.
    QVERIFY(!peer_.received("/target.html"));
    QCOMPARE(browser_->LocationName(), QStringLiteral("Frame one"));
    // Puts back the recording callback for the slots that follow, because the callback above
    // captures locals of this function.
    browser_->BeforeNavigate = [this](const QString& url, bool main) { navs_.append({url, main}); };
}

void TstBrowser::framesAreAnnounced()
{
    navs_.clear();
    QVERIFY(loadAndWait(peer_.url("/frames.html")));
    // The frame's event may come after the page has completed, hence the separate wait for two
    // entries.
    QVERIFY(QTest::qWaitFor([&] { return navs_.size() >= 2; }, 5000));
    QCOMPARE(navs_.at(0).url, peer_.url("/frames.html"));
    QVERIFY(navs_.at(0).mainFrame);
    QCOMPARE(navs_.at(1).url, peer_.url("/frame1.html"));
    QVERIFY(!navs_.at(1).mainFrame);
}

// A jump to an anchor changes the address without a new document; it is
// announced all the same, whether loaded or made by the page.
void TstBrowser::jumpsWithinThePageAreAnnounced()
{
    QVERIFY(loadAndWait(peer_.url("/page.html")));
    navs_.clear();
    QVERIFY(browser_->Navigate(peer_.url("/page.html#text")));
    QVERIFY(QTest::qWaitFor([&] { return browser_->LocationURL() == peer_.url("/page.html#text"); }, 10000));
    // Exactly one event for the jump to the anchor.
    QTRY_COMPARE(navs_.size(), 1);
    QCOMPARE(navs_.at(0).url, peer_.url("/page.html#text"));
    QVERIFY(navs_.at(0).mainFrame);

    auto* view = qobject_cast<QWebEngineView*>(browser_->Widget());
    // Here the page sets the hash itself, not Navigate, and the event must still come, as the
    // second entry.
    view->page()->runJavaScript(QStringLiteral("location.hash = 'out'"));
    QTRY_COMPARE(navs_.size(), 2);
    QCOMPARE(navs_.at(1).url, peer_.url("/page.html#out"));
    QCOMPARE(browser_->LocationURL(), peer_.url("/page.html#out"));
}

void TstBrowser::stopDuringLoad()
{
    QVERIFY(loadAndWait(peer_.url("/target.html")));
    const int before = completes_;
    // The wait on the peer and IsBusy together make sure slow.html has been requested but not
    // finished when Stop runs.
    QVERIFY(browser_->Navigate(peer_.url("/slow.html")));
    QVERIFY(QTest::qWaitFor([&] { return peer_.received("/slow.html"); }, 5000));
    QVERIFY(browser_->IsBusy());
    browser_->Stop();
    QVERIFY(QTest::qWaitFor([&] { return !browser_->IsBusy(); }, 5000));
    // A stopped load still ends with a DocumentComplete, and the slow page's name is never shown.
    QVERIFY(completes_ > before);
    QVERIFY(browser_->LocationName() != QStringLiteral("Slow"));
}

// A real right click in the page opens the page menu with the commands the
// hint messages name; its Print goes through the print dialog and prints
// the page.
void TstBrowser::rightClickOpensThePageMenu()
{
    QVERIFY(loadAndWait(peer_.url("/page.html")));
    // Mouse events go to the focus proxy, the widget inside the view that takes the input.
    QWidget* input = view()->focusProxy();
    QVERIFY(input);
    host_.activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&host_));
    QTest::mouseMove(input, QPoint(200, 200));
    QTest::mousePress(input, Qt::RightButton, {}, QPoint(200, 200));
    QTest::mouseRelease(input, Qt::RightButton, {}, QPoint(200, 200));
    // The menu opens after the event has been handled, so the check waits until it is the active
    // popup.
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QCOMPARE(menu->objectName(), QStringLiteral("PageMenu"));
    QStringList items;
    // Separators are skipped and the & marks are removed, so "Select &All" compares as "Select
    // All".
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            items << a->text().remove(u'&');
    for (const char* item : {"Back", "Reload", "Copy", "Select All", "Encoding", "Print ..."})
        QVERIFY2(items.contains(QLatin1String(item)), qPrintable(items.join(", ")));
    // Found by object name, so the check does not depend on the item's text.
    QAction* print = menu->findChild<QAction*>("PrintItem");
    QVERIFY(print && print->isEnabled());

    pdf_ = out_.filePath("menu.pdf");
    printed_.clear();
    printDialogs_ = 0;
    // Clicking the centre of the item goes through the menu as a user would, so the dialog hook
    // runs and the job goes to pdf_.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(print).center());
    QVERIFY(printedTo(pdf_));
    QCOMPARE(printDialogs_, 1);
    QVERIFY(failures_.isEmpty());

    // Select All and Copy from the same menu.
    QApplication::clipboard()->clear();
    menu->findChild<QAction*>("SelectAllItem")->trigger();
    QTRY_VERIFY(view()->page()->hasSelection());
    // Emitted by hand so that Copy's enabled state is worked out again for the new selection
    // before it is checked.
    emit menu->aboutToShow();
    QAction* copy = menu->findChild<QAction*>("CopyItem");
    QVERIFY(copy->isEnabled());
    copy->trigger();
    QTRY_VERIFY(QApplication::clipboard()->text().contains(QStringLiteral("Bonjour")));
}

// window.print() from the page prints as the menu's Print does.
void TstBrowser::pagePrintsItself()
{
    QVERIFY(loadAndWait(peer_.url("/target.html")));
    pdf_ = out_.filePath("page.pdf");
    printed_.clear();
    printDialogs_ = 0;
    // The page calls print itself; the same hook and PrintFinished must follow, with exactly one
    // dialog.
    view()->page()->runJavaScript(QStringLiteral("window.print()"));
    QVERIFY(printedTo(pdf_));
    QCOMPARE(printDialogs_, 1);
}

// Another encoding shows the page's bytes again, fetched once, at the
// page's own address, without a navigation; its links still resolve there.
void TstBrowser::encodingShowsThePageAgain()
{
    QVERIFY(loadAndWait(peer_.url("/russian.html")));
    const QString russian = QStringLiteral("Привет, мир");
    // The text reads correctly before any encoding is chosen.
    QCOMPARE(evaluate("document.getElementById('text').textContent").toString(), russian);
    navs_.clear();
    peer_.clearRequests();
    failures_.clear();

    // Each step sets an encoding and says whether the text should still match: KOI8-R and
    // windows-1251 show other characters, while UTF-8 and the empty name, the page's own encoding,
    // show it as loaded.
    const struct { const char* charset; bool readable; } steps[] = {
        {"KOI8-R", false}, {"windows-1251", false}, {"UTF-8", true}, {"", true}};
    for (const auto& step : steps) {
        const int before = completes_;
        browser_->SetEncoding(QString::fromLatin1(step.charset));
        QVERIFY2(QTest::qWaitFor([&] { return completes_ > before; }, 10000), step.charset);
        QCOMPARE(browser_->Encoding(), QString::fromLatin1(step.charset));
        const QString shown = evaluate("document.getElementById('text').textContent").toString();
        QCOMPARE(shown == russian, step.readable);
        // The empty name is skipped here, because document.characterSet then reports the page's
        // own charset, not an empty string.
        if (*step.charset)
            QCOMPARE(evaluate("document.characterSet").toString(), QString::fromLatin1(step.charset));
        QCOMPARE(browser_->LocationURL(), peer_.url("/russian.html"));
        // Relative links must still resolve against the address of russian.html.
        QCOMPARE(evaluate("document.getElementById('rel').href").toString(), peer_.url("/target.html"));
    }
    QVERIFY(failures_.isEmpty());
    QVERIFY2(navs_.isEmpty(), qPrintable(navs_.value(0).url));
    // The four changes caused exactly one request for the page between them.
    QCOMPARE(peer_.requests(), QStringList{"/russian.html"});

    // Reload fetches the page again and keeps the encoding chosen.
    browser_->SetEncoding(QStringLiteral("KOI8-R"));
    // Waits until KOI8-R is in effect, so that the reload starts from it.
    QTRY_COMPARE(evaluate("document.characterSet").toString(), QStringLiteral("KOI8-R"));
    peer_.clearRequests();
    int before = completes_;
    QVERIFY(browser_->Refresh());
    QVERIFY(QTest::qWaitFor([&] { return completes_ > before; }, 10000));
    QCOMPARE(peer_.requests(), QStringList{"/russian.html"});
    QCOMPARE(evaluate("document.characterSet").toString(), QStringLiteral("KOI8-R"));

    // Back and Forward through the copies are no navigations either; each
    // copy comes back with its encoding.
    navs_.clear();
    const struct { bool back; const char* encoding; const char* shown; } moves[] = {
        {true, "KOI8-R", "KOI8-R"}, {true, "", "UTF-8"}, {false, "KOI8-R", "KOI8-R"}};
    for (const auto& move : moves) {
        before = completes_;
        QVERIFY(move.back ? browser_->GoBack() : browser_->GoForward());
        QVERIFY(QTest::qWaitFor([&] { return completes_ > before; }, 10000));
        QCOMPARE(browser_->Encoding(), QString::fromLatin1(move.encoding));
        QCOMPARE(evaluate("document.characterSet").toString(), QString::fromLatin1(move.shown));
        QCOMPARE(browser_->LocationURL(), peer_.url("/russian.html"));
    }
    QVERIFY2(navs_.isEmpty(), qPrintable(navs_.value(0).url.left(80)));

    // A new page shows in its own encoding again.
    QVERIFY(loadAndWait(peer_.url("/page.html")));
    QVERIFY(browser_->Encoding().isEmpty());
    QCOMPARE(evaluate("document.characterSet").toString(), QStringLiteral("UTF-8"));
}

void TstBrowser::encodingOfAPageThatCannotBeFetched()
{
    // A second peer of its own, so it can be stopped after its page has loaded.
    SitePeer gone;
    QVERIFY(gone.start());
    const QString page = gone.url("/target.html");
    QVERIFY(loadAndWait(page));
    gone.stop();
    failures_.clear();
    // Another encoding needs the page's bytes again; with the server gone, exactly one
    // CommandFailed must come and the address must stay.
    browser_->SetEncoding(QStringLiteral("KOI8-R"));
    QTRY_COMPARE(failures_.size(), 1);
    QVERIFY2(failures_[0].startsWith("The page cannot be read again to show it in another encoding: "),
             qPrintable(failures_[0]));
    QCOMPARE(browser_->LocationURL(), page);
}

void TstBrowser::cleanupTestCase()
{
    browser_.reset();
    peer_.stop();
}

int main(int argc, char* argv[])
{
    // Qt WebEngine needs shared OpenGL contexts, and the attribute must be set before the
    // QApplication exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TstBrowser test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_browser.moc"
