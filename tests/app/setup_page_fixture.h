// A main window whose Setup page is driven through its controls, where the
// page itself is under test, or set through its values.
#pragma once

#include "main_window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

#include <string>

class SetupPageTest : public MainWindowTest {
protected:
    // Types `text` into the edit as the user does (its change handlers run).
    static void Type(QLineEdit* edit, const QString& text) { edit->setText(text); }
    static void Type(QLineEdit* edit, const char* text) { edit->setText(QString::fromUtf8(text)); }

    // Chooses a combo box item as the user does (its change handler runs).
    static void Choose(QComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    // Selects a page by its tab, as a click on the tab does.
    void SelectPage(int index)
    {
        emit window->PageControl_Main->tabBar()->tabBarClicked(index);
        window->PageControl_Main->setCurrentIndex(index);
    }

    // A press of the left mouse button on a tool button; true when the
    // button took it (it is then down).
    static bool Press(QToolButton* button)
    {
        const QPointF at(button->width() / 2.0, button->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &press);
        const bool down = button->isDown();
        QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &release);
        return down;
    }

    // The window's own view of a control's visibility (the window itself is
    // not shown in these tests).
    static bool Shown(const QWidget* w) { return !w->isHidden(); }

    static std::string S(const QString& text) { return text.toStdString(); }

    // All four results present: currents, far field, near E and H fields.
    void MarkAllResultsDone()
    {
        for (std::uint32_t code : {0u, 1u, 2u, 3u, 4u})
            window->UpdateResultsState(code);
        AppSettings.NgfReady = 1;
    }

    QStringList ErrorTexts() const
    {
        QStringList texts;
        for (const auto& s : dialogs.shown)
            if (s.kind == platform::MessageKind::Error)
                texts << s.text;
        return texts;
    }
};
