/*
 * Decides, for a plot given by its kind, sub-kind and view, which family of units each axis uses
 * and what its caption says, and supplies the texts and factors of those units. The tables at the
 * top hold the families, and a unit code is a position in one of them. The choosers come in pairs,
 * one returning the list alone and one the caption word with it; both halves of a pair have to
 * name the same list for the same plot. An empty result means a combination that has no rule here.
 * The tables are constant, so calls may come in any order.
 */
#include "viewers/graph/GraphUnits.h"

#include <array>

namespace {

// Superscript two as a literal that joins its neighbours at compile time. Texts that hold it are
// decoded with fromUtf8; fromLatin1 would show two characters instead of one.
#define SQ "\u00B2"

// An item holds the list text, the caption suffix, the suffix of the sweep form (null: the plain
// one serves) and the factor, here the number of units in one metre: 0.0254 m * 39.37007874015748
// = 1 in. Reordering the items changes what existing codes mean.
constexpr UnitItem kLength[] = {{"um", " [um]", nullptr, 1000000.0},
                                {"mm", " [mm]", nullptr, 1000.0},
                                {"cm", " [cm]", nullptr, 100.0},
                                {"m", " [m]", nullptr, 1.0},
                                {"in", " [in]", nullptr, 39.37007874015748},
                                {"ft", " [ft]", nullptr, 3.280839895013123}};
constexpr UnitItem kFrequency[] = {{"Hz", " [Hz]", nullptr, 1.0},
                                   {"KHz", " [KHz]", nullptr, 0.001},
                                   {"MHz", " [MHz]", nullptr, 1e-06},
                                   {"GHz", " [GHz]", nullptr, 1e-09}};
// The base is the radian: 57.29577951308232 is 180 / pi, which turns pi / 2 into 90 degrees.
constexpr UnitItem kAngle[] = {{"deg", " [deg]", nullptr, 57.29577951308232},
                               {"rad", " [rad]", nullptr, 1.0}};

// The families with SI prefixes: micro, milli, the unit, kilo.
#define PREFIXED(unit)                                                                             \
    {                                                                                              \
        {"u" unit, " [u" unit "]", nullptr, 1000000.0},                                            \
            {"m" unit, " [m" unit "]", nullptr, 1000.0}, {unit, " [" unit "]", nullptr, 1.0},      \
        {                                                                                          \
            "K" unit, " [K" unit "]", nullptr, 0.001                                               \
        }                                                                                          \
    }

// In these families the plain unit stands at position 2, where DefaultUnitCode looks for it. A
// current of 0.005 A reads 5 mA at position 1.
constexpr UnitItem kCurrent[] = PREFIXED("A");
constexpr UnitItem kImpedance[] = PREFIXED("Ohm");
constexpr UnitItem kVoltage[] = PREFIXED("V");
constexpr UnitItem kApparentPower[] = PREFIXED("VA");
constexpr UnitItem kPower[] = PREFIXED("W");
constexpr UnitItem kPowerDensity[] = PREFIXED("W/m" SQ);
constexpr UnitItem kEField[] = PREFIXED("V/m");
constexpr UnitItem kHField[] = PREFIXED("A/m");

// Area factors are the squares of the length factors: 39.37007874015748 squared is about
// 1550.0031. The square metre is at position 2, the default.
constexpr UnitItem kArea[] = {{"mm" SQ, " [mm" SQ "]", nullptr, 1000000.0},
                              {"cm" SQ, " [cm" SQ "]", nullptr, 10000.0},
                              {"m" SQ, " [m" SQ "]", nullptr, 1.0},
                              {"Km" SQ, " [Km" SQ "]", nullptr, 1e-06},
                              {"in" SQ, " [in" SQ "]", nullptr, 1550.0031000062},
                              {"ft" SQ, " [ft" SQ "]", nullptr, 10.76391041670972}};

constexpr UnitItem kRatio[] = {{"x100", " [x100]", nullptr, 0.01},
                               {"x10", " [x10]", nullptr, 0.1},
                               {"x1", "", nullptr, 1.0},
                               {"/10", " [/10]", nullptr, 10.0},
                               {"/100", " [/100]", nullptr, 100.0}};
// Percent sits at position 2 and so is the default: 0.85 reads 85 [%]. The last item leaves the
// fraction as it is, without a suffix.
constexpr UnitItem kEfficiency[] = {{"x10", " [x10]", nullptr, 0.1},
                                    {"/10", " [/10]", nullptr, 10.0},
                                    {"%", " [%]", nullptr, 100.0},
                                    {"None", "", nullptr, 1.0}};

// The scale families: the shown number divided by a power of ten.
#define SCALED(word)                                                                               \
    {                                                                                              \
        {word " x100", " [" word " x100]", " [" word "]x100", 0.01},                               \
            {word " x10", " [" word " x10]", " [" word "]x10", 0.1},                               \
            {word, " [" word "]", nullptr, 1.0},                                                   \
            {word " /10", " [" word " /10]", " [" word "]/10", 10.0},                              \
        {                                                                                          \
            word " /100", " [" word " /100]", " [" word "]/100", 100.0                             \
        }                                                                                          \
    }

// A scaled item has two suffixes, " [dB x10]" and " [dB]x10"; the plain one has a null sweep
// suffix and uses its ordinary one in both forms.
constexpr UnitItem kDecibel[] = SCALED("dB");
constexpr UnitItem kDbi[] = SCALED("dBi");
constexpr UnitItem kDbw[] = SCALED("dBW");
constexpr UnitItem kWavelengthArea[] = SCALED("WL" SQ);
constexpr UnitItem kDbsw[] = SCALED("dBsw");

#undef SCALED
#undef PREFIXED
#undef SQ

// UnitItems indexes this by the numeric value of UnitList, so the order must follow the
// enumerators. Two swapped entries still compile but give plots the units of another quantity, and
// a left-out entry leaves an empty span at the end.
const std::array<std::span<const UnitItem>, kUnitListCount> kLists = {
    kLength,  kFrequency,    kAngle,  kCurrent,        kImpedance, kVoltage, kApparentPower,
    kPower,   kPowerDensity, kEField, kHField,         kArea,      kRatio,   kEfficiency,
    kDecibel, kDbi,          kDbw,    kWavelengthArea, kDbsw};

// The Y list of a complex view: amplitude, real and imaginary part in
// `magnitude`, the phase in degrees or radians.
std::optional<UnitList> ComplexView(std::int32_t view, UnitList magnitude)
{
    // Phase is an angle whatever the quantity: view 1 of an impedance gives AngleUnits, while
    // views 0, 2 and 3 give ImpedanceUnits.
    if (view == 1)
        return UnitList::AngleUnits;
    if (view == 0 || view == 2 || view == 3)
        return magnitude;
    return std::nullopt;
}

}  // namespace

