// Every kind of source gives the same input impedance, within 0.01 %, whether
// its run solves in single or in double precision. A source's impedance is
// its voltage over its current less its internal impedance, so a large
// internal impedance (the 1 Mohm behind a current source) or a small current
// at the source magnifies the currents' error in it: a single-precision
// solve whose impedances would not keep their digits is solved again in
// double precision, and one whose impedances keep them is not.
#include "solver_fixture.h"

#include "engine/InputImpedance.h"
#include "engine/LinePorts.h"
#include "support/TestNames.h"

#include <cmath>
#include <string>
#include <vector>

using namespace solvertest;

namespace {

struct SourceCase {
    const char* name;
    std::int32_t kind;           // SourceKind
    std::uint16_t segment;       // on the 21-segment dipole
    std::int32_t impedanceKind;  // LoadKind of the internal impedance
    double r, lcx;               // its values
    bool onPort = false;         // the source sits on a line port to a second dipole
    // The single-precision solve is solved again in double precision.
    bool retried = false;
};

class SourcePrecisionTest : public SolverTest, public ::testing::WithParamInterface<SourceCase> {
protected:
    // The input impedance of the case's source, solved in single or double
    // precision; `retryNote` takes the run's note.
    complexd Solve(const SourceCase& c, bool single, std::string& retryNote)
    {
        ClearModel();
        Wire* dipole = AddLinear({0.0, 0.0, -0.25}, {0.0, 0.0, 0.25}, 21, 1e-3);
        WireSource* s = AddSource(dipole, c.segment, c.kind);
        s->ImpedanceKind = c.impedanceKind;
        s->R = c.r;
        s->LCX = c.lcx;
        std::uint16_t unknowns = 21;
        AppSettings.NgfEnabled = 0;
        if (c.onPort) {
            Wire* second = AddLinear({200.0, 0.0, -0.25}, {200.0, 0.0, 0.25}, 21, 1e-3);
            AddLoad(dipole, c.segment, LoadKind::PortMarker, 0.0, 0.0);
            AddLoad(second, 10, LoadKind::PortMarker, 0.0, 0.0);
            AddLine(SegmentCentre(dipole, c.segment), SegmentCentre(second, 10), 50.0, 0.3);
            ValidateLinePorts(*ModelWireList, *ModelTransLineList, AppSettings);
            AppSettings.NgfEnabled = 1;
            unknowns = 42;
        }
        AppSettings.NgfReady = 0;
        AppSettings.SizeThreshold = single ? 0 : 4000;
        const StepRun run = RunStep(0);
        EXPECT_EQ(run.FailureNotice, "");
        retryNote = run.RetryNote;
        const std::vector<complexd> currents =
            ReadRecord(ResultFileName::Current, 0,
                       static_cast<std::uint16_t>(unknowns + ModelTransLineList->PortUnknowns));
        SolverResultFiles.CloseAll();
        complexd z;
        InputImpedances(*ModelWireList, unknowns, currents.data(), AppSettings.Frequencies[0], &z);
        return z;
    }
};

TEST_P(SourcePrecisionTest, SingleAndDoublePrecisionAgree)
{
    const SourceCase& c = GetParam();
    std::string note;
    const complexd wanted = Solve(c, false, note);
    EXPECT_EQ(note, "");
    const complexd got = Solve(c, true, note);
    EXPECT_LT(std::abs(got - wanted), 1e-4 * std::abs(wanted)) << got << " against " << wanted;
    EXPECT_EQ(!note.empty(), c.retried) << note;
}

constexpr std::int32_t kVoltage = SourceKind::Voltage;
constexpr std::int32_t kCurrent = SourceKind::Current;
constexpr std::int32_t kRL = LoadKind::SeriesRL;
constexpr std::int32_t kRC = LoadKind::SeriesRC;
constexpr std::int32_t kRX = LoadKind::ResistanceReactance;

INSTANTIATE_TEST_SUITE_P(
    Sources, SourcePrecisionTest,
    ::testing::Values(
        SourceCase{"voltage", kVoltage, 10, kRX, 0.0, 0.0},
        SourceCase{"voltage behind 50 ohm and 10 nH", kVoltage, 10, kRL, 50.0, 10e-9},
        SourceCase{"voltage behind 50 ohm and 10 pF", kVoltage, 10, kRC, 50.0, 10e-12},
        SourceCase{"voltage off centre", kVoltage, 3, kRX, 0.0, 0.0},
        SourceCase{"voltage behind 1 Mohm", kVoltage, 10, kRX, 1e6, 0.0, false, true},
        // The current source of an imported EX 6 card.
        SourceCase{"current with 1 Mohm", kCurrent, 10, kRL, 1e6, 0.0, false, true},
        SourceCase{"current with 1 Mohm off centre", kCurrent, 3, kRL, 1e6, 0.0, false, true},
        SourceCase{"current with 50 ohm", kCurrent, 10, kRX, 50.0, 0.0},
        SourceCase{"current with 1 Mohm on a line port", kCurrent, 10, kRL, 1e6, 0.0, true},
        SourceCase{"voltage on a line port", kVoltage, 10, kRX, 0.0, 0.0, true}),
    [](const ::testing::TestParamInfo<SourceCase>& info) {
        return testsupport::TestNamePart(info.param.name);
    });

}  // namespace
