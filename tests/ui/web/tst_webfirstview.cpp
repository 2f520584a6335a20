// Verbolo starts with no OpenGL driver loaded (no shared contexts asked for
// before the application object), and its first web view still shows the
// page. This program starts as Verbolo starts, on a real X server, and finds
// the window's controls by their names, as a user finds them by sight.
#include "ui/mainwindow.h"
#include "web/browser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace verbolo;

namespace {

const QColor kPage(31, 122, 60);

bool OpenGlDriverLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = maps.readAll();
    return all.contains("libLLVM") || all.contains("_dri.so") || all.contains("libGLX_mesa");
}

// The colour the X server shows in the middle of AREA.
QColor ShownColour(QWidget* area)
{
    const QPoint centre = area->mapToGlobal(area->rect().center());
    return area->screen()->grabWindow(0, centre.x(), centre.y(), 1, 1).toImage().pixelColor(0, 0);
}

template <typename T> T* Control(QWidget& w, const char* name)
{
    return w.findChild<T*>(QString::fromLatin1(name));
}

} // namespace

class TstWebFirstView : public QObject {
    Q_OBJECT
private slots:
    void pageShownWithoutOpenGlAtStart();
};

void TstWebFirstView::pageShownWithoutOpenGlAtStart()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a real X server (xvfb-run)");
    // Qt WebEngine complains of a missing shared context when it cannot
    // render; that must not happen.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("OpenGL|AA_ShareOpenGLContexts|[Rr][Hh][Ii]")));
    SetBrowserModulePath(QStringLiteral(VERBOLO_BIN_DIR "/libverbolo_webengine.so"));
    QTemporaryDir dir;
    qputenv("HOME", dir.path().toLocal8Bit());
    QFile page(dir.filePath(QStringLiteral("page.htm")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><body style=\"margin:0;background:#1f7a3c\">page</body></html>");
    page.close();

    MainWindowEnvironment env;
    env.settingsPath = dir.filePath(QStringLiteral("Verbolo.ini"));
    env.installLanguage = QStringLiteral("0409");
    TfrmMain w(env);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY2(!OpenGlDriverLoaded(), "an OpenGL driver is loaded before the web view shows");

    auto* web = Control<QAbstractButton>(w, "SpeedButton5");
    auto* text = Control<QAbstractButton>(w, "TextBtn");
    auto* area = Control<QWidget>(w, "WebArea");
    auto* memo = Control<QWidget>(w, "Memo1");
    QVERIFY(web && text && area && memo && Control<QComboBox>(w, "URLs") && Control<QAbstractButton>(w, "GoBtn"));

    // As a user: Web, translation of pages off, the address, Go.
    QTest::mouseClick(web, Qt::LeftButton);
    if (Control<QLabel>(w, "LblMode")->text() == QLatin1String("Enabled"))
        QTest::mouseClick(Control<QAbstractButton>(w, "ChangeBtn"), Qt::LeftButton);
    Control<QComboBox>(w, "URLs")->setEditText(QUrl::fromLocalFile(page.fileName()).toString());
    QTest::mouseClick(Control<QAbstractButton>(w, "GoBtn"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ShownColour(area), kPage, 60000);

    // To the text view and back: the page is shown again.
    QTest::mouseClick(text, Qt::LeftButton);
    QTRY_VERIFY(ShownColour(memo) != kPage);
    QTest::mouseClick(web, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ShownColour(area), kPage, 20000);
}

int main(int argc, char* argv[])
{
    // As Verbolo's main(): nothing set before the application object.
    QApplication app(argc, argv);
    TstWebFirstView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webfirstview.moc"
