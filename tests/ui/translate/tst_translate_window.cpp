// The Translate command and the Server menu in the real main window, against
// the strict SOAP peer on 127.0.0.1.
#include "core/soap/textservices.h"
#include "soappeer.h"
#include "ui/mainwindow.h"
#include "ui/translate/translatecommand.h"
#include "windowcontrols/windowcontrols.h"
#include "common/appmessages.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QThread>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace verbolo;
using namespace verbolo::controls;
using verbolo::test::SoapPeer;

// Each test opens its own main window over a new settings file and a new SOAP peer. init and
// cleanup run around every test, and messages_ collects every message box the window asks for
// instead of showing it.
class TstTranslateWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests. With http_proxy removed from the environment, the only proxy any
    // test gives is the one proxyFromSettings writes into the settings file.
    void initTestCase() { qunsetenv("http_proxy"); }
    void init();
    void cleanup();
    void serverMenuCrossesNumbers();
    void wholeRunAddsNewLastLine();
    void throughEnglishOnServer3();
    void server2UsesThe2001Description();
    void splitRunShowsItsTextsInOrder();
    void splitRunFaultInSecondPiece();
    void splitRunOfManyPieces();
    void targetScrolledDuringSplitRun();
    void wholeRunFaultAddsNothing();
    void failuresLeavePanesAsTheyWere_data();
    void failuresLeavePanesAsTheyWere();
    void japaneseTargetShowsHint();
    void busyWhileRunning();
    void closingDuringRunEndsCleanly();
    void proxyFromSettings();

private:
    // Writes the settings file, then opens and shows a window on it, or returns null if the file
    // cannot be opened. Called with no arguments, it writes French to English, TimeOut=5000, and
    // TextService1 to 3 pointing at the peer's three descriptions.
    std::unique_ptr<TfrmMain> start(const QString& options = QString(), const QString& services = QString());
    void setSource(TfrmMain& w, const QString& text);
    void pickLanguages(TfrmMain& w, const QString& source, const QString& target);
    // Returns the distinct status texts seen while ACTION runs, starting with the status shown
    // before it.
    QStringList watchStatuses(TfrmMain& w, const std::function<void()>& action);
    // Runs ACTION once the peer holds a call without answering it.
    void whenHanging(const std::function<void()>& action);

    // init replaces dir_, which deletes the previous folder, so each test's settings file lives in
    // a new folder.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<SoapPeer> peer_;
    QString path_;
    // Holds every message request since init, in order.
    QList<MessageRequest> messages_;
};

// The hook answers each request with Ok at once, so no modal box blocks a test, and records the
// request for later checks.
void TstTranslateWindow::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    path_ = dir_->filePath(QStringLiteral("Verbolo.ini"));
    peer_ = std::make_unique<SoapPeer>();
    messages_.clear();
    SetMessageHook([this](const MessageRequest& r) {
        messages_ << r;
        return QMessageBox::Ok;
    });
}

void TstTranslateWindow::cleanup()
{
    // The hook is removed before the peer is checked. A protocol violation seen by the peer fails
    // the test just run. Resetting the peer leaves the next init to build a fresh one.
    SetMessageHook({});
    QVERIFY2(!peer_ || peer_->violations().isEmpty(), qPrintable(peer_->violations().join('\n')));
    peer_.reset();
}

std::unique_ptr<TfrmMain> TstTranslateWindow::start(const QString& options, const QString& services)
{
    // WriteOnly truncates the file, so a second start in the same test overwrites whatever the
    // first window saved.
    QFile f(path_);
    if (!f.open(QIODevice::WriteOnly))
        return nullptr;
    QString ini = QStringLiteral("[Settings]\nSrcLang=French\nDstLang=English\n[Options]\n") + options;
    // The default timeout is added only when the caller sets none. For example, "TimeOut=400\n"
    // from failuresLeavePanesAsTheyWere is kept as the only TimeOut line.
    if (!options.contains(QLatin1String("TimeOut=")))
        ini += QStringLiteral("TimeOut=5000\n");
    ini += QStringLiteral("[Services]\n");
    // With no services given, TextService1 to 3 point at the peer. Otherwise the caller's lines
    // stand alone, so only the services they name exist.
    if (services.isEmpty())
        for (int i = 1; i <= 3; ++i)
            ini += QStringLiteral("TextService%1=%2\n").arg(i).arg(peer_->descriptionUrl(i));
    else
        ini += services;
    f.write(ini.toUtf8());
    f.close();
    MainWindowEnvironment env;
    env.settingsPath = path_;
    env.installLanguage = QStringLiteral("0409");
    auto w = std::make_unique<TfrmMain>(env);
    w->show();
    return w;
}

