// Entry of the main program. It reads no command-line arguments.
#include "app/Startup.h"
#include "platform/ApplicationStart.h"
#include "platform/MemoryReserveHeap.h"

int main(int argc, char** argv)
{
    platform::PrepareApplication("velmor", argc, argv);
    VelmorApplication app(argc, argv);
    platform::StartApplicationServices();
    return RunVelmor(app);
}
