// The power a model's lines take, as a user sees it after Run ALL (File >
// Import Wires > NEC, the deck's own pattern over the whole sphere): a
// 20.56 m dipole at 7 MHz, or a 10.2 m one at 14.1 MHz, fed from a short
// wire beside it through a line whose end admittances take power, through a
// network given by its admittances, through a cable with attenuation, or
// through both; a small loop behind a long line with a shunt conductance.
// The results grid, the Power Budget, their CSV files and the 3D far-field
// plot (its input minus loss, as the viewers read it) show an efficiency
// within 5 points of the reference and a directivity within 0.3 dB of the
// antenna's own whatever feeds it; the Power Budget shows what the lines
// take.
#include "deck_run_fixture.h"

#include "files/ResultTable.h"
#include "model/TransLine.h"
#include "platform/Launcher.h"
#include "results/GridCsvFile.h"
#include "results/Plots3D.h"
#include "results/ResultLists.h"
#include "results/ResultsPages.h"
#include "support/TestNames.h"

#include <QFile>

#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace line_loss_figures {

using complexd = std::complex<double>;

constexpr double kLight = 299792458.0;
constexpr double kDbPer100mToNp = 0.1151292546497023 / 100.0;

// The dipoles and the feed wire, as nec2c 1.3 reads them too. The line or
// network joins the feed wire (tag 2, end 1) to the dipole's centre (end 2).
const char* const kDipole7 = "GW 1 21 0 0 -10.28 0 0 10.28 0.001\n"
                             "GW 2 1 0 10.7 -0.043 0 10.7 0.043 0.0043\n";
const char* const kDipole14 = "GW 1 21 0 0 -5.1 0 0 5.1 0.001\n"
                              "GW 2 1 0 10.7 -0.043 0 10.7 0.043 0.0043\n";
const char* const kLoop = "GA 1 12 0.1 0 360 0.001\n"
                          "GW 2 1 1.6 0 -0.017 1.6 0 0.017 0.0017\n";

// The antennas alone, from nec2c 1.3 (EX 0 on the dipole's segment 11 or
// the loop's segment 1, the same pattern card): the input impedance, and
// the largest gain over the sphere (the directivity: nothing is lost).
// 20.56 m at 7 MHz: 69.306 - j21.573 ohm, 2.13 dBi; 10.2 m at 14.1 MHz:
// 69.623 - j17.018 ohm, 2.13 dBi; the loop of 0.1 m radius at 1 MHz:
// 3.4704e-9 + j3.6450 ohm (theory 3.8e-9 ohm), 1.76 dBi (theory).
const complexd kDipole7Impedance(69.306, -21.573);
const complexd kDipole14Impedance(69.623, -17.018);
const complexd kLoopImpedance(3.4704e-9, 3.6450);
constexpr double kDipoleDbi = 2.13;
constexpr double kLoopDbi = 1.76;

// A line between its end admittances (z0 0: a network given by y1 = y11,
// y2 = y22 and y12).
struct Line {
    double z0;
    double length;  // m
    double vf;
    double attenuation;  // dB/100 m, flat
    complexd y1, y2, y12;
};

// The share of the input that reaches a load `za` at end 2 of `line` from a
// source at end 1: the chain matrix of the line carries the load's voltage
// and current back to end 1, where the end admittance takes its part too.
double DeliveredShare(const Line& line, double f, complexd za)
{
    const complexd v2(1.0, 0.0);
    const complexd load = v2 / za;
    complexd v1, i1;
    if (line.z0 == 0.0) {
        v1 = -(line.y2 + 1.0 / za) * v2 / line.y12;
        i1 = line.y1 * v1 + line.y12 * v2;
    } else {
        const double beta = 2.0 * std::numbers::pi * f / (kLight * line.vf);
        const double alpha = line.attenuation * kDbPer100mToNp;
        const complexd zc = line.z0 * complexd(1.0, -alpha / beta);
        const complexd gl = complexd(alpha, beta) * line.length;
        const complexd out = load + line.y2 * v2;
        v1 = std::cosh(gl) * v2 + zc * std::sinh(gl) * out;
        i1 = std::sinh(gl) / zc * v2 + std::cosh(gl) * out + line.y1 * v1;
    }
    return (v2 * std::conj(load)).real() / (v1 * std::conj(i1)).real();
}

