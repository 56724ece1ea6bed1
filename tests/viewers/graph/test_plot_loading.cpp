// Loading plot files of every kind: values, first view, x unit, title,
// derived values, and failed loads that change nothing.
#include "graph_test_support.h"

#include "model/Helpers.h"

#include <QMenu>

using namespace graphtest;

namespace {

// The tests build plot files in memory with SamplePlot or PlotFile, pass them to Load and then
// read the global plot state, the value holders and the window. That state outlives a single Load,
// so several tests write marker values such as 99 or "before" first, to tell a value the load
// wrote from one it left alone. The later tests use the same persistence the other way round: they
// load one plot over another and check what must survive, both after a good load and after one
// that throws. The last test takes the two routes a user meets, the hand-over file read at
// start-up and the Open command.
class PlotLoading : public ViewerTest {
protected:
    // Each test gets a window before its body runs, because the bodies reach the chart and the
    // menus through it without calling Start themselves.
    PlotLoading() { Start(); }
};

// Runs through kinds 0 to 21 in one window. Stored values are in metres and radians and are
// converted for the title only: kind 6 holds distance 100, theta 1.2 and phi 0.3, which read 10000
// cm, 68.7549 deg and 17.1887 deg.
TEST_F(PlotLoading, EveryKindSetsItsViewUnitAndTitle)
{
    struct Case {
        std::int32_t kind;
        std::int32_t view;
        // An index whose meaning depends on what the x axis measures: 3 is metres for the current
        // distribution of kind 0 but GHz for the sweeps of kinds 16 to 21.
        std::uint8_t xUnit;
        const char* title;
    };
    // Sample units: curves MHz and m, kind 6 KHz and cm, near-field lines GHz
    // and mm along their first coordinate, near-field sweeps GHz and um.
    const Case cases[] = {
        {0, 0, 3, "Current Distribution at 145 MHz"},
        {1, 0, 2, "Current vs. Frequency"},
        {2, 0, 2, "Current vs. Frequency"},
        {3, 0, 2, "Current vs. Frequency"},
        {4, 0, 2, "Current vs. Frequency"},
        {5, 0, 2, "Efficiency vs. Frequency"},
        {6, 0, 1, "Total E-Field at R = 10000 cm, Theta = 68.7549 deg, Phi = 17.1887 deg"},
        {7, 0, 2, "Radiated Power vs. Frequency"},
        {8, 5, 0, "Radiation Pattern at 300 MHz - Theta = 40.107 deg"},
        {9, 5, 0, "Radiation Pattern at 300 MHz - Theta = 40.107 deg"},
        {10, 0, 1, "Total E-Field at 1 GHz - y = 250, z = -500 [mm]"},
        {11, 0, 1, "Total H-Field at 1 GHz - y = 250, z = -500 [mm]"},
        {12, 0, 1, "Total E-Field at 1 GHz - Phi = 14.3239 deg, Z = -500 mm"},
        {13, 0, 1, "Total H-Field at 1 GHz - Phi = 14.3239 deg, Z = -500 mm"},
        {14, 0, 1, "Total E-Field at 1 GHz - Theta = 14.3239 deg, Phi = -28.6479 deg"},
        {15, 0, 1, "Total H-Field at 1 GHz - Theta = 14.3239 deg, Phi = -28.6479 deg"},
        {16, 0, 3, "Total E-Field at X = 100000 um, Y = 200000 um, Z = 300000 um"},
        {17, 0, 3, "Total H-Field at X = 100000 um, Y = 200000 um, Z = 300000 um"},
        {18, 0, 3, "Total E-Field at R = 100000 um, Phi = 11.4592 deg, Z = 300000 um"},
        {19, 0, 3, "Total H-Field at R = 100000 um, Phi = 11.4592 deg, Z = 300000 um"},
        {20, 0, 3, "Total E-Field at R = 100000 um, Theta = 11.4592 deg, Phi = 17.1887 deg"},
        {21, 0, 3, "Total H-Field at R = 100000 um, Theta = 11.4592 deg, Phi = 17.1887 deg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        window->Chart1->SetTitle("before");
        // No row expects 99, so a load that skipped the view or the unit would fail here instead
        // of passing on the value of the row before.
        PlotView = 99;
        XUnitIndex = 99;
        Load(SamplePlot(c.kind, 4));
        EXPECT_EQ(PlotKind, c.kind);
        EXPECT_EQ(PlotView, c.view);
        EXPECT_EQ(XUnitIndex, c.xUnit);
        EXPECT_EQ(window->Chart1->Title(), QString(c.title));
        EXPECT_TRUE(window->SaveAs1->isEnabled());
    }
}

// One or two kinds stand for each body layout, and the holder name picks the block of checks. All
// cases share one window, so each load also has to replace what the earlier ones left.
TEST_F(PlotLoading, EveryKindFillsItsHolders)
{
    struct Case {
        std::int32_t kind;
        const char* holder;
    };
    const Case cases[] = {{0, "complex"}, {1, "complex"}, {2, "complex"}, {5, "real"},
                          {6, "field"},   {7, "real"},    {8, "cut"},     {9, "cut"},
                          {12, "line"},   {15, "line"},   {16, "sweep"},  {21, "sweep"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Load(SamplePlot(c.kind, 5));
        const std::string h = c.holder;
        if (h == "complex") {
            // The row count is a fatal check because the next line reads row 4, which exists only
            // if all five points arrived.
            ASSERT_EQ(ComplexValues->Rows(), 5);
            EXPECT_EQ(ComplexValues->Get(4, 0), complexd(5.0, -4.0));
            EXPECT_EQ(XValues.size(), 5u);
            // X values stay as stored and are not scaled to the shown unit: the fifth point
            // remains 5e6 although kinds 1 and 2 label their axis in MHz.
            EXPECT_EQ(XValues[4], 5e6);
        } else if (h == "real") {
            ASSERT_EQ(RealValues->Rows(), 5);
            EXPECT_EQ(RealValues->Get(4, 0), 7.5);
            EXPECT_EQ(XValues[0], 1e6);
            EXPECT_EQ(PlotSubKind, 3);
        } else if (h == "field") {
            ASSERT_EQ(EphiValues->Rows(), 5);
            EXPECT_EQ(EthetaValues->Get(3, 0), complexd(-1.0, 3.0));
            // Kept in metres whatever PlotLengthUnit says. Unit 2 is cm, and only the title turns
            // 100 into 10000.
            EXPECT_EQ(PlotDistance, 100.0);
            EXPECT_EQ(PlotPhi, 0.3);
            EXPECT_EQ(PlotTheta, 1.2);
            EXPECT_EQ(PlotFrequencyUnit, 1);
            EXPECT_EQ(PlotLengthUnit, 2);
        } else if (h == "cut") {
            ASSERT_EQ(EphiValues->Rows(), 5);
            EXPECT_EQ(EphiValues->Get(2, 0), complexd(2.0, 1.0));
            EXPECT_EQ(PlotFrequency, 3e8);
            EXPECT_EQ(PlotCutFlag, 1);
            // In radians: 0.7 is the 40.107 deg of the pattern title.
            EXPECT_EQ(PlotFixedAngle, 0.7);
            EXPECT_EQ(PlotAngleStep, 0.1);
            EXPECT_EQ(PlotPeakDensity, 2.0);
            EXPECT_EQ(PlotAverageDensity, 1.0);
            EXPECT_EQ(PlotInputPower, 10.0);
            EXPECT_EQ(PlotStructureLoss, 0.5);
            EXPECT_EQ(PlotFarFieldOption, 3);
            EXPECT_EQ(PlotGroundType, 2);
            EXPECT_EQ(PlotSlabType, 1);
        } else if (h == "line") {
            ASSERT_EQ(FieldComponent3->Rows(), 5);
            EXPECT_EQ(FieldComponent3->Get(4, 0), complexd(6.0, -2.0));
            EXPECT_EQ(LineAxis, 1);
            EXPECT_EQ(PlotCoordinate1, 0.25);
            EXPECT_EQ(PlotCoordinate2, -0.5);
            EXPECT_EQ(PlotLineStep, 0.01);
            // The stop is reached by arithmetic, four steps of 0.01 between five points, so it is
            // compared with a rounding tolerance while its neighbours are compared exactly.
            EXPECT_DOUBLE_EQ(PlotLineStop, 0.04);
            EXPECT_EQ(PlotFrequency, 1e9);
        } else {
            ASSERT_EQ(FieldComponent2->Rows(), 5);
            EXPECT_EQ(FieldComponent2->Get(4, 0), complexd(1.0, 4.0));
            EXPECT_EQ(PlotCoordinate3, 0.3);
            EXPECT_EQ(PlotEpsR, 2.0);
            EXPECT_EQ(XValues[1], 2e6);
        }
        // Kind 6 runs right after kind 5, which leaves subkind 3, and still has to show 0. A kind
        // without a subkind of its own must therefore not keep the previous one.
        EXPECT_EQ(PlotSubKind, h == "real" ? 3 : (c.kind == 2 ? 1 : 0));
    }
}

// The stored frequency is divided by the unit's factor: 145e6 becomes 145000 with unit 1 (KHz) and
// 0.145 with unit 3 (GHz). A unit outside 0 to 3 yields an empty title, but the load still
// succeeds.
TEST_F(PlotLoading, CurrentDistributionTitleFollowsTheFrequencyUnit)
{
    struct Case {
        std::int32_t unit;
        const char* symbol;
        const char* title;
    };
    const Case cases[] = {
        {0, ".", "Current Distribution at 1.45e+08 Hz"},
        {1, ".", "Current Distribution at 145000 KHz"},
        {2, ".", "Current Distribution at 145 MHz"},
        {3, ".", "Current Distribution at 0.145 GHz"},
        {3, ",", "Current Distribution at 0,145 GHz"},
        {7, ".", ""},
        {-1, ".", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The decimal symbol has to be set before the load, since the title text is formatted
        // during it: the same 0.145 reads 0,145 with a comma.
        ScopedDecimalSymbol symbol(c.symbol);
        // Separates a title that was cleared from one that was never touched, which matters for
        // the rows that expect an empty text.
        window->Chart1->SetTitle("before");
        Load(PlotFile(0, [&](platform::BinaryWriter& out) {
            // The body of kind 0 starts with its frequency, and the curve follows. Swapping the
            // two writes would shift every later field.
            out.F64(145e6);
            ComplexCurve(out, 2, c.unit, 1);
        }));
        EXPECT_EQ(window->Chart1->Title(), c.title);
        EXPECT_EQ(PlotFrequency, 145e6);
        // For kind 0 the x unit comes from the last argument of ComplexCurve, not from the
        // frequency unit, so it is 1 in every row, even those with unit 7 or -1.
        EXPECT_EQ(XUnitIndex, 1);
    }
}

// Within a kind the subkind selects the quantity. Impedances (subkind 0 of kinds 2 to 4) open in
// view 2, the other titled rows in view 0. The same number can be titled for one kind and not for
// another: 4 is the reflection coefficient for kind 2 but has no title for kind 3.
TEST_F(PlotLoading, SubkindsChooseTitleAndFirstView)
{
    struct Case {
        std::int32_t kind;
        std::int32_t subKind;
        bool real;          // the body is a real curve
        const char* title;  // nullptr: view, unit and title unchanged
        std::int32_t view;
    };
    const Case cases[] = {
        {2, 0, false, "Input Impedance vs. Frequency", 2},
        {3, 0, false, "Internal Impedance vs. Frequency", 2},
        {4, 0, false, "Load Impedance vs. Frequency", 2},
        {2, 2, false, "Voltage vs. Frequency", 0},
        {4, 3, false, "Power vs. Frequency", 0},
        {2, 4, false, "Reflection Coefficient vs. Frequency", 0},
        {2, 5, true, "VSWR vs. Frequency", 0},
        {2, 6, true, "S11 vs. Frequency", 0},
        {2, 8, true, "Transmission Loss vs. Frequency", 0},
        {3, 4, false, nullptr, 0},
        {4, 7, false, nullptr, 0},
        {5, 0, true, "Input Power vs. Frequency", 0},
        {5, 11, true, "Peak EIRP [dBW] vs. Frequency", 0},
        {5, 16, true, "Horizontal Front-to-Rear Ratio vs. Frequency", 0},
        {5, 19, true, "Vertical Front-to-Back Ratio vs. Frequency", 0},
        {5, 20, true, nullptr, 0},
        {5, -1, true, nullptr, 0},
        {7, 0, true, "Radar Cross Section vs. Frequency", 0},
        {7, 2, true, "Radar Cross Section vs. Frequency", 0},
        {7, 4, true, "Structure Loss vs. Frequency", 0},
        {7, 8, true, "Phi (Max. Power Density) vs. Frequency", 0},
        {7, 9, true, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.subKind));
        window->Chart1->SetTitle("before");
        PlotView = 99;
        XUnitIndex = 99;
        Load(PlotFile(c.kind, [&](platform::BinaryWriter& out) {
            // The subkind comes before the curve and does not tell the reader's caller which
            // layout follows, so the table's real flag must match the layout that belongs to the
            // kind and subkind.
            out.I32(c.subKind);
            if (c.real)
                RealCurve(out, 2, 1, 3);
            else
                ComplexCurve(out, 2, 1, 3);
        }));
        // Stored even when the subkind has no title, for example 20 or -1 for kind 5. Those loads
        // succeed and fill their holder, and only title, view and unit are left as they were.
        EXPECT_EQ(PlotSubKind, c.subKind);
        EXPECT_EQ(window->Chart1->Title(), c.title ? QString(c.title) : QString("before"));
        EXPECT_EQ(PlotView, c.title ? c.view : 99);
        // The frequency unit, written as 1, becomes the x unit here. The 3 written after it is not
        // used for that, unlike in kind 0.
        EXPECT_EQ(XUnitIndex, c.title ? 1 : 99);
        EXPECT_EQ(c.real ? RealValues->Rows() : ComplexValues->Rows(), 2);
        EXPECT_TRUE(window->SaveAs1->isEnabled());
        // Real curves have no alternative views to choose from, so their Plot menu is hidden,
        // while complex ones keep it even without a title.
        EXPECT_EQ(window->Plot1->menuAction()->isVisible(), !c.real);
    }
}

// The impedance grows with the square root of muR / epsR: epsR 4 halves 376.73 to 188.37, and muR
// 9 triples it to 1130.19. The area is 4 pi r squared, so distance 2 gives 16 pi, about 50.27. The
// distance 1e-150 checks that a tiny square is not rounded to zero.
TEST_F(PlotLoading, PatternCutsDeriveWaveImpedanceAndSphereArea)
{
    struct Case {
        std::int32_t kind;
        double distance, epsR, muR;
        double impedance;
        double area;
    };
    const Case cases[] = {
        // 4 pi x 1000^2; sqrt(mu0 / eps0) of the stored constants.
        {8, 1000.0, 1.0, 1.0, 376.7303, 12566370.614359172},
        {9, 1000.0, 1.0, 1.0, 376.7303, 12566370.614359172},
        {8, 2.0, 4.0, 1.0, 188.36516, 50.26548245743669},
        {9, 1e-150, 1.0, 9.0, 1130.19094, 1.2566370614359173e-299},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Load(PlotFile(c.kind, [&](platform::BinaryWriter& out) {
            PatternCut(out, 2, c.distance, c.epsR, c.muR);
        }));
        // The tolerance covers the rounding of the expected figures in the table, which carry four
        // or five decimals.
        EXPECT_NEAR(PlotWaveImpedance, c.impedance, 5e-5);
        EXPECT_DOUBLE_EQ(PlotSphereArea, c.area);
        EXPECT_EQ(PlotView, 5);
        EXPECT_EQ(XUnitIndex, 0);
    }
}

// A length axis takes the file's length unit, 4 here, and an angle axis takes 0. The Cartesian
// kinds ignore the axis number for this choice. In kinds 13 and 15 the out-of-range axes 5 and -1
// end up as angles.
TEST_F(PlotLoading, NearFieldLineUnitFollowsTheVaryingCoordinate)
{
    struct Case {
        std::int32_t kind;
        std::int32_t lineAxis;
        std::uint8_t xUnit;  // the length unit is 4 (in)
    };
    const Case cases[] = {
        {10, 0, 4}, {10, 2, 4},  {11, 1, 4},  // Cartesian: always a length
        {12, 0, 4}, {12, 1, 4},  {12, 2, 0},  // cylindrical: z and R lengths, phi angle
        {13, 5, 0}, {14, 0, 0},  {14, 1, 4},  // spherical: only R a length
        {14, 2, 0}, {15, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.lineAxis));
        // Both possible results, 4 and 0, differ from the marker, so each row proves that the load
        // wrote the unit.
        XUnitIndex = 99;
        Load(PlotFile(c.kind,
                      [&](platform::BinaryWriter& out) { NearFieldLine(out, 2, c.lineAxis, 4); }));
        // The axis number is kept as read, even when it names no coordinate.
        EXPECT_EQ(LineAxis, c.lineAxis);
        EXPECT_EQ(XUnitIndex, c.xUnit);
    }
}

TEST_F(PlotLoading, AKindKeepsWhatItDoesNotLoad)
{
    // The two loads have different point counts, 6 and 3, so the size of a holder tells which file
    // filled it.
    Load(SamplePlot(0, 6));
    Load(SamplePlot(8, 3));
    // The cut stores no x values: the current curve's stay.
    EXPECT_EQ(XValues.size(), 6u);
    EXPECT_EQ(ComplexValues->Rows(), 6);
    EXPECT_EQ(EphiValues->Rows(), 3);
    // The cut carries its own frequency and replaces the 145e6 of the current distribution.
    EXPECT_EQ(PlotFrequency, 3e8);
    // A count of zero is a valid file. It empties the holders this kind owns instead of leaving
    // the six old points, and touches neither the cut's rows nor the frequency, which kind 1 does
    // not store.
    Load(SamplePlot(1, 0));
    EXPECT_EQ(ComplexValues->Rows(), 0);
    EXPECT_TRUE(XValues.empty());
    EXPECT_EQ(EphiValues->Rows(), 3);
    EXPECT_EQ(PlotFrequency, 3e8);
}

// A load is all or nothing: whatever makes it throw, the values, view, unit, title and menus of
// the plot shown before must stay as they were.
TEST_F(PlotLoading, FailedLoadLeavesThePreviousPlotWhole)
{
    const std::string cut = SamplePlot(8, 4);
    std::string bigCount = SamplePlot(1, 2);
    // The point count of kind 1 follows the 12-byte header directly. Raising its first byte from 2
    // to 3 announces one point more than the file holds.
    bigCount[12] = '\x03';
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Literals with zero bytes are given an explicit length, because a string built from the bare
    // pointer would end at the first zero and test a shorter input.
    const Case cases[] = {
        {"cut inside a point", cut.substr(0, 12 + 57 + 2 + 50)},
        {"cut inside the trailing fields", cut.substr(0, cut.size() - 3)},
        {"point count beyond the file", bigCount},
        {"kind 0 without its curve",
         PlotFile(0, [](platform::BinaryWriter& out) { out.F64(1e6); })},
        {"subkind cut short", std::string(PlotFile(5)).append("\x01\x00", 2)},
        {"header cut short", std::string("VELMOR\x55\x00\x08", 9)},
        // Kinds and circuit quantities this viewer has no plot for.
        {"kind 22", PlotFile(22, [](platform::BinaryWriter& out) { ComplexCurve(out, 7); })},
        {"kind -1", PlotFile(-1, [](platform::BinaryWriter& out) { ComplexCurve(out, 7); })},
        {"circuit subkind 9", PlotFile(2,
                                       [](platform::BinaryWriter& out) {
                                           // Circuit subkinds are stricter than those of kind 5: 9
                                           // is refused outright, although a full curve follows,
                                           // while subkind 20 of kind 5 loads without a title.
                                           out.I32(9);
                                           // Seven points, against five in the plot on show, so a
                                           // body read in spite of the refusal would change the
                                           // row count.
                                           ComplexCurve(out, 7);
                                       })},
        {"circuit subkind -1", PlotFile(2, [](platform::BinaryWriter& out) { out.I32(-1); })},
        {"random bytes",
         std::string("\x93\x1f\xc4\x07\x5a\xe2\x11\x80\x3d\x9b\xfe\x42\x00\x17", 14)},
    };
    // Loaded once, outside the loop, so each failed load meets the state left by those before it
    // and any damage carries on into the following rows.
    Load(SamplePlot(0, 5));
    window->Chart1->SetTitle("current");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_ANY_THROW(Load(c.bytes));
        EXPECT_EQ(PlotKind, 0);
        EXPECT_EQ(PlotFrequency, 145e6);
        EXPECT_EQ(PlotView, 0);
        EXPECT_EQ(XUnitIndex, 3);
        EXPECT_EQ(ComplexValues->Rows(), 5);
        EXPECT_EQ(ComplexValues->Get(4, 0), complexd(5.0, -4.0));
        EXPECT_EQ(XValues.size(), 5u);
        // The truncated cut holds valid points before its break. Zero rows here show that none of
        // them reached the shared holder.
        EXPECT_EQ(EphiValues->Rows(), 0);
        EXPECT_EQ(window->Chart1->Title(), "current");
        EXPECT_TRUE(window->PlotItem("Amplitude1")->isVisible());
        EXPECT_FALSE(window->PlotItem("RadiationPattern1")->isVisible());
    }
}

TEST_F(PlotLoading, RefusedHandOverAndOpenSayCantOpenAndKeepTheFile)
{
    const std::string junk("\x93\x1f\xc4\x07\x5a\xe2\x11\x80\x3d\x9b\xfe\x42\x00\x17", 14);
    // The fixture's window was started without a hand-over file. It has to go, and the file has to
    // be written, before Start runs again, because the file is read during start-up.
    window.reset();
    WriteBytes(Path("Zavuz.tmp"), junk);
    Start();
    EXPECT_EQ(dialogs.Texts(),
              QStringList{"Can't open file. The file holds no plot of a kind this viewer shows."});
    EXPECT_EQ(ReadBytes(Path("Zavuz.tmp")), junk);
    EXPECT_EQ(PlotLoaded, 0);
    EXPECT_EQ(window->windowTitle(), "VO-DA Dorov");

    // Open of an unknown kind over a shown plot: refused, the plot stays.
    Load(SamplePlot(0, 5));
    // Load fills the plot but the test sets these two flags itself, giving Open a plot that counts
    // as loaded and saved. The refusal is then the only dialog expected.
    PlotLoaded = 1;
    PlotSaved = 1;
    WriteBytes(Path("other.plt"), PlotFile(40));
    // Drops the start-up message, so the list compared below holds only what Open shows.
    dialogs.shown.clear();
    // The answer to the file dialog is queued before the command is triggered, since the trigger
    // runs the whole Open sequence at once.
    dialogs.QueueFile(Path("other.plt"));
    window->Open1->trigger();
    EXPECT_EQ(dialogs.Texts(),
              QStringList{"Can't open file. The file holds no plot of a kind this viewer shows."});
    // A refused file must stay byte for byte as it was, whichever way it was offered.
    EXPECT_EQ(ReadBytes(Path("other.plt")), PlotFile(40));
    EXPECT_EQ(PlotKind, 0);
    EXPECT_EQ(ComplexValues->Rows(), 5);
}

}  // namespace
