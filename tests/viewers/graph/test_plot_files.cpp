// File commands of the plot window: Save As and Open of every kind, the
// unsaved-plot question, Export, Print and Copy Plot.
#include "graph_test_support.h"

#include "files/PlotBodies.h"
#include "files/ResultFiles.h"
#include "files/ResultTable.h"
#include "files/test_plot_bodies_support.h"
#include "model/Helpers.h"
#include "support/PdfPrinter.h"
#include "support/SettingsGuard.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>

using namespace graphtest;

namespace {

// Fixture for the file commands. The menu actions run to their end inside trigger(), dialogs
// included, so a test queues its answers before the action and can check the globals, the files
// and the recorded dialogs right after it.
class PlotFiles : public ViewerTest {
protected:
    // Loads `bytes` as the hand-over file at start.
    TForm_Plot& StartWith(const std::string& bytes)
    {
        // The file has to be in place before Start(), which loads it; PlotLoaded at 1 confirms
        // that the window took it. A plot that arrives this way counts as unsaved.
        WriteBytes(Path("Zavuz.tmp"), bytes);
        TForm_Plot& w = Start();
        EXPECT_EQ(PlotLoaded, 1);
        return w;
    }

    // Save As through the menu with `name` chosen in the dialog.
    void SaveAs(const QString& name)
    {
        // Queued first, because the save dialog takes its answer while trigger() is still running.
        dialogs.QueueFile(name);
        window->SaveAs1->trigger();
    }