struct LineCase {
    const char* name;
    const char* wires;
    double f;  // Hz
    Line line;
    double efficiency;   // % of the reference
    double directivity;  // dBi of the antenna alone
};

// The efficiencies in % of the cases nec2c 1.3 can run (TL and NT cards,
// RP 0 37 73 1000 0 0 5 5): its POWER BUDGET's EFFICIENCY, the rest being
// its NETWORK LOSS. Those of lines with attenuation, which its TL card does
// not carry, and of the loop, whose radiated power nec2c resolves to few
// digits, are DeliveredShare over the antenna's impedance from nec2c above
// (which gives 61.20, 39.68, 8.88, 53.98 and 12.81 % for the first five).
const std::vector<LineCase>& Cases()
{
    static const std::vector<LineCase> cases = {
        {"0.02 S at the source end",
         kDipole7,
         7e6,
         {50, 7.5, 1, 0, {0.02, 0}, {}, {}},
         61.20,
         kDipoleDbi},
        {"0.02 S at the dipole end",
         kDipole7,
         7e6,
         {50, 7.5, 1, 0, {}, {0.02, 0}, {}},
         39.68,
         kDipoleDbi},
        {"complex admittances at both ends",
         kDipole7,
         7e6,
         {300, 12, 1, 0, {0.005, 0.003}, {0.004, -0.002}, {}},
         8.88,
         kDipoleDbi},
        {"1 mS and 10 mS",
         kDipole7,
         7e6,
         {75, 20, 1, 0, {0.001, 0}, {0.01, 0}, {}},
         53.98,
         kDipoleDbi},
        {"network with real parts",
         kDipole7,
         7e6,
         {0, 0, 0, 0, {0.03, -0.01}, {0.03, 0.005}, {-0.02, 0}},
         12.81,
         kDipoleDbi},
        {"cable of 3.4 dB per 100 m",
         kDipole14,
         14.1e6,
         {50, 30, 0.66, 3.4, {}, {}, {}},
         100.0 * DeliveredShare({50, 30, 0.66, 3.4, {}, {}, {}}, 14.1e6, kDipole14Impedance),
         kDipoleDbi},
        {"cable of 3.4 dB per 100 m with 4 mS",
         kDipole14,
         14.1e6,
         {50, 30, 0.66, 3.4, {0.004, 0}, {}, {}},
         100.0 *
             DeliveredShare({50, 30, 0.66, 3.4, {0.004, 0}, {}, {}}, 14.1e6, kDipole14Impedance),
         kDipoleDbi},
        {"loop behind 1000 m with 1 mS",
         kLoop,
         1e6,
         {50, 1000, 1, 0, {}, {0.001, 0}, {}},
         100.0 * DeliveredShare({50, 1000, 1, 0, {}, {0.001, 0}, {}}, 1e6, kLoopImpedance),
         kLoopDbi},
    };
    return cases;
}

// The deck of a case: a TL card of the line (for a network or a cable, a
// lossless one the test makes into it before the run, as the Transmission
// Lines table does).
std::string DeckOf(const LineCase& c)
{
    char text[512];
    std::string deck = std::string("CM line loss\nCE\n") + c.wires + "GE 0\nEX 0 2 1 0 1 0\n";
    const Line& l = c.line;
    const bool typed = l.z0 != 0.0 && l.attenuation == 0.0 && l.vf == 1.0;
    std::snprintf(text, sizeof text, "TL 2 1 1 %d %.9g %.9g %.9g %.9g %.9g %.9g\n",
                  c.wires == kLoop ? 1 : 11, typed ? l.z0 : 50.0, typed ? l.length : 1.0,
                  l.y1.real(), l.y1.imag(), l.y2.real(), l.y2.imag());
    deck += text;
    std::snprintf(text, sizeof text, "FR 0 1 0 0 %.9g 0\nRP 0 37 73 1000 0 0 5 5\nEN\n",
                  c.f * 1e-6);
    deck += text;
    return deck;
}

