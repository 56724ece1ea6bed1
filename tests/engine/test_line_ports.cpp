// Transmission lines in the solution: two-port admittances, the port check,
// the port sources during a run and the snapshots of lines and port sources.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/InputImpedance.h"
#include "engine/LinePorts.h"
#include "engine/PowerBudget.h"
#include "engine/engine_test_support.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

namespace {

using enginetest::AddSource;
using enginetest::kPi;

constexpr double kLight = 299792458.0;
constexpr double kPortWireRadius = 1e-3;
constexpr double kDbToNp = 0.1151292546497023;  // ln 10 / 20

using Point3 = std::array<double, 3>;

// A straight wire of 3 segments from (0, y, 0) to (1, y, 0): segment 1 is
// centred at (0.5, y, 0).
std::unique_ptr<Wire> MakeWire(double y)
{
    return enginetest::MakeLinear({0.0, y, 0.0}, {1.0, y, 0.0}, 3, kPortWireRadius);
}

void AddMarker(Wire& w, std::uint16_t segment, double r = 0.0, double lcx = 0.0)
{
    auto l = std::make_unique<WireLoad>();
    l->Kind = LoadKind::PortMarker;
    l->R = r;
    l->LCX = lcx;
    w.SetLoad(std::move(l), segment);
}

std::unique_ptr<TransLine> MakeLine(const Point3& e1, const Point3& e2, std::uint8_t on1,
                                    std::uint8_t on2, std::uint16_t cable, double z0, double vf,
                                    double length, std::array<double, 4> loss = {},
                                    complexd y1 = {}, complexd y2 = {})
{
    auto l = std::make_unique<TransLine>();
    l->Set(e1, e2, on1, on2, cable, z0, vf, length, loss[0], loss[1], loss[2], loss[3], y1, y2);
    return l;
}

const WireLoad* MarkerAt(const Wire& w, std::uint16_t segment)
{
    const WireLoad* l = w.FindLoad(segment);
    return l != nullptr && l->Kind == LoadKind::PortMarker ? l : nullptr;
}

class LinePortsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = AppSettings;
        AppSettings.IncidentWave = 0;
        AppSettings.TakeLoads = 0;
        AppSettings.TakeResistivity = 0;
        AppSettings.TakeCoating = 0;
        AppSettings.RunFrequency = 1e8;
        AppSettings.HostEpsR = 1.0;
        AppSettings.HostMuR = 1.0;
        AppSettings.MaxWaveNumber = 2.0 * kPi * 2e8 / kLight;  // shortest wavelength c / 200 MHz
        AppSettings.NgfReady = 1;
        wires.SetConnectList(&junctions);
    }
    void TearDown() override
    {
        AppSettings = saved_;
        CurrentWire = nullptr;
        CurrentTransLine = nullptr;
    }

    // Two wires with a port marker on segment 1 each, joined by a 50 ohm line;
    // a 1 A current source with 50 ohm inside on the first port.
    void AddCurrentFedLine()
    {
        auto a = MakeWire(0.0);
        AddMarker(*a, 1);
        AddSource(*a, 1, SourceKind::Current, 1.0, 0.0, LoadKind::ResistanceReactance, 50.0, 0.0);
        auto b = MakeWire(1.0);
        AddMarker(*b, 1);
        wires.Append(std::move(a));
        wires.Append(std::move(b));
        lines.Append(MakeLine({0.5, 0, 0}, {0.5, 1, 0}, 1, 1, 0, 50, 1, 1));
    }

    WireList wires;
    ConnectList junctions;
    TransLineList lines;

private:
    AppSettingsBlock saved_;
};

// ---------------------------------------------------------------------------
// Two-port admittances
// ---------------------------------------------------------------------------

