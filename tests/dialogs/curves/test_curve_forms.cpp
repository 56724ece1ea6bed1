// The single-curve dialogs driven through their controls, headless: every
// box answered by a scripted responder, the wires appended to the model's
// list.
#include "curve_test_support.h"

#include "dialogs/curves/TForm_Arc.h"
#include "dialogs/curves/TForm_Archspiral.h"
#include "dialogs/curves/TForm_Circle.h"
#include "dialogs/curves/TForm_Helix.h"
#include "dialogs/curves/TForm_Line.h"
#include "dialogs/curves/TForm_Logspiral.h"
#include "dialogs/curves/TForm_Quadratic.h"
#include "model/Circle.h"
#include "model/Helpers.h"
#include "model/Linear.h"
#include "widgets/Widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace curvetest;

namespace {

// Declaration order is construction order here: dialogGuard and hostGuard refer to dialogs and
// host, and host takes ModelWireList, so it stands after the containers. Destruction runs the
// other way round, which removes each guard before the object it refers to.
class CurveFormTest : public ::testing::Test {
protected:
    CurveSettings settings;
    ModelContainersScope containers;
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder dialogGuard{dialogs};
    RecordingHost host{ModelWireList};
    ScopedDrawingHost hostGuard{host};

    // QComboBox emits activated only for a choice made by the user, so setCurrentIndex alone would
    // not reach a handler on that signal. Emitting it by hand afterwards gives the handler the new
    // index already in place.
    static void Choose(QComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    // Collects the texts of the boxes in the order they appeared, as std::string so that a failed
    // comparison prints readably. The kind of box is not included; tests that care look at
    // dialogs.shown.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> out;
        for (const auto& s : dialogs.shown)
            out.push_back(s.text.toStdString());
        return out;
    }
};

// Takes texts rather than numbers, so a test decides the exact spelling that lands in the edits.
void SetPoint(QLineEdit* x, QLineEdit* y, QLineEdit* z, const char* a, const char* b, const char* c)
{
    x->setText(QString::fromLatin1(a));
    y->setText(QString::fromLatin1(b));
    z->setText(QString::fromLatin1(c));
}

// A line form set to (0,0,0)-(0,0,1) with a 1 mm circular section.
void PrepareLine(TForm_Line& form)
{
    // Only the end point is written; the start keeps the zeros the form opens with. The count is
    // left alone too, so it stays at 0, the value that asks for the automatic count.
    SetPoint(form.Edit_X2, form.Edit_Y2, form.Edit_Z2, "0", "0", "1");
    form.Edit_r1->setText(QStringLiteral("1"));
}

TEST_F(CurveFormTest, LineOpensWithTheDefaultsOfItsTabs)
{
    TForm_Line form;
    // Constructing the form is enough to make the global Form_Line point at it.
    EXPECT_EQ(Form_Line, &form);
    EXPECT_EQ(form.windowTitle().toStdString(), "Draw");
    ASSERT_EQ(form.PageControl1->count(), 3);
    EXPECT_EQ(form.PageControl1->tabText(0).toStdString(), "Line");
    EXPECT_EQ(form.PageControl1->tabText(1).toStdString(), "Attributes");
    EXPECT_EQ(form.PageControl1->tabText(2).toStdString(), "Materials");
    EXPECT_EQ(form.Label_From->text().toStdString(), "From Point [m]");
    EXPECT_EQ(form.Label_From->toolTip().toStdString(), "Paste Point");
    EXPECT_EQ(form.Label_To->text().toStdString(), "To Point [m]");
    EXPECT_EQ(form.Label_r1->text().toStdString(), "a  [mm]");
    EXPECT_EQ(form.Label_Thickness->text().toStdString(), "Thickness  [mm]");
    // The form is not shown in this test, so isVisible would be false for every widget. isHidden
    // tells whether the form itself hid the edit, which is what the default section decides.
    EXPECT_TRUE(form.Edit_r2->isHidden());
    EXPECT_TRUE(form.Edit_Theta->isHidden());
    EXPECT_EQ(form.ComboBox_res->currentText().toStdString(), "Perfect (PEC)");
    EXPECT_EQ(form.ComboBox_res->count(), 24);
    // Every preset item names its row of the material table.
    for (int k = 2; k <= ConductorMaterialCount; ++k)
        EXPECT_EQ(form.ComboBox_res->itemText(k).toStdString(), ConductorMaterialTable[k].name);
    EXPECT_EQ(form.ComboBox_res->itemText(0).toStdString(), "Custom");
    // The two letters are given as code points, so the check does not depend on the encoding of
    // the source. U+03BC is the Greek mu, which differs from the micro sign U+00B5 that looks the
    // same.
    EXPECT_EQ(form.Label_eps->text(), QString(QChar(0x03B5)));
    EXPECT_EQ(form.Label_mu->text(), QString(QChar(0x03BC)));
    EXPECT_EQ(form.Edit_eps->text().toStdString(), "1");
    // QPixmap has no equality operator, so both pictures are turned into images and compared by
    // content.
    EXPECT_EQ(form.Image1->pixmap().toImage(), host.SectionPicture(0).toImage());
}

TEST_F(CurveFormTest, LineThroughItsControlsWithTheAutomaticCount)
{
    TForm_Line form;
    PrepareLine(form);
    // Opening Attributes as the user would runs the preview, which writes the computed count into
    // the edit.
    UserSelectsPage(*form.PageControl1, 1);
    EXPECT_EQ(form.Edit_seg->text().toStdString(), "11");
    UserSelectsPage(*form.PageControl1, 0);
    // Puts the automatic count back. With 11 still in the edit, OK could simply take it over, and
    // the test would not show that OK computes the count on its own.
    form.Edit_seg->setText(QStringLiteral("0"));
    form.Button_OK->click();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(form.result(), mrOk);
    ASSERT_EQ(ModelWireList->WireCount(), 1u);
    EXPECT_EQ(ModelWireList->Head()->N, 11);
    EXPECT_EQ(form.AppendedWire(), ModelWireList->Head());
    // The wire got N = 11 while the edit reads 0: the automatic count goes into the wire and is
    // not left behind as a typed one, so the next wire gets its own.
    EXPECT_EQ(form.Edit_seg->text().toStdString(), "0");
    EXPECT_EQ(form.PageControl1->ActivePageIndex(), 0);
    // Comparing the whole vector fixes the order as well as the content: undo is reported before
    // the currents are run, each once, and nothing else is.
    EXPECT_EQ(host.events, (std::vector<std::string>{"undo", "run currents"}));
}

TEST_F(CurveFormTest, RefusedCountShowsItsBoxAndAttributes)
{
    TForm_Line form;
    PrepareLine(form);
    // A negative count is refused, unlike 0, which means automatic.
    form.Edit_seg->setText(QStringLiteral("-1"));
    form.Button_OK->click();
    EXPECT_EQ(Shown(), std::vector<std::string>{"Invalid number of segments"});
    EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
    // The form opened on its first tab, so this shows that the refusal itself brought the tab with
    // the count to the front.
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheetAttributes);
    EXPECT_EQ(ModelWireList->WireCount(), 0u);
    // No undo event either: the refusal comes before the host is told of a change, so no empty
    // undo step is left behind.
    EXPECT_TRUE(host.events.empty());
    EXPECT_NE(form.result(), mrOk);
}

