// Driving the modal dialogs that a command shows.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

// Runs `during` once the next modal dialog is up. When `during` leaves the
// dialog open, it is closed with `result` afterwards.
inline void WhenModal(std::function<void(QDialog&)> during, int result = 0)
{
    QTimer::singleShot(0, [during, result] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        during(*dialog);
        if (dialog->isVisible())
            dialog->done(result);
    });
}

}  // namespace testsupport
