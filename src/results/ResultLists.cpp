/*
 * Turns the result files of a finished run into tables of text, one row per frequency: the input
 * impedances, the power budget, or the radar cross section under an incident wave. A fill function
 * builds its table inside RunReportingErrors and hands it to the list window only when that
 * succeeds, so a refused record leaves the window without a half-filled list. The table functions
 * start from FrequencyTable, which checks the frequency list, then set their headings by column
 * number and read record f for row f. Cells are finished strings, and a figure that cannot be
 * formed gets a marker such as "---" or "INF" in place of a number. In the power budget the order
 * within a row matters: the record is judged, then scaled to the prescribed input power, and only
 * then are the figures formed.
 */
#include "results/ResultLists.h"

#include "engine/FeederTuner.h"
#include "engine/InputImpedance.h"
#include "engine/Reflection.h"
#include "files/PlotBodies.h"
#include "files/ResultFiles.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "results/FarFieldFigures.h"
#include "results/InputResolution.h"
#include "results/ResultText.h"
#include "results/TForm_List.h"
#include "results/ViewerHandOver.h"
#include "settings/AppSettings.h"
#include "settings/DisplayUnits.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// Times r squared this is the surface of the sphere of radius r, over which the cross-section
// table spreads its densities.
constexpr double kFourPi = 4.0 * std::numbers::pi;

const QString kInf = QStringLiteral("INF");
// Takes the place of the power balance and the gain test where the pattern does not cover the full
// sphere, so that its average cannot be compared with the input power.
const QString kNotNeeded = QStringLiteral("NN");
// A value formed from an input resistance that carries no digit.
const QString kUnresolved = QStringLiteral("---");

// 10 log10(value), "-INF" for 0.
QString Decibels(double value, double scale = 10.0)
{
    // Zero is caught first because its logarithm is not finite. With the default scale a power of
    // 100 gives 20.
    if (value == 0.0)
        return QStringLiteral("-INF");
    return Number(scale * std::log10(value));
}

void CheckFrequencyList()
{
    // The table loops index Frequencies up to FrequencyCount without looking at its size, so a
    // short list has to be refused before the first row. A longer list passes, and its surplus
    // entries are not used.
    if (AppSettings.Frequencies.size() < AppSettings.FrequencyCount)
        throw PlotDataError("The frequency list is incomplete.");
}

// A table of `columns` columns and one value row per frequency, with the
// number and frequency columns (0 and 1) filled and titled.
ResultTable FrequencyTable(int columns)
{
    // This comes before the table is made because the loop below reads Frequencies[f] unchecked.
    CheckFrequencyList();
    const AppSettingsBlock& s = AppSettings;
    ResultTable table(columns, s.FrequencyCount);
    table.SetTitle(0, QStringLiteral("    No."));
    table.SetUnit(0, QStringLiteral("    ---"));
    table.SetTitle(1, QStringLiteral("           Frequency"));
    table.SetUnit(1, QString(16, QLatin1Char(' ')) + QString::fromLatin1(s.FrequencyUnitText));
    for (int f = 0; f < s.FrequencyCount; ++f) {
        table.SetValue(0, f, QString::number(f + 1));
        // Frequencies are kept in hertz, as the wavelength formula of the cross-section table
        // needs them, and only the shown text is converted: 14200000 with a unit factor of 1e-6
        // reads 14.2.
        table.SetValue(1, f, FloatToText(s.Frequencies[f] * s.FrequencyUnitFactor));
    }
    return table;
}

// Both texts are UTF-8, since units such as m² go beyond ASCII. The pointers are not owned; string
// literals, which live as long as the program, fit here.
struct Heading {
    const char* title;
    const char* unit;
};

// Titles consecutive columns from `first` on. The position in the list is thus the column number
// that the SetValue calls use: an entry inserted in the middle shifts the later headings, and
// those calls have to be renumbered with it.
void SetHeadings(ResultTable& table, int first, std::initializer_list<Heading> headings)
{
    int column = first;
    for (const Heading& h : headings) {
        table.SetTitle(column, QString::fromUtf8(h.title));
        table.SetUnit(column, QString::fromUtf8(h.unit));
        ++column;
    }
}