std::span<const UnitItem> UnitItems(UnitList list) { return kLists[static_cast<int>(list)]; }

QStringList UnitTexts(UnitList list)
{
    QStringList texts;
    for (const UnitItem& item : UnitItems(list))
        texts << QString::fromUtf8(item.text);
    return texts;
}

// A code outside the list gives an empty string here, where ChooseUnit falls back to the default
// unit instead.
QString UnitSuffix(UnitList list, int code, bool sweepForm)
{
    const std::span<const UnitItem> items = UnitItems(list);
    if (code < 0 || code >= static_cast<int>(items.size()))
        return QString();
    const UnitItem& item = items[static_cast<std::size_t>(code)];
    return QString::fromUtf8(sweepForm && item.sweepSuffix ? item.sweepSuffix : item.suffix);
}

// Metres are fourth in their list, hertz and degrees first in theirs. Position 2 is the plain unit
// in the remaining lists, except for efficiencies, where it is percent. Adding or removing items
// ahead of these positions calls for a new number here.
int DefaultUnitCode(UnitList list)
{
    switch (list) {
    case UnitList::LengthUnits:
        return 3;
    case UnitList::FrequencyUnits:
    case UnitList::AngleUnits:
        return 0;
    default:
        return 2;
    }
}

// Suffix and factor come from the same item, so a caption and its scaled numbers agree. Each
// default lies inside its list, which keeps the lookup in range after the fallback: code 7 for
// AngleUnits becomes 0 and gives " [deg]" with 57.29577951308232.
UnitChoice ChooseUnit(UnitList list, int code, bool sweepForm)
{
    const std::span<const UnitItem> items = UnitItems(list);
    if (code < 0 || code >= static_cast<int>(items.size()))
        code = DefaultUnitCode(list);
    const UnitItem& item = items[static_cast<std::size_t>(code)];
    return UnitChoice{
        QString::fromUtf8(sweepForm && item.sweepSuffix ? item.sweepSuffix : item.suffix),
        item.factor};
}

