// The source and load dialogs of the segment tool bar: checks, records in
// SI units attached at the current segment, replacement, the undo hook.
#include "DialogTestSupport.h"
#include "dialogs/shapes/TForm_Load.h"
#include "dialogs/shapes/TForm_Source.h"
#include "model/Helpers.h"
#include "model/Linear.h"
#include "model/ModelContainers.h"
#include "settings/AppSettings.h"
#include "support/TestNames.h"
#include "widgets/ImageLists.h"

#include <QLabel>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>

namespace {

using namespace dialogtest;

// A wire of five segments as the current wire, and the unit factors of
// microhenries and picofarads.
class SegmentDialogTest : public DialogTest {
protected:
    // The factors turn SI into display units by multiplication, so a typed value is divided by
    // them: 1 in the inductance field becomes 1 / 1e6 = 1e-6 H. The unit texts must match the
    // factors, since labels and notes are compared with them below.
    SegmentDialogTest()
    {
        // Segments count from 0, so 5 segments make 0 to 4 valid. Segment 2, chosen below, lies
        // inside; one test moves to 5, the first index outside.
        wire.N = 5;
        CurrentWire = &wire;
        CurrentSegment = 2;
        AppSettings.InductanceUnitFactor = 1e6;
        AppSettings.CapacitanceUnitFactor = 1e12;
        std::strcpy(AppSettings.InductanceUnitText, "uH");
        std::strcpy(AppSettings.CapacitanceUnitText, "pF");
    }
    // CurrentWire points at a member of this fixture. The destructor body runs before members are
    // destroyed, so the global is cleared while the wire still exists and does not dangle after
    // the test.
    ~SegmentDialogTest() override
    {
        CurrentWire = nullptr;
        CurrentSegment = 0;
    }

    static int Count(const WireSource* s)
    {
        int n = 0;
        for (; s; s = s->Next.get())
            ++n;
        return n;
    }

