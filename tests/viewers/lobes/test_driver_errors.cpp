// A fatal error of the OpenGL driver's code generator (LLVM, loaded by the
// software renderer with the first context) ends vl_lobes with its message
// and status 1, where LLVM itself aborts the program (SIGABRT, "LLVM ERROR:
// Unable to allocate section memory!" under an address-space limit).
#include "lobes_test_support.h"

#include <dlfcn.h>
#include <link.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A function of the loaded code generator library, or null.
void* CodeGeneratorFunction(const char* symbol)
{
    std::string library;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, "/libLLVM") == nullptr)
                return 0;
            *static_cast<std::string*>(found) = info->dlpi_name;
            return 1;
        },
        &library);
    void* handle = library.empty() ? nullptr : dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    return handle == nullptr ? nullptr : dlsym(handle, symbol);
}

struct DriverErrorCase {
    const char* name;
    // llvm::report_fatal_error(const char*, bool) or
    // llvm::report_bad_alloc_error(const char*, bool).
    const char* raise;
    const char* reason;
    const char* message;
};

void PrintTo(const DriverErrorCase& c, std::ostream* os) { *os << c.name; }

class DriverErrors : public ::testing::TestWithParam<DriverErrorCase> {};

TEST_P(DriverErrors, EndWithTheirMessage)
{
    const DriverErrorCase& c = GetParam();
    // Makes the first context, after which the handlers are in place.
    LOBES_SKIP_WITHOUT_SCENE_DISPLAY();
    using Raise = void (*)(const char*, bool);
    const auto raise = reinterpret_cast<Raise>(CodeGeneratorFunction(c.raise));
    if (raise == nullptr)
        GTEST_SKIP() << "the OpenGL driver loaded no LLVM code generator";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            (void)SceneDisplayProblem();
            raise(c.reason, true);
        },
        ::testing::ExitedWithCode(1), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    CodeGenerator, DriverErrors,
    ::testing::Values(
        DriverErrorCase{"SectionMemoryRefused", "_ZN4llvm18report_fatal_errorEPKcb",
                        "Unable to allocate section memory!",
                        "vl_lobes: Not enough memory\\. The OpenGL driver stopped: Unable to "
                        "allocate section memory!"},
        DriverErrorCase{"AllocationFailed", "_ZN4llvm22report_bad_alloc_errorEPKcb",
                        "Allocation failed",
                        "vl_lobes: Not enough memory\\. The OpenGL driver stopped: Allocation "
                        "failed"},
        // A reason that names no memory is not called one.
        DriverErrorCase{"OtherError", "_ZN4llvm18report_fatal_errorEPKcb",
                        "Cannot select: intrinsic",
                        "vl_lobes: The OpenGL driver stopped: Cannot "
                        "select: intrinsic"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
