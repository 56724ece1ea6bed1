// Entry of the main program. It reads no command-line arguments.
#include "app/Startup.h"

int main(int argc, char** argv)
{
    VelmorApplication app(argc, argv);
    return RunVelmor(app);
}
