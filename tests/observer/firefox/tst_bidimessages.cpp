// What Firefox says on its BiDi socket, read without a browser, which
// browser the settings and the desktop choose, and where the window runs.

#include "observer/browserchoice.h"
#include "observer/browsers/firefox/bidimessages.h"
#include "observer/observerplatform.h"

#include <QJsonDocument>
#include <QTest>

using namespace verbolo;
using namespace verbolo::observer;

// Registers the enum with Qt's meta-type system so that it can serve as a data column in addColumn
// and QFETCH below.
Q_DECLARE_METATYPE(TBiDiMessage::Kind)

class TestBiDiMessages : public QObject {
    Q_OBJECT
private slots:
    void messages_data();
    void messages();
    void contextTree();
    void evaluatedString();
    void browserKind_data();
    void browserKind();
    void entryKind_data();
    void entryKind();
    void defaultWebEntry_data();
    void defaultWebEntry();
    void browserCommand_data();
    void browserCommand();
    void preferredPlatform_data();
    void preferredPlatform();
};

// Each row pairs a raw socket message with what ParseBiDiMessage should make of it. Every Garbage
// row expects id 0, so a message with a malformed id (fractional, negative, or 1e300, far beyond
// int) or a success without "result" must be rejected as a whole, not half read.
void TestBiDiMessages::messages_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<TBiDiMessage::Kind>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");  // the event's name or the refusal's words
    using K = TBiDiMessage::Kind;
    // The answer's id 7 must come back unchanged; its empty text is never checked, because
    // messages() compares text only for events and refusals.
    QTest::newRow("answer") << QByteArray(R"({"type":"success","id":7,"result":{"a":1}})") << K::Answer << 7 << "";
    QTest::newRow("refusal") << QByteArray(R"({"type":"error","id":3,"error":"session not created",)"
                                           R"("message":"Maximum number of active sessions"})")
                             << K::Refusal << 3 << "Maximum number of active sessions";
    // With no "message" field, the refusal's words are taken from its "error" code instead, so "no
    // such frame" is what text holds.
    QTest::newRow("refusal without words") << QByteArray(R"({"type":"error","id":4,"error":"no such frame"})")
                                           << K::Refusal << 4 << "no such frame";
    // An event carries no id, so the parsed id is expected to stay 0 and only the method name is
    // compared.
    QTest::newRow("event") << QByteArray(R"({"type":"event","method":"browsingContext.load","params":{}})")
                           << K::Event << 0 << "browsingContext.load";
    QTest::newRow("answer without result") << QByteArray(R"({"type":"success","id":7})") << K::Garbage << 0 << "";
    QTest::newRow("fractional id") << QByteArray(R"({"type":"success","id":7.5,"result":{}})") << K::Garbage << 0 << "";
    QTest::newRow("negative id") << QByteArray(R"({"type":"error","id":-1})") << K::Garbage << 0 << "";
    QTest::newRow("huge id") << QByteArray(R"({"type":"success","id":1e300,"result":{}})") << K::Garbage << 0 << "";
    // Neither HTML nor a JSON array is a JSON object, so both must come out as Garbage.
    QTest::newRow("not JSON") << QByteArray("<html>") << K::Garbage << 0 << "";
    QTest::newRow("an array") << QByteArray("[1]") << K::Garbage << 0 << "";
}

// The text column means different things per kind: the method for an Event, the message for a
// Refusal, and nothing for the other kinds.
void TestBiDiMessages::messages()
{
    QFETCH(QByteArray, message);
    QFETCH(TBiDiMessage::Kind, kind);
    QFETCH(int, id);
    QFETCH(QString, text);
    const TBiDiMessage m = ParseBiDiMessage(message);
    QCOMPARE(m.kind, kind);
    QCOMPARE(m.id, id);
    if (kind == TBiDiMessage::Kind::Event)
        QCOMPARE(m.method, text);
    if (kind == TBiDiMessage::Kind::Refusal)
        QCOMPARE(m.message, text);
}

