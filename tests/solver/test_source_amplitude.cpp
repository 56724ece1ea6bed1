// The amplitude of the excitation: the currents of a run are the amplitude
// times those of a unit excitation, in either precision, from the smallest
// source a run takes to the largest (a single-precision solve of 1e-60 V
// would otherwise underflow to no current at all); the impedance, the
// pattern and the gain do not depend on it.
#include "solver_fixture.h"

#include "engine/Excitation.h"
#include "engine/InputImpedance.h"
#include "engine/LinePorts.h"
#include "support/TestNames.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace solvertest;

namespace {

// The models of the table, each with every source's amplitude (or the
// incident field) set by the amplitude of the case.
enum class Model {
    Dipole,         // the 21-segment half-wave dipole, a voltage source at its centre
    TwoSources,     // two dipoles, the second driven 1e-3 as strongly at 60 degrees
    CurrentSource,  // the dipole driven by a current source of 50 ohm
    IncidentWave,   // the dipole in a plane wave broadside
    LinePorts,      // a voltage source on a port, a line to a second dipole's port
};

struct AmplitudeCase {
    const char* name;
    Model model;
    double amplitude;
    bool single;
};

class SourceAmplitudeTest : public SolverTest, public ::testing::WithParamInterface<AmplitudeCase> {
protected:
    // The model of `model`, its sources (or the incident field) at
    // `amplitude`; the currents record's row count.
    std::uint16_t Build(Model model, double amplitude)
    {
        AppSettings.IncidentWave = 0;
        Wire* first = AddLinear({0.0, 0.0, -0.25}, {0.0, 0.0, 0.25}, 21, 1e-3);
        switch (model) {
        case Model::Dipole:
            AddSource(first, 10, SourceKind::Voltage, amplitude);
            return 21;
        case Model::TwoSources: {
            Wire* second = AddLinear({0.3, 0.0, -0.25}, {0.3, 0.0, 0.25}, 21, 1e-3);
            AddSource(first, 10, SourceKind::Voltage, amplitude);
            AddSource(second, 10, SourceKind::Voltage, 1e-3 * amplitude, kPi / 3.0);
            return 42;
        }
        case Model::CurrentSource: {
            WireSource* s = AddSource(first, 10, SourceKind::Current, amplitude);
            s->R = 50.0;
            return 21;
        }
        case Model::IncidentWave:
            AppSettings.IncidentWave = 1;
            AppSettings.IncidentEMajor = amplitude;
            AppSettings.IncidentAxialRatio = 0.0;
            AppSettings.IncidentGamma = 0.0;
            AppSettings.IncidentPhaseRef = 0.0;
            AppSettings.IncidentPhi = 0.0;
            AppSettings.IncidentTheta = kPi / 2.0;
            return 21;
        case Model::LinePorts: {
            Wire* second = AddLinear({200.0, 0.0, -0.25}, {200.0, 0.0, 0.25}, 21, 1e-3);
            AddSource(first, 10, SourceKind::Voltage, amplitude);
            AddLoad(first, 10, LoadKind::PortMarker, 0.0, 0.0);
            AddLoad(second, 10, LoadKind::PortMarker, 0.0, 0.0);
            AddLine(SegmentCentre(first, 10), SegmentCentre(second, 10), 50.0, 0.3);
            ValidateLinePorts(*ModelWireList, *ModelTransLineList, AppSettings);
            return 43;
        }
        }
        return 0;
    }

    // What a run of the case gave, every current over the amplitude.
    struct Outcome {
        std::vector<complexd> currents;
        std::vector<complexd> impedances;  // of every source
        std::vector<complexd> pattern;     // E-theta over the grid
        PowerRecord power;
    };

