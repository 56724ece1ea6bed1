// The segment tool bar: opening, the status line and the buttons' states,
// the source and load commands with the stored matrix factors, Delete,
// Modify, the transmission-line table, Exit and a bar without its wire.
#include "main_window_fixture.h"
#include "modal_helpers.h"

#include "dialogs/shapes/TForm_Load.h"
#include "dialogs/shapes/TForm_Source.h"
#include "dialogs/shapes/TForm_TransLines.h"
#include "exchange/NecImport.h"
#include "exchange/WireExport.h"
#include "model/Circle.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "support/SettingsGuard.h"
#include "widgets/ImageLists.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::WhenModal;

constexpr double kUnitH = 1e-6;  // 1 uH
constexpr double kUnitF = 1e-6;  // 1 uF

// A source or load as a test case writes it.
struct Element {
    std::int32_t kind;
    double r;
    double second;
    std::int32_t impedanceKind = 0;  // sources only
    double amplitude = 1.0;          // sources only
};

// Phase is not part of an Element; a test that needs one sets it on the returned object. The
// segment is not set here either: it is the second argument of SetSource.
std::unique_ptr<WireSource> MakeSource(const Element& e)
{
    auto s = std::make_unique<WireSource>();
    s->Kind = e.kind;
    s->R = e.r;
    s->LCX = e.second;
    s->ImpedanceKind = e.impedanceKind;
    s->Amplitude = e.amplitude;
    return s;
}

// The two source-only fields of the Element are ignored. C is not set, so the R-L-C tests write it
// on the returned object before handing it to SetLoad.
std::unique_ptr<WireLoad> MakeLoad(const Element& e)
{
    auto l = std::make_unique<WireLoad>();
    l->Kind = e.kind;
    l->R = e.r;
    l->LCX = e.second;
    return l;
}

// Fixture with a started main window, the three shape dialogs the bar can open and one straight
// wire of 10 segments as the current wire. Most tests open the bar with OpenBar, act through
// Press, and then compare the model and AppSettings with what the command should have left behind.
class SegmentBar : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The dialogs are built on `window`, so the base set-up and Start() come first. The
        // workspace page is made current because the bar refuses to open on another page.
        MainWindowTest::SetUp();
        Start();
        source = std::make_unique<TForm_Source>(window.get());
        load = std::make_unique<TForm_Load>(window.get());
        lines = std::make_unique<TForm_TransLines>(window.get());
        window->PageControl_Main->setCurrentWidget(window->TabSheet_WorkSpace);
        UseStraightWire(10);
    }

    void TearDown() override
    {
        // The dialogs were given the window as parent, and a Qt parent deletes the children it
        // still has. Releasing them before the base class tears down keeps them from being deleted
        // a second time by these pointers.
        source.reset();
        load.reset();
        lines.reset();
        MainWindowTest::TearDown();
    }

    // Appends a straight wire from the origin to (0, 0, 1) with `n` segments and makes it the
    // current one. Wires appended earlier stay in the list, so a test may call this again for
    // another segment count.
    Wire* UseStraightWire(std::uint16_t n)
    {
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(n, 0, 1e-3, 0, 0, 1, 1, 0);
        w->SetByTwoPoints(0, 0, 0, 0, 0, 1, true);
        // The raw pointer is taken before the move, which leaves `w` empty. From then on the list
        // owns the wire and `wire` merely refers to it.
        wire = w.get();
        ModelWireList->Append(std::move(w));
        CurrentWire = wire;
        window->UpdateSelectionMenus(1);
        return wire;
    }

    void OpenBar() { window->Edit_SourceLoad->trigger(); }

    // The button shows picture `index` of ImageList1.
    bool ShowsPicture(const QToolButton* button, int index) const
    {
        // QIcon has no equality operator, so both icons are drawn at 16 by 16, brought to the same
        // pixel format and compared as images.
        const auto pixels = [](const QIcon& icon) {
            return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        };
        return pixels(button->icon()) == pixels(window->ImageList1->Icon(index));
    }

    // Puts the settings in the state after a run: CurrentsDone and NgfReady are both 1 afterwards,
    // so a test can tell which of the two a command cleared. Going through 0 first makes the
    // second call a real change even if results were already marked.
    void MarkResults()
    {
        window->UpdateResultsState(0);
        window->UpdateResultsState(1);
        // Stored factors are kept only while their option is on; the Setup
        // page shows it, as the commands apply the page first.
        AppSettings.NgfEnabled = 1;
        AppSettings.NgfReady = 1;
        window->WriteSetupPageFromSettings();
    }

    // Moves the marker to `s` and presses `button`; the dialog that opens
    // (if any) gets `inDialog` run and is closed with `result`.
    void Press(int s, QToolButton* button, std::function<void()> inDialog = {}, int result = mrOk)
    {
        // The marker goes first, since moving it sets CurrentSegment and the buttons' enabled
        // states; a click on a disabled button does nothing.
        window->WTrackBar->setValue(s);
        // The callback must be armed before the click, because a modal dialog holds the click
        // until it is closed. With no callback nothing is armed, so that form is for presses that
        // should open no dialog.
        if (inDialog)
            WhenModal([inDialog](QDialog&) { inDialog(); }, result);
        button->click();
    }

    std::unique_ptr<TForm_Source> source;
    std::unique_ptr<TForm_Load> load;
    std::unique_ptr<TForm_TransLines> lines;
    // Not owned: the wire belongs to ModelWireList. Tests that clear the list must set this again
    // before using it.
    Wire* wire = nullptr;
    testsupport::SettingsGuard settings;
};