// Of the four listed entries, the one with only a url and the bare string "junk" are dropped, so
// exactly two contexts, "a" and "b", are expected; a "children" of null must not make the first
// entry fail.
void TestBiDiMessages::contextTree()
{
    const QJsonObject result = QJsonDocument::fromJson(
        R"({"contexts":[{"context":"a","url":"about:blank","clientWindow":"w1","children":null},
                        {"url":"http://x.test/"},
                        "junk",
                        {"context":"b","url":"http://b.test/","clientWindow":"w2"}]})").object();
    QList<TBiDiContext> contexts;
    QVERIFY(ParseContextTree(result, &contexts));
    QCOMPARE(contexts.size(), 2);
    QCOMPARE(contexts[0].id, QStringLiteral("a"));
    QCOMPARE(contexts[1].url, QStringLiteral("http://b.test/"));
    QCOMPARE(contexts[1].clientWindow, QStringLiteral("w2"));
    // An object with no "contexts" makes the parse fail and also empties the list, so the two
    // contexts left from the call above do not survive.
    QVERIFY(!ParseContextTree(QJsonObject(), &contexts));
    QVERIFY(contexts.isEmpty());
}

// Text is produced only by a success whose result has type "string"; an exception and a number
// result both make the call return false.
void TestBiDiMessages::evaluatedString()
{
    QString text;
    QVERIFY(ParseEvaluatedString(QJsonDocument::fromJson(
        R"({"realm":"r","type":"success","result":{"type":"string","value":"Page <1>"}})").object(), &text));
    QCOMPARE(text, QStringLiteral("Page <1>"));
    QVERIFY(!ParseEvaluatedString(QJsonDocument::fromJson(
        R"({"type":"exception","exceptionDetails":{}})").object(), &text));
    QVERIFY(!ParseEvaluatedString(QJsonDocument::fromJson(
        R"({"type":"success","result":{"type":"number","value":3}})").object(), &text));
    // The title is read in a sandbox of ours.
    QCOMPARE(TitleQuery(QStringLiteral("c")).value(QLatin1String("target")).toObject()
                 .value(QLatin1String("sandbox")).toString().isEmpty(), false);
}

void TestBiDiMessages::browserKind_data()
{
    // Only the empty value and the " Auto " row parse to no kind and still succeed; " Auto " also
    // checks that blanks are trimmed and that case is ignored.
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("kind");  // -1: told by the answer
    QTest::newRow("empty") << "" << true << -1;
    QTest::newRow("auto") << " Auto " << true << -1;
    QTest::newRow("firefox") << "Firefox" << true << int(BrowserKind::Firefox);
    QTest::newRow("chromium") << "chromium" << true << int(BrowserKind::Chromium);
    // An unknown name fails, and the check at the end of browserKind() requires a reason exactly
    // when parsing fails.
    QTest::newRow("unknown") << "netscape" << false << -1;
}

void TestBiDiMessages::browserKind()
{
    QFETCH(QString, value);
    QFETCH(bool, ok);
    QFETCH(int, kind);
    std::optional<BrowserKind> parsed;
    QString why;
    QCOMPARE(ParseBrowserKind(value, &parsed, &why), ok);
    QCOMPARE(parsed ? int(*parsed) : -1, kind);
    QCOMPARE(why.isEmpty(), ok);
}

// A kind is read from a desktop entry or from a program path; a path ending in a slash names a
// folder, so "/opt/firefox/" gives no kind even though it contains "firefox". Chrome counts as
// Chromium.
void TestBiDiMessages::entryKind_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("kind");
    QTest::newRow("Debian's Firefox") << "firefox-esr.desktop" << int(BrowserKind::Firefox);
    QTest::newRow("Firefox's program") << "/usr/lib/firefox-esr/firefox-esr" << int(BrowserKind::Firefox);
    QTest::newRow("Chromium") << "chromium.desktop" << int(BrowserKind::Chromium);
    QTest::newRow("Chrome") << "/usr/bin/google-chrome-stable" << int(BrowserKind::Chromium);
    QTest::newRow("a folder named firefox") << "/opt/firefox/" << -1;
    QTest::newRow("another browser") << "org.gnome.Epiphany.desktop" << -1;
    QTest::newRow("nothing") << "" << -1;
}

void TestBiDiMessages::entryKind()
{
    QFETCH(QString, entry);
    QFETCH(int, kind);
    const auto found = KindOfBrowserEntry(entry);
    QCOMPARE(found ? int(*found) : -1, kind);
}

