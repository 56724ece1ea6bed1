// Decks imported as File > Import Wires > NEC does and run by Run Currents:
// a run is refused only where its currents carry no digit (or where the
// model has coincident wires, which the thin-wire kernel cannot represent),
// not where a condition bound alone is low; a single-precision solve that
// lost its digits is solved again in double precision.
#include "deck_run_fixture.h"

#include "app/SegmentLists.h"

#include "dialogs/shapes/TForm_FieldCut.h"
#include "dialogs/shapes/TForm_FieldCut2.h"
#include "engine/InputImpedance.h"
#include "engine/PowerBudget.h"
#include "files/PlotBodies.h"
#include "files/ResultFiles.h"
#include "files/ResultTable.h"
#include "files/WorkResultFiles.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "platform/BinaryIO.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "results/OneFrequencyPlots.h"
#include "results/Plots3D.h"
#include "results/ResultLists.h"
#include "results/ResultsPages.h"
#include "results/TForm_DataList.h"
#include "results/TForm_FarFieldPoint.h"
#include "results/TForm_SelectFreq.h"
#include "solver/RunFiles.h"
#include "solver/TForm_Processing.h"
#include "solver/Thread_MatrixFilling.h"
#include "support/EventTicker.h"
#include "support/SettingsGuard.h"
#include "support/ShownDigits.h"
#include "support/TestNames.h"
#include "support/XServer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Calls `take(rows, frequency, currents)` for each record of "current.tmp" in
// `folder` (rows, columns as u16, the frequency as f64, then the values).
void ForEachCurrentRecord(
    const QString& folder,
    const std::function<void(std::uint16_t, double, const std::vector<complexd>&)>& take)
{
    std::ifstream in(QDir(folder).filePath("current.tmp").toStdString(), std::ios::binary);
    for (;;) {
        std::uint16_t rows = 0, columns = 0;
        double f = 0.0;
        if (!in.read(reinterpret_cast<char*>(&rows), 2) ||
            !in.read(reinterpret_cast<char*>(&columns), 2) ||
            !in.read(reinterpret_cast<char*>(&f), 8))
            return;
        std::vector<complexd> currents(std::size_t{rows} * columns);
        if (!in.read(reinterpret_cast<char*>(currents.data()),
                     static_cast<std::streamsize>(currents.size() * sizeof(complexd))))
            return;
        take(rows, f, currents);
    }
}

// What a deck's run gave: the failure display's text (empty when the run
// completed), the box texts, and per frequency the input impedance of the
// first source.
struct DeckRunResult {
    QString failure;
    QStringList boxes;
    QString notes;
    std::vector<double> frequencies;
    std::vector<complexd> impedances;
};

class DeckSolveTest : public DeckRunTest {
protected:
    // sizeThreshold: the largest unknown count solved in double precision
    // for this run (negative: the default Setup's).
    DeckRunResult RunDeck(const char* name, int sizeThreshold = -1)
    {
        DeckRunResult result;
        TForm_Main& w = StartWithDeck(name, result.failure);
        if (sizeThreshold >= 0)
            AppSettings.SizeThreshold = static_cast<std::uint16_t>(sizeThreshold);
        AppSettings.FrequencyUnitFactor = 1e-6;
        std::snprintf(AppSettings.FrequencyUnitText, sizeof AppSettings.FrequencyUnitText, "MHz");
        // The command stores what the Setup page shows: the page shows these.
        w.WriteSetupPageFromSettings();
        const std::size_t boxes = dialogs.shown.size();
        w.Simulate_RunCurrentsExecute(nullptr);
        ticker.reset();
        result.boxes = BoxesFrom(boxes);
        result.notes = w.MemoSide->toPlainText();

        ForEachCurrentRecord(Folder(), [&result](std::uint16_t rows, double f,
                                                 const std::vector<complexd>& currents) {
            std::vector<complexd> z(ModelWireList->WireCount() + 1);
            InputImpedances(*ModelWireList, rows, currents.data(), f, z.data());
            result.frequencies.push_back(f);
            result.impedances.push_back(z[0]);
        });
        return result;
    }
};

// The small loop of radius 0.1 m and wire radius 1 mm, 96 segments, by its
// own model: its reactance at 100 kHz (0.3711197 ohm, where the fill's
// rounding leaves it every digit) scaled to f. omega L with
// L = mu0 r (ln(8 r / a) - 2), the thin loop's formula, lies 0.34 % below.
// A kept answer at a lower frequency, whose charge terms cost it digits,
// lies within 1 % of it.
double LoopReactance(double f) { return 0.3711197 * f / 1e5; }

struct DeckCase {
    const char* name;
    const char* deck;
    std::vector<double> frequencies;  // those solved; empty for a refused deck
    // Input impedance expected at the first frequency and its tolerances in
    // R and X (0: not compared), or the loop's X within 1 % of omega L
    // below 20 kHz.
    complexd z;
    double toleranceR;
    double toleranceX;
    bool loop;
    const char* box;  // the refusal's box text; empty when the run completes
    // The progress window's failure display of a refused run.
    const char* failure = "Matrix [Z] is singular";
    // The single-precision solve was solved again in double precision: the
    // notes say so.
    bool retried = false;
    int sizeThreshold = -1;  // set below the unknown count to solve in single precision
};

class DeckSolveCases : public DeckSolveTest, public ::testing::WithParamInterface<DeckCase> {};

