#include "settings/ConfigFile.h"

#include "settings/DisplayUnits.h"

#include <array>
#include <fstream>
#include <system_error>
#include <utility>

namespace {

constexpr const char* kTagWord = "VELMOR";
constexpr std::size_t kTagWordSize = 6;

// The layout a version selects (everything after the tag).
enum class Layout {
    Early,          // 26 and lower: no separate cross-section unit
    Units,          // 27: colours, pen width, five units, confirmations
    Markers,        // 30 and 35: adds the source size and marker colours
    Full,           // 50 and higher: adds the digits and the option flags
    NoPreferences,  // any other version: nothing after the tag
};

Layout LayoutOf(std::uint16_t version)
{
    if (version <= 26)
        return Layout::Early;
    if (version == 27)
        return Layout::Units;
    if (version == 30 || version == 35)
        return Layout::Markers;
    if (version >= 50)
        return Layout::Full;
    return Layout::NoPreferences;
}

// The unit index read, or the program's default unit when the index lies
// outside its table: an unknown unit is not passed on.
template <std::size_t TableSize>
std::int32_t CheckedUnitIndex(std::int32_t index, const std::array<DisplayUnit, TableSize>&,
                              std::int32_t defaultIndex)
{
    return index >= 0 && static_cast<std::size_t>(index) < TableSize ? index : defaultIndex;
}

}  // namespace

std::filesystem::path ConfigurationFilePath(const AppSettingsBlock& s)
{
    return std::filesystem::path(std::string(s.WorkFolder)) / ConfigurationFileName;
}

void WriteConfiguration(platform::BinaryWriter& out, const AppSettingsBlock& s)
{
    out.Chars(kTagWord, kTagWordSize);
    out.U16(ConfigurationFileVersion);
    out.U32(s.BackgroundColor);
    out.U32(s.ForegroundColor);
    out.I32(s.PenWidth);
    out.I32(s.FrequencyUnitIndex);
    out.I32(s.LengthUnitIndex);
    out.I32(s.RadiusUnitIndex);
    out.I32(s.InductanceUnitIndex);
    out.I32(s.CapacitanceUnitIndex);
    out.U8(s.ShowMainToolbar);
    out.U8(s.AskDelWires);
    out.U8(s.AskAbort);
    out.U8(s.AskExit);
    out.F32(s.SourceSize);
    out.U32(s.SourceColor);
    out.U32(s.LoadColor);
    out.I32(s.SignificantDigits);
    out.U8(s.CalculateHfield);
    out.U8(s.CloseCharts);
    out.U8(s.PlotResults);
    out.U8(s.ShowSegments);
    out.U8(s.CommaDecimal);
}

void ReadConfiguration(platform::BinaryReader& in, AppSettingsBlock& settings)
{
    // Everything is read into a copy that replaces the block only once the
    // whole layout of the version was read.
    AppSettingsBlock s = settings;

    in.Skip(kTagWordSize);  // the tag word is not checked
    const Layout layout = LayoutOf(in.U16());
    if (layout == Layout::NoPreferences)
        return;

    AppSettingsBlock defaults;
    SetDefaultSettings(defaults);

    s.BackgroundColor = in.U32();
    s.ForegroundColor = in.U32();
    s.PenWidth = in.I32();
    s.FrequencyUnitIndex =
        CheckedUnitIndex(in.I32(), FrequencyUnitTable, defaults.FrequencyUnitIndex);
    SetFrequencyUnit(s);
    s.LengthUnitIndex = CheckedUnitIndex(in.I32(), LengthUnitTable, defaults.LengthUnitIndex);
    SetLengthUnit(s);
    if (layout == Layout::Early) {
        // The length unit also serves for cross-section sizes.
        s.RadiusUnitIndex = s.LengthUnitIndex;
    } else {
        s.RadiusUnitIndex = CheckedUnitIndex(in.I32(), LengthUnitTable, defaults.RadiusUnitIndex);
    }
    SetRadiusUnit(s);
    s.InductanceUnitIndex =
        CheckedUnitIndex(in.I32(), InductanceUnitTable, defaults.InductanceUnitIndex);
    SetInductanceUnit(s);
    s.CapacitanceUnitIndex =
        CheckedUnitIndex(in.I32(), CapacitanceUnitTable, defaults.CapacitanceUnitIndex);
    SetCapacitanceUnit(s);
    s.ShowMainToolbar = in.U8();
    s.AskDelWires = in.U8();
    s.AskAbort = in.U8();
    s.AskExit = in.U8();

    if (layout == Layout::Markers || layout == Layout::Full) {
        s.SourceSize = in.F32();
        s.SourceColor = in.U32();
        s.LoadColor = in.U32();
    }
    if (layout == Layout::Full) {
        s.SignificantDigits = in.I32();
        s.CalculateHfield = in.U8();
        s.CloseCharts = in.U8();
        s.PlotResults = in.U8();
        s.ShowSegments = in.U8();
        s.CommaDecimal = in.U8();
    }
    settings = std::move(s);
}

ConfigLoadStatus LoadConfigurationFile(const std::filesystem::path& file,
                                       AppSettingsBlock& settings)
{
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return ConfigLoadStatus::Missing;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return ConfigLoadStatus::Unreadable;
    try {
        platform::BinaryReader reader(in);
        ReadConfiguration(reader, settings);
    } catch (const platform::BinaryReadError&) {
        return ConfigLoadStatus::Unreadable;
    }
    return ConfigLoadStatus::Loaded;
}

ConfigLoadStatus LoadConfiguration(AppSettingsBlock& settings)
{
    return LoadConfigurationFile(ConfigurationFilePath(settings), settings);
}

bool SaveConfigurationFile(const std::filesystem::path& file, const AppSettingsBlock& settings)
{
    return platform::WriteFileAtomically(
        file, [&settings](platform::BinaryWriter& out) { WriteConfiguration(out, settings); });
}

bool SaveConfiguration(const AppSettingsBlock& settings)
{
    return SaveConfigurationFile(ConfigurationFilePath(settings), settings);
}
