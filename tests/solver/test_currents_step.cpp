// The currents steps through the solver thread: antennas with known
// impedances and gains, stored factors, loads and coatings, transmission-line
// ports and their termination wires.
#include "solver_fixture.h"

#include "engine/InputImpedance.h"
#include "engine/LinePorts.h"
#include "engine/LossTerms.h"
#include "engine/Losses.h"
#include "engine/PowerBudget.h"

#include <cmath>

using namespace solvertest;

namespace {

double Db(double x) { return 10.0 * std::log10(x); }

// Gain in dBi of a far-field record: 4 pi R^2 Speak / Pin.
double GainDbi(const PowerRecord& p)
{
    const double r = AppSettings.FarFieldDistance;
    return Db(4.0 * kPi * r * r * p.PeakDensity / p.InputPower);
}

// Radiated power of a far-field record: the average density over the sphere
// of radius R.
double RadiatedPower(const PowerRecord& p)
{
    const double r = AppSettings.FarFieldDistance;
    return 4.0 * kPi * r * r * p.AverageDensity;
}

class CurrentsStepTest : public SolverTest {
protected:
    // Half-wave dipole along z, centred at the origin, fed at its centre.
    Wire* AddDipole(std::uint16_t n = 41, double x = 0.0)
    {
        Wire* w = AddLinear({x, 0.0, -0.25}, {x, 0.0, 0.25}, n, 1e-3);
        AddSource(w, static_cast<std::uint16_t>(n / 2));
        return w;
    }

    // The far-field grid: phi round the full turn and theta from 0 to
    // `thetaStop`, both in steps of 5 degrees.
    static void SetFiveDegreeGrid(double thetaStop)
    {
        AppSettings.PhiStart = 0.0;
        AppSettings.PhiStep = 5.0 * kPi / 180.0;
        AppSettings.PhiStop = 2.0 * kPi;
        AppSettings.ThetaStart = 0.0;
        AppSettings.ThetaStep = 5.0 * kPi / 180.0;
        AppSettings.ThetaStop = thetaStop;
    }

