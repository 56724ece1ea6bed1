// Decks imported as File > Import Wires > NEC does and run by Run Currents:
// a run is refused only where its currents carry no digit (or where the
// model has coincident wires, which the thin-wire kernel cannot represent),
// not where a condition bound alone is low; a single-precision solve that
// lost its digits is solved again in double precision.
#include "main_window_fixture.h"

#include "engine/InputImpedance.h"
#include "model/Wire.h"
#include "solver/RunFiles.h"
#include "solver/TForm_Processing.h"
#include "solver/Thread_MatrixFilling.h"
#include "support/EventTicker.h"
#include "support/SettingsGuard.h"
#include "support/TestNames.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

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

class DeckSolveTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        ticker.reset();
        if (Thread_MatrixFilling* t = CurrentSolverThread())
            t->WaitFor();
        SolverResultFiles.CloseAll();
        MainWindowTest::TearDown();
    }

    // sizeThreshold: the largest unknown count solved in double precision
    // for this run (negative: the default Setup's).
    DeckRunResult RunDeck(const char* name, int sizeThreshold = -1)
    {
        DeckRunResult result;
        TForm_Main& w = Start();
        auto* processing = new TForm_Processing(&w);
        AppSettings.AskAbort = 0;
        AppSettings.PlotResults = 0;
        ticker = std::make_unique<testsupport::EventTicker>([&] {
            if (!processing->isVisible())
                return;
            if (processing->Button_Abort->text() == "Cancel") {
                result.failure = processing->Label_Progress->text();
                processing->Button_Abort->click();
            } else if (processing->Button_Abort->text() == "OK") {
                processing->Button_Abort->click();
            }
        });
        const QString deck = QDir(Folder()).filePath(QString::fromLatin1(name));
        EXPECT_TRUE(
            QFile::copy(QStringLiteral(VELMOR_TEST_DATA_DIR "/nec/") + QLatin1String(name), deck));
        dialogs.QueueFile(deck, 2);
        w.File_ImportWiresNEC->trigger();
        if (sizeThreshold >= 0)
            AppSettings.SizeThreshold = static_cast<std::uint16_t>(sizeThreshold);
        AppSettings.FrequencyUnitFactor = 1e-6;
        std::snprintf(AppSettings.FrequencyUnitText, sizeof AppSettings.FrequencyUnitText, "MHz");
        const std::size_t boxes = dialogs.shown.size();
        w.Simulate_RunCurrentsExecute(nullptr);
        ticker.reset();
        for (std::size_t k = boxes; k < dialogs.shown.size(); ++k)
            result.boxes << dialogs.shown[k].text;
        result.notes = w.MemoSide->toPlainText();

        // The currents records: rows, columns (u16), frequency (f64), values.
        std::ifstream in(QDir(Folder()).filePath("current.tmp").toStdString(), std::ios::binary);
        for (;;) {
            std::uint16_t rows = 0, columns = 0;
            double f = 0.0;
            if (!in.read(reinterpret_cast<char*>(&rows), 2) ||
                !in.read(reinterpret_cast<char*>(&columns), 2) ||
                !in.read(reinterpret_cast<char*>(&f), 8))
                break;
            std::vector<complexd> currents(std::size_t{rows} * columns);
            if (!in.read(reinterpret_cast<char*>(currents.data()),
                         static_cast<std::streamsize>(currents.size() * sizeof(complexd))))
                break;
            std::vector<complexd> z(ModelWireList->WireCount() + 1);
            InputImpedances(*ModelWireList, rows, currents.data(), f, z.data());
            result.frequencies.push_back(f);
            result.impedances.push_back(z[0]);
        }
        return result;
    }

    testsupport::SettingsGuard settings;
    std::unique_ptr<testsupport::EventTicker> ticker;
};

// The small loop of radius 0.1 m and wire radius 1 mm: X = omega L with
// L = mu0 r (ln(8 r / a) - 2).
double LoopReactance(double f)
{
    const double mu0 = 4e-7 * std::numbers::pi;
    return 2.0 * std::numbers::pi * f * mu0 * 0.1 * (std::log(800.0) - 2.0);
}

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
// double-precision impedance (78.2525 + j45.9814 ohm), its single-precision
// solve having lost its digits, and one notes line naming the frequency
// solved again; coincident wires stay refused with their box, and a small
// loop whose fill leaves its reactance no two digits (60 segments at 300 Hz,
// 10 % off omega L) with the box naming the reason.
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
                 {78.2525, 45.9814},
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
