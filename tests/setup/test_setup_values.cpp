// The Setup page's values without the page: read from a settings block as
// the page shows them, checked as Apply checks them (the refused field and
// its message), stored into the block, and the rules of the far-field
// angles.
#include "model/ModelContainers.h"
#include "settings/AppSettings.h"
#include "setup/SetupValues.h"
#include "support/SettingsGuard.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

// Degrees to radians: the settings block keeps angles in radians while the page's texts are in
// degrees, so a stored 5 * kRad is shown as "5".
constexpr double kRad = std::numbers::pi / 180.0;

// A stored Setup in megahertz, metres and millimetres: one frequency, free
// space, a full 3D pattern in steps of 5 degrees, a Cartesian near field.
AppSettingsBlock StoredSetup()
{
    // Starts from the current global block, so fields not set below keep whatever value they have
    // there.
    AppSettingsBlock s = AppSettings;
    // A stored value times its factor is the value shown, and a typed value is divided by it: 14e6
    // Hz is shown as 14, a typed 7 is stored as 7e6. With the factor 1000 below, a radius of 0.001
    // m is shown as 1.
    s.FrequencyUnitFactor = 1e-6;
    s.LengthUnitFactor = 1.0;
    s.RadiusUnitFactor = 1000.0;
    std::strcpy(s.FrequencyUnitText, "MHz");
    std::strcpy(s.LengthUnitText, "m");
    s.FrequencyMode = 0;
    s.Frequencies = {14e6};
    // Must agree with the number of entries in Frequencies.
    s.FrequencyCount = 1;
    s.SweepLog = 0;
    s.FreqStart = 1e6;
    s.FreqStep = 1e6;
    s.FreqStop = 3e6;
    s.MediumEpsR = s.MediumMuR = s.HostEpsR = s.HostMuR = 1.0;
    s.EnvironmentKind = 0;
    s.GroundHeight = 0.0;
    s.GroundZ = 0.0;
    s.RealGroundModel = 0;
    s.GroundTypeIndex = 0;
    s.ZeroOhmGNDs = 0;
    s.GroundEpsR = 13.0;
    s.GroundMuR = 1.0;
    s.GroundConductivity = 0.005;
    s.RadialCount = 16.0;
    s.RadialLength = 10.0;
    s.RadialRadius = 0.001;
    s.FiniteSlab = 0;
    s.SlabMaterialIndex = 0;
    s.SlabThickness = 0.0016;
    s.SlabLx = s.SlabLy = 0.1;
    s.FarFieldOption = 0;
    s.FarFieldOrigin = {0.0, 0.0, 0.0};
    s.FarFieldDistance = 1.0;
    s.ThetaStart = 0.0;
    s.ThetaStep = 5 * kRad;
    s.ThetaStop = 180 * kRad;
    s.PhiStart = 0.0;
    s.PhiStep = 5 * kRad;
    s.PhiStop = 360 * kRad;
    // Not zero, so that a test can see which of the two indices a changed angle resets.
    s.CutThetaIndex = s.CutPhiIndex = 3;
    s.NearFieldCoords = 0;
    s.NearFieldOrigin = {0.0, 0.0, 0.0};
    s.NearXStart = s.NearYStart = s.NearZStart = -1.0;
    s.NearXStep = s.NearYStep = s.NearZStep = 0.5;
    s.NearXStop = s.NearYStop = s.NearZStop = 1.0;
    // Matches the ranges above: from -1 to 1 in steps of 0.5 makes 2 / 0.5 + 1 = 5 points. A store
    // of unchanged values is expected to leave these counts alone.
    s.NearXCount = s.NearYCount = s.NearZCount = 5;
    s.IncidentWave = 0;
    s.SetInputPowerOn = 0;
    s.InputPower = 100.0;
    s.IncidentEMajor = 1.0;
    s.IncidentAxialRatio = 0.0;
    s.IncidentPhaseRef = s.IncidentGamma = s.IncidentPhi = s.IncidentTheta = 0.0;
    s.TakeLoads = 1;
    s.TakeResistivity = s.TakeCoating = s.ExactKernel = s.NgfEnabled = 0;
    s.RefImpedance = 50.0;
    // Kept as a fraction but shown in percent, so 0.001 reads "0.1".
    s.QuadTolerance = 0.001;
    s.InteractionDistance = 1.0;
    s.SizeThreshold = 1000;
    return s;
}

