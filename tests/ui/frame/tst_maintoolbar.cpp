// The toolbar's row: how the room before the language lists is shared among
// captions that want more, and the language lists, which show their longest
// entry whole, in the list and in its drop-down, in whatever type the desktop
// sets, also when the type changes while the window is open.
#include "ui/captions/captionfit.h"
#include "ui/frame/maintoolbar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

using namespace verbolo;

class TestMainToolbar : public QObject {
    Q_OBJECT
private slots:
    void shareRoom_data()
    {
        QTest::addColumn<QList<int>>("wanted");
        QTest::addColumn<int>("room");
        QTest::addColumn<QList<int>>("share");
        QTest::newRow("room for all") << QList<int>{0, 12, 5} << 40 << QList<int>{0, 12, 5};
        QTest::newRow("exactly enough") << QList<int>{10, 20} << 30 << QList<int>{10, 20};
        QTest::newRow("no room") << QList<int>{10, 20} << 0 << QList<int>{0, 0};
        QTest::newRow("negative room") << QList<int>{10} << -5 << QList<int>{0};
        QTest::newRow("small wants in full") << QList<int>{4, 30, 30} << 24 << QList<int>{4, 10, 10};
        QTest::newRow("pixels left over") << QList<int>{30, 0, 30, 30} << 10 << QList<int>{4, 0, 3, 3};
        QTest::newRow("nothing wanted") << QList<int>{0, 0} << 50 << QList<int>{0, 0};
        QTest::newRow("none") << QList<int>{} << 50 << QList<int>{};
    }

    void shareRoom()
    {
        QFETCH(QList<int>, wanted);
        QFETCH(int, room);
        QFETCH(QList<int>, share);
        QCOMPARE(ShareRoom(wanted, room), share);
    }

    // "German" and every other entry stay whole when the desktop's type grows
    // while the window is open.
    void listsFitTheirLongestEntry()
    {
        const QFont normal = QApplication::font();
        QWidget host;
        host.resize(900, 300);
        MainToolbar toolbar(&host);
        toolbar.layOut(900);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        QFont large = normal;
        large.setPointSizeF(normal.pointSizeF() * 1.6);
        QApplication::setFont(large);
        auto entriesWhole = [&] {
            for (QComboBox* box : {toolbar.sourceList(), toolbar.targetList()})
                for (int i = 0; i < box->count(); ++i)
                    if (box->fontMetrics().horizontalAdvance(box->itemText(i)) + 4 > box->lineEdit()->width())
                        return false;
            return true;
        };
        const bool taken = QTest::qWaitFor([&] { return host.font().pointSizeF() == large.pointSizeF(); }, 2000);
        const bool whole = taken && QTest::qWaitFor(entriesWhole, 2000);
        QApplication::setFont(normal);
        QVERIFY(taken);
        QVERIFY(whole);

        QComboBox* box = toolbar.targetList();
        QVERIFY(box->width() > 116);
        QCOMPARE(toolbar.sourceList()->geometry().right(), toolbar.targetList()->geometry().right());
        QVERIFY(box->geometry().right() <= 900 - 4);
        box->showPopup();
        QAbstractItemView* list = box->view();
        QVERIFY(QTest::qWaitFor([&] { return list->isVisible(); }, 2000));
        for (int i = 0; i < box->count(); ++i) {
            const QModelIndex index = list->model()->index(i, 0);
            QVERIFY2(list->viewport()->width() >= list->sizeHintForIndex(index).width(), qPrintable(box->itemText(i)));
        }
        box->hidePopup();
    }
};

QTEST_MAIN(TestMainToolbar)
#include "tst_maintoolbar.moc"
