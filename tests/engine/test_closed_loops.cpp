// Closed circles: the last basis of a Circle reaches over the start point
// onto segment 0 again, so its elements with the first basis must be the
// mirror images of those between neighbours anywhere else on the loop. Checked
// on the elements themselves and on the input impedance of small and
// one-wavelength loops (inductance formula, source position, a polygon of
// straight wires).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/engine_test_support.h"
#include "model/Circle.h"

namespace {

using namespace enginetest;

// A loop of radius r in the xy plane about the origin, wire radius a.
std::unique_ptr<Circle> MakeLoop(double r, std::uint16_t n, double a)
{
    auto w = std::make_unique<Circle>();
    w->SetSectionAndMaterial(n, SectionKind::Circular, a, 0.0, 0.0, 1.0, 1.0, 0.0);
    w->SetByCenterRadiusAngles(0.0, 0.0, 0.0, r, 0.0, 0.0, 0.0, true);
    return w;
}

// Input impedance of a loop fed on one segment.
complexd LoopImpedance(double r, std::uint16_t n, double a, std::uint16_t fed)
{
    Model m;
    Wire* w = m.Add(MakeLoop(r, n, a));
    AddVoltageSource(*w, fed);
    const Solution s = Solve(m);
    EXPECT_TRUE(s.status.Ok());
    return s.zin.at(0);
}

// Input impedance of a polygon of `sides` straight one-segment wires on the
// circle of radius r, fed on its first wire.
complexd PolygonImpedance(double r, int sides, double a)
{
    Model m;
    Wire* first = nullptr;
    for (int i = 0; i < sides; ++i) {
        const double a0 = 2.0 * kPi * i / sides;
        const double a1 = 2.0 * kPi * (i + 1) / sides;
        Wire* w = m.Add(MakeLinear({r * std::cos(a0), r * std::sin(a0), 0.0},
                                   {r * std::cos(a1), r * std::sin(a1), 0.0}, 1, a));
        if (first == nullptr)
            first = w;
    }
    AddVoltageSource(*first, 0);
    const Solution s = Solve(m);
    EXPECT_TRUE(s.status.Ok());
    return s.zin.at(0);
}

class ClosedLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = AppSettings;
        InitEngineConstants();
    }
    void TearDown() override { AppSettings = saved_; }

private:
    AppSettingsBlock saved_;
};

// Test basis 0 against the basis just before it (the last one, over the start
// point) equals test basis 0 against the basis just after it, and likewise
// two bases away: the loop is symmetric about the peak of basis 0.
TEST_F(ClosedLoopTest, ElementsOverTheStartPointMirrorThoseAfterIt)
{
    UseFreeSpaceRun(30e6);
    for (std::uint16_t n : {std::uint16_t{4}, std::uint16_t{12}, std::uint16_t{48}}) {
        SCOPED_TRACE(n);
        auto loop = MakeLoop(0.1, n, 1e-3);
        const Wire* w = loop.get();
        const Half t1{w, 1, 0}, t2{w, 0, 1};
        for (std::uint16_t d : {std::uint16_t{1}, std::uint16_t{2}}) {
            const auto back = static_cast<std::uint16_t>(n - d);
            const complexd ahead = Z(t1, t2, {w, 1, d}, {w, 0, static_cast<std::uint16_t>(d + 1)});
            const complexd behind =
                Z(t1, t2, {w, 1, back}, {w, 0, static_cast<std::uint16_t>(back + 1)});
            EXPECT_LT(RelDiff(behind, ahead), 1e-6) << d << ": " << behind << " vs " << ahead;
        }
    }
}

// Small loop, r = 0.1 m, a = 1 mm, at 30 MHz: X = omega mu0 r (ln(8 r / a) -
// 2) = 110.96 ohm. Every segmentation from 24 to 192 stays within 3 % of it,
// and each doubling changes X by less than 1 %.
TEST_F(ClosedLoopTest, SmallLoopReactanceConvergesToTheInductanceFormula)
{
    UseFreeSpaceRun(30e6);
    const double inductance = kMu0 * 0.1 * (std::log(8.0 * 0.1 / 1e-3) - 2.0);
    const double expected = 2.0 * kPi * 30e6 * inductance;
    ASSERT_NEAR(expected, 110.96, 0.01);
    double previous = 0.0;
    for (std::uint16_t n :
         {std::uint16_t{24}, std::uint16_t{48}, std::uint16_t{96}, std::uint16_t{192}}) {
        const complexd z = LoopImpedance(0.1, n, 1e-3, 0);
        EXPECT_NEAR(z.imag(), expected, 0.03 * expected) << n << ": " << z;
        EXPECT_GT(z.real(), 0.0) << n;
        if (previous != 0.0) {
            EXPECT_LT(std::abs(z.imag() - previous), 0.01 * expected) << n << ": " << z;
        }
        previous = z.imag();
    }
}

// On a symmetric loop the feed position does not matter: the segment at the
// start point, a quarter, half and three quarters round, and the last one.
TEST_F(ClosedLoopTest, InputImpedanceDoesNotDependOnTheFedSegment)
{
    UseFreeSpaceRun(299.792458e6);
    const double r = 1.0 / (2.0 * kPi);  // one wavelength round
    const complexd reference = LoopImpedance(r, 96, 1e-3, 0);
    for (std::uint16_t fed :
         {std::uint16_t{23}, std::uint16_t{47}, std::uint16_t{71}, std::uint16_t{95}})
        EXPECT_LT(RelDiff(LoopImpedance(r, 96, 1e-3, fed), reference), 1e-3)
            << fed << " against " << reference;
}

// One-wavelength loop: the circle of 192 segments agrees with the polygon of
// 192 straight sides within 3 % (about 117 - j96 ohm).
TEST_F(ClosedLoopTest, WavelengthLoopAgreesWithAPolygon)
{
    UseFreeSpaceRun(299.792458e6);
    const double r = 1.0 / (2.0 * kPi);
    const complexd polygon = PolygonImpedance(r, 192, 1e-3);
    const complexd circle = LoopImpedance(r, 192, 1e-3, 0);
    EXPECT_LT(std::abs(circle.real() - polygon.real()), 0.03 * std::abs(polygon.real()))
        << circle << " vs " << polygon;
    EXPECT_LT(std::abs(circle.imag() - polygon.imag()), 0.03 * std::abs(polygon.imag()))
        << circle << " vs " << polygon;
}

}  // namespace