    std::vector<complexd> Zin(const std::vector<complexd>& currents, std::uint16_t firstPort,
                              std::size_t sources)
    {
        std::vector<complexd> z(sources);
        InputImpedances(*ModelWireList, firstPort, currents.data(), AppSettings.Frequencies[0],
                        z.data());
        return z;
    }
};

TEST_F(CurrentsStepTest, HalfWaveDipoleInFreeSpace)
{
    AddDipole();
    SetFrequencies({3e8, 3.1e8});
    SetFiveDegreeGrid(kPi);

    const StepRun currents = RunStep(0);
    EXPECT_EQ(currents.ResultStates, std::vector<std::uint32_t>{1});
    EXPECT_EQ(FileSize(ResultFileName::Current), 2 * ComplexRecordSize(41, 1));

    const std::vector<complexd> i = ReadRecord(ResultFileName::Current, 0, 41);
    const complexd z = Zin(i, 41, 1)[0];
    EXPECT_NEAR(z.real(), 85.0, 6.0);
    EXPECT_NEAR(z.imag(), 44.0, 10.0);

    const StepRun far = RunStep(1);
    EXPECT_EQ(far.ResultStates, std::vector<std::uint32_t>{2});
    const PowerRecord p = ReadPower(0);
    EXPECT_EQ(p.Frequency, 3e8);
    EXPECT_NEAR(GainDbi(p), 2.18, 0.05);
    EXPECT_NEAR(RadiatedPower(p) / p.InputPower, 1.0, 0.005);
    EXPECT_NEAR(p.ThetaOfMax, kPi / 2.0, 1e-12);
    EXPECT_NEAR(p.InputPower / (1.0 / z).real(), 1.0, 1e-9)
        << "Pin = Re(V conj(I)) of the 1 V source";
    EXPECT_EQ(FileSize(ResultFileName::Ephi), 2 * ComplexRecordSize(73, 37));
    EXPECT_EQ(FileSize(ResultFileName::Poynting), 2 * kPowerRecordSize);
}

TEST_F(CurrentsStepTest, MonopoleOverPerfectGround)
{
    AppSettings.EnvironmentKind = 1;
    AppSettings.GroundZ = 0.0;
    Wire* w = AddLinear({0.0, 0.0, 0.0}, {0.0, 0.0, 0.25}, 20, 1e-3);
    AddSource(w, 0);
    ModelWireList->BuildGroundConnections(*ModelGNDConnectList);
    ASSERT_EQ(ModelGNDConnectList->Count(), 1);
    SetFiveDegreeGrid(kPi / 2.0);

    RunStep(0);
    const std::vector<complexd> i = ReadRecord(ResultFileName::Current, 0, 21);
    const complexd z = Zin(i, 21, 1)[0];
    EXPECT_NEAR(z.real(), 42.0, 2.0);
    EXPECT_NEAR(z.imag(), 22.0, 2.0);

    // The input power is half that of the image dipole.
    double pin = 0.0, loss = 0.0;
    PowerBudget(*ModelWireList, 21, i.data(), 3e8, pin, loss, AppSettings);
    EXPECT_NEAR(pin / (1.0 / z).real(), 1.0, 1e-9);
    EXPECT_EQ(loss, 0.0);

    RunStep(1);
    const PowerRecord p = ReadPower(0);
    EXPECT_NEAR(p.InputPower, pin, 1e-15);
    EXPECT_NEAR(p.ThetaOfMax, kPi / 2.0, 1e-12);
}

// The gain of the monopole over a perfect ground: 3 dB above the dipole's,
// with the ground-contact basis radiating at the base current its unknown
// holds, and all the input power radiated into the upper half space.
TEST_F(CurrentsStepTest, MonopoleGainOverPerfectGround)
{
    AppSettings.EnvironmentKind = 1;
    Wire* w = AddLinear({0.0, 0.0, 0.0}, {0.0, 0.0, 0.25}, 20, 1e-3);
    AddSource(w, 0);
    ModelWireList->BuildGroundConnections(*ModelGNDConnectList);
    SetFiveDegreeGrid(kPi / 2.0);
    RunStep(0);
    RunStep(1);
    const PowerRecord p = ReadPower(0);
    EXPECT_NEAR(GainDbi(p), 5.19, 0.1);
    EXPECT_NEAR(RadiatedPower(p) / p.InputPower, 1.0, 0.01);
}

// Double and single precision: the currents from stored factors equal those
// computed from scratch, and scale with the source amplitudes.
TEST_F(CurrentsStepTest, StoredFactorsGiveTheSameCurrents)
{
    struct Case {
        bool single;
        double tolerance;
    };
    for (const Case c : {Case{false, 1e-12}, Case{true, 1e-5}}) {
        SCOPED_TRACE(c.single ? "single" : "double");
        ClearModel();
        Wire* w = AddDipole(21);
        AddSource(w, 4, SourceKind::Voltage, 0.5, 0.3);
        AppSettings.SizeThreshold = c.single ? 20 : 21;
        AppSettings.NgfEnabled = 1;
        AppSettings.NgfReady = 0;
        SetFrequencies({2.5e8, 3e8});

        const StepRun first = RunStep(0);
        ASSERT_EQ(AppSettings.NgfReady, 1) << "a run from scratch keeps its factors";
        EXPECT_EQ(FileSize(ResultFileName::Ngf), 2 * GreenRecordSize(21, c.single));
        const auto a0 = ReadRecord(ResultFileName::Current, 0, 21);
        const auto a1 = ReadRecord(ResultFileName::Current, 1, 21);

        RecordingSink sink;
        RunStep(0, &sink);
        EXPECT_EQ(sink.Count("SetPhaseState 2 0"), 0u) << "no matrix phase runs";
        EXPECT_EQ(sink.Count("SetAbortEnabled 0"), 2u);
        EXPECT_EQ(sink.Count("SetAbortEnabled 1"), 2u);
        const auto b0 = ReadRecord(ResultFileName::Current, 0, 21);
        const auto b1 = ReadRecord(ResultFileName::Current, 1, 21);
        double peak = 0.0;
        for (const complexd& x : a0)
            peak = std::max(peak, std::abs(x));
        for (std::size_t k = 0; k < 21; ++k) {
            EXPECT_LE(std::abs(b0[k] - a0[k]), c.tolerance * peak) << k;
            EXPECT_LE(std::abs(b1[k] - a1[k]), c.tolerance * peak) << k;
        }

        for (WireSource* s = w->Sources.get(); s != nullptr; s = s->Next.get())
            s->Amplitude *= 2.0;
        RunStep(0);
        const auto d0 = ReadRecord(ResultFileName::Current, 0, 21);
        for (std::size_t k = 0; k < 21; ++k)
            EXPECT_LE(std::abs(d0[k] - 2.0 * a0[k]), 2.0 * c.tolerance * peak) << k;
        AppSettings.NgfReady = 0;
    }
}

// Through a whole run: a series load on the feed basis adds its impedance to
// the input impedance there.
TEST_F(CurrentsStepTest, LoadAtTheFeedAddsItsImpedance)
{
    SetFrequencies({1e8});
    Wire* w = AddDipole(11);
    RunStep(0);
    const complexd plain = Zin(ReadRecord(ResultFileName::Current, 0, 11), 11, 1)[0];
    AddLoad(w, 5, LoadKind::SeriesRC, 1.0, 1e-12);
    RunStep(0);
    const complexd loaded = Zin(ReadRecord(ResultFileName::Current, 0, 11), 11, 1)[0];
    // 1 ohm in series with 1 pF at 100 MHz: 1 - j / (w C).
    EXPECT_NEAR((loaded - plain).real(), 1.0, 1e-6);
    EXPECT_NEAR((loaded - plain).imag(), -1.0 / (2.0 * kPi * 1e8 * 1e-12), 1e-6);
}

TEST_F(CurrentsStepTest, LoadTermsOnTheDiagonal)
{
    Wire* w = AddLinear({0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, 4, 1e-3);
    AddLoad(w, 1, LoadKind::SeriesRC, 1.0, 1e-12);
    AddLoad(w, 2, LoadKind::SeriesRL, 2.0, 1e-6);
    AddLoad(w, 3, LoadKind::PortMarker, 5.0, 2.0);
    Wire* w2 = AddLinear({1.0, 0.0, 0.0}, {1.0, 0.0, 1.0}, 3, 1e-3);
    AddLoad(w2, 0, LoadKind::ResistanceReactance, 3.0, -4.0);
    AppSettings.RunFrequency = 1e8;

    const std::uint16_t n = 7;
    std::vector<complexd> z(n * n, complexd(0.5, 0.5));
    AddLoadTerms(*ModelWireList, n, z.data(), AppSettings);
    auto diag = [&](int i) { return z[i * (n + 1)] - complexd(0.5, 0.5); };
    EXPECT_NEAR(diag(1).real(), 1.0, 1e-12);
    EXPECT_NEAR(diag(1).imag(), -1.0 / (2.0 * kPi * 1e8 * 1e-12), 1e-9);  // 1 pF
    EXPECT_NEAR(diag(2).imag(), 2.0 * kPi * 1e8 * 1e-6, 1e-9);
    EXPECT_EQ(diag(3), complexd(0.0, 0.0)) << "a port marker adds nothing";
    EXPECT_EQ(diag(4), complexd(3.0, -4.0));
    EXPECT_EQ(diag(0), complexd(0.0, 0.0));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (r != c) {
                EXPECT_EQ(z[r + c * n], complexd(0.5, 0.5));
            }

    // Single precision: the sum is taken in double and rounded on storing.
    std::vector<complexf> zf(n * n, complexf(0.1f, 0.2f));
    AddLoadTerms(*ModelWireList, n, zf.data(), AppSettings);
    EXPECT_EQ(zf[1 * (n + 1)],
              complexf(complexd(complexf(0.1f, 0.2f)) + LoadImpedance(1, 1.0, 1e-12, 1e8)));
}

// The conductor impedance of a coated wire uses the conductor's own radius;
// the model on screen keeps its radii bit for bit during and after the run.
TEST_F(CurrentsStepTest, CoatedRadiiAreRestoredExactly)
{
    const double r = 7e-4;
    const double t = 3e-4;
    ASSERT_NE((r + t) - t, r) << "the radius must not survive the round trip by chance";
    Wire* w = AddLinear({0.0, 0.0, -0.25}, {0.0, 0.0, 0.25}, 11, r, t);
    w->Resistivity = 1.7e-8;
    AddSource(w, 5);

    std::vector<double> seen;
    RecordingSink sink;
    sink.OnCall = [&](const std::string& call) {
        if (call == "ShowRunning")
            seen.push_back(w->EquivalentRadius);
    };
    RunStep(0, &sink);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], r) << "the run enlarges the radius of its own copy only";
    EXPECT_EQ(w->EquivalentRadius, r);

