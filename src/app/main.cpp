// Entry of the main program.
#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::puts("velmor: the main window is not built yet.");
    return 0;
}