TEST_F(SegmentBar, OpensInEditModeOnTheWorkspacePage)
{
    OpenBar();
    EXPECT_EQ(AppSettings.SegmentToolbarShown, 1);
    EXPECT_FALSE(window->GroupBox_WToolBar->isHidden());
    // The slider counts from 0 while the status line counts from 1, so 10 segments give the range
    // 0 to 9.
    EXPECT_EQ(window->WTrackBar->maximum(), 9);
    EXPECT_EQ(window->WTrackBar->value(), 0);
    EXPECT_EQ(CurrentSegment, 0);
    EXPECT_EQ(window->ToolButton_1->toolTip(), "Add Source");
    EXPECT_EQ(window->ToolButton_2->toolTip(), "Add Load");
    EXPECT_EQ(window->ToolButton_3->toolTip(), "Delete");
    EXPECT_EQ(window->ToolButton_4->toolTip(), "Modify");
    EXPECT_FALSE(window->ToolButton_TL->isHidden());
    EXPECT_FALSE(window->ToolButtonSep3->isHidden());
    EXPECT_TRUE(ShowsPicture(window->ToolButton_1, MainPicture::AddSource));
    // The wire commands are off while the bar is up.
    EXPECT_FALSE(window->SourceLoad1->isEnabled());
    // Unlike the source and load command, the wire's properties stay available with the bar open.
    EXPECT_TRUE(window->WireProperties1->isEnabled());

    // Exit has to undo all three effects of opening: the settings flag, the visible group box and
    // the disabled menu command.
    window->ToolButton_Exit->click();
    EXPECT_EQ(AppSettings.SegmentToolbarShown, 0);
    EXPECT_TRUE(window->GroupBox_WToolBar->isHidden());
    EXPECT_TRUE(window->SourceLoad1->isEnabled());
}

// Tries the two conditions one at a time: first the wrong page with a wire selected, then the
// right page with no wire. A check that covered just one of them would fail here.
TEST_F(SegmentBar, OpensOnlyOnTheWorkspacePageWithAWire)
{
    window->PageControl_Main->setCurrentWidget(window->TabSheet_Configure);
    OpenBar();
    EXPECT_EQ(AppSettings.SegmentToolbarShown, 0);
    window->PageControl_Main->setCurrentWidget(window->TabSheet_WorkSpace);
    CurrentWire = nullptr;
    OpenBar();
    EXPECT_EQ(AppSettings.SegmentToolbarShown, 0);
    EXPECT_TRUE(window->GroupBox_WToolBar->isHidden());
}

