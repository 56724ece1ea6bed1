/*
 * Turns the texts of a curve dialog into a wire and appends it to the wire list, or reports why
 * not. RunCurveOk checks the texts, settles the segment count, builds and places the wire through
 * the CurveDefinition, and only then touches the model; RunCurvePreview stops at the count.
 * Refusals come back in the outcome as a CheckFailure naming the tab concerned, while a text that
 * is no number makes TextToFloat throw ConversionError, which is not caught here. Typed lengths
 * and radii are divided by their unit factor before they reach a wire.
 */
#include "dialogs/curves/CurveCore.h"

#include "dialogs/curves/DrawingHost.h"
#include "model/Helpers.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

Wire::Point3 PointOfTexts(const std::array<QString, 3>& texts, double lengthFactor)
{
    return {TextToFloat(texts[0]) / lengthFactor, TextToFloat(texts[1]) / lengthFactor,
            TextToFloat(texts[2]) / lengthFactor};
}

Wire::Point3 PointOfTexts(const std::array<QString, 9>& texts, int row, double lengthFactor)
{
    // Rows 0 to 2 take three texts each: row 2 reads the texts 6, 7 and 8.
    const std::size_t i = 3 * static_cast<std::size_t>(row);
    return {TextToFloat(texts[i]) / lengthFactor, TextToFloat(texts[i + 1]) / lengthFactor,
            TextToFloat(texts[i + 2]) / lengthFactor};
}

CurveUnits CurveUnits::FromSettings()
{
    return {AppSettings.LengthUnitFactor, AppSettings.RadiusUnitFactor, AppSettings.MaxWaveNumber};
}

CurveFrameTexts FrameTextsFromWire(const Wire& wire, double radiusFactor)
{
    CurveFrameTexts t;
    t.seg = QString::number(wire.N);
    t.section = wire.Section;
    // The reverse of the division by units.radius in RunCurveOk. Resistivity, permittivity and
    // permeability carry no unit factor in either direction.
    t.r1 = FloatToText(wire.A * radiusFactor);
    t.r2 = FloatToText(wire.B * radiusFactor);
    t.res = FloatToText(wire.Resistivity);
    t.eps = FloatToText(wire.CoatingPermittivity);
    t.mu = FloatToText(wire.CoatingPermeability);
    t.thickness = FloatToText(wire.CoatingThickness * radiusFactor);
    return t;
}

int MaterialItemOf(double resistivity)
{
    QString name;
    return MaterialIndexOf(resistivity, name);
}

// Keeps the count of the length rule as it is. AutomaticCount calls this before its limit check,
// so a raised count is still held to kMaxSegmentCount.
double CurveDefinition::RaiseAutomaticCount(const Wire&, double n) const { return n; }

double AutomaticCountOfLength(double length, double maxWaveNumber)
{
    // For a wave number of 2 pi over the wavelength this is ten segments per wavelength, rounded
    // up: 0.42 wavelengths give 4.2 and so 5. A NaN length stays NaN through the test below and is
    // left for AutomaticCount to refuse.
    const double n = std::ceil(5.0 * length * maxWaveNumber / std::numbers::pi);
    // A wire keeps at least one segment, also when it is too short for the
    // rule to give one.
    return n < 1.0 ? 1.0 : n;
}

std::optional<std::uint16_t> AutomaticCount(const CurveDefinition& definition,
                                            const CurveUnits& units)
{
    std::unique_ptr<Wire> scratch = definition.NewWire();
    // Placeholder attributes: the length rule needs only the placed geometry, and the scratch wire
    // is dropped on return.
    scratch->SetSectionAndMaterial(1, SectionKind::Circular, 1.0, 1.0, 0.0, 1.0, 1.0, 0.0);
    definition.Place(*scratch, std::nullopt);
    const double length = scratch->LengthBetween(scratch->T0, scratch->T1);
    double n = AutomaticCountOfLength(length, units.maxWaveNumber);
    n = definition.RaiseAutomaticCount(*scratch, n);
    // Also refuses a length that did not come out finite.
    if (!(n <= kMaxSegmentCount))
        return std::nullopt;
    return static_cast<std::uint16_t>(n);
}

namespace {

std::optional<CheckFailure> CheckSection(const CurveFrameTexts& frame)
{
    // Only the sign matters here, so the texts are not converted by the unit factor. r2 is read
    // only for the shapes with two dimensions, and only once r1 has passed.
    switch (frame.section) {
    case SectionKind::Circular:
        if (TextToFloat(frame.r1) <= 0.0)
            return CheckFailure{QStringLiteral("Invalid cross section radius"),
                                CurveTab::Attributes};
        break;
    case SectionKind::Square:
    case SectionKind::Flat:
    case SectionKind::Triangular:
        if (TextToFloat(frame.r1) <= 0.0)
            return CheckFailure{QStringLiteral("Invalid cross section width"),
                                CurveTab::Attributes};
        break;
    case SectionKind::Elliptical:
    case SectionKind::Rectangular:
        if (TextToFloat(frame.r1) <= 0.0 || TextToFloat(frame.r2) <= 0.0)
            return CheckFailure{QStringLiteral("Invalid cross section dimensions"),
                                CurveTab::Attributes};
        break;
    default:
        break;
    }
    return std::nullopt;
}

CheckFailure SegmentsFailure() { return {CurveMessage::InvalidSegments, CurveTab::Attributes}; }

}  // namespace

