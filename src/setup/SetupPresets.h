// Values behind the preset lists of the Setup page: the soils of the real
// ground and the substrate materials, in the order of their combo boxes.
// Row 0 of each table is "Custom", which writes nothing.
#pragma once

#include <array>

struct SoilPreset {
    const char* name;     // item text of ComboBox_RealGroundType (UTF-8)
    double conductivity;  // S/m, written into Edit_GConduct
    double permittivity;  // relative, written into Edit_GDielr
};

struct SubstratePreset {
    const char* name;     // item text of ComboBox_SlabMaterial
    double permittivity;  // relative, written into Edit_SDielr
    double thickness;     // m, written into Edit_SlabThickness in the length unit;
                          // 0: the thickness is left as it is
};

inline constexpr int kSoilPresetCount = 29;
inline constexpr int kSubstratePresetCount = 32;

extern const std::array<SoilPreset, kSoilPresetCount> SoilPresetTable;
extern const std::array<SubstratePreset, kSubstratePresetCount> SubstratePresetTable;
