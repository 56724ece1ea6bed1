// Wire Properties and Project Details: their windows, the values and marks
// of the wire summary, the copy buttons and the lines of the project summary.
#include "main_window_fixture.h"
#include "modal_helpers.h"

#include "app/TForm_ProjectDetails.h"
#include "app/TForm_WireProp.h"
#include "model/Circle.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "support/SettingsGuard.h"
#include "widgets/ImageLists.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <memory>

namespace {

using testsupport::WhenModal;

// One constant serves three roles here: as a wave number it makes the wavelength 2 pi / k exactly
// 1 m, so lengths in metres read as wavelengths; as an angle in radians its quarter shows as 90
// degrees; and it is the circumference of a circle of radius 1.
constexpr double kTwoPi = 6.283185307179586;

// The window's own code fills and shows the two dialogs built here: the tests call the window and
// then read the result from the labels and the memo of these instances.
class InformationDialogs : public MainWindowTest {
protected:
    void SetUp() override
    {
        // Start has to come before the dialogs, which are constructed on the window. The workspace
        // page is made current last, because the Wire Properties command does nothing on another
        // page.
        MainWindowTest::SetUp();
        Start();
        wireProp = std::make_unique<TForm_WireProp>(window.get());
        details = std::make_unique<TForm_ProjectDetails>(window.get());
        window->PageControl_Main->setCurrentWidget(window->TabSheet_WorkSpace);
    }

    void TearDown() override
    {
        // The dialogs go before the base class takes the window down. A Qt parent deletes its
        // children, so with the window gone first the unique_ptrs would delete the dialogs a
        // second time.
        wireProp.reset();
        details.reset();
        MainWindowTest::TearDown();
    }

    // A straight wire along z of `length` metres and `n` segments, section
    // `section` of sizes a and b; it becomes CurrentWire.
    Wire* StraightWire(double length, std::uint16_t n, double a, std::int32_t section = 0,
                       double b = 0.0, double resistivity = 0.0)
    {
        // Each call appends one more wire and makes it current; wires of earlier calls stay in the
        // list. Sizes are in metres while the dialog shows millimetres, so a = 0.001 reads "1".
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(n, section, a, b, resistivity, 2.5, 1.5, 0.0005);
        w->SetByTwoPoints(0.1, 0.2, 0.0, 0.1, 0.2, length, true);
        // Taken before the move, which empties w. The object itself stays where it is and belongs
        // to ModelWireList from then on, so the pointer holds as long as the wire is in the list.
        Wire* raw = w.get();
        ModelWireList->Append(std::move(w));
        CurrentWire = raw;
        return raw;
    }

    // 0 no mark, else the picture index of ImageList1 the mark shows.
    int MarkOf(const QLabel* image) const
    {
        // A label without a picture gives a null pixmap. Otherwise the pixels are compared, since
        // QPixmap has no equality of its own, and a picture that is neither mark gives -1, which
        // matches no expected value.
        const QPixmap shown = image->pixmap();
        if (shown.isNull())
            return 0;
        for (int index : {MainPicture::CheckError, MainPicture::CheckWarning})
            if (window->ImageList1->Picture(index).toImage() == shown.toImage())
                return index;
        return -1;
    }

    // The lines are built anew on each call, so a changed setting shows in the next call but not
    // in a list kept from before.
    QStringList DetailLines() const { return window->ProjectDetailsLines(); }

