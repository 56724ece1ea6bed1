// The digits Rin and Xin show (InputImpedanceErrors, engine/ImpedanceError.h)
// held to what another machine's arithmetic leaves of them: each model is
// solved once as it is and again under relative noise of n eps on every
// element of its matrix and excitation (RoundingNoise, six seeds), which
// must move R and X by at most half their errors; under noise of n eps / 2
// the impedance rounded at the decade of its error must read the same
// within one unit of its last digit. Ordinary models keep all six digits.
#include "solver_fixture.h"

#include "engine/ImpedanceError.h"
#include "engine/InputJudgement.h"
#include "model/Circle.h"
#include "solver/RoundingNoise.h"

#include <cmath>

namespace {

using namespace solvertest;

struct DigitCase {
    const char* name;
    bool loop;      // a circle of radius `size`, else a straight dipole `size` long
    double size;    // m
    double radius;  // wire radius, m
    std::uint16_t segments;
    double f;      // Hz
    bool current;  // a current source behind 1 Mohm, else 1 V
    double load;   // ohms of a resistive load, < 0 none
    bool rAll;     // Rin keeps all six digits
    bool xAll;     // Xin keeps all six digits
};

const DigitCase kDigitCases[] = {
    {"loop_5cm_1MHz", true, 0.05, 1e-3, 24, 1e6, false, -1.0, false, true},
    {"loop_5cm_100kHz", true, 0.05, 1e-3, 24, 1e5, false, -1.0, false, true},
    {"loop_5cm_10kHz", true, 0.05, 1e-3, 24, 1e4, false, -1.0, false, false},
    {"loop_5cm_2400Hz", true, 0.05, 1e-3, 24, 2.4e3, false, -1.0, false, false},
    {"loop_10cm_48_10kHz", true, 0.1, 5e-4, 48, 1e4, false, -1.0, false, false},
    {"loop_10cm_96_100kHz", true, 0.1, 5e-4, 96, 1e5, false, -1.0, false, false},
    {"loop_1m_18_100Hz", true, 1.0, 1e-3, 18, 100.0, false, -1.0, false, false},
    {"loop_5cm_current_100kHz", true, 0.05, 1e-3, 24, 1e5, true, -1.0, false, true},
    {"loop_5cm_lossy_10kHz", true, 0.05, 1e-3, 24, 1e4, false, 1.0, true, false},
    {"half_wave_21", false, 0.5, 1e-3, 21, 2.9e8, false, -1.0, true, true},
    {"half_wave_101", false, 0.5, 1e-3, 101, 2.9e8, false, -1.0, true, true},
    {"half_wave_current", false, 0.5, 1e-3, 21, 2.9e8, true, -1.0, true, true},
    {"short_1m_1MHz", false, 1.0, 1e-3, 21, 1e6, false, -1.0, true, true},
    {"short_1m_101_100kHz", false, 1.0, 1e-3, 101, 1e5, false, -1.0, true, true},
    {"short_1m_101_1kHz", false, 1.0, 1e-3, 101, 1e3, false, -1.0, false, true},
    {"short_1m_current_1MHz", false, 1.0, 1e-3, 21, 1e6, true, -1.0, true, true},
    {"dipole_10m_201_10MHz", false, 10.0, 1e-3, 201, 1e7, false, -1.0, true, true},
    {"lossy_1m_10MHz", false, 1.0, 1e-3, 21, 1e7, false, 50.0, true, true},
};

void PrintTo(const DigitCase& c, std::ostream* out) { *out << c.name; }

class ImpedanceDigits : public SolverTest, public ::testing::WithParamInterface<DigitCase> {
protected:
    static void Build(const DigitCase& c)
    {
        ClearModel();
        Wire* w = nullptr;
        if (c.loop) {
            auto l = std::make_unique<Circle>();
            const double r = c.size;
            l->SetSectionAndMaterial(c.segments, SectionKind::Circular, c.radius, 0.0, 0.0, 2.0,
                                     1.0, 0.0);
            l->SetByThreePoints(r, 0.0, 0.0, r * std::cos(2.0 * kPi / 3.0), 0.0,
                                r * std::sin(2.0 * kPi / 3.0), r * std::cos(4.0 * kPi / 3.0), 0.0,
                                r * std::sin(4.0 * kPi / 3.0), true);
            w = l.get();
            ModelWireList->Append(std::move(l));
        } else {
            w = AddLinear({0.0, 0.0, -c.size / 2}, {0.0, 0.0, c.size / 2}, c.segments, c.radius);
        }
        const auto middle = static_cast<std::uint16_t>(c.segments / 2);
        WireSource* s = AddSource(w, c.loop ? std::uint16_t{0} : middle,
                                  c.current ? SourceKind::Current : SourceKind::Voltage);
        if (c.current) {
            s->ImpedanceKind = LoadKind::SeriesRL;
            s->R = 1e6;
        }
        if (c.load >= 0.0)
            AddLoad(w, static_cast<std::uint16_t>(c.segments / 4), LoadKind::ResistanceReactance,
                    c.load, 0.0);
    }

