// The Translation Engines window on an X server, driven through its widgets:
// a LibreTranslate stand-in on 127.0.0.1 tested, added (its key typed
// masked, stored in VerboloService.ini, shown masked afterwards, the rest of
// the file kept), tested again with the stored key and removed; a server
// that cannot be used is told apart from the others in the program's words;
// a file that cannot be written says so and keeps what was typed.
#include "core/inifile.h"
#include "core/servicepairs.h"
#include "libretranslatepeer.h"
#include "ui/captions/interfacelanguages.h"
#include "ui/history/engineswindow.h"
#include "ui/history/serverspanel.h"
#include "ui/mainwindow.h"
#include "windowcontrols/windowcontrols.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace verbolo;
using namespace verbolo::controls;

namespace {

// The key the peer is told to accept in initTestCase; the tests check that it is sent, written to
// the file, and never appears in any text the window shows.
const QString Key = QStringLiteral("s3cret-4711");

QString FileText(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened yields a null QString, so a later comparison fails instead of
    // stopping the test.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Every text the window shows: labels, buttons, fields as displayed, list items.
QStringList Shown(QWidget* window)
{
    // Line edits contribute displayText(), so a field in password echo mode adds its mask and not
    // its text, which is what lets the loops over Shown() prove the key never shows.
    QStringList texts;
    for (auto* l : window->findChildren<QLabel*>())
        texts << l->text();
    for (auto* e : window->findChildren<QLineEdit*>())
        texts << e->displayText();
    for (auto* t : window->findChildren<QTreeWidget*>()) {
        // The iterator walks every item, children included, and each column is read, so a key in
        // any cell would be caught.
        for (QTreeWidgetItemIterator it(t); *it; ++it) {
            for (int c = 0; c < t->columnCount(); ++c)
                texts << (*it)->text(c);
        }
    }
    return texts;
}

// Selecting all and deleting first replaces whatever the field held; typing through key events
// lets echo mode and the window's own handlers see the text as a user's typing.
void Type(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

} // namespace

// One peer is started for all test functions; addTestAndRemoveAServer changes its key and sets it
// back to Key before it ends, so the later tests see the same peer.
class TstEnginesWindow : public QObject {
    Q_OBJECT
    LibreTranslatePeer m_peer;

private slots:
    void initTestCase()
    {
        // Keeps a proxy named in the environment from standing between the window and the peer on
        // 127.0.0.1.
        qputenv("no_proxy", "127.0.0.1,localhost");
        qunsetenv("http_proxy");
        // Without the peer no test can run, so a failed start stops them all here.
        QVERIFY(m_peer.start());
        m_peer.setApiKey(Key);
    }

    // From the Preference menu: test, add, test the stored server, remove.
    void addTestAndRemoveAServer()
    {
        QTemporaryDir dir;
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        const QString config = dir.filePath(QStringLiteral("VerboloService.ini"));
        // A comment line and a trailing comment: the file must still begin with these bytes after
        // the window writes it (217) and after it removes the engine (248).
        const QByteArray before = "; engines of this machine\n[Limits]\nMaxConnections=64 ; fewer\n";
        QFile f(config);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(before) > 0);
        f.close();
        QFile settings(dir.filePath(QStringLiteral("Verbolo.ini")));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[Services]\nTextService1=http://127.0.0.1:9/sd/BabelFishService.wsdl\n");
        settings.close();
        MainWindowEnvironment env;
        env.settingsPath = settings.fileName();
        env.installLanguage = QStringLiteral("0409");
        TfrmMain w(env);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The Engines entry of the Preference menu opens the window, and enginesWindow() hands it
        // to the test.
        Find<QAction>(&w, "Engines1")->trigger();
        EnginesWindow* window = w.enginesWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->servers()->configPath(), config);
        auto* list = Find<QTreeWidget>(window, "ServersList");
        auto* address = Find<QLineEdit>(window, "ServerAddress");
        auto* key = Find<QLineEdit>(window, "ServerApiKey");
        auto* result = Find<QLabel>(window, "ServerResult");
        // The file holds no engines yet, so the list starts empty and Add stays disabled while
        // nothing is typed.
        QCOMPARE(list->topLevelItemCount(), 0);
        QVERIFY(!Find<QPushButton>(window, "ServerAdd")->isEnabled());

        // Typed: the kind is LibreTranslate, the key masked as it is typed.
        QCOMPARE(Find<QComboBox>(window, "ServerKind")->currentText(), QStringLiteral("LibreTranslate"));
        Type(address, m_peer.url().mid(7));   // without http://
        Type(key, Key);
        // text() holds the key while displayText() does not, which proves the field masks while
        // typing.
        QCOMPARE(key->text(), Key);
        QVERIFY(!key->displayText().contains(Key));
        QTest::mouseClick(Find<QPushButton>(window, "ServerTest"), Qt::LeftButton);
        // The probe runs asynchronously, hence QTRY; the message lists only the first directions
        // and ends in ", …).".
        QTRY_VERIFY(result->text().startsWith(
            QStringLiteral("%1 answers: it offers 12 directions among Verbolo's languages (German → English, ")
                .arg(m_peer.url())));
        QVERIFY2(result->text().endsWith(QStringLiteral(", …).")), qPrintable(result->text()));
        // The key typed in the field reached the peer as the api_key value of the request.
        QCOMPARE(m_peer.lastRequest().value(QStringLiteral("api_key")).toString(), Key);

        // No QTRY here: the file is written and the message set before the click returns.
        QTest::mouseClick(Find<QPushButton>(window, "ServerAdd"), Qt::LeftButton);
        QCOMPARE(result->text(), QStringLiteral("%1 is added as \"libretranslate\"; the service takes it within a few "
                                                "seconds.").arg(m_peer.url()));
        const QString written = FileText(config);
        QVERIFY2(written.startsWith(QString::fromUtf8(before)), qPrintable(written));
        // Order names apertium before the new engine, and the engine gets its own section with
        // type, URL and key.
        QVERIFY2(written.contains(QStringLiteral("[Engines]\nOrder=apertium, libretranslate\n")), qPrintable(written));
        QVERIFY2(written.contains(QStringLiteral("[libretranslate]\nType=libretranslate\nUrl=%1\nApiKey=%2\n")
                                      .arg(m_peer.url(), Key)), qPrintable(written));
        // 0x0077 covers every group and other permission bit of QFileDevice::Permissions, so an
        // empty result leaves only the owner's bits.
        QCOMPARE(QFile::permissions(config) & 0x0077, QFileDevice::Permissions());   // the owner's alone
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("libretranslate"));
        QCOMPARE(list->topLevelItem(0)->text(2), m_peer.url());
        // Column 3 shows a fixed mask for the stored key, never the key.
        QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("••••••••"));
        // After a successful add both fields are cleared.
        QVERIFY(address->text().isEmpty() && key->text().isEmpty());
        for (const QString& text : Shown(window))
            QVERIFY2(!text.contains(Key), qPrintable(text));

        // The stored server, tested with its stored key.
        list->setFocus();
        // Clicking the centre of the item's rectangle selects it through the view, as a user
        // would.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
        QVERIFY(list->topLevelItem(0)->isSelected());
        // With the peer expecting another key, the 403 message at 236 shows that the key read from
        // the file is the one sent.
        m_peer.setApiKey(QStringLiteral("another"));
        QTest::mouseClick(Find<QPushButton>(window, "ServerTestSelected"), Qt::LeftButton);
        QTRY_COMPARE(result->text(), QStringLiteral("%1 does not accept the API key. (HTTP 403: Invalid API key)")
                                         .arg(m_peer.url()));
        // Restores the peer's key so that the second test succeeds and so do later test functions.
        m_peer.setApiKey(Key);
        QTest::mouseClick(Find<QPushButton>(window, "ServerTestSelected"), Qt::LeftButton);
        QTRY_VERIFY(result->text().contains(QStringLiteral("answers: it offers 12 directions")));
        for (const QString& text : Shown(window))
            QVERIFY2(!text.contains(Key), qPrintable(text));

        // Remove acts on the row selected at 232.
        QTest::mouseClick(Find<QPushButton>(window, "ServerRemove"), Qt::LeftButton);
        QCOMPARE(result->text(), QStringLiteral("\"libretranslate\" is removed; the service leaves it within a few "
                                                "seconds."));
        QCOMPARE(list->topLevelItemCount(), 0);
        // The whole file is compared: the libretranslate section is gone and only the Order line
        // remains under a new [Engines] section after a blank line.
        QCOMPARE(FileText(config), QString::fromUtf8(before) + QStringLiteral("\n[Engines]\nOrder=apertium\n"));
        // The temporary folder dies at the end of this function, so later tests must not derive
        // paths from it.
        qunsetenv("XDG_CONFIG_HOME");
    }

    // Each way a server cannot be used, told apart, in English and French.
    void testTellsWhy_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("kind");      // index in the kind list: 0 LibreTranslate, 1 APy
        // "peer" is the running LibreTranslate peer, "closed" a port nothing listens on, "silent"
        // a server that never answers; anything else is used as the address itself.
        QTest::addColumn<QString>("where");  // "peer", "closed", "silent" or an address
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");  // %1: the address
        const int en = int(InterfaceLanguageId::English);
        const int fr = int(InterfaceLanguageId::French);
        QTest::newRow("refused") << en << 0 << "closed" << "" << "%1 refused the connection: no server listens there.";
        QTest::newRow("refused, French") << fr << 0 << "closed" << ""
                                         << "%1 a refusé la connexion : aucun serveur n'y écoute.";
        QTest::newRow("silent") << en << 0 << "silent" << "" << "%1 did not answer within 0.8 seconds.";
        // Index 1 asks for APy, and the LibreTranslate peer answers that probe with HTTP 404.
        QTest::newRow("not APy") << en << 1 << "peer" << "" << "%1 answers, but it is no APy server. (HTTP 404)";
        QTest::newRow("no key") << en << 0 << "peer" << ""
                                << "%1 does not accept the API key. (HTTP 403: Invalid API key)";
        // A wrong key and no key get the same 403 message; only the language differs.
        QTest::newRow("wrong key, French") << fr << 0 << "peer" << "wrong"
                                           << "%1 n'accepte pas la clé d'API. (HTTP 403: Invalid API key)";
        QTest::newRow("not http") << en << 0 << "ftp://127.0.0.1/" << ""
                                  << "The address must be an http or https address, such as http://127.0.0.1:5000.";
    }
    void testTellsWhy()
    {
        QFETCH(int, language);
        QFETCH(int, kind);
        QFETCH(QString, where);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // The server accepts connections but the test never reads or writes on them, so the probe
        // waits until its timeout.
        QTcpServer silent;   // takes connections and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 closedPort = closed.serverPort();
        closed.close();
        const QString url = where == u"peer"     ? m_peer.url()
                            : where == u"silent" ? QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())
                            : where == u"closed" ? QStringLiteral("http://127.0.0.1:%1").arg(closedPort)
                                                 : where;
        QTemporaryDir dir;
        ServicePairsWatcher pairs;
        EnginesWindow window(pairs, nullptr, dir.filePath(QStringLiteral("VerboloService.ini")));
        window.applyLanguage(InterfaceLanguageId(language));
        // 800 ms is the time the "silent" row expects to read as "0.8 seconds".
        window.servers()->probe().setTimeoutMs(800);
        // The Add caption shows that applyLanguage took effect before anything is shown.
        QCOMPARE(Find<QPushButton>(&window, "ServerAdd")->text(),
                 language == int(InterfaceLanguageId::French) ? QStringLiteral("A&jouter") : QStringLiteral("&Add"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Find<QComboBox>(&window, "ServerKind")->setCurrentIndex(kind);
        Type(Find<QLineEdit>(&window, "ServerAddress"), url);
        if (!key.isEmpty())
            Type(Find<QLineEdit>(&window, "ServerApiKey"), key);
        QTest::mouseClick(Find<QPushButton>(&window, "ServerTest"), Qt::LeftButton);
        // Only rows that name the address carry %1; the "not http" message is compared as written.
        if (expected.contains(QLatin1String("%1")))
            expected = expected.arg(url);
        // The 10 s limit leaves room for the 0.8 s probe timeout and the event loop.
        QTRY_COMPARE_WITH_TIMEOUT(Find<QLabel>(&window, "ServerResult")->text(), expected, 10000);
        QVERIFY(!QFile::exists(window.servers()->configPath()));
    }

    // A file that cannot be written: the message says so, and what was typed stays.
    void unwritableFileSaysSo()
    {
        ServicePairsWatcher pairs;
        // A folder under /proc cannot be created, so saving must fail.
        const QString config = QStringLiteral("/proc/verbolo-no-such-folder/VerboloService.ini");
        EnginesWindow window(pairs, nullptr, config);
        window.applyLanguage(InterfaceLanguageId::English);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* address = Find<QLineEdit>(&window, "ServerAddress");
        Type(address, m_peer.url());
        Type(Find<QLineEdit>(&window, "ServerApiKey"), Key);
        QTest::mouseClick(Find<QPushButton>(&window, "ServerAdd"), Qt::LeftButton);
        // Read right after the click: the failure is reported before the click returns.
        const QString said = Find<QLabel>(&window, "ServerResult")->text();
        // Only the start is compared; what follows the path is left open.
        QVERIFY2(said.startsWith(QStringLiteral("The engines could not be saved: Unable to write to %1").arg(config)),
                 qPrintable(said));
        // A failed save keeps both fields and adds no row, so the user can try again.
        QCOMPARE(address->text(), m_peer.url());
        QCOMPARE(Find<QLineEdit>(&window, "ServerApiKey")->text(), Key);
        QCOMPARE(Find<QTreeWidget>(&window, "ServersList")->topLevelItemCount(), 0);
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot in order.
QTEST_MAIN(TstEnginesWindow)
#include "tst_engines_window.moc"
