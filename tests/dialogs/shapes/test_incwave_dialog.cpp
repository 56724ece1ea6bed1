// The incident-wave angles window: redraws only on Enter or an arrow, draws
// the wave for the angles shown, hands the texts back on closing.
#include "DialogTestSupport.h"
#include "dialogs/shapes/TForm_IncWave.h"
#include "model/WireDrawing.h"
#include "settings/AppSettings.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QToolButton>

#include <array>
#include <cmath>

namespace {

using namespace dialogtest;

// The window under test draws through the global AppSettings, so the constructor points its canvas
// and view at members of this fixture and hooks both callbacks to counters. Tests act on the form,
// then compare what canvas recorded with what Expected records for the same angles.
class IncWaveDialog : public DialogTest {
protected:
    IncWaveDialog()
    {
        AppSettings.ViewCanvas = &canvas;
        AppSettings.ViewExtent = 1.0f;
        AppSettings.ViewExtentNegative = -1.0f;
        // An oblique view, so that every angle moves the arrows on screen.
        AppSettings.ViewAxisX = {0.0f, 0.7f, -0.3f};
        AppSettings.ViewAxisY = {0.0f, 0.7f, 0.3f};
        AppSettings.ViewAxisZ = {0.0f, 0.0f, 1.0f};
        AppSettings.ViewHeight = 400;
        AppSettings.ViewZoom = 1.0f;
        AppSettings.ViewCenterX = 200;
        AppSettings.ViewCenterY = 200;
        // A repaint wipes the recorded operations, so canvas.ops holds only what was drawn after
        // the latest one. Without the clear, a second redraw would pile onto the first and Same
        // would fail on the length.
        form.RepaintWorkspace = [this] {
            ++repaints;
            canvas.ops.clear();
        };
        form.HandBack = [this](const QString& g, const QString& t, const QString& p) {
            handedBack = {g, t, p};
            ++handBacks;
        };
    }

    // What DrawIncidentWave draws for the angles in degrees, converted as
    // the window converts them.
    std::vector<platform::RecordingCanvas::Op> Expected(double gamma, double theta, double phi)
    {
        platform::RecordingCanvas expected;
        // DrawIncidentWave draws on whatever canvas AppSettings names, so a local one is swapped
        // in for the call. It has to be swapped back before returning, or the global would point
        // at a destroyed object.
        AppSettings.ViewCanvas = &expected;
        // The arguments run phi, theta, gamma, the reverse of this helper's own order. Each
        // product is formed in double and only then narrowed to float; Same compares exactly, so
        // narrowing earlier could change the points.
        DrawIncidentWave(static_cast<float>(phi * 0.017453292),
                         static_cast<float>(theta * 0.017453292),
                         static_cast<float>(gamma * 0.017453292));
        AppSettings.ViewCanvas = &canvas;
        return expected.ops;
    }

    static void PressEnter(QLineEdit* edit)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // sendEvent delivers the key before it returns, so a test can check the redraw on the next
        // line without running an event loop.
        QCoreApplication::sendEvent(edit, &press);
    }

    static bool Same(const std::vector<platform::RecordingCanvas::Op>& a,
                     const std::vector<platform::RecordingCanvas::Op>& b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].kind != b[i].kind || a[i].points != b[i].points || a[i].text != b[i].text ||
                a[i].penColor != b[i].penColor)
                return false;
        return true;
    }

    platform::RecordingCanvas canvas;
    TForm_IncWave form;
    int repaints = 0;
    int handBacks = 0;
    std::array<QString, 3> handedBack;
};

TEST_F(IncWaveDialog, StartsWithItsDefaults)
{
    EXPECT_EQ(form.windowTitle(), "Inc. Wave");
    for (auto [edit, upDown] :
         {std::pair{form.Edit1, form.UpDown1}, std::pair{form.Edit2, form.UpDown2},
          std::pair{form.Edit3, form.UpDown3}}) {
        EXPECT_EQ(edit->text(), "5");
        EXPECT_EQ(upDown->Position(), 5);
        EXPECT_EQ(upDown->Min(), -360);
        EXPECT_EQ(upDown->Max(), 360);
        EXPECT_EQ(upDown->Increment(), 5);
    }
}