// On an open wire the position is (s + 1) / (n + 1): segment 5 of 10 gives 5 / 11, shown as
// 45.45%. On a closed one it is (s + 1) / n, so segment 8 of 8 gives 100%. The text keeps at most
// four significant digits.
TEST_F(SegmentBar, StatusLineGivesSegmentAndPosition)
{
    struct Case {
        std::uint16_t n;
        bool closed;
        int s;
        const char* text;
    };
    const Case cases[] = {
        {1, false, 0, "Segment: 1 of 1     Position: 50%"},
        {10, false, 0, "Segment: 1 of 10     Position: 9.091%"},
        {10, false, 4, "Segment: 5 of 10     Position: 45.45%"},
        {10, false, 9, "Segment: 10 of 10     Position: 90.91%"},
        {8, true, 0, "Segment: 1 of 8     Position: 12.5%"},
        {8, true, 7, "Segment: 8 of 8     Position: 100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The closed wire is a circle of radius 1. It is appended and made current just as
        // UseStraightWire does for the open ones, so both branches leave `wire` and CurrentWire on
        // the case's own wire.
        if (c.closed) {
            auto circle = std::make_unique<Circle>();
            circle->SetSectionAndMaterial(c.n, 0, 1e-3, 0, 0, 1, 1, 0);
            circle->SetByCenterRadiusAngles(0, 0, 0, 1.0, 0, 0, 0, true);
            wire = circle.get();
            ModelWireList->Append(std::move(circle));
            CurrentWire = wire;
        } else {
            UseStraightWire(c.n);
        }
        OpenBar();
        window->WTrackBar->setValue(c.s);
        EXPECT_EQ(window->Panel_Segments->text(), QString::fromUtf8(c.text));
        // The bar is closed between cases so that the next OpenBar starts afresh on the new wire
        // and its segment count.
        window->ToolButton_Exit->click();
    }
}

// The middle is the slider's maximum halved and rounded down: 9 / 2 gives 4, shown as segment 5 of
// 10. For an even count that is the lower of the two middle segments. The marker starts at the far
// end so that the button has to move it.
TEST_F(SegmentBar, HalfWayButtonSelectsTheMiddleSegment)
{
    OpenBar();
    window->WTrackBar->setValue(9);
    window->ToolButton_0->click();
    EXPECT_EQ(window->WTrackBar->value(), 4);
    EXPECT_EQ(window->Panel_Segments->text(), "Segment: 5 of 10     Position: 45.45%");
}

TEST_F(SegmentBar, ButtonsKeepTheirPlacesAsTheStatusTextChangesWidth)
{
    // Laid out as on a screen, so the bar's layout places its parts.
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->resize(1280, 688);
    window->show();
    // With 9999 segments the divisor is 10000, so the texts range from a short "0.01%" at segment
    // 1 to "45.68%" at segment 4568.
    UseStraightWire(9999);
    OpenBar();
    // Pending events are handled and the layout activated before measuring, otherwise a text
    // change might not have reached the geometry yet and the comparison would pass for nothing.
    // Places are taken in window coordinates, so a shift of the whole bar is noticed as well.
    const auto places = [this] {
        QCoreApplication::processEvents();
        window->GroupBox_WToolBar->layout()->activate();
        std::vector<QRect> rects;
        for (QWidget* w :
             {static_cast<QWidget*>(window->WTrackBar), static_cast<QWidget*>(window->ToolButton_0),
              static_cast<QWidget*>(window->ToolButton_1),
              static_cast<QWidget*>(window->ToolButton_4),
              static_cast<QWidget*>(window->ToolButton_Exit)})
            rects.emplace_back(w->mapTo(window.get(), QPoint(0, 0)), w->size());
        return rects;
    };
    // Short and long texts, and the longest the bar shows.
    window->WTrackBar->setValue(0);
    const QString shortText = window->Panel_Segments->text();
    const std::vector<QRect> first = places();
    window->WTrackBar->setValue(4567);
    const QString longText = window->Panel_Segments->text();
    EXPECT_EQ(shortText, "Segment: 1 of 9999     Position: 0.01%");
    EXPECT_EQ(longText, "Segment: 4568 of 9999     Position: 45.68%");
    EXPECT_EQ(places(), first);
    // The text is set directly because no single segment produces it: it joins the widest segment
    // numbers, at the 16-bit limit, with the long percentage of the first segment, 1 / 65536 =
    // 0.001526%.
    window->Panel_Segments->setText(
        QStringLiteral("Segment: 65535 of 65535     Position: 0.001526%"));
    EXPECT_EQ(places(), first);
    // Steady buttons are not enough: the label must also be wide enough to show the longest text
    // uncut.
    EXPECT_GE(
        window->Panel_Segments->width(),
        window->Panel_Segments->fontMetrics().horizontalAdvance(window->Panel_Segments->text()));
}

// A port marker counts as something on the segment, so segment 5 enables both buttons just as the
// source on segment 2 does. The empty segments before and after check that the state is switched
// off again as the marker moves on.
TEST_F(SegmentBar, DeleteAndModifyFollowWhatSitsOnTheSegment)
{
    wire->SetSource(MakeSource({SourceKind::Voltage, 0, 0}), 2);
    wire->SetLoad(MakeLoad({LoadKind::PortMarker, 0, 0}), 5);
    OpenBar();
    struct Case {
        int segment;
        bool enabled;
    };
    for (const Case& c : {Case{0, false}, Case{2, true}, Case{5, true}, Case{6, false}}) {
        SCOPED_TRACE(c.segment);
        window->WTrackBar->setValue(c.segment);
        EXPECT_EQ(window->ToolButton_3->isEnabled(), c.enabled);
        EXPECT_EQ(window->ToolButton_4->isEnabled(), c.enabled);
    }
}

// `before` is what the segment holds when the dialog opens, or nothing. `keepsFactors` is the
// expected NgfReady after the dialog is accepted.
struct AddCase {
    const char* name;
    std::optional<Element> before;
    Element added;
    bool keepsFactors;
};

// The factors survive when neither the impedance nor the source kind changes. A zero-impedance
// voltage source on an empty segment keeps them, and so does amplitude 1 to 5. Replacing 50 ohm by
// 0 clears them, since the old impedance goes, and voltage to current clears them even with zero
// impedance on both sides.
TEST_F(SegmentBar, AddSourceClearsStoredFactorsOnlyForAnImpedanceChange)
{
    const AddCase cases[] = {
        {"zero impedance", std::nullopt, {SourceKind::Voltage, 0, 0}, true},
        {"R 50", std::nullopt, {SourceKind::Voltage, 50, 0}, false},
        {"inductance", std::nullopt, {SourceKind::Voltage, 0, kUnitH}, false},
        {"50 ohm replaced by 0",
         Element{SourceKind::Voltage, 50, 0},
         {SourceKind::Voltage, 0, 0},
         false},
        {"voltage replaced by current",
         Element{SourceKind::Voltage, 0, 0},
         {SourceKind::Current, 0, 0},
         false},
        {"amplitude only",
         Element{SourceKind::Voltage, 0, 0, 0, 1.0},
         {SourceKind::Voltage, 0, 0, 0, 5.0},
         true},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases share one wire, so the sources are cleared and the results marked again; otherwise
        // a flag cleared by one case would decide the next.
        wire->ClearSources();
        if (c.before)
            wire->SetSource(MakeSource(*c.before), 3);
        MarkResults();
        OpenBar();
        Press(3, window->ToolButton_1, [&] {
            EXPECT_EQ(source->windowTitle(), "Add Source");
            EXPECT_EQ(CurrentSegment, 3);
            // The dialog places the source on its OK.
            wire->SetSource(MakeSource(c.added), CurrentSegment);
        });
        EXPECT_EQ(AppSettings.NgfReady, c.keepsFactors ? 1 : 0);
        // The currents are dropped in all the cases, also where the factors stay, because a new
        // excitation needs a new solution.
        EXPECT_EQ(AppSettings.CurrentsDone, 0);
        EXPECT_EQ(AppSettings.SegmentToolbarShown, 1);
        // Delete must become available at once on the segment just filled, without the marker
        // being moved.
        EXPECT_TRUE(window->ToolButton_3->isEnabled());
    }
}

// Same rule as for sources: a load of 0 ohm on an empty segment adds no impedance and keeps the
// factors, while 50 ohm, or taking 50 ohm away, clears them.
TEST_F(SegmentBar, AddLoadClearsStoredFactorsOnlyForAnImpedanceChange)
{
    const AddCase cases[] = {
        {"zero R-L", std::nullopt, {LoadKind::SeriesRL, 0, 0}, true},
        {"50 ohm", std::nullopt, {LoadKind::SeriesRL, 50, 0}, false},
        {"50 ohm replaced by 0 ohm",
         Element{LoadKind::SeriesRL, 50, 0},
         {LoadKind::SeriesRL, 0, 0},
         false},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        wire->ClearLoads();
        if (c.before)
            wire->SetLoad(MakeLoad(*c.before), 6);
        MarkResults();
        OpenBar();
        Press(6, window->ToolButton_2, [&] {
            EXPECT_EQ(load->windowTitle(), "Add Load");
            wire->SetLoad(MakeLoad(c.added), CurrentSegment);
        });
        EXPECT_EQ(AppSettings.NgfReady, c.keepsFactors ? 1 : 0);
        EXPECT_EQ(AppSettings.CurrentsDone, 0);
    }
}

// A segment holds a load or a line's port, not both: Add Load on the port
// of a line of the model says so and opens no dialog, and the port, the
// results and the stored factors stay (the line would otherwise lose its end
// there at the next run). A marker that no line's port meets holds nothing:
// the load takes its segment.
TEST_F(SegmentBar, AddLoadIsRefusedOnlyOnThePortOfALine)
{
    struct Case {
        const char* name;
        bool line;             // a line ends at the centre of segment `lineAt`
        std::uint16_t lineAt;  // the segment whose centre the line's end 1 meets
        std::uint8_t onPort;   // that end's port flag
        bool refused;
    };
    const Case cases[] = {
        {"the port of a line", true, 6, 1, true},
        {"a marker of no line", false, 6, 1, false},
        {"a line's end there whose port flag is clear", true, 6, 0, false},
        {"a line's port on the next segment", true, 7, 1, false},
    };
    // Takes the point from the wire's own geometry, so a line's end set to it meets the segment's
    // centre as the program computes it. The tangent comes with the call and is not needed.
    const auto centre = [this](std::uint16_t segment) {
        TransLine::Point3 p{};
        double dx = 0.0, dy = 0.0, dz = 0.0;
        wire->PointTangentAt(wire->SegmentCenter(segment), p[0], p[1], p[2], dx, dy, dz);
        return p;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wire->ClearLoads();
        ModelTransLineList->Clear();
        // All cases have a port marker on segment 6, the one Add Load is pressed on. The outcome
        // therefore depends on the line alone: refusal needs an end at that centre with its port
        // flag set.
        wire->SetLoad(MakeLoad({LoadKind::PortMarker, 0, 2}), 6);
        if (c.line) {
            // For segment 7 this adds a second marker, so both segments look like ports but only 7
            // has a line. For segment 6 it takes the place of the marker set above.
            wire->SetLoad(MakeLoad({LoadKind::PortMarker, 0, 0}), c.lineAt);
            auto line = std::make_unique<TransLine>();
            line->End1 = centre(c.lineAt);
            line->End1OnPort = c.onPort;
            // The far end lies well off the wire, so End1 is the one end that can meet a segment.
            line->End2 = {5.0, 5.0, 5.0};
            ModelTransLineList->Append(std::move(line));
        }
        MarkResults();
        OpenBar();
        dialogs.shown.clear();
        bool opened = false;
        if (c.refused) {
            // Should a dialog open, it is noted and cancelled.
            QTimer::singleShot(0, [&opened] {
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    opened = true;
                    dialog->done(mrCancel);
                }
            });
            Press(6, window->ToolButton_2);
            // When no dialog opened, the timer is still waiting and holds a reference to `opened`.
            // It has to run here, before that variable goes out of scope.
            QApplication::processEvents();
        } else {
            Press(6, window->ToolButton_2, [&] {
                opened = true;
                EXPECT_EQ(load->windowTitle(), "Add Load");
                wire->SetLoad(MakeLoad({LoadKind::SeriesRL, 5, 0}), CurrentSegment);
            });
        }
        EXPECT_EQ(opened, !c.refused);
        ASSERT_NE(wire->FindLoad(6), nullptr);
        if (c.refused) {
            ASSERT_EQ(dialogs.shown.size(), 1u);
            // The refusal must be an error message, and the marker, factors and currents are all
            // checked to be as before. In the other cases the load replaces the marker and drops
            // the currents.
            EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
            EXPECT_EQ(dialogs.shown[0].text,
                      "This segment is a transmission line's port, and a segment holds either a "
                      "load or a port. Place the load on another segment, or free the port first.");
            EXPECT_EQ(wire->FindLoad(6)->Kind, LoadKind::PortMarker);
            EXPECT_EQ(AppSettings.NgfReady, 1);
            EXPECT_EQ(AppSettings.CurrentsDone, 1);
        } else {
            EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Texts().join('|').toStdString();
            EXPECT_EQ(wire->FindLoad(6)->Kind, LoadKind::SeriesRL);
            EXPECT_EQ(AppSettings.CurrentsDone, 0);
        }
    }
    // Beside a line's port a segment takes a load as before.
    ModelTransLineList->Clear();
    wire->ClearLoads();
    wire->SetLoad(MakeLoad({LoadKind::PortMarker, 0, 2}), 6);
    auto line = std::make_unique<TransLine>();
    line->End1 = centre(6);
    line->End1OnPort = 1;
    ModelTransLineList->Append(std::move(line));
    // The refusal goes by the segment and not by the wire: the line's port is on 6 and the load
    // goes to 7. The bar left open by the last case is used.
    Press(7, window->ToolButton_2, [&] { wire->SetLoad(MakeLoad({LoadKind::SeriesRL, 5, 0}), 7); });
    ASSERT_NE(wire->FindLoad(7), nullptr);
    EXPECT_EQ(wire->FindLoad(7)->Kind, LoadKind::SeriesRL);
}

