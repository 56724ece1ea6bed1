/*
 * Checks how the preferences file is saved and loaded, byte by byte. Helpers build little-endian
 * images in memory (a six-letter word, a 16-bit version, then a payload), and the tests pass these
 * to the reader directly or write them to velmor.cfg in a temporary folder that the settings block
 * names as its WorkFolder. The results are compared with a settings block, with the bytes the
 * writer gives, or with the reported load status. The cases cover the fixed layout, the versions
 * that choose it, bad unit indices, short files and saves that fail. WorkFolder has to be set
 * before a load or save, because that is where the file is looked for.
 */
#include "platform/BinaryIO.h"
#include "settings/AppSettings.h"
#include "settings/ConfigFile.h"

#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the low size bytes of v, lowest byte first, so Put(b, 85, 2) adds 0x55, 0x00. Size must
// not exceed 4, since shifting a 32-bit value by 32 or more is undefined.
void Put(Bytes& b, std::uint32_t v, int size)
{
    for (int i = 0; i < size; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The float's bit pattern is copied with memcpy, as a pointer cast would break the aliasing rules.
// With IEEE floats, 20.0f has the bits 0x41A00000 and is stored as 00 00 A0 41.
void PutF32(Bytes& b, float f)
{
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    Put(b, v, 4);
}

// Builds the 8-byte head of a file. Exactly six characters are taken from word and its terminator
// is left out, so a shorter word would be read past its end.
Bytes Tag(std::uint16_t version, const char* word = "VELMOR")
{
    Bytes b(word, word + 6);
    Put(b, version, 2);
    return b;
}

// A full preference payload with a different value in every field.
Bytes FullPayload()
{
    Bytes b;
    Put(b, 0x00112233, 4);               // background
    Put(b, 0x00445566, 4);               // foreground
    Put(b, 7, 4);                        // pen width (values are taken as they are)
    Put(b, 3, 4);                        // frequency: GHz
    Put(b, 4, 4);                        // length: in
    Put(b, 2, 4);                        // cross-section: cm
    Put(b, 1, 4);                        // inductance: nH
    Put(b, 2, 4);                        // capacitance: uF
    b.insert(b.end(), {0, 1, 2, 3});     // tool bar off, then three distinct question bytes
    PutF32(b, 42.5f);                    // source size
    Put(b, 0x000000FF, 4);               // source colour
    Put(b, 0x00FF0000, 4);               // load colour
    Put(b, 9, 4);                        // significant digits
    b.insert(b.end(), {1, 2, 3, 4, 5});  // the five option flags, distinct
    return b;
}

// The first argument is taken by value and grows as a private copy, so the caller's bytes stay as
// they were.
Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Serialises in memory without touching the disk, which gives the expected bytes for comparison
// with a saved file.
Bytes Written(const AppSettingsBlock& s)
{
    std::ostringstream out(std::ios::binary);
    platform::BinaryWriter w(out);
    WriteConfiguration(w, s);
    const std::string text = out.str();
    return Bytes(text.begin(), text.end());
}

// Feeds bytes straight to the reader, without a file or a folder. What was read shows only in s.
void Read(const Bytes& bytes, AppSettingsBlock& s)
{
    std::istringstream in(std::string(bytes.begin(), bytes.end()), std::ios::binary);
    platform::BinaryReader r(in);
    ReadConfiguration(r, s);
}

// Replaces what an earlier loop pass left in the file. The stream closes on return, so the bytes
// are on hand for the load that follows.
void WriteFile(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Stream buffer iterators take every byte as it is, where formatted input would skip those that
// look like white space. A file that cannot be opened gives an empty vector.
Bytes ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test its own empty folder and a default settings block that points to it. The folder
// goes away with dir_, so tests leave nothing behind and cannot see each other's files.
class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test goes on with an
        // unusable folder.
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.path().toStdString();
        CopySettingText(settings_.WorkFolder, folder_.string());
    }
    // The name must match the one the load and save functions append to WorkFolder. Otherwise the
    // files prepared here would be reported as missing.
    fs::path File() const { return folder_ / "velmor.cfg"; }

    QTemporaryDir dir_;
    fs::path folder_;
    AppSettingsBlock settings_;
};

TEST_F(ConfigFileTest, NoFileKeepsTheDefaults)
{
    EXPECT_EQ(LoadConfiguration(settings_), ConfigLoadStatus::Missing);
    // The expected block gets the same folder, so the comparison turns only on what the load may
    // have changed.
    AppSettingsBlock defaults;
    CopySettingText(defaults.WorkFolder, folder_.string());
    EXPECT_EQ(settings_, defaults);
    EXPECT_STREQ(settings_.FrequencyUnitText, "MHz");
    EXPECT_STREQ(settings_.LengthUnitText, "m");
    EXPECT_STREQ(settings_.RadiusUnitText, "mm");
    EXPECT_STREQ(settings_.InductanceUnitText, "uH");
    EXPECT_STREQ(settings_.CapacitanceUnitText, "pF");
    EXPECT_EQ(settings_.SignificantDigits, 6);
    ASSERT_EQ(settings_.Frequencies.size(), 1u);
    EXPECT_EQ(settings_.Frequencies[0], 3e8);
    // This is 2 pi f / c for the one default frequency: 6.283185 * 3e8 / 2.99792458e8 is about
    // 6.28754.
    EXPECT_NEAR(settings_.MaxWaveNumber, 6.28754, 1e-5);
}

// Pins the file format to literal bytes. A round trip alone would also pass if reader and writer
// changed in the same way, and files already on disk would then be misread.
TEST(ConfigFileLayout, DefaultsGiveTheVersion85Bytes)
{
    const Bytes b = Written(AppSettingsBlock{});
    // Has to be fatal: the loop below forms iterators up to offset 60 + 5 = 65, which would run
    // past the end of a shorter result.
    ASSERT_EQ(b.size(), ConfigurationFileSize);
    struct Field {
        std::size_t offset;
        Bytes bytes;
    };
    // The entries leave no gap from 0 to 65, so each byte is checked. Colours keep red in the
    // lowest byte: yellow is 0x0000FFFF and is stored as FF FF 00 00.
    const Field fields[] = {
        {0, {'V', 'E', 'L', 'M', 'O', 'R'}},
        {6, {0x55, 0x00}},
        {8, {0x00, 0x00, 0x00, 0x00}},   // background black
        {12, {0xFF, 0xFF, 0xFF, 0x00}},  // foreground white
        {16, {2, 0, 0, 0}},              // pen width
        {20, {2, 0, 0, 0}},              // MHz
        {24, {3, 0, 0, 0}},              // m
        {28, {1, 0, 0, 0}},              // mm
        {32, {2, 0, 0, 0}},              // uH
        {36, {0, 0, 0, 0}},              // pF
        {40, {1, 0, 0, 0}},              // tool bar shown, no questions
        {44, {0x00, 0x00, 0xA0, 0x41}},  // 20.0f
        {48, {0xFF, 0xFF, 0x00, 0x00}},  // yellow
        {52, {0x00, 0x80, 0x00, 0x00}},  // green
        {56, {6, 0, 0, 0}},              // significant digits
        {60, {0, 0, 0, 0, 0}},           // option flags
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.offset);
        EXPECT_EQ(Bytes(b.begin() + f.offset, b.begin() + f.offset + f.bytes.size()), f.bytes);
    }
}

