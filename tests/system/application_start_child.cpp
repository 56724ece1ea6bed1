// A program's start as the suite's programs make it (platform/ApplicationStart.h),
// started by tests/platform/test_application_start.cpp:
//
//   application_start_child [--short]
//
// --short: once the start is prepared (the memory reserve held, the platform
// plugin loaded), the address space is limited to what the process takes and
// 8 MB more: less than another reserve beside the one held, as where an
// address-space limit met Qt's start. Ends with status 0 once the
// application has started.
#include "platform/ApplicationStart.h"
#include "platform/MemoryReserveHeap.h"

#include <QApplication>

#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

std::uint64_t AddressSpaceOfProcess()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    platform::PrepareApplication("application_start_child", argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--short") == 0) {
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = AddressSpaceOfProcess() + (std::uint64_t{8} << 20);
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            return 20;
    }
    QApplication app(argc, argv);
    platform::StartApplicationServices();
    return 0;
}
