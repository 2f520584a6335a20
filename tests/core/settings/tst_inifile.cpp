// The settings file: the profile rules of reading, the keys of the three
// sections with their defaults, writing that keeps everything else, and the
// atomic save.
#include "core/inifile.h"
#include "core/settings.h"
#include "exercise/inifile_exercise.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace verbolo;

class TstIniFile : public QObject {
    Q_OBJECT
private slots:
    void readsValues_data();
    void readsValues();
    void optionsDefaultsAndReading();
    void writingKeepsOtherSectionsAndKeys();
    void writingNewKeysOrderAndCrLf();
    void historySection();
    void saveFailureLeavesOldFileIntact();
    void missingAndUnreadableFile();
    void settingsPathFollowsXdg();
    void replaysFuzzCorpus();
};

// Each row reads one key as string, integer and bool, with the defaults "def", 7 and true.
// Integers accept decimal with sign and hex written as 0x, 0X or $. Letters, trailing junk, values
// past int range and empty values give the default. Bool is false only for 0 and otherwise follows
// the integer's rules.
void TstIniFile::readsValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("asString");
    QTest::addColumn<int>("asInteger");
    QTest::addColumn<bool>("asBool");

    // Missing keys give the defaults: "def", 7, true.
    QTest::newRow("missing") << QByteArray("[Options]\n") << "Gone" << "def" << 7 << true;
    QTest::newRow("decimal") << QByteArray("[Options]\nK=42\n") << "K" << "42" << 42 << true;
    QTest::newRow("negative") << QByteArray("[Options]\nK=-12\n") << "K" << "-12" << -12 << true;
    // 0x1F90 = 1·4096 + 15·256 + 9·16 = 8080.
    QTest::newRow("hex 0x") << QByteArray("[Options]\nK=0x1F90\n") << "K" << "0x1F90" << 8080 << true;
    QTest::newRow("hex 0X") << QByteArray("[Options]\nK=0X10\n") << "K" << "0X10" << 16 << true;
    QTest::newRow("hex $") << QByteArray("[Options]\nK=$ff\n") << "K" << "$ff" << 255 << true;
    QTest::newRow("letters") << QByteArray("[Options]\nK=abc\n") << "K" << "abc" << 7 << true;
    QTest::newRow("trailing junk") << QByteArray("[Options]\nK=12abc\n") << "K" << "12abc" << 7 << true;
    QTest::newRow("overflow") << QByteArray("[Options]\nK=99999999999\n") << "K" << "99999999999" << 7 << true;
    QTest::newRow("zero is false") << QByteArray("[Options]\nK=0\n") << "K" << "0" << 0 << false;
    QTest::newRow("empty value") << QByteArray("[Options]\nK=\n") << "K" << "" << 7 << true;
    // Section and key names match without regard to case. Blanks inside a key do count, so "Drag
    // and Drop" reads 0 and never the later "DragandDrop" line.
    QTest::newRow("case-insensitive names") << QByteArray("[OPTIONS]\nproxy speficied = 1\n")
                                            << "Proxy Speficied" << "1" << 1 << true;
    QTest::newRow("blanks inside key") << QByteArray("[Options]\nDrag and Drop=0\nDragandDrop=1\n")
                                       << "Drag and Drop" << "0" << 0 << false;
    // Blanks around key and value are trimmed first, then one pair of quotes is removed. Blanks
    // inside the quotes stay.
    QTest::newRow("trimmed and quoted") << QByteArray("[Options]\nK =  \" spaced \"  \n") << "K"
                                        << " spaced " << 7 << true;
    QTest::newRow("crlf and bom") << QByteArray("\xEF\xBB\xBF[Options]\r\nK=5\r\n") << "K" << "5" << 5 << true;
    // The first occurrence wins, even over a later repetition of the same section header.
    QTest::newRow("first of duplicates") << QByteArray("[Options]\nK=1\nK=2\n[Options]\nK=3\n") << "K" << "1" << 1 << true;
    QTest::newRow("other section") << QByteArray("[Other]\nK=9\n[Options]\n") << "K" << "def" << 7 << true;
    QTest::newRow("comment") << QByteArray("[Options]\n;K=9\n") << "K" << "def" << 7 << true;
    QTest::newRow("utf8") << QByteArray("[Options]\nK=Fran\xC3\xA7" "ais\n") << "K" << QString::fromUtf8("Français") << 7 << true;
    // A value's own leading U+FEFF is text, kept as it stands; only the
    // file's first three bytes can be a byte order mark.
    QTest::newRow("value opens with U+FEFF") << QByteArray("[Options]\nK=\xEF\xBB\xBF\xEF\xBB\xBF" "French\n") << "K"
                                             << QString(QChar(0xFEFF)) + QChar(0xFEFF) + "French" << 7 << true;
    QTest::newRow("file bom, value U+FEFF") << QByteArray("\xEF\xBB\xBF[Options]\nK=\xEF\xBB\xBF" "5\n") << "K"
                                            << QString(QChar(0xFEFF)) + "5" << 7 << true;
    // A 3000-character value is read back cut to its first 2047 characters.
    QTest::newRow("2047 characters") << QByteArray("[Options]\nK=" + QByteArray(3000, 'x') + "\n") << "K"
                                     << QString(2047, QLatin1Char('x')) << 7 << true;
}

