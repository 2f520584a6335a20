// The toolbar pictures that show a direction point the way their command
// goes; the formatting buttons' pictures show on dark styles as on light ones.
#include "ui/frame/maintoolbar.h"
#include "ui/toolicons.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QToolButton>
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

    // The letters and lines are drawn in the palette's text colour, on the
    // buttons at once when the palette changes: light on a dark style.
    void formattingPicturesFollowThePalette_data()
    {
        QTest::addColumn<QString>("button");
        for (const char* name : {"BoldBtn", "ItalicBtn", "UnderlineBtn", "LeftBtn", "CentreBtn", "RightBtn"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void formattingPicturesFollowThePalette()
    {
        QFETCH(QString, button);
        const QPalette before = QApplication::palette();
        QWidget client;
        MainToolbar toolbar(&client);
        auto* b = client.findChild<QToolButton*>(button);
        QVERIFY(b);
        for (const bool dark : {false, true}) {
            QPalette p = before;
            p.setColor(QPalette::Button, dark ? QColor(40, 40, 40) : QColor(240, 240, 240));
            p.setColor(QPalette::Window, p.color(QPalette::Button));
            p.setColor(QPalette::ButtonText, dark ? QColor(235, 235, 235) : QColor(20, 20, 20));
            QApplication::setPalette(p);
            QCoreApplication::processEvents();
            const QImage image = b->icon().pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
            qreal lightness = 0;
            int inked = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (const QColor c = image.pixelColor(x, y); c.alpha() > 200) {
                        lightness += c.lightnessF();
                        ++inked;
                    }
            QVERIFY2(inked > 5, "nothing drawn");
            const qreal mean = lightness / inked;
            QVERIFY2(dark ? mean > 0.7 : mean < 0.3, qPrintable(QStringLiteral("%1: %2").arg(dark).arg(mean)));
        }
        QApplication::setPalette(before);
    }
};

QTEST_MAIN(TestToolIcons)
#include "tst_toolicons.moc"
