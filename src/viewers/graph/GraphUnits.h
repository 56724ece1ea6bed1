// The display units of the XY chart viewer: the 19 unit lists with their
// item texts, caption suffixes and factors (one table for the preferences
// dialog's unit boxes, the axis captions and the plot composer), and which
// list goes with which axis of which data kind and view.
//
// A unit code is the 0-based position of an item in its list. Displayed
// value = stored SI value x factor. A suffix is a blank and the unit in
// square brackets, empty for the plain items "x1" and "None"; the
// square-wavelength and dBsw scales of the scattering sweeps (kind 7) put
// the scale behind the bracket (" [WL²]x10"), the pattern cuts inside it
// (" [WL² x10]"). "²" is U+00B2, kilo "K", micro "u".
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>

enum class UnitList {
    LengthUnits,
    FrequencyUnits,
    AngleUnits,
    CurrentUnits,
    ImpedanceUnits,
    VoltageUnits,
    ApparentPowerUnits,
    PowerUnits,
    PowerDensityUnits,
    EFieldUnits,
    HFieldUnits,
    AreaUnits,
    RatioScales,
    EfficiencyScales,
    DecibelScales,
    DbiScales,
    DbwScales,
    WavelengthAreaScales,
    DbswScales,
};

inline constexpr int kUnitListCount = 19;

struct UnitItem {
    const char* text;         // as the unit box lists it (UTF-8)
    const char* suffix;       // caption suffix (UTF-8), the pattern-cut form
    const char* sweepSuffix;  // the scattering-sweep form where it differs, else nullptr
    double factor;
};

// The items of a list, code 0 first.
std::span<const UnitItem> UnitItems(UnitList list);
// The item texts, in list order.
QStringList UnitTexts(UnitList list);
// The caption suffix of item `code`; empty for a code outside the list
// (-1 included). `sweepForm` picks the scattering sweeps' form.
QString UnitSuffix(UnitList list, int code, bool sweepForm = false);

// The entry an axis shows when its unit code lies outside the list: metres,
// hertz and degrees on the X axis, degrees for a Y angle and entry 2 (the
// stored unit, or percent for the efficiency) of every other Y list.
int DefaultUnitCode(UnitList list);

// The unit an axis shows for `code`: its caption suffix and its factor
// (displayed = stored x factor). A code outside the list takes the list's
// default entry, so a factor is never 0 and never another list's.
struct UnitChoice {
    QString suffix;
    double factor = 1.0;
};
UnitChoice ChooseUnit(UnitList list, int code, bool sweepForm = false);

// The X list of a data kind (the line axis decides for the cylindrical and
// spherical near-field lines); nothing for a kind outside 0 to 21.
std::optional<UnitList> XUnitListFor(std::int32_t plotKind, std::int32_t lineAxis);
// The Y list of a data kind, subkind and view; nothing where the view has
// no unit list.
std::optional<UnitList> YUnitListFor(std::int32_t plotKind, std::int32_t plotSubKind,
                                     std::int32_t plotView);

// An axis caption rule: the quantity word and the list whose item suffix
// follows it.
struct CaptionRule {
    QString word;
    UnitList list;
    bool sweepForm = false;  // the scattering sweeps' form of the suffixes

    // The caption for item `code` of the list: the word alone for a code
    // outside it (-1 included).
    QString Caption(int code) const { return word + UnitSuffix(list, code, sweepForm); }
};

// The rule of the X axis caption (the cut flag decides for the pattern
// cuts, the line axis for the near-field lines); nothing outside kinds 0-21.
std::optional<CaptionRule> XCaptionRule(std::int32_t plotKind, std::uint8_t cutFlag,
                                        std::int32_t lineAxis);
// The rule of the Y axis caption; nothing where the tables give none.
std::optional<CaptionRule> YCaptionRule(std::int32_t plotKind, std::int32_t plotSubKind,
                                        std::int32_t plotView);
