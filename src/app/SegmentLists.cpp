/*
 * Turns solved segment currents into result tables over frequency, together with the captions and
 * plot choices that go with them. Each table builder first gets a frequency table with its leading
 * columns filled, then opens the current file, reads one record per frequency, asks for the factor
 * that brings it to the set input power, and fills the row. Wires, connections, transmission lines
 * and display units come from shared model and settings globals, which therefore have to match the
 * solved result. Currents lie in the record wire by wire, with the port unknowns of the
 * transmission lines at its end. Failures leave a builder as an exception, while a frequency
 * without a usable factor is noted and skipped.
 */
#include "app/SegmentLists.h"

#include "engine/InputJudgement.h"
#include "engine/LossTerms.h"
#include "engine/Losses.h"
#include "engine/Reflection.h"
#include "files/PlotBodies.h"
#include "files/ResultFiles.h"
#include "model/Complex.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/BinaryIO.h"
#include "results/InputResolution.h"
#include "results/ViewerHandOver.h"
#include "settings/AppSettings.h"
#include "settings/DisplayUnits.h"

#include <cmath>
#include <complex>
#include <fstream>
#include <numbers>
#include <optional>
#include <vector>

namespace {

const complexd kJ(0.0, 1.0);

// One column heading, written to the two heading rows of a table. The leading blanks are part of
// the text.
struct Heading {
    const char* title;
    const char* unit;
};

// Columns 2 to 25 of the input list: title and unit.
const Heading kInputHeadings[] = {
    {"           Real (Zin)", "                Ohm"},
    {"           Imag (Zin)", "                Ohm"},
    {"            Abs (Zin)", "                Ohm"},
    {"          Phase (Zin)", "                deg"},
    {"             Real (I)", "                   A"},
    {"             Imag (I)", "                   A"},
    {"              Abs (I)", "                   A"},
    {"            Phase (I)", "                 deg"},
    {"             Real (U)", "                   V"},
    {"             Imag (U)", "                   V"},
    {"              Abs (U)", "                   V"},
    {"            Phase (U)", "                 deg"},
    {"             Real (S)", "                   W"},
    {"             Imag (S)", "                  VA"},
    {"              Abs (S)", "                  VA"},
    {"            Phase (S)", "                 deg"},
    {"           Real (Rho)", "                ---"},
    {"           Imag (Rho)", "                ---"},
    {"            Abs (Rho)", "                ---"},
    {"          Phase (Rho)", "                deg"},
    {"             VSWR", "                ---"},
    {"               S11", "                dB"},
    {"          Return Loss", "                dB"},
    {"          Trans. Loss", "                dB"},
};
const Heading kCurrentHeadings[] = {
    {"           Real Part", "                 A"},
    {"           Imag Part", "                 A"},
    {"           Amplitude", "                 A"},
    {"              Phase", "                deg"},
};
// These head columns 2 to 5 of the source list; the current, voltage and power headings after them
// are borrowed from kInputHeadings.
const Heading kSourceHeadings[] = {
    {"            Real (Zs)", "                Ohm"},
    {"            Imag (Zs)", "                Ohm"},
    {"             Abs (Zs)", "                Ohm"},
    {"           Phase (Zs)", "                deg"},
};
const Heading kLoadHeadings[] = {
    {"            Real (ZL)", "                Ohm"},
    {"            Imag (ZL)", "                Ohm"},
    {"             Abs (ZL)", "                Ohm"},
    {"           Phase (ZL)", "                deg"},
};

// A number of a list; -0 shows as 0.
QString Number(double value) { return FormatNumber(value + 0.0); }

// Phase in degrees in the range -180 to 180.
double PhaseDegrees(complexd z)
{
    // Zero needs its own answer: atan2 looks at the sign of a zero, so a real part of -0 would
    // give 180 or -180 degrees. The comparison takes -0 as equal to 0.
    if (z.real() == 0.0 && z.imag() == 0.0)
        return 0.0;
    return std::atan2(z.imag(), z.real()) * kDegreesPerRadian;
}

// Four columns from `column` on: real, imaginary, absolute value, phase.
void SetComplex(ResultTable& table, int column, int row, complexd z)
{
    table.SetValue(column, row, Number(z.real()));
    table.SetValue(column + 1, row, Number(z.imag()));
    table.SetValue(column + 2, row, Number(std::abs(z)));
    table.SetValue(column + 3, row, Number(PhaseDegrees(z)));
}

// The array arrives as a bare pointer, so count must not exceed the entries left in it from
// headings on.
void SetHeadings(ResultTable& table, int first, const Heading* headings, int count)
{
    for (int i = 0; i < count; ++i) {
        table.SetTitle(first + i, QString::fromUtf8(headings[i].title));
        table.SetUnit(first + i, QString::fromUtf8(headings[i].unit));
    }
}

// A table of `columns` columns, one value row per frequency, with the number
// and frequency columns filled.
ResultTable FrequencyTable(int columns, const char* numberUnit)
{
    const AppSettingsBlock& s = AppSettings;
    // The builders index Frequencies by row without another test, so a list shorter than the count
    // has to stop here, before the first row is written.
    if (s.Frequencies.size() < s.FrequencyCount)
        throw ResultReadError(kCantOpenFiles);
    ResultTable table(columns, s.FrequencyCount);
    table.SetTitle(0, QStringLiteral("    No."));
    table.SetUnit(0, QString::fromUtf8(numberUnit));
    table.SetTitle(1, QStringLiteral("           Frequency"));
    table.SetUnit(1, QString(16, QLatin1Char(' ')) + QString::fromLatin1(s.FrequencyUnitText));
    for (int f = 0; f < s.FrequencyCount; ++f) {
        table.SetValue(0, f, QString::number(f + 1));
        // Frequencies are held in hertz and multiplied for display: with a factor of 1e-6, 1.5e8
        // Hz is shown as 150.
        table.SetValue(1, f, FloatToText(s.Frequencies[f] * s.FrequencyUnitFactor));
    }
    return table;
}

// The impedance of a load or of a source's internal impedance at `f` hertz.
complexd ImpedanceOf(std::int32_t kind, double r, double second, double f)
{
    switch (kind) {
    case LoadKind::SeriesRL:
        // X = 2 pi f L with second as the inductance in henry: 1e-6 H at 1e7 Hz gives 62.8 Ohm.
        return {r, 2.0 * std::numbers::pi * f * second};
    case LoadKind::SeriesRC:
        // X = -1 / (2 pi f C) with second as the capacitance in farad, the 1/2 drawn into the
        // numerator: 1e-10 F at 1e7 Hz gives -159 Ohm.
        return {r, -0.5 / (std::numbers::pi * f * second)};
    default:
        // Every other kind takes second as a reactance in Ohm that stays the same at all
        // frequencies.
        return {r, second};
    }
}

// The solved currents of every frequency, read one record at a time.
class CurrentRecords {
public:
    CurrentRecords()
        : unknowns_(ResultUnknownCount(*ModelWireList, *ModelConnectList, *ModelGNDConnectList,
                                       *ModelTransLineList)),
          ports_(ModelTransLineList->PortUnknowns), file_(OpenResultFile(ResultFileName::Current)),
          in_(file_), currents_(unknowns_)
    {}