// A deck with an error makes no line, and so no port: the load card on the
// line's segment is imported as written, no note speaks of a port kept, and
// Add Load takes both segments the line card named.
TEST_F(SegmentBar, DeckWithAnErrorLeavesNoPortAndAddLoadTakesTheLinesSegments)
{
    // The list owned the fixture's wire, so CurrentWire is cleared with it and `wire` is not used
    // until the loop below sets it to an imported one.
    ModelWireList->Clear();
    CurrentWire = nullptr;
    const QString deck = QDir(Folder()).filePath("deck.nec");
    {
        QFile f(deck);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("CM A deck with an error, an LD card and a TL card on the same segment.\nCE\n"
                "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGW 2 abc 0 0 0 0 0 1 0.001\n"
                "GW 3 11 0.2 0 -0.25 0.2 0 0.25 0.001\nLD 4 1 6 6 50 10\nTL 1 6 3 6 50 0.2\n"
                "GE 0\nEX 0 1 3 0 1 0\nFR 0 1 0 0 300 0\nEN\n");
    }
    dialogs.QueueFile(deck, 2);
    window->File_ImportWiresNEC->trigger();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].text.startsWith("Error in NEC file."))
        << dialogs.shown[0].text.toStdString();
    EXPECT_EQ(ModelTransLineList->Count(), 0);
    // The faulty GW 2 is left out while the wires before and after it are read, so the list holds
    // GW 1 followed directly by GW 3.
    ASSERT_EQ(static_cast<int>(ModelWireList->WireCount()), 2);
    Wire* first = ModelWireList->Head();
    Wire* third = first->Next;
    for (const Wire* w = first; w != nullptr; w = w->Next)
        for (const WireLoad* l = w->Loads.get(); l != nullptr; l = l->Next.get())
            EXPECT_NE(l->Kind, LoadKind::PortMarker) << "segment " << l->Segment;
    // The cards count segments from 1 and the model from 0: "LD 4 1 6 6 50 10" lands on index 5,
    // with 50 ohm in R and the 10 ohm reactance in LCX.
    const WireLoad* card = first->FindLoad(5);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->Kind, LoadKind::ResistanceReactance);
    EXPECT_EQ(card->R, 50.0);
    EXPECT_EQ(card->LCX, 10.0);
    EXPECT_EQ(third->FindLoad(5), nullptr);
    const QString notes = window->MemoSide->toPlainText();
    EXPECT_TRUE(notes.contains("Line 4: incomplete GW command")) << notes.toStdString();
    EXPECT_FALSE(notes.contains("port is kept")) << notes.toStdString();
    EXPECT_FALSE(notes.contains("LD load on")) << notes.toStdString();

    // The first wire already holds the imported load there and the third holds nothing. Add Load
    // must open its dialog on both, with no message.
    for (Wire* w : {first, third}) {
        dialogs.shown.clear();
        CurrentWire = w;
        wire = w;
        window->UpdateSelectionMenus(1);
        OpenBar();
        bool opened = false;
        Press(5, window->ToolButton_2, [&] {
            opened = true;
            w->SetLoad(MakeLoad({LoadKind::SeriesRL, 5, 0}), CurrentSegment);
        });
        EXPECT_TRUE(opened);
        EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Texts().join('|').toStdString();
        ASSERT_NE(w->FindLoad(5), nullptr);
        EXPECT_EQ(w->FindLoad(5)->Kind, LoadKind::SeriesRL);
    }
}

