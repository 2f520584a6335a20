// The kept translations, Copy Translation and the note on the source
// language in the real main window on an X server, translating through the
// strict SOAP peer on 127.0.0.1: every run that ends is kept whole, the
// History window finds, puts back and deletes entries, a locked database
// never stops a translation, and the note's key switches the source.
#include "common/appmessages.h"
#include "history/historystore.h"
#include "soappeer.h"
#include "ui/captions/addedcaptions.h"
#include "ui/history/historykeeper.h"
#include "ui/history/historywindow.h"
#include "ui/mainwindow.h"
#include "ui/translate/sourcelanguagenote.h"
#include "windowcontrols/windowcontrols.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace verbolo;
using namespace verbolo::controls;
using verbolo::test::SoapPeer;

// Each test function gets a fresh folder, history database and SOAP peer from init(), and
// cleanup() fails it if the peer saw a request it rejects.
class TstHistoryWindow : public QObject {
    Q_OBJECT
private slots:
    // Keeps a proxy from the environment out of the way to the peer on 127.0.0.1.
    void initTestCase() { qunsetenv("http_proxy"); }
    void init();
    void cleanup();
    void wholeAndSplitRunsAreKeptWhole();
    void copyTranslationTakesTheLastRunOrThePane();
    void historyWindowSearchesPutsBackAndDeletes();
    void keepingOffIsStoredAndKeepsNothing();
    void lockedDatabaseNeverStopsATranslation();
    void noteOffersTheRecognisedSourceByKeyAndClick();
    void addedTextsFollowTheInterfaceLanguage();

private:
    // Writes Verbolo.ini into the test's folder and opens the main window on it; a null pointer
    // means the file or the window's activation failed.
    std::unique_ptr<TfrmMain> start(const QString& options = QString());
    void translate(TfrmMain& w, const QString& text);
    QList<HistoryEntry> kept();

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<SoapPeer> peer_;
    QString historyPath_;
    // Each message box the program asks for, in order, recorded by the hook set in init().
    QList<MessageRequest> messages_;
    // The button the hook answers with, so tests can say No or Yes to questions.
    QMessageBox::StandardButton answer_ = QMessageBox::Ok;
};

void TstHistoryWindow::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    // The database lies in folders the fresh temporary directory does not yet contain.
    historyPath_ = dir_->filePath(QStringLiteral("data/verbolo/history.sqlite"));
    peer_ = std::make_unique<SoapPeer>();
    messages_.clear();
    answer_ = QMessageBox::Ok;
    // Message boxes never block: each request is recorded and answered at once with answer_.
    SetMessageHook([this](const MessageRequest& r) {
        messages_ << r;
        return answer_;
    });
}

void TstHistoryWindow::cleanup()
{
    // The hook is removed before the checks, so a failing check leaves no hook into this object
    // behind.
    SetMessageHook({});
    // Violations are read before the peer is destroyed at 412.
    QVERIFY2(peer_->violations().isEmpty(), qPrintable(peer_->violations().join('\n')));
    peer_.reset();
}

std::unique_ptr<TfrmMain> TstHistoryWindow::start(const QString& options)
{
    QFile f(dir_->filePath(QStringLiteral("Verbolo.ini")));
    if (!f.open(QIODevice::WriteOnly))
        return nullptr;
    // The options are appended right after TimeOut, so they land in the [Options] section before
    // [Services].
    QString ini = QStringLiteral("[Settings]\nSrcLang=French\nDstLang=English\n[Options]\nTimeOut=5000\n") + options;
    ini += QStringLiteral("[Services]\n");
    // Three text services, each pointing at one of the peer's description addresses.
    for (int i = 1; i <= 3; ++i)
        ini += QStringLiteral("TextService%1=%2\n").arg(i).arg(peer_->descriptionUrl(i));
    f.write(ini.toUtf8());
    f.close();
    MainWindowEnvironment env;
    env.settingsPath = f.fileName();
    env.installLanguage = QStringLiteral("0409");
    env.historyPath = historyPath_;
    auto w = std::make_unique<TfrmMain>(env);
    // Shortcuts reach the active window only.
    w->show();
    // Shortcuts reach the active window only.
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get()))
        return nullptr;
    return w;
}

