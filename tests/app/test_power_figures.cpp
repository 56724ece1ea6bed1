// The power figures of Run ALL against an independent reference, as a user
// gets them (File > Import Wires > NEC, Run ALL, the default sphere): small
// loops of copper and aluminium, lossless and lossy, fed directly and
// through a line near a quarter wave by either kind of source, in free space
// and over a perfect ground, against the small-loop theory
// (Rr = 20 pi^2 (C / lambda)^4, twice that standing on a perfect ground; a
// directivity of 1.5, 3 on the ground), a lossless model's gain equal to its
// directivity, and the far-field sphere's integral for the radiated power;
// dipoles with loads of negative resistance; current sources on loops and
// dipoles against their voltage-source twins, and resistive and metal loops
// over perfect and real grounds against the far-field sphere. Every
// directivity and gain of the results grid, the Power Budget and their CSV
// files lies within 0.5 dB of the reference, every efficiency and radiated
// power within a factor of 2, or the figure is left out and the notes say
// why. No efficiency is
// negative and no directivity over the whole sphere below 0 dBi.
#include "deck_run_fixture.h"

#include "files/ResultTable.h"
#include "results/GridCsvFile.h"
#include "results/InputResolution.h"
#include "results/ResultLists.h"
#include "results/ResultsPages.h"
#include "results/TForm_List.h"
#include "solver/RoundingNoise.h"
#include "solver/RunFiles.h"
#include "solver/TForm_Processing.h"
#include "solver/Thread_MatrixFilling.h"
#include "support/EventTicker.h"
#include "support/SettingsGuard.h"
#include "support/ShownDigits.h"
#include "support/TestNames.h"

#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace power_figures {

constexpr double kLight = 299792458.0;
constexpr double kMu0 = 4e-7 * std::numbers::pi;
constexpr double kCopper = 5.8e7;
constexpr double kAluminium = 3.5e7;
constexpr double kWireRadius = 1e-3;
constexpr int kLoopSegments = 12;

// The words of a left-out figure.
const char* const kNoRadiatedPower =
    "the model's radiated power is below what input minus loss resolves: the efficiency is too "
    "small to compute this way";
const char* const kNoInputResistance = "Input resistance below what the solve resolves";
const char* const kNotRadiated = "input minus loss disagrees with the power the far-field sphere";

enum class Feed { Direct, VoltageThroughLine, CurrentThroughLine };

struct LoopCase {
    const char* name;
    double sigma;  // S/m; 0: lossless
    double radius;
    double frequency;
    Feed feed;
    bool overGround;
};

// The reference of a case: the directivity (ratio), and the efficiency.
struct Reference {
    double directivity;
    double efficiency;  // a ratio
};

// Small-loop theory; the loss of a round wire, sqrt(Rdc^2 + Rhf^2), within
// 25 % of the Bessel-function resistance at every ratio of the wire's radius
// to the skin depth.
Reference LoopReference(const LoopCase& c)
{
    const double lambda = kLight / c.frequency;
    const double length = 2.0 * std::numbers::pi * c.radius;
    const double ground = c.overGround ? 2.0 : 1.0;
    const double rr =
        ground * 20.0 * std::numbers::pi * std::numbers::pi * std::pow(length / lambda, 4.0);
    double loss = 0.0;
    if (c.sigma > 0.0) {
        const double dc = length / (c.sigma * std::numbers::pi * kWireRadius * kWireRadius);
        const double hf = length / (2.0 * std::numbers::pi * kWireRadius) *
                          std::sqrt(std::numbers::pi * c.frequency * kMu0 / c.sigma);
        loss = std::hypot(dc, hf);
    }
    return {1.5 * ground, rr / (rr + loss)};
}

// The deck of a case: the loop (tag 1) in the x-z plane, standing 1.2 radii
// above the ground where there is one; fed on its first segment, or through
// a lossless 300 ohm line of 0.2498 wavelength from a short wire (tag 2)
// beside it, far enough not to disturb it.
std::string LoopDeck(const LoopCase& c)
{
    char text[2048];
    std::string deck = "CM power figures\nCE\n";
    const double height = c.overGround ? 1.2 * c.radius : 0.0;
    std::snprintf(text, sizeof text, "GA 1 %d %.9g 0 360 %.9g\n", kLoopSegments, c.radius,
                  kWireRadius);
    deck += text;
    if (c.overGround) {
        std::snprintf(text, sizeof text, "GM 0 0 0 0 0 0 0 %.9g 1\n", height);
        deck += text;
    }
    const bool line = c.feed != Feed::Direct;
    if (line) {
        const double x = 16.0 * c.radius;
        const double half = 0.17 * c.radius;
        std::snprintf(text, sizeof text, "GW 2 1 %.9g 0 %.9g %.9g 0 %.9g %.9g\n", x, height - half,
                      x, height + half, 0.017 * c.radius);
        deck += text;
    }
    deck += c.overGround ? "GE 1\n" : "GE 0\n";
    if (c.sigma > 0.0) {
        std::snprintf(text, sizeof text, "LD 5 1 0 0 %.9g 0\n", c.sigma);
        deck += text;
    }
    if (c.overGround)
        deck += "GN 1\n";
    deck += !line                                ? "EX 0 1 1 0 1 0\n"
            : c.feed == Feed::VoltageThroughLine ? "EX 0 2 1 0 1 0\n"
                                                 : "EX 6 2 1 0 1 0\n";
    if (line) {
        std::snprintf(text, sizeof text, "TL 2 1 1 1 300 %.9g 0 0 0 0\n",
                      0.2498 * kLight / c.frequency);
        deck += text;
    }
    std::snprintf(text, sizeof text, "FR 0 1 0 0 %.9g 0\nEN\n", c.frequency * 1e-6);
    deck += text;
    return deck;
}

// What Run ALL of a deck shows.
struct Shown {
    QString failure;
    QStringList boxes;
    QString notes;
    std::vector<QStringList> grid;  // the results grid's value rows
    std::vector<QStringList> gridCsv;
    ResultTable power;
    std::vector<QStringList> powerCsv;
};

// The value rows of a CSV file the program wrote ("SEP=;", a title and a
// unit row, then the values), each cell trimmed.
std::vector<QStringList> CsvRows(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    std::vector<QStringList> rows;
    for (qsizetype k = 3; k < lines.size(); ++k) {
        if (lines[k].isEmpty())
            continue;
        QStringList cells = lines[k].split(u';');
        for (QString& cell : cells)
            cell = cell.trimmed();
        rows.push_back(cells);
    }
    return rows;
}

class PowerFiguresTest : public DeckRunTest {
protected:
    // Imports `deck` as File > Import Wires > NEC does, runs Run ALL and
    // reads what the grid, the Power Budget and their CSV files show.
    // `run`: the Simulate command, Run ALL unless given.
    Shown RunAll(const std::string& deck,
                 void (TForm_Main::*run)(QObject*) = &TForm_Main::Simulate_RunALLExecute)
    {
        Shown shown;
        TForm_Main& w = StartAfresh(shown.failure);
        ImportDeckText(w, deck);
        const std::size_t boxes = dialogs.shown.size();
        (w.*run)(nullptr);
        StopWatching();
        shown.notes = w.MemoSide->toPlainText();
        shown.boxes = BoxesFrom(boxes);
        if (!shown.failure.isEmpty() || !shown.boxes.isEmpty())
            return shown;
        shown.grid = GridRows(w);
        // A run without far field has no Power Budget.
        if (run != &TForm_Main::Simulate_RunALLExecute)
            return shown;
        const TStringGrid& grid = *w.Results->StringGrid_Results;
        const QString gridCsv = QDir(Folder()).filePath(QStringLiteral("grid.csv"));
        // What Results > Export Results writes.
        EXPECT_TRUE(GridCsvFile(gridCsv.toStdString(), grid));
        shown.gridCsv = CsvRows(gridCsv);
        shown.power = PowerBudgetTable();
        const QString powerCsv = QDir(Folder()).filePath(QStringLiteral("power.csv"));
        EXPECT_TRUE(GridCsvFile(powerCsv.toStdString(), shown.power));
        shown.powerCsv = CsvRows(powerCsv);
        return shown;
    }
};

// The grid's columns, and the Power Budget's.
constexpr int kDir = 6, kGain = 7, kEff = 8;
constexpr int kPin = 2, kRadiated = 3, kEfficiency = 5, kDirDbi = 7, kGainDbi = 9,
              kAverageDensity = 14;

bool LeftOut(const QString& cell) { return cell.isEmpty() || cell == "---"; }

// The number a cell shows: false where it is left out, a failure where it
// shows something else.
bool CellNumber(const QString& cell, double& value)
{
    if (LeftOut(cell))
        return false;
    bool number = false;
    value = cell.toDouble(&number);
    EXPECT_TRUE(number) << cell.toStdString();
    return number;
}

// A directivity or gain in dBi within 0.5 dB of `reference` (a ratio), or
// left out.
void ExpectDecibels(const QString& cell, double reference, const char* what)
{
    SCOPED_TRACE(what);
    double value = 0.0;
    if (!CellNumber(cell, value))
        return;
    EXPECT_NEAR(value, 10.0 * std::log10(reference), 0.5) << cell.toStdString();
}

// A ratio within a factor of 2 of `reference`, or left out; never negative.
void ExpectFactor(const QString& cell, double reference, const char* what)
{
    SCOPED_TRACE(what);
    double value = 0.0;
    if (!CellNumber(cell, value))
        return;
    EXPECT_GT(value, 0.0) << cell.toStdString();
    EXPECT_GT(value, 0.5 * reference) << cell.toStdString();
    EXPECT_LT(value, 2.0 * reference) << cell.toStdString();
}

