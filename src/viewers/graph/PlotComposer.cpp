#include "viewers/graph/PlotComposer.h"

#include "files/AxialRatioDecibels.h"
#include "files/GainLeftOut.h"
#include "files/PlotRecords.h"
#include "model/Helpers.h"
#include "viewers/common/PlotDirectivity.h"
#include "viewers/graph/GraphSettings.h"
#include "viewers/graph/GraphUnits.h"
#include "viewers/graph/PlotState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <string>

using platform::clBlack;
using platform::clBlue;
using platform::clGreen;
using platform::clRed;
using platform::Color;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegrees = 180.0 * (1.0 / kPi);  // radians to degrees in titles
constexpr double kHalfRoot = 0.7071067811865475;  // 1 / sqrt(2)
// The longest line of a reason in the chart's title: the title's font at
// the window's least width holds it without eliding.
constexpr std::size_t kReasonColumns = 60;

// ---- Complex helpers ----

// |z| without overflowing squares.
double Magnitude(complexd z)
{
    const double a = std::fabs(z.real());
    const double b = std::fabs(z.imag());
    if (a == 0.0)
        return b;
    if (b == 0.0)
        return a;
    const double large = std::max(a, b);
    const double small = std::min(a, b);
    const double r = small / large;
    return large * std::sqrt(1.0 + r * r);
}

double SquaredMagnitude(complexd z)
{
    const double m = Magnitude(z);
    return m * m;
}

double Phase(complexd z)
{
    if (z.real() == 0.0 && z.imag() == 0.0)
        return 0.0;
    return std::atan2(z.imag(), z.real());
}

complexd TimesJ(complexd z) { return complexd(-z.imag(), z.real()); }

// ---- Title units: the record's own, local to the title ----

struct TitleUnit {
    QString text;
    double factor = 1.0;
};

// A record index outside its table gives the empty text and the factor 1.
TitleUnit FrequencyTitleUnit(std::int32_t index)
{
    static const char* const kTexts[] = {"Hz", "KHz", "MHz", "GHz"};
    static const double kFactors[] = {1.0, 0.001, 1e-06, 1e-09};
    if (index < 0 || index > 3)
        return {};
    return {QString::fromLatin1(kTexts[index]), kFactors[index]};
}

TitleUnit LengthTitleUnit(std::int32_t index)
{
    static const char* const kTexts[] = {"um", "mm", "cm", "m", "in", "ft"};
    static const double kFactors[] = {1000000.0,         1000.0,           100.0, 1.0,
                                      39.37007874015748, 3.280839895013123};
    if (index < 0 || index > 5)
        return {};
    return {QString::fromLatin1(kTexts[index]), kFactors[index]};
}

// ---- Rounding noise ----

// The share of the plot's peak below which a value counts as 0.
constexpr double kNoiseShare = 1e-10;

// `v`, or 0 when it is rounding noise beside `scale`, the largest value of
// its kind in the plot (a grid coordinate of 0 computed as start + k x step).
double Denoised(double v, double scale)
{
    return std::fabs(v) < kNoiseShare * std::fabs(scale) ? 0.0 : v;
}

// The largest magnitude of the values.
double LargestOf(std::initializer_list<double> values)
{
    double largest = 0.0;
    for (const double v : values)
        largest = std::max(largest, std::fabs(v));
    return largest;
}

// 10 log10(ratio); a ratio within kNoiseShare of 1 is the rounding of a level
// of 0 dB (a flat pattern's peak, an isotropic directivity) and reads 0.
double Decibels(double ratio)
{
    return std::fabs(ratio - 1.0) < kNoiseShare ? 0.0 : 10.0 * std::log10(ratio);
}

// Angles are measured against a turn.
QString Degrees(double radians)
{
    return FormatG(Denoised(radians, 2.0 * kPi) * kDegrees) + QStringLiteral(" deg");
}

QString Length(double metres, const TitleUnit& unit)
{
    return FormatG(metres * unit.factor) + QLatin1Char(' ') + unit.text;
}

// Point count of a holder read with the x values: the smaller of the two.
int CountWithX(int rows) { return std::min(rows, static_cast<int>(XValues.size())); }

int Rows(const Matrix& m) { return m.Rows(); }

// ---- The composer ----

