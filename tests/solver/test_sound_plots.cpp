// Every far-field plot velmor writes for a model it runs opens in the
// viewers with true read-outs: over a grid of small models (a copper loop
// and a dipole, lossless and lossy down to efficiencies of 1e-20, a dipole
// with loads of negative resistance, in free space, over a perfect and over
// a real ground, 1 kHz to 300 MHz) the far-field step's records are written
// as pattern cuts by the plot writer, read back by the cut reader, and
// passed through the power figures' check that all three viewers make at
// load (the 3D viewer with its single-precision bound). The gain the viewers
// form is velmor's; a directivity they show lies within half a decibel of
// the far-field sphere's own (the peak over the average density that the
// step integrates over the whole sphere), and is left out where input minus
// loss does not give the radiated power (a very lossy model's loss comes to
// its input power, or past it, within the rounding of the solve: the 0.3 m
// copper loop at 1 kHz radiates 4e-18 of its input). An active model's plots
// (a negative loss) were refused.
#include "solver_fixture.h"

#include "files/PlotBodies.h"
#include "files/PlotRecords.h"
#include "model/Circle.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

using namespace solvertest;

namespace {

constexpr double kCopper = 1.7e-8;  // ohm metres

class SoundPlotTest : public SolverTest {
protected:
    // A loop of 0.3 m across in the x-z plane, 1 mm wire of `resistivity`,
    // 24 segments, fed on its first; its centre `lift` above the origin.
    static void AddLoop(double resistivity, double lift)
    {
        auto w = std::make_unique<Circle>();
        w->SetSectionAndMaterial(24, SectionKind::Circular, 1e-3, 0.0, resistivity, 2.0, 1.0, 0.0);
        const double r = 0.15;
        w->SetByThreePoints(r, 0.0, lift, r * std::cos(2.0 * kPi / 3.0), 0.0,
                            lift + r * std::sin(2.0 * kPi / 3.0), r * std::cos(4.0 * kPi / 3.0),
                            0.0, lift + r * std::sin(4.0 * kPi / 3.0), true);
        Wire* p = w.get();
        ModelWireList->Append(std::move(w));
        AddSource(p, 0);
    }

    // A vertical dipole of 0.5 m, 11 segments of 1 mm wire, fed at its
    // centre, with a resistive load of `load` ohms (negative: an active
    // model) on its end segments.
    static void AddDipole(double load, double lift)
    {
        Wire* w = AddLinear({0.0, 0.0, lift - 0.25}, {0.0, 0.0, lift + 0.25}, 11, 1e-3);
        AddSource(w, 5);
        if (load != 0.0) {
            AddLoad(w, 0, LoadKind::ResistanceReactance, load, 0.0);
            AddLoad(w, 10, LoadKind::ResistanceReactance, load, 0.0);
        }
    }