// Sound models whose reciprocal condition falls far below any fixed bound
// (a small loop's falls as f^2: 4e-13 at 5 kHz) or near it (two dipoles 2.25
// radii apart) run to their end with their earlier numbers; a thin dipole of
// 401 segments, above the size threshold of its run, gives its
// double-precision impedance (78.2317 + j45.5890 ohm; its single-precision
// solve, which lost its digits, gave 78.2525 + j45.9814), and one notes line
// naming the frequency solved again; coincident wires stay refused with their box, and a small
// loop whose fill leaves its reactance no two digits (60 segments at 300 Hz,
// 10 % off omega L) with the box naming the reason; a refused run's reason
// stays in the notes.
TEST_P(DeckSolveCases, RunsOrIsRefused)
{
    const DeckCase& c = GetParam();
    const DeckRunResult r = RunDeck(c.deck, c.sizeThreshold);
    if (std::string(c.box).empty()) {
        EXPECT_EQ(r.failure, "");
        EXPECT_EQ(r.boxes, QStringList());
        // Wires that only meet at a narrow angle are not named as coincident.
        EXPECT_FALSE(r.notes.contains("coincide")) << r.notes.toStdString();
    } else {
        EXPECT_EQ(r.failure, QString::fromLatin1(c.failure));
        EXPECT_EQ(r.boxes, QStringList{QString::fromLatin1(c.box)});
        // The reason stays in the notes, as a file failure's does.
        EXPECT_EQ(r.notes.split(u'\n').count(
                      QStringLiteral("The simulation failed: %1 Not computed: Currents.")
                          .arg(QString::fromLatin1(c.box))),
                  1)
            << r.notes.toStdString();
    }
    const QString retryNote = QStringLiteral(
        "Solved again in double precision at 300 MHz: the currents of the single-precision "
        "solve lost their digits.");
    EXPECT_EQ(r.notes.split(u'\n').count(retryNote), c.retried ? 1 : 0) << r.notes.toStdString();
    ASSERT_EQ(r.frequencies.size(), c.frequencies.size());
    for (std::size_t i = 0; i < c.frequencies.size(); ++i) {
        const double f = c.frequencies[i];
        SCOPED_TRACE(f);
        EXPECT_NEAR(r.frequencies[i], f, 1e-9 * f);
        if (c.loop && f < 2e4) {
            EXPECT_NEAR(r.impedances[i].imag(), LoopReactance(f), 0.01 * LoopReactance(f));
        }
    }
    if (c.toleranceR > 0.0 && !r.impedances.empty()) {
        EXPECT_NEAR(r.impedances[0].real(), c.z.real(), c.toleranceR);
        EXPECT_NEAR(r.impedances[0].imag(), c.z.imag(), c.toleranceX);
    }
}

const char* const kCoincidentBox =
    "Matrix [Z] is singular at 300 MHz: the currents of the model cannot be computed, and the "
    "run has ended without results. Coincident or overlapping wires are the usual cause; the "
    "notes name those found.";

const char* const kTooSmallBox =
    "The model is too small for its wavelength at 0.0003 MHz: its currents lost their digits in "
    "the matrix, whose charge terms are too large beside its inductive terms at this frequency, "
    "and the run has ended without results. A higher frequency, or fewer and longer segments, "
    "keep them.";

INSTANTIATE_TEST_SUITE_P(
    Decks, DeckSolveCases,
    ::testing::Values(
        DeckCase{"loop at 5 kHz", "small-loop-5khz.nec", {5e3}, {}, 0, 0, true, ""},
        DeckCase{"loop from 1 kHz to 10 MHz",
                 "small-loop-sweep.nec",
                 {1e3, 1e4, 1e5, 1e6, 1e7},
                 {},
                 0,
                 0,
                 true,
                 ""},
        DeckCase{"parallel dipoles and V of 10 degrees",
                 "parallel-and-v10.nec",
                 {3e8},
                 {},
                 0,
                 0,
                 false,
                 ""},
        DeckCase{"parallel dipoles and V of 30 degrees",
                 "parallel-and-v30.nec",
                 {3e8},
                 {0.00604094, 0.156834},
                 1e-6,
                 1e-5,
                 false,
                 ""},
        DeckCase{"dipole and V of 10 degrees",
                 "dipole-and-v10.nec",
                 {3e8},
                 {83.3734, 40.5778},
                 1e-3,
                 1e-3,
                 false,
                 ""},
        DeckCase{"thin dipole of 401 segments in single precision",
                 "thin-dipole-401.nec",
                 {3e8},
                 {78.2317, 45.5890},
                 1e-3,
                 1e-3,
                 false,
                 "",
                 "",
                 true,
                 300},
        DeckCase{"coincident copy", "coincident_copy.nec", {}, {}, 0, 0, false, kCoincidentBox},
        DeckCase{"loop of 60 segments at 300 Hz",
                 "small-loop-60seg-300hz.nec",
                 {},
                 {},
                 0,
                 0,
                 true,
                 kTooSmallBox,
                 "Model is too small for its wavelength."}),
    [](const ::testing::TestParamInfo<DeckCase>& info) {
        return testsupport::TestNamePart(info.param.name);
    });

}  // namespace

// ---------------------------------------------------------------------------
// Run ALL: input resistances below what the solve resolves
// ---------------------------------------------------------------------------

