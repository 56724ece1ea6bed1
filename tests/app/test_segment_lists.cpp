// The per-segment result lists: cells of the current, input, source and
// load lists from a crafted "current.tmp", their captions, the power scale,
// driven ports, and a result file that is missing or short.
#include "main_window_fixture.h"
#include "modal_helpers.h"

#include "app/SegmentLists.h"
#include "files/ResultFiles.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "results/TForm_List.h"
#include "support/SettingsGuard.h"

#include <QListWidget>
#include <QPushButton>
#include <QSlider>

#include <fstream>
#include <vector>

namespace {

using testsupport::WhenModal;

// Runs the real main window over a hand-written "current.tmp" and compares the formatted cells of
// the result lists with values that can be worked out on paper. The fixture puts one three-segment
// wire in the model. A test then attaches a source or load to it, writes the currents the solver
// would have left, and builds a table from them, either directly or through the tool buttons.
// Model, file and global settings are shared inputs, so a test prepares all three before it asks
// for a table.
class SegmentLists : public MainWindowTest {
protected:
    // The window is started first, and only then are the settings overwritten and the wire added.
    // Power scaling is off here, so cells show the written currents unless a test turns it on.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Start();
        AppSettingsBlock& s = AppSettings;
        s.SignificantDigits = 6;
        s.RefImpedance = 50.0;
        s.IncidentWave = 0;
        s.SetInputPowerOn = 0;
        SetFrequencies({100e6});
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(3, 0, 1e-3, 0, 0, 1, 1, 0);
        w->SetByTwoPoints(0, 0, 0, 0, 0, 1, true);
        // The raw pointer is taken before the move, because the list owns the wire from then on
        // and `w` is empty.
        wire = w.get();
        ModelWireList->Append(std::move(w));
        CurrentWire = wire;
    }

    // Keeps the vector and its separate 16-bit count in step; changing one alone would leave the
    // settings contradicting themselves.
    static void SetFrequencies(const std::vector<double>& f)
    {
        AppSettings.Frequencies = f;
        AppSettings.FrequencyCount = static_cast<std::uint16_t>(f.size());
    }

    // The wire takes ownership of the source. The returned pointer lets a test adjust it in place
    // afterwards.
    WireSource* PutSource(std::int32_t kind, double amplitude, std::uint16_t segment = 1)
    {
        auto s = std::make_unique<WireSource>();
        s->Kind = kind;
        s->Amplitude = amplitude;
        WireSource* raw = s.get();
        wire->SetSource(std::move(s), segment);
        return raw;
    }

    // One record per frequency: the segment currents of the wire (segment 1
    // carries `current[f]`, the others 0.001) and the port currents.
    void WriteCurrents(const std::vector<complexd>& segmentCurrent,
                       const std::vector<complexd>& ports = {})
    {
        std::ofstream out(QFile::encodeName(QDir(Folder()).filePath("current.tmp")).toStdString(),
                          std::ios::binary);
        platform::BinaryWriter w(out);
        // There must be at least as many frequencies as currents, since at() throws otherwise. The
        // file is truncated on every call, and closed when the function returns, so a table built
        // next reads complete records.
        for (std::size_t f = 0; f < segmentCurrent.size(); ++f) {
            std::vector<complexd> currents(3, complexd(0.001, 0));
            currents[1] = segmentCurrent[f];
            WriteCurrentRecord(w, AppSettings.Frequencies.at(f), currents, ports);
        }
    }

    testsupport::SettingsGuard settings;
    Wire* wire = nullptr;
};

TEST_F(SegmentLists, InputListAgainstTheReferenceImpedance)
{
    PutSource(SourceKind::Voltage, 1.0);
    struct Case {
        complexd current;
        const char* absRho;
        const char* vswr;
        const char* s11;
        const char* returnLoss;
        const char* transLoss;
    };
    // With 1 V, 0.02 A gives Zin 50, a perfect match. 0.01 A gives Zin 100, so rho = (100 - 50) /
    // (100 + 50) = 1/3, VSWR = (4/3) / (2/3) = 2, S11 = 20 log10(1/3) = -9.54243 dB, and the
    // transmission loss is -10 log10(1 - 1/9) = 0.511525 dB.
    const Case cases[] = {
        {{0.02, 0}, "0", "1", "INF", "INF", "0"},
        {{0.01, 0}, "0.333333", "2", "-9.54243", "9.54243", "0.511525"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vswr);
        WriteCurrents({c.current});
        const ResultTable t = InputListTable(*wire, 1);
        EXPECT_EQ(t.Value(20, 0), c.absRho);
        EXPECT_EQ(t.Value(22, 0), c.vswr);
        EXPECT_EQ(t.Value(23, 0), c.s11);
        EXPECT_EQ(t.Value(24, 0), c.returnLoss);
        EXPECT_EQ(t.Value(25, 0), c.transLoss);
    }
}

