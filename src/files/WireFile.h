// The wire file: the stream in which the model's wires travel with their
// loads and sources, optionally followed by the transmission lines.
//
//   FileTag (version 85)
//   u16 W, the number of wires
//   W entries: i32 WireKind, the wire record, u16 L and L 32-byte load
//              blocks, u16 S and S 72-byte source blocks
//   line part (".wre" files and the undo snapshot; not the wire sections of
//   plot files):
//   u16 T, u16 port-unknown count, i32 lossy flag (1 or 0),
//   T transmission-line records of 144 bytes
//
// The stream is the whole of a project's ".wre" file and of the undo
// snapshot's wires, and the wire section of the 3D viewer's plot data.
//
// Reading is all or nothing: the whole stream is read into new objects and
// checked (every read, every count, the wire kinds and records, the load and
// source kinds and segments, the line records, and the segments and lines
// the model can still take) before anything is appended to the model. The
// wires are then appended through one WireList::Batch, so a read costs in
// proportion to the stream; the junctions are counted as they are made, and
// when they would pass the junction list's 16-bit count the wires appended
// are taken back with their junctions. A stream the program wrote from a
// model always reads back into an empty model. A short, damaged or
// unknown-version stream, or one the model cannot take, appends nothing and
// leaves the view extent alone.
#pragma once

#include "platform/BinaryIO.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

class WireList;
class TransLineList;

// Writes the stream at the writer's position: the tag, the wires of the list
// with their loads and sources, and with `withLines` the line part. Counts
// are taken by walking the lists. Throws platform::BinaryWriteError when a
// write fails or a count does not fit its 16-bit field.
void WriteWireFile(platform::BinaryWriter& out, const WireList& wires, const TransLineList& lines,
                   bool withLines);

// Reads a stream and appends its wires to `wires` (joining their ends as
// WireList::Append does) and, from version 85 on, its lines to `lines`,
// whose port-unknown count and lossy flag take the file's. A wire whose
// colour equals AppSettings.BackgroundColor takes ForegroundColor, and every
// wire read raises the view extent. `version` receives the stream's version.
// Returns false, with both lists and the view extent untouched, when the
// stream is short or damaged, has a version without a known wire layout, or
// holds more than the lists can take.
bool ReadWireFile(platform::BinaryReader& in, WireList& wires, TransLineList& lines,
                  std::uint16_t& version);
bool ReadWireFile(platform::BinaryReader& in, WireList& wires, TransLineList& lines);
// The same for a stream written with or without its line part: the wire
// sections of plot files carry no lines (`withLines` false), and then nothing
// after the last wire is read. With `adaptToWorkspace` false the wires keep
// their colours and the view extent is left alone (the viewers, which have
// no workspace, take the wires as stored).
bool ReadWireFile(platform::BinaryReader& in, WireList& wires, TransLineList& lines,
                  std::uint16_t& version, bool withLines, bool adaptToWorkspace = true);

// The tag and the wire count that open every wire file.
inline constexpr std::size_t kWireFileHeadBytes = 10;
// A bound above the record of every wire kind (tested).
inline constexpr std::size_t kWireRecordMaxBytes = 1024;
// The wire count of a wire file's first bytes; nothing when they are fewer
// than kWireFileHeadBytes.
std::optional<std::uint16_t> WireFileWireCount(std::string_view head);
// The largest wire file, line part included, that a model of `wireCount`
// wires can give: every entry at the largest record, and one load and one
// source per segment and at most 65535 lines in all. A reader refuses a
// larger file before it reads the records.
std::uintmax_t WireFileMaxBytes(std::uint16_t wireCount);

// Writes `file` through a temporary file that replaces it only when
// everything was written, so a failed save keeps the old file.
bool SaveWireFile(const std::filesystem::path& file, const WireList& wires,
                  const TransLineList& lines, bool withLines);
// Opens and reads `file` into the lists; false when it cannot be opened or
// read (lists untouched).
bool LoadWireFile(const std::filesystem::path& file, WireList& wires, TransLineList& lines);