// Gives the texts the page would show for a block. Most tests take these and then edit the few
// fields they are about.
SetupValues ValuesOf(const AppSettingsBlock& s)
{
    SetupValues v;
    v.ReadFrom(s);
    return v;
}

// Base of all the tests here, including the three table-driven suites. Each test, and so each
// table row, starts with new model containers and the block of StoredSetup in the global
// AppSettings, so rows cannot affect one another through the settings.
class SetupValuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateModelContainers();
        AppSettings = StoredSetup();
    }
    void TearDown() override { ReleaseModelContainers(); }

    // As a member it is constructed before SetUp overwrites AppSettings and destroyed after
    // TearDown.
    testsupport::SettingsGuard guard;
};

// ---- Reading ----

TEST_F(SetupValuesTest, ReadsTheTextsThePageShows)
{
    AppSettingsBlock s = StoredSetup();
    // A logarithmic sweep whose list fits its step: 1e6 times 1.5 is 1.5e6, and times 1.5 again is
    // 2.25e6. Being a ratio, the step must be shown as it is, without the megahertz factor that
    // the start gets.
    s.FrequencyMode = 2;
    s.SweepLog = 1;
    s.FreqStep = 1.5;  // a factor
    s.Frequencies = {1e6, 1.5e6, 2.25e6};
    s.FrequencyCount = 3;
    // In spherical coordinates axis 1 is theta, so its start is an angle and must be shown in
    // degrees instead of as a length.
    s.NearFieldCoords = 2;
    s.NearYStart = 90 * kRad;
    SetupValues v;
    // Filled beforehand to show that ReadFrom leaves the single-frequency text alone when the
    // stored mode is a sweep.
    v.FreqSingle = QStringLiteral("kept");
    v.ReadFrom(s);

    struct Case {
        const char* name;
        QString shown;
        const char* expected;
    };
    const Case cases[] = {
        {"single frequency kept outside its mode", v.FreqSingle, "kept"},
        {"list", v.FreqList, "1\n1.5\n2.25"},
        {"sweep start in MHz", v.FreqStart, "1"},
        {"logarithmic step as a factor", v.FreqStep, "1.5"},
        {"radial radius in mm", v.RadialsRadius, "1"},
        {"theta step in degrees", v.ThetaStep, "5"},
        {"phi stop in degrees", v.PhiStop, "360"},
        {"spherical theta start in degrees", v.NearAxes[1][0], "90"},
        {"tolerance in percent", v.QuadTol, "0.1"},
        {"size threshold", v.SizeThreshold, "1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shown.toStdString(), c.expected);
    }
    EXPECT_EQ(v.FreqMode, 2);
    EXPECT_EQ(v.LinLog, 1);
    EXPECT_EQ(v.NearField, 2);
}

// ---- Checks ----

struct CheckCase {
    const char* name;
    std::function<void(SetupValues&)> edit;
    std::optional<SetupField> field;  // nothing: accepted
    // Empty for accepted rows, where it is not compared.
    const char* message;
    // True when the text cannot be turned into a usable number, such as stray letters, an empty
    // line, an overflow or a fraction where an integer is needed; false when the number is
    // readable but out of range.
    bool unreadable;
};

// Each row edits the values read from StoredSetup, which the first row shows to be acceptable, so
// a refusal comes from the edit alone. The overflow row reads as a valid double, but 1e308 MHz is
// 1e314 Hz, beyond the range of a double.
const CheckCase kCheckCases[] = {
    {"stored setup", [](SetupValues&) {}, std::nullopt, "", false},
    {"frequency not a number", [](SetupValues& v) { v.FreqSingle = QStringLiteral("14,2x"); },
     SetupField::FreqSingle, "Invalid Frequencies in Frequency panel.", true},
    {"frequency overflowing in hertz",
     [](SetupValues& v) { v.FreqSingle = QStringLiteral("1e308"); }, SetupField::FreqSingle,
     "Invalid Frequencies in Frequency panel.", true},
    {"frequency zero", [](SetupValues& v) { v.FreqSingle = QStringLiteral("0"); },
     SetupField::FreqSingle, "Invalid Frequencies in Frequency panel.", false},
    {"list with an empty line",
     [](SetupValues& v) {
         // The empty line in the middle must be refused, not skipped.
         v.FreqMode = 1;
         v.FreqList = QStringLiteral("1\n\n2");
     },
     SetupField::FreqList, "Invalid Frequencies in Frequency panel.", true},
    {"sweep step zero",
     [](SetupValues& v) {
         // A linear sweep with step 0 would never get from its start to its stop.
         v.FreqMode = 2;
         v.FreqStep = QStringLiteral("0");
     },
     SetupField::FreqStep, "Invalid Frequencies in Frequency panel.", false},
    {"logarithmic sweep factor 1",
     [](SetupValues& v) {
         // Here the step multiplies, so 1 is the value that would not advance the sweep.
         v.FreqMode = 2;
         v.LinLog = 1;
         v.FreqStep = QStringLiteral("1");
     },
     SetupField::FreqStep, "Invalid Frequencies in Frequency panel.", false},
    {"sweep start above stop",
     [](SetupValues& v) {
         // The stored stop reads "3", so a start of 5 lies above it. The refusal names the stop
         // field, although the start was edited.
         v.FreqMode = 2;
         v.FreqStart = QStringLiteral("5");
     },
     SetupField::FreqStop, "Invalid Frequencies in Frequency panel.", false},
    {"permeability zero", [](SetupValues& v) { v.FieldMagr = QStringLiteral("0"); },
     SetupField::FieldMagr, "Invalid Permeability in Environment panel.", false},
    {"distance zero", [](SetupValues& v) { v.Distance = QStringLiteral("0"); },
     SetupField::Distance, "Invalid Distance in Far-Field panel.", false},
    {"phi stop below start", [](SetupValues& v) { v.PhiStop = QStringLiteral("-5"); },
     SetupField::PhiStop, "Invalid Phi-Stop in Far-Field panel.", false},
    {"spherical theta stop below start",
     [](SetupValues& v) {
         // NearAxes is indexed by axis, then by start, step and stop. The start is still "-1" from
         // the stored setup, so a stop of -2 lies below it. The message names axis 1 after the
         // chosen coordinates: Theta here, Phi in the cylindrical row that follows.
         v.NearField = 2;
         v.NearAxes[1][2] = QStringLiteral("-2");
     },
     NearAxisField(1, 2), "Invalid Theta-Stop in Near-Field panel.", false},
    {"cylindrical phi step not a number",
     [](SetupValues& v) {
         v.NearField = 1;
         v.NearAxes[1][1] = QStringLiteral("x");
     },
     NearAxisField(1, 1), "Invalid Phi-Step in Near-Field panel.", true},
    {"real ground conductivity negative",
     [](SetupValues& v) {
         v.Ground = 2;
         v.GConduct = QStringLiteral("-1");
     },
     SetupField::GConduct, "Invalid Conductivity for ground plane in Environment panel.", false},
    {"radials only checked for the radial screen",
     [](SetupValues& v) {
         // The count of 0 is ignored with option 0, while the next row has the same text refused
         // with option 2.
         v.Ground = 2;
         v.RealGroundOptions = 0;
         v.RadialsNumber = QStringLiteral("0");
     },
     std::nullopt, "", false},
    {"radial count zero",
     [](SetupValues& v) {
         v.Ground = 2;
         v.RealGroundOptions = 2;
         v.RadialsNumber = QStringLiteral("0");
     },
     SetupField::RadialsNumber, "Invalid Number of Radials in Environment panel.", false},
    {"incident wave at theta 90 over a substrate",
     [](SetupValues& v) {
         // The angle is refused at exactly 90 degrees, with the substrate and the incident wave
         // both chosen; the message itself offers 89.9.
         v.Ground = 3;
         v.Excitation = 1;
         v.IncTheta = QStringLiteral("90");
     },
     SetupField::IncTheta, "Theta angle for Incident Field cannot be 90 deg. Use 89.9 instead.",
     false},
    {"input power zero while set",
     [](SetupValues& v) {
         v.SetInputPower = true;
         v.InputPower = QStringLiteral("0");
     },
     SetupField::InputPower, "Invalid Input Power in Excitation panel.", false},
    {"size threshold with a fraction",
     [](SetupValues& v) { v.SizeThreshold = QStringLiteral("12.5"); }, SetupField::SizeThreshold,
     "Invalid Size Threshold in Settings panel.", true},
    {"size threshold beyond 16 bits",
     [](SetupValues& v) { v.SizeThreshold = QStringLiteral("65536"); }, SetupField::SizeThreshold,
     "Invalid Size Threshold in Settings panel.", false},
    {"reference impedance zero", [](SetupValues& v) { v.RefImpedance = QStringLiteral("0"); },
     SetupField::RefImpedance, "Invalid Reference Impedance in Settings panel.", false},
};

// Adds the row of the table to the common fixture, whose SetUp runs again for each row.
class SetupValuesCheck : public SetupValuesTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(SetupValuesCheck, NamesTheRefusedField)
{
    const CheckCase& c = GetParam();
    SetupValues v = ValuesOf(AppSettings);
    c.edit(v);
    const std::optional<SetupRefusal> refusal = CheckSetupValues(v, AppSettings);
    // Compares whether there is a refusal before looking into it. Once this holds, a present
    // refusal means that the row has a field too, so the dereference below is valid.
    ASSERT_EQ(refusal.has_value(), c.field.has_value());
    // Accepted rows have nothing more to compare.
    if (!refusal)
        return;
    EXPECT_EQ(refusal->field, *c.field);
    EXPECT_EQ(refusal->message.toStdString(), c.message);
    EXPECT_EQ(refusal->unreadable, c.unreadable);
}

INSTANTIATE_TEST_SUITE_P(Table, SetupValuesCheck, ::testing::ValuesIn(kCheckCases),
                         [](const auto& info) {
                             // gtest allows only letters, digits and underscores in test names,
                             // and the names must be unique within the suite; the row names
                             // contain spaces, so they are converted first.
                             return testsupport::TestNamePart(info.param.name);
                         });

// ---- Storing ----

TEST_F(SetupValuesTest, ValuesAsReadStoreNothing)
{
    // Reading and storing without an edit must be neutral: the conversion to text and back may not
    // count as a change, or an untouched page would discard results.
    const AppSettingsBlock before = AppSettings;
    SetupValues v = ValuesOf(AppSettings);
    int basisChanges = 0;
    const SetupChanges changes = StoreSetupValues(v, AppSettings, [&] { ++basisChanges; });
    EXPECT_EQ(basisChanges, 0);
    EXPECT_FALSE(changes.solution || changes.excitation || changes.farField || changes.nearField ||
                 changes.frequencies || changes.refImpedance);
    AppSettingsBlock after = AppSettings;
    // The store may set this field even when nothing was edited, so it is taken out of the
    // comparison of the whole blocks.
    after.MaxWaveNumber = before.MaxWaveNumber;
    EXPECT_TRUE(after == before);
}

struct StoreCase {
    const char* name;
    std::function<void(SetupValues&)> edit;
    std::function<void(const AppSettingsBlock&)> expect;
    // The rows fill this by position, so their flags depend on the order of the members in
    // SetupChanges.
    SetupChanges changes;
    // Whether the callback handed to the store has to run, which is then expected exactly once.
    bool basisChange;
};

// Each row makes one kind of edit and lists its consequences. Frequency and ground edits ask for a
// new solution and run the basis callback; the incident wave, the tolerance and the kernel option
// ask for a new solution without it. Pattern ranges and the reference impedance leave the solution
// valid and set only their own flag.
const StoreCase kStoreCases[] = {
    {"single frequency",
     [](SetupValues& v) { v.FreqSingle = QStringLiteral("7"); },
     [](const AppSettingsBlock& s) {
         // ASSERT macros return from the enclosing function, so they work here only because the
         // lambda returns nothing; a failure ends the lambda, not the whole test.
         ASSERT_EQ(s.Frequencies.size(), 1u);
         EXPECT_DOUBLE_EQ(s.Frequencies[0], 7e6);
         EXPECT_EQ(s.FrequencyCount, 1);
     },
     {true, false, false, false, true, false},
     true},
    {"linear sweep",
     [](SetupValues& v) {
         // Gives 1, 1.5 and 2 MHz, three entries. A linear step is a frequency and is stored in
         // hertz, unlike the logarithmic factor.
         v.FreqMode = 2;
         v.FreqStart = QStringLiteral("1");
         v.FreqStep = QStringLiteral("0.5");
         v.FreqStop = QStringLiteral("2");
     },
     [](const AppSettingsBlock& s) {
         EXPECT_EQ(s.FrequencyMode, 2);
         ASSERT_EQ(s.Frequencies.size(), 3u);
         EXPECT_DOUBLE_EQ(s.Frequencies[1], 1.5e6);
         EXPECT_DOUBLE_EQ(s.FreqStep, 0.5e6);
         EXPECT_EQ(s.FrequencyCount, 3);
     },
     {true, false, false, false, true, false},
     true},
    {"perfect ground at a height",
     [](SetupValues& v) {
         // The length factor is 1, so 2.5 is stored unscaled, and it must reach both the height
         // and GroundZ.
         v.Ground = 1;
         v.GHeight = QStringLiteral("2.5");
     },
     [](const AppSettingsBlock& s) {
         EXPECT_EQ(s.EnvironmentKind, 1);
         EXPECT_EQ(s.GroundHeight, 2.5);
         EXPECT_EQ(s.GroundZ, 2.5);
     },
     {true, false, false, false, false, false},
     true},
    {"theta step resets the cuts",
     [](SetupValues& v) { v.ThetaStep = QStringLiteral("10"); },
     [](const AppSettingsBlock& s) {
         EXPECT_DOUBLE_EQ(s.ThetaStep, 10 * kRad);
         // Only the index belonging to the changed angle goes back to 0; the phi index keeps its
         // 3.
         EXPECT_EQ(s.CutThetaIndex, 0);
         EXPECT_EQ(s.CutPhiIndex, 3);
     },
     {false, false, true, false, false, false},
     false},
    {"near-field axis counts its points",
     [](SetupValues& v) { v.NearAxes[0][1] = QStringLiteral("0.25"); },
     [](const AppSettingsBlock& s) {
         EXPECT_EQ(s.NearXStep, 0.25);
         // From -1 to 1 in steps of 0.25 gives 2 / 0.25 + 1 = 9 points, while the untouched Y axis
         // keeps its 5.
         EXPECT_EQ(s.NearXCount, 9);
         EXPECT_EQ(s.NearYCount, 5);
     },
     {false, false, false, true, false, false},
     false},
    {"incident wave",
     [](SetupValues& v) {
         v.Excitation = 1;
         v.IncPhi = QStringLiteral("45");
     },
     [](const AppSettingsBlock& s) {
         EXPECT_EQ(s.IncidentWave, 1);
         EXPECT_DOUBLE_EQ(s.IncidentPhi, 45 * kRad);
     },
     {true, true, false, false, false, false},
     false},
    {"tolerance in percent",
     [](SetupValues& v) { v.QuadTol = QStringLiteral("0.5"); },
     [](const AppSettingsBlock& s) { EXPECT_DOUBLE_EQ(s.QuadTolerance, 0.005); },
     {true, false, false, false, false, false},
     false},
    {"options together",
     [](SetupValues& v) { v.ExactKernel = true; },
     [](const AppSettingsBlock& s) {
         EXPECT_EQ(s.ExactKernel, 1);
         // Was already set, and must survive a change to another option.
         EXPECT_EQ(s.TakeLoads, 1);
     },
     {true, false, false, false, false, false},
     false},
    {"reference impedance",
     [](SetupValues& v) { v.RefImpedance = QStringLiteral("75"); },
     [](const AppSettingsBlock& s) { EXPECT_EQ(s.RefImpedance, 75.0); },
     {false, false, false, false, false, true},
     false},
};

class SetupValuesStore : public SetupValuesTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(SetupValuesStore, StoresWhatChangedAndReportsIt)
{
    const StoreCase& c = GetParam();
    SetupValues v = ValuesOf(AppSettings);
    c.edit(v);
    // Follows the order of check first, then store, and makes sure that the row's edit is one the
    // check accepts.
    ASSERT_FALSE(CheckSetupValues(v, AppSettings).has_value());
    int basisChanges = 0;
    // Counts the calls of the basis callback, so a repeated call fails as well as a missing one.
    const SetupChanges changes = StoreSetupValues(v, AppSettings, [&] { ++basisChanges; });
    EXPECT_EQ(basisChanges, c.basisChange ? 1 : 0);
    EXPECT_EQ(changes.solution, c.changes.solution);
    EXPECT_EQ(changes.excitation, c.changes.excitation);
    EXPECT_EQ(changes.farField, c.changes.farField);
    EXPECT_EQ(changes.nearField, c.changes.nearField);
    EXPECT_EQ(changes.frequencies, c.changes.frequencies);
    EXPECT_EQ(changes.refImpedance, c.changes.refImpedance);
    // Run last, on the global block that the store has just written.
    c.expect(AppSettings);
}

INSTANTIATE_TEST_SUITE_P(Table, SetupValuesStore, ::testing::ValuesIn(kStoreCases),
                         [](const auto& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

TEST_F(SetupValuesTest, SweepEntriesReplaceTheListAsStored)
{
    SetupValues v = ValuesOf(AppSettings);
    // From 1 to 2 in steps of 0.3, the whole steps end at 1.9. The remaining 0.1 is shorter than a
    // step, yet the stop is added as the fifth entry.
    v.FreqMode = 2;
    v.FreqStart = QStringLiteral("1");
    v.FreqStep = QStringLiteral("0.3");
    v.FreqStop = QStringLiteral("2");
    // Rewrites the list text in v as well as the block, so v must be modifiable. The callback is
    // left empty, although a frequency change calls for one, so the store has to accept that.
    StoreSetupValues(v, AppSettings, {});
    // The stop closes the list after the last whole step.
    EXPECT_EQ(v.FreqList.toStdString(), "1\n1.3\n1.6\n1.9\n2");
    EXPECT_EQ(AppSettings.FrequencyCount, 5);
}

TEST_F(SetupValuesTest, TextThatIsNoNumberStoresNothing)
{
    const AppSettingsBlock before = AppSettings;
    SetupValues v = ValuesOf(AppSettings);
    // A valid change next to the bad text: if the store wrote fields while still converting
    // others, this frequency could reach the block before the exception.
    v.FreqSingle = QStringLiteral("7");
    v.X0 = QStringLiteral("not a number");  // read only when stored
    EXPECT_THROW(StoreSetupValues(v, AppSettings, {}), ConversionError);
    // Compares the whole block, so all the texts must be converted before the first write.
    EXPECT_TRUE(AppSettings == before);
}

// ---- The far-field angle rules ----

struct AngleCase {
    const char* name;
    // This and the next two members are the state before the choice; the four texts at the end are
    // the angles expected after it.
    int farField;
    int ground;
    int slabType;
    std::function<void(SetupValues&)> choose;
    const char* thetaStart;
    const char* thetaStop;
    const char* phiStart;
    const char* phiStop;
};

// Each row starts from theta -30 to 60 and phi 15 to 45. Choosing a ground adjusts theta and
// leaves phi: the 3D pattern only gets its stop set to 90, while a vertical cut spans -90 to 90,
// or -180 to 180 over a finite slab. A custom pattern, or choosing the ground already set, changes
// nothing. Choosing a pattern sets full ranges, and a cut pins the other angle by copying its
// start to its stop.
const AngleCase kAngleCases[] = {
    {"full 3D over a perfect ground", 0, 0, 0, [](SetupValues& v) { v.SelectGround(1); }, "-30",
     "90", "15", "45"},
    {"vertical cut over real ground", 1, 0, 0, [](SetupValues& v) { v.SelectGround(2); }, "-90",
     "90", "15", "45"},
    {"vertical cut over a finite slab", 1, 1, 1, [](SetupValues& v) { v.SelectGround(3); }, "-180",
     "180", "15", "45"},
    {"custom pattern keeps its angles", 3, 0, 0, [](SetupValues& v) { v.SelectGround(1); }, "-30",
     "60", "15", "45"},
    {"same ground changes nothing", 0, 1, 0, [](SetupValues& v) { v.SelectGround(1); }, "-30", "60",
     "15", "45"},
    {"full 3D chosen in free space", 3, 0, 0, [](SetupValues& v) { v.SelectFarField(0); }, "0",
     "180", "0", "360"},
    {"vertical cut at the phi start", 3, 1, 0, [](SetupValues& v) { v.SelectFarField(1); }, "-90",
     "90", "15", "15"},
    {"horizontal cut at the theta start", 3, 1, 0, [](SetupValues& v) { v.SelectFarField(2); },
     "-30", "-30", "0", "360"},
};

class SetupValuesAngles : public SetupValuesTest,
                          public ::testing::WithParamInterface<AngleCase> {};

// Applies one choice to the common starting angles and compares the four texts as strings, so
// their formatting counts too.
TEST_P(SetupValuesAngles, FollowTheChoice)
{
    const AngleCase& c = GetParam();
    SetupValues v = ValuesOf(AppSettings);
    // Assigned directly instead of through the Select methods, so that no angle rule runs before
    // the choice under test.
    v.FarField = c.farField;
    v.Ground = c.ground;
    v.SlabType = c.slabType;
    // Unlike any limit the rules set, so an angle that was kept can be told from one that was
    // rewritten.
    v.ThetaStart = QStringLiteral("-30");
    v.ThetaStop = QStringLiteral("60");
    v.PhiStart = QStringLiteral("15");
    v.PhiStop = QStringLiteral("45");
    c.choose(v);
    EXPECT_EQ(v.ThetaStart.toStdString(), c.thetaStart);
    EXPECT_EQ(v.ThetaStop.toStdString(), c.thetaStop);
    EXPECT_EQ(v.PhiStart.toStdString(), c.phiStart);
    EXPECT_EQ(v.PhiStop.toStdString(), c.phiStop);
}

INSTANTIATE_TEST_SUITE_P(Table, SetupValuesAngles, ::testing::ValuesIn(kAngleCases),
                         [](const auto& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

}  // namespace