    Linear wire;
    // Raised by the BeforeAttach hook that a test installs. Each test gets a new fixture and
    // starts at 0, but a test that loops over cases has to reset it itself.
    int undoCalls = 0;
};

// ---- Source checks, one table ----

struct SourceCase {
    const char* name;
    std::function<void(TForm_Source&)> fill;
    const char* error;  // nullptr: accepted
    const char* tab;    // tab in front afterwards
};

// Which message wins and which tab ends up in front are both part of the expectation. An amplitude
// error leads to TabSheet1, an impedance error to TabSheet2. The first case changes nothing and
// shows that the defaults are acceptable.
const SourceCase kSourceCases[] = {
    {"ideal voltage source", [](TForm_Source&) {}, nullptr, "TabSheet1"},
    {"RC with C 0 and amplitude 0 names only the capacitance",
     [](TForm_Source& f) {
         // Two fields are wrong here at once: the capacitance on TabSheet2 and the amplitude on
         // TabSheet1. The impedance check has to come first and stop the others, because the test
         // accepts exactly one message.
         Choose(f.RadioGroup_Load, 1);
         Type(f.Edit_LC, "0");
         Type(f.Edit_Amplitude, "0");
     },
     "Enter a non-zero value for the Capacitance of internal impedance Zs.", "TabSheet2"},
    {"current source without impedance", [](TForm_Source& f) { Choose(f.RadioGroup_Source, 1); },
     "Set a non-zero internal impedance for the current source. For an ideal current source, "
     "use a Resistance of 1E6 Ohm.",
     "TabSheet2"},
    {"current source RL with L only",
     [](TForm_Source& f) {
         Choose(f.RadioGroup_Source, 1);
         Type(f.Edit_LC, "1");
     },
     nullptr, "TabSheet1"},
    {"current source R+jX with X only",
     [](TForm_Source& f) {
         // The value is typed after the kind is chosen, because choosing another impedance kind
         // converts what is in the field. A negative reactance counts as a non-zero impedance, so
         // -5 Ohm is enough for a current source.
         Choose(f.RadioGroup_Source, 1);
         Choose(f.RadioGroup_Load, 2);
         Type(f.Edit_LC, "-5");
     },
     nullptr, "TabSheet1"},
    {"amplitude 0",
     [](TForm_Source& f) {
         // Brings the other tab to the front first. Without this step the expected TabSheet1 could
         // be in front already and the case would not show that the error switches tabs.
         f.PageControl1->setCurrentWidget(f.TabSheet2);
         Type(f.Edit_Amplitude, "0");
     },
     "Enter a non-zero value for the source amplitude.", "TabSheet1"},
    // Amplitudes whose square underflows (or overflows) leave a run whose
    // every power is 0 (or no number): refused like 0; the bounds themselves
    // are kept.
    {"amplitude 1e-200",
     [](TForm_Source& f) {
         f.PageControl1->setCurrentWidget(f.TabSheet2);
         // The square of 1e-200 would be 1e-400, below the smallest positive double of about
         // 4.9e-324, so it becomes 0 although the amplitude itself is not 0.
         Type(f.Edit_Amplitude, "1e-200");
     },
     "Enter a source amplitude between 1E-100 and 1E100 in magnitude.", "TabSheet1"},
    {"amplitude just below 1e-100", [](TForm_Source& f) { Type(f.Edit_Amplitude, "-0.99e-100"); },
     "Enter a source amplitude between 1E-100 and 1E100 in magnitude.", "TabSheet1"},
    {"amplitude just above 1e100", [](TForm_Source& f) { Type(f.Edit_Amplitude, "1.01e100"); },
     "Enter a source amplitude between 1E-100 and 1E100 in magnitude.", "TabSheet1"},
    {"amplitude 1e-100", [](TForm_Source& f) { Type(f.Edit_Amplitude, "1e-100"); }, nullptr,
     "TabSheet1"},
    {"amplitude -1e100", [](TForm_Source& f) { Type(f.Edit_Amplitude, "-1e100"); }, nullptr,
     "TabSheet1"},
    {"amplitude of a microvolt", [](TForm_Source& f) { Type(f.Edit_Amplitude, "1e-6"); }, nullptr,
     "TabSheet1"},
    {"negative amplitude and phase",
     [](TForm_Source& f) {
         Type(f.Edit_Amplitude, "-2");
         Type(f.Edit_Phase, "-45");
     },
     nullptr, "TabSheet1"},
    {"phase not a number", [](TForm_Source& f) { Type(f.Edit_Phase, "9O"); }, "Invalid Phase.",
     "TabSheet1"},
};

class SourceOk : public SegmentDialogTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(SourceOk, ChecksInOrder)
{
    const SourceCase& c = GetParam();
    TForm_Source f;
    f.BeforeAttach = [this] { ++undoCalls; };
    c.fill(f);
    const bool accepted = ClickOK(f);
    EXPECT_EQ(accepted, c.error == nullptr);
    const QStringList errors = ErrorTexts();
    if (c.error) {
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(c.error)) << errors[0].toStdString();
        // A refusal must leave the model as it was: no record in the list and no call of the hook.
        // The hook therefore has to run after the checks.
        EXPECT_EQ(wire.Sources, nullptr);
        EXPECT_EQ(undoCalls, 0);
    } else {
        EXPECT_TRUE(errors.isEmpty());
        ASSERT_NE(wire.FindSource(2), nullptr);
        EXPECT_EQ(Count(wire.Sources.get()), 1);
        EXPECT_EQ(undoCalls, 1);
    }
    EXPECT_EQ(f.PageControl1->currentWidget()->objectName(), c.tab);
}

INSTANTIATE_TEST_SUITE_P(Table, SourceOk, ::testing::ValuesIn(kSourceCases), [](const auto& info) {
    return testsupport::TestNamePart(info.param.name);
});

class SourceDialog : public SegmentDialogTest {};

TEST_F(SourceDialog, RecordHoldsSIValues)
{
    TForm_Source f;
    Choose(f.RadioGroup_Source, 1);
    Type(f.Edit_Amplitude, "0.5");
    Type(f.Edit_Phase, "90");
    Type(f.Edit_R, "50");
    Type(f.Edit_LC, "1");  // microhenries
    ASSERT_TRUE(ClickOK(f));
    const WireSource* s = wire.FindSource(2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Kind, SourceKind::Current);
    EXPECT_EQ(s->ImpedanceKind, LoadKind::SeriesRL);
    EXPECT_EQ(s->R, 50.0);
    EXPECT_DOUBLE_EQ(s->LCX, 1e-6);
    EXPECT_EQ(s->Amplitude, 0.5);
    EXPECT_DOUBLE_EQ(s->Phase, std::numbers::pi / 2);
    EXPECT_EQ(s->Segment, 2);
}