// Every figure of a run against the reference `dir` (a ratio), `gain` (a
// ratio; NaN: not known) and `efficiency` (a ratio; NaN: not known); a
// left-out figure comes with its words in the notes.
void ExpectFigures(const Shown& shown, std::size_t f, double dir, double gain, double efficiency)
{
    ASSERT_GT(shown.grid.size(), f);
    ASSERT_EQ(shown.gridCsv.size(), shown.grid.size());
    ASSERT_EQ(shown.powerCsv.size(), shown.grid.size());
    bool leftOut = false;
    for (const QStringList* row : {&shown.grid[f], &shown.gridCsv[f]}) {
        SCOPED_TRACE(row->join(u'|').toStdString());
        ASSERT_GT(row->size(), kEff);
        ExpectDecibels((*row)[kDir], dir, "grid directivity");
        if (!std::isnan(gain))
            ExpectDecibels((*row)[kGain], gain, "grid gain");
        if (!std::isnan(efficiency))
            ExpectFactor((*row)[kEff], 100.0 * efficiency, "grid efficiency");
        if (!(*row)[kDir].isEmpty()) {
            EXPECT_GE((*row)[kDir].toDouble(), 0.0);
        }
        if (!(*row)[kEff].isEmpty()) {
            EXPECT_GT((*row)[kEff].toDouble(), 0.0);
        }
        for (int c : {kDir, kGain, kEff})
            leftOut = leftOut || (*row)[c].isEmpty();
    }
    QStringList cells;
    for (int c = 0; c < shown.power.ColumnCount(); ++c)
        cells << shown.power.Value(c, static_cast<int>(f)).trimmed();
    const QStringList& table = cells;
    for (const QStringList* row : {&table, &shown.powerCsv[f]}) {
        SCOPED_TRACE(row->join(u'|').toStdString());
        ASSERT_GT(row->size(), kAverageDensity);
        ExpectDecibels((*row)[kDirDbi], dir, "budget directivity");
        if (!LeftOut((*row)[kDirDbi])) {
            EXPECT_GE((*row)[kDirDbi].toDouble(), 0.0);
        }
        if (!std::isnan(gain))
            ExpectDecibels((*row)[kGainDbi], gain, "budget gain");
        if (!std::isnan(efficiency))
            ExpectFactor((*row)[kEfficiency], 100.0 * efficiency, "budget efficiency");
        // The radiated power against the far-field sphere's integral.
        const double r = AppSettings.FarFieldDistance;
        const double sphere = 4.0 * std::numbers::pi * r * r * (*row)[kAverageDensity].toDouble();
        ExpectFactor((*row)[kRadiated], sphere, "budget radiated power");
        if (!std::isnan(efficiency) && !LeftOut((*row)[kPin]) && !LeftOut((*row)[kRadiated]))
            ExpectFactor(QString::number((*row)[kRadiated].toDouble() / (*row)[kPin].toDouble()),
                         efficiency, "budget radiated over input power");
        for (int c : {kRadiated, kEfficiency, kDirDbi, kGainDbi})
            leftOut = leftOut || LeftOut((*row)[c]);
    }
    if (leftOut) {
        EXPECT_TRUE(shown.notes.contains(QString::fromLatin1(kNoRadiatedPower)) ||
                    shown.notes.contains(QString::fromLatin1(kNoInputResistance)) ||
                    shown.notes.contains(QString::fromLatin1(kNotRadiated)))
            << shown.notes.toStdString();
    }
}

// A run of a small loop: completed with its figures, or refused where the
// loop is too small for its wavelength (its box says so).
void ExpectLoop(const LoopCase& c, const Shown& shown)
{
    if (!shown.boxes.isEmpty()) {
        ASSERT_EQ(shown.boxes.size(), 1);
        EXPECT_TRUE(shown.boxes[0].contains("too small for its wavelength") ||
                    shown.boxes[0].contains("line"))
            << shown.boxes[0].toStdString();
        return;
    }
    ASSERT_EQ(shown.failure, "");
    ASSERT_EQ(shown.grid.size(), 1u);
    const Reference r = LoopReference(c);
    // A lossy loop's gain is checked through its efficiency: the loss
    // resistance of the reference is good to 25 %, about 1 dB.
    ExpectFigures(shown, 0, r.directivity, c.sigma > 0.0 ? std::nan("") : r.directivity,
                  r.efficiency);
}

class LoopFigures : public PowerFiguresTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(LoopFigures, WithinTheReferenceOrLeftOutWithWords)
{
    const LoopCase& c = GetParam();
    const Shown shown = RunAll(LoopDeck(c));
    ExpectLoop(c, shown);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, LoopFigures,
    ::testing::Values(
        LoopCase{"copper 0.3 m at 1 kHz", kCopper, 0.15, 1e3, Feed::Direct, false},
        LoopCase{"copper 0.3 m at 10 kHz", kCopper, 0.15, 1e4, Feed::Direct, false},
        LoopCase{"copper 1 m at 1 MHz", kCopper, 0.5, 1e6, Feed::Direct, false},
        LoopCase{"copper 5 cm at 100 Hz", kCopper, 0.025, 100.0, Feed::Direct, false},
        LoopCase{"aluminium 1 m at 100 kHz", kAluminium, 0.5, 1e5, Feed::Direct, false},
        LoopCase{"aluminium 0.3 m at 300 kHz on ground", kAluminium, 0.15, 3e5, Feed::Direct, true},
        LoopCase{"copper 0.3 m at 1 kHz on ground", kCopper, 0.15, 1e3, Feed::Direct, true},
        LoopCase{"lossless 1 m at 1 MHz", 0.0, 0.5, 1e6, Feed::Direct, false},
        LoopCase{"lossless 5 cm at 5 kHz", 0.0, 0.025, 5e3, Feed::Direct, false},
        LoopCase{"lossless 0.3 m at 10 kHz on ground", 0.0, 0.15, 1e4, Feed::Direct, true},
        LoopCase{"lossless 5 cm at 5 kHz through a line by a current source", 0.0, 0.025, 5e3,
                 Feed::CurrentThroughLine, false},
        LoopCase{"lossless 5 cm at 5 kHz through a line by a voltage source", 0.0, 0.025, 5e3,
                 Feed::VoltageThroughLine, false},
        LoopCase{"lossless 1 m at 1 MHz through a line by a current source", 0.0, 0.5, 1e6,
                 Feed::CurrentThroughLine, false},
        LoopCase{"copper 0.3 m at 1 kHz through a line by a current source", kCopper, 0.15, 1e3,
                 Feed::CurrentThroughLine, false},
        LoopCase{"aluminium 1 m at 100 kHz through a line by a voltage source", kAluminium, 0.5,
                 1e5, Feed::VoltageThroughLine, false}),
    [](const ::testing::TestParamInfo<LoopCase>& info) {
        return testsupport::TestNamePart(info.param.name);
    });

// Held out: loops drawn over the ranges by a fixed seed, kinds of feed,
// materials and grounds alike.
TEST_F(PowerFiguresTest, DrawnLoopsWithinTheReferenceOrLeftOutWithWords)
{
    std::mt19937 draw(1140);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < 8; ++k) {
        const double sigma = k % 3 == 0 ? 0.0 : (k % 3 == 1 ? kCopper : kAluminium);
        const double radius = 0.025 * std::pow(20.0, unit(draw));
        const double frequency = 100.0 * std::pow(1e4, unit(draw));
        const Feed feed = static_cast<Feed>(static_cast<int>(3.0 * unit(draw)) % 3);
        const bool ground = feed == Feed::Direct && unit(draw) < 0.5;
        const LoopCase c{"drawn", sigma, radius, frequency, feed, ground};
        SCOPED_TRACE(LoopDeck(c));
        ExpectLoop(c, RunAll(LoopDeck(c)));
    }
}

// Dipoles with loads of negative resistance (active models): the half-wave
// dipole's 2.15 dBi, a short dipole's 1.76 dBi; their gains lie above their
// directivities, and their radiated power is the sphere's.
TEST_F(PowerFiguresTest, DipolesWithNegativeResistanceLoads)
{
    struct Dipole {
        const char* deck;
        double directivity;
    };
    for (const Dipole& d :
         {Dipole{"CM active dipole\nCE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 6 0 1 0\n"
                 "LD 4 1 1 1 -5 0\nLD 4 1 11 11 -5 0\nFR 0 1 0 0 300 0\nEN\n",
                 std::pow(10.0, 0.215)},
          Dipole{"CM short active dipole\nCE\nGW 1 11 0 0 -0.5 0 0 0.5 0.001\nGE 0\n"
                 "EX 0 1 6 0 1 0\nLD 4 1 5 5 -0.5 0\nLD 4 1 7 7 -0.5 0\nFR 0 1 0 0 30 0\nEN\n",
                 1.5}}) {
        SCOPED_TRACE(d.deck);
        const Shown shown = RunAll(d.deck);
        ASSERT_EQ(shown.failure, "");
        ASSERT_EQ(shown.boxes, QStringList());
        ExpectFigures(shown, 0, d.directivity, std::nan(""), std::nan(""));
        ASSERT_EQ(shown.grid.size(), 1u);
        EXPECT_GT(shown.grid[0][kGain].toDouble(), shown.grid[0][kDir].toDouble());
        EXPECT_GT(shown.grid[0][kEff].toDouble(), 100.0);
    }
}