    void Open(const QString& name)
    {
        dialogs.QueueFile(name);
        window->Open1->trigger();
    }
};

// The bodies the main program writes (files/PlotBodies.h) for kinds 0, 2,
// 6, 8 and 10, each behind its header.
std::vector<std::pair<std::int32_t, std::string>> LandedHandOvers()
{
    using namespace plottest;
    // Constructed ahead of the first write to AppSettings, and as the first local it is destroyed
    // last, after the far field and near field settings made further down.
    testsupport::SettingsGuard settings;
    AppSettings.FrequencyUnitIndex = 2;
    AppSettings.LengthUnitIndex = 3;
    AppSettings.Frequencies = {1e6, 2e6, 3e6};
    AppSettings.FrequencyCount = 3;
    AppSettings.SetInputPowerOn = 0;
    AppSettings.IncidentWave = 0;
    AppSettings.RefImpedance = 50.0;
    AppSettings.MediumEpsR = 1.0;
    AppSettings.MediumMuR = 1.0;
    AppSettings.FarFieldDistance = 50.0;

    std::vector<std::pair<std::int32_t, std::string>> files;
    // PlotFile turns the body into finished bytes within this call, so the lambdas may capture
    // locals by reference, and the state a body reads has to be set up before its add() and kept
    // until it returns.
    auto add = [&](std::int32_t kind, const std::function<void(platform::BinaryWriter&)>& body) {
        files.emplace_back(kind, PlotFile(kind, body));
    };

    Model model;
    Wire& wire = model.AddLine(5, 0, 0, 0, 1, 0, 0);
    // CurrentWire is a global pointer. It points into the local model only while the wire current
    // body is written and is put back afterwards, otherwise it would dangle once this function
    // returns.
    Wire* savedWire = CurrentWire;
    CurrentWire = &wire;
    std::vector<complexd> currents(model.Unknowns());
    // Each unknown gets its own real part, 0, 0.1, 0.2 and so on, so a change in the order of the
    // points changes the bytes.
    for (std::size_t u = 0; u < currents.size(); ++u)
        currents[u] = {0.1 * u, -0.5};
    add(0, [&](platform::BinaryWriter& out) {
        WriteWireCurrentPlot(out, model.wires, currents, 145e6);
    });
    CurrentWire = savedWire;

    // Both the sizes and SetValue take the column first: 8 columns by 3 rows. Row 1, for example,
    // gets "75" in column 2 and "-10" in column 3; the cells are text, not numbers.
    ResultTable list(8, 3);
    const char* const z[3][2] = {{"50", "0"}, {"75", "-10"}, {"150", "25"}};
    for (int r = 0; r < 3; ++r) {
        list.SetValue(2, r, QString::fromLatin1(z[r][0]));
        list.SetValue(3, r, QString::fromLatin1(z[r][1]));
    }
    // Nothing is written to this file; the sweep writer takes a reader argument, and these input
    // list plots get their values from the list.
    ResultFile unused;
    // Gives two entries of kind 2 that differ only in the quantity, so both forms of that kind go
    // through the round trip.
    for (std::int32_t code : {CircuitQuantity::Impedance, CircuitQuantity::Vswr}) {
        add(2, [&](platform::BinaryWriter& out) {
            WriteCircuitSweepPlot(CircuitListKind::Input, code, unused.Reader(), out, model.wires,
                                  model.connections, model.contacts, model.lines, list);
        });
    }

    // Far field: a 2 x 3 grid of three frequencies.
    AppSettings.PhiStart = 0.0;
    // The steps have to match the 2 x 3 grid filled below: phi takes 0 and 90 degrees, theta takes
    // 0, 45 and 90 degrees.
    AppSettings.PhiStep = 90 * kDeg;
    AppSettings.PhiStop = 90 * kDeg;
    AppSettings.ThetaStart = 0.0;
    AppSettings.ThetaStep = 45 * kDeg;
    AppSettings.ThetaStop = 90 * kDeg;
    ResultFile ePhi, eTheta, poynting;
    std::vector<complexd> a, b;
    // Theta runs fastest, so the point (p, t) lies at index 3 * p + t. The real parts of a are 0,
    // 1, 2, 10, 11, 12, which makes both indices readable from the value; b holds them negated.
    for (int p = 0; p < 2; ++p)
        for (int t = 0; t < 3; ++t) {
            a.emplace_back(10 * p + t, 1.0);
            b.emplace_back(-(10 * p + t), 2.0);
        }
    // The three files stay parallel, one record per frequency in the same order. The frequencies
    // 1e6, 2e6 and 3e6 repeat AppSettings.Frequencies and must be changed together with it.
    for (int i = 0; i < 3; ++i) {
        WriteComplexRecord(ePhi.Writer(), 2, 3, 1e6 * (i + 1), a);
        WriteComplexRecord(eTheta.Writer(), 2, 3, 1e6 * (i + 1), b);
        WritePowerRecord(poynting.Writer(), {1e6 * (i + 1), 0, 0, 0, 0, 1.0, 0});
    }
    add(6, [&](platform::BinaryWriter& out) {
        WriteFarFieldSweepPlot(1, 2, ePhi.Reader(), eTheta.Reader(), poynting.Reader(), out);
    });
    add(8, [&](platform::BinaryWriter& out) {
        WritePatternCutPlot(out, 2e6, a, b, 1, 1, 1.0, 2.0, 3.0, 0.4);
    });

    // Near field: 3 x 2 x 2 points, the line along x.
    AppSettings.NearFieldCoords = 0;
    // Each count is set apart from its range and has to agree with it: along x, (1.0 - 0.0) / 0.5
    // + 1 = 3 points, along y and z 1 / 1 + 1 = 2.
    AppSettings.NearXStart = 0.0;
    AppSettings.NearXStep = 0.5;
    AppSettings.NearXStop = 1.0;
    AppSettings.NearXCount = 3;
    AppSettings.NearYStart = 0.0;
    AppSettings.NearYStep = 1.0;
    AppSettings.NearYStop = 1.0;
    AppSettings.NearYCount = 2;
    AppSettings.NearZStart = 0.0;
    AppSettings.NearZStep = 1.0;
    AppSettings.NearZStop = 1.0;
    AppSettings.NearZCount = 2;
    std::vector<complexd> g1, g2, g3;
    // One value per grid point, 3 * 2 * 2 = 12, so a change of a count above needs a change here.
    // The imaginary part 1, 2 or 3 tells the three components apart.
    for (int i = 0; i < 12; ++i) {
        g1.emplace_back(i, 1);
        g2.emplace_back(i, 2);
        g3.emplace_back(i, 3);
    }
    add(10, [&](platform::BinaryWriter& out) {
        WriteNearFieldLinePlot(out, g1, g2, g3, 1, 1, 0, 5e6);
    });
    return files;
}

TEST_F(PlotFiles, EveryKindSavesByteIdenticallyAndReopensTheSame)
{
    std::vector<std::pair<std::int32_t, std::string>> files;
    // The second argument is a point count; all 22 kinds are covered here, and the bodies of the
    // real writers are added after them.
    for (std::int32_t kind = 0; kind <= 21; ++kind)
        files.emplace_back(kind, SamplePlot(kind, 4));
    // Another form of kind 2, whose body is an integer followed by a curve of three real points.
    files.emplace_back(2, PlotFile(2, [](platform::BinaryWriter& out) {
                           out.I32(6);
                           RealCurve(out, 3);
                       }));
    for (auto& landed : LandedHandOvers())
        files.push_back(std::move(landed));

    Start();
    for (const auto& [kind, bytes] : files) {
        SCOPED_TRACE(kind);
        Load(bytes);
        // The previous round left this at 1, so without the reset the check after the save would
        // pass even if the save did nothing. The save must bring it back to 1 also because Open
        // would otherwise ask about an unsaved plot.
        PlotSaved = 0;
        SaveAs(Path("saved.plt"));
        ASSERT_EQ(PlotSaved, 1);
        EXPECT_EQ(ReadBytes(Path("saved.plt")), bytes);
        const std::int32_t view = PlotView;
        const double impedance = PlotWaveImpedance;

        // A marker that differs from the view noted above, so the comparison below holds only if
        // Open really sets the view from the file.
        PlotView = -7;
        Open(Path("saved.plt"));
        EXPECT_EQ(PlotKind, kind);
        EXPECT_EQ(PlotView, view);
        EXPECT_EQ(PlotWaveImpedance, impedance);
        // Saved again, the reopened plot gives the same bytes.
        SaveAs(Path("again.plt"));
        EXPECT_EQ(ReadBytes(Path("again.plt")), bytes);
    }
    // Only the save dialog's own question about replacing the earlier files.
    for (const QString& text : dialogs.Texts())
        EXPECT_TRUE(text.endsWith(" already exists.\nDo you want to replace it?"))
            << text.toStdString();
}

TEST_F(PlotFiles, WireCurrentFileHoldsHeaderFrequencyAndItsPoints)
{
    Start();
    // Zero points is a valid file of 30 bytes. Each point adds 24, so one point gives 54 bytes and
    // seven give 198, with nothing after the last point.
    for (std::uint16_t n : {0, 1, 7}) {
        Load(SamplePlot(0, n));
        SaveAs(Path("curve.plt"));
        EXPECT_EQ(ReadBytes(Path("curve.plt")).size(), 30u + 24u * n);
    }
}

TEST_F(PlotFiles, SaveAsWritesStemDotPltInTheChosenFolder)
{
    StartWith(SamplePlot(1));
    // The folder is made first because a save does not create missing folders; it would fail
    // instead.
    QDir(Folder()).mkdir("F");
    SaveAs(Path("F/curve.dat"));
    EXPECT_TRUE(QFile::exists(Path("F/curve.plt")));
    EXPECT_FALSE(QFile::exists(Path("F/curve.dat")));
    EXPECT_EQ(ReadBytes(Path("F/curve.plt")), SamplePlot(1));
    EXPECT_EQ(PlotName, "curve");
    EXPECT_EQ(PlotLastFolder, Path("F"));
    EXPECT_EQ(window->windowTitle(), "VO-DA Dorov - curve");
    EXPECT_EQ(PlotSaved, 1);
    // The dialog proposed the plot name and asked about the typed name.
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_TRUE(dialogs.fileDialogs[0].save);
    EXPECT_EQ(dialogs.fileDialogs[0].request.fileName, "Plot1");
    EXPECT_EQ(dialogs.fileDialogs[0].request.title, "Save File");
    EXPECT_EQ(dialogs.fileDialogs[0].request.defaultExt, "plt");
    EXPECT_TRUE(dialogs.fileDialogs[0].request.overwritePrompt);
}

TEST_F(PlotFiles, ReplacingAnotherExistingPlotIsAskedFirst)
{
    StartWith(SamplePlot(1));
    WriteBytes(Path("curve.plt"), "old");
    struct Case {
        platform::MessageResult answer;
        // Null stands for the new plot's bytes, that is, the old content is gone.
        const char* left;
        std::uint8_t saved;
    };
    // No keeps the old file and the plot unsaved; Yes replaces it.
    for (const Case& c : {Case{platform::MessageResult::No, "old", 0},
                          Case{platform::MessageResult::Yes, nullptr, 1}}) {
        dialogs.shown.clear();
        dialogs.QueueAnswer(c.answer);
        // No curve.dat exists, so the dialog has nothing to ask about the typed name. The one
        // question counted below comes from the window, after it has changed the extension and
        // found curve.plt.
        SaveAs(Path("curve.dat"));
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text,
                  Path("curve.plt") + " already exists.\nDo you want to replace it?");
        EXPECT_EQ(ReadBytes(Path("curve.plt")), c.left ? std::string(c.left) : SamplePlot(1));
        EXPECT_EQ(PlotSaved, c.saved);
    }
    EXPECT_EQ(PlotName, "curve");

