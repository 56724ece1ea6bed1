// Display units: the five unit tables and the setters that turn a unit index
// of the settings block into its factor and short text.
//
// shown value = SI value x factor; SI value = entered value / factor.
// A quantity given per length is shown as stored value / LengthUnitFactor.
#pragma once

#include "settings/AppSettings.h"

#include <array>
#include <numbers>

// Angles are kept in radians and shown in degrees: shown = radians x this.
inline constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

struct DisplayUnit {
    const char* text;  // shown exactly so, without blanks around it
    double factor;     // shown value = SI value x factor
};

// Frequency: 0 Hz, 1 KHz, 2 MHz, 3 GHz.
inline constexpr std::array<DisplayUnit, 4> FrequencyUnitTable{{
    {"Hz", 1.0},
    {"KHz", 0.001},
    {"MHz", 1e-6},
    {"GHz", 1e-9},
}};

// Lengths and, as a separate choice, cross-section sizes:
// 0 um, 1 mm, 2 cm, 3 m, 4 in, 5 ft. The inch and foot factors are the
// doubles nearest to 1/0.0254 and 1/0.3048 (the foot is not derived from the
// inch, which would be one unit in the last place higher).
inline constexpr std::array<DisplayUnit, 6> LengthUnitTable{{
    {"um", 1e6},
    {"mm", 1000.0},
    {"cm", 100.0},
    {"m", 1.0},
    {"in", 39.37007874015748},
    {"ft", 3.280839895013123},
}};

// Inductance: 0 pH, 1 nH, 2 uH, 3 mH, 4 H.
inline constexpr std::array<DisplayUnit, 5> InductanceUnitTable{{
    {"pH", 1e12},
    {"nH", 1e9},
    {"uH", 1e6},
    {"mH", 1000.0},
    {"H", 1.0},
}};

// Capacitance: 0 pF, 1 nF, 2 uF, 3 mF, 4 F.
inline constexpr std::array<DisplayUnit, 5> CapacitanceUnitTable{{
    {"pF", 1e12},
    {"nF", 1e9},
    {"uF", 1e6},
    {"mF", 1000.0},
    {"F", 1.0},
}};

// Each setter reads its index field; when the index lies inside its table it
// writes the factor and copies the unit text (with its terminator) into the
// text field. An index outside the table changes nothing, so factor and text
// always belong to the last index that was inside the table.
void SetFrequencyUnit(AppSettingsBlock& settings = AppSettings);
void SetLengthUnit(AppSettingsBlock& settings = AppSettings);
void SetRadiusUnit(AppSettingsBlock& settings = AppSettings);
void SetInductanceUnit(AppSettingsBlock& settings = AppSettings);
void SetCapacitanceUnit(AppSettingsBlock& settings = AppSettings);

// The largest factor by which a dialog's conversion from shown to stored
// units (length, cross section, inductance, capacitance) multiplies a typed
// number, at least 1: a number that stays finite times this factor stays
// finite in every such conversion.
double LargestStoredPerShown(const AppSettingsBlock& settings = AppSettings);