// Only x-scheme-handler/http under [Default Applications] counts. From a semicolon list the first
// entry is taken, with blanks trimmed, and an https-only line or an [Added Associations] entry
// gives an empty result.
void TestBiDiMessages::defaultWebEntry_data()
{
    QTest::addColumn<QByteArray>("mimeapps");
    QTest::addColumn<QString>("entry");
    QTest::newRow("default") << QByteArray("[Default Applications]\nx-scheme-handler/http=firefox-esr.desktop\n")
                             << "firefox-esr.desktop";
    QTest::newRow("list, blanks") << QByteArray("[Default Applications]\n x-scheme-handler/http = chromium.desktop;"
                                                "firefox-esr.desktop;\n")
                                  << "chromium.desktop";
    QTest::newRow("only added") << QByteArray("[Added Associations]\nx-scheme-handler/http=chromium.desktop\n"
                                              "[Default Applications]\ntext/html=firefox-esr.desktop\n")
                                << "";
    QTest::newRow("https only") << QByteArray("[Default Applications]\nx-scheme-handler/https=a.desktop\n") << "";
}

void TestBiDiMessages::defaultWebEntry()
{
    QFETCH(QByteArray, mimeapps);
    QFETCH(QString, entry);
    QCOMPARE(DefaultWebEntry(mimeapps), entry);
}

void TestBiDiMessages::browserCommand_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("command");
    const int ff = int(BrowserKind::Firefox);
    const int cr = int(BrowserKind::Chromium);
    QTest::newRow("Firefox, own profile")
        << ff << "" << "firefox-esr --remote-debugging-port 9333 --profile /home/u/.cache/verbolo-firefox";
    QTest::newRow("Firefox, default profile") << ff << "default" << "firefox-esr --remote-debugging-port 9333";
    QTest::newRow("Firefox, a folder with a blank")
        << ff << "/home/u/my profile" << "firefox-esr --remote-debugging-port 9333 --profile \"/home/u/my profile\"";
    QTest::newRow("Chromium, own profile")
        << cr << ""
        << "chromium --remote-debugging-address=127.0.0.1 --remote-debugging-port=9333 "
           "--user-data-dir=/home/u/.cache/verbolo-browser --no-first-run";
    QTest::newRow("Chromium, default profile")
        << cr << "Default"
        << "chromium --remote-debugging-address=127.0.0.1 --remote-debugging-port=9333 --no-first-run";
}

void TestBiDiMessages::browserCommand()
{
    QFETCH(int, kind);
    QFETCH(QString, profile);
    QFETCH(QString, command);
    // The program name is chosen per kind only so that it matches the first word of the expected
    // command.
    const QString program = kind == int(BrowserKind::Firefox) ? QStringLiteral("firefox-esr") : QStringLiteral("chromium");
    QCOMPARE(MakeBrowserCommand(BrowserKind(kind), program, 9333, profile, QStringLiteral("/home/u")), command);
}

// "xcb" is expected only when a Wayland session, recognised by WAYLAND_DISPLAY or by
// XDG_SESSION_TYPE, also has an X DISPLAY and the user has chosen no platform through
// QT_QPA_PLATFORM or -platform. An empty result leaves the platform alone.
void TestBiDiMessages::preferredPlatform_data()
{
    QTest::addColumn<QStringList>("env");  // NAME=VALUE
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform");
    QTest::newRow("Wayland with XWayland") << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}
                                           << QStringList() << "xcb";
    QTest::newRow("a Wayland session by its type") << QStringList{"XDG_SESSION_TYPE=wayland", "DISPLAY=:1"}
                                                   << QStringList() << "xcb";
    QTest::newRow("Wayland alone") << QStringList{"WAYLAND_DISPLAY=wayland-0"} << QStringList() << "";
    QTest::newRow("X11 alone") << QStringList{"DISPLAY=:0", "XDG_SESSION_TYPE=x11"} << QStringList() << "";
    QTest::newRow("the user's platform")
        << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0", "QT_QPA_PLATFORM=wayland"} << QStringList() << "";
    QTest::newRow("the user's -platform") << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"}
                                          << QStringList{"-platform", "wayland"} << "";
}

void TestBiDiMessages::preferredPlatform()
{
    QFETCH(QStringList, env);
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    // The environment starts empty rather than from the system, so the host's own variables cannot
    // change the outcome of a row.
    QProcessEnvironment e;
    for (const QString& pair : env)
        e.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    QCOMPARE(PreferredObserverPlatform(e, arguments), platform);
}

// Every test here calls plain functions without widgets, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestBiDiMessages)
#include "tst_bidimessages.moc"
