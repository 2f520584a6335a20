// The toolbar pictures that show a direction point the way their command goes.
#include "ui/toolicons.h"

#include <QImage>
#include <QtTest>

using namespace verbolo;

class TestToolIcons : public QObject {
    Q_OBJECT
private slots:
    void arrowsPointTheirWay_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("pointsLeft");
        QTest::newRow("Back") << "BackBtn" << true;
        QTest::newRow("Forward") << "ForwardBtn" << false;
        QTest::newRow("Undo") << "BitBtn6" << true;
    }
    // The arrow is drawn white on a coloured disc; its head's arms are the
    // white marks above and below the shaft, and they lie on the tip's side.
    void arrowsPointTheirWay()
    {
        QFETCH(QString, button);
        QFETCH(bool, pointsLeft);
        const QImage image = ToolIcon(button).pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.width(), 32);
        int left = 0, right = 0;
        for (int y = 0; y < image.height(); ++y) {
            if (y >= 14 && y <= 18)
                continue;   // the shaft
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() > 200 && c.red() > 200 && c.green() > 200 && c.blue() > 200)
                    (x < 16 ? left : right) += 1;
            }
        }
        QVERIFY2(left + right > 4, "no arrow head found");
        if (pointsLeft)
            QVERIFY2(left > 2 * right, qPrintable(QStringLiteral("left %1, right %2").arg(left).arg(right)));
        else
            QVERIFY2(right > 2 * left, qPrintable(QStringLiteral("left %1, right %2").arg(left).arg(right)));
    }
};

QTEST_MAIN(TestToolIcons)
#include "tst_toolicons.moc"
