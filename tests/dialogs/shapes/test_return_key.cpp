// Return typed in the edit, option and surface dialogs, with the focus
// where the dialog puts it: it presses OK, as a click on OK does; typed on
// a focused Cancel it cancels.
#include "DialogTestSupport.h"
#include "surface_test_support.h"

#include "dialogs/shapes/TForm_Check.h"
#include "dialogs/shapes/TForm_Cone.h"
#include "dialogs/shapes/TForm_Copy.h"
#include "dialogs/shapes/TForm_Cylinder.h"
#include "dialogs/shapes/TForm_Disc.h"
#include "dialogs/shapes/TForm_FieldCut.h"
#include "dialogs/shapes/TForm_FieldCut2.h"
#include "dialogs/shapes/TForm_FlatRing.h"
#include "dialogs/shapes/TForm_Load.h"
#include "dialogs/shapes/TForm_Modify.h"
#include "dialogs/shapes/TForm_Move.h"
#include "dialogs/shapes/TForm_NearField3D.h"
#include "dialogs/shapes/TForm_NearFieldCut.h"
#include "dialogs/shapes/TForm_NearFieldPoint.h"
#include "dialogs/shapes/TForm_Paraboloid.h"
#include "dialogs/shapes/TForm_Patch.h"
#include "dialogs/shapes/TForm_Plate.h"
#include "dialogs/shapes/TForm_Rotate.h"
#include "dialogs/shapes/TForm_Scale.h"
#include "dialogs/shapes/TForm_Source.h"
#include "dialogs/shapes/TForm_Sphere.h"
#include "dialogs/shapes/TForm_Stack.h"
#include "dialogs/shapes/TForm_TruncCone.h"
#include "support/TestNames.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>

namespace {

// One dialog type with what it needs before being shown. The closes flag splits the rows: where it
// is false, only the click on OK is checked, not the outcome.
struct ReturnKeyCase {
    const char* name;
    std::function<std::unique_ptr<TDialogForm>()> make;
    // Fills what the command fills before it shows the dialog (may be empty).
    std::function<void(TDialogForm&)> prepare;
    // With the dialog's own values OK closes it (else OK only checks them).
    bool closes;
};

// GoogleTest finds this overload by argument type and prints the row's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const ReturnKeyCase& c, std::ostream* os) { *os << c.name; }

// Delays construction until a test runs, since the table is filled before main, when no
// QApplication exists for a widget to rely on.
template <typename Form>
std::function<std::unique_ptr<TDialogForm>()> MakeReturnForm()
{
    return [] { return std::make_unique<Form>(); };
}

// Lets a row write its preparation for the concrete form. The cast is unchecked, so Form has to be
// the same type as in the MakeReturnForm of that row.
template <typename Form>
std::function<void(TDialogForm&)> PreparedBy(std::function<void(Form&)> prepare)
{
    return [prepare](TDialogForm& d) { prepare(static_cast<Form&>(d)); };
}

const ReturnKeyCase kReturnCases[] = {
    {"move", MakeReturnForm<TForm_Move>(), {}, true},
    {"copy", MakeReturnForm<TForm_Copy>(), {}, false},
    {"rotate", MakeReturnForm<TForm_Rotate>(), {}, true},
    {"scale", MakeReturnForm<TForm_Scale>(), {}, true},
    {"stack", MakeReturnForm<TForm_Stack>(), {}, true},
    {"modify", MakeReturnForm<TForm_Modify>(), {}, true},
    {"source", MakeReturnForm<TForm_Source>(), {}, false},
    {"load", MakeReturnForm<TForm_Load>(), {}, false},
    {"check results", MakeReturnForm<TForm_Check>(), {}, true},
    {"radiation pattern cut", MakeReturnForm<TForm_FieldCut>(),
     PreparedBy<TForm_FieldCut>(
         [](TForm_FieldCut& f) { f.RadioGroup_CutOptionsClick(f.RadioGroup_CutOptions); }),
     true},
    {"two slices", MakeReturnForm<TForm_FieldCut2>(),
     PreparedBy<TForm_FieldCut2>([](TForm_FieldCut2& f) {
         f.RadioGroup_Slice1Click(f.RadioGroup_Slice1);
         f.RadioGroup_Slice2Click(f.RadioGroup_Slice2);
     }),
     true},
    {"near field cut", MakeReturnForm<TForm_NearFieldCut>(), {}, true},
    {"near field plane", MakeReturnForm<TForm_NearField3D>(), {}, true},
    {"near field point", MakeReturnForm<TForm_NearFieldPoint>(),
     PreparedBy<TForm_NearFieldPoint>([](TForm_NearFieldPoint& f) { f.FillPointLists(); }), true},
    {"patch", MakeReturnForm<TForm_Patch>(), {}, false},
    {"plate", MakeReturnForm<TForm_Plate>(), {}, false},
    {"disc", MakeReturnForm<TForm_Disc>(), {}, false},
    {"flat ring", MakeReturnForm<TForm_FlatRing>(), {}, false},
    {"cone", MakeReturnForm<TForm_Cone>(), {}, false},
    {"truncated cone", MakeReturnForm<TForm_TruncCone>(), {}, false},
    {"cylinder", MakeReturnForm<TForm_Cylinder>(), {}, false},
    {"sphere", MakeReturnForm<TForm_Sphere>(), {}, false},
    {"paraboloid", MakeReturnForm<TForm_Paraboloid>(), {}, false},
};

class ReturnKey : public surfacetest::ModelFixture,
                  public ::testing::WithParamInterface<ReturnKeyCase> {
protected:
    void SetUp() override
    {
        // This override replaces the base version, so the model is only set up if it is called
        // here.
        ModelFixture::SetUp();
        constexpr double deg = std::numbers::pi / 180;
        AppSettings.ThetaStart = 0;
        // The settings are in radians. Theta from 0 to 90 degrees by 5 gives 19 angles, and phi
        // from 0 to 350 by 10 gives 36.
        AppSettings.ThetaStep = 5 * deg;
        AppSettings.ThetaStop = 90 * deg;
        AppSettings.PhiStart = 0;
        AppSettings.PhiStep = 10 * deg;
        AppSettings.PhiStop = 350 * deg;
        dialogtest::SetNearFieldGrid();
    }

    // The dialog shown and active, as its command shows it.
    std::unique_ptr<TDialogForm> Shown()
    {
        const ReturnKeyCase& c = GetParam();
        std::unique_ptr<TDialogForm> dialog = c.make();
        if (c.prepare)
            c.prepare(*dialog);
        // Starting from mrNone means that a later mrOk or mrCancel can only have been set after
        // this point.
        dialog->setResult(mrNone);
        dialog->show();
        dialog->activateWindow();
        // Key presses reach the focus widget only in an active window. EXPECT is used because
        // ASSERT returns without a value and cannot stand in a function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return dialog;
    }
};

// Counts a button's clicks.
struct ClickCount {
    explicit ClickCount(QPushButton* button)
    {
        // The lambda keeps the address of this object, so a ClickCount must not be copied or
        // moved, and must still exist whenever the button is clicked.
        QObject::connect(button, &QPushButton::clicked, button, [this] { ++clicks; });
    }
    int clicks = 0;
};

TEST_P(ReturnKey, WhereTheDialogPutsTheFocusPressesOk)
{
    const std::unique_ptr<TDialogForm> dialog = Shown();
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("Button_OK"));
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(ok->isEnabled());
    ASSERT_NE(dialog->focusWidget(), nullptr);
    // Read before the key press, because OK may close the dialog and move the focus.
    const std::string focus = dialog->focusWidget()->objectName().toStdString();
    const ClickCount pressed(ok);
    // The key goes to the window and not to a chosen widget, so Qt routes it to whatever has the
    // focus, as it does for a real key.
    QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
    // Exactly one: 0 would mean that the focused widget swallowed the key, 2 that both it and the
    // dialog acted on it.
    EXPECT_EQ(pressed.clicks, 1) << "focus on " << focus;
    if (GetParam().closes) {
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), mrOk);
    }
}