TEST(ConfigFileLayout, EveryFieldAtItsOffset)
{
    // Distinct values show swapped fields that the defaults (many zeros) hide.
    AppSettingsBlock s;
    // The bytes must come back unchanged, which fails if a field is dropped, moved or clamped. Pen
    // width 7 and option flags up to 5 must therefore survive as they are.
    Read(Concat(Tag(85), FullPayload()), s);
    EXPECT_EQ(Written(s), Concat(Tag(85), FullPayload()));
    // Looked up by name as well, since a mix-up shared by reader and writer would cancel out in
    // the round trip.
    EXPECT_EQ(s.BackgroundColor, 0x00112233u);
    EXPECT_EQ(s.SignificantDigits, 9);
}

TEST_F(ConfigFileTest, SaveWritesTheLayoutAndLoadRestoresIt)
{
    // Just the indices are set, not the factors and texts that belong to them. The file holds
    // indices alone, so the load has to work out the rest.
    settings_.FrequencyUnitIndex = 3;
    settings_.LengthUnitIndex = 4;
    settings_.CapacitanceUnitIndex = 1;
    settings_.PenWidth = 3;
    settings_.CommaDecimal = 1;
    ASSERT_TRUE(SaveConfiguration(settings_));
    EXPECT_EQ(ReadFile(File()), Written(settings_));

    // Starts from the defaults, so the GHz, in and nF found below can only come from the file. The
    // folder is not part of the file and must be given again.
    AppSettingsBlock next;
    CopySettingText(next.WorkFolder, folder_.string());
    EXPECT_EQ(LoadConfiguration(next), ConfigLoadStatus::Loaded);
    EXPECT_EQ(next.FrequencyUnitFactor, 1e-9);
    EXPECT_EQ(next.LengthUnitFactor, 39.37007874015748);
    EXPECT_EQ(next.CapacitanceUnitFactor, 1e9);
    EXPECT_STREQ(next.FrequencyUnitText, "GHz");
    EXPECT_STREQ(next.LengthUnitText, "in");
    EXPECT_STREQ(next.CapacitanceUnitText, "nF");
    EXPECT_EQ(next.PenWidth, 3);
    EXPECT_EQ(next.CommaDecimal, 1);
}

