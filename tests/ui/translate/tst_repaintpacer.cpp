// RepaintPacer: a window that is asked to repaint all the time repaints at
// its pace, still repaints meanwhile, and shows the last change once the
// pacer ends.
#include "ui/translate/repaintpacer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPaintEvent>
#include <QtTest>

using namespace verbolo;

namespace {

class CountingLabel : public QLabel {
public:
    int paints = 0;
    QString painted;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        ++paints;
        painted = text();
        QLabel::paintEvent(e);
    }
};

} // namespace

class TstRepaintPacer : public QObject {
    Q_OBJECT
private slots:
    void repaintsAtItsPace();
};

void TstRepaintPacer::repaintsAtItsPace()
{
    QWidget window;
    auto* label = new CountingLabel;
    label->setParent(&window);
    label->resize(200, 30);
    window.resize(220, 50);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    int changes = 0;
    {
        RepaintPacer pacer(&window);
        label->paints = 0;
        QElapsedTimer clock;
        clock.start();
        // A text that changes at every turn of the event loop, as the run's
        // status line does.
        while (clock.elapsed() < 4 * RepaintPacer::kIntervalMs) {
            label->setText(QString::number(++changes));
            QCoreApplication::processEvents();
        }
        QVERIFY2(label->paints >= 1, "the window went on repainting");
        QVERIFY2(label->paints < changes / 2, qPrintable(QStringLiteral("%1 paints for %2 changes")
                                                             .arg(label->paints).arg(changes)));
        label->setText(QStringLiteral("last"));
    }
    QTRY_COMPARE(label->painted, QStringLiteral("last"));
}

QTEST_MAIN(TstRepaintPacer)
#include "tst_repaintpacer.moc"
