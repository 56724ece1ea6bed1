#include "engine/EngineSettings.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace engine_detail {

thread_local constinit const AppSettingsBlock* CurrentSettings = nullptr;

namespace {
// Static initialisation runs on the thread that starts the program.
const std::thread::id kMainThread = std::this_thread::get_id();
}  // namespace

bool OnMainThread() { return std::this_thread::get_id() == kMainThread; }

void StopUnscopedRead()
{
    std::fputs("engine: a thread other than the main thread read the settings with no block "
               "current (EngineSettingsScope missing)\n",
               stderr);
    std::abort();
}

}  // namespace engine_detail