// With |rho| = 1 the VSWR divides by 1 - 1 and the transmission loss takes the logarithm of zero,
// so both must print as INF and not as a number. S11 and return loss are 20 log10(1) = 0.
TEST_F(SegmentLists, InputListOfATotalReflection)
{
    // No excitation over a flowing current: Zin 0, rho -1.
    PutSource(SourceKind::Voltage, 0.0);
    WriteCurrents({{0.01, 0}});
    const ResultTable t = InputListTable(*wire, 1);
    EXPECT_EQ(t.Value(2, 0), "0");
    EXPECT_EQ(t.Value(20, 0), "1");
    EXPECT_EQ(t.Value(22, 0), "INF");
    EXPECT_EQ(t.Value(23, 0), "0");
    EXPECT_EQ(t.Value(24, 0), "0");
    EXPECT_EQ(t.Value(25, 0), "INF");
}

TEST_F(SegmentLists, InputListHeadingsAndTheZeroCurrentRow)
{
    PutSource(SourceKind::Voltage, 2.0);
    WriteCurrents({{0, 0}});
    const ResultTable t = InputListTable(*wire, 1);
    // The row count includes two heading rows, title and unit, so one frequency makes three.
    // Value() counts data rows only, from 0.
    ASSERT_EQ(t.ColumnCount(), 26);
    ASSERT_EQ(t.RowCount(), 3);
    EXPECT_EQ(t.Title(0), "    No.");
    EXPECT_EQ(t.Unit(0), "    ---");
    EXPECT_EQ(t.Unit(1), "                MHz");
    EXPECT_EQ(t.Title(2), "           Real (Zin)");
    EXPECT_EQ(t.Title(25), "          Trans. Loss");
    EXPECT_EQ(t.Unit(15), "                  VA");
    EXPECT_EQ(t.Value(0, 0), "1");
    EXPECT_EQ(t.Value(1, 0), "100");
    // Columns 2 to 25 in order. 2 V over no current makes Zin infinite (columns 2 to 5), leaves
    // the voltage at 2 (columns 10 and 12) and the power at 0 (from 14), and turns rho into +1
    // (columns 18 and 20), unlike the -1 of a short circuit.
    const char* const row[] = {"INF", "INF", "INF", "INF", "0",   "0", "0", "0",
                               "2",   "0",   "2",   "0",   "0",   "0", "0", "0",
                               "1",   "0",   "1",   "0",   "INF", "0", "0", "INF"};
    for (int c = 2; c < 26; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(t.Value(c, 0), row[c - 2]);
    }
}

TEST_F(SegmentLists, SetInputPowerScalesEveryFrequencyToTheInputPower)
{
    SetFrequencies({100e6, 200e6, 300e6});
    AppSettings.SetInputPowerOn = 1;
    AppSettings.InputPower = 1000.0;
    PutSource(SourceKind::Voltage, 1.0);
    // The real parts differ at the same 1 V, so the unscaled powers differ too; one factor shared
    // by all frequencies could not bring every row to 1000.
    WriteCurrents({{0.02, 0.01}, {0.005, -0.002}, {0.1, 0.03}});
    const ResultTable t = InputListTable(*wire, 1);
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(t.Value(14, f), "1000");
    }
    // Without scaling the list shows the stored current.
    AppSettings.SetInputPowerOn = 0;
    // Reads the same file again, so scaling must not have altered it. Row 1 is the second record,
    // which also checks the step from one frequency to the next.
    const ResultTable plain = SegmentCurrentTable(*wire, 1);
    EXPECT_EQ(plain.Value(2, 1), "0.005");
    EXPECT_EQ(plain.Value(3, 1), "-0.002");
    EXPECT_EQ(plain.Title(5), "              Phase");
    EXPECT_EQ(plain.Unit(0), "     ---");
}

