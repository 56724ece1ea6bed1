// Input impedances of the sources and the power budget of a solution.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/InputImpedance.h"
#include "engine/Losses.h"
#include "engine/PowerBudget.h"
#include "engine/engine_test_support.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/Quadratic.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

namespace {

using enginetest::kPi;
using enginetest::MakeSource;

// A straight wire along x at height y.
std::unique_ptr<Wire> MakeWireAlongX(double length, std::uint16_t n, double resistivity = 0.0,
                                     double y = 0.0)
{
    auto w = std::make_unique<Linear>();
    w->SetSectionAndMaterial(n, SectionKind::Circular, 1e-3, 0.0, resistivity, 1.0, 1.0, 0.0);
    w->SetByTwoPoints(0.0, y, 0.0, length, y, 0.0, true);
    return w;
}

std::unique_ptr<WireLoad> MakeLoad(std::int32_t kind, double r, double lcx)
{
    auto l = std::make_unique<WireLoad>();
    l->Kind = kind;
    l->R = r;
    l->LCX = lcx;
    return l;
}

class CircuitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = AppSettings;
        AppSettings.IncidentWave = 0;
        AppSettings.TakeLoads = 0;
        AppSettings.TakeResistivity = 0;
        AppSettings.TakeCoating = 0;
        wires.SetConnectList(&junctions);
    }
    void TearDown() override { AppSettings = saved_; }

    WireList wires;
    ConnectList junctions;

private:
    AppSettingsBlock saved_;
};

TEST_F(CircuitTest, InputImpedanceAndPowerOfVoltageAndCurrentSources)
{
    // Wire 0 (3 segments): a 1 V source with 50 ohm inside on segment 1, and a
    // 2 A current source with 50 ohm on segment 2. Wire 1 (2 segments): a
    // source whose current comes out exactly zero.
    auto w0 = MakeWireAlongX(1.0, 3);
    w0->SetSource(
        MakeSource(SourceKind::Voltage, 1.0, 0.0, LoadKind::ResistanceReactance, 50.0, 0.0), 1);
    w0->SetSource(
        MakeSource(SourceKind::Current, 2.0, 0.0, LoadKind::ResistanceReactance, 50.0, 0.0), 2);
    auto w1 = MakeWireAlongX(1.0, 2, 0.0, 1.0);  // apart from the first: not joined
    w1->SetSource(MakeSource(SourceKind::Voltage, 1.0, 0.3, LoadKind::SeriesRL, 0.0, 0.0), 0);
    wires.Append(std::move(w0));
    wires.Append(std::move(w1));

    const std::vector<complexd> currents{
        {0.3, 0.1}, {0.01, 0.0}, {2.0, 0.0}, {0.0, 0.0}, {1.0, 1.0}};
    std::array<complexd, 3> z{};
    InputImpedances(wires, 5, currents.data(), 1e6, z.data());
    EXPECT_NEAR(z[0].real(), 50.0, 1e-9);
    EXPECT_NEAR(z[0].imag(), 0.0, 1e-9);
    EXPECT_NEAR(std::abs(z[1]), 0.0, 1e-9);  // V = Zs Is = 100 V, V/I - Zs = 0
    EXPECT_EQ(z[2], complexd(1e308, 0.0));
    // The voltages are left in the sources.
    const WireSource* s1 = wires.Head()->FindSource(1);
    const WireSource* s2 = wires.Head()->FindSource(2);
    EXPECT_EQ(s1->Excitation, complexd(1.0, 0.0));
    EXPECT_EQ(s2->Excitation, complexd(100.0, 0.0));

    double pin = -1.0, ploss = -1.0;
    PowerBudget(wires, 5, currents.data(), 1e6, pin, ploss, AppSettings);
    EXPECT_NEAR(pin, 0.005, 1e-12);  // Re(Zin) |I|^2 = 50 x 1e-4, no factor 1/2
    EXPECT_EQ(ploss, 0.0);

    // Under plane-wave excitation the sources take no part.
    AppSettings.IncidentWave = 1;
    PowerBudget(wires, 5, currents.data(), 1e6, pin, ploss, AppSettings);
    EXPECT_EQ(pin, 0.0);
}

TEST_F(CircuitTest, InternalImpedanceByKind)
{
    WireSource s;
    s.R = 10.0;
    s.ImpedanceKind = LoadKind::SeriesRL;
    s.LCX = 1e-6;
    EXPECT_NEAR(SourceInternalImpedance(s, 1e6).imag(), 2 * kPi, 1e-12);
    s.ImpedanceKind = LoadKind::SeriesRC;
    s.LCX = 1e-9;
    EXPECT_NEAR(SourceInternalImpedance(s, 1e6).imag(), -1.0 / (2 * kPi * 1e6 * 1e-9), 1e-9);
    s.ImpedanceKind = LoadKind::ResistanceReactance;
    s.LCX = -25.0;
    EXPECT_EQ(SourceInternalImpedance(s, 1e6), complexd(10.0, -25.0));
}