    static void UseGround(std::int32_t kind)
    {
        AppSettings.EnvironmentKind = kind;
        AppSettings.GroundZ = 0.0;
        AppSettings.RealGroundModel = 1;
        AppSettings.GroundEpsR = 13.0;
        AppSettings.GroundMuR = 1.0;
        AppSettings.GroundConductivity = 0.005;
        // The whole sphere in free space, the upper half over a ground.
        AppSettings.FarFieldOption = 0;
        AppSettings.PhiStart = 0.0;
        AppSettings.PhiStep = kPi / 6.0;
        AppSettings.PhiStop = 2.0 * kPi;
        AppSettings.ThetaStart = 0.0;
        AppSettings.ThetaStep = kPi / 12.0;
        AppSettings.ThetaStop = kind == 0 ? kPi : kPi / 2.0;
    }
};

struct PlottedModel {
    const char* name;
    bool loop;
    double loss;  // the loop's resistivity, the dipole's end loads
};

TEST_F(SoundPlotTest, EveryPlotOpensWithVelmorsReadOuts)
{
    const PlottedModel models[] = {
        {"lossless loop", true, 0.0},
        {"copper loop", true, kCopper},
        {"loop of 1000 times copper", true, 1e3 * kCopper},
        {"lossless dipole", false, 0.0},
        {"dipole with 50 ohm loads", false, 50.0},
        {"dipole with 1 Mohm loads", false, 1e6},
        {"dipole with -5 ohm loads", false, -5.0},
    };
    const std::vector<double> frequencies = {1e3, 1e4, 1e6, 3e7, 3e8};
    double leastEfficiency = 1.0;
    int plots = 0;
    int directivitiesLeftOut = 0;
    int activePlots = 0;
    for (const std::int32_t ground : {0, 1, 2}) {
        for (const PlottedModel& m : models) {
            SCOPED_TRACE(testing::Message() << m.name << ", ground kind " << ground);
            ClearModel();
            UseGround(ground);
            const double lift = ground == 0 ? 0.0 : 1.0;
            if (m.loop)
                AddLoop(m.loss, lift);
            else
                AddDipole(m.loss, lift);
            SetFrequencies(frequencies);
            ASSERT_EQ(RunStep(0).FailureNotice, "");
            ASSERT_EQ(RunStep(1).FailureNotice, "");
            const std::uint16_t phiCount = FarFieldPhiCount();
            const std::uint16_t thetaCount = FarFieldThetaCount();
            for (std::uint16_t i = 0; i < frequencies.size(); ++i) {
                SCOPED_TRACE(testing::Message() << frequencies[i] << " Hz");
                const PowerRecord p = ReadPower(i);
                // No input power carries a digit: velmor plots no cut.
                if (!(p.InputPower > 0.0))
                    continue;
                ++plots;
                // velmor's gain over the input power, and the directivity
                // of the far-field sphere: the peak over the average density
                // the step integrates over the whole sphere (the upper half
                // over a ground).
                const double sphere =
                    4.0 * kPi * AppSettings.FarFieldDistance * AppSettings.FarFieldDistance;
                const double gainDbi = 10.0 * std::log10(sphere * p.PeakDensity / p.InputPower);
                const double sphereDirectivityDbi =
                    10.0 * std::log10(p.PeakDensity / p.AverageDensity);
                const double radiated = p.InputPower - p.StructureLoss;
                leastEfficiency =
                    std::min(leastEfficiency, sphere * p.AverageDensity / p.InputPower);
                if (p.StructureLoss < 0.0)
                    ++activePlots;

                // The cut as the plot writer writes it, read as the viewers
                // read it.
                const std::vector<complexd> ePhi =
                    ReadRecord(ResultFileName::Ephi, i, phiCount, thetaCount);
                const std::vector<complexd> eTheta =
                    ReadRecord(ResultFileName::Etheta, i, phiCount, thetaCount);
                std::stringstream bytes;
                platform::BinaryWriter out(bytes);
                WritePatternCutPlot(out, frequencies[i], ePhi, eTheta, 0, 0, p.PeakDensity,
                                    p.AverageDensity, p.InputPower, p.StructureLoss);
                platform::BinaryReader in(bytes);
                PatternCutRecord r;
                ASSERT_NO_THROW(r = ReadPatternCut(in));
                const PowerFigures figures{r.Distance,
                                           r.PeakDensity,
                                           r.AverageDensity,
                                           r.InputPower,
                                           r.StructureLoss,
                                           r.GroundType,
                                           PatternCutPeakOverWholeSphere(r.FarFieldOption)};
                EXPECT_TRUE(figures.PeakOverWholeSphere);
                EXPECT_EQ(PowerFiguresFault(figures, true), nullptr)
                    << PowerFiguresFault(figures, true);
                EXPECT_EQ(PowerFiguresFault(figures, true, std::numeric_limits<float>::max()),
                          nullptr);
                const double viewersGain = 10.0 * std::log10(4.0 * kPi * r.Distance * r.Distance *
                                                             r.PeakDensity / r.InputPower);
                EXPECT_NEAR(viewersGain, gainDbi, 1e-9);
                const char* leftOut = DirectivityOmission(figures);
                if (leftOut) {
                    ++directivitiesLeftOut;
                    // Only input minus loss goes without a directivity.
                    EXPECT_TRUE(DirectivityOverRadiatedPower(r.GroundType)) << leftOut;
                    continue;
                }
                const double viewersDirectivity = DirectivityOverRadiatedPower(r.GroundType)
                                                      ? 4.0 * kPi * r.Distance * r.Distance *
                                                            r.PeakDensity /
                                                            (r.InputPower - r.StructureLoss)
                                                      : r.PeakDensity / r.AverageDensity;
                EXPECT_NEAR(10.0 * std::log10(viewersDirectivity), sphereDirectivityDbi, 0.5)
                    << "input " << p.InputPower << " W, radiated " << radiated << " W";
                EXPECT_GE(10.0 * std::log10(viewersDirectivity), 0.0);
                // An active model radiates more than its sources give.
                if (p.StructureLoss < 0.0 && DirectivityOverRadiatedPower(r.GroundType)) {
                    EXPECT_LT(viewersDirectivity * r.InputPower, sphere * r.PeakDensity);
                }
            }
        }
    }
    // The grid reaches what it is meant to: plots of every efficiency down
    // to the loss rounding past the input power.
    EXPECT_GT(plots, 40);
    EXPECT_GT(directivitiesLeftOut, 0);
    EXPECT_GT(activePlots, 5);
    EXPECT_LT(leastEfficiency, 1e-12);
}

}  // namespace
