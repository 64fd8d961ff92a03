// The yardstick of the standalone program's start-up benchmark: a bare Qt 6 program that shows one window of
// the editor's size and says so, then waits to be ended.
#include <QApplication>
#include <QMainWindow>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QWidget(&window));
    window.setFixedSize(1014, 679);
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.show();
    std::printf("Window shown.\n");
    std::fflush(stdout);
    return application.exec();
}
