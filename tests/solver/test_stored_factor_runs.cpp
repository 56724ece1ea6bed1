// Runs on the stored factors of an earlier run: the same answer and the same
// verdict as a run from scratch of the same model, after a change of a
// line's length (which keeps the factors), in double and single precision;
// and a factor file that cannot be read is dropped, the run solved from
// scratch and the notes told so.
#include "solver_fixture.h"

#include "engine/LinePorts.h"
#include "files/ResultFiles.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace stored_factor_runs {

using namespace solvertest;

// The speed of light of the model's constants.
inline const double kLight = 1.0 / std::sqrt(kEpsilon0 * kMu0);

// A dipole along z fed at its middle segment through a lossless line from
// a one-segment feed wire a quarter wavelength off on x, which carries the
// voltage source; the line is `first` metres long for the run that stores
// the factors and `second` for the run after the change.
struct LineCase {
    const char* name;
    double f;  // Hz
    double dipole;
    std::uint16_t segments;  // odd
    double z0;
    double first;
    double second;
    bool single;  // the Setup's size threshold below the unknown count
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class StoredFactorRuns : public SolverTest, public ::testing::WithParamInterface<LineCase> {
protected:
    void SetUp() override
    {
        SolverTest::SetUp();
        AppSettings.FrequencyUnitFactor = 1e-6;
        std::snprintf(AppSettings.FrequencyUnitText, sizeof AppSettings.FrequencyUnitText, "MHz");
        AppSettings.QuadTolerance = 1e-3;
    }

    static void BuildModel(const LineCase& c)
    {
        ClearModel();
        const double lambda = kLight / c.f;
        Wire* element =
            AddLinear({0.0, 0.0, -0.5 * c.dipole}, {0.0, 0.0, 0.5 * c.dipole}, c.segments, 1e-3);
        const double x = 0.2475 * lambda, half = 1e-3 * lambda;
        Wire* feed = AddLinear({x, 0.0, -half}, {x, 0.0, half}, 1, 1e-3);
        const auto port = static_cast<std::uint16_t>(c.segments / 2);
        AddSource(feed, 0);
        AddLoad(feed, 0, LoadKind::PortMarker, 0.0, 0.0);
        AddLoad(element, port, LoadKind::PortMarker, 0.0, 0.0);
        AddLine(SegmentCentre(element, port), SegmentCentre(feed, 0), c.z0, c.first);
        ValidateLinePorts(*ModelWireList, *ModelTransLineList, AppSettings);
        ASSERT_EQ(ModelTransLineList->ActiveCount, 1);
    }
};

// Run at the first length (kept, its factors stored), the line set to the
// second length (the factors stay ready, as the Transmission Lines dialog
// leaves them), run again, then the same model run from scratch: both give
// the same verdict, and where kept the same impedance.
TEST_P(StoredFactorRuns, GiveTheAnswerAndVerdictOfAFreshRun)
{
    const LineCase& c = GetParam();
    BuildModel(c);
    SetFrequencies({c.f});
    AppSettings.SizeThreshold = c.single ? 1 : 4000;
    AppSettings.NgfEnabled = 1;
    AppSettings.NgfReady = 0;
    const FirstSourceRun stored = RunFirstSourceAsSet(c.f);
    ASSERT_TRUE(stored.kept) << stored.notice;
    ASSERT_EQ(AppSettings.NgfReady, 1);

    ModelTransLineList->Head()->Length = c.second;
    const FirstSourceRun again = RunFirstSourceAsSet(c.f);
    EXPECT_EQ(AppSettings.NgfReady, 1) << "the factors of the unchanged matrix stay";

    AppSettings.NgfReady = 0;
    const FirstSourceRun fresh = RunFirstSourceAsSet(c.f);

    std::printf("%s: on the stored factors %s %.7g %+.7g j, from scratch %s %.7g %+.7g j\n", c.name,
                again.kept ? "kept" : again.caption.c_str(), again.z.real(), again.z.imag(),
                fresh.kept ? "kept" : fresh.caption.c_str(), fresh.z.real(), fresh.z.imag());
    EXPECT_EQ(again.kept, fresh.kept) << again.notice << " / " << fresh.notice;
    EXPECT_EQ(again.caption, fresh.caption);
    EXPECT_EQ(again.notice, fresh.notice);
    if (again.kept && fresh.kept) {
        EXPECT_LE(std::abs(again.z - fresh.z), 1e-9 * std::abs(fresh.z))
            << again.z << " against " << fresh.z;
    }
}

// c / 2f at 14 MHz is 10.7068735 m (to 9 digits), at 30 MHz 4.99654097 m.
INSTANTIATE_TEST_SUITE_P(
    LineLengths, StoredFactorRuns,
    ::testing::Values(LineCase{"full-wave dipole, 450 ohm, to a half wave", 14e6, 21.413747, 41,
                               450.0, 9.957392355, 10.7068735, false},
                      LineCase{"the same in single precision", 14e6, 21.413747, 41, 450.0,
                               9.957392355, 10.7068735, true},
                      LineCase{"full-wave dipole, 450 ohm, to a quarter wave", 14e6, 21.413747, 41,
                               450.0, 9.957392355, 5.35343675, false},
                      LineCase{"full-wave dipole, 450 ohm, to 0.9 wavelength", 14e6, 21.413747, 41,
                               450.0, 9.957392355, 19.2723723, true},
                      LineCase{"0.5 m dipole, 100 ohm, to a half wave", 30e6, 0.5, 11, 100.0, 2.0,
                               4.99654097, false},
                      LineCase{"the same in single precision", 30e6, 0.5, 11, 100.0, 2.0,
                               4.99654097, true},
                      LineCase{"0.5 m dipole, 100 ohm, to 0.4999995 wavelength", 30e6, 0.5, 11,
                               100.0, 2.0, 4.99653597, true},
                      LineCase{"0.5 m dipole, 100 ohm, to a whole wave", 30e6, 0.5, 11, 100.0, 2.0,
                               9.99308193, false}),
    [](const ::testing::TestParamInfo<LineCase>& info) {
        return "case" + std::to_string(info.index);
    });

// How a factor file is damaged after the run that stored it.
struct Damage {
    const char* name;
    std::function<void(const std::filesystem::path&, std::uintmax_t record)> apply;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// Writes `bytes` at `offset` of the file.
void Overwrite(const std::filesystem::path& file, std::uintmax_t offset, const std::string& bytes)
{
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Bytes(std::int32_t value)
{
    std::string b(sizeof value, '\0');
    std::memcpy(b.data(), &value, sizeof value);
    return b;
}

class UnreadableFactors : public SolverTest, public ::testing::WithParamInterface<Damage> {};

// A dipole of 21 segments at two frequencies, its factors stored; the file
// damaged; Run: the run completes from scratch with the currents of a run
// from scratch, the mark is cleared and the notes line says so; the next
// run stores new factors.
TEST_P(UnreadableFactors, AreDroppedAndTheRunSolvesFromScratch)
{
    const Damage& d = GetParam();
    Wire* w = AddLinear({0.0, 0.0, -0.25}, {0.0, 0.0, 0.25}, 21, 1e-3);
    AddSource(w, 10);
    SetFrequencies({2.5e8, 3e8});
    AppSettings.NgfEnabled = 1;
    AppSettings.NgfReady = 0;
    RunStep(0);
    ASSERT_EQ(AppSettings.NgfReady, 1);
    const std::string fresh = FileText(ResultFileName::Current);
    ASSERT_EQ(FileSize(ResultFileName::Ngf), 2 * GreenRecordSize(21, false));

    d.apply(FilePath(ResultFileName::Ngf), GreenRecordSize(21, false));
    const StepRun run = RunStep(0);
    EXPECT_EQ(run.ResultStates, std::vector<std::uint32_t>{1}) << run.Calls.back();
    EXPECT_EQ(run.FailureNotice, "");
    EXPECT_EQ(run.FactorsNote, "The stored matrix factors could not be read, so the run dropped "
                               "them and solved the model from scratch.");
    EXPECT_EQ(AppSettings.NgfReady, 0);
    const std::string currents = FileText(ResultFileName::Current);
    ASSERT_EQ(currents.size(), fresh.size());
    std::ofstream(FilePath("fresh.tmp"), std::ios::binary) << fresh;
    for (std::uint16_t i = 0; i < 2; ++i) {
        const std::vector<complexd> a = ReadRecord(ResultFileName::Current, i, 21);
        const std::vector<complexd> b = ReadRecord("fresh.tmp", i, 21);
        for (std::size_t k = 0; k < 21; ++k)
            EXPECT_LE(std::abs(a[k] - b[k]), 1e-12 * std::abs(b[10])) << i << " " << k;
    }

    // The next run stores factors of its own.
    const StepRun next = RunStep(0);
    EXPECT_EQ(next.FactorsNote, "");
    EXPECT_EQ(AppSettings.NgfReady, 1);
    EXPECT_EQ(FileSize(ResultFileName::Ngf), 2 * GreenRecordSize(21, false));
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableFactors,
    ::testing::Values(Damage{"of another unknown count (an older build)",
                             [](const std::filesystem::path& f, std::uintmax_t) {
                                 Overwrite(f, 0, std::string("\x17\x00", 2));
                             }},
                      Damage{"empty", [](const std::filesystem::path& f,
                                         std::uintmax_t) { std::filesystem::resize_file(f, 0); }},
                      Damage{"cut short in its second record",
                             [](const std::filesystem::path& f, std::uintmax_t record) {
                                 std::filesystem::resize_file(f, record + record / 2);
                             }},
                      Damage{"a pivot of its second record outside the matrix",
                             [](const std::filesystem::path& f, std::uintmax_t record) {
                                 Overwrite(f, 2 * record - 4, Bytes(21 * 16));
                             }}),
    [](const ::testing::TestParamInfo<Damage>& info) {
        return "case" + std::to_string(info.index);
    });

}  // namespace stored_factor_runs
