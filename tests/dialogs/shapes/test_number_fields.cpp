// Texts that are no storable number in any edit of the edit, input, source,
// load and surface dialogs: OK names the field in one error box, keeps the
// dialog open with the field focused and changes nothing in the model.
#include "DialogTestSupport.h"
#include "dialogs/shapes/SurfaceFrame.h"
#include "dialogs/shapes/TForm_Cone.h"
#include "dialogs/shapes/TForm_Copy.h"
#include "dialogs/shapes/TForm_Cylinder.h"
#include "dialogs/shapes/TForm_Disc.h"
#include "dialogs/shapes/TForm_FlatRing.h"
#include "dialogs/shapes/TForm_Load.h"
#include "dialogs/shapes/TForm_Modify.h"
#include "dialogs/shapes/TForm_Move.h"
#include "dialogs/shapes/TForm_Paraboloid.h"
#include "dialogs/shapes/TForm_Patch.h"
#include "dialogs/shapes/TForm_Plate.h"
#include "dialogs/shapes/TForm_Rotate.h"
#include "dialogs/shapes/TForm_Scale.h"
#include "dialogs/shapes/TForm_Source.h"
#include "dialogs/shapes/TForm_Sphere.h"
#include "dialogs/shapes/TForm_Stack.h"
#include "dialogs/shapes/TForm_TruncCone.h"
#include "model/Linear.h"
#include "model/ModelContainers.h"
#include "model/WireList.h"
#include "platform/BinaryIO.h"
#include "settings/AppSettings.h"
#include "support/TestNames.h"

#include <QCheckBox>
#include <QTabWidget>

#include <cstring>
#include <functional>
#include <memory>
#include <sstream>

namespace {

using namespace dialogtest;

// A model of one five-segment wire carrying a load on segment 2, which is
// the current segment of the source and load dialogs; metres, millimetres,
// microhenries and picofarads.
class NumberFieldTest : public DialogTest {
protected:
    // Sets the units first, then creates and links the containers, and only then builds the wire
    // and makes it current. Dialogs made by the tests read these globals, so all of it has to
    // stand before the first one is constructed.
    NumberFieldTest()
    {
        AppSettings.LengthUnitFactor = 1.0;
        AppSettings.RadiusUnitFactor = 1000.0;
        AppSettings.InductanceUnitFactor = 1e6;
        AppSettings.CapacitanceUnitFactor = 1e12;
        std::strcpy(AppSettings.LengthUnitText, "m");
        std::strcpy(AppSettings.RadiusUnitText, "mm");
        std::strcpy(AppSettings.InductanceUnitText, "uH");
        std::strcpy(AppSettings.CapacitanceUnitText, "pF");
        AppSettings.MaxWaveNumber = 2.0;
        CreateModelContainers();
        LinkModelContainers();
        auto wire = std::make_unique<Linear>();
        wire->SetSectionAndMaterial(5, SectionKind::Circular, 0.001, 0.001, 0.0, 1.0, 1.0, 0.0);
        wire->SetByTwoPoints(0, 0, 0, 0, 0, 1, true);
        auto load = std::make_unique<WireLoad>();
        load->Kind = LoadKind::SeriesRL;
        load->R = 50;
        // In henries; times the factor 1e6 this is 1 in the dialog's microhenries.
        load->LCX = 1e-6;
        wire->SetLoad(std::move(load), 2);
        // The raw pointer is taken before ownership passes to the list. Moving a unique_ptr leaves
        // the wire itself where it is, so CurrentWire stays valid until the containers are
        // released.
        CurrentWire = wire.get();
        CurrentSegment = 2;
        ModelWireList->Append(std::move(wire));
        saved_ = ShapeDialogsHost;
        // The hook captures this fixture, so it must not outlive it; the destructor puts the saved
        // hooks back.
        ShapeDialogsHost.WriteUndoSnapshot = [this] { ++undoCalls; };
    }
    ~NumberFieldTest() override
    {
        ShapeDialogsHost = saved_;
        // The list owns the wire, so the pointer to it is cleared before the containers go.
        CurrentWire = nullptr;
        CurrentSegment = 0;
        ReleaseModelContainers();
    }

    // The model as a wire file writes it.
    static std::string ModelBytes()
    {
        // Comparing these bytes before and after an attempt reveals a change in anything
        // WriteWireEntry records, without checking fields one by one.
        std::ostringstream out;
        platform::BinaryWriter writer(out);
        for (const Wire* w = ModelWireList->Head(); w != nullptr; w = w->Next)
            WriteWireEntry(writer, *w);
        return out.str();
    }

