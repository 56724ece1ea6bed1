// Runs on the stored factors of an earlier run: the same answer and the same
// verdict as a run from scratch of the same model, after a change of a
// line's length (which keeps the factors), in double and single precision;
// and a factor file that cannot be read is dropped, the run solved from
// scratch and the notes told so.
#include "solver_fixture.h"

#include "engine/InputImpedance.h"
#include "engine/LinePorts.h"
#include "files/ResultFiles.h"
#include "solver/StoredFactors.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace stored_factor_runs {

using namespace solvertest;

// The speed of light of the model's constants.
inline const double kLight = 1.0 / std::sqrt(kEpsilon0 * kMu0);

// A dipole along z fed at its middle segment through a lossless line from
// a one-segment feed wire a quarter wavelength off on x, which carries the
// voltage source; the line is `first` metres long for the run that stores
// the factors and `second` for the run after the change.
struct LineCase {
    const char* name;
    double f;  // Hz
    double dipole;
    std::uint16_t segments;  // odd
    double z0;
    double first;
    double second;
    bool single;  // the Setup's size threshold below the unknown count
    // The rerun solves on the stored factors (false: their judgement needs
    // what they do not hold, and they are dropped).
    bool onFactors;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class StoredFactorRuns : public SolverTest, public ::testing::WithParamInterface<LineCase> {
protected:
    void SetUp() override
    {
        SolverTest::SetUp();
        AppSettings.FrequencyUnitFactor = 1e-6;
        std::snprintf(AppSettings.FrequencyUnitText, sizeof AppSettings.FrequencyUnitText, "MHz");
        AppSettings.QuadTolerance = 1e-3;
    }

    static void BuildModel(const LineCase& c)
    {
        ClearModel();
        const double lambda = kLight / c.f;
        Wire* element =
            AddLinear({0.0, 0.0, -0.5 * c.dipole}, {0.0, 0.0, 0.5 * c.dipole}, c.segments, 1e-3);
        const double x = 0.2475 * lambda, half = 1e-3 * lambda;
        Wire* feed = AddLinear({x, 0.0, -half}, {x, 0.0, half}, 1, 1e-3);
        const auto port = static_cast<std::uint16_t>(c.segments / 2);
        AddSource(feed, 0);
        AddLoad(feed, 0, LoadKind::PortMarker, 0.0, 0.0);
        AddLoad(element, port, LoadKind::PortMarker, 0.0, 0.0);
        AddLine(SegmentCentre(element, port), SegmentCentre(feed, 0), c.z0, c.first);
        ValidateLinePorts(*ModelWireList, *ModelTransLineList, AppSettings);
        ASSERT_EQ(ModelTransLineList->ActiveCount, 1);
    }
};

// Run at the first length (kept, its factors stored), the line set to the
// second length (the factors stay ready, as the Transmission Lines dialog
// leaves them), run again, then the same model run from scratch: both give
// the same verdict, and where kept the same impedance.
TEST_P(StoredFactorRuns, GiveTheAnswerAndVerdictOfAFreshRun)
{
    const LineCase& c = GetParam();
    BuildModel(c);
    SetFrequencies({c.f});
    AppSettings.SizeThreshold = c.single ? 1 : 4000;
    AppSettings.NgfEnabled = 1;
    AppSettings.NgfReady = 0;
    const FirstSourceRun stored = RunFirstSourceAsSet(c.f);
    ASSERT_TRUE(stored.kept) << stored.notice;
    ASSERT_EQ(AppSettings.NgfReady, 1);

    ModelTransLineList->Head()->Length = c.second;
    const FirstSourceRun again = RunFirstSourceAsSet(c.f);
    EXPECT_EQ(AppSettings.NgfReady, 1) << "the factors of the unchanged matrix stay";

    AppSettings.NgfReady = 0;
    const FirstSourceRun fresh = RunFirstSourceAsSet(c.f);

    std::printf("%s: on the stored factors %s %.7g %+.7g j (%s), from scratch %s %.7g %+.7g j\n",
                c.name, again.kept ? "kept" : again.caption.c_str(), again.z.real(), again.z.imag(),
                again.filled ? again.factorsNote.c_str() : "not filled",
                fresh.kept ? "kept" : fresh.caption.c_str(), fresh.z.real(), fresh.z.imag());
    // The rerun after a line edit solves on the stored factors, or drops
    // them where their judgement needs what they do not hold, and says so.
    EXPECT_EQ(!again.filled, c.onFactors) << again.factorsNote;
    EXPECT_EQ(again.factorsNote.empty(), !again.filled) << again.factorsNote;
    EXPECT_EQ(again.kept, fresh.kept) << again.notice << " / " << fresh.notice;
    EXPECT_EQ(again.caption, fresh.caption);
    EXPECT_EQ(again.notice, fresh.notice);
    if (again.kept && fresh.kept) {
        EXPECT_LE(std::abs(again.z - fresh.z), 1e-9 * std::abs(fresh.z))
            << again.z << " against " << fresh.z;
    }
}

// c / 2f at 14 MHz is 10.7068735 m (to 9 digits), at 30 MHz 4.99654097 m.
INSTANTIATE_TEST_SUITE_P(
    LineLengths, StoredFactorRuns,
    ::testing::Values(LineCase{"full-wave dipole, 450 ohm, to a half wave", 14e6, 21.413747, 41,
                               450.0, 9.957392355, 10.7068735, false, true},
                      LineCase{"the same in single precision", 14e6, 21.413747, 41, 450.0,
                               9.957392355, 10.7068735, true, true},
                      LineCase{"full-wave dipole, 450 ohm, to a quarter wave", 14e6, 21.413747, 41,
                               450.0, 9.957392355, 5.35343675, false, true},
                      LineCase{"full-wave dipole, 450 ohm, to 0.9 wavelength", 14e6, 21.413747, 41,
                               450.0, 9.957392355, 19.2723723, true, true},
                      LineCase{"0.5 m dipole, 100 ohm, to a half wave", 30e6, 0.5, 11, 100.0, 2.0,
                               4.99654097, false, true},
                      LineCase{"the same in single precision", 30e6, 0.5, 11, 100.0, 2.0,
                               4.99654097, true, true},
                      LineCase{"0.5 m dipole, 100 ohm, to 0.4999995 wavelength", 30e6, 0.5, 11,
                               100.0, 2.0, 4.99653597, true, true},
                      LineCase{"0.5 m dipole, 100 ohm, to a whole wave", 30e6, 0.5, 11, 100.0, 2.0,
                               9.99308193, false, true}),
    [](const ::testing::TestParamInfo<LineCase>& info) {
        return "case" + std::to_string(info.index);
    });

// Two 4.8 m dipoles 2.5 m apart at 30 MHz, each driven on its middle
// segment (1 V, and `amplitude` V at the phase of the ratio V1 / V2 a line
// of `halves` half waves forces), tied by a lossless line between those
// segments. The factors are stored in single precision with the line at
// 0.3 wavelength; the line is then set near its half waves (`metres` as
// typed, or n half waves moved by `ulps` steps of the last digit and by
// `offset` wavelengths). Near there the sources' rounding to single
// precision leaves the line's current to rounding, and a run from scratch
// solves the frequency again in double precision.
struct TiedRerun {
    const char* name;
    double z0;  // negative: a crossed line
    int halves;
    double amplitude;
    int ulps = 0;
    double offset = 0.0;
    double metres = 0.0;
};

void PrintTo(const TiedRerun& c, std::ostream* os) { *os << c.name; }

constexpr double kTiedF = 30e6;

double RerunMetres(const TiedRerun& c)
{
    double l = c.metres > 0.0 ? c.metres : c.halves * kLight / (2.0 * kTiedF);
    for (int k = 0; k < std::abs(c.ulps); ++k)
        l = std::nextafter(l, c.ulps > 0 ? 1e300 : 0.0);
    return l + c.offset * kLight / kTiedF;
}

// Both sources' impedances of a run, or its stop, and whether it ran on
// the stored factors.
struct TiedOutcome {
    bool kept = false;
    std::array<complexd, 2> z{};
    std::string caption;
    std::string notice;
    bool filled = false;
    std::string factorsNote;
};

class SingleTiedReruns : public SolverTest, public ::testing::WithParamInterface<TiedRerun> {
protected:
    void SetUp() override
    {
        SolverTest::SetUp();
        AppSettings.FrequencyUnitFactor = 1e-6;
        std::snprintf(AppSettings.FrequencyUnitText, sizeof AppSettings.FrequencyUnitText, "MHz");
    }