    // The name the dialog itself confirmed is not asked about again.
    dialogs.shown.clear();
    // Typed and written names are the same here, so the dialog's question is the only one; a
    // second text in the list would mean that the window asked once more.
    SaveAs(Path("curve.plt"));
    EXPECT_EQ(dialogs.Texts(),
              QStringList{Path("curve.plt") + " already exists.\nDo you want to replace it?"});

    // A bare name is asked about as the file it will be written to; No keeps it.
    WriteBytes(Path("curve.plt"), "old");
    dialogs.shown.clear();
    dialogs.QueueAnswer(platform::MessageResult::No);
    SaveAs(Path("curve"));
    EXPECT_EQ(dialogs.Texts(),
              QStringList{Path("curve.plt") + " already exists.\nDo you want to replace it?"});
    EXPECT_EQ(ReadBytes(Path("curve.plt")), "old");
}

TEST_F(PlotFiles, FailedSaveIsReportedAndLeavesThePlotUnsaved)
{
    StartWith(SamplePlot(8));
    // A folder where the plot file should go cannot be replaced.
    QDir(Folder()).mkdir("cut.plt");
    struct Case {
        const char* chosen;
        const char* stem;
    };
    // Two ways to fail with the same stem: the target folder does not exist, or the target name is
    // taken by a folder.
    for (const Case& c : {Case{"missing/folder/cut.plt", "cut"}, Case{"cut.plt", "cut"}}) {
        SCOPED_TRACE(c.chosen);
        dialogs.shown.clear();
        // Starts from the saved state, so the 0 expected below must come from the failed save
        // itself.
        PlotSaved = 1;
        SaveAs(Path(c.chosen));
        // Exactly one message, so the folder named cut.plt does not raise the question about
        // replacing a file.
        EXPECT_EQ(dialogs.Texts(), QStringList{"Can't save file"});
        EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
        EXPECT_EQ(dialogs.shown[0].buttons, platform::MessageButtons::Ok);
        EXPECT_EQ(PlotSaved, 0);
        // The name and the title part ways on failure: PlotName already has the chosen stem, while
        // the title changes only after a successful save.
        EXPECT_EQ(PlotName, c.stem);
        EXPECT_EQ(window->windowTitle(), "VO-DA Dorov - Plot1");
    }
    EXPECT_TRUE(QFileInfo(Path("cut.plt")).isDir());
    EXPECT_FALSE(QFile::exists(Path("missing")));
    // Nothing but the folder is left behind.
    EXPECT_EQ(QDir(Folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"cut.plt"});
}

