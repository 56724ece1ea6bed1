#include "files/WireFile.h"

#include "files/FileTag.h"
#include "model/CableTypes.h"
#include "model/Connections.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

using platform::BinaryReader;
using platform::BinaryReadError;
using platform::BinaryWriteError;
using platform::BinaryWriter;

// The 16-bit counts of the lists and of the file.
constexpr std::size_t kMaxCount = std::numeric_limits<std::uint16_t>::max();

bool IsImpedanceKind(std::int32_t kind)
{
    return kind == LoadKind::SeriesRL || kind == LoadKind::SeriesRC ||
           kind == LoadKind::ResistanceReactance;
}

// A load is an impedance (R-L-C ones included) or a transmission-line port
// marker.
bool IsLoadKind(std::int32_t kind)
{
    return IsImpedanceKind(kind) || kind == LoadKind::SeriesRLC || kind == LoadKind::ParallelRLC ||
           kind == LoadKind::PortMarker;
}

// The kinds of the wire's loads and sources are ones the model knows.
void CheckLoadsAndSources(const Wire& wire)
{
    for (const WireLoad* l = wire.Loads.get(); l; l = l->Next.get())
        if (!IsLoadKind(l->Kind))
            throw WireRecordError("Load of unknown kind " + std::to_string(l->Kind));
    for (const WireSource* s = wire.Sources.get(); s; s = s->Next.get())
        if (!IsImpedanceKind(s->ImpedanceKind) ||
            (s->Kind != SourceKind::Voltage && s->Kind != SourceKind::Current))
            throw WireRecordError("Source of unknown kind");
}

// A line record names a cable preset that exists and has port flags 0 or 1.
void CheckLine(const TransLine& line)
{
    if (line.CableType >= CableTypeCount)
        throw WireRecordError("Transmission line of unknown cable type " +
                              std::to_string(line.CableType));
    if (line.End1OnPort > 1 || line.End2OnPort > 1)
        throw WireRecordError("Transmission line with a damaged port flag");
}

std::uint16_t CountOf(std::size_t n, const char* what)
{
    if (n > kMaxCount)
        throw BinaryWriteError(std::string("too many ") + what + " for a wire file");
    return static_cast<std::uint16_t>(n);
}

// What a stream holds, read completely before anything reaches the model.
struct WireFileContent {
    std::vector<std::unique_ptr<Wire>> Wires;
    std::size_t Segments = 0;
    bool HasLines = false;
    std::uint16_t PortUnknowns = 0;
    std::uint8_t Lossy = 0;
    std::vector<std::unique_ptr<TransLine>> Lines;
};

WireFileContent ReadContent(BinaryReader& in, std::uint16_t version, bool withLines)
{
    WireFileContent content;
    const std::uint16_t wireCount = in.U16();
    content.Wires.reserve(wireCount);
    for (std::uint16_t i = 0; i < wireCount; ++i) {
        std::unique_ptr<Wire> wire = ReadWireEntry(in, version);
        CheckLoadsAndSources(*wire);
        content.Segments += wire->N;
        content.Wires.push_back(std::move(wire));
    }
    if (!withLines || version < TransLine::kFirstVersionWithLines)
        return content;

    content.HasLines = true;
    const std::uint16_t lineCount = in.U16();
    content.PortUnknowns = in.U16();
    content.Lossy = in.I32() == 1 ? 1 : 0;
    content.Lines.reserve(lineCount);
    for (std::uint16_t i = 0; i < lineCount; ++i) {
        auto line = std::make_unique<TransLine>();
        line->ReadRecord(in, version);
        CheckLine(*line);
        content.Lines.push_back(std::move(line));
    }
    return content;
}

// Whether the lists can take the content's segments and lines. The
// junctions are counted as the wires are appended: only appending finds
// which ends meet.
bool Fits(const WireFileContent& content, const WireList& wires, const TransLineList& lines)
{
    return wires.Total() + content.Segments <= kMaxCount &&
           lines.Count() + content.Lines.size() <= kMaxCount;
}

