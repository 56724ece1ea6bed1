// The far-field and near-field steps: their grids equal the point routines'
// values, the far zone of the near fields matches the far field, and the
// average power density is integrated over the right part of the sphere.
#include "solver_fixture.h"

#include "engine/FarField.h"
#include "engine/InputJudgement.h"
#include "engine/NearField.h"
#include "files/PlotBodies.h"

#include <algorithm>
#include <cmath>
#include <sstream>

using namespace solvertest;

namespace {

class FieldStepTest : public SolverTest {
protected:
    // A half-wave dipole at the 1 m wavelength, solved for `frequencies`.
    void SolveDipole(const std::vector<double>& frequencies, std::uint16_t n = 21)
    {
        Wire* w = AddLinear({0.0, 0.0, -0.25}, {0.0, 0.0, 0.25}, n, 1e-3);
        AddSource(w, static_cast<std::uint16_t>(n / 2));
        SetFrequencies(frequencies);
        RunStep(0);
    }

    static void UseMediumAt(double f)
    {
        AppSettings.RunFrequency = f;
        AppSettings.WaveNumber = 2.0 * kPi * f * std::sqrt(kEpsilon0 * kMu0);
    }

    struct Grids {
        std::vector<complexd> g1, g2, g3;
    };
    Grids ReadGrid(const char* name, std::uint16_t index, std::uint16_t n1, std::uint16_t n2,
                   std::uint16_t n3) const
    {
        std::ifstream in(FilePath(name), std::ios::binary);
        platform::BinaryReader reader(in);
        const std::size_t points = std::size_t{n1} * n2 * n3;
        Grids g{std::vector<complexd>(points), std::vector<complexd>(points),
                std::vector<complexd>(points)};
        EXPECT_TRUE(ReadFieldGridRecord(reader, index, n1, n2, n3, g.g1, g.g2, g.g3));
        return g;
    }