// The line's values as the table would leave them.
void MakeLine(TransLine& t, const LineCase& c)
{
    const Line& l = c.line;
    t.Y1 = l.y1;
    t.Y2 = l.y2;
    if (l.z0 == 0.0) {
        // Of the "Custom lossless line": the cable takes no part.
        t.CableType = 0;
        t.Z0 = 0.0;
        t.Loss = {0.0, l.y12.real(), l.y12.imag(), 0.0};
        return;
    }
    t.Z0 = l.z0;
    t.Length = l.length;
    t.VelocityFactor = l.vf;
    if (l.attenuation != 0.0) {
        // "Custom line low loss model": attenuation given at two frequencies.
        t.CableType = 1;
        t.Loss = {l.attenuation, c.f, l.attenuation, 2.0 * c.f};
    }
}

// What Run ALL shows.
struct Shown {
    QString failure;
    QStringList boxes;
    QStringList grid;  // the results grid's row
    QStringList gridCsv;
    QStringList power;  // the Power Budget's row
    QStringList powerTitles;
    QStringList powerCsv;
    // What the viewers read in the 3D far-field plot: the peak EIRP over
    // input minus loss (a ratio), and input minus loss over input.
    double plotDirectivity = 0.0;
    double plotEfficiency = 0.0;
};

// The first value row of a CSV file the program wrote ("SEP=;", a title and
// a unit row, then the values), each cell trimmed.
QStringList CsvRow(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    if (lines.size() < 4)
        return {};
    QStringList cells = lines[3].split(u';');
    for (QString& cell : cells)
        cell = cell.trimmed();
    // Each row ends in a separator.
    if (!cells.isEmpty() && cells.back().isEmpty())
        cells.removeLast();
    return cells;
}

class LineLossTest : public DeckRunTest {
protected:
    Shown RunAll(const LineCase& c)
    {
        Shown shown;
        TForm_Main& w = StartAfresh(shown.failure);
        ImportDeckText(w, DeckOf(c));
        TransLine* line = ModelTransLineList->Head();
        EXPECT_NE(line, nullptr);
        if (line == nullptr)
            return shown;
        MakeLine(*line, c);
        const std::size_t boxes = dialogs.shown.size();
        w.Simulate_RunALLExecute(nullptr);
        StopWatching();
        shown.boxes = BoxesFrom(boxes);
        if (!shown.failure.isEmpty() || !shown.boxes.isEmpty())
            return shown;
        const TStringGrid& grid = *w.Results->StringGrid_Results;
        for (int col = 0; col < grid.ColCount(); ++col)
            shown.grid << grid.Cells(col, 2).trimmed();
        const QString gridCsv = QDir(Folder()).filePath(QStringLiteral("grid.csv"));
        EXPECT_TRUE(GridCsvFile(gridCsv.toStdString(), grid));
        shown.gridCsv = CsvRow(gridCsv);
        const ResultTable power = PowerBudgetTable();
        for (int col = 0; col < power.ColumnCount(); ++col) {
            shown.power << power.Value(col, 0).trimmed();
            shown.powerTitles << power.Title(col).trimmed();
        }
        const QString powerCsv = QDir(Folder()).filePath(QStringLiteral("power.csv"));
        EXPECT_TRUE(GridCsvFile(powerCsv.toStdString(), power));
        shown.powerCsv = CsvRow(powerCsv);

        // Results > Far-Field 3D Plot: one frequency's record ends the file,
        // its seven figures before the two grids.
        EXPECT_TRUE(PlotFarField3D());
        const std::string plot = HandOver();
        const std::size_t grids = 2 * std::size_t{37} * 73 * 16;
        EXPECT_GT(plot.size(), grids + 56);
        if (plot.size() > grids + 56) {
            double figures[7];
            std::memcpy(figures, plot.data() + plot.size() - grids - 56, sizeof figures);
            const double r = AppSettings.FarFieldDistance;
            const double radiated = figures[5] - figures[6];
            shown.plotDirectivity = 4.0 * std::numbers::pi * r * r * figures[1] / radiated;
            shown.plotEfficiency = 100.0 * radiated / figures[5];
        }
        return shown;
    }

    platform::RecordingLaunchResponder launches;
    platform::ScopedLaunchResponder launchGuard{launches};
};

// The grid's columns, and the Power Budget's.
constexpr int kDir = 6, kGain = 7, kEff = 8;
constexpr int kStructureLoss = 4, kEfficiency = 5, kDirDbi = 7, kGainDbi = 9, kLineLoss = 22;

double ShownNumber(const QString& cell)
{
    bool number = false;
    const double value = cell.toDouble(&number);
    EXPECT_TRUE(number) << "'" << cell.toStdString() << "'";
    return value;
}

