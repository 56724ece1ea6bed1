// The Setup page's own handlers: the wavelength read-out, the arrangement of
// the panels, the presets and the frequency list files.
#include "setup_page_fixture.h"

#include "settings/DisplayUnits.h"
#include "setup/SetupPresets.h"

#include <QFile>

#include <functional>
#include <vector>

namespace {

// ---- Wavelength read-out ----

struct WavelengthCase {
    // Googletest appends this to the test's name, so it must be unique within the list and made of
    // ASCII letters and digits, without spaces or punctuation.
    const char* name;
    // Takes the window as an argument because the controls it changes are reached through the
    // window that Start() returns inside the test body, while the case itself is built before
    // that.
    std::function<void(TForm_Main&)> edit;
    const char* readOut;
};

// Googletest builds a new fixture object for each case, so the cases do not depend on the order in
// which they run.
class WavelengthReadOut : public SetupPageTest,
                          public ::testing::WithParamInterface<WavelengthCase> {};

TEST_P(WavelengthReadOut, FollowsTheTypedValues)
{
    TForm_Main& w = Start();
    // The edits here go through setText(), for which Qt emits textChanged but not textEdited. The
    // read-out therefore has to follow a change of text made by code as well as one typed by hand.
    GetParam().edit(w);
    EXPECT_EQ(S(w.Setup->ControlsForTests().Label_Wavelength->text()), GetParam().readOut);
}

// The expected texts are 299.792458 / (f * sqrt(mu * eps)) to six significant digits, with f in
// MHz. The default 0.999308 corresponds to 300 MHz with both factors 1; 150 MHz doubles it to
// 1.99862, a permeability of 2 divides it by 1.41421 to 0.706618, and a permittivity of 4 halves
// it to 0.499654. Input that gives no finite, real wavelength leaves the previous text standing.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavelengthReadOut,
    ::testing::Values(
        WavelengthCase{"Default", [](TForm_Main&) {}, "0.999308"},
        WavelengthCase{
            "At150MHz",
            [](TForm_Main& w) { w.Setup->ControlsForTests().Edit_FreqSingle->setText("150"); },
            "1.99862"},
        WavelengthCase{
            "Permeability2",
            [](TForm_Main& w) { w.Setup->ControlsForTests().Edit_FieldMagr->setText("2"); },
            "0.706618"},
        WavelengthCase{
            "Permittivity4",
            [](TForm_Main& w) { w.Setup->ControlsForTests().Edit_FieldDielr->setText("4"); },
            "0.499654"},
        WavelengthCase{"LettersKeepTheLastReadOut",
                       [](TForm_Main& w) {
                           // A valid 150 goes in first so that the kept text differs from the
                           // default. With "abc" alone, keeping the last read-out and falling back
                           // to 0.999308 would look the same.
                           w.Setup->ControlsForTests().Edit_FreqSingle->setText("150");
                           w.Setup->ControlsForTests().Edit_FreqSingle->setText("abc");
                       },
                       "1.99862"},
        WavelengthCase{
            "ZeroFrequencyKeepsTheReadOut",
            [](TForm_Main& w) { w.Setup->ControlsForTests().Edit_FreqSingle->setText("0"); },
            "0.999308"},
        WavelengthCase{
            "NegativeProductKeepsTheReadOut",
            [](TForm_Main& w) { w.Setup->ControlsForTests().Edit_FieldDielr->setText("-1"); },
            "0.999308"}),
    [](const auto& info) { return std::string(info.param.name); });

// The copy runs from the general permeability field to the substrate's own one, and it happens
// while the ground type is still the one Start() leaves, so it must not wait for a substrate to be
// chosen.
TEST_F(SetupPageTest, PermeabilityIsCopiedIntoTheSubstrateField)
{
    TForm_Main& w = Start();
    Type(w.Setup->ControlsForTests().Edit_FieldMagr, "2");
    EXPECT_EQ(S(w.Setup->ControlsForTests().Edit_SMagr->text()), "2");
}

// ---- Theta defaults of the ground type and the slab type ----

