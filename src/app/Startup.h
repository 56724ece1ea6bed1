// Start and run of the main program.
#pragma once

#include <QApplication>

// The application object of the main program: an exception that escapes the
// handling of an event is shown in an error box and the message loop goes on.
class VelmorApplication : public QApplication {
    Q_OBJECT
public:
    VelmorApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Sets the title "VELMOR", creates the model containers and the 51 forms.
// An exception on the way is shown in an error box; the forms created so far
// are destroyed again and false is returned.
bool StartSession();

// Frees the forms and the model containers.
void EndSession();

// The whole program: StartSession, the message loop until the main window
// closes, EndSession. Returns 0, or 1 when the start or the loop failed (the
// error has been shown).
int RunVelmor(QApplication& app);