std::optional<UnitList> XUnitListFor(std::int32_t kind, std::int32_t lineAxis)
{
    if (kind == 0 || kind == 10 || kind == 11)
        return UnitList::LengthUnits;
    if ((kind >= 1 && kind <= 7) || (kind >= 16 && kind <= 21))
        return UnitList::FrequencyUnits;
    if (kind == 8 || kind == 9)
        return UnitList::AngleUnits;
    if (kind == 12 || kind == 13)
        return lineAxis == 0 || lineAxis == 1 ? UnitList::LengthUnits : UnitList::AngleUnits;
    // Axis 0 is an angle for these two kinds but a length for 12 and 13; XCaptionRule makes the
    // same split.
    if (kind == 14 || kind == 15)
        return lineAxis == 1 ? UnitList::LengthUnits : UnitList::AngleUnits;
    return std::nullopt;
}

// Which argument counts depends on the kind: 5 and 7 go by subKind, 2 to 4 by subKind and for some
// of them also by view, the rest by view alone. YCaptionRule names the same lists, so the two are
// to be changed together.
std::optional<UnitList> YUnitListFor(std::int32_t kind, std::int32_t subKind, std::int32_t view)
{
    using U = UnitList;
    switch (kind) {
    case 0:
    case 1:
        return ComplexView(view, U::CurrentUnits);
    case 2:
    case 3:
    case 4:
        switch (subKind) {
        case 0:
            return ComplexView(view, U::ImpedanceUnits);
        case 1:
            return ComplexView(view, U::CurrentUnits);
        case 2:
            return ComplexView(view, U::VoltageUnits);
        case 3:
            // The real part of a power is in watts, the rest in volt-amperes.
            if (view == 2)
                return U::PowerUnits;
            return ComplexView(view, U::ApparentPowerUnits);
        case 4:
            return ComplexView(view, U::RatioScales);
        case 5:
            return U::RatioScales;
        case 6:
        case 7:
        case 8:
            return U::DecibelScales;
        default:
            return std::nullopt;
        }
    case 5: {
        // These lists match, position for position, those in the table of the same name in
        // YCaptionRule: sub-kind 9 is DbwScales in both.
        static constexpr U kBudget[20] = {
            U::PowerUnits,        U::PowerUnits,        U::PowerUnits,    U::EfficiencyScales,
            U::RatioScales,       U::DbiScales,         U::RatioScales,   U::DbiScales,
            U::PowerUnits,        U::DbwScales,         U::PowerUnits,    U::DbwScales,
            U::PowerDensityUnits, U::PowerDensityUnits, U::AngleUnits,    U::AngleUnits,
            U::DecibelScales,     U::DecibelScales,     U::DecibelScales, U::DecibelScales};
        if (subKind < 0 || subKind >= 20)
            return std::nullopt;
        return kBudget[subKind];
    }
    case 7: {
        static constexpr U kScattering[9] = {
            U::AreaUnits,         U::WavelengthAreaScales, U::DbswScales,
            U::PowerUnits,        U::PowerUnits,           U::PowerDensityUnits,
            U::PowerDensityUnits, U::AngleUnits,           U::AngleUnits};
        if (subKind < 0 || subKind >= 9)
            return std::nullopt;
        return kScattering[subKind];
    }
    case 6:
        if (view == 0)
            return U::EFieldUnits;
        // Views 1 to 16 are four groups of four, each amplitude, phase, real and imaginary part.
        // View 6 gives (6 - 1) % 4 = 1, a phase.
        if (view >= 1 && view <= 16)
            return (view - 1) % 4 == 1 ? U::AngleUnits : U::EFieldUnits;
        if (view == 17)
            return U::RatioScales;
        if (view == 18)
            return U::DecibelScales;
        return std::nullopt;
    case 8:
    case 9: {
        // Views 1 to 4 exist for kind 8 alone and 16 to 18 for kind 9 alone; the other kind gets
        // nullopt at once and does not reach the component search below.
        const bool scattering = kind == 9;
        switch (view) {
        case 0:
            return U::PowerDensityUnits;
        case 1:
        case 3:
            // Both arms of ?: need a common type, which std::nullopt and a bare enumerator lack;
            // hence the explicit std::optional.
            return scattering ? std::nullopt : std::optional<U>(U::RatioScales);
        case 2:
        case 4:
            return scattering ? std::nullopt : std::optional<U>(U::DbiScales);
        case 5:
        case 27:
            return U::RatioScales;
        case 6:
        case 28:
            return U::DecibelScales;
        case 7:
            return U::EFieldUnits;
        case 16:
            return scattering ? std::optional<U>(U::AreaUnits) : std::nullopt;
        case 17:
            return scattering ? std::optional<U>(U::WavelengthAreaScales) : std::nullopt;
        case 18:
            return scattering ? std::optional<U>(U::DbswScales) : std::nullopt;
        default:
            break;
        }
        // The four components: E-theta 8-11, E-phi 12-15, E-right 19-22,
        // E-left 23-26, each amplitude, phase, real part, imaginary part.
        int first = -1;
        // The blocks do not overlap, so at most one start fits. View 20 finds 19, and 20 - 19 = 1
        // is a phase; view 29 finds none and `first` stays -1.
        for (int start : {8, 12, 19, 23})
            if (view >= start && view < start + 4)
                first = start;
        if (first < 0)
            return std::nullopt;
        return view - first == 1 ? U::AngleUnits : U::EFieldUnits;
    }
    default:
        break;
    }
    if (kind >= 10 && kind <= 21) {
        // Even kinds are electric and odd ones magnetic. Kind 13 with view 5 gives (5 - 1) % 4 = 0
        // and so HFieldUnits; with view 6 it gives AngleUnits.
        const U field = kind % 2 == 0 ? U::EFieldUnits : U::HFieldUnits;
        if (view == 0)
            return field;
        if (view >= 1 && view <= 12)
            return (view - 1) % 4 == 1 ? U::AngleUnits : field;
    }
    return std::nullopt;
}