// The source impedance lies in parallel with a current source: of 1 A, 0.25 A enters the segment
// and 1 - 0.25 = 0.75 A flows through Zs. That gives 0.75 * 100 = 75 V and 0.75² * 100 = 56.25 W.
TEST_F(SegmentLists, CurrentSourceListShowsTheCurrentThroughItsImpedance)
{
    WireSource* s = PutSource(SourceKind::Current, 1.0);
    s->R = 100.0;
    s->ImpedanceKind = LoadKind::ResistanceReactance;
    WriteCurrents({{0.25, 0}});
    const ResultTable t = SourceListTable(*wire, 1);
    EXPECT_EQ(t.Title(2), "            Real (Zs)");
    EXPECT_EQ(t.Title(6), "             Real (I)");
    EXPECT_EQ(t.Value(2, 0), "100");
    EXPECT_EQ(t.Value(6, 0), "0.75");
    EXPECT_EQ(t.Value(10, 0), "75");
    EXPECT_EQ(t.Value(14, 0), "56.25");

    // The impedance of a voltage source is in series, so the whole segment current passes through
    // it.
    s->Kind = SourceKind::Voltage;
    EXPECT_EQ(SourceListTable(*wire, 1).Value(6, 0), "0.25");
}

// The reactance is 2π * 100e6 * 1e-6 = 628.319 Ohm. Only the resistance takes real power: 0.1² *
// 50 = 0.5 W, with no factor of one half.
TEST_F(SegmentLists, LoadListOfAnInductance)
{
    auto load = std::make_unique<WireLoad>();
    load->Kind = LoadKind::SeriesRL;
    load->R = 50.0;
    load->LCX = 1e-6;
    wire->SetLoad(std::move(load), 1);
    WriteCurrents({{0.1, 0}});
    const ResultTable t = LoadListTable(*wire, 1);
    EXPECT_EQ(t.Title(2), "            Real (ZL)");
    EXPECT_EQ(t.Value(2, 0), "50");
    EXPECT_EQ(t.Value(3, 0), "628.319");
    EXPECT_EQ(t.Value(14, 0), "0.5");
    EXPECT_EQ(LoadListCaption(*wire->FindLoad(1)), "Load List, ZL:  R = 50 Ohm   L = 1 uH");
}

