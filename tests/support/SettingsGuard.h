// Restores the global settings block when a test ends.
#pragma once

#include "settings/AppSettings.h"

namespace testsupport {

class SettingsGuard {
public:
    SettingsGuard() : saved_(AppSettings) {}
    ~SettingsGuard() { AppSettings = saved_; }
    SettingsGuard(const SettingsGuard&) = delete;
    SettingsGuard& operator=(const SettingsGuard&) = delete;

private:
    AppSettingsBlock saved_;
};

}  // namespace testsupport