// Both add commands leave the currents and the stored factors alone when their dialog is
// cancelled.
TEST_F(SegmentBar, CancelledDialogChangesNothing)
{
    MarkResults();
    OpenBar();
    // The empty lambda is needed: it still arms the handler that closes the dialog with mrCancel.
    // Leaving the argument out would leave the dialog open with nobody to close it.
    Press(
        3, window->ToolButton_1, [] {}, mrCancel);
    Press(
        3, window->ToolButton_2, [] {}, mrCancel);
    EXPECT_EQ(AppSettings.NgfReady, 1);
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
}

// Like AddCase, but `before` is required, since Modify is enabled only on a segment that holds
// something.
struct ModifyCase {
    const char* name;
    Element before;
    Element after;
    bool keepsFactors;
};

TEST_F(SegmentBar, ModifyLoadPresetsTheDialogAndNoticesKindChanges)
{
    // In the first case R is 0 and the second value is 1e-6 on both sides, as kUnitH and kUnitF
    // are equal. Nothing but the kind differs, so a comparison of numbers alone would wrongly keep
    // the factors.
    const ModifyCase cases[] = {
        {"R-L to R-C", {LoadKind::SeriesRL, 0, kUnitH}, {LoadKind::SeriesRC, 0, kUnitF}, false},
        {"same values", {LoadKind::SeriesRL, 10, kUnitH}, {LoadKind::SeriesRL, 10, kUnitH}, true},
        {"new R", {LoadKind::SeriesRL, 10, kUnitH}, {LoadKind::SeriesRL, 20, kUnitH}, false},
    };
    for (const ModifyCase& c : cases) {
        SCOPED_TRACE(c.name);
        wire->ClearLoads();
        wire->SetLoad(MakeLoad(c.before), 1);
        // A source on the same segment: the load is modified, never the source.
        wire->SetSource(MakeSource({SourceKind::Voltage, 0, 0}), 1);
        MarkResults();
        OpenBar();
        Press(1, window->ToolButton_4, [&] {
            EXPECT_EQ(load->windowTitle(), "Modify");
            EXPECT_EQ(load->RadioGroup_Type->ItemIndex(), c.before.kind);
            EXPECT_EQ(load->Edit_R->text(), FloatToText(c.before.r));
            EXPECT_EQ(load->Edit_LC->text(), "1");  // 1 uH in uH
            wire->SetLoad(MakeLoad(c.after), CurrentSegment);
        });
        EXPECT_EQ(AppSettings.NgfReady, c.keepsFactors ? 1 : 0);
        // Accepting the dialog drops the currents even when the values are the same; only the
        // factors depend on a real change.
        EXPECT_EQ(AppSettings.CurrentsDone, 0);
    }
}

// Modify opened on each kind of load, OK pressed without a change. The
// values are ones whose 15-digit texts read back as other numbers.
struct UnchangedLoadCase {
    const char* name;
    std::int32_t kind;
    double r;
    double second;
    double c;  // R-L-C kinds only
    const char* inductanceUnit;
    double inductanceFactor;
    const char* capacitanceUnit;
    double capacitanceFactor;
    const char* caption;  // of the second value
    const char* unit;
    const char* rText;
    const char* secondText;
    bool accepted;  // an R-L-C load refuses OK without a type and stays
};