    // Reads the record of frequency `index`; a missing or short record is a
    // result file that cannot be used.
    const std::vector<complexd>& Read(std::uint16_t index)
    {
        // All records share one buffer, so the returned reference shows the values of the latest
        // Read only; copy what has to outlive the next call.
        if (!ReadComplexRecord(in_, index, unknowns_, 1, currents_))
            throw ResultReadError(kCantOpenFiles);
        return currents_;
    }

    std::uint16_t Unknowns() const { return unknowns_; }
    std::uint16_t Ports() const { return ports_; }
    std::uint16_t FirstPort() const
    {
        // The port unknowns close the vector: with 120 unknowns and 4 ports the first port is at
        // index 116. The comparison keeps the unsigned 16-bit result from wrapping when there are
        // more ports than unknowns.
        return ports_ <= unknowns_ ? static_cast<std::uint16_t>(unknowns_ - ports_) : unknowns_;
    }

private:
    // Members are initialised in the order declared here, not in that of the constructor's list.
    // in_ is built from file_ and currents_ is sized by unknowns_, so each has to stay below the
    // member it uses.
    std::uint16_t unknowns_;
    std::uint16_t ports_;
    std::ifstream file_;
    platform::BinaryReader in_;
    std::vector<complexd> currents_;
};

// Index of the first unknown of `wire` in the current vector.
std::size_t FirstUnknownOf(const Wire& wire)
{
    std::size_t offset = 0;
    // Adds up the segment counts of the wires ahead: behind wires with N of 10 and 15 the offset
    // is 25. The wire is recognised by its address, so it must be the object in ModelWireList; a
    // copy would never match and would yield the sum of all N.
    for (const Wire* w = ModelWireList->Head(); w != nullptr && w != &wire; w = w->Next)
        offset += w->N;
    return offset;
}

// The unscaled current of one segment, which counts from 0 within its wire: segment 3 of a wire
// that starts at offset 25 is unknown 28.
complexd SegmentCurrentOf(const std::vector<complexd>& currents, const Wire& wire,
                          std::uint16_t segment)
{
    const std::size_t index = FirstUnknownOf(wire) + segment;
    // An index past the end means the record does not fit the present model, and is reported like
    // an unusable result file.
    if (index >= currents.size())
        throw ResultReadError(kCantOpenFiles);
    return currents[index];
}

// The factor that brings the currents to the set input power, 1 unless Set
// Input Power is on for discrete sources; empty where their input power is
// rounding noise or not positive.
std::optional<double> PowerScale(const std::vector<complexd>& currents, double f)
{
    const AppSettingsBlock& s = AppSettings;
    // An incident wave has no source input power to scale to, so it leaves the currents as solved,
    // as does the option when it is off.
    if (s.IncidentWave != 0 || s.SetInputPowerOn != 1)
        return 1.0;
    return ResolvedPowerFactor(*ModelWireList, *ModelConnectList, *ModelGNDConnectList,
                               *ModelTransLineList, currents, f);
}

// The frequencies a list leaves out for want of an input power to scale to.
class LeftOutRows {
public:
    // The note pointer may be null; it is kept until destruction, so the string has to outlive
    // this object.
    explicit LeftOutRows(QString* note) : note_(note) {}
    // A copy would write the note a second time from its own destructor, with its own set of
    // indices.
    LeftOutRows(const LeftOutRows&) = delete;
    LeftOutRows& operator=(const LeftOutRows&) = delete;
    // Writes the note once the list is built.
    ~LeftOutRows()
    {
        // Runs on every way out of a builder, including an exception. With no index collected the
        // note is still written, so text from an earlier list does not stay in the caller's
        // string.
        if (note_ == nullptr)
            return;
        *note_ = LeftOutNote(QStringLiteral("list"), indices_);
    }

