// Reading and writing the three plot sections with their wires.
#include "lobes_test_support.h"

#include "model/Arrays.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"
#include "support/SettingsGuard.h"
#include "viewers/lobes/PlotData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace lobestest;

namespace {

// The plot returned belongs to the caller and outlives the stream and reader, which end with this
// call. Errors thrown by the read pass through unchanged, which the refusal cases rely on. Bytes
// left over after the plot are not looked at here; the round trip comparison covers the whole
// length instead.
std::unique_ptr<PlotData> Read(const std::string& bytes)
{
    std::istringstream s(bytes);
    platform::BinaryReader in(s);
    return ReadPlotFile(in);
}

// Counterpart of Read: the plot goes out through memory only, so the tests can compare the result
// with the source bytes one for one.
std::string Write(const PlotData& plot)
{
    std::ostringstream s;
    platform::BinaryWriter out(s);
    WritePlotFile(out, plot);
    return s.str();
}

// Where the wire section begins: just after the environment block.
struct WireOffsetCase {
    // Doubles as the suffix of the generated test name, so it must be unique within the suite and
    // hold only letters, digits and underscores.
    const char* name;
    std::string bytes;
    // Counted from the start of the file, so any change in the size of what comes before the wires
    // shifts it.
    std::size_t offset;
    // Without this, googletest would print a failing parameter as a raw dump of the object.
    friend void PrintTo(const WireOffsetCase& c, std::ostream* os) { *os << c.name; }
};

// Only the kind word differs between the files made here; kinds 0 and 1 have the same layout up to
// the wires, hence the shared offset 191.
std::string FarBytes(std::int32_t kind)
{
    FarFieldFile f;
    f.kind = kind;
    return f.Bytes();
}
std::string NearBytes(std::int32_t kind)
{
    NearFieldFile f;
    f.kind = kind;
    return f.Bytes();
}

class WireSectionOffset : public ::testing::TestWithParam<WireOffsetCase> {};

TEST_P(WireSectionOffset, WireSectionStartsAfterTheEnvironmentBlock)
{
    const WireOffsetCase& c = GetParam();
    // The product word of the wire section sits at the offset.
    ASSERT_GT(c.bytes.size(), c.offset + 6);
    // The word takes 6 bytes and the section's version the next 2, which together make the 8-byte
    // tag counted in the colour offset further down.
    EXPECT_EQ(c.bytes.substr(c.offset, 6), "VELMOR");
    // The environment block ends there: its last f64 is the slab width along y.
    double ly = 0;
    // Copied rather than read through a cast pointer, because an offset such as 191 - 8 = 183 need
    // not be aligned for a double.
    std::memcpy(&ly, c.bytes.data() + c.offset - 8, 8);
    EXPECT_EQ(ly, 0.2);
    // And the reader finds the wire there: the section reads whole.
    const auto plot = Read(c.bytes);
    EXPECT_EQ(plot->PlotViewExtent, 1.5f);
    EXPECT_EQ(plot->PlotSlabLy, 0.2);
    EXPECT_EQ(plot->PlotFiniteSlab, 1);
    EXPECT_EQ(plot->PlotRadialCount, 120.0);
    EXPECT_NE(plot->Wires->Head(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WireSectionOffset,
                         ::testing::Values(WireOffsetCase{"FarField0", FarBytes(0), 191},
                                           WireOffsetCase{"FarField1", FarBytes(1), 191},
                                           WireOffsetCase{"Currents", CurrentFile{}.Bytes(), 93},
                                           WireOffsetCase{"NearE3", NearBytes(3), 195},
                                           WireOffsetCase{"NearH8", NearBytes(8), 195}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlotSections, CurrentSectionGivesEachWireItsFirstCurrent)
{
    const auto plot = Read(CurrentFile{}.Bytes());
    EXPECT_EQ(plot->CurrentCount, 21);
    EXPECT_EQ(plot->Wires->Total(), 21);
    // Each entry is the sum of the segments of the wires before it: 5, 7 and 9 segments start at
    // 0, 5 and 12 and add up to the 21 currents.
    EXPECT_EQ(plot->FirstCurrentIndex, (std::vector<std::uint16_t>{0, 5, 12}));
    ASSERT_EQ(plot->PlotFrequencyCount, 2);
    EXPECT_EQ(plot->FrequencyValues[1], 2e6);
    // The last current of the second frequency: index 20 holds 21 in the real part, and the
    // imaginary part tells the frequencies apart (0 for the first, 1 for the second).
    EXPECT_EQ(plot->Currents(1)[20], complexd(21.0, 1.0));
    EXPECT_EQ(plot->Currents(0)[0], complexd(1.0, 0.0));
}

TEST(PlotSections, FarFieldGridsKeepPhiOuterThetaInner)
{
    FarFieldFile f;
    f.frequencies = {1e6, 2e6};
    // Each sample spells out its own indices, so a swapped loop order or a wrong stride gives a
    // different number.
    f.grid = [](std::size_t fr, std::size_t m, std::size_t n, complexd& ephi, complexd& etheta) {
        ephi = complexd(100.0 * fr + 10.0 * m + n, 0.5);
        etheta = complexd(-1.0, 100.0 * fr + 10.0 * m + n);
    };
    const auto plot = Read(f.Bytes());
    EXPECT_EQ(plot->PhiCount, 2);
    EXPECT_EQ(plot->ThetaCount, 3);
    // Frequency 1, phi 1, theta 2 gives 100 + 10 + 2 = 112, found at 1 * 3 + 2 = 5 because a phi
    // row holds 3 thetas.
    EXPECT_EQ(plot->Ephi(1)[1 * 3 + 2], complexd(112.0, 0.5));
    EXPECT_EQ(plot->Etheta(0)[0 * 3 + 1], complexd(-1.0, 1.0));
    EXPECT_EQ(plot->InputPowerValues[1], 2.0);
    EXPECT_EQ(plot->PlotOrigin[2], 0.03);
    EXPECT_EQ(plot->PlotGroundZ, -0.5);
}

TEST(PlotSections, NearFieldPointsKeepTheirThreeComponents)
{
    const auto plot = Read(NearFieldFile{}.Bytes());
    EXPECT_EQ(plot->FieldCount1, 2);
    EXPECT_EQ(plot->FieldCount2, 3);
    EXPECT_EQ(plot->PlotPlaneOption, 2);
    EXPECT_EQ(plot->PlotEpsR, 2.0);
    // The first argument picks the field component, counted from 1. Index 1 * 3 + 2 = 5 is the
    // last point of the 2 by 3 grid, so a short read would show here.
    EXPECT_EQ(plot->Near(1, 0)[1 * 3 + 2], complexd(1.0, 0.0));
    EXPECT_EQ(plot->Near(2, 0)[1 * 3 + 2], complexd(0.0, 2.0));
    EXPECT_EQ(plot->Near(3, 0)[0], complexd(0.0, 1.0));
}

// A section written back repeats the hand-over file (colours other than
// white and zero links stay as they were).
struct RoundTripCase {
    const char* name;
    std::string bytes;
    friend void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }
};

class SectionRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(SectionRoundTrip, WrittenBackEqualsTheHandOverFile)
{
    const std::string& bytes = GetParam().bytes;
    // The plot is a temporary that lives until the whole expression ends, long enough for Write to
    // use it by reference.
    EXPECT_EQ(Write(*Read(bytes)), bytes);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SectionRoundTrip,
                         ::testing::Values(RoundTripCase{"FarField", FarBytes(0)},
                                           RoundTripCase{"Scattering", FarBytes(1)},
                                           RoundTripCase{"Currents", CurrentFile{}.Bytes()},
                                           RoundTripCase{"NearCylindrical", NearBytes(4)},
                                           RoundTripCase{"NearSphericalH", NearBytes(8)}),
                         [](const auto& info) { return std::string(info.param.name); });

// The plots of models at the wire limits: more than 32,767 wires end in more
// than 65,535 places, which the plot's wire list (it makes no junctions)
// takes all the same.
TEST(PlotSections, ModelsAtTheWireLimitsRead)
{
    // 32768 is the first count beyond a signed 16-bit number, and 65535 is the largest an unsigned
    // one holds. With one segment per wire the last first-current index is 65534, which still fits
    // its 16-bit entry.
    for (const std::size_t n : {std::size_t{32768}, std::size_t{65535}}) {
        FarFieldFile f;
        f.wireSegments.assign(n, 1);
        const std::string bytes = f.Bytes();
        const auto plot = Read(bytes);
        EXPECT_EQ(plot->Wires->WireCount(), n);
        EXPECT_EQ(plot->Wires->Total(), n);
        ASSERT_EQ(plot->FirstCurrentIndex.size(), n);
        EXPECT_EQ(plot->FirstCurrentIndex.back(), n - 1);
        EXPECT_EQ(Write(*plot), bytes);
    }
}

TEST(PlotSections, WhiteWireLoadsBlackAndIsWrittenZero)
{
    FarFieldFile f;
    f.wireColor = 0xFFFFFF;
    const std::string bytes = f.Bytes();
    const auto plot = Read(bytes);
    ASSERT_NE(plot->Wires->Head(), nullptr);
    EXPECT_EQ(plot->Wires->Head()->Color, 0u);
    const std::string written = Write(*plot);
    // Equal lengths are required first, since the checks below index both strings at the same
    // places.
    ASSERT_EQ(written.size(), bytes.size());
    // The colour field of the first wire: tag (8), count (2), kind (4), then
    // t0, t1, start, end (64), N (2), section (4), a, b, radius (24).
    const std::size_t colour = 191 + 8 + 2 + 4 + 64 + 2 + 4 + 24;
    // Shows that the computed offset, 299, really lands on the white colour before the written
    // bytes there are judged.
    EXPECT_EQ(static_cast<unsigned char>(bytes[colour]), 0xFF);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(written[colour + i], 0) << i;
    // Together with the next check this confines the difference to the four colour bytes.
    EXPECT_EQ(written.substr(0, colour), bytes.substr(0, colour));
    EXPECT_EQ(written.substr(colour + 4), bytes.substr(colour + 4));
}

TEST(PlotSections, WiresKeepTheirColoursAndGrowNoViewExtent)
{
    testsupport::SettingsGuard guard;
    // Set below the 1.5 extent stored in the file, so a read that widened the global extent would
    // be noticed.
    AppSettings.ViewExtent = 0.25f;
    FarFieldFile f;
    // The background colour has to be other than white for this check, as a white wire loads as 0.
    f.wireColor = AppSettings.BackgroundColor;
    const auto plot = Read(f.Bytes());
    EXPECT_EQ(plot->Wires->Head()->Color, AppSettings.BackgroundColor);
    EXPECT_EQ(AppSettings.ViewExtent, 0.25f);
}

// Sections that must not load.
struct BadCase {
    const char* name;
    std::string bytes;
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

// The drop must not exceed the length, or the unsigned subtraction wraps round.
std::string Truncated(std::string bytes, std::size_t drop)
{
    bytes.resize(bytes.size() - drop);
    return bytes;
}

// Low byte first, as the file stores it: 27 becomes 1B 00. The string is taken by value, so calls
// can be nested to patch several fields, and its length stays the same.
std::string WithU16(std::string bytes, std::size_t at, std::uint16_t v)
{
    bytes[at] = static_cast<char>(v & 0xFF);
    bytes[at + 1] = static_cast<char>(v >> 8);
    return bytes;
}

std::string WithI32(std::string bytes, std::size_t at, std::int32_t v)
{
    // Shifting the unsigned form keeps the bytes well defined for negative values: -1 gives four
    // FF bytes.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return bytes;
}

std::string CurrentCountOff()
{
    CurrentFile c;
    // One less than the 21 segments of the file's wires, so the two counts contradict each other.
    c.currentCount = 20;
    return c.Bytes();
}

class BadSection : public ::testing::TestWithParam<BadCase> {};

// An exception of any type passes: the cases settle that the read fails, not which error it
// reports.
TEST_P(BadSection, IsRefused) { EXPECT_ANY_THROW(Read(GetParam().bytes)); }

// The patched offsets follow the header: the kind at 8, the frequency count at 12 and, in a
// far-field file, the phi and theta counts at 14 and 16. The wire kind sits at 201, after the
// section's 8-byte tag and 2-byte wire count.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSection,
    ::testing::Values(BadCase{"HeaderOnly", FarBytes(0).substr(0, 12)},
                      BadCase{"ShortHeader", FarBytes(0).substr(0, 7)},
                      BadCase{"UnknownKind", WithI32(FarBytes(0), 8, 9)},
                      BadCase{"NegativeKind", WithI32(FarBytes(0), 8, -1)},
                      BadCase{"FarFieldLastByteMissing", Truncated(FarBytes(0), 1)},
                      BadCase{"CurrentsLastByteMissing", Truncated(CurrentFile{}.Bytes(), 1)},
                      BadCase{"NearFieldLastByteMissing", Truncated(NearBytes(5), 1)},
                      BadCase{"CurrentCountBelowSegments", CurrentCountOff()},
                      BadCase{"ZeroFrequencies", WithU16(FarBytes(0), 12, 0)},
                      BadCase{"ZeroPhiCount", WithU16(FarBytes(0), 14, 0)},
                      BadCase{"ZeroThetaCount", WithU16(FarBytes(0), 16, 0)},
                      BadCase{"ZeroCurrentFrequencies", WithU16(CurrentFile{}.Bytes(), 12, 0)},
                      BadCase{"ZeroNearAxis1", WithU16(NearBytes(3), 12 + 2 + 4 + 8 + 24, 0)},
                      // Counts far beyond the file: refused before anything is allocated.
                      BadCase{
                          "HugeFarGrid",
                          WithU16(WithU16(WithU16(FarBytes(0), 12, 65535), 14, 65535), 16, 65535)},
                      BadCase{"HugeNearGrid", WithU16(NearBytes(3), 12, 65535)},
                      // The wire section: a wire of no known class.
                      BadCase{"UnknownWireKind", WithI32(FarBytes(0), 191 + 8 + 2, 5)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlotSections, WireVersionOfTheMainProgramIsRead)
{
    // The wire section's version is passed to every record; 27 reads the
    // same 130-byte Wire part as 85.
    FarFieldFile f;
    // Skips the 6-byte product word, so only the version changes; if it altered the record's
    // length, the segment count or colour checked below would be read from the wrong place.
    std::string bytes = WithU16(f.Bytes(), 191 + 6, 27);
    const auto plot = Read(bytes);
    ASSERT_NE(plot->Wires->Head(), nullptr);
    EXPECT_EQ(plot->Wires->Head()->N, 5);
    EXPECT_EQ(plot->Wires->Head()->Color, 0x0000FFu);
}

}  // namespace