// The largest magnitude held by the holders.
double PeakOf(std::initializer_list<const Matrix*> holders)
{
    double peak = 0.0;
    for (const Matrix* m : holders)
        if (m != nullptr)
            for (std::uint16_t i = 0; i < m->Rows(); ++i)
                peak = std::max(peak, Magnitude(m->Get(i, 0)));
    return peak;
}

class Composer {
public:
    ChartContent content;

    void Compose();

private:
    // Rounding noise: values whose magnitude is below kNoiseShare of the
    // plot's largest field (or curve) value count as 0 in every view, and
    // their phase is not drawn.
    double floor_ = 0.0;

    void SetNoiseFloor(double peak) { floor_ = std::isfinite(peak) ? kNoiseShare * peak : 0.0; }
    complexd Snap(complexd z) const { return Magnitude(z) < floor_ ? complexd{} : z; }
    // Whether a value is noise (and so has no phase to draw).
    bool Noise(complexd snapped) const { return floor_ > 0.0 && snapped == complexd{}; }
    // The axial ratio (r - l) / (r + l) of the circular parts r and l; 0
    // when they differ by noise only.
    double AxialRatioOf(double r, double l) const
    {
        return r + l == 0.0 || std::fabs(r - l) < floor_ ? 0.0 : (r - l) / (r + l);
    }

    // Unit switches: the axis's text and factor from the list's entry.
    void SelectX(UnitList list)
    {
        const UnitChoice u = ChooseUnit(list, XUnitIndex);
        XUnitText = u.suffix;
        XUnitFactor = u.factor;
    }
    void SelectY(UnitList list, bool sweepForm = false)
    {
        const int code = list == UnitList::AngleUnits ? YAngleUnitIndex : YUnitIndex;
        const UnitChoice u = ChooseUnit(list, code, sweepForm);
        YUnitText = u.suffix;
        YUnitFactor = u.factor;
    }

    // The bottom axis of the loaded kind; false for a kind without one.
    bool BottomAxis()
    {
        const std::optional<CaptionRule> rule = XCaptionRule(PlotKind, PlotCutFlag, LineAxis);
        if (!rule)
            return false;
        SelectX(rule->list);
        content.bottomCaption = rule->word + XUnitText;
        return true;
    }

    // The left axis of the current view; false when the view has no case.
    bool LeftAxis()
    {
        const std::optional<CaptionRule> rule = YCaptionRule(PlotKind, PlotSubKind, PlotView);
        if (!rule)
            return false;
        SelectY(rule->list, rule->sweepForm);
        content.leftCaption = rule->word + YUnitText;
        return true;
    }

    void RightAxis(const char* word, Color color)
    {
        content.rightAxisVisible = true;
        content.rightCaptionColor = color;
        content.rightCaption = QString::fromLatin1(word) + YUnitText;
    }

    static void Add(std::vector<ChartPoint>& series, double x, double y, Color color)
    {
        if (std::isfinite(x) && std::isfinite(y))
            series.push_back(ChartPoint{x, y, color});
    }
    void Add1(double x, double y, Color color) { Add(content.series1, x, y, color); }
    void Add2(double x, double y, Color color) { Add(content.series2, x, y, color); }

    // The four views of one complex quantity: `place` 0 amplitude, 1 phase,
    // 2 real part, 3 imaginary part. Amplitudes and parts are multiplied by
    // `scale`; the phase is the value's own. The left axis is set already.
    // The x range of the view's `n` points, kept on the bottom axis when
    // none of them is drawn.
    template <typename XOf>
    void NoteBottomSpan(int n, XOf xOf)
    {
        for (int i = 0; i < n; ++i) {
            const double x = xOf(i);
            if (!std::isfinite(x))
                continue;
            if (!content.bottomSpan)
                content.bottomSpan = std::make_pair(x, x);
            content.bottomSpan->first = std::min(content.bottomSpan->first, x);
            content.bottomSpan->second = std::max(content.bottomSpan->second, x);
        }
    }