    void Add(std::size_t index) { indices_.push_back(index); }

private:
    QString* note_;
    std::vector<std::size_t> indices_;
};

// The port unknown of a segment whose marker drives a line port; -1 for any
// other segment. A marker whose port number lies outside the port unknowns
// drives no port.
long DrivenPortIndex(const WireLoad* marker, const CurrentRecords& records)
{
    if (marker == nullptr || marker->Kind != LoadKind::PortMarker || marker->LCX != 2.0)
        return -1;
    // NaN would pass both range tests below, since its comparisons are false, and its conversion
    // to an integer would be undefined.
    if (!std::isfinite(marker->R))
        return -1;
    // The port number is stored as a floating-point value in R and counts from 0; a fraction is
    // dropped, so 2.9 means port 2.
    const double n = std::trunc(marker->R);
    if (n < 0.0 || n >= records.Ports())
        return -1;
    // With the first port at 116, port 2 is unknown 118. The signed type leaves room for -1 as the
    // answer for no port.
    return static_cast<long>(records.FirstPort()) + static_cast<long>(n);
}

// Fills numbered place markers. QString::arg replaces the lowest marker still present, so the
// numbers must come in the order of their markers and the unit's marker must be numbered above
// them all.
QString FormatCaption(const char* format, std::initializer_list<double> numbers,
                      const QString& unit, int digits)
{
    QString text = QString::fromUtf8(format);
    for (double v : numbers)
        text = text.arg(FormatNumber(v, digits, DecimalSymbol()));
    return text.arg(unit);
}

}  // namespace