TEST_F(SegmentBar, ModifyLoadShowsItsUnitsAndOkUnchangedStoresTheSameLoad)
{
    // The R+jX row shows -238.6 / 3 as "-79.5333333333333" in ohms although nH and nF are set: a
    // reactance is not scaled by either unit factor.
    const UnchangedLoadCase cases[] = {
        {"R-L in uH", LoadKind::SeriesRL, 50.0 / 3, 5.8e-6, 0, "uH", 1e6, "pF", 1e12, "Inductance",
         "uH", "16.6666666666667", "5.8", true},
        {"R-L in nH", LoadKind::SeriesRL, 0.1 + 0.2, 1e-6 / 3, 0, "nH", 1e9, "pF", 1e12,
         "Inductance", "nH", "0.3", "333.333333333333", true},
        {"R-C in pF", LoadKind::SeriesRC, 2, 5.8e-11, 0, "uH", 1e6, "pF", 1e12, "Capacitance", "pF",
         "2", "58", true},
        {"R-C in nF", LoadKind::SeriesRC, 0, 1e-9 / 3, 0, "uH", 1e6, "nF", 1e9, "Capacitance", "nF",
         "0", "0.333333333333333", true},
        {"R+jX", LoadKind::ResistanceReactance, 0.1 + 0.2, -238.6 / 3, 0, "nH", 1e9, "nF", 1e9,
         "Reactance", "Ohm", "0.3", "-79.5333333333333", true},
        {"series R-L-C in uH", LoadKind::SeriesRLC, 0, 5.8e-6, 5.8e-11, "uH", 1e6, "pF", 1e12,
         "Inductance", "uH", "0", "5.8", false},
        {"parallel R-L-C in nH", LoadKind::ParallelRLC, 50.0 / 3, 1e-6 / 3, 1e-9 / 3, "nH", 1e9,
         "nF", 1e9, "Inductance", "nH", "16.6666666666667", "333.333333333333", false},
    };
    for (const UnchangedLoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Text and factor of a unit belong together, and both are set before the dialog opens,
        // since it reads them for its labels and numbers.
        std::strcpy(AppSettings.InductanceUnitText, c.inductanceUnit);
        AppSettings.InductanceUnitFactor = c.inductanceFactor;
        std::strcpy(AppSettings.CapacitanceUnitText, c.capacitanceUnit);
        AppSettings.CapacitanceUnitFactor = c.capacitanceFactor;
        wire->ClearLoads();
        auto held = MakeLoad({c.kind, c.r, c.second});
        held->C = c.c;
        wire->SetLoad(std::move(held), 4);
        dialogs.shown.clear();
        OpenBar();
        Press(4, window->ToolButton_4, [&] {
            EXPECT_EQ(load->Edit_R->text(), c.rText);
            EXPECT_EQ(load->Edit_LC->text(), c.secondText);
            EXPECT_EQ(load->Label_LC->text(), c.caption);
            EXPECT_EQ(load->Label_LCUnit->text(), c.unit);
            // This runs the dialog's own OK. For the R-L-C kinds it refuses with a message, and
            // the handler then closes the dialog; the load must still be the one put there.
            load->Button_OK->click();
        });
        EXPECT_EQ(dialogs.shown.empty(), c.accepted);
        const WireLoad* after = wire->FindLoad(4);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->Kind, c.kind);
        // Comparing bit patterns demands the very same double and also tells 0.0 from -0.0, which
        // a plain comparison treats as equal.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(after->R), std::bit_cast<std::uint64_t>(c.r));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(after->LCX), std::bit_cast<std::uint64_t>(c.second));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(after->C), std::bit_cast<std::uint64_t>(c.c));
    }
}

// An R-L-C load (a deck's series L and C) replaced by the type the user
// picks: the second value follows the type and OK stores that part of the
// load as it was.
TEST_F(SegmentBar, ModifyRlcLoadPickedAsRlOrRcKeepsThatPart)
{
    struct Case {
        const char* name;
        std::int32_t picked;
        const char* caption;
        const char* unit;
        const char* secondText;
        double stored;
    };
    const Case cases[] = {
        {"R-L", LoadKind::SeriesRL, "Inductance", "uH", "5.8", 5.8e-6},
        {"R-C", LoadKind::SeriesRC, "Capacitance", "pF", "58", 5.8e-11},
    };
    std::strcpy(AppSettings.InductanceUnitText, "uH");
    AppSettings.InductanceUnitFactor = 1e6;
    std::strcpy(AppSettings.CapacitanceUnitText, "pF");
    AppSettings.CapacitanceUnitFactor = 1e12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wire->ClearLoads();
        auto held = MakeLoad({LoadKind::SeriesRLC, 0, 5.8e-6});
        held->C = 5.8e-11;
        wire->SetLoad(std::move(held), 0);
        dialogs.shown.clear();
        OpenBar();
        Press(0, window->ToolButton_4, [&] {
            // Picking a type must refresh caption, unit and number together. For R-C the
            // capacitance is fetched from C, 5.8e-11 F, and shown as "58".
            load->RadioGroup_Type->Button(c.picked)->click();
            EXPECT_EQ(load->Label_LC->text(), c.caption);
            EXPECT_EQ(load->Label_LCUnit->text(), c.unit);
            EXPECT_EQ(load->Edit_LC->text(), c.secondText);
            load->Button_OK->click();
        });
        EXPECT_TRUE(dialogs.shown.empty());
        const WireLoad* after = wire->FindLoad(0);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->Kind, c.picked);
        EXPECT_EQ(after->R, 0.0);
        // Whichever part was picked ends up in LCX with its exact bits, and C is left at 0 because
        // the new two-element load has no use for it.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(after->LCX), std::bit_cast<std::uint64_t>(c.stored));
        EXPECT_EQ(after->C, 0.0);
    }
}

// A deck's series L and C (5.8 uH, 58 pF) replaced by an R-L load in the
// dialog: the exported deck keeps 5.8 uH.
TEST_F(SegmentBar, DeckLoadModifiedToRlExportsItsInductance)
{
    std::istringstream deck("CM Quarter-wave vertical, series L and C at the feed.\nCE\n"
                            "GW 1 20 0 0 0 0 0 12.5 0.025\nGE 1\nGN 1\nEX 0 1 1 0 1 0\n"
                            "LD 0 1 1 1 0 5.8e-6 5.8e-11\nFR 0 1 0 0 6 0\nXQ\nEN\n");
    ModelWireList->Clear();
    NecImportSettings cards;
    cards.Preset();
    QString notes;
    std::uint8_t imported = 0;
    ASSERT_TRUE(ReadNecFile(deck, *ModelWireList, *ModelConnectList, *ModelTransLineList, notes,
                            imported, cards)
                    .Clean());
    CurrentWire = ModelWireList->Head();
    window->UpdateSelectionMenus(1);
    std::strcpy(AppSettings.InductanceUnitText, "uH");
    AppSettings.InductanceUnitFactor = 1e6;
    OpenBar();
    // The deck puts both the EX source and the LD load on the first segment, index 0. Modify opens
    // the load dialog there, with the inductance already shown before a type is picked.
    Press(0, window->ToolButton_4, [&] {
        EXPECT_EQ(load->Edit_LC->text(), "5.8");
        load->RadioGroup_Type->Button(LoadKind::SeriesRL)->click();
        load->Button_OK->click();
    });
    std::ostringstream exported;
    ExportNecFile(exported, *ModelWireList, *ModelTransLineList);
    // The last value of the card, the capacitance, must now be 0. The newline in front ties the
    // match to the start of a card.
    EXPECT_NE(exported.str().find("\nLD 0 1 1 1 0 5.8e-06 0\n"), std::string::npos)
        << exported.str();
}

