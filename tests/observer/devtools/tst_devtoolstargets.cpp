// What the browser says on its DevTools port, read without a browser: the
// target list, the socket addresses, command answers, the browser command,
// and the fuzz corpus replayed through the same reader.

#include "observer/devtoolstargets.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace verbolo;
using namespace verbolo::observer;

class TestDevToolsTargets : public QObject {
    Q_OBJECT
private slots:
    void targetList_data();
    void targetList();
    void targetFields();
    void listTitleUnescaped_data();
    void listTitleUnescaped();
    void browserSocketPath_data();
    void browserSocketPath();
    void socketUrlKeepsConfiguredHost();
    void devToolsAddress_data();
    void devToolsAddress();
    void commandAnswer_data();
    void commandAnswer();
    void splitBrowserCommand_data();
    void splitBrowserCommand();
    void corpusReplays();
};

// Only objects of type page with a non-empty string id are kept. Other types, non-objects, and
// missing, empty or numeric ids are skipped without failing the list. Anything but a complete
// top-level array fails.
void TestDevToolsTargets::targetList_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("empty list") << QByteArray("[]") << true << QStringList();
    QTest::newRow("pages only") << QByteArray("[{\"id\":\"A\",\"type\":\"page\",\"url\":\"http://a/\"},\n"
        "        {\"id\":\"B\",\"type\":\"browser_ui\",\"url\":\"chrome://x\"},{\"id\":\"C\",\"type\":\"service_worker\"},\n"
        "        {\"id\":\"D\",\"type\":\"page\",\"url\":\"file:///tmp/\"}]") << true << QStringList{"A", "D"};
    QTest::newRow("odd entries skipped") << QByteArray("[1,\"x\",null,{\"type\":\"page\"},{\"id\":\"\",\"type\":\"page\"},\n"
        "        {\"id\":7,\"type\":\"page\"},{\"id\":\"E\",\"type\":\"page\"}]") << true << QStringList{"E"};
    QTest::newRow("object") << QByteArray("{\"id\":\"A\",\"type\":\"page\"}") << false << QStringList();
    QTest::newRow("html") << QByteArray("<html>404</html>") << false << QStringList();
    QTest::newRow("cut short") << QByteArray("[{\"id\":\"A\",\"type\":\"page\"") << false << QStringList();
    QTest::newRow("nothing") << QByteArray() << false << QStringList();
}

// The list starts with a stale entry that no row expects, so ParseTargetList must clear it on
// failure as well as on success.
void TestDevToolsTargets::targetList()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QFETCH(QStringList, ids);
    QList<TDevToolsTarget> pages{{"stale", "", ""}};
    QCOMPARE(ParseTargetList(json, &pages), ok);
    QStringList got;
    for (const auto& p : pages)
        got << p.id;
    QCOMPARE(got, ids);
}

void TestDevToolsTargets::targetFields()
{
    QList<TDevToolsTarget> pages;
    QVERIFY(ParseTargetList("[{\"description\":\"\",\"id\":\"9F2\",\"title\":\"Caf\\u00e9 &amp; more\",\n"
        "        \"type\":\"page\",\"url\":\"http://a.test/my%20page?x=1&y=2\",\n"
        "        \"webSocketDebuggerUrl\":\"ws://evil.test:1/devtools/page/9F2\"}]", &pages));
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0].id, QStringLiteral("9F2"));
    // The browser escapes titles for HTML; the page's own title comes back.
    QCOMPARE(pages[0].title, QStringLiteral("Caf\u00e9 & more"));
    QCOMPARE(pages[0].url, QStringLiteral("http://a.test/my%20page?x=1&y=2"));
}

// Only &lt; &gt; &quot; &#39; and &amp; are decoded, in a single pass: &amp;lt; becomes &lt; and
// not <. Other entities and a lone & stay as written.
void TestDevToolsTargets::listTitleUnescaped_data()
{
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("title");
    QTest::newRow("markup") << "&lt;h1 style=&#39;color:red&#39;&gt;BANK&lt;/h1&gt;" << "<h1 style='color:red'>BANK</h1>";
    QTest::newRow("quotes") << "&quot;A&quot; &amp; B" << "\"A\" & B";
    QTest::newRow("read once") << "&amp;lt;" << "&lt;";
    QTest::newRow("other entities stay") << "&nbsp;&copy; &" << "&nbsp;&copy; &";
    QTest::newRow("plain") << "Page Alpha" << "Page Alpha";
}