// The reproducers: a copper loop of 0.3 m from 1 to 10 kHz, whose radiated
// power lies far below the rounding of input minus loss; the 5 cm loop at
// 5 kHz behind a line of 0.2498 wavelength fed by a current source, whose
// input resistance through the line is rounding; the loop with a current
// source on its own port, as before (1.765 dBi); the active dipole, as before
// (Dir. 2.17, Gain 2.22 dBi, Eff. 101.2 %).
std::string DataDeck(const char* name)
{
    QFile file(QStringLiteral(VELMOR_TEST_DATA_DIR "/nec/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll().toStdString();
}

TEST_F(PowerFiguresTest, CopperLoopFromOneToTenKilohertz)
{
    const Shown shown = RunAll(DataDeck("copper-loop-vlf.nec"));
    ASSERT_EQ(shown.failure, "");
    ASSERT_EQ(shown.boxes, QStringList());
    ASSERT_EQ(shown.grid.size(), 10u);
    EXPECT_TRUE(shown.notes.contains(QString::fromLatin1(kNoRadiatedPower)))
        << shown.notes.toStdString();
    for (std::size_t f = 0; f < shown.grid.size(); ++f) {
        SCOPED_TRACE(f);
        const LoopCase c{"", kCopper, 0.15, 1e3 * static_cast<double>(f + 1), Feed::Direct, false};
        const Reference r = LoopReference(c);
        ExpectFigures(shown, f, r.directivity, std::nan(""), r.efficiency);
        // The default grid covers the sphere: nothing is left out.
        for (int col : {kDir, kGain, kEff})
            EXPECT_FALSE(shown.grid[f][col].isEmpty()) << col;
    }
}

TEST_F(PowerFiguresTest, LoopsBehindALineOrOnTheirPort)
{
    struct Deck {
        const char* name;
        double directivityDbi;  // of the grid, to 0.01 dB or its last shown digit
    };
    for (const Deck& d :
         {Deck{"current-fed-line.nec", 1.76}, Deck{"current-source-on-port.nec", 1.765}}) {
        SCOPED_TRACE(d.name);
        const Shown shown = RunAll(DataDeck(d.name));
        ASSERT_EQ(shown.failure, "");
        ASSERT_EQ(shown.boxes, QStringList());
        ASSERT_EQ(shown.grid.size(), 1u);
        ExpectFigures(shown, 0, 1.5, 1.5, 1.0);
        EXPECT_TRUE(shown.notes.contains(QString::fromLatin1(kNoInputResistance)))
            << shown.notes.toStdString();
        EXPECT_NEAR(shown.grid[0][kDir].toDouble(), d.directivityDbi,
                    testsupport::WithinShownDigits(shown.grid[0][kDir], 0.01));
        // Without loss the gain is the directivity.
        EXPECT_EQ(shown.grid[0][kGain], shown.grid[0][kDir]);
        EXPECT_EQ(shown.grid[0][kEff], "100");
    }
}

TEST_F(PowerFiguresTest, ActiveDipoleAsBefore)
{
    const Shown shown = RunAll(DataDeck("active-dipole.nec"));
    ASSERT_EQ(shown.failure, "");
    ASSERT_EQ(shown.grid.size(), 1u);
    EXPECT_NEAR(shown.grid[0][kDir].toDouble(), 2.17, 0.01);
    EXPECT_NEAR(shown.grid[0][kGain].toDouble(), 2.22, 0.01);
    EXPECT_NEAR(shown.grid[0][kEff].toDouble(), 101.2, 0.1);
    EXPECT_FALSE(shown.notes.contains(QString::fromLatin1(kNoRadiatedPower)));
}

// ---------------------------------------------------------------------------
// Current sources against their voltage-source twins
// ---------------------------------------------------------------------------

enum class Ground { None, Perfect, Real };

// A structure fed on one segment, by a current source (EX 6: 1 A through
// 1e6 ohm) or by a voltage source (EX 0) on the same segment.
struct TwinCase {
    const char* name;
    const char* geometry;  // GA/GW (and GM) cards of tag 1
    int segment;
    double frequency;  // Hz
    Ground ground;
    double directivity;  // the theory's, a ratio; NaN over a real ground
    // Both feeds resolve the input resistance: both show it, and agree.
    bool bothShowRin = false;
};

std::string GroundCards(Ground ground)
{
    switch (ground) {
    case Ground::Perfect:
        return "GE 1\nGN 1\n";
    case Ground::Real:
        return "GE 1\nGN 0 0 0 0 13 0.005\n";
    default:
        return "GE 0\n";
    }
}

std::string TwinDeck(const TwinCase& c, bool current)
{
    char text[512];
    std::string deck = std::string("CM twin\nCE\n") + c.geometry + GroundCards(c.ground);
    std::snprintf(text, sizeof text, "EX %d 1 %d 0 1 0\nFR 0 1 0 0 %.9g 0\nEN\n", current ? 6 : 0,
                  c.segment, c.frequency * 1e-6);
    return deck + text;
}

// A directivity or gain cell within 0.5 dB of another, or either left out.
void ExpectSameDecibels(const QString& cell, const QString& twin, const char* what)
{
    SCOPED_TRACE(what);
    double value = 0.0;
    double reference = 0.0;
    if (CellNumber(cell, value) && CellNumber(twin, reference)) {
        EXPECT_NEAR(value, reference, 0.5)
            << cell.toStdString() << " against " << twin.toStdString();
    }
}

void ExpectTwin(const TwinCase& c, const Shown& current, const Shown& voltage)
{
    // A structure too small for its wavelength is refused by either feed.
    if (!current.boxes.isEmpty() || !voltage.boxes.isEmpty()) {
        for (const QString& box : current.boxes + voltage.boxes)
            EXPECT_TRUE(box.contains("too small for its wavelength")) << box.toStdString();
        EXPECT_EQ(current.boxes.isEmpty(), voltage.boxes.isEmpty());
        return;
    }
    ASSERT_EQ(current.failure, "");
    ASSERT_EQ(voltage.failure, "");
    ASSERT_EQ(current.grid.size(), 1u);
    ASSERT_EQ(voltage.grid.size(), 1u);
    // Without loss, in free space or over a perfect ground, the theory's
    // directivity is the gain, and every watt is radiated.
    if (!std::isnan(c.directivity)) {
        ExpectFigures(current, 0, c.directivity, c.directivity, 1.0);
        ExpectFigures(voltage, 0, c.directivity, c.directivity, 1.0);
    }
    const QStringList& a = current.grid[0];
    const QStringList& b = voltage.grid[0];
    SCOPED_TRACE(a.join(u'|').toStdString() + " against " + b.join(u'|').toStdString());
    ExpectSameDecibels(a[kDir], b[kDir], "directivity against the twin's");
    ExpectSameDecibels(a[kGain], b[kGain], "gain against the twin's");
    double value = 0.0;
    double reference = 0.0;
    if (CellNumber(a[kEff], value) && CellNumber(b[kEff], reference))
        ExpectFactor(a[kEff], reference, "efficiency against the twin's");
    // An input resistance shown by both feeds is the same to 10 %.
    constexpr int kRin = 2;
    if (c.bothShowRin) {
        EXPECT_FALSE(LeftOut(a[kRin])) << "Rin of the current source";
        EXPECT_FALSE(LeftOut(b[kRin])) << "Rin of the voltage source";
    }
    if (CellNumber(a[kRin], value) && CellNumber(b[kRin], reference)) {
        EXPECT_NEAR(value, reference, 0.1 * std::abs(reference)) << "Rin";
    }
    for (const Shown* shown : {&current, &voltage}) {
        double dir = 0.0;
        if (CellNumber(shown->grid[0][kDir], dir)) {
            EXPECT_GE(dir, 0.0);
        }
    }
}

class TwinFigures : public PowerFiguresTest, public ::testing::WithParamInterface<TwinCase> {};

TEST_P(TwinFigures, CurrentSourceAsItsVoltageTwin)
{
    const TwinCase& c = GetParam();
    const Shown current = RunAll(TwinDeck(c, true));
    const Shown voltage = RunAll(TwinDeck(c, false));
    SCOPED_TRACE(current.notes.toStdString());
    ExpectTwin(c, current, voltage);
}

// Loops radiate 1.5 (3 standing on a perfect ground), short dipoles 1.5
// (3 upright over a perfect ground), a half-wave dipole 1.64.
INSTANTIATE_TEST_SUITE_P(
    Sources, TwinFigures,
    ::testing::Values(
        TwinCase{"5 cm loop at 1 MHz", "GA 1 24 0.05 0 360 0.001\n", 1, 1e6, Ground::None, 1.5},
        TwinCase{"5 cm loop at 10 kHz on a perfect ground",
                 "GA 1 24 0.05 0 360 0.001\nGM 0 0 0 0 0 0 0 0.15 1\n", 1, 1e4, Ground::Perfect,
                 3.0},
        TwinCase{"1 m loop at 100 Hz", "GA 1 12 0.5 0 360 0.001\n", 1, 100.0, Ground::None, 1.5},
        TwinCase{"5 cm loop at 30 MHz", "GA 1 24 0.05 0 360 0.001\n", 1, 3e7, Ground::None, 1.5},
        TwinCase{"0.3 m loop at 100 kHz on a perfect ground",
                 "GA 1 12 0.15 0 360 0.001\nGM 0 0 0 0 0 0 0 0.18 1\n", 1, 1e5, Ground::Perfect,
                 3.0},
        TwinCase{"1 m dipole at 1 MHz", "GW 1 11 0 0 -0.5 0 0 0.5 0.001\n", 6, 1e6, Ground::None,
                 1.5},
        TwinCase{"1 m dipole at 1 kHz", "GW 1 11 0 0 -0.5 0 0 0.5 0.001\n", 6, 1e3, Ground::None,
                 1.5},
        // Its 4.5e-7 ohm lie some 190 times above the rounding the current
        // source's 1e6 ohm leaves in it.
        TwinCase{"7.88 m dipole at 1864 Hz", "GW 1 11 0 0 -3.94 0 0 3.94 0.001\n", 6, 1864.0,
                 Ground::None, 1.5, true},
        TwinCase{"half-wave dipole at 30 MHz", "GW 1 21 0 0 -2.44 0 0 2.44 0.001\n", 11, 3e7,
                 Ground::None, 1.64},
        TwinCase{"upright 1 m dipole at 100 kHz over a perfect ground",
                 "GW 1 11 0 0 1 0 0 2 0.001\n", 6, 1e5, Ground::Perfect, 3.0},
        TwinCase{"0.3 m loop at 1 MHz over a real ground",
                 "GA 1 12 0.15 0 360 0.001\nGM 0 0 0 0 0 0 0 0.18 1\n", 1, 1e6, Ground::Real,
                 std::nan("")},
        TwinCase{"half-wave dipole at 14 MHz over a real ground",
                 "GW 1 21 -5.3 0 5 5.3 0 5 0.001\n", 11, 1.4e7, Ground::Real, std::nan("")}),
    [](const ::testing::TestParamInfo<TwinCase>& info) {
        return testsupport::TestNamePart(info.param.name);
    });

// Held out: loops and dipoles of sizes and frequencies drawn over the range
// by a fixed seed, in free space and over a perfect ground.
TEST_F(PowerFiguresTest, DrawnCurrentSourcesAsTheirVoltageTwins)
{
    std::mt19937 draw(121);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < 8; ++k) {
        const double frequency = 100.0 * std::pow(3e5, unit(draw));
        const double lambda = kLight / frequency;
        const bool ground = unit(draw) < 0.5;
        char geometry[256];
        TwinCase c{"drawn", geometry, 1, frequency, ground ? Ground::Perfect : Ground::None, 0.0};
        if (k % 2 == 0) {
            // A loop of circumference at most a tenth of the wavelength.
            const double radius = std::min(0.02 + 0.6 * unit(draw), 0.1 * lambda / 6.3);
            std::snprintf(geometry, sizeof geometry,
                          "GA 1 16 %.6g 0 360 0.001\nGM 0 0 0 0 0 0 0 %.6g 1\n", radius,
                          1.2 * radius);
            c.directivity = ground ? 3.0 : 1.5;
        } else {
            // An upright dipole of at most a tenth of the wavelength.
            const double half = std::min(0.1 + 2.0 * unit(draw), 0.05 * lambda);
            std::snprintf(geometry, sizeof geometry, "GW 1 11 0 0 %.6g 0 0 %.6g 0.001\n",
                          0.5 * half, 2.5 * half);
            c.segment = 6;
            c.directivity = ground ? 3.0 : 1.5;
        }
        SCOPED_TRACE(TwinDeck(c, true));
        ExpectTwin(c, RunAll(TwinDeck(c, true)), RunAll(TwinDeck(c, false)));
    }
}

// Voltage sources on short dipoles and small loops in free space and over a
// perfect ground against the theory to 0.02 dB, where their resistance lies
// within a few times its bound or far above it: a resistance 3.6 times its
// bound (the 0.12 m dipole at 516 Hz) put 1 % of rounding into the input
// power, and the directivity and gain formed from it lay 0.043 dB above the
// theory (0.045 dB below over a ground) where the current-fed twin, which
// takes the sphere's power, was on it. The reproducer and dipoles and loops about it first; then
// held out, drawn by a seed of their own (50 Hz to 30 MHz, sizes up to a tenth of the wavelength).
void ExpectOnTheTheory(const TwinCase& c, const Shown& shown)
{
    if (!shown.boxes.isEmpty()) {
        for (const QString& box : shown.boxes)
            EXPECT_TRUE(box.contains("too small for its wavelength")) << box.toStdString();
        return;
    }
    ASSERT_EQ(shown.failure, "");
    ASSERT_EQ(shown.grid.size(), 1u);
    const QStringList& row = shown.grid[0];
    SCOPED_TRACE(row.join(u'|').toStdString());
    const double theory = 10.0 * std::log10(c.directivity);
    double value = 0.0;
    // The theory to 0.02 dB, or to the last digit the cell shows where its
    // rounding leaves fewer.
    ASSERT_TRUE(CellNumber(row[kDir], value));
    EXPECT_NEAR(value, theory, testsupport::WithinShownDigits(row[kDir], 0.02)) << "directivity";
    if (CellNumber(row[kGain], value)) {
        EXPECT_NEAR(value, theory, testsupport::WithinShownDigits(row[kGain], 0.02)) << "gain";
    }
    if (!LeftOut(row[kEff])) {
        EXPECT_EQ(row[kEff], "100");
    }
}

class VoltageSources : public PowerFiguresTest, public ::testing::WithParamInterface<TwinCase> {};

// The deck of a voltage source with a whole grid of 5 degrees, as the
// reproducer asks for it.
std::string GriddedVoltageDeck(const TwinCase& c)
{
    std::string deck = TwinDeck(c, false);
    deck.insert(deck.find("EN\n"), c.ground == Ground::None ? "RP 0 37 73 1000 0 0 5 5\n"
                                                            : "RP 0 19 73 1000 0 0 5 5\n");
    return deck;
}

TEST_P(VoltageSources, OnTheTheory)
{
    const TwinCase& c = GetParam();
    const std::string deck = GriddedVoltageDeck(c);
    SCOPED_TRACE(deck);
    ExpectOnTheTheory(c, RunAll(deck));
}

INSTANTIATE_TEST_SUITE_P(
    Dipoles, VoltageSources,
    ::testing::Values(
        TwinCase{"0.1237 m dipole at 516.2 Hz", "GW 1 11 0 0 -0.0619 0 0 0.0619 0.001\n", 6, 516.2,
                 Ground::None, 1.5},
        TwinCase{"1 m dipole at 100 Hz", "GW 1 11 0 0 -0.5 0 0 0.5 0.001\n", 6, 100.0, Ground::None,
                 1.5},
        TwinCase{"1 m dipole at 300 Hz", "GW 1 11 0 0 -0.5 0 0 0.5 0.001\n", 6, 300.0, Ground::None,
                 1.5},
        TwinCase{"upright 0.3 m dipole at 200 Hz over a perfect ground",
                 "GW 1 11 0 0 0.15 0 0 0.45 0.001\n", 6, 200.0, Ground::Perfect, 3.0},
        TwinCase{"5 cm loop at 600 kHz", "GA 1 16 0.05 0 360 0.001\n", 1, 6e5, Ground::None, 1.5},
        TwinCase{"1 m dipole at 1 MHz", "GW 1 11 0 0 -0.5 0 0 0.5 0.001\n", 6, 1e6, Ground::None,
                 1.5}),
    [](const ::testing::TestParamInfo<TwinCase>& info) {
        return testsupport::TestNamePart(info.param.name);
    });

TEST_F(PowerFiguresTest, DrawnVoltageSourcesOnTheTheory)
{
    std::mt19937 draw(516);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < 10; ++k) {
        const double frequency = 50.0 * std::pow(6e5, unit(draw));
        const double lambda = kLight / frequency;
        const bool ground = unit(draw) < 0.5;
        char geometry[256];
        TwinCase c{
            "drawn",           geometry, 1, frequency, ground ? Ground::Perfect : Ground::None,
            ground ? 3.0 : 1.5};
        if (k % 2 == 0) {
            const double radius = std::min(0.02 + 0.6 * unit(draw), 0.1 * lambda / 6.3);
            std::snprintf(geometry, sizeof geometry,
                          "GA 1 16 %.6g 0 360 0.001\nGM 0 0 0 0 0 0 0 %.6g 1\n", radius,
                          1.2 * radius);
        } else {
            const double length = std::min(0.1 * std::pow(100.0, unit(draw)), 0.1 * lambda);
            std::snprintf(geometry, sizeof geometry, "GW 1 11 0 0 %.6g 0 0 %.6g 0.0005\n",
                          0.5 * length, 1.5 * length);
            c.segment = 6;
        }
        const std::string deck = k % 3 == 0 ? TwinDeck(c, false) : GriddedVoltageDeck(c);
        SCOPED_TRACE(deck);
        ExpectOnTheTheory(c, RunAll(deck));
    }
}

