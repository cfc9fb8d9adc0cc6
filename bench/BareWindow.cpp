// A bare Qt window of the main window's size showing its Japanese caption as text: the
// yardstick bench/startup.sh times the window's start-up against.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString caption = QStringLiteral("そらまど聞き逃しプログラムサーチアプリ");
    QLabel label(caption);
    label.setWindowTitle(caption);
    label.resize(907, 530);
    label.show();
    return QApplication::exec();
}