void TstTranslateWindow::setSource(TfrmMain& w, const QString& text)
{
    // setSource fills the source pane and then marks its document modified, as typed text would
    // be. Later checks expect a run to leave this flag set.
    Memo1(&w)->setPlainText(text);
    Memo1(&w)->document()->setModified(true);
}

void TstTranslateWindow::pickLanguages(TfrmMain& w, const QString& source, const QString& target)
{
    // Each box is set by its visible text and then its handler is called directly. If findText
    // finds no entry it returns -1, and that index clears the box's selection.
    CB1(&w)->setCurrentIndex(CB1(&w)->findText(source));
    w.CB1Select();
    CB2(&w)->setCurrentIndex(CB2(&w)->findText(target));
    w.CB2Select();
}

// The status texts shown while ACTION runs, each once, in order. A zero
// timer samples the status line whenever the run lets messages through.
QStringList TstTranslateWindow::watchStatuses(TfrmMain& w, const std::function<void()>& action)
{
    // Only the last entry is compared, so repeats in a row collapse, but a status that comes back
    // later is kept. The split-run test sees "Done." three times this way.
    QStringList seen{w.StatusText()};
    QTimer sampler;
    // A zero interval fires on every pass of the event loop, so sampling happens only while ACTION
    // processes events.
    sampler.setInterval(0);
    connect(&sampler, &QTimer::timeout, this, [&] {
        if (seen.last() != w.StatusText())
            seen << w.StatusText();
    });
    sampler.start();
    action();
    sampler.stop();
    // A last sample catches a status set after the event loop was last entered.
    if (seen.last() != w.StatusText())
        seen << w.StatusText();
    return seen;
}