TEST_F(CurveFormTest, TextThatIsNoNumberLeavesTheDialogOpenAndTheModelAlone)
{
    TForm_Line form;
    PrepareLine(form);
    // The text starts with a valid number. It must be refused as a whole; a reader that stops at
    // the first bad character would take it for 1 and append the wire.
    form.Edit_Z2->setText(QStringLiteral("1 m"));
    form.Button_OK->click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(ModelWireList->WireCount(), 0u);
    EXPECT_NE(form.result(), mrOk);
    EXPECT_TRUE(host.events.empty());
}

TEST_F(CurveFormTest, HighResistivityWarnsAfterTheWireIsAppended)
{
    TForm_Line form;
    PrepareLine(form);
    // The limit is tried from both sides: 1e-5 itself passes in silence, 2e-5 brings the warning.
    // Both presses of OK append a wire, hence the count of 2 below; the warning informs and does
    // not refuse.
    form.Edit_res->setText(QStringLiteral("1e-5"));
    form.Button_OK->click();
    EXPECT_TRUE(dialogs.shown.empty());
    form.Edit_res->setText(QStringLiteral("2e-5"));
    form.Button_OK->click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Warning);
    EXPECT_EQ(dialogs.shown[0].text, CurveMessage::HighResistivity);
    EXPECT_EQ(ModelWireList->WireCount(), 2u);
    EXPECT_EQ(form.result(), mrOk);
}