// The item index of the radio group is also the stored ImpedanceKind. It decides the scaling: 2 uH
// is stored as 2 / 1e6 = 2e-6, 3 pF as 3 / 1e12 = 3e-12, and -7 Ohm unscaled. The cases share one
// segment, so each OK replaces the source of the case before.
TEST_F(SourceDialog, SecondValueByImpedanceKind)
{
    struct Case {
        int kind;
        const char* typed;
        double stored;
        const char* caption;
        const char* unit;
    };
    for (const Case& c :
         {Case{0, "2", 2e-6, "Inductance", "uH"}, Case{1, "3", 3e-12, "Capacitance", "pF"},
          Case{2, "-7", -7.0, "Reactance", "Ohm"}}) {
        TForm_Source f;
        Choose(f.RadioGroup_Load, 1);  // leave item 0 so that every case runs the handler
        Choose(f.RadioGroup_Load, c.kind);
        EXPECT_EQ(f.Label_LC->text(), c.caption);
        EXPECT_EQ(f.Label_LCUnit->text(), c.unit);
        Type(f.Edit_LC, c.typed);
        ASSERT_TRUE(ClickOK(f));
        EXPECT_DOUBLE_EQ(wire.FindSource(2)->LCX, c.stored);
        EXPECT_EQ(wire.FindSource(2)->ImpedanceKind, c.kind);
    }
}

// One dialog serves three segments in turn, so the segment has to be read when OK is clicked and
// not when the dialog is built.
TEST_F(SourceDialog, SecondSourceOnASegmentReplacesTheFirstInPlace)
{
    TForm_Source f;
    CurrentSegment = 1;
    ASSERT_TRUE(ClickOK(f));
    CurrentSegment = 3;
    ASSERT_TRUE(ClickOK(f));
    CurrentSegment = 1;
    Type(f.Edit_Amplitude, "7");
    ASSERT_TRUE(ClickOK(f));
    ASSERT_EQ(Count(wire.Sources.get()), 2);
    // The list keeps the order 1, 3. Removing the old source and adding the new one at the end
    // would give 3, 1.
    EXPECT_EQ(wire.Sources->Segment, 1);
    EXPECT_EQ(wire.Sources->Amplitude, 7.0);
    EXPECT_EQ(wire.Sources->Next->Segment, 3);
}

TEST_F(SourceDialog, KindSwitchesCaptionsAndPicture)
{
    TForm_Source f;
    EXPECT_EQ(f.ImageIndex(), 0);
    EXPECT_EQ(f.Label_LCUnit->text(), "uH");
    Choose(f.RadioGroup_Source, 1);
    EXPECT_EQ(f.GroupBox1->title(), " Current (Is) ");
    EXPECT_EQ(f.Label_Amplitude->text(), "Amplitude [A]");
    EXPECT_EQ(f.ImageIndex(), 1);
    EXPECT_EQ(f.Image1->pixmap().toImage(), f.ImageList1->Picture(1).toImage());
    Choose(f.RadioGroup_Source, 0);
    EXPECT_EQ(f.GroupBox1->title(), " Voltage (Vs) ");
    EXPECT_EQ(f.Label_Amplitude->text(), "Amplitude [V]");
    EXPECT_EQ(f.Image1->pixmap().toImage(), f.ImageList1->Picture(0).toImage());
    EXPECT_NE(f.ImageList1->Picture(0).toImage(), f.ImageList1->Picture(1).toImage());
    EXPECT_EQ(f.ImageList1->Picture(0).size(), QSize(96, 73));
}

TEST_F(SourceDialog, CancelAttachesNothingAndShowsTheSourceTabNextTime)
{
    TForm_Source f;
    f.BeforeAttach = [this] { ++undoCalls; };
    f.show();
    // Leaves the source tab, so that finding TabSheet1 in front afterwards is the work of Cancel.
    f.PageControl1->setCurrentWidget(f.TabSheet2);
    f.Button_Cancel->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), mrCancel);
    EXPECT_EQ(f.PageControl1->currentWidget(), f.TabSheet1);
    EXPECT_EQ(wire.Sources, nullptr);
    EXPECT_EQ(undoCalls, 0);
}

TEST_F(SourceDialog, UnitChangeRewritesOnlyTheUnitsOfInductanceAndCapacitance)
{
    TForm_Source f;
    TForm_Load l;
    Choose(l.RadioGroup_Type, 2);
    std::strcpy(AppSettings.InductanceUnitText, "nH");
    f.UpdateLCUnitLabels();
    l.UpdateLCUnitLabels();
    EXPECT_EQ(f.Label_LCUnit->text(), "nH");
    EXPECT_EQ(l.Label_LCUnit->text(), "Ohm");
}

// ---- Load ----

class LoadDialog : public SegmentDialogTest {};