// What a version reads: the layout bands of the file's history.
enum class Band { Early, Units, Markers, Full, Nothing };

TEST_F(ConfigFileTest, VersionSelectsTheLayout)
{
    // The versions sit on both sides of each change: 26 and 27, 29 to 31, 34 to 36, 49 and 50.
    // Versions 30 and 35 are single values and not a range, while from 50 up to the 16-bit maximum
    // the full layout applies.
    const struct {
        std::uint16_t version;
        Band band;
    } cases[] = {
        {0, Band::Early},    {26, Band::Early},   {27, Band::Units},   {28, Band::Nothing},
        {29, Band::Nothing}, {30, Band::Markers}, {31, Band::Nothing}, {34, Band::Nothing},
        {35, Band::Markers}, {36, Band::Nothing}, {40, Band::Nothing}, {49, Band::Nothing},
        {50, Band::Full},    {60, Band::Full},    {84, Band::Full},    {85, Band::Full},
        {86, Band::Full},    {65535, Band::Full},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Bytes file;
        if (c.band == Band::Early) {
            // Seven 32-bit values and the four confirmation bytes: 40 bytes in all.
            file = Tag(c.version);
            Put(file, 0x00112233, 4);
            Put(file, 0x00445566, 4);
            Put(file, 1, 4);
            Put(file, 0, 4);  // Hz
            // This layout has one index for both kinds of length, so LengthUnitIndex and
            // RadiusUnitIndex must both end up as 4. Later layouts store them apart.
            Put(file, 4, 4);  // in, for lengths and cross-sections
            Put(file, 4, 4);  // H
            Put(file, 3, 4);  // mF
            file.insert(file.end(), {0, 1, 0, 1});
            ASSERT_EQ(file.size(), 40u);
        } else {
            // The file always carries the whole payload, even for versions that read less of it.
            // Bytes beyond a version's own layout must be ignored, which the default values
            // expected below prove.
            file = Concat(Tag(c.version, "XXXXXX"), FullPayload());  // the tag word is not checked
        }
        WriteFile(File(), file);

        AppSettingsBlock s;
        CopySettingText(s.WorkFolder, folder_.string());
        // Taken after the folder is set, so that an unknown version can be shown to leave the
        // whole block alone.
        const AppSettingsBlock before = s;
        ASSERT_EQ(LoadConfiguration(s), ConfigLoadStatus::Loaded);

        switch (c.band) {
        case Band::Nothing:
            // Such a version still counts as Loaded, although none of the payload is used.
            EXPECT_EQ(s, before);
            break;
        case Band::Early:
            EXPECT_EQ(s.BackgroundColor, 0x00112233u);
            EXPECT_EQ(s.ForegroundColor, 0x00445566u);
            EXPECT_EQ(s.PenWidth, 1);
            EXPECT_STREQ(s.FrequencyUnitText, "Hz");
            EXPECT_EQ(s.LengthUnitIndex, 4);
            EXPECT_EQ(s.RadiusUnitIndex, 4);
            EXPECT_STREQ(s.LengthUnitText, "in");
            EXPECT_STREQ(s.RadiusUnitText, "in");
            EXPECT_EQ(s.RadiusUnitFactor, 39.37007874015748);
            EXPECT_STREQ(s.InductanceUnitText, "H");
            EXPECT_STREQ(s.CapacitanceUnitText, "mF");
            EXPECT_EQ(s.ShowMainToolbar, 0);
            EXPECT_EQ(s.AskDelWires, 1);
            EXPECT_EQ(s.AskAbort, 0);
            EXPECT_EQ(s.AskExit, 1);
            EXPECT_EQ(s.SourceSize, 20.0f);
            EXPECT_EQ(s.SignificantDigits, 6);
            break;
        // These bands share their first fields and differ in where reading stops: after 44 bytes
        // for Units, 56 for Markers and 65 for Full.
        case Band::Units:
        case Band::Markers:
        case Band::Full:
            EXPECT_EQ(s.BackgroundColor, 0x00112233u);
            EXPECT_EQ(s.ForegroundColor, 0x00445566u);
            EXPECT_EQ(s.PenWidth, 7);
            EXPECT_STREQ(s.FrequencyUnitText, "GHz");
            EXPECT_STREQ(s.LengthUnitText, "in");
            EXPECT_EQ(s.RadiusUnitIndex, 2);
            EXPECT_STREQ(s.RadiusUnitText, "cm");
            EXPECT_EQ(s.RadiusUnitFactor, 100.0);
            EXPECT_STREQ(s.InductanceUnitText, "nH");
            EXPECT_STREQ(s.CapacitanceUnitText, "uF");
            EXPECT_EQ(s.ShowMainToolbar, 0);
            EXPECT_EQ(s.AskDelWires, 1);
            EXPECT_EQ(s.AskAbort, 2);
            EXPECT_EQ(s.AskExit, 3);
            // Source and load markers begin at offset 44, just past the end of the Units layout,
            // so the default size and yellow remain.
            if (c.band == Band::Units) {
                EXPECT_EQ(s.SourceSize, 20.0f);
                EXPECT_EQ(s.SourceColor, 0x00FFFFu);
            } else {
                EXPECT_EQ(s.SourceSize, 42.5f);
                EXPECT_EQ(s.SourceColor, 0x0000FFu);
                EXPECT_EQ(s.LoadColor, 0xFF0000u);
            }
            // The digits at offset 56 and the five flags after them belong to the Full layout
            // alone.
            if (c.band == Band::Full) {
                EXPECT_EQ(s.SignificantDigits, 9);
                EXPECT_EQ(s.CalculateHfield, 1);
                EXPECT_EQ(s.CloseCharts, 2);
                EXPECT_EQ(s.PlotResults, 3);
                EXPECT_EQ(s.ShowSegments, 4);
                EXPECT_EQ(s.CommaDecimal, 5);
            } else {
                EXPECT_EQ(s.SignificantDigits, 6);
                EXPECT_EQ(s.CalculateHfield, 0);
                EXPECT_EQ(s.CloseCharts, 0);
                EXPECT_EQ(s.PlotResults, 0);
                EXPECT_EQ(s.ShowSegments, 0);
                EXPECT_EQ(s.CommaDecimal, 0);
            }
            break;
        }
    }
}