void TestDevToolsTargets::listTitleUnescaped()
{
    QFETCH(QString, listed);
    QFETCH(QString, title);
    QCOMPARE(UnescapeListTitle(listed), title);
}

// Only the path of webSocketDebuggerUrl is returned, and only when it lies under
// /devtools/browser/. Any other path, a missing key, or text that is not JSON gives an empty
// string.
void TestDevToolsTargets::browserSocketPath_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("path");
    QTest::newRow("chromium") << QByteArray("{\"Browser\":\"Chrome/156\",\"webSocketDebuggerUrl\":\"ws://127.0.0.1:9222/devtools/browser/ab-12\"}")
                              << "/devtools/browser/ab-12";
    QTest::newRow("not a browser socket") << QByteArray("{\"webSocketDebuggerUrl\":\"ws://127.0.0.1:9222/other\"}") << "";
    QTest::newRow("missing") << QByteArray("{\"Browser\":\"x\"}") << "";
    QTest::newRow("not json") << QByteArray("hello") << "";
}

void TestDevToolsTargets::browserSocketPath()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, path);
    QCOMPARE(ParseBrowserSocketPath(json), path);
}

// The scheme becomes ws while host and port come from the configured address. The id goes only
// into the path, escaped.
void TestDevToolsTargets::socketUrlKeepsConfiguredHost()
{
    const QUrl devTools(QStringLiteral("http://127.0.0.1:9333"));
    QCOMPARE(DevToolsSocketUrl(devTools, PageSocketPath(QStringLiteral("9F2"))).toString(),
             QStringLiteral("ws://127.0.0.1:9333/devtools/page/9F2"));
    // An id cannot lead the socket elsewhere.
    const QUrl odd = DevToolsSocketUrl(devTools, PageSocketPath(QStringLiteral("../x?y#z")));
    QCOMPARE(odd.host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(odd.port(), 9333);
    QVERIFY(!odd.hasQuery());
    QVERIFY(!odd.hasFragment());
    // The fully encoded path still begins with /devtools/page/, so the .. did not climb out of it,
    // and ? and # stayed inside the path.
    QVERIFY(odd.path(QUrl::FullyEncoded).startsWith(QLatin1String("/devtools/page/")));
}

void TestDevToolsTargets::devToolsAddress_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("address");  // empty: refused
    QTest::addColumn<QString>("why");
    QTest::newRow("full") << "http://127.0.0.1:9222" << "http://127.0.0.1:9222" << "";
    QTest::newRow("host:port, as the Site keys") << "127.0.0.1:9222" << "http://127.0.0.1:9222" << "";
    QTest::newRow("name:port") << " localhost:9333 " << "http://localhost:9333" << "";
    QTest::newRow("path dropped") << "http://127.0.0.1:9222/json" << "http://127.0.0.1:9222" << "";
    QTest::newRow("no port") << "http://127.0.0.1" << "http://127.0.0.1:80" << "";
    QTest::newRow("bracket left open") << "http://[bad" << "" << "it is no address";
    QTest::newRow("port 0") << "127.0.0.1:0" << "" << "its port must be a number from 1 to 65535";
    QTest::newRow("port too large") << "127.0.0.1:70000" << "" << "it is no address";
    QTest::newRow("other scheme") << "ws://127.0.0.1:9222" << "" << "the browser is reached through http:// only";
    QTest::newRow("no host") << "http://:9222" << "" << "it names no host";
    QTest::newRow("empty") << "" << "" << "it is empty";
}

// url and problem start with stale values, so each row shows both are overwritten: emptied on
// refusal or given the reason, and cleared of any reason on success.
void TestDevToolsTargets::devToolsAddress()
{
    QFETCH(QString, value);
    QFETCH(QString, address);
    QFETCH(QString, why);
    QUrl url(QStringLiteral("http://stale/"));
    QString problem = QStringLiteral("stale");
    QCOMPARE(ParseDevToolsAddress(value, &url, &problem), !address.isEmpty());
    QCOMPARE(url.toString(), address);
    QCOMPARE(problem, why);
}