TEST_F(CurveFormTest, PresetWritesItsResistivityAndCustomLeavesIt)
{
    TForm_Line form;
    Choose(form.ComboBox_res, 8);
    EXPECT_EQ(form.ComboBox_res->currentText().toStdString(), "Copper");
    QString name;
    // The expected text goes through FloatToText as well, so the check follows the material table
    // and the number format instead of a copied literal.
    EXPECT_EQ(form.Edit_res->text(), FloatToText(MaterialResistivity(8, name)));
    const QString copper = form.Edit_res->text();
    // Custom has no resistivity of its own to write, so the copper value stays as a starting point
    // for the user's entry.
    Choose(form.ComboBox_res, 0);
    EXPECT_EQ(form.Edit_res->text(), copper);
    Choose(form.ComboBox_res, 1);
    EXPECT_EQ(form.Edit_res->text().toStdString(), "0");
}

// The item number is both the index in the combo box and the index of the picture the host
// supplies.
struct SectionCase {
    int item;
    const char* r1;
    const char* r2;  // "" when b is hidden
};

class SectionChoice : public CurveFormTest, public ::testing::WithParamInterface<SectionCase> {};

TEST_P(SectionChoice, PictureAndCaptionsFollowTheSection)
{
    const SectionCase& c = GetParam();
    TForm_Arc form;
    // Typed before the section is chosen, so the last check can show that hiding the second
    // dimension keeps its text for a later choice.
    form.Edit_r2->setText(QStringLiteral("0.4"));
    Choose(form.ComboBox_Section, c.item);
    EXPECT_EQ(form.Image1->pixmap().toImage(), host.SectionPicture(c.item).toImage());
    EXPECT_EQ(form.Label_r1->text().toStdString(), c.r1);
    // Wrapped in std::string because comparing two const char pointers would compare addresses,
    // not characters.
    const bool withB = std::string(c.r2) != "";
    EXPECT_EQ(form.Edit_r2->isHidden(), !withB);
    if (withB) {
        EXPECT_EQ(form.Label_r2->text().toStdString(), c.r2);
    }
    EXPECT_EQ(form.Edit_r2->text().toStdString(), "0.4");
}

// The item number becomes the name of each case. googletest demands names that are unique and made
// of letters, digits and underscores, so a new row needs an item not used yet.
INSTANTIATE_TEST_SUITE_P(
    CurveFrame, SectionChoice,
    ::testing::Values(SectionCase{0, "a  [mm]", ""}, SectionCase{1, "w  [mm]", ""},
                      SectionCase{2, "w  [mm]", ""}, SectionCase{3, "a  [mm]", "b  [mm]"},
                      SectionCase{4, "w  [mm]", "t  [mm]"}, SectionCase{5, "w  [mm]", ""}),
    [](const auto& info) { return std::to_string(info.param.item); });

TEST_F(CurveFormTest, PreviewRunsOnlyWhenTheUserOpensAttributesWithCountZero)
{
    TForm_Line form;
    PrepareLine(form);
    // Leaving the geometry tab is not enough: page 2 is Materials, and the count stays 0.
    UserSelectsPage(*form.PageControl1, 2);
    EXPECT_EQ(form.Edit_seg->text().toStdString(), "0");
    form.PageControl1->SetActivePageIndex(1);  // not the user's doing
    EXPECT_EQ(form.Edit_seg->text().toStdString(), "0");
    // Page 1 is already in front after the call above, so the user has to leave it before opening
    // it again. This time the count is 5, and a count other than 0 is kept.
    UserSelectsPage(*form.PageControl1, 0);
    form.Edit_seg->setText(QStringLiteral("5"));
    UserSelectsPage(*form.PageControl1, 1);
    EXPECT_EQ(form.Edit_seg->text().toStdString(), "5");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(CurveFormTest, PreviewOfARefusedGeometryBringsItsTabBack)
{
    TForm_Circle form;
    // Attributes is page 2 here, not 1 as in the line form, because the circle also has an
    // orientation tab. The radius still has its default 0, so the preview is refused.
    UserSelectsPage(*form.PageControl1, 2);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Invalid Circle Radius"});
    EXPECT_EQ(form.PageControl1->ActivePageIndex(), 0);
    EXPECT_EQ(form.Edit_seg->text().toStdString(), "0");

    form.Edit_Radius->setText(QStringLiteral("1"));
    // Item 1 gives the direction as a vector instead of angles. Only then are Nx, Ny and Nz read,
    // so only then can a null vector be refused.
    form.RadioGroup_Direction->SetItemIndex(1);
    SetPoint(form.Edit_Nx, form.Edit_Ny, form.Edit_Nz, "0", "0", "0");
    UserSelectsPage(*form.PageControl1, 2);
    // The box of the first refusal is still in the list, so the newest one is taken from the back.
    EXPECT_EQ(dialogs.shown.back().text.toStdString(), "Null Direction Vector (Nx,Ny,Nz)");
    // The tab brought back is the one holding the wrong value, not simply the first: a bad radius
    // led to page 0, a bad vector leads here.
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheetOrientation);
    EXPECT_EQ(ModelWireList->WireCount(), 0u);
}

