// The widget-free part of the curve dialogs: what their OK and their count
// preview do with the texts of the edits.
//
// A dialog describes its geometry through a CurveDefinition (its own checks,
// the wire class and the setter of the chosen definition); RunCurveOk runs
// the steps every curve dialog shares: the checks in their order, the
// automatic segment count, the attributes, the final setter, the undo hook
// and the append. Texts are read with TextToFloat, so a text that is no
// number throws ConversionError; the steps that read it come before anything
// is appended, so the model is unchanged then.
//
// Counts are unsigned 16-bit in the model: a typed or automatic count above
// 65535, or a wire that would take the model's total past 65535, is refused
// with "Invalid number of segments" instead of being wrapped. A wire whose
// geometry would not be finite (Wire::GeometryUsable) is refused with
// CurveMessage::NotFinite on the geometry tab, before anything changes. A typed count
// with a fraction (2.5) is refused with the same message, not rounded; the
// taper dialogs refuse one with "Invalid number of segments per wire".
#pragma once

#include "model/Wire.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class WireList;

// The tab a failed check brings to the front.
enum class CurveTab { Geometry, Orientation, Attributes, Materials };

struct CheckFailure {
    QString message;
    CurveTab tab = CurveTab::Geometry;
};

// The largest count a wire, a tapered curve or a model may hold.
inline constexpr double kMaxSegmentCount = 65535.0;

// A point typed as three texts in the length unit, in metres: each text is
// read with TextToFloat (a text that is no number throws ConversionError) and
// divided by `lengthFactor`.
Wire::Point3 PointOfTexts(const std::array<QString, 3>& texts, double lengthFactor);
// Row `row` (0 to 2) of three points typed as nine texts, read the same way.
Wire::Point3 PointOfTexts(const std::array<QString, 9>& texts, int row, double lengthFactor);

// The unit factors and the wave number the dialogs convert with.
struct CurveUnits {
    double length = 1.0;         // shown length = metres x length
    double radius = 1.0;         // shown cross section = metres x radius
    double maxWaveNumber = 0.0;  // rad/m at the highest frequency in the medium
    // The factors of AppSettings.
    static CurveUnits FromSettings();
};

// Texts of the "Attributes" and "Materials" tabs of the curve dialogs.
struct CurveFrameTexts {
    QString seg = QStringLiteral("0");
    int section = 0;  // item of the section list (SectionKind)
    QString r1 = QStringLiteral("0");
    QString r2 = QStringLiteral("0");
    QString res = QStringLiteral("0");
    QString eps = QStringLiteral("1");
    QString mu = QStringLiteral("1");
    QString thickness = QStringLiteral("0");
};

// The texts that show a wire's attributes and materials, and the preset
// index of its resistivity.
CurveFrameTexts FrameTextsFromWire(const Wire& wire, double radiusFactor);
int MaterialItemOf(double resistivity);

// A dialog's geometry, built from its texts.
class CurveDefinition {
public:
    virtual ~CurveDefinition() = default;
    // The dialog's own checks, in their order: those of OK, or with `preview`
    // those of the count preview (some dialogs word them differently).
    virtual std::optional<CheckFailure> Check(bool preview) const = 0;
    // A new wire of the dialog's class.
    virtual std::unique_ptr<Wire> NewWire() const = 0;
    // Runs the setter of the chosen definition with the store flag set; the
    // setter also hands the wire its defining values. A given `first`
    // (metres) replaces the first point of the texts.
    virtual void Place(Wire& wire, const std::optional<Wire::Point3>& first) const = 0;
    // The automatic count of the placed wire after the dialog's own rule
    // (some raise it to the number of turns or to 2).
    virtual double RaiseAutomaticCount(const Wire& wire, double n) const;
};

// ceil(5 L k / pi) for a length L in metres, at least 1.
double AutomaticCountOfLength(double length, double maxWaveNumber);

// The automatic count of the geometry on a scratch wire (the texts' first
// point, never a pasted one), or nothing when it passes 65535.
std::optional<std::uint16_t> AutomaticCount(const CurveDefinition& definition,
                                            const CurveUnits& units);

struct CurveOkOutcome {
    std::optional<CheckFailure> failure;  // the check that failed; nothing was appended
    Wire* appended = nullptr;             // the new wire, owned by the list
    bool highResistivity = false;         // the resistivity is above 1e-5 ohm metres
};

// OK of a curve dialog. An automatic count is written into frame.seg before
// the attributes are read. `pastedFirst` is the exact point pasted into the
// unchanged first-point texts, if any. The host's undo hook runs once every
// check has passed, right before the append; then Run Currents is enabled.
CurveOkOutcome RunCurveOk(const CurveDefinition& definition, CurveFrameTexts& frame,
                          const std::optional<Wire::Point3>& pastedFirst, const CurveUnits& units,
                          WireList& list);

struct CurvePreviewOutcome {
    std::optional<CheckFailure> failure;
    std::optional<QString> count;  // the automatic count to show
};

// The count preview when the "Attributes" tab opens with the count 0.
CurvePreviewOutcome RunCurvePreview(const CurveDefinition& definition, const CurveUnits& units);

// Messages shared by the curve dialogs.
namespace CurveMessage {
inline const QString InvalidSegments = QStringLiteral("Invalid number of segments");
inline const QString NotFinite =
    QStringLiteral("Invalid geometry: coordinates or length not finite");
inline const QString HighResistivity =
    QStringLiteral("You have set a very high resistivity.\nNote that the resistivity of Aluminum "
                   "is 2.65E-8 and that of Copper is 1.74E-8 [Ohm m].");
}  // namespace CurveMessage