    template <typename XOf, typename ValueOf>
    void ComplexView(int place, int n, XOf xOf, ValueOf valueOf, double scale = 1.0)
    {
        const auto value = [&](int i) { return Snap(valueOf(i)); };
        // The bottom axis keeps the points' range when no phase is drawn.
        NoteBottomSpan(n, xOf);
        switch (place) {
        case 0:
            for (int i = 0; i < n; ++i)
                Add1(xOf(i), Magnitude(value(i)) * scale * YUnitFactor, clBlue);
            if (TwoPlots != 0) {
                SelectY(UnitList::AngleUnits);
                RightAxis("Phase", clRed);
                for (int i = 0; i < n; ++i)
                    if (!Noise(value(i)))
                        Add2(xOf(i), Phase(value(i)) * YUnitFactor, clRed);
            }
            break;
        case 1:
            for (int i = 0; i < n; ++i)
                if (!Noise(value(i)))
                    Add1(xOf(i), Phase(value(i)) * YUnitFactor, clRed);
            break;
        case 2:
            for (int i = 0; i < n; ++i)
                Add1(xOf(i), value(i).real() * scale * YUnitFactor, clBlack);
            if (TwoPlots != 0) {
                RightAxis("Imaginary Part", clGreen);
                for (int i = 0; i < n; ++i)
                    Add2(xOf(i), value(i).imag() * scale * YUnitFactor, clGreen);
            }
            break;
        case 3:
            for (int i = 0; i < n; ++i)
                Add1(xOf(i), value(i).imag() * scale * YUnitFactor, clGreen);
            break;
        default:
            break;
        }
    }

    void Curves();
    void RealCurve();
    void FarFieldSweep();
    void PatternCut();
    void NearFieldLine();
    void NearFieldSweep();
};

void Composer::Compose()
{
    if (PlotKind < 0 || PlotKind > 21)
        return;
    if (!BottomAxis())
        return;
    if (PlotKind == 6 || PlotKind == 8 || PlotKind == 9)
        SetNoiseFloor(PeakOf({EphiValues.get(), EthetaValues.get()}));
    else if (PlotKind >= 10)
        SetNoiseFloor(
            PeakOf({FieldComponent1.get(), FieldComponent2.get(), FieldComponent3.get()}));
    else
        SetNoiseFloor(PeakOf({ComplexValues.get()}));
    switch (PlotKind) {
    case 0:
    case 1:
        Curves();
        return;
    case 2:
    case 3:
    case 4:
        // A real quantity of a source or load has no real curve in its file:
        // the values held are an earlier plot's.
        if (PlotSubKind >= 5 && PlotSubKind <= 8) {
            if (PlotKind == 2)
                RealCurve();
            return;
        }
        Curves();
        return;
    case 5:
    case 7:
        RealCurve();
        return;
    case 6:
        FarFieldSweep();
        return;
    case 8:
    case 9:
        PatternCut();
        return;
    default:
        break;
    }
    if (PlotKind <= 15)
        NearFieldLine();
    else
        NearFieldSweep();
}

// Kinds 0 and 1 (currents) and 2-4 with a complex quantity: the complex
// group's four views against position or frequency.
void Composer::Curves()
{
    if (PlotView < 0 || PlotView > 3 || !LeftAxis())
        return;
    const Matrix& values = *ComplexValues;
    const int n = CountWithX(Rows(values));
    ComplexView(
        PlotView, n, [](int i) { return XValues[static_cast<std::size_t>(i)] * XUnitFactor; },
        [&values](int i) { return values.Get(static_cast<std::uint16_t>(i), 0); });
}

// Kind 2 with a real quantity, kinds 5 and 7: one blue curve.
void Composer::RealCurve()
{
    if (!LeftAxis())
        return;
    const Matrixd& values = *RealValues;
    const int n = CountWithX(values.Rows());
    double peak = 0.0;
    for (int i = 0; i < n; ++i)
        peak = std::max(peak, std::fabs(values.Get(static_cast<std::uint16_t>(i), 0)));
    SetNoiseFloor(peak);
    for (int i = 0; i < n; ++i) {
        const double v = values.Get(static_cast<std::uint16_t>(i), 0);
        Add1(XValues[static_cast<std::size_t>(i)] * XUnitFactor,
             (std::fabs(v) < floor_ ? 0.0 : v) * YUnitFactor, clBlue);
    }
}

