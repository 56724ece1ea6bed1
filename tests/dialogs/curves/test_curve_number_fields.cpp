// Texts that are no storable number in any edit of the curve dialogs: OK
// names the field in one error box, keeps the dialog open with the field
// focused (its tab in front) and leaves the model byte for byte as it was.
#include "curve_test_support.h"

#include "dialogs/curves/TForm_Arc.h"
#include "dialogs/curves/TForm_Archspiral.h"
#include "dialogs/curves/TForm_Circle.h"
#include "dialogs/curves/TForm_Helix.h"
#include "dialogs/curves/TForm_Line.h"
#include "dialogs/curves/TForm_Logspiral.h"
#include "dialogs/curves/TForm_Quadratic.h"
#include "dialogs/curves/TForm_TaperArc.h"
#include "dialogs/curves/TForm_TaperArchSpiral.h"
#include "dialogs/curves/TForm_TaperCircle.h"
#include "dialogs/curves/TForm_TaperHelix.h"
#include "dialogs/curves/TForm_TaperLine.h"
#include "dialogs/curves/TForm_TaperLogSpiral.h"
#include "dialogs/curves/TForm_TaperQuadratic.h"
#include "model/Linear.h"
#include "platform/BinaryIO.h"
#include "support/TestNames.h"
#include "widgets/Widgets.h"

#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <memory>
#include <sstream>

using namespace curvetest;

namespace {

// One wire already in the model, so that "unchanged" has bytes to compare.
class CurveNumberTest : public ::testing::Test {
protected:
    // The members are constructed before this body runs, although they are declared further down,
    // so the list is ready to take the wire. Append receives ownership of it.
    CurveNumberTest()
    {
        auto wire = std::make_unique<Linear>();
        wire->SetSectionAndMaterial(3, SectionKind::Circular, 0.001, 0.001, 0.0, 1.0, 1.0, 0.0);
        wire->SetByTwoPoints(0, 0, 0, 1, 0, 0, true);
        ModelWireList->Append(std::move(wire));
    }

    // Writes each wire in list order into one string. Comparing two such strings notices an added,
    // lost or reordered wire as well as a change in any value WriteWireEntry stores.
    static std::string ModelBytes()
    {
        std::ostringstream out;
        platform::BinaryWriter writer(out);
        for (const Wire* w = ModelWireList->Head(); w != nullptr; w = w->Next)
            WriteWireEntry(writer, *w);
        return out.str();
    }

    // Keeps the error boxes only, so a warning shown along the way does not count as a refusal.
    QStringList Errors() const
    {
        QStringList texts;
        for (const auto& shown : dialogs.shown)
            if (shown.kind == platform::MessageKind::Error)
                texts << shown.text;
        return texts;
    }