void TstHistoryWindow::translate(TfrmMain& w, const QString& text)
{
    Memo1(&w)->setPlainText(text);
    // Marks the source as changed, as typing would, before Translate is clicked.
    Memo1(&w)->document()->setModified(true);
    // The tests read the results right after this returns, so the run ends within the click.
    TransBtn(&w)->click();
}

QList<HistoryEntry> TstHistoryWindow::kept()
{
    HistoryStore store;
    QList<HistoryEntry> entries;
    // An empty filter lists every entry, newest first, up to 100; a failure is only warned about,
    // and the test then sees fewer entries.
    if (!store.open(historyPath_) || !store.list(QString(), 100, &entries))
        qWarning("%s", qPrintable(store.error()));
    // list() fills the list; entry() then fills each entry by id, texts included, before they are
    // compared.
    for (HistoryEntry& e : entries)
        store.entry(e.id, &e);
    return entries;
}

void TstHistoryWindow::wholeAndSplitRunsAreKeptWhole()
{
    {
        // Each window lives in its own block and is destroyed before the next one starts on the
        // same database.
        auto w = start();
        translate(*w, QStringLiteral("Bonjour le monde"));
    }
    {
        // Three pieces of 101 characters: the entry holds the whole source
        // and the three translations joined as the pane shows them.
        auto w = start(QStringLiteral("MultiThreading=1\nMT Quote=101\n"));
        translate(*w, QString(250, QLatin1Char('a')));
        // 250 characters in pieces of at most 101 give 101, 101 and 48, so three calls, plus the
        // one from the first window: 4.
        QCOMPARE(peer_->calls().size(), 4);
    }
    const QList<HistoryEntry> entries = kept();
    QCOMPARE(entries.size(), 2);
    // The newest entry comes first.
    QCOMPARE(entries[0].sourceText, QString(250, QLatin1Char('a')));
    QCOMPARE(entries[0].resultText, QStringLiteral("fr_en(%1)fr_en(%1)fr_en(%2)")
                                        .arg(QString(101, QLatin1Char('a')), QString(48, QLatin1Char('a'))));
    QCOMPARE(entries[1].sourceText, QStringLiteral("Bonjour le monde"));
    QCOMPARE(entries[1].resultText, QStringLiteral("fr_en(Bonjour le monde)"));
    QCOMPARE(entries[1].sourceLanguage, QStringLiteral("fr"));
    QCOMPARE(entries[1].targetLanguage, QStringLiteral("en"));
    // The engine is named after the service's place in the list and the peer's port.
    QCOMPARE(entries[1].engine, QStringLiteral("Server 1 (127.0.0.1:%1)").arg(peer_->port()));
    QVERIFY(qAbs(entries[1].time.secsTo(QDateTime::currentDateTime())) < 60);
    QVERIFY(messages_.isEmpty());
}

void TstHistoryWindow::copyTranslationTakesTheLastRunOrThePane()
{
    auto w = start();
    // Ctrl+Shift+C is the shortcut of Copy Translation.
    QCOMPARE(Find<QAction>(w, "CopyTranslation1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+C")));
    Memo2(w)->setPlainText(QStringLiteral("Before\nany run"));
    Memo1(w)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // Before any run the whole result pane is copied.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Before\nany run"));
    translate(*w, QStringLiteral("Salut"));
    // A run appends its result on a new line, and after it the copy takes only that run's result.
    QCOMPARE(Memo2(w)->toPlainText(), QStringLiteral("Before\nany run\nfr_en(Salut)"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("fr_en(Salut)"));
}