// An index outside its table is refused for the default unit, whatever the
// unit in force before; the fields around it are read as they are.
TEST_F(ConfigFileTest, UnknownUnitIndexGivesTheDefaultUnit)
{
    struct Case {
        std::size_t offset;  // of the index in the file
        std::int32_t index;
    };
    // The indices lie beyond either end of a table. Frequency has units 0 to 3, so 7 and -1 are
    // out; lengths have 0 to 5, so 6 is the first one out.
    const Case cases[] = {{20, 7}, {20, -1}, {24, 6}, {28, -1}, {28, 1000000}, {32, 5}, {36, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " index " << c.index);
        Bytes file = Concat(Tag(85), FullPayload());
        // Overwrites one index in place, lowest byte first. The cast to unsigned comes before the
        // shift, so -1 becomes FF FF FF FF.
        for (int i = 0; i < 4; ++i)
            file[c.offset + i] =
                static_cast<std::uint8_t>(static_cast<std::uint32_t>(c.index) >> (8 * i));
        WriteFile(File(), file);
        AppSettingsBlock s;
        SetDefaultSettings(s);
        s.FrequencyUnitIndex = 0;  // units in force before the read: not the defaults
        // Each starting value differs from both the default and the file's value. Capacitance
        // starts at 4, for instance, with default 0 and file value 2, so a unit merely left in
        // place would show up.
        s.LengthUnitIndex = s.RadiusUnitIndex = 0;
        s.InductanceUnitIndex = s.CapacitanceUnitIndex = 4;
        CopySettingText(s.WorkFolder, folder_.string());
        ASSERT_EQ(LoadConfiguration(s), ConfigLoadStatus::Loaded);
        // The file's own units where the index is valid, the defaults where not.
        EXPECT_EQ(s.FrequencyUnitIndex, c.offset == 20 ? 2 : 3);
        EXPECT_STREQ(s.FrequencyUnitText, c.offset == 20 ? "MHz" : "GHz");
        EXPECT_EQ(s.FrequencyUnitFactor, c.offset == 20 ? 1e-6 : 1e-9);
        EXPECT_EQ(s.LengthUnitIndex, c.offset == 24 ? 3 : 4);
        EXPECT_STREQ(s.LengthUnitText, c.offset == 24 ? "m" : "in");
        EXPECT_EQ(s.RadiusUnitIndex, c.offset == 28 ? 1 : 2);
        EXPECT_STREQ(s.RadiusUnitText, c.offset == 28 ? "mm" : "cm");
        EXPECT_EQ(s.InductanceUnitIndex, c.offset == 32 ? 2 : 1);
        EXPECT_STREQ(s.InductanceUnitText, c.offset == 32 ? "uH" : "nH");
        EXPECT_EQ(s.CapacitanceUnitIndex, c.offset == 36 ? 0 : 2);
        EXPECT_STREQ(s.CapacitanceUnitText, c.offset == 36 ? "pF" : "uF");
        // The digits come after all the unit indices, so this shows that a refused index does not
        // stop the read.
        EXPECT_EQ(s.SignificantDigits, 9);
    }
}

