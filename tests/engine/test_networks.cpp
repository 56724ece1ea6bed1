#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

#include "engine/FeederTuner.h"
#include "engine/MatchingNetworks.h"
#include "settings/AppSettings.h"

namespace {

constexpr double kIdeal = std::numeric_limits<double>::infinity();  // Q of a lossless part
const double kSqrt3 = std::sqrt(3.0);
const double kLightSpeed = 1.0 / std::sqrt(1.1126500560535692e-17);

void ExpectNear(complexd actual, complexd expected, double tolerance)
{
    EXPECT_NEAR(actual.real(), expected.real(), tolerance)
        << "actual " << actual << " expected " << expected;
    EXPECT_NEAR(actual.imag(), expected.imag(), tolerance)
        << "actual " << actual << " expected " << expected;
}

// ---------------------------------------------------------------------------
// Designs against hand-computed element values.

struct LDesignCase {
    const char* name;
    std::uint8_t highPass;
    complexd Zs, ZL;
    double Q, X, B;
};

TEST(MatchingNetworks, LNetworkDesignGivesTextbookValues)
{
    const LDesignCase cases[] = {
        // 50 -> 200 ohm: Q = sqrt(200/50 - 1), series X = Q Rs, shunt across the load 1/X = Q/RL.
        {"low-pass up", 0, {50, 0}, {200, 0}, kSqrt3, 50 * kSqrt3, -kSqrt3 / 200},
        {"high-pass up", 1, {50, 0}, {200, 0}, kSqrt3, -50 * kSqrt3, kSqrt3 / 200},
        // 200 -> 50 ohm: shunt across the source side, series X = Q RL.
        {"low-pass down", 0, {200, 0}, {50, 0}, kSqrt3, 50 * kSqrt3, -kSqrt3 / 200},
        // Source reactance absorbed by the series element: Q = 1, X = 50 - 25.
        {"source reactance", 0, {50, 25}, {100, 0}, 1.0, 25.0, -0.01},
        // 100 + j100 is 200 ohm parallel j200: the shunt also cancels 1/200.
        {"load reactance", 0, {50, 0}, {100, 100}, kSqrt3, 50 * kSqrt3, -kSqrt3 / 200 - 0.005},
    };
    for (const LDesignCase& c : cases) {
        SCOPED_TRACE(c.name);
        double X = 0.0;
        double B = 0.0;
        const double Q = LNetworkDesign(c.highPass, c.Zs, c.ZL, X, B);
        EXPECT_NEAR(Q, c.Q, 1e-12);
        EXPECT_NEAR(X, c.X, 1e-12);
        EXPECT_NEAR(B, c.B, 1e-15);
    }
}

TEST(MatchingNetworks, LNetworkDesignOfEqualResistancesDoesNothing)
{
    double X = 1.0;
    double B = 1.0;
    EXPECT_EQ(LNetworkDesign(0, {50, 0}, {50, 0}, X, B), 0.0);
    EXPECT_EQ(X, 0.0);
    EXPECT_EQ(B, 0.0);
    EXPECT_TRUE(std::signbit(B));  // low-pass negates the (zero) shunt
    EXPECT_EQ(LNetworkLoadShuntImpedance(X, B, 100, 100, {50, 0}), complexd(50, 0));
}

TEST(MatchingNetworks, PiAndTDesignsGiveHandComputedValues)
{
    // Pi from 50 to 200 ohm with Q 5: virtual resistance 200/26.
    const double Rv = 200.0 / 26.0;
    double Bin = 0, X = 0, Bload = 0;
    EXPECT_NEAR(PiNetworkDesign(0, {50, 0}, {200, 0}, 5.0, Bin, X, Bload), 5.0, 1e-12);
    EXPECT_NEAR(Bload, -5.0 / 200.0, 1e-15);
    EXPECT_NEAR(Bin, -std::sqrt(5.5) / 50.0, 1e-15);
    EXPECT_NEAR(X, 5.0 * Rv + std::sqrt(5.5) * Rv, 1e-12);

    // A minimum Q below the L network's own gives the L network: 50 to 250
    // ohm has Q 2, the virtual resistance equals the source and the input
    // shunt vanishes.
    for (double minimumQ : {0.0, 1.5}) {
        SCOPED_TRACE(minimumQ);
        EXPECT_EQ(PiNetworkDesign(0, {50, 0}, {250, 0}, minimumQ, Bin, X, Bload), 2.0);
        EXPECT_EQ(Bin, 0.0);
        EXPECT_EQ(X, 100.0);
        EXPECT_EQ(Bload, -2.0 / 250.0);
    }

    // T from 50 to 200 ohm with Q 5: virtual resistance 26 x 50 = 1300.
    double Xin = 0, B = 0, Xload = 0;
    EXPECT_NEAR(TNetworkDesign(0, {50, 0}, {200, 0}, 5.0, Xin, B, Xload), 5.0, 1e-12);
    EXPECT_NEAR(Xin, 250.0, 1e-12);
    EXPECT_NEAR(Xload, 200.0 * std::sqrt(5.5), 1e-12);
    EXPECT_NEAR(B, -(5.0 + std::sqrt(5.5)) / 1300.0, 1e-15);

    EXPECT_EQ(LargerOf(2.0, -3.0), 2.0);
    EXPECT_EQ(SmallerOf(2.0, -3.0), -3.0);
}

// Every design, evaluated without losses, presents the conjugate of the
// source impedance.
TEST(MatchingNetworks, LosslessDesignsMatchTheConjugateSource)
{
    const complexd pairs[][2] = {
        {{50, 0}, {200, 0}}, {{200, 0}, {50, 0}},    {{50, 30}, {10, -70}}, {{75, -20}, {300, 150}},
        {{50, 0}, {50, 40}}, {{12.5, 0}, {12.5, 0}}, {{300, 80}, {20, 5}},
    };
    for (const auto& pair : pairs) {
        const complexd Zs = pair[0];
        const complexd ZL = pair[1];
        const complexd target = std::conj(Zs);
        for (std::uint8_t h : {0, 1}) {
            SCOPED_TRACE(testing::Message()
                         << "Zs " << Zs << " ZL " << ZL << " high-pass " << int(h));
            double X = 0, B = 0;
            LNetworkDesign(h, Zs, ZL, X, B);
            const complexd Zl = Zs.real() <= ZL.real()
                                    ? LNetworkLoadShuntImpedance(X, B, kIdeal, kIdeal, ZL)
                                    : LNetworkInputShuntImpedance(X, B, kIdeal, kIdeal, ZL);
            ExpectNear(Zl, target, 1e-9);

            for (double minimumQ : {0.0, 3.0, 10.0}) {
                double Bin = 0, Xs = 0, Bload = 0;
                const double Qpi = PiNetworkDesign(h, Zs, ZL, minimumQ, Bin, Xs, Bload);
                EXPECT_GE(Qpi, minimumQ - 1e-12);
                ExpectNear(PiNetworkImpedance(Bin, Xs, Bload, kIdeal, kIdeal, ZL), target, 1e-9);

                double Xin = 0, Bt = 0, Xload = 0;
                const double Qt = TNetworkDesign(h, Zs, ZL, minimumQ, Xin, Bt, Xload);
                EXPECT_GE(Qt, minimumQ - 1e-12);
                ExpectNear(TNetworkImpedance(Xin, Bt, Xload, kIdeal, kIdeal, ZL), target, 1e-9);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Lossy evaluation.

TEST(MatchingNetworks, LossyElementsTakeTheQualityFactorOfTheirKind)
{
    // Series inductor 100 ohm, QL 100: 1 + j100; series capacitor -100, QC 1000: 0.1 - j100.
    ExpectNear(LNetworkLoadShuntImpedance(100, 0, 100, 1000, {50, 0}), {51, 100}, 1e-12);
    ExpectNear(LNetworkLoadShuntImpedance(-100, 0, 100, 1000, {50, 0}), {50.1, -100}, 1e-12);
    // A lone shunt capacitor of -100 ohm (B = -0.01) with QC 1000 across 1e12 ohm.
    const complexd shunt = LNetworkLoadShuntImpedance(0, -0.01, 100, 1000, {1e12, 0});
    ExpectNear(shunt, {0.1, -100}, 1e-6);
    // A shunt inductor of 100 ohm (B = 0.01) with QL 100.
    ExpectNear(LNetworkLoadShuntImpedance(0, 0.01, 100, 1000, {1e12, 0}), {1, 100}, 1e-6);

    // Power ratio of the series inductor: the same current through 1 ohm
    // of loss and the 50 ohm load.
    complexd y11, y12;
    SeriesElementAdmittances(100, 100, 1000, y11, y12);
    EXPECT_NEAR(NetworkPowerRatio({51, 100}, {50, 0}, y11, y12), 51.0 / 50.0, 1e-12);

    // A quality factor of zero stands for an ideal part.
    EXPECT_EQ(LNetworkLoadShuntImpedance(100, 0, 0, 0, {50, 0}), complexd(50, 100));
}

// The lossy networks, solved node by node from a load voltage of 1 V: the
// input impedance and the power ratio must agree with the formulas.
struct Element {
    bool series;
    double value;  // X for a series element, B for a shunt element
};

complexd ElementImpedance(const Element& e, double QL, double QC)
{
    const double X = e.series ? e.value : 1.0 / e.value;
    const double Q = X >= 0 ? QL : QC;
    return {std::fabs(X) / Q, X};
}

// Walks from the load to the input: elements listed load side first.
void SolveLadder(const std::vector<Element>& fromLoad, double QL, double QC, complexd ZL,
                 complexd& Zin, double& powerRatio)
{
    complexd V = 1.0;
    complexd I = V / ZL;
    for (const Element& e : fromLoad) {
        const complexd Z = ElementImpedance(e, QL, QC);
        if (e.series)
            V += I * Z;
        else
            I += V / Z;
    }
    Zin = V / I;
    const double Pin = (V * std::conj(I)).real();
    const double Pload = std::norm(1.0 / ZL) * ZL.real();
    powerRatio = Pin / Pload;
}

TEST(MatchingNetworks, LossyNetworksAgreeWithNodalSolution)
{
    const double QL = 80;
    const double QC = 400;
    const complexd Zs(50, 0);
    const complexd ZL(15, -40);

    // A network's lossy impedance and power ratio against the nodal solution
    // of its ladder.
    auto expectLadder = [&](const char* name, const std::vector<Element>& fromLoad, complexd load,
                            complexd Zin, complexd y11, complexd y12) {
        SCOPED_TRACE(name);
        complexd expected;
        double ratio = 0;
        SolveLadder(fromLoad, QL, QC, load, expected, ratio);
        ExpectNear(Zin, expected, 1e-9);
        EXPECT_NEAR(NetworkPowerRatio(Zin, load, y11, y12), ratio, 1e-9);
        EXPECT_GT(ratio, 1.0);
    };

    for (std::uint8_t h : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "high-pass " << int(h));
        complexd y11, y12;
        {
            const complexd load(120, 60);
            double X = 0, B = 0;
            LNetworkDesign(h, Zs, load, X, B);
            SeriesElementAdmittances(X, QL, QC, y11, y12);
            expectLadder("L network, shunt across the load (Rs <= RL)", {{false, B}, {true, X}},
                         load, LNetworkLoadShuntImpedance(X, B, QL, QC, load), y11, y12);
        }
        {
            double X = 0, B = 0;
            LNetworkDesign(h, Zs, ZL, X, B);
            LNetworkAdmittances(X, B, QL, QC, y11, y12);
            expectLadder("L network, shunt at the input (Rs > RL)", {{true, X}, {false, B}}, ZL,
                         LNetworkInputShuntImpedance(X, B, QL, QC, ZL), y11, y12);
        }
        // The PI two-port ends at the load, so the loss of the load shunt
        // counts against the load power.
        {
            double Bin = 0, X = 0, Bload = 0;
            PiNetworkDesign(h, Zs, ZL, 6.0, Bin, X, Bload);
            ShuntSeriesAdmittances(Bin, X, QL, QC, y11, y12);
            expectLadder("PI network", {{false, Bload}, {true, X}, {false, Bin}}, ZL,
                         PiNetworkImpedance(Bin, X, Bload, QL, QC, ZL), y11, y12);
        }
        {
            double Xin = 0, B = 0, Xload = 0;
            TNetworkDesign(h, Zs, ZL, 6.0, Xin, B, Xload);
            TNetworkAdmittances(Xin, B, Xload, QL, QC, y11, y12);
            expectLadder("T network", {{true, Xload}, {false, B}, {true, Xin}}, ZL,
                         TNetworkImpedance(Xin, B, Xload, QL, QC, ZL), y11, y12);
        }
    }
}

TEST(MatchingNetworks, PowerRatioOfIdealNetworkIsOne)
{
    double Xin = 0, B = 0, Xload = 0;
    TNetworkDesign(1, {50, 0}, {10, 30}, 4.0, Xin, B, Xload);
    const double Q = 1e12;
    complexd y11, y12;
    TNetworkAdmittances(Xin, B, Xload, Q, Q, y11, y12);
    const complexd Zin = TNetworkImpedance(Xin, B, Xload, Q, Q, {10, 30});
    EXPECT_NEAR(NetworkPowerRatio(Zin, {10, 30}, y11, y12), 1.0, 1e-9);
}

// A network without a series element (a design between equal resistances,
// or a lone shunt) has infinite two-port admittances; both ports then carry
// the same voltage instead of yielding NaN.
TEST(MatchingNetworks, PowerRatioWithoutSeriesElementIsFinite)
{
    complexd y11, y12;
    SeriesElementAdmittances(0, 250, 1000, y11, y12);
    EXPECT_DOUBLE_EQ(NetworkPowerRatio({50, 0}, {50, 0}, y11, y12), 1.0);

    // Shunt capacitor -100 ohm with QC 100 across 100 ohm: 1 + 100 Re(1/(1 - j100)).
    LNetworkAdmittances(0, -0.01, 100, 100, y11, y12);
    const complexd Zin = LNetworkInputShuntImpedance(0, -0.01, 100, 100, {100, 0});
    EXPECT_NEAR(NetworkPowerRatio(Zin, {100, 0}, y11, y12), 1.0 + 100.0 / 10001.0, 1e-12);

    TNetworkAdmittances(0, -0.01, 0, 100, 100, y11, y12);
    EXPECT_NEAR(NetworkPowerRatio(Zin, {100, 0}, y11, y12), 1.0 + 100.0 / 10001.0, 1e-12);
}

// ---------------------------------------------------------------------------
// Feeder and tuner, which read the settings block.

class SettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        saved_ = AppSettings;
        SetDefaultSettings(AppSettings);
    }
    void TearDown() override { AppSettings = saved_; }

private:
    AppSettingsBlock saved_{AppSettingsBlock::ZeroFilled{}};
};

class FeedLine : public SettingsTest {
protected:
    // A lossless two-point line of Z0 50 at 100 MHz.
    void SetUp() override
    {
        SettingsTest::SetUp();
        AppSettings.RunFrequency = 100e6;
        AppSettings.CableType = 0;
        AppSettings.NominalZ0 = 50;
        AppSettings.VelocityFactor = 1;
        AppSettings.Att1 = 0;
        AppSettings.Att2 = 0;
        AppSettings.LineBalunFactor = 1;
        AppSettings.LineBalunZ0 = 50;
        AppSettings.LineBalunIL = 0;
    }
    // Wavelength in the line.
    double Wavelength() const
    {
        return AppSettings.VelocityFactor * kLightSpeed / AppSettings.RunFrequency;
    }
};

TEST_F(FeedLine, LosslessLineTransformsAsExpected)
{
    struct Case {
        const char* name;
        int cableType;
        double velocityFactor;
        double wavelengths;
        complexd ZL;
        complexd expected;
    };
    const complexd Z(100, 30);
    const Case cases[] = {
        {"matched", 0, 1.0, 0.3173, {50, 0}, {50, 0}},
        {"quarter wave", 0, 1.0, 0.25, Z, 2500.0 / Z},
        {"quarter wave, slow line", 0, 0.66, 0.25, Z, 2500.0 / Z},
        {"three quarter waves", 1, 0.8, 0.75, {5, -20}, 2500.0 / complexd(5, -20)},
        {"half wave", 0, 0.66, 0.5, Z, Z},
        {"zero length", 0, 1.0, 0.0, Z, Z},
        // The loss-free RLGC model behaves the same.
        {"RLGC quarter wave", 2, 0.7, 0.25, Z, 2500.0 / Z},
        {"RLGC matched", 9, 1.0, 1.1, {50, 0}, {50, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppSettings.CableType = c.cableType;
        AppSettings.VelocityFactor = c.velocityFactor;
        AppSettings.LineLength = c.wavelengths * Wavelength();
        ExpectNear(FeedLineInputImpedance(c.ZL, AppSettings), c.expected,
                   1e-9 * std::abs(c.expected));
    }
}

TEST_F(FeedLine, BalunTransformsTheLoad)
{
    AppSettings.LineLength = 0;
    ExpectNear(FeedLineInputImpedance({73, -12}, AppSettings), {73, -12}, 1e-12);

    AppSettings.LineBalunFactor = 4;
    ExpectNear(FeedLineInputImpedance({200, 100}, AppSettings), {50, 25}, 1e-12);

    // 3 dB insertion loss on a 50 ohm balun adds (1 - 10^-0.3) x 50 ohm.
    AppSettings.LineBalunIL = 3;
    ExpectNear(FeedLineInputImpedance({200, 100}, AppSettings), {50 + 24.94063831863639, 25}, 1e-9);
}

// Line constants of the two-point model: attenuation in dB per 100 m after the
// power law, then gamma = alpha + j beta and Zc = Z0 (1 - j alpha / beta).
void TwoPointLine(double dbPer100m, double frequency, double velocityFactor, double Z0,
                  complexd& gamma, complexd& Zc)
{
    const double alpha = dbPer100m * std::log(10.0) / 2000.0;
    const double beta = 2 * std::numbers::pi * frequency / (kLightSpeed * velocityFactor);
    gamma = {alpha, beta};
    Zc = Z0 * complexd(1, -alpha / beta);
}

TEST_F(FeedLine, TwoPointLossFollowsThePowerLaw)
{
    // 1 dB at 1 MHz and 10 dB at 100 MHz: exponent 0.5, so 5 dB per 100 m at 25 MHz.
    AppSettings.RunFrequency = 25e6;
    AppSettings.Att1 = 1;
    AppSettings.AttFreq1 = 1e6;
    AppSettings.Att2 = 10;
    AppSettings.AttFreq2 = 100e6;
    AppSettings.VelocityFactor = 0.66;
    AppSettings.LineLength = 37.5;
    complexd gamma, Zc;
    TwoPointLine(5.0, 25e6, 0.66, 50, gamma, Zc);

    // Terminated in its own characteristic impedance it shows Zc; shorted,
    // Zc tanh(gamma l).
    ExpectNear(FeedLineInputImpedance(Zc, AppSettings), Zc, 1e-9);
    ExpectNear(FeedLineInputImpedance(0.0, AppSettings), Zc * std::tanh(gamma * 37.5), 1e-9);
}

// Equal reference frequencies used to give ln(1)/ln(1) = NaN; they now give
// the flat loss through both points, as a flat law through distinct points does.
TEST_F(FeedLine, EqualReferenceFrequenciesGiveFiniteLoss)
{
    AppSettings.LineLength = 20;
    AppSettings.Att1 = 2;
    AppSettings.Att2 = 2;
    AppSettings.AttFreq1 = 1e6;
    AppSettings.AttFreq2 = 1e8;
    const complexd flat = FeedLineInputImpedance({10, 5}, AppSettings);

    AppSettings.AttFreq2 = 1e6;
    const complexd equal = FeedLineInputImpedance({10, 5}, AppSettings);
    ASSERT_TRUE(std::isfinite(equal.real()) && std::isfinite(equal.imag()));
    ExpectNear(equal, flat, 1e-9);
    EXPECT_EQ(AppSettings.AttFreq2, 1e6);  // the setting itself is left as entered

    // A zero reference frequency makes the line lossless, as a zero loss does.
    AppSettings.AttFreq1 = 0;
    const complexd zeroFrequency = FeedLineInputImpedance({10, 5}, AppSettings);
    AppSettings.AttFreq1 = 1e6;
    AppSettings.Att1 = 0;
    ExpectNear(zeroFrequency, FeedLineInputImpedance({10, 5}, AppSettings), 1e-12);
}

TEST_F(FeedLine, RlgcLossFollowsTheCoefficients)
{
    // K0 only: series resistance R = K0 Z0 ln(10)/10 per metre.
    AppSettings.CableType = 9;
    AppSettings.LineK0 = 0.05;
    AppSettings.LineLength = 12.3;
    const double R = 0.05 * 50 * std::log(10.0) / 10.0;
    const double beta = 2 * std::numbers::pi * 100e6 / kLightSpeed;
    const complexd Zs(R, beta * 50);
    const complexd Ys(0, beta / 50);
    const complexd gamma = std::sqrt(Zs * Ys);
    const complexd Zc = std::sqrt(Zs / Ys);
    ExpectNear(FeedLineInputImpedance(Zc, AppSettings), Zc, 1e-9);
    ExpectNear(FeedLineInputImpedance(0.0, AppSettings), Zc * std::tanh(gamma * 12.3), 1e-9);

    // Which cable types take the RLGC coefficients and which the two-point losses.
    AppSettings.LineLength = 3.1;
    AppSettings.LineK0 = 0.2;
    AppSettings.LineK1 = 1e-4;
    AppSettings.LineK2 = 1e-10;
    AppSettings.CableType = 1;
    const complexd lossless = FeedLineInputImpedance({30, 40}, AppSettings);
    for (int type : {0, 1, 2, 3, 8, 9, 20}) {
        SCOPED_TRACE(type);
        AppSettings.CableType = type;
        const bool rlgc = type == 2 || type > 8;
        EXPECT_EQ(FeedLineInputImpedance({30, 40}, AppSettings) != lossless, rlgc);
    }
}

class Tuner : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        AppSettings.TunerBalunFactor = 1;
        AppSettings.TunerBalunZ0 = 50;
        AppSettings.TunerBalunIL = 0;
        AppSettings.Cstray = 0;
        AppSettings.InductorQ = 1e15;
        AppSettings.CapacitorQ = 1e15;
        AppSettings.TunerFrequency = 7e6;
        AppSettings.RunFrequency = 7e6;
    }

    // Designs the network of `type` between Zs and ZL and stores it as the tuner page does.
    static void Design(int type, complexd Zs, complexd ZL, double minimumQ)
    {
        const std::uint8_t h = type % 2 == 0 ? 1 : 0;
        AppSettingsBlock& s = AppSettings;
        s.TunerType = type;
        if (type <= 2) {
            LNetworkDesign(h, Zs, ZL, s.TunerX1, s.TunerX2);
            s.TunerSolution = Zs.real() <= ZL.real() ? 1 : 2;
        } else if (type <= 4) {
            PiNetworkDesign(h, Zs, ZL, minimumQ, s.TunerX3, s.TunerX1, s.TunerX2);
        } else {
            TNetworkDesign(h, Zs, ZL, minimumQ, s.TunerX1, s.TunerX2, s.TunerX3);
        }
    }
};

TEST_F(Tuner, DesignedNetworkMatchesAtItsFrequency)
{
    const complexd Zs(50, 10);
    for (complexd ZL : {complexd(300, -120), complexd(8, 25)}) {
        for (int type = 1; type <= 6; ++type) {
            SCOPED_TRACE(testing::Message() << "type " << type << " load " << ZL);
            Design(type, Zs, ZL, 4.0);
            ExpectNear(TunerInputImpedance(ZL, AppSettings), std::conj(Zs), 1e-6);
        }
    }
}

TEST_F(Tuner, ElementsAreRescaledToTheRunFrequency)
{
    const complexd ZL(200, 0);
    const double QL = 150;
    const double QC = 600;
    AppSettings.InductorQ = QL;
    AppSettings.CapacitorQ = QC;
    AppSettings.RunFrequency = 14e6;  // twice the design frequency

    // Low-pass: series inductor doubles, shunt capacitor's 1/X = wC doubles.
    Design(1, {50, 0}, ZL, 0);
    ExpectNear(
        TunerInputImpedance(ZL, AppSettings),
        LNetworkLoadShuntImpedance(2 * AppSettings.TunerX1, 2 * AppSettings.TunerX2, QL, QC, ZL),
        1e-12);
    // High-pass: series capacitor and shunt inductor's 1/X = 1/(wL) halve.
    Design(2, {50, 0}, ZL, 0);
    ExpectNear(
        TunerInputImpedance(ZL, AppSettings),
        LNetworkLoadShuntImpedance(AppSettings.TunerX1 / 2, AppSettings.TunerX2 / 2, QL, QC, ZL),
        1e-12);
    // PI high-pass at the input-shunt solution: X3 is the input shunt.
    Design(4, {50, 0}, ZL, 3);
    ExpectNear(TunerInputImpedance(ZL, AppSettings),
               PiNetworkImpedance(AppSettings.TunerX3 / 2, AppSettings.TunerX1 / 2,
                                  AppSettings.TunerX2 / 2, QL, QC, ZL),
               1e-12);
    // T low-pass.
    Design(5, {50, 0}, ZL, 3);
    ExpectNear(TunerInputImpedance(ZL, AppSettings),
               TNetworkImpedance(2 * AppSettings.TunerX1, 2 * AppSettings.TunerX2,
                                 2 * AppSettings.TunerX3, QL, QC, ZL),
               1e-12);
}

TEST_F(Tuner, BalunStrayCapacitanceAndMissingDesigns)
{
    const complexd ZL(400, 40);
    AppSettings.TunerBalunFactor = 4;
    AppSettings.TunerType = 0;
    ExpectNear(TunerInputImpedance(ZL, AppSettings), {100, 10}, 1e-12);

    // 10 pF across the transformed load at 10 MHz.
    AppSettings.RunFrequency = 10e6;
    AppSettings.Cstray = 10e-12;
    const complexd wC(0, 2 * std::numbers::pi * 10e6 * 10e-12);
    ExpectNear(TunerInputImpedance(ZL, AppSettings), 1.0 / (1.0 / complexd(100, 10) + wC), 1e-12);

    // An L network without a solution, or an unknown type, passes the load through.
    AppSettings.TunerType = 2;
    AppSettings.TunerSolution = 0;
    EXPECT_EQ(TunerInputImpedance(ZL, AppSettings), ZL);
    AppSettings.TunerType = 7;
    EXPECT_EQ(TunerInputImpedance(ZL, AppSettings), ZL);

    // A PI network before any design (no elements, no design frequency) leaves
    // the transformed load rather than NaN.
    AppSettings.Cstray = 0;
    AppSettings.TunerType = 3;
    AppSettings.TunerFrequency = 0;
    AppSettings.TunerX1 = AppSettings.TunerX2 = AppSettings.TunerX3 = 0;
    ExpectNear(TunerInputImpedance(ZL, AppSettings), {100, 10}, 1e-12);
}

// ---------------------------------------------------------------------------
// Front-to-back ratios.

// E-phi and E-theta grids [phi][theta] whose power is p(phi index, theta index),
// shared unevenly between the two components.
struct PatternGrid {
    std::uint16_t phiCount, thetaCount;
    std::vector<complexd> ephiData, ethetaData;
    std::vector<const complexd*> ephi, etheta;

    PatternGrid(std::uint16_t np, std::uint16_t nt, const std::function<double(int, int)>& p)
        : phiCount(np), thetaCount(nt), ephiData(np * nt), ethetaData(np * nt)
    {
        for (int i = 0; i < np; ++i) {
            for (int j = 0; j < nt; ++j) {
                const double power = p(i, j);
                ephiData[i * nt + j] = std::polar(std::sqrt(0.3 * power), 0.1 * i);
                ethetaData[i * nt + j] = std::polar(std::sqrt(0.7 * power), -0.2 * j);
            }
        }
        for (int i = 0; i < np; ++i) {
            ephi.push_back(&ephiData[i * nt]);
            etheta.push_back(&ethetaData[i * nt]);
        }
    }

    CutRatios Ratio(std::uint8_t overPhi, std::uint16_t index,
                    double tieShare = kPatternTieFloor) const
    {
        return FrontToBackRatio(ephi.data(), etheta.data(), phiCount, thetaCount, overPhi, index,
                                AppSettings, tieShare);
    }
};

double Degrees(int steps) { return steps * 10.0 * std::numbers::pi / 180.0; }

// A cardioid with a floor: ((1 + cos a)/2)^2 + 0.01 over the angle a from the front.
double Cardioid(double a)
{
    const double c = (1 + std::cos(a)) / 2;
    return c * c + 0.01;
}

const double kCardioidFrontToRear = 10 * std::log10(1.01 / 0.26);  // rear maximum 90 degrees off
const double kCardioidFrontToBack = 10 * std::log10(1.01 / 0.01);

// A ratio of the cut: the value, or NaN where it is left out.
constexpr double kLeftOut = std::numeric_limits<double>::quiet_NaN();
void ExpectRatio(const std::optional<double>& got, double expected, double tolerance,
                 const char* which)
{
    SCOPED_TRACE(which);
    if (std::isnan(expected)) {
        EXPECT_FALSE(got) << *got;
        return;
    }
    ASSERT_TRUE(got);
    EXPECT_NEAR(*got, expected, tolerance);
}

// The grids of these cases lie 10 degrees apart in phi and theta from 0.
class FrontToBack : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        SetSteps(10.0, 10.0);
    }
    static void SetSteps(double phiDegrees, double thetaDegrees)
    {
        AppSettings.PhiStart = 0.0;
        AppSettings.ThetaStart = 0.0;
        AppSettings.PhiStep = phiDegrees * std::numbers::pi / 180.0;
        AppSettings.ThetaStep = thetaDegrees * std::numbers::pi / 180.0;
    }
};

