/*
 * Turns the stored settings into the texts of the Setup page and back again. ReadFrom writes the
 * settings as text in the shown units, and the Select and Fit methods adjust the angle texts as
 * choices change. CheckSetupValues should accept the texts before StoreSetupValues runs, because
 * the store relies on ranges the checks enforce, such as counts that fit 16 bits. The store
 * compares texts with what the stored values would show, writes the differing ones and reports in
 * SetupChanges which results are affected. It also updates the shared ground connection list once
 * GroundZ is set.
 */
#include "setup/SetupValues.h"

#include "model/Connections.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/WireList.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace {

// Largest count of frequencies, sweep entries, near-field points per axis and
// the largest matrix size threshold: all are held in 16 bits.
constexpr double kMaxCount16 = 65535.0;

// Angles are stored in radians and shown in degrees. A typed 90 is stored as about 1.5708.
constexpr double kDegPerRad = 180.0 / std::numbers::pi;
constexpr double kRadPerDeg = std::numbers::pi / 180.0;

// Shared by the number and range checks, so a bad frequency gives the same message whichever of
// them finds it.
const QString kInvalidFrequencies = QStringLiteral("Invalid Frequencies in Frequency panel.");

// A ConversionError from TextToFloat passes through to the caller, so whoever reads a field this
// way must expect it or have tested the text before.
double Num(const QString& text) { return TextToFloat(text); }