    // The order matters: host takes ModelWireList, so it follows the containers, and each guard
    // follows the object it refers to.
    CurveSettings settings;
    ModelContainersScope containers;
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder dialogGuard{dialogs};
    RecordingHost host{ModelWireList};
    ScopedDrawingHost hostGuard{host};
};

// Holds a function instead of a dialog because the table below is built during static
// initialisation, and Qt allows no widget before the application object exists. Each call gives a
// fresh form with its default texts.
struct CurveForm {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
};

template <typename Form>
std::function<std::unique_ptr<QDialog>()> Make()
{
    return [] { return std::make_unique<Form>(); };
}

const CurveForm kForms[] = {
    {"line", Make<TForm_Line>()},
    {"arc", Make<TForm_Arc>()},
    {"circle", Make<TForm_Circle>()},
    {"helix", Make<TForm_Helix>()},
    {"quadratic", Make<TForm_Quadratic>()},
    {"archimedean spiral", Make<TForm_Archspiral>()},
    {"logarithmic spiral", Make<TForm_Logspiral>()},
    {"tapered line", Make<TForm_TaperLine>()},
    {"tapered arc", Make<TForm_TaperArc>()},
    {"tapered circle", Make<TForm_TaperCircle>()},
    {"tapered helix", Make<TForm_TaperHelix>()},
    {"tapered quadratic", Make<TForm_TaperQuadratic>()},
    {"tapered archimedean spiral", Make<TForm_TaperArchSpiral>()},
    {"tapered logarithmic spiral", Make<TForm_TaperLogSpiral>()},
};

// The enabled edits shown on some tab (the form's first definition).
QStringList ReachableEdits(QDialog& dialog)
{
    QStringList names;
    auto* tabs = dialog.findChild<QTabWidget*>();
    for (int i = 0; i < tabs->count(); ++i) {
        // A tab widget hides the pages that are not current, so each has to be brought forward
        // before its edits count as visible. isVisibleTo asks relative to the dialog and works
        // without showing it.
        tabs->setCurrentIndex(i);
        // The name prefix leaves out line edits that Qt creates inside other widgets. An edit
        // outside the tabs would turn up on every pass, so names already collected are skipped.
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
            if (edit->objectName().startsWith("Edit") && edit->isEnabled() &&
                edit->isVisibleTo(&dialog) && !names.contains(edit->objectName()))
                names << edit->objectName();
    }
    tabs->setCurrentIndex(0);
    return names;
}

class EveryCurveEdit : public CurveNumberTest, public ::testing::WithParamInterface<CurveForm> {};

TEST_P(EveryCurveEdit, RefusesTextsThatAreNoFiniteNumberNamingTheField)
{
    // The dialog made here is gone at the end of the statement; only names are kept, and each is
    // looked up again in a new dialog.
    const QStringList edits = ReachableEdits(*GetParam().make());
    // Without a lower bound, a search that found nothing would let the loops run zero times and
    // the test pass.
    ASSERT_GE(edits.size(), 8);
    const std::string before = ModelBytes();
    for (const QString& name : edits) {
        // One text is no number at all. The next two are spellings many number parsers accept, and
        // 1e999 is well formed but beyond the largest double, about 1.8e308.
        for (const char* text : {"abc", "inf", "nan", "1e999"}) {
            SCOPED_TRACE(name.toStdString() + " = " + text);
            dialogs.shown.clear();
            // A new dialog for each text keeps exactly one field wrong. The other fields hold
            // defaults, some of them no valid geometry, such as the circle's radius 0; the box
            // must still name the unreadable text, so texts are checked before values.
            const std::unique_ptr<QDialog> dialog = GetParam().make();
            dialog->show();
            auto* edit = dialog->findChild<QLineEdit*>(name);
            ASSERT_NE(edit, nullptr);
            edit->setText(QString::fromLatin1(text));
            dialog->findChild<QPushButton*>("Button_OK")->click();
            const QStringList errors = Errors();
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors[0].startsWith("Invalid ")) << errors[0].toStdString();
            // The message must use wording the user knows, not the object name of the widget.
            EXPECT_FALSE(errors[0].contains("Edit")) << errors[0].toStdString();
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_NE(dialog->result(), mrOk);
            // The dialog's own focus widget is asked, not the application's, because this one is
            // remembered even while the window is not active, as may happen headless.
            EXPECT_EQ(dialog->focusWidget(), edit);
            EXPECT_TRUE(edit->isVisibleTo(dialog.get()));
            EXPECT_EQ(ModelBytes(), before);
            EXPECT_TRUE(host.events.empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, EveryCurveEdit, ::testing::ValuesIn(kForms), [](const auto& info) {
    // The names in the table contain spaces, which googletest does not allow in a test name, so
    // they are converted first.
    return testsupport::TestNamePart(info.param.name);
});

// ---- The exact names ----

struct NamedEdit {
    std::function<std::unique_ptr<QDialog>()> make;
    const char* edit;
    const char* message;
};

TEST_F(CurveNumberTest, EachRefusalShowsTheFieldsOwnMessageOrItsLabel)
{
    const NamedEdit rows[] = {
        {Make<TForm_Line>(), "Edit_Z2", "Invalid Z2."},
        {Make<TForm_Line>(), "Edit_seg", "Invalid number of segments"},
        {Make<TForm_Line>(), "Edit_r1", "Invalid cross section radius"},
        {Make<TForm_Line>(), "Edit_Thickness", "Invalid coating thickness"},
        {Make<TForm_Helix>(), "Edit_Turns", "Invalid Number of Turns."},
        {Make<TForm_TaperHelix>(), "Edit_Nwires", "Invalid number of wires"},
        {Make<TForm_TaperHelix>(), "Edit_EndThick", "Invalid coating end thickness"},
    };
    // The rows show both sources of the wording: "Invalid Z2." is built from the field's label and
    // ends in a full stop, while "Invalid number of segments" is a message of its own without one.
    for (const NamedEdit& row : rows) {
        SCOPED_TRACE(row.edit);
        dialogs.shown.clear();
        const std::unique_ptr<QDialog> dialog = row.make();
        // Nothing else is filled in, so the line still has no length. The comparison with a list
        // of one shows that no second box about the geometry follows.
        dialog->findChild<QLineEdit*>(QString::fromLatin1(row.edit))->setText("x");
        dialog->findChild<QPushButton*>("Button_OK")->click();
        EXPECT_EQ(Errors(), QStringList{QString::fromLatin1(row.message)});
    }
}

// Opening "Attributes" with the count 0 previews the count from the
// geometry: a geometry text that is no number is named there, with the
// geometry tab back in front and the count left at 0.
TEST_F(CurveNumberTest, PreviewNamesAGeometryFieldThatIsNoNumber)
{
    TForm_Line form;
    form.show();
    // Two decimal points make the text unreadable as a whole, although it starts like a number.
    form.Edit_Y2->setText("1..5");
    UserSelectsPage(*form.PageControl1, 1);
    EXPECT_EQ(Errors(), QStringList{"Invalid Y2."});
    EXPECT_EQ(form.PageControl1->currentIndex(), 0);
    // The focus goes to the wrong edit itself, so the user can correct it at once.
    EXPECT_EQ(form.focusWidget(), form.Edit_Y2);
    EXPECT_EQ(form.Edit_seg->text(), "0");
}

}  // namespace