    // The conductor term takes the saved radius.
    AppSettings.RunFrequency = 3e8;
    std::vector<complexd> z(11 * 11);
    const double saved[] = {r};
    AddConductorTerms(*ModelWireList, 11, z.data(), std::span<const double>(saved), AppSettings);
    const complexd expected =
        CoatingImpedance(3e8, SkinEffectImpedance(3e8, 1.7e-8, r), 2.0, 1.0, t, r) *
        w->LengthBetween(0.0, w->Step);
    EXPECT_EQ(z[0], expected);
    EXPECT_EQ(z[5 * 12], expected);
}

class PortRunTest : public CurrentsStepTest {
protected:
    // Two dipoles 200 m apart (their coupling far below the accuracy of the
    // checks), a port marker at the centre of each, a line of
    // 50 ohm and 0.3 m between the ports; `sourceKind` on the first port.
    void BuildTwoDipoles(std::int32_t sourceKind, double coating = 0.0)
    {
        first_ = AddLinear({0.0, 0.0, -0.25}, {0.0, 0.0, 0.25}, 21, 1e-3, coating);
        second_ = AddLinear({200.0, 0.0, -0.25}, {200.0, 0.0, 0.25}, 21, 1e-3, coating);
        AddSource(first_, 10, sourceKind, 1.0, 0.0);
        AddLoad(first_, 10, LoadKind::PortMarker, 0.0, 0.0);
        AddLoad(second_, 10, LoadKind::PortMarker, 0.0, 0.0);
        AddLine(SegmentCentre(first_, 10), SegmentCentre(second_, 10), 50.0, 0.3);
        ValidateLinePorts(*ModelWireList, *ModelTransLineList, AppSettings);
        ASSERT_EQ(ModelTransLineList->ActiveCount, 1);
        AppSettings.NgfEnabled = 1;
    }

