/*
 * Checks the integrands over a wire's parameter t, and the static kernel integral, against closed
 * forms, a quadrature or one another. The kernels take only t as an argument; the rest comes from
 * the KernelParams block, which each thread has for itself. A kernel test therefore loads the
 * block for one wire and one observation point, overrides single fields, and then evaluates.
 * Overrides have to follow Load, which rewrites most of the block. The fixture restores the
 * settings and engine constants around each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "engine/FarField.h"
#include "engine/Kernels.h"
#include "engine/NearField.h"
#include "engine/engine_test_support.h"
#include "model/Linear.h"
#include "settings/AppSettings.h"

namespace {

class KernelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = AppSettings;
        InitEngineConstants();
    }
    void TearDown() override
    {
        AppSettings = saved_;
        // Puts the ground factor and reflection coefficients back to their defaults, so that
        // values a test wrote do not reach the next one on this thread.
        InitEngineConstants();
    }

    static std::unique_ptr<Linear> MakeWire(double sx, double sy, double sz, double ex, double ey,
                                            double ez)
    {
        return enginetest::MakeLinear({sx, sy, sz}, {ex, ey, ez}, 9, 1e-3);
    }

    // Fills the block for a source on `w` seen from (x, y, z): the point in
    // the frame of `w` (minus its point at T0), the ground planes (z = 0 and
    // z = groundZ) at their height above that point.
    static void Load(const Wire* w, double x, double y, double z, double sx, double sy, double sz,
                     double groundZ = 0.0)
    {
        double a[3], d[3];
        w->PointTangentAt(w->T0, a[0], a[1], a[2], d[0], d[1], d[2]);
        KernelParams.SourceWire = w;
        KernelParams.ObservationPoint[0] = x - a[0];
        KernelParams.ObservationPoint[1] = y - a[1];
        KernelParams.ObservationPoint[2] = z - a[2];
        // Mirrored heights in the wire's frame are this value minus the height above the anchor.
        // With the plane at -0.5 and the anchor at 0.3 it is -1.6; a source at 0.9, 0.6 above the
        // anchor, maps to -2.2, which is z = -1.9.
        KernelParams.TwiceGroundZ = 2.0 * groundZ - 2.0 * a[2];
        // For the plane z = 0: adding this to two heights above the anchor gives the sum of the
        // true heights.
        KernelParams.TwiceAnchorZ = 2.0 * a[2];
        KernelParams.TestVector[0] = sx;
        KernelParams.TestVector[1] = sy;
        KernelParams.TestVector[2] = sz;
        // The current along the wire is the ramp 2.5 t - 0.25; the tests below repeat these
        // numbers in their expected values. GroundFactor and the static-term fields are not set
        // here, so a test that depends on them sets them itself.
        KernelParams.CurrentSlope = 2.5;
        KernelParams.CurrentOffset = -0.25;
        KernelParams.ChargeTerm = 0.75;
        // Added to the squared distance, this keeps R at 1e-3 or more, even for a point on the
        // axis.
        KernelParams.RadiusSquared = 1e-6;
        KernelParams.MinusWaveNumber = -3.0;
    }

    AppSettingsBlock saved_;
};

// (1/pi) * integral over 0..pi of ln(x + sqrt(x^2 + 4 sin^2(phi/2))), midpoint rule
// (spectrally accurate for this smooth periodic integrand when x >= 1).
double StaticIntegralByQuadrature(double x)
{
    const int n = 20000;
    const double h = M_PI / n;
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        const double sp = std::sin(0.5 * (i + 0.5) * h);
        s += std::log(x + std::sqrt(x * x + 4.0 * sp * sp));
    }
    // h / pi is 1 / n, so the result is the mean of the samples.
    return s * h / M_PI;
}

TEST_F(KernelTest, StaticKernelIntegral)
{
    AppSettings.ExactKernel = 1;
    EXPECT_NEAR(StaticKernelIntegral(1.0), 0.97142, 5e-6);
    EXPECT_NEAR(StaticKernelIntegral(0.1), 0.17251, 5e-6);
    for (double x : {1.0, 1.5, 2.0, 3.0})
        EXPECT_NEAR(StaticKernelIntegral(x), StaticIntegralByQuadrature(x), 1e-5) << x;
    for (double x : {5.0, 8.0, 20.0, 100.0})
        EXPECT_NEAR(StaticKernelIntegral(x), StaticIntegralByQuadrature(x), 1e-8) << x;
    // For large x both kernels tend to ln(2x); the next term is 0.5 / x^2, here 5e-9, inside the
    // tolerance.
    EXPECT_NEAR(StaticKernelIntegral(1e4), std::log(2e4), 1e-8);

    AppSettings.ExactKernel = 0;
    EXPECT_NEAR(StaticKernelIntegral(1.0), 1.00505, 5e-6);
    EXPECT_NEAR(StaticKernelIntegral(0.1), 0.41723, 5e-6);
    // The 2 under the root is the mean of 4 sin^2(phi/2) over the range, which replaces the
    // average over phi.
    for (double x : {0.01, 0.5, 3.0, 40.0})
        EXPECT_DOUBLE_EQ(StaticKernelIntegral(x), std::log(x + std::sqrt(x * x + 2.0)));
    EXPECT_NEAR(StaticKernelIntegral(1e4), std::log(2e4), 1e-8);
}

TEST_F(KernelTest, SetKernelConstantsCopiesTheRunValues)
{
    AppSettings.WaveNumber = 4.5;
    AppSettings.GroundZ = -0.25;
    AppSettings.GroundFactor = {0.3, -0.1};
    AppSettings.EfiePrefactor = {0.0, 4.75e6};
    // The prefactor comes back as the return value; the other run values are read from the block.
    EXPECT_EQ(SetKernelConstants(), complexd(0.0, 4.75e6));
    EXPECT_EQ(KernelParams.MinusWaveNumber, -4.5);
    EXPECT_EQ(KernelParams.TwiceGroundZ, -0.5);
    EXPECT_EQ(KernelParams.GroundFactor, complexd(0.3, -0.1));
    // Values unlike the defaults, so that the reset below can be seen. The defaults describe a
    // perfect ground: factor 0, Rv = 1, Rh = -1.
    FarFieldParams.Rv = {0.2, 0.1};
    FarFieldParams.Rh = {0.3, 0.4};
    NearFieldParams.E.GroundFactor = {1.0, 1.0};
    NearFieldParams.H.GroundFactor = {2.0, 2.0};
    InitEngineConstants();
    EXPECT_EQ(KernelParams.GroundFactor, complexd(0.0, 0.0));
    EXPECT_EQ(FarFieldParams.Rv, complexd(1.0, 0.0));
    EXPECT_EQ(FarFieldParams.Rh, complexd(-1.0, 0.0));
    EXPECT_EQ(NearFieldParams.E.GroundFactor, complexd(0.0, 0.0));
    EXPECT_EQ(NearFieldParams.H.GroundFactor, complexd(0.0, 0.0));
}

TEST_F(KernelTest, EveryThreadStartsWithItsOwnInitialisedBlock)
{
    KernelParams.GroundFactor = {5.0, 5.0};
    KernelParams.CurrentSlope = 7.0;
    complexd seenFactor(-1.0, -1.0);
    double seenSlope = -1.0;
    // A marker that is never dereferenced; like the -1 values above, it differs from what the
    // worker should find, so a missing write shows.
    const Wire* seenWire = reinterpret_cast<const Wire*>(1);
    FarFieldParams.Rv = {0.5, 0.5};
    complexd seenRv, seenRh;
    std::thread worker([&] {
        seenFactor = KernelParams.GroundFactor;
        seenSlope = KernelParams.CurrentSlope;
        seenWire = KernelParams.SourceWire;
        seenRv = FarFieldParams.Rv;
        seenRh = FarFieldParams.Rh;
        KernelParams.CurrentSlope = 99.0;  // must not reach the main thread's block
    });
    // The join comes before the checks: it orders the worker's writes ahead of the reads here.
    worker.join();
    EXPECT_EQ(seenFactor, complexd(0.0, 0.0));
    EXPECT_EQ(seenSlope, 0.0);
    EXPECT_EQ(seenWire, nullptr);
    EXPECT_EQ(seenRv, complexd(1.0, 0.0));
    EXPECT_EQ(seenRh, complexd(-1.0, 0.0));
    EXPECT_EQ(KernelParams.CurrentSlope, 7.0);
}

TEST_F(KernelTest, FreeSpaceIntegrand)
{
    auto w = MakeWire(0.0, 0.0, 0.0, 0.0, 0.0, 2.0);  // P(t) = (0, 0, 2t), T = (0, 0, 2)
    Load(w.get(), 0.3, 0.4, 0.2, 0.1, 0.0, 0.5);
    const double t = 0.6;
    const double R = std::sqrt(0.09 + 0.16 + 1.0 + 1e-6);
    // The test vector's x part drops out since T is along z. The numerator is 1.0 * 1.25 + 0.75 =
    // 2.0, and the source at z = 1.2 lies 1.0 above the point.
    const double n = (0.5 * 2.0) * (2.5 * t - 0.25) + 0.75;
    const complexd expected = n / R * std::exp(complexd(0.0, -3.0 * R));
    const complexd v = KernelFreeSpace(t);
    EXPECT_NEAR(std::abs(v - expected), 0.0, 1e-14);

    // On the wire's own axis R equals the radius: large but finite.
    Load(w.get(), 0.0, 0.0, 1.2, 0.0, 0.0, 1.0);
    const complexd axis = KernelFreeSpace(0.6);
    EXPECT_TRUE(std::isfinite(axis.real()) && std::isfinite(axis.imag()));
    // The numerator is 2 * 1.25 + 0.75 = 3.25, so the magnitude is 3250.
    EXPECT_NEAR(std::abs(axis), ((2.0 * (2.5 * 0.6 - 0.25)) + 0.75) / 1e-3, 1e-6);
}

TEST_F(KernelTest, SelfSubtractedRemovesTheStaticTerm)
{
    auto w = MakeWire(0.0, 0.0, 0.0, 0.0, 0.0, 2.0);
    Load(w.get(), 0.0, 0.0, 1.0, 0.0, 0.0, 0.2);
    // Any coefficient serves, as only the subtracted term is checked; the numerator at t = 0.5
    // would be 1.15.
    KernelParams.StaticCoefficient = 1.3;
    KernelParams.TangentLengthSquared = 4.0;
    KernelParams.SingularParameter = 0.5;
    for (double t : {0.45, 0.5, 0.58}) {
        // At t = 0.5 this is the radius itself and the term is 1300, hence the relative tolerance
        // below.
        const double r0 = std::sqrt((0.5 - t) * (0.5 - t) * 4.0 + 1e-6);
        const complexd d = KernelFreeSpace(t) - KernelSelfSubtracted(t);
        EXPECT_NEAR(d.real(), 1.3 / r0, 1e-12 * (1.3 / r0));
        // Exact equality holds because the static term is real and leaves the imaginary part
        // untouched.
        EXPECT_EQ(d.imag(), 0.0);
    }
}

TEST_F(KernelTest, PecImageMirrorsTheSource)
{
    // Source wire above the plane z = -0.5; its image equals minus the free-space
    // kernel of the mirrored wire with the charge term negated.
    auto w = MakeWire(0.1, 0.2, 0.3, 0.7, -0.1, 0.9);
    // Each height z becomes -1 - z: 0.3 to -1.3 and 0.9 to -1.9.
    auto m = MakeWire(0.1, 0.2, -1.3, 0.7, -0.1, -1.9);
    Load(w.get(), 0.4, 0.5, 0.6, 0.2, -0.3, 0.7, -0.5);
    const complexd image = KernelPecImage(0.35);
    Load(m.get(), 0.4, 0.5, 0.6, 0.2, -0.3, 0.7);
    // Must follow the second Load, which sets the charge term to 0.75 again.
    KernelParams.ChargeTerm = -KernelParams.ChargeTerm;
    const complexd mirrored = KernelFreeSpace(0.35);
    EXPECT_NEAR(std::abs(image + mirrored), 0.0, 1e-12 * std::abs(image));
}

TEST_F(KernelTest, ReflectionImageWithoutGroundFactorIsThePecImageAtZeroHeight)
{
    auto w = MakeWire(0.1, 0.2, 0.3, 0.7, -0.1, 0.9);
    Load(w.get(), 0.4, 0.5, 0.6, 0.2, -0.3, 0.7);
    KernelParams.GroundFactor = {0.0, 0.0};
    for (double t : {0.0, 0.3, 0.8}) {
        const complexd a = KernelReflectionImage(t);
        const complexd b = KernelPecImage(t);
        EXPECT_NEAR(std::abs(a - b), 0.0, 1e-13 * std::abs(b)) << t;
    }
    // A source point straight below the observation point (rho = 0).
    Load(w.get(), 0.1, 0.2, 0.5, 0.2, -0.3, 0.7);
    // With rho = 0 the plane of incidence has no direction, so a division by rho would give a NaN
    // here.
    const complexd a = KernelReflectionImage(0.0);
    EXPECT_TRUE(std::isfinite(a.real()) && std::isfinite(a.imag()));
    EXPECT_NEAR(std::abs(a - KernelPecImage(0.0)), 0.0, 1e-13 * std::abs(a));
}

TEST_F(KernelTest, ReflectionImageUsesTheFresnelCoefficients)
{
    // Ground of complex relative permittivity e: g = 1/sqrt(e). A vertical
    // source and test vector see the vertical coefficient Rv; horizontal ones
    // normal to the plane of incidence see Rh.
    const complexd e(9.0, -4.0);
    const complexd g = 1.0 / std::sqrt(e);
    const double x = 0.0, y = 0.0, z = 0.5;
    auto vertical = MakeWire(0.8, 0.0, 0.2, 0.8, 0.0, 1.2);  // P(0.3) = (0.8, 0, 0.5)
    auto horizontal =
        MakeWire(0.8, -0.5, 0.5, 0.8, 0.5, 0.5);  // T along y, normal to the x-z plane
    // Both parameters give the source point (0.8, 0, 0.5), so the two wires share R, the angle and
    // the coefficients below.
    const double tv = 0.3, th = 0.5;
    // Image point of (0.8, 0, 0.5) seen from (0, 0, 0.5): rho = 0.8, z + Z = 1.0.
    const double R = std::sqrt(0.64 + 1.0 + 1e-6);
    // The cosine of the angle of incidence is (z + Z) / R with z + Z = 1; R includes the radius
    // here too.
    const double c = 1.0 / R, s2 = 1.0 - c * c;
    const complexd root = std::sqrt(e - s2);
    const complexd rv = (e * c - root) / (e * c + root);
    const complexd rh = (c - root) / (c + root);
    const complexd propagation = std::exp(complexd(0.0, -3.0 * R)) / R;

    Load(vertical.get(), x, y, z, 0.0, 0.0, 0.4);
    KernelParams.GroundFactor = g;
    // Without the charge term only the current's part is left, which shows one coefficient at a
    // time.
    KernelParams.ChargeTerm = 0.0;
    const double ramp = 2.5 * tv - 0.25;
    complexd expected = rv * (0.4 * 1.0) * ramp * propagation;
    EXPECT_NEAR(std::abs(KernelReflectionImage(tv) - expected), 0.0, 1e-12 * std::abs(expected));

    Load(horizontal.get(), x, y, z, 0.0, 0.4, 0.0);
    KernelParams.GroundFactor = g;
    KernelParams.ChargeTerm = 0.0;
    expected = rh * (0.4 * 1.0) * (2.5 * th - 0.25) * propagation;
    EXPECT_NEAR(std::abs(KernelReflectionImage(th) - expected), 0.0, 1e-12 * std::abs(expected));

    // The charge term is weighted by the vertical coefficient.
    Load(horizontal.get(), x, y, z, 0.0, 0.0, 0.0);
    // The zero test vector removes the current's part, and Load has brought the charge term back
    // to 0.75.
    KernelParams.GroundFactor = g;
    expected = rv * 0.75 * propagation;
    EXPECT_NEAR(std::abs(KernelReflectionImage(th) - expected), 0.0, 1e-12 * std::abs(expected));
}

}  // namespace
