// The yardstick of bench_start_road: a bare Qt program that shows one window.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setObjectName(QStringLiteral("BareWindow"));
    window.resize(640, 480);
    window.show();
    return QApplication::exec();
}
