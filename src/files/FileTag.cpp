/*
 * Writes and reads the fixed prefix of tagged files field by field; the plot header functions
 * build on the tag functions, so both directions share one field order.
 */
#include "files/FileTag.h"

#include <istream>

void WriteFileTag(platform::BinaryWriter& out)
{
    out.Bytes(kFileTagWord, sizeof kFileTagWord);
    out.U16(kFileVersion);
}

FileTag ReadFileTag(platform::BinaryReader& in)
{
    FileTag tag;
    in.Bytes(tag.Word.data(), tag.Word.size());
    tag.Version = in.U16();
    return tag;
}

void WritePlotHeader(platform::BinaryWriter& out, std::int32_t plotKind)
{
    WriteFileTag(out);
    out.I32(plotKind);
}

std::optional<PlotFileHeader> ReadPlotHeader(platform::BinaryReader& in)
{
    std::istream& s = in.Stream();
    // Without this, a flag left by earlier reading would make the seek fail.
    s.clear();
    s.seekg(0, std::ios::beg);
    if (!s)
        return std::nullopt;
    try {
        PlotFileHeader header;
        header.Tag = ReadFileTag(in);
        header.PlotKind = in.I32();
        return header;
    } catch (const platform::BinaryReadError&) {
        return std::nullopt;
    }
}
