// The project settings file (.emm): a flat image of the project's fields of
// AppSettings, written in one fixed order without names, counts or padding.
//
// Files are written in the current layout, version 85 (747 + 8 n bytes for n
// frequencies, ending with ZinPlotType). The reader also loads the layouts
// of versions up to 20, 21/22, 23/24, 25, 26, 27/30/35 and 50 and above, each
// into the same fields, and leaves alone every field an older layout lacks.
// The same layout serves the undo snapshot and the projects of a bulk run.
//
// Reading is all or nothing: the file is read into a copy of the settings,
// checked (every count and read, every code against its range, the
// frequencies), and only a complete, sound file is committed. A short,
// damaged or unknown-version file leaves the settings exactly as they were.
//
// A file of a version newer than 85 is read only when its layout is this
// version's: the version-85 layout read to the last byte of the file. One
// with anything more (fields a newer version added) is refused; Open names
// the newer version either way (NewerVersionText).
#pragma once

#include "platform/BinaryIO.h"
#include "settings/AppSettings.h"

#include <QString>

#include <cstdint>
#include <filesystem>

// Size of a version-85 file for `frequencyCount` frequencies.
constexpr std::uint64_t ProjectSettingsFileSize(std::uint16_t frequencyCount)
{
    return 747 + 8 * std::uint64_t{frequencyCount};
}

// Writes the version-85 layout of `settings` at the writer's position
// (flags as exactly 1 or 0). Throws platform::BinaryWriteError when a write
// fails.
void WriteProjectSettings(platform::BinaryWriter& out,
                          const AppSettingsBlock& settings = AppSettings);

// Reads a project settings stream. `version` receives the file's version
// once the tag was read. Returns true when the layout of that version was
// read completely and passed the checks; then its fields are stored in
// `settings` (and, for versions 50 and above, GroundZ is derived from the
// environment). Returns false, with `settings` untouched, otherwise.
bool ReadProjectSettings(platform::BinaryReader& in, std::uint16_t& version,
                         AppSettingsBlock& settings = AppSettings);

// Writes `file` through a temporary file that replaces it only when
// everything was written, so a failed save keeps the old file.
bool SaveProjectSettingsFile(const std::filesystem::path& file,
                             const AppSettingsBlock& settings = AppSettings);
// Opens and reads `file`; false when it cannot be opened or read (settings
// untouched).
bool LoadProjectSettingsFile(const std::filesystem::path& file, std::uint16_t& version,
                             AppSettingsBlock& settings = AppSettings);

// True when `version` is newer than the version this program writes.
bool IsNewerFileVersion(std::uint16_t version);
// What Open says of a project file of a newer version: that it was opened
// with this version's layout, or that its layout cannot be read.
QString NewerVersionText(std::uint16_t version, bool opened);
