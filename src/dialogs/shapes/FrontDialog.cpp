/*
 * Gives a dialog the stay-on-top hint for one modal run when the active modal window carries it,
 * and runs the dialog unchanged otherwise.
 */
#include "dialogs/shapes/FrontDialog.h"

#include <QApplication>

int ExecInFrontOfOpener(QDialog& dialog, const std::function<int()>& exec)
{
    QWidget* opener = QApplication::activeModalWidget();
    const bool openerOnTop = opener != nullptr && opener != &dialog && opener->isVisible() &&
                             opener->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    const Qt::WindowFlags own = dialog.windowFlags();
    if (!openerOnTop || own.testFlag(Qt::WindowStaysOnTopHint))
        return exec();
    // Changing the flags of a hidden window only changes how it is shown next.
    dialog.setWindowFlags(own | Qt::WindowStaysOnTopHint);
    // The destructor runs once exec has its result, and also when exec throws, so the borrowed
    // hint cannot outlast the run.
    struct Restore {
        QDialog& dialog;
        Qt::WindowFlags flags;
        ~Restore()
        {
            if (dialog.isVisible())
                dialog.hide();
            dialog.setWindowFlags(flags);
        }
    } restore{dialog, own};
    return exec();
}
