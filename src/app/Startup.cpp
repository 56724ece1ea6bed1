#include "app/Startup.h"

#include "app/Forms.h"
#include "app/TForm_Main.h"
#include "model/ModelContainers.h"
#include "platform/Dialogs.h"
#include "widgets/Widgets.h"

#include <exception>

VelmorApplication::VelmorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool VelmorApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowHandlerException(e);
    } catch (...) {
        ShowUnknownHandlerException();
    }
    return false;
}

bool StartSession()
{
    platform::SetApplicationTitle(QStringLiteral("VELMOR"));
    QApplication::setApplicationName(QStringLiteral("VELMOR"));
    try {
        CreateModelContainers();
        CreateForms();
        return true;
    } catch (const std::exception& e) {
        ShowHandlerException(e);
    } catch (...) {
        ShowUnknownHandlerException();
    }
    EndSession();
    return false;
}

void EndSession()
{
    DestroyForms();
    ReleaseModelContainers();
}

int RunVelmor(QApplication& app)
{
    if (!StartSession())
        return 1;
    int result = 0;
    try {
        Form_Main->show();
        app.exec();
    } catch (const std::exception& e) {
        ShowHandlerException(e);
        result = 1;
    } catch (...) {
        ShowUnknownHandlerException();
        result = 1;
    }
    EndSession();
    return result;
}