// Appends the content's wires in file order through one batch, so the cost
// grows with the wires read, not with the wires already in the list. When
// the junctions pass their 16-bit count the wires appended so far are taken
// back with their junctions and false is returned; on any other failure the
// same is done and the error passes on.
bool AppendWires(WireFileContent& content, WireList& wires, bool adaptToWorkspace)
{
    Wire* const lastBefore = wires.Last();
    ConnectList* const junctions = wires.Connections();
    const std::uint16_t junctionsBefore = junctions ? junctions->Count() : 0;
    const auto takeBack = [&] {
        wires.RemoveAfter(lastBefore);
        if (junctions)
            junctions->Truncate(junctionsBefore);
    };
    try {
        WireList::Batch batch(wires);
        for (std::unique_ptr<Wire>& wire : content.Wires) {
            if (adaptToWorkspace && wire->Color == AppSettings.BackgroundColor)
                wire->Color = AppSettings.ForegroundColor;
            batch.Append(std::move(wire));
        }
    } catch (const std::length_error&) {
        takeBack();
        return false;
    } catch (...) {
        takeBack();
        throw;
    }
    if (adaptToWorkspace)
        for (const Wire* w = lastBefore ? lastBefore->Next : wires.Head(); w; w = w->Next)
            w->ExtendViewExtent();
    return true;
}

}  // namespace

void WriteWireFile(BinaryWriter& out, const WireList& wires, const TransLineList& lines,
                   bool withLines)
{
    WriteFileTag(out);
    out.U16(CountOf(wires.WireCount(), "wires"));
    for (const Wire* w = wires.Head(); w; w = w->Next)
        WriteWireEntry(out, *w);
    if (!withLines)
        return;
    std::size_t lineCount = 0;
    for (const TransLine* l = lines.Head(); l; l = l->Next)
        ++lineCount;
    out.U16(CountOf(lineCount, "transmission lines"));
    out.U16(lines.PortUnknowns);
    out.I32(lines.Lossy != 0 ? 1 : 0);
    for (const TransLine* l = lines.Head(); l; l = l->Next)
        l->WriteRecord(out);
}

bool ReadWireFile(BinaryReader& in, WireList& wires, TransLineList& lines, std::uint16_t& version)
{
    return ReadWireFile(in, wires, lines, version, true);
}

bool ReadWireFile(BinaryReader& in, WireList& wires, TransLineList& lines, std::uint16_t& version,
                  bool withLines, bool adaptToWorkspace)
{
    WireFileContent content;
    try {
        version = ReadFileTag(in).Version;
        if (!WireRecordVersionKnown(version))
            return false;
        content = ReadContent(in, version, withLines);
    } catch (const BinaryReadError&) {  // WireRecordError included
        return false;
    }
    if (!Fits(content, wires, lines) || !AppendWires(content, wires, adaptToWorkspace))
        return false;
    if (content.HasLines) {
        lines.PortUnknowns = content.PortUnknowns;
        lines.Lossy = content.Lossy;
        for (std::unique_ptr<TransLine>& line : content.Lines)
            lines.Append(std::move(line));
    }
    return true;
}

bool ReadWireFile(BinaryReader& in, WireList& wires, TransLineList& lines)
{
    std::uint16_t version = 0;
    return ReadWireFile(in, wires, lines, version);
}

std::optional<std::uint16_t> WireFileWireCount(std::string_view head)
{
    if (head.size() < kWireFileHeadBytes)
        return std::nullopt;
    return static_cast<std::uint16_t>(static_cast<unsigned char>(head[8]) |
                                      static_cast<unsigned char>(head[9]) << 8);
}

std::uintmax_t WireFileMaxBytes(std::uint16_t wireCount)
{
    constexpr std::uintmax_t kLoadBytes = 32;
    constexpr std::uintmax_t kSourceBytes = 72;
    // kind, record, load count, source count
    constexpr std::uintmax_t kEntryBytes = 4 + kWireRecordMaxBytes + 2 + 2;
    // line count, port-unknown count, lossy flag
    constexpr std::uintmax_t kLinePartHead = 2 + 2 + 4;
    return kWireFileHeadBytes + std::uintmax_t{wireCount} * kEntryBytes +
           kMaxCount * (kLoadBytes + kSourceBytes) + kLinePartHead +
           kMaxCount * TransLine::kRecordSize;
}

bool SaveWireFile(const std::filesystem::path& file, const WireList& wires,
                  const TransLineList& lines, bool withLines)
{
    return platform::WriteFileAtomically(
        file, [&](BinaryWriter& out) { WriteWireFile(out, wires, lines, withLines); });
}

bool LoadWireFile(const std::filesystem::path& file, WireList& wires, TransLineList& lines)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return false;
    BinaryReader in(stream);
    return ReadWireFile(in, wires, lines);
}
