// The Setup page's handlers that arrange the page, the frequency list
// files, Apply Configuration, which validates the page and stores it in the
// settings block, dropping the results the changes make invalid, and the
// page rewritten from the settings.
//
// The page handlers never write AppSettings; only Apply does. Apply stores
// a value only when the control's text differs from the stored value written
// the way the page shows it (FloatToText in the display unit), so a repeated
// Apply without edits changes nothing but the project-modified flag.
#include "setup/SetupPage.h"

#include "model/Connections.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/WireList.h"
#include "platform/BinaryIO.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"
#include "setup/SetupPresets.h"
#include "widgets/FormBuilders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <optional>
#include <stdexcept>

namespace {

// Largest count of frequencies, sweep entries, near-field points per axis and
// the largest matrix size threshold: all are held in 16 bits.
constexpr double kMaxCount16 = 65535.0;

constexpr double kDegPerRad = 180.0 / std::numbers::pi;
constexpr double kRadPerDeg = std::numbers::pi / 180.0;

const QString kInvalidFrequencies = QStringLiteral("Invalid Frequencies in Frequency panel.");

double Num(const QLineEdit* edit) { return TextToFloat(edit->text()); }

// Reads a whole number as the matrix size threshold is typed: optional
// blanks, an optional sign, digits. Anything else raises ConversionError.
long long TextToInteger(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const long long value = t.toLongLong(&ok, 10);
    const bool plain =
        !t.isEmpty() && (t[0].isDigit() || t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+'));
    if (!ok || !plain || t.contains(QLatin1Char(' ')))
        throw ConversionError("'" + text.toStdString() + "' is not a valid integer value");
    return value;
}

// The lines of a memo as list entries: a line break at the end of the text
// adds no entry, an empty line inside it is an empty entry.
QStringList MemoLines(const QPlainTextEdit* memo)
{
    QString text = memo->toPlainText();
    if (text.isEmpty())
        return {};
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

// The entries of a sweep as memo lines, from the typed values (frequency
// unit; the step of a logarithmic sweep is a factor). Nothing when the sweep
// has more entries than the frequency count can hold.
std::optional<QStringList> SweepLines(double start, double step, double stop, bool logarithmic)
{
    QStringList lines;
    if (logarithmic) {
        for (double f = start; f <= stop; f = step * f) {
            if (lines.size() >= kMaxCount16)
                return std::nullopt;
            lines << FloatToText(f);
        }
        return lines;
    }
    const double n = std::floor((stop - start) / step) + 1.0;
    if (!(n <= kMaxCount16))
        return std::nullopt;
    const int count = static_cast<int>(n);
    for (int i = 0; i < count; ++i)
        lines << FloatToText(start + i * step);
    // The stop closes the list unless the last entry already meets it.
    const double last = TextToFloat(lines.last());
    if (std::fabs(last - stop) / stop > 1e-8) {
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
    for (double v = start; v <= limit && count <= kMaxCount16; v += step)
        ++count;
    return count;
}

// ---------------------------------------------------------------------------
// Validation
// ---------------------------------------------------------------------------

// A field that Apply refuses: its message and the control to focus.
struct FieldRefusal {
    QWidget* field = nullptr;
    QString message;
};

QString InvalidIn(const char* field, const char* panel)
{
    return QStringLiteral("Invalid %1 in %2 panel.").arg(Text(field), Text(panel));
}

// True when `text` is a number whose stored value (the number times
// `toStored`, the field's conversion from the shown unit) is finite.
bool StorableNumber(const QString& text, double toStored)
{
    try {
        const double value = TextToFloat(text);
        return std::isfinite(value) && std::isfinite(value * toStored);
    } catch (const ConversionError&) {
        return false;
    }
}

// The first field, in the page's order, among those Apply reads for the
// chosen modes whose text is no number or whose stored value would not be
// finite; nothing when every one is storable. The message is the one the
// field's invalid values get.
std::optional<FieldRefusal> NumberRefusalOf(const SetupPage& w)
{
    const AppSettingsBlock& s = AppSettings;
    const double toHertz = 1.0 / s.FrequencyUnitFactor;
    const double toMetres = 1.0 / s.LengthUnitFactor;
    std::optional<FieldRefusal> refusal;
    const auto check = [&refusal](QLineEdit* edit, double toStored, const QString& message) {
        if (!refusal && !StorableNumber(edit->text(), toStored))
            refusal = FieldRefusal{edit, message};
    };

    switch (w.RadioGroup_FreqMode->ItemIndex()) {
    case 0:
        check(w.Edit_FreqSingle, toHertz, kInvalidFrequencies);
        break;
    case 1:
        for (const QString& line : MemoLines(w.Memo_FreqList))
            if (!refusal && !StorableNumber(line, toHertz))
                refusal = FieldRefusal{w.Memo_FreqList, kInvalidFrequencies};
        break;
    case 2:
        check(w.Edit_FreqStart, toHertz, kInvalidFrequencies);
        // A logarithmic sweep's step is a factor.
        check(w.Edit_FreqStep, w.RadioGroup_LinLog->ItemIndex() == 1 ? 1.0 : toHertz,
              kInvalidFrequencies);
        check(w.Edit_FreqStop, toHertz, kInvalidFrequencies);
        break;
    default:
        break;
    }

    check(w.Edit_FieldDielr, 1.0, InvalidIn("Permittivity", "Environment"));
    check(w.Edit_FieldMagr, 1.0, InvalidIn("Permeability", "Environment"));
    const int kind = w.RadioGroup_GND->ItemIndex();
    if (kind == 1)
        check(w.Edit_GHeight, toMetres, InvalidIn("Position for ground plane", "Environment"));
    if (kind == 2) {
        check(w.Edit_GConduct, 1.0, InvalidIn("Conductivity for ground plane", "Environment"));
        check(w.Edit_GDielr, 1.0, InvalidIn("Permittivity for ground plane", "Environment"));
        check(w.Edit_GMagr, 1.0, InvalidIn("Permeability for ground plane", "Environment"));
        check(w.Edit_RadialsNumber, 1.0, InvalidIn("Number of Radials", "Environment"));
        check(w.Edit_RadialsLength, toMetres, InvalidIn("Length of Radials", "Environment"));
        check(w.Edit_RadialsRadius, 1.0 / s.RadiusUnitFactor,
              InvalidIn("Radius of Radials", "Environment"));
    }
    if (kind == 3) {
        check(w.Edit_SDielr, 1.0, InvalidIn("Permittivity for substrate", "Environment"));
        check(w.Edit_SMagr, 1.0, InvalidIn("Permeability for substrate", "Environment"));
        check(w.Edit_SlabThickness, toMetres, InvalidIn("slab thickness", "Environment"));
        check(w.Edit_SlabLx, toMetres, InvalidIn("slab width along X", "Environment"));
        check(w.Edit_SlabLy, toMetres, InvalidIn("slab width along Y", "Environment"));
    }

    for (QLineEdit* e : {w.Edit_X0, w.Edit_Y0, w.Edit_Z0})
        check(e, toMetres, InvalidIn("Origin", "Far-Field"));
    check(w.Edit_Distance, toMetres, InvalidIn("Distance", "Far-Field"));
    check(w.Edit_ThetaStart, kRadPerDeg, InvalidIn("Theta-Start", "Far-Field"));
    check(w.Edit_ThetaStep, kRadPerDeg, InvalidIn("Theta-Step", "Far-Field"));
    check(w.Edit_ThetaStop, kRadPerDeg, InvalidIn("Theta-Stop", "Far-Field"));
    check(w.Edit_PhiStart, kRadPerDeg, InvalidIn("Phi-Start", "Far-Field"));
    check(w.Edit_PhiStep, kRadPerDeg, InvalidIn("Phi-Step", "Far-Field"));
    check(w.Edit_PhiStop, kRadPerDeg, InvalidIn("Phi-Stop", "Far-Field"));

    // The near-field axes under the names of the chosen coordinate system;
    // the angular axes are entered in degrees.
    for (QLineEdit* e : {w.Edit_Xf, w.Edit_Yf, w.Edit_Zf})
        check(e, toMetres, InvalidIn("Origin", "Near-Field"));
    static const char* const kAxisNames[3][3] = {
        {"X", "Y", "Z"}, {"R", "Phi", "Z"}, {"R", "Theta", "Phi"}};
    const int system = w.RadioGroup_NearField->ItemIndex();
    if (system >= 0 && system <= 2) {
        QLineEdit* const axes[3][3] = {{w.Edit_Xstart, w.Edit_Xstep, w.Edit_Xstop},
                                       {w.Edit_Ystart, w.Edit_Ystep, w.Edit_Ystop},
                                       {w.Edit_Zstart, w.Edit_Zstep, w.Edit_Zstop}};
        const bool angle[3] = {false, system != 0, system == 2};
        static const char* const kParts[3] = {"Start", "Step", "Stop"};
        for (int a = 0; a < 3; ++a)
            for (int p = 0; p < 3; ++p)
                check(axes[a][p], angle[a] ? kRadPerDeg : toMetres,
                      QStringLiteral("Invalid %1-%2 in Near-Field panel.")
                          .arg(Text(kAxisNames[system][a]), Text(kParts[p])));
    }

    check(w.Edit_SetInputPower, 1.0, InvalidIn("Input Power", "Excitation"));
    check(w.Edit_Emajor, 1.0, InvalidIn("E-Field Major Axis", "Excitation"));
    check(w.Edit_AxialRatio, 1.0, InvalidIn("Axial Ratio", "Excitation"));
    check(w.Edit_DeltaRef, kRadPerDeg, InvalidIn("Phase Reference", "Excitation"));
    check(w.Edit_IncPhi, kRadPerDeg, InvalidIn("Phi angle of Incident Field", "Excitation"));
    check(w.Edit_IncTheta, kRadPerDeg, InvalidIn("Theta angle of Incident Field", "Excitation"));
    check(w.Edit_Gamma, kRadPerDeg, InvalidIn("Gamma angle of Incident Field", "Excitation"));

    check(w.Edit_QuadTol, 0.01, InvalidIn("Tolerance", "Settings"));
    check(w.Edit_InteractDist, 1.0, InvalidIn("Interaction Distance", "Settings"));
    if (!refusal) {
        try {
            TextToInteger(w.Edit_SizeThreshold->text());
        } catch (const ConversionError&) {
            refusal = FieldRefusal{w.Edit_SizeThreshold, InvalidIn("Size Threshold", "Settings")};
        }
    }
    check(w.Edit_RefImpedance, 1.0, InvalidIn("Reference Impedance", "Settings"));
    return refusal;
}

// The message of the first field that the page refuses, or an empty text.
// A text that is no number raises ConversionError where the field is read.
QString RefusalOf(const SetupPage& w)
{
    // Frequencies: every test of the chosen mode, one message for all.
    switch (w.RadioGroup_FreqMode->ItemIndex()) {
    case 0:
        if (Num(w.Edit_FreqSingle) <= 0)
            return kInvalidFrequencies;
        break;
    case 1: {
        const QStringList lines = MemoLines(w.Memo_FreqList);
        bool bad = lines.isEmpty() || lines.size() > kMaxCount16;
        for (const QString& line : lines)
            if (TextToFloat(line) <= 0)
                bad = true;
        if (bad)
            return kInvalidFrequencies;
        break;
    }
    case 2: {
        const double start = Num(w.Edit_FreqStart);
        const double step = Num(w.Edit_FreqStep);
        const double stop = Num(w.Edit_FreqStop);
        const bool logarithmic = w.RadioGroup_LinLog->ItemIndex() == 1;
        const bool bad =
            start <= 0 || (logarithmic ? step <= 1 : step <= 0) || stop <= 0 || start > stop;
        if (bad || !SweepLines(start, step, stop, logarithmic))
            return kInvalidFrequencies;
        break;
    }
    default:
        return kInvalidFrequencies;  // no mode chosen: no frequencies
    }

    if (Num(w.Edit_FieldDielr) <= 0)
        return QStringLiteral("Invalid Permittivity in Environment panel.");
    if (Num(w.Edit_FieldMagr) <= 0)
        return QStringLiteral("Invalid Permeability in Environment panel.");
    if (Num(w.Edit_Distance) == 0)
        return QStringLiteral("Invalid Distance in Far-Field panel.");
    if (Num(w.Edit_ThetaStop) < Num(w.Edit_ThetaStart))
        return QStringLiteral("Invalid Theta-Stop in Far-Field panel.");
    if (Num(w.Edit_ThetaStep) <= 0)
        return QStringLiteral("Invalid Theta-Step in Far-Field panel.");
    if (Num(w.Edit_PhiStop) < Num(w.Edit_PhiStart))
        return QStringLiteral("Invalid Phi-Stop in Far-Field panel.");
    if (Num(w.Edit_PhiStep) <= 0)
        return QStringLiteral("Invalid Phi-Step in Far-Field panel.");

    // The near-field axes under the names of the chosen coordinate system.
    static const char* const kAxisNames[3][3] = {
        {"X", "Y", "Z"}, {"R", "Phi", "Z"}, {"R", "Theta", "Phi"}};
    const int system = w.RadioGroup_NearField->ItemIndex();
    if (system >= 0 && system <= 2) {
        const QLineEdit* const axes[3][3] = {{w.Edit_Xstart, w.Edit_Xstep, w.Edit_Xstop},
                                             {w.Edit_Ystart, w.Edit_Ystep, w.Edit_Ystop},
                                             {w.Edit_Zstart, w.Edit_Zstep, w.Edit_Zstop}};
        for (int a = 0; a < 3; ++a) {
            const QString name = Text(kAxisNames[system][a]);
            if (Num(axes[a][2]) < Num(axes[a][0]))
                return QStringLiteral("Invalid %1-Stop in Near-Field panel.").arg(name);
            const double step = Num(axes[a][1]);
            if (step <= 0 || NearAxisCount(Num(axes[a][0]), step, Num(axes[a][2])) > kMaxCount16)
                return QStringLiteral("Invalid %1-Step in Near-Field panel.").arg(name);
        }
    }

    const int kind = w.RadioGroup_GND->ItemIndex();
    if (kind == 2) {
        if (Num(w.Edit_GConduct) <= 0)
            return QStringLiteral("Invalid Conductivity for ground plane in Environment panel.");
        if (Num(w.Edit_GDielr) <= 0)
            return QStringLiteral("Invalid Permittivity for ground plane in Environment panel.");
        if (Num(w.Edit_GMagr) <= 0)
            return QStringLiteral("Invalid Permeability for ground plane in Environment panel.");
        if (w.ComboBox_RealGroundOptions->currentIndex() == 2) {
            if (Num(w.Edit_RadialsNumber) <= 0)
                return QStringLiteral("Invalid Number of Radials in Environment panel.");
            if (Num(w.Edit_RadialsLength) <= 0)
                return QStringLiteral("Invalid Length of Radials in Environment panel.");
            if (Num(w.Edit_RadialsRadius) <= 0)
                return QStringLiteral("Invalid Radius of Radials in Environment panel.");
        }
    }
    if (kind == 3) {
        if (Num(w.Edit_SDielr) <= 0)
            return QStringLiteral("Invalid Permittivity for substrate in Environment panel.");
        if (Num(w.Edit_SMagr) <= 0)
            return QStringLiteral("Invalid Permeability for substrate in Environment panel.");
        if (Num(w.Edit_SlabThickness) <= 0)
            return QStringLiteral("Invalid slab thickness in Environment panel.");
        if (Num(w.Edit_SlabLx) <= 0)
            return QStringLiteral("Invalid slab width along X in Environment panel.");
        if (Num(w.Edit_SlabLy) <= 0)
            return QStringLiteral("Invalid slab width along Y in Environment panel.");
    }

    const int excitation = w.RadioGroup_Excitation->ItemIndex();
    if (excitation == 0 && w.CheckBox_SetInputPower->isChecked() && Num(w.Edit_SetInputPower) <= 0)
        return QStringLiteral("Invalid Input Power in Excitation panel.");
    if (excitation == 1 && Num(w.Edit_Emajor) == 0)
        return QStringLiteral("E-Field Major Axis cannot be zero in Excitation panel.");
    if (kind == 3 && excitation == 1 && Num(w.Edit_IncTheta) == 90)
        return QStringLiteral("Theta angle for Incident Field cannot be 90 deg. Use 89.9 instead.");

    if (Num(w.Edit_QuadTol) < 0)
        return QStringLiteral("Invalid Tolerance in Settings panel.");
    if (Num(w.Edit_InteractDist) < 0)
        return QStringLiteral("Invalid Interaction Distance in Settings panel.");
    const long long threshold = TextToInteger(w.Edit_SizeThreshold->text());
    if (threshold < 0 || threshold > kMaxCount16)
        return QStringLiteral("Invalid Size Threshold in Settings panel.");
    if (Num(w.Edit_RefImpedance) <= 0)
        return QStringLiteral("Invalid Reference Impedance in Settings panel.");
    return {};
}

// Converts the fields that the storing reads without the validation having
// read them, so that a text that is no number ends Apply before anything is
// stored.
void ConvertUncheckedFields(const SetupPage& w)
{
    switch (w.RadioGroup_GND->ItemIndex()) {
    case 1:
        Num(w.Edit_GHeight);
        break;
    case 2:
        for (const QLineEdit* e :
             {w.Edit_RadialsNumber, w.Edit_RadialsLength, w.Edit_RadialsRadius})
            Num(e);
        break;
    default:
        break;
    }
    for (const QLineEdit* e : {w.Edit_X0, w.Edit_Y0, w.Edit_Z0, w.Edit_Xf, w.Edit_Yf, w.Edit_Zf,
                               w.Edit_SetInputPower, w.Edit_Emajor, w.Edit_AxialRatio,
                               w.Edit_DeltaRef, w.Edit_Gamma, w.Edit_IncPhi, w.Edit_IncTheta})
        Num(e);
}

// ---------------------------------------------------------------------------
// Storing helpers
// ---------------------------------------------------------------------------

// True when the edit's text differs from `stored` shown with `factor`.
bool Differs(const QLineEdit* edit, double stored, double factor = 1.0)
{
    return edit->text() != FloatToText(stored * factor);
}

// Stores the edit's value / factor into `field` when its text differs from
// the stored value shown with `factor`; true when it did.
bool StoreIfChanged(const QLineEdit* edit, double& field, double factor = 1.0)
{
    if (!Differs(edit, field, factor))
        return false;
    field = Num(edit) / factor;
    return true;
}

// Stores an angle typed in degrees into `field` (radians) when its text
// differs from the stored angle shown in degrees.
bool StoreAngleIfChanged(const QLineEdit* edit, double& field)
{
    if (!Differs(edit, field, kDegPerRad))
        return false;
    field = Num(edit) * kRadPerDeg;
    return true;
}

void RebuildGroundConnections()
{
    ModelGNDConnectList->Clear();
    ModelWireList->BuildGroundConnections(*ModelGNDConnectList);
}

// What the page's frequencies would store: the lines of a list or sweep (in
// the frequency unit) and whether they differ from the stored frequencies.
struct FrequencyPlan {
    int mode = 0;
    QStringList lines;  // list and sweep
    bool changed = false;
};

FrequencyPlan PlanFrequencies(const SetupPage& w)
{
    const AppSettingsBlock& s = AppSettings;
    const double ff = s.FrequencyUnitFactor;
    FrequencyPlan plan;
    plan.mode = w.RadioGroup_FreqMode->ItemIndex();
    plan.changed = plan.mode != s.FrequencyMode;
    if (plan.mode == 0) {
        if (s.Frequencies.empty() ||
            FloatToText(s.Frequencies.front() * ff) != w.Edit_FreqSingle->text())
            plan.changed = true;
        return plan;
    }
    if (plan.mode == 1) {
        plan.lines = MemoLines(w.Memo_FreqList);
    } else {
        const double start = Num(w.Edit_FreqStart);
        const double step = Num(w.Edit_FreqStep);
        const double stop = Num(w.Edit_FreqStop);
        const bool logarithmic = w.RadioGroup_LinLog->ItemIndex() == 1;
        // The stored sweep, written as the page shows it and read back.
        const double stepFactor = s.SweepLog == 1 ? 1.0 : ff;
        if (TextToFloat(FloatToText(s.FreqStart * ff)) != start ||
            TextToFloat(FloatToText(s.FreqStep * stepFactor)) != step ||
            TextToFloat(FloatToText(s.FreqStop * ff)) != stop)
            plan.changed = true;
        plan.lines = SweepLines(start, step, stop, logarithmic).value_or(QStringList());
    }
    if (plan.lines.size() != s.FrequencyCount ||
        static_cast<std::size_t>(plan.lines.size()) != s.Frequencies.size()) {
        plan.changed = true;
    } else {
        for (qsizetype i = 0; i < plan.lines.size() && !plan.changed; ++i)
            if (FloatToText(s.Frequencies[static_cast<std::size_t>(i)] * ff) != plan.lines[i])
                plan.changed = true;
    }
    return plan;
}

// Stores the frequencies of the plan; gives the highest one in hertz.
double StoreFrequencies(SetupPage& w, const FrequencyPlan& plan)
{
    AppSettingsBlock& s = AppSettings;
    const double ff = s.FrequencyUnitFactor;
    if (plan.mode == 0) {
        s.FrequencyMode = 0;
        s.Frequencies.assign(1, Num(w.Edit_FreqSingle) / ff);
        s.FrequencyCount = 1;
        return s.Frequencies.front();
    }
    s.FrequencyMode = plan.mode;
    if (plan.mode == 2) {
        const bool logarithmic = w.RadioGroup_LinLog->ItemIndex() == 1;
        s.SweepLog = logarithmic ? 1 : 0;
        w.Memo_FreqList->setPlainText(plan.lines.join(QLatin1Char('\n')));
        s.FreqStart = Num(w.Edit_FreqStart) / ff;
        s.FreqStep = logarithmic ? Num(w.Edit_FreqStep) : Num(w.Edit_FreqStep) / ff;
        s.FreqStop = Num(w.Edit_FreqStop) / ff;
    }
    // List and sweep entries pass through the memo's text, so they are
    // stored with the digits it shows.
    std::vector<double> frequencies;
    frequencies.reserve(static_cast<std::size_t>(plan.lines.size()));
    double highest = 0.0;
    for (const QString& line : plan.lines) {
        frequencies.push_back(TextToFloat(line) / ff);
        highest = std::max(highest, frequencies.back());
    }
    s.Frequencies = std::move(frequencies);
    s.FrequencyCount = static_cast<std::uint16_t>(plan.lines.size());
    return highest;
}

// Stores one near-field axis when any of its three texts differs; lengths
// are divided by `factor`, angles (factor 0) converted to radians.
bool StoreNearAxis(const QLineEdit* start, const QLineEdit* step, const QLineEdit* stop,
                   double& storedStart, double& storedStep, double& storedStop,
                   std::uint16_t& count, bool angle)
{
    const double shown = angle ? kDegPerRad : AppSettings.LengthUnitFactor;
    if (!Differs(start, storedStart, shown) && !Differs(step, storedStep, shown) &&
        !Differs(stop, storedStop, shown))
        return false;
    const double a = Num(start);
    const double d = Num(step);
    const double b = Num(stop);
    count = static_cast<std::uint16_t>(NearAxisCount(a, d, b));
    const double toStored = angle ? kRadPerDeg : 1.0 / AppSettings.LengthUnitFactor;
    storedStart = a * toStored;
    storedStep = d * toStored;
    storedStop = b * toStored;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Page handlers
// ---------------------------------------------------------------------------

void SetupPage::Action_CalculateWavelengthExecute(QObject*)
{
    double f = 0.0, eps = 0.0, mu = 0.0;
    try {
        f = Num(Edit_FreqSingle);
        eps = Num(Edit_FieldDielr);
        mu = Num(Edit_FieldMagr);
    } catch (const ConversionError&) {
        return;  // the read-out keeps its last value
    }
    const double product = eps * kEpsilon0 * mu * kMu0;
    if (f == 0.0 || !(product > 0.0))
        return;
    const double wavelength =
        AppSettings.LengthUnitFactor * AppSettings.FrequencyUnitFactor / (f * std::sqrt(product));
    if (!std::isfinite(wavelength))
        return;
    Label_Wavelength->setText(FormatNumber(wavelength));
}

void SetupPage::Edit_FieldMagrChange(QObject* Sender)
{
    // The substrate's permeability is the medium's.
    Edit_SMagr->setText(Edit_FieldMagr->text());
    Action_CalculateWavelengthExecute(Sender);
}

void SetupPage::RadioGroup_FreqModeClick(QObject*)
{
    const int mode = RadioGroup_FreqMode->ItemIndex();
    if (mode < 0 || mode > 2)
        return;
    GroupBox_Single->setVisible(mode == 0);
    GroupBox_List->setVisible(mode == 1);
    GroupBox_Sweep->setVisible(mode == 2);
}

void SetupPage::RadioGroup_LinLogClick(QObject*)
{
    if (RadioGroup_LinLog->ItemIndex() == 0) {
        Label_FreqStep->setText(QStringLiteral("Step"));
        Label_xFreq->setText(Text(AppSettings.FrequencyUnitText));
    } else {
        // A logarithmic sweep multiplies: its step is a factor.
        Label_FreqStep->setText(QStringLiteral("   x"));
        Label_xFreq->setText(QStringLiteral("Times"));
    }
}

void SetupPage::RadioGroup_GNDClick(QObject*)
{
    const int kind = RadioGroup_GND->ItemIndex();
    if (kind < 0 || kind > 3)
        return;
    const bool finiteSlab = ComboBox_SlabType->currentIndex() > 0;

    host_.showGroundItems(kind != 0);
    SetShown({Label_GHeight, Label_ZPosition, Edit_GHeight}, kind == 1);
    SetShown({Label_RealGroundOptions, ComboBox_RealGroundOptions, ComboBox_RealGroundType},
             kind == 2);
    if (kind == 2) {
        // The zero-ohm box and the radials follow the real-ground method.
        const int method = ComboBox_RealGroundOptions->currentIndex();
        if (method >= 0) {
            CheckBox_ZeroOhmGNDs->setVisible(method != 1);
            SetShown({Label_RadialsNumber, Label_RadialsLength, Label_RadialsRadius,
                      Edit_RadialsNumber, Edit_RadialsLength, Edit_RadialsRadius},
                     method == 2);
        }
    } else {
        SetShown({CheckBox_ZeroOhmGNDs, Label_RadialsNumber, Label_RadialsLength,
                  Label_RadialsRadius, Edit_RadialsNumber, Edit_RadialsLength, Edit_RadialsRadius},
                 false);
    }
    SetShown({Label_GDielr, Label_GEpsilon, Edit_GDielr, Label_GDielrSub}, kind == 2);
    SetShown({Label_GConduct, Label_GSigma, Edit_GConduct}, kind == 2);
    SetShown({Label_GMagr, Label_GMu, Edit_GMagr}, false);
    SetShown({Label_SDielr, Label_SEpsilon, Label_SEpsilon_r, Edit_SDielr}, kind == 3);
    SetShown({Label_SMagr, Label_SMu, Edit_SMagr}, false);
    SetShown({Label_SlabThickness, Label_H, Edit_SlabThickness}, kind == 3);
    SetShown({Label_SlabType, ComboBox_SlabType, ComboBox_SlabMaterial}, kind == 3);
    SetShown({Label_SlabLx, Edit_SlabLx, Label_SlabLy, Edit_SlabLy}, kind == 3 && finiteSlab);

    // The whole sphere in free space and over a finite slab, the upper half
    // space over an infinite ground.
    const bool wholeSphere = kind == 0 || (kind == 3 && finiteSlab);
    switch (RadioGroup_FarField->ItemIndex()) {
    case 0:
        Edit_ThetaStop->setText(wholeSphere ? QStringLiteral("180") : QStringLiteral("90"));
        break;
    case 1:
        Edit_ThetaStart->setText(wholeSphere ? QStringLiteral("-180") : QStringLiteral("-90"));
        Edit_ThetaStop->setText(wholeSphere ? QStringLiteral("180") : QStringLiteral("90"));
        break;
    default:
        break;
    }
}

void SetupPage::ComboBox_RealGroundOptionsChange(QObject*)
{
    const int method = ComboBox_RealGroundOptions->currentIndex();
    if (method < 0 || method > 2)
        return;
    CheckBox_ZeroOhmGNDs->setVisible(method != 1);
    SetShown({Label_RadialsNumber, Label_RadialsLength, Label_RadialsRadius, Edit_RadialsNumber,
              Edit_RadialsLength, Edit_RadialsRadius},
             method == 2);
}

void SetupPage::ComboBox_RealGroundTypeChange(QObject*)
{
    const int index = ComboBox_RealGroundType->currentIndex();
    if (index < 0 || index >= kSoilPresetCount)
        return;
    const bool custom = index == 0;
    Edit_GConduct->setEnabled(custom);
    Edit_GDielr->setEnabled(custom);
    if (custom)
        return;  // the last preset's values stay, now editable
    const SoilPreset& soil = SoilPresetTable[static_cast<std::size_t>(index)];
    Edit_GConduct->setText(FloatToText(soil.conductivity));
    Edit_GDielr->setText(FloatToText(soil.permittivity));
}

void SetupPage::ComboBox_SlabTypeChange(QObject*)
{
    const int type = ComboBox_SlabType->currentIndex();
    if (type < 0)
        return;
    const bool finite = type != 0;
    SetShown({Label_SlabLx, Edit_SlabLx, Label_SlabLy, Edit_SlabLy}, finite);
    switch (RadioGroup_FarField->ItemIndex()) {
    case 0:
        Edit_ThetaStop->setText(finite ? QStringLiteral("180") : QStringLiteral("90"));
        break;
    case 1:
        Edit_ThetaStart->setText(finite ? QStringLiteral("-180") : QStringLiteral("-90"));
        Edit_ThetaStop->setText(finite ? QStringLiteral("180") : QStringLiteral("90"));
        break;
    default:
        break;
    }
}

void SetupPage::ComboBox_SlabMaterialChange(QObject*)
{
    const int index = ComboBox_SlabMaterial->currentIndex();
    if (index < 0 || index >= kSubstratePresetCount)
        return;
    Edit_SDielr->setEnabled(index == 0);
    if (index == 0)
        return;
    const SubstratePreset& material = SubstratePresetTable[static_cast<std::size_t>(index)];
    Edit_SDielr->setText(FloatToText(material.permittivity));
    if (material.thickness > 0.0)
        Edit_SlabThickness->setText(FloatToText(material.thickness * AppSettings.LengthUnitFactor));
}

void SetupPage::RadioGroup_FarFieldClick(QObject*)
{
    const int option = RadioGroup_FarField->ItemIndex();
    if (option < 0 || option > 3)
        return;
    const int kind = RadioGroup_GND->ItemIndex();
    const bool wholeSphere = kind == 0 || (kind == 3 && ComboBox_SlabType->currentIndex() == 1);
    const auto enable = [](QLineEdit* start, QLineEdit* step, QLineEdit* stop, bool a, bool b,
                           bool c) {
        start->setEnabled(a);
        step->setEnabled(b);
        stop->setEnabled(c);
    };
    switch (option) {
    case 0:  // Full 3D
        enable(Edit_ThetaStart, Edit_ThetaStep, Edit_ThetaStop, false, true, false);
        Edit_ThetaStart->setText(QStringLiteral("0"));
        Edit_ThetaStop->setText(wholeSphere ? QStringLiteral("180") : QStringLiteral("90"));
        enable(Edit_PhiStart, Edit_PhiStep, Edit_PhiStop, false, true, false);
        Edit_PhiStart->setText(QStringLiteral("0"));
        Edit_PhiStop->setText(QStringLiteral("360"));
        break;
    case 1:  // Vertical: a cut at the phi start
        enable(Edit_ThetaStart, Edit_ThetaStep, Edit_ThetaStop, false, true, false);
        Edit_ThetaStart->setText(wholeSphere ? QStringLiteral("-180") : QStringLiteral("-90"));
        Edit_ThetaStop->setText(wholeSphere ? QStringLiteral("180") : QStringLiteral("90"));
        enable(Edit_PhiStart, Edit_PhiStep, Edit_PhiStop, true, false, false);
        Edit_PhiStop->setText(Edit_PhiStart->text());
        break;
    case 2:  // Horizontal: a cut at the theta start
        enable(Edit_ThetaStart, Edit_ThetaStep, Edit_ThetaStop, true, false, false);
        Edit_ThetaStop->setText(Edit_ThetaStart->text());
        enable(Edit_PhiStart, Edit_PhiStep, Edit_PhiStop, false, true, false);
        Edit_PhiStart->setText(QStringLiteral("0"));
        Edit_PhiStop->setText(QStringLiteral("360"));
        break;
    default:  // Custom
        enable(Edit_ThetaStart, Edit_ThetaStep, Edit_ThetaStop, true, true, true);
        enable(Edit_PhiStart, Edit_PhiStep, Edit_PhiStop, true, true, true);
        break;
    }
}

void SetupPage::Edit_ThetaStartChange(QObject*)
{
    if (RadioGroup_FarField->ItemIndex() == 2)
        Edit_ThetaStop->setText(Edit_ThetaStart->text());
}

void SetupPage::Edit_PhiStartChange(QObject*)
{
    if (RadioGroup_FarField->ItemIndex() == 1)
        Edit_PhiStop->setText(Edit_PhiStart->text());
}

void SetupPage::RadioGroup_NearFieldClick(QObject*)
{
    const QString unit = Text(AppSettings.LengthUnitText) + QStringLiteral("] ");
    switch (RadioGroup_NearField->ItemIndex()) {
    case 0:
        GroupBox_X->setTitle(QStringLiteral(" X [") + unit);
        GroupBox_Y->setTitle(QStringLiteral(" Y [") + unit);
        GroupBox_Z->setTitle(QStringLiteral(" Z [") + unit);
        break;
    case 1:
        GroupBox_X->setTitle(QStringLiteral(" R [") + unit);
        GroupBox_Y->setTitle(QStringLiteral(" Phi [deg] "));
        GroupBox_Z->setTitle(QStringLiteral(" Z [") + unit);
        break;
    case 2:
        GroupBox_X->setTitle(QStringLiteral(" R [") + unit);
        GroupBox_Y->setTitle(QStringLiteral(" Theta [deg] "));
        GroupBox_Z->setTitle(QStringLiteral(" Phi [deg] "));
        break;
    default:
        break;
    }
}

void SetupPage::RadioGroup_ExcitationClick(QObject*)
{
    const int index = RadioGroup_Excitation->ItemIndex();
    if (index < 0)
        return;
    const bool sources = index == 0;
    SetShown({CheckBox_SetInputPower, Edit_SetInputPower, Label_SetInputPowerW}, sources);
    SetShown({Label_Emajor, Edit_Emajor, Label_ExcVm, Label_AxialRatio, Edit_AxialRatio,
              Label_DeltaRef, Edit_DeltaRef, Label_Excdeg, GroupBox_IncWave},
             !sources);
}

void SetupPage::CheckBox_SetInputPowerClick(QObject*)
{
    Edit_SetInputPower->setEnabled(CheckBox_SetInputPower->isChecked());
}

void SetupPage::Button_3DViewClick(QObject*)
{
    if (ModelWireList == nullptr || ModelWireList->Head() == nullptr)
        return;
    host_.showWorkspacePage();
    // The up-downs take whole degrees within their range of +-360.
    const auto position = [](const QLineEdit* edit) {
        return static_cast<int>(std::clamp(std::floor(Num(edit)), -360.0, 360.0));
    };
    const std::array<int, 3> positions = {position(Edit_Gamma), position(Edit_IncTheta),
                                          position(Edit_IncPhi)};
    host_.showIncidentWavePreview(positions,
                                  {Edit_Gamma->text(), Edit_IncTheta->text(), Edit_IncPhi->text()});
}

// ---------------------------------------------------------------------------
// Frequency list files
// ---------------------------------------------------------------------------

void SetupPage::Button_OpenClick(QObject*)
{
    const auto answer = platform::PromptOpenFile(openList_);
    if (!answer)
        return;
    openList_.fileName = answer->fileName;
    QFile file(answer->fileName);
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        platform::ShowError(QStringLiteral("Can't open frequencies list txt file."));
        return;
    }
    // Lines end with CR LF, LF or CR; a break at the end adds no entry.
    QString text = QString::fromUtf8(data);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    Memo_FreqList->setPlainText(text);
}

void SetupPage::Button_SaveClick(QObject*)
{
    saveList_.filterIndex = 1;  // "Text (*.txt)"
    const auto answer = platform::PromptSaveFile(saveList_);
    if (!answer)
        return;
    saveList_.fileName = answer->fileName;
    QString text = Memo_FreqList->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray bytes = text.toUtf8();
    const bool written = platform::WriteFileAtomically(
        QFile::encodeName(answer->fileName).toStdString(), [&bytes](platform::BinaryWriter& out) {
            out.Bytes(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        });
    if (!written)
        throw std::runtime_error(
            QStringLiteral("Cannot create file \"%1\".").arg(answer->fileName).toStdString());
}

// ---------------------------------------------------------------------------
// Apply Configuration
// ---------------------------------------------------------------------------

void SetupPage::Action_ApplyExecute(QObject* Sender) { ApplyConfiguration(Sender); }

QString SetupPage::Refusal() const
{
    if (const std::optional<FieldRefusal> bad = NumberRefusalOf(*this))
        return bad->message;
    return RefusalOf(*this);
}

bool SetupPage::ApplyConfiguration(QObject* Sender, bool writeSnapshot)
{
    // Texts that are no number, or numbers whose stored value would not be
    // finite, are refused with the field's own message and the field in
    // front; then the ranges are checked.
    if (const std::optional<FieldRefusal> bad = NumberRefusalOf(*this)) {
        platform::ShowError(bad->message);
        host_.showSetupPage();
        ScrollBox_Panels->ensureWidgetVisible(bad->field);
        bad->field->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const QString refusal = RefusalOf(*this);
    if (!refusal.isEmpty()) {
        platform::ShowError(refusal);
        host_.showSetupPage();
        return false;
    }
    ConvertUncheckedFields(*this);

    // The settings as they were, to tell whether this Apply changed any.
    const AppSettingsBlock before = AppSettings;
    AppSettingsBlock& s = AppSettings;
    const double lf = s.LengthUnitFactor;
    const double rf = s.RadiusUnitFactor;
    bool solutionChange = false;
    bool excitationChange = false;
    bool farFieldChange = false;
    bool nearFieldChange = false;

    // The undo snapshot holds the state before this Apply: it is written
    // once, before anything is stored, when the frequencies, the medium or
    // the environment kind change.
    const FrequencyPlan frequencies = PlanFrequencies(*this);
    const int kind = RadioGroup_GND->ItemIndex();
    const bool mediumChanged =
        Differs(Edit_FieldDielr, s.MediumEpsR) || Differs(Edit_FieldMagr, s.MediumMuR);
    if (frequencies.changed || mediumChanged || kind != s.EnvironmentKind) {
        solutionChange = true;
        // A failed snapshot leaves Undo disabled (EnableUndo refuses). The
        // NEC imports write their own snapshot before the file is read, so
        // Undo brings back the model and the settings from before it.
        if (writeSnapshot)
            host_.writeUndoSnapshot();
        host_.enableUndo();
    }

    // Frequencies.
    const double highestFrequency = StoreFrequencies(*this, frequencies);

    // Medium; the wires' surroundings take its permeability.
    StoreIfChanged(Edit_FieldDielr, s.MediumEpsR);
    if (StoreIfChanged(Edit_FieldMagr, s.MediumMuR))
        s.HostMuR = s.MediumMuR;

    // Environment kind and its ground plane.
    if (kind != s.EnvironmentKind) {
        s.EnvironmentKind = kind;
        if (kind == 0) {
            ModelGNDConnectList->Clear();
        } else {
            if (kind == 1) {
                s.GroundHeight = Num(Edit_GHeight) / lf;
                s.GroundZ = s.GroundHeight;
            } else if (kind == 3) {
                s.SlabThickness = Num(Edit_SlabThickness) / lf;
                s.GroundZ = -s.SlabThickness;
            } else {
                s.GroundZ = 0.0;
            }
            RebuildGroundConnections();
        }
    }

    // Fields of the present kind.
    if (kind == 1) {
        if (StoreIfChanged(Edit_GHeight, s.GroundHeight, lf)) {
            s.GroundZ = s.GroundHeight;
            RebuildGroundConnections();
            solutionChange = true;
        }
    } else if (kind == 2) {
        s.GroundZ = 0.0;
        RebuildGroundConnections();
    } else if (kind == 3) {
        const int slabType = ComboBox_SlabType->currentIndex();
        if (slabType >= 0 && slabType != s.FiniteSlab) {
            s.FiniteSlab = static_cast<std::uint8_t>(slabType);
            solutionChange = true;
        }
        if (ComboBox_SlabMaterial->currentIndex() >= 0)
            s.SlabMaterialIndex = static_cast<std::uint16_t>(ComboBox_SlabMaterial->currentIndex());
        if (StoreIfChanged(Edit_SlabThickness, s.SlabThickness, lf)) {
            s.GroundZ = -s.SlabThickness;
            RebuildGroundConnections();
            solutionChange = true;
        }
        solutionChange |= StoreIfChanged(Edit_SlabLx, s.SlabLx, lf);
        solutionChange |= StoreIfChanged(Edit_SlabLy, s.SlabLy, lf);
    }

    // Real ground. The ground enters the matrix with either excitation, so
    // each of its changes drops the stored matrix factors as well.
    if (kind == 2) {
        const int method = ComboBox_RealGroundOptions->currentIndex();
        if (method >= 0 && method != s.RealGroundModel) {
            s.RealGroundModel = method;
            solutionChange = true;
        }
        if (ComboBox_RealGroundType->currentIndex() >= 0)
            s.GroundTypeIndex = static_cast<std::uint16_t>(ComboBox_RealGroundType->currentIndex());
        const std::uint8_t zeroOhm = CheckBox_ZeroOhmGNDs->isChecked() ? 1 : 0;
        if (zeroOhm != s.ZeroOhmGNDs) {
            s.ZeroOhmGNDs = zeroOhm;
            solutionChange = true;
        }
        solutionChange |= StoreIfChanged(Edit_GDielr, s.GroundEpsR);
        solutionChange |= StoreIfChanged(Edit_GMagr, s.GroundMuR);
        solutionChange |= StoreIfChanged(Edit_GConduct, s.GroundConductivity);
        solutionChange |= StoreIfChanged(Edit_RadialsNumber, s.RadialCount);
        solutionChange |= StoreIfChanged(Edit_RadialsLength, s.RadialLength, lf);
        solutionChange |= StoreIfChanged(Edit_RadialsRadius, s.RadialRadius, rf);
    }

    // The medium around the wires: the slab's over a substrate.
    if (kind != 3)
        s.HostEpsR = s.MediumEpsR;
    else
        solutionChange |= StoreIfChanged(Edit_SDielr, s.HostEpsR);

    s.MaxWaveNumber = (2.0 * std::numbers::pi) *
                      std::sqrt(s.HostEpsR * kEpsilon0 * s.HostMuR * kMu0) * highestFrequency;

    // Far field.
    const int farOption = RadioGroup_FarField->ItemIndex();
    if (farOption >= 0 && farOption != s.FarFieldOption) {
        s.FarFieldOption = farOption;
        farFieldChange = true;
    }
    farFieldChange |= StoreIfChanged(Edit_X0, s.FarFieldOrigin[0], lf);
    farFieldChange |= StoreIfChanged(Edit_Y0, s.FarFieldOrigin[1], lf);
    farFieldChange |= StoreIfChanged(Edit_Z0, s.FarFieldOrigin[2], lf);
    farFieldChange |= StoreIfChanged(Edit_Distance, s.FarFieldDistance, lf);
    bool thetaChanged = StoreAngleIfChanged(Edit_ThetaStart, s.ThetaStart);
    thetaChanged |= StoreAngleIfChanged(Edit_ThetaStep, s.ThetaStep);
    thetaChanged |= StoreAngleIfChanged(Edit_ThetaStop, s.ThetaStop);
    if (thetaChanged) {
        s.CutThetaIndex = s.Slice1ThetaIndex = s.Slice2ThetaIndex = 0;
        farFieldChange = true;
    }
    bool phiChanged = StoreAngleIfChanged(Edit_PhiStart, s.PhiStart);
    phiChanged |= StoreAngleIfChanged(Edit_PhiStep, s.PhiStep);
    phiChanged |= StoreAngleIfChanged(Edit_PhiStop, s.PhiStop);
    if (phiChanged) {
        s.CutPhiIndex = s.Slice1PhiIndex = s.Slice2PhiIndex = 0;
        farFieldChange = true;
    }

    // Near field, each axis read in the system now stored.
    const int system = RadioGroup_NearField->ItemIndex();
    if (system >= 0 && system != s.NearFieldCoords) {
        s.NearFieldCoords = system;
        nearFieldChange = true;
    }
    nearFieldChange |= StoreIfChanged(Edit_Xf, s.NearFieldOrigin[0], lf);
    nearFieldChange |= StoreIfChanged(Edit_Yf, s.NearFieldOrigin[1], lf);
    nearFieldChange |= StoreIfChanged(Edit_Zf, s.NearFieldOrigin[2], lf);
    nearFieldChange |= StoreNearAxis(Edit_Xstart, Edit_Xstep, Edit_Xstop, s.NearXStart, s.NearXStep,
                                     s.NearXStop, s.NearXCount, false);
    nearFieldChange |= StoreNearAxis(Edit_Ystart, Edit_Ystep, Edit_Ystop, s.NearYStart, s.NearYStep,
                                     s.NearYStop, s.NearYCount, s.NearFieldCoords != 0);
    nearFieldChange |= StoreNearAxis(Edit_Zstart, Edit_Zstep, Edit_Zstop, s.NearZStart, s.NearZStep,
                                     s.NearZStop, s.NearZCount, s.NearFieldCoords == 2);

    // Excitation.
    const std::uint8_t incident = RadioGroup_Excitation->ItemIndex() != 0 ? 1 : 0;
    if (incident != s.IncidentWave) {
        s.IncidentWave = incident;
        solutionChange = true;
    }
    s.SetInputPowerOn = CheckBox_SetInputPower->isChecked() ? 1 : 0;
    s.InputPower = Num(Edit_SetInputPower);
    if (s.IncidentWave) {
        excitationChange |= StoreIfChanged(Edit_Emajor, s.IncidentEMajor);
        excitationChange |= StoreIfChanged(Edit_AxialRatio, s.IncidentAxialRatio);
        excitationChange |= StoreAngleIfChanged(Edit_DeltaRef, s.IncidentPhaseRef);
        excitationChange |= StoreAngleIfChanged(Edit_Gamma, s.IncidentGamma);
        excitationChange |= StoreAngleIfChanged(Edit_IncPhi, s.IncidentPhi);
        excitationChange |= StoreAngleIfChanged(Edit_IncTheta, s.IncidentTheta);
    } else {
        s.IncidentEMajor = Num(Edit_Emajor);
        s.IncidentAxialRatio = Num(Edit_AxialRatio);
        s.IncidentPhaseRef = Num(Edit_DeltaRef) * kRadPerDeg;
        s.IncidentGamma = Num(Edit_Gamma) * kRadPerDeg;
        s.IncidentPhi = Num(Edit_IncPhi) * kRadPerDeg;
        s.IncidentTheta = Num(Edit_IncTheta) * kRadPerDeg;
    }

    // Solver options, stored together at their first difference.
    const auto flag = [](const QCheckBox* box) -> std::uint8_t { return box->isChecked() ? 1 : 0; };
    if (flag(CheckBox_TakeLoads) != s.TakeLoads ||
        flag(CheckBox_Resistivity) != s.TakeResistivity ||
        flag(CheckBox_Coating) != s.TakeCoating || flag(CheckBox_ExactKernel) != s.ExactKernel ||
        flag(CheckBox_NGF) != s.NgfEnabled) {
        s.TakeLoads = flag(CheckBox_TakeLoads);
        s.TakeResistivity = flag(CheckBox_Resistivity);
        s.TakeCoating = flag(CheckBox_Coating);
        s.ExactKernel = flag(CheckBox_ExactKernel);
        s.NgfEnabled = flag(CheckBox_NGF);
        solutionChange = true;
    }

    // Accuracy; the tolerance is shown in percent.
    solutionChange |= StoreIfChanged(Edit_QuadTol, s.QuadTolerance, 100.0);
    solutionChange |= StoreIfChanged(Edit_InteractDist, s.InteractionDistance);
    if (Edit_SizeThreshold->text() != QString::number(s.SizeThreshold)) {
        s.SizeThreshold = static_cast<std::uint16_t>(TextToInteger(Edit_SizeThreshold->text()));
        solutionChange = true;
    }

    const bool refImpedanceChanged = StoreIfChanged(Edit_RefImpedance, s.RefImpedance);

    // Drop exactly the results the changes make invalid; the state is rebuilt
    // by replaying the steps that stay valid.
    if (solutionChange) {
        host_.updateResultsState(0);
        s.NgfReady = 0;
    }
    if (excitationChange)
        host_.updateResultsState(0);  // the matrix factors stay usable
    if (farFieldChange) {
        if (!s.CurrentsDone) {
            host_.updateResultsState(0);
        } else {
            const bool nearE = s.NearEDone != 0;
            const bool nearH = s.NearHDone != 0;
            host_.updateResultsState(0);
            host_.updateResultsState(1);
            if (nearE)
                host_.updateResultsState(3);
            if (nearH)
                host_.updateResultsState(4);
        }
    }
    if (nearFieldChange) {
        if (!s.CurrentsDone) {
            host_.updateResultsState(0);
        } else {
            const bool farField = s.FarFieldDone != 0;
            host_.updateResultsState(0);
            host_.updateResultsState(1);
            if (farField)
                host_.updateResultsState(2);
        }
    }

    // The calculator pages and the results grid are refreshed only now, so
    // that they never read results of the old frequencies or model.
    if (frequencies.changed) {
        const QStringList items =
            frequencies.mode == 0
                ? QStringList{FloatToText(s.Frequencies.front() * s.FrequencyUnitFactor)}
                : MemoLines(Memo_FreqList);
        host_.frequenciesChanged(items, Sender);
        s.SelectedFrequencyIndex = 0;
    }
    if (refImpedanceChanged && s.CurrentsDone) {
        // Input impedance, VSWR and S11 are drawn only while the far field
        // is not marked done: list once without it, then with it.
        if (s.FarFieldDone) {
            s.FarFieldDone = 0;
            host_.listResults(Sender);
            s.FarFieldDone = 1;
        }
        host_.listResults(Sender);
    }

    // Stored matrix factors are kept only while the option is on.
    if (!s.NgfEnabled) {
        const QString ngf =
            QDir(QFile::decodeName(s.WorkFolder)).filePath(QStringLiteral("ngf.tmp"));
        if (QFile::exists(ngf))
            QFile::remove(ngf);
        s.NgfReady = 0;
    }

    // The project is modified only when a stored setting changed. The
    // highest wave number is derived from the frequencies and the medium,
    // and the result-state updates above mark the project themselves.
    AppSettingsBlock after = AppSettings;
    after.MaxWaveNumber = before.MaxWaveNumber;
    after.ProjectModified = before.ProjectModified;
    if (!(after == before))
        s.ProjectModified = 1;
    return true;
}

namespace {

QString ShownLength(double metres) { return FloatToText(metres * AppSettings.LengthUnitFactor); }
QString ShownDegrees(double radians) { return FloatToText(radians * kDegPerRad); }

}  // namespace

// ---------------------------------------------------------------------------
// The page from the settings
// ---------------------------------------------------------------------------

void SetupPage::WriteFromSettings()
{
    const AppSettingsBlock& s = AppSettings;
    const double F = s.FrequencyUnitFactor;
    const double L = s.LengthUnitFactor;

    // Runs a selector's handler once: by changing its value, or directly
    // when the value is already the one wanted.
    const auto selectRadio = [this](TRadioGroup* group, int index, Handler handler) {
        if (group->ItemIndex() == index)
            (this->*handler)(group);
        else
            group->SetItemIndex(index);
    };
    const auto selectCombo = [this](QComboBox* box, int index, Handler handler) {
        box->setCurrentIndex(index);
        (this->*handler)(box);
    };

    // Frequencies.
    QStringList lines;
    double highest = 0.0;
    for (const double f : s.Frequencies) {
        if (s.FrequencyMode != 0)
            lines << FloatToText(f * F);
        highest = std::max(highest, f);
    }
    Memo_FreqList->setPlainText(lines.join(QLatin1Char('\n')));
    const double first = s.Frequencies.empty() ? 0.0 : s.Frequencies.front();
    if (s.FrequencyMode == 0)
        Edit_FreqSingle->setText(FloatToText(first * F));
    AppSettings.MaxWaveNumber = MaxWaveNumberAt(s, s.FrequencyMode == 0 ? first : highest);
    selectRadio(RadioGroup_FreqMode, s.FrequencyMode, &SetupPage::RadioGroup_FreqModeClick);
    Edit_FreqStart->setText(FloatToText(s.FreqStart * F));
    if (s.SweepLog == 0) {
        RadioGroup_LinLog->SetItemIndex(0);
        Edit_FreqStep->setText(FloatToText(s.FreqStep * F));
    } else {
        RadioGroup_LinLog->SetItemIndex(1);
        Edit_FreqStep->setText(FloatToText(s.FreqStep));
    }
    Edit_FreqStop->setText(FloatToText(s.FreqStop * F));

    // Medium; the wavelength follows the texts shown now.
    Edit_FieldDielr->setText(FloatToText(s.MediumEpsR));
    Edit_FieldMagr->setText(FloatToText(s.MediumMuR));
    try {
        const double f = TextToFloat(Edit_FreqSingle->text());
        const double e = TextToFloat(Edit_FieldDielr->text());
        const double m = TextToFloat(Edit_FieldMagr->text());
        Label_Wavelength->setText(FormatNumber(L * F / (f * std::sqrt(kEpsilon0 * e * kMu0 * m))));
    } catch (const ConversionError&) {
        // a text that is no number leaves the read-out as it was
    }

    // Ground and substrate.
    Edit_GHeight->setText(ShownLength(s.GroundHeight));
    selectCombo(ComboBox_RealGroundOptions, s.RealGroundModel,
                &SetupPage::ComboBox_RealGroundOptionsChange);
    selectCombo(ComboBox_RealGroundType, s.GroundTypeIndex,
                &SetupPage::ComboBox_RealGroundTypeChange);
    selectCombo(ComboBox_SlabType, s.FiniteSlab, &SetupPage::ComboBox_SlabTypeChange);
    selectCombo(ComboBox_SlabMaterial, s.SlabMaterialIndex,
                &SetupPage::ComboBox_SlabMaterialChange);
    selectRadio(RadioGroup_GND, s.EnvironmentKind, &SetupPage::RadioGroup_GNDClick);
    CheckBox_ZeroOhmGNDs->setChecked(s.ZeroOhmGNDs != 0);
    Edit_GDielr->setText(FloatToText(s.GroundEpsR));
    Edit_GMagr->setText(FloatToText(s.GroundMuR));
    Edit_GConduct->setText(FloatToText(s.GroundConductivity));
    Edit_RadialsNumber->setText(FloatToText(s.RadialCount));
    Edit_RadialsLength->setText(ShownLength(s.RadialLength));
    Edit_RadialsRadius->setText(FloatToText(s.RadialRadius * s.RadiusUnitFactor));
    Edit_SDielr->setText(FloatToText(s.HostEpsR));
    Edit_SMagr->setText(FloatToText(s.HostMuR));
    Edit_SlabThickness->setText(ShownLength(s.SlabThickness));
    Edit_SlabLx->setText(ShownLength(s.SlabLx));
    Edit_SlabLy->setText(ShownLength(s.SlabLy));

    // Far field.
    selectRadio(RadioGroup_FarField, s.FarFieldOption, &SetupPage::RadioGroup_FarFieldClick);
    Edit_X0->setText(ShownLength(s.FarFieldOrigin[0]));
    Edit_Y0->setText(ShownLength(s.FarFieldOrigin[1]));
    Edit_Z0->setText(ShownLength(s.FarFieldOrigin[2]));
    Edit_Distance->setText(ShownLength(s.FarFieldDistance));
    Edit_PhiStart->setText(ShownDegrees(s.PhiStart));
    Edit_PhiStep->setText(ShownDegrees(s.PhiStep));
    Edit_PhiStop->setText(ShownDegrees(s.PhiStop));
    Edit_ThetaStart->setText(ShownDegrees(s.ThetaStart));
    Edit_ThetaStep->setText(ShownDegrees(s.ThetaStep));
    Edit_ThetaStop->setText(ShownDegrees(s.ThetaStop));

    // Near field: lengths, or degrees for the angular axes of the
    // cylindrical (second axis) and spherical (second and third) systems.
    selectRadio(RadioGroup_NearField, s.NearFieldCoords, &SetupPage::RadioGroup_NearFieldClick);
    Edit_Xf->setText(ShownLength(s.NearFieldOrigin[0]));
    Edit_Yf->setText(ShownLength(s.NearFieldOrigin[1]));
    Edit_Zf->setText(ShownLength(s.NearFieldOrigin[2]));
    if (s.NearFieldCoords >= 0 && s.NearFieldCoords <= 2) {
        const auto axis = [](QLineEdit* start, QLineEdit* step, QLineEdit* stop,
                             std::array<double, 3> v, bool angle) {
            QLineEdit* const edits[3] = {start, step, stop};
            for (int i = 0; i < 3; ++i)
                edits[i]->setText(angle ? ShownDegrees(v[i]) : ShownLength(v[i]));
        };
        axis(Edit_Xstart, Edit_Xstep, Edit_Xstop, {s.NearXStart, s.NearXStep, s.NearXStop}, false);
        axis(Edit_Ystart, Edit_Ystep, Edit_Ystop, {s.NearYStart, s.NearYStep, s.NearYStop},
             s.NearFieldCoords >= 1);
        axis(Edit_Zstart, Edit_Zstep, Edit_Zstop, {s.NearZStart, s.NearZStep, s.NearZStop},
             s.NearFieldCoords == 2);
    }

    // Excitation and options.
    RadioGroup_Excitation->SetItemIndex(s.IncidentWave ? 1 : 0);
    Edit_Emajor->setText(FloatToText(s.IncidentEMajor));
    Edit_AxialRatio->setText(FloatToText(s.IncidentAxialRatio));
    Edit_DeltaRef->setText(ShownDegrees(s.IncidentPhaseRef));
    Edit_Gamma->setText(ShownDegrees(s.IncidentGamma));
    Edit_IncPhi->setText(ShownDegrees(s.IncidentPhi));
    Edit_IncTheta->setText(ShownDegrees(s.IncidentTheta));
    CheckBox_SetInputPower->setChecked(s.SetInputPowerOn != 0);
    Edit_SetInputPower->setText(FloatToText(s.InputPower));
    CheckBox_TakeLoads->setChecked(s.TakeLoads != 0);
    CheckBox_Resistivity->setChecked(s.TakeResistivity != 0);
    CheckBox_Coating->setChecked(s.TakeCoating != 0);
    CheckBox_NGF->setChecked(s.NgfEnabled != 0);
    CheckBox_ExactKernel->setChecked(s.ExactKernel != 0);
    Edit_RefImpedance->setText(FloatToText(s.RefImpedance));
    Edit_QuadTol->setText(FloatToText(s.QuadTolerance * 100.0));
    Edit_InteractDist->setText(FloatToText(s.InteractionDistance));
    Edit_SizeThreshold->setText(QString::number(s.SizeThreshold));
}
