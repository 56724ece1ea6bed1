// The About box, also shown as the start-up display.
//
// One instance, Form_About, is created at start and kept until the program
// ends. It is visible from its creation: borderless, on top and centred on
// the main window, until its 4000 ms timer or a click on the logo closes it.
// The About command then shows it modally with a title bar, where it stays
// until the user closes it. Two click areas open the release notes page and
// the home page.
#pragma once

#include "widgets/Widgets.h"

class QLabel;
class QTimer;

class TForm_About : public TFormShell<TForm_About> {
    Q_OBJECT
public:
    explicit TForm_About(QWidget* parent = nullptr);

    QLabel* Image_Background = nullptr;
    QLabel* Label_Click = nullptr;
    QLabel* Label_Release = nullptr;
    QLabel* Label_Notice = nullptr;
    QLabel* Image_VELMOR = nullptr;
    QLabel* Label_WebPage = nullptr;
    QTimer* Timer_About = nullptr;

    // The About command: a single border, a client area of 863 by 477 pixels
    // (kept for the rest of the run), shown modally. A start-up display still
    // up is taken over: its timer is stopped first.
    void ShowAboutCommand();

    void Label_ClickClick(QObject* Sender = nullptr);
    void Label_WebPageClick(QObject* Sender = nullptr);
    void Timer_AboutTimer(QObject* Sender = nullptr);
    void Image_VELMORClick(QObject* Sender = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

extern TForm_About* Form_About;

// The maker's pages that the About box and the Help menu open.
QString ReleaseNotesPage();
QString HomePage();