// Zero is judged by kind: R 0 with L 0 is a valid short, while C 0 is refused for an RC load.
// Accepted numbers are stored in SI, so 4 pF becomes 4 / 1e12 = 4e-12, and R may be negative, as
// -1 shows.
TEST_F(LoadDialog, ChecksAndRecords)
{
    struct Case {
        const char* name;
        int kind;
        const char* r;
        const char* lc;
        const char* error;
        double stored;
    };
    for (const Case& c :
         {Case{"short", 0, "0", "0", nullptr, 0.0},
          Case{"RC without C", 1, "10", "0", "Enter a non-zero value for Capacitance.", 0.0},
          Case{"RC", 1, "10", "4", nullptr, 4e-12}, Case{"R+jX", 2, "-1", "3", nullptr, 3.0},
          Case{"not a number", 0, "z", "0", "Invalid Resistance.", 0.0}}) {
        SCOPED_TRACE(c.name);
        // Messages, loads and the hook count belong to the fixture and outlive one pass of the
        // loop. They are reset here because a refused case expects exactly one message, no load at
        // all and no hook call.
        dialogs.shown.clear();
        wire.ClearLoads();
        undoCalls = 0;
        TForm_Load f;
        f.BeforeAttach = [this] { ++undoCalls; };
        Choose(f.RadioGroup_Type, c.kind);
        Type(f.Edit_R, c.r);
        Type(f.Edit_LC, c.lc);
        const bool accepted = ClickOK(f);
        EXPECT_EQ(accepted, c.error == nullptr);
        if (c.error) {
            ASSERT_EQ(ErrorTexts().size(), 1);
            EXPECT_TRUE(ErrorTexts()[0].contains(c.error));
            EXPECT_EQ(wire.Loads, nullptr);
            EXPECT_EQ(undoCalls, 0);
        } else {
            const WireLoad* load = wire.FindLoad(2);
            ASSERT_NE(load, nullptr);
            EXPECT_EQ(load->Kind, c.kind);
            EXPECT_EQ(load->R, TextToFloat(c.r));
            EXPECT_DOUBLE_EQ(load->LCX, c.stored);
            EXPECT_EQ(undoCalls, 1);
        }
    }
}

TEST_F(LoadDialog, WithoutACurrentWireNothingIsAttached)
{
    CurrentWire = nullptr;
    TForm_Load f;
    f.BeforeAttach = [this] { ++undoCalls; };
    EXPECT_FALSE(ClickOK(f));
    EXPECT_EQ(f.result(), mrCancel);
    EXPECT_EQ(undoCalls, 0);
    CurrentWire = &wire;
    // The fixture's wire has N = 5, so 5 is the smallest index outside it and tests the edge of
    // the range check.
    CurrentSegment = 5;  // beyond the wire's segments
    EXPECT_FALSE(ClickOK(f));
    EXPECT_EQ(wire.Loads, nullptr);
}

// An R-L-C load (series or parallel, from an NEC deck) opened for Modify as
// the segment tool bar opens it: its kind has no type in the dialog, so the
// dialog shows the load, refuses OK without touching it, and replaces it
// only once the user picks a type.
TEST_F(LoadDialog, AnRlcLoadIsShownAndKeptUntilATypeIsChosen)
{
    struct Case {
        std::int32_t kind;
        const char* shown;
    };
    for (const Case c : {Case{LoadKind::SeriesRLC, "Series R-L-C load:  R = 2 Ohm  L = 5.8 uH  "
                                                   "C = 58 pF"},
                         Case{LoadKind::ParallelRLC, "Parallel R-L-C load:  R = 2 Ohm  L = 5.8 uH  "
                                                     "C = 58 pF"}}) {
        SCOPED_TRACE(c.kind);
        dialogs.shown.clear();
        auto held = std::make_unique<WireLoad>();
        held->Kind = c.kind;
        held->R = 2;
        held->LCX = 5.8e-6;
        held->C = 58e-12;
        wire.SetLoad(std::move(held), 2);
        TForm_Load f;
        f.BeforeAttach = [this] { ++undoCalls; };
        // The opener's preset: the kind as the type, R and the raw second value.
        f.RadioGroup_Type->SetItemIndex(c.kind);
        Type(f.Edit_R, "2");
        Type(f.Edit_LC, FloatToText(5.8e-6));
        // The preset has to be complete before this call. The checks right after it expect that
        // opening the dialog has cleared the type, which no radio button can show, and filled the
        // label from the load.
        f.show();
        EXPECT_EQ(f.RadioGroup_Type->ItemIndex(), -1);
        EXPECT_TRUE(f.Label_Held->isVisible());
        EXPECT_EQ(f.Label_Held->text().toStdString(), c.shown);

        // With no type chosen OK must refuse. The fields hold R and L but nothing for C, so
        // storing them would lose the 58 pF.
        EXPECT_FALSE(ClickOK(f));
        EXPECT_EQ(ErrorTexts(), QStringList{TForm_Load::kRlcNotEditable});
        const WireLoad* kept = wire.FindLoad(2);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->Kind, c.kind);
        EXPECT_EQ(kept->R, 2.0);
        EXPECT_EQ(kept->LCX, 5.8e-6);
        EXPECT_EQ(kept->C, 58e-12);
        EXPECT_EQ(undoCalls, 0);

        // Picking a type is the user's choice to replace the load.
        Choose(f.RadioGroup_Type, LoadKind::SeriesRL);
        EXPECT_FALSE(f.Label_Held->isVisible());
        Type(f.Edit_LC, "1.5");
        EXPECT_TRUE(ClickOK(f));
        const WireLoad* replaced = wire.FindLoad(2);
        ASSERT_NE(replaced, nullptr);
        EXPECT_EQ(replaced->Kind, LoadKind::SeriesRL);
        EXPECT_DOUBLE_EQ(replaced->LCX, 1.5e-6);
        // C is used by the R-L-C kinds; a replacement of type RL must not carry over the 58 pF of
        // the old load.
        EXPECT_EQ(replaced->C, 0.0);
        EXPECT_EQ(undoCalls, 1);
        undoCalls = 0;
    }
}