// Scales the segment's current at each frequency and splits it into columns 2 to 5. The steps are
// set up in the order the other builders share: the frequency table checks the frequency list,
// then the file is opened, and only then does the object for the note exist, so a file that fails
// to open leaves the caller's note untouched.
ResultTable SegmentCurrentTable(const Wire& wire, std::uint16_t segment, QString* leftOut)
{
    const AppSettingsBlock& s = AppSettings;
    ResultTable table = FrequencyTable(6, "     ---");
    SetHeadings(table, 2, kCurrentHeadings, 4);
    CurrentRecords records;
    LeftOutRows leftOutRows(leftOut);
    for (std::uint16_t i = 0; i < s.FrequencyCount; ++i) {
        const std::vector<complexd>& currents = records.Read(i);
        const std::optional<double> k = PowerScale(currents, s.Frequencies[i]);
        if (!k) {
            leftOutRows.Add(i);
            continue;
        }
        SetComplex(table, 2, i, *k * SegmentCurrentOf(currents, wire, segment));
    }
    return table;
}

// Derives input impedance, current, voltage, power and reflection from an equivalent voltage
// source e behind the internal impedance zs. Whatever the kind of source, e is chosen so that zin
// = e / iin - zs holds, which lets the rest of the row use one formula. Columns 2 to 25 follow the
// order of kInputHeadings.
ResultTable InputListTable(const Wire& wire, std::uint16_t segment, QString* leftOut)
{
    const AppSettingsBlock& s = AppSettings;
    // The pointer is writable even though the wire is const, because the loop stores the
    // excitation in the source.
    WireSource* source = wire.FindSource(segment);
    if (source == nullptr)
        throw ResultReadError(kCantOpenFiles);
    ResultTable table = FrequencyTable(26, "    ---");
    SetHeadings(table, 2, kInputHeadings, 24);
    CurrentRecords records;
    LeftOutRows leftOutRows(leftOut);
    // The marker does not depend on frequency, so the port is looked up once, before the loop.
    const long port = DrivenPortIndex(wire.FindLoad(segment), records);
    const bool currentSource = source->Kind == SourceKind::Current;
    const complexd phasor =
        source->Amplitude * complexd(std::cos(source->Phase), std::sin(source->Phase));
    const QString inf = QStringLiteral("INF");
    const QString zero = FloatToText(0.0);
    const QString one = FloatToText(1.0);

    for (std::uint16_t i = 0; i < s.FrequencyCount; ++i) {
        const double f = s.Frequencies[i];
        const std::vector<complexd>& currents = records.Read(i);
        const std::optional<double> scale = PowerScale(currents, f);
        if (!scale) {
            leftOutRows.Add(i);
            continue;
        }
        const double k = *scale;
        complexd iseg = SegmentCurrentOf(currents, wire, segment);
        // A source that drives a line port is evaluated with the port unknown, any other with the
        // segment's own current. The current columns show iseg in both cases.
        complexd iin = port >= 0 ? currents[static_cast<std::size_t>(port)] : iseg;
        const complexd zs = ImpedanceOf(source->ImpedanceKind, source->R, source->LCX, f);
        // A voltage source is its own e. A current source without a port becomes its equivalent
        // voltage zs * phasor. At a driven port the unknown stands for j times the voltage, so e
        // is built to leave zin = -j * iin / phasor: iin = 100j with a phasor of 2 A gives 50 Ohm.
        complexd e;
        if (!currentSource)
            e = phasor;
        else if (port >= 0)
            e = iin * (zs - kJ * iin / phasor);
        else
            e = zs * phasor;
        // All three are scaled by the same factor, so the impedance e / iin - zs is unchanged
        // while powers change with its square.
        iseg *= k;
        iin *= k;
        e *= k;
        // Stored after scaling and ahead of the zero-current branch, so that branch updates it
        // too; a frequency left out for want of a factor does not touch it.
        source->Excitation = e;

        // Zero current would make e / iin a division by zero. The row is written as an open end
        // instead: infinite impedance, no current or power, and a reflection of 1 with phase 0,
        // hence 0 dB for S11 and return loss.
        if (iin.real() == 0.0 && iin.imag() == 0.0) {
            for (int c = 2; c <= 5; ++c)
                table.SetValue(c, i, inf);
            for (int c = 6; c <= 9; ++c)
                table.SetValue(c, i, zero);
            // Without current nothing drops across zs, so the voltage columns take e itself.
            SetComplex(table, 10, i, e);
            for (int c = 14; c <= 17; ++c)
                table.SetValue(c, i, zero);
            table.SetValue(18, i, one);
            table.SetValue(19, i, zero);
            table.SetValue(20, i, one);
            table.SetValue(21, i, zero);
            table.SetValue(22, i, inf);
            table.SetValue(23, i, zero);
            table.SetValue(24, i, zero);
            table.SetValue(25, i, inf);
            continue;
        }
        // For example e = 1 V, iin = 0.0125 A and zs = 30 Ohm give 80 - 30 = 50 Ohm.
        const complexd zin = e / iin - zs;
        const bool drivenCurrent = currentSource && port >= 0;
        // At a port driven by a current source iin is j times the voltage, so multiplying by -j
        // recovers it: 100j becomes 100 V. Elsewhere iin is a true current and the voltage is iin
        // * zin.
        const complexd u = drivenCurrent ? -kJ * iin : iin * zin;
        // The source's own amplitude has not been scaled yet, so k is applied here to match iin
        // and e.
        const double amplitude = k * source->Amplitude;
        // Power is the squared current times zin, without a factor 1/2, so amplitudes count as
        // effective values. For a driven current source the current is the source's: 2 A into 50
        // Ohm is 200 W, whereas the squared iin would be a squared voltage.
        const complexd power = drivenCurrent ? amplitude * amplitude * zin : std::norm(iin) * zin;
        const Reflection reflection = ReflectionOf(zin, s.RefImpedance);
        const complexd rho = reflection.gamma;
        const double r = reflection.magnitude;
        SetComplex(table, 2, i, zin);
        SetComplex(table, 6, i, iseg);
        SetComplex(table, 10, i, u);
        SetComplex(table, 14, i, power);
        SetComplex(table, 18, i, rho);
        table.SetValue(22, i, reflection.transmitted == 0.0 ? inf : Number(reflection.vswr));
        // A perfect match has magnitude 0, whose logarithm does not exist; S11 and return loss
        // both read INF then, without a sign.
        table.SetValue(23, i, r == 0.0 ? inf : Number(reflection.s11));
        table.SetValue(24, i, r == 0.0 ? inf : Number(-reflection.s11));
        // The logarithm needs a positive argument, so the sign is dropped. A value of 0.5 becomes
        // a loss of 3.01 dB.
        const double transmitted = std::fabs(reflection.transmitted);
        table.SetValue(25, i, transmitted == 0.0 ? inf : Number(-10.0 * std::log10(transmitted)));
    }
    return table;
}

