#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Runeview"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Runeview for Verbolo V2.00"));
    window.show();
    return app.exec();
}
