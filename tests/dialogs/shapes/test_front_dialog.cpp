// The cut and line dialogs of the plot steps, opened from a modal window:
// while that window stays on top of the others (the frequency dialog does),
// the dialog stays on top as well for that showing, so it opens in front of
// it; opened from any other window it keeps its own flags. Its flags are its
// own again once it has closed.
#include "DialogTestSupport.h"
#include "dialogs/shapes/TForm_FieldCut.h"
#include "dialogs/shapes/TForm_FieldCut2.h"
#include "dialogs/shapes/TForm_NearFieldCut.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace dialogtest;

struct FrontCase {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
    bool openerOnTop;
    bool shownOnTop;
};

void PrintTo(const FrontCase& c, std::ostream* os) { *os << c.name; }

class FrontDialog : public DialogTest, public ::testing::WithParamInterface<FrontCase> {};

TEST_P(FrontDialog, OnTopWhileItsOpenerIs)
{
    const FrontCase& c = GetParam();
    QDialog opener;
    opener.setWindowTitle(QStringLiteral("Opener"));
    opener.setWindowFlag(Qt::WindowStaysOnTopHint, c.openerOnTop);
    const std::unique_ptr<QDialog> dialog = c.make();
    const Qt::WindowFlags own = dialog->windowFlags();
    ASSERT_FALSE(own.testFlag(Qt::WindowStaysOnTopHint));

    bool shownOnTop = !c.shownOnTop;
    QWidget* activeModal = nullptr;
    int result = -1;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            shownOnTop = dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            activeModal = QApplication::activeModalWidget();
            dialog->done(mrCancel);
        });
        result = dialog->exec();
        opener.done(mrOk);
    });
    opener.exec();

    EXPECT_EQ(shownOnTop, c.shownOnTop);
    EXPECT_EQ(activeModal, dialog.get());
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(dialog->windowFlags(), own);
    EXPECT_FALSE(dialog->isVisible());
}

template <typename Form>
std::function<std::unique_ptr<QDialog>()> FrontDialogOf()
{
    return [] { return std::make_unique<Form>(); };
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, FrontDialog,
    ::testing::Values(
        FrontCase{"FieldCutOverOnTop", FrontDialogOf<TForm_FieldCut>(), true, true},
        FrontCase{"FieldCutOverPlain", FrontDialogOf<TForm_FieldCut>(), false, false},
        FrontCase{"FieldCut2OverOnTop", FrontDialogOf<TForm_FieldCut2>(), true, true},
        FrontCase{"FieldCut2OverPlain", FrontDialogOf<TForm_FieldCut2>(), false, false},
        FrontCase{"NearFieldCutOverOnTop", FrontDialogOf<TForm_NearFieldCut>(), true, true},
        FrontCase{"NearFieldCutOverPlain", FrontDialogOf<TForm_NearFieldCut>(), false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Shown with no modal window open, the dialog keeps its flags.
TEST_F(FrontDialog, WithoutOpenerKeepsItsFlags)
{
    TForm_FieldCut dialog;
    const Qt::WindowFlags own = dialog.windowFlags();
    Qt::WindowFlags shown;
    QTimer::singleShot(0, [&] {
        shown = dialog.windowFlags();
        dialog.done(mrCancel);
    });
    EXPECT_EQ(dialog.exec(), mrCancel);
    EXPECT_EQ(shown, own);
    EXPECT_EQ(dialog.windowFlags(), own);
}

}  // namespace
