/*
 * Copies the chosen row of a unit table into the settings block, so that the factor and the text
 * there change together. The five setters differ in the table and fields they hand to one shared
 * helper, and each expects its index field to be written beforehand. The last function reads four
 * of the factors back to bound the conversion from shown to stored numbers.
 */
#include "settings/DisplayUnits.h"

#include <cstddef>
#include <initializer_list>
#include <span>

namespace {

// The table comes as a span rather than a template size: with one
// instantiation per table size, GCC 12 at -O3 warned of reads past the
// smaller tables' ends that cannot happen.
template <std::size_t TextSize>
void ApplyUnit(std::span<const DisplayUnit> table, std::int32_t index, double& factor,
               char (&text)[TextSize])
{
    if (index < 0 || static_cast<std::size_t>(index) >= table.size())
        return;
    const DisplayUnit& unit = table[static_cast<std::size_t>(index)];
    factor = unit.factor;
    CopySettingText(text, unit.text);
}

}  // namespace

void SetFrequencyUnit(AppSettingsBlock& s)
{
    ApplyUnit(FrequencyUnitTable, s.FrequencyUnitIndex, s.FrequencyUnitFactor, s.FrequencyUnitText);
}

void SetLengthUnit(AppSettingsBlock& s)
{
    ApplyUnit(LengthUnitTable, s.LengthUnitIndex, s.LengthUnitFactor, s.LengthUnitText);
}

void SetRadiusUnit(AppSettingsBlock& s)
{
    ApplyUnit(LengthUnitTable, s.RadiusUnitIndex, s.RadiusUnitFactor, s.RadiusUnitText);
}

void SetInductanceUnit(AppSettingsBlock& s)
{
    ApplyUnit(InductanceUnitTable, s.InductanceUnitIndex, s.InductanceUnitFactor,
              s.InductanceUnitText);
}

void SetCapacitanceUnit(AppSettingsBlock& s)
{
    ApplyUnit(CapacitanceUnitTable, s.CapacitanceUnitIndex, s.CapacitanceUnitFactor,
              s.CapacitanceUnitText);
}

double LargestStoredPerShown(const AppSettingsBlock& settings)
{
    double largest = 1.0;
    // With mm (1000) the reciprocal is 0.001 and the result stays 1; a factor of 0.5 would raise
    // it to 2. The frequency factor is left out.
    for (const double factor : {settings.LengthUnitFactor, settings.RadiusUnitFactor,
                                settings.InductanceUnitFactor, settings.CapacitanceUnitFactor})
        if (factor > 0.0 && 1.0 / factor > largest)
            largest = 1.0 / factor;
    return largest;
}