TEST_F(CircuitTest, PortSourceTakesItsCurrentFromThePortUnknown)
{
    // A voltage source and a current source on segments with class-2 port
    // markers (second value 2, first value the port index).
    auto w = MakeWireAlongX(1.0, 3);
    w->SetSource(MakeSource(SourceKind::Voltage, 1.0, 0.0, LoadKind::ResistanceReactance, 0.0, 0.0),
                 0);
    w->SetLoad(MakeLoad(LoadKind::PortMarker, 1.9, 2.0), 0);  // index 1 after truncation
    w->SetSource(MakeSource(SourceKind::Current, 1.0, 0.0, LoadKind::ResistanceReactance, 1e6, 0.0),
                 2);
    w->SetLoad(MakeLoad(LoadKind::PortMarker, 0.0, 2.0), 2);
    wires.Append(std::move(w));

    // Unknowns: 3 wire bases, then the port unknowns 0 and 1 from index 3.
    const std::vector<complexd> currents{
        {9.0, 0.0}, {9.0, 0.0}, {9.0, 0.0}, {0.5, 0.0}, {0.02, 0.0}};
    std::array<complexd, 2> z{};
    InputImpedances(wires, 3, currents.data(), 1e6, z.data());
    EXPECT_NEAR(z[0].real(), 50.0, 1e-9);  // 1 V / 0.02 A
    // The current source on port 0: V = I (Zs - j I / Is) with I = 0.5, Is = 1,
    // and Zs = 0: a driven port is solved without the source's impedance.
    const complexd v = 0.5 * (complexd(0.0, 0.0) - complexd(0.0, 0.5));
    EXPECT_EQ(wires.Head()->FindSource(2)->Excitation, v);
    EXPECT_NEAR(std::abs(z[1] - v / 0.5), 0.0, 1e-12);

    // Its input power counts with the source amplitude, not the port current.
    double pin = 0.0, ploss = 0.0;
    PowerBudget(wires, 3, currents.data(), 1e6, pin, ploss, AppSettings);
    EXPECT_NEAR(pin, 50.0 * 0.02 * 0.02 + (v / 0.5).real() * 1.0, 1e-12);

    // A marker whose second value is not 2 leaves the source on its segment.
    wires.Head()->FindLoad(0)->LCX = 1.0;
    InputImpedances(wires, 3, currents.data(), 1e6, z.data());
    EXPECT_NEAR(z[0].real(), 1.0 / 9.0, 1e-12);
}

TEST_F(CircuitTest, LoadAndConductorLosses)
{
    const double rho = 1.74e-8;
    const double f = 1e7;
    auto w = MakeWireAlongX(1.1, 10, rho);
    w->SetLoad(MakeLoad(LoadKind::SeriesRL, 10.0, 1e-6), 3);
    w->SetLoad(MakeLoad(LoadKind::PortMarker, 5.0, 1.0), 5);  // never a loss
    wires.Append(std::move(w));
    std::vector<complexd> currents;
    for (int i = 0; i < 10; ++i)
        currents.push_back(complexd(0.1 * i, 0.05));

    double pin = 0.0, ploss = 0.0;
    PowerBudget(wires, 10, currents.data(), f, pin, ploss, AppSettings);
    EXPECT_EQ(ploss, 0.0);

    AppSettings.TakeLoads = 1;
    PowerBudget(wires, 10, currents.data(), f, pin, ploss, AppSettings);
    EXPECT_NEAR(ploss, std::norm(currents[3]) * 10.0, 1e-15);

    // Skin-effect loss: each basis carries its current over one segment length.
    AppSettings.TakeLoads = 0;
    AppSettings.TakeResistivity = 1;
    PowerBudget(wires, 10, currents.data(), f, pin, ploss, AppSettings);
    const double rPerMetre = SkinEffectImpedance(f, rho, 1e-3).real();
    double sumI2 = 0.0;
    for (const complexd& i : currents)
        sumI2 += std::norm(i);
    EXPECT_NEAR(ploss, sumI2 * rPerMetre * 0.1, 1e-12 * sumI2 * rPerMetre);

    // A coating adds only reactance to a lossless conductor.
    AppSettings.TakeResistivity = 0;
    AppSettings.TakeCoating = 1;
    wires.Head()->CoatingThickness = 1e-3;
    wires.Head()->CoatingPermittivity = 3.0;
    PowerBudget(wires, 10, currents.data(), f, pin, ploss, AppSettings);
    EXPECT_NEAR(ploss, 0.0, 1e-15);
    // With both, the coating transforms the skin-effect impedance.
    AppSettings.TakeResistivity = 1;
    PowerBudget(wires, 10, currents.data(), f, pin, ploss, AppSettings);
    const complexd coated =
        CoatingImpedance(f, SkinEffectImpedance(f, rho, 1e-3), 3.0, 1.0, 1e-3, 1e-3);
    EXPECT_NEAR(ploss, sumI2 * coated.real() * 0.1, 1e-12 * sumI2 * coated.real());
}

TEST_F(CircuitTest, CurvedWireLossesUseTheSegmentAroundEachPeak)
{
    // On a parabola the segments differ in length; with equal currents the loss
    // is the conductor loss of the stretch from half a step to N + 1/2 steps.
    const double rho = 1.74e-8;
    auto w = std::make_unique<Quadratic>();
    w->SetSectionAndMaterial(6, SectionKind::Circular, 1e-3, 0.0, rho, 1.0, 1.0, 0.0);
    w->SetByThreePoints(0.0, 0.0, 0.0, 0.5, 0.4, 0.0, 1.0, 0.0, 0.0, true);
    const Wire& wire = *w;
    wires.Append(std::move(w));
    AppSettings.TakeResistivity = 1;
    const std::vector<complexd> currents(6, complexd(1.0, 0.0));
    double pin = 0.0, ploss = 0.0;
    PowerBudget(wires, 6, currents.data(), 1e7, pin, ploss, AppSettings);
    const double stretch = wire.LengthBetween(0.5 * wire.Step, 6.5 * wire.Step);
    EXPECT_NEAR(ploss, SkinEffectImpedance(1e7, rho, 1e-3).real() * stretch, 1e-12);
}

}  // namespace