void TstHistoryWindow::historyWindowSearchesPutsBackAndDeletes()
{
    auto w = start();
    translate(*w, QStringLiteral("Le chien court"));
    translate(*w, QStringLiteral("Le chat dort"));
    // Text the user typed but did not translate; Undo at 518 must bring it back.
    Memo1(w)->setPlainText(QStringLiteral("typed by the user"));
    Find<QAction>(w, "History1")->trigger();
    HistoryWindow* h = w->historyWindow();
    QVERIFY(h && h->isVisible());
    QCOMPARE(h->listedIds().size(), 2);

    // The list narrows as one types, over source and result.
    auto* search = Find<QLineEdit>(h, "HistorySearch");
    // "hien" matches only "Le chien court".
    QTest::keyClicks(search, QStringLiteral("hien"));
    QTRY_COMPARE(h->listedIds().size(), 1);
    Find<QPushButton>(h, "HistoryUse")->click();
    QCOMPARE(Memo1(w)->toPlainText(), QStringLiteral("Le chien court"));
    QCOMPARE(Memo2(w)->toPlainText(), QStringLiteral("fr_en(Le chien court)"));
    // The put-back source counts as changed.
    QVERIFY(Memo1(w)->document()->isModified());
    // What the pane held comes back with Undo.
    Memo1(w)->undo();
    QCOMPARE(Memo1(w)->toPlainText(), QStringLiteral("typed by the user"));

    search->clear();
    QTRY_COMPARE(h->listedIds().size(), 2);
    // A new translation shows at the top at once.
    translate(*w, QStringLiteral("Il pleut"));
    // No QTRY: a run adds its entry to the open list before Translate returns.
    QCOMPARE(h->listedIds().size(), 3);
    // Row 0 is the newest entry, "Il pleut", so deleting it leaves "Le chat dort" first.
    Find<QListWidget>(h, "HistoryList")->setCurrentRow(0);
    Find<QPushButton>(h, "HistoryDelete")->click();
    QCOMPARE(h->listedIds().size(), 2);
    QCOMPARE(kept().first().sourceText, QStringLiteral("Le chat dort"));

    // Clear asks a question; answering No keeps every entry.
    answer_ = QMessageBox::No;
    Find<QPushButton>(h, "HistoryClear")->click();
    QCOMPARE(kept().size(), 2);
    answer_ = QMessageBox::Yes;
    Find<QPushButton>(h, "HistoryClear")->click();
    // Both Clear clicks asked, and each question was recorded.
    QCOMPARE(messages_.size(), 2);
    QCOMPARE(messages_.last().kind, MessageRequest::Question);
    QVERIFY(kept().isEmpty());
    QCOMPARE(h->listedIds().size(), 0);
}

void TstHistoryWindow::keepingOffIsStoredAndKeepsNothing()
{
    {
        auto w = start();
        Find<QAction>(w, "History1")->trigger();
        // Clicking the check box switches keeping off, and the window stores that choice in the
        // settings file when it closes.
        Find<QCheckBox>(w->historyWindow(), "HistoryKeep")->click();
        translate(*w, QStringLiteral("Pas gardé"));
        w->close();
    }
    // The run made while keeping was off left nothing in the database.
    QVERIFY(kept().isEmpty());
    IniFile ini;
    QVERIFY(ini.load(dir_->filePath(QStringLiteral("Verbolo.ini"))));
    QVERIFY(!ReadHistorySettings(ini).keep);
}

// Another program holds the database: the translation ends as always, one
// box says why it was not kept, and the next run's failure adds no box.
void TstHistoryWindow::lockedDatabaseNeverStopsATranslation()
{
    auto w = start();
    // The first run creates the database that the other connection then opens.
    translate(*w, QStringLiteral("Premier"));
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(historyPath_);
        QVERIFY(other.open());
        QSqlQuery q(other);
        // An exclusive transaction on a second connection keeps the window from writing.
        QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        translate(*w, QStringLiteral("Deuxième"));
        // The run still ends normally with its result in the pane.
        QCOMPARE(Memo2(w)->toPlainText(), QStringLiteral("fr_en(Premier)\nfr_en(Deuxième)"));
        QCOMPARE(w->StatusText(), QStringLiteral("Done."));
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_[0].kind, MessageRequest::Error);
        QVERIFY2(messages_[0].text.contains(QLatin1String("locked by another program")), qPrintable(messages_[0].text));
        translate(*w, QStringLiteral("Troisième"));
        // The third run also fails to be kept, but adds no second box.
        QCOMPARE(messages_.size(), 1);
        QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
        // The query and connection go out of scope at the end of the block, before removeDatabase
        // drops the connection by name.
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    translate(*w, QStringLiteral("Quatrième"));
    // Only "Premier" and "Quatrième" were kept: the two runs during the lock are lost.
    QCOMPARE(kept().size(), 2);
}

