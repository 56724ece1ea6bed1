// The cable presets of the transmission lines and of the feeder calculator.
//
// Each preset is a name and six values: Z0 (ohms), the velocity factor and
// four loss values whose meaning depends on the loss model of the index:
//   - two-point model (indices 0, 1 and 3 to 8): attenuation 1 (dB per
//     100 m), frequency 1 (1e6 Hz), attenuation 2 (dB per 100 m), frequency 2
//     (1e8 Hz);
//   - RLGC model (index 2 and indices 9 to 168): K0, K1, K2 and 0.
// The index is the cable type stored with lines and projects, and the item
// index of every cable list, so the rows keep their order.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct CableType {
    const char* name;  // as the cable lists show it (some names end in a blank)
    double z0;         // nominal characteristic impedance, ohms
    double velocityFactor;
    double loss1;  // attenuation 1, or K0
    double loss2;  // frequency 1, or K1
    double loss3;  // attenuation 2, or K2
    double loss4;  // frequency 2, or 0
};

// Number of presets (indices 0 to CableTypeCount - 1).
inline constexpr int CableTypeCount = 169;

extern const std::array<CableType, CableTypeCount> CableTypeTable;

// True when the cable type uses the RLGC model (index 2 or above 8); every
// other index uses the two-point loss curve.
constexpr bool CableUsesRlgcModel(std::uint16_t cableType)
{
    return cableType == 2 || cableType > 8;
}

// The six values of preset `cableType` in the order Z0, velocity factor,
// loss 1 .. loss 4. Throws std::out_of_range for an index past the table.
void GetCableParameters(std::uint16_t cableType, double& z0, double& velocityFactor, double& loss1,
                        double& loss2, double& loss3, double& loss4);

// The entry of the transmission-line dialog's cable list: the index in three
// digits, " - " and the name ("060 - LMR-100A TMS"). Throws std::out_of_range
// for an index past the table.
std::string CableTypeListText(std::uint16_t cableType);