// Shows what the internal impedance of the source carries. In a voltage source it is in series, so
// its current is the segment's; in a current source it lies in parallel and takes the remainder: a
// phasor of 1 A with 0.4 A in the segment leaves 0.6 A.
ResultTable SourceListTable(const Wire& wire, std::uint16_t segment, QString* leftOut)
{
    const AppSettingsBlock& s = AppSettings;
    const WireSource* source = wire.FindSource(segment);
    if (source == nullptr)
        throw ResultReadError(kCantOpenFiles);
    ResultTable table = FrequencyTable(18, "    ---");
    SetHeadings(table, 2, kSourceHeadings, 4);
    // Skips the four impedance entries and takes the next twelve, so columns 6 to 17 are headed
    // current, voltage and power.
    SetHeadings(table, 6, kInputHeadings + 4, 12);
    CurrentRecords records;
    LeftOutRows leftOutRows(leftOut);
    const complexd phasor =
        source->Amplitude * complexd(std::cos(source->Phase), std::sin(source->Phase));
    for (std::uint16_t i = 0; i < s.FrequencyCount; ++i) {
        const double f = s.Frequencies[i];
        const std::vector<complexd>& currents = records.Read(i);
        const std::optional<double> scale = PowerScale(currents, f);
        if (!scale) {
            leftOutRows.Add(i);
            continue;
        }
        const double k = *scale;
        const complexd iseg = SegmentCurrentOf(currents, wire, segment);
        const complexd zs = ImpedanceOf(source->ImpedanceKind, source->R, source->LCX, f);
        // The current through the internal impedance.
        const complexd current = k * (source->Kind == SourceKind::Current ? phasor - iseg : iseg);
        // The impedance is shown unscaled; only the current carries k, and voltage and power
        // follow from it.
        SetComplex(table, 2, i, zs);
        SetComplex(table, 6, i, current);
        SetComplex(table, 10, i, current * zs);
        SetComplex(table, 14, i, std::norm(current) * zs);
    }
    return table;
}