void TstHistoryWindow::noteOffersTheRecognisedSourceByKeyAndClick()
{
    auto w = start();
    auto* note = Find<SourceLanguageNote>(w, "SourceNote");
    translate(*w, QStringLiteral("Le vieux bac quitte le port chaque matin avant le retour des pêcheurs."));
    // French text under a French source shows no note.
    QVERIFY(note->isHidden());

    // German text under a French source: the note, nothing switched.
    const QString german = QStringLiteral("Die alte Fähre verlässt jeden Morgen den Hafen, bevor die Fischer kommen.");
    translate(*w, german);
    QVERIFY(note->isVisible());
    QCOMPARE(note->noteText(), QStringLiteral("This text looks German; the source language is French."));
    // The note only offers: the list and the source stay French.
    QCOMPARE(CB1(w)->currentText(), QStringLiteral("French"));
    QCOMPARE(w->sourceLanguage(), QStringLiteral("fr"));
    QCOMPARE(w->StatusText(), QStringLiteral("Done."));

    Memo1(w)->setFocus();
    // Ctrl+Shift+L takes the note's offer and hides the note.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(CB1(w)->currentText(), QStringLiteral("German"));
    QCOMPARE(w->sourceLanguage(), QStringLiteral("de"));
    QVERIFY(note->isHidden());
    // The key does nothing while no note shows.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w->sourceLanguage(), QStringLiteral("de"));

    // The button does the same; in French the note speaks French.
    w->French1Click();
    translate(*w, QStringLiteral("Ce texte est écrit en français, pas en allemand, et il le dit clairement."));
    // The note speaks French, while the language names are taken as written in the English texts.
    QCOMPARE(note->noteText(), QStringLiteral("Ce texte semble être en French ; la langue source est German."));
    auto* button = Find<QToolButton>(note, "SourceSwitchBtn");
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(w->sourceLanguage(), QStringLiteral("fr"));
    QVERIFY(note->isHidden());
}

void TstHistoryWindow::addedTextsFollowTheInterfaceLanguage()
{
    // English and French are written out in every row.
    for (const CaptionRow& row : AddedCaptionTable()) {
        // A null cell fails, naming the control.
        QVERIFY2(row.cells[0] && row.cells[1], row.control);
        // qstrcmp compares the English and French cells byte for byte, so a row copied unchanged
        // fails.
        QVERIFY2(qstrcmp(row.cells[0], row.cells[1]) != 0, row.control);
    }
    auto w = start();
    // The History window is opened first, so the switch must retitle a window already shown.
    Find<QAction>(w, "History1")->trigger();
    w->French1Click();
    QCOMPARE(Find<QAction>(w, "History1")->text(), QStringLiteral("Historique ..."));
    QCOMPARE(Find<QAction>(w, "CopyTranslation1")->text(), QStringLiteral("Copier la traduction"));
    QCOMPARE(w->historyWindow()->windowTitle(), QStringLiteral("Historique"));
    QCOMPARE(Find<QPushButton>(w->historyWindow(), "HistoryUse")->text(), QStringLiteral("&Remettre"));
    w->English1Click();
    QCOMPARE(Find<QAction>(w, "History1")->text(), QStringLiteral("History ..."));
    QCOMPARE(w->historyWindow()->windowTitle(), QStringLiteral("History"));
}

// QTEST_MAIN creates the QApplication, and the .moc include builds the meta-object for the class
// declared in this file.
QTEST_MAIN(TstHistoryWindow)
#include "tst_history_window.moc"