    Outcome Run(Model model, double amplitude, bool single)
    {
        ClearModel();
        const std::uint16_t rows = Build(model, amplitude);
        AppSettings.SizeThreshold = single ? 0 : 4000;
        AppSettings.PhiStart = 0.0;
        AppSettings.PhiStep = 30.0 * kPi / 180.0;
        AppSettings.PhiStop = 2.0 * kPi;
        AppSettings.ThetaStart = 0.0;
        AppSettings.ThetaStep = 5.0 * kPi / 180.0;
        AppSettings.ThetaStop = kPi;
        const StepRun currents = RunStep(0);
        EXPECT_EQ(currents.FailureNotice, "");
        EXPECT_EQ(currents.RetryNote, "") << "the solve keeps its own precision";
        Outcome out;
        out.currents = ReadRecord(ResultFileName::Current, 0, rows);
        if (AppSettings.IncidentWave == 0) {
            const auto firstPort =
                static_cast<std::uint16_t>(rows - ModelTransLineList->PortUnknowns);
            out.impedances.resize(model == Model::TwoSources ? 2 : 1);
            InputImpedances(*ModelWireList, firstPort, out.currents.data(),
                            AppSettings.Frequencies[0], out.impedances.data());
        }
        for (complexd& i : out.currents)
            i /= amplitude;
        if (model == Model::Dipole) {
            RunStep(1);
            out.pattern = ReadRecord(ResultFileName::Etheta, 0, 13, 37);
            for (complexd& e : out.pattern)
                e /= amplitude;
            out.power = ReadPower(0);
        }
        return out;
    }
};

// |a - b| relative to the largest magnitude of b.
double Deviation(const std::vector<complexd>& a, const std::vector<complexd>& b)
{
    double peak = 0.0, worst = 0.0;
    for (std::size_t k = 0; k < b.size(); ++k) {
        peak = std::max(peak, std::abs(b[k]));
        worst = std::max(worst, std::abs(a[k] - b[k]));
    }
    return worst / peak;
}

// Every figure of the case within 0.01 % of the same model driven at 1 in
// double precision: the currents per unit amplitude, each source's input
// impedance, and for the dipole the pattern per unit amplitude, the gain and
// the direction of the maximum.
TEST_P(SourceAmplitudeTest, FiguresIndependentOfTheAmplitude)
{
    const AmplitudeCase& c = GetParam();
    const Outcome reference = Run(c.model, 1.0, false);
    const Outcome got = Run(c.model, c.amplitude, c.single);

    ASSERT_EQ(got.currents.size(), reference.currents.size());
    EXPECT_LT(Deviation(got.currents, reference.currents), 1e-4);
    ASSERT_EQ(got.impedances.size(), reference.impedances.size());
    for (std::size_t k = 0; k < got.impedances.size(); ++k) {
        SCOPED_TRACE(k);
        const complexd z = got.impedances[k];
        const complexd zr = reference.impedances[k];
        EXPECT_LT(std::abs(z - zr), 1e-4 * std::abs(zr)) << z << " against " << zr;
    }
    if (c.model != Model::Dipole)
        return;
    // The dipole's own answer: 83.30 + j40.49 ohm.
    EXPECT_NEAR(got.impedances[0].real(), 83.30, 0.01);
    EXPECT_NEAR(got.impedances[0].imag(), 40.49, 0.01);
    EXPECT_LT(Deviation(got.pattern, reference.pattern), 1e-4);
    const double gain = got.power.PeakDensity / got.power.InputPower;
    const double referenceGain = reference.power.PeakDensity / reference.power.InputPower;
    EXPECT_NEAR(gain / referenceGain, 1.0, 1e-4);
    EXPECT_NEAR(got.power.InputPower / (c.amplitude * c.amplitude), reference.power.InputPower,
                1e-4 * reference.power.InputPower);
    EXPECT_EQ(got.power.ThetaOfMax, reference.power.ThetaOfMax);
    EXPECT_EQ(got.power.PhiOfMax, reference.power.PhiOfMax);
}

std::vector<AmplitudeCase> AmplitudeCases()
{
    struct Named {
        const char* name;
        Model model;
    };
    const Named models[] = {{"dipole", Model::Dipole},
                            {"two sources", Model::TwoSources},
                            {"current source", Model::CurrentSource},
                            {"incident wave", Model::IncidentWave},
                            {"line ports", Model::LinePorts}};
    const struct {
        const char* name;
        double value;
    } amplitudes[] = {
        {"1e-100", 1e-100}, {"1e-60", 1e-60}, {"1e-42", 1e-42}, {"1", 1.0}, {"1e99", 1e99}};
    std::vector<AmplitudeCase> cases;
    static std::vector<std::string> names;
    names.reserve(std::size(models) * std::size(amplitudes) * 2);
    for (const Named& m : models)
        for (const auto& a : amplitudes)
            for (bool single : {false, true}) {
                names.push_back(std::string(m.name) + " at " + a.name +
                                (single ? " single" : " double"));
                cases.push_back({names.back().c_str(), m.model, a.value, single});
            }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Amplitudes, SourceAmplitudeTest, ::testing::ValuesIn(AmplitudeCases()),
                         [](const ::testing::TestParamInfo<AmplitudeCase>& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

// The power of two of the excitation: 1 for a source of 1 V (the run of
// such a model is the same as unscaled), the largest source brought to
// [1, 2), the incident field times the longest segment likewise, and 1
// where there is nothing to scale.
TEST_F(SolverTest, ExcitationScaleBringsTheLargestEntryToUnitOrder)
{
    Wire* w = AddLinear({0.0, 0.0, -0.25}, {0.0, 0.0, 0.25}, 25, 1e-3);
    AppSettings.RunFrequency = 3e8;
    EXPECT_EQ(ExcitationScale(*ModelWireList, AppSettings), 1.0) << "no source";
    WireSource* s = AddSource(w, 12, SourceKind::Voltage, 1.0);
    EXPECT_EQ(ExcitationScale(*ModelWireList, AppSettings), 1.0);
    s->Amplitude = 1.999;
    EXPECT_EQ(ExcitationScale(*ModelWireList, AppSettings), 1.0);
    s->Amplitude = 2.0;
    EXPECT_EQ(ExcitationScale(*ModelWireList, AppSettings), 0.5);
    s->Amplitude = -1e-60;
    const double scale = ExcitationScale(*ModelWireList, AppSettings);
    EXPECT_GE(1e-60 * scale, 1.0);
    EXPECT_LT(1e-60 * scale, 2.0);
    int exponent = 0;
    EXPECT_EQ(std::frexp(scale, &exponent), 0.5) << "a power of two";
    // The largest part of the largest source rules: 3 A into 50 - j40 ohm.
    WireSource* c = AddSource(w, 3, SourceKind::Current, 3.0);
    c->R = 50.0;
    c->LCX = -40.0;
    EXPECT_EQ(ExcitationScale(*ModelWireList, AppSettings), 1.0 / 128.0);

    AppSettings.IncidentWave = 1;
    AppSettings.IncidentEMajor = 1e-60;
    AppSettings.IncidentAxialRatio = 0.5;
    const double wave = ExcitationScale(*ModelWireList, AppSettings);
    EXPECT_GE(1e-60 * 0.02 * wave, 1.0);
    EXPECT_LT(1e-60 * 0.02 * wave, 2.0);
    AppSettings.IncidentAxialRatio = 4.0;
    EXPECT_EQ(ExcitationScale(*ModelWireList, AppSettings), wave / 4.0);
    AppSettings.IncidentEMajor = 0.0;
    EXPECT_EQ(ExcitationScale(*ModelWireList, AppSettings), 1.0);
}

}  // namespace