// A load shown by the Modify preset: OK keeps the stored inductance only
// while its text still stands for it in the same unit.
TEST_F(LoadDialog, ShownValueIsKeptOnlyForItsOwnTextAndUnit)
{
    // One third has no finite decimal form, so the 15 digits in the field differ from the stored
    // number by about one part in 1e15. That gap lets the test tell a kept value from one read
    // back from the text.
    constexpr double kHeld = 1e-6 / 3;  // shown as "0.333333333333333" uH
    struct Case {
        const char* name;
        std::function<void(TForm_Load&)> edit;
        int kind;
        // For the switch to R+jX this is 2 * pi * 300e6 * 1e-6 / 3 = 628.3185 Ohm.
        double stored;
        bool exact;
    };
    const Case cases[] = {
        {"unchanged", [](TForm_Load&) {}, 0, kHeld, true},
        {"typed anew", [](TForm_Load& f) { Type(f.Edit_LC, "2"); }, 0, 2e-6, false},
        {"unit changed to nH",
         [](TForm_Load& f) {
             // The field's text stays while its unit changes, so 0.333333333333333 now means
             // nanohenries and is divided by 1e9. Keeping the old inductance here would contradict
             // the label.
             AppSettings.InductanceUnitFactor = 1e9;
             std::strcpy(AppSettings.InductanceUnitText, "nH");
             f.UpdateLCUnitLabels();
         },
         0, 0.333333333333333e-9, false},
        // The reactance of 1/3 uH at the model's 300 MHz.
        {"type switched to R+jX", [](TForm_Load& f) { Choose(f.RadioGroup_Type, 2); }, 2,
         628.3185307179585, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppSettings.InductanceUnitFactor = 1e6;
        std::strcpy(AppSettings.InductanceUnitText, "uH");
        WireLoad held;
        held.Kind = LoadKind::SeriesRL;
        // This sum is 0.30000000000000004 as a double, which 15 digits show as 0.3. The exact
        // comparison of R below therefore fails if R is read back from such a text.
        held.R = 0.1 + 0.2;
        held.LCX = kHeld;
        TForm_Load f;
        f.ShowLoad(held);
        EXPECT_EQ(f.Edit_LC->text(), "0.333333333333333");
        EXPECT_EQ(f.Label_LCUnit->text(), "uH");
        c.edit(f);
        ASSERT_TRUE(ClickOK(f));
        const WireLoad* load = wire.FindLoad(2);
        ASSERT_NE(load, nullptr);
        EXPECT_EQ(load->Kind, c.kind);
        EXPECT_EQ(load->R, 0.1 + 0.2);
        if (c.exact) {
            EXPECT_EQ(load->LCX, c.stored);
        } else {
            EXPECT_DOUBLE_EQ(load->LCX, c.stored);
        }
    }
}

// ---- A change of the impedance type converts the second value ----

// The model at 6 MHz, shown in MHz.
class KindChangeTest : public SegmentDialogTest {
protected:
    KindChangeTest()
    {
        // Two different frequencies, so a conversion that used the last one or a mean would give
        // wrong numbers: the expected texts are for 6 MHz. The unit factor leads from Hz to the
        // shown unit, 6e6 * 1e-6 = 6.
        AppSettings.Frequencies = {6e6, 7e6};
        AppSettings.FrequencyCount = 2;
        AppSettings.FrequencyUnitFactor = 1e-6;
        std::strcpy(AppSettings.FrequencyUnitText, "MHz");
    }
};

// Marks a refusal. 0 could not serve, because one case stores 0 H on purpose; NaN must be tested
// with isnan, as it does not equal itself.
constexpr double kRefused = std::numeric_limits<double>::quiet_NaN();

struct KindChangeCase {
    const char* name;
    int from;
    const char* typed;
    int to;
    const char* shown;    // the second value's text afterwards
    const char* note;     // the note under it ("": none shown)
    double stored;        // what OK stores then, kRefused: OK refuses
    const char* refusal;  // the refusal's text
    bool noFrequency = false;
};

// With w = 2 * pi * 6e6, an inductance has the reactance w * L and a capacitance -1 / (w * C): 1
// uH gives 37.699 Ohm, 10 pF gives -2652.58 Ohm. Backwards, the sign decides: 100 Ohm is 100 / w =
// 2.6526 uH, -100 Ohm is 1 / (100 * w) = 265.26 pF. A sign that does not fit, C = 0 or a missing
// frequency empties the field and adds a note; text that is no number empties it silently.
const KindChangeCase kKindChangeCases[] = {
    {"10 pF to R+jX", 1, "10", 2, "-2652.58238486492", "Converted from 10 pF at 6 MHz.",
     -2652.5823848649225, ""},
    {"1 uH to R+jX", 0, "1", 2, "37.6991118430775", "Converted from 1 uH at 6 MHz.",
     37.69911184307752, ""},
    {"positive reactance to RL", 2, "100", 0, "2.65258238486492",
     "Converted from 100 Ohm at 6 MHz.", 2.652582384864922e-6, ""},
    {"negative reactance to RC", 2, "-100", 1, "265.258238486492",
     "Converted from -100 Ohm at 6 MHz.", 265.25823848649225e-12, ""},
    {"0 Ohm to RL", 2, "0", 0, "0", "Converted from 0 Ohm at 6 MHz.", 0.0, ""},
    {"positive reactance to RC", 2, "100", 1, "",
     "100 Ohm has no capacitance equivalent at 6 MHz: enter a value.", kRefused,
     "Invalid Capacitance."},
    {"0 Ohm to RC", 2, "0", 1, "", "0 Ohm has no capacitance equivalent at 6 MHz: enter a value.",
     kRefused, "Invalid Capacitance."},
    {"negative reactance to RL", 2, "-100", 0, "",
     "-100 Ohm has no inductance equivalent at 6 MHz: enter a value.", kRefused,
     "Invalid Inductance."},
    {"1 uH to RC", 0, "1", 1, "", "1 uH has no capacitance equivalent at 6 MHz: enter a value.",
     kRefused, "Invalid Capacitance."},
    {"10 pF to RL", 1, "10", 0, "", "10 pF has no inductance equivalent at 6 MHz: enter a value.",
     kRefused, "Invalid Inductance."},
    {"0 pF to R+jX", 1, "0", 2, "", "0 pF has no reactance equivalent at 6 MHz: enter a value.",
     kRefused, "Invalid Reactance."},
    {"no number", 1, "1O", 2, "", "", kRefused, "Invalid Reactance."},
    {"empty field", 0, "", 2, "", "", kRefused, "Invalid Reactance."},
    {"no frequency", 0, "1", 2, "", "Without a frequency 1 uH cannot be converted: enter a value.",
     kRefused, "Invalid Reactance.", true},
};

// The controls both dialogs share for the impedance.
struct ImpedanceControls {
    TRadioGroup* type;
    QLineEdit* value;
    QLabel* note;
};

// Chooses `from`, types the value, chooses `to` and checks the field, the
// note and what OK does; `stored` reads the second value of the record.
void CheckKindChange(const KindChangeCase& c, QDialog& f, const ImpedanceControls& controls,
                     const std::function<const double*()>& stored,
                     const std::function<QStringList()>& errors)
{
    // Must come before the first choice of a kind, because the conversion looks at the frequencies
    // at the moment of the change.
    if (c.noFrequency)
        AppSettings.FrequencyCount = 0;
    // An empty field has nothing to convert on the way to `from`.
    controls.value->clear();
    Choose(controls.type, c.from);
    EXPECT_EQ(controls.value->text(), "");
    Type(controls.value, QString::fromUtf8(c.typed));
    Choose(controls.type, c.to);
    EXPECT_EQ(controls.value->text().toStdString(), c.shown);
    // A long value shows its start, its sign, in the narrow field.
    EXPECT_EQ(controls.value->cursorPosition(), 0);
    EXPECT_EQ(controls.note->text().toStdString(), std::string(c.note));
    // isHidden() tells whether the label itself was hidden. isVisible() would be false for a label
    // in a dialog that has not been shown, whatever its own state.
    EXPECT_EQ(controls.note->isHidden(), std::string(c.note).empty());
    const bool accepted = ClickOK(f);
    EXPECT_EQ(accepted, !std::isnan(c.stored));
    // The tolerance below is relative, 1e-14 of the expected value. For 0 Ohm to RL it becomes 0,
    // so that case asks for exactly 0.
    if (accepted) {
        ASSERT_NE(stored(), nullptr);
        // The source dialog reads the 15 digits it shows.
        EXPECT_NEAR(*stored(), c.stored, std::abs(c.stored) * 1e-14);
    } else {
        EXPECT_EQ(stored(), nullptr);
        EXPECT_EQ(errors(), QStringList{QString::fromUtf8(c.refusal)});
    }
}

class LoadKindChange : public KindChangeTest,
                       public ::testing::WithParamInterface<KindChangeCase> {};

TEST_P(LoadKindChange, ConvertsAtTheFirstFrequencyOrEmptiesTheField)
{
    TForm_Load f;
    CheckKindChange(
        GetParam(), f, {f.RadioGroup_Type, f.Edit_LC, f.Label_Converted},
        [this]() -> const double* {
            // Evaluated after OK, when the record exists. A record of another kind also gives
            // null, so an accepted case fails if the dialog stores the right number under the
            // wrong type.
            const WireLoad* load = wire.FindLoad(2);
            return load != nullptr && load->Kind == GetParam().to ? &load->LCX : nullptr;
        },
        [this] { return ErrorTexts(); });
}

INSTANTIATE_TEST_SUITE_P(Table, LoadKindChange, ::testing::ValuesIn(kKindChangeCases),
                         [](const auto& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

class SourceKindChange : public KindChangeTest,
                         public ::testing::WithParamInterface<KindChangeCase> {};

TEST_P(SourceKindChange, ConvertsAtTheFirstFrequencyOrEmptiesTheField)
{
    TForm_Source f;
    f.PageControl1->setCurrentWidget(f.TabSheet2);
    CheckKindChange(
        GetParam(), f, {f.RadioGroup_Load, f.Edit_LC, f.Label_Converted},
        [this]() -> const double* {
            const WireSource* source = wire.FindSource(2);
            return source != nullptr && source->ImpedanceKind == GetParam().to ? &source->LCX
                                                                               : nullptr;
        },
        [this] { return ErrorTexts(); });
}

INSTANTIATE_TEST_SUITE_P(Table, SourceKindChange, ::testing::ValuesIn(kKindChangeCases),
                         [](const auto& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

class LoadKindChangeValues : public KindChangeTest {};

// Switching back before the field is edited shows the value the conversions
// started from, and OK stores it bit for bit; an edit starts anew.
TEST_F(LoadKindChangeValues, SwitchingBackKeepsTheValueItself)
{
    struct Case {
        const char* name;
        std::function<void(TForm_Load&)> start;
        int via;
        std::function<void(TForm_Load&)> between;
        int back;
        const char* shown;
        double stored;
        bool exact;
    };
    const auto showHeld = [](TForm_Load& f) {
        WireLoad held;
        held.Kind = LoadKind::SeriesRL;
        held.LCX = 1e-6 / 3;
        f.ShowLoad(held);
    };
    const auto typeRC = [](TForm_Load& f) {
        Choose(f.RadioGroup_Type, 1);
        Type(f.Edit_LC, "10");
    };
    // The edited case starts over from -5000 Ohm: 1 / (2 * pi * 6e6 * 5000) = 5.305e-12 F. The 10
    // pF typed first must not come back, since the edit cut the link to it.
    const Case cases[] = {
        {"shown inductance", showHeld, 2, [](TForm_Load&) {}, 0, "0.333333333333333", 1e-6 / 3,
         true},
        {"typed capacitance", typeRC, 2, [](TForm_Load&) {}, 1, "10", 10 / 1e12, true},
        {"reactance edited", typeRC, 2, [](TForm_Load& f) { Type(f.Edit_LC, "-5000"); }, 1,
         "5.30516476972984", 5.305164769729845e-12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wire.ClearLoads();
        TForm_Load f;
        c.start(f);
        Choose(f.RadioGroup_Type, c.via);
        c.between(f);
        Choose(f.RadioGroup_Type, c.back);
        EXPECT_EQ(f.Edit_LC->text().toStdString(), c.shown);
        ASSERT_TRUE(ClickOK(f));
        const WireLoad* load = wire.FindLoad(2);
        ASSERT_NE(load, nullptr);
        EXPECT_EQ(load->Kind, c.back);
        if (c.exact) {
            EXPECT_EQ(load->LCX, c.stored);
        } else {
            EXPECT_DOUBLE_EQ(load->LCX, c.stored);
        }
    }
}

// A converted value shown untouched is stored as converted, not as the 15
// digits of its text; the note goes once the field is edited or the dialog
// opens again.
TEST_F(LoadKindChangeValues, ConvertedValueIsStoredAndItsNoteLastsUntilAnEdit)
{
    TForm_Load f;
    f.show();
    Choose(f.RadioGroup_Type, 1);
    Type(f.Edit_LC, "10");
    Choose(f.RadioGroup_Type, 2);
    EXPECT_TRUE(f.Label_Converted->isVisible());
    ASSERT_TRUE(ClickOK(f));
    // This is -1 / (2 * pi * f * C) with the 2 moved up. The comparison is exact, so an equal
    // formula in another order of operations may differ in the last bit and fail.
    EXPECT_EQ(wire.FindLoad(2)->LCX, -0.5 / (std::numbers::pi * 6e6 * 1e-11));
    // Confirms that the 15 digits in the field stand for a different double; without that the line
    // above would prove nothing about where the value came from.
    EXPECT_NE(wire.FindLoad(2)->LCX, TextToFloat(f.Edit_LC->text()));

    f.show();
    EXPECT_FALSE(f.Label_Converted->isVisible());
    Choose(f.RadioGroup_Type, 0);  // no inductance for -2652 Ohm
    EXPECT_TRUE(f.Label_Converted->isVisible());
    Type(f.Edit_LC, "2");
    EXPECT_FALSE(f.Label_Converted->isVisible());
}

// An R-L-C load opened for Modify: R+jX shows its reactance at the first
// frequency when in series (R stays R); in parallel R and X both differ from
// its elements, so the field is emptied and the note gives both. RL then
// shows its inductance again.
TEST_F(LoadKindChangeValues, RlcLoadToReactance)
{
    struct Case {
        std::int32_t kind;
        const char* shown;
        const char* note;
        double stored;
    };
    // In series X = w * L - 1 / (w * C), here 218.655 - 457.342 = -238.687 Ohm. In parallel the
    // admittance is 1 / 2 + j(0.0021866 - 0.0045734), and its inverse is about 1.99995 + j0.00955
    // Ohm: R is no longer 2, so one converted field could not describe the load.
    const Case cases[] = {
        {LoadKind::SeriesRLC, "-238.686941804103", "Converted from the series R-L-C load at 6 MHz.",
         -238.68694180410253},
        {LoadKind::ParallelRLC, "",
         "The parallel R-L-C load is 1.99995442387367 + j0.00954726010363982 Ohm at 6 MHz: enter "
         "R and X.",
         kRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        dialogs.shown.clear();
        auto held = std::make_unique<WireLoad>();
        held->Kind = c.kind;
        held->R = 2;
        held->LCX = 5.8e-6;
        held->C = 58e-12;
        wire.SetLoad(std::move(held), 2);
        TForm_Load f;
        f.ShowLoad(*wire.FindLoad(2));
        f.show();
        Choose(f.RadioGroup_Type, 2);
        EXPECT_EQ(f.Edit_LC->text().toStdString(), c.shown);
        EXPECT_EQ(f.Label_Converted->text().toStdString(), c.note);
        EXPECT_TRUE(f.Label_Converted->isVisible());
        Choose(f.RadioGroup_Type, 0);
        EXPECT_EQ(f.Edit_LC->text(), "5.8");
        EXPECT_FALSE(f.Label_Converted->isVisible());
        // Back to reactance, which has to start from the whole load again. From the 5.8 uH in the
        // field alone it would be +218.655 Ohm, not the -238.687 expected for the series load.
        Choose(f.RadioGroup_Type, 2);
        const bool accepted = ClickOK(f);
        EXPECT_EQ(accepted, !std::isnan(c.stored));
        const WireLoad* load = wire.FindLoad(2);
        ASSERT_NE(load, nullptr);
        if (accepted) {
            EXPECT_EQ(load->Kind, LoadKind::ResistanceReactance);
            EXPECT_EQ(load->R, 2.0);
            EXPECT_DOUBLE_EQ(load->LCX, c.stored);
        } else {
            EXPECT_EQ(load->Kind, c.kind);
            EXPECT_EQ(ErrorTexts(), QStringList{"Invalid Reactance."});
        }
        wire.ClearLoads();
    }
}

// An unset type alone is not the R-L-C case: with no load on the segment there is nothing to
// describe or to protect, so the label stays hidden and the message asks for a type.
TEST_F(LoadDialog, NoTypeWithoutAnRlcLoadAsksForOne)
{
    TForm_Load f;
    f.RadioGroup_Type->SetItemIndex(-1);
    f.show();
    EXPECT_FALSE(f.Label_Held->isVisible());
    EXPECT_FALSE(ClickOK(f));
    EXPECT_EQ(ErrorTexts(), QStringList{"Choose the type of the load."});
    EXPECT_EQ(wire.Loads, nullptr);
}

}  // namespace