    Wire* first_ = nullptr;
    Wire* second_ = nullptr;
};

// A voltage source on a port drives the line, which feeds the second dipole
// through its passive port: the input impedance is the first dipole in
// parallel with the line loaded by the second, and the power the line takes
// in is the power the second dipole takes.
TEST_F(PortRunTest, DrivenAndPassivePorts)
{
    BuildTwoDipoles(SourceKind::Voltage);
    SetFrequencies({3e8});
    RunStep(0);
    EXPECT_EQ(ModelTransLineList->PortUnknowns, 1);
    EXPECT_EQ(first_->FindLoad(10)->LCX, 2.0);
    EXPECT_EQ(first_->FindLoad(10)->R, 0.0);
    EXPECT_EQ(second_->FindLoad(10)->LCX, 1.0);

    const auto i = ReadRecord(ResultFileName::Current, 0, 43);
    const complexd v(1.0, 0.0);
    const complexd i1 = i[10];
    const complexd i2 = i[21 + 10];
    const complexd driven = i[42];
    const complexd z1 = v / i1;  // each dipole alone (their coupling is negligible)

    AppSettings.RunFrequency = 3e8;
    TransLine& line = *ModelTransLineList->Head();
    const LineAdmittances y = ComputeAdmittances(line, AppSettings);
    const complexd yIn = y.Y11 - y.Y12 * y.Y12 / (y.Y22 + 1.0 / z1);
    const complexd zin = 1.0 / (1.0 / z1 + yIn);
    const complexd measured = Zin(i, 42, 1)[0];
    EXPECT_NEAR(std::abs(measured - zin) / std::abs(zin), 0.0, 0.01);

    const double lineIn = (v * std::conj(driven - i1)).real();
    const double secondTakes = std::norm(i2) * z1.real();
    EXPECT_NEAR(lineIn / secondTakes, 1.0, 0.02);
}