// Reads a whole number as the matrix size threshold is typed: optional
// blanks, an optional sign, digits. Anything else raises ConversionError.
long long TextToInteger(const QString& text)
{
    // Blanks at either end are dropped, so a 12 with blanks around it is accepted. A text of
    // blanks alone becomes empty and is refused below.
    const QString t = text.trimmed();
    bool ok = false;
    const long long value = t.toLongLong(&ok, 10);
    // The empty test has to come first, since an empty string has no character 0 to look at.
    const bool plain =
        !t.isEmpty() && (t[0].isDigit() || t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+'));
    // A number beyond 64 bits leaves ok false, so overflow raises the same error as a wrong
    // character. The message quotes the text as typed, blanks included.
    if (!ok || !plain || t.contains(QLatin1Char(' ')))
        throw ConversionError("'" + text.toStdString() + "' is not a valid integer value");
    return value;
}

// The entries of a sweep as list lines, from the typed values (frequency
// unit; the step of a logarithmic sweep is a factor). Nothing when the sweep
// has more entries than the frequency count can hold.
std::optional<QStringList> SweepLines(double start, double step, double stop, bool logarithmic)
{
    QStringList lines;
    if (logarithmic) {
        // The values grow because start is above 0 and the factor above 1, which RangeRefusalOf
        // tests before it calls this. From 1 to 10 with factor 2 the entries are 1, 2, 4 and 8;
        // unlike in the linear sweep, the stop is not added.
        for (double f = start; f <= stop; f = step * f) {
            // Tested before adding, so exactly 65535 entries pass and the need for one more gives
            // nothing. This also bounds the loop when the factor is barely above 1.
            if (lines.size() >= kMaxCount16)
                return std::nullopt;
            lines << FloatToText(f);
        }
        return lines;
    }
    // The whole steps that fit, plus the start itself. From 1 to 6 in steps of 2, floor(2.5) + 1
    // gives 3 entries: 1, 3 and 5. The stop must not lie below the start, or the list could be
    // empty when its last entry is read.
    const double n = std::floor((stop - start) / step) + 1.0;
    // Written as a negated comparison so that a NaN is refused too. It must precede the cast,
    // which is undefined for values an int cannot hold.
    if (!(n <= kMaxCount16))
        return std::nullopt;
    const int count = static_cast<int>(n);
    // Each entry is computed from the start, not from the entry before it, so rounding errors do
    // not add up along the sweep.
    for (int i = 0; i < count; ++i)
        lines << FloatToText(start + i * step);
    // The stop closes the list unless the last entry already meets it.
    const double last = TextToFloat(lines.last());
    // A relative test, so it needs a stop that is not 0. With entries 1, 3, 5 and stop 6, a 6 is
    // added. From 0.1 to 0.3 in steps of 0.1 the division falls just short of 2, so the loop gives
    // two entries and 0.3 comes in here.
    if (std::fabs(last - stop) / stop > 1e-8) {
        // The added stop counts against the limit as well.
        if (lines.size() >= kMaxCount16)
            return std::nullopt;
        lines << FloatToText(stop);
    }
    return lines;
}

// Points of one near-field axis from the typed start, step and stop. The
// stop counts as reached within 1e-8 of a step, so rounding in the repeated
// addition does not drop it (0 to 0.3 in steps of 0.1 gives 4 points).
// Counting ends past the 16-bit limit.
int NearAxisCount(double start, double step, double stop)
{
    int count = 0;
    const double limit = stop + 1e-8 * step;
    // Ends at 65536 at the latest, one past the limit, which is how RangeRefusalOf recognises too
    // many points. A start above the stop gives 0, and a step too small to move v runs into the
    // cap instead of looping forever.
    for (double v = start; v <= limit && count <= kMaxCount16; v += step)
        ++count;
    return count;
}

// LengthUnitFactor is the number of shown units in a metre: with a factor of 1000, 0.05 m is shown
// as 50. Storing divides by the same factor.
QString ShownLength(const AppSettingsBlock& s, double metres)
{
    return FloatToText(metres * s.LengthUnitFactor);
}
QString ShownDegrees(double radians) { return FloatToText(radians * kDegPerRad); }

// ---------------------------------------------------------------------------
// Checks
// ---------------------------------------------------------------------------

QString InvalidIn(const char* field, const char* panel)
{
    // Both texts go in through one arg call, so a percent sign in the first would not be taken for
    // a placeholder.
    return QStringLiteral("Invalid %1 in %2 panel.")
        .arg(QString::fromUtf8(field), QString::fromUtf8(panel));
}

// True when `text` is a number whose stored value (the number times
// `toStored`, the field's conversion from the shown unit) is finite.
bool StorableNumber(const QString& text, double toStored)
{
    try {
        const double value = TextToFloat(text);
        // Both forms are tested because the conversion itself can overflow: 1e308 is finite, but
        // with a frequency unit of 1e6 Hz its value in hertz is not.
        return std::isfinite(value) && std::isfinite(value * toStored);
    } catch (const ConversionError&) {
        return false;
    }
}

// The row is the coordinate system as NearField numbers it, the column is the axis.
const char* const kAxisNames[3][3] = {{"X", "Y", "Z"}, {"R", "Phi", "Z"}, {"R", "Theta", "Phi"}};

// The first field, in the page's order, among those Apply reads for the
// chosen modes whose text is no number or whose stored value would not be
// finite; nothing when every one is storable. The message is the one the
// field's invalid values get.
std::optional<SetupRefusal> NumberRefusalOf(const SetupValues& v, const AppSettingsBlock& s)
{
    // The unit factors lead from stored to shown values, so their inverses are needed here.
    const double toHertz = 1.0 / s.FrequencyUnitFactor;
    const double toMetres = 1.0 / s.LengthUnitFactor;
    std::optional<SetupRefusal> refusal;
    // Keeps the first refusal: once one is set, later calls do nothing, so the order of the calls
    // below decides which field is reported. The true marks a text that cannot be stored;
    // RangeRefusalOf sets false there.
    const auto check = [&refusal](const QString& text, SetupField field, double toStored,
                                  const QString& message) {
        if (!refusal && !StorableNumber(text, toStored))
            refusal = SetupRefusal{field, message, true};
    };

    switch (v.FreqMode) {
    case 0:
        check(v.FreqSingle, SetupField::FreqSingle, toHertz, kInvalidFrequencies);
        break;
    case 1:
        for (const QString& line : v.FrequencyLines())
            check(line, SetupField::FreqList, toHertz, kInvalidFrequencies);
        break;
    case 2:
        check(v.FreqStart, SetupField::FreqStart, toHertz, kInvalidFrequencies);
        // A logarithmic sweep's step is a factor.
        check(v.FreqStep, SetupField::FreqStep, v.LinLog == 1 ? 1.0 : toHertz, kInvalidFrequencies);
        check(v.FreqStop, SetupField::FreqStop, toHertz, kInvalidFrequencies);
        break;
    // Another mode has no field to test here. RangeRefusalOf refuses it.
    default:
        break;
    }

    check(v.FieldDielr, SetupField::FieldDielr, 1.0, InvalidIn("Permittivity", "Environment"));
    check(v.FieldMagr, SetupField::FieldMagr, 1.0, InvalidIn("Permeability", "Environment"));
    const int kind = v.Ground;
    if (kind == 1)
        check(v.GHeight, SetupField::GHeight, toMetres,
              InvalidIn("Position for ground plane", "Environment"));
    if (kind == 2) {
        check(v.GConduct, SetupField::GConduct, 1.0,
              InvalidIn("Conductivity for ground plane", "Environment"));
        check(v.GDielr, SetupField::GDielr, 1.0,
              InvalidIn("Permittivity for ground plane", "Environment"));
        check(v.GMagr, SetupField::GMagr, 1.0,
              InvalidIn("Permeability for ground plane", "Environment"));
        // The radial fields are tested for real ground whatever RealGroundOptions holds, because
        // StoreSetupValues reads them for this kind in any case.
        check(v.RadialsNumber, SetupField::RadialsNumber, 1.0,
              InvalidIn("Number of Radials", "Environment"));
        check(v.RadialsLength, SetupField::RadialsLength, toMetres,
              InvalidIn("Length of Radials", "Environment"));
        check(v.RadialsRadius, SetupField::RadialsRadius, 1.0 / s.RadiusUnitFactor,
              InvalidIn("Radius of Radials", "Environment"));
    }
    if (kind == 3) {
        check(v.SDielr, SetupField::SDielr, 1.0,
              InvalidIn("Permittivity for substrate", "Environment"));
        check(v.SMagr, SetupField::SMagr, 1.0,
              InvalidIn("Permeability for substrate", "Environment"));
        check(v.SlabThickness, SetupField::SlabThickness, toMetres,
              InvalidIn("slab thickness", "Environment"));
        check(v.SlabLx, SetupField::SlabLx, toMetres,
              InvalidIn("slab width along X", "Environment"));
        check(v.SlabLy, SetupField::SlabLy, toMetres,
              InvalidIn("slab width along Y", "Environment"));
    }

    check(v.X0, SetupField::X0, toMetres, InvalidIn("Origin", "Far-Field"));
    check(v.Y0, SetupField::Y0, toMetres, InvalidIn("Origin", "Far-Field"));
    check(v.Z0, SetupField::Z0, toMetres, InvalidIn("Origin", "Far-Field"));
    check(v.Distance, SetupField::Distance, toMetres, InvalidIn("Distance", "Far-Field"));
    check(v.ThetaStart, SetupField::ThetaStart, kRadPerDeg, InvalidIn("Theta-Start", "Far-Field"));
    check(v.ThetaStep, SetupField::ThetaStep, kRadPerDeg, InvalidIn("Theta-Step", "Far-Field"));
    check(v.ThetaStop, SetupField::ThetaStop, kRadPerDeg, InvalidIn("Theta-Stop", "Far-Field"));
    check(v.PhiStart, SetupField::PhiStart, kRadPerDeg, InvalidIn("Phi-Start", "Far-Field"));
    check(v.PhiStep, SetupField::PhiStep, kRadPerDeg, InvalidIn("Phi-Step", "Far-Field"));
    check(v.PhiStop, SetupField::PhiStop, kRadPerDeg, InvalidIn("Phi-Stop", "Far-Field"));

    // The near-field axes under the names of the chosen coordinate system;
    // the angular axes are entered in degrees.
    check(v.Xf, SetupField::Xf, toMetres, InvalidIn("Origin", "Near-Field"));
    check(v.Yf, SetupField::Yf, toMetres, InvalidIn("Origin", "Near-Field"));
    check(v.Zf, SetupField::Zf, toMetres, InvalidIn("Origin", "Near-Field"));
    const int system = v.NearField;
    if (system >= 0 && system <= 2) {
        // The first axis is a length in all three systems. The second is an angle in the
        // cylindrical and spherical systems, the third in the spherical one alone.
        const bool angle[3] = {false, system != 0, system == 2};
        static const char* const kParts[3] = {"Start", "Step", "Stop"};
        // System 1, axis 1 and part 2 give "Invalid Phi-Stop in Near-Field panel."
        for (int a = 0; a < 3; ++a)
            for (int p = 0; p < 3; ++p)
                check(v.NearAxes[a][p], NearAxisField(a, p), angle[a] ? kRadPerDeg : toMetres,
                      QStringLiteral("Invalid %1-%2 in Near-Field panel.")
                          .arg(QString::fromUtf8(kAxisNames[system][a]),
                               QString::fromUtf8(kParts[p])));
    }

    check(v.InputPower, SetupField::InputPower, 1.0, InvalidIn("Input Power", "Excitation"));
    check(v.Emajor, SetupField::Emajor, 1.0, InvalidIn("E-Field Major Axis", "Excitation"));
    check(v.AxialRatio, SetupField::AxialRatio, 1.0, InvalidIn("Axial Ratio", "Excitation"));
    check(v.DeltaRef, SetupField::DeltaRef, kRadPerDeg, InvalidIn("Phase Reference", "Excitation"));
    check(v.IncPhi, SetupField::IncPhi, kRadPerDeg,
          InvalidIn("Phi angle of Incident Field", "Excitation"));
    check(v.IncTheta, SetupField::IncTheta, kRadPerDeg,
          InvalidIn("Theta angle of Incident Field", "Excitation"));
    check(v.Gamma, SetupField::Gamma, kRadPerDeg,
          InvalidIn("Gamma angle of Incident Field", "Excitation"));

    // Typed in percent and stored as a fraction, hence the 0.01.
    check(v.QuadTol, SetupField::QuadTol, 0.01, InvalidIn("Tolerance", "Settings"));
    check(v.InteractDist, SetupField::InteractDist, 1.0,
          InvalidIn("Interaction Distance", "Settings"));
    // The threshold must be a whole number, which check does not test: it would let 2.5 pass. The
    // guard keeps an earlier refusal from being replaced.
    if (!refusal) {
        try {
            TextToInteger(v.SizeThreshold);
        } catch (const ConversionError&) {
            refusal = SetupRefusal{SetupField::SizeThreshold,
                                   InvalidIn("Size Threshold", "Settings"), true};
        }
    }
    check(v.RefImpedance, SetupField::RefImpedance, 1.0,
          InvalidIn("Reference Impedance", "Settings"));
    return refusal;
}

// The first field that the ranges refuse. A text that is no number raises
// ConversionError where the field is read.
std::optional<SetupRefusal> RangeRefusalOf(const SetupValues& v)
{
    const auto refuse = [](SetupField field, const QString& message) {
        return std::optional<SetupRefusal>(SetupRefusal{field, message, false});
    };

    // Frequencies: every test of the chosen mode, one message for all.
    switch (v.FreqMode) {
    case 0:
        if (Num(v.FreqSingle) <= 0)
            return refuse(SetupField::FreqSingle, kInvalidFrequencies);
        break;
    case 1: {
        const QStringList lines = v.FrequencyLines();
        // An empty list is refused just like one too long for the 16-bit count.
        bool bad = lines.isEmpty() || lines.size() > kMaxCount16;
        for (const QString& line : lines)
            if (TextToFloat(line) <= 0)
                bad = true;
        if (bad)
            return refuse(SetupField::FreqList, kInvalidFrequencies);
        break;
    }
    case 2: {
        const double start = Num(v.FreqStart);
        const double step = Num(v.FreqStep);
        const double stop = Num(v.FreqStop);
        const bool logarithmic = v.LinLog == 1;
        if (start <= 0)
            return refuse(SetupField::FreqStart, kInvalidFrequencies);
        // A linear step must be above 0 and a logarithmic factor above 1, or the sweep would not
        // move towards its stop.
        if (logarithmic ? step <= 1 : step <= 0)
            return refuse(SetupField::FreqStep, kInvalidFrequencies);
        // Equal start and stop pass and give a single frequency.
        if (stop <= 0 || start > stop)
            return refuse(SetupField::FreqStop, kInvalidFrequencies);
        // Builds the sweep just to see whether it stays within 65535 entries. Too many are blamed
        // on the step: 1 to 100 in steps of 0.001 would need about 99,000.
        if (!SweepLines(start, step, stop, logarithmic))
            return refuse(SetupField::FreqStep, kInvalidFrequencies);
        break;
    }
    default:
        // No mode chosen: no frequencies.
        return refuse(SetupField::FreqSingle, kInvalidFrequencies);
    }

    if (Num(v.FieldDielr) <= 0)
        return refuse(SetupField::FieldDielr,
                      QStringLiteral("Invalid Permittivity in Environment panel."));
    if (Num(v.FieldMagr) <= 0)
        return refuse(SetupField::FieldMagr,
                      QStringLiteral("Invalid Permeability in Environment panel."));
    if (Num(v.Distance) == 0)
        return refuse(SetupField::Distance, QStringLiteral("Invalid Distance in Far-Field panel."));
    // Equal start and stop pass; FitFarFieldAngles makes them equal for a cut at one angle.
    if (Num(v.ThetaStop) < Num(v.ThetaStart))
        return refuse(SetupField::ThetaStop,
                      QStringLiteral("Invalid Theta-Stop in Far-Field panel."));
    if (Num(v.ThetaStep) <= 0)
        return refuse(SetupField::ThetaStep,
                      QStringLiteral("Invalid Theta-Step in Far-Field panel."));
    if (Num(v.PhiStop) < Num(v.PhiStart))
        return refuse(SetupField::PhiStop, QStringLiteral("Invalid Phi-Stop in Far-Field panel."));
    if (Num(v.PhiStep) <= 0)
        return refuse(SetupField::PhiStep, QStringLiteral("Invalid Phi-Step in Far-Field panel."));

    // The near-field axes under the names of the chosen coordinate system.
    const int system = v.NearField;
    if (system >= 0 && system <= 2) {
        for (int a = 0; a < 3; ++a) {
            const QString name = QString::fromUtf8(kAxisNames[system][a]);
            const auto& axis = v.NearAxes[a];
            if (Num(axis[2]) < Num(axis[0]))
                return refuse(NearAxisField(a, 2),
                              QStringLiteral("Invalid %1-Stop in Near-Field panel.").arg(name));
            const double step = Num(axis[1]);
            // The sign is tested first because NearAxisCount would run to its cap with a step of 0
            // or less. Too many points are blamed on the step, since a larger one cures them.
            if (step <= 0 || NearAxisCount(Num(axis[0]), step, Num(axis[2])) > kMaxCount16)
                return refuse(NearAxisField(a, 1),
                              QStringLiteral("Invalid %1-Step in Near-Field panel.").arg(name));
        }
    }

    const int kind = v.Ground;
    if (kind == 2) {
        if (Num(v.GConduct) <= 0)
            return refuse(
                SetupField::GConduct,
                QStringLiteral("Invalid Conductivity for ground plane in Environment panel."));
        if (Num(v.GDielr) <= 0)
            return refuse(
                SetupField::GDielr,
                QStringLiteral("Invalid Permittivity for ground plane in Environment panel."));
        if (Num(v.GMagr) <= 0)
            return refuse(
                SetupField::GMagr,
                QStringLiteral("Invalid Permeability for ground plane in Environment panel."));
        // The radial ranges are enforced for option 2 alone; with another option the fields need
        // only hold storable numbers.
        if (v.RealGroundOptions == 2) {
            if (Num(v.RadialsNumber) <= 0)
                return refuse(SetupField::RadialsNumber,
                              QStringLiteral("Invalid Number of Radials in Environment panel."));
            if (Num(v.RadialsLength) <= 0)
                return refuse(SetupField::RadialsLength,
                              QStringLiteral("Invalid Length of Radials in Environment panel."));
            if (Num(v.RadialsRadius) <= 0)
                return refuse(SetupField::RadialsRadius,
                              QStringLiteral("Invalid Radius of Radials in Environment panel."));
        }
    }
    if (kind == 3) {
        if (Num(v.SDielr) <= 0)
            return refuse(
                SetupField::SDielr,
                QStringLiteral("Invalid Permittivity for substrate in Environment panel."));
        if (Num(v.SMagr) <= 0)
            return refuse(
                SetupField::SMagr,
                QStringLiteral("Invalid Permeability for substrate in Environment panel."));
        if (Num(v.SlabThickness) <= 0)
            return refuse(SetupField::SlabThickness,
                          QStringLiteral("Invalid slab thickness in Environment panel."));
        if (Num(v.SlabLx) <= 0)
            return refuse(SetupField::SlabLx,
                          QStringLiteral("Invalid slab width along X in Environment panel."));
        if (Num(v.SlabLy) <= 0)
            return refuse(SetupField::SlabLy,
                          QStringLiteral("Invalid slab width along Y in Environment panel."));
    }

    // The power must be positive only where it is in use: with excitation 0 and the input power
    // switched on.
    if (v.Excitation == 0 && v.SetInputPower && Num(v.InputPower) <= 0)
        return refuse(SetupField::InputPower,
                      QStringLiteral("Invalid Input Power in Excitation panel."));
    if (v.Excitation == 1 && Num(v.Emajor) == 0)
        return refuse(SetupField::Emajor,
                      QStringLiteral("E-Field Major Axis cannot be zero in Excitation panel."));
    // Exactly 90 is refused, and just for excitation 1 over a substrate; elsewhere the same angle
    // passes.
    if (kind == 3 && v.Excitation == 1 && Num(v.IncTheta) == 90)
        return refuse(
            SetupField::IncTheta,
            QStringLiteral("Theta angle for Incident Field cannot be 90 deg. Use 89.9 instead."));

    if (Num(v.QuadTol) < 0)
        return refuse(SetupField::QuadTol, QStringLiteral("Invalid Tolerance in Settings panel."));
    if (Num(v.InteractDist) < 0)
        return refuse(SetupField::InteractDist,
                      QStringLiteral("Invalid Interaction Distance in Settings panel."));
    // Both 0 and 65535 pass. StoreSetupValues casts the threshold to 16 bits without testing it
    // again, so this range has to hold by then.
    const long long threshold = TextToInteger(v.SizeThreshold);
    if (threshold < 0 || threshold > kMaxCount16)
        return refuse(SetupField::SizeThreshold,
                      QStringLiteral("Invalid Size Threshold in Settings panel."));
    if (Num(v.RefImpedance) <= 0)
        return refuse(SetupField::RefImpedance,
                      QStringLiteral("Invalid Reference Impedance in Settings panel."));
    return std::nullopt;
}

// Converts the fields that the storing reads without the checks having read
// them, so that a text that is no number ends the store before anything is
// stored.
void ConvertUncheckedFields(const SetupValues& v)
{
    // The converted numbers are dropped; what matters is the ConversionError that a bad text
    // raises.
    switch (v.Ground) {
    case 1:
        Num(v.GHeight);
        break;
    case 2:
        // RangeRefusalOf reads these for option 2 alone, whereas the store reads them for real
        // ground with any option.
        for (const QString* t : {&v.RadialsNumber, &v.RadialsLength, &v.RadialsRadius})
            Num(*t);
        break;
    default:
        break;
    }
    for (const QString* t : {&v.X0, &v.Y0, &v.Z0, &v.Xf, &v.Yf, &v.Zf, &v.InputPower, &v.Emajor,
                             &v.AxialRatio, &v.DeltaRef, &v.Gamma, &v.IncPhi, &v.IncTheta})
        Num(*t);
}

// ---------------------------------------------------------------------------
// Storing
// ---------------------------------------------------------------------------

// True when the text differs from `stored` shown with `factor`.
bool Differs(const QString& text, double stored, double factor = 1.0)
{
    // Compares texts, not numbers, so an untouched field keeps its stored value in full precision
    // even where the shown text is rounded. The factor must match the one ReadFrom used, or
    // untouched fields would count as changed. Another spelling of the same number also counts as
    // a difference.
    return text != FloatToText(stored * factor);
}

// Stores the text's value / factor into `field` when the text differs from
// the stored value shown with `factor`; true when it did.
bool StoreIfChanged(const QString& text, double& field, double factor = 1.0)
{
    if (!Differs(text, field, factor))
        return false;
    // Divides because the factor leads from stored to shown: with a factor of 100, a typed 2 is
    // stored as 0.02.
    field = Num(text) / factor;
    return true;
}

// Stores an angle typed in degrees into `field` (radians) when its text
// differs from the stored angle shown in degrees.
bool StoreAngleIfChanged(const QString& text, double& field)
{
    if (!Differs(text, field, kDegPerRad))
        return false;
    field = Num(text) * kRadPerDeg;
    return true;
}

// The list is emptied first so that no connection made for a former ground remains. The callers in
// StoreSetupValues set GroundZ before they call this.
void RebuildGroundConnections()
{
    ModelGNDConnectList->Clear();
    ModelWireList->BuildGroundConnections(*ModelGNDConnectList);
}

// What the values' frequencies would store: the lines of a list or sweep
// (in the frequency unit) and whether they differ from the stored
// frequencies.
struct FrequencyPlan {
    // 0 is a single frequency, 1 a list and 2 a sweep, as in FreqMode.
    int mode = 0;
    QStringList lines;  // list and sweep
    bool changed = false;
};

// Works out the outcome without storing anything, because StoreSetupValues has to know of a change
// before its first write. A different mode, entry count or entry text counts as a change, and for
// a sweep also a different start, step or stop.
FrequencyPlan PlanFrequencies(const SetupValues& v, const AppSettingsBlock& s)
{
    const double ff = s.FrequencyUnitFactor;
    FrequencyPlan plan;
    plan.mode = v.FreqMode;
    plan.changed = plan.mode != s.FrequencyMode;
    if (plan.mode == 0) {
        // The empty test comes first, as front must not be called on an empty vector. Having
        // nothing stored counts as a change.
        if (s.Frequencies.empty() || FloatToText(s.Frequencies.front() * ff) != v.FreqSingle)
            plan.changed = true;
        return plan;
    }
    if (plan.mode == 1) {
        plan.lines = v.FrequencyLines();
    } else {
        const double start = Num(v.FreqStart);
        const double step = Num(v.FreqStep);
        const double stop = Num(v.FreqStop);
        const bool logarithmic = v.LinLog == 1;
        // The stored sweep, written as the page shows it and read back.
        const double stepFactor = s.SweepLog == 1 ? 1.0 : ff;
        // Compared as numbers, so typing 10.0 for 10 is no change here, and neither is the
        // rounding of the shown text. The stored step is shown according to the stored sweep kind,
        // because a factor has no unit.
        if (TextToFloat(FloatToText(s.FreqStart * ff)) != start ||
            TextToFloat(FloatToText(s.FreqStep * stepFactor)) != step ||
            TextToFloat(FloatToText(s.FreqStop * ff)) != stop)
            plan.changed = true;
        // The empty fallback stands for a sweep beyond the entry limit, which CheckSetupValues
        // refuses beforehand.
        plan.lines = SweepLines(start, step, stop, logarithmic).value_or(QStringList());
    }
    // The sizes are settled first so that the loop below can use one index for both lists.
    if (plan.lines.size() != s.FrequencyCount ||
        static_cast<std::size_t>(plan.lines.size()) != s.Frequencies.size()) {
        plan.changed = true;
    } else {
        // Ends at the first difference, since one is enough.
        for (qsizetype i = 0; i < plan.lines.size() && !plan.changed; ++i)
            if (FloatToText(s.Frequencies[static_cast<std::size_t>(i)] * ff) != plan.lines[i])
                plan.changed = true;
    }
    return plan;
}

// Stores the frequencies of the plan; gives the highest one in hertz.
double StoreFrequencies(SetupValues& v, AppSettingsBlock& s, const FrequencyPlan& plan)
{
    const double ff = s.FrequencyUnitFactor;
    if (plan.mode == 0) {
        s.FrequencyMode = 0;
        // Dividing by the unit factor gives hertz: 300 typed with a factor of 1e-6 is stored as
        // 3e8. Any former list is replaced by this one entry.
        s.Frequencies.assign(1, Num(v.FreqSingle) / ff);
        s.FrequencyCount = 1;
        return s.Frequencies.front();
    }
    s.FrequencyMode = plan.mode;
    if (plan.mode == 2) {
        const bool logarithmic = v.LinLog == 1;
        s.SweepLog = logarithmic ? 1 : 0;
        // The list text takes over the sweep's entries, so it matches the frequencies being
        // stored. This is the reason v is not const.
        v.FreqList = plan.lines.join(QLatin1Char('\n'));
        s.FreqStart = Num(v.FreqStart) / ff;
        // A logarithmic step is a plain factor and is stored as typed; a linear one is a frequency
        // and is converted.
        s.FreqStep = logarithmic ? Num(v.FreqStep) : Num(v.FreqStep) / ff;
        s.FreqStop = Num(v.FreqStop) / ff;
    }
    // List and sweep entries pass through the list's text, so they are
    // stored with the digits it shows.
    std::vector<double> frequencies;
    frequencies.reserve(static_cast<std::size_t>(plan.lines.size()));
    // Checked frequencies are above 0, so 0 is a sound start for the maximum. It is also what an
    // empty list returns.
    double highest = 0.0;
    for (const QString& line : plan.lines) {
        frequencies.push_back(TextToFloat(line) / ff);
        highest = std::max(highest, frequencies.back());
    }
    s.Frequencies = std::move(frequencies);
    // The cast loses nothing for checked values, as the lists are limited to 65535 entries.
    s.FrequencyCount = static_cast<std::uint16_t>(plan.lines.size());
    return highest;
}

// Stores one near-field axis when any of its three texts differs; lengths
// are divided by the length unit, angles converted to radians.
bool StoreNearAxis(const AppSettingsBlock& s, const std::array<QString, 3>& texts,
                   double& storedStart, double& storedStep, double& storedStop,
                   std::uint16_t& count, bool angle)
{
    // This factor leads from stored to shown values for the comparison; toStored below leads back.
    const double shown = angle ? kDegPerRad : s.LengthUnitFactor;
    // One differing text is enough to store all three, which keeps the count in step with the
    // stored start, step and stop.
    if (!Differs(texts[0], storedStart, shown) && !Differs(texts[1], storedStep, shown) &&
        !Differs(texts[2], storedStop, shown))
        return false;
    const double a = Num(texts[0]);
    const double d = Num(texts[1]);
    const double b = Num(texts[2]);
    // Counted in the typed units, just as RangeRefusalOf counted, so an accepted axis fits 16
    // bits. Counting the converted values could round differently at the stop.
    count = static_cast<std::uint16_t>(NearAxisCount(a, d, b));
    const double toStored = angle ? kRadPerDeg : 1.0 / s.LengthUnitFactor;
    storedStart = a * toStored;
    storedStep = d * toStored;
    storedStop = b * toStored;
    return true;
}

}  // namespace

