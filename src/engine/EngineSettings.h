// The settings block the engine's routines read.
//
// The routines a caller enters (the matrix fill, the excitation, the loss
// terms, the field points, the power budget, the line ports) take the block
// they work with as an argument and make it the current block of their thread
// for the call (EngineSettingsScope). The kernels, integrands and slab terms
// below them read that block through EngineSettings(), so the inner loops
// carry no extra argument. The solver thread makes its own copy current for a
// whole step, and the fill's worker threads take the block of the thread that
// started them; the global block of the user interface is never read there.
// Only the main thread may read with no block current (a test calling an
// inner routine directly): it reads the global block. Any other thread that
// does so has escaped its caller's block and would race the user interface's
// writes: every build stops there, naming the fault. The check costs nothing
// on the usual path (a block is current); it sits on the fallback alone.
#pragma once

#include "settings/AppSettings.h"

namespace engine_detail {
extern thread_local constinit const AppSettingsBlock* CurrentSettings;
// True on the thread that started the program.
bool OnMainThread();
// Names the fault on the standard error stream and aborts.
[[noreturn]] void StopUnscopedRead();
}  // namespace engine_detail

// The block the engine's routines read on this thread.
inline const AppSettingsBlock& EngineSettings()
{
    const AppSettingsBlock* s = engine_detail::CurrentSettings;
    if (s != nullptr) [[likely]]
        return *s;
    if (!engine_detail::OnMainThread())
        engine_detail::StopUnscopedRead();
    return AppSettings;
}

// Makes `settings` the current block of this thread until the end of the
// scope; the block before is current again afterwards. `settings` must live
// as long as the scope.
class EngineSettingsScope {
public:
    explicit EngineSettingsScope(const AppSettingsBlock& settings)
        : saved_(engine_detail::CurrentSettings)
    {
        engine_detail::CurrentSettings = &settings;
    }
    ~EngineSettingsScope() { engine_detail::CurrentSettings = saved_; }
    EngineSettingsScope(const EngineSettingsScope&) = delete;
    EngineSettingsScope& operator=(const EngineSettingsScope&) = delete;

private:
    const AppSettingsBlock* saved_;
};