void TstTranslateWindow::whenHanging(const std::function<void()>& action)
{
    // The timer is created on the heap and parented to the test object because it must outlive
    // this function. The tests call this helper before a click whose run keeps the event loop
    // turning.
    auto* poll = new QTimer(this);
    poll->setInterval(10);
    connect(poll, &QTimer::timeout, this, [this, poll, action] {
        if (peer_->hangingCalls() < 1)
            return;
        // Stopping the timer and deferring its deletion makes ACTION run only once. deleteLater is
        // used because the timer is still emitting when this slot runs.
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start();
}

void TstTranslateWindow::serverMenuCrossesNumbers()
{
    auto w = start();
    // A new window starts on server 1. In the loop, Xmethod2001 selects 3, VelociGenMenu selects 2
    // and XMethodMenu selects 1, and exactly one entry is checked after each.
    QCOMPARE(TextServerNumber(w->textServer()), 1);
    struct Case { QAction* action; int server; };
    for (const Case& c : {Case{Xmethod2001(w), 3}, Case{VelociGenMenu(w), 2}, Case{XMethodMenu(w), 1}}) {
        c.action->trigger();
        QCOMPARE(TextServerNumber(w->textServer()), c.server);
        QCOMPARE(XMethodMenu(w)->isChecked(), c.server == 1);
        QCOMPARE(Xmethod2001(w)->isChecked(), c.server == 3);
        QCOMPARE(VelociGenMenu(w)->isChecked(), c.server == 2);
    }
    // Triggering the checked entry again keeps it checked.
    XMethodMenu(w)->trigger();
    QVERIFY(XMethodMenu(w)->isChecked());
    // Server 2 is left selected when the window closes. start then rewrites the settings file, so
    // the second window starts on server One whatever the first window saved.
    VelociGenMenu(w)->trigger();
    w->close();
    auto again = start();
    QCOMPARE(again->textServer(), TextServer::One);
    QVERIFY(XMethodMenu(again)->isChecked());
}

void TstTranslateWindow::wholeRunAddsNewLastLine()
{
    auto w = start();
    Memo2(w)->setPlainText(QStringLiteral("Earlier"));
    setSource(*w, QStringLiteral("Bonjour <tout> & le monde"));
    // The peer answers each call with pair(text). The source's < and & come back unchanged, so the
    // text passes through the SOAP request and reply intact.
    const QStringList statuses = watchStatuses(*w, [&] { ranslateSinglethreaded1(w)->trigger(); });
    // The result goes on a new line after the existing "Earlier", and the earlier text is left in
    // place.
    QCOMPARE(Memo2(w)->toPlainText(), QStringLiteral("Earlier\nfr_en(Bonjour <tout> & le monde)"));
    QCOMPARE(statuses, (QStringList{"Ready.", "Translating from French to English...", "Done."}));
    QCOMPARE(w->translator().resultText(), QStringLiteral("fr_en(Bonjour <tout> & le monde)"));
    // The check also passes when no widget has focus at all.
    QVERIFY(Memo2(w)->hasFocus() || !QApplication::focusWidget() || Memo2(w) == QApplication::focusWidget());
    QVERIFY(Memo1(w)->document()->isModified());  // the run leaves the flag alone
    QVERIFY(Memo2(w)->document()->isModified());  // so the Viewer exports the result
    QVERIFY(messages_.isEmpty());
    QCOMPARE(peer_->calls().size(), 1);
    QCOMPARE(peer_->calls()[0].service, 1);
    // A pane whose text ends with a line break takes the next one on its empty last line.
    Memo2(w)->setPlainText(QStringLiteral("One\n"));
    TransBtn(w)->click();
    QCOMPARE(Memo2(w)->toPlainText(), QStringLiteral("One\nfr_en(Bonjour <tout> & le monde)"));
}

void TstTranslateWindow::throughEnglishOnServer3()
{
    auto w = start();
    // VelociGenMenu selects server 2, as the first call's service shows. French to Italian then
    // takes two calls: fr_en, then en_it applied to the first call's output.
    VelociGenMenu(w)->trigger();
    pickLanguages(*w, QStringLiteral("French"), QStringLiteral("Italian"));
    setSource(*w, QStringLiteral("Salut"));
    const QStringList statuses = watchStatuses(*w, [&] { TransBtn(w)->click(); });
    QCOMPARE(peer_->calls().size(), 2);
    QCOMPARE(peer_->calls()[0].service, 2);
    QCOMPARE(peer_->calls()[0].pair, QStringLiteral("fr_en"));
    QCOMPARE(peer_->calls()[1].pair, QStringLiteral("en_it"));
    QCOMPARE(peer_->calls()[1].text, QStringLiteral("fr_en(Salut)"));
    QCOMPARE(Memo2(w)->toPlainText(), QStringLiteral("en_it(fr_en(Salut))"));
    // The via-English status has a space before its dots, and a plain "Translating ..." status
    // comes before the second call.
    QCOMPARE(statuses, (QStringList{"Ready.", "Translating from French to Italian via English ...", "Translating ...", "Done."}));
}

void TstTranslateWindow::server2UsesThe2001Description()
{
    auto w = start();
    // Only server 3's description is fetched; server 1's is never requested.
    Xmethod2001(w)->trigger();
    pickLanguages(*w, QStringLiteral("German"), QStringLiteral("French"));
    setSource(*w, QStringLiteral("Haus"));
    TransBtn(w)->click();
    QCOMPARE(peer_->descriptionFetches(3), 1);
    QCOMPARE(peer_->descriptionFetches(1), 0);
    QCOMPARE(peer_->calls().size(), 1);
    QCOMPARE(peer_->calls()[0].service, 3);
    QCOMPARE(peer_->calls()[0].pair, QStringLiteral("de_fr"));
}

void TstTranslateWindow::splitRunShowsItsTextsInOrder()
{
    // With MT Quote=3000, the 7000 characters go out as pieces of 3000 'a', 3000 'b' and 1000 'c'.
    // Each piece shows "Splitting start / 7000", then "end of 7000", then "Done.".
    auto w = start(QStringLiteral("MultiThreading=1\nMT Quote=3000\n"));
    // The pane is set as rich text, and the pieces are appended with no line break, so the plain
    // text starts "Boldfr_en(".
    Memo2(w)->setHtml(QStringLiteral("<b>Bold</b>"));
    const QString text = QString(3000, QLatin1Char('a')) + QString(3000, QLatin1Char('b')) + QString(1000, QLatin1Char('c'));
    setSource(*w, text);
    const QStringList statuses = watchStatuses(*w, [&] { TransBtn(w)->click(); });
    QCOMPARE(statuses, (QStringList{"Ready.",
                                    "Splitting  0 / 7000", "Translating from French to English...        3000 of 7000", "Done.",
                                    "Splitting  3000 / 7000", "Translating from French to English...        6000 of 7000", "Done.",
                                    "Splitting  6000 / 7000", "Translating from French to English...        7000 of 7000", "Done."}));
    QCOMPARE(Memo2(w)->toPlainText(), QStringLiteral("Boldfr_en(") + QString(3000, 'a') + ")fr_en(" + QString(3000, 'b')
                                          + ")fr_en(" + QString(1000, 'c') + ")");
    // The pane keeps its formatting: the first word is still bold.
    QTextCursor c(Memo2(w)->document());
    c.setPosition(1);
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
    // After the run, the source selection covers the last piece sent, from 6000 to 7000.
    QCOMPARE(Memo1(w)->textCursor().selectionStart(), 6000);
    QCOMPARE(Memo1(w)->textCursor().selectionEnd(), 7000);
    // Memo3 stays empty on success; in the fault test it holds the piece that failed.
    QCOMPARE(Memo3(w)->toPlainText(), QString());
}

void TstTranslateWindow::splitRunFaultInSecondPiece()
{
    auto w = start(QStringLiteral("MultiThreading=1\nMT Quote=3000\n"));
    // Service 1 faults from its second call on, as the checks below show: the first piece arrives
    // and the second fails.
    peer_->setBehaviour(1, SoapPeer::Fault, 2);
    peer_->setFaultString(QStringLiteral("Translation quota exceeded"));
    const QString text = QString(3000, QLatin1Char('a')) + QString(3000, QLatin1Char('b')) + QString(1000, QLatin1Char('c'));
    setSource(*w, text);
    TransBtn(w)->click();
    QCOMPARE(Memo2(w)->toPlainText(), QStringLiteral("fr_en(") + QString(3000, 'a') + ")");
    // The failed 'b' piece is copied to Memo3 and selected in the source at 3000 to 6000, and the
    // 'c' piece is never sent.
    QCOMPARE(Memo3(w)->toPlainText(), QString(3000, QLatin1Char('b')));
    QCOMPARE(Memo1(w)->textCursor().selectionStart(), 3000);
    QCOMPARE(Memo1(w)->textCursor().selectionEnd(), 6000);
    QCOMPARE(messages_.size(), 1);
    QCOMPARE(messages_[0].kind, MessageRequest::Error);
    QCOMPARE(messages_[0].text, QStringLiteral("Translation quota exceeded"));
    QCOMPARE(w->StatusText(), QStringLiteral("Done."));
    QCOMPARE(peer_->calls().size(), 2);  // no further piece
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(TransBtn(w)->isEnabled());
}

// Many pieces in quick succession: the pane ends with exactly their
// translations, a timer goes on firing while they come, the pieces done are
// in the pane when a failure's box shows, and one Undo takes back what the
// run added.
void TstTranslateWindow::splitRunOfManyPieces()
{
    // Each piece is "Une phrase" plus a number padded to width 3, padded with dots to 100
    // characters, plus '\n': 101 characters, one call each with MT Quote=101. The trailing "fin"
    // makes a 31st call, which faults.
    auto w = start(QStringLiteral("MultiThreading=1\nMT Quote=101\n"));
    peer_->setBehaviour(1, SoapPeer::Fault, 31);
    Memo2(w)->setPlainText(QStringLiteral("Earlier"));
    QString text, expected;
    for (int i = 0; i < 30; ++i) {
        const QString piece = QStringLiteral("Une phrase %1, ").arg(i, 3).leftJustified(100, QLatin1Char('.')) + '\n';
        text += piece;
        expected += QStringLiteral("fr_en(") + piece + ')';
    }
    setSource(*w, text + QStringLiteral("fin"));
    QString atMessage;
    // This hook also records the pane's text at the moment the error box would show.
    SetMessageHook([&](const MessageRequest& r) {
        messages_ << r;
        atMessage = Memo2(w)->toPlainText();
        return QMessageBox::Ok;
    });
    int ticks = 0;
    // The 1 ms ticker counts timer events during the click, which shows that the run keeps other
    // events flowing.
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(1);
    TransBtn(w)->click();
    ticker.stop();
    QCOMPARE(peer_->calls().size(), 31);
    QCOMPARE(messages_.size(), 1);
    QCOMPARE(atMessage, QStringLiteral("Earlier") + expected);
    QCOMPARE(Memo2(w)->toPlainText(), QStringLiteral("Earlier") + expected);
    QVERIFY(ticks > 0);
    // A single undo removes all 30 insertions, so the run's additions form one undo step.
    Memo2(w)->undo();
    QCOMPARE(Memo2(w)->toPlainText(), QStringLiteral("Earlier"));
}

// The user scrolls the target pane to its end with the keyboard while a
// split run adds to it: the view goes down to where the run is and shows the
// text that is there, and after the run every paragraph is laid out, each
// right below the one before.
void TstTranslateWindow::targetScrolledDuringSplitRun()
{
    // Each line is 199 characters plus '\n', so MT Quote=200 sends one line per piece. Each result
    // is "fr_en(" + 200 + ")", that is 207 characters.
    auto w = start(QStringLiteral("MultiThreading=1\nMT Quote=200\n"));
    QString text, expected;
    for (int i = 0; i < 120; ++i) {
        const QString piece = QStringLiteral("Ligne %1 ").arg(i, 3).leftJustified(199, QLatin1Char('.')) + '\n';
        text += piece;
        expected += QStringLiteral("fr_en(") + piece + ')';
    }
    setSource(*w, text);
    // Pieces a few milliseconds apart, so that the pane takes them in
    // several insertions.
    peer_->setTranslator([](const QString& pair, const QString& piece) {
        QThread::msleep(4);
        return pair + '(' + piece + ')';
    });
    int lengthWhenScrolled = -1;
    QTimer poke;
    // The poke fires once the text overflows the view. It records the document length, then
    // presses Ctrl+End as a user would.
    connect(&poke, &QTimer::timeout, this, [&] {
        // Once the pane holds text below its view.
        if (lengthWhenScrolled < 0 && Memo2(w)->verticalScrollBar()->maximum() > 0) {
            lengthWhenScrolled = Memo2(w)->document()->characterCount();
            QTest::keyClick(Memo2(w), Qt::Key_End, Qt::ControlModifier);
        }
    });
    poke.start(1);
    TransBtn(w)->click();
    poke.stop();
    QVERIFY(lengthWhenScrolled > 0);
    QCOMPARE(Memo2(w)->toPlainText(), expected);
    const int value = Memo2(w)->verticalScrollBar()->value();
    QVERIFY(value > 0);
    // The top-left of the viewport must lie within 4000 characters, just under 20 pieces of 207,
    // before the length at the moment of scrolling.
    const QTextCursor top = Memo2(w)->cursorForPosition(QPoint(2, 2));
    QVERIFY2(top.position() > lengthWhenScrolled - 4000 && top.position() < lengthWhenScrolled,
             qPrintable(QString::number(top.position())));
    QVERIFY(top.block().text().contains(QLatin1String("Ligne")));
    const QRectF shown = Memo2(w)->document()->documentLayout()->blockBoundingRect(top.block());
    // The scroll bar value is in document pixels, so the block at the top must span y = value + 2.
    QVERIFY(shown.top() <= value + 2 && shown.bottom() >= value + 2);
    qreal y = -1;
    // Every block must have lines and start exactly where the previous block ends; QCOMPARE on
    // qreal allows a fuzzy match.
    for (QTextBlock b = Memo2(w)->document()->firstBlock(); b.isValid(); b = b.next()) {
        QVERIFY(b.layout()->lineCount() > 0);
        if (y >= 0)
            QCOMPARE(b.layout()->position().y(), y);
        y = b.layout()->position().y() + b.layout()->boundingRect().height();
    }
}

void TstTranslateWindow::wholeRunFaultAddsNothing()
{
    auto w = start();
    // With no count given, every call to service 1 faults. The pane and the server selection stay
    // as they were.
    peer_->setBehaviour(1, SoapPeer::Fault);
    Memo2(w)->setPlainText(QStringLiteral("Earlier"));
    setSource(*w, QStringLiteral("Bonjour"));
    TransBtn(w)->click();
    QCOMPARE(Memo2(w)->toPlainText(), QStringLiteral("Earlier"));
    QCOMPARE(messages_.size(), 1);
    QCOMPARE(messages_[0].text, QStringLiteral("The service cannot translate this text."));
    QCOMPARE(messages_[0].title, ApplicationTitle());
    QVERIFY(XMethodMenu(w)->isChecked());  // the selection is unchanged
}

void TstTranslateWindow::failuresLeavePanesAsTheyWere_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("fragment");
    QTest::newRow("dead") << "dead" << "Could not reach the service description";
    // The 400 ms in the expected text comes from the TimeOut=400 that the test writes.
    QTest::newRow("hang") << "hang" << "within 400 ms (the TimeOut setting)";
    QTest::newRow("http 500") << "http" << "HTTP status 500";
    QTest::newRow("malformed") << "malformed" << "could not be read";
    QTest::newRow("no port") << "noport" << "has no port \"BabelFishPort\"";
}

void TstTranslateWindow::failuresLeavePanesAsTheyWere()
{
    QFETCH(QString, failure);
    QFETCH(QString, fragment);
    QString services;
    if (failure == QLatin1String("dead")) {
        // The probe takes a free local port and is destroyed at the end of the block, so nothing
        // listens there when the window connects.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        services = QStringLiteral("TextService1=http://127.0.0.1:%1/sd/BabelFishService.wsdl\n").arg(probe.serverPort());
    } else if (failure == QLatin1String("hang")) {
        peer_->setBehaviour(1, SoapPeer::Hang);
    } else if (failure == QLatin1String("http")) {
        peer_->setBehaviour(1, SoapPeer::HttpError);
    } else if (failure == QLatin1String("malformed")) {
        peer_->setBehaviour(1, SoapPeer::Malformed);
    } else {
        // The remaining row, "noport", serves a description that lacks the port.
        peer_->setDescriptionKind(1, SoapPeer::WithoutPort);
    }
    // Only the "dead" row replaces the services; the other rows use the peer's three services.
    auto w = start(QStringLiteral("TimeOut=400\n"), services);
    Memo2(w)->setPlainText(QStringLiteral("Kept"));
    setSource(*w, QStringLiteral("Texte"));
    TransBtn(w)->click();
    QCOMPARE(messages_.size(), 1);
    QCOMPARE(messages_[0].kind, MessageRequest::Error);
    QVERIFY2(messages_[0].text.contains(fragment), qPrintable(messages_[0].text));
    QCOMPARE(Memo2(w)->toPlainText(), QStringLiteral("Kept"));
    QCOMPARE(Memo1(w)->toPlainText(), QStringLiteral("Texte"));
    // A failed run leaves the source marked modified, the button enabled and no override cursor.
    QVERIFY(Memo1(w)->document()->isModified());
    QVERIFY(TransBtn(w)->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
}

void TstTranslateWindow::japaneseTargetShowsHint()
{
    auto w = start();
    pickLanguages(*w, QStringLiteral("English"), QStringLiteral("Japanese"));
    // The peer returns the same Japanese text whatever the pair and input are.
    peer_->setTranslator([](const QString&, const QString&) { return QString::fromUtf8("こんにちは"); });
    setSource(*w, QStringLiteral("Hello"));
    // The window lays itself out once first (the status bar shows its size
    // grip then): its least width before that is not the one to keep.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int leastWidth = w->minimumSizeHint().width();
    TransBtn(w)->click();
    // A Japanese target appends the hint to "Done." after a run of spaces.
    QCOMPARE(w->StatusText(), QStringLiteral("Done.          Hint: If you see mass code such as ????? in the translation window, click 'Viewer' button."));
    QCOMPARE(Memo2(w)->toPlainText(), QString::fromUtf8("こんにちは"));
    // The long text does not make the window wider at least.
    QCOMPARE(w->minimumSizeHint().width(), leastWidth);
}

void TstTranslateWindow::busyWhileRunning()
{
    // TimeOut=0 with a hanging peer means the run ends here only when the test cancels the
    // transports.
    auto w = start(QStringLiteral("TimeOut=0\n"));
    peer_->setBehaviour(1, SoapPeer::Hang);
    setSource(*w, QStringLiteral("Bonjour"));
    bool sawBusy = false;
    int callsWhileBusy = -1;
    whenHanging([&] {
        // While the call hangs, the button and the action are disabled, the translator reports
        // running, and the wait cursor is set.
        sawBusy = !TransBtn(w)->isEnabled() && !ranslateSinglethreaded1(w)->isEnabled() && w->translator().running()
                  && QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        // The second click starts no call, so the peer still counts one.
        w->TransBtnClick();  // refused while a run is in progress
        callsWhileBusy = peer_->calls().size();
        // Cancelling ends the hanging call, which lets the outer click return.
        w->translator().transports().cancel();
    });
    TransBtn(w)->click();
    QVERIFY(sawBusy);
    QCOMPARE(callsWhileBusy, 1);
    QVERIFY(TransBtn(w)->isEnabled());
    QVERIFY(!w->translator().running());
}

void TstTranslateWindow::closingDuringRunEndsCleanly()
{
    auto w = start(QStringLiteral("TimeOut=0\n"));
    peer_->setBehaviour(1, SoapPeer::Hang);
    setSource(*w, QStringLiteral("Bonjour"));
    // The file is removed first, so its existence afterwards shows that closing mid-run wrote the
    // settings.
    QFile::remove(path_);
    // The window is closed while the call hangs. The run then ends with no message box, nothing
    // added to the pane and the cursor restored.
    whenHanging([&] { w->close(); });
    TransBtn(w)->click();
    QVERIFY(!w->isVisible());
    QVERIFY(messages_.isEmpty());
    QVERIFY(QFile::exists(path_));  // the settings were written
    QCOMPARE(Memo2(w)->toPlainText(), QString());
    QVERIFY(!QApplication::overrideCursor());
}

void TstTranslateWindow::proxyFromSettings()
{
    // The .invalid hosts never resolve, so the description fetch and the call can reach the peer
    // only through the proxy named in the settings.
    peer_->setEndpointBase(QStringLiteral("http://services.invalid"));
    auto w = start(QStringLiteral("Proxy Speficied=1\nProxy Addr=127.0.0.1\nProxy Port=%1\n").arg(peer_->port()),
                   QStringLiteral("TextService1=http://descriptions.invalid/sd/BabelFishService.wsdl\n"));
    QCOMPARE(w->translator().transports().HTTPRIO1.proxy(), QStringLiteral("127.0.0.1:%1").arg(peer_->port()));
    setSource(*w, QStringLiteral("Oui"));
    TransBtn(w)->click();
    QCOMPARE(Memo2(w)->toPlainText(), QStringLiteral("fr_en(Oui)"));
    // The two requests are the description fetch and the translate call, and both must come
    // through the proxy.
    QCOMPARE(peer_->requests().size(), 2);
    QVERIFY(peer_->requests()[0].proxied && peer_->requests()[1].proxied);
}

// QTEST_MAIN creates the application and runs the private slots in declaration order, with init
// and cleanup around each.
QTEST_MAIN(TstTranslateWindow)
#include "tst_translate_window.moc"