TEST_F(FrontToBack, CutsOfACardioid)
{
    struct Case {
        const char* name;
        int environment;
        std::uint8_t finiteSlab;
        int farFieldOption;
        std::uint16_t phiCount, thetaCount;
        std::function<double(int, int)> pattern;
        std::uint8_t overPhi;
        std::uint16_t index;
        double frontToRear, frontToBack;
    };
    // Full sphere: phi 0..360 and theta 0..180 in 10 degree steps; the beam
    // looks along phi = 0 at theta = 90.
    auto sphere = [](int i, int j) {
        const double c = (1 + std::sin(Degrees(j)) * std::cos(Degrees(i))) / 2;
        return c * c + 0.01;
    };
    // Horizontal plane of 36 directions, beam at phi = 120.
    auto horizontal = [](int i, int) { return Cardioid(Degrees(i - 12)); };
    const Case cases[] = {
        {"horizontal cut", 2, 0, 0, 36, 3, horizontal, 1, 1, kCardioidFrontToRear,
         kCardioidFrontToBack},
        {"vertical cut in free space", 0, 0, 0, 37, 19, sphere, 0, 0, kCardioidFrontToRear,
         kCardioidFrontToBack},
        {"vertical cut from the back half-plane", 0, 0, 0, 37, 19, sphere, 0, 18,
         kCardioidFrontToRear, kCardioidFrontToBack},
        {"vertical cut over a finite slab", 3, 1, 0, 37, 19, sphere, 0, 0, kCardioidFrontToRear,
         kCardioidFrontToBack},
        // Over ground the cut is the upper half (theta 0..90): rear is the
        // other side of the zenith, whose maximum is at the zenith; the back
        // of the beam along the horizon is the opposite horizon.
        {"vertical cut over ground", 1, 0, 0, 37, 10, sphere, 0, 0, kCardioidFrontToRear,
         kCardioidFrontToBack},
        {"vertical cut over an infinite slab", 3, 0, 0, 37, 10, sphere, 0, 0, kCardioidFrontToRear,
         kCardioidFrontToBack},
        {"isotropic horizontal cut", 0, 0, 0, 36, 19, [](int, int) { return 2.0; }, 1, 9, 0, 0},
        // The front is the zenith, the first of the tied directions; its
        // back, the nadir, lies below the ground.
        {"isotropic vertical cut over ground", 2, 0, 0, 37, 10, [](int, int) { return 2.0; }, 0, 4,
         0, kLeftOut},
        {"silent pattern", 0, 0, 0, 36, 19, [](int, int) { return 0.0; }, 1, 9, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppSettings.EnvironmentKind = c.environment;
        AppSettings.FiniteSlab = c.finiteSlab;
        AppSettings.FarFieldOption = c.farFieldOption;
        const PatternGrid grid(c.phiCount, c.thetaCount, c.pattern);
        const CutRatios r = grid.Ratio(c.overPhi, c.index);
        ExpectRatio(r.frontToRear, c.frontToRear, 1e-9, "F/R");
        ExpectRatio(r.frontToBack, c.frontToBack, 1e-9, "F/B");
    }
}

TEST_F(FrontToBack, VerticalCutWithoutFullSphereUsesOneHalfPlane)
{
    AppSettings.FarFieldOption = 1;
    // Theta 0..350 over one phi row: a cardioid along the theta circle, beam at theta = 90.
    const PatternGrid grid(2, 36,
                           [](int i, int j) { return i == 1 ? Cardioid(Degrees(j - 9)) : 0.0; });
    const CutRatios r = grid.Ratio(0, 1);
    ExpectRatio(r.frontToRear, kCardioidFrontToRear, 1e-9, "F/R");
    ExpectRatio(r.frontToBack, kCardioidFrontToBack, 1e-9, "F/B");
}

// With a multiple of 4 points the rear range and the opposite direction run
// past the last point of the cut round to the first.
TEST_F(FrontToBack, RangesPastTheLastPointWrapToTheFirst)
{
    SetSteps(45.0, 10.0);
    // 8 points, 45 degrees apart.
    auto cut = [](std::vector<double> p) {
        return PatternGrid(8, 1, [p](int i, int) { return p[i]; });
    };
    // Front at 90 degrees: the rear half turn is 180..360, the last of it
    // being the first point, which holds the rear maximum.
    const PatternGrid frontAtQuarter = cut({10, 3, 100, 3, 1, 1, 2, 1});
    CutRatios r = frontAtQuarter.Ratio(1, 0);
    ExpectRatio(r.frontToRear, 10.0, 1e-12, "F/R");
    ExpectRatio(r.frontToBack, 10 * std::log10(50.0), 1e-12, "F/B");

    // Front at 180 degrees: the opposite direction is the first point.
    const PatternGrid frontAtHalf = cut({4, 1, 1, 3, 100, 3, 1, 5});
    r = frontAtHalf.Ratio(1, 0);
    ExpectRatio(r.frontToRear, 10 * std::log10(20.0), 1e-12, "F/R");
    ExpectRatio(r.frontToBack, 10 * std::log10(25.0), 1e-12, "F/B");
}

// Patterns symmetric but for their rounding: every power of the cut, or the
// rear and back ones, moved by a relative few eps (seeded), as the sums of
// another machine move them. Within the share given both ratios are 0;
// a ratio of the cut's own pattern beside it is unchanged; with no share
// given, the ratios are the powers' as they come.
TEST_F(FrontToBack, RatiosWithinTheirRoundingAreZero)
{
    constexpr double kEps = std::numeric_limits<double>::epsilon();
    constexpr double kRounding = 8.0 * 41.0 * kEps;
    struct Case {
        const char* name;
        int environment;
        std::uint16_t phiCount, thetaCount;
        std::function<double(int, int)> pattern;
        std::uint8_t overPhi;
        std::uint16_t index;
        double noise;  // relative, in eps: uniform in [-noise, noise] eps per power
        bool zeroRear, zeroBack;
    };
    // A dipole on the z axis (sin^2 theta), the same over every phi.
    auto dipole = [](int, int j) {
        const double s = std::sin(Degrees(j));
        return s * s;
    };
    const Case cases[] = {
        {"dipole over phi", 0, 36, 19, dipole, 1, 9, 20.0, true, true},
        {"dipole over theta in free space", 0, 37, 19, dipole, 0, 0, 20.0, true, true},
        {"dipole over theta over a ground", 1, 37, 10, dipole, 0, 0, 20.0, true, true},
        {"isotropic over phi, rounded to the limit", 0, 36, 19, [](int, int) { return 2.0; }, 1, 9,
         0.49 * kRounding / kEps, true, true},
        {"cardioid over phi", 0, 36, 3, [](int i, int) { return Cardioid(Degrees(i - 12)); }, 1, 1,
         20.0, false, false},
        // A front-to-back ratio of 1e-12 (4e-12 dB) is the pattern's own.
        {"nearly symmetric over phi", 0, 36, 19,
         [](int i, int) { return i == 3 ? 1.0 + 1e-12 : 1.0; }, 1, 9, 0.0, false, false},
    };
    std::mt19937_64 draw(508);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppSettings.EnvironmentKind = c.environment;
        AppSettings.FarFieldOption = 0;
        for (int seed = 0; seed < 5; ++seed) {
            const auto rounded = [&](int i, int j) {
                return c.pattern(i, j) * (1.0 + c.noise * kEps * unit(draw));
            };
            const PatternGrid grid(c.phiCount, c.thetaCount, rounded);
            const CutRatios exact = grid.Ratio(c.overPhi, c.index, 0.0);
            const CutRatios r = grid.Ratio(c.overPhi, c.index, kRounding);
            ASSERT_TRUE(exact.frontToRear && exact.frontToBack && r.frontToRear && r.frontToBack);
            EXPECT_EQ(*r.frontToRear, c.zeroRear ? 0.0 : *exact.frontToRear);
            EXPECT_EQ(*r.frontToBack, c.zeroBack ? 0.0 : *exact.frontToBack);
        }
    }
    // The noise reaches the ratios where no share is given.
    const PatternGrid noisy(
        36, 19, [&](int i, int j) { return dipole(i, j) * (1.0 + 20.0 * kEps * unit(draw)); });
    const CutRatios raw = noisy.Ratio(1, 9, 0.0);
    ASSERT_TRUE(raw.frontToRear && raw.frontToBack);
    EXPECT_TRUE(*raw.frontToRear != 0.0 || *raw.frontToBack != 0.0);
    EXPECT_LT(std::abs(*raw.frontToRear), 1e-12);
}

TEST_F(FrontToBack, OutOfRangeIndexOrEmptyGridGivesNoRatio)
{
    const PatternGrid grid(36, 19, [](int i, int) { return Cardioid(Degrees(i)); });
    for (const CutRatios r : {grid.Ratio(1, 19), grid.Ratio(0, 36),
                              FrontToBackRatio(nullptr, nullptr, 0, 19, 1, 0, AppSettings)}) {
        EXPECT_FALSE(r.frontToRear);
        EXPECT_FALSE(r.frontToBack);
    }
}

}  // namespace