// A source the NEC import took is taken again, unchanged, by the Source
// dialog: the import checks the amplitude bounds on the rms value the
// model holds, the one the dialog shows. Decks at either bound.
TEST_F(SegmentBar, AnImportedSourceAtTheBoundsIsTakenAgainByTheDialog)
{
    struct Case {
        const char* card;
        double rms;  // what the import keeps
    };
    // The card holds a peak value and the model an rms one. 1.4142136e100 divided by the square
    // root of 2 is about 1.00000003e100, just past the bound, yet the import is expected to keep
    // exactly 1e100. The second case puts the amplitude in the imaginary part, so the phase has to
    // survive too.
    const Case cases[] = {
        {"EX 0 1 3 0 1.4142136e-100 0", 1e-100},
        {"EX 0 1 3 0 0 -1.4142136e-100", 1e-100},
        {"EX 6 1 3 0 1.4142136e100 0", 1e100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        std::istringstream deck(std::string("GW 1 5 0 0 -1 0 0 1 0.001\n") + c.card + "\n");
        ModelWireList->Clear();
        NecImportSettings cards;
        cards.Preset();
        QString notes;
        std::uint8_t imported = 0;
        ASSERT_TRUE(ReadNecFile(deck, *ModelWireList, *ModelConnectList, *ModelTransLineList, notes,
                                imported, cards)
                        .Clean())
            << notes.toStdString();
        CurrentWire = ModelWireList->Head();
        // Segment 3 of the EX card is index 2 in the model.
        const WireSource* taken = CurrentWire->FindSource(2);
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(taken->Amplitude, c.rms);
        const double phase = taken->Phase;
        window->UpdateSelectionMenus(1);
        dialogs.shown.clear();
        OpenBar();
        bool closed = false;
        Press(2, window->ToolButton_4, [&] {
            source->Button_OK->click();
            // Noted before the handler closes the dialog itself. Afterwards the dialog would be
            // hidden either way, and a refused OK could not be told from an accepted one.
            closed = !source->isVisible();
        });
        EXPECT_TRUE(closed) << "OK refused the source the import took";
        EXPECT_EQ(dialogs.Texts(), QStringList());
        const WireSource* after = CurrentWire->FindSource(2);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->Amplitude, c.rms);
        EXPECT_EQ(after->Phase, phase);
    }
}

// R, the impedance kind and the source kind each clear the factors when changed, while amplitude 1
// to 3 keeps them. In the impedance-kind case the second value stays at 1e-6, so the kind by
// itself has to be noticed.
TEST_F(SegmentBar, ModifySourceNoticesImpedanceAndKindButNotTheExcitation)
{
    const ModifyCase cases[] = {
        {"amplitude",
         {SourceKind::Voltage, 50, 0, 2, 1.0},
         {SourceKind::Voltage, 50, 0, 2, 3.0},
         true},
        {"source kind", {SourceKind::Voltage, 0, 0}, {SourceKind::Current, 0, 0}, false},
        {"impedance kind",
         {SourceKind::Voltage, 0, kUnitH, 0},
         {SourceKind::Voltage, 0, kUnitH, 1},
         false},
        {"R", {SourceKind::Voltage, 0, 0}, {SourceKind::Voltage, 75, 0}, false},
    };
    for (const ModifyCase& c : cases) {
        SCOPED_TRACE(c.name);
        wire->ClearSources();
        auto s = MakeSource(c.before);
        // The model holds the phase in radians and the dialog shows degrees: pi / 2 must appear as
        // "90".
        s->Phase = 3.141592653589793 / 2;
        wire->SetSource(std::move(s), 7);
        MarkResults();
        OpenBar();
        Press(7, window->ToolButton_4, [&] {
            EXPECT_EQ(source->windowTitle(), "Modify");
            EXPECT_EQ(source->RadioGroup_Source->ItemIndex(), c.before.kind);
            EXPECT_EQ(source->RadioGroup_Load->ItemIndex(), c.before.impedanceKind);
            EXPECT_EQ(source->Edit_Phase->text(), "90");
            EXPECT_EQ(source->Edit_Amplitude->text(), FloatToText(c.before.amplitude));
            wire->SetSource(MakeSource(c.after), CurrentSegment);
        });
        EXPECT_EQ(AppSettings.NgfReady, c.keepsFactors ? 1 : 0);
    }
}

// One press removes both the source and the load of the segment. The factors go because the 10 ohm
// and the inductance leave with the load, and the bar stays open with Delete switched off.
TEST_F(SegmentBar, DeleteRemovesSourceAndLoadAndKeepsTheBar)
{
    wire->SetSource(MakeSource({SourceKind::Voltage, 0, 0}), 4);
    wire->SetLoad(MakeLoad({LoadKind::SeriesRL, 10, kUnitH}), 4);
    wire->SetLoad(MakeLoad({LoadKind::PortMarker, 0, 0}), 8);
    MarkResults();
    OpenBar();
    Press(4, window->ToolButton_3);
    EXPECT_EQ(wire->FindSource(4), nullptr);
    EXPECT_EQ(wire->FindLoad(4), nullptr);
    EXPECT_EQ(AppSettings.NgfReady, 0);
    EXPECT_EQ(AppSettings.CurrentsDone, 0);
    EXPECT_EQ(AppSettings.SegmentToolbarShown, 1);
    EXPECT_FALSE(window->ToolButton_3->isEnabled());

    // A port marker is never deleted.
    AppSettings.NgfReady = 1;
    Press(8, window->ToolButton_3);
    ASSERT_NE(wire->FindLoad(8), nullptr);
    EXPECT_EQ(AppSettings.NgfReady, 1);
}

