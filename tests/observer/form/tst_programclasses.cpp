// The three windowed programs name some classes alike (each its TForm1,
// Verbolo and the Observer a TAbout). Linked into one binary, as here, each
// class is still itself: its own meta-object, its own type, and the boxes
// keep their object names.

#include "observer/observerabout.h"
#include "observer/observerform.h"
#include "ui/about/aboutbox.h"
#include "viewer/viewerwindow.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <set>

class TestProgramClasses : public QObject {
    Q_OBJECT
private slots:
    void eachClassIsItsOwn()
    {
        const std::set<QString> names = {
            QString::fromLatin1(verbolo::observer::TForm1::staticMetaObject.className()),
            QString::fromLatin1(verbolo::viewer::TForm1::staticMetaObject.className()),
            QString::fromLatin1(verbolo::observer::TAbout::staticMetaObject.className()),
            QString::fromLatin1(verbolo::TAbout::staticMetaObject.className()),
        };
        QCOMPARE(names.size(), size_t(4));

        verbolo::observer::TAbout observerAbout;
        QCOMPARE(observerAbout.objectName(), QStringLiteral("About"));
        QVERIFY(observerAbout.findChild<QLabel*>(QStringLiteral("ProductName")));
        QVERIFY(!qobject_cast<verbolo::TAbout*>(&observerAbout));
        QVERIFY(qobject_cast<verbolo::observer::TAbout*>(&observerAbout));

        verbolo::TAbout verboloAbout(nullptr, verbolo::ServicesConfig{});
        QVERIFY(verboloAbout.Label9);
        QVERIFY(!qobject_cast<verbolo::observer::TAbout*>(&verboloAbout));
        QVERIFY(!verboloAbout.findChild<QLabel*>(QStringLiteral("ProductName")));
    }
};

QTEST_MAIN(TestProgramClasses)
#include "tst_programclasses.moc"
