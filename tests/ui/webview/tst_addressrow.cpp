// The web view's address row keeps the server box's entries, the mode label
// and the Change button whole, in the window's own type, and packs them anew
// when the desktop's type grows while the window is open.
#include "ui/webview/webview.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace verbolo;

namespace {

// Why the row shows something cut or overlapping; empty when all is whole.
QString rowFault(QWidget& window)
{
    auto* server = window.findChild<QComboBox*>(QStringLiteral("CBServer"));
    if (QFontInfo(server->font()).pixelSize() < QFontInfo(QApplication::font(server)).pixelSize())
        return QStringLiteral("the server box's type is smaller than the window's");
    for (int i = 0; i < server->count(); ++i)
        if (server->fontMetrics().horizontalAdvance(server->itemText(i)) + 4 > server->lineEdit()->width())
            return server->itemText(i) + QStringLiteral(" is cut");
    auto* mode = window.findChild<QLabel*>(QStringLiteral("LblMode"));
    if (mode->fontMetrics().horizontalAdvance(QStringLiteral("Disabled")) > mode->width())
        return QStringLiteral("Disabled is cut");
    auto* change = window.findChild<QPushButton*>(QStringLiteral("ChangeBtn"));
    if (change->width() < change->sizeHint().width())
        return QStringLiteral("Change is cut");
    QWidget* previous = nullptr;
    for (const char* name : {"LblAddress", "URLs", "ReTranBtn", "CBServer", "LblMode", "ChangeBtn"}) {
        QWidget* w = window.findChild<QWidget*>(QLatin1String(name));
        if (previous && w->x() <= previous->geometry().right())
            return QLatin1String(name) + QStringLiteral(" overlaps ") + previous->objectName();
        previous = w;
    }
    return QString();
}

} // namespace

class TestAddressRow : public QObject {
    Q_OBJECT
private slots:
    void wholeInAnyType()
    {
        const QFont normal = QApplication::font();
        QWidget window;
        window.resize(716, 200);
        WebView view(&window, &window, [] { return PageLanguages{}; });
        QTemporaryDir profile;  // no desktop browser's start page or addresses
        view.setProfileHome(profile.path());
        view.setProfileConfigHome(profile.path());
        view.open();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(rowFault(window), QString());

        QFont large = normal;
        large.setPointSizeF(normal.pointSizeF() * 1.5);
        QApplication::setFont(large);
        const bool taken = QTest::qWaitFor([&] { return window.font().pointSizeF() == large.pointSizeF(); }, 2000);
        (void)QTest::qWaitFor([&] { return rowFault(window).isEmpty(); }, 2000);
        const QString fault = rowFault(window);
        QApplication::setFont(normal);
        QVERIFY(taken);
        QCOMPARE(fault, QString());
    }
};

QTEST_MAIN(TestAddressRow)
#include "tst_addressrow.moc"
