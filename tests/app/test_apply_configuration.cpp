// Apply Configuration: the validation of the Setup page, the storing of its
// values, the results that the changes drop, and the triggers that run it.
#include "setup_page_fixture.h"

#include "model/Connections.h"
#include "settings/DisplayUnits.h"

#include <QTimer>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

// A change of the Setup page's values before Apply.
using Edit = std::function<void(SetupValues&)>;
// Changes no value, yet ChangeSetup still reads the page's values and shows them again. Cases
// built on it therefore also cover that showing the same values anew does not count as an edit.
const Edit kNoChange = [](SetupValues&) {};

// The lines are joined with newlines between them and none after the last, so the text has exactly
// `count` lines: Lines(3, "100") gives "100\n100\n100".
QString Lines(int count, const char* line)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QString::fromLatin1(line);
    return lines.join(QLatin1Char('\n'));
}

// ---- Refused fields ----

struct RefusalCase {
    // The name generator at the end of the suite turns this into the test's suffix, so it must be
    // unique within the suite and hold only letters, digits and underscores, as GoogleTest
    // requires.
    const char* name;
    // Applied on top of the values the window starts with; fields it leaves alone keep those.
    Edit edit;
    // The whole text of the single error box, compared as a whole.
    const char* message;
};

// Only the parameter interface is mixed in, because SetupPageTest already derives from
// ::testing::Test; TestWithParam would bring in a second copy of that base.
class RefusedField : public SetupPageTest, public ::testing::WithParamInterface<RefusalCase> {};

// Each case arranges something that a refused Apply could damage (a wire, results marked as
// present, a clean modified flag, another page in front), then checks that Apply returns false,
// shows one message, goes back to the Setup page and leaves the rest as it was.
TEST_P(RefusedField, ShowsItsMessageAndStoresNothing)
{
    TForm_Main& w = Start();
    AddWire();
    w.UpdateResultsState(0);
    w.UpdateResultsState(1);
    // Cleared before the edit is shown, so the check for 0 at the end covers the showing of the
    // values as well as the refused Apply.
    AppSettings.ProjectModified = 0;
    ChangeSetup(w, GetParam().edit);
    // Copied after the edit is shown: whatever the selectors' handlers do to the settings is
    // already in the copy, and the comparison judges only what follows.
    const AppSettingsBlock before = AppSettings;
    // Leaves the Setup page so that the later check for index 0 proves a move back. Page 4 is used
    // because selecting it does not itself run Apply, as the PageTrigger cases show; page 1, 2 or
    // 3 could bring a box of its own.
    w.PageControl_Main->setCurrentIndex(4);

    EXPECT_FALSE(w.ApplyConfiguration(&w));

    // Comparing with a list of one text also proves that the refusal shows one error box and does
    // not go on to report further fields.
    EXPECT_EQ(ErrorTexts(), QStringList{QString::fromUtf8(GetParam().message)});
    EXPECT_EQ(w.PageControl_Main->currentIndex(), 0);
    EXPECT_TRUE(AppSettings == before);
    EXPECT_EQ(AppSettings.ProjectModified, 0);
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
    // A refused Apply must not leave an undo step behind, since there is no change to take back.
    EXPECT_FALSE(w.Undo1->isEnabled());
}

// The frequency refusals share this one text whichever field is at fault, so only the case name
// tells them apart.
const char* const kFreq = "Invalid Frequencies in Frequency panel.";