    // The first source's input impedance of a run at f, and its errors.
    bool Solve(double f, complexd& z, ImpedanceError* error)
    {
        SetFrequencies({f});
        const StepRun run = RunStep(0);
        if (run.ResultStates.empty()) {
            SolverResultFiles.CloseAll();
            return false;
        }
        const std::vector<complexd> i = ReadRecord(ResultFileName::Current, 0, ModelUnknowns());
        SolverResultFiles.CloseAll();
        std::vector<complexd> zs(1);
        InputImpedances(*ModelWireList, ModelUnknowns(), i.data(), f, zs.data());
        z = zs.front();
        if (error != nullptr) {
            const double bound = ModelResistanceBound(*ModelWireList, *ModelConnectList,
                                                      *ModelGNDConnectList, AppSettings);
            *error = InputImpedanceErrors(*ModelWireList, ModelUnknowns(), i.data(), f, bound,
                                          AppSettings)
                         .front();
        }
        return true;
    }

    void TearDown() override
    {
        currents::TestRoundingNoise = {};
        SolverTest::TearDown();
    }
};

// The place of the last digit a value within `error` shows (NumberWithin:
// the error's decade, no finer than six significant digits).
double LastPlace(double value, double error)
{
    const double six = std::pow(10.0, std::floor(std::log10(std::abs(value))) - 5.0);
    return std::max(six, std::pow(10.0, std::floor(std::log10(error))));
}

bool KeepsAll(double value, double error)
{
    return std::floor(std::log10(error)) <= std::floor(std::log10(std::abs(value))) - 5.0;
}

TEST_P(ImpedanceDigits, EveryDigitShownHoldsUnderOtherRounding)
{
    const DigitCase& c = GetParam();
    Build(c);
    complexd z;
    ImpedanceError error;
    ASSERT_TRUE(Solve(c.f, z, &error)) << "the run stopped";
    ASSERT_GT(error.resistance, 0.0);
    ASSERT_GT(error.reactance, 0.0);
    EXPECT_EQ(KeepsAll(z.real(), error.resistance), c.rAll)
        << "R " << z.real() << " within " << error.resistance;
    EXPECT_EQ(KeepsAll(z.imag(), error.reactance), c.xAll)
        << "X " << z.imag() << " within " << error.reactance;
    // The error bounds what other rounding does, with room to spare.
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        currents::TestRoundingNoise = {1.0, seed};
        complexd other;
        ASSERT_TRUE(Solve(c.f, other, nullptr)) << "seed " << seed;
        EXPECT_LE(std::abs(other.real() - z.real()), 0.5 * error.resistance)
            << "seed " << seed << ": R " << z.real() << " against " << other.real();
        EXPECT_LE(std::abs(other.imag() - z.imag()), 0.5 * error.reactance)
            << "seed " << seed << ": X " << z.imag() << " against " << other.imag();
    }
    // The digits shown read alike under rounding below the fill's own
    // (n eps / 2), but for one unit of the last (a value at a rounding
    // edge).
    const double rPlace = LastPlace(z.real(), error.resistance);
    const double xPlace = LastPlace(z.imag(), error.reactance);
    const auto shown = [](double v, double place) { return std::round(v / place) * place; };
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        currents::TestRoundingNoise = {0.5, seed};
        complexd other;
        ASSERT_TRUE(Solve(c.f, other, nullptr)) << "seed " << seed;
        // A resistance within its error of 0 reads 0 and is not compared.
        if (std::abs(z.real()) > error.resistance) {
            EXPECT_LE(std::abs(shown(other.real(), rPlace) - shown(z.real(), rPlace)),
                      rPlace * 1.000001)
                << "seed " << seed << ": R " << z.real() << " against " << other.real()
                << ", last digit " << rPlace;
        }
        EXPECT_LE(std::abs(shown(other.imag(), xPlace) - shown(z.imag(), xPlace)),
                  xPlace * 1.000001)
            << "seed " << seed << ": X " << z.imag() << " against " << other.imag()
            << ", last digit " << xPlace;
    }
}

INSTANTIATE_TEST_SUITE_P(Models, ImpedanceDigits, ::testing::ValuesIn(kDigitCases),
                         [](const ::testing::TestParamInfo<DigitCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