TEST_F(CurveFormTest, CancelResetsTheCountAndTheTabOnly)
{
    TForm_Line form;
    PrepareLine(form);
    UserSelectsPage(*form.PageControl1, 1);
    // An assertion, because the 0 expected after Cancel proves a reset only if the preview had
    // really changed the count.
    ASSERT_EQ(form.Edit_seg->text().toStdString(), "11");
    form.Button_Cancel->click();
    EXPECT_EQ(form.result(), mrCancel);
    EXPECT_EQ(form.Edit_seg->text().toStdString(), "0");
    EXPECT_EQ(form.PageControl1->ActivePageIndex(), 0);
    // The geometry typed before Cancel survives it.
    EXPECT_EQ(form.Edit_Z2->text().toStdString(), "1");
    EXPECT_EQ(ModelWireList->WireCount(), 0u);
}

TEST_F(CurveFormTest, PastedPointIsUsedExactlyWhileItsTextsStand)
{
    // One third has no finite decimal form, so its text and the picked double differ. That
    // difference lets the checks below tell which of the two the form used.
    host.picked = {1.0 / 3.0, 2.0, -0.5};
    TForm_Line form;
    PrepareLine(form);
    form.Label_From->click();
    EXPECT_EQ(form.Edit_X1->text(), FloatToText(1.0 / 3.0));
    EXPECT_EQ(form.Edit_Y1->text().toStdString(), "2");
    form.Button_OK->click();
    ASSERT_EQ(ModelWireList->WireCount(), 1u);
    // Compared exactly, without a tolerance: the form holds on to the picked doubles beside the
    // texts and uses them as long as the texts are those it wrote.
    EXPECT_EQ(ModelWireList->Last()->Start, (Wire::Point3{1.0 / 3.0, 2.0, -0.5}));

    // The same number spelled differently is a change: the typed values count.
    form.Edit_Y1->setText(QStringLiteral("2.0"));
    form.Button_OK->click();
    ASSERT_EQ(ModelWireList->WireCount(), 2u);
    // Only Y1 was touched, yet X falls back to the value of its text as well. The paste is held as
    // one whole point and given up as one.
    EXPECT_EQ(ModelWireList->Last()->Start[0], TextToFloat(FloatToText(1.0 / 3.0)));
    EXPECT_NE(ModelWireList->Last()->Start[0], 1.0 / 3.0);

    // Once given up, writing the old texts back does not bring the paste back.
    form.Edit_Y1->setText(QStringLiteral("2"));
    form.Button_OK->click();
    EXPECT_NE(ModelWireList->Last()->Start[0], 1.0 / 3.0);
}

TEST_F(CurveFormTest, EachFormKeepsThePointItPasted)
{
    TForm_Line line;
    TForm_Arc arc;
    PrepareLine(line);
    const Wire::Point3 p{1.0 / 3.0, 0.0, 0.0};
    host.picked = p;
    line.Label_From->click();
    // The second paste goes to the other form before the line is confirmed. If the forms shared
    // one stored point, the line would lose its exact 1/3 here.
    host.picked = {2.0 / 3.0, 0.0, 0.0};
    arc.Label_Point1->click();
    line.Button_OK->click();
    ASSERT_EQ(ModelWireList->WireCount(), 1u);
    EXPECT_EQ(ModelWireList->Last()->Start, p);
}