bool LeftOut(const QString& cell) { return cell.isEmpty() || cell == "---"; }

// Every door's figures against the reference efficiency (%) and the
// antenna's directivity (dBi). An efficiency far below 1 % (the loop's) may
// be left out, or lie within a factor of 2 (its gain within 3 dB).
void ExpectFigures(const Shown& shown, double efficiency, double directivity)
{
    ASSERT_EQ(shown.failure, "");
    ASSERT_EQ(shown.boxes, QStringList());
    ASSERT_GT(shown.grid.size(), kEff);
    ASSERT_GT(shown.power.size(), kLineLoss);
    EXPECT_EQ(shown.gridCsv.join(u'|').toStdString(), shown.grid.join(u'|').toStdString());
    EXPECT_EQ(shown.powerCsv.join(u'|').toStdString(), shown.power.join(u'|').toStdString());
    const bool small = efficiency < 1.0;
    const double gainDbi = directivity + 10.0 * std::log10(efficiency / 100.0);
    for (const std::array<int, 3>& columns :
         {std::array{kDir, kGain, kEff}, std::array{kDirDbi, kGainDbi, kEfficiency}}) {
        const QStringList& row = columns[0] == kDir ? shown.grid : shown.power;
        SCOPED_TRACE(row.join(u'|').toStdString());
        EXPECT_NEAR(ShownNumber(row[columns[0]]), directivity, 0.3);
        if (!small || !LeftOut(row[columns[1]])) {
            EXPECT_NEAR(ShownNumber(row[columns[1]]), gainDbi, small ? 3.0 : 0.3);
        }
        if (!small) {
            EXPECT_NEAR(ShownNumber(row[columns[2]]), efficiency, 5.0);
        } else if (!LeftOut(row[columns[2]])) {
            EXPECT_GT(ShownNumber(row[columns[2]]), 0.5 * efficiency);
            EXPECT_LT(ShownNumber(row[columns[2]]), 2.0 * efficiency);
        }
    }
    EXPECT_NEAR(10.0 * std::log10(shown.plotDirectivity), directivity, 0.3) << "3D plot";
    if (!small) {
        EXPECT_NEAR(shown.plotEfficiency, efficiency, 5.0) << "3D plot";
    }
    // What the lines take, in % of what the structure does not.
    EXPECT_TRUE(shown.powerTitles[kLineLoss].contains("TL Loss"))
        << shown.powerTitles[kLineLoss].toStdString();
    EXPECT_EQ(ShownNumber(shown.power[kStructureLoss]), 0.0);
    EXPECT_NEAR(ShownNumber(shown.power[kLineLoss]), 100.0 - efficiency, 5.0);
}

class LineLossDecks : public LineLossTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineLossDecks, EveryFigureCountsWhatTheLinesTake)
{
    const LineCase& c = GetParam();
    SCOPED_TRACE(DeckOf(c));
    ExpectFigures(RunAll(c), c.efficiency, c.directivity);
}

INSTANTIATE_TEST_SUITE_P(Lines, LineLossDecks, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

// Held out: lines drawn by a fixed seed (Z0 from 30 to 600 ohm, 1 to 60 m, 0.1 to 30 mS at either
// end or both) feeding the 7 MHz dipole, against DeliveredShare over its nec2c impedance.
TEST_F(LineLossTest, DrawnLinesWithinTheReference)
{
    std::mt19937 draw(119);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < 6; ++k) {
        Line l{30.0 * std::pow(20.0, unit(draw)), 1.0 + 59.0 * unit(draw), 1.0, 0.0, {}, {}, {}};
        const double g = 1e-4 * std::pow(300.0, unit(draw));
        const int ends = 1 + static_cast<int>(3.0 * unit(draw)) % 3;
        if (ends & 1)
            l.y1 = g;
        if (ends & 2)
            l.y2 = g * unit(draw);
        const LineCase c{
            "drawn",   kDipole7, 7e6, l, 100.0 * DeliveredShare(l, 7e6, kDipole7Impedance),
            kDipoleDbi};
        SCOPED_TRACE(DeckOf(c));
        SCOPED_TRACE(c.efficiency);
        ExpectFigures(RunAll(c), c.efficiency, c.directivity);
    }
}

}  // namespace line_loss_figures