TEST_F(PlotFiles, CancelledSaveAsChangesNothing)
{
    StartWith(SamplePlot(1));
    dialogs.QueueFileCancel();
    window->SaveAs1->trigger();
    EXPECT_EQ(PlotName, "Plot1");
    EXPECT_EQ(PlotSaved, 0);
    // The empty list covers Zavuz.tmp as well: StartWith wrote it into this folder, and it is gone
    // once the window has loaded it.
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files), QStringList{});
}

TEST_F(PlotFiles, OpenAsksAboutAnUnsavedHandOver)
{
    // Kind 8 against kind 1 of the hand-over, so PlotKind alone tells whether the open went
    // through.
    WriteBytes(Path("other.plt"), SamplePlot(8));
    struct Case {
        const char* name;
        std::vector<platform::MessageResult> answers;
        bool saveDialogAnswered;  // the save dialog (if shown) chooses a file
        bool opened;
    };
    const Case cases[] = {
        {"Yes and saved", {platform::MessageResult::Yes}, true, true},
        {"Yes, then the save dialog cancelled", {platform::MessageResult::Yes}, false, false},
        {"No", {platform::MessageResult::No}, false, true},
        {"Cancel", {platform::MessageResult::Cancel}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case creates this file. Left in place, it would make the existence check fail
        // in the later cases.
        QFile::remove(Path("kept.plt"));
        // Every case needs a fresh unsaved Plot1, since a case that saves or opens leaves a saved
        // plot behind.
        StartWith(SamplePlot(1));
        dialogs.shown.clear();
        dialogs.fileDialogs.clear();
        for (platform::MessageResult a : c.answers)
            dialogs.QueueAnswer(a);
        // File choices are used in the order they were queued, and the save dialog comes before
        // the open dialog. Without a Yes there is no save dialog, and an entry queued for it would
        // go to the open dialog.
        if (c.answers[0] == platform::MessageResult::Yes) {
            if (c.saveDialogAnswered)
                dialogs.QueueFile(Path("kept.plt"));
            else
                dialogs.QueueFileCancel();
        }
        dialogs.QueueFile(Path("other.plt"));
        window->Open1->trigger();

        ASSERT_GE(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, "Plot1 has not been saved. Save it?");
        EXPECT_EQ(dialogs.shown[0].buttons, platform::MessageButtons::YesNoCancel);
        EXPECT_EQ(QFile::exists(Path("kept.plt")), c.saveDialogAnswered);
        EXPECT_EQ(PlotKind, c.opened ? 8 : 1);
        if (c.opened) {
            EXPECT_EQ(PlotName, "other");
            EXPECT_EQ(window->windowTitle(), "VO-DA Dorov - other");
        } else {
            EXPECT_EQ(window->windowTitle(),
                      c.saveDialogAnswered ? "VO-DA Dorov - kept" : "VO-DA Dorov - Plot1");
        }
        // When the open is called off, the choice of other.plt is never used; left in the queue,
        // it would answer the first file dialog of the next case.
        dialogs.files.clear();
    }
}

TEST_F(PlotFiles, OpenedPlotsAreNotAskedAbout)
{
    WriteBytes(Path("a.plt"), SamplePlot(1));
    WriteBytes(Path("b.plt"), SamplePlot(5));
    Start();
    Open(Path("a.plt"));
    // The first opened plot already counts as saved, so replacing it raises no question, unlike a
    // hand-over.
    Open(Path("b.plt"));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(PlotName, "b");
    EXPECT_EQ(PlotLoaded, 1);
    EXPECT_EQ(PlotSaved, 1);
    EXPECT_EQ(PlotLastFolder, Folder());
    // The dialog proposes the file chosen last.
    EXPECT_EQ(dialogs.fileDialogs[1].request.fileName, Path("a.plt"));
    EXPECT_EQ(dialogs.fileDialogs[1].request.title, "Open File");
}

TEST_F(PlotFiles, FailedOpenEmptiesTheMenusAndKeepsThePlot)
{
    const std::string cut = SamplePlot(8, 6);
    // Cutting at 100 bytes leaves a file that opens, but whose counts promise more points than
    // follow, so it fails during reading and not at opening as missing.plt does.
    WriteBytes(Path("short.plt"), cut.substr(0, 100));
    StartWith(SamplePlot(1, 4));
    const std::pair<const char*, const char*> refused[] = {
        {"missing.plt", "Can't open file. The plot file cannot be opened."},
        {"short.plt", "Can't open file. The plot file is shorter than its counts say."},
    };
    for (const auto& [name, text] : refused) {
        SCOPED_TRACE(name);
        dialogs.shown.clear();
        // Answers the question about the unsaved hand-over, which is shown[0]; the error is then
        // shown[1]. Both rounds need it, because a failed open leaves PlotSaved at 0.
        dialogs.QueueAnswer(platform::MessageResult::No);
        Open(Path(name));
        ASSERT_EQ(dialogs.shown.size(), 2u);
        EXPECT_EQ(dialogs.shown[1].text, text);
        EXPECT_EQ(dialogs.shown[1].buttons, platform::MessageButtons::Ok);
        // The title drops the plot name although PlotName and the data stay, as the checks further
        // down show.
        EXPECT_EQ(window->windowTitle(), "VO-DA Dorov");
        EXPECT_FALSE(window->SaveAs1->isEnabled());
        EXPECT_FALSE(window->Edit1->menuAction()->isEnabled());
        EXPECT_TRUE(window->Plot1->menuAction()->isVisible());
        EXPECT_FALSE(window->Plot1->menuAction()->isEnabled());
        EXPECT_EQ(PlotName, "Plot1");
        EXPECT_EQ(PlotLoaded, 1);
        EXPECT_EQ(PlotSaved, 0);
        EXPECT_EQ(PlotKind, 1);
        // Still the four points of the hand-over; the cut file has neither replaced them nor left
        // rows of its own in EphiValues.
        EXPECT_EQ(ComplexValues->Rows(), 4);
        EXPECT_EQ(EphiValues->Rows(), 0);
    }
}

TEST_F(PlotFiles, ExportWritesTheFirstSeriesAsDrawn)
{
    StartWith(SamplePlot(1));
    // Drops the loaded points, so the expected text depends only on the three added here. They go
    // in with x = 3, 1.5, 2 and are expected in the file in ascending order.
    window->Series1->Clear();
    window->Series1->AddXY(3.0, 0.00001, Qt::blue);
    window->Series1->AddXY(1.5, -2.0, Qt::blue);
    window->Series1->AddXY(2.0, 1e20, Qt::blue);
    // A point in the second series, whose 9 must not turn up in the exported text.
    window->Series2->AddXY(9.0, 9.0, Qt::red);

    struct Case {
        const char* symbol;
        const char* bottom;  // the axis captions; null keeps the drawn ones
        const char* left;
        const char* text;
    };
    // The semicolon separates the fields whatever the decimal symbol, so 1,5 stays one field. For
    // the same reason a semicolon inside a caption comes out as a comma, and an empty caption is
    // replaced by "Horizontal Axis".
    const Case cases[] = {
        {".", nullptr, nullptr,
         "SEP=;\r\nFrequency [MHz];Amplitude [A]\r\n1.5;-2\r\n2;1E20\r\n3;0.00001\r\n"},
        {",", nullptr, nullptr,
         "SEP=;\r\nFrequency [MHz];Amplitude [A]\r\n1,5;-2\r\n2;1E20\r\n3;0,00001\r\n"},
        {".", "", "P; Q [W/m\u00b2]",
         "SEP=;\r\nHorizontal Axis;P, Q [W/m\u00b2]\r\n1.5;-2\r\n2;1E20\r\n3;0.00001\r\n"},
    };
    for (const Case& c : cases) {
        ScopedDecimalSymbol symbol(c.symbol);
        // A caption set here stays on the chart for later rounds, so the cases that expect the
        // drawn captions have to come before the one that changes them.
        if (c.bottom)
            window->Chart1->SetAxisTitle(ChartAxis::Bottom, QString::fromUtf8(c.bottom));
        if (c.left)
            window->Chart1->SetAxisTitle(ChartAxis::Left, QString::fromUtf8(c.left));
        dialogs.QueueFile(Path("points.csv"));
        window->Export1->trigger();
        EXPECT_EQ(ReadBytes(Path("points.csv")), c.text);
    }
    // The later exports replaced the first after the dialog's question.
    EXPECT_EQ(dialogs.Texts(),
              QStringList(2, Path("points.csv") + " already exists.\nDo you want to replace it?"));
    EXPECT_EQ(dialogs.fileDialogs[0].request.fileName, "Untitled.csv");
    EXPECT_EQ(dialogs.fileDialogs[0].request.title, "Export File");
    EXPECT_EQ(dialogs.fileDialogs[1].request.fileName, Path("points.csv"));
}

TEST_F(PlotFiles, FailedExportShowsTheCsvMessageAndLeavesNoFile)
{
    StartWith(SamplePlot(1));
    window->Series1->AddXY(1.0, 2.0, Qt::blue);
    // The folder does not exist, which makes the write fail after the dialog has accepted the
    // name.
    dialogs.QueueFile(Path("no/such/folder/points.csv"));
    window->Export1->trigger();
    EXPECT_EQ(dialogs.Texts(),
              QStringList{"The CSV file cannot be saved because it is currently open. Please "
                          "close the file and try saving again."});
    EXPECT_FALSE(QFile::exists(Path("no/such/folder/points.csv")));

    // Cancelling adds no message, so the count stays at the one from the failed export.
    dialogs.QueueFileCancel();
    window->Export1->trigger();
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(PlotFiles, PrintPlacesTheClientAreaAtScreenSize)
{
    StartWith(SamplePlot(1));
    printer.QueuePrinter(600, 600);
    window->Print1->trigger();
    ASSERT_EQ(printer.printed.size(), 1u);
    // Screen pixels are scaled from 96 dpi to the printer's 600 and cut to whole dots: 842 * 600 /
    // 96 = 5262.5 gives 5262, and 595 * 600 / 96 = 3718.75 gives 3718.
    EXPECT_EQ(printer.printed[0].target, QRect(108, 108, 5262, 3718));
    // The image keeps its screen width; only the target rectangle carries the scaling.
    EXPECT_EQ(printer.printed[0].image.width(), 842);

    printer.QueueCancel();
    window->Print1->trigger();
    // The setup dialog was shown both times, but the cancelled one adds no print job.
    EXPECT_EQ(printer.setupDialogs, 2);
    EXPECT_EQ(printer.printed.size(), 1u);
}

TEST_F(PlotFiles, PrintOnA4LiesInsideThePrintableAreaWithTheChartTitle)
{
    StartWith(SamplePlot(1));
    const QString title = window->Chart1->Title();
    EXPECT_EQ(title.toStdString(), "Current vs. Frequency");
    // 842 x 595 pixels are 10525 x 7437 dots at 1200 dpi. Landscape has
    // room for them (14033 - 600 - 432 dots wide); portrait is 9317 - 432 =
    // 8885 dots wide, so the picture shrinks to that width, 6278 dots high.
    const struct {
        QPageLayout::Orientation orientation;
        // The corner 516 is half of the 600 plus half of the 432 named above, 300 + 216. The
        // portrait height keeps the proportions: 8885 * 595 / 842 = 6278.6, cut to 6278.
        QRect target;
    } cases[] = {{QPageLayout::Portrait, QRect(516, 516, 8885, 6278)},
                 {QPageLayout::Landscape, QRect(516, 516, 10525, 7437)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        testsupport::PdfPrinter pdf(Path("print.pdf"), c.orientation);
        // Refers to pdf, so it is declared after it and destroyed before it at the end of each
        // round.
        platform::ScopedPrintResponder scope{pdf};
        window->Print1->trigger();
        ASSERT_EQ(pdf.targets.size(), 1u);
        EXPECT_EQ(pdf.targets[0], c.target);
        EXPECT_TRUE(pdf.choice.printable.contains(pdf.targets[0]));
        EXPECT_TRUE(pdf.Written());
        // The chart as the window shows it, its title included.
        EXPECT_EQ(pdf.images[0], window->ClientPicture().convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(window->Chart1->Title(), title);
    }
}

TEST_F(PlotFiles, CopyPlotPutsTheClientAreaOnTheClipboard)
{
    StartWith(SamplePlot(1));
    // Emptied first, so an image found afterwards can only come from the command.
    QGuiApplication::clipboard()->clear();
    window->CopyPlot1->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(842, 595));
}

}  // namespace
