// The tag at the start of every tagged file, and the plot file header.
//
// Every binary file the main program writes for itself or for the viewers
// begins with the 8-byte FileTag: the six letters "VELMOR" (no terminator)
// and the u16 format version, always written as 85. A plot file (the
// hand-over file "Zavuz.tmp" and the viewers' saved plots) begins with the
// 12-byte PlotFileHeader: the tag followed by the i32 PlotKind that names the
// body that follows.
//
// Readers never compare the six letters with "VELMOR": a file of the right
// layout is accepted under any word. Only the project settings, wire record
// and configuration readers act on the version; the others skip it.
#pragma once

#include "platform/BinaryIO.h"

#include <array>
#include <cstdint>
#include <optional>

inline constexpr char kFileTagWord[6] = {'V', 'E', 'L', 'M', 'O', 'R'};
inline constexpr std::uint16_t kFileVersion = 85;
inline constexpr std::size_t kFileTagSize = 8;
inline constexpr std::size_t kPlotFileHeaderSize = 12;

struct FileTag {
    std::array<char, 6> Word{};  // as read; not checked
    std::uint16_t Version = 0;
};

struct PlotFileHeader {
    FileTag Tag;
    std::int32_t PlotKind = 0;  // which plot body follows (values per viewer)
};

// Writes "VELMOR" and the version 85 at the writer's position.
void WriteFileTag(platform::BinaryWriter& out);
// Reads the eight tag bytes at the reader's position (throws BinaryReadError
// on a short read).
FileTag ReadFileTag(platform::BinaryReader& in);

// Writes the 12-byte plot header (tag, version 85, plot kind) at the writer's
// position. Every program of the suite writes its plot files through this.
void WritePlotHeader(platform::BinaryWriter& out, std::int32_t plotKind);

// Reads the plot header from the start of the file, whatever the position
// was, and leaves the stream just behind it, where the body begins. Returns
// nothing when the file is shorter than the header.
std::optional<PlotFileHeader> ReadPlotHeader(platform::BinaryReader& in);