// Relies on nine consecutive SetupField values from NearAxis on, ordered by axis and then by
// start, step and stop. Axis 2 with part 1 gives NearAxis + 7.
SetupField NearAxisField(int axis, int part)
{
    return static_cast<SetupField>(static_cast<int>(SetupField::NearAxis) + 3 * axis + part);
}

QStringList SetupValues::FrequencyLines() const
{
    QString text = FreqList;
    // Splitting an empty text would give one empty line, so it is answered separately with no
    // lines at all.
    if (text.isEmpty())
        return {};
    // One closing line break is not a further entry: two lines that each end in a break give two
    // entries. A second break at the end stays and yields an empty line.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

// Fits theta to the whole sphere or the upper half and leaves phi and the steps alone. Under
// option 1 theta runs to both sides of 0, so its start moves too: -180 to 180 or -90 to 90.
// Options 2 and 3 keep theta as typed.
void SetupValues::FitThetaToSpace(bool wholeSphere)
{
    switch (FarField) {
    case 0:
        ThetaStop = wholeSphere ? QStringLiteral("180") : QStringLiteral("90");
        break;
    case 1:
        ThetaStart = wholeSphere ? QStringLiteral("-180") : QStringLiteral("-90");
        ThetaStop = wholeSphere ? QStringLiteral("180") : QStringLiteral("90");
        break;
    default:
        break;
    }
}

// Sets the ranges that belong to a newly chosen option. Option 0 spans both angles, option 1 holds
// phi at its start, option 2 holds theta at its start, and option 3 changes nothing. The steps are
// kept in each case.
void SetupValues::FitFarFieldAngles(bool wholeSphere)
{
    switch (FarField) {
    case 0:
        ThetaStart = QStringLiteral("0");
        ThetaStop = wholeSphere ? QStringLiteral("180") : QStringLiteral("90");
        PhiStart = QStringLiteral("0");
        PhiStop = QStringLiteral("360");
        break;
    case 1:
        ThetaStart = wholeSphere ? QStringLiteral("-180") : QStringLiteral("-90");
        ThetaStop = wholeSphere ? QStringLiteral("180") : QStringLiteral("90");
        PhiStop = PhiStart;
        break;
    case 2:
        ThetaStop = ThetaStart;
        PhiStart = QStringLiteral("0");
        PhiStop = QStringLiteral("360");
        break;
    default:
        break;
    }
}

// Over a substrate, a SlabType above 1 counts as the whole sphere here but not in
// WholeSphereForFarField; for other values the two agree.
bool SetupValues::WholeSphereForGround() const
{
    return Ground == 0 || (Ground == 3 && SlabType > 0);
}

bool SetupValues::WholeSphereForFarField() const
{
    return Ground == 0 || (Ground == 3 && SlabType == 1);
}

void SetupValues::SelectGround(int kind)
{
    if (kind < 0 || kind > 3) {
        Ground = -1;  // no item chosen
        return;
    }
    // Choosing the present kind again must not overwrite theta angles the user has typed.
    if (kind == Ground)
        return;
    Ground = kind;
    // Ground has to hold the new kind by now, because WholeSphereForGround reads it.
    FitThetaToSpace(WholeSphereForGround());
}

void SetupValues::SelectFarField(int option)
{
    if (option < 0 || option > 3) {
        FarField = -1;  // no item chosen
        return;
    }
    // Without this return, choosing the same option again would replace typed angles with the
    // option's own ranges.
    if (option == FarField)
        return;
    FarField = option;
    FitFarFieldAngles(WholeSphereForFarField());
}

// Uses the same formatting and factors that StoreSetupValues compares against, so an untouched
// field counts as unchanged there. The choices are set directly, not through SelectGround or
// SelectFarField, which would replace the angles.
void SetupValues::ReadFrom(const AppSettingsBlock& s)
{
    const double F = s.FrequencyUnitFactor;

    // Frequencies.
    QStringList lines;
    // In single mode the list text ends up empty. In the other modes FreqSingle keeps its former
    // text.
    if (s.FrequencyMode != 0)
        for (const double f : s.Frequencies)
            lines << FloatToText(f * F);
    FreqList = lines.join(QLatin1Char('\n'));
    if (s.FrequencyMode == 0)
        FreqSingle = FloatToText((s.Frequencies.empty() ? 0.0 : s.Frequencies.front()) * F);
    FreqMode = s.FrequencyMode;
    FreqStart = FloatToText(s.FreqStart * F);
    LinLog = s.SweepLog == 0 ? 0 : 1;
    // The frequency unit applies to a linear step but not to a logarithmic factor.
    FreqStep = FloatToText(s.SweepLog == 0 ? s.FreqStep * F : s.FreqStep);
    FreqStop = FloatToText(s.FreqStop * F);

    // Medium.
    FieldDielr = FloatToText(s.MediumEpsR);
    FieldMagr = FloatToText(s.MediumMuR);

    // Ground and substrate.
    GHeight = ShownLength(s, s.GroundHeight);
    RealGroundOptions = s.RealGroundModel;
    RealGroundType = s.GroundTypeIndex;
    SlabType = s.FiniteSlab;
    SlabMaterial = s.SlabMaterialIndex;
    Ground = s.EnvironmentKind;
    ZeroOhmGNDs = s.ZeroOhmGNDs != 0;
    GDielr = FloatToText(s.GroundEpsR);
    GMagr = FloatToText(s.GroundMuR);
    GConduct = FloatToText(s.GroundConductivity);
    RadialsNumber = FloatToText(s.RadialCount);
    RadialsLength = ShownLength(s, s.RadialLength);
    // Radii have a unit factor of their own, apart from that of the other lengths.
    RadialsRadius = FloatToText(s.RadialRadius * s.RadiusUnitFactor);
    SDielr = FloatToText(s.HostEpsR);
    SMagr = FloatToText(s.HostMuR);
    SlabThickness = ShownLength(s, s.SlabThickness);
    SlabLx = ShownLength(s, s.SlabLx);
    SlabLy = ShownLength(s, s.SlabLy);

    // Far field.
    FarField = s.FarFieldOption;
    X0 = ShownLength(s, s.FarFieldOrigin[0]);
    Y0 = ShownLength(s, s.FarFieldOrigin[1]);
    Z0 = ShownLength(s, s.FarFieldOrigin[2]);
    Distance = ShownLength(s, s.FarFieldDistance);
    PhiStart = ShownDegrees(s.PhiStart);
    PhiStep = ShownDegrees(s.PhiStep);
    PhiStop = ShownDegrees(s.PhiStop);
    ThetaStart = ShownDegrees(s.ThetaStart);
    ThetaStep = ShownDegrees(s.ThetaStep);
    ThetaStop = ShownDegrees(s.ThetaStop);

    // Near field: lengths, or degrees for the angular axes of the
    // cylindrical (second axis) and spherical (second and third) systems.
    NearField = s.NearFieldCoords;
    Xf = ShownLength(s, s.NearFieldOrigin[0]);
    Yf = ShownLength(s, s.NearFieldOrigin[1]);
    Zf = ShownLength(s, s.NearFieldOrigin[2]);
    // For any other stored value the axis texts stay as they were, since the system decides which
    // axes are angles.
    if (s.NearFieldCoords >= 0 && s.NearFieldCoords <= 2) {
        const auto axis = [&s](std::array<QString, 3>& texts, std::array<double, 3> values,
                               bool angle) {
            for (int i = 0; i < 3; ++i)
                texts[i] = angle ? ShownDegrees(values[i]) : ShownLength(s, values[i]);
        };
        axis(NearAxes[0], {s.NearXStart, s.NearXStep, s.NearXStop}, false);
        axis(NearAxes[1], {s.NearYStart, s.NearYStep, s.NearYStop}, s.NearFieldCoords >= 1);
        axis(NearAxes[2], {s.NearZStart, s.NearZStep, s.NearZStop}, s.NearFieldCoords == 2);
    }

    // Excitation and options.
    Excitation = s.IncidentWave ? 1 : 0;
    Emajor = FloatToText(s.IncidentEMajor);
    AxialRatio = FloatToText(s.IncidentAxialRatio);
    DeltaRef = ShownDegrees(s.IncidentPhaseRef);
    Gamma = ShownDegrees(s.IncidentGamma);
    IncPhi = ShownDegrees(s.IncidentPhi);
    IncTheta = ShownDegrees(s.IncidentTheta);
    SetInputPower = s.SetInputPowerOn != 0;
    InputPower = FloatToText(s.InputPower);
    TakeLoads = s.TakeLoads != 0;
    Resistivity = s.TakeResistivity != 0;
    Coating = s.TakeCoating != 0;
    NGF = s.NgfEnabled != 0;
    ExactKernel = s.ExactKernel != 0;
    RefImpedance = FloatToText(s.RefImpedance);
    // Shown in percent: a stored 0.01 appears as 1.
    QuadTol = FloatToText(s.QuadTolerance * 100.0);
    InteractDist = FloatToText(s.InteractionDistance);
    // StoreSetupValues compares the typed threshold with exactly this form.
    SizeThreshold = QString::number(s.SizeThreshold);
}

// The number pass runs first so that the reads in RangeRefusalOf do not raise ConversionError. An
// unreadable text is therefore reported ahead of a range error, even one in a field further up the
// page.
std::optional<SetupRefusal> CheckSetupValues(const SetupValues& v, const AppSettingsBlock& s)
{
    if (std::optional<SetupRefusal> bad = NumberRefusalOf(v, s))
        return bad;
    return RangeRefusalOf(v);
}

SetupChanges StoreSetupValues(SetupValues& v, AppSettingsBlock& s,
                              const std::function<void()>& beforeBasisChange)
{
    // Has to stay the first step. The fields it covers are read again between writes, and an error
    // raised there would leave the settings half stored.
    ConvertUncheckedFields(v);

    const double lf = s.LengthUnitFactor;
    const double rf = s.RadiusUnitFactor;
    SetupChanges changes;

    // The state before the store is kept (by the caller) once, before
    // anything is stored, when the frequencies, the medium or the
    // environment kind change.
    const FrequencyPlan frequencies = PlanFrequencies(v, s);
    const int kind = v.Ground;
    const bool mediumChanged =
        Differs(v.FieldDielr, s.MediumEpsR) || Differs(v.FieldMagr, s.MediumMuR);
    // The kind is compared here because the code below overwrites the stored one.
    if (frequencies.changed || mediumChanged || kind != s.EnvironmentKind) {
        // The callback is optional, and calling an empty std::function would throw, hence the test
        // before the call.
        changes.solution = true;
        if (beforeBasisChange)
            beforeBasisChange();
    }
    changes.frequencies = frequencies.changed;

    // Frequencies.
    const double highestFrequency = StoreFrequencies(v, s, frequencies);

    // Medium; the wires' surroundings take its permeability.
    StoreIfChanged(v.FieldDielr, s.MediumEpsR);
    if (StoreIfChanged(v.FieldMagr, s.MediumMuR))
        s.HostMuR = s.MediumMuR;

    // Environment kind and its ground plane.
    if (kind != s.EnvironmentKind) {
        s.EnvironmentKind = kind;
        // With no ground there is nothing for the wires to connect to, so the list is just
        // emptied.
        if (kind == 0) {
            ModelGNDConnectList->Clear();
        } else {
            // Height and thickness are stored here already, so that GroundZ is right when the
            // connections are rebuilt. The code for the present kind below then finds them
            // unchanged unless the number is spelled differently from its shown form.
            if (kind == 1) {
                s.GroundHeight = Num(v.GHeight) / lf;
                s.GroundZ = s.GroundHeight;
            } else if (kind == 3) {
                s.SlabThickness = Num(v.SlabThickness) / lf;
                // The substrate reaches from its ground plane up to z = 0: a thickness of 0.0016 m
                // puts the plane at -0.0016.
                s.GroundZ = -s.SlabThickness;
            } else {
                s.GroundZ = 0.0;
            }
            RebuildGroundConnections();
        }
    }

    // Fields of the present kind.
    if (kind == 1) {
        if (StoreIfChanged(v.GHeight, s.GroundHeight, lf)) {
            s.GroundZ = s.GroundHeight;
            RebuildGroundConnections();
            changes.solution = true;
        }
    } else if (kind == 2) {
        // Real ground lies at z = 0. Its connections are rebuilt at each store, even when no field
        // differs, and the rebuild by itself sets no flag.
        s.GroundZ = 0.0;
        RebuildGroundConnections();
    } else if (kind == 3) {
        // A negative value means that no item is chosen. It must not reach the cast, which would
        // turn -1 into 255.
        if (v.SlabType >= 0 && v.SlabType != s.FiniteSlab) {
            s.FiniteSlab = static_cast<std::uint8_t>(v.SlabType);
            changes.solution = true;
        }
        // The chosen row sets no flag of its own. A material's permittivity and thickness arrive
        // through their text fields, which do.
        if (v.SlabMaterial >= 0)
            s.SlabMaterialIndex = static_cast<std::uint16_t>(v.SlabMaterial);
        if (StoreIfChanged(v.SlabThickness, s.SlabThickness, lf)) {
            s.GroundZ = -s.SlabThickness;
            RebuildGroundConnections();
            changes.solution = true;
        }
        // The |= form matters: it stores the field even when the flag is already set, whereas a
        // short-circuiting || would skip the call and lose the typed value.
        changes.solution |= StoreIfChanged(v.SlabLx, s.SlabLx, lf);
        changes.solution |= StoreIfChanged(v.SlabLy, s.SlabLy, lf);
    }

    // Real ground. The ground enters the matrix with either excitation, so
    // each of its changes drops the stored matrix factors as well.
    if (kind == 2) {
        if (v.RealGroundOptions >= 0 && v.RealGroundOptions != s.RealGroundModel) {
            s.RealGroundModel = v.RealGroundOptions;
            changes.solution = true;
        }
        // As with the slab material, a new soil counts as a change through its conductivity and
        // permittivity texts, not through its row.
        if (v.RealGroundType >= 0)
            s.GroundTypeIndex = static_cast<std::uint16_t>(v.RealGroundType);
        const std::uint8_t zeroOhm = v.ZeroOhmGNDs ? 1 : 0;
        if (zeroOhm != s.ZeroOhmGNDs) {
            s.ZeroOhmGNDs = zeroOhm;
            changes.solution = true;
        }
        changes.solution |= StoreIfChanged(v.GDielr, s.GroundEpsR);
        changes.solution |= StoreIfChanged(v.GMagr, s.GroundMuR);
        changes.solution |= StoreIfChanged(v.GConduct, s.GroundConductivity);
        changes.solution |= StoreIfChanged(v.RadialsNumber, s.RadialCount);
        changes.solution |= StoreIfChanged(v.RadialsLength, s.RadialLength, lf);
        changes.solution |= StoreIfChanged(v.RadialsRadius, s.RadialRadius, rf);
    }

    // The medium around the wires: the slab's over a substrate.
    if (kind != 3)
        s.HostEpsR = s.MediumEpsR;
    else
        changes.solution |= StoreIfChanged(v.SDielr, s.HostEpsR);

    // Must follow the updates of HostEpsR and HostMuR above. This is 2 pi f sqrt(eps mu) at the
    // highest frequency: with both relative values at 1, 3e8 Hz gives about 6.29 rad/m, and a
    // relative permittivity of 4 doubles that.
    s.MaxWaveNumber = (2.0 * std::numbers::pi) *
                      std::sqrt(s.HostEpsR * kEpsilon0 * s.HostMuR * kMu0) * highestFrequency;

    // Far field.
    if (v.FarField >= 0 && v.FarField != s.FarFieldOption) {
        s.FarFieldOption = v.FarField;
        changes.farField = true;
    }
    changes.farField |= StoreIfChanged(v.X0, s.FarFieldOrigin[0], lf);
    changes.farField |= StoreIfChanged(v.Y0, s.FarFieldOrigin[1], lf);
    changes.farField |= StoreIfChanged(v.Z0, s.FarFieldOrigin[2], lf);
    changes.farField |= StoreIfChanged(v.Distance, s.FarFieldDistance, lf);
    // Collected apart from the far-field flag, because a changed origin or distance must not reset
    // the theta indices.
    bool thetaChanged = StoreAngleIfChanged(v.ThetaStart, s.ThetaStart);
    thetaChanged |= StoreAngleIfChanged(v.ThetaStep, s.ThetaStep);
    thetaChanged |= StoreAngleIfChanged(v.ThetaStop, s.ThetaStop);
    if (thetaChanged) {
        // An index kept from the former theta samples could mean another angle or lie past the new
        // last one, so the indices go back to the first sample.
        s.CutThetaIndex = s.Slice1ThetaIndex = s.Slice2ThetaIndex = 0;
        changes.farField = true;
    }
    bool phiChanged = StoreAngleIfChanged(v.PhiStart, s.PhiStart);
    phiChanged |= StoreAngleIfChanged(v.PhiStep, s.PhiStep);
    phiChanged |= StoreAngleIfChanged(v.PhiStop, s.PhiStop);
    if (phiChanged) {
        // The same holds for phi. Theta and phi are handled separately, so a change of one keeps
        // the indices of the other.
        s.CutPhiIndex = s.Slice1PhiIndex = s.Slice2PhiIndex = 0;
        changes.farField = true;
    }

    // Near field, each axis read in the system now stored.
    if (v.NearField >= 0 && v.NearField != s.NearFieldCoords) {
        // Stored ahead of the axes, because the calls below take each axis as length or angle from
        // the stored system. After a switch from 0 to 1 the second axis is read in degrees.
        s.NearFieldCoords = v.NearField;
        changes.nearField = true;
    }
    changes.nearField |= StoreIfChanged(v.Xf, s.NearFieldOrigin[0], lf);
    changes.nearField |= StoreIfChanged(v.Yf, s.NearFieldOrigin[1], lf);
    changes.nearField |= StoreIfChanged(v.Zf, s.NearFieldOrigin[2], lf);
    changes.nearField |= StoreNearAxis(s, v.NearAxes[0], s.NearXStart, s.NearXStep, s.NearXStop,
                                       s.NearXCount, false);
    changes.nearField |= StoreNearAxis(s, v.NearAxes[1], s.NearYStart, s.NearYStep, s.NearYStop,
                                       s.NearYCount, s.NearFieldCoords != 0);
    changes.nearField |= StoreNearAxis(s, v.NearAxes[2], s.NearZStart, s.NearZStep, s.NearZStop,
                                       s.NearZCount, s.NearFieldCoords == 2);

    // Excitation.
    const std::uint8_t incident = v.Excitation != 0 ? 1 : 0;
    if (incident != s.IncidentWave) {
        s.IncidentWave = incident;
        changes.solution = true;
    }
    // The input power and its switch are stored without a comparison and set no flag.
    s.SetInputPowerOn = v.SetInputPower ? 1 : 0;
    s.InputPower = Num(v.InputPower);
    // Tests the value stored just above, not the former one. With the incident wave in use,
    // changes to its fields set the excitation flag; otherwise they are kept without setting a
    // flag.
    if (s.IncidentWave) {
        changes.excitation |= StoreIfChanged(v.Emajor, s.IncidentEMajor);
        changes.excitation |= StoreIfChanged(v.AxialRatio, s.IncidentAxialRatio);
        changes.excitation |= StoreAngleIfChanged(v.DeltaRef, s.IncidentPhaseRef);
        changes.excitation |= StoreAngleIfChanged(v.Gamma, s.IncidentGamma);
        changes.excitation |= StoreAngleIfChanged(v.IncPhi, s.IncidentPhi);
        changes.excitation |= StoreAngleIfChanged(v.IncTheta, s.IncidentTheta);
    } else {
        s.IncidentEMajor = Num(v.Emajor);
        s.IncidentAxialRatio = Num(v.AxialRatio);
        s.IncidentPhaseRef = Num(v.DeltaRef) * kRadPerDeg;
        s.IncidentGamma = Num(v.Gamma) * kRadPerDeg;
        s.IncidentPhi = Num(v.IncPhi) * kRadPerDeg;
        s.IncidentTheta = Num(v.IncTheta) * kRadPerDeg;
    }

    // Solver options, stored together at their first difference.
    const auto flag = [](bool on) -> std::uint8_t { return on ? 1 : 0; };
    // The switches become 0 or 1 to match the stored bytes. They share one flag, so a difference
    // in any of them may store all five.
    if (flag(v.TakeLoads) != s.TakeLoads || flag(v.Resistivity) != s.TakeResistivity ||
        flag(v.Coating) != s.TakeCoating || flag(v.ExactKernel) != s.ExactKernel ||
        flag(v.NGF) != s.NgfEnabled) {
        s.TakeLoads = flag(v.TakeLoads);
        s.TakeResistivity = flag(v.Resistivity);
        s.TakeCoating = flag(v.Coating);
        s.ExactKernel = flag(v.ExactKernel);
        s.NgfEnabled = flag(v.NGF);
        changes.solution = true;
    }

    // Accuracy; the tolerance is shown in percent.
    changes.solution |= StoreIfChanged(v.QuadTol, s.QuadTolerance, 100.0);
    changes.solution |= StoreIfChanged(v.InteractDist, s.InteractionDistance);
    // Compared as text like the other fields, so 064 typed for a stored 64 counts as a change.
    if (v.SizeThreshold != QString::number(s.SizeThreshold)) {
        s.SizeThreshold = static_cast<std::uint16_t>(TextToInteger(v.SizeThreshold));
        changes.solution = true;
    }

    // Plain assignment is enough, as nothing above sets this flag. A new reference impedance
    // leaves the solution flag alone.
    changes.refImpedance = StoreIfChanged(v.RefImpedance, s.RefImpedance);
    return changes;
}