// ---------------------------------------------------------------------------
// Another machine's rounding
// ---------------------------------------------------------------------------

// What a run shows of a twin case with the far field asked for as `field`.
enum class Field { Sphere, Cut, None };

struct RoundingCase {
    TwinCase twin;
    Field field;
};

// The deck of a case: its twin deck with a cut in the x-z plane where asked.
std::string RoundingDeck(const RoundingCase& c, bool current)
{
    std::string deck = TwinDeck(c.twin, current);
    if (c.field == Field::Cut) {
        const bool ground = c.twin.ground != Ground::None;
        deck.insert(deck.find("EN\n"),
                    ground ? "RP 0 19 1 1000 0 0 5 0\n" : "RP 0 37 1 1000 0 0 5 0\n");
    }
    return deck;
}

// The columns the rounding test compares: Rin, directivity, gain, efficiency.
constexpr int kRinColumn = 2;
constexpr int kXinColumn = 3;
constexpr std::array<int, 4> kJudgedColumns = {kRinColumn, kDir, kGain, kEff};

// The resistance bound the notes name where the Rin is left out, read
// through the words the program writes; 0 where they name none. Notes that
// withhold a resistance in other words fail: the bound would go unread.
double NotedBound(const QString& notes)
{
    static const QRegularExpression bound(
        QRegularExpression::escape(QString::fromLatin1(kUnresolvedResistanceWords))
            .replace(QRegularExpression::escape(QStringLiteral("%1")), QStringLiteral("([^ ]+)")));
    const QRegularExpressionMatch m = bound.match(notes);
    if (!m.hasMatch()) {
        EXPECT_FALSE(notes.contains(QString::fromLatin1(kNoInputResistance)))
            << "a withheld resistance's bound in other words: " << notes.toStdString();
        return 0.0;
    }
    bool number = false;
    const double value = m.captured(1).toDouble(&number);
    EXPECT_TRUE(number) << m.captured(1).toStdString();
    return value;
}

// How far a kept figure may move between two roundings of the same solve:
// a resistance kept ten times above its rounding moves by a tenth of
// itself at most; the decibels and the efficiency formed from it by
// 0.05 dB (a lossless model's efficiency of 100 % by nothing).
bool SameFigure(int column, double a, double b)
{
    if (column == kRinColumn)
        return std::abs(a - b) <= 0.1 * std::max(std::abs(a), std::abs(b));
    if (column == kEff)
        return std::abs(10.0 * std::log10(a / b)) <= 0.05;
    return std::abs(a - b) <= 0.05;
}

// The invariants of any run of a lossless model (free space or a perfect
// ground): no efficiency other than 100 %, the gain its directivity; never
// an efficiency above 100 %.
void ExpectPowerInvariants(const RoundingCase& c, const Shown& shown)
{
    ASSERT_EQ(shown.grid.size(), 1u);
    const QStringList& row = shown.grid[0];
    double eff = 0.0;
    if (CellNumber(row[kEff], eff)) {
        EXPECT_LE(eff, 100.0);
        if (c.twin.ground != Ground::Real) {
            EXPECT_EQ(row[kEff], "100");
        }
    }
    double dir = 0.0;
    double gain = 0.0;
    if (c.twin.ground != Ground::Real && CellNumber(row[kDir], dir) &&
        CellNumber(row[kGain], gain)) {
        EXPECT_NEAR(gain, dir, 0.01);
    }
    if (!std::isnan(c.twin.directivity) && CellNumber(row[kDir], dir) && c.field == Field::Sphere) {
        EXPECT_NEAR(dir, 10.0 * std::log10(c.twin.directivity), 0.5);
    }
}

// A case solved as the program does, then again with its matrix and
// excitation perturbed by relative noise of 2 n eps (three seeds): where
// another machine rounds otherwise, every figure kept is the same within
// what its margin allows (SameFigure), and every verdict (kept or left
// out) is the same, except for a resistance that lies within a factor of
// 2 of the bound the notes name. Every run meets the power invariants, and
// its figures lie within 0.05 dB of the voltage-source twin's.
void ExpectRoundingStable(const RoundingCase& c,
                          const std::function<Shown(const std::string&, Field)>& run)
{
    const Shown twin = run(RoundingDeck(c, false), c.field);
    const Shown clean = run(RoundingDeck(c, true), c.field);
    if (!clean.boxes.isEmpty()) {
        for (const QString& box : clean.boxes)
            EXPECT_TRUE(box.contains("too small for its wavelength")) << box.toStdString();
        return;
    }
    ASSERT_EQ(clean.failure, "");
    ASSERT_EQ(clean.grid.size(), 1u);
    SCOPED_TRACE(clean.grid[0].join(u'|').toStdString() + " (voltage twin: " +
                 (twin.grid.empty() ? std::string() : twin.grid[0].join(u'|').toStdString()) + ")");
    ExpectPowerInvariants(c, clean);
    // The twin is a reference where it meets the invariants itself: its own
    // resistance, within a few times the model's bound, can be off too.
    const bool twinSound =
        twin.grid.size() == 1u && (c.twin.ground == Ground::Real || LeftOut(twin.grid[0][kEff]) ||
                                   twin.grid[0][kEff] == "100");
    if (twinSound) {
        for (int column : {kDir, kGain}) {
            double a = 0.0;
            double b = 0.0;
            if (CellNumber(clean.grid[0][column], a) && CellNumber(twin.grid[0][column], b)) {
                EXPECT_NEAR(a, b, 0.05) << "against the voltage twin, column " << column;
            }
        }
    }
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        currents::TestRoundingNoise = {2.0, seed};
        const Shown noisy = run(RoundingDeck(c, true), c.field);
        currents::TestRoundingNoise = {};
        ASSERT_EQ(noisy.failure, "");
        ASSERT_EQ(noisy.boxes, clean.boxes);
        ASSERT_EQ(noisy.grid.size(), 1u);
        SCOPED_TRACE(noisy.grid[0].join(u'|').toStdString());
        ExpectPowerInvariants(c, noisy);
        const double bound = std::max(NotedBound(clean.notes), NotedBound(noisy.notes));
        double rin = 0.0;
        const bool nearBound = bound > 0.0 &&
                               (CellNumber(clean.grid[0][kRinColumn], rin) ||
                                CellNumber(noisy.grid[0][kRinColumn], rin)) &&
                               rin <= 2.0 * bound;
        for (const int column : kJudgedColumns) {
            const QString& a = clean.grid[0][column];
            const QString& b = noisy.grid[0][column];
            SCOPED_TRACE(testing::Message() << "column " << column << ": " << a.toStdString()
                                            << " against " << b.toStdString());
            double x = 0.0;
            double y = 0.0;
            const bool keptA = CellNumber(a, x);
            const bool keptB = CellNumber(b, y);
            if (!nearBound) {
                EXPECT_EQ(keptA, keptB) << clean.notes.toStdString() << "\n"
                                        << noisy.notes.toStdString();
            }
            if (keptA && keptB) {
                EXPECT_TRUE(SameFigure(column, x, y));
                // The digits shown are those the rounding leaves: the two
                // read alike but for one unit of the last digit (a value
                // that lies at a rounding edge). So does a resistance
                // clear of its bound.
                if (column != kRinColumn || !nearBound) {
                    EXPECT_LE(std::abs(x - y),
                              1.0000001 * std::max(testsupport::LastShownDigitUnit(a),
                                                   testsupport::LastShownDigitUnit(b)));
                }
            }
        }
        // Xin shows the digits its own error leaves (a small loop's fewer,
        // a dipole's all): the last digit shown is the first the error
        // reaches, so at twice the noise another machine gives the two
        // differ by fewer than ten units of it.
        const QString& a = clean.grid[0][kXinColumn];
        const QString& b = noisy.grid[0][kXinColumn];
        double x = 0.0;
        double y = 0.0;
        if (CellNumber(a, x) && CellNumber(b, y)) {
            EXPECT_LT(std::abs(x - y), 10.0 * std::max(testsupport::LastShownDigitUnit(a),
                                                       testsupport::LastShownDigitUnit(b)))
                << "Xin " << a.toStdString() << " against " << b.toStdString();
        }
    }
}