void TstIniFile::readsValues()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QString, asString);
    QFETCH(int, asInteger);
    QFETCH(bool, asBool);
    IniFile ini;
    // The parse works from bytes in memory, so no file is involved.
    ini.loadFromBytes(file);
    QCOMPARE(ini.readString(QStringLiteral("Options"), key, QStringLiteral("def")), asString);
    QCOMPARE(ini.readInteger(QStringLiteral("Options"), key, 7), asInteger);
    QCOMPARE(ini.readBool(QStringLiteral("Options"), key, true), asBool);
}

void TstIniFile::optionsDefaultsAndReading()
{
    IniFile empty;
    Options o;
    // ReadOptions assigns every field, from the file or from the default. A value already in the
    // struct does not survive, which is why 1 becomes 3000.
    o.mtQuote = 1; // overwritten by the defaults
    ReadOptions(empty, o);
    QCOMPARE(o.multiThreading, false);
    QCOMPARE(o.dragAndDrop, true);
    QCOMPARE(o.loadSettings, true);
    QCOMPARE(o.mtQuote, 3000);
    QCOMPARE(o.timeOut, 50000);
    QCOMPARE(o.autoUpdate, true);
    QCOMPARE(o.proxySpecified, false);
    QCOMPARE(o.proxyAddr, QString());
    QCOMPARE(o.proxyPort, 8080);
    // With no Interface section, the caller's default comes back unchanged.
    QCOMPARE(ReadInterfaceLanguage(empty, QStringLiteral("German")), QStringLiteral("German"));
    const PaneSettings p = ReadPaneSettings(empty);
    QCOMPARE(p.srcLang, QStringLiteral("French"));
    QCOMPARE(p.dstLang, QStringLiteral("English"));
    QCOMPARE(p.srcFont, QStringLiteral("Arial"));
    QCOMPARE(p.dstFntS, 10);

    IniFile ini;
    // MT Quote is unreadable and falls back to 3000. Proxy Port is hex for 8080. The key "Proxy
    // Speficied" is matched with the spelling it has in the file.
    ini.loadFromBytes("[Options]\nMT Quote=letters\nProxy Port=0x1F90\nProxy Speficied=1\nProxy Addr=\n"
                      "[Settings]\nSrcLang=\nDstLang=Klingon\n");
    ReadOptions(ini, o);
    QCOMPARE(o.mtQuote, 3000);
    QCOMPARE(o.proxyPort, 0x1F90);
    // An empty proxy address with port 8080 gives ":8080".
    QCOMPARE(o.proxyText(), QStringLiteral(":8080"));
    const PaneSettings q = ReadPaneSettings(ini);
    // A present but empty SrcLang reads as empty, not as the default "French". An unknown name
    // like "Klingon" is kept as it stands.
    QCOMPARE(q.srcLang, QString());
    QCOMPARE(q.dstLang, QStringLiteral("Klingon"));
}