struct ThetaCase {
    const char* name;
    // Index in the far-field group: 0 is Full 3D, 1 Vertical, 2 Horizontal and 3 Custom. The first
    // two get theta defaults from the ground type; the last two keep the texts they have.
    int farField;     // option chosen first
    // Needed by the cases that end on ground type 0: they go to type 1 first, so that the return
    // to 0 is a real change and has narrowed limits to undo.
    int groundFirst;  // ground type chosen before the last one (-1: none)
    int ground;       // ground type chosen last
    // Index in the slab type list: 0 is the infinite slab and 1 the finite one. It matters to the
    // theta range when the ground type is 3.
    int slabType;     // slab type chosen before the ground type (-1: untouched)
    const char* start;
    const char* stop;
};

class ThetaDefaults : public SetupPageTest, public ::testing::WithParamInterface<ThetaCase> {};

TEST_P(ThetaDefaults, FollowGroundAndOption)
{
    const ThetaCase& c = GetParam();
    TForm_Main& w = Start();
    // The option comes before the ground type because the expected range depends on both: the same
    // perfect ground gives 0 to 90 in Full 3D and -90 to 90 in the vertical cut.
    w.Setup->ControlsForTests().RadioGroup_FarField->SetItemIndex(c.farField);
    if (c.farField >= 2) {
        // Texts of the user's that the defaults must not overwrite.
        Type(w.Setup->ControlsForTests().Edit_ThetaStart, "10");
        // The stop has to be typed after the start. In the horizontal cut a typed start is copied
        // into the stop, so the other order would leave 10 here instead of 20.
        Type(w.Setup->ControlsForTests().Edit_ThetaStop, "20");
    }
    // The slab type is set while the ground is still another type, so the choice of ground 3 has
    // to take the slab's extent into account by itself. FiniteSlabShowsItsWidthsAndTheWholeSphere
    // covers the opposite order.
    if (c.slabType >= 0)
        w.Setup->ControlsForTests().ComboBox_SlabType->setCurrentIndex(c.slabType);
    if (c.groundFirst >= 0)
        w.Setup->ControlsForTests().RadioGroup_GND->SetItemIndex(c.groundFirst);
    w.Setup->ControlsForTests().RadioGroup_GND->SetItemIndex(c.ground);
    EXPECT_EQ(S(w.Setup->ControlsForTests().Edit_ThetaStart->text()), c.start);
    EXPECT_EQ(S(w.Setup->ControlsForTests().Edit_ThetaStop->text()), c.stop);
}