class RoundingStandIn : public PowerFiguresTest,
                        public ::testing::WithParamInterface<RoundingCase> {
protected:
    void TearDown() override
    {
        currents::TestRoundingNoise = {};
        PowerFiguresTest::TearDown();
    }

    Shown Run(const std::string& deck, Field field)
    {
        return field == Field::None ? RunAll(deck, &TForm_Main::Simulate_RunCurrentsExecute)
                                    : RunAll(deck);
    }
};

TEST_P(RoundingStandIn, SameFiguresAndVerdictsUnderOtherRounding)
{
    const RoundingCase& c = GetParam();
    SCOPED_TRACE(RoundingDeck(c, true));
    ExpectRoundingStable(c,
                         [this](const std::string& deck, Field field) { return Run(deck, field); });
}

// Current sources on short dipoles of 0.1 to 10 m from 50 Hz to 30 MHz and
// on small loops, in free space and over perfect and real grounds, with
// the whole sphere, one cut and no far field: the reproducers (the 1 m
// dipole at 1 kHz kept its resistance 1.05 times its rounding, 26 % off)
// among them.
INSTANTIATE_TEST_SUITE_P(
    Sources, RoundingStandIn,
    ::testing::Values(
        RoundingCase{
            {"1 m dipole at 1 kHz", "GW 1 11 0 0 -0.5 0 0 0.5 0.001\n", 6, 1e3, Ground::None, 1.5},
            Field::Sphere},
        RoundingCase{{"1 m dipole at 1 kHz with one cut", "GW 1 11 0 0 -0.5 0 0 0.5 0.001\n", 6,
                      1e3, Ground::None, 1.5},
                     Field::Cut},
        RoundingCase{{"1 m dipole at 1 kHz without far field", "GW 1 11 0 0 -0.5 0 0 0.5 0.001\n",
                      6, 1e3, Ground::None, 1.5},
                     Field::None},
        RoundingCase{{"0.1 m dipole at 10 kHz over a perfect ground",
                      "GW 1 11 0 0 0.05 0 0 0.15 0.001\n", 6, 1e4, Ground::Perfect, 3.0},
                     Field::Sphere},
        RoundingCase{
            {"10 m dipole at 100 Hz", "GW 1 11 0 0 -5 0 0 5 0.001\n", 6, 100.0, Ground::None, 1.5},
            Field::Sphere},
        RoundingCase{
            {"10 m dipole at 50 Hz", "GW 1 11 0 0 -5 0 0 5 0.001\n", 6, 50.0, Ground::None, 1.5},
            Field::Sphere},
        RoundingCase{{"0.8 m dipole at 2 kHz", "GW 1 11 0 0 -0.4 0 0 0.4 0.001\n", 6, 2e3,
                      Ground::None, 1.5},
                     Field::Sphere},
        RoundingCase{
            {"1 m dipole at 1 MHz", "GW 1 11 0 0 -0.5 0 0 0.5 0.001\n", 6, 1e6, Ground::None, 1.5},
            Field::Sphere},
        RoundingCase{{"1 m dipole at 1 MHz with one cut", "GW 1 11 0 0 -0.5 0 0 0.5 0.001\n", 6,
                      1e6, Ground::None, 1.5},
                     Field::Cut},
        RoundingCase{{"1 m dipole at 1 MHz without far field", "GW 1 11 0 0 -0.5 0 0 0.5 0.001\n",
                      6, 1e6, Ground::None, 1.5},
                     Field::None},
        RoundingCase{{"0.1 m dipole at 30 MHz", "GW 1 11 0 0 -0.05 0 0 0.05 0.0005\n", 6, 3e7,
                      Ground::None, 1.5},
                     Field::Sphere},
        RoundingCase{{"upright 1 m dipole at 1 MHz over a real ground",
                      "GW 1 11 0 0 1 0 0 2 0.001\n", 6, 1e6, Ground::Real, std::nan("")},
                     Field::Sphere},
        RoundingCase{
            {"5 cm loop at 1 MHz", "GA 1 24 0.05 0 360 0.001\n", 1, 1e6, Ground::None, 1.5},
            Field::Sphere},
        // Xin of about 0.016 and 0.0037 ohm: fewer digits.
        RoundingCase{{"5 cm loop at 10 kHz without far field", "GA 1 24 0.05 0 360 0.001\n", 1, 1e4,
                      Ground::None, 1.5},
                     Field::None},
        RoundingCase{{"5 cm loop at 2.4 kHz without far field", "GA 1 24 0.05 0 360 0.001\n", 1,
                      2.4e3, Ground::None, 1.5},
                     Field::None},
        RoundingCase{{"0.3 m loop at 100 kHz on a perfect ground",
                      "GA 1 12 0.15 0 360 0.001\nGM 0 0 0 0 0 0 0 0.18 1\n", 1, 1e5,
                      Ground::Perfect, 3.0},
                     Field::Sphere},
        RoundingCase{{"0.3 m loop at 1 MHz over a real ground",
                      "GA 1 12 0.15 0 360 0.001\nGM 0 0 0 0 0 0 0 0.18 1\n", 1, 1e6, Ground::Real,
                      std::nan("")},
                     Field::Sphere}),
    [](const ::testing::TestParamInfo<RoundingCase>& info) {
        return testsupport::TestNamePart(info.param.twin.name);
    });

// Held out: short dipoles and small loops of sizes and frequencies drawn by
// a seed of their own over the whole range (0.1 to 10 m, 50 Hz to 30 MHz),
// in free space and over a perfect ground, each with a field of its own.
TEST_F(PowerFiguresTest, DrawnCurrentSourcesUnderOtherRounding)
{
    std::mt19937 draw(20261216);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto run = [this](const std::string& deck, Field field) {
        return field == Field::None ? RunAll(deck, &TForm_Main::Simulate_RunCurrentsExecute)
                                    : RunAll(deck);
    };
    for (int k = 0; k < 6; ++k) {
        const double frequency = 50.0 * std::pow(6e5, unit(draw));
        const double lambda = kLight / frequency;
        const bool ground = unit(draw) < 0.5;
        const auto field = static_cast<Field>(k % 3);
        char geometry[256];
        RoundingCase c{{"drawn", geometry, 1, frequency, ground ? Ground::Perfect : Ground::None,
                        ground ? 3.0 : 1.5},
                       field};
        if (k % 2 == 0) {
            const double radius = std::min(0.02 + 0.6 * unit(draw), 0.1 * lambda / 6.3);
            std::snprintf(geometry, sizeof geometry,
                          "GA 1 16 %.6g 0 360 0.001\nGM 0 0 0 0 0 0 0 %.6g 1\n", radius,
                          1.2 * radius);
        } else {
            const double length = std::min(0.1 * std::pow(100.0, unit(draw)), 0.1 * lambda);
            std::snprintf(geometry, sizeof geometry, "GW 1 11 0 0 %.6g 0 0 %.6g 0.0005\n",
                          0.5 * length, 1.5 * length);
            c.twin.segment = 6;
        }
        SCOPED_TRACE(RoundingDeck(c, true));
        ExpectRoundingStable(c, run);
        currents::TestRoundingNoise = {};
    }
}

// Current sources whose resistance is a small series resistor on the fed
// segment, within a few times the rounding the source's 1e6 ohm leaves
// (n eps |Zs| + eps |V/I|, some 6e-9 ohm on the 1 m dipole at 1 kHz): a
// model with loss, so its resistance is judged by that rounding alone, with
// the margin kRoundingMargin. Where another machine rounds otherwise (2 n
// eps, three seeds), a resistance the grid shows lies within 10 % of its
// voltage-fed twin's, which the model's bound alone rounds (the resistor
// and the radiation resistance to four digits), and the verdict (shown or
// left out) is the same as on this machine.
struct LoadedCase {
    const char* name;
    const char* geometry;
    int segment;
    double resistance;  // ohms, series on the fed segment
    double frequency;   // Hz
};

std::string LoadedDeck(const LoadedCase& c, bool current)
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "CM loaded\nCE\n%sGE 0\nLD 4 1 %d %d %.9g 0\nEX %d 1 %d 0 1 0\n"
                  "FR 0 1 0 0 %.9g 0\nEN\n",
                  c.geometry, c.segment, c.segment, c.resistance, current ? 6 : 0, c.segment,
                  c.frequency * 1e-6);
    return text;
}

class RoundingStandInWithLoss : public PowerFiguresTest,
                                public ::testing::WithParamInterface<LoadedCase> {
protected:
    void TearDown() override
    {
        currents::TestRoundingNoise = {};
        PowerFiguresTest::TearDown();
    }

    Shown Run(const std::string& deck)
    {
        return RunAll(deck, &TForm_Main::Simulate_RunCurrentsExecute);
    }
};

