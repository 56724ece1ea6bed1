// Which powers a far-field record carries (FormRecordPowers), and that the
// sphere quadrature, which can cost twice the output grid, is computed only
// where a figure of the record needs it.
#include <gtest/gtest.h>

#include "files/ResultFiles.h"
#include "solver/FarFieldPowers.h"
#include "support/TestNames.h"

#include <numbers>

namespace {

enum class Average { Output, Quadrature, Untouched };

struct RecordPowerCase {
    const char* name;
    RadiatedPowerFrom radiated;
    bool outputResolves;
    bool sphereResolves;
    bool inputResolved;  // InputResolution::inputPower
    bool lossless;       // InputResolution::lossless
    double inputNoise;   // W
    double input;        // W
    double loss;         // W
    bool stop;           // a stop request comes while the quadrature runs
    // Expected:
    bool formed;
    double recordInput;
    double recordLoss;
    Average average;
    bool quadratureAsked;
    // The far field of the environment is not exact (a finite slab).
    bool inexact = false;
    double radiatedRounding = 0.0;  // InputResolution::radiatedRounding, W
};

// Output grid: an integral of 0.3 (eta 1, r 1: 0.3 W), peak 0.2; its error
// 1e-3. Quadrature: 1e-6 W, error 1e-9, peak 1e-7: far below any input
// minus loss of the table, so a test against it holds the circuit's power.
constexpr double kOutputIntegral = 0.3;
constexpr double kQuadratureIntegral = 1e-6;
constexpr double kSentinel = -7.0;

const RecordPowerCase kRecordPowerCases[] = {
    // A lossless model whose input power lies far above its rounding: the
    // sphere could change nothing, and the partial grid's integral stands.
    {"LosslessSoundInputPartialGrid", RadiatedPowerFrom::Circuit, false, true, true, true, 1e-9,
     1.0, 0.0, false, true, 1.0, 0.0, Average::Output, false},
    // A lossy loop whose input minus loss is the solve's balance error: the
    // quadrature holds it, the loss is written equal to the input power and
    // the average density is the quadrature's.
    {"LossyBalanceErrorPartialGrid", RadiatedPowerFrom::Circuit, false, true, true, false, 1e-9,
     1.0, 0.5, false, true, 1.0, 1.0, Average::Quadrature, true},
    // A lossless source at its rounding on a grid that resolves the
    // pattern: the grid holds it, and the input power is written as none,
    // never a loss equal to it; the radiated power is then the sphere's,
    // the quadrature's where the far field is exact (it converges far
    // closer than the grid's integral). Over a slab, whose far field is not
    // exact, only a directivity below 1 would hold it: the grid's stands.
    {"LosslessInputInDoubtResolvingGrid", RadiatedPowerFrom::Circuit, true, true, true, true, 0.5,
     1.0, 0.0, false, true, 0.0, 0.0, Average::Quadrature, true},
    {"LosslessInputInDoubtResolvingGridOverASlab", RadiatedPowerFrom::Circuit, true, true, true,
     true, 0.5, 1.0, 0.0, false, true, 1.0, 0.0, Average::Output, false, true},
    // A lossless input power that carries a digit, but rounds more than the
    // quadrature converges: the quadrature's average, the powers as judged;
    // rounded less, the grid's.
    {"InputRoundedPastTheQuadrature", RadiatedPowerFrom::Circuit, true, true, true, true, 1e-9, 1.0,
     0.0, false, true, 1.0, 0.0, Average::Quadrature, true, false, 1e-3},
    {"InputRoundedWithinTheQuadrature", RadiatedPowerFrom::Circuit, true, true, true, true, 1e-9,
     1.0, 0.0, false, true, 1.0, 0.0, Average::Output, false, false, 1e-5},
    {"InputRoundedPastTheQuadratureOverASlab", RadiatedPowerFrom::Circuit, true, true, true, true,
     1e-9, 1.0, 0.0, false, true, 1.0, 0.0, Average::Output, false, true, 1e-3},
    // A real ground: the quadrature's average on every grid, the powers as
    // judged.
    {"RealGround", RadiatedPowerFrom::Sphere, true, true, true, false, 1e-9, 1.0, 0.2, false, true,
     1.0, 0.2, Average::Quadrature, true},
    // An incident wave: the output grid's integral, nothing judged.
    {"IncidentWave", RadiatedPowerFrom::OutputGrid, false, true, true, false, 0.0, 0.0, 0.0, false,
     true, 0.0, 0.0, Average::Output, false},
    // An input power without a digit: none written, the radiated power the
    // sphere's where the grid does not resolve the pattern.
    {"UnresolvedInputPartialGrid", RadiatedPowerFrom::Circuit, false, true, false, true, 0.0, 1.0,
     0.0, false, true, 0.0, 0.0, Average::Quadrature, true},
    // No sphere resolves the pattern: nothing holds input minus loss.
    {"NoSphereResolves", RadiatedPowerFrom::Circuit, false, false, true, false, 1e-9, 1.0, 0.5,
     false, true, 1.0, 0.5, Average::Output, false},
    // A stop request while the quadrature runs: no record.
    {"StopInTheQuadrature", RadiatedPowerFrom::Circuit, false, true, true, false, 1e-9, 1.0, 0.5,
     true, false, kSentinel, kSentinel, Average::Untouched, true},
};

void PrintTo(const RecordPowerCase& c, std::ostream* os) { *os << c.name; }

class RecordPowers : public ::testing::TestWithParam<RecordPowerCase> {};

TEST_P(RecordPowers, CarriesTheJudgedPowersAndAsksTheQuadratureOnlyWhereNeeded)
{
    const RecordPowerCase& c = GetParam();
    const SpherePower quadrature{kQuadratureIntegral, 1e-9, 1e-7};
    int asked = 0;
    RecordPowerInputs in;
    in.radiated = c.radiated;
    in.exactSphere = !c.inexact;
    in.outputResolves = c.outputResolves;
    in.sphereResolves = c.sphereResolves;
    in.verdict.inputPower = c.inputResolved;
    in.verdict.lossless = c.lossless;
    in.verdict.inputNoise = c.inputNoise;
    in.verdict.radiatedRounding = c.radiatedRounding;
    in.inputPower = c.input;
    in.structureLoss = c.loss;
    in.outputIntegral = kOutputIntegral;
    in.outputPeak = 0.2;
    in.outputError = [] { return 1e-3; };
    in.quadrature = [&]() -> const SpherePower* {
        ++asked;
        return c.stop ? nullptr : &quadrature;
    };
    in.distance = 1.0;
    in.eta = 1.0;

    PowerRecord record;
    record.AverageDensity = record.InputPower = record.StructureLoss = kSentinel;
    EXPECT_EQ(FormRecordPowers(in, record), c.formed);
    EXPECT_EQ(asked > 0, c.quadratureAsked) << asked << " calls";
    EXPECT_EQ(record.InputPower, c.recordInput);
    EXPECT_EQ(record.StructureLoss, c.recordLoss);
    const double fourPi = 4.0 * std::numbers::pi;
    const double average = c.average == Average::Output       ? kOutputIntegral / fourPi
                           : c.average == Average::Quadrature ? kQuadratureIntegral / fourPi
                                                              : kSentinel;
    EXPECT_EQ(record.AverageDensity, average);
}

INSTANTIATE_TEST_SUITE_P(Table, RecordPowers, ::testing::ValuesIn(kRecordPowerCases),
                         [](const ::testing::TestParamInfo<RecordPowerCase>& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

// A quadrature that did not converge: where the record's powers are formed
// from it or held to it, the record says so (kSphereNotConverged) and keeps
// the powers as judged, never held to it.
TEST(RecordPowersUnconverged, MarkTheRecordWhereTheQuadratureShapedIt)
{
    struct Case {
        const char* name;
        RadiatedPowerFrom radiated;
        bool outputResolves;
        bool inputResolved;
        bool lossless;
        double inputNoise;
        double loss;
        bool marked;
        double recordInput;
        double recordLoss;
    };
    const Case cases[] = {
        {"real ground", RadiatedPowerFrom::Sphere, true, true, false, 1e-9, 0.2, true, 1.0, 0.2},
        // Held to the quadrature on a partial grid: its verdict holds
        // nothing, the loss stays as judged.
        {"lossy, partial grid", RadiatedPowerFrom::Circuit, false, true, false, 1e-9, 0.5, true,
         1.0, 0.5},
        {"unresolved input, partial grid", RadiatedPowerFrom::Circuit, false, false, true, 0.0, 0.0,
         true, 0.0, 0.0},
        // In an exact environment the quadrature stands for the sphere the
        // grid resolves, and says so too.
        {"lossless in doubt, resolving grid", RadiatedPowerFrom::Circuit, true, true, true, 0.5,
         0.0, true, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpherePower quadrature{kQuadratureIntegral, 1e-9, 1e-7};
        quadrature.converged = false;
        RecordPowerInputs in;
        in.radiated = c.radiated;
        in.exactSphere = true;
        in.outputResolves = c.outputResolves;
        in.sphereResolves = true;
        in.verdict.inputPower = c.inputResolved;
        in.verdict.lossless = c.lossless;
        in.verdict.inputNoise = c.inputNoise;
        in.inputPower = 1.0;
        in.structureLoss = c.loss;
        in.outputIntegral = kOutputIntegral;
        in.outputPeak = 0.2;
        in.outputError = [] { return 1e-3; };
        in.quadrature = [&]() -> const SpherePower* { return &quadrature; };
        in.distance = 1.0;
        in.eta = 1.0;
        PowerRecord record;
        ASSERT_TRUE(FormRecordPowers(in, record));
        EXPECT_EQ(SphereNotConverged(record), c.marked);
        if (!c.marked) {
            EXPECT_EQ(record.AverageDensity, kOutputIntegral / (4.0 * std::numbers::pi));
        }
        EXPECT_EQ(record.InputPower, c.recordInput);
        EXPECT_EQ(record.StructureLoss, c.recordLoss);
    }
}

}  // namespace