TEST_F(LinePortsTest, QuarterWaveLineInvertsAndLengthZeroIsADirectConnection)
{
    const double f = 1e8;
    AppSettings.RunFrequency = f;
    const double quarter = kLight / f / 4.0;
    struct Case {
        std::string name;
        std::uint16_t cable;
        double z0, length;
        complexd y1, y2, y11, y12, y22;
        double tolerance;
    };
    const std::vector<Case> cases = {
        {"two-point model", 0, 50.0, quarter, {}, {}, {0, 0}, {0, 0.02}, {0, 0}, 1e-12},
        {"negative Z0 reverses y12", 0, -50.0, quarter, {}, {}, {0, 0}, {0, -0.02}, {0, 0}, 1e-12},
        {"RLGC model without loss", 2, 50.0, quarter, {}, {}, {0, 0}, {0, 0.02}, {0, 0}, 1e-12},
        {"end admittances",
         0,
         50.0,
         quarter,
         {0.001, 0},
         {0, 0.002},
         {0.001, 0},
         {0, 0.02},
         {0, 0.002},
         1e-12},
        // sinh(0) = 0 is replaced by 1e-16 (1 + j): y = (1/50) / s.
        {"zero length", 0, 50.0, 0.0, {}, {}, {1e14, -1e14}, {-1e14, 1e14}, {1e14, -1e14}, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto line =
            MakeLine({0, 0, 0}, {1, 0, 0}, 1, 1, c.cable, c.z0, 1.0, c.length, {}, c.y1, c.y2);
        const LineAdmittances y = ComputeAdmittances(*line, AppSettings);
        EXPECT_NEAR(std::abs(y.Y11 - c.y11), 0.0, c.tolerance);
        EXPECT_NEAR(std::abs(y.Y12 - c.y12), 0.0, c.tolerance);
        EXPECT_NEAR(std::abs(y.Y22 - c.y22), 0.0, c.tolerance);
    }
}

// The chain terms of a line give its admittances wherever they exist
// (y11 - Y1 = Yc cosh / sinh, y12 = -s Yc / sinh, s = -1 for a crossed
// line), and stay bounded where they do not: at length 0 a direct
// connection, at a whole half wave of a lossless line cosh = -1, sinh = 0
// to the rounding (c / 2f here lies 2e-14 off the line constant's half
// wave). A network given by its admittances has none.
TEST_F(LinePortsTest, ChainTermsHoldTheAdmittancesAndStayBoundedAtHalfWaves)
{
    const double f = 7e6;
    AppSettings.RunFrequency = f;
    const double half = 299792458.0 / (2.0 * f);
    struct Case {
        std::string name;
        std::uint16_t cable;
        double z0, length;
        std::array<double, 4> loss;
        double sign;
    };
    const std::vector<Case> cases = {
        {"lossless", 0, 50.0, 0.3 * half, {}, 1.0},
        {"crossed", 0, -450.0, 0.7 * half, {}, -1.0},
        {"two-point loss", 0, 75.0, 1.3 * half, {1.0, 1e6, 10.0, 100e6}, 1.0},
        {"crossed, two-point loss", 0, -300.0, 2.4 * half, {1.0, 1e6, 10.0, 100e6}, -1.0},
        {"RLGC loss", 20, 600.0, 0.9 * half, {0.01, 1e-5, 1e-9, 0.0}, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto line = MakeLine({0, 0, 0}, {1, 0, 0}, 1, 1, c.cable, c.z0, 1.0, c.length, c.loss,
                             {0.001, 0.0}, {0.0, 0.002});
        const LineChain chain = ComputeChain(*line, AppSettings);
        const LineAdmittances y = ComputeAdmittances(*line, AppSettings);
        EXPECT_FALSE(chain.Admittance);
        EXPECT_EQ(chain.Sign, c.sign);
        const complexd y11 = chain.Yc * chain.Cosh / chain.Sinh;
        EXPECT_LE(std::abs(y.Y11 - complexd(0.001, 0.0) - y11), 1e-12 * std::abs(y11));
        EXPECT_LE(std::abs(y.Y22 - complexd(0.0, 0.002) - y11), 1e-12 * std::abs(y11));
        const complexd y12 = -c.sign * chain.Yc / chain.Sinh;
        EXPECT_LE(std::abs(y.Y12 - y12), 1e-12 * std::abs(y12));
    }

    auto line = MakeLine({0, 0, 0}, {1, 0, 0}, 1, 1, 0, 50.0, 1.0, 0.0);
    LineChain chain = ComputeChain(*line, AppSettings);
    EXPECT_EQ(chain.Cosh, complexd(1.0, 0.0));
    EXPECT_EQ(chain.Sinh, complexd(0.0, 0.0));
    for (const double halves : {1.0, 2.0, 3.0}) {
        line->Length = halves * half;
        chain = ComputeChain(*line, AppSettings);
        const double sign = halves == 2.0 ? 1.0 : -1.0;
        EXPECT_LE(std::abs(chain.Cosh - sign), 1e-14) << halves;
        EXPECT_LE(std::abs(chain.Sinh), 1e-12 * halves) << halves;
    }
    line->Z0 = 0.0;
    EXPECT_TRUE(ComputeChain(*line, AppSettings).Admittance);
}

// Near n half waves the chain keeps gamma l less n pi (Reduced) to the
// rounding of gamma l itself, where sinh beside 1 is rounding; checked
// against the reduction in long double, with the parity of n, on both sides
// of 1 to 5 half waves of lossless lines and of a lossy one.
TEST_F(LinePortsTest, ChainKeepsTheDistanceFromTheNearestHalfWave)
{
    const double f = 30e6;
    AppSettings.RunFrequency = f;
    // The lines' speed of light: 1 / sqrt(mu0 eps0) of their constant.
    const long double light = 1.0L / std::sqrt(1.1126500560535692e-17L);
    const long double pi = 3.141592653589793238462643383279502884L;
    for (int halves = 1; halves <= 5; ++halves) {
        for (const int steps : {-1000, -3, 0, 3, 1000}) {
            for (const double z0 : {50.0, -300.0}) {
                double length = static_cast<double>(halves * light / (2.0L * f));
                for (int k = 0; k < std::abs(steps); ++k)
                    length = std::nextafter(length, steps > 0 ? 1e300 : 0.0);
                SCOPED_TRACE(std::to_string(halves) + " half waves " + std::to_string(steps) +
                             " steps, Z0 " + std::to_string(z0));
                auto line = MakeLine({0, 0, 0}, {1, 0, 0}, 1, 1, 0, z0, 1.0, length);
                const LineChain chain = ComputeChain(*line, AppSettings);
                const long double bl = 2.0L * pi * f / light * static_cast<long double>(length);
                const long double m = std::nearbyint(bl / pi);
                EXPECT_EQ(chain.Parity, static_cast<long>(m) % 2 == 0 ? 1.0 : -1.0);
                EXPECT_EQ(chain.Reduced.real(), 0.0);
                EXPECT_LE(std::abs(static_cast<long double>(chain.Reduced.imag()) - (bl - m * pi)),
                          static_cast<long double>(chain.Rounding));
                EXPECT_LE(chain.Rounding, 1e-14 * halves);
                EXPECT_FALSE(chain.Short);
                EXPECT_LE(std::abs(chain.Cosh - chain.Parity * std::cosh(chain.Reduced)), 1e-15);
                EXPECT_LE(std::abs(chain.Sinh - chain.Parity * std::sinh(chain.Reduced)), 1e-15);
            }
        }
    }
    auto lossy = MakeLine({0, 0, 0}, {1, 0, 0}, 1, 1, 0, 75.0, 1.0,
                          static_cast<double>(3 * light / (2.0L * f)), {1.0, 1e6, 10.0, 100e6});
    const LineChain chain = ComputeChain(*lossy, AppSettings);
    EXPECT_EQ(chain.Parity, -1.0);
    EXPECT_GT(chain.Reduced.real(), 0.0);
    EXPECT_LE(std::abs(chain.Cosh - chain.Parity * std::cosh(chain.Reduced)), 1e-14);
    EXPECT_LE(std::abs(chain.Sinh - chain.Parity * std::sinh(chain.Reduced)), 1e-14);
    lossy->Length = 0.0;
    EXPECT_TRUE(ComputeChain(*lossy, AppSettings).Short);
}

TEST_F(LinePortsTest, NetworkGivenByItsAdmittances)
{
    // Z0 0: y12 is loss 2 + j loss 3, nothing else is computed or stored.
    auto line = MakeLine({0, 0, 0}, {1, 0, 0}, 1, 1, 0, 0.0, 0.0, 3.0, {7.0, 0.0, 1.0, 9.0},
                         {0.5, 0.1}, {0.2, -0.3});
    const LineAdmittances y = ComputeAdmittances(*line, AppSettings);
    EXPECT_EQ(y.Y11, complexd(0.5, 0.1));
    EXPECT_EQ(y.Y12, complexd(0.0, 1.0));
    EXPECT_EQ(y.Y22, complexd(0.2, -0.3));
    EXPECT_EQ(line->VelocityFactor, 0.0);
}

TEST_F(LinePortsTest, DegenerateValuesAreStoredBack)
{
    auto slow = MakeLine({0, 0, 0}, {1, 0, 0}, 1, 1, 0, 50.0, 0.0, 1.0);
    ComputeAdmittances(*slow, AppSettings);
    EXPECT_EQ(slow->VelocityFactor, 1e-16);

    // One point of the curve given twice: a flat 2 dB/100 m.
    AppSettings.RunFrequency = 25e6;
    auto flat = MakeLine({0, 0, 0}, {1, 0, 0}, 1, 1, 0, 50.0, 0.66, 10.0, {2.0, 1e6, 2.0, 1e6});
    const LineAdmittances y = ComputeAdmittances(*flat, AppSettings);
    EXPECT_EQ(flat->Loss[3], 1e6 + 1.0);
    EXPECT_NEAR(std::acosh(-y.Y11 / y.Y12).real(), 0.2 * kDbToNp, 1e-12);
}

// The matched loss of a line, read back from its admittances:
// cosh(gamma l) = -y11 / y12 for a line without end admittances.
double NepersOf(const LineAdmittances& y) { return std::acosh(-y.Y11 / y.Y12).real(); }

TEST_F(LinePortsTest, TwoPointLossFollowsThePowerLaw)
{
    // 1 dB at 1 MHz and 10 dB at 100 MHz per 100 m: m = 0.5, 5 dB/100 m at 25 MHz.
    AppSettings.RunFrequency = 25e6;
    auto line = MakeLine({0, 0, 0}, {1, 0, 0}, 1, 1, 0, 50.0, 0.66, 10.0, {1.0, 1e6, 10.0, 100e6});
    EXPECT_NEAR(NepersOf(ComputeAdmittances(*line, AppSettings)), 0.5 * kDbToNp, 1e-12);

    // Any value of the curve 0: no loss.
    line->Loss = {1.0, 1e6, 0.0, 100e6};
    EXPECT_NEAR(NepersOf(ComputeAdmittances(*line, AppSettings)), 0.0, 1e-12);
}

TEST_F(LinePortsTest, RlgcCoefficientsGiveTheirLossInDecibelsPerMetre)
{
    // Each coefficient alone: K0, K1 sqrt(f) or K2 f dB per metre, for small losses.
    const double f = 1e7;
    AppSettings.RunFrequency = f;
    const double perMetre = 0.05;  // dB/m, 0.5 dB over 10 m
    const std::vector<std::array<double, 4>> cases = {
        {perMetre, 0, 0, 0}, {0, perMetre / std::sqrt(f), 0, 0}, {0, 0, perMetre / f, 0}};
    for (const auto& loss : cases) {
        auto line = MakeLine({0, 0, 0}, {1, 0, 0}, 1, 1, 20, 50.0, 0.66, 10.0, loss);
        EXPECT_NEAR(NepersOf(ComputeAdmittances(*line, AppSettings)), 0.5 * kDbToNp,
                    0.02 * 0.5 * kDbToNp);
    }
}

// ---------------------------------------------------------------------------
// The power a line takes
// ---------------------------------------------------------------------------

// The power a line or network takes, from the voltages and currents at its
// ends: end 2 drives a load of 40 + j25 ohm at 1 V, the chain matrix of the
// line between its end admittances carries that back to end 1, and what goes
// in at end 1 less what comes out at end 2 is what the line takes. Against
// it, the two-port admittances the solve uses must take the same at the same
// end voltages, and the port check must call the line lossy exactly where it
// takes power.
TEST_F(LinePortsTest, LossyFlagAndAdmittancesFollowThePowerTheLineTakes)
{
    constexpr double kDbPer100mToNp = 0.1151292546497023 / 100.0;
    const complexd load(40.0, 25.0);
    struct Case {
        std::string name;
        double f;
        double z0;  // negative: crossed; 0: a network given by its admittances
        double vf, length;
        double attenuation;  // dB/100 m, flat
        complexd y1, y2;
        complexd y12;  // of a network
    };
    const std::vector<Case> cases = {
        {"lossless", 7e6, 50.0, 1.0, 7.5, 0.0, {}, {}, {}},
        {"reactive end admittances", 7e6, 300.0, 0.8, 12.0, 0.0, {0, 0.004}, {0, -0.01}, {}},
        {"conductance at end 1", 7e6, 50.0, 1.0, 7.5, 0.0, {0.02, 0}, {}, {}},
        {"conductance at end 2", 7e6, 50.0, 1.0, 7.5, 0.0, {}, {0.02, 0}, {}},
        {"crossed, conductance at end 2", 3e6, -450.0, 0.9, 40.0, 0.0, {}, {1e-4, 2e-3}, {}},
        {"negative conductance at end 1", 7e6, 75.0, 1.0, 3.0, 0.0, {-0.001, 0}, {}, {}},
        {"attenuation", 14.1e6, 50.0, 0.66, 30.0, 3.4, {}, {}, {}},
        {"attenuation and conductance", 14.1e6, 50.0, 0.66, 30.0, 3.4, {0.004, 0}, {0, 1e-3}, {}},
        {"network without real parts", 7e6, 0.0, 0.0, 0.0, 0.0, {0, -0.01}, {0, 0.005}, {0, 0.02}},
        {"network with real parts",
         7e6,
         0.0,
         0.0,
         0.0,
         0.0,
         {0.03, -0.01},
         {0.03, 0.005},
         {-0.02, 0}},
        {"network with a real y12 alone",
         7e6,
         0.0,
         0.0,
         0.0,
         0.0,
         {0, 0.01},
         {0, 0.02},
         {0.01, 0.01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppSettings.RunFrequency = c.f;
        // End voltages and the currents into the two-port at each end.
        const complexd v2(1.0, 0.0);
        const complexd i2 = -v2 / load;
        complexd v1, i1;
        if (c.z0 == 0.0) {
            // y22 v2 + y12 v1 = i2.
            v1 = (i2 - c.y2 * v2) / c.y12;
            i1 = c.y1 * v1 + c.y12 * v2;
        } else {
            const double sign = c.z0 < 0.0 ? -1.0 : 1.0;
            const double beta = 2.0 * kPi * c.f / (kLight * c.vf);
            const double alpha = c.attenuation * kDbPer100mToNp;
            const complexd zc = std::abs(c.z0) * complexd(1.0, -alpha / beta);
            const complexd gl = complexd(alpha, beta) * c.length;
            // The line's own end 2: v2 (crossed: -v2), carrying out what the
            // load and the end admittance take.
            const complexd lineV2 = sign * v2;
            const complexd lineOut = sign * (-i2 + c.y2 * v2);
            v1 = std::cosh(gl) * lineV2 + zc * std::sinh(gl) * lineOut;
            i1 = std::sinh(gl) / zc * lineV2 + std::cosh(gl) * lineOut + c.y1 * v1;
        }
        const double taken = (v1 * std::conj(i1) + v2 * std::conj(i2)).real();
        const double through = std::abs(v1 * std::conj(i1));

        auto line = MakeLine({0.5, 0, 0}, {0.5, 1, 0}, 1, 1, 0, c.z0, c.vf, c.length,
                             {c.attenuation, c.f, c.attenuation, 2.0 * c.f}, c.y1, c.y2);
        if (c.z0 == 0.0)
            line->Loss = {0.0, c.y12.real(), c.y12.imag(), 0.0};
        const LineAdmittances y = ComputeAdmittances(*line, AppSettings);
        const complexd in1 = y.Y11 * v1 + y.Y12 * v2;
        const complexd in2 = y.Y12 * v1 + y.Y22 * v2;
        const double solved = (v1 * std::conj(in1) + v2 * std::conj(in2)).real();
        EXPECT_NEAR(solved, taken, 1e-9 * through);

        wires.Clear();
        lines.Clear();
        auto a = MakeWire(0.0);
        AddMarker(*a, 1);
        auto b = MakeWire(1.0);
        AddMarker(*b, 1);
        wires.Append(std::move(a));
        wires.Append(std::move(b));
        lines.Append(std::move(line));
        ValidateLinePorts(wires, lines, AppSettings);
        ASSERT_EQ(lines.ActiveCount, 1);
        EXPECT_EQ(lines.Lossy, std::abs(taken) > 1e-12 * through ? 1 : 0)
            << "the line takes " << taken << " of " << through;
    }
}

// ---------------------------------------------------------------------------
// Port check
// ---------------------------------------------------------------------------

TEST_F(LinePortsTest, PortCheckDropsFarLineEndsAndOrphanMarkers)
{
    struct Case {
        double offset;  // of line end 2 from the marker's segment centre, in radii
        std::uint8_t planeWave;
        bool end2Kept;
        bool ngfReady;  // a 50 ohm source on the marker of end 2
    };
    const std::vector<Case> cases = {
        {0.0, 0, true, true},   {0.09, 0, true, true}, {0.1, 0, false, false},
        {2.0, 0, false, false}, {2.0, 1, false, true},  // under a plane wave the sources are not
                                                        // compared
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        SCOPED_TRACE(static_cast<int>(c.planeWave));
        wires.Clear();
        junctions.Clear();
        lines.Clear();
        AppSettings.IncidentWave = c.planeWave;
        AppSettings.NgfReady = 1;

        auto a = MakeWire(0.0);
        AddMarker(*a, 1, 3.0, 2.0);  // values left over from an earlier run
        AddMarker(*a, 0);            // no line reaches it
        auto b = MakeWire(1.0);
        AddMarker(*b, 1);
        AddSource(*b, 1, SourceKind::Voltage, 1.0, 0.0, LoadKind::ResistanceReactance, 50.0, 0.0);
        wires.Append(std::move(a));
        wires.Append(std::move(b));
        lines.Append(MakeLine({0.5, 0, 0}, {0.5, 1, c.offset * kPortWireRadius}, 1, 1, 0, 50, 1, 1,
                              {1.0, 1e6, 2.0, 1e7}));
        // A lossy line that is not active takes no part in the lossy flag.
        lines.Append(MakeLine({0.5, 0, 0}, {9, 9, 9}, 1, 0, 0, 50, 1, 1, {1.0, 1e6, 2.0, 1e7}));

        ValidateLinePorts(wires, lines, AppSettings);

        const Wire* wa = wires.Head();
        const Wire* wb = wa->Next;
        const TransLine* line = lines.Head();
        EXPECT_EQ(line->End1OnPort, 1);
        EXPECT_EQ(line->End2OnPort, c.end2Kept ? 1 : 0);
        EXPECT_EQ(lines.ActiveCount, c.end2Kept ? 1 : 0);
        EXPECT_EQ(lines.Lossy, c.end2Kept ? 1 : 0);
        // The marker at the still-flagged end 1 stays, cleared; the orphan goes.
        ASSERT_NE(MarkerAt(*wa, 1), nullptr);
        EXPECT_EQ(MarkerAt(*wa, 1)->R, 0.0);
        EXPECT_EQ(MarkerAt(*wa, 1)->LCX, 0.0);
        EXPECT_EQ(MarkerAt(*wa, 0), nullptr);
        EXPECT_EQ(MarkerAt(*wb, 1) != nullptr, c.end2Kept);
        EXPECT_EQ(AppSettings.NgfReady, c.ngfReady ? 1 : 0);
    }
}

// ---------------------------------------------------------------------------
// Port sources during a run
// ---------------------------------------------------------------------------

TEST_F(LinePortsTest, VoltageSourceOnAPortKeepsItsImpedanceAndItsResults)
{
    // A 50 ohm voltage source on a port of a line to a bare port.
    auto a = MakeWire(0.0);
    AddMarker(*a, 1);
    AddSource(*a, 1, SourceKind::Voltage, 1.0, 0.2, LoadKind::ResistanceReactance, 50.0, 0.0);
    auto b = MakeWire(1.0);
    AddMarker(*b, 1);
    wires.Append(std::move(a));
    wires.Append(std::move(b));
    lines.Append(MakeLine({0.5, 0, 0}, {0.5, 1, 0}, 1, 1, 0, 50, 1, 1));
    ValidateLinePorts(wires, lines, AppSettings);

    TakePortSourceImpedances(wires, lines, AppSettings);
    WireSource* s = wires.Head()->FindSource(1);
    EXPECT_EQ(s->ImpedanceKind, LoadKind::SeriesRL);
    EXPECT_EQ(s->R, 0.0);
    EXPECT_EQ(s->LCX, 0.0);
    // The run classifies the ports: the source's port is driven (port 0).
    WireLoad* driven = wires.Head()->FindLoad(1);
    driven->LCX = 2.0;
    driven->R = 0.0;
    wires.Head()->Next->FindLoad(1)->LCX = 1.0;

    // 6 wire bases, then the port unknown.
    const std::vector<complexd> currents{{0.1, 0}, {0.2, 0}, {0.3, 0},       {0.1, 0},
                                         {0.2, 0}, {0.1, 0}, {0.012, -0.004}};
    complexd zRun{};
    double pinRun = 0.0, ploss = 0.0;
    InputImpedances(wires, 6, currents.data(), 1e8, &zRun);
    PowerBudget(wires, 6, currents.data(), 1e8, pinRun, ploss, AppSettings);
    const complexd v = std::polar(1.0, 0.2);
    EXPECT_NEAR(std::abs(zRun - v / currents[6]), 0.0, 1e-9);

    GivePortSourceImpedancesBack(wires);
    EXPECT_EQ(s->ImpedanceKind, LoadKind::ResistanceReactance);
    EXPECT_EQ(s->R, 50.0);
    EXPECT_EQ(s->LCX, 0.0);

    complexd zAfter{};
    double pinAfter = 0.0;
    InputImpedances(wires, 6, currents.data(), 1e8, &zAfter);
    PowerBudget(wires, 6, currents.data(), 1e8, pinAfter, ploss, AppSettings);
    EXPECT_EQ(zAfter, zRun);
    EXPECT_EQ(pinAfter, pinRun);
    EXPECT_GT(pinRun, 0.0);
}

TEST_F(LinePortsTest, SourcesThatDriveAPortLoseTheirImpedanceForTheRun)
{
    auto a = MakeWire(0.0);
    AddMarker(*a, 1);
    AddSource(*a, 1, SourceKind::Voltage, 1.0, 0.0, LoadKind::ResistanceReactance, 50.0, 10.0);
    auto b = MakeWire(1.0);
    AddMarker(*b, 1);
    AddSource(*b, 1, SourceKind::Current, 1.0, 0.3, LoadKind::SeriesRL, 300.0, 1e-6);
    // A 75 ohm voltage source at the one flagged end of a broken line: it
    // drives no line and keeps its impedance through the run.
    auto c = MakeWire(2.0);
    AddMarker(*c, 1);
    AddSource(*c, 1, SourceKind::Voltage, 1.0, 0.0, LoadKind::ResistanceReactance, 75.0, 0.0);
    wires.Append(std::move(a));
    wires.Append(std::move(b));
    wires.Append(std::move(c));
    lines.Append(MakeLine({0.5, 0, 0}, {0.5, 1, 0}, 1, 1, 0, 50, 1, 1));
    lines.Append(MakeLine({0.5, 2, 0}, {5, 5, 5}, 1, 0, 0, 50, 1, 1));
    ValidateLinePorts(wires, lines, AppSettings);
    ASSERT_EQ(lines.ActiveCount, 1);
    Wire* wa = wires.Head();
    Wire* wb = wa->Next;
    Wire* wc = wb->Next;

    TakePortSourceImpedances(wires, lines, AppSettings);
    EXPECT_EQ(wires.WireCount(), 3u);
    EXPECT_EQ(lines.Count(), 2);
    for (const Wire* w : {wa, wb}) {
        const WireSource* s = w->FindSource(1);
        EXPECT_EQ(s->ImpedanceKind, LoadKind::SeriesRL);
        EXPECT_EQ(s->R, 0.0);
        EXPECT_EQ(s->LCX, 0.0);
    }
    EXPECT_EQ(wc->FindSource(1)->R, 75.0);

    GivePortSourceImpedancesBack(wires);
    const WireSource* sa = wa->FindSource(1);
    EXPECT_EQ(sa->ImpedanceKind, LoadKind::ResistanceReactance);
    EXPECT_EQ(sa->R, 50.0);
    EXPECT_EQ(sa->LCX, 10.0);
    const WireSource* sb = wb->FindSource(1);
    EXPECT_EQ(sb->ImpedanceKind, LoadKind::SeriesRL);
    EXPECT_EQ(sb->R, 300.0);
    EXPECT_EQ(sb->LCX, 1e-6);
    EXPECT_EQ(wc->FindSource(1)->R, 75.0);
    // Given back once: a second call changes nothing.
    wa->FindSource(1)->R = 20.0;
    GivePortSourceImpedancesBack(wires);
    EXPECT_EQ(wa->FindSource(1)->R, 20.0);
}

TEST_F(LinePortsTest, NothingIsTakenWithoutActiveLinesOrUnderAPlaneWave)
{
    AddCurrentFedLine();

    AppSettings.IncidentWave = 1;
    TakePortSourceImpedances(wires, lines, AppSettings);
    EXPECT_EQ(wires.Head()->FindSource(1)->R, 50.0);
    AppSettings.IncidentWave = 0;
    lines.Head()->End2OnPort = 0;
    lines.ActiveCount = 0;
    TakePortSourceImpedances(wires, lines, AppSettings);
    EXPECT_EQ(wires.Head()->FindSource(1)->R, 50.0);
    EXPECT_TRUE(wires.SavedPortImpedances().empty());
}

// ---------------------------------------------------------------------------
// Snapshots
// ---------------------------------------------------------------------------

TEST_F(LinePortsTest, LineSnapshotSeesChangesOfActiveLines)
{
    const auto fill = [this] {
        lines.Clear();
        lines.Append(MakeLine({0, 0, 0}, {1, 0, 0}, 1, 1, 3, 50.0, 0.66, 2.0, {1, 1e6, 2, 1e7},
                              {0.1, 0}, {0, 0.2}));
        lines.Append(MakeLine({0, 1, 0}, {1, 1, 0}, 1, 0, 0, 75.0, 0.8, 3.0));  // inactive
        lines.Append(MakeLine({0, 2, 0}, {1, 2, 0}, 1, 1, 0, 75.0, 0.8, 3.0));
    };
    struct Case {
        std::string name;
        std::function<void(TransLineList&)> change;
        int changed;
    };
    const std::vector<Case> cases = {
        {"nothing", [](TransLineList&) {}, 0},
        {"inactive line", [](TransLineList& l) { l.Head()->Next->Z0 = 1.0; }, 0},
        {"length within 1e-6", [](TransLineList& l) { l.Head()->Length *= 1.0 + 1e-7; }, 0},
        {"length beyond 1e-6", [](TransLineList& l) { l.Head()->Length *= 1.0 + 1e-5; }, 1},
        {"end coordinate from 0", [](TransLineList& l) { l.Head()->End1[2] = 1e-12; }, 1},
        {"loss 4", [](TransLineList& l) { l.Head()->Next->Next->Loss[3] = 5.0; }, 1},
        {"Z0 exactly", [](TransLineList& l) { l.Head()->Z0 *= 1.0 + 1e-12; }, 1},
        {"cable type", [](TransLineList& l) { l.Head()->CableType = 4; }, 1},
        {"Y2",
         [](TransLineList& l) {
             l.Head()->Y2 = {0, 0.2000001};
         },
         1},
        {"active count", [](TransLineList& l) { l.Delete(l.Head()); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill();
        LineSnapshot snapshot;
        SnapshotLines(lines, snapshot);
        ASSERT_EQ(snapshot.size(), 2u);
        EXPECT_EQ(snapshot[0][0], 3.0);
        EXPECT_EQ(snapshot[0][11], 0.2);
        EXPECT_EQ(snapshot[1][16], 2.0);
        c.change(lines);
        EXPECT_EQ(LinesChanged(lines, snapshot), c.changed);
    }

    lines.Clear();
    LineSnapshot none;
    SnapshotLines(lines, none);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(LinesChanged(lines, none), 0);
}

TEST_F(LinePortsTest, PortSourceSnapshotCoversSourcesWithAnImpedance)
{
    auto a = MakeWire(0.0);
    AddMarker(*a, 1);
    AddSource(*a, 1, SourceKind::Voltage, 1.0, 0.0, LoadKind::ResistanceReactance, 0.0, 25.0);
    AddSource(*a, 2, SourceKind::Voltage, 1.0, 0.0, LoadKind::SeriesRL, 0.0, 0.0);  // no impedance
    auto b = MakeWire(1.0);
    AddSource(*b, 0, SourceKind::Current, 1.0, 0.0, LoadKind::SeriesRL, 50.0, 0.0);
    wires.Append(std::move(a));
    wires.Append(std::move(b));

    std::vector<std::int32_t> snapshot;
    SnapshotPortSources(wires, snapshot);
    EXPECT_EQ(snapshot, (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(PortSourcesChanged(wires, snapshot), 0);

    AddMarker(*wires.Head()->Next, 0);
    EXPECT_EQ(PortSourcesChanged(wires, snapshot), 1);
    wires.Head()->Next->DeleteLoad(0);
    EXPECT_EQ(PortSourcesChanged(wires, snapshot), 0);
    wires.Head()->DeleteLoad(1);
    EXPECT_EQ(PortSourcesChanged(wires, snapshot), 1);
    AddMarker(*wires.Head(), 1);
    // One more source with an impedance.
    wires.Head()->FindSource(2)->R = 1.0;
    EXPECT_EQ(PortSourcesChanged(wires, snapshot), 1);
}

}  // namespace