TEST_P(RoundingStandInWithLoss, ResistanceAsItsTwinsOrLeftOutUnderOtherRounding)
{
    const LoadedCase& c = GetParam();
    SCOPED_TRACE(LoadedDeck(c, true));
    const Shown twin = Run(LoadedDeck(c, false));
    ASSERT_EQ(twin.failure, "");
    ASSERT_EQ(twin.grid.size(), 1u);
    double reference = 0.0;
    ASSERT_TRUE(CellNumber(twin.grid[0][kRinColumn], reference)) << twin.notes.toStdString();
    std::optional<bool> kept;
    for (const std::uint64_t seed : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        currents::TestRoundingNoise = {seed == 0 ? 0.0 : 2.0, seed};
        const Shown shown = Run(LoadedDeck(c, true));
        currents::TestRoundingNoise = {};
        ASSERT_EQ(shown.failure, "");
        ASSERT_EQ(shown.grid.size(), 1u);
        double rin = 0.0;
        const bool keptHere = CellNumber(shown.grid[0][kRinColumn], rin);
        if (keptHere) {
            EXPECT_NEAR(rin, reference, 0.1 * reference) << shown.notes.toStdString();
        }
        if (!kept)
            kept = keptHere;
        EXPECT_EQ(keptHere, *kept) << shown.notes.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, RoundingStandInWithLoss,
    ::testing::Values(LoadedCase{"1 m dipole at 1 kHz with 8 nanoohm",
                                 "GW 1 11 0 0 -0.5 0 0 0.5 0.001\n", 6, 8e-9, 1e3},
                      LoadedCase{"1 m dipole at 1 kHz with 15 nanoohm",
                                 "GW 1 11 0 0 -0.5 0 0 0.5 0.001\n", 6, 1.5e-8, 1e3},
                      LoadedCase{"1 m dipole at 1 kHz with 30 nanoohm",
                                 "GW 1 11 0 0 -0.5 0 0 0.5 0.001\n", 6, 3e-8, 1e3},
                      LoadedCase{"5 cm loop at 1 MHz with 8 nanoohm", "GA 1 24 0.05 0 360 0.001\n",
                                 1, 8e-9, 1e6},
                      LoadedCase{"5 cm loop at 1 MHz with 20 nanoohm", "GA 1 24 0.05 0 360 0.001\n",
                                 1, 2e-8, 1e6}),
    [](const ::testing::TestParamInfo<LoadedCase>& info) {
        return testsupport::TestNamePart(info.param.name);
    });

// ---------------------------------------------------------------------------
// Reflections within rounding of a total one, patterns within rounding of
// symmetric
// ---------------------------------------------------------------------------

// Dipoles on the z axis whose resistance lies some 1e19 times below the
// rounding of |Gamma| = 1 (the 1 m dipole of 41 segments at 8 kHz: Rin
// 1.4e-7 beside -1.1e7 ohm), solved as the program does and with every
// solve's rounding perturbed (2 n eps, three seeds): the VSWR and S11 follow
// the Rin and Xin the grid shows, 1 - |Gamma|^2 = 4 Rin Z0 / |Z + Z0|^2
// to their digits, and a passive dipole never shows an S11 of 0 dB or
// above. Their patterns are the same over every phi, and the same front
// and back over theta where the dipole is fed at its middle (and over a
// ground, where the cut is the upper half): those ratios are 0 on every
// run, not rounding that changes with the machine.
struct SymmetricCase {
    const char* name;
    const char* deck;
    bool symmetricOverTheta;
};

class SymmetricDipoles : public PowerFiguresTest,
                         public ::testing::WithParamInterface<SymmetricCase> {
protected:
    void TearDown() override
    {
        currents::TestRoundingNoise = {};
        PowerFiguresTest::TearDown();
    }
};

void ExpectReflectionAndRatios(const SymmetricCase& c, const Shown& shown)
{
    ASSERT_EQ(shown.failure, "");
    ASSERT_EQ(shown.boxes, QStringList());
    ASSERT_EQ(shown.grid.size(), 1u);
    const QStringList& row = shown.grid[0];
    SCOPED_TRACE(row.join(u'|').toStdString());
    constexpr int kRin = 2, kXin = 3, kVswr = 4, kS11 = 5;
    double rin = 0.0, xin = 0.0, vswr = 0.0, s11 = 0.0;
    ASSERT_TRUE(CellNumber(row[kRin], rin));
    ASSERT_TRUE(CellNumber(row[kXin], xin));
    ASSERT_TRUE(CellNumber(row[kVswr], vswr));
    ASSERT_TRUE(CellNumber(row[kS11], s11));
    const double z0 = AppSettings.RefImpedance;
    const double share = 4.0 * rin * z0 / ((rin + z0) * (rin + z0) + xin * xin);
    ASSERT_LT(share, 1e-12);
    // The VSWR and S11 cells carry SignificantDigits digits; Rin and Xin the
    // digits their errors leave (the share goes with Rin / Xin^2).
    const double digits = 10.0 * std::pow(10.0, -AppSettings.SignificantDigits) +
                          testsupport::LastShownDigitUnit(row[kRin]) / std::abs(rin) +
                          2.0 * testsupport::LastShownDigitUnit(row[kXin]) / std::abs(xin);
    EXPECT_NEAR(vswr, 4.0 / share, digits * (4.0 / share));
    EXPECT_LT(s11, 0.0);
    EXPECT_NEAR(s11, -10.0 / std::log(10.0) * share, digits * 10.0 / std::log(10.0) * share);
    constexpr int kRearH = 9, kBackH = 10, kRearV = 11, kBackV = 12;
    EXPECT_EQ(row[kRearH], "0");
    EXPECT_EQ(row[kBackH], "0");
    if (c.symmetricOverTheta) {
        EXPECT_EQ(row[kRearV], "0");
        EXPECT_EQ(row[kBackV], "0");
    }
}

TEST_P(SymmetricDipoles, ReflectionAndRatiosUnderOtherRounding)
{
    const SymmetricCase& c = GetParam();
    SCOPED_TRACE(c.deck);
    ExpectReflectionAndRatios(c, RunAll(c.deck));
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        currents::TestRoundingNoise = {2.0, seed};
        const Shown noisy = RunAll(c.deck);
        currents::TestRoundingNoise = {};
        ExpectReflectionAndRatios(c, noisy);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dipoles, SymmetricDipoles,
    ::testing::Values(SymmetricCase{"1 m dipole of 41 segments at 8 kHz",
                                    "CM 1 m dipole\nCE\nGW 1 41 0 0 -0.5 0 0 0.5 0.001\nGE 0\n"
                                    "EX 0 1 21 0 1 0\nFR 0 1 0 0 0.008 0\nEN\n",
                                    true},
                      SymmetricCase{"1 m dipole of 21 segments at 1 kHz",
                                    "CM 1 m dipole\nCE\nGW 1 21 0 0 -0.5 0 0 0.5 0.001\nGE 0\n"
                                    "EX 0 1 11 0 1 0\nFR 0 1 0 0 0.001 0\nEN\n",
                                    true},
                      SymmetricCase{"3 m dipole of 31 segments at 30 kHz fed off its middle",
                                    "CM 3 m dipole\nCE\nGW 1 31 0 0 -1.5 0 0 1.5 0.001\nGE 0\n"
                                    "EX 0 1 9 0 1 0\nFR 0 1 0 0 0.03 0\nEN\n",
                                    false},
                      SymmetricCase{"upright 1 m dipole at 10 kHz over a perfect ground",
                                    "CM upright dipole\nCE\nGW 1 21 0 0 1 0 0 2 0.001\nGE 1\nGN 1\n"
                                    "EX 0 1 11 0 1 0\nFR 0 1 0 0 0.01 0\nEN\n",
                                    true}),
    [](const ::testing::TestParamInfo<SymmetricCase>& info) {
        return testsupport::TestNamePart(info.param.name);
    });

// ---------------------------------------------------------------------------
// Very lossy loops over grounds against the far-field sphere
// ---------------------------------------------------------------------------

// A loop of 0.3 m of a resistive wire standing 0.18 m over a ground, whose
// input minus loss over a perfect ground can be the solve's power-balance
// error (1e13 times what its pattern carries at 0.058 S/m): its directivity
// and radiated power are those of the far-field sphere (the densities of
// the far-field records the Power Budget lists). A metal loop on a perfect
// ground is also held to the small-loop theory with its image (a
// directivity of 3); a resistive wire's charges add an electric dipole of
// its own, and the pattern is the two together. Over a cut of the sphere,
// the figures are the program's judging sphere's.
struct LossyCase {
    const char* name;
    double sigma;
    double frequency;
    Ground ground;
    bool cut;  // a cut in the x-z plane rather than the default whole grid
};

std::string LossyDeck(const LossyCase& c)
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "CM lossy loop\nCE\nGA 1 12 0.15 0 360 0.001\nGM 0 0 0 0 0 0 0 0.18 1\n%s"
                  "LD 5 1 0 0 %.9g 0\nEX 0 1 1 0 1 0\nFR 0 1 0 0 %.9g 0\n%sEN\n",
                  GroundCards(c.ground).c_str(), c.sigma, c.frequency * 1e-6,
                  c.cut ? "RP 0 19 1 1000 0 0 5 0\n" : "");
    // The LD card goes before GN: move the ground card after it.
    std::string deck = text;
    const std::string gn = c.ground == Ground::Perfect ? "GN 1\n" : "GN 0 0 0 0 13 0.005\n";
    deck.erase(deck.find(gn), gn.size());
    deck.insert(deck.find("EX "), gn);
    return deck;
}

// The figures of a lossy loop's run against the sphere's directivity (the
// peak over the average density of the Power Budget's CSV file), and a
// metal loop's on a perfect ground against the theory.
void ExpectLossyLoop(const LossyCase& c, const Shown& shown)
{
    ASSERT_EQ(shown.failure, "");
    ASSERT_EQ(shown.boxes, QStringList());
    ASSERT_EQ(shown.powerCsv.size(), 1u);
    const QStringList& row = shown.powerCsv[0];
    constexpr int kPeakDensity = 15;
    const double sphere = row[kPeakDensity].toDouble() / row[kAverageDensity].toDouble();
    EXPECT_GE(sphere, 1.0);
    ExpectFigures(shown, 0, sphere, std::nan(""), std::nan(""));
    if (c.ground == Ground::Perfect && c.sigma >= kAluminium) {
        const LoopCase theory{"", c.sigma, 0.15, c.frequency, Feed::Direct, true};
        ExpectFigures(shown, 0, 3.0, std::nan(""), LoopReference(theory).efficiency);
    }
}

class LossyLoopOverGround : public PowerFiguresTest,
                            public ::testing::WithParamInterface<LossyCase> {};