// The same four buttons serve the results here. The first always works. The second needs a source
// and no incident wave. The source list also needs a source without a port marker beside it, as
// segments 1 and 2 show, and the load list needs a real load, not a marker.
TEST_F(SegmentBar, ResultsModeEnablesTheListsOfWhatSitsOnTheSegment)
{
    wire->SetSource(MakeSource({SourceKind::Voltage, 0, 0}), 1);
    wire->SetLoad(MakeLoad({LoadKind::PortMarker, 0, 2}), 1);
    wire->SetSource(MakeSource({SourceKind::Voltage, 0, 0}), 2);
    wire->SetLoad(MakeLoad({LoadKind::SeriesRL, 5, 0}), 3);
    MarkResults();
    window->Res_ListCurrents->trigger();
    EXPECT_TRUE(ShowsPicture(window->ToolButton_1, MainPicture::SegmentCurrent));
    struct Case {
        int s;
        std::uint8_t incident;
        bool input;
        bool sourceList;
        bool loadList;
    };
    const Case cases[] = {
        {1, 0, true, false, false}, {2, 0, true, true, false},   {2, 1, false, false, false},
        {3, 0, false, false, true}, {0, 0, false, false, false},
    };
    for (const Case& c : cases) {
        // Two digits name the case: 21 is segment 2 with an incident wave.
        SCOPED_TRACE(c.s * 10 + c.incident);
        AppSettings.IncidentWave = c.incident;
        // A slider sends no change signal when set to the value it has. Moving away first makes
        // the buttons be worked out again, which matters where segment 2 is tried twice with just
        // IncidentWave changed.
        window->WTrackBar->setValue(c.s == 0 ? 9 : 0);
        window->WTrackBar->setValue(c.s);
        EXPECT_TRUE(window->ToolButton_1->isEnabled());
        EXPECT_EQ(window->ToolButton_2->isEnabled(), c.input);
        EXPECT_EQ(window->ToolButton_3->isEnabled(), c.sourceList);
        EXPECT_EQ(window->ToolButton_4->isEnabled(), c.loadList);
    }
    // Dropping the results closes the bar.
    window->UpdateResultsState(0);
    EXPECT_EQ(AppSettings.SegmentToolbarShown, 0);
    EXPECT_TRUE(window->GroupBox_WToolBar->isHidden());
}

// The wire is deselected behind the open bar's back, then Delete is pressed. The bar must close
// and touch nothing: the 50 ohm source stays, and so do the factors that its removal would have
// cleared.
TEST_F(SegmentBar, BarWithoutItsWireClosesInsteadOfActing)
{
    wire->SetSource(MakeSource({SourceKind::Voltage, 50, 0}), 0);
    OpenBar();
    AppSettings.NgfReady = 1;
    // Only the selection is dropped. The list still owns the wire, so `wire` can be used for the
    // check below.
    CurrentWire = nullptr;
    window->ToolButton_3->click();
    EXPECT_NE(wire->FindSource(0), nullptr);
    EXPECT_EQ(AppSettings.NgfReady, 1);
    EXPECT_EQ(AppSettings.SegmentToolbarShown, 0);
    EXPECT_TRUE(window->GroupBox_WToolBar->isHidden());
    EXPECT_FALSE(window->WireProperties1->isEnabled());
}

TEST_F(SegmentBar, TransmissionLinesOfTheSegment)
{
    MarkResults();
    // The snapshot copies the results and the stored factors.
    Touch(QStringLiteral("current.tmp"));
    Touch(QStringLiteral("ngf.tmp"));
    OpenBar();
    // Starts with no snapshot, so one found after the dialog must come from the command itself.
    window->DisableUndo();
    // Closed without a change: no snapshot, results and Undo stay as they
    // were.
    Press(2, window->ToolButton_TL, [&] {
        EXPECT_EQ(lines->windowTitle(), "Transmission Lines");
        EXPECT_EQ(lines->StringGridT->FixedCols(), 1);
        EXPECT_EQ(lines->StringGridT->FixedRows(), 2);
        EXPECT_EQ(CurrentSegment, 2);
    });
    EXPECT_FALSE(window->UndoSnapshotReady());
    EXPECT_FALSE(window->Undo1->isEnabled());
    EXPECT_EQ(AppSettings.CurrentsDone, 1);

    // Removing an active line drops the results and enables Undo.
    auto line = std::make_unique<TransLine>();
    // Both port flags are set to make this an active line, one whose removal affects the results.
    line->End1OnPort = 1;
    line->End2OnPort = 1;
    ModelTransLineList->Append(std::move(line));
    Press(2, window->ToolButton_TL, [&] {
        // Row 2 is the first below the two fixed rows and column 0 is fixed, so this empties all
        // the cells of the only line. Closing the table then removes it from the model.
        for (int c = 1; c < lines->StringGridT->ColCount(); ++c)
            lines->StringGridT->SetCells(c, 2, QString());
    });
    EXPECT_EQ(ModelTransLineList->Count(), 0);
    EXPECT_TRUE(window->UndoSnapshotReady());
    EXPECT_TRUE(window->Undo1->isEnabled());
    EXPECT_EQ(AppSettings.CurrentsDone, 0);
    // The stored factors stay although the currents go: a change of lines does not touch them.
    EXPECT_EQ(AppSettings.NgfReady, 1);
    // Undo brings the line back.
    window->Edit_Undo->trigger();
    EXPECT_EQ(ModelTransLineList->Count(), 1);
}

}  // namespace