    void SetNearGrid(std::int32_t coords, std::array<double, 3> start, std::array<double, 3> step,
                     std::array<std::uint16_t, 3> counts)
    {
        AppSettings.NearFieldCoords = coords;
        AppSettings.NearXStart = start[0];
        AppSettings.NearYStart = start[1];
        AppSettings.NearZStart = start[2];
        AppSettings.NearXStep = step[0];
        AppSettings.NearYStep = step[1];
        AppSettings.NearZStep = step[2];
        AppSettings.NearXCount = counts[0];
        AppSettings.NearYCount = counts[1];
        AppSettings.NearZCount = counts[2];
    }
};

// Every stored value is the point routine's value at the grid point, bit
// for bit (Cartesian) or resolved along the grid's own axes.
TEST_F(FieldStepTest, NearFieldGridsEqualThePointRoutines)
{
    const double f0 = kOneMetreWave;
    SolveDipole({0.9 * f0, f0});
    const std::uint16_t n = ModelUnknowns();
    AppSettings.NearFieldOrigin = {0.1, -0.2, 0.3};

    struct Case {
        std::int32_t coords;
        bool magnetic;
    };
    for (const Case c : {Case{0, false}, Case{0, true}, Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(testing::Message() << "coords " << c.coords << " magnetic " << c.magnetic);
        if (c.coords == 0)
            SetNearGrid(0, {-0.3, 0.1, -0.4}, {0.25, 0.2, 0.3}, {3, 2, 4});
        else if (c.coords == 1)
            SetNearGrid(1, {0.0, 0.2, -0.5}, {0.4, 1.1, 0.5}, {3, 4, 3});
        else
            SetNearGrid(2, {0.0, 0.0, 0.3}, {0.6, 0.7, 1.3}, {3, 4, 3});
        const int mode = c.magnetic ? 3 : 2;
        const StepRun run = RunStep(mode);
        EXPECT_EQ(run.ResultStates,
                  std::vector<std::uint32_t>{static_cast<std::uint32_t>(mode + 1)});

        const auto& s = AppSettings;
        const std::uint16_t n1 = s.NearXCount, n2 = s.NearYCount, n3 = s.NearZCount;
        for (std::uint16_t fi = 0; fi < 2; ++fi) {
            const Grids g = ReadGrid(c.magnetic ? ResultFileName::Hfield : ResultFileName::Efield,
                                     fi, n1, n2, n3);
            const auto currents = ReadRecord(ResultFileName::Current, fi, n);
            UseMediumAt(s.Frequencies[fi]);
            for (std::size_t i1 = 0; i1 < n1; ++i1)
                for (std::size_t i2 = 0; i2 < n2; ++i2)
                    for (std::size_t i3 = 0; i3 < n3; ++i3) {
                        const double a1 = s.NearXStart + i1 * s.NearXStep;
                        const double a2 = s.NearYStart + i2 * s.NearYStep;
                        const double a3 = s.NearZStart + i3 * s.NearZStep;
                        double x, y, z;
                        if (c.coords == 0) {
                            x = s.NearFieldOrigin[0] + a1;
                            y = s.NearFieldOrigin[1] + a2;
                            z = s.NearFieldOrigin[2] + a3;
                        } else if (c.coords == 1) {
                            x = s.NearFieldOrigin[0] + a1 * std::cos(a2);
                            y = s.NearFieldOrigin[1] + a1 * std::sin(a2);
                            z = s.NearFieldOrigin[2] + a3;
                        } else {
                            x = s.NearFieldOrigin[0] + a1 * std::sin(a2) * std::cos(a3);
                            y = s.NearFieldOrigin[1] + a1 * std::sin(a2) * std::sin(a3);
                            z = s.NearFieldOrigin[2] + a1 * std::cos(a2);
                        }
                        complexd fx, fy, fz;
                        if (c.magnetic)
                            NearHPoint(*ModelWireList, *ModelConnectList, *ModelGNDConnectList,
                                       currents.data(), x, y, z, fx, fy, fz, AppSettings);
                        else
                            NearEPoint(*ModelWireList, *ModelConnectList, *ModelGNDConnectList,
                                       currents.data(), x, y, z, fx, fy, fz, AppSettings);
                        complexd e1 = fx, e2 = fy, e3 = fz;
                        if (c.coords == 1) {
                            e1 = fx * std::cos(a2) + fy * std::sin(a2);
                            e2 = fy * std::cos(a2) - fx * std::sin(a2);
                        } else if (c.coords == 2) {
                            const double st = std::sin(a2), ct = std::cos(a2);
                            const double sp = std::sin(a3), cp = std::cos(a3);
                            e1 = fx * st * cp + fy * st * sp + fz * ct;
                            e2 = fx * ct * cp + fy * ct * sp - fz * st;
                            e3 = fy * cp - fx * sp;
                        }
                        const std::size_t k = (i1 * n2 + i2) * n3 + i3;
                        EXPECT_EQ(g.g1[k], e1) << k;
                        EXPECT_EQ(g.g2[k], e2) << k;
                        EXPECT_EQ(g.g3[k], e3) << k;
                    }
        }
    }
}

// Fifty wavelengths away the near fields are a plane wave: |E|/|H| is the
// wave impedance and E-theta is the far field at that distance.
TEST_F(FieldStepTest, NearFieldsInTheFarZoneMatchTheFarField)
{
    const double f = kOneMetreWave;
    SolveDipole({f}, 41);
    const double r = 50.0;
    SetNearGrid(2, {r, kPi / 2.0, 0.3}, {1.0, 1.0, 1.0}, {1, 1, 1});
    AppSettings.NearFieldOrigin = {0.0, 0.0, 0.0};
    RunStep(2);
    RunStep(3);
    const Grids e = ReadGrid(ResultFileName::Efield, 0, 1, 1, 1);
    const Grids h = ReadGrid(ResultFileName::Hfield, 0, 1, 1, 1);
    const double absE = std::sqrt(std::norm(e.g1[0]) + std::norm(e.g2[0]) + std::norm(e.g3[0]));
    const double absH = std::sqrt(std::norm(h.g1[0]) + std::norm(h.g2[0]) + std::norm(h.g3[0]));
    EXPECT_NEAR(absE / absH / kEta0, 1.0, 0.005);

    AppSettings.PhiStart = 0.3;
    AppSettings.PhiStep = 1.0;
    AppSettings.PhiStop = 0.3;
    AppSettings.ThetaStart = kPi / 2.0;
    AppSettings.ThetaStep = 1.0;
    AppSettings.ThetaStop = kPi / 2.0;
    AppSettings.FarFieldDistance = 1.0;
    RunStep(1);
    const complexd far = ReadRecord(ResultFileName::Etheta, 0, 1, 1)[0];
    const double k = 2.0 * kPi;
    const complexd atR = far * (1.0 / r) * std::exp(complexd(0.0, -k * (r - 1.0)));
    EXPECT_NEAR(std::abs(e.g2[0] - atR) / std::abs(atR), 0.0, 0.01);
}

// The stored patterns equal the far-field routine's values, and the peak is
// the first largest density in scan order.
TEST_F(FieldStepTest, FarFieldRecordsEqualThePointRoutine)
{
    SolveDipole({kOneMetreWave}, 21);
    AppSettings.PhiStart = 0.0;
    AppSettings.PhiStep = 0.7;
    AppSettings.PhiStop = 6.0;
    AppSettings.ThetaStart = 0.05;
    AppSettings.ThetaStep = 0.2;
    AppSettings.ThetaStop = 3.1;
    RunStep(1);
    const std::uint16_t np = 9, nt = 16;
    const auto ephi = ReadRecord(ResultFileName::Ephi, 0, np, nt);
    const auto etheta = ReadRecord(ResultFileName::Etheta, 0, np, nt);
    UseMediumAt(kOneMetreWave);
    const auto currents = ReadRecord(ResultFileName::Current, 0, ModelUnknowns());
    double peak = 0.0;
    std::size_t pp = 0, pt = 0;
    for (std::size_t p = 0; p < np; ++p)
        for (std::size_t t = 0; t < nt; ++t) {
            complexd a, b;
            FarFieldPoint(*ModelWireList, *ModelConnectList, *ModelGNDConnectList, currents.data(),
                          p * 0.7, 0.05 + t * 0.2, a, b, AppSettings);
            EXPECT_EQ(ephi[p * nt + t], a);
            EXPECT_EQ(etheta[p * nt + t], b);
            const double d = std::norm(a) + std::norm(b);
            if (d > peak) {
                peak = d;
                pp = p;
                pt = t;
            }
        }
    const PowerRecord power = ReadPower(0);
    EXPECT_EQ(power.PeakDensity, peak / kEta0);
    EXPECT_EQ(power.PhiOfMax, pp * 0.7);
    EXPECT_EQ(power.ThetaOfMax, 0.05 + pt * 0.2);
}

// With lossy lines and a cut as output grid, the average density comes from
// the sphere quadrature: over the whole sphere in free space, over the upper
// half over a perfect ground. Either way the radiated power is the input
// power of a loss-free antenna, and the bar counts the directions of every
// rule the quadrature may take beside the cut's 25 and ends full.
TEST_F(FieldStepTest, AveragePowerOfACutCoversTheRadiatingSpace)
{
    struct Case {
        std::int32_t environment;
    };
    for (const Case c : {Case{0}, Case{1}}) {
        SCOPED_TRACE(testing::Message() << "environment " << c.environment);
        ClearModel();
        AppSettings.EnvironmentKind = c.environment;
        if (c.environment == 0) {
            SolveDipole({kOneMetreWave}, 21);
        } else {
            // A horizontal dipole a quarter wave above the ground.
            Wire* w = AddLinear({-0.25, 0.0, 0.25}, {0.25, 0.0, 0.25}, 21, 1e-3);
            AddSource(w, 10);
            SetFrequencies({kOneMetreWave});
            RunStep(0);
        }
        ModelTransLineList->Lossy = 1;
        AppSettings.FarFieldOption = 1;
        AppSettings.PhiStart = AppSettings.PhiStop = 0.0;
        AppSettings.PhiStep = 0.1;
        AppSettings.ThetaStart = 0.0;
        AppSettings.ThetaStep = 0.125;
        AppSettings.ThetaStop = 3.0;
        const StepRun run = RunStep(1);
        ASSERT_EQ(run.Calls[11].rfind("ResetProgress ", 0), 0u) << run.Calls[11];
        // The bar's total is the last one set; it goes there by the points
        // computed: the levels the sphere takes (a dipole's pattern agrees
        // at the first comparison, levels 0 and 1), not every level it may
        // take (once the bar climbed to about a third and the step ended).
        int total = 0;
        int advanced = 0;
        int lastAdvance = 0;
        for (const std::string& call : run.Calls) {
            if (call.rfind("ResetProgress ", 0) == 0) {
                total = std::stoi(call.substr(14));
                advanced = 0;
            }
            if (call.rfind("StepProgress ", 0) == 0) {
                lastAdvance = std::stoi(call.substr(13));
                advanced += lastAdvance;
            }
        }
        const SphereRuleShape shape =
            SphereRuleShapeOf(JudgingSphereOf(*ModelWireList, kOneMetreWave, AppSettings),
                              kOneMetreWave, AppSettings);
        const std::size_t taken = SphereRulePoints(shape, 0) + SphereRulePoints(shape, 1);
        EXPECT_EQ(static_cast<std::size_t>(total), 25 + taken);
        EXPECT_EQ(advanced, total);
        EXPECT_LE(static_cast<std::size_t>(lastAdvance), SphereRulePoints(shape, 1));
        const PowerRecord p = ReadPower(0);
        const double radiated = 4.0 * kPi * p.AverageDensity;
        EXPECT_NEAR(radiated / p.InputPower, 1.0, 0.01);
        EXPECT_EQ(FileSize(ResultFileName::Ephi), ComplexRecordSize(1, 25));
        ModelTransLineList->Lossy = 0;
    }
}

// Over a real ground, where the radiated power is 4 pi r^2 times the average
// density, the average density is the whole upper half space's on every
// "Full 3D" grid: a partial grid and a coarse one give the fine grid's.
TEST_F(FieldStepTest, AverageDensityOverARealGroundIsTheHalfSpacesOnEveryGrid)
{
    struct Grid {
        const char* name;
        double phiStart, phiStep, phiStop, thetaStart, thetaStep, thetaStop;  // degrees
    };
    const Grid grids[] = {{"fine", 0, 2.5, 360, 0, 2.5, 90},
                          {"coarse", 0, 15, 360, 0, 10, 90},
                          {"partial", 20, 15, 110, 10, 10, 50},
                          {"lower half of the phi turn", 0, 5, 180, 0, 5, 90}};
    // A horizontal half wave a quarter wave over a ground of 13 and
    // 0.005 S/m.
    Wire* w = AddLinear({-0.25, 0.0, 0.25}, {0.25, 0.0, 0.25}, 21, 1e-3);
    AddSource(w, 10);
    AppSettings.EnvironmentKind = 2;
    AppSettings.GroundEpsR = 13.0;
    AppSettings.GroundMuR = 1.0;
    AppSettings.GroundConductivity = 0.005;
    SetFrequencies({kOneMetreWave});
    RunStep(0);
    const double degree = kPi / 180.0;
    double reference = 0.0;
    for (const Grid& g : grids) {
        SCOPED_TRACE(g.name);
        AppSettings.FarFieldOption = 0;
        AppSettings.PhiStart = g.phiStart * degree;
        AppSettings.PhiStep = g.phiStep * degree;
        AppSettings.PhiStop = g.phiStop * degree;
        AppSettings.ThetaStart = g.thetaStart * degree;
        AppSettings.ThetaStep = g.thetaStep * degree;
        AppSettings.ThetaStop = g.thetaStop * degree;
        RunStep(1);
        const PowerRecord p = ReadPower(0);
        ASSERT_GT(p.AverageDensity, 0.0);
        if (reference == 0.0)
            reference = p.AverageDensity;
        // The fine grid's rule error is 0.4 % of the integral at most.
        EXPECT_NEAR(p.AverageDensity, reference, 0.01 * reference);
        // The power that reaches the far field over a lossy ground is less
        // than the input power.
        EXPECT_LT(4.0 * kPi * p.AverageDensity, p.InputPower);
    }
}

// A model without loss over a perfect ground keeps its input power and no
// structure loss on a grid far too coarse for its pattern: a half wave 5
// and 77 wavelengths up on a 10 by 15 degree grid. The first is held to the
// judging sphere, which agrees; the second's pattern is beyond the judging
// sphere's finest steps, and its input minus loss stands.
TEST_F(FieldStepTest, CoarseGridLeavesALosslessModelsPowerAlone)
{
    for (double height : {5.0, 77.0}) {
        SCOPED_TRACE(testing::Message() << height << " wavelengths up");
        ClearModel();
        Wire* w = AddLinear({0.0, 0.0, height - 0.25}, {0.0, 0.0, height + 0.25}, 21, 1e-3);
        AddSource(w, 10);
        AppSettings.EnvironmentKind = 1;
        SetFrequencies({kOneMetreWave});
        RunStep(0);
        const double degree = kPi / 180.0;
        AppSettings.FarFieldOption = 0;
        AppSettings.PhiStart = 0.0;
        AppSettings.PhiStep = 15.0 * degree;
        AppSettings.PhiStop = 2.0 * kPi;
        AppSettings.ThetaStart = 0.0;
        AppSettings.ThetaStep = 10.0 * degree;
        AppSettings.ThetaStop = 0.5 * kPi;
        RunStep(1);
        const PowerRecord p = ReadPower(0);
        EXPECT_GT(p.InputPower, 0.0);
        EXPECT_EQ(p.StructureLoss, 0.0);
    }
}

}  // namespace

namespace {

// Angle ranges kept in radians: whole-degree grids whose quotient lands just
// below a whole number keep their last angle, in the far-field step and in
// the counts the hand-over writers check the records against.
TEST_F(FieldStepTest, DegreeGridsInRadiansKeepTheirLastAngle)
{
    constexpr double kDegree = kPi / 180.0;
    struct Case {
        const char* name;
        double thetaStart, thetaStep, thetaStop;
        std::uint16_t thetaCount;
    };
    const Case cases[] = {
        {"0 to 180 by 3", 0.0, 3 * kDegree, 180 * kDegree, 61},
        {"0 to 90 by 5", 0.0, 5 * kDegree, 90 * kDegree, 19},
        {"-90 to 90 by 0.1", -90 * kDegree, 0.1 * kDegree, 90 * kDegree, 1801},
        {"10 to 100 by 7 (last angle 94)", 10 * kDegree, 7 * kDegree, 100 * kDegree, 13},
    };
    SolveDipole({kOneMetreWave}, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppSettings.PhiStart = AppSettings.PhiStop = 0.0;
        AppSettings.PhiStep = 1.0;
        AppSettings.ThetaStart = c.thetaStart;
        AppSettings.ThetaStep = c.thetaStep;
        AppSettings.ThetaStop = c.thetaStop;
        EXPECT_EQ(FarFieldThetaCount(), c.thetaCount);
        RunStep(1);
        EXPECT_EQ(FileSize(ResultFileName::Ephi), ComplexRecordSize(1, c.thetaCount));
        const auto ephi = ReadRecord(ResultFileName::Ephi, 0, 1, c.thetaCount);
        const auto etheta = ReadRecord(ResultFileName::Etheta, 0, 1, c.thetaCount);
        const PowerRecord power = ReadPower(0);
        std::ostringstream bytes;
        platform::BinaryWriter out(bytes);
        EXPECT_NO_THROW(WriteFarField3DRecord(out, kOneMetreWave, 1, c.thetaCount, ephi, etheta,
                                              power.PeakDensity, power.AverageDensity,
                                              power.PhiOfMax, power.ThetaOfMax, 1.0, 0.0));
        EXPECT_NO_THROW(WritePatternCutPlot(out, kOneMetreWave, ephi, etheta, 0, 0,
                                            power.PeakDensity, power.AverageDensity, 1.0, 0.0));
    }
}

TEST(AngleGridSteps, QuotientsWithinOneBillionthCountAsWhole)
{
    struct Case {
        double start, step, stop, steps;
    };
    const Case cases[] = {
        {0.0, 1.0, 5.0, 5.0},
        {0.0, 1.0, 5.0 - 2e-9, 4.0},  // short by more than the
                                      // tolerance
        {0.0, 1.0, 5.0 - 5e-10, 5.0},
        {0.0, 1.0, 5.0 + 5e-10, 5.0},
        {0.0, 1.0, 5.7, 5.0},
        {0.0, kPi / 60.0, kPi, 60.0},
        {1.0, 1.0, 0.5, -1.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AngleGridSteps(c.start, c.step, c.stop), c.steps)
            << c.start << " " << c.step << " " << c.stop;
    EXPECT_FALSE(std::isfinite(AngleGridSteps(0.0, 0.0, 1.0)));
    EXPECT_EQ(AngleGridCount(0.0, 0.0, 1.0), 0);
    EXPECT_EQ(AngleGridCount(0.0, kPi / 60.0, kPi), 61);
}

}  // namespace