// An answer is only a message whose id is the number passed, here 3. An id of 4, an id written as
// text, an event or garbage is not an answer. For an error, the message text is taken, or "unknown
// error" when there is none.
void TestDevToolsTargets::commandAnswer_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("isAnswer");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("frame");
    QTest::newRow("result") << QByteArray("{\"id\":3,\"result\":{\"frameId\":\"F1\"}}") << true << "" << "F1";
    QTest::newRow("refused") << QByteArray("{\"id\":3,\"error\":{\"code\":-32000,\"message\":\"Cannot navigate to invalid URL\"}}")
                             << true << "Cannot navigate to invalid URL" << "";
    QTest::newRow("refused without text") << QByteArray("{\"id\":3,\"error\":{}}") << true << "unknown error" << "";
    QTest::newRow("event") << QByteArray("{\"method\":\"Page.frameNavigated\",\"params\":{}}") << false << "" << "";
    QTest::newRow("other command") << QByteArray("{\"id\":4,\"result\":{}}") << false << "" << "";
    QTest::newRow("id as text") << QByteArray("{\"id\":\"3\",\"result\":{}}") << false << "" << "";
    QTest::newRow("garbage") << QByteArray("\x01\x02") << false << "" << "";
}

void TestDevToolsTargets::commandAnswer()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, isAnswer);
    QFETCH(QString, error);
    QFETCH(QString, frame);
    QJsonObject result;
    QString err;
    QCOMPARE(ParseCommandAnswer(message, 3, &result, &err), isAnswer);
    if (isAnswer) {
        QCOMPARE(err, error);
        QCOMPARE(result.value(QLatin1String("frameId")).toString(), frame);
    }
    // Checked the same way on every row. The quotes in the url are escaped for JSON while && stays
    // as it is, and the keys come out as id, method, params.
    const QByteArray sent = CommandMessage(3, QStringLiteral("Page.navigate"),
                                           QJsonObject{{"url", "http://a.test/?a=1&&b=\"2\""}});
    QCOMPARE(sent, QByteArray("{\"id\":3,\"method\":\"Page.navigate\",\"params\":{\"url\":\"http://a.test/?a=1&&b=\\\"2\\\"\"}}"));
}

// Words split on blanks and tabs. Double quotes group a word and vanish, and "" still gives an
// empty word. ~ becomes the home when alone, or before / at the start of a word or after =, but
// not inside a word, before a user name, or within quotes. Shell signs are plain text and run
// nothing.
void TestDevToolsTargets::splitBrowserCommand_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("default") << "chromium --remote-debugging-port=9222 --user-data-dir=~/.cache/verbolo-browser --no-first-run"
                             << QStringList{"chromium", "--remote-debugging-port=9222",
                                            "--user-data-dir=/home/u/.cache/verbolo-browser", "--no-first-run"};
    QTest::newRow("quoted blanks") << "\"/opt/my browser/chrome\"  --user-data-dir=\"/tmp/a b\""
                                   << QStringList{"/opt/my browser/chrome", "--user-data-dir=/tmp/a b"};
    QTest::newRow("tilde alone and inside") << "~/bin/b ~ a~b --x=~user"
                                            << QStringList{"/home/u/bin/b", "/home/u", "a~b", "--x=~user"};
    QTest::newRow("quoted tilde stays") << "b \"~/x\"" << QStringList{"b", "~/x"};
    QTest::newRow("no shell") << "chromium; rm -rf / $(id) `id` | cat > x"
                              << QStringList{"chromium;", "rm", "-rf", "/", "$(id)", "`id`", "|", "cat", ">", "x"};
    QTest::newRow("empty quotes") << "b \"\"" << QStringList{"b", ""};
    QTest::newRow("blank") << "   \t " << QStringList();
}

void TestDevToolsTargets::splitBrowserCommand()
{
    QFETCH(QString, command);
    QFETCH(QStringList, words);
    // The home folder is passed in, so the result does not depend on the environment.
    QCOMPARE(SplitBrowserCommand(command, QStringLiteral("/home/u")), words);
}

// Nothing is compared: every corpus file goes through all four readers, which must return on any
// input without crashing. At least one file is required, so a missing or empty folder cannot pass
// without testing anything.
void TestDevToolsTargets::corpusReplays()
{
    const QDir corpus(QStringLiteral(VERBOLO_SOURCE_DIR "/fuzz/corpus/devtools_targets"));
    const QStringList files = corpus.entryList(QDir::Files);
    QVERIFY(!files.isEmpty());
    for (const QString& name : files) {
        QFile f(corpus.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QList<TDevToolsTarget> pages;
        ParseTargetList(bytes, &pages);
        ParseBrowserSocketPath(bytes);
        QJsonObject result;
        QString error;
        ParseCommandAnswer(bytes, 1, &result, &error);
        SplitBrowserCommand(QString::fromUtf8(bytes), QStringLiteral("/home/u"));
    }
}

QTEST_GUILESS_MAIN(TestDevToolsTargets)
#include "tst_devtoolstargets.moc"