namespace {

// What Run ALL of a deck shows: the failure display's text (empty when every
// step completed), the boxes, the notes, the results grid's value rows (13
// cells each, trimmed) and the two result lists.
struct RunAllResult {
    QString failure;
    QStringList boxes;
    QString notes;
    std::vector<QStringList> rows;
    ResultTable impedances;
    ResultTable power;
};

class RunAllNoiseTest : public DeckSolveTest {
protected:
    RunAllResult RunAll(const char* name)
    {
        RunAllResult result;
        TForm_Main& w = StartWithDeck(name, result.failure);
        const std::size_t boxes = dialogs.shown.size();
        w.Simulate_RunALLExecute(nullptr);
        ticker.reset();
        result.notes = w.MemoSide->toPlainText();
        result.rows = GridRows(w);
        result.impedances = InputImpedanceTable();
        result.power = PowerBudgetTable();
        result.boxes = BoxesFrom(boxes);
        return result;
    }
};

// The grid's columns: Rin, Xin, VSWR, S11, Dir., Gain, Eff.
constexpr int kRin = 2, kXin = 3, kVswr = 4, kS11 = 5, kDir = 6, kGain = 7, kEff = 8;

// No cell holds anything but a number, a blank or "INF"; a VSWR is at least 1.
void ExpectOnlyResults(const RunAllResult& r)
{
    for (const QStringList& row : r.rows) {
        SCOPED_TRACE(row.join(u'|').toStdString());
        for (const QString& cell : row) {
            EXPECT_FALSE(cell.contains("nan", Qt::CaseInsensitive));
            EXPECT_FALSE(cell.contains("inf", Qt::CaseInsensitive) && cell != "INF");
        }
        if (!row[kVswr].isEmpty()) {
            EXPECT_GE(row[kVswr].toDouble(), 1.0);
        }
        if (!row[kRin].isEmpty()) {
            EXPECT_GE(row[kRin].toDouble(), 0.0);
        }
    }
}

// The small loop of 96 segments, lossless: below 1 MHz its resistance
// (theory 3.8e-13 ohm at 100 kHz, 2.4e-18 at 5 kHz) lies below what the
// solve resolves (1.9e-10 ohm); Rin, VSWR and S11 stay blank there, the
// directivity is the sphere's (1.76 dBi of a small loop), and so is the
// gain of the loop without loss (efficiency 100 %); the notes name those
// frequencies. At 1 and 10 MHz every number is there, as before, and a
// sweep's noisy frequencies blank no other row.
TEST_F(RunAllNoiseTest, SmallLoopsShowNoNumberFormedFromNoise)
{
    struct Deck {
        const char* name;
        std::vector<bool> resolved;
        const char* frequencies;
    };
    for (const Deck& d :
         {Deck{"small-loop-5khz.nec", {false}, "0.005 MHz"}, Deck{"small-loop-sweep.nec",
                                                                  {false, false, false, true, true},
                                                                  "0.001, 0.01, 0.1 MHz"}}) {
        SCOPED_TRACE(d.name);
        const RunAllResult r = RunAll(d.name);
        EXPECT_EQ(r.failure, "");
        EXPECT_EQ(r.boxes, QStringList());
        EXPECT_TRUE(r.notes.contains(
            QStringLiteral("Input resistance below what the solve resolves (the bound is "
                           "1.92732E-10 Ohm) at ") +
            d.frequencies +
            ": no input power, VSWR or S11 is shown there, nor a gain or efficiency formed from "
            "the input power"))
            << r.notes.toStdString();
        EXPECT_TRUE(r.notes.contains(
            QStringLiteral("The model takes no power but by radiation at ") + d.frequencies +
            ": its gain there is its directivity, and its efficiency "
            "100 %."))
            << r.notes.toStdString();
        ASSERT_EQ(r.rows.size(), d.resolved.size());
        ExpectOnlyResults(r);
        for (std::size_t f = 0; f < d.resolved.size(); ++f) {
            const QStringList& row = r.rows[f];
            SCOPED_TRACE(row.join(u'|').toStdString());
            const double frequency = row[1].toDouble() * 1e6;
            // Within 1 %, or the digits the reactance's rounding leaves.
            EXPECT_NEAR(row[kXin].toDouble(), LoopReactance(frequency),
                        testsupport::WithinShownDigits(row[kXin], 0.01 * LoopReactance(frequency)));
            // The theory's figure, within the digits the grid shows.
            EXPECT_NEAR(row[kDir].toDouble(), 1.76,
                        testsupport::WithinShownDigits(row[kDir], 0.01));
            for (int c = 9; c <= 12; ++c)
                EXPECT_FALSE(row[c].isEmpty());
            if (!d.resolved[f]) {
                for (int c : {kRin, kVswr, kS11})
                    EXPECT_EQ(row[c], "") << c;
                EXPECT_EQ(row[kGain], row[kDir]);
                EXPECT_EQ(row[kEff], "100");
                EXPECT_EQ(r.impedances.Value(2, static_cast<int>(f)), "---");
                EXPECT_EQ(r.impedances.Value(3, static_cast<int>(f)).trimmed(), row[kXin]);
                EXPECT_EQ(r.impedances.Value(10, static_cast<int>(f)), "---");
                for (int c : {2, 22, 23})
                    EXPECT_EQ(r.power.Value(c, static_cast<int>(f)), "---") << c;
                EXPECT_EQ(r.power.Value(7, static_cast<int>(f)).trimmed(), row[kDir]);
                EXPECT_EQ(r.power.Value(9, static_cast<int>(f)).trimmed(), row[kDir]);
                EXPECT_EQ(r.power.Value(5, static_cast<int>(f)).trimmed(), "100");
            } else {
                // 3.8e-9 and 3.8e-5 ohm by the far field; the gain of a
                // lossless small loop.
                const double rin = 3.806e-9 * std::pow(frequency / 1e6, 4.0);
                EXPECT_NEAR(row[kRin].toDouble(), rin, 0.01 * rin);
                EXPECT_NEAR(row[kGain].toDouble(), 1.76,
                            testsupport::WithinShownDigits(row[kGain], 0.01));
                EXPECT_EQ(row[kEff], "100");
                EXPECT_GT(row[kVswr].toDouble(), 1e6);
                EXPECT_LT(row[kS11].toDouble(), 0.0);
                EXPECT_EQ(r.power.Value(9, static_cast<int>(f)).trimmed(), row[kGain]);
            }
        }
        // The VSWR / S11 choice rereads the rows that have numbers.
        TForm_Main& w = *window;
        ResultsPages& pages = *w.Results;
        const std::size_t boxes = dialogs.shown.size();
        pages.RadioGroup_RFAnalysis->SetItemIndex(1);
        pages.RadioGroup_RFAnalysisClick();
        EXPECT_EQ(dialogs.shown.size(), boxes);
        const auto resolvedCount =
            static_cast<int>(std::count(d.resolved.begin(), d.resolved.end(), true));
        ASSERT_EQ(pages.Filled(3).Count(), resolvedCount);
        for (int i = 0; i < resolvedCount; ++i)
            EXPECT_EQ(
                pages.Filled(3).Y(i),
                r.rows[static_cast<std::size_t>(pages.Filled(3).RowOfPoint(i))][kS11].toDouble());
        // The gain chart holds every frequency: the loop's gain is its
        // directivity where its input power is noise.
        EXPECT_EQ(pages.Filled(5).Count(), static_cast<int>(d.resolved.size()));
        window.reset();
        ReleaseModelContainers();
        CreateModelContainers();
    }
}

// Sound models far above the bound keep every number of the grid (the texts
// of the grid before the bound were these, to the digit).
TEST_F(RunAllNoiseTest, SoundModelsKeepTheirNumbers)
{
    struct Deck {
        const char* name;
        std::vector<QStringList> rows;  // columns 1 to 8
    };
    for (const Deck& d : {Deck{"dipole.nec",
                               {{"14.2", "70.1242", "-11.6027", "1.47673", "-14.3122", "2.13459",
                                 "2.13459", "100"}}},
                          Deck{"yagi.nec",
                               {{"27", "13.4211", "-35.8869", "5.73883", "-3.05827", "4.85799",
                                 "4.78948", "98.435"},
                                {"27.5", "7.9585", "-7.35758", "6.42209", "-2.72719", "6.55348",
                                 "6.42116", "96.9992"},
                                {"28", "5.21228", "26.1737", "12.244", "-1.42197", "8.17214",
                                 "7.93999", "94.7949"}}}}) {
        SCOPED_TRACE(d.name);
        const RunAllResult r = RunAll(d.name);
        EXPECT_EQ(r.failure, "");
        EXPECT_EQ(r.boxes, QStringList());
        EXPECT_FALSE(r.notes.contains("Input resistance")) << r.notes.toStdString();
        ASSERT_EQ(r.rows.size(), d.rows.size());
        ExpectOnlyResults(r);
        // To 0.1 %: a change of the quadrature may move the last digits.
        for (std::size_t f = 0; f < d.rows.size(); ++f)
            for (int c = 1; c <= 8; ++c) {
                const QString& cell = r.rows[f][c];
                const double expected = d.rows[f][c - 1].toDouble();
                EXPECT_FALSE(cell.isEmpty()) << f << ", " << c;
                EXPECT_NEAR(cell.toDouble(), expected, 1e-3 * std::max(1.0, std::abs(expected)))
                    << f << ", " << c;
            }
        window.reset();
        ReleaseModelContainers();
        CreateModelContainers();
    }
}

// ---------------------------------------------------------------------------
// Run ALL: the far-field records and the plots of frequencies whose input
// power carries no digit
// ---------------------------------------------------------------------------

// The seven figures of every record of "Poynting.tmp" in `folder`.
std::vector<PowerRecord> PowerRecords(const QString& folder)
{
    std::vector<PowerRecord> records;
    std::ifstream in(QDir(folder).filePath("Poynting.tmp").toStdString(), std::ios::binary);
    for (;;) {
        double v[7];
        if (!in.read(reinterpret_cast<char*>(v), sizeof v))
            break;
        records.push_back(PowerRecord{v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
    }
    return records;
}

// The input power of every record of "current.tmp" in `folder`, from its
// currents as the power budget forms it.
std::vector<double> CurrentsInputPowers(const QString& folder)
{
    std::vector<double> powers;
    ForEachCurrentRecord(
        folder, [&powers](std::uint16_t rows, double f, const std::vector<complexd>& currents) {
            double pin = 0.0;
            double loss = 0.0;
            PowerBudget(*ModelWireList, rows, currents.data(), f, pin, loss, AppSettings);
            powers.push_back(pin);
        });
    return powers;
}

double Decibels(double ratio) { return 10.0 * std::log10(ratio); }

// 4 pi r^2 at the far-field distance in force.
double SphereArea()
{
    const double r = AppSettings.FarFieldDistance;
    return 4.0 * std::numbers::pi * r * r;
}

// The directivity of a lossless small loop, dBi.
constexpr double kSmallLoopDbi = 1.76;

class RunAllPlotsTest : public RunAllNoiseTest {
protected:
    // Names of the programs started, without their folder.
    QStringList Started() const
    {
        QStringList names;
        for (const auto& started : launches.started)
            names << QFileInfo(started.program).fileName();
        return names;
    }

    platform::RecordingLaunchResponder launches;
    platform::ScopedLaunchResponder launchGuard{launches};
};

// The loop sweep's records: at 1, 10 and 100 kHz no source's resistance
// carries a digit, so the record holds an input power of 0 (no gain can be
// read from it), and its densities give the directivity of a small loop; at
// 1 and 10 MHz the record keeps the input power of the currents as before,
// and the gain of the lossless loop. The sound decks (down to the pair of
// 0.006 ohm) keep every input power.
// The 3D plot hands over every frequency whose grid row shows a gain: the
// record's input power where it has one, and for the lossless loop without
// one the power its sphere radiates (its gain is its directivity, as the
// grid shows it); a frequency without a gain would be left out, and the box
// say which and why. At 1 MHz the loop's resistance (3.8e-9 ohm) lies only
// some 20 times above its bound: its input power resolves but rounds by some
// 5 %, more than the output grid's integral of the sphere errs, so the grid
// takes the sphere's power there, and a loop without loss radiates every
// watt it takes: its gain is its directivity, and that power is handed over
// as its input (a loss of 0), within the input power's rounding of it.
struct DeckRecords {
    const char* name;
    std::vector<bool> resolved;
    double gainDbi;   // of every resolved frequency; NaN: not checked
    const char* box;  // of the 3D plot
    // The resolved frequencies handed over with the sphere's power; none
    // where empty.
    std::vector<bool> sphere = {};
};

class RunAllRecords : public RunAllPlotsTest, public ::testing::WithParamInterface<DeckRecords> {};

TEST_P(RunAllRecords, HoldNoGainFormedFromNoise)
{
    const DeckRecords& d = GetParam();
    const RunAllResult r = RunAll(d.name);
    ASSERT_EQ(r.failure, "");
    const std::vector<PowerRecord> records = PowerRecords(Folder());
    const std::vector<double> inputPowers = CurrentsInputPowers(Folder());
    ASSERT_EQ(records.size(), d.resolved.size());
    ASSERT_EQ(inputPowers.size(), d.resolved.size());
    std::vector<std::size_t> kept;
    for (std::size_t f = 0; f < records.size(); ++f) {
        const PowerRecord& p = records[f];
        SCOPED_TRACE(p.Frequency);
        for (double v : {p.Frequency, p.PeakDensity, p.AverageDensity, p.PhiOfMax, p.ThetaOfMax,
                         p.InputPower, p.StructureLoss})
            EXPECT_TRUE(std::isfinite(v));
        if (d.resolved[f]) {
            // Exactly the power budget of the currents, as before.
            EXPECT_EQ(p.InputPower, inputPowers[f]);
            EXPECT_GT(p.InputPower, 0.0);
            if (!std::isnan(d.gainDbi)) {
                EXPECT_NEAR(Decibels(SphereArea() * p.PeakDensity / p.InputPower), d.gainDbi, 0.01);
            }
        } else {
            EXPECT_EQ(p.InputPower, 0.0);
            EXPECT_NE(inputPowers[f], 0.0);  // the noise the record does not keep
            EXPECT_NEAR(Decibels(p.PeakDensity / p.AverageDensity), kSmallLoopDbi, 0.01);
        }
        kept.push_back(f);
    }

    // The 3D plot of the sweep.
    const std::size_t boxes = dialogs.shown.size();
    window->findChild<QAction*>(QStringLiteral("Res_FarField3D"))->trigger();
    EXPECT_EQ(BoxesFrom(boxes),
              *d.box == '\0' ? QStringList() : QStringList{QString::fromUtf8(d.box)});
    if (kept.empty()) {
        EXPECT_TRUE(launches.started.empty());
        EXPECT_EQ(HandOver(), "");
        return;
    }
    EXPECT_EQ(Started(), QStringList{QStringLiteral("vl_lobes")});
    const std::string handOver = HandOver();
    const std::size_t phi = FarFieldPhiCount();
    const std::size_t theta = FarFieldThetaCount();
    const std::size_t recordSize = 56 + 2 * 16 * phi * theta;
    ASSERT_EQ(HandOverField<std::uint16_t>(handOver, 12), kept.size());
    ASSERT_GE(handOver.size(), kept.size() * recordSize);
    const std::size_t first = handOver.size() - kept.size() * recordSize;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const PowerRecord& p = records[kept[i]];
        const std::size_t at = first + i * recordSize;
        EXPECT_EQ(HandOverField<double>(handOver, at), p.Frequency);
        EXPECT_EQ(HandOverField<double>(handOver, at + 8), p.PeakDensity);
        const double input = HandOverField<double>(handOver, at + 40);
        const bool sphere = kept[i] < d.sphere.size() && d.sphere[kept[i]];
        if (d.resolved[kept[i]] && !sphere) {
            EXPECT_EQ(input, p.InputPower);
        } else {
            if (sphere) {
                EXPECT_NEAR(input, p.InputPower, 1e-2 * p.InputPower);
            }
            EXPECT_EQ(input, SphereArea() * p.AverageDensity);
            EXPECT_EQ(HandOverField<double>(handOver, at + 48), 0.0);
            EXPECT_NEAR(Decibels(SphereArea() * p.PeakDensity / input), kSmallLoopDbi, 0.01);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Decks, RunAllRecords,
    ::testing::Values(DeckRecords{"small-loop-sweep.nec",
                                  {false, false, false, true, true},
                                  kSmallLoopDbi,
                                  "",
                                  {false, false, false, true, false}},
                      DeckRecords{"small-loop-5khz.nec", {false}, kSmallLoopDbi, ""},
                      DeckRecords{"dipole.nec", {true}, 2.13459, ""},
                      DeckRecords{"yagi.nec", {true, true, true}, std::nan(""), ""},
                      DeckRecords{"parallel-and-v30.nec", {true}, std::nan(""), ""},
                      DeckRecords{"dipole-and-v10.nec", {true}, std::nan(""), ""}),
    [](const auto& info) { return testsupport::TestNamePart(info.param.name); });

// The cuts of the loop sweep through the frequency dialog and the cut dialog:
// at 10 kHz, where no input power carries a digit, each is handed over with
// the power the sphere radiates; so at 1 MHz, where the input power rounds
// by more than the grid's integral of the sphere errs and the lossless
// loop's gain is its directivity (RunAllRecords), the sphere's power lying
// within the input power's rounding of the record's; each reads the loop's
// gain, as the grid shows it.
TEST_F(RunAllPlotsTest, CutsOfTheLoopSweepHoldNoGainFormedFromNoise)
{
    const RunAllResult r = RunAll("small-loop-sweep.nec");
    ASSERT_EQ(r.failure, "");
    window->show();
    const std::vector<PowerRecord> records = PowerRecords(Folder());
    ASSERT_EQ(records.size(), 5u);
    TForm_SelectFreq selectFreq(window.get());
    TForm_FieldCut cut(window.get());
    TForm_FieldCut2 cut2(window.get());
    for (const char* action : {"Res_FarFieldPolar1", "Res_FarFieldRect", "Res_FarFieldPolar2"}) {
        for (const int f : {1, 3}) {
            SCOPED_TRACE(std::string(action) + " at frequency " + std::to_string(f));
            QFile::remove(QDir(Folder()).filePath("Zavuz.tmp"));
            launches.started.clear();
            const std::size_t boxes = dialogs.shown.size();
            PlotFrequency(selectFreq, f, QString::fromLatin1(action));
            EXPECT_EQ(BoxesFrom(boxes), QStringList());
            EXPECT_EQ(launches.started.size(), 1u);
            // The four figures and five settings end every cut record.
            const std::string handOver = HandOver();
            ASSERT_GT(handOver.size(), 64u);
            const std::size_t figures = handOver.size() - 52;
            const double peak = HandOverField<double>(handOver, figures);
            const double inputPower = HandOverField<double>(handOver, figures + 16);
            const PowerRecord& p = records[static_cast<std::size_t>(f)];
            EXPECT_EQ(HandOverField<double>(handOver, 12), p.Frequency);
            EXPECT_EQ(peak, p.PeakDensity);
            EXPECT_EQ(inputPower, SphereArea() * p.AverageDensity);
            if (f == 3) {
                EXPECT_NEAR(inputPower, p.InputPower, 1e-2 * p.InputPower);
            }
            EXPECT_NEAR(Decibels(SphereArea() * peak / inputPower), kSmallLoopDbi, 0.01);
        }
    }
}

// The 3D plot of the loop sweep as the program vl_lobes loads it from the
// work folder: the sound frequencies show, and the file is taken.
TEST_F(RunAllPlotsTest, ThreeDPlotOfTheLoopSweepLoadsInTheViewer)
{
    if (!testsupport::XServerToolsPresent())
        GTEST_SKIP() << "needs Xvfb and xwininfo";
#if defined(__SANITIZE_THREAD__)
    // QProcess starts the viewer by clone(CLONE_VM | CLONE_VFORK); the race
    // checker's clone handler then runs its after-fork code in the child,
    // on this process's own memory: from then on this process counts as a
    // child of a multi-threaded fork (its next thread ends it: "starting
    // new threads after multi-threaded fork is not supported"; with
    // die_after_fork=0 the main thread's locks go unseen, and every later
    // hand-over through a mutex reads as a race).
    GTEST_SKIP() << "the race checker takes QProcess's vfork-like start for a fork of this process";
#endif
    const RunAllResult r = RunAll("small-loop-sweep.nec");
    ASSERT_EQ(r.failure, "");
    window->findChild<QAction*>(QStringLiteral("Res_FarField3D"))->trigger();
    ASSERT_EQ(Started(), QStringList{QStringLiteral("vl_lobes")});
    const std::string handOver = HandOver();
    ASSERT_FALSE(handOver.empty());

    testsupport::XServer server(true);
    ASSERT_FALSE(server.Display().isEmpty());
    QTemporaryDir viewerFolder;
    ASSERT_TRUE(viewerFolder.isValid());
    const QString file = QDir(viewerFolder.path()).filePath(QStringLiteral("Zavuz.tmp"));
    {
        std::ofstream out(file.toStdString(), std::ios::binary);
        out << handOver;
    }
    QProcess viewer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), server.Display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    viewer.setProcessEnvironment(env);
    viewer.setWorkingDirectory(viewerFolder.path());
    viewer.start(QStringLiteral(VELMOR_LOBES_PROGRAM), QStringList());
    ASSERT_TRUE(viewer.waitForStarted(testsupport::kHangGuardMs));
    // The plot window (the file goes as the viewer starts), however long a
    // busy machine makes its start; a refusal would show the box "Error".
    const QStringList loaded{QStringLiteral("VL-3D Pattern - Plot1")};
    const QStringList shown = server.WaitForWindows(viewer, QStringLiteral("vl_lobes"), loaded,
                                                    [&] { return !QFile::exists(file); });
    EXPECT_EQ(shown.join(u'|').toStdString(), loaded.join(u'|').toStdString())
        << "the viewer: " << testsupport::ProcessState(viewer.processId()).toStdString()
        << " its output: " << viewer.readAllStandardError().toStdString();
    EXPECT_FALSE(QFile::exists(file));
    viewer.kill();
    viewer.waitForFinished(10000);
}

// Set Input Power on the loop sweep: at 1, 10 and 100 kHz the currents' input
// power is rounding noise, so the segment lists leave those rows out and name
// them once, and the plots of one of those frequencies are refused with the
// reason; at 1 and 10 MHz the lists hold the currents times sqrt(set / Pin),
// as before. With Set Input Power off every row is filled and the plots are
// handed over.
TEST_F(RunAllPlotsTest, ScaledOutputsOfTheLoopSweepUseNoNoiseInputPower)
{
    const RunAllResult r = RunAll("small-loop-sweep.nec");
    ASSERT_EQ(r.failure, "");
    const std::vector<double> inputPowers = CurrentsInputPowers(Folder());
    ASSERT_EQ(inputPowers.size(), 5u);
    Wire& wire = *ModelWireList->Head();
    ASSERT_NE(wire.FindSource(0), nullptr);
    CurrentWire = &wire;  // the wire-current plot's wire
    const std::vector<bool> resolved{false, false, false, true, true};
    const QString reason = QStringLiteral(
        "Input resistance below what the solve resolves (the bound is 1.92732E-10 Ohm) at %1 "
        "MHz: there is no input power to scale to.");

    AppSettings.SetInputPowerOn = 0;
    QString leftOut = QStringLiteral("unchanged");
    const ResultTable plain = SegmentCurrentTable(wire, 0, &leftOut);
    EXPECT_EQ(leftOut, "");
    for (int row = 0; row < 5; ++row)
        EXPECT_NE(plain.Value(2, row), "") << row;
    launches.started.clear();
    std::size_t boxes = dialogs.shown.size();
    EXPECT_EQ(WriteWireCurrentPlotStep(1), PlotStepResult::Written);
    EXPECT_TRUE(PlotCurrentDistribution3D());
    EXPECT_EQ(BoxesFrom(boxes), QStringList());
    EXPECT_EQ(launches.started.size(), 1u);

    AppSettings.SetInputPowerOn = 1;
    AppSettings.InputPower = 100.0;
    for (const auto& [name, build] :
         std::vector<std::pair<const char*, ResultTable (*)(const Wire&, std::uint16_t, QString*)>>{
             {"current", SegmentCurrentTable},
             {"input", InputListTable},
             {"source", SourceListTable}}) {
        SCOPED_TRACE(name);
        const ResultTable scaled = build(wire, 0, &leftOut);
        EXPECT_EQ(leftOut, QStringLiteral("The list shows the other frequencies and leaves these "
                                          "out. ") +
                               reason.arg(QStringLiteral("0.001, 0.01, 0.1")));
        for (int row = 0; row < 5; ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(scaled.Value(0, row), QString::number(row + 1));
            EXPECT_EQ(scaled.Value(1, row), plain.Value(1, row));
            EXPECT_EQ(scaled.Value(2, row) == "", !resolved[static_cast<std::size_t>(row)]);
        }
    }
    const ResultTable scaled = SegmentCurrentTable(wire, 0, &leftOut);
    std::ifstream in(QDir(Folder()).filePath("current.tmp").toStdString(), std::ios::binary);
    platform::BinaryReader currents(in);
    const std::uint16_t unknowns = ResultUnknownCount(*ModelWireList, *ModelConnectList,
                                                      *ModelGNDConnectList, *ModelTransLineList);
    std::vector<complexd> record(unknowns);
    for (const std::uint16_t f : {3, 4}) {
        ASSERT_TRUE(ReadComplexRecord(currents, f, unknowns, 1, record));
        const complexd expected = std::sqrt(100.0 / inputPowers[f]) * record[0];
        EXPECT_EQ(scaled.Value(2, f), FormatNumber(expected.real() + 0.0));
        EXPECT_EQ(scaled.Value(3, f), FormatNumber(expected.imag() + 0.0));
    }

    launches.started.clear();
    QFile::remove(QDir(Folder()).filePath("Zavuz.tmp"));
    boxes = dialogs.shown.size();
    EXPECT_EQ(WriteWireCurrentPlotStep(1), PlotStepResult::NotWritten);
    EXPECT_EQ(BoxesFrom(boxes), QStringList{reason.arg(QStringLiteral("0.01"))});
    EXPECT_TRUE(launches.started.empty());
    EXPECT_EQ(HandOver(), "");
    EXPECT_EQ(WriteWireCurrentPlotStep(3), PlotStepResult::Written);
    EXPECT_EQ(BoxesFrom(boxes).size(), 1);
}

// A box that records how many programs had been started when it showed.
class BoxOrder : public platform::ScriptedDialogResponder {
public:
    explicit BoxOrder(const platform::RecordingLaunchResponder& launches) : launches_(launches) {}

    platform::MessageResult Message(platform::MessageKind kind, const QString& caption,
                                    const QString& text, platform::MessageButtons buttons) override
    {
        startedBefore.push_back(launches_.started.size());
        return ScriptedDialogResponder::Message(kind, caption, text, buttons);
    }

    std::vector<std::size_t> startedBefore;

private:
    const platform::RecordingLaunchResponder& launches_;
};

// Set Input Power at 1000 W on the loop sweep, after Run ALL: the outputs
// that hold every frequency (the far-field list and plot in one direction,
// the 3D current distribution and near field) show 1 and 10 MHz brought to
// 1000 W and leave out 1, 10 and 100 kHz, whose input power carries no
// digit, never drawing them unscaled beside the others; one box names them
// with the reason, and it shows before the viewer starts.
TEST_F(RunAllPlotsTest, SetInputPowerSweepsOfTheLoopShowTheSoundFrequencies)
{
    const RunAllResult r = RunAll("small-loop-sweep.nec");
    ASSERT_EQ(r.failure, "");
    const std::vector<PowerRecord> records = PowerRecords(Folder());
    const std::vector<double> inputPowers = CurrentsInputPowers(Folder());
    ASSERT_EQ(records.size(), 5u);
    const std::vector<std::size_t> sound{3, 4};
    for (const std::size_t f : sound)
        ASSERT_GT(records[f].InputPower, 0.0);
    BoxOrder boxes(launches);
    platform::ScopedDialogResponder boxGuard(boxes);
    AppSettings.SetInputPowerOn = 1;
    AppSettings.InputPower = 1000.0;
    const QString leftOut = QStringLiteral(
        "The %1 shows the other frequencies and leaves these out. Input resistance "
        "below what the solve resolves (the bound is 1.92732E-10 Ohm) at 0.001, 0.01, 0.1 MHz: "
        "there is no input power to scale to.");
    // Each command: exactly one box, the note, shown before its viewer.
    const auto expectNoteBeforeViewer = [&](const QString& output, std::size_t from,
                                            const char* viewer) {
        ASSERT_EQ(boxes.Texts().mid(static_cast<int>(from)), QStringList{leftOut.arg(output)});
        EXPECT_EQ(boxes.startedBefore[from], 0u);
        EXPECT_EQ(Started(), QStringList{QString::fromLatin1(viewer)});
    };

    // The far field at theta 90, phi 0 deg (in the plane of the loop).
    const std::uint16_t thetaCount = FarFieldThetaCount();
    const auto t = static_cast<int>(
        std::lround((std::numbers::pi / 2 - AppSettings.ThetaStart) / AppSettings.ThetaStep));
    ASSERT_LT(t, thetaCount);
    FarFieldResultFiles files;
    TForm_DataList dataList;
    TForm_FarFieldPoint point;
    point.FillAngleLists();
    point.ComboBox_Theta->setCurrentIndex(t);
    point.ComboBox_Phi->setCurrentIndex(0);
    ASSERT_TRUE(dataList.ListFarFieldSpectrum());
    ASSERT_EQ(boxes.Texts(), QStringList{leftOut.arg(QStringLiteral("list"))});
    for (std::size_t f = 0; f < 5; ++f) {
        SCOPED_TRACE(f);
        const int row = static_cast<int>(f) + 2;
        EXPECT_EQ(dataList.StringGrid->Cells(0, row).trimmed(), QString::number(f + 1));
        const QString total = dataList.StringGrid->Cells(2, row);
        if (f < 3) {
            for (int c = 2; c < 21; ++c)
                EXPECT_EQ(dataList.StringGrid->Cells(c, row), "") << c;
            continue;
        }
        files.Read(static_cast<std::uint16_t>(f));
        const double k = std::sqrt(1000.0 / records[f].InputPower);
        const double expected = k * std::sqrt(std::norm(files.ETheta[static_cast<std::size_t>(t)]) +
                                              std::norm(files.EPhi[static_cast<std::size_t>(t)]));
        EXPECT_NEAR(total.toDouble(), expected, 1e-5 * expected);
    }

    // Its plot hands over the two sound frequencies only, scaled.
    boxes.startedBefore.clear();
    boxes.shown.clear();
    launches.started.clear();
    dataList.Button_Plot->click();
    expectNoteBeforeViewer(QStringLiteral("plot"), 0, "vl_graph");
    {
        const std::string plot = HandOver();
        std::size_t at = 12 + 5 * 8;
        ASSERT_EQ(HandOverField<std::uint16_t>(plot, at), sound.size());
        at += 2;
        for (const std::size_t f : sound) {
            files.Read(static_cast<std::uint16_t>(f));
            const double k = std::sqrt(1000.0 / records[f].InputPower);
            const auto d = static_cast<std::size_t>(t);
            EXPECT_EQ(HandOverField<double>(plot, at), records[f].Frequency);
            EXPECT_EQ(HandOverField<double>(plot, at + 8), files.EPhi[d].real() * k);
            EXPECT_EQ(HandOverField<double>(plot, at + 24), files.ETheta[d].real() * k);
            at += 40;
        }
    }

    // The 3D current distribution: the sound frequencies' currents, scaled.
    boxes.startedBefore.clear();
    boxes.shown.clear();
    launches.started.clear();
    ASSERT_TRUE(PlotCurrentDistribution3D());
    expectNoteBeforeViewer(QStringLiteral("plot"), 0, "vl_lobes");
    {
        const std::string plot = HandOver();
        ASSERT_EQ(HandOverField<std::uint16_t>(plot, 12), sound.size());
        const std::size_t n = ModelWireList->Total();
        const std::size_t recordSize = 8 + 16 * n;
        ASSERT_GT(plot.size(), sound.size() * recordSize);
        const std::size_t first = plot.size() - sound.size() * recordSize;
        std::ifstream in(QDir(Folder()).filePath("current.tmp").toStdString(), std::ios::binary);
        platform::BinaryReader currents(in);
        const std::uint16_t unknowns = ResultUnknownCount(
            *ModelWireList, *ModelConnectList, *ModelGNDConnectList, *ModelTransLineList);
        std::vector<complexd> record(unknowns);
        for (std::size_t i = 0; i < sound.size(); ++i) {
            const std::size_t f = sound[i];
            ASSERT_TRUE(
                ReadComplexRecord(currents, static_cast<std::uint16_t>(f), unknowns, 1, record));
            const double k = std::sqrt(1000.0 / inputPowers[f]);
            const std::size_t at = first + i * recordSize;
            EXPECT_EQ(HandOverField<double>(plot, at), records[f].Frequency);
            EXPECT_EQ(HandOverField<double>(plot, at + 8), (record[0] * k).real());
            EXPECT_EQ(HandOverField<double>(plot, at + 16), (record[0] * k).imag());
        }
    }

    // The 3D near field (one point: the plane holding axis 1 at its only
    // value): the sound frequencies, each the unscaled value times its factor.
    const std::size_t recordSize = 8 + 3 * 16;
    AppSettings.SetInputPowerOn = 0;
    ASSERT_TRUE(PlotNearField3D(false, 0, 0));
    const std::string plain = HandOver();
    ASSERT_EQ(HandOverField<std::uint16_t>(plain, 12), 5u);
    AppSettings.SetInputPowerOn = 1;
    boxes.startedBefore.clear();
    boxes.shown.clear();
    launches.started.clear();
    ASSERT_TRUE(PlotNearField3D(false, 0, 0));
    expectNoteBeforeViewer(QStringLiteral("plot"), 0, "vl_lobes");
    const std::string scaled = HandOver();
    ASSERT_EQ(HandOverField<std::uint16_t>(scaled, 12), sound.size());
    const std::size_t firstPlain = plain.size() - 5 * recordSize;
    const std::size_t firstScaled = scaled.size() - sound.size() * recordSize;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const std::size_t f = sound[i];
        const double k = std::sqrt(1000.0 / inputPowers[f]);
        const std::size_t from = firstPlain + f * recordSize;
        const std::size_t at = firstScaled + i * recordSize;
        EXPECT_EQ(HandOverField<double>(scaled, at), records[f].Frequency);
        for (std::size_t v = 8; v < recordSize; v += 8)
            EXPECT_EQ(HandOverField<double>(scaled, at + v),
                      HandOverField<double>(plain, from + v) * k)
                << v;
    }
}

}  // namespace