TEST_P(ReturnKey, OnAFocusedCancelCancels)
{
    const std::unique_ptr<TDialogForm> dialog = Shown();
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("Button_Cancel"));
    // Not every dialog needs this button, so a row without one is skipped rather than failed.
    if (cancel == nullptr)
        GTEST_SKIP() << "the dialog has no Cancel";
    cancel->setFocus();
    QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    // The result tells the two buttons apart, since a closed dialog alone could also mean that OK
    // was pressed.
    EXPECT_EQ(dialog->result(), mrCancel);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ReturnKey, ::testing::ValuesIn(kReturnCases),
                         [](const auto& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

// Return in the two dialogs the user met, after typing or choosing there:
// OK's checks run, and what OK accepts is there for the command.
class ReturnAfterInput : public ReturnKey {};

TEST_F(ReturnAfterInput, MoveChecksTheTypedNumbers)
{
    // Built directly and not through Shown, which calls GetParam; a plain TEST_F has no parameter
    // to give it.
    TForm_Move move;
    move.show();
    move.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&move));
    move.Edit_MoveX->setFocus();
    // With everything selected, the typed keys replace the old number instead of being added to
    // it.
    move.Edit_MoveX->selectAll();
    QTest::keyClicks(move.Edit_MoveX, QStringLiteral("abc"));
    QTest::keyClick(move.windowHandle(), Qt::Key_Return);
    EXPECT_TRUE(move.isVisible());
    // One message and a dialog still open show that Return ran OK's checks instead of just
    // closing.
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Invalid Move X by.")});
    move.Edit_MoveX->selectAll();
    QTest::keyClicks(move.Edit_MoveX, QStringLiteral("2.5"));
    QTest::keyClick(move.windowHandle(), Qt::Key_Return);
    EXPECT_FALSE(move.isVisible());
    EXPECT_EQ(move.result(), mrOk);
    EXPECT_EQ(move.Edit_MoveX->text(), "2.5");
}

TEST_F(ReturnAfterInput, CutKeepsTheChosenAngle)
{
    TForm_FieldCut cut;
    // The same preparation as in this dialog's row of kReturnCases, done before it is shown.
    cut.RadioGroup_CutOptionsClick(cut.RadioGroup_CutOptions);
    cut.show();
    cut.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&cut));
    // Switches to the second cut option, so the angles on offer are those for "Phi [deg]", the
    // caption checked at the end.
    cut.RadioGroup_CutOptions->Button(1)->click();
    cut.ComboBox_Angles->setFocus();
    QTest::keyClick(cut.windowHandle(), Qt::Key_Down);
    QTest::keyClick(cut.windowHandle(), Qt::Key_Down);
    // The index is read back rather than assumed; being above 0 shows that the Down keys reached
    // the list.
    const int chosen = cut.ComboBox_Angles->currentIndex();
    EXPECT_GT(chosen, 0);
    QTest::keyClick(cut.windowHandle(), Qt::Key_Return);
    EXPECT_FALSE(cut.isVisible());
    EXPECT_EQ(cut.result(), mrOk);
    EXPECT_EQ(cut.Label_Fixed->text(), "Phi [deg]");
    // Return pressed with the focus on the list must close the dialog without changing the
    // selection, as the command reads the angle from here afterwards.
    EXPECT_EQ(cut.ComboBox_Angles->currentIndex(), chosen);
}

}  // namespace