// The load is in series with its segment, so the scaled segment current flows through it and gives
// voltage and power directly.
ResultTable LoadListTable(const Wire& wire, std::uint16_t segment, QString* leftOut)
{
    const AppSettingsBlock& s = AppSettings;
    const WireLoad* load = wire.FindLoad(segment);
    if (load == nullptr)
        throw ResultReadError(kCantOpenFiles);
    ResultTable table = FrequencyTable(18, "    ---");
    SetHeadings(table, 2, kLoadHeadings, 4);
    SetHeadings(table, 6, kInputHeadings + 4, 12);
    CurrentRecords records;
    LeftOutRows leftOutRows(leftOut);
    for (std::uint16_t i = 0; i < s.FrequencyCount; ++i) {
        const double f = s.Frequencies[i];
        const std::vector<complexd>& currents = records.Read(i);
        const std::optional<double> scale = PowerScale(currents, f);
        if (!scale) {
            leftOutRows.Add(i);
            continue;
        }
        const double k = *scale;
        // Loads have kinds with L and C together, which ImpedanceOf does not cover, so their
        // impedance comes from LoadImpedance.
        const complexd zl = LoadImpedance(*load, f);
        const complexd current = k * SegmentCurrentOf(currents, wire, segment);
        SetComplex(table, 2, i, zl);
        SetComplex(table, 6, i, current);
        SetComplex(table, 10, i, current * zl);
        SetComplex(table, 14, i, std::norm(current) * zl);
    }
    return table;
}

// Builds the caption from a head with markers 1 to 3 and a tail that goes on with 4 and, for L and
// C, 5 for the unit.
QString SourceListCaption(const WireSource& source)
{
    const AppSettingsBlock& s = AppSettings;
    const bool current = source.Kind == SourceKind::Current;
    const char* head = current ? "Current Source:  Is = %1 (%2\u00BA) A,  Zs:  R = %3 Ohm  "
                               : "Voltage Source:  Vs = %1 (%2\u00BA) V,  Zs:  R = %3 Ohm  ";
    // The phase is stored in radians: pi / 2 is shown as 90.
    const double phase = source.Phase * kDegreesPerRadian;
    QString tail;
    double second = source.LCX;
    QString unit;
    switch (source.ImpedanceKind) {
    case LoadKind::SeriesRL:
        tail = QStringLiteral("L = %4 %5");
        second *= s.InductanceUnitFactor;
        unit = QString::fromLatin1(s.InductanceUnitText);
        break;
    case LoadKind::SeriesRC:
        tail = QStringLiteral("C = %4 %5");
        second *= s.CapacitanceUnitFactor;
        unit = QString::fromLatin1(s.CapacitanceUnitText);
        break;
    default:
        tail = QStringLiteral("X = %4 Ohm");
        break;
    }
    // Head and tail are joined before any number is filled in, because the fourth number belongs
    // to a marker in the tail.
    const QString format = QString::fromUtf8(head) + tail;
    QString text = format;
    for (double v : {source.Amplitude, phase, source.R, second})
        text = text.arg(FormatNumber(v, 3, DecimalSymbol()));
    // A plain reactance has Ohm written into its tail and no marker 5; a further arg call would
    // find nothing to replace and make Qt print a warning.
    if (!unit.isEmpty())
        text = text.arg(unit);
    return text;
}

