#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Observer"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Pagewatch  for Verbolo  V3.00"));
    window.show();
    return app.exec();
}
