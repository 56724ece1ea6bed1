// The application object of the benchmarks that open windows: one for the
// whole benchmark program, on the offscreen platform unless told otherwise.
#pragma once

#include <QApplication>
#include <QCoreApplication>

namespace benchsupport {

inline QApplication& Application()
{
    static int argc = 1;
    static char name[] = "velmor_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr
                                   ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

}  // namespace benchsupport