// Picks the text by load kind and converts L and C to display units: 1e-10 F with a factor of 1e12
// reads 100.
QString LoadListCaption(const WireLoad& load)
{
    const AppSettingsBlock& s = AppSettings;
    switch (load.Kind) {
    case LoadKind::SeriesRL:
        return FormatCaption("Load List, ZL:  R = %1 Ohm   L = %2 %3",
                             {load.R, load.LCX * s.InductanceUnitFactor},
                             QString::fromLatin1(s.InductanceUnitText), 4);
    case LoadKind::SeriesRC:
        return FormatCaption("Load List, ZL:  R = %1 Ohm   C = %2 %3",
                             {load.R, load.LCX * s.CapacitanceUnitFactor},
                             QString::fromLatin1(s.CapacitanceUnitText), 4);
    case LoadKind::SeriesRLC:
    case LoadKind::ParallelRLC: {
        // The plus signs stand for a series circuit, the double bars for a parallel one. Both
        // texts number the three values 1 to 3 and the units 4 and 5, so one call serves both.
        const char* format = load.Kind == LoadKind::SeriesRLC
                                 ? "Load List, ZL:  R = %1 Ohm + L = %2 %4 + C = %3 %5"
                                 : "Load List, ZL:  R = %1 Ohm || L = %2 %4 || C = %3 %5";
        // FormatCaption uses up markers 1 to 4, the last for the inductance unit; the arg call
        // behind it fills the one left, the capacitance unit.
        return FormatCaption(
                   format,
                   {load.R, load.LCX * s.InductanceUnitFactor, load.C * s.CapacitanceUnitFactor},
                   QString::fromLatin1(s.InductanceUnitText), 4)
            .arg(QString::fromLatin1(s.CapacitanceUnitText));
    }
    default:
        return QStringLiteral("Load List, ZL:  R = %1 Ohm   X = %2 Ohm")
            .arg(FormatNumber(load.R, 4, DecimalSymbol()),
                 FormatNumber(load.LCX, 4, DecimalSymbol()));
    }
}

// The order follows the columns of the input list: the first five choices are groups of four
// columns starting at 2, 6, 10, 14 and 18, the last four the single columns 22 to 25.
QStringList InputListPlotChoices()
{
    return {QStringLiteral("Zin vs. Freq"),        QStringLiteral("Current vs. Freq"),
            QStringLiteral("Voltage vs. Freq"),    QStringLiteral("Power vs. Freq"),
            QStringLiteral("Rho vs. Freq"),        QStringLiteral("VSWR vs. Freq"),
            QStringLiteral("S11 vs. Freq"),        QStringLiteral("Return Loss vs. Freq"),
            QStringLiteral("Trans. Loss vs. Freq")};
}

// Same order as the source list's column groups, which start at 2, 6, 10 and 14.
QStringList SourceListPlotChoices()
{
    return {QStringLiteral("Zs vs. Freq"), QStringLiteral("Current vs. Freq"),
            QStringLiteral("Voltage vs. Freq"), QStringLiteral("Power vs. Freq")};
}

// Same column groups as the source list, with the load's impedance in the first.
QStringList LoadListPlotChoices()
{
    return {QStringLiteral("ZL vs. Freq"), QStringLiteral("Current vs. Freq"),
            QStringLiteral("Voltage vs. Freq"), QStringLiteral("Power vs. Freq")};
}
