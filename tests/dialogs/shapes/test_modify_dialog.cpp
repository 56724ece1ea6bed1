// The Modify Wires dialog: ticks, exclusive segment options, checks of the
// ticked fields and the segment warning.
#include "DialogTestSupport.h"
#include "dialogs/shapes/TForm_Modify.h"
#include "settings/AppSettings.h"
#include "support/TestNames.h"

#include <QLabel>

#include <cstring>
#include <functional>

namespace {

using namespace dialogtest;

// The test compares the whole text, including the line holding a single space between the two
// paragraphs.
const char* const kSegmentWarning =
    "We recommend a maximum of 100 segments per wavelength.\n \nUsing more than 200 segments per "
    "wavelength may lead to an excessively large system matrix that could exceed your "
    "computer's available memory.";

// One row is one fresh dialog: fill changes it, OK is clicked, and the remaining members say what
// must be seen afterwards. Whatever fill leaves alone keeps the dialog's default.
struct ModifyCase {
    const char* name;
    std::function<void(TForm_Modify&)> fill;
    const char* error;  // error box text (nullptr: none); contained in the box
    const char* tab;    // object name of the tab in front after OK
    bool warning;       // the segment warning box
    bool accepted;
};

// A click toggles, so a second Tick on the same box unticks it. It also emits clicked, which
// setChecked does not.
void Tick(QCheckBox* box) { box->click(); }

const ModifyCase kCases[] = {
    {"nothing ticked", [](TForm_Modify&) {}, nullptr, "TabSheet_Attributes", false, true},
    {"unticked fields are never read",
     [](TForm_Modify& f) {
         // With no box ticked all of these edits are disabled, yet each holds a text that OK would
         // refuse if it converted it. That OK closes the dialog shows that it looks at the ticks
         // first.
         for (QLineEdit* e : {f.Edit_SegsWire, f.Edit_SegsWL, f.Edit_r1, f.Edit_r2, f.Edit_res,
                              f.Edit_eps, f.Edit_mu, f.Edit_Thickness})
             e->setText("abc");
     },
     nullptr, "TabSheet_Attributes", false, true},
    {"segments per wire negative",
     [](TForm_Modify& f) {
         Tick(f.CheckBox_SegsWire);
         // Only values below zero are refused at this end; the next row shows that 0 passes.
         Type(f.Edit_SegsWire, "-1");
     },
     "Invalid number of segments per wire.", "TabSheet_Attributes", false, false},
    {"segments per wire 0 automatic", [](TForm_Modify& f) { Tick(f.CheckBox_SegsWire); }, nullptr,
     "TabSheet_Attributes", false, true},
    {"segments per wire beyond 16 bits",
     [](TForm_Modify& f) {
         Tick(f.CheckBox_SegsWire);
         // One more than 65535, the largest value 16 bits can hold.
         Type(f.Edit_SegsWire, "65536");
     },
     "Invalid number of segments per wire.", "TabSheet_Attributes", false, false},
    {"segments per wire 65535.5 cut",
     [](TForm_Modify& f) {
         Tick(f.CheckBox_SegsWire);
         // The fraction is dropped before the range matters: 65535.5 becomes 65535 and fits, while
         // rounding up would give 65536 and be refused as in the row above.
         Type(f.Edit_SegsWire, "65535.5");
     },
     nullptr, "TabSheet_Attributes", false, true},
    {"per wavelength 200 silent",
     [](TForm_Modify& f) {
         Tick(f.CheckBox_SegsWL);
         Type(f.Edit_SegsWL, "200");
     },
     nullptr, "TabSheet_Attributes", false, true},
    {"per wavelength 200.5 warns then closes",
     [](TForm_Modify& f) {
         Tick(f.CheckBox_SegsWL);
         // The limit is compared with the fraction still in place, since 200.5 cut to 200 would
         // stay silent like the row before. The warning does not hold the dialog open.
         Type(f.Edit_SegsWL, "200.5");
     },
     nullptr, "TabSheet_Attributes", true, true},
    {"per wavelength 0",
     [](TForm_Modify& f) {
         Tick(f.CheckBox_SegsWL);
         // Unlike the count per wire, 0 has no automatic meaning here and is refused.
         Type(f.Edit_SegsWL, "0");
     },
     "Invalid number of segments per wavelength.", "TabSheet_Attributes", false, false},
    {"section unticked radius 0", [](TForm_Modify& f) { Type(f.Edit_r1, "0"); }, nullptr,
     "TabSheet_Attributes", false, true},
    {"circular radius 0",
     [](TForm_Modify& f) {
         // Materials is put in front first, so that ending on Attributes proves that the refusal
         // switches to the tab of the field it names.
         f.PageControl1->setCurrentWidget(f.TabSheet_Materials);
         Tick(f.CheckBox_Section);
     },
     "Invalid cross section radius.", "TabSheet_Attributes", false, false},
    {"square width 0",
     [](TForm_Modify& f) {
         Tick(f.CheckBox_Section);
         // The message follows the chosen section: the same untouched Edit_r1 is called a radius
         // for the first item and a width for this one.
         f.ComboBox_Section->setCurrentIndex(1);
     },
     "Invalid cross section width.", "TabSheet_Attributes", false, false},
    {"elliptical b 0",
     [](TForm_Modify& f) {
         Tick(f.CheckBox_Section);
         f.ComboBox_Section->setCurrentIndex(3);
         // A good first dimension leaves the untouched second one as the only reason to refuse.
         Type(f.Edit_r1, "1");
     },
     "Invalid cross section dimensions.", "TabSheet_Attributes", false, false},
    {"rectangular accepted",
     [](TForm_Modify& f) {
         Tick(f.CheckBox_Section);
         f.ComboBox_Section->setCurrentIndex(4);
         Type(f.Edit_r1, "1");
         Type(f.Edit_r2, "0.5");
     },
     nullptr, "TabSheet_Attributes", false, true},
    {"thickness negative",
     [](TForm_Modify& f) {
         Tick(f.CheckBox_Thickness);
         // The sign is what counts, as the next row accepts 0. The refusal also moves the dialog
         // from the Attributes tab to Materials, where this field lives.
         Type(f.Edit_Thickness, "-1");
     },
     "Invalid coating thickness.", "TabSheet_Materials", false, false},
    {"thickness 0 accepted", [](TForm_Modify& f) { Tick(f.CheckBox_Thickness); }, nullptr,
     "TabSheet_Attributes", false, true},
    {"resistivity not a number",
     [](TForm_Modify& f) {
         Tick(f.CheckBox_res);
         Type(f.Edit_res, "abc");
     },
     "Invalid resistivity.", "TabSheet_Materials", false, false},
    {"permittivity not a number",
     [](TForm_Modify& f) {
         Tick(f.CheckBox_Permittivity);
         // An exponent with no digits in front of it is no number.
         Type(f.Edit_eps, "e1");
     },
     "Invalid permittivity.", "TabSheet_Materials", false, false},
    {"permeability not a number",
     [](TForm_Modify& f) {
         Tick(f.CheckBox_Permeability);
         Type(f.Edit_mu, "1,,2");
     },
     "Invalid permeability.", "TabSheet_Materials", false, false},
    {"negative resistivity and permittivity accepted",
     [](TForm_Modify& f) {
         Tick(f.CheckBox_res);
         // Resistivity and permittivity only have to be numbers; unlike thickness, their sign is
         // not checked.
         Type(f.Edit_res, "-1");
         Tick(f.CheckBox_Permittivity);
         Type(f.Edit_eps, "-3");
     },
     nullptr, "TabSheet_Attributes", false, true},
    {"hidden b of a circular section is converted",
     [](TForm_Modify& f) {
         Tick(f.CheckBox_Section);
         Type(f.Edit_r1, "1");
         // A circular section hides this edit, but a ticked section still has it converted, so
         // leftover text in it blocks OK. Edit_r1 is valid here, which leaves this field as the
         // one refused.
         f.Edit_r2->setText("x");
     },
     "Invalid cross section dimensions.", "TabSheet_Attributes", false, false},
};

class ModifyOk : public DialogTest, public ::testing::WithParamInterface<ModifyCase> {};

TEST_P(ModifyOk, ChecksOnlyTheTickedFields)
{
    const ModifyCase& c = GetParam();
    TForm_Modify f;
    c.fill(f);
    EXPECT_EQ(ClickOK(f), c.accepted);
    const QStringList errors = ErrorTexts();
    if (c.error != nullptr) {
        // This has to be an ASSERT, because errors[0] is read below and an empty list would be
        // indexed out of range.
        ASSERT_EQ(errors.size(), 1);
        if (std::strchr(c.error, ' ') != nullptr)
            EXPECT_EQ(errors[0], c.error);
        else
            EXPECT_TRUE(errors[0].contains(c.error)) << errors[0].toStdString();
    } else {
        EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
    }
    EXPECT_EQ(f.PageControl1->currentWidget()->objectName(), c.tab);
    // Every recorded box is scanned, so the comparison at the end fails both when an expected
    // warning is absent and when an unexpected one appears.
    bool warned = false;
    for (const auto& shown : dialogs.shown)
        if (shown.kind == platform::MessageKind::Warning) {
            EXPECT_EQ(shown.text, kSegmentWarning);
            warned = true;
        }
    EXPECT_EQ(warned, c.warning);
}

// GoogleTest needs unique test names made of letters, digits and underscores, so row names have to
// stay distinct after TestNamePart has converted them.
INSTANTIATE_TEST_SUITE_P(Table, ModifyOk, ::testing::ValuesIn(kCases), [](const auto& info) {
    return testsupport::TestNamePart(info.param.name);
});

class ModifyDialog : public DialogTest {};

TEST_F(ModifyDialog, SegmentOptionsExcludeEachOther)
{
    TForm_Modify f;
    EXPECT_FALSE(f.Edit_SegsWire->isEnabled());
    EXPECT_FALSE(f.Edit_SegsWL->isEnabled());
    Tick(f.CheckBox_SegsWire);
    EXPECT_TRUE(f.Edit_SegsWire->isEnabled());
    // Ticking the second option has to untick the first and disable its edit in the same click.
    Tick(f.CheckBox_SegsWL);
    EXPECT_TRUE(f.CheckBox_SegsWL->isChecked());
    EXPECT_TRUE(f.Edit_SegsWL->isEnabled());
    EXPECT_FALSE(f.CheckBox_SegsWire->isChecked());
    EXPECT_FALSE(f.Edit_SegsWire->isEnabled());
    Tick(f.CheckBox_SegsWire);
    EXPECT_FALSE(f.CheckBox_SegsWL->isChecked());
    EXPECT_FALSE(f.Edit_SegsWL->isEnabled());
    // Clicking the ticked box again leaves both options off, which a pair of radio buttons would
    // not allow.
    Tick(f.CheckBox_SegsWire);
    EXPECT_FALSE(f.Edit_SegsWire->isEnabled());
}

TEST_F(ModifyDialog, TicksEnableTheirFields)
{
    TForm_Modify f;
    // A box and the widgets that must follow its state.
    struct Tie {
        QCheckBox* box;
        std::vector<QWidget*> fields;
    };
    for (const Tie& t :
         {Tie{f.CheckBox_Section, {f.ComboBox_Section, f.Edit_r1, f.Edit_r2}},
          Tie{f.CheckBox_res, {f.ComboBox_res, f.Edit_res}},
          Tie{f.CheckBox_Permittivity, {f.Edit_eps}}, Tie{f.CheckBox_Permeability, {f.Edit_mu}},
          Tie{f.CheckBox_Thickness, {f.Edit_Thickness}}}) {
        SCOPED_TRACE(t.box->objectName().toStdString());
        for (QWidget* w : t.fields)
            EXPECT_FALSE(w->isEnabled());
        Tick(t.box);
        for (QWidget* w : t.fields)
            EXPECT_TRUE(w->isEnabled());
        // The second click checks the way back, so a field that is enabled but never disabled
        // again is caught as well.
        Tick(t.box);
        for (QWidget* w : t.fields)
            EXPECT_FALSE(w->isEnabled());
    }
}

TEST_F(ModifyDialog, SectionChangeSetsPictureAndCaptions)
{
    // The unit has to be in place before the dialog is built, because the captions are checked
    // straight after construction.
    std::strcpy(AppSettings.RadiusUnitText, "mm");
    TForm_Modify f;
    EXPECT_EQ(f.Label_r1->text(), "a  [mm]");
    EXPECT_EQ(f.CheckBox_Thickness->text(), " Thickness  [mm]");
    EXPECT_TRUE(f.Edit_r2->isHidden());
    EXPECT_EQ(f.ImageIndex(), 0);
    struct Case {
        int item;
        const char* r1;
        const char* r2;  // nullptr: hidden
    };
    // The picture index has to equal the item index in every row, and r2 decides whether the
    // second field shows: item 3 has "b  [mm]", item 5 has none.
    for (const Case& c : {Case{1, "w  [mm]", nullptr}, Case{3, "a  [mm]", "b  [mm]"},
                          Case{4, "w  [mm]", "t  [mm]"}, Case{5, "w  [mm]", nullptr}}) {
        Tick(f.CheckBox_Section);
        f.ComboBox_Section->setCurrentIndex(c.item);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // handler is called by hand.
        f.ComboBox_SectionChange(f.ComboBox_Section);
        EXPECT_EQ(f.ImageIndex(), c.item);
        EXPECT_EQ(f.Label_r1->text(), c.r1);
        // isHidden reads the widget's own hide flag and works although the dialog is not shown;
        // isVisible would be false in either case.
        EXPECT_EQ(f.Edit_r2->isHidden(), c.r2 == nullptr);
        if (c.r2) {
            EXPECT_EQ(f.Label_r2->text(), c.r2);
        }
        Tick(f.CheckBox_Section);
    }
    ASSERT_FALSE(f.Image1->pixmap().isNull());
    // The size is taken after dividing by the pixel ratio, so the check also holds for a picture
    // scaled for a dense screen.
    EXPECT_EQ(f.Image1->pixmap().deviceIndependentSize().toSize(), QSize(89, 65));
}

TEST_F(ModifyDialog, MaterialPresetWritesItsResistivity)
{
    TForm_Modify f;
    ASSERT_EQ(f.ComboBox_res->count(), 24);
    EXPECT_EQ(f.ComboBox_res->currentText(), "Perfect (PEC)");
    EXPECT_EQ(f.ComboBox_res->itemText(8), "Copper");
    EXPECT_EQ(f.ComboBox_res->itemText(23), "Zinc");
    f.ComboBox_res->setCurrentIndex(8);
    f.ComboBox_resChange(f.ComboBox_res);
    EXPECT_EQ(f.Edit_res->text(), "1.74E-8");
    // Going back to the first item leaves the resistivity text alone: it still shows the value
    // copper wrote.
    f.ComboBox_res->setCurrentIndex(0);
    f.ComboBox_resChange(f.ComboBox_res);
    EXPECT_EQ(f.Edit_res->text(), "1.74E-8");
}

}  // namespace