TEST_F(IncWaveDialog, DrawsTheAnglesAsShownAfterARepaint)
{
    // The arrow's position stays a whole 89 while the text says 89.9, so the drawing shows which
    // of the two the window reads.
    form.UpDown2->SetPosition(89);
    form.Edit2->setText("89.9");
    form.Edit1->setText("10");
    form.Edit3->setText("30");
    form.RedrawPreview();
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(form.UpDown2->Position(), 89);
    EXPECT_EQ(form.Edit2->text(), "89.9");
    ASSERT_FALSE(canvas.ops.empty());
    EXPECT_TRUE(Same(canvas.ops, Expected(10, 89.9, 30)));
    // This proves that 89 and 89.9 give different drawings under this view; without it the match
    // above could not tell text from position.
    EXPECT_FALSE(Same(canvas.ops, Expected(10, 89, 30)));
}

TEST_F(IncWaveDialog, TypingRedrawsNothingUntilEnter)
{
    Type(form.Edit3, "30");
    EXPECT_EQ(repaints, 0);
    EXPECT_TRUE(canvas.ops.empty());
    PressEnter(form.Edit3);
    EXPECT_EQ(repaints, 1);
    EXPECT_TRUE(Same(canvas.ops, Expected(5, 5, 30)));
}

TEST_F(IncWaveDialog, ArrowStepsByFiveAndRedraws)
{
    form.UpDown2->SetPosition(89);
    form.Edit2->setText("89.9");
    form.UpDown2->UpButton()->click();
    // The step starts from the position and not from the text: 89 + 5 gives 94, where the text
    // would have given 94.9.
    EXPECT_EQ(form.Edit2->text(), "94");
    EXPECT_EQ(repaints, 1);
    EXPECT_TRUE(Same(canvas.ops, Expected(5, 94, 5)));
    form.UpDown1->DownButton()->click();
    EXPECT_EQ(form.Edit1->text(), "0");
    EXPECT_EQ(repaints, 2);
    // From 358 a step of 5 would reach 363, so the result stops at the maximum of 360.
    form.UpDown3->SetPosition(358);
    form.UpDown3->UpButton()->click();
    EXPECT_EQ(form.Edit3->text(), "360");
}

TEST_F(IncWaveDialog, BadTextIsNamedAfterTheRepaint)
{
    struct Case {
        QLineEdit* edit;
        const char* text;
        const char* message;
    };
    // All three rows share one form, so each pass clears the recorded boxes and the repaint count,
    // and ends by putting a good 5 back; otherwise the earlier bad text would still be there in
    // the next pass.
    for (const Case& c :
         {Case{form.Edit1, "abc", "Invalid Gamma."}, Case{form.Edit2, "inf", "Invalid Theta."},
          Case{form.Edit3, "nan", "Invalid Phi."}}) {
        SCOPED_TRACE(c.text);
        dialogs.shown.clear();
        repaints = 0;
        Type(c.edit, c.text);
        PressEnter(c.edit);
        EXPECT_EQ(repaints, 1);
        EXPECT_EQ(ErrorTexts(), QStringList{c.message});
        EXPECT_EQ(form.focusWidget(), c.edit);
        Type(c.edit, "5");
    }
}

// Single precision cannot hold such angles in radians: whole turns are
// dropped first, so the wave is drawn where the angle points.
TEST_F(IncWaveDialog, HugeAnglesDrawTheirDirectionWithinOneTurn)
{
    // The value is finite in double but far beyond the float range, which ends near 3.4e38, so it
    // has to be reduced before narrowing. Expected gets the remainder below 360 that fmod leaves.
    Type(form.Edit2, "1e300");
    PressEnter(form.Edit2);
    EXPECT_TRUE(ErrorTexts().isEmpty());
    EXPECT_TRUE(Same(canvas.ops, Expected(5, std::fmod(1e300, 360.0), 5)));
}

TEST_F(IncWaveDialog, ClosingHandsTheTextsBackAsShown)
{
    form.show();
    Type(form.Edit1, "abc");
    Type(form.Edit2, "90");
    // Closing checks nothing: "abc" is handed over as typed, without an error box, and the
    // untouched third field arrives as its default 5.
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(handBacks, 1);
    EXPECT_EQ(handedBack[0], "abc");
    EXPECT_EQ(handedBack[1], "90");
    EXPECT_EQ(handedBack[2], "5");
    EXPECT_TRUE(ErrorTexts().isEmpty());
}

}  // namespace