// A load is all or nothing: fields read before the data runs out must not reach the caller's
// settings.
TEST_F(ConfigFileTest, TruncatedFileChangesNothingAndReportsFailure)
{
    const Bytes full = Concat(Tag(85), FullPayload());
    Bytes early = Tag(26);
    early.resize(39, 1);  // one byte short of the 40-byte early layout
    // The cuts fall in an empty file, inside the version, right after it, inside a unit index,
    // before the source size, and one byte before the end.
    const std::vector<Bytes> files = {
        Bytes{},
        Bytes(full.begin(), full.begin() + 7),
        Bytes(full.begin(), full.begin() + 8),
        Bytes(full.begin(), full.begin() + 30),
        Bytes(full.begin(), full.begin() + 44),
        Bytes(full.begin(), full.end() - 1),
        early,
    };
    for (const Bytes& file : files) {
        SCOPED_TRACE(file.size());
        WriteFile(File(), file);
        // The same block goes through all passes, so each failure must leave it ready for the next
        // load.
        const AppSettingsBlock before = settings_;
        EXPECT_EQ(LoadConfiguration(settings_), ConfigLoadStatus::Unreadable);
        EXPECT_EQ(settings_, before);
    }
    // A version-30 file needs only its own 48 bytes after the tag.
    const Bytes payload = FullPayload();
    // The 48 bytes are eight 32-bit values, four single bytes, then size and two colours: 32 + 4 +
    // 12. The digits and flags are absent, and this version must not miss them.
    WriteFile(File(), Concat(Tag(30), Bytes(payload.begin(), payload.begin() + 48)));
    EXPECT_EQ(LoadConfiguration(settings_), ConfigLoadStatus::Loaded);
    EXPECT_EQ(settings_.SourceSize, 42.5f);
}

// Limits the size of every file this process writes, so that writes beyond
// it fail (with EFBIG instead of the default signal); restores both on exit.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        // The signal is ignored before the limit drops, since its default action would end the
        // process at the first write that is too long.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        // Just the soft limit is lowered. The hard limit stays, so an ordinary process may raise
        // the soft one again afterwards.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // Undone in reverse order, so the low limit is never in force together with the default
        // signal action.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(ConfigFileTest, FailedSaveKeepsTheOldFile)
{
    settings_.SignificantDigits = 4;
    ASSERT_TRUE(SaveConfiguration(settings_));
    const Bytes old = ReadFile(File());
    ASSERT_EQ(old.size(), ConfigurationFileSize);

    settings_.SignificantDigits = 11;
    settings_.BackgroundColor = 0x123456;
    // Kept outside the block so that the checks run once the limit is lifted. It covers the whole
    // process, including any test output sent to a file.
    bool saved = true;
    {
        // 20 bytes are fewer than the 65 of a full file, so the save can begin but not finish.
        FileSizeLimit limit(20);
        saved = SaveConfiguration(settings_);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(File()), old);
    // No half-written file is left beside it.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder_))
        ++entries;
    // Only velmor.cfg may remain; a leftover temporary file would make this 2.
    EXPECT_EQ(entries, 1);

    // A later save that can write replaces it.
    ASSERT_TRUE(SaveConfiguration(settings_));
    EXPECT_EQ(ReadFile(File()), Written(settings_));
}

// A save reports failure when its folder does not exist, and it must not create that folder.
TEST_F(ConfigFileTest, SaveIntoMissingFolderFails)
{
    CopySettingText(settings_.WorkFolder, (folder_ / "gone").string());
    EXPECT_FALSE(SaveConfiguration(settings_));
    EXPECT_FALSE(fs::exists(folder_ / "gone"));
}

}  // namespace