    // The line of the summary that starts with `head`.
    QString DetailLine(const QString& head) const
    {
        // The first match wins, so `head` must be long enough to single out its line. A missing
        // line returns a text that no expectation holds, and the failure message then says so.
        for (const QString& line : DetailLines())
            if (line.startsWith(head))
                return line;
        return QStringLiteral("<missing>");
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, and being declared
    // first it outlives both dialogs. It therefore spans the changes the test bodies make to
    // AppSettings.
    testsupport::SettingsGuard settings;
    std::unique_ptr<TForm_WireProp> wireProp;
    std::unique_ptr<TForm_ProjectDetails> details;
};

// ---------------------------------------------------------------------------
// Wire Properties
// ---------------------------------------------------------------------------

TEST_F(InformationDialogs, WirePropertiesOfAStraightWire)
{
    AppSettings.MaxWaveNumber = kTwoPi;  // shortest wavelength 1 m
    Wire* w = StraightWire(1.0, 9, 0.001);
    // Called directly, without the menu command, which would first apply the Setup page and bring
    // in the wavelength of its 300 MHz.
    window->FillWireProperties(*w);
    TForm_WireProp& f = *wireProp;
    EXPECT_EQ(f.Button_CopyP1->text(), "Start Point [m]");
    EXPECT_EQ(f.StaticText_X1->text(), "0.1");
    EXPECT_EQ(f.StaticText_Y2->text(), "0.2");
    EXPECT_EQ(f.StaticText_Z2->text(), "1");
    EXPECT_EQ(f.StaticText_Length->text(), "1");
    // Nine segments on an open wire make ten intervals: 1 m / 10 = 0.1 m. On a straight wire they
    // are equal, so longest and shortest agree.
    EXPECT_EQ(f.StaticText_MaxSeg->text(), "0.1");
    EXPECT_EQ(f.StaticText_MinSeg->text(), "0.1");
    EXPECT_EQ(f.StaticText_Lambda->text(), "1");
    EXPECT_EQ(f.StaticText_LengthLambda->text(), "1");
    EXPECT_EQ(f.StaticText_MaxSegLambda->text(), "0.1");
    EXPECT_EQ(MarkOf(f.Image_LongSeg), 0);
    EXPECT_EQ(f.StaticText_Segments->text(), "9");
    EXPECT_EQ(f.StaticText_CrossSec->text(), "Circular");
    EXPECT_EQ(f.Label_r1->text(), "a [mm]");
    EXPECT_EQ(f.StaticText_r1->text(), "1");
    // isHidden rather than isVisible: the dialog is not on screen, so isVisible would be false for
    // the labels in use as well.
    EXPECT_TRUE(f.Label_r2->isHidden());
    EXPECT_TRUE(f.StaticText_r2->isHidden());
    EXPECT_EQ(f.Label_EquivRadius->text(), "Equivalent Radius [mm]");
    // Twice the radius over the interval: 2 x 0.001 / 0.1 = 0.02.
    EXPECT_EQ(f.StaticText_ThinRatio->text(), "0.02");
    EXPECT_EQ(f.StaticText_eps->text(), "2.5");
    EXPECT_EQ(f.StaticText_mu->text(), "1.5");
    EXPECT_EQ(f.Label_CoatingThickness->text(), "Thickness  [mm]");
    EXPECT_EQ(f.StaticText_CoatingThickness->text(), "0.5");
    EXPECT_EQ(f.StaticText_Metal->text(), "Perfect");
    EXPECT_EQ(f.Image1->pixmap().toImage(), window->ImageList2->Picture(0).toImage());
}

TEST_F(InformationDialogs, LongestSegmentMark)
{
    AppSettings.MaxWaveNumber = kTwoPi;
    struct Case {
        double length;  // nine segments: ten intervals
        int mark;
    };
    // With a wavelength of 1 m the intervals are 0.1, 0.15, 0.2 and 0.25 wavelengths. So 0.1 is
    // still unmarked, 0.2 is still a warning, and 0.25 is an error.
    const Case cases[] = {{1.0, 0},
                          {1.5, MainPicture::CheckWarning},
                          {2.0, MainPicture::CheckWarning},
                          {2.5, MainPicture::CheckError}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        window->FillWireProperties(*StraightWire(c.length, 9, 0.0001));
        EXPECT_EQ(MarkOf(wireProp->Image_LongSeg), c.mark);
    }
}

TEST_F(InformationDialogs, RadiusAndThinWireMarks)
{
    AppSettings.MaxWaveNumber = kTwoPi;
    struct Case {
        double radius;
        std::uint8_t exactKernel;
        int radiusMark;
        int thinMark;
    };
    // Wavelength over radius is 20 for 0.05 (warning), 50 for 0.02 (no mark) and 10 for 0.1
    // (error). The thin-wire mark goes by the 0.1 m interval over the radius: 2 gives none, 1 a
    // warning, 0.667 an error, and the exact kernel lifts the warning at 1. Marked and unmarked
    // rows alternate on one dialog, so a mark left over from the row before would fail.
    const Case cases[] = {
        {0.05, 0, MainPicture::CheckWarning, 0},  // wavelength / radius 20
        {0.02, 0, 0, 0},
        {0.1 / 0.667, 0, MainPicture::CheckError, MainPicture::CheckError},
        {0.1, 0, MainPicture::CheckError, MainPicture::CheckWarning},
        {0.1, 1, MainPicture::CheckError, 0},
        {0.001, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        AppSettings.ExactKernel = c.exactKernel;
        window->FillWireProperties(*StraightWire(1.0, 9, c.radius));
        EXPECT_EQ(MarkOf(wireProp->Image_RadiusWL), c.radiusMark);
        EXPECT_EQ(MarkOf(wireProp->Image_ThinWire), c.thinMark);
    }
}

TEST_F(InformationDialogs, SectionsMaterialsAndCounts)
{
    AppSettings.MaxWaveNumber = kTwoPi;
    struct Case {
        std::int32_t section;
        const char* name;
        const char* r1;
        const char* r2;  // nullptr: hidden
    };
    // The section number also selects the picture in ImageList2.
    const Case cases[] = {
        {1, "Square", "w [mm]", nullptr},      {2, "Flat", "w [mm]", nullptr},
        {3, "Elliptical", "a [mm]", "b [mm]"}, {4, "Rectangular", "w [mm]", "t [mm]"},
        {5, "Triangular", "w [mm]", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // b is 0.001 for every section, also those with a single size, so the second row must be
        // hidden because of the section and not because b is zero.
        window->FillWireProperties(*StraightWire(1.0, 9, 0.002, c.section, 0.001, 1.7e-8));
        EXPECT_EQ(wireProp->StaticText_CrossSec->text(), QString::fromUtf8(c.name));
        EXPECT_EQ(wireProp->Label_r1->text(), QString::fromUtf8(c.r1));
        EXPECT_EQ(wireProp->Image1->pixmap().toImage(),
                  window->ImageList2->Picture(c.section).toImage());
        EXPECT_EQ(wireProp->Label_r2->isHidden(), c.r2 == nullptr);
        if (c.r2 != nullptr) {
            EXPECT_EQ(wireProp->Label_r2->text(), QString::fromUtf8(c.r2));
            EXPECT_EQ(wireProp->StaticText_r2->text(), "1");
        }
    }
    Wire* custom = StraightWire(1.0, 9, 0.002, 0, 0.0, 1.234e-5);
    // A port marker is stored through SetLoad like a real load but must not be counted as one:
    // with the marker on 2, 50 ohm on 3 and a source on 4, the dialog shows one load and one
    // source.
    auto marker = std::make_unique<WireLoad>();
    marker->Kind = LoadKind::PortMarker;
    custom->SetLoad(std::move(marker), 2);
    auto load = std::make_unique<WireLoad>();
    load->R = 50;
    custom->SetLoad(std::move(load), 3);
    custom->SetSource(std::make_unique<WireSource>(), 4);
    window->FillWireProperties(*custom);
    EXPECT_EQ(wireProp->StaticText_Metal->text(), "Custom");
    EXPECT_EQ(wireProp->StaticText_Res->text(), "1.234E-05");
    EXPECT_EQ(wireProp->StaticText_Loads->text(), "1");
    EXPECT_EQ(wireProp->StaticText_Sources->text(), "1");
}

TEST_F(InformationDialogs, ClosedWireTakesNIntervals)
{
    AppSettings.MaxWaveNumber = kTwoPi;
    auto c = std::make_unique<Circle>();
    c->SetSectionAndMaterial(8, 0, 0.001, 0, 0, 1, 1, 0);
    c->SetByCenterRadiusAngles(0, 0, 0, 1.0, 0, 0, 0, true);
    Wire* w = c.get();
    ModelWireList->Append(std::move(c));
    window->FillWireProperties(*w);
    // The circumference for radius 1 is 2 pi. FormatNumber gives the expected text the program's
    // own rounding.
    EXPECT_EQ(wireProp->StaticText_Length->text(), FormatNumber(kTwoPi));
}

TEST_F(InformationDialogs, CopyButtonsPickTheExactEndPoints)
{
    // More digits than a label such as "0.999308" shows. The comparison with Start and End is
    // exact, so a point read back from rounded text would fail.
    Wire* w = StraightWire(0.123456789012345, 3, 0.001);
    // Set to 1 before each click so that the click's reset to 0 can be seen.
    PointPasted = 1;
    wireProp->Button_CopyP1->click();
    EXPECT_EQ(AppSettings.PickedPoint, w->Start);
    EXPECT_EQ(PointPasted, 0);
    PointPasted = 1;
    wireProp->Button_CopyP2->click();
    EXPECT_EQ(AppSettings.PickedPoint, w->End);
    EXPECT_EQ(PointPasted, 0);

    CurrentWire = nullptr;
    // Without a current wire the button must leave the picked point alone; 7, 8, 9 is no end point
    // of the wire, so a write would show.
    AppSettings.PickedPoint = {7, 8, 9};
    wireProp->Button_CopyP1->click();
    // The inner parentheses keep the macro from splitting its argument at the commas of the type
    // and the braces.
    EXPECT_EQ(AppSettings.PickedPoint, (std::array<double, 3>{7, 8, 9}));
}

TEST_F(InformationDialogs, WirePropertiesCommandShowsTheFormOnlyWithAWireOnTheWorkspace)
{
    StraightWire(1.0, 9, 0.001);
    bool shown = false;
    // Set up before the trigger, which does not return until the modal dialog is closed; the
    // callback closes it with OK.
    WhenModal([&](QDialog& d) {
        shown = &d == wireProp.get();
        wireProp->Button_OK->click();
    });
    window->View_WireProperties->trigger();
    EXPECT_TRUE(shown);
    // Apply ran: the wavelength of the Setup page's 300 MHz.
    EXPECT_EQ(wireProp->StaticText_Lambda->text(), "0.999308");

    // No wire selected, another page, or a Setup field refused: nothing shown.
    const auto notShown = [&](const char* why) {
        SCOPED_TRACE(why);
        // Filling the form would overwrite this label, so the text surviving proves that the
        // command stopped before the fill.
        wireProp->StaticText_Lambda->setText(QStringLiteral("untouched"));
        window->View_WireProperties->trigger();
        EXPECT_EQ(wireProp->StaticText_Lambda->text(), "untouched");
    };
    CurrentWire = nullptr;
    notShown("no wire");
    // The wire is put back before the page changes, so that each case has just one reason to be
    // refused.
    CurrentWire = ModelWireList->Head();
    window->PageControl_Main->setCurrentWidget(window->TabSheet_Results);
    notShown("results page");
    window->PageControl_Main->setCurrentWidget(window->TabSheet_WorkSpace);
    // Kept for last: the refusal moves the window to the Setup page, and being off the workspace
    // would by itself stop the command.
    ChangeSetup(*window, [](SetupValues& v) { v.FreqSingle = QStringLiteral("-5"); });
    notShown("refused field");
    EXPECT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(window->PageControl_Main->currentWidget(), window->TabSheet_Configure);
}

// ---------------------------------------------------------------------------
// Project Details
// ---------------------------------------------------------------------------

TEST_F(InformationDialogs, DetailsOfTheUnsavedDefaultProject)
{
    // Carries the Setup page into AppSettings, from which the summary takes its figures:
    // 299.792458 / 300 = 0.999308 m.
    ASSERT_TRUE(window->ApplyConfiguration(nullptr));
    const QStringList lines = DetailLines();
    // An assertion that ends the test, since the lines below index into the list.
    ASSERT_GE(lines.size(), 57);
    EXPECT_EQ(lines[0], "Project name: VELMOR - Project1");
    EXPECT_EQ(lines[1], "Last saved: Don't saved");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "-- Structure --");
    EXPECT_EQ(DetailLine("Total: "), "Total: 0");
    EXPECT_EQ(DetailLine("Wires: "), "Wires: 0");
    EXPECT_EQ(DetailLine("Shortest Wavelength: "), "Shortest Wavelength: 0.999308 m");
    EXPECT_EQ(DetailLine("Frequency range: "), "Frequency range: 300 - 300 MHz");
    EXPECT_EQ(DetailLine("Quadrature tolerance: "), "Quadrature tolerance: 0.1 %");
    EXPECT_EQ(DetailLine("Matrix size threshold"),
              "Matrix size threshold to use float precision: 4000 x 4000");
    EXPECT_TRUE(lines.contains("-- Free Space --"));
    EXPECT_TRUE(lines.contains("-- Discrete Sources --"));
    EXPECT_EQ(lines.last(), "Capacitance: pF");
}

TEST_F(InformationDialogs, DetailsCountTheStructure)
{
    // Stored in Hz and in falling order. The summary prints the first and the last as they stand,
    // 500 - 100 MHz, without sorting them.
    AppSettings.Frequencies = {500e6, 300e6, 100e6};
    AppSettings.FrequencyCount = 3;
    Wire* w = StraightWire(1.0, 9, 0.001);
    auto marker = std::make_unique<WireLoad>();
    marker->Kind = LoadKind::PortMarker;
    w->SetLoad(std::move(marker), 1);
    auto load = std::make_unique<WireLoad>();
    load->R = 10;
    w->SetLoad(std::move(load), 2);
    w->SetSource(std::make_unique<WireSource>(), 5);
    StraightWire(2.0, 4, 0.001);
    // A line counts as connected only with both ends on a port. This one has both and the next
    // only End1, hence two lines and one connected.
    auto active = std::make_unique<TransLine>();
    active->End1OnPort = 1;
    active->End2OnPort = 1;
    ModelTransLineList->Append(std::move(active));
    auto open = std::make_unique<TransLine>();
    open->End1OnPort = 1;
    ModelTransLineList->Append(std::move(open));
    EXPECT_EQ(DetailLine("Trans. Lines: "), "Trans. Lines: 2");
    EXPECT_EQ(DetailLine("Connected TLs: "), "Connected TLs: 1");
    EXPECT_EQ(DetailLine("Frequency range: "), "Frequency range: 500 - 100 MHz");
    EXPECT_EQ(DetailLine("Wires: "), "Wires: 2");
    EXPECT_EQ(DetailLine("Sources: "), "Sources: 1");
    EXPECT_EQ(DetailLine("Loads: "), "Loads: 1");
    EXPECT_EQ(DetailLine("Network Ports: "), "Network Ports: 1");
    // 9 + 4 segments of the two wires.
    EXPECT_EQ(DetailLine("Segments: "), "Segments: 13");
    // The total adds the connections and the ground connections to the segments; their counts are
    // read from the lists instead of being typed in.
    EXPECT_EQ(DetailLine("Total: "),
              QStringLiteral("Total: %1")
                  .arg(13 + ModelConnectList->Count() + ModelGNDConnectList->Count()));
}

TEST_F(InformationDialogs, DetailsOfTheEnvironmentAndNearFieldBlocks)
{
    AppSettingsBlock& s = AppSettings;
    s.EnvironmentKind = 2;
    s.RealGroundModel = 1;
    s.GroundConductivity = 0.005;
    s.GroundEpsR = 13;
    s.GroundMuR = 1;
    s.NearFieldCoords = 2;
    s.NearYStart = 0;
    // Near-field angles are kept in radians and shown in degrees: start 0, step 2 pi / 4 = 90,
    // stop 2 pi / 2 = 180.
    s.NearYStep = kTwoPi / 4;
    s.NearYStop = kTwoPi / 2;
    s.IncidentWave = 1;
    s.IncidentTheta = kTwoPi / 4;
    const QStringList lines = DetailLines();
    const qsizetype ground = lines.indexOf("-- Real Ground Plane at z = 0 --");
    // indexOf gives -1 for a missing heading, and the offsets below would then read the wrong
    // lines. They also fix the order of the block.
    ASSERT_GE(ground, 0);
    EXPECT_EQ(lines[ground + 1], "Reflection coefficients/Asymptotic");
    EXPECT_EQ(lines[ground + 2], "Ground Conductivity: 0.005 S/m");
    EXPECT_EQ(lines[ground + 3], "Ground Permittivity: 13");
    EXPECT_FALSE(DetailLines().join('\n').contains("Zero-Ohm"));
    EXPECT_TRUE(lines.contains("Spherical coordinates"));
    EXPECT_EQ(DetailLine("Theta: 0 : 90"), "Theta: 0 : 90 : 180 deg");
    EXPECT_TRUE(lines.contains("Incident field"));
    EXPECT_EQ(DetailLine("Incoming Theta: "), "Incoming Theta: 90 deg");

    // The summary is asked for again after this change, because `lines` still holds the ground
    // plane's text.
    s.EnvironmentKind = 3;
    s.FiniteSlab = 1;
    s.SlabLx = 0.5;
    EXPECT_TRUE(DetailLines().contains("Finite Substrate Slab"));
    EXPECT_EQ(DetailLine("Width along X: "), "Width along X: 0.5 m");
}

TEST_F(InformationDialogs, LastSavedNamesTheSettingsFileTime)
{
    // The name matches the default project's, so the unsaved project now finds a file whose time
    // it can show.
    Touch(QStringLiteral("Project1.emm"));
    // Read back from the file instead of the clock, so the time steps of the file system cannot
    // make the two differ.
    const QDateTime changed =
        QFileInfo(QDir(Folder()).filePath("Project1.emm")).lastModified().toLocalTime();
    const QLocale locale = QLocale::system();
    // The system locale is used on both sides, so the test holds whatever date format the machine
    // has.
    EXPECT_EQ(DetailLines()[1], QStringLiteral("Last saved: ") +
                                    locale.toString(changed.date(), QLocale::ShortFormat) +
                                    QStringLiteral("  ") +
                                    locale.toString(changed.time(), QLocale::LongFormat));
}

TEST_F(InformationDialogs, ProjectDetailsCommandFillsTheMemoAlsoAfterARefusedApply)
{
    // One text is a number out of range, the other no number at all; both must be refused in the
    // same way.
    for (const char* frequency : {"-5", "abc"}) {
        SCOPED_TRACE(frequency);
        // Emptied in each round so that the count of one box below belongs to this round alone.
        dialogs.shown.clear();
        details->Memo_Details->setPlainText(QStringLiteral("typed by the user"));
        ChangeSetup(*window, [&](SetupValues& v) { v.FreqSingle = QString::fromUtf8(frequency); });
        QString shownText;
        // The memo is read while the dialog is open, which shows what the user sees. Unlike Wire
        // Properties, this command opens its window after a refused Apply too, with the settings
        // from before.
        WhenModal([&](QDialog&) { shownText = details->Memo_Details->toPlainText(); });
        window->View_ProjectDetails->trigger();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
        // The settings stored before: 300 MHz.
        EXPECT_TRUE(
            shownText.startsWith("Project name: VELMOR - Project1\nLast saved: Don't saved"));
        EXPECT_TRUE(shownText.contains("Frequency range: 300 - 300 MHz"));
        EXPECT_FALSE(shownText.contains("typed by the user"));
    }
}

TEST_F(InformationDialogs, ProjectDetailsWindowKeepsItsMinimumSize)
{
    EXPECT_EQ(details->windowTitle(), "Project Details");
    EXPECT_EQ(details->minimumSize(), QSize(250, 250));
    // The memo can be edited, so the command has to replace whatever was typed there, as the test
    // above checks.
    EXPECT_FALSE(details->Memo_Details->isReadOnly());
    // Qt holds a resize to the minimum size, so 100 x 100 ends at 250 x 250.
    details->resize(100, 100);
    EXPECT_EQ(details->size(), QSize(250, 250));
}

}  // namespace