// The impedance kind decides how the one field LCX is read and which unit it gets: 2e-6 is 2 uH,
// 1e-11 is 10 pF, and -12.345 is a reactance in Ohm. The latter prints as -12.3, so captions round
// to three digits although the cells use six.
TEST_F(SegmentLists, CaptionsOfTheSourceList)
{
    struct Case {
        std::int32_t kind;
        std::int32_t impedance;
        double second;
        const char* caption;
    };
    const Case cases[] = {
        {SourceKind::Voltage, 0, 2e-6,
         "Voltage Source:  Vs = 1.5 (90\u00BA) V,  Zs:  R = 50 Ohm  L = 2 uH"},
        {SourceKind::Current, 1, 1e-11,
         "Current Source:  Is = 1.5 (90\u00BA) A,  Zs:  R = 50 Ohm  C = 10 pF"},
        {SourceKind::Voltage, 2, -12.345,
         "Voltage Source:  Vs = 1.5 (90\u00BA) V,  Zs:  R = 50 Ohm  X = -12.3 Ohm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        WireSource s;
        s.Kind = c.kind;
        s.ImpedanceKind = c.impedance;
        s.Amplitude = 1.5;
        s.Phase = 3.141592653589793 / 2;
        s.R = 50;
        s.LCX = c.second;
        EXPECT_EQ(SourceListCaption(s), QString::fromUtf8(c.caption));
    }
}

// On a port marker, R carries the zero-based port index and LCX its role. The two currents are
// chosen to tell the sources apart: 1 V / 0.02 A = 50 for the port, 1 V / 0.01 A = 100 for the
// segment.
TEST_F(SegmentLists, DrivenPortTakesItsPortCurrentOnlyForAValidPort)
{
    // Matches the single port current written in the record, which makes 0 the only valid index.
    ModelTransLineList->PortUnknowns = 1;
    PutSource(SourceKind::Voltage, 1.0);
    auto marker = std::make_unique<WireLoad>();
    marker->Kind = LoadKind::PortMarker;
    WireLoad* m = marker.get();
    wire->SetLoad(std::move(marker), 1);
    WriteCurrents({{0.01, 0}}, {{0.02, 0}});
    struct Case {
        double port;
        double role;
        const char* zin;
    };
    const Case cases[] = {
        {0, 2.0, "50"},   // the port current
        {0, 1.0, "100"},  // a port without its own unknown: the segment current
        {3, 2.0, "100"},  // no such port
        {-1, 2.0, "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port * 10 + c.role);
        // The marker is edited in place through `m`; the wire still owns it and the file stays the
        // same for all cases.
        m->R = c.port;
        m->LCX = c.role;
        EXPECT_EQ(InputListTable(*wire, 1).Value(2, 0), c.zin);
    }
}

TEST_F(SegmentLists, ListButtonsFillTheListWindow)
{
    TForm_List list(window.get());
    PutSource(SourceKind::Voltage, 1.0);
    WriteCurrents({{0.02, 0}});
    window->UpdateResultsState(0);
    window->UpdateResultsState(1);
    window->Res_ListCurrents->trigger();
    window->WTrackBar->setValue(1);

    struct Case {
        QToolButton* button;
        const char* caption;
        std::int32_t kind;
        int columns;
        bool smith;
        int choices;
        const char* firstValue;
    };
    const Case cases[] = {
        {window->ToolButton_1, "Current on Segment", 1, 6, false, 0, "0.02"},
        {window->ToolButton_2, "Input List", 2, 26, true, 9, "50"},
        {window->ToolButton_3, "Voltage Source:  Vs = 1 (0\u00BA) V,  Zs:  R = 0 Ohm  L = 0 uH", 3,
         18, false, 4, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        bool shown = false;
        // Has to be set up before the click, which opens the list as a modal dialog. Comparing
        // addresses proves that this very window was shown.
        WhenModal([&](QDialog& d) { shown = &d == &list; });
        c.button->click();
        EXPECT_TRUE(shown);
        EXPECT_EQ(list.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(list.ListKind, c.kind);
        EXPECT_EQ(list.StringGrid1->ColCount(), c.columns);
        EXPECT_EQ(list.StringGrid1->RowCount(), 3);
        EXPECT_EQ(list.Button_Smith->isHidden(), !c.smith);
        EXPECT_EQ(list.ListBox_Plot->isHidden(), c.choices == 0);
        if (c.choices > 0) {
            EXPECT_EQ(list.ListBox_Plot->count(), c.choices);
            EXPECT_EQ(list.ListBox_Plot->currentRow(), 0);
        }
        // Column 2 is the first value column and row 2 the first row below the two headings. For
        // the input list it holds 1 V / 0.02 A = 50.
        EXPECT_EQ(list.StringGrid1->Cells(2, 2), QString::fromUtf8(c.firstValue));
    }
    EXPECT_EQ(CurrentSegment, 1);
}

TEST_F(SegmentLists, MissingOrShortResultFileShowsTheBoxAndNoList)
{
    TForm_List list(window.get());
    PutSource(SourceKind::Voltage, 1.0);
    SetFrequencies({100e6, 200e6});
    window->UpdateResultsState(0);
    window->UpdateResultsState(1);
    window->Res_ListCurrents->trigger();
    window->WTrackBar->setValue(1);
    // A marker title: a list that got filled would replace it, so finding it unchanged shows the
    // command stopped before touching the window.
    list.setWindowTitle(QStringLiteral("earlier"));

    window->ToolButton_2->click();  // no "current.tmp"
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "Can't open files");
    EXPECT_EQ(list.windowTitle(), "earlier");

    AppSettings.Frequencies = {100e6};
    AppSettings.FrequencyCount = 1;
    WriteCurrents({{0.02, 0}});  // one record for two frequencies
    // Two frequencies are now expected while the file ends after the first record, so opening
    // succeeds and reading fails. The user sees the same message as for an absent file.
    SetFrequencies({100e6, 200e6});
    window->ToolButton_1->click();
    // The recorded boxes accumulate, so the second click adds entry 1. The size is asserted first
    // because the next line indexes it.
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].text, "Can't open files");
    EXPECT_EQ(list.windowTitle(), "earlier");
}

}  // namespace