// Each row breaks one rule of the page and sets the modes that bring the field under check. The
// untouched fields matter too: the sweep starts out as 100 to 500 MHz in steps of 100, so a row
// can break it by changing a single text.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedField,
    ::testing::Values(
        RefusalCase{"ZeroSingleFrequency", [](SetupValues& v) { v.FreqSingle = "0"; }, kFreq},
        RefusalCase{"EmptyList",
                    [](SetupValues& v) {
                        // Mode 1 takes the frequencies from the list, mode 2 from the sweep
                        // fields; without the mode the list's text would not be the one under
                        // test.
                        v.FreqMode = 1;
                        v.FreqList.clear();
                    },
                    kFreq},
        RefusalCase{"NegativeListLine",
                    [](SetupValues& v) {
                        v.FreqMode = 1;
                        // One bad line between two good ones refuses the whole list; the good
                        // lines are not stored on their own.
                        v.FreqList = "100\n-5\n300";
                    },
                    kFreq},
        RefusalCase{"ListBeyond16Bits",
                    [](SetupValues& v) {
                        v.FreqMode = 1;
                        // One line more than 65535, the largest count that 16 bits hold. Each line
                        // is a good number, so only the count can be the reason for the refusal.
                        v.FreqList = Lines(65536, "100");
                    },
                    kFreq},
        RefusalCase{"LogStepOne",
                    [](SetupValues& v) {
                        v.FreqMode = 2;
                        v.LinLog = 1;
                        // A logarithmic sweep multiplies by the step. With a factor of 1 it would
                        // stay at 100 and never reach the stop.
                        v.FreqStep = "1";
                    },
                    kFreq},
        RefusalCase{"LinearStepZero",
                    [](SetupValues& v) {
                        v.FreqMode = 2;
                        // A linear sweep adds the step, so 0 would never advance from the start.
                        v.FreqStep = "0";
                    },
                    kFreq},
        RefusalCase{"StartAboveStop",
                    [](SetupValues& v) {
                        v.FreqMode = 2;
                        // The stop is still 500, so the range is empty.
                        v.FreqStart = "600";
                    },
                    kFreq},
        RefusalCase{"SweepBeyond16Bits",
                    [](SetupValues& v) {
                        v.FreqMode = 2;
                        // From 100 to 500 in steps of 0.001 makes 400001 points, far beyond 65535.
                        v.FreqStep = "0.001";
                    },
                    kFreq},
        RefusalCase{"NegativePermittivity", [](SetupValues& v) { v.FieldDielr = "-2"; },
                    "Invalid Permittivity in Environment panel."},
        RefusalCase{"ZeroPermeability", [](SetupValues& v) { v.FieldMagr = "0.0"; },
                    "Invalid Permeability in Environment panel."},
        RefusalCase{"ZeroDistance", [](SetupValues& v) { v.Distance = "-0"; },
                    "Invalid Distance in Far-Field panel."},
        RefusalCase{"ThetaStopBelowStart",
                    [](SetupValues& v) {
                        // Choice 3 is the one under which the start and stop angles are read; the
                        // ThetaStop row of BadNumber sets it too.
                        v.SelectFarField(3);
                        v.ThetaStop = "-1";
                    },
                    "Invalid Theta-Stop in Far-Field panel."},
        RefusalCase{"ZeroPhiStep", [](SetupValues& v) { v.PhiStep = "0"; },
                    "Invalid Phi-Step in Far-Field panel."},
        RefusalCase{"CartesianYStop", [](SetupValues& v) { v.NearAxes[1][2] = "0"; },
                    "Invalid Y-Stop in Near-Field panel."},
        RefusalCase{"CylindricalRStep",
                    [](SetupValues& v) {
                        v.NearField = 1;
                        // The first index is the axis and the second its part: 0 start, 1 step, 2
                        // stop. Under coordinate system 1 axis 0 is R, hence "R-Step" in the
                        // message.
                        v.NearAxes[0][1] = "0";
                    },
                    "Invalid R-Step in Near-Field panel."},
        RefusalCase{"SphericalPhiStop",
                    [](SetupValues& v) {
                        v.NearField = 2;
                        // The edit raises the start, yet the refusal names the stop: a range in
                        // the wrong order is reported against its stop field.
                        v.NearAxes[2][0] = "2";
                    },
                    "Invalid Phi-Stop in Near-Field panel."},
        RefusalCase{"NearFieldAxisBeyond16Bits",
                    [](SetupValues& v) {
                        v.NearAxes[0][0] = "0";
                        // The point count is reported against the step, not the stop. With this
                        // step a span of only 0.66 already takes 66001 points, above the 65535
                        // that 16 bits hold.
                        v.NearAxes[0][1] = "0.00001";
                    },
                    "Invalid X-Step in Near-Field panel."},
        RefusalCase{"NegativeConductivity",
                    [](SetupValues& v) {
                        v.SelectGround(2);
                        v.GConduct = "-0.005";
                    },
                    "Invalid Conductivity for ground plane in Environment panel."},
        RefusalCase{"NoRadials",
                    [](SetupValues& v) {
                        v.SelectGround(2);
                        // Option 2 brings the radials under check. Without it the same count of 0
                        // is accepted, see ZeroRadialsWithoutScreen below.
                        v.RealGroundOptions = 2;
                        v.RadialsNumber = "0";
                    },
                    "Invalid Number of Radials in Environment panel."},
        RefusalCase{"NegativeSubstratePermittivity",
                    [](SetupValues& v) {
                        v.SelectGround(3);
                        v.SDielr = "-3";
                    },
                    "Invalid Permittivity for substrate in Environment panel."},
        RefusalCase{"InfiniteSlabZeroWidth",
                    [](SetupValues& v) {
                        v.SelectGround(3);
                        // SlabType stays as started instead of being set to 1 as in kFiniteSlab,
                        // and a zero width is refused all the same.
                        v.SlabLx = "0";
                    },
                    "Invalid slab width along X in Environment panel."},
        RefusalCase{"InputPowerZero",
                    [](SetupValues& v) {
                        v.SetInputPower = true;
                        v.InputPower = "0";
                    },
                    "Invalid Input Power in Excitation panel."},
        RefusalCase{"ZeroMajorAxis",
                    [](SetupValues& v) {
                        v.Excitation = 1;
                        // Zero is a proper number here, so it has a message of its own; a text
                        // that is no number gets "Invalid E-Field Major Axis" instead, see the
                        // Emajor row of BadNumber.
                        v.Emajor = "0";
                    },
                    "E-Field Major Axis cannot be zero in Excitation panel."},
        RefusalCase{"IncidentThetaNinetyOverSubstrate",
                    [](SetupValues& v) {
                        v.SelectGround(3);
                        v.Excitation = 1;
                        // Written as "90.0" so that the angle has to be recognised by its value
                        // and not by the text "90". The limit belongs to the substrate: 89.9 over
                        // it and 90 over ground 1 are both accepted below.
                        v.IncTheta = "90.0";
                    },
                    "Theta angle for Incident Field cannot be 90 deg. Use 89.9 instead."},
        RefusalCase{"NegativeTolerance", [](SetupValues& v) { v.QuadTol = "-0.1"; },
                    "Invalid Tolerance in Settings panel."},
        RefusalCase{"NegativeInteractionDistance", [](SetupValues& v) { v.InteractDist = "-0.1"; },
                    "Invalid Interaction Distance in Settings panel."},
        RefusalCase{"NegativeThreshold", [](SetupValues& v) { v.SizeThreshold = "-1"; },
                    "Invalid Size Threshold in Settings panel."},
        RefusalCase{"ThresholdBeyond16Bits", [](SetupValues& v) { v.SizeThreshold = "65536"; },
                    "Invalid Size Threshold in Settings panel."},
        RefusalCase{"ZeroReferenceImpedance", [](SetupValues& v) { v.RefImpedance = "0"; },
                    "Invalid Reference Impedance in Settings panel."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Accepted edge values ----

struct AcceptedCase {
    // Becomes the test's suffix, under the same naming rules as in RefusalCase.
    const char* name;
    // Must change at least one stored setting, because the test expects the project to be marked
    // modified.
    Edit edit;
};

class AcceptedField : public SetupPageTest, public ::testing::WithParamInterface<AcceptedCase> {};

// The counterpart of RefusedField: values just inside the limits must pass without a box of
// whatever kind, and must be stored, which the modified flag shows.
TEST_P(AcceptedField, PassesTheValidation)
{
    TForm_Main& w = Start();
    ChangeSetup(w, GetParam().edit);
    EXPECT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(AppSettings.ProjectModified, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, AcceptedField,
                         ::testing::Values(AcceptedCase{"NegativeDistance",
                                                        [](SetupValues& v) { v.Distance = "-1"; }},
                                           AcceptedCase{"LogStepOneAndAHalf",
                                                        [](SetupValues& v) {
                                                            v.FreqMode = 2;
                                                            v.LinLog = 1;
                                                            // Any factor above 1 moves the sweep on, and it need
                                                            // not be whole: from 100 it gives 150, 225 and
                                                            // 337.5, and the next value, 506.25, lies past the
                                                            // stop of 500.
                                                            v.FreqStep = "1.5";
                                                        }},
                                           AcceptedCase{"StartEqualsStop",
                                                        [](SetupValues& v) {
                                                            v.FreqMode = 2;
                                                            // Equal to the untouched stop of 500, so the range
                                                            // is a single point and not a range in the wrong
                                                            // order.
                                                            v.FreqStart = "500";
                                                        }},
                                           AcceptedCase{"ZeroToleranceAndDistance",
                                                        [](SetupValues& v) {
                                                            // Zero is allowed for these three, while the refused
                                                            // cases above show that -0.1 and -1 are not.
                                                            v.QuadTol = "0";
                                                            v.InteractDist = "0";
                                                            v.SizeThreshold = "0";
                                                        }},
                                           AcceptedCase{"ZeroRadialsWithoutScreen",
                                                        [](SetupValues& v) {
                                                            v.SelectGround(2);
                                                            // RealGroundOptions is left alone, so the count of
                                                            // radials is not judged although it is 0.
                                                            v.RadialsNumber = "0";
                                                        }},
                                           AcceptedCase{"ThetaNearNinetyOverSubstrate",
                                                        [](SetupValues& v) {
                                                            v.SelectGround(3);
                                                            v.Excitation = 1;
                                                            // The angle that the refusal of 90 degrees
                                                            // recommends, so following that advice must work.
                                                            v.IncTheta = "89.9";
                                                        }},
                                           AcceptedCase{"ThetaNinetyOverPerfectGround",
                                                        [](SetupValues& v) {
                                                            // Same angle as the refused substrate case, but over
                                                            // ground 1, where the limit does not apply.
                                                            v.SelectGround(1);
                                                            v.Excitation = 1;
                                                            v.IncTheta = "90";
                                                        }}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Texts that are no number, and numbers that would not be finite ----

// A field's text in the values.
using Text = QString& (*)(SetupValues&);
// The member is a template argument, not a captured value, so each instantiation is a plain
// function whose address fits Text. The reference lets the test both read the good text and
// overwrite it.
template <QString SetupValues::*field>
QString& Field(SetupValues& v)
{
    return v.*field;
}
// A pointer to member cannot name one element of an array, so the near-field texts need their own
// accessor: NearAxis<1, 1> is the step of the second axis.
template <int axis, int part>
QString& NearAxis(SetupValues& v)
{
    return v.NearAxes[axis][part];
}

// Each row names its field as the page names the field's edit after
// "Edit_", which the refusal focuses.
struct NumberCase {
    // Also serves as the test's suffix.
    const char* name;
    Edit arrange;  // the modes under which Apply reads the field
    // The returned reference points into the values passed in, so it must not be kept longer than
    // they live.
    Text field;
    const char* message;
    bool frequency;  // 1e308 in the frequency unit (MHz) overflows in hertz
};

// Copies kNoChange, so it has to stay below that definition: globals of one source file are
// initialised in the order in which they are written.
const Edit kAsStarted = kNoChange;
const Edit kSweep = [](SetupValues& v) { v.FreqMode = 2; };
const Edit kPerfect = [](SetupValues& v) { v.SelectGround(1); };
const Edit kReal = [](SetupValues& v) { v.SelectGround(2); };
// Ground 2 alone is not enough for the radials' fields; option 2 has to be chosen with it.
const Edit kRadials = [](SetupValues& v) {
    v.SelectGround(2);
    v.RealGroundOptions = 2;
};
const Edit kSubstrate = [](SetupValues& v) { v.SelectGround(3); };
const Edit kFiniteSlab = [](SetupValues& v) {
    v.SelectGround(3);
    v.SlabType = 1;
    v.FitThetaToSpace(true);
};
const Edit kCustomPattern = [](SetupValues& v) { v.SelectFarField(3); };
const Edit kInputPower = [](SetupValues& v) { v.SetInputPower = true; };
const Edit kIncident = [](SetupValues& v) { v.Excitation = 1; };

class BadNumber : public SetupPageTest, public ::testing::WithParamInterface<NumberCase> {};

// Runs every bad text through one window, then puts the good text back and expects Apply to
// succeed. That last step shows that the field under test was the only reason for the refusals and
// that they left nothing behind.
TEST_P(BadNumber, NamesTheFieldFocusesItAndStoresNothing)
{
    const NumberCase& c = GetParam();
    TForm_Main& w = Start();
    AddWire();
    w.UpdateResultsState(0);
    w.UpdateResultsState(1);
    // Qt reports a focus widget only while a window of the application is active. Without these
    // two calls the focus check below would find none.
    w.show();
    QApplication::setActiveWindow(&w);
    ChangeSetup(w, c.arrange);
    // Read after the modes are set, so the text kept for the end is the one the page shows under
    // those modes.
    SetupValues values = w.Setup->Values();
    // A copy, not a reference, because the field is overwritten on the page in each round.
    const QString good = c.field(values);

    // "abc" is no number at all. The infinities and "nan" are spellings that common number parsers
    // accept, and 1e309 is beyond the largest double, about 1.8e308, so checking that the text
    // parses is not enough: the result must be finite too.
    std::vector<const char*> texts = {"abc", "inf", "nan", "-inf", "1e309"};
    // 1e308 is still a finite double, but the conversion from MHz multiplies it by 1e6, which
    // overflows. The check must therefore hold for the converted value and not just for the typed
    // one.
    if (c.frequency)
        texts.push_back("1e308");
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // Boxes add up over the rounds, so they are cleared to compare this round's message alone.
        dialogs.shown.clear();
        AppSettings.ProjectModified = 0;
        ChangeSetup(w, [&](SetupValues& v) { c.field(v) = QString::fromUtf8(text); });
        // Taken anew in each round, after the bad text is shown, so only the Apply of this round
        // is judged.
        const AppSettingsBlock before = AppSettings;
        w.PageControl_Main->setCurrentIndex(4);
        // Points the focus at one fixed edit, so that for the other rows it can reach the row's
        // own edit only if the refusal moves it there.
        w.Setup->ControlsForTests().Edit_RefImpedance->setFocus();

        EXPECT_FALSE(w.ApplyConfiguration(&w));

        EXPECT_EQ(ErrorTexts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(w.PageControl_Main->currentIndex(), 0);
        const QWidget* focused = QApplication::focusWidget();
        // With no focus widget the name is empty, which gives a readable failure instead of a null
        // pointer access.
        EXPECT_EQ(focused ? S(focused->objectName()) : std::string(),
                  "Edit_" + std::string(c.name));
        EXPECT_TRUE(AppSettings == before);
        EXPECT_EQ(AppSettings.ProjectModified, 0);
        EXPECT_EQ(AppSettings.CurrentsDone, 1);
        EXPECT_FALSE(w.Undo1->isEnabled());
    }
    ChangeSetup(w, [&](SetupValues& v) { c.field(v) = good; });
    EXPECT_TRUE(w.ApplyConfiguration(&w));
}

// One row for each field. The four frequency rows set the last flag because their texts are
// converted from MHz. The edit of InputPower is called Edit_SetInputPower, hence that row's name.
// X0 and Z0 share one message, so the focus check is what tells them apart. The near-field rows
// take a different part of each axis: start of X, step of Y and stop of Z.
INSTANTIATE_TEST_SUITE_P(
    Fields, BadNumber,
    ::testing::Values(
        NumberCase{"FreqSingle", kAsStarted, &Field<&SetupValues::FreqSingle>, kFreq, true},
        NumberCase{"FreqStart", kSweep, &Field<&SetupValues::FreqStart>, kFreq, true},
        NumberCase{"FreqStep", kSweep, &Field<&SetupValues::FreqStep>, kFreq, true},
        NumberCase{"FreqStop", kSweep, &Field<&SetupValues::FreqStop>, kFreq, true},
        NumberCase{"FieldDielr", kAsStarted, &Field<&SetupValues::FieldDielr>,
                   "Invalid Permittivity in Environment panel.", false},
        NumberCase{"FieldMagr", kAsStarted, &Field<&SetupValues::FieldMagr>,
                   "Invalid Permeability in Environment panel.", false},
        NumberCase{"GHeight", kPerfect, &Field<&SetupValues::GHeight>,
                   "Invalid Position for ground plane in Environment panel.", false},
        NumberCase{"GConduct", kReal, &Field<&SetupValues::GConduct>,
                   "Invalid Conductivity for ground plane in Environment panel.", false},
        NumberCase{"GDielr", kReal, &Field<&SetupValues::GDielr>,
                   "Invalid Permittivity for ground plane in Environment panel.", false},
        NumberCase{"RadialsNumber", kRadials, &Field<&SetupValues::RadialsNumber>,
                   "Invalid Number of Radials in Environment panel.", false},
        NumberCase{"RadialsLength", kRadials, &Field<&SetupValues::RadialsLength>,
                   "Invalid Length of Radials in Environment panel.", false},
        NumberCase{"RadialsRadius", kRadials, &Field<&SetupValues::RadialsRadius>,
                   "Invalid Radius of Radials in Environment panel.", false},
        NumberCase{"SDielr", kSubstrate, &Field<&SetupValues::SDielr>,
                   "Invalid Permittivity for substrate in Environment panel.", false},
        NumberCase{"SlabThickness", kSubstrate, &Field<&SetupValues::SlabThickness>,
                   "Invalid slab thickness in Environment panel.", false},
        NumberCase{"SlabLx", kFiniteSlab, &Field<&SetupValues::SlabLx>,
                   "Invalid slab width along X in Environment panel.", false},
        NumberCase{"SlabLy", kFiniteSlab, &Field<&SetupValues::SlabLy>,
                   "Invalid slab width along Y in Environment panel.", false},
        NumberCase{"X0", kAsStarted, &Field<&SetupValues::X0>, "Invalid Origin in Far-Field panel.",
                   false},
        NumberCase{"Z0", kAsStarted, &Field<&SetupValues::Z0>, "Invalid Origin in Far-Field panel.",
                   false},
        NumberCase{"Distance", kAsStarted, &Field<&SetupValues::Distance>,
                   "Invalid Distance in Far-Field panel.", false},
        NumberCase{"ThetaStart", kCustomPattern, &Field<&SetupValues::ThetaStart>,
                   "Invalid Theta-Start in Far-Field panel.", false},
        NumberCase{"ThetaStep", kAsStarted, &Field<&SetupValues::ThetaStep>,
                   "Invalid Theta-Step in Far-Field panel.", false},
        NumberCase{"ThetaStop", kCustomPattern, &Field<&SetupValues::ThetaStop>,
                   "Invalid Theta-Stop in Far-Field panel.", false},
        NumberCase{"PhiStart", kCustomPattern, &Field<&SetupValues::PhiStart>,
                   "Invalid Phi-Start in Far-Field panel.", false},
        NumberCase{"PhiStep", kAsStarted, &Field<&SetupValues::PhiStep>,
                   "Invalid Phi-Step in Far-Field panel.", false},
        NumberCase{"PhiStop", kCustomPattern, &Field<&SetupValues::PhiStop>,
                   "Invalid Phi-Stop in Far-Field panel.", false},
        NumberCase{"Yf", kAsStarted, &Field<&SetupValues::Yf>,
                   "Invalid Origin in Near-Field panel.", false},
        NumberCase{"Xstart", kAsStarted, &NearAxis<0, 0>, "Invalid X-Start in Near-Field panel.",
                   false},
        NumberCase{"Ystep", kAsStarted, &NearAxis<1, 1>, "Invalid Y-Step in Near-Field panel.",
                   false},
        NumberCase{"Zstop", kAsStarted, &NearAxis<2, 2>, "Invalid Z-Stop in Near-Field panel.",
                   false},
        NumberCase{"SetInputPower", kInputPower, &Field<&SetupValues::InputPower>,
                   "Invalid Input Power in Excitation panel.", false},
        NumberCase{"Emajor", kIncident, &Field<&SetupValues::Emajor>,
                   "Invalid E-Field Major Axis in Excitation panel.", false},
        NumberCase{"AxialRatio", kIncident, &Field<&SetupValues::AxialRatio>,
                   "Invalid Axial Ratio in Excitation panel.", false},
        NumberCase{"DeltaRef", kIncident, &Field<&SetupValues::DeltaRef>,
                   "Invalid Phase Reference in Excitation panel.", false},
        NumberCase{"IncPhi", kIncident, &Field<&SetupValues::IncPhi>,
                   "Invalid Phi angle of Incident Field in Excitation panel.", false},
        NumberCase{"IncTheta", kIncident, &Field<&SetupValues::IncTheta>,
                   "Invalid Theta angle of Incident Field in Excitation panel.", false},
        NumberCase{"Gamma", kIncident, &Field<&SetupValues::Gamma>,
                   "Invalid Gamma angle of Incident Field in Excitation panel.", false},
        NumberCase{"QuadTol", kAsStarted, &Field<&SetupValues::QuadTol>,
                   "Invalid Tolerance in Settings panel.", false},
        NumberCase{"InteractDist", kAsStarted, &Field<&SetupValues::InteractDist>,
                   "Invalid Interaction Distance in Settings panel.", false},
        NumberCase{"SizeThreshold", kAsStarted, &Field<&SetupValues::SizeThreshold>,
                   "Invalid Size Threshold in Settings panel.", false},
        NumberCase{"RefImpedance", kAsStarted, &Field<&SetupValues::RefImpedance>,
                   "Invalid Reference Impedance in Settings panel.", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The axes of the near field are named by the coordinate system, and a list
// line that is no number refuses the whole list.
TEST_F(SetupPageTest, BadNumbersOfListsAndNamedAxes)
{
    // The three refusals below run on one window without clearing the boxes, so the last check
    // sees their messages in order.
    TForm_Main& w = Start();
    ChangeSetup(w, [](SetupValues& v) {
        v.NearField = 2;
        // Axis 2, part 1. In coordinate system 2 the third axis is Phi, so the message must say
        // "Phi-Step" where a Cartesian grid would say "Z-Step".
        v.NearAxes[2][1] = "nan";
    });
    EXPECT_FALSE(w.ApplyConfiguration(&w));
    ChangeSetup(w, [](SetupValues& v) {
        // Repaired first, so that the list is the only thing left to refuse.
        v.NearAxes[2][1] = "1";
        v.FreqMode = 1;
        // An empty line between two numbers counts as a line that is no number. A newline at the
        // very end is different: the "List" case of StoredFrequencies accepts it.
        v.FreqList = "100\n\n300";
    });
    EXPECT_FALSE(w.ApplyConfiguration(&w));
    // Finite as typed but infinite in hertz, this time in a line of the list.
    ChangeSetup(w, [](SetupValues& v) { v.FreqList = "100\n1e308"; });
    const AppSettingsBlock before = AppSettings;
    EXPECT_FALSE(w.ApplyConfiguration(&w));
    EXPECT_TRUE(AppSettings == before);
    EXPECT_EQ(ErrorTexts(), (QStringList{QStringLiteral("Invalid Phi-Step in Near-Field panel."),
                                         QString::fromUtf8(kFreq), QString::fromUtf8(kFreq)}));
}

// ---- Frequencies stored ----

struct FrequencyCase {
    const char* name;
    Edit edit;
    // The expected frequencies in the order in which they are stored; their number is the expected
    // count.
    std::vector<double> megahertz;
    const char* memo;  // nullptr: not checked
};

class StoredFrequencies : public SetupPageTest,
                          public ::testing::WithParamInterface<FrequencyCase> {};

// Checks both what is stored and what is derived from it: the values in hertz, the wave number of
// the highest one, the text left in the list, and the frequency selectors of the calculator pages.
TEST_P(StoredFrequencies, FollowTheMode)
{
    const FrequencyCase& c = GetParam();
    TForm_Main& w = Start();
    ChangeSetup(w, c.edit);
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    // Both the count and the length of the list are asserted before the loop, which would
    // otherwise index past the end of a list that is too short.
    ASSERT_EQ(AppSettings.FrequencyCount, c.megahertz.size());
    ASSERT_EQ(AppSettings.Frequencies.size(), c.megahertz.size());
    double highest = 0.0;
    for (std::size_t i = 0; i < c.megahertz.size(); ++i) {
        EXPECT_DOUBLE_EQ(AppSettings.Frequencies[i], c.megahertz[i] * 1e6) << i;
        highest = std::max(highest, c.megahertz[i] * 1e6);
    }
    // The wave number is 2 pi f sqrt(epsilon mu), taken at the highest frequency and not at the
    // first or last. For the single 150 MHz that is about 3.14 per metre.
    EXPECT_DOUBLE_EQ(AppSettings.MaxWaveNumber,
                     2 * std::numbers::pi * highest * std::sqrt(kEpsilon0 * kMu0));
    if (c.memo) {
        // In the sweep modes the list is filled with the generated points, without a newline at
        // the end; in list mode it keeps the text as typed.
        EXPECT_EQ(S(w.Setup->Values().FreqList), c.memo);
    }
    // The calculator pages list the new frequencies from the first one on.
    EXPECT_EQ(w.ComboBox_TunerFreq->count(), static_cast<int>(c.megahertz.size()));
    EXPECT_EQ(w.ComboBox_LineFreq->currentIndex(), 0);
    EXPECT_EQ(AppSettings.SelectedFrequencyIndex, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredFrequencies,
    ::testing::Values(
        FrequencyCase{"Single", [](SetupValues& v) { v.FreqSingle = "150"; }, {150}, nullptr},
        FrequencyCase{"List",
                      [](SetupValues& v) {
                          v.FreqMode = 1;
                          // The closing newline does not add a third, empty frequency.
                          v.FreqList = "144\n432.5\n";
                      },
                      {144, 432.5},
                      "144\n432.5\n"},
        FrequencyCase{"LinearSweep",
                      [](SetupValues& v) { v.FreqMode = 2; },
                      {100, 200, 300, 400, 500},
                      "100\n200\n300\n400\n500"},
        FrequencyCase{"LinearSweepClosedByTheStop",
                      [](SetupValues& v) {
                          v.FreqMode = 2;
                          // The steps give 100, 200, 300 and 400; the next, 500, would pass the
                          // stop, so the stop itself closes the sweep.
                          v.FreqStop = "450";
                      },
                      {100, 200, 300, 400, 450},
                      "100\n200\n300\n400\n450"},
        FrequencyCase{"LogarithmicSweep",
                      [](SetupValues& v) {
                          v.FreqMode = 2;
                          v.LinLog = 1;
                          v.FreqStart = "1";
                          v.FreqStep = "2";
                          // Doubling gives 1, 2, 4 and 8, and 16 would pass the stop. Unlike the
                          // linear sweep, the logarithmic one is not closed by its stop: 10 is not
                          // among the points.
                          v.FreqStop = "10";
                      },
                      {1, 2, 4, 8},
                      "1\n2\n4\n8"}),
    [](const auto& info) { return std::string(info.param.name); });

// The start and the stop are converted from MHz to hertz, but a logarithmic step is a ratio
// without a unit. Scaling it as well would store 2e6 instead of 2.
TEST_F(SetupPageTest, SweepIsStoredInHertzWithALogFactorAsTyped)
{
    TForm_Main& w = Start();
    ChangeSetup(w, [](SetupValues& v) {
        v.FreqMode = 2;
        v.LinLog = 1;
        v.FreqStart = "1";
        v.FreqStep = "2";
        v.FreqStop = "10";
    });
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_EQ(AppSettings.FrequencyMode, 2);
    EXPECT_EQ(AppSettings.SweepLog, 1);
    EXPECT_DOUBLE_EQ(AppSettings.FreqStart, 1e6);
    EXPECT_DOUBLE_EQ(AppSettings.FreqStep, 2.0);
    EXPECT_DOUBLE_EQ(AppSettings.FreqStop, 1e7);
}

// ---- Near-field counts ----

struct CountCase {
    const char* name;
    // The three texts go into the page as typed, so they are parsed and converted on the way to
    // the count.
    const char* start;
    const char* step;
    const char* stop;
    // The points from the start up to the stop, both ends included where the step fits.
    int count;
};

class NearFieldCount : public SetupPageTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(NearFieldCount, ReachesTheStop)
{
    const CountCase& c = GetParam();
    TForm_Main& w = Start();
    ChangeSetup(w, [&](SetupValues& v) {
        // Only axis 1 is changed. Axis 0 stays as started, which lets the test see that one axis
        // does not affect the other.
        v.NearAxes[1][0] = c.start;
        v.NearAxes[1][1] = c.step;
        v.NearAxes[1][2] = c.stop;
    });
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_EQ(AppSettings.NearYCount, c.count);
    EXPECT_EQ(AppSettings.NearXCount, 1);  // an unchanged axis keeps its count
}

// In doubles 0.3 / 0.1 comes out just below 3, so cutting off the fraction would give 3 points
// instead of 4 and miss the stop. "StepBeyondTheStop" is the other end: 3 / 5 leaves no whole
// step, but the start still counts as one point.
INSTANTIATE_TEST_SUITE_P(Cases, NearFieldCount,
                         ::testing::Values(CountCase{"ZeroToPointThree", "0", "0.1", "0.3", 4},
                                           CountCase{"ZeroToOne", "0", "0.1", "1", 11},
                                           CountCase{"OnePoint", "2", "1", "2", 1},
                                           CountCase{"StepBeyondTheStop", "0", "5", "3", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupPageTest, AnglesAndLengthsAreStoredInRadiansAndMetres)
{
    TForm_Main& w = Start();
    AppSettings.LengthUnitIndex = 1;  // mm
    // Must follow the change of the index and come before the values are typed, so that 500 means
    // 500 mm, stored as 0.5 m.
    SetLengthUnit(AppSettings);
    ChangeSetup(w, [](SetupValues& v) {
        // The axes now mix units: the first is a length and the second an angle, so each needs its
        // own conversion.
        v.NearField = 2;
        v.NearAxes[0][0] = "500";
        v.NearAxes[0][1] = "500";
        v.NearAxes[0][2] = "1000";
        v.NearAxes[1][0] = "0";
        v.NearAxes[1][1] = "45";
        v.NearAxes[1][2] = "90";
        v.SelectFarField(3);
        v.ThetaStep = "10";
        v.SelectGround(1);
        v.GHeight = "250";
    });
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    // The settings keep the names X and Y whatever the coordinate system, so this is the stop of
    // the first axis: 1000 mm is 1 m.
    EXPECT_DOUBLE_EQ(AppSettings.NearXStop, 1.0);
    // 500 and 1000 mm, so two points.
    EXPECT_EQ(AppSettings.NearXCount, 2);
    // 45 degrees. The points 0, 45 and 90 make the count of 3.
    EXPECT_DOUBLE_EQ(AppSettings.NearYStep, std::numbers::pi / 4);
    EXPECT_EQ(AppSettings.NearYCount, 3);
    EXPECT_DOUBLE_EQ(AppSettings.ThetaStep, std::numbers::pi / 18);
    EXPECT_DOUBLE_EQ(AppSettings.GroundHeight, 0.25);
    // Over ground 1 the plane lies at the typed height. A substrate places it differently, see
    // SubstrateTakesTheSlabPermittivityForTheWaveNumber.
    EXPECT_DOUBLE_EQ(AppSettings.GroundZ, 0.25);
    EXPECT_EQ(AppSettings.EnvironmentKind, 1);
}

// ---- Results dropped ----

// Stored factors stay only while the option is on: every case ticks it
// after its `before` change and applies, then makes its `edit`.
struct DropCase {
    const char* name;
    // The state that is already stored when the edit is made.
    Edit before;
    Edit edit;
    // The flags expected after the second Apply: 1 where the result is kept, 0 where it is
    // dropped.
    int currents, farField, nearE, nearH, ngfReady;
};

class DroppedResults : public SetupPageTest, public ::testing::WithParamInterface<DropCase> {};

// Applies twice. The first Apply stores the `before` state, so that the second one finds only
// `edit` as a difference, and what it drops is due to that edit alone.
TEST_P(DroppedResults, AreExactlyThoseTheChangeInvalidates)
{
    const DropCase& c = GetParam();
    TForm_Main& w = Start();
    AddWire();
    ChangeSetup(w, c.before);
    ChangeSetup(w, [](SetupValues& v) { v.NGF = true; });
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    ChangeSetup(w, c.edit);
    // Marked after the edit is shown and right before Apply, so a flag that is 0 afterwards was
    // cleared by Apply.
    MarkAllResultsDone();
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_EQ(AppSettings.CurrentsDone, c.currents);
    EXPECT_EQ(AppSettings.FarFieldDone, c.farField);
    EXPECT_EQ(AppSettings.NearEDone, c.nearE);
    EXPECT_EQ(AppSettings.NearHDone, c.nearH);
    EXPECT_EQ(AppSettings.NgfReady, c.ngfReady);
    // Holds for "NoEdit" too: the first Apply stored the ticked option, and nothing clears the
    // flag in between.
    EXPECT_EQ(AppSettings.ProjectModified, 1);
}

// Used both as an edit and as a starting state, since switching to the incident field and changing
// its angle have different effects.
const Edit kIncidentField = [](SetupValues& v) { v.Excitation = 1; };

// The rows go from narrow to wide effects. A far-field or near-field setting drops only its own
// results. Turning the incident field drops the currents and fields but keeps the stored factors,
// while switching the kind of excitation, or changing the ground or the medium, drops the factors
// as well. The reference impedance drops nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, DroppedResults,
    ::testing::Values(DropCase{"NoEdit", kNoChange, kNoChange, 1, 1, 1, 1, 1},
                      DropCase{"ThetaStepDropsTheFarField", kNoChange,
                               [](SetupValues& v) { v.ThetaStep = "10"; }, 1, 0, 1, 1, 1},
                      DropCase{"NearOriginDropsBothNearFields", kNoChange,
                               [](SetupValues& v) { v.Yf = "0.5"; }, 1, 1, 0, 0, 1},
                      DropCase{"ExcitationSwitchDropsAll", kNoChange, kIncidentField, 0, 0, 0, 0,
                               0},
                      DropCase{"IncidentAngleKeepsTheFactors", kIncidentField,
                               [](SetupValues& v) { v.IncPhi = "30"; }, 0, 0, 0, 0, 1},
                      DropCase{"ConductivityUnderIncidentFieldDropsTheFactors",
                               [](SetupValues& v) {
                                   v.Excitation = 1;
                                   v.SelectGround(2);
                               },
                               [](SetupValues& v) { v.GConduct = "0.01"; }, 0, 0, 0, 0, 0},
                      DropCase{"MediumDropsAll", kNoChange,
                               [](SetupValues& v) { v.FieldDielr = "2"; }, 0, 0, 0, 0, 0},
                      DropCase{"ReferenceImpedanceDropsNothing", kNoChange,
                               [](SetupValues& v) { v.RefImpedance = "75"; }, 1, 1, 1, 1, 1},
                      DropCase{"ReferenceImpedanceRetypedDropsNothing", kNoChange,
                               [](SetupValues& v) { v.RefImpedance = "50.0"; }, 1, 1, 1, 1, 1},
                      DropCase{"AccuracyDropsAll", kNoChange,
                               [](SetupValues& v) { v.SizeThreshold = "3000"; }, 0, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupPageTest, UntickingStoredFactorsDeletesTheirFile)
{
    TForm_Main& w = Start();
    AddWire();
    ChangeSetup(w, [](SetupValues& v) { v.NGF = true; });
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    MarkAllResultsDone();
    // Any file of this name will do, since the test only looks at whether it exists.
    Touch(QStringLiteral("ngf.tmp"));
    // An Apply without edits must keep the file. Without this step the deletion below could not be
    // put down to the unticked option.
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_TRUE(Exists(QStringLiteral("ngf.tmp")));
    EXPECT_EQ(AppSettings.NgfReady, 1);

    ChangeSetup(w, [](SetupValues& v) { v.NGF = false; });
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_FALSE(Exists(QStringLiteral("ngf.tmp")));
    EXPECT_EQ(AppSettings.NgfReady, 0);
    // The currents go together with the factors, although no other field of the page was changed.
    EXPECT_EQ(AppSettings.CurrentsDone, 0);
    EXPECT_EQ(AppSettings.NgfEnabled, 0);
}

TEST_F(SetupPageTest, RetypedReferenceImpedanceKeepsItsValue)
{
    TForm_Main& w = Start();
    // Another spelling of the value the page starts with. The second half of the test, with 75,
    // shows that a real change does get through.
    ChangeSetup(w, [](SetupValues& v) { v.RefImpedance = "50.0"; });
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_DOUBLE_EQ(AppSettings.RefImpedance, 50.0);
    ChangeSetup(w, [](SetupValues& v) { v.RefImpedance = "75"; });
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_DOUBLE_EQ(AppSettings.RefImpedance, 75.0);
}

// ---- Undo snapshot and repeated Apply ----

TEST_F(SetupPageTest, SecondApplyWithoutEditsChangesNothing)
{
    TForm_Main& w = Start();
    AddWire();
    // This first Apply brings the stored settings in line with the page, so the second one has no
    // difference left to store.
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_FALSE(w.Undo1->isEnabled());  // the page matched the defaults
    w.UpdateResultsState(1);
    // Cleared before the copy is taken, so that a flag set again by the second Apply breaks the
    // comparison.
    AppSettings.ProjectModified = 0;
    const AppSettingsBlock before = AppSettings;
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_TRUE(AppSettings == before);  // the project stays unmodified
    EXPECT_FALSE(w.Undo1->isEnabled());
    EXPECT_FALSE(w.ToolButton_Undo->isEnabled());
}

TEST_F(SetupPageTest, DecimalCommaPageMatchesTheStoredSettingsAtStart)
{
    // Set before the window is created, because the page's texts are written at its start. The
    // symbol replaces the fixture's point until the end of the test.
    ScopedDecimalSymbol comma(QStringLiteral(","));
    TForm_Main& w = Start();
    AddWire();
    w.UpdateResultsState(0);
    w.UpdateResultsState(1);
    // Makes sure that the page really shows a comma; with a point the rest of the test would prove
    // nothing.
    ASSERT_EQ(S(w.Setup->Values().QuadTol), "0,1");
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    // If a comma text were misread, the page would seem to differ from the settings, and Apply
    // would drop the results and write an undo step without any edit.
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
    EXPECT_FALSE(w.Undo1->isEnabled());
    // The page shows a hundred times the stored value: 0,1 on the page is 0.001 in the settings.
    EXPECT_DOUBLE_EQ(AppSettings.QuadTolerance, 0.001);
}

struct SnapshotCase {
    const char* name;
    Edit edit;
    // Whether Apply is expected to leave something to undo.
    bool snapshot;
};

class UndoSnapshot : public SetupPageTest, public ::testing::WithParamInterface<SnapshotCase> {};

// The menu item and the tool button are both checked, because they have to offer Undo together.
TEST_P(UndoSnapshot, IsWrittenForFrequenciesMediumAndEnvironment)
{
    TForm_Main& w = Start();
    ChangeSetup(w, GetParam().edit);
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_EQ(w.Undo1->isEnabled(), GetParam().snapshot);
    EXPECT_EQ(w.ToolButton_Undo->isEnabled(), GetParam().snapshot);
}

// The last two rows do change a setting, but one outside the frequencies, medium and environment,
// so they give no undo step.
INSTANTIATE_TEST_SUITE_P(
    Cases, UndoSnapshot,
    ::testing::Values(SnapshotCase{"Frequency", [](SetupValues& v) { v.FreqSingle = "144"; }, true},
                      SnapshotCase{"Mode", [](SetupValues& v) { v.FreqMode = 2; }, true},
                      SnapshotCase{"Medium", [](SetupValues& v) { v.FieldMagr = "2"; }, true},
                      SnapshotCase{"Environment", [](SetupValues& v) { v.SelectGround(1); }, true},
                      SnapshotCase{"FarFieldOnly", [](SetupValues& v) { v.Distance = "3"; }, false},
                      SnapshotCase{"OptionsOnly", [](SetupValues& v) { v.TakeLoads = false; },
                                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupPageTest, ApplyWithoutSnapshotStillDropsTheResults)
{
    TForm_Main& w = Start();
    AddWire();
    MarkAllResultsDone();
    ChangeSetup(w, [](SetupValues& v) { v.FreqSingle = "144"; });
    // The second argument turns the snapshot off. The same frequency change enables Undo in the
    // "Frequency" case above, so the difference comes from this argument; storing the value and
    // dropping the results must not depend on it.
    ASSERT_TRUE(w.ApplyConfiguration(&w, false));
    EXPECT_FALSE(w.Undo1->isEnabled());
    EXPECT_EQ(AppSettings.CurrentsDone, 0);
    EXPECT_EQ(AppSettings.NgfReady, 0);
    EXPECT_DOUBLE_EQ(AppSettings.Frequencies.front(), 144e6);
}

// ---- Ground connections ----

TEST_F(SetupPageTest, GroundConnectionsFollowTheEnvironment)
{
    TForm_Main& w = Start();
    AddWire();  // from the origin upwards
    ChangeSetup(w, [](SetupValues& v) { v.SelectGround(1); });
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    // The wire runs from z = 0 to z = 1 and the plane starts at 0, so its lower end makes the one
    // connection.
    EXPECT_EQ(ModelGNDConnectList->Count(), 1);
    ChangeSetup(w, [](SetupValues& v) { v.GHeight = "0.5"; });  // the plane leaves the wire's end
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    // At 0.5 the plane cuts the wire between its ends, which does not count as a connection.
    EXPECT_EQ(ModelGNDConnectList->Count(), 0);
    ChangeSetup(w, [](SetupValues& v) { v.GHeight = "0"; });
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_EQ(ModelGNDConnectList->Count(), 1);
    ChangeSetup(w, [](SetupValues& v) { v.SelectGround(0); });
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_EQ(ModelGNDConnectList->Count(), 0);
    ChangeSetup(w, [](SetupValues& v) { v.SelectGround(2); });
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    // Ground 2 connects the wire in the same way as ground 1. The connections are found again at
    // each change, so none is left over from the earlier environments.
    EXPECT_EQ(ModelGNDConnectList->Count(), 1);
    EXPECT_DOUBLE_EQ(AppSettings.GroundZ, 0.0);
}

TEST_F(SetupPageTest, SubstrateTakesTheSlabPermittivityForTheWaveNumber)
{
    TForm_Main& w = Start();
    ChangeSetup(w, [](SetupValues& v) {
        v.SelectGround(3);
        v.SDielr = "4";
        v.SlabThickness = "0.002";
    });
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    // With a substrate the slab's permittivity takes the place of the surrounding medium's.
    EXPECT_DOUBLE_EQ(AppSettings.HostEpsR, 4.0);
    // The ground lies under the slab, at minus its thickness, and not at a typed height.
    EXPECT_DOUBLE_EQ(AppSettings.GroundZ, -0.002);
    // The factor in front is 2 pi, and 3e8 is the starting frequency of 300 MHz in hertz. A
    // permittivity of 4 doubles the wave number, to about 12.6 per metre.
    EXPECT_DOUBLE_EQ(AppSettings.MaxWaveNumber,
                     6.283185307179586 * std::sqrt(4.0 * kEpsilon0 * kMu0) * 3e8);
    ChangeSetup(w, [](SetupValues& v) { v.SelectGround(0); });
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    // Leaving the substrate must bring back the medium's own value, or later wave numbers would
    // still use the slab's 4.
    EXPECT_DOUBLE_EQ(AppSettings.HostEpsR, 1.0);
}

// ---- Triggers ----

struct PageCase {
    int page;
    // True when selecting the page runs Apply.
    bool applies;
};

class PageTrigger : public SetupPageTest, public ::testing::WithParamInterface<PageCase> {};

// The page is given a distance that Apply refuses, so the error box shows whether Apply ran, and
// the page in front shows whether the refusal stopped the change.
TEST_P(PageTrigger, RunsApplyOnlyForWorkspaceTunerAndFeeder)
{
    TForm_Main& w = Start();
    w.PageControl_Main->setCurrentIndex(0);
    ChangeSetup(w, [](SetupValues& v) { v.Distance = "0"; });
    SelectPage(GetParam().page);
    if (GetParam().applies) {
        EXPECT_EQ(ErrorTexts(),
                  QStringList{QStringLiteral("Invalid Distance in Far-Field panel.")});
        // The selection of the new page is undone: the user is returned to the Setup page with the
        // faulty field.
        EXPECT_EQ(w.PageControl_Main->currentIndex(), 0);
    } else {
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_EQ(w.PageControl_Main->currentIndex(), GetParam().page);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PageTrigger,
                         ::testing::Values(PageCase{1, true}, PageCase{2, true}, PageCase{3, true},
                                           PageCase{4, false}, PageCase{5, false}),
                         [](const auto& info) { return "Page" + std::to_string(info.param.page); });

TEST_F(SetupPageTest, GoingFromTunerToFeederAppliesAgain)
{
    TForm_Main& w = Start();
    SelectPage(2);
    // Edited while page 2 is in front, without going back to the Setup page. Apply must thus run
    // on each move between these pages and not only on leaving Setup.
    ChangeSetup(w, [](SetupValues& v) { v.PhiStep = "10"; });
    SelectPage(3);
    EXPECT_DOUBLE_EQ(AppSettings.PhiStep, std::numbers::pi / 18);
}

// Apply marks the project modified only when it stored a change: opening
// menus and pages of an untouched project leaves it unmodified.
TEST_F(SetupPageTest, OnlyAChangedSettingMarksTheProjectModified)
{
    TForm_Main& w = Start();
    AddWire();
    ASSERT_EQ(AppSettings.ProjectModified, 0);
    for (QMenu* menu : {w.File1, w.Edit1, w.Draw1, w.Tools1, w.Simulate1, w.Results1}) {
        // popup() returns at once, unlike exec(), so the events are processed by hand before the
        // menu is closed.
        menu->popup(QPoint(10, 10));
        QCoreApplication::processEvents();
        menu->close();
    }
    // Page 1 comes twice, so a repeated visit is covered as well.
    for (int page : {1, 2, 3, 1})
        SelectPage(page);
    EXPECT_EQ(AppSettings.ProjectModified, 0);
    EXPECT_TRUE(dialogs.shown.empty());

    // Back on the Setup page, so that opening the File menu below, and not a change of page, is
    // what applies the edit.
    SelectPage(0);
    ChangeSetup(w, [](SetupValues& v) { v.RefImpedance = "75"; });
    w.File1->popup(QPoint(10, 10));
    QCoreApplication::processEvents();
    w.File1->close();
    EXPECT_EQ(AppSettings.ProjectModified, 1);
    EXPECT_DOUBLE_EQ(AppSettings.RefImpedance, 75.0);
}

// A tool button whose command reads the settings applies the page when the
// command starts: a refused page starts nothing, whatever pressed the button.
TEST_F(SetupPageTest, RefusedPageStartsNoCommandOfAButton)
{
    TForm_Main& w = Start();
    AddWire();
    w.UpdateResultsState(0);
    ChangeSetup(w, [](SetupValues& v) { v.FieldDielr = "-1"; });
    Press(w.ToolButton_RunALL);
    EXPECT_EQ(ErrorTexts(),
              QStringList{QStringLiteral("Invalid Permittivity in Environment panel.")});
    // Still the starting value, so the refused -1 was not stored.
    EXPECT_DOUBLE_EQ(AppSettings.MediumEpsR, 1.0);
    EXPECT_EQ(AppSettings.CurrentsDone, 0);

    ChangeSetup(w, [](SetupValues& v) { v.FieldDielr = "2"; });
    // The same button with a good value now gets past the page, which shows that only the refusal
    // had stopped it before.
    Press(w.ToolButton_RunALL);
    EXPECT_DOUBLE_EQ(AppSettings.MediumEpsR, 2.0);
    // Stored, then run: the model has no source.
    EXPECT_EQ(ErrorTexts().mid(1),
              QStringList{QStringLiteral("There are no sources on the wire structure. Add at least "
                                         "one source or set an incident field.")});
}

TEST_F(SetupPageTest, TextThatIsNoNumberStopsTheButtonsCommand)
{
    TForm_Main& w = Start();
    ChangeSetup(w, [](SetupValues& v) { v.X0 = "x"; });
    Press(w.ToolButton_Open);
    // The refusal comes before the command asks for a file, so the file dialog is never reached.
    EXPECT_TRUE(dialogs.fileDialogs.empty());
    EXPECT_EQ(ErrorTexts().size(), 1);
}

// Commands that do not read the settings leave the page as it is; Export
// Results, which writes the results of the stored settings, applies it.
TEST_F(SetupPageTest, ButtonsOutsideTheSettingsCommandsDoNotApply)
{
    TForm_Main& w = Start();
    // A value that Apply refuses, so a button that did run Apply would give itself away with a
    // box.
    ChangeSetup(w, [](SetupValues& v) { v.FieldDielr = "-1"; });
    Press(w.ToolButton_Help);
    Press(w.ToolButton_Center);
    // Only the user guide's own box: the guide is not in the work folder.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].text.contains("VELMOR User Guide.pdf\" is not installed"));
    EXPECT_EQ(AppSettings.ProjectModified, 0);

    Press(w.ToolButton6);
    // The first box is the one about the guide and is skipped.
    EXPECT_EQ(dialogs.Texts().mid(1),
              QStringList{QStringLiteral("Invalid Permittivity in Environment panel.")});
    // The refused page stops the export before it asks where to write.
    EXPECT_TRUE(dialogs.fileDialogs.empty());
}

TEST_F(SetupPageTest, MenuOfARefusedPageClosesAgain)
{
    TForm_Main& w = Start();
    ChangeSetup(w, [](SetupValues& v) { v.PhiStep = "0"; });
    // Opening the menu runs Apply. The refusal has to close the menu again, so that none of its
    // commands can be chosen with settings that were not stored.
    w.Simulate1->popup(QPoint(10, 10));
    QCoreApplication::processEvents();
    EXPECT_EQ(ErrorTexts(), QStringList{QStringLiteral("Invalid Phi-Step in Far-Field panel.")});
    EXPECT_FALSE(w.Simulate1->isVisible());

    ChangeSetup(w, [](SetupValues& v) { v.PhiStep = "10"; });
    w.Results1->popup(QPoint(10, 10));
    QCoreApplication::processEvents();
    // With a good page the menu stays open, and the step has been stored by the time it is shown.
    EXPECT_TRUE(w.Results1->isVisible());
    EXPECT_DOUBLE_EQ(AppSettings.PhiStep, std::numbers::pi / 18);
    w.Results1->close();

    // View and Help do not apply.
    ChangeSetup(w, [](SetupValues& v) { v.PhiStep = "20"; });
    w.View1->popup(QPoint(10, 10));
    QCoreApplication::processEvents();
    w.View1->close();
    // Still the 10 degrees stored before; the 20 typed since then waits on the page for the next
    // Apply.
    EXPECT_DOUBLE_EQ(AppSettings.PhiStep, std::numbers::pi / 18);
}

}  // namespace
