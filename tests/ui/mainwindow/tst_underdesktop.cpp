// The main window on a real X server under a real window manager (openbox),
// its keys pressed through the X server (xdotool) as a user presses them:
// both panes can be reached to their last line whatever the frame and the
// window's size, and the first Ctrl+V in the address box pastes although the
// Ctrl hint shows then.
#include "ui/mainwindow.h"
#include "windowcontrols/windowcontrols.h"
#include "web/browser.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace verbolo;
using namespace verbolo::controls;

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000))
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

bool managerRuns()
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
        .contains(QLatin1String("window id"));
}

// Scrolls the window's client area, where it scrolls, to its end.
void scrollClientToEnd(QMainWindow* w)
{
    if (auto* area = qobject_cast<QScrollArea*>(w->centralWidget()))
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
}

} // namespace

class TstUnderDesktop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void panesReachToTheirLastLine_data();
    void panesReachToTheirLastLine();
    void firstCtrlVInTheAddressBoxPastes();

private:
    QTemporaryDir dir_;
    QProcess manager_;
    std::unique_ptr<TfrmMain> w_;
};

void TstUnderDesktop::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a real X server (xvfb-run)");
    for (const char* tool : {"openbox", "xprop", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP("openbox, xprop and xdotool are needed");
    qputenv("HOME", QFile::encodeName(dir_.path()));   // no user's settings for the manager
    manager_.setProgram(QStringLiteral("openbox"));
    manager_.setStandardOutputFile(QProcess::nullDevice());
    manager_.setStandardErrorFile(QProcess::nullDevice());
    manager_.start();
    QVERIFY(manager_.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(managerRuns(), 10000);
    SetBrowserModulePath(QStringLiteral(VERBOLO_BIN_DIR "/libverbolo_webengine.so"));
}

void TstUnderDesktop::cleanupTestCase()
{
    if (manager_.state() != QProcess::NotRunning) {
        manager_.terminate();
        manager_.waitForFinished(5000);
    }
}

void TstUnderDesktop::init()
{
    MainWindowEnvironment env;
    env.settingsPath = dir_.filePath(QStringLiteral("Verbolo.ini"));
    env.installLanguage = QStringLiteral("0409");
    w_ = std::make_unique<TfrmMain>(env);
    w_->show();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
    // The manager's frame is on.
    QTRY_VERIFY_WITH_TIMEOUT(w_->frameGeometry().height() > w_->geometry().height(), 5000);
}

void TstUnderDesktop::cleanup() { w_.reset(); }

void TstUnderDesktop::panesReachToTheirLastLine_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("as designed") << QSize(718, 540);
    QTest::newRow("low") << QSize(718, 300);
    QTest::newRow("tall") << QSize(900, 900);
}

// The panes keep their share of the outer height; where the frame and bars
// leave less, the client area scrolls, and at its end the target pane's last
// line and scroll bar lie above the status line.
void TstUnderDesktop::panesReachToTheirLastLine()
{
    QFETCH(QSize, size);
    w_->resize(size);
    const int h = (w_->OuterSize().height() - 72) / 2;
    QTRY_COMPARE(Memo2(w_)->height(), h);
    QCOMPARE(Memo1(w_)->height(), h);
    QTest::qWait(100);
    scrollClientToEnd(w_.get());
    const int paneBottom = Memo2(w_)->mapTo(w_.get(), QPoint(0, Memo2(w_)->height())).y();
    QVERIFY2(paneBottom <= w_->statusBar()->y(),
             qPrintable(QStringLiteral("target pane ends at %1, status line starts at %2")
                            .arg(paneBottom).arg(w_->statusBar()->y())));
    // Both panes span the width that is to be seen.
    const int visibleRight = w_->centralWidget()->mapTo(w_.get(), QPoint(w_->centralWidget()->width(), 0)).x();
    QVERIFY(Memo2(w_)->mapTo(w_.get(), QPoint(Memo2(w_)->width(), 0)).x() <= visibleRight);
}

// Ctrl goes down for the first time in the address box: the hint shows, and
// the V that goes with Ctrl still pastes the clipboard into the box. The
// hint is a real message box; the keys come through the X server.
void TstUnderDesktop::firstCtrlVInTheAddressBoxPastes()
{
    w_->SpeedButton5Click();
    QLineEdit* address = URLs(w_)->lineEdit();
    QTRY_VERIFY(address->hasFocus());
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
    // The first key the server fakes for the new browser only sets the
    // keyboard up.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("shift")});
    QTest::qWait(500);
    address->clear();
    QApplication::clipboard()->setText(QStringLiteral("example.org"));

    QStringList hints;
    QString addressAtHint;
    QTimer closer;
    closer.setInterval(50);
    int shownFor = 0;
    connect(&closer, &QTimer::timeout, this, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (!box || !box->isVisible())
                continue;
            // Left open a while, for keys that would go to it.
            if (++shownFor < 10)
                return;
            shownFor = 0;
            hints << box->text();
            addressAtHint = address->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    closer.start();
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+v")});
    QTRY_COMPARE_WITH_TIMEOUT(hints.size(), 1, 5000);
    QTRY_COMPARE(address->text(), QStringLiteral("example.org"));
    QCOMPARE(hints, QStringList("Right click your mouse on the Address Blank please"));
    QCOMPARE(addressAtHint, QStringLiteral("example.org"));

    // Once a run: the second Ctrl+V only pastes.
    QTRY_VERIFY(address->hasFocus());
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+v")});
    QTRY_COMPARE(address->text(), QStringLiteral("example.orgexample.org"));
    QTest::qWait(700);
    QCOMPARE(hints.size(), 1);
}

QTEST_MAIN(TstUnderDesktop)
#include "tst_underdesktop.moc"