TEST_F(CurveFormTest, LineDefinitionChangeSwapsTheEntries)
{
    TForm_Line form;
    Choose(form.ComboBox_Options, 1);
    EXPECT_EQ(form.Label_From->text().toStdString(), "Start Point [m]");
    EXPECT_EQ(form.Label_To->text().toStdString(), "Direction Angles [deg]");
    EXPECT_TRUE(form.Edit_X2->isHidden());
    EXPECT_FALSE(form.Edit_Length->isHidden());
    // Theta is measured from the z axis, so 90 degrees with the other angle at its default and a
    // length of 2 ends at (2, 0, 0). The cosine of 90 degrees is not exactly 0 in floating point,
    // hence the tolerance in the check.
    form.Edit_Theta->setText(QStringLiteral("90"));
    form.Edit_Length->setText(QStringLiteral("2"));
    form.Edit_r1->setText(QStringLiteral("1"));
    // Z2 is hidden in this definition. If OK read it all the same, this text would be refused and
    // no wire appended.
    form.Edit_Z2->setText(QStringLiteral("not read"));
    form.Button_OK->click();
    ASSERT_EQ(ModelWireList->WireCount(), 1u);
    ExpectPointNear(ModelWireList->Head()->End, {2, 0, 0}, 1e-12);
    Choose(form.ComboBox_Options, 0);
    EXPECT_EQ(form.Label_To->text().toStdString(), "To Point [m]");
    EXPECT_FALSE(form.Edit_X2->isHidden());
}

TEST_F(CurveFormTest, CircleAndHelixHideOrientationForTheirSecondDefinition)
{
    TForm_Circle circle;
    Choose(circle.ComboBox_Options, 1);
    // The tab is hidden, not removed: its page keeps its index, so the same number serves after
    // switching back.
    const int orientation = circle.PageControl1->indexOf(circle.TabSheetOrientation);
    EXPECT_FALSE(circle.PageControl1->isTabVisible(orientation));
    EXPECT_EQ(circle.Label_Point1->text().toStdString(), "First Point [m]");
    EXPECT_EQ(circle.Label_X1->text().toStdString(), "X1");
    EXPECT_TRUE(circle.Edit_Radius->isHidden());
    EXPECT_FALSE(circle.Edit_X3->isHidden());
    Choose(circle.ComboBox_Options, 0);
    EXPECT_TRUE(circle.PageControl1->isTabVisible(orientation));
    EXPECT_EQ(circle.Label_X1->text().toStdString(), "Cx");

    TForm_Helix helix;
    Choose(helix.ComboBox_Options, 1);
    EXPECT_FALSE(helix.PageControl1->isTabVisible(1));
    EXPECT_FALSE(helix.Edit_Turns2->isHidden());
    EXPECT_TRUE(helix.Edit_Pitch->isHidden());
    // Clicks the real radio button instead of setting the index. The swap between angles and
    // vector works in the second definition too, where the direction is entered outside the hidden
    // orientation tab.
    helix.RadioGroup_Direction->Button(1)->click();
    EXPECT_FALSE(helix.Edit_Nx->isHidden());
    EXPECT_TRUE(helix.Edit_Theta->isHidden());
}

TEST_F(CurveFormTest, ModifyPrefillShowsTheWireAndOkRebuildsIt)
{
    TForm_Circle form;
    form.Edit_Radius->setText(QStringLiteral("0.5"));
    form.RadioGroup_Direction->SetItemIndex(1);
    form.Edit_r1->setText(QStringLiteral("2"));
    form.Edit_seg->setText(QStringLiteral("7"));
    form.Button_OK->click();
    ASSERT_EQ(ModelWireList->WireCount(), 1u);
    // Read again after the second append, so the wire has to stay where it is while the list
    // grows.
    const Wire& first = *ModelWireList->Head();

    // With the factor 1000 lengths are shown in thousandths of a metre: the radius 0.5 appears as
    // 500. The normal vector is scaled alike, so its 1 appears as 1000, while the section radius
    // has its own unit and stays 2.
    AppSettings.LengthUnitFactor = 1000.0;
    TForm_Circle other;
    other.FillFromWire(first);
    EXPECT_EQ(other.RadioGroup_Direction->ItemIndex(), 1);
    EXPECT_FALSE(other.Edit_Nz->isHidden());
    EXPECT_EQ(other.Edit_Nz->text().toStdString(), "1000");
    EXPECT_EQ(other.Edit_Radius->text().toStdString(), "500");
    EXPECT_EQ(other.Edit_seg->text().toStdString(), "7");
    EXPECT_EQ(other.Edit_r1->text().toStdString(), "2");
    other.Button_OK->click();
    ASSERT_EQ(ModelWireList->WireCount(), 2u);
    const Wire& again = *ModelWireList->Last();
    EXPECT_EQ(again.N, 7);
    ExpectPointNear(again.Start, first.Start, 1e-15);
    // Compared exactly, so scaling for display and dividing again on OK must give back the very
    // same values: 0.5 becomes 500 and then 0.5 again.
    EXPECT_EQ(again.DefiningValues, first.DefiningValues);
}

