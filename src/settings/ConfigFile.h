// The configuration file "velmor.cfg" of the work folder: the workspace
// colours and pen width, the five display units, the confirmation choices,
// the marker settings, the significant digits and five option flags.
//
// The file is little-endian with no gaps: the tag "VELMOR", the 16-bit
// version and the preferences. The writer always produces the 65-byte
// version-85 layout; the reader accepts the older layouts by their version.
#pragma once

#include "platform/BinaryIO.h"
#include "settings/AppSettings.h"

#include <cstdint>
#include <filesystem>
#include <istream>

inline constexpr const char* ConfigurationFileName = "velmor.cfg";
inline constexpr std::uint16_t ConfigurationFileVersion = 85;
inline constexpr std::size_t ConfigurationFileSize = 65;

enum class ConfigLoadStatus {
    Missing,     // no file: every preference keeps its value
    Loaded,      // the file was read (a version without preferences changes nothing)
    Unreadable,  // the file could not be opened or ended early: nothing was changed
};

// "velmor.cfg" in the block's WorkFolder.
std::filesystem::path ConfigurationFilePath(const AppSettingsBlock& settings = AppSettings);

// Writes the version-85 layout of `settings`.
void WriteConfiguration(platform::BinaryWriter& out, const AppSettingsBlock& settings);

// Reads a configuration stream into `settings`, applying each unit index read
// through its unit setter; an index outside its unit table is refused and the
// program's default unit (SetDefaultSettings) takes its place, so no unknown
// unit reaches the plot files or the viewers. All or nothing: on a short stream BinaryReadError
// is thrown and `settings` is left exactly as it was.
void ReadConfiguration(platform::BinaryReader& in, AppSettingsBlock& settings);

// Reads the configuration file of the work folder once at start.
ConfigLoadStatus LoadConfiguration(AppSettingsBlock& settings = AppSettings);
ConfigLoadStatus LoadConfigurationFile(const std::filesystem::path& file,
                                       AppSettingsBlock& settings);

// Rewrites the configuration file of the work folder after the preferences
// changed. The new file replaces the old one only once it is completely
// written, so a failed save keeps the old file; returns false then.
bool SaveConfiguration(const AppSettingsBlock& settings = AppSettings);
bool SaveConfigurationFile(const std::filesystem::path& file, const AppSettingsBlock& settings);
