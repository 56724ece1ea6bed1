/*
 * Checks the binary project settings format from both sides: blocks are written to memory and
 * compared at fixed byte offsets, then read back into a block the test has prepared. Filled
 * supplies the distinctive values, Written turns them into bytes, and ReadInto parses bytes that a
 * test may have cut, patched or extended first. Refused input has to leave the target block as it
 * was, so those tests compare it with a copy of its earlier state. The writer produces version 85,
 * so OldFile builds the older layouts by hand from one OldValues set. One test repeats the round
 * trip through real files in a temporary directory.
 */
#include "files/ProjectSettingsFile.h"

#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using platform::BinaryReader;
using platform::BinaryWriter;

namespace {

// Copies the bytes out instead of casting the pointer, because fields sit at unaligned offsets
// such as 14. There is no bounds check: offset plus the size of T must stay within the string, so
// callers assert the length first.
template <class T>
T SettingAt(const std::string& bytes, std::size_t offset)
{
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

// The defaults with every field of the file set to its own value (codes and
// indices within their ranges).
AppSettingsBlock Filled()
{
    AppSettingsBlock s;
    double v = 1.0;
    // Steps before returning, so FreqStart gets 1.25, FreqStep 1.5 and so on. No two doubles in
    // the list below share a value, which lets a swapped pair show up in a comparison.
    auto next = [&v] { return v += 0.25; };
    s.FrequencyMode = 2;
    s.FrequencyCount = 3;
    s.Frequencies = {1e6, 2e6, 4e6};
    s.SweepLog = 1;
    // A double added to the file format belongs in this list too. Left out, it would keep its
    // default, and the round trip, which reads into a default block, could not tell that it was
    // lost.
    for (double* f : {&s.FreqStart,
                      &s.FreqStep,
                      &s.FreqStop,
                      &s.HostEpsR,
                      &s.HostMuR,
                      &s.MediumEpsR,
                      &s.MediumMuR,
                      &s.FarFieldOrigin[0],
                      &s.FarFieldOrigin[1],
                      &s.FarFieldOrigin[2],
                      &s.FarFieldDistance,
                      &s.PhiStart,
                      &s.PhiStep,
                      &s.PhiStop,
                      &s.ThetaStart,
                      &s.ThetaStep,
                      &s.ThetaStop,
                      &s.NearFieldOrigin[0],
                      &s.NearFieldOrigin[1],
                      &s.NearFieldOrigin[2],
                      &s.NearXStart,
                      &s.NearXStep,
                      &s.NearXStop,
                      &s.NearYStart,
                      &s.NearYStep,
                      &s.NearYStop,
                      &s.NearZStart,
                      &s.NearZStep,
                      &s.NearZStop,
                      &s.IncidentEMajor,
                      &s.IncidentAxialRatio,
                      &s.IncidentPhaseRef,
                      &s.IncidentGamma,
                      &s.IncidentPhi,
                      &s.IncidentTheta,
                      &s.GroundHeight,
                      &s.GroundEpsR,
                      &s.GroundMuR,
                      &s.GroundConductivity,
                      &s.RefImpedance,
                      &s.QuadTolerance,
                      &s.InteractionDistance,
                      &s.NominalZ0,
                      &s.VelocityFactor,
                      &s.Att1,
                      &s.Att2,
                      &s.AttFreq1,
                      &s.AttFreq2,
                      &s.LineK0,
                      &s.LineK1,
                      &s.LineK2,
                      &s.LineInputPower,
                      &s.LineLength,
                      &s.LineRL,
                      &s.LineXL,
                      &s.InputPower,
                      &s.RadialCount,
                      &s.RadialLength,
                      &s.RadialRadius,
                      &s.SlabThickness,
                      &s.SlabLx,
                      &s.SlabLy,
                      &s.MinimumQ,
                      &s.InductorQ,
                      &s.CapacitorQ,
                      &s.TunerBalunFactor,
                      &s.TunerBalunZ0,
                      &s.TunerBalunIL,
                      &s.Cstray,
                      &s.TunerInputPower,
                      &s.TunerRs,
                      &s.TunerXs,
                      &s.TunerRL,
                      &s.TunerXL,
                      &s.LineBalunFactor,
                      &s.LineBalunZ0,
                      &s.LineBalunIL})
        *f = next();
    s.FarFieldOption = 2;
    s.NearFieldCoords = 1;
    s.NearXCount = 11;
    s.NearYCount = 12;
    s.NearZCount = 13;
    s.EnvironmentKind = 1;
    s.IncidentWave = 1;
    s.TakeLoads = 0;
    s.TakeResistivity = 1;
    s.TakeCoating = 0;
    s.NgfEnabled = 1;
    s.SizeThreshold = 1234;
    s.CurrentsDone = 1;
    s.NgfReady = 0;
    s.FarFieldDone = 1;
    s.NearEDone = 0;
    s.NearHDone = 1;
    // The largest code that is still accepted; the refusal test puts 169 in the same place. The
    // soil preset 28, slab material 31 and tuner type 6 below sit at their upper limits in the
    // same way.
    s.CableType = 168;
    // Counts from zero into the three frequencies above, so 2 is the last valid index. Shortening
    // the list would make this block unreadable.
    s.LineFreqIndex = 2;
    s.LineLoadType = 1;
    s.ExactKernel = 1;
    s.SetInputPowerOn = 0;
    s.RealGroundModel = 2;
    s.GroundTypeIndex = 28;
    s.ZeroOhmGNDs = 1;
    s.FiniteSlab = 1;
    s.SlabMaterialIndex = 31;
    s.TunerType = 6;
    s.TunerFreqIndex = 1;
    s.TunerLoadType = 2;
    s.ZinPlotType = 2;
    s.GroundZ = s.GroundHeight;  // what the reader derives for a perfect ground
    return s;
}

std::string Written(const AppSettingsBlock& s)
{
    std::ostringstream out;
    BinaryWriter w(out);
    WriteProjectSettings(w, s);
    return out.str();
}

// The two outputs follow different rules. On refusal s must keep what it held, while version may
// already carry the number found in the file, so callers preset it to 0 to see whether it was
// reported.
bool ReadInto(const std::string& bytes, AppSettingsBlock& s, std::uint16_t& version)
{
    std::istringstream in(bytes);
    BinaryReader r(in);
    return ReadProjectSettings(r, version, s);
}

}  // namespace

// Pins absolute positions, which a round trip cannot do: a change made alike in writer and reader
// would still read back, yet would break files already saved.
TEST(ProjectSettingsFile, Version85LayoutIsByteExact)
{
    const AppSettingsBlock s = Filled();
    const std::string f = Written(s);
    // Without frequencies the file takes 747 bytes: 14 up to the list, 732 of fields after it and
    // one closing byte. Three frequencies add 24, giving 771. These are assertions because the
    // reads below trust the length.
    ASSERT_EQ(f.size(), 747u + 8u * 3u);
    ASSERT_EQ(f.size(), ProjectSettingsFileSize(3));
    EXPECT_EQ(f.substr(0, 6), "VELMOR");
    EXPECT_EQ(SettingAt<std::uint16_t>(f, 6), 85);
    EXPECT_EQ(SettingAt<std::int32_t>(f, 8), 2);
    EXPECT_EQ(SettingAt<std::uint16_t>(f, 12), 3);
    EXPECT_EQ(SettingAt<double>(f, 14 + 16), 4e6);
    // First byte after the frequency list, 38 here. It moves by 8 with each frequency, so the
    // later offsets are given relative to it.
    const std::size_t E = 14 + 8 * 3;
    EXPECT_EQ(SettingAt<std::int32_t>(f, E), 1);
    EXPECT_EQ(SettingAt<double>(f, E + 4), s.FreqStart);
    EXPECT_EQ(SettingAt<double>(f, E + 52), s.MediumMuR);
    EXPECT_EQ(SettingAt<std::int32_t>(f, E + 60), 2);
    EXPECT_EQ(SettingAt<double>(f, E + 88), s.FarFieldDistance);
    EXPECT_EQ(SettingAt<double>(f, E + 136), s.ThetaStop);
    EXPECT_EQ(SettingAt<std::int32_t>(f, E + 144), 1);
    EXPECT_EQ(SettingAt<double>(f, E + 236), s.NearZStop);
    // The near-field counts are 16-bit. NearZStop ends at E + 244, so they take E + 244, 246 and
    // 248, and the incident doubles start at E + 250. IncidentTheta is the sixth of these: 250 + 5
    // * 8 = 290.
    EXPECT_EQ(SettingAt<std::uint16_t>(f, E + 248), 13);
    EXPECT_EQ(SettingAt<double>(f, E + 290), s.IncidentTheta);
    EXPECT_EQ(SettingAt<std::int32_t>(f, E + 298), 1);
    EXPECT_EQ(SettingAt<double>(f, E + 302), s.GroundHeight);
    EXPECT_EQ(SettingAt<double>(f, E + 326), s.GroundConductivity);
    EXPECT_EQ(SettingAt<std::int32_t>(f, E + 350), 1);  // NgfEnabled
    EXPECT_EQ(SettingAt<double>(f, E + 370), s.InteractionDistance);
    EXPECT_EQ(SettingAt<std::uint16_t>(f, E + 378), 1234);
    EXPECT_EQ(SettingAt<std::int32_t>(f, E + 396), 1);  // NearHDone
    EXPECT_EQ(SettingAt<std::int32_t>(f, E + 400), 168);
    EXPECT_EQ(SettingAt<double>(f, E + 468), s.LineK2);
    EXPECT_EQ(SettingAt<std::int32_t>(f, E + 476), 2);
    EXPECT_EQ(SettingAt<double>(f, E + 488), s.LineLength);
    EXPECT_EQ(SettingAt<double>(f, E + 508), s.LineXL);
    EXPECT_EQ(SettingAt<std::int32_t>(f, E + 516), 1);
    EXPECT_EQ(SettingAt<double>(f, E + 524), s.InputPower);
    EXPECT_EQ(SettingAt<std::int32_t>(f, E + 536), 28);
    EXPECT_EQ(SettingAt<double>(f, E + 560), s.RadialRadius);
    EXPECT_EQ(SettingAt<std::int32_t>(f, E + 568), 1);
    EXPECT_EQ(SettingAt<double>(f, E + 588), s.SlabLy);
    EXPECT_EQ(SettingAt<std::int32_t>(f, E + 596), 31);
    EXPECT_EQ(SettingAt<std::int32_t>(f, E + 600), 6);
    EXPECT_EQ(SettingAt<double>(f, E + 652), s.Cstray);
    EXPECT_EQ(SettingAt<std::int32_t>(f, E + 660), 1);
    EXPECT_EQ(SettingAt<double>(f, E + 680), s.TunerXs);
    EXPECT_EQ(SettingAt<std::int32_t>(f, E + 688), 2);
    EXPECT_EQ(SettingAt<double>(f, E + 724), s.LineBalunIL);
    EXPECT_EQ(static_cast<std::uint8_t>(f.back()), 2);  // ZinPlotType ends the file
}

// Reading into a default block makes a dropped field visible, since it keeps its default and the
// comparison fails. GroundZ matches because Filled sets it to the value the reader derives.
TEST(ProjectSettingsFile, Version85RoundTripsEveryField)
{
    const AppSettingsBlock written = Filled();
    AppSettingsBlock read;  // the defaults
    std::uint16_t version = 0;
    ASSERT_TRUE(ReadInto(Written(written), read, version));
    EXPECT_EQ(version, 85);
    EXPECT_TRUE(read == written);
}

TEST(ProjectSettingsFile, FlagsAreWrittenAsOneOrZero)
{
    AppSettingsBlock s = Filled();
    // A nonzero value other than 1 must be stored as 1. TakeLoads lies at E + 338, which is byte
    // 376 with three frequencies.
    s.TakeLoads = 2;
    const std::string f = Written(s);
    EXPECT_EQ(SettingAt<std::int32_t>(f, 14 + 24 + 338), 1);
    AppSettingsBlock read;
    std::uint16_t version = 0;
    ASSERT_TRUE(ReadInto(f, read, version));
    EXPECT_EQ(read.TakeLoads, 1);
}

// The reader derives GroundZ from the environment code: 1 takes the ground height, 2 gives zero, 3
// gives minus the slab thickness, so 0.01 becomes -0.01. Code 0 leaves the value alone.
// GroundHeight itself is read back unchanged in each case.
TEST(ProjectSettingsFile, GroundZFollowsTheEnvironment)
{
    struct Case {
        std::int32_t environment;
        double expected;
    };
    AppSettingsBlock s = Filled();
    s.GroundHeight = 2.5;
    s.SlabThickness = 0.01;
    for (const Case c : {Case{0, -7.0}, Case{1, 2.5}, Case{2, 0.0}, Case{3, -0.01}}) {
        s.EnvironmentKind = c.environment;
        AppSettingsBlock read;
        // A marker that none of the derivations yields, so the case for environment 0 proves that
        // the field was not touched rather than set to zero.
        read.GroundZ = -7.0;
        std::uint16_t version = 0;
        ASSERT_TRUE(ReadInto(Written(s), read, version));
        EXPECT_EQ(read.GroundZ, c.expected) << c.environment;
        EXPECT_EQ(read.GroundHeight, 2.5);
    }
}

TEST(ProjectSettingsFile, SavedFileReplacesTheOldOneAndLoadsBack)
{
    QTemporaryDir dir;
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "a.emm";
    ASSERT_TRUE(SaveProjectSettingsFile(file, Filled()));
    EXPECT_EQ(std::filesystem::file_size(file), ProjectSettingsFileSize(3));
    AppSettingsBlock read;
    std::uint16_t version = 0;
    ASSERT_TRUE(LoadProjectSettingsFile(file, version, read));
    EXPECT_TRUE(read == Filled());

    // A save that cannot complete keeps the old file.
    AppSettingsBlock broken = Filled();
    // The count and the list must agree, so this save has to fail. The size check afterwards tells
    // the files apart: the old one has 771 bytes, one with four frequencies would have 779.
    broken.FrequencyCount = 4;  // more than the list holds
    EXPECT_FALSE(SaveProjectSettingsFile(file, broken));
    EXPECT_EQ(std::filesystem::file_size(file), ProjectSettingsFileSize(3));
    EXPECT_FALSE(LoadProjectSettingsFile(file.parent_path() / "missing.emm", version, read));
}

TEST(ProjectSettingsFile, ShortDamagedOrUnknownFilesChangeNothing)
{
    const std::string good = Written(Filled());
    const AppSettingsBlock before;  // the defaults
    // Each call reads into a fresh default block, so a partial read in one case cannot hide behind
    // the result of another.
    auto refused = [&](const std::string& bytes, const char* what) {
        AppSettingsBlock read;
        std::uint16_t version = 0;
        EXPECT_FALSE(ReadInto(bytes, read, version)) << what;
        EXPECT_TRUE(read == before) << what;
    };
    // Tries each proper prefix, from the empty string to the file without its last byte, so a cut
    // inside any field is covered.
    for (std::size_t len = 0; len < good.size(); ++len)
        refused(good.substr(0, len), "truncated");

    const std::size_t E = 14 + 24;
    // Overwrites four bytes in a copy, keeping the length, so a refusal comes from the value and
    // not from truncation. It suits the 32-bit fields; offset + 4 must not pass the end.
    auto patched = [&](std::size_t offset, std::int32_t value) {
        std::string f = good;
        std::memcpy(f.data() + offset, &value, 4);
        return f;
    };
    refused(patched(8, 3), "frequency mode");
    refused(patched(E, 2), "sweep kind");
    refused(patched(E + 60, 9), "far-field option");
    refused(patched(E + 144, 3), "near-field coordinates");
    refused(patched(E + 298, 7), "environment");
    refused(patched(E + 400, 169), "cable type");
    // The limit depends on the file's own list: with three frequencies the valid indices are 0 to
    // 2.
    refused(patched(E + 476, 3), "feeder frequency index past the list");
    refused(patched(E + 496, 2), "feeder load type");
    refused(patched(E + 532, 3), "real-ground model");
    refused(patched(E + 536, 29), "soil preset");
    refused(patched(E + 568, 2), "finite slab");
    refused(patched(E + 596, 32), "slab material");
    refused(patched(E + 600, 7), "tuner type");
    refused(patched(E + 660, -2), "tuner frequency index");
    refused(patched(E + 688, 3), "tuner load type");
    std::string zin = good;
    // The chart type is the single last byte, so the four-byte patch would run past the end here.
    zin.back() = 3;
    refused(zin, "impedance chart");
    std::string badFrequency = good;
    const double nan = std::nan("");
    // Byte 22 is the second frequency, 14 + 8, so the check has to look beyond the first entry.
    std::memcpy(badFrequency.data() + 22, &nan, 8);
    refused(badFrequency, "frequency not a number");
    // Sets the count at byte 12 to zero and removes the 24 list bytes from 14 to 37, so count and
    // length still agree. The explicit length 2 is needed because a string built from a plain
    // literal would stop at the first null byte.
    std::string noFrequencies = good.substr(0, 12) + std::string("\0\0", 2) + good.substr(38);
    refused(noFrequencies, "empty frequency list");

    // Layouts the reader does not know: only the version is reported.
    for (const std::uint16_t unknown : {28, 29, 31, 34, 36, 40, 49}) {
        std::string f = good;
        std::memcpy(f.data() + 6, &unknown, 2);
        AppSettingsBlock read;
        std::uint16_t version = 0;
        EXPECT_FALSE(ReadInto(f, read, version));
        // Although the read fails, the version must come back, so that a caller can name it in a
        // message.
        EXPECT_EQ(version, unknown);
        EXPECT_TRUE(read == before);
    }
}

TEST(ProjectSettingsFile, AnyTagWordIsAccepted)
{
    std::string f = Written(Filled());
    // The replacement has six characters as well, which keeps the version and later fields at
    // their offsets.
    f.replace(0, 6, "ABCDEF");
    AppSettingsBlock read;
    std::uint16_t version = 0;
    EXPECT_TRUE(ReadInto(f, read, version));
}

// A file of a newer version is read only when it is this version's layout
// to the last byte; Open names the newer version either way.
TEST(ProjectSettingsFile, NewerVersionReadsOnlyInThisVersionsLayout)
{
    const AppSettingsBlock written = Filled();
    const std::string good = Written(written);
    struct Case {
        const char* name;
        std::uint16_t version;
        // Extra bytes matter only above version 85. There even one more byte shows a different
        // layout and the file is refused, whereas a version 85 file is still read and the trailing
        // byte ignored.
        std::string tail;  // bytes after the version-85 layout
        bool read;
    };
    const Case cases[] = {
        {"this version", 85, "", true},
        {"next version, same layout", 86, "", true},
        {"version 9999, same layout", 9999, "", true},
        {"version 9999 with a field more", 9999, std::string(8, '\0'), false},
        {"version 9999 with one byte more", 9999, std::string(1, '\1'), false},
        {"this version with a byte more", 85, std::string(1, '\1'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string f = good + c.tail;
        std::memcpy(f.data() + 6, &c.version, 2);
        AppSettingsBlock read;
        const AppSettingsBlock before = read;
        std::uint16_t version = 0;
        EXPECT_EQ(ReadInto(f, read, version), c.read);
        EXPECT_EQ(version, c.version);
        // Checks the block in both outcomes: complete when accepted, and equal to its earlier
        // state when refused.
        EXPECT_TRUE(c.read ? read == written : read == before);
        EXPECT_EQ(IsNewerFileVersion(c.version), c.version > 85);
    }
}

// The flag says whether the file could be read. Both sentences carry the file's number, and the
// first also names the layout that was used.
TEST(ProjectSettingsFile, NewerVersionTextNamesTheVersion)
{
    EXPECT_EQ(NewerVersionText(9999, true).toStdString(),
              "This project was written by a newer version of VELMOR (file version 9999). It has "
              "been opened with the layout of file version 85.");
    EXPECT_EQ(NewerVersionText(9999, false).toStdString(),
              "This project was written by a newer version of VELMOR (file version 9999). Its "
              "layout is not one this version can read.");
}

namespace {

// Values of an older file, distinct from the defaults.
struct OldValues {
    // The stored length code also sets the radius unit when read, so there is no separate value
    // for it here.
    std::int32_t frequencyUnit = 3, lengthUnit = 4;
    std::int32_t frequencyMode = 1;
    std::vector<double> frequencies = {5e6, 6e6};
    std::int32_t sweepLog = 1;
    double sweep[3] = {1e6, 2e6, 9e6};
    double media[4] = {2.0, 3.0, 4.0, 5.0};
    std::int32_t farFieldOption = 1;
    double farField[10] = {0.1, 0.2, 0.3, 50.0, 0.0, 0.1, 6.2, 0.0, 0.05, 3.1};
    std::int32_t nearCoords = 2;
    double nearField[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::uint16_t nearCounts[3] = {21, 22, 23};
    // Order: major axis, axial ratio, phase reference, gamma, phi, theta. The oldest layout stores
    // four of these in another order.
    double incident[6] = {1.5, 0.5, 0.25, 0.75, 1.25, 1.75};
    std::int32_t environment = 3;
    // Older files hold the plane's z itself, not a height or thickness, so with environment 3 this
    // value arrives in GroundZ as it stands.
    double ground = -0.02;
    double groundMedium[3] = {13.0, 1.0, 0.005};
    std::int32_t flags[5] = {1, 0, 1, 1, 0};  // incident wave, loads, resistivity, coating, NGF
    double solver[3] = {75.0, 0.002, 0.3};
    std::int32_t results[5] = {1, 1, 0, 1, 1};
};

// Writes a file of `version` in the layout that version had.
std::string OldFile(std::uint16_t version, const OldValues& v)
{
    std::ostringstream out;
    BinaryWriter w(out);
    w.Chars("VELMOR", 6);
    w.U16(version);
    // The oldest layout differs in order as well as content: environment, three flags and ground
    // come before the far field. It has no near-field grid, ground medium or solver values, and
    // two result flags instead of five.
    if (version <= 20) {
        w.I32(v.frequencyUnit);
        w.I32(v.lengthUnit);
        w.I32(v.frequencyMode);
        w.U16(static_cast<std::uint16_t>(v.frequencies.size()));
        for (double f : v.frequencies)
            w.F64(f);
        w.I32(v.sweepLog);
        for (double x : v.sweep)
            w.F64(x);
        for (double x : v.media)
            w.F64(x);
        w.I32(v.environment);
        for (int i = 0; i < 3; ++i)
            w.I32(v.flags[i]);
        w.F64(v.ground);
        for (double x : v.farField)
            w.F64(x);
        w.F64(v.incident[0]);  // major axis, phi, theta, gamma
        w.F64(v.incident[4]);
        w.F64(v.incident[5]);
        w.F64(v.incident[3]);
        w.I32(v.results[0]);
        w.I32(v.results[2]);
        return out.str();
    }
    // This does not cover every layout with unit codes. Versions 23 and 24 still carry them, as
    // the next condition shows, but already have the ground medium and the two extra solver values
    // that are left out when this is true.
    const bool units = version <= 22;
    if (version <= 24) {
        w.I32(v.frequencyUnit);
        w.I32(v.lengthUnit);
    }
    w.I32(v.frequencyMode);
    w.U16(static_cast<std::uint16_t>(v.frequencies.size()));
    for (double f : v.frequencies)
        w.F64(f);
    w.I32(v.sweepLog);
    for (double x : v.sweep)
        w.F64(x);
    for (double x : v.media)
        w.F64(x);
    if (version >= 27)
        w.I32(v.farFieldOption);
    for (double x : v.farField)
        w.F64(x);
    w.I32(v.nearCoords);
    for (double x : v.nearField)
        w.F64(x);
    for (auto c : v.nearCounts)
        w.U16(c);
    for (double x : v.incident)
        w.F64(x);
    w.I32(v.environment);
    w.F64(v.ground);
    if (!units)
        for (double x : v.groundMedium)
            w.F64(x);
    // Index 3 is the coating flag, which joins the layout with version 26; before that, four flags
    // are written.
    for (int i = 0; i < 5; ++i)
        if (i != 3 || version >= 26)
            w.I32(v.flags[i]);
    w.F64(v.solver[0]);
    if (!units) {
        w.F64(v.solver[1]);
        w.F64(v.solver[2]);
    }
    for (auto r : v.results)
        w.I32(r);
    return out.str();
}

}  // namespace

// Checks OldFile itself, so a slip there is not mistaken for a reader error. Sizes exclude the
// list, here 16 bytes. From 22 to 23, three medium and two solver doubles add 40, giving 412;
// version 25 drops two unit codes, giving 404; 26 and 27 add four bytes each and reach 412 again.
TEST(ProjectSettingsFile, OlderLayoutsHaveTheirSizes)
{
    const OldValues v;
    const std::size_t n8 = 8 * v.frequencies.size();
    struct Case {
        std::uint16_t version;
        std::size_t size;
    };
    for (const Case c : {Case{20, 226}, Case{21, 372}, Case{22, 372}, Case{23, 412}, Case{24, 412},
                         Case{25, 404}, Case{26, 408}, Case{27, 412}, Case{30, 412}, Case{35, 412}})
        EXPECT_EQ(OldFile(c.version, v).size(), c.size + n8) << c.version;
}

TEST(ProjectSettingsFile, OlderLayoutsReadIntoTheSameFields)
{
    const OldValues v;
    // Both sides of each layout change are covered. Version 0 uses the same layout as 20.
    for (const std::uint16_t version : {0, 20, 21, 22, 23, 24, 25, 26, 27, 30, 35}) {
        SCOPED_TRACE(version);
        // A filled block rather than the defaults, so that fields an older file lacks can be seen
        // to keep the caller's values.
        const AppSettingsBlock before = Filled();
        AppSettingsBlock s = before;
        std::uint16_t read = 0;
        ASSERT_TRUE(ReadInto(OldFile(version, v), s, read));
        EXPECT_EQ(read, version);

        EXPECT_EQ(s.Frequencies, v.frequencies);
        EXPECT_EQ(s.FrequencyCount, 2);
        EXPECT_EQ(s.FrequencyMode, 1);
        EXPECT_EQ(s.FreqStop, 9e6);
        EXPECT_EQ(s.MediumMuR, 5.0);
        EXPECT_EQ(s.EnvironmentKind, 3);
        EXPECT_EQ(s.ThetaStop, 3.1);
        EXPECT_EQ(s.FarFieldDistance, 50.0);
        // The stored ground value is the plane's z; the height stays.
        EXPECT_EQ(s.GroundZ, -0.02);
        EXPECT_EQ(s.GroundHeight, before.GroundHeight);
        EXPECT_EQ(s.IncidentWave, 1);
        EXPECT_EQ(s.TakeResistivity, 1);
        EXPECT_EQ(s.CurrentsDone, 1);
        // Nothing of the later fields changes.
        EXPECT_EQ(s.SizeThreshold, before.SizeThreshold);
        EXPECT_EQ(s.CableType, before.CableType);
        EXPECT_EQ(s.TunerRL, before.TunerRL);
        EXPECT_EQ(s.ExactKernel, before.ExactKernel);
        EXPECT_EQ(s.InputPower, before.InputPower);
        EXPECT_EQ(s.SlabThickness, before.SlabThickness);
        EXPECT_EQ(s.RealGroundModel, before.RealGroundModel);
        EXPECT_EQ(s.ZinPlotType, before.ZinPlotType);

        // The expected 3 is set by the reader for files without this field: the block held 2
        // beforehand, so keeping the old value would fail.
        EXPECT_EQ(s.FarFieldOption, version >= 27 ? 1 : 3);
        EXPECT_EQ(s.TakeCoating, version >= 26 ? 1 : before.TakeCoating);
        // Units are taken over up to version 22 only. Files of 23 and 24 contain the codes 3 and
        // 4, but the reader has to step over them and leave the block's own units.
        const bool units = version <= 22;
        EXPECT_EQ(s.FrequencyUnitIndex, units ? 3 : before.FrequencyUnitIndex);
        EXPECT_EQ(s.LengthUnitIndex, units ? 4 : before.LengthUnitIndex);
        EXPECT_EQ(s.RadiusUnitIndex, units ? 4 : before.RadiusUnitIndex);
        EXPECT_EQ(s.FrequencyUnitFactor, before.FrequencyUnitFactor);  // not recomputed
        const bool medium = version > 22;
        EXPECT_EQ(s.GroundEpsR, medium ? 13.0 : before.GroundEpsR);
        EXPECT_EQ(s.QuadTolerance, medium ? 0.002 : before.QuadTolerance);
        EXPECT_EQ(s.RefImpedance, version > 20 ? 75.0 : before.RefImpedance);
        EXPECT_EQ(s.NearZCount, version > 20 ? 23 : before.NearZCount);
        EXPECT_EQ(s.NearFieldCoords, version > 20 ? 2 : before.NearFieldCoords);
        EXPECT_EQ(s.IncidentAxialRatio, version > 20 ? 0.5 : before.IncidentAxialRatio);
        // In the oldest layout gamma is stored after phi and theta, so this and the next line
        // would fail if the later order were used for it.
        EXPECT_EQ(s.IncidentGamma, 0.75);
        EXPECT_EQ(s.IncidentTheta, 1.75);
        EXPECT_EQ(s.NearHDone, version > 20 ? 1 : before.NearHDone);
    }
}

TEST(ProjectSettingsFile, TruncatedOlderFilesChangeNothing)
{
    const OldValues v;
    // One version for each distinct layout that OldFile can write; the length alone would not
    // separate 24 from 27, as both take 412 bytes before the list.
    for (const std::uint16_t version : {20, 22, 24, 25, 26, 27}) {
        const std::string f = OldFile(version, v);
        for (std::size_t len = 0; len < f.size(); ++len) {
            AppSettingsBlock s = Filled();
            std::uint16_t read = 0;
            EXPECT_FALSE(ReadInto(f.substr(0, len), s, read)) << version << " " << len;
            EXPECT_TRUE(s == Filled()) << version << " " << len;
        }
    }
    // A complete file can be refused for its unit code too. Version 21 is used because units are
    // taken from files of that age; code 4 passes in the test above, 6 does not.
    OldValues badUnit;
    badUnit.lengthUnit = 6;
    AppSettingsBlock s = Filled();
    std::uint16_t read = 0;
    EXPECT_FALSE(ReadInto(OldFile(21, badUnit), s, read));
    EXPECT_TRUE(s == Filled());
}
