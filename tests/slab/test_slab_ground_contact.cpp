// A monopole standing on the ground plane of a finite slab under an incident
// plane wave: its ground-contact unknown is the physical contact current, as
// over a perfect ground, so the right-hand side at the contact and the solved
// currents settle on the perfect-ground values as the slab grows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "SlabTestSupport.h"
#include "engine/BlockFill.h"
#include "engine/Excitation.h"
#include "engine/Kernels.h"
#include "engine/LinearSolve.h"
#include "model/Connections.h"
#include "model/WireList.h"

namespace {

using slabtest::kPi;

class SlabGroundContactTest : public slabtest::SlabTest {
protected:
    void SetUp() override
    {
        SlabTest::SetUp();
        InitEngineConstants();
        NearFieldParams.E.NearEIntegrandX = nullptr;
        NearFieldParams.E.NearEIntegrandY = nullptr;
        NearFieldParams.E.NearEIntegrandZ = nullptr;
        const double f = 299792458.0;  // wavelength 1 m
        AppSettings.RealGroundModel = 0;
        AppSettings.ExactKernel = 1;
        AppSettings.QuadTolerance = 1e-3;
        AppSettings.InteractionDistance = 1.0;
        AppSettings.SlabThickness = 0.01;
        AppSettings.GroundZ = -0.01;
        AppSettings.RunFrequency = f;
        AppSettings.WaveNumber = 2.0 * kPi * f * std::sqrt(kEpsilon0 * kMu0);
        AppSettings.EfiePrefactor = {0.0, 1430413293.254107 / f};
        AppSettings.GroundFactor = {0.0, 0.0};
        // An oblique, vertically polarised wave, so that the vertical wire and
        // its contact are driven.
        AppSettings.IncidentWave = 1;
        AppSettings.IncidentEMajor = 1.0;
        AppSettings.IncidentAxialRatio = 0.0;
        AppSettings.IncidentGamma = 0.0;
        AppSettings.IncidentPhaseRef = 0.0;
        AppSettings.IncidentPhi = 0.3;
        AppSettings.IncidentTheta = 1.0;
    }
};

struct Solution {
    std::vector<complexd> excitation, currents;
};

// A quarter-wave monopole of 10 segments standing on the ground plane near
// the middle of the slab: 10 wire unknowns, then its contact. `upward` runs
// the wire from the ground up (contact at its start), otherwise down to the
// ground (contact at its end).
Solution SolveMonopole(bool upward)
{
    WireList wires;
    ConnectList junctions;
    GNDConnectList contacts;
    wires.SetConnectList(&junctions);
    const UtdVector low{0.1, -0.2, AppSettings.GroundZ};
    const UtdVector high{0.1, -0.2, AppSettings.GroundZ + 0.25};
    wires.Append(upward ? slabtest::MakeLinear(low, high, 10)
                        : slabtest::MakeLinear(high, low, 10));
    wires.BuildGroundConnections(contacts);
    EXPECT_EQ(contacts.Count(), 1);

    const std::size_t N = ModelUnknownCount(wires, junctions, contacts);
    EXPECT_EQ(N, 11u);
    const auto n16 = static_cast<std::uint16_t>(N);
    Solution r;
    std::vector<complexd> z(N * N);
    std::vector<std::int32_t> pivots(N);
    r.excitation.assign(N, complexd());
    FillImpedanceMatrix(wires, junctions, contacts, z.data(), n16, AppSettings);
    FillExcitationVector(wires, junctions, contacts, n16, z.data(), r.excitation.data(), 1,
                         AppSettings);
    r.currents = r.excitation;
    EXPECT_TRUE(LuSolve(z.data(), static_cast<int>(N), pivots.data(), r.currents.data()).Ok());
    return r;
}

// Largest deviation of a from b, relative to b's largest entry.
double Deviation(const std::vector<complexd>& a, const std::vector<complexd>& b)
{
    double d = 0.0, scale = 0.0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        d = std::max(d, std::abs(a[i] - b[i]));
        scale = std::max(scale, std::abs(b[i]));
    }
    return d / scale;
}

TEST_F(SlabGroundContactTest, ContactCurrentTendsToThePerfectGroundValue)
{
    const std::size_t contact = 10;
    for (const bool upward : {true, false}) {
        SCOPED_TRACE(upward ? "contact at the wire's start" : "contact at the wire's end");
        // The wire basis next to the contact, and the sign that turns its
        // direction into the contact basis's (the contact current flows down).
        const std::size_t next = upward ? 0 : 9;
        const double sign = upward ? -1.0 : 1.0;

        AppSettings.EnvironmentKind = 1;
        const Solution perfect = SolveMonopole(upward);
        ASSERT_GT(std::abs(perfect.excitation[contact]), 0.0);
        ASSERT_GT(std::abs(perfect.currents[contact]), 0.0);

        // Over the infinite slab of relative permittivity 1 the environment is
        // the perfect ground at GroundZ.
        AppSettings.EnvironmentKind = 3;
        AppSettings.FiniteSlab = 0;
        const Solution infinite = SolveMonopole(upward);
        EXPECT_LT(Deviation(infinite.excitation, perfect.excitation), 1e-9);
        EXPECT_LT(Deviation(infinite.currents, perfect.currents), 1e-6);

        // Over the finite slab only the edges' diffraction sets it apart, and
        // that fades as the slab grows; the contact carries the physical
        // current throughout, not half or twice of it.
        AppSettings.FiniteSlab = 1;
        struct Case {
            double side, tolerance;
        };
        const Case cases[] = {{20.0, 0.15}, {200.0, 0.035}, {2000.0, 0.01}, {20000.0, 0.003}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.side);
            AppSettings.SlabLx = AppSettings.SlabLy = c.side;
            const Solution finite = SolveMonopole(upward);
            const complexd eRatio = finite.excitation[contact] / perfect.excitation[contact];
            const complexd iRatio = finite.currents[contact] / perfect.currents[contact];
            EXPECT_LT(std::abs(eRatio - 1.0), c.tolerance) << eRatio;
            EXPECT_LT(std::abs(iRatio - 1.0), c.tolerance) << iRatio;
            EXPECT_LT(Deviation(finite.excitation, perfect.excitation), c.tolerance);
            EXPECT_LT(Deviation(finite.currents, perfect.currents), c.tolerance);

            // The diffracted field at the contact enters its entry with the weight
            // of a whole step, as in the wire basis next to it: the half step
            // doubled by the image, like the direct part. It is the field on the
            // top face whichever end of the wire stands on the ground (the end
            // point of a downward wire can round to just below the plane).
            const complexd diffractedContact =
                finite.excitation[contact] - perfect.excitation[contact];
            const complexd diffractedNext = finite.excitation[next] - perfect.excitation[next];
            EXPECT_LT(std::abs(diffractedContact / diffractedNext - sign), 1e-3)
                << diffractedContact << " " << diffractedNext;
        }
        AppSettings.SlabLx = 4.0;
        AppSettings.SlabLy = 6.0;
    }
}

}  // namespace