// A ground that fills the lower half space cuts theta at 90 degrees, while no ground or a finite
// slab leaves the whole sphere. The vertical cut mirrors the range: 0 to 90 becomes -90 to 90, and
// 0 to 180 becomes -180 to 180. For example, Full3DFiniteSlab sets slab type 1, then ground 3, and
// ends at 0 and 180, where slab type 0 ends at 0 and 90.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThetaDefaults,
    ::testing::Values(ThetaCase{"Full3DPerfect", 0, -1, 1, -1, "0", "90"},
                      ThetaCase{"Full3DBackToNone", 0, 1, 0, -1, "0", "180"},
                      ThetaCase{"Full3DReal", 0, -1, 2, -1, "0", "90"},
                      ThetaCase{"Full3DInfiniteSlab", 0, -1, 3, 0, "0", "90"},
                      ThetaCase{"Full3DFiniteSlab", 0, -1, 3, 1, "0", "180"},
                      ThetaCase{"VerticalPerfect", 1, -1, 1, -1, "-90", "90"},
                      ThetaCase{"VerticalBackToNone", 1, 1, 0, -1, "-180", "180"},
                      ThetaCase{"HorizontalKeepsTheTexts", 2, -1, 1, -1, "10", "20"},
                      ThetaCase{"CustomKeepsTheTexts", 3, -1, 1, -1, "10", "20"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupPageTest, FiniteSlabShowsItsWidthsAndTheWholeSphere)
{
    TForm_Main& w = Start();
    // The slab type is left as Start() gives it, which is the infinite slab: the widths are hidden
    // and theta stops at 90. These two checks make the later change to 180 attributable to the
    // slab type alone.
    w.Setup->ControlsForTests().RadioGroup_GND->SetItemIndex(3);
    EXPECT_FALSE(Shown(w.Setup->ControlsForTests().Edit_SlabLx));
    EXPECT_EQ(S(w.Setup->ControlsForTests().Edit_ThetaStop->text()), "90");
    Choose(w.Setup->ControlsForTests().ComboBox_SlabType, 1);
    EXPECT_TRUE(Shown(w.Setup->ControlsForTests().Edit_SlabLx));
    EXPECT_TRUE(Shown(w.Setup->ControlsForTests().Edit_SlabLy));
    EXPECT_EQ(S(w.Setup->ControlsForTests().Edit_ThetaStop->text()), "180");
}

// ---- Which ground fields each type shows ----

struct GroundFieldsCase {
    const char* name;
    int ground;
    // Index in the list of real-ground methods: 0 Sommerfeld, 1 reflection coefficients, 2
    // radials. It is set in the cases of other ground types too, where it must have no effect on
    // the fields.
    int method;  // real-ground method chosen before
    // Object names, looked up with findChild(), so renaming a widget means renaming it here as
    // well; the compiler does not notice a difference. The lists name the telling fields of a case
    // and are not complete.
    std::vector<const char*> shown;
    std::vector<const char*> hidden;
    bool groundItems;
};

class GroundFields : public SetupPageTest,
                     public ::testing::WithParamInterface<GroundFieldsCase> {};

TEST_P(GroundFields, FollowTheGroundType)
{
    const GroundFieldsCase& c = GetParam();
    TForm_Main& w = Start();
    // The method is chosen before the ground type, so the ground handler meets a method that is
    // already set and has to combine the two.
    Choose(w.Setup->ControlsForTests().ComboBox_RealGroundOptions, c.method);
    // Another type first, so that choosing the type runs its handler.
    w.Setup->ControlsForTests().RadioGroup_GND->SetItemIndex(c.ground == 3 ? 2 : 3);
    w.Setup->ControlsForTests().RadioGroup_GND->SetItemIndex(c.ground);
    for (const char* name : c.shown)
        EXPECT_TRUE(Shown(w.findChild<QWidget*>(QString::fromLatin1(name)))) << name;
    for (const char* name : c.hidden)
        EXPECT_FALSE(Shown(w.findChild<QWidget*>(QString::fromLatin1(name)))) << name;
    // These two items belong to the main window rather than the Setup page, yet they follow the
    // same choice: present with each of the ground types 1 to 3 and absent with type 0.
    EXPECT_EQ(w.StartToGND1->isVisible(), c.groundItems);
    EXPECT_EQ(w.EndToGND2->isVisible(), c.groundItems);
}

// "None" and "Substrate" run with the radials method selected on purpose: a leftover method 2 must
// not bring up Edit_RadialsNumber unless the ground type is 2. Within type 2 the zero-ohm check
// box is shown for methods 0 and 2 and hidden for method 1. "Substrate" also expects Edit_SlabLx
// hidden, as the slab type stays infinite.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroundFields,
    ::testing::Values(
        GroundFieldsCase{"None",
                         0,
                         2,
                         {},
                         {"Edit_GHeight", "Edit_GConduct", "Edit_RadialsNumber",
                          "CheckBox_ZeroOhmGNDs", "Edit_SDielr", "ComboBox_SlabType"},
                         false},
        GroundFieldsCase{"Perfect",
                         1,
                         0,
                         {"Edit_GHeight", "Label_GHeight"},
                         {"Edit_GConduct", "ComboBox_RealGroundOptions", "Edit_SlabThickness"},
                         true},
        GroundFieldsCase{
            "RealSommerfeld",
            2,
            0,
            {"Edit_GConduct", "Edit_GDielr", "ComboBox_RealGroundType", "CheckBox_ZeroOhmGNDs"},
            {"Edit_GHeight", "Edit_RadialsNumber", "Edit_GMagr", "Edit_SDielr"},
            true},
        GroundFieldsCase{"RealReflection",
                         2,
                         1,
                         {"Edit_GConduct"},
                         {"CheckBox_ZeroOhmGNDs", "Edit_RadialsLength"},
                         true},
        GroundFieldsCase{"RealRadials",
                         2,
                         2,
                         {"CheckBox_ZeroOhmGNDs", "Edit_RadialsNumber", "Edit_RadialsRadius"},
                         {},
                         true},
        GroundFieldsCase{"Substrate",
                         3,
                         2,
                         {"Edit_SDielr", "Edit_SlabThickness", "ComboBox_SlabMaterial"},
                         {"Edit_SMagr", "Edit_GConduct", "Edit_RadialsNumber", "Edit_SlabLx"},
                         true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Presets ----

TEST_F(SetupPageTest, PresetTablesMatchTheirLists)
{
    TForm_Main& w = Start();
    // The list index is also the table index, so an entry added or moved on one side alone would
    // pair a name with another material's values. The count is an ASSERT because the loop below
    // makes sense just for lists of equal length.
    ASSERT_EQ(w.Setup->ControlsForTests().ComboBox_RealGroundType->count(), kSoilPresetCount);
    for (int i = 0; i < kSoilPresetCount; ++i)
        EXPECT_EQ(w.Setup->ControlsForTests().ComboBox_RealGroundType->itemText(i),
                  QString::fromUtf8(SoilPresetTable[static_cast<std::size_t>(i)].name));
    ASSERT_EQ(w.Setup->ControlsForTests().ComboBox_SlabMaterial->count(), kSubstratePresetCount);
    for (int i = 0; i < kSubstratePresetCount; ++i)
        EXPECT_EQ(w.Setup->ControlsForTests().ComboBox_SlabMaterial->itemText(i),
                  QString::fromUtf8(SubstratePresetTable[static_cast<std::size_t>(i)].name));
}

TEST_F(SetupPageTest, SoilPresetWritesItsValuesAndLocksThem)
{
    TForm_Main& w = Start();
    // Type 2 is the real ground, the type under which the soil list and its two value fields are
    // on show.
    w.Setup->ControlsForTests().RadioGroup_GND->SetItemIndex(2);
    Choose(w.Setup->ControlsForTests().ComboBox_RealGroundType, 22);  // "Sea water"
    EXPECT_EQ(S(w.Setup->ControlsForTests().Edit_GConduct->text()), "5");
    EXPECT_EQ(S(w.Setup->ControlsForTests().Edit_GDielr->text()), "81");
    EXPECT_FALSE(w.Setup->ControlsForTests().Edit_GConduct->isEnabled());
    EXPECT_FALSE(w.Setup->ControlsForTests().Edit_GDielr->isEnabled());
    Choose(w.Setup->ControlsForTests().ComboBox_RealGroundType, 1);  // "Good"
    // Going straight from one preset to another must replace both values, although the fields are
    // locked against the user at that moment.
    EXPECT_EQ(S(w.Setup->ControlsForTests().Edit_GConduct->text()), "0.015");
    EXPECT_EQ(S(w.Setup->ControlsForTests().Edit_GDielr->text()), "17");
    Choose(w.Setup->ControlsForTests().ComboBox_RealGroundType,
           0);  // "Custom" keeps the values, editable
    EXPECT_EQ(S(w.Setup->ControlsForTests().Edit_GConduct->text()), "0.015");
    EXPECT_TRUE(w.Setup->ControlsForTests().Edit_GConduct->isEnabled());
    EXPECT_TRUE(w.Setup->ControlsForTests().Edit_GDielr->isEnabled());
}

struct SubstrateCase {
    const char* name;
    // Index of the length unit: 1 is millimetres and 3 is metres. The expected thickness is
    // written in this unit.
    int lengthUnit;
    int material;
    const char* permittivity;
    const char* thickness;
};

class SubstratePresets : public SetupPageTest,
                         public ::testing::WithParamInterface<SubstrateCase> {};

TEST_P(SubstratePresets, WritePermittivityAndThicknessInTheLengthUnit)
{
    const SubstrateCase& c = GetParam();
    TForm_Main& w = Start();
    // Storing the index is followed by SetLengthUnit(), which puts the setting into effect. Both
    // come before the material is chosen, since the preset's thickness is written in the unit in
    // force at that moment.
    AppSettings.LengthUnitIndex = c.lengthUnit;
    SetLengthUnit(AppSettings);
    // A marker that matches none of the presets' thicknesses, so a thickness that was kept can be
    // told from one that was written.
    Type(w.Setup->ControlsForTests().Edit_SlabThickness, "7");
    Choose(w.Setup->ControlsForTests().ComboBox_SlabMaterial, c.material);
    EXPECT_EQ(S(w.Setup->ControlsForTests().Edit_SDielr->text()), c.permittivity);
    EXPECT_EQ(S(w.Setup->ControlsForTests().Edit_SlabThickness->text()), c.thickness);
    // A preset locks the permittivity but leaves the thickness open, because the same material may
    // be used in another thickness. The soil presets differ in this: they lock both of their
    // values.
    EXPECT_FALSE(w.Setup->ControlsForTests().Edit_SDielr->isEnabled());
    EXPECT_TRUE(w.Setup->ControlsForTests().Edit_SlabThickness->isEnabled());
}

// Material 9 has one thickness shown in two units: 1.524 mm and 0.001524 m. Material 1 brings a
// permittivity but no thickness, so the typed 7 stays.
INSTANTIATE_TEST_SUITE_P(Cases, SubstratePresets,
                         ::testing::Values(SubstrateCase{"AirKeepsTheThickness", 3, 1, "1", "7"},
                                           SubstrateCase{"FR4InMillimetres", 1, 9, "4.4", "1.524"},
                                           SubstrateCase{"FR4InMetres", 3, 9, "4.4", "0.001524"},
                                           SubstrateCase{"WoolenFelt", 3, 31, "1.16", "0.0035"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Far-field options ----

TEST_F(SetupPageTest, CutsCopyTheirStartIntoTheStop)
{
    TForm_Main& w = Start();
    w.Setup->ControlsForTests().RadioGroup_FarField->SetItemIndex(2);  // Horizontal
    EXPECT_TRUE(w.Setup->ControlsForTests().Edit_ThetaStart->isEnabled());
    // A cut holds one angle fixed, so its stop is locked and follows the start: theta in the
    // horizontal cut, phi in the vertical one. A range of a single direction cannot be broken by
    // editing one end.
    EXPECT_FALSE(w.Setup->ControlsForTests().Edit_ThetaStop->isEnabled());
    Type(w.Setup->ControlsForTests().Edit_ThetaStart, "45");
    EXPECT_EQ(S(w.Setup->ControlsForTests().Edit_ThetaStop->text()), "45");
    Type(w.Setup->ControlsForTests().Edit_PhiStart, "30");
    EXPECT_EQ(S(w.Setup->ControlsForTests().Edit_PhiStop->text()),
              "360");  // only the vertical cut copies phi

    w.Setup->ControlsForTests().RadioGroup_FarField->SetItemIndex(1);  // Vertical
    EXPECT_TRUE(w.Setup->ControlsForTests().Edit_PhiStart->isEnabled());
    EXPECT_FALSE(w.Setup->ControlsForTests().Edit_PhiStep->isEnabled());
    Type(w.Setup->ControlsForTests().Edit_PhiStart, "30");
    EXPECT_EQ(S(w.Setup->ControlsForTests().Edit_PhiStop->text()), "30");
    // The counterpart of the phi check above: in the vertical cut theta is the angle that sweeps,
    // so its start may change without moving the stop from 180.
    Type(w.Setup->ControlsForTests().Edit_ThetaStart, "5");
    EXPECT_EQ(S(w.Setup->ControlsForTests().Edit_ThetaStop->text()), "180");

    w.Setup->ControlsForTests().RadioGroup_FarField->SetItemIndex(
        3);  // Custom: everything editable, texts kept
    for (QLineEdit* e :
         {w.Setup->ControlsForTests().Edit_ThetaStart, w.Setup->ControlsForTests().Edit_ThetaStep,
          w.Setup->ControlsForTests().Edit_ThetaStop, w.Setup->ControlsForTests().Edit_PhiStart,
          w.Setup->ControlsForTests().Edit_PhiStep, w.Setup->ControlsForTests().Edit_PhiStop})
        EXPECT_TRUE(e->isEnabled());
    // The 30 was copied by the vertical cut. Its survival shows that Custom unlocks the fields
    // without writing defaults into them.
    EXPECT_EQ(S(w.Setup->ControlsForTests().Edit_PhiStop->text()), "30");

    // Going back to Full 3D discards what the cuts left: the theta start of 5 returns to 0 and the
    // phi stop of 30 to 360. The ends are locked again, as they are given by the option and the
    // ground.
    w.Setup->ControlsForTests().RadioGroup_FarField->SetItemIndex(0);  // Full 3D: only the steps
    EXPECT_EQ(S(w.Setup->ControlsForTests().Edit_ThetaStart->text()), "0");
    EXPECT_EQ(S(w.Setup->ControlsForTests().Edit_PhiStop->text()), "360");
    EXPECT_FALSE(w.Setup->ControlsForTests().Edit_ThetaStart->isEnabled());
    EXPECT_TRUE(w.Setup->ControlsForTests().Edit_ThetaStep->isEnabled());
}

// ---- Captions ----

TEST_F(SetupPageTest, NearFieldCaptionsNameTheAxesOfTheSystem)
{
    TForm_Main& w = Start();
    // A unit other than metres makes it visible that the captions use the current length unit.
    // Angles stay in degrees whatever this index is.
    AppSettings.LengthUnitIndex = 1;  // mm
    SetLengthUnit(AppSettings);
    // Index 1 names the axes R, Phi, Z and index 2 names the last two Theta, Phi. Z therefore
    // changes from a length to an angle between them, and its unit has to change along with its
    // name.
    w.Setup->ControlsForTests().RadioGroup_NearField->SetItemIndex(1);
    EXPECT_EQ(S(w.Setup->ControlsForTests().GroupBox_X->title()), " R [mm] ");
    EXPECT_EQ(S(w.Setup->ControlsForTests().GroupBox_Y->title()), " Phi [deg] ");
    EXPECT_EQ(S(w.Setup->ControlsForTests().GroupBox_Z->title()), " Z [mm] ");
    w.Setup->ControlsForTests().RadioGroup_NearField->SetItemIndex(2);
    EXPECT_EQ(S(w.Setup->ControlsForTests().GroupBox_Y->title()), " Theta [deg] ");
    EXPECT_EQ(S(w.Setup->ControlsForTests().GroupBox_Z->title()), " Phi [deg] ");
    // Returning to the first system checks that the caption is rebuilt rather than left at R.
    w.Setup->ControlsForTests().RadioGroup_NearField->SetItemIndex(0);
    EXPECT_EQ(S(w.Setup->ControlsForTests().GroupBox_X->title()), " X [mm] ");
}

// The sweep's edits are wide enough for a frequency's text: the start of
// 0.001 MHz showed as "001", the Lin/Log choice having taken the width.
TEST_F(SetupPageTest, TheSweepEditsShowTheirWholeText)
{
    TForm_Main& w = Start();
    w.resize(1000, 700);
    // The window is really shown, at a fixed size, because widths are measured below and Qt
    // settles the layout of a page once it is visible. The page and the sweep mode are chosen next
    // for the same reason.
    w.show();
    w.PageControl_Main->setCurrentIndex(0);
    w.Setup->ControlsForTests().RadioGroup_FreqMode->SetItemIndex(2);
    const auto& c = w.Setup->ControlsForTests();
    const QString text = QStringLiteral("0.000123456");
    for (QLineEdit* edit : {c.Edit_FreqStart, c.Edit_FreqStep, c.Edit_FreqStop}) {
        SCOPED_TRACE(S(edit->objectName()));
        edit->setText(text);
        // Lets pending layout events run before measuring; without this the width could still be
        // the one from before the sweep boxes appeared.
        QApplication::processEvents();
        // Both sides are in pixels: the room inside the edit's frame against the width of the
        // eleven characters in the edit's own font, so the check holds for whichever font the
        // platform supplies.
        EXPECT_GE(edit->contentsRect().width(), edit->fontMetrics().horizontalAdvance(text));
    }
}

TEST_F(SetupPageTest, FrequencyModeAndSweepKindArrangeTheirBoxes)
{
    TForm_Main& w = Start();
    // Index 0 is a single frequency, 1 the list and 2 the sweep. The modes exclude each other, so
    // showing one box has to hide the one shown before.
    w.Setup->ControlsForTests().RadioGroup_FreqMode->SetItemIndex(1);
    EXPECT_FALSE(Shown(w.Setup->ControlsForTests().GroupBox_Single));
    EXPECT_TRUE(Shown(w.Setup->ControlsForTests().GroupBox_List));
    EXPECT_FALSE(Shown(w.Setup->ControlsForTests().GroupBox_Sweep));
    w.Setup->ControlsForTests().RadioGroup_FreqMode->SetItemIndex(2);
    EXPECT_TRUE(Shown(w.Setup->ControlsForTests().GroupBox_Sweep));
    EXPECT_FALSE(Shown(w.Setup->ControlsForTests().GroupBox_List));
    // In a logarithmic sweep the step is a factor and has no unit, so its caption turns into a
    // multiplication sign and "MHz" into "Times". The linear sweep is selected afterwards to see
    // both captions restored.
    w.Setup->ControlsForTests().RadioGroup_LinLog->SetItemIndex(1);
    EXPECT_EQ(S(w.Setup->ControlsForTests().Label_FreqStep->text()), "   x");
    EXPECT_EQ(S(w.Setup->ControlsForTests().Label_xFreq->text()), "Times");
    w.Setup->ControlsForTests().RadioGroup_LinLog->SetItemIndex(0);
    EXPECT_EQ(S(w.Setup->ControlsForTests().Label_FreqStep->text()), "Step");
    EXPECT_EQ(S(w.Setup->ControlsForTests().Label_xFreq->text()), "MHz");
}

TEST_F(SetupPageTest, ExcitationAndInputPowerFields)
{
    TForm_Main& w = Start();
    w.Setup->ControlsForTests().RadioGroup_Excitation->SetItemIndex(1);
    EXPECT_TRUE(Shown(w.Setup->ControlsForTests().GroupBox_IncWave));
    EXPECT_TRUE(Shown(w.Setup->ControlsForTests().Edit_Emajor));
    // The input power setting goes with the sources of index 0; with an incident wave it is hidden
    // as a whole, not just disabled.
    EXPECT_FALSE(Shown(w.Setup->ControlsForTests().CheckBox_SetInputPower));
    w.Setup->ControlsForTests().RadioGroup_Excitation->SetItemIndex(0);
    EXPECT_FALSE(Shown(w.Setup->ControlsForTests().GroupBox_IncWave));
    EXPECT_TRUE(Shown(w.Setup->ControlsForTests().Edit_SetInputPower));
    // Shown but locked: the value can be edited while the check box is ticked. The two clicks
    // below test both directions, as each one toggles the box.
    EXPECT_FALSE(w.Setup->ControlsForTests().Edit_SetInputPower->isEnabled());
    w.Setup->ControlsForTests().CheckBox_SetInputPower->click();
    EXPECT_TRUE(w.Setup->ControlsForTests().Edit_SetInputPower->isEnabled());
    w.Setup->ControlsForTests().CheckBox_SetInputPower->click();
    EXPECT_FALSE(w.Setup->ControlsForTests().Edit_SetInputPower->isEnabled());
}

TEST_F(SetupPageTest, ThreeDViewWithoutWiresDoesNothing)
{
    TForm_Main& w = Start();
    w.PageControl_Main->setCurrentIndex(0);
    ChangeSetup(w, [](SetupValues& v) { v.IncTheta = "abc"; });  // would raise once read
    w.Setup->ControlsForTests().Button_3DView->click();
    EXPECT_EQ(w.PageControl_Main->currentIndex(), 0);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(SetupPageTest, ThreeDViewBringsTheWorkspaceAndReportsABadAngle)
{
    TForm_Main& w = Start();
    AddWire();
    w.PageControl_Main->setCurrentIndex(0);
    // The same bad angle as in the test without wires, so the wire added above is what makes the
    // difference: now the values are read and the error surfaces.
    ChangeSetup(w, [](SetupValues& v) { v.IncTheta = "abc"; });
    w.Setup->ControlsForTests().Button_3DView->click();
    // The page changes even though the angle cannot be read, so the error does not keep the user
    // on the Setup page.
    EXPECT_EQ(w.PageControl_Main->currentIndex(), 1);
    // An ASSERT, since front() on an empty list is undefined.
    ASSERT_EQ(ErrorTexts().size(), 1);
    EXPECT_TRUE(ErrorTexts().front().contains(QStringLiteral("abc")));
}

// ---- Frequency list files ----

TEST_F(SetupPageTest, MissingListFileKeepsTheMemo)
{
    TForm_Main& w = Start();
    ChangeSetup(w, [](SetupValues& v) { v.FreqList = QStringLiteral("100\n200"); });
    // The answer must be queued before the click, because the handler asks for the file while
    // click() is still running.
    dialogs.QueueFile(QDir(Folder()).filePath(QStringLiteral("missing.txt")));
    w.Setup->ControlsForTests().Button_Open->click();
    EXPECT_EQ(ErrorTexts(), QStringList{QStringLiteral("Can't open frequencies list txt file.")});
    // The old lines may be given up once the file has been opened, not before; otherwise a wrong
    // path would cost the user the list.
    EXPECT_EQ(S(w.Setup->Values().FreqList), "100\n200");
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(S(dialogs.fileDialogs[0].request.title), "Open");
    EXPECT_EQ(S(dialogs.fileDialogs[0].request.filter), "Text (*.txt);;All (*.*)");
}

struct ListFileCase {
    const char* name;
    // Raw bytes, so that each kind of line end reaches the disk exactly as written in the case.
    QByteArray content;
    const char* memo;
};

class ListFileOpen : public SetupPageTest, public ::testing::WithParamInterface<ListFileCase> {};

TEST_P(ListFileOpen, ReadsEveryLineEnd)
{
    TForm_Main& w = Start();
    // Old content that none of the files contains. It shows that the file replaces the memo
    // instead of being added to it, and in the "EmptyFile" case that the memo is really emptied.
    ChangeSetup(w, [](SetupValues& v) { v.FreqList = QStringLiteral("999"); });
    const QString path = QDir(Folder()).filePath(QStringLiteral("list.txt"));
    QFile f(path);
    // Opened without QIODevice::Text, which on Windows would turn each "\n" into "\r\n" and spoil
    // the "Lf" case.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GetParam().content);
    // Closing flushes the buffered bytes; the handler opens the file by its path and could
    // otherwise read it short.
    f.close();
    dialogs.QueueFile(path);
    w.Setup->ControlsForTests().Button_Open->click();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(S(w.Setup->Values().FreqList), GetParam().memo);
}

// "\r\n" counts as one line end, not two: otherwise "CrLf" would give an empty line after each
// number. A line end at the very end of the file adds no empty line, so "100\r200\r" becomes two
// lines, while an empty line in the middle is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListFileOpen,
    ::testing::Values(ListFileCase{"CrLf", "100\r\n200\r\n300\r\n", "100\n200\n300"},
                      ListFileCase{"Lf", "100\n200", "100\n200"},
                      ListFileCase{"Cr", "100\r200\r", "100\n200"},
                      ListFileCase{"EmptyLineInside", "100\r\n\r\n300", "100\n\n300"},
                      ListFileCase{"EmptyFile", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupPageTest, CancelledOpenKeepsTheMemo)
{
    TForm_Main& w = Start();
    ChangeSetup(w, [](SetupValues& v) { v.FreqList = QStringLiteral("100"); });
    dialogs.QueueFileCancel();
    w.Setup->ControlsForTests().Button_Open->click();
    EXPECT_EQ(S(w.Setup->Values().FreqList), "100");
    // A cancelled dialog is a normal outcome and brings no message, in contrast to a file that
    // cannot be opened.
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(SetupPageTest, SaveWritesTheLinesWithCrLf)
{
    TForm_Main& w = Start();
    ChangeSetup(w, [](SetupValues& v) { v.FreqList = QStringLiteral("100\n200.5\n300"); });
    const QString path = QDir(Folder()).filePath(QStringLiteral("saved.txt"));
    w.SaveDialog2.filterIndex = 3;  // left at DXF by the wire export
    dialogs.QueueFile(path);
    w.Setup->ControlsForTests().Button_Save->click();
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_TRUE(dialogs.fileDialogs[0].save);
    // The dialog object is shared with the wire export, so the handler has to set the filter
    // itself; the 3 left above must arrive here as 1.
    EXPECT_EQ(dialogs.fileDialogs[0].request.filterIndex, 1);
    QFile f(path);
    // Read without QIODevice::Text, which would drop the "\r" characters this test is about.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The line ends stand between the lines, with none after the last. The numbers are written as
    // typed, so 200.5 is not reformatted.
    EXPECT_EQ(f.readAll(), QByteArray("100\r\n200.5\r\n300"));
}

TEST_F(SetupPageTest, FailedSaveReportsAndKeepsTheOldFile)
{
    TForm_Main& w = Start();
    ChangeSetup(w, [](SetupValues& v) { v.FreqList = QStringLiteral("100"); });
    // A folder in place of the file cannot be replaced by a text file.
    const QString path = QDir(Folder()).filePath(QStringLiteral("taken.txt"));
    ASSERT_TRUE(QDir(Folder()).mkdir(QStringLiteral("taken.txt")));
    // The file inside keeps the folder from being empty, so it cannot be removed by a plain rmdir
    // to make room for the list. It also serves below as proof that nothing was deleted.
    Touch(QStringLiteral("taken.txt/inside.txt"));
    dialogs.QueueFile(path);
    w.Setup->ControlsForTests().Button_Save->click();
    ASSERT_EQ(ErrorTexts().size(), 1);
    EXPECT_TRUE(ErrorTexts().front().contains(QStringLiteral("taken")));
    EXPECT_TRUE(Exists(QStringLiteral("taken.txt/inside.txt")));
}

}  // namespace