// The number of complex values in one record of the currents file, counted from the model in
// memory. It sets both the buffer size and the record length when reading, so the model must still
// be the one the run was computed with.
std::uint16_t UnknownCount()
{
    return ResultUnknownCount(*ModelWireList, *ModelConnectList, *ModelGNDConnectList,
                              *ModelTransLineList);
}

// Names column 22 of the power budget after whatever can account for the gap between the circuit's
// radiated power and the sphere's: the ground, the substrate or lossy lines. With none of these
// present nothing is left to absorb power, and the gap is titled as an error.
QString BalanceTitle()
{
    const bool lossyLines = ModelTransLineList->Lossy != 0;
    switch (AppSettings.EnvironmentKind) {
    case 2:
        return lossyLines ? QStringLiteral("        GND + TL Loss")
                          : QStringLiteral("          Ground Loss");
    case 3:
        return lossyLines ? QStringLiteral(" Subs. Power + TL Loss")
                          : QStringLiteral("       Substrate Power");
    default:
        return lossyLines ? QStringLiteral("             TL Loss")
                          : QStringLiteral("               Error");
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Input impedances
// ---------------------------------------------------------------------------

QStringList InputImpedancePlotChoices()
{
    return {QStringLiteral("Zin vs. Freq"),         QStringLiteral("Rho vs. Freq"),
            QStringLiteral("VSWR vs. Freq"),        QStringLiteral("S11 vs. Freq"),
            QStringLiteral("Return Loss vs. Freq"), QStringLiteral("Trans. Loss vs. Freq")};
}

bool InputImpedanceListAvailable()
{
    // An incident-wave run is excluded even when the model has sources. FillInputImpedanceList
    // asks this before any file is opened and then simply returns false; InputImpedanceTable
    // itself checks only that there is a source.
    return SourceCount() > 0 && AppSettings.IncidentWave == 0 && AppSettings.CurrentsDone != 0;
}

// Lists the first source only, though the impedances of all sources are computed, because
// JudgeInputs takes the whole set. With `allDigits` no error is estimated and a default
// ImpedanceError goes to NumberWithin instead.
ResultTable InputImpedanceTable(bool allDigits)
{
    const AppSettingsBlock& s = AppSettings;
    ResultTable table = FrequencyTable(14);
    SetHeadings(table, 2,
                {{"           Real (Zin)", "                Ohm"},
                 {"           Imag (Zin)", "                Ohm"},
                 {"            Abs (Zin)", "                Ohm"},
                 {"          Phase (Zin)", "                deg"},
                 {"           Real (Rho)", "                ---"},
                 {"           Imag (Rho)", "                ---"},
                 {"            Abs (Rho)", "                ---"},
                 {"          Phase (Rho)", "                deg"},
                 {"             VSWR", "                ---"},
                 {"               S11", "                dB"},
                 {"          Return Loss", "                dB"},
                 {"          Trans. Loss", "                dB"}});

    const std::uint16_t n = UnknownCount();
    // The port unknowns stand at the end of a current record, so the first one is found by
    // counting back: with 120 unknowns, 4 of them port unknowns, it is index 116.
    const auto firstPort = static_cast<std::uint16_t>(n - ModelTransLineList->PortUnknowns);
    std::vector<complexd> currents(n);
    std::vector<complexd> impedances(SourceCount());
    // impedances.front() below needs at least one entry. The two buffers are made once and
    // refilled for each frequency.
    if (impedances.empty())
        throw PlotDataError("The model has no source.");
    std::ifstream file = OpenResultFile(ResultFileName::Current);
    platform::BinaryReader in(file);
    const double z0 = s.RefImpedance;
    // Depends on the model alone, so it is formed once before the loop and serves both the error
    // estimate and the judgement of each frequency.
    const double bound = ModelResistanceBound();

    for (std::uint16_t f = 0; f < s.FrequencyCount; ++f) {
        // A refused record ends the whole table through the exception; no row is skipped or left
        // blank.
        if (!ReadComplexRecord(in, f, n, 1, currents))
            ThrowRecordRefused("currents", f);
        InputImpedances(*ModelWireList, firstPort, currents.data(), s.Frequencies[f],
                        impedances.data());
        const complexd z = impedances.front();
        // Rin and Xin to the digits their errors leave, as the grid shows them.
        const ImpedanceError error =
            allDigits
                ? ImpedanceError{}
                : FirstSourceImpedanceError(currents.data(), firstPort, s.Frequencies[f], bound);
        // This must come before the reflection, because everything from there on is formed with
        // the resistance and would be as meaningless as the resistance itself.
        if (!JudgeInputs(impedances, currents.data(), firstPort, s.Frequencies[f], bound)
                 .firstSource) {
            // A resistance that carries no digit: the reactance alone.
            table.SetValue(3, f, NumberWithin(z.imag(), error.reactance));
            // Every value column except 3, the reactance, so that no cell of the row stays empty.
            for (int c : {2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})
                table.SetValue(c, f, kUnresolved);
            continue;
        }
        // By the usual definitions, 100 ohm against a reference of 50 ohm gives a reflection of
        // 1/3, a VSWR of 2, an S11 of about -9.54 dB and a transmission loss of about 0.51 dB.
        const Reflection reflection = ReflectionOf(z, z0);
        const complexd gamma = reflection.gamma;
        const double rho = reflection.magnitude;

        table.SetValue(2, f, NumberWithin(z.real(), error.resistance));
        table.SetValue(3, f, NumberWithin(z.imag(), error.reactance));
        table.SetValue(4, f, Number(std::abs(z)));
        table.SetValue(5, f, Number(PhaseDegrees(z)));
        table.SetValue(6, f, Number(gamma.real()));
        table.SetValue(7, f, Number(gamma.imag()));
        table.SetValue(8, f, Number(rho));
        table.SetValue(9, f, Number(PhaseDegrees(gamma)));
        // A reflection above 1 (a negative resistance at a port of an active
        // model) has no VSWR.
        table.SetValue(10, f,
                       reflection.transmitted < 0.0    ? kUnresolved
                       : reflection.transmitted == 0.0 ? kInf
                                                       : Number(reflection.vswr));
        // The magnitude keeps the logarithm defined when the transmitted share is negative, and
        // exactly 0 is caught on the next line. A share of 0.5 gives 3.01 dB.
        const double matched = std::abs(reflection.transmitted);
        table.SetValue(13, f, matched == 0.0 ? kInf : Number(-10.0 * std::log10(matched)));
        // Return loss is S11 with its sign turned. At a perfect match neither is finite, and both
        // cells read INF.
        if (rho == 0.0) {
            table.SetValue(11, f, kInf);
            table.SetValue(12, f, kInf);
        } else {
            table.SetValue(11, f, Number(reflection.s11));
            table.SetValue(12, f, Number(-reflection.s11));
        }
    }
    return table;
}

// Returns true only when the window has received a new list.
bool FillInputImpedanceList(TForm_List& window)
{
    if (!InputImpedanceListAvailable())
        return false;
    // Filled by the lambda through a reference; the window is not touched until the table is
    // complete.
    ResultTable table;
    if (!RunReportingErrors([&table] { table = InputImpedanceTable(); }, ResultNotDone::List))
        return false;
    window.ShowList(QString::fromUtf8(kInputImpedanceListCaption), ResultListKind::Input,
                    InputImpedancePlotChoices(), true, table);
    return true;
}

// ---------------------------------------------------------------------------
// Power budget and radar cross section
// ---------------------------------------------------------------------------

QStringList PowerBudgetPlotChoices()
{
    // Entry i names column i + 2 of PowerBudgetTable, from the input power in column 2 to the last
    // cut ratio in column 21. The balance and the gain test have no entry. Keep the order in step
    // with the headings there.
    return {QStringLiteral("Input Power"),
            QStringLiteral("Radiated Power"),
            QStringLiteral("Structure Loss"),
            QStringLiteral("Efficiency"),
            QStringLiteral("Directivity"),
            QStringLiteral("Directivity [dBi]"),
            QStringLiteral("Gain"),
            QStringLiteral("Gain [dBi]"),
            QStringLiteral("Av. EIRP"),
            QStringLiteral("Av. EIRP [dBW]"),
            QStringLiteral("Peak EIRP"),
            QStringLiteral("Peak EIRP [dBW]"),
            QStringLiteral("Av. Power Density"),
            QStringLiteral("Peak Power Density"),
            QStringLiteral("Theta (max)"),
            QStringLiteral("Phi (max)"),
            QStringLiteral("F/ R  H"),
            QStringLiteral("F/ B  H"),
            QStringLiteral("F/ R  V"),
            QStringLiteral("F/ B  V")};
}

QStringList RadarCrossSectionPlotChoices()
{
    // Entry i names column i + 2 of RadarCrossSectionTable, as in the power budget's list.
    return {QStringLiteral("RCS"),
            QStringLiteral("RCS [WL²]"),
            QStringLiteral("RCS [dBsw]"),
            QStringLiteral("Radiated Power"),
            QStringLiteral("Structure Loss"),
            QStringLiteral("Av. Power Density"),
            QStringLiteral("Peak Power Density"),
            QStringLiteral("Theta (max)"),
            QStringLiteral("Phi (max)")};
}

bool PowerBudgetHasGainTest()
{
    // The gain test expects the sphere's power plus the structure loss to equal the input power.
    // That can hold only where neither ground, substrate nor lossy lines take a share, which is
    // also when BalanceTitle reads "Error".
    return (AppSettings.EnvironmentKind == 0 || AppSettings.EnvironmentKind == 1) &&
           ModelTransLineList->Lossy == 0;
}

namespace {

// The power budget's columns 12 to 21 of row f: the peak EIRP, the densities,
// the direction of the maximum and the ratios of the cuts.
void PowerBudgetFieldColumns(ResultTable& table, std::uint16_t f, const PowerRecord& p,
                             const FarFieldFigures& figures)
{
    table.SetValue(12, f, Number(figures.peakEirp));
    // No far field has no level in decibels (SphereBalanceNote says why).
    table.SetValue(13, f, figures.peakEirp > 0.0 ? Decibels(figures.peakEirp) : kUnresolved);
    // The average comes from the integration over the sphere, so it is left out when that did not
    // converge; the peak density in the next column does not depend on it.
    table.SetValue(14, f, SphereNotConverged(p) ? kUnresolved : Number(p.AverageDensity));
    table.SetValue(15, f, Number(p.PeakDensity));
    // Nor a direction of its maximum.
    const bool field = p.PeakDensity > 0.0;
    // The record holds both angles in radians: 1.5708 is listed as about 90.
    table.SetValue(16, f, field ? Number(p.ThetaOfMax * kDegreesPerRadian) : kUnresolved);
    table.SetValue(17, f, field ? Number(p.PhiOfMax * kDegreesPerRadian) : kUnresolved);
    // A ratio the grid leaves out (LeftOutRatiosNote) reads "---".
    const auto ratio = [](const std::optional<double>& decibels) {
        return decibels ? Number(*decibels) : kUnresolved;
    };
    table.SetValue(18, f, ratio(figures.horizontal.frontToRear));
    table.SetValue(19, f, ratio(figures.horizontal.frontToBack));
    table.SetValue(20, f, ratio(figures.vertical.frontToRear));
    table.SetValue(21, f, ratio(figures.vertical.frontToBack));
}

}  // namespace

// Each row starts from one far-field record. ShowPowerFigures decides which figures can be shown
// and whether they rest on the circuit's input power or on the sphere's, and the code below turns
// a missing figure into "---".
ResultTable PowerBudgetTable()
{
    const AppSettingsBlock& s = AppSettings;
    const bool gainTest = PowerBudgetHasGainTest();
    // Columns count from 0, so column 23 exists only with the gain test. The heading and the cell
    // writes for it must stay under the same flag.
    ResultTable table = FrequencyTable(gainTest ? 24 : 23);
    SetHeadings(table, 2,
                {{"         Input Power", "                 W"},
                 {"        Radiated Power", "                 W"},
                 {"         Structure Loss", "                 W"},
                 {"             Efficiency", "                 %"},
                 {"          Directivity", "                 ---"},
                 {"          Directivity", "                dBi"},
                 {"               Gain", "                 ---"},
                 {"               Gain", "                dBi"},
                 {"            Av. EIRP", "                 W"},
                 {"             Av. EIRP", "                dBW"},
                 {"           Peak EIRP", "                 W"},
                 {"            Peak EIRP", "                dBW"},
                 {"      Av. Power Density", "               W/m²"},
                 {"     Peak Power Density", "               W/m²"},
                 {"          Theta (max)", "                deg"},
                 {"             Phi (max)", "                deg"},
                 {"               F/ R  H", "                  dB"},
                 {"               F/ B  H", "                  dB"},
                 {"               F/ R  V", "                  dB"},
                 {"               F/ B  V", "                  dB"}});
    table.SetTitle(22, BalanceTitle());
    table.SetUnit(22, QStringLiteral("                 %"));
    if (gainTest) {
        table.SetTitle(23, QStringLiteral("        Av. Gain Test"));
        table.SetUnit(23, QStringLiteral("                 ---"));
    }

    FarFieldResultFiles files;
    const std::uint16_t phiCount = files.PhiCount();
    const std::uint16_t thetaCount = files.ThetaCount();
    // These refer to the buffers inside `files`, so each Read changes what they show. They hold
    // the fields of row f only until the next Read.
    const std::vector<complexd>& ePhi = files.EPhi;
    const std::vector<complexd>& eTheta = files.ETheta;

    // Only a pattern over the full sphere has an average that can be set against the input power.
    const bool fullSphere = s.FarFieldOption == 0;
    // Judged once for the whole run, before the loop. A row beyond the end of this list falls back
    // to a default InputResolution.
    const std::vector<InputResolution> judged = JudgeRunInputs();

    for (std::uint16_t f = 0; f < s.FrequencyCount; ++f) {
        files.Read(f);
        // A copy, because the scaling below overwrites its powers and densities.
        PowerRecord p = files.Power;
        // An input power formed from resistances that carry no digit is noise:
        // nothing formed from it is listed, and the row keeps the drive it was
        // computed with. So is a radiated power input minus loss below what
        // the two resolve. The radiated power is then the sphere's
        // (ShowPowerFigures).
        const InputResolution judgedHere = f < judged.size() ? judged[f] : InputResolution{};
        const bool resolved = judgedHere.inputPower;

        // A zero (or negative) input power cannot be brought to the
        // prescribed one: the row shows what was computed, and a zero's
        // ratios read "INF".
        if (resolved && s.SetInputPowerOn && p.InputPower > 0.0) {
            // The ratio has to be taken before InputPower is overwritten. Powers and densities
            // grow in proportion to it: from 2 W to a prescribed 100 W it is 50, and a loss of 0.1
            // W becomes 5 W.
            const double k = s.InputPower / p.InputPower;
            p.InputPower = s.InputPower;
            p.StructureLoss *= k;
            p.PeakDensity *= k;
            p.AverageDensity *= k;
        }
        // Called after the scaling, so the figures are formed from the powers and densities as
        // they are listed. The fields are passed as they were read.
        const FarFieldFigures figures =
            ComputeFarFieldFigures(p, ePhi, eTheta, phiCount, thetaCount);
        const double sphereAverage = figures.sphereAverage;
        const ShownPowerFigures shown = ShowPowerFigures(p, figures, judgedHere);
        // The input power the gain and efficiency are formed over: the
        // sphere's power plus the loss the currents give, where that is the
        // more precise (ShowPowerFigures), and the loss then the currents'.
        const double pin = shown.inputFromSphere ? *shown.input : p.InputPower;
        // Where ShowPowerFigures gives no loss of its own, the record's loss stands, already
        // scaled.
        const double loss = shown.loss.value_or(p.StructureLoss);
        // Each figure to the digits its rounding leaves (a ratio's error is
        // relative, the efficiency's in %).
        const auto ratio = [](std::optional<double> value, bool decibels, double error) {
            // The order of the tests matters: a missing value must not be dereferenced, and an
            // infinite one must leave before the error is formed, since infinity times a zero
            // error is not a number.
            if (!value)
                return kUnresolved;
            if (std::isinf(*value))
                return kInf;
            // FigureWithin takes an absolute error, `error` is relative. A value of 2 with an
            // error of 0.01 is shown within 0.02, or as 3.01 dB with the error converted to
            // decibels. Zero goes to Decibels, which gives "-INF".
            if (decibels)
                return *value == 0.0
                           ? Decibels(*value)
                           : FigureWithin(10.0 * std::log10(*value), DecibelsError(error));
            return FigureWithin(*value, error * std::abs(*value));
        };

        // A sphere that holds more than the input power contradicts it: the
        // radiated power (and the average EIRP, the same power) is left out
        // with the efficiency and the gain, and so is the balance of the two
        // powers; the densities, the peak EIRP and the directivity are the
        // pattern's own (SphereBalanceNote says so).
        const bool contradicted = judgedHere.sphereExceedsInput;
        const bool radiatedShown = shown.radiated.has_value() && !contradicted;
        // The 0 is only a stand-by for a missing value; the uses below look at radiatedShown
        // first, so it is not listed as a power.
        const double radiatedValue = shown.radiated.value_or(0.0);
        // An unresolved input power can still be listed when it was rebuilt from the sphere's
        // power and the loss.
        table.SetValue(2, f, resolved || shown.inputFromSphere ? Number(pin) : kUnresolved);
        table.SetValue(4, f, Number(loss));
        // The average EIRP is the radiated power itself, so columns 3 and 10 share one value and
        // column 11 gives it in dBW.
        for (int c : {3, 10})
            table.SetValue(c, f, radiatedShown ? Number(radiatedValue) : kUnresolved);
        table.SetValue(11, f, radiatedShown ? Decibels(radiatedValue) : kUnresolved);
        // efficiencyError is in percent, while `ratio` expects a relative error: 0.4 on an
        // efficiency of 80 is passed as 0.005 and multiplied back to 0.4. An efficiency of 0
        // passes 0 to avoid the division.
        table.SetValue(5, f,
                       ratio(shown.efficiency, false,
                             shown.efficiency && *shown.efficiency != 0.0
                                 ? shown.efficiencyError / *shown.efficiency
                                 : 0.0));
        table.SetValue(6, f, ratio(shown.directivity, false, shown.directivityError));
        table.SetValue(7, f, ratio(shown.directivity, true, shown.directivityError));
        table.SetValue(8, f, ratio(shown.gain, false, shown.gainError));
        table.SetValue(9, f, ratio(shown.gain, true, shown.gainError));

        // The balance of the circuit's radiated power and the sphere's, and
        // the gain test, need a resolved input power; the balance a resolved
        // input minus loss too.
        const bool radiatedNone = radiatedShown && radiatedValue == 0.0;
        // A radiated power taken from the sphere leaves nothing independent to compare the sphere
        // with, so it is ruled out here along with the unresolved cases.
        if (!resolved || shown.radiatedFromSphere || !radiatedShown) {
            table.SetValue(22, f, kUnresolved);
        } else if (radiatedNone) {
            table.SetValue(22, f, kInf);
        } else {
            // The balance is the share of the circuit's radiated power that the sphere does not
            // show. With 100 W in, 2 W lost and 95 W on the sphere, it is 100 x (98 - 95) / 98,
            // about 3.06 %. A circuit power of 0 reads INF instead of being divided by.
            const double circuit = pin - loss;
            if (gainTest && !fullSphere)
                table.SetValue(22, f, kNotNeeded);
            else if (circuit == 0.0)
                table.SetValue(22, f, kInf);
            else
                table.SetValue(22, f, Number(100.0 * (circuit - sphereAverage) / circuit));
        }
        if (gainTest) {
            // The ideal result is 1: 95 W on the sphere plus 2 W of loss over 100 W gives 0.97.
            // The divisor is p.InputPower and not `pin`, because a `pin` rebuilt from the sphere's
            // power plus the loss would give 1 whatever the pattern. The tests before the division
            // also keep a zero input power out of it.
            if (!resolved || judgedHere.sphereUnconverged || contradicted ||
                judgedHere.farFieldNone)
                table.SetValue(23, f, kUnresolved);
            else if (radiatedNone)
                table.SetValue(23, f, QStringLiteral("1"));
            else if (!fullSphere)
                table.SetValue(23, f, kNotNeeded);
            else if (p.InputPower == 0.0)
                table.SetValue(23, f, QStringLiteral("1"));
            else
                table.SetValue(23, f, Number((sphereAverage + loss) / p.InputPower));
        }
        PowerBudgetFieldColumns(table, f, p, figures);
    }
    return table;
}

// Needs only the power records, not the field grids. The prescribed input power plays no part,
// since an incident wave is not scaled to it.
ResultTable RadarCrossSectionTable()
{
    const AppSettingsBlock& s = AppSettings;
    ResultTable table = FrequencyTable(11);
    SetHeadings(table, 2,
                {{"               RCS", "                m²"},
                 {"               RCS", "                WL²"},
                 {"               RCS", "              dBsw"},
                 {"        Radiated Power", "                 W"},
                 {"         Structure Loss", "                 W"},
                 {"      Av. Power Density", "               W/m²"},
                 {"     Peak Power Density", "               W/m²"},
                 {"          Theta (max)", "                deg"},
                 {"             Phi (max)", "                deg"}});

    std::ifstream poyntingFile = OpenResultFile(ResultFileName::Poynting);
    platform::BinaryReader poyntingIn(poyntingFile);
    const double r = s.FarFieldDistance;
    // The densities hold at the far-field distance, so this surface times the average density is
    // the total radiated power in column 5.
    const double sphere = kFourPi * (r * r);
    // The wave impedance of the medium, about 376.7 ohm in vacuum.
    const double eta = std::sqrt(kMu0 * s.MediumMuR / (kEpsilon0 * s.MediumEpsR));
    const double major = s.IncidentEMajor;
    // The minor axis of the polarization ellipse. The squares of both axes add up: an amplitude of
    // 1 with an axial ratio of 0.5 gives 1.25.
    const double minor = s.IncidentEMajor * s.IncidentAxialRatio;
    const double e0Squared = major * major + minor * minor;
    // The cross section is the sphere's surface times the peak density over the incident density,
    // E0 squared / eta; `c` gathers all but the peak density, as it is the same for each
    // frequency. Without an incident amplitude it is 0, so the cross sections read 0 and their
    // decibels "-INF".
    const double c = e0Squared != 0.0 ? eta * sphere / e0Squared : 0.0;

    for (std::uint16_t f = 0; f < s.FrequencyCount; ++f) {
        PowerRecord p;
        if (!ReadPowerRecord(poyntingIn, f, p))
            ThrowRecordRefused("far-field power", f);
        const double frequency = s.Frequencies[f];
        const double sigma = c * p.PeakDensity;
        // Divides by the wavelength squared, using 1 / wavelength² = f² x mu x epsilon of the
        // medium. Near 300 MHz in vacuum the wavelength is about 1 m, and columns 2 and 3 nearly
        // agree.
        const double squareWavelengths =
            sigma * (frequency * frequency) * kMu0 * s.MediumMuR * kEpsilon0 * s.MediumEpsR;
        table.SetValue(2, f, Number(sigma));
        table.SetValue(3, f, Number(squareWavelengths));
        table.SetValue(4, f, Decibels(squareWavelengths));
        table.SetValue(5, f, Number(sphere * p.AverageDensity));
        table.SetValue(6, f, Number(p.StructureLoss));
        table.SetValue(7, f, Number(p.AverageDensity));
        table.SetValue(8, f, Number(p.PeakDensity));
        table.SetValue(9, f, Number(p.ThetaOfMax * kDegreesPerRadian));
        table.SetValue(10, f, Number(p.PhiOfMax * kDegreesPerRadian));
    }
    return table;
}

bool FillPowerList(TForm_List& window)
{
    // Read once, so that the table, the caption, the list kind and the plot choices belong to the
    // same sort of run.
    const bool incident = AppSettings.IncidentWave != 0;
    ResultTable table;
    if (!RunReportingErrors(
            [&table, incident] {
                table = incident ? RadarCrossSectionTable() : PowerBudgetTable();
            },
            ResultNotDone::List))
        return false;
    if (incident)
        window.ShowList(QString::fromUtf8(kRadarCrossSectionCaption),
                        ResultListKind::RadarCrossSection, RadarCrossSectionPlotChoices(), false,
                        table);
    else
        window.ShowList(QString::fromUtf8(kPowerBudgetCaption), ResultListKind::PowerBudget,
                        PowerBudgetPlotChoices(), false, table);
    return true;
}