    static void BuildModel(const TiedRerun& c)
    {
        ClearModel();
        Wire* first = AddLinear({0.0, 0.0, -2.4}, {0.0, 0.0, 2.4}, 21, 0.001);
        Wire* second = AddLinear({2.5, 0.0, -2.4}, {2.5, 0.0, 2.4}, 21, 0.001);
        const double ratio = (c.z0 < 0.0 ? -1.0 : 1.0) * (c.halves % 2 == 0 ? 1.0 : -1.0);
        AddSource(first, 10);
        AddSource(second, 10, SourceKind::Voltage, c.amplitude, ratio > 0.0 ? 0.0 : kPi);
        AddLoad(first, 10, LoadKind::PortMarker, 0.0, 0.0);
        AddLoad(second, 10, LoadKind::PortMarker, 0.0, 0.0);
        AddLine(SegmentCentre(first, 10), SegmentCentre(second, 10), c.z0, 0.3 * kLight / kTiedF);
        ValidateLinePorts(*ModelWireList, *ModelTransLineList, AppSettings);
        ASSERT_EQ(ModelTransLineList->ActiveCount, 1);
    }

    TiedOutcome Run()
    {
        const FirstSourceRun run = RunFirstSourceAsSet(kTiedF);
        TiedOutcome out{run.kept, {}, run.caption, run.notice, run.filled, run.factorsNote};
        if (run.kept)
            out.z = {run.all.at(0), run.all.at(1)};
        return out;
    }
};

// Stored at 0.3 wavelength, the line set near its half waves, run again on
// the stored factors, then the same model run from scratch: the same
// verdict and words, and where kept both sources' impedances within 1e-6.
// A rerun the factors cannot judge drops them and says so.
TEST_P(SingleTiedReruns, GiveTheAnswerOrTheStopOfAFreshRun)
{
    const TiedRerun& c = GetParam();
    BuildModel(c);
    SetFrequencies({kTiedF});
    AppSettings.SizeThreshold = 0;
    AppSettings.NgfEnabled = 1;
    AppSettings.NgfReady = 0;
    const TiedOutcome stored = Run();
    ASSERT_TRUE(stored.kept) << stored.caption << " / " << stored.notice;
    ASSERT_EQ(AppSettings.NgfReady, 1);

    ModelTransLineList->Head()->Length = RerunMetres(c);
    const TiedOutcome again = Run();

    AppSettings.NgfReady = 0;
    const TiedOutcome fresh = Run();

    std::printf("%s (%.17g m): again %s %.7g %+.7g j (%s), fresh %s %.7g %+.7g j\n", c.name,
                RerunMetres(c), again.kept ? "kept" : again.caption.c_str(), again.z[0].real(),
                again.z[0].imag(), again.filled ? "from scratch" : "on the factors",
                fresh.kept ? "kept" : fresh.caption.c_str(), fresh.z[0].real(), fresh.z[0].imag());
    EXPECT_EQ(again.kept, fresh.kept) << again.notice << " / " << fresh.notice;
    EXPECT_EQ(again.caption, fresh.caption);
    EXPECT_EQ(again.notice, fresh.notice);
    if (again.kept && fresh.kept) {
        for (std::size_t k = 0; k < 2; ++k)
            EXPECT_LE(std::abs(again.z[k] - fresh.z[k]), 1e-6 * std::abs(fresh.z[k]))
                << "source " << k + 1 << ": " << again.z[k] << " against " << fresh.z[k];
    }
    // On the factors, or solved from scratch with the note saying why.
    EXPECT_EQ(again.factorsNote,
              again.filled ? std::string(FactorDropNote(FactorDrop::Unjudged)) : std::string());
}

INSTANTIATE_TEST_SUITE_P(
    NearHalfWaves, SingleTiedReruns,
    ::testing::Values(TiedRerun{"TypedOneMillionthPastAHalfWave", 50.0, 1, 1.00001, 0, 0.0,
                                4.99655096},
                      TiedRerun{"OneMillionthShortOfAHalfWave", 50.0, 1, 1.00001, 0, -1e-6},
                      TiedRerun{"OneMillionthPastAHalfWave", 50.0, 1, 1.00001, 0, 1e-6},
                      TiedRerun{"TenMillionthsPastAHalfWave", 50.0, 1, 1.00001, 0, 1e-5},
                      TiedRerun{"AtAHalfWave", 50.0, 1, 1.00001},
                      TiedRerun{"ThreeStepsPastAHalfWave", 50.0, 1, 1.00001, 3},
                      TiedRerun{"ThirtyStepsShortOfAHalfWave", 50.0, 1, 1.00001, -30},
                      TiedRerun{"EqualSourcesAtAHalfWave", 50.0, 1, 1.0},
                      TiedRerun{"EqualSourcesTenStepsPast", 300.0, 1, 1.0, 10},
                      TiedRerun{"Z0300OneMillionthShort", 300.0, 1, 1.00001, 0, -1e-6},
                      TiedRerun{"Z0600WholeWaveOneMillionthPast", 600.0, 2, 1.00001, 0, 1e-6},
                      TiedRerun{"Z075WholeWaveOneMillionthShort", 75.0, 2, 1.00001, 0, -1e-6},
                      TiedRerun{"CrossedZ0300OneMillionthPast", -300.0, 1, 1.00001, 0, 1e-6},
                      TiedRerun{"HalfSourceOneMillionthPast", 50.0, 1, 0.5, 0, 1e-6},
                      TiedRerun{"ATenthOffAHalfWave", 50.0, 1, 1.00001, 0, 0.1}),
    [](const ::testing::TestParamInfo<TiedRerun>& info) { return std::string(info.param.name); });

// How a factor file is damaged after the run that stored it.
struct Damage {
    const char* name;
    std::function<void(const std::filesystem::path&, std::uintmax_t record)> apply;
    FactorDrop why;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// Writes `bytes` at `offset` of the file.
void Overwrite(const std::filesystem::path& file, std::uintmax_t offset, const std::string& bytes)
{
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Bytes(std::int32_t value)
{
    std::string b(sizeof value, '\0');
    std::memcpy(b.data(), &value, sizeof value);
    return b;
}

class UnreadableFactors : public SolverTest, public ::testing::WithParamInterface<Damage> {};

// A dipole of 21 segments at two frequencies, its factors stored; the file
// damaged; Run: the run completes from scratch with the currents of a run
// from scratch, the mark is cleared and the notes line says so; the next
// run stores new factors.
TEST_P(UnreadableFactors, AreDroppedAndTheRunSolvesFromScratch)
{
    const Damage& d = GetParam();
    Wire* w = AddLinear({0.0, 0.0, -0.25}, {0.0, 0.0, 0.25}, 21, 1e-3);
    AddSource(w, 10);
    SetFrequencies({2.5e8, 3e8});
    AppSettings.NgfEnabled = 1;
    AppSettings.NgfReady = 0;
    RunStep(0);
    ASSERT_EQ(AppSettings.NgfReady, 1);
    const std::string fresh = FileText(ResultFileName::Current);
    ASSERT_EQ(FileSize(ResultFileName::Ngf), 2 * GreenRecordSize(21, false));

    d.apply(FilePath(ResultFileName::Ngf), GreenRecordSize(21, false));
    const StepRun run = RunStep(0);
    EXPECT_EQ(run.ResultStates, std::vector<std::uint32_t>{1}) << run.Calls.back();
    EXPECT_EQ(run.FailureNotice, "");
    EXPECT_EQ(run.FactorsNote, FactorDropNote(d.why));
    EXPECT_NE(run.FactorsNote, "");
    EXPECT_EQ(AppSettings.NgfReady, 0);
    const std::string currents = FileText(ResultFileName::Current);
    ASSERT_EQ(currents.size(), fresh.size());
    std::ofstream(FilePath("fresh.tmp"), std::ios::binary) << fresh;
    for (std::uint16_t i = 0; i < 2; ++i) {
        const std::vector<complexd> a = ReadRecord(ResultFileName::Current, i, 21);
        const std::vector<complexd> b = ReadRecord("fresh.tmp", i, 21);
        for (std::size_t k = 0; k < 21; ++k)
            EXPECT_LE(std::abs(a[k] - b[k]), 1e-12 * std::abs(b[10])) << i << " " << k;
    }

    // The next run stores factors of its own.
    const StepRun next = RunStep(0);
    EXPECT_EQ(next.FactorsNote, "");
    EXPECT_EQ(AppSettings.NgfReady, 1);
    EXPECT_EQ(FileSize(ResultFileName::Ngf), 2 * GreenRecordSize(21, false));
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableFactors,
    ::testing::Values(Damage{"of another unknown count",
                             [](const std::filesystem::path& f, std::uintmax_t) {
                                 Overwrite(f, 0, std::string("\x17\x00", 2));
                             },
                             FactorDrop::Damaged},
                      Damage{"empty",
                             [](const std::filesystem::path& f, std::uintmax_t) {
                                 std::filesystem::resize_file(f, 0);
                             },
                             FactorDrop::Damaged},
                      Damage{"cut short in its second record",
                             [](const std::filesystem::path& f, std::uintmax_t record) {
                                 std::filesystem::resize_file(f, record + record / 2);
                             },
                             FactorDrop::Damaged},
                      Damage{"a pivot of its second record outside the matrix",
                             [](const std::filesystem::path& f, std::uintmax_t record) {
                                 Overwrite(f, 2 * record - 28 - 2 * 16 * 21 - 4, Bytes(21 * 16));
                             },
                             FactorDrop::Damaged},
                      Damage{"one bit of a factor in the middle of its first record",
                             [](const std::filesystem::path& f, std::uintmax_t) {
                                 std::string b;
                                 {
                                     std::ifstream in(f, std::ios::binary);
                                     b.assign(std::istreambuf_iterator<char>(in), {});
                                 }
                                 const std::size_t at = 10 + 16 * (21 * 21 / 2) + 3;
                                 Overwrite(f, at, std::string(1, static_cast<char>(b[at] ^ 0x10)));
                             },
                             FactorDrop::Damaged},
                      Damage{"many bytes of its second record's factors",
                             [](const std::filesystem::path& f, std::uintmax_t record) {
                                 Overwrite(f, record + 200, std::string(3000, '\x5a'));
                             },
                             FactorDrop::Damaged},
                      Damage{"its first record's probe",
                             [](const std::filesystem::path& f, std::uintmax_t record) {
                                 Overwrite(f, record - 8 - 16, std::string(4, '\x01'));
                             },
                             FactorDrop::Damaged},
                      Damage{"its second record's check",
                             [](const std::filesystem::path& f, std::uintmax_t record) {
                                 Overwrite(f, 2 * record - 8, std::string(8, '\0'));
                             },
                             FactorDrop::Damaged},
                      Damage{"in the layout before the origin and check",
                             [](const std::filesystem::path& f, std::uintmax_t record) {
                                 // Each record without its last 20 + 2 x 16 x 21 bytes.
                                 std::string b;
                                 {
                                     std::ifstream in(f, std::ios::binary);
                                     b.assign(std::istreambuf_iterator<char>(in), {});
                                 }
                                 const std::size_t body = record - 20 - 2 * 16 * 21;
                                 const std::string old = b.substr(0, body) + b.substr(record, body);
                                 std::ofstream(f, std::ios::binary | std::ios::trunc) << old;
                             },
                             FactorDrop::Damaged}),
    [](const ::testing::TestParamInfo<Damage>& info) {
        return "case" + std::to_string(info.index);
    });

// A dipole's run, whose factor file is replaced by the file a run of
// another model or other settings of the same unknown count stored: the
// run drops them, says why and gives the currents of a run from scratch.
// The same model's own factors are used (the control).
struct Other {
    const char* name;
    std::function<void()> change;  // makes the other model from the dipole
    FactorDrop why;                // None: the factors serve
    // What both models add to the dipole before the change (none: nothing).
    std::function<void()> both = {};
};

void PrintTo(const Other& o, std::ostream* os) { *os << o.name; }

class FactorsOfAnotherModel : public SolverTest, public ::testing::WithParamInterface<Other> {
public:
    // The fixture's builders for the table's changes.
    static void Source(Wire* w, std::uint16_t segment) { AddSource(w, segment); }
    static void Load(Wire* w, std::uint16_t segment, double r, double x)
    {
        AddLoad(w, segment, LoadKind::ResistanceReactance, r, x);
    }
    static void Frequencies(const std::vector<double>& f) { SetFrequencies(f); }
    // The dipole's load on its fourth segment, of `kind` and values.
    static void LoadOfKind(std::int32_t kind, double r, double lcx, double c)
    {
        AddLoad(ModelWireList->Head(), 3, kind, r, lcx);
        TheLoad()->C = c;
    }
    static WireLoad* TheLoad() { return ModelWireList->Head()->FindLoad(3); }

    static Wire* Dipole(double half)
    {
        ClearModel();
        Wire* w = AddLinear({0.0, 0.0, -half}, {0.0, 0.0, half}, 21, 1e-3);
        AddSource(w, 10);
        SetFrequencies({2.5e8, 3e8});
        return w;
    }
};

TEST_P(FactorsOfAnotherModel, AreDroppedAndTheNotesSayWhy)
{
    const Other& o = GetParam();
    const AppSettingsBlock setup = AppSettings;
    AppSettings.NgfEnabled = 1;
    AppSettings.NgfReady = 0;
    Dipole(0.24);
    if (o.both)
        o.both();
    o.change();
    ASSERT_EQ(RunStep(0).ResultStates, std::vector<std::uint32_t>{1});
    ASSERT_EQ(AppSettings.NgfReady, 1);
    std::filesystem::copy_file(FilePath(ResultFileName::Ngf), FilePath("other.ngf"));

    const std::uint8_t ngfEnabled = AppSettings.NgfEnabled;
    AppSettings = setup;
    AppSettings.NgfEnabled = ngfEnabled;
    AppSettings.NgfReady = 0;
    Dipole(0.24);
    if (o.both)
        o.both();
    ASSERT_EQ(RunStep(0).ResultStates, std::vector<std::uint32_t>{1});
    ASSERT_EQ(AppSettings.NgfReady, 1);
    std::filesystem::copy_file(FilePath(ResultFileName::Current), FilePath("fresh.tmp"));
    std::filesystem::copy_file(FilePath("other.ngf"), FilePath(ResultFileName::Ngf),
                               std::filesystem::copy_options::overwrite_existing);

    RecordingSink sink;
    const StepRun run = RunStep(0, &sink);
    EXPECT_EQ(run.ResultStates, std::vector<std::uint32_t>{1});
    EXPECT_EQ(run.FailureNotice, "");
    EXPECT_EQ(run.FactorsNote, FactorDropNote(o.why));
    EXPECT_EQ(AppSettings.NgfReady, o.why == FactorDrop::None ? 1 : 0);
    const std::string filling = "SetPhaseState " +
                                std::to_string(ProcessingPhase::PhaseWireElements) + " " +
                                std::to_string(PhaseState::Running);
    bool filled = false;
    for (const std::string& call : run.Calls)
        filled = filled || call == filling;
    EXPECT_EQ(filled, o.why != FactorDrop::None);
    for (std::uint16_t i = 0; i < 2; ++i) {
        const std::vector<complexd> a = ReadRecord(ResultFileName::Current, i, 21);
        const std::vector<complexd> b = ReadRecord("fresh.tmp", i, 21);
        for (std::size_t k = 0; k < 21; ++k)
            EXPECT_LE(std::abs(a[k] - b[k]), 1e-12 * std::abs(b[10])) << i << " " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Models, FactorsOfAnotherModel,
    ::testing::Values(
        Other{"TheSameModel", [] {}, FactorDrop::None},
        Other{"ASourceOfNoImpedanceAdded",
              [] { FactorsOfAnotherModel::Source(ModelWireList->Head(), 0); }, FactorDrop::None},
        Other{"ALongerDipole", [] { FactorsOfAnotherModel::Dipole(0.30); }, FactorDrop::OtherModel},
        Other{"OtherFrequencies",
              [] {
                  FactorsOfAnotherModel::Frequencies({2.6e8, 3e8});
              },
              FactorDrop::OtherModel},
        Other{"TheFrequenciesSwapped",
              [] {
                  FactorsOfAnotherModel::Frequencies({3e8, 2.5e8});
              },
              FactorDrop::OtherModel},
        Other{"APerfectGround",
              [] {
                  AppSettings.EnvironmentKind = 1;
                  AppSettings.GroundHeight = -1.0;
                  AppSettings.GroundZ = -1.0;
              },
              FactorDrop::OtherModel},
        Other{"ALoadInTheMatrix",
              [] {
                  AppSettings.TakeLoads = 1;
                  FactorsOfAnotherModel::Load(ModelWireList->Head(), 3, 50.0, 10.0);
              },
              FactorDrop::OtherModel},
        Other{"AnotherQuadratureTolerance", [] { AppSettings.QuadTolerance *= 0.5; },
              FactorDrop::OtherModel},
        Other{"ASourceImpedance",
              [] {
                  WireSource* s = ModelWireList->Head()->Sources.get();
                  s->ImpedanceKind = LoadKind::ResistanceReactance;
                  s->R = 50.0;
              },
              FactorDrop::OtherModel},
        Other{"AThickerWire",
              [] {
                  Wire* w = ModelWireList->Head();
                  w->EquivalentRadius *= 1.5;
                  w->A *= 1.5;
              },
              FactorDrop::OtherModel},
        Other{"SinglePrecision", [] { AppSettings.SizeThreshold = 1; }, FactorDrop::Damaged},
        // Models that differ only in a load's value: the factors of the
        // other value are another matrix's.
        Other{"TheSameLoad", [] {}, FactorDrop::None,
              [] { FactorsOfAnotherModel::LoadOfKind(LoadKind::ResistanceReactance, 50, 10, 0); }},
        Other{"OnlyALoadsResistance", [] { FactorsOfAnotherModel::TheLoad()->R = 51.0; },
              FactorDrop::OtherModel,
              [] { FactorsOfAnotherModel::LoadOfKind(LoadKind::ResistanceReactance, 50, 10, 0); }},
        Other{"OnlyALoadsReactance", [] { FactorsOfAnotherModel::TheLoad()->LCX = -10.0; },
              FactorDrop::OtherModel,
              [] { FactorsOfAnotherModel::LoadOfKind(LoadKind::ResistanceReactance, 50, 10, 0); }},
        Other{"OnlyAnRlcLoadsCapacitance", [] { FactorsOfAnotherModel::TheLoad()->C = 2e-12; },
              FactorDrop::OtherModel,
              [] { FactorsOfAnotherModel::LoadOfKind(LoadKind::SeriesRLC, 5, 1e-8, 1e-12); }},
        Other{"OnlyAParallelLoadsInductance", [] { FactorsOfAnotherModel::TheLoad()->LCX = 2e-7; },
              FactorDrop::OtherModel,
              [] { FactorsOfAnotherModel::LoadOfKind(LoadKind::ParallelRLC, 1000, 1e-7, 1e-12); }}),
    [](const ::testing::TestParamInfo<Other>& info) { return std::string(info.param.name); });

}  // namespace stored_factor_runs