    // Counts undo snapshots; a refused OK must not take one, so it has to stay 0 in those tests.
    int undoCalls = 0;

private:
    ShapeDialogsHostHooks saved_;
};

// A dialog in one of its modes.
struct DialogMode {
    // Both the test name and the key by which kNamedFields refers to a mode, so renaming one means
    // changing those rows too.
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
};

// Returns a factory and not a dialog, because kModes is filled before main runs, when there is no
// QApplication yet and no widget may be built. Each call gives a new dialog with its defaults,
// then applies prepare.
template <typename Form>
std::function<std::unique_ptr<QDialog>()> Make(std::function<void(Form&)> prepare = {})
{
    return [prepare] {
        auto form = std::make_unique<Form>();
        // Most modes pass no prepare, and calling an empty std::function would throw.
        if (prepare)
            prepare(*form);
        return form;
    };
}

// Takes just one of the two segment boxes, since ticking one unticks the other; the remaining
// boxes are independent. With all of them ticked, their fields are enabled and can be typed into.
void TickAll(TForm_Modify& f, QCheckBox* segments)
{
    for (QCheckBox* box : {segments, f.CheckBox_Section, f.CheckBox_res, f.CheckBox_Permittivity,
                           f.CheckBox_Permeability, f.CheckBox_Thickness})
        box->click();
}

const DialogMode kModes[] = {
    {"move", Make<TForm_Move>()},
    {"copy", Make<TForm_Copy>()},
    {"rotate", Make<TForm_Rotate>()},
    {"rotate custom axis",
     Make<TForm_Rotate>([](TForm_Rotate& f) { Choose(f.RadioGroup_RotAxis, 3); })},
    {"scale single factor", Make<TForm_Scale>()},
    {"scale advanced", Make<TForm_Scale>([](TForm_Scale& f) { Choose(f.RadioGroup_Scale, 2); })},
    {"stack", Make<TForm_Stack>()},
    {"stack custom axis",
     Make<TForm_Stack>([](TForm_Stack& f) { Choose(f.RadioGroup_StackAxis, 3); })},
    {"load RL", Make<TForm_Load>()},
    {"load RC", Make<TForm_Load>([](TForm_Load& f) { Choose(f.RadioGroup_Type, 1); })},
    {"source", Make<TForm_Source>()},
    {"modify per wire",
     Make<TForm_Modify>([](TForm_Modify& f) { TickAll(f, f.CheckBox_SegsWire); })},
    {"modify per wavelength",
     Make<TForm_Modify>([](TForm_Modify& f) { TickAll(f, f.CheckBox_SegsWL); })},
    {"patch", Make<TForm_Patch>()},
    {"plate", Make<TForm_Plate>()},
    {"disc", Make<TForm_Disc>()},
    {"flat ring", Make<TForm_FlatRing>()},
    {"cylinder", Make<TForm_Cylinder>()},
    {"cone", Make<TForm_Cone>()},
    {"truncated cone", Make<TForm_TruncCone>()},
    {"sphere", Make<TForm_Sphere>()},
    {"paraboloid", Make<TForm_Paraboloid>()},
};

// The edits a user can type into: visible with their tab in front, and
// enabled.
QStringList ReachableEdits(QDialog& dialog)
{
    // Names are collected, not pointers, so the result outlives the dialog it came from and can
    // find the same edit in another instance.
    QStringList names;
    const auto collect = [&] {
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
            if (edit->objectName().startsWith("Edit") && edit->isEnabled() &&
                edit->isVisibleTo(&dialog) && !names.contains(edit->objectName()))
                names << edit->objectName();
    };
    auto* tabs = dialog.findChild<QTabWidget*>();
    if (tabs == nullptr) {
        collect();
        return names;
    }
    for (int i = 0; i < tabs->count(); ++i) {
        // Edits on a tab that is not in front do not count as visible, so each tab is raised in
        // turn.
        tabs->setCurrentIndex(i);
        collect();
    }
    tabs->setCurrentIndex(0);
    return names;
}

// These cover plain words, spellings that some number parsers accept without a finite result, and
// 1e400, which overflows a double whose largest value is about 1.8e308.
const char* const kBadTexts[] = {"abc", "inf", "nan", "-INF", "1e400"};

class EveryEdit : public NumberFieldTest, public ::testing::WithParamInterface<DialogMode> {};

TEST_P(EveryEdit, RefusesTextsThatAreNoFiniteNumberNamingTheField)
{
    // The dialog made here is destroyed at the end of this statement; only the names remain.
    const QStringList edits = ReachableEdits(*GetParam().make());
    ASSERT_FALSE(edits.isEmpty());
    // Taken once for all passes: no refusal may change the model, so the same bytes have to match
    // every time.
    const std::string before = ModelBytes();
    for (const QString& name : edits) {
        for (const char* text : kBadTexts) {
            SCOPED_TRACE(name.toStdString() + " = " + text);
            dialogs.shown.clear();
            // A new dialog for each text keeps an earlier bad entry from being the one that is
            // refused.
            const std::unique_ptr<QDialog> dialog = GetParam().make();
            auto* edit = dialog->findChild<QLineEdit*>(name);
            ASSERT_NE(edit, nullptr);
            Type(edit, QString::fromLatin1(text));
            EXPECT_FALSE(ClickOK(*dialog));
            const QStringList errors = ErrorTexts();
            ASSERT_EQ(errors.size(), 1);
            // Named by its own message or its label, never by the raw text.
            EXPECT_TRUE(errors[0].startsWith("Invalid ")) << errors[0].toStdString();
            // Object names start with "Edit", so a message that fell back on the object name
            // instead of a caption would be caught here.
            EXPECT_FALSE(errors[0].contains("Edit")) << errors[0].toStdString();
            EXPECT_FALSE(errors[0].contains(QString::fromLatin1(text))) << errors[0].toStdString();
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->focusWidget(), edit);
            // A field on a back tab has to be brought to the front, as focus alone would leave the
            // user looking at another tab.
            EXPECT_TRUE(edit->isVisibleTo(dialog.get()));
            EXPECT_EQ(ModelBytes(), before);
            EXPECT_EQ(undoCalls, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, EveryEdit, ::testing::ValuesIn(kModes), [](const auto& info) {
    return testsupport::TestNamePart(info.param.name);
});

// ---- The exact name a field's refusal shows ----

struct NamedField {
    const char* dialog;  // a mode of kModes
    const char* edit;
    const char* message;
};

// The same edit name can be worded differently by dialog or mode, which is why a row gives the
// mode as well: Edit_LC speaks of capacitance in "load RC".
const NamedField kNamedFields[] = {
    {"move", "Edit_MoveY", "Invalid Move Y by."},
    {"copy", "Edit_MoveZ", "Invalid Move copied Z by."},
    {"rotate", "Edit_rotangle", "Invalid Angle."},
    {"rotate", "Edit_Y0", "Invalid Y0."},
    {"rotate custom axis", "Edit_phi", "Invalid Phi."},
    {"scale advanced", "Edit_Zscale", "Invalid Z Scale Factor."},
    {"stack", "Edit_StackDistance", "Invalid Spacing between wires in the stack."},
    {"stack", "Edit_StackNumber", "Invalid Number of Wires in the stack."},
    {"load RL", "Edit_R", "Invalid Resistance."},
    {"load RC", "Edit_LC", "Invalid Capacitance."},
    {"source", "Edit_Phase", "Invalid Phase."},
    {"source", "Edit_Amplitude", "Invalid Amplitude."},
    {"modify per wire", "Edit_SegsWire", "Invalid number of segments per wire."},
    {"modify per wavelength", "Edit_SegsWL", "Invalid number of segments per wavelength."},
    {"modify per wire", "Edit_r1", "Invalid cross section radius."},
    {"modify per wire", "Edit_Thickness", "Invalid coating thickness."},
    {"sphere", "Edit_Cx", "Invalid Center Cx."},
    {"sphere", "Edit_r1", "Invalid cross section radius."},
    {"sphere", "Edit_Thickness", "Invalid coating thickness."},
    {"sphere", "Edit_Nseg", "Invalid number of segments per wire."},
    {"cylinder", "Edit_Theta", "Invalid Orientation Angles Theta."},
};

using FieldNames = NumberFieldTest;

TEST_F(FieldNames, EachRefusalShowsTheFieldsOwnMessageOrItsLabel)
{
    for (const NamedField& row : kNamedFields) {
        SCOPED_TRACE(std::string(row.dialog) + " " + row.edit);
        const DialogMode* mode = nullptr;
        for (const DialogMode& m : kModes)
            if (std::strcmp(m.name, row.dialog) == 0)
                mode = &m;
        // Catches a row whose dialog name matches no entry of kModes before the pointer is used.
        ASSERT_NE(mode, nullptr);
        dialogs.shown.clear();
        const std::unique_ptr<QDialog> dialog = mode->make();
        auto* edit = dialog->findChild<QLineEdit*>(QString::fromLatin1(row.edit));
        ASSERT_NE(edit, nullptr);
        Type(edit, "abc");
        EXPECT_FALSE(ClickOK(*dialog));
        EXPECT_EQ(ErrorTexts(), QStringList{QString::fromLatin1(row.message)});
    }
}

// The first refused field is the first in the tab order; fields read before
// it keep the model untouched too, and a good text then lets OK through.
TEST_F(FieldNames, LoadStoresNothingUntilBothFieldsAreNumbers)
{
    TForm_Load f;
    Type(f.Edit_R, "75");
    Type(f.Edit_LC, "nan");
    const std::string before = ModelBytes();
    EXPECT_FALSE(ClickOK(f));
    EXPECT_EQ(ModelBytes(), before);
    // The valid 75 was typed but not stored, because the other field failed; the load still has
    // its 50 from the fixture.
    EXPECT_EQ(CurrentWire->FindLoad(2)->R, 50.0);
    Type(f.Edit_LC, "2");
    EXPECT_TRUE(ClickOK(f));
    // The load is looked up again after OK and not kept from before, so the test does not depend
    // on whether OK changes the object or replaces it.
    ASSERT_NE(CurrentWire->FindLoad(2), nullptr);
    EXPECT_EQ(CurrentWire->FindLoad(2)->R, 75.0);
    // 2 microhenries divided by the factor 1e6 gives 2e-6 henries.
    EXPECT_DOUBLE_EQ(CurrentWire->FindLoad(2)->LCX, 2e-6);
    // The boxes were not cleared in between, so a single entry also shows that the second OK
    // raised none.
    EXPECT_EQ(ErrorTexts(), QStringList{"Invalid Inductance."});
}

}  // namespace