namespace {

CaptionRule Rule(const char* word, UnitList list, bool sweepForm = false)
{
    return CaptionRule{QString::fromLatin1(word), list, sweepForm};
}

// Part `part` (0 to 3) of the four views of one complex quantity.
CaptionRule FourPart(int part, UnitList magnitude, UnitList real)
{
    // `real` has a list of its own because the real part of a power is in watts and its amplitude
    // in volt-amperes. The callers pass 0 to 3, so the default branch stands for part 3.
    switch (part) {
    case 0:
        return Rule("Amplitude", magnitude);
    case 1:
        return Rule("Phase", UnitList::AngleUnits);
    case 2:
        return Rule("Real Part", real);
    default:
        return Rule("Imaginary Part", magnitude);
    }
}

// Serves quantities whose real part has the unit of the amplitude: view 14 with `first` 12 is part
// 2, the real part. The nullopt outside the block lets YCaptionRule try one block after another.
std::optional<CaptionRule> FourPartAt(std::int32_t view, std::int32_t first, UnitList list)
{
    if (view < first || view > first + 3)
        return std::nullopt;
    return FourPart(view - first, list, list);
}

}  // namespace

// Follows the branches of XUnitListFor and adds the word. cutFlag matters for kinds 8 and 9 alone,
// lineAxis for 10 to 15 alone.
std::optional<CaptionRule> XCaptionRule(std::int32_t kind, std::uint8_t cutFlag,
                                        std::int32_t lineAxis)
{
    using U = UnitList;
    if (kind == 0)
        return Rule("Position", U::LengthUnits);
    if ((kind >= 1 && kind <= 7) || (kind >= 16 && kind <= 21))
        return Rule("Frequency", U::FrequencyUnits);
    if (kind == 8 || kind == 9)
        return Rule(cutFlag != 0 ? "Phi" : "Theta", U::AngleUnits);
    // The codes run z, x, y: 0 is z, 1 is x, and another value is taken as y.
    if (kind == 10 || kind == 11)
        return Rule(lineAxis == 0 ? "z" : lineAxis == 1 ? "x" : "y", U::LengthUnits);
    if (kind == 12 || kind == 13) {
        if (lineAxis == 0)
            return Rule("Z", U::LengthUnits);
        if (lineAxis == 1)
            return Rule("R", U::LengthUnits);
        return Rule("Phi", U::AngleUnits);
    }
    // Axis 0 means Phi here but Z for kinds 12 and 13, so the code cannot be read without the
    // kind.
    if (kind == 14 || kind == 15) {
        if (lineAxis == 0)
            return Rule("Phi", U::AngleUnits);
        if (lineAxis == 1)
            return Rule("R", U::LengthUnits);
        return Rule("Theta", U::AngleUnits);
    }
    return std::nullopt;
}