TEST_P(LossyLoopOverGround, SphereFiguresOrLeftOutWithWords)
{
    const LossyCase& c = GetParam();
    SCOPED_TRACE(LossyDeck(c));
    const Shown shown = RunAll(LossyDeck(c));
    ASSERT_EQ(shown.failure, "");
    ASSERT_EQ(shown.boxes, QStringList());
    ASSERT_EQ(shown.grid.size(), 1u);
    SCOPED_TRACE(shown.notes.toStdString());
    // Over a cut, the radiated power is the judging sphere's: the record's
    // average density is the whole upper half space's, and the directivity
    // is the cut's peak over it.
    ExpectLossyLoop(c, shown);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, LossyLoopOverGround,
    ::testing::Values(
        LossyCase{"0.058 S/m at 100 Hz", 0.058, 100.0, Ground::Perfect, false},
        LossyCase{"0.058 S/m at 10 kHz", 0.058, 1e4, Ground::Perfect, false},
        LossyCase{"0.058 S/m at 1 MHz", 0.058, 1e6, Ground::Perfect, false},
        LossyCase{"58 S/m at 30 kHz", 58.0, 3e4, Ground::Perfect, false},
        LossyCase{"copper at 1 kHz", kCopper, 1e3, Ground::Perfect, false},
        LossyCase{"aluminium at 3 MHz", kAluminium, 3e6, Ground::Perfect, false},
        LossyCase{"0.058 S/m at 100 Hz over a real ground", 0.058, 100.0, Ground::Real, false},
        LossyCase{"0.058 S/m at 1 MHz over a real ground", 0.058, 1e6, Ground::Real, false},
        LossyCase{"copper at 100 kHz over a real ground", kCopper, 1e5, Ground::Real, false},
        LossyCase{"0.058 S/m at 100 Hz in a cut", 0.058, 100.0, Ground::Perfect, true}),
    [](const ::testing::TestParamInfo<LossyCase>& info) {
        return testsupport::TestNamePart(info.param.name);
    });

// Held out: resistive and metal loops over a perfect ground, conductivity
// and frequency drawn by a fixed seed.
TEST_F(PowerFiguresTest, DrawnLossyLoopsOverAPerfectGround)
{
    std::mt19937 draw(1190);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < 6; ++k) {
        const LossyCase c{"drawn", 0.01 * std::pow(1e10, unit(draw)),
                          200.0 * std::pow(5e4, unit(draw)), Ground::Perfect, false};
        SCOPED_TRACE(LossyDeck(c));
        ExpectLossyLoop(c, RunAll(LossyDeck(c)));
    }
}

// Electrically small structures whose figures another machine's rounding
// moves (a front-to-rear ratio of 1e-12 dB): run again with each solve's
// rounding perturbed (three seeds, a few n eps of each element), the ratio
// cells read alike, each shown to the digits its own error leaves it.
TEST_F(PowerFiguresTest, FiguresReadAlikeUnderOtherRounding)
{
    const char* const decks[] = {
        // A 5 cm loop at 10 kHz standing on a perfect ground, fed by a
        // current and by a voltage.
        "CM a\nCE\nGA 1 24 0.05 0 360 0.001\nGM 0 0 0 0 0 0 0 0.15 1\nGE 1\nGN 1\n"
        "EX 6 1 1 0 1 0\nFR 0 1 0 0 0.01 0\nEN\n",
        "CM a\nCE\nGA 1 24 0.05 0 360 0.001\nGM 0 0 0 0 0 0 0 0.15 1\nGE 1\nGN 1\n"
        "EX 0 1 1 0 1 0\nFR 0 1 0 0 0.01 0\nEN\n",
        // A 5 cm loop at 1 MHz in free space.
        "CM a\nCE\nGA 1 24 0.05 0 360 0.001\nGE 0\nEX 0 1 1 0 1 0\nFR 0 1 0 0 1 0\nEN\n",
    };
    for (const char* deck : decks) {
        SCOPED_TRACE(deck);
        currents::TestRoundingNoise = {};
        const Shown plain = RunAll(deck);
        ASSERT_EQ(plain.failure, "");
        ASSERT_EQ(plain.grid.size(), 1u);
        for (const std::uint64_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed);
            currents::TestRoundingNoise = {2.0, seed};
            const Shown moved = RunAll(deck);
            currents::TestRoundingNoise = {};
            ASSERT_EQ(moved.grid.size(), 1u);
            for (const int column : {9, 10, 11, 12})
                EXPECT_EQ(moved.grid[0][column], plain.grid[0][column]) << "column " << column;
        }
    }
}

// ---------------------------------------------------------------------------
// Closed forms on every grid
// ---------------------------------------------------------------------------

// Short dipoles and small loops in free space, lossless and with a
// resistive load on the feed segment, fed by a voltage or a current source,
// from 50 Hz to 300 MHz, on grids of every kind (the default sphere, whole
// grids of 5, 10 and 15 degrees, cuts of 1 and 5 degrees). Each directivity
// the results grid shows is the theory's 1.761 dBi to 0.005 dB, each gain
// the directivity times the efficiency that the theory's radiation
// resistance gives beside the load, and each efficiency that ratio, at
// every frequency and on every grid: the figures are formed from the power
// with the smaller error of those the run has (input minus loss, or the
// sphere's), and show the digits that error leaves (a short dipole read
// 1.761, 2, 2, 1.8, 1.8, 1.8 dBi from 150 to 300 Hz where input minus loss
// lay near its bound). The Plots page's gain chart draws the values the
// cells show, so a constant figure is a flat line.
enum class Shape { Dipole, Loop };

struct ClosedFormCase {
    const char* name;
    Shape shape;
    double size;        // the dipole's length or the loop's radius, m
    double first;       // the first frequency, Hz
    double step;        // the step of the sweep, Hz
    int count;          // frequencies
    double load;        // the load on the feed segment, ohms; 0: none
    bool current;       // a current source (EX 6), else a voltage source
    const char* field;  // the RP card; empty: the default sphere
};

// The theory's radiation resistance at `frequency`: 20 pi^2 (L / lambda)^2
// for a short dipole (its current falls linearly to its ends), 20 pi^2
// (C / lambda)^4 for a small loop of circumference C (its current is
// uniform).
double RadiationResistance(const ClosedFormCase& c, double frequency)
{
    const double lambda = kLight / frequency;
    constexpr double pi2 = std::numbers::pi * std::numbers::pi;
    if (c.shape == Shape::Dipole)
        return 20.0 * pi2 * std::pow(c.size / lambda, 2.0);
    return 20.0 * pi2 * std::pow(2.0 * std::numbers::pi * c.size / lambda, 4.0);
}

std::string Deck(const ClosedFormCase& c)
{
    char text[512];
    std::string deck = "CM closed form\nCE\n";
    int segment = 1;
    if (c.shape == Shape::Dipole) {
        std::snprintf(text, sizeof text, "GW 1 11 0 0 %.9g 0 0 %.9g %.9g\n", -0.5 * c.size,
                      0.5 * c.size, 1e-3 * c.size);
        segment = 6;
    } else {
        std::snprintf(text, sizeof text, "GA 1 24 %.9g 0 360 %.9g\n", c.size, 1e-2 * c.size);
    }
    deck += text;
    deck += "GE 0\n";
    if (c.load > 0.0) {
        std::snprintf(text, sizeof text, "LD 4 1 %d %d %.9g 0\n", segment, segment, c.load);
        deck += text;
    }
    std::snprintf(text, sizeof text, "EX %d 1 %d 0 1 0\nFR 0 %d 0 0 %.9g %.9g\n", c.current ? 6 : 0,
                  segment, c.count, c.first * 1e-6, c.step * 1e-6);
    deck += text;
    deck += c.field;
    deck += "EN\n";
    return deck;
}

class ClosedFormFigures : public DeckRunTest,
                          public ::testing::WithParamInterface<ClosedFormCase> {};

TEST_P(ClosedFormFigures, ReadTheTheoryAndDrawTheCells)
{
    const ClosedFormCase& c = GetParam();
    const std::string deck = Deck(c);
    SCOPED_TRACE(deck);
    QString failure;
    QStringList boxes;
    TForm_Main& w = RunAllOnDeckText(deck, failure, boxes);
    ASSERT_EQ(failure, "");
    ASSERT_EQ(boxes, QStringList());
    const std::vector<QStringList> rows = GridRows(w);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.count));
    const double directivity = 10.0 * std::log10(1.5);
    const QLineSeries& chart = *w.Results->Series5;
    ASSERT_EQ(chart.count(), c.count);
    // The Power Budget (the window's table, which its CSV and the bulk
    // run's write) shows the grid's figures, and its input power is the
    // one they are formed over: radiated power over it is the efficiency.
    const ResultTable budget = PowerBudgetTable();
    ASSERT_EQ(budget.ValueRowCount(), c.count);
    for (int f = 0; f < c.count; ++f) {
        const QStringList& row = rows[static_cast<std::size_t>(f)];
        SCOPED_TRACE(row.join(u'|').toStdString());
        const double frequency = c.first + f * c.step;
        // A segmented short dipole's current falls to its ends not quite
        // linearly (its resistance lies some percent off the theory's): the
        // efficiency beside a load takes the resistance the grid shows.
        std::optional<double> rr = RadiationResistance(c, frequency);
        if (c.shape == Shape::Dipole && c.load > 0.0) {
            rr = GridNumber(row[2]);
            ASSERT_TRUE(rr);
            *rr -= c.load;
        }
        const double efficiency = *rr / (*rr + c.load);
        const std::optional<double> dir = GridNumber(row[kDir]);
        const std::optional<double> gain = GridNumber(row[kGain]);
        const std::optional<double> eff = GridNumber(row[kEff]);
        ASSERT_TRUE(dir && gain && eff);
        EXPECT_NEAR(*dir, directivity, 0.005) << "directivity";
        EXPECT_NEAR(*gain, directivity + 10.0 * std::log10(efficiency), 0.005) << "gain";
        EXPECT_NEAR(10.0 * std::log10(*eff / 100.0), 10.0 * std::log10(efficiency), 0.005)
            << "efficiency";
        // The chart draws the cell.
        EXPECT_EQ(chart.at(f).y(), *gain) << "the gain chart's point";
        EXPECT_EQ(budget.Value(5, f).trimmed(), row[kEff]) << "the budget's efficiency";
        EXPECT_EQ(budget.Value(7, f).trimmed(), row[kDir]) << "the budget's directivity";
        EXPECT_EQ(budget.Value(9, f).trimmed(), row[kGain]) << "the budget's gain";
        // A model without loss whose input resistance carries no digit
        // lists no input power: its gain is its directivity.
        if (c.load > 0.0) {
            const std::optional<double> input = GridNumber(budget.Value(2, f).trimmed());
            const std::optional<double> radiated = GridNumber(budget.Value(3, f).trimmed());
            ASSERT_TRUE(input && radiated) << budget.Value(2, f).toStdString();
            EXPECT_NEAR(10.0 * std::log10(*radiated / *input), 10.0 * std::log10(efficiency), 0.005)
                << "the budget's radiated power over its input power";
        }
    }
    // Where the input resistance carries no digit beside a load, the notes
    // say what the input power, gain and efficiency are formed over, and
    // claim none left out.
    const bool unresolved =
        std::any_of(rows.begin(), rows.end(), [](const QStringList& row) { return row[2] == ""; });
    const QString notes = w.MemoSide->toPlainText();
    EXPECT_EQ(notes.contains(QStringLiteral("The input power, gain and efficiency there are formed "
                                            "over the power the far-field sphere collects plus "
                                            "the structure loss the currents give")),
              unresolved && c.load > 0.0)
        << notes.toStdString();
    if (c.load > 0.0) {
        EXPECT_FALSE(notes.contains(QStringLiteral("no input power, VSWR or S11 is shown there")))
            << notes.toStdString();
    }
    // A figure constant to 0.005 dB is drawn flat to that (a short dipole
    // was drawn in steps of 0.24 dB).
    if (c.load == 0.0) {
        double low = chart.at(0).y();
        double high = low;
        for (int f = 1; f < c.count; ++f) {
            low = std::min(low, chart.at(f).y());
            high = std::max(high, chart.at(f).y());
        }
        EXPECT_LE(high - low, 0.005) << "the gain chart's spread";
    }
}