// A current source on a port is driven by the line network itself: no wire
// or line is added to the model during the run, and the stored record holds
// the model's unknowns and one port value, under the marker's class 2 and
// index 0 that stored projects read it by.
TEST_F(PortRunTest, CurrentSourceOnAPortAddsNothingToTheModel)
{
    BuildTwoDipoles(SourceKind::Current, 2e-4);
    SetFrequencies({3e8, 3.2e8});
    std::vector<std::size_t> wiresDuring, linesDuring;
    RecordingSink sink;
    sink.OnCall = [&](const std::string& call) {
        if (call.rfind("ShowFrequency", 0) == 0) {
            wiresDuring.push_back(ModelWireList->WireCount());
            linesDuring.push_back(ModelTransLineList->Count());
        }
    };
    const StepRun run = RunStep(0, &sink);
    EXPECT_EQ(run.ResultStates, std::vector<std::uint32_t>{1});
    EXPECT_EQ(wiresDuring, (std::vector<std::size_t>{2, 2}));
    EXPECT_EQ(linesDuring, (std::vector<std::size_t>{1, 1}));
    EXPECT_EQ(ModelWireList->WireCount(), 2u);
    EXPECT_EQ(ModelWireList->Total(), 42);
    EXPECT_EQ(ModelTransLineList->Count(), 1);
    EXPECT_EQ(first_->EquivalentRadius, 1e-3);
    EXPECT_EQ(ModelTransLineList->PortUnknowns, 1);
    EXPECT_EQ(FileSize(ResultFileName::Current), 2 * ComplexRecordSize(43, 1));
    EXPECT_EQ(first_->FindLoad(10)->LCX, 2.0);
    EXPECT_EQ(first_->FindLoad(10)->R, 0.0);
    // The factors hold the model's unknowns only.
    EXPECT_EQ(FileSize(ResultFileName::Ngf), 2 * GreenRecordSize(42, false));
}

// Under an incident wave every port is passive: no termination wire, no
// driven-port current.
TEST_F(PortRunTest, IncidentWaveMakesEveryPortPassive)
{
    BuildTwoDipoles(SourceKind::Current);
    AppSettings.IncidentWave = 1;
    AppSettings.IncidentEMajor = 1.0;
    AppSettings.IncidentAxialRatio = 0.0;
    AppSettings.IncidentGamma = 0.0;
    AppSettings.IncidentPhaseRef = 0.0;
    AppSettings.IncidentPhi = 0.0;
    AppSettings.IncidentTheta = kPi / 2.0;
    std::vector<std::size_t> wiresDuring;
    RecordingSink sink;
    sink.OnCall = [&](const std::string& call) {
        if (call == "ShowRunning")
            wiresDuring.push_back(ModelWireList->WireCount());
    };
    const StepRun run = RunStep(0, &sink);
    EXPECT_EQ(run.ResultStates, std::vector<std::uint32_t>{1});
    EXPECT_EQ(wiresDuring, std::vector<std::size_t>{2});
    EXPECT_EQ(ModelTransLineList->PortUnknowns, 0);
    EXPECT_EQ(first_->FindLoad(10)->LCX, 1.0);
    EXPECT_EQ(second_->FindLoad(10)->LCX, 1.0);
    EXPECT_EQ(FileSize(ResultFileName::Current), ComplexRecordSize(42, 1));
    const auto i = ReadRecord(ResultFileName::Current, 0, 42);
    EXPECT_GT(std::abs(i[10]), 1e-6) << "the wave induces currents";
    EXPECT_GT(std::abs(i[31]), 1e-6);
}

}  // namespace