// The list in a rule equals what YUnitListFor returns for the same arguments; this adds the word
// and, for two RCS sub-kinds, the sweep form.
std::optional<CaptionRule> YCaptionRule(std::int32_t kind, std::int32_t subKind, std::int32_t view)
{
    using U = UnitList;
    switch (kind) {
    case 0:
    case 1:
        return FourPartAt(view, 0, U::CurrentUnits);
    case 2:
    case 3:
    case 4:
        switch (subKind) {
        case 0:
            return FourPartAt(view, 0, U::ImpedanceUnits);
        case 1:
            return FourPartAt(view, 0, U::CurrentUnits);
        case 2:
            return FourPartAt(view, 0, U::VoltageUnits);
        case 3:
            // FourPart has no range check of its own, and FourPartAt cannot pass a separate list
            // for the real part, so the views are limited here.
            if (view < 0 || view > 3)
                return std::nullopt;
            return FourPart(view, U::ApparentPowerUnits, U::PowerUnits);
        case 4:
            return FourPartAt(view, 0, U::RatioScales);
        case 5:
            return Rule("VSWR", U::RatioScales);
        case 6:
            return Rule("S11", U::DecibelScales);
        case 7:
            return Rule("Return Loss", U::DecibelScales);
        case 8:
            return Rule("Transmission Loss", U::DecibelScales);
        default:
            return std::nullopt;
        }
    case 5: {
        struct Entry {
            const char* word;
            U list;
        };
        static const Entry kBudget[20] = {{"Power", U::PowerUnits},
                                          {"Power", U::PowerUnits},
                                          {"Power", U::PowerUnits},
                                          {"Efficiency", U::EfficiencyScales},
                                          {"Directivity", U::RatioScales},
                                          {"Directivity", U::DbiScales},
                                          {"Gain", U::RatioScales},
                                          {"Gain", U::DbiScales},
                                          {"EIRP", U::PowerUnits},
                                          {"EIRP", U::DbwScales},
                                          {"EIRP", U::PowerUnits},
                                          {"EIRP", U::DbwScales},
                                          {"Power Density", U::PowerDensityUnits},
                                          {"Power Density", U::PowerDensityUnits},
                                          {"Theta", U::AngleUnits},
                                          {"Phi", U::AngleUnits},
                                          {"F/ R  H", U::DecibelScales},
                                          {"F/ B  H", U::DecibelScales},
                                          {"F/ R  V", U::DecibelScales},
                                          {"F/ B  V", U::DecibelScales}};
        if (subKind < 0 || subKind >= 20)
            return std::nullopt;
        return Rule(kBudget[subKind].word, kBudget[subKind].list);
    }
    case 7:
        switch (subKind) {
        case 0:
            return Rule("RCS", U::AreaUnits);
        case 1:
            // The sweep form puts the scale behind the bracket, as in " [dBsw]x10", while the RCS
            // captions of kind 9 below keep it inside.
            return Rule("RCS", U::WavelengthAreaScales, true);
        case 2:
            return Rule("RCS", U::DbswScales, true);
        case 3:
        case 4:
            return Rule("Power", U::PowerUnits);
        case 5:
        case 6:
            return Rule("Power Density", U::PowerDensityUnits);
        case 7:
            return Rule("Theta", U::AngleUnits);
        case 8:
            return Rule("Phi", U::AngleUnits);
        default:
            return std::nullopt;
        }
    case 6:
        if (view == 0)
            return Rule("E-total", U::EFieldUnits);
        if (view >= 1 && view <= 16)
            return FourPart((view - 1) % 4, U::EFieldUnits, U::EFieldUnits);
        if (view == 17)
            return Rule("Axial Ratio", U::RatioScales);
        if (view == 18)
            return Rule("Axial Ratio", U::DecibelScales);
        return std::nullopt;
    case 8:
    case 9: {
        const bool scattering = kind == 9;
        switch (view) {
        case 0:
            return Rule("Power Density", U::PowerDensityUnits);
        case 1:
        case 2:
            if (scattering)
                return std::nullopt;
            return Rule("Directivity", view == 1 ? U::RatioScales : U::DbiScales);
        case 3:
        case 4:
            if (scattering)
                return std::nullopt;
            return Rule("Gain", view == 3 ? U::RatioScales : U::DbiScales);
        case 5:
            return Rule("Radiation Pattern", U::RatioScales);
        case 6:
            return Rule("Radiation Pattern", U::DecibelScales);
        case 7:
            return Rule("E-total", U::EFieldUnits);
        case 16:
        case 17:
        case 18:
            if (!scattering)
                return std::nullopt;
            return Rule("RCS", view == 16   ? U::AreaUnits
                               : view == 17 ? U::WavelengthAreaScales
                                            : U::DbswScales);
        case 27:
            return Rule("Axial Ratio", U::RatioScales);
        case 28:
            return Rule("Axial Ratio", U::DecibelScales);
        default:
            break;
        }
        for (std::int32_t first : {8, 12, 19, 23})
            if (std::optional<CaptionRule> r = FourPartAt(view, first, U::EFieldUnits))
                return r;
        return std::nullopt;
    }
    default:
        break;
    }
    if (kind >= 10 && kind <= 21) {
        const bool electric = kind % 2 == 0;
        const U field = electric ? U::EFieldUnits : U::HFieldUnits;
        if (view == 0)
            return Rule(electric ? "E-total" : "H-total", field);
        if (view >= 1 && view <= 12)
            return FourPart((view - 1) % 4, field, field);
    }
    // Reached by a kind outside 0 to 21, or by a view outside 0 to 12 for kinds 10 to 21.
    return std::nullopt;
}