const char* const kDefault = "";
const char* const kGrid5 = "RP 0 37 73 1000 0 0 5 5\n";
const char* const kGrid10 = "RP 0 19 37 1000 0 0 10 10\n";
const char* const kGrid15 = "RP 0 13 25 1000 0 0 15 15\n";
const char* const kCut5 = "RP 0 37 1 1000 0 0 5 0\n";
const char* const kCut1 = "RP 0 181 1 1000 0 0 1 0\n";

INSTANTIATE_TEST_SUITE_P(Models, ClosedFormFigures,
                         ::testing::Values(
                             // The reproducer: a 1 m dipole from 150 to 300 Hz on a 10-degree grid.
                             ClosedFormCase{"1 m dipole 150 to 300 Hz 10 deg", Shape::Dipole, 1.0,
                                            150.0, 30.0, 6, 0.0, false,
                                            "RP 0 19 37 1000 0 0 10 10\n"},
                             ClosedFormCase{"1 m dipole 150 to 300 Hz 5 deg", Shape::Dipole, 1.0,
                                            150.0, 30.0, 6, 0.0, false, kGrid5},
                             ClosedFormCase{"1 m dipole 150 to 300 Hz cut", Shape::Dipole, 1.0,
                                            150.0, 30.0, 6, 0.0, true, kCut5},
                             ClosedFormCase{"1 m dipole 50 to 90 Hz default", Shape::Dipole, 1.0,
                                            50.0, 10.0, 5, 0.0, true, kDefault},
                             ClosedFormCase{"1 m dipole 1 to 9 kHz 15 deg", Shape::Dipole, 1.0, 1e3,
                                            2e3, 5, 0.0, false, kGrid15},
                             ClosedFormCase{"1 m dipole 1 to 5 MHz 1 deg cut", Shape::Dipole, 1.0,
                                            1e6, 1e6, 5, 0.0, false, kCut1},
                             ClosedFormCase{"5 mm dipole 100 to 300 MHz 5 deg", Shape::Dipole, 5e-3,
                                            1e8, 1e8, 3, 0.0, true, kGrid5},
                             ClosedFormCase{"1 m dipole with load 1 to 5 MHz 10 deg", Shape::Dipole,
                                            1.0, 1e6, 1e6, 5, 1e-4, false, kGrid10},
                             ClosedFormCase{"1 m dipole with load 1 to 5 MHz 5 deg", Shape::Dipole,
                                            1.0, 1e6, 1e6, 5, 1e-4, true, kGrid5},
                             // The reproducer: a 0.1 m loop at 100 kHz on a 5-degree grid.
                             ClosedFormCase{"0.1 m loop 100 kHz 5 deg", Shape::Loop, 0.1, 1e5, 0.0,
                                            1, 0.0, false, kGrid5},
                             ClosedFormCase{"0.1 m loop 100 to 500 kHz 10 deg", Shape::Loop, 0.1,
                                            1e5, 1e5, 5, 0.0, false, kGrid10},
                             ClosedFormCase{"0.1 m loop 100 to 500 kHz default", Shape::Loop, 0.1,
                                            1e5, 1e5, 5, 0.0, true, kDefault},
                             ClosedFormCase{"0.1 m loop 1 to 3 MHz cut", Shape::Loop, 0.1, 1e6, 1e6,
                                            3, 0.0, true, kCut5},
                             ClosedFormCase{"0.1 m loop with load 1 to 3 MHz 15 deg", Shape::Loop,
                                            0.1, 1e6, 1e6, 3, 1e-6, false, kGrid15},
                             ClosedFormCase{"0.1 m loop with load 1 to 3 MHz 5 deg", Shape::Loop,
                                            0.1, 1e6, 1e6, 3, 1e-6, false, kGrid5},
                             ClosedFormCase{"0.1 m loop with a larger load 1 to 3 MHz 5 deg",
                                            Shape::Loop, 0.1, 1e6, 1e6, 3, 1e-3, true, kGrid5},
                             ClosedFormCase{"0.1 m loop with load 50 to 90 kHz 1 deg cut",
                                            Shape::Loop, 0.1, 5e4, 1e4, 5, 1e-7, false, kCut1},
                             ClosedFormCase{"1 mm loop 100 to 300 MHz 10 deg", Shape::Loop, 1e-3,
                                            1e8, 1e8, 3, 0.0, false, kGrid10},
                             // Lossy loops whose input resistance lies near or below
                             // what the solve resolves: the sphere's power plus the
                             // load's loss is the input power with the smaller error
                             // (a current source's 1e6 ohm rounds the input resistance
                             // by some 5e-8 ohm, which left the gain and efficiency out
                             // beside 1e-9 ohm, and showed 90 % for 92 % beside 1e-8
                             // ohm). Loads from 1e-12 ohm, below the radiation
                             // resistance, to 1 ohm, 1e12 times above it.
                             ClosedFormCase{"0.1 m loop 1e-9 ohm 30 to 280 kHz 10 deg current",
                                            Shape::Loop, 0.1, 3e4, 5e4, 6, 1e-9, true, kGrid10},
                             ClosedFormCase{"0.1 m loop 1e-9 ohm 30 to 280 kHz 5 deg voltage",
                                            Shape::Loop, 0.1, 3e4, 5e4, 6, 1e-9, false, kGrid5},
                             ClosedFormCase{"0.1 m loop 1e-9 ohm 100 to 500 kHz cut current",
                                            Shape::Loop, 0.1, 1e5, 1e5, 5, 1e-9, true, kCut5},
                             ClosedFormCase{"0.1 m loop 1e-12 ohm 50 to 250 kHz default current",
                                            Shape::Loop, 0.1, 5e4, 5e4, 5, 1e-12, true, kDefault},
                             ClosedFormCase{"0.1 m loop 1e-12 ohm 50 to 250 kHz 15 deg voltage",
                                            Shape::Loop, 0.1, 5e4, 5e4, 5, 1e-12, false, kGrid15},
                             ClosedFormCase{"0.3 m loop 1e-8 ohm 0.78 to 1.28 MHz 10 deg current",
                                            Shape::Loop, 0.3, 7.8e5, 2.5e5, 3, 1e-8, true, kGrid10},
                             ClosedFormCase{"0.3 m loop 1e-7 ohm 0.5 to 1.5 MHz 1 deg cut current",
                                            Shape::Loop, 0.3, 5e5, 5e5, 3, 1e-7, true, kCut1},
                             ClosedFormCase{"0.1 m loop 1 ohm 0.1 to 2.1 MHz 5 deg current",
                                            Shape::Loop, 0.1, 1e5, 1e6, 3, 1.0, true, kGrid5},
                             ClosedFormCase{"0.1 m loop 1 ohm 0.1 to 2.1 MHz 10 deg voltage",
                                            Shape::Loop, 0.1, 1e5, 1e6, 3, 1.0, false, kGrid10}),
                         [](const ::testing::TestParamInfo<ClosedFormCase>& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

// The Input Impedance List (and so the bulk run's "_Zin.csv") shows Rin and
// Xin as the grid does: a 5 cm loop at 2.4 kHz, whose reactance of about
// 0.0038 ohm is formed from charge terms some 1e9 times larger, keeps three
// significant digits (two BLAS kernels read 0.00374413 and 0.00374293);
// dipoles keep all six, a short dipole's -5.81148E+07 ohm too (the rule
// that took a loop's spread for it showed "-5.81E+07").
TEST_F(PowerFiguresTest, ImpedanceListReadsRinAndXinAsTheGrid)
{
    struct Case {
        const char* deck;
        int xinDigits;  // significant digits of the Xin shown
    };
    const Case cases[] = {
        {"CM a\nCE\nGA 1 24 0.05 0 360 0.001\nGE 0\nEX 0 1 1 0 1 0\nFR 0 1 0 0 0.0024 0\nEN\n", 3},
        {"CM a\nCE\nGW 1 101 0 0 -0.5 0 0 0.5 0.001\nGE 0\nEX 0 1 51 0 1 0\nFR 0 1 0 0 0.001 "
         "0\nEN\n",
         6},
        {"CM a\nCE\nGW 1 21 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 11 0 1 0\nFR 0 1 0 0 290 "
         "0\nEN\n",
         6},
        {"CM a\nCE\nGW 1 21 0 0 -0.5 0 0 0.5 0.001\nGE 0\nLD 4 1 5 5 50 0\nEX 0 1 11 0 1 0\nFR 0 "
         "1 0 0 10 0\nEN\n",
         6},
    };
    const auto significant = [](QString text) {
        text = text.trimmed();
        const qsizetype e = text.indexOf(u'E', 0, Qt::CaseInsensitive);
        if (e >= 0)
            text = text.left(e);
        text.remove(u'-').remove(u'.');
        while (text.startsWith(u'0'))
            text.remove(0, 1);
        return static_cast<int>(text.size());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deck);
        const Shown shown = RunAll(c.deck, &TForm_Main::Simulate_RunCurrentsExecute);
        ASSERT_EQ(shown.failure, "");
        ASSERT_EQ(shown.grid.size(), 1u);
        const ResultTable list = InputImpedanceTable();
        for (const int column : {2, 3}) {
            const QString listed = list.Value(column, 0).trimmed();
            // A resistance that carries no digit: "---" in the list, blank
            // in the grid.
            if (LeftOut(listed) && LeftOut(shown.grid[0][column]))
                continue;
            EXPECT_EQ(listed, shown.grid[0][column]) << "column " << column;
        }
        EXPECT_EQ(significant(shown.grid[0][3]), c.xinDigits) << shown.grid[0][3].toStdString();
        // Its plots (Zin and the Smith chart) keep every digit, as the plot
        // files held them: the list as filled for the bulk run (no box).
        TForm_List listWindow;
        window->BulkRunInProgress = true;
        ASSERT_TRUE(window->ListInputImpedances());
        window->BulkRunInProgress = false;
        const ResultTable full = InputImpedanceTable(true);
        const ResultTable plotted = listWindow.PlotTable();
        for (const int column : {2, 3})
            EXPECT_EQ(plotted.Value(column, 0), full.Value(column, 0)) << "column " << column;
    }
}

}  // namespace power_figures