void TstIniFile::writingKeepsOtherSectionsAndKeys()
{
    const QByteArray original =
        "; kept comment\n[Services]\nTextService1=http://127.0.0.1:9/a.wsdl\n\n"
        "[settings]\nsrclang=German\nUnknownKey=stays\n\n[Other]\nx=1\n";
    IniFile ini;
    ini.loadFromBytes(original);
    PaneSettings p;
    p.srcLang = QStringLiteral("Italian");
    Options o;
    WriteAllSettings(ini, p, QStringLiteral("Korean"), o);
    const QByteArray out = ini.toBytes();
    // Everything before the first rewritten key is kept byte for byte, comment line included.
    QVERIFY(out.startsWith("; kept comment\n[Services]\nTextService1=http://127.0.0.1:9/a.wsdl\n"));
    // The existing lower-case section and key are updated in place. No second "[Settings]" header
    // is added, as the next two checks confirm.
    QVERIFY(out.contains("srclang=Italian\n"));     // the existing line, its spelling kept
    QVERIFY(out.contains("UnknownKey=stays\n"));
    QVERIFY(out.contains("[Other]\nx=1\n"));
    QCOMPARE(out.count("[settings]"), 1);
    QVERIFY(!out.contains("[Settings]"));
    IniFile back;
    back.loadFromBytes(out);
    // Keys missing from the file are added: a new Interface section for the language, and the
    // defaults of PaneSettings and Options for the rest.
    QCOMPARE(back.readString("Interface", "Language", ""), QStringLiteral("Korean"));
    QCOMPARE(back.readString("Settings", "DstLang", ""), QStringLiteral("English"));
    QCOMPARE(back.readInteger("Options", "Proxy Port", 0), 8080);
}

void TstIniFile::writingNewKeysOrderAndCrLf()
{
    IniFile ini;
    // The file uses CRLF. The written lines must follow it: no doubled \r, and every \n preceded
    // by \r.
    ini.loadFromBytes("[Options]\r\nTimeOut=1\r\n");
    WriteAllSettings(ini, PaneSettings(), QStringLiteral("French"), Options());
    const QByteArray out = ini.toBytes();
    QVERIFY(!out.contains("\r\r"));
    QCOMPARE(out.count("\r\n"), out.count('\n'));
    // Every key of the three sections is there, once.
    for (const char* key : {"SrcLang=French", "DstLang=English", "SrcFont=Arial", "DstFont=Arial", "SrcFntS=10",
                            "DstFntS=10", "Language=French", "MultiThreading=0", "Drag and Drop=1",
                            "Load Settings=1", "MT Quote=3000", "TimeOut=50000", "Auto Update=1",
                            "Proxy Speficied=0", "Proxy Addr=", "Proxy Port=8080"})
        QCOMPARE(out.count(QByteArray(key) + "\r\n"), 1);
    // New keys of an existing section go after its last key.
    QVERIFY(out.indexOf("TimeOut=50000") < out.indexOf("MultiThreading=0"));
}

// The kept translations' keys live in a section of their own and leave the
// others as they are.
void TstIniFile::historySection()
{
    IniFile ini;
    ini.loadFromBytes("[Options]\nTimeOut=1\n");
    const HistorySettings defaults = ReadHistorySettings(ini);
    QVERIFY(defaults.keep);
    // Without a History section, keeping is on and the limit is 10000.
    QCOMPARE(defaults.limit(), 10000);

    HistorySettings h;
    h.keep = false;
    h.size = 250;
    WriteAllSettings(ini, PaneSettings(), QStringLiteral("English"), Options(), h);
    const QByteArray out = ini.toBytes();
    // The section is written with Keep History before History Size. The keep flag is written as 0.
    QVERIFY(out.contains("[History]\nKeep History=0\nHistory Size=250\n"));
    QCOMPARE(out.count("[History]"), 1);
    IniFile back;
    back.loadFromBytes(out);
    QVERIFY(!ReadHistorySettings(back).keep);
    QCOMPARE(ReadHistorySettings(back).limit(), 250);

    // A negative size gives the default limit of 10000 instead of -4.
    back.loadFromBytes("[History]\nHistory Size=-4\n");
    QCOMPARE(ReadHistorySettings(back).limit(), 10000);
}

