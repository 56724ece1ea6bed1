/*
 * Writes plot headers into string streams and reads them back, checking byte order, the return to
 * offset 0 from another position, and the empty result for short input.
 */
#include "files/FileTag.h"

#include <gtest/gtest.h>
#include <sstream>

using platform::BinaryReader;
using platform::BinaryWriter;

TEST(FileTag, PlotHeaderIsTwelveBytesOfWordVersionAndKind)
{
    std::ostringstream out;
    BinaryWriter w(out);
    WritePlotHeader(w, 0x01020304);
    const std::string bytes = out.str();
    // The explicit length keeps the zero byte in the expected string; the kind 0x01020304 appears
    // lowest byte first.
    EXPECT_EQ(bytes, std::string("VELMOR\x55\x00\x04\x03\x02\x01", 12));
}

TEST(FileTag, PlotHeaderIsReadFromTheStartWhateverThePosition)
{
    std::ostringstream out;
    BinaryWriter w(out);
    WritePlotHeader(w, 7);
    w.F64(1.5);  // the body
    std::istringstream in(out.str());
    BinaryReader r(in);
    r.Skip(16);  // anywhere in the file
    const auto header = ReadPlotHeader(r);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->PlotKind, 7);
    EXPECT_EQ(header->Tag.Version, 85);
    EXPECT_DOUBLE_EQ(r.F64(), 1.5);  // left at the body
}

TEST(FileTag, AnyWordIsAcceptedAndAShortHeaderIsRefused)
{
    std::istringstream other(std::string("XXXXXX\x1b\x00\x02\x00\x00\x00", 12));
    BinaryReader r(other);
    const auto header = ReadPlotHeader(r);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->PlotKind, 2);
    EXPECT_EQ(header->Tag.Version, 27);
    EXPECT_EQ(std::string(header->Tag.Word.begin(), header->Tag.Word.end()), "XXXXXX");

    // Lengths 0 to 11 cut the header inside the word, the version and the kind; every one must
    // give no header.
    for (std::size_t n = 0; n < kPlotFileHeaderSize; ++n) {
        std::istringstream shortFile(std::string("VELMOR\x55\x00\x02\x00\x00\x00", n));
        BinaryReader rs(shortFile);
        EXPECT_FALSE(ReadPlotHeader(rs).has_value()) << n;
    }
}