// Kind 6: the far field in one direction against frequency.
void Composer::FarFieldSweep()
{
    const std::int32_t view = PlotView;
    if (!LeftAxis())
        return;

    static const char* const kHeads[] = {"E-theta Field", "E-phi Field", "E-right Field",
                                         "E-left Field"};
    const char* head = view == 0    ? "Total E-Field"
                       : view >= 17 ? "Axial Ratio"
                                    : kHeads[(view - 1) / 4];
    const TitleUnit length = LengthTitleUnit(PlotLengthUnit);
    content.title = QString::fromLatin1(head) + QStringLiteral(" at R = ") +
                    Length(PlotDistance, length) + QStringLiteral(", Theta = ") +
                    Degrees(PlotTheta) + QStringLiteral(", Phi = ") + Degrees(PlotPhi);

    const Matrix& ephi = *EphiValues;
    const Matrix& etheta = *EthetaValues;
    const int n = CountWithX(std::min(Rows(ephi), Rows(etheta)));
    auto xOf = [](int i) { return XValues[static_cast<std::size_t>(i)] * XUnitFactor; };
    auto eTheta = [&](int i) { return Snap(etheta.Get(static_cast<std::uint16_t>(i), 0)); };
    auto ePhi = [&](int i) { return Snap(ephi.Get(static_cast<std::uint16_t>(i), 0)); };

    if (view == 0) {
        for (int i = 0; i < n; ++i)
            Add1(xOf(i),
                 std::sqrt(SquaredMagnitude(ePhi(i)) + SquaredMagnitude(eTheta(i))) * YUnitFactor,
                 clBlue);
        return;
    }
    if (view <= 16) {
        const int component = (view - 1) / 4;
        const int place = (view - 1) % 4;
        switch (component) {
        case 0:
            ComplexView(place, n, xOf, eTheta);
            break;
        case 1:
            ComplexView(place, n, xOf, ePhi);
            break;
        case 2:
            ComplexView(
                place, n, xOf, [&](int i) { return eTheta(i) + TimesJ(ePhi(i)); }, kHalfRoot);
            break;
        default:
            ComplexView(
                place, n, xOf, [&](int i) { return eTheta(i) - TimesJ(ePhi(i)); }, kHalfRoot);
            break;
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        const double r = Magnitude(eTheta(i) + TimesJ(ePhi(i)));
        const double l = Magnitude(eTheta(i) - TimesJ(ePhi(i)));
        // A linear field's rounding noise reads 0, -100 dB.
        const double ratio = AxialRatioOf(r, l);
        const double y = view == 17 ? ratio : AxialRatioDecibels(std::fabs(ratio));
        Add1(xOf(i), y * YUnitFactor, clBlue);
    }
    if (view == 18)
        ApplySeriesFloor(content.series1, DbDepth, YUnitFactor);
}

// Kinds 8 and 9: a cut through the far-field pattern (of an incident-field
// run for kind 9) against the cut angle.
void Composer::PatternCut()
{
    const std::int32_t view = PlotView;
    const bool scattering = PlotKind == 9;
    if (!LeftAxis())
        return;

    const char* head = nullptr;
    switch (view) {
    case 0:
        head = "Power Density";
        break;
    case 1:
        head = "Directivity";
        break;
    case 2:
        head = "Directivity [dBi]";
        break;
    case 3:
        head = "Gain";
        break;
    case 4:
        head = "Gain [dBi]";
        break;
    case 5:
        head = "Radiation Pattern";
        break;
    case 6:
        head = "Radiation Pattern [dB]";
        break;
    case 7:
        head = "Total E-Field";
        break;
    case 16:
    case 17:
    case 18:
        head = "Radar Cross Section";
        break;
    case 27:
        head = "Axial Ratio";
        break;
    case 28:
        head = "Axial Ratio [dB]";
        break;
    default:
        head = view <= 11   ? "E-theta Field"
               : view <= 15 ? "E-phi Field"
               : view <= 22 ? "E-right Field"
                            : "E-left Field";
        break;
    }
    const TitleUnit frequency = FrequencyTitleUnit(PlotFrequencyUnit);
    content.title =
        QString::fromLatin1(head) + QStringLiteral(" at ") +
        FormatG(PlotFrequency * frequency.factor) + QLatin1Char(' ') + frequency.text +
        (PlotCutFlag != 0 ? QStringLiteral(" - Theta = ") : QStringLiteral(" - Phi = ")) +
        Degrees(PlotFixedAngle);

    const Matrix& ephi = *EphiValues;
    const Matrix& etheta = *EthetaValues;
    const int n = std::min(Rows(ephi), Rows(etheta));
    auto xOf = [](int i) {
        return Denoised(PlotAngleStart + i * PlotAngleStep, 2.0 * kPi) * XUnitFactor;
    };
    auto eTheta = [&](int i) { return Snap(etheta.Get(static_cast<std::uint16_t>(i), 0)); };
    auto ePhi = [&](int i) { return Snap(ephi.Get(static_cast<std::uint16_t>(i), 0)); };
    // |E-phi|² + |E-theta|² and the power density it carries.
    auto power = [&](int i) { return SquaredMagnitude(ePhi(i)) + SquaredMagnitude(eTheta(i)); };
    auto density = [&](int i) { return power(i) / PlotWaveImpedance; };

    const double peak = PlotPeakDensity;
    const double area = PlotSphereArea;
    const double depth = DbDepth;
    // The decibel views show `depth` decibels under the plot's peak. A cut
    // that lies wholly deeper than that (one far off the peak, or a file
    // whose peak lies far above every sample) shows them under its own
    // largest density instead: a level that no sample has is never drawn,
    // and every decibel view is 10 log10 of its linear view down to its
    // floor.
    const double depthShare = std::pow(10.0, -0.1 * depth);
    double largest = 0.0;
    for (int i = 0; i < n; ++i)
        largest = std::max(largest, density(i));
    const double top = largest > 0.0 && largest < peak * depthShare ? largest : peak;
    // Densities below this lie deeper than the depth under the top.
    const double threshold = top * depthShare;

    // The component views.
    int first = -1;
    for (int start : {8, 12, 19, 23})
        if (view >= start && view < start + 4)
            first = start;
    if (first >= 0) {
        const int place = view - first;
        if (first == 8)
            ComplexView(place, n, xOf, eTheta);
        else if (first == 12)
            ComplexView(place, n, xOf, ePhi);
        else if (first == 19)
            ComplexView(
                place, n, xOf, [&](int i) { return eTheta(i) + TimesJ(ePhi(i)); }, kHalfRoot);
        else
            ComplexView(
                place, n, xOf, [&](int i) { return eTheta(i) - TimesJ(ePhi(i)); }, kHalfRoot);
        return;
    }

    switch (view) {
    case 0:
        for (int i = 0; i < n; ++i)
            Add1(xOf(i), density(i) * YUnitFactor, clBlue);
        return;
    case 1:
    case 2: {
        // A plot whose directivity has no divisor (a loss that rounds to the
        // input power or past it) shows its gain; the directivity's views
        // draw nothing, keep the cut's angles on the bottom axis, and say why
        // on a second line of the title (the chart's title is rich text).
        DirectivityBasis basis = PlotDirectivityBasis(
            {PlotDistance, PlotPeakDensity, PlotAverageDensity, PlotInputPower, PlotStructureLoss,
             PlotGroundType, PatternCutPeakOverWholeSphere(PlotFarFieldOption)});
        if (scattering) {
            // An incident-field cut holds no power figures (the menu offers
            // no directivity): its numbers as they stand.
            const bool byPower = DirectivityOverRadiatedPower(PlotGroundType);
            basis = {byPower, byPower ? PlotInputPower - PlotStructureLoss : PlotAverageDensity,
                     nullptr};
        }
        if (const char* reason = basis.leftOut) {
            // The reason in lines of a width the chart's title holds.
            QString why;
            for (const std::string& line : WrapWords(reason, kReasonColumns))
                why += QStringLiteral("<br>") + QString::fromStdString(line);
            content.title = *content.title + QStringLiteral(" - not shown.") + why;
            NoteBottomSpan(n, xOf);
            return;
        }
        // Directivity: against the radiated power in free space and over a
        // perfect ground (the sphere's where input minus loss does not give
        // it), against the average density elsewhere (PlotDirectivityBasis).
        if (basis.divisor == 0.0)
            return;
        auto directivity = [&](double s) { return PlotDirectivity(basis, s, area); };
        const double floor = Decibels(directivity(top)) - depth;
        for (int i = 0; i < n; ++i) {
            const double s = density(i);
            double y = directivity(s);
            if (view == 2)
                y = s < threshold ? floor : Decibels(y);
            Add1(xOf(i), y * YUnitFactor, clBlue);
        }
        return;
    }
    case 3:
    case 4: {
        const double input = PlotInputPower;
        // A radiation cut without an input power has no gain (the run shows
        // none at its frequency): the gain's views draw nothing and say why,
        // as the directivity's do.
        if (!scattering && GainLeftOut(input)) {
            QString why;
            for (const std::string& line : WrapWords(kGainLeftOutReason, kReasonColumns))
                why += QStringLiteral("<br>") + QString::fromStdString(line);
            content.title = *content.title + QStringLiteral(" - not shown.") + why;
            NoteBottomSpan(n, xOf);
            return;
        }
        if (input == 0.0)
            return;
        const double floor = Decibels(area * top / input) - depth;
        for (int i = 0; i < n; ++i) {
            const double s = density(i);
            double y = s * area / input;
            if (view == 4)
                y = s < threshold ? floor : Decibels(y);
            Add1(xOf(i), y * YUnitFactor, clBlue);
        }
        return;
    }
    case 5:
        if (peak == 0.0)
            return;
        for (int i = 0; i < n; ++i)
            Add1(xOf(i), density(i) / peak * YUnitFactor, clBlue);
        return;
    case 6:
        // A zero peak puts every point on the floor.
        for (int i = 0; i < n; ++i) {
            const double s = density(i);
            const double floor = top == peak ? -depth : Decibels(top / peak) - depth;
            const double y = s < threshold || peak == 0.0 ? floor : Decibels(s / peak);
            Add1(xOf(i), y * YUnitFactor, clBlue);
        }
        return;
    case 7:
        for (int i = 0; i < n; ++i)
            Add1(xOf(i), std::sqrt(power(i)) * YUnitFactor, clBlue);
        return;
    case 27:
    case 28:
        for (int i = 0; i < n; ++i) {
            const double a = Magnitude(eTheta(i) + TimesJ(ePhi(i)));
            const double b = Magnitude(eTheta(i) - TimesJ(ePhi(i)));
            const double ratio = AxialRatioOf(a, b);
            const double y = view == 27 ? ratio : AxialRatioDecibels(std::fabs(ratio));
            Add1(xOf(i), y * YUnitFactor, clBlue);
        }
        if (view == 28)
            ApplySeriesFloor(content.series1, depth, YUnitFactor);
        return;
    default:
        break;
    }
    if (!scattering)
        return;

    // The radar cross section of kind 9: the incident amplitude is held as
    // the input power. No incident field, no cross section.
    const double e0 = PlotInputPower;
    if (e0 == 0.0)
        return;
    // 1 / wavelength² in the medium.
    const double k = PlotMuR * FreeSpacePermeability * PlotEpsR * FreeSpacePermittivity *
                     PlotFrequency * PlotFrequency;
    const double floor = Decibels(k * PlotWaveImpedance * area * top / (e0 * e0)) - depth;
    for (int i = 0; i < n; ++i) {
        const double p = power(i);
        double y = 0.0;
        if (view == 16)
            y = area * p / (e0 * e0);
        else if (view == 17)
            y = p * k * area / (e0 * e0);
        else
            y = density(i) < threshold
                    ? floor
                    : Decibels(k * PlotWaveImpedance * area * density(i) / (e0 * e0));
        Add1(xOf(i), y * YUnitFactor, clBlue);
    }
}

// The names of one near-field member: the words of the total and of the
// three components in its title.
struct NearFieldNames {
    const char* total;
    const char* components[3];
};

NearFieldNames NamesOf(std::int32_t kind)
{
    const bool electric = kind % 2 == 0;
    const int system = ((kind >= 16 ? kind - 16 : kind - 10) / 2);
    static const char* const kE[3][3] = {{"Ex Field", "Ey Field", "Ez Field"},
                                         {"Er Field", "E-phi Field", "Ez Field"},
                                         {"Er Field", "E-theta Field", "E-phi Field"}};
    static const char* const kH[3][3] = {{"Hx Field", "Hy Field", "Hz Field"},
                                         {"Hr Field", "H-phi Field", "Hz Field"},
                                         {"Hr Field", "H-theta Field", "H-phi Field"}};
    const auto& c = electric ? kE[system] : kH[system];
    return {electric ? "Total E-Field" : "Total H-Field", {c[0], c[1], c[2]}};
}

// The title words of the current near-field view.
QString NearFieldWords()
{
    const NearFieldNames names = NamesOf(PlotKind);
    if (PlotView == 0)
        return QString::fromLatin1(names.total);
    return QString::fromLatin1(names.components[(PlotView - 1) / 4]);
}

// Kinds 10-15: the near field along a line.
void Composer::NearFieldLine()
{
    const std::int32_t view = PlotView;
    if (!LeftAxis())
        return;

    const int system = (PlotKind - 10) / 2;  // 0 Cartesian, 1 cylindrical, 2 spherical
    const int axis = LineAxis == 0 || LineAxis == 1 ? LineAxis : 2;
    const TitleUnit frequency = FrequencyTitleUnit(PlotFrequencyUnit);
    const TitleUnit length = LengthTitleUnit(PlotLengthUnit);
    const Matrix* holders[3] = {FieldComponent1.get(), FieldComponent2.get(),
                                FieldComponent3.get()};
    const int rows = std::min({Rows(*holders[0]), Rows(*holders[1]), Rows(*holders[2])});
    const double lineEnd = PlotLineStart + std::max(rows - 1, 0) * PlotLineStep;
    // Rounding noise: lengths (positions along the line and fixed lengths)
    // against the largest of them, angles against a turn (Degrees). The
    // angles: the phi line of a cylindrical system, the phi and theta lines
    // of a spherical one, and the fixed angles beside them.
    const bool angleLine = (system == 1 && axis == 2) || (system == 2 && axis != 1);
    const bool c1Length = system == 0 || axis != 1;
    const bool c2Length = system == 0 || (system == 1 && axis != 0);
    const double lengths =
        LargestOf({angleLine ? 0.0 : PlotLineStart, angleLine ? 0.0 : lineEnd,
                   c1Length ? PlotCoordinate1 : 0.0, c2Length ? PlotCoordinate2 : 0.0});
    const double c1 = c1Length ? Denoised(PlotCoordinate1, lengths) : PlotCoordinate1;
    const double c2 = c2Length ? Denoised(PlotCoordinate2, lengths) : PlotCoordinate2;
    QString where;
    if (system == 0) {
        // The fixed coordinates in the unit of the position axis.
        static const char* const kNames[3][2] = {{"x", "y"}, {"y", "z"}, {"x", "z"}};
        where = QString::fromLatin1(kNames[axis][0]) + QStringLiteral(" = ") +
                FormatG(c1 * XUnitFactor) + QStringLiteral(", ") +
                QString::fromLatin1(kNames[axis][1]) + QStringLiteral(" = ") +
                FormatG(c2 * XUnitFactor) + XUnitText;
    } else if (system == 1) {
        if (axis == 0)
            where = QStringLiteral("R = ") + Length(c1, length) + QStringLiteral(", Phi = ") +
                    Degrees(c2);
        else if (axis == 1)
            where = QStringLiteral("Phi = ") + Degrees(c1) + QStringLiteral(", Z = ") +
                    Length(c2, length);
        else
            where = QStringLiteral("R = ") + Length(c1, length) + QStringLiteral(", Z = ") +
                    Length(c2, length);
    } else {
        if (axis == 0)
            where = QStringLiteral("R = ") + Length(c1, length) + QStringLiteral(", Theta = ") +
                    Degrees(c2);
        else if (axis == 1)
            where =
                QStringLiteral("Theta = ") + Degrees(c1) + QStringLiteral(", Phi = ") + Degrees(c2);
        else
            where = QStringLiteral("R = ") + Length(c1, length) + QStringLiteral(", Phi = ") +
                    Degrees(c2);
    }
    content.title = NearFieldWords() + QStringLiteral(" at ") +
                    FormatG(PlotFrequency * frequency.factor) + QLatin1Char(' ') + frequency.text +
                    QStringLiteral(" - ") + where;

    const double scale = angleLine ? 2.0 * kPi : lengths;
    auto xOf = [scale](int i) {
        return Denoised(PlotLineStart + i * PlotLineStep, scale) * XUnitFactor;
    };
    if (view == 0) {
        const int n = rows;
        for (int i = 0; i < n; ++i) {
            const auto row = static_cast<std::uint16_t>(i);
            Add1(xOf(i),
                 std::sqrt(SquaredMagnitude(Snap(holders[0]->Get(row, 0))) +
                           SquaredMagnitude(Snap(holders[1]->Get(row, 0))) +
                           SquaredMagnitude(Snap(holders[2]->Get(row, 0)))) *
                     YUnitFactor,
                 clBlue);
        }
        return;
    }
    const Matrix& c = *holders[(view - 1) / 4];
    ComplexView((view - 1) % 4, Rows(c), xOf,
                [&c](int i) { return c.Get(static_cast<std::uint16_t>(i), 0); });
}

// Kinds 16-21: the near field at one point against frequency.
void Composer::NearFieldSweep()
{
    const std::int32_t view = PlotView;
    if (!LeftAxis())
        return;

    const int system = (PlotKind - 16) / 2;
    const TitleUnit length = LengthTitleUnit(PlotLengthUnit);
    // Lengths against the largest length of the point, angles (Degrees)
    // against a turn.
    const double lengths = system == 0
                               ? LargestOf({PlotCoordinate1, PlotCoordinate2, PlotCoordinate3})
                           : system == 1 ? LargestOf({PlotCoordinate1, PlotCoordinate3})
                                         : std::fabs(PlotCoordinate1);
    const double p1 = Denoised(PlotCoordinate1, lengths);
    const double p2 = system == 0 ? Denoised(PlotCoordinate2, lengths) : PlotCoordinate2;
    const double p3 = system != 2 ? Denoised(PlotCoordinate3, lengths) : PlotCoordinate3;
    QString where;
    if (system == 0)
        where = QStringLiteral("X = ") + Length(p1, length) + QStringLiteral(", Y = ") +
                Length(p2, length) + QStringLiteral(", Z = ") + Length(p3, length);
    else if (system == 1)
        where = QStringLiteral("R = ") + Length(p1, length) + QStringLiteral(", Phi = ") +
                Degrees(p2) + QStringLiteral(", Z = ") + Length(p3, length);
    else
        where = QStringLiteral("R = ") + Length(p1, length) + QStringLiteral(", Theta = ") +
                Degrees(p2) + QStringLiteral(", Phi = ") + Degrees(p3);
    content.title = NearFieldWords() + QStringLiteral(" at ") + where;

    const Matrix* holders[3] = {FieldComponent1.get(), FieldComponent2.get(),
                                FieldComponent3.get()};
    auto xOf = [](int i) { return XValues[static_cast<std::size_t>(i)] * XUnitFactor; };
    if (view == 0) {
        const int n =
            CountWithX(std::min({Rows(*holders[0]), Rows(*holders[1]), Rows(*holders[2])}));
        for (int i = 0; i < n; ++i) {
            const auto row = static_cast<std::uint16_t>(i);
            Add1(xOf(i),
                 std::sqrt(SquaredMagnitude(Snap(holders[0]->Get(row, 0))) +
                           SquaredMagnitude(Snap(holders[1]->Get(row, 0))) +
                           SquaredMagnitude(Snap(holders[2]->Get(row, 0)))) *
                     YUnitFactor,
                 clBlue);
        }
        return;
    }
    const Matrix& c = *holders[(view - 1) / 4];
    ComplexView((view - 1) % 4, CountWithX(Rows(c)), xOf,
                [&c](int i) { return c.Get(static_cast<std::uint16_t>(i), 0); });
}

}  // namespace

ChartContent ComposePlot()
{
    Composer composer;
    composer.Compose();
    return std::move(composer.content);
}

void ApplySeriesFloor(std::vector<ChartPoint>& series, double depth, double factor)
{
    if (series.empty())
        return;
    double largest = series.front().y;
    for (const ChartPoint& p : series)
        largest = std::max(largest, p.y);
    const double floor = largest - depth * factor;
    for (ChartPoint& p : series)
        if (p.y < floor)
            p.y = floor;
}

QString FormatG(double value)
{
    QString text = QString::asprintf("%g", value);
    text.replace(QLatin1Char('.'), DecimalSymbol());
    return text;
}