CurveOkOutcome RunCurveOk(const CurveDefinition& definition, CurveFrameTexts& frame,
                          const std::optional<Wire::Point3>& pastedFirst, const CurveUnits& units,
                          WireList& list)
{
    CurveOkOutcome outcome;
    if (auto failure = definition.Check(false)) {
        outcome.failure = failure;
        return outcome;
    }
    const double typed = TextToFloat(frame.seg);
    // A count is whole: a fraction is refused, not rounded.
    if (typed < 0.0 || typed != std::trunc(typed) || typed > kMaxSegmentCount) {
        outcome.failure = SegmentsFailure();
        return outcome;
    }
    if (auto failure = CheckSection(frame)) {
        outcome.failure = failure;
        return outcome;
    }
    if (TextToFloat(frame.thickness) < 0.0) {
        outcome.failure =
            CheckFailure{QStringLiteral("Invalid coating thickness"), CurveTab::Materials};
        return outcome;
    }

    std::unique_ptr<Wire> wire = definition.NewWire();
    // A typed 0 asks for the automatic count. The count goes back into the frame text because it
    // is read from there again below, and it stays there even when a later check refuses the wire.
    if (typed == 0.0) {
        const std::optional<std::uint16_t> n = AutomaticCount(definition, units);
        if (!n) {
            outcome.failure = SegmentsFailure();
            return outcome;
        }
        frame.seg = QString::number(*n);
    }

    // The attributes, read in the order the dialogs always read them.
    const double thickness = TextToFloat(frame.thickness) / units.radius;
    const double mu = TextToFloat(frame.mu);
    const double eps = TextToFloat(frame.eps);
    const double res = TextToFloat(frame.res);
    const double b = TextToFloat(frame.r2) / units.radius;
    const double a = TextToFloat(frame.r1) / units.radius;
    const double count = std::ceil(TextToFloat(frame.seg));
    // A count of 0 or less after the automatic step cannot come from a
    // number the checks passed; refuse it all the same rather than build a
    // wire without segments.
    if (!(count >= 1.0 && count <= kMaxSegmentCount)) {
        outcome.failure = SegmentsFailure();
        return outcome;
    }
    const auto n = static_cast<std::uint16_t>(count);
    wire->SetSectionAndMaterial(n, frame.section, a, b, res, eps, mu, thickness);
    // The pasted first point takes part here; AutomaticCount placed its scratch wire without it.
    definition.Place(*wire, pastedFirst);
    // A wire the wire file could not read back (ends so far apart that its
    // direction or length leaves the double range) is never stored.
    if (!wire->GeometryUsable()) {
        outcome.failure = CheckFailure{CurveMessage::NotFinite, CurveTab::Geometry};
        return outcome;
    }

    // The limit holds for the whole list, not just for the new wire. The sum is formed in double
    // so that it cannot wrap around in an integer type.
    if (static_cast<double>(list.Total()) + n > kMaxSegmentCount) {
        outcome.failure = SegmentsFailure();
        return outcome;
    }

    // Called only after the checks above have passed, so a wire they refuse never announces a
    // model change.
    HostBeforeModelChange();
    wire->ExtendViewExtent();
    // Taken before the move below, after which the local pointer no longer gives access to the
    // wire. The outcome hands it out without ownership.
    Wire* appended = wire.get();
    try {
        list.Append(std::move(wire));
    } catch (const std::length_error&) {
        // A list that refuses the wire by length_error is reported like too many segments, and
        // HostEnableRunCurrents is not reached.
        outcome.failure = SegmentsFailure();
        return outcome;
    }
    HostEnableRunCurrents();
    outcome.appended = appended;
    // A notice for the caller, not a refusal: the wire is already in the list. A resistivity of
    // exactly 1e-5 does not set it.
    outcome.highResistivity = res > 1e-5;
    return outcome;
}

// Passes true to Check where RunCurveOk passes false, and returns the count as text without
// changing a wire list or frame texts.
CurvePreviewOutcome RunCurvePreview(const CurveDefinition& definition, const CurveUnits& units)
{
    CurvePreviewOutcome outcome;
    if (auto failure = definition.Check(true)) {
        outcome.failure = failure;
        return outcome;
    }
    const std::optional<std::uint16_t> n = AutomaticCount(definition, units);
    if (!n) {
        outcome.failure = SegmentsFailure();
        return outcome;
    }
    outcome.count = QString::number(*n);
    return outcome;
}
