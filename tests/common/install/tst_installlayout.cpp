// Where the programs find their module, their guides, their siblings and
// the result files, in the build tree and installed.
#include "common/installlayout.h"
#include "common/programlauncher.h"
#include "web/resultplace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace verbolo;

class TestInstallLayout : public QObject {
    Q_OBJECT
private slots:
    // The build tree keeps everything beside the program; an installed copy
    // looks in lib/verbolo and share/verbolo under its prefix. The folder
    // beside the program wins when both hold the file.
    void findsShippedFilesBesideOrInstalled_data()
    {
        QTest::addColumn<QStringList>("present");   // files under the prefix
        QTest::addColumn<QString>("module");       // folder found, relative to the prefix
        QTest::addColumn<QString>("guides");
        QTest::newRow("build tree") << QStringList{"bin/libverbolo_webengine.so", "bin/ManualEN.doc"}
                                    << "bin" << "bin";
        QTest::newRow("installed") << QStringList{"lib/verbolo/libverbolo_webengine.so", "share/verbolo/ManualEN.doc"}
                                   << "lib/verbolo" << "share/verbolo";
        QTest::newRow("both: beside wins")
            << QStringList{"bin/libverbolo_webengine.so", "lib/verbolo/libverbolo_webengine.so",
                           "bin/ManualEN.doc", "share/verbolo/ManualEN.doc"}
            << "bin" << "bin";
        QTest::newRow("nothing: beside, to be reported there") << QStringList{} << "bin" << "bin";
        // A folder of that name is no module.
        QTest::newRow("folder named like the module")
            << QStringList{"bin/libverbolo_webengine.so/x", "lib/verbolo/libverbolo_webengine.so"}
            << "lib/verbolo" << "bin";
    }
    void findsShippedFilesBesideOrInstalled()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, module);
        QFETCH(QString, guides);
        QTemporaryDir prefix;
        QDir root(prefix.path());
        QVERIFY(root.mkpath("bin"));
        for (const QString& file : present) {
            QVERIFY(root.mkpath(QFileInfo(file).path()));
            QFile f(root.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QString bin = root.filePath("bin");
        QCOMPARE(FolderHolding(BrowserModuleFolders(bin), BrowserModuleFileName()), root.filePath(module));
        QCOMPARE(FolderHolding(GuideFolders(bin), "ManualEN.doc"), root.filePath(guides));
    }

    // Run from the test folder (nothing shipped beside it), the program is
    // not an installed copy and keeps its files beside itself.
    void testProgramIsNoInstalledCopy() { QVERIFY(!RunsInstalled()); }

    void resultFilesGoWhereTheUserCanWrite_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("xdgDataHome");
        QTest::addColumn<QString>("expected");
        QTest::newRow("build tree, writable") << false << true << "/x/data" << "/opt/v/bin";
        QTest::newRow("build tree, read-only") << false << false << "/x/data" << "/x/data/verbolo";
        // Root may write into /usr/bin; an installed copy still never does.
        QTest::newRow("installed, writable") << true << true << "" << "/home/u/.local/share/verbolo";
        QTest::newRow("installed, XDG set") << true << false << "/x/data/" << "/x/data/verbolo";
        QTest::newRow("installed, XDG unset") << true << false << "" << "/home/u/.local/share/verbolo";
        QTest::newRow("installed, XDG relative") << true << false << "data" << "/home/u/.local/share/verbolo";
    }
    void resultFilesGoWhereTheUserCanWrite()
    {
        QFETCH(bool, installed);
        QFETCH(bool, writable);
        QFETCH(QString, xdgDataHome);
        QFETCH(QString, expected);
        ResultPlace place;
        place.programDir = "/opt/v/bin";
        place.installed = installed;
        place.programDirWritable = writable;
        place.xdgDataHome = xdgDataHome;
        place.home = "/home/u";
        QCOMPARE(ResultDirectoryFor(place), expected);
    }

    void missingSiblingIsSaidPlainly()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath("Runeview");
        QCOMPARE(ProgramStartFailure(missing), QString("Cannot start Runeview: %1 is missing.").arg(missing));
        QFile notRunnable(dir.filePath("Observer"));
        QVERIFY(notRunnable.open(QIODevice::WriteOnly));
        notRunnable.close();
        QVERIFY(!StartDetachedProgram(notRunnable.fileName()));
        QCOMPARE(ProgramStartFailure(notRunnable.fileName()),
                 QString("Cannot start Observer: %1 is not a program that can be run.").arg(notRunnable.fileName()));
    }
};

QTEST_GUILESS_MAIN(TestInstallLayout)
#include "tst_installlayout.moc"
