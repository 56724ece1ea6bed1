#include "engine/EngineSettings.h"

namespace engine_detail {
thread_local constinit const AppSettingsBlock* CurrentSettings = nullptr;
}