void TstIniFile::saveFailureLeavesOldFileIntact()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Verbolo.ini"));
    // The 200 semicolons make the old file far larger than the 16-byte cap set below.
    const QByteArray old = "[Options]\nTimeOut=1\n" + QByteArray(200, ';') + "\n";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    IniFile ini;
    QVERIFY(ini.load(path));
    WriteAllSettings(ini, PaneSettings(), QStringLiteral("English"), Options());

    // A full disk: no file may grow past 16 bytes while the save runs.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 16;
    // The cap is lowered for this process only, and restored right after the save so that the
    // checks below can read freely.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool ok = ini.save(path, &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    QVERIFY(!ok);
    QVERIFY2(error.startsWith(QStringLiteral("Unable to write to ") + path), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The old bytes survive the failed save. The file is therefore not truncated before the new
    // content has been written in full.
    QCOMPARE(f.readAll(), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no temporary left behind

    // A folder that cannot be created.
    QFile blocker(dir.filePath(QStringLiteral("afile")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!ini.save(dir.filePath(QStringLiteral("afile/sub/Verbolo.ini")), &error));
    QVERIFY(error.startsWith(QStringLiteral("Unable to write to ")));
}

void TstIniFile::missingAndUnreadableFile()
{
    QTemporaryDir dir;
    IniFile ini;
    // A file that does not exist loads as success with no keys, so every read gives its default.
    QVERIFY(ini.load(dir.filePath(QStringLiteral("none.ini"))));
    QCOMPARE(ini.readInteger("Options", "MT Quote", 3000), 3000);
    // A symbolic link to a file that is gone is a missing file too.
    const QString dangling = dir.filePath(QStringLiteral("linked.ini"));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone.ini")), dangling));
    QString linkError;
    QVERIFY2(ini.load(dangling, &linkError), qPrintable(linkError));
    QVERIFY(!ini.hasKey("Options", "MT Quote"));
    // A folder in the file's place cannot be read.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Verbolo.ini")));
    QString error;
    QVERIFY(!ini.load(dir.filePath(QStringLiteral("Verbolo.ini")), &error));
    QVERIFY(!error.isEmpty());
}

void TstIniFile::settingsPathFollowsXdg()
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), QStringLiteral("/home/ann"));
    // With only HOME set, the file goes in HOME/.config.
    QCOMPARE(SettingsFilePath(env), QStringLiteral("/home/ann/.config/Verbolo.ini"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("relative/dir"));
    // A relative XDG_CONFIG_HOME is ignored in favour of HOME/.config.
    QCOMPARE(SettingsFilePath(env), QStringLiteral("/home/ann/.config/Verbolo.ini"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("/tmp/cfg/"));
    // An absolute XDG_CONFIG_HOME is used, and its trailing slash is not doubled.
    QCOMPARE(SettingsFilePath(env), QStringLiteral("/tmp/cfg/Verbolo.ini"));
}

void TstIniFile::replaysFuzzCorpus()
{
    QDir corpus(QStringLiteral(VERBOLO_SOURCE_DIR "/fuzz/corpus/settings"));
    const QStringList files = corpus.entryList(QDir::Files);
    // An empty corpus fails the test. A moved or missing directory therefore cannot pass by
    // running nothing.
    QVERIFY(!files.isEmpty());
    for (const QString& name : files) {
        QFile f(corpus.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY2(ExerciseIniFile(f.readAll()), qPrintable(name));
    }
}

QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