TEST_F(CurveFormTest, ModifyOfAnotherKindLeavesTheFormAlone)
{
    TForm_Archspiral form;
    Linear line;
    line.SetByTwoPoints(0, 0, 0, 1, 1, 1, true);
    // FillFromWire has to look at the kind of wire before it reads values; a line has no turns or
    // pitch to offer, so the form keeps its defaults.
    form.FillFromWire(line);
    EXPECT_EQ(form.Edit_X1->text().toStdString(), "0");
    EXPECT_EQ(form.Edit_Turns->text().toStdString(), "0");
}

TEST_F(CurveFormTest, EveryFormAppendsItsClassThroughItsControls)
{
    TForm_Quadratic quadratic;
    SetPoint(quadratic.Edit_X2, quadratic.Edit_Y2, quadratic.Edit_Z2, "1", "1", "0");
    SetPoint(quadratic.Edit_X3, quadratic.Edit_Y3, quadratic.Edit_Z3, "2", "0", "0");
    quadratic.Edit_r1->setText(QStringLiteral("1"));
    quadratic.Button_OK->click();

    TForm_Helix helix;
    helix.Edit_Radius->setText(QStringLiteral("0.1"));
    helix.Edit_Pitch->setText(QStringLiteral("0.05"));
    helix.Edit_Turns->setText(QStringLiteral("3"));
    helix.Edit_r1->setText(QStringLiteral("1"));
    helix.Button_OK->click();

    TForm_Arc arc;
    // The second definition puts the centre in the middle row, so the end point moves to the third
    // row and is labelled X2 although the edit is Edit_X3.
    Choose(arc.ComboBox_Options, 1);
    EXPECT_EQ(arc.Label_Point2->text().toStdString(), "Center [m]");
    EXPECT_EQ(arc.Label_X3->text().toStdString(), "X2");
    SetPoint(arc.Edit_X1, arc.Edit_Y1, arc.Edit_Z1, "1", "0", "0");
    // The end point lies 2 m from the centre and the start 1 m; the form accepts this without a
    // box.
    SetPoint(arc.Edit_X3, arc.Edit_Y3, arc.Edit_Z3, "0", "2", "0");
    arc.Edit_r1->setText(QStringLiteral("1"));
    arc.Button_OK->click();

    TForm_Archspiral arch;
    arch.Edit_Pitch->setText(QStringLiteral("0.05"));
    arch.Edit_Turns->setText(QStringLiteral("2"));
    arch.Edit_r1->setText(QStringLiteral("1"));
    arch.Button_OK->click();

    TForm_Logspiral spiral;
    spiral.Edit_Radius->setText(QStringLiteral("0.1"));
    spiral.Edit_Pitch->setText(QStringLiteral("0.05"));
    spiral.Edit_Turns->setText(QStringLiteral("2"));
    spiral.Edit_r1->setText(QStringLiteral("1"));
    spiral.Button_OK->click();

    // The streamed text is evaluated only if the expectation fails, and then the list has a front
    // element.
    EXPECT_TRUE(dialogs.shown.empty()) << Shown().front();
    std::vector<std::int32_t> kinds;
    // Follows the links from the head, so the kinds come out in the order of the OK presses above.
    // One comparison checks the class, the order and the number of wires.
    for (const Wire* w = ModelWireList->Head(); w; w = w->Next)
        kinds.push_back(w->Kind);
    EXPECT_EQ(kinds,
              (std::vector<std::int32_t>{WireKind::Quadratic, WireKind::Helix, WireKind::ArcCurve,
                                         WireKind::Archspiral, WireKind::Logspiral}));
    EXPECT_EQ(spiral.Label_Pitch->text().toStdString(), "Start Pitch [m]");
}

}  // namespace
