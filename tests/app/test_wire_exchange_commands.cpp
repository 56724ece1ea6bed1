// The wire import and export commands of the File menu, run through their
// actions with scripted file dialogs and boxes: the import frame, the .wre,
// DXF, MM and EZ imports, the export of a deck, DXF lines or a script, and
// the NEC import with its settings carried into the Setup page.
#include "failing_responder.h"
#include "main_window_fixture.h"

#include "app/ModelLink.h"
#include "exchange/NecImport.h"
#include "files/WireFile.h"
#include "model/Connections.h"
#include "model/Helix.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "platform/BinaryIO.h"
#include "support/AllocationFault.h"
#include "support/RefusedSave.h"
#include "support/ReserveAtRefusal.h"
#include "support/SettingsGuard.h"
#include "support/TestNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kTableFailure =
    QStringLiteral("Can't perform one of the following file operations: Open, Read, Close.");

class ExchangeCommands : public MainWindowTest {
protected:
    QString PathOf(const QString& name) const { return QDir(Folder()).filePath(name); }

    void Put(const QString& name, const QByteArray& bytes)
    {
        QFile f(PathOf(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        f.write(bytes);
    }
    QByteArray Get(const QString& name) const
    {
        QFile f(PathOf(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Runs a command through its action with the file the dialog answers.
    void Run(QAction* action, const QString& file, int filterIndex = 1)
    {
        dialogs.QueueFile(PathOf(file), filterIndex);
        action->trigger();
    }

    static int WireCount() { return static_cast<int>(ModelWireList->WireCount()); }

    static Linear& AddLine(double z1, double z2, std::uint16_t n = 5)
    {
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(n, 0, 1e-3, 0, 0, 1, 1, 0);
        w->SetByTwoPoints(0, 0, z1, 0, 0, z2, true);
        Linear& ref = *w;
        ModelWireList->Append(std::move(w));
        return ref;
    }

    // The results of a finished currents run, with their work file.
    void MarkCurrents()
    {
        window->UpdateResultsState(0);
        window->UpdateResultsState(1);
        Put("current.tmp", "currents");
        AppSettings.ProjectModified = 0;
    }

    // A perfect ground at z = 0, applied through the Setup page.
    void SetPerfectGround()
    {
        ChangeSetup(*window, [](SetupValues& v) {
            v.SelectGround(1);
            v.GHeight = "0";
        });
        ASSERT_TRUE(window->ApplyConfiguration(window.get()));
    }

    testsupport::SettingsGuard settings;
};

// ---- The frame ----

struct CancelCase {
    const char* name;
    QAction* TForm_Main::*action;
    int filterIndex;
};

class ImportCancel : public ExchangeCommands, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(ImportCancel, ChangesNothing)
{
    TForm_Main& w = Start();
    AddLine(0, 1);
    MarkCurrents();
    dialogs.QueueFileCancel();
    (w.*(GetParam().action))->trigger();
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_FALSE(dialogs.fileDialogs[0].save);
    EXPECT_EQ(dialogs.fileDialogs[0].request.filterIndex, GetParam().filterIndex);
    EXPECT_FALSE(dialogs.fileDialogs[0].request.multiSelect);
    EXPECT_EQ(WireCount(), 1);
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
    EXPECT_EQ(AppSettings.ProjectModified, 0);
    EXPECT_FALSE(Exists("velmorundo.wre"));
    EXPECT_FALSE(w.Undo1->isEnabled());
    EXPECT_TRUE(dialogs.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ImportCancel,
    ::testing::Values(CancelCase{"VELMOR", &TForm_Main::File_ImportWiresVELMOR, 1},
                      CancelCase{"NEC", &TForm_Main::File_ImportWiresNEC, 2},
                      CancelCase{"DXF", &TForm_Main::File_ImportWiresDXF, 5},
                      CancelCase{"MM", &TForm_Main::File_ImportWiresMM, 3},
                      CancelCase{"EZ", &TForm_Main::File_ImportWiresEZ, 3}),
    [](const auto& info) { return testsupport::TestNamePart(info.param.name); });

// ---- .wre ----

class WreImport : public ExchangeCommands {
protected:
    // A wire file of one wire standing on z = 0 and one line, written by the
    // project's own writer; `version84` patches the tag and leaves the
    // line part out, as files before version 85 are.
    void PutWireFile(const QString& name, bool version84 = false)
    {
        WireList wires;
        ConnectList joins;
        wires.SetConnectList(&joins);
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(7, 0, 1e-3, 0, 0, 1, 1, 0);
        w->SetByTwoPoints(0, 0, 0, 0, 0, 2, true);
        wires.Append(std::move(w));
        TransLineList lines;
        auto t = std::make_unique<TransLine>();
        t->Set({0, 0, 0.5}, {0, 0, 1.5}, 0, 0, 0, 50, 1, 1, 0, 0, 0, 0, {}, {});
        lines.Append(std::move(t));
        const std::filesystem::path path = QFile::encodeName(PathOf(name)).toStdString();
        ASSERT_TRUE(SaveWireFile(path, wires, lines, !version84));
        if (version84) {
            QByteArray bytes = Get(name);
            bytes[6] = 84;
            Put(name, bytes);
        }
    }
};

TEST_F(WreImport, SameFileTwiceGivesTwoCopies)
{
    TForm_Main& w = Start();
    PutWireFile("two.wre");
    Run(w.File_ImportWiresVELMOR, "two.wre");
    Run(w.File_ImportWiresVELMOR, "two.wre");
    EXPECT_EQ(WireCount(), 2);
    EXPECT_EQ(ModelTransLineList->Count(), 2);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(w.Undo1->isEnabled());
    EXPECT_EQ(AppSettings.ProjectModified, 1);
    EXPECT_EQ(CurrentWire, nullptr);
    EXPECT_EQ(w.PageControl_Main->currentWidget(), w.TabSheet_WorkSpace);
}

TEST_F(WreImport, OlderVersionBringsNoLines)
{
    TForm_Main& w = Start();
    PutWireFile("old.wre", true);
    Run(w.File_ImportWiresVELMOR, "old.wre");
    EXPECT_EQ(WireCount(), 1);
    EXPECT_EQ(ModelTransLineList->Count(), 0);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(WreImport, WireOnThePerfectGroundGetsItsContact)
{
    Start();
    SetPerfectGround();
    PutWireFile("ground.wre");
    Run(window->File_ImportWiresVELMOR, "ground.wre");
    EXPECT_EQ(ModelGNDConnectList->Count(), 1);
}

TEST_F(WreImport, MissingFileKeepsTheContactsWithoutASnapshot)
{
    Start();
    SetPerfectGround();
    AddLine(0, 1);
    ModelGNDConnectList->Clear();
    ModelWireList->BuildGroundConnections(*ModelGNDConnectList);
    ASSERT_EQ(ModelGNDConnectList->Count(), 1);
    const QByteArray snapshot = Get("velmorundo.wre");  // of the ground's Apply
    Run(window->File_ImportWiresVELMOR, "absent.wre");
    EXPECT_EQ(dialogs.Texts(), QStringList{"Can't open VELMOR .wre file."});
    EXPECT_EQ(ModelGNDConnectList->Count(), 1);
    EXPECT_EQ(WireCount(), 1);
    EXPECT_EQ(Get("velmorundo.wre"), snapshot);
}

// ---- DXF, MM and EZ ----

TEST_F(ExchangeCommands, DxfWireOnTheGroundGetsItsContactAndDropsResults)
{
    TForm_Main& w = Start();
    SetPerfectGround();
    AddLine(0.5, 1);
    MarkCurrents();
    Put("up.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n1\n20\n0\n30\n0\n11\n1\n21\n0\n31\n"
                  "2\n0\nENDSEC\n0\nEOF\n");
    Run(w.File_ImportWiresDXF, "up.dxf", 5);
    EXPECT_EQ(WireCount(), 2);
    EXPECT_EQ(ModelGNDConnectList->Count(), 1);
    EXPECT_EQ(AppSettings.CurrentsDone, 0);
    EXPECT_EQ(AppSettings.ProjectModified, 1);
    EXPECT_TRUE(w.Undo1->isEnabled());
    EXPECT_TRUE(Exists("velmorundo.wre"));
}

TEST_F(ExchangeCommands, TableWithoutGoodLinesChangesNeitherUndoNorResults)
{
    TForm_Main& w = Start();
    AddLine(0, 1);
    MarkCurrents();
    Put("bad.txt", "title\r\n1 1 1 1 1 1 0.001 5\r\n");
    Run(w.File_ImportWiresMM, "bad.txt", 3);
    EXPECT_EQ(dialogs.Texts(), (QStringList{"Error in text file at line no. 1",
                                            "Start Point equal to End Point at line no. 2"}));
    EXPECT_EQ(WireCount(), 1);
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
    EXPECT_EQ(AppSettings.ProjectModified, 0);
    EXPECT_FALSE(w.Undo1->isEnabled());
    EXPECT_FALSE(Exists("velmorundo.wre"));  // nothing to take back
}

// An import is all or nothing: a failure after a wire was appended takes it
// back, and the model, its results and its mark stay as they were.
TEST_F(ExchangeCommands, FailureAfterAppendedWiresTakesThemBack)
{
    TForm_Main& w = Start();
    SetPerfectGround();
    AddLine(0.5, 1);
    MarkCurrents();
    w.DisableUndo();
    // The second line would pass the model's 65535 segments.
    Put("big.txt", "0 0 0 0 0 1 0.001 40000\r\n0 1 0 0 1 1 0.001 40000\r\n");
    Run(w.File_ImportWiresMM, "big.txt", 3);
    EXPECT_EQ(dialogs.Texts(), QStringList{kTableFailure});
    EXPECT_EQ(WireCount(), 1);
    EXPECT_EQ(ModelWireList->Total(), 5);
    EXPECT_EQ(ModelConnectList->Count(), 0);
    EXPECT_EQ(ModelGNDConnectList->Count(), 0);
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
    EXPECT_EQ(AppSettings.ProjectModified, 0);
    EXPECT_FALSE(w.Undo1->isEnabled());
}

// Files whose wire would not be finite, or whose split makes more junctions
// than the model can number: the box gives the line's message and the model,
// its results, its mark, the notes and the frequency stay as they were.
struct RefusedImport {
    const char* name;
    const char* file;  // in tests/data
    QAction* TForm_Main::*action;
    int filterIndex;
    QStringList boxes;
};

class RefusedImports : public ExchangeCommands,
                       public ::testing::WithParamInterface<RefusedImport> {};

TEST_P(RefusedImports, LeaveTheModelAsItWas)
{
    const RefusedImport& c = GetParam();
    TForm_Main& w = Start();
    ChangeSetup(w, [](SetupValues& v) {
        v.FreqMode = 0;
        v.FreqSingle = FloatToText(7.1 * 1e6 * AppSettings.FrequencyUnitFactor);
    });
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    AddLine(0, 1);
    AddLine(1, 2);
    MarkCurrents();
    w.DisableUndo();
    const QString notes = w.MemoSide->toPlainText();
    QFile data(QString::fromLatin1(VELMOR_TEST_DATA_DIR) + u'/' + QString::fromLatin1(c.file));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly)) << c.file;
    Put(QStringLiteral("input"), data.readAll());

    Run(w.*c.action, QStringLiteral("input"), c.filterIndex);

    EXPECT_EQ(dialogs.Texts(), c.boxes);
    EXPECT_EQ(WireCount(), 2);
    EXPECT_EQ(ModelWireList->Total(), 10);
    EXPECT_EQ(ModelConnectList->Count(), 1);
    EXPECT_EQ(ModelWireList->Last()->End[2], 2.0);
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
    EXPECT_EQ(AppSettings.ProjectModified, 0);
    EXPECT_FALSE(w.Undo1->isEnabled());
    EXPECT_EQ(w.MemoSide->toPlainText(), notes);
    EXPECT_DOUBLE_EQ(AppSettings.Frequencies.front(), 7.1e6);
    EXPECT_TRUE(std::isfinite(AppSettings.ViewExtent));
}

QStringList NecRefusal(const char* line)
{
    return {QString::fromLatin1(line) +
            QStringLiteral("\nNothing was imported from the NEC file.")};
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedImports,
    ::testing::Values(
        RefusedImport{"NecEndsAt1e308", "nec/not_finite_gw.nec", &TForm_Main::File_ImportWiresNEC,
                      2, NecRefusal("Line 1: wire coordinates or length not finite in GW")},
        RefusedImport{"NecTwoShifts", "nec/not_finite_gm.nec", &TForm_Main::File_ImportWiresNEC, 2,
                      NecRefusal("Line 3: wire coordinates or length not finite in GM")},
        RefusedImport{"NecScale", "nec/not_finite_gs.nec", &TForm_Main::File_ImportWiresNEC, 2,
                      NecRefusal("Line 2: wire coordinates or length not finite in GS")},
        RefusedImport{"NecArc", "nec/not_finite_ga.nec", &TForm_Main::File_ImportWiresNEC, 2,
                      NecRefusal("Line 1: wire coordinates or length not finite in GA")},
        RefusedImport{"NecSplitJunctions", "nec/split_junctions_overflow.nec",
                      &TForm_Main::File_ImportWiresNEC, 2,
                      NecRefusal("Line 5: too many segments or junctions in GM")},
        RefusedImport{"MmTable",
                      "tables/mm_not_finite.txt",
                      &TForm_Main::File_ImportWiresMM,
                      3,
                      {"Wire coordinates or length not finite at line no. 1"}},
        RefusedImport{"EzTable",
                      "tables/ez_not_finite.txt",
                      &TForm_Main::File_ImportWiresEZ,
                      3,
                      {"Wire coordinates or length not finite at line no. 1"}}),
    [](const auto& info) { return testsupport::TestNamePart(info.param.name); });

TEST_F(ExchangeCommands, EzImportReadsRecords)
{
    TForm_Main& w = Start();
    std::string record(104, ' ');
    record.replace(13, 1, "0");
    record.replace(21, 1, "0");
    record.replace(29, 1, "0");
    record.replace(46, 1, "0");
    record.replace(54, 1, "0");
    record.replace(62, 1, "1");
    record.replace(70, 9, "      #14");
    record.replace(82, 1, "5");
    record.replace(89, 1, "1");
    record.replace(96, 1, "0");
    Put("ez.txt", QByteArray::fromStdString(record + "\r\n"));
    Run(w.File_ImportWiresEZ, "ez.txt", 3);
    ASSERT_EQ(WireCount(), 1);
    EXPECT_NEAR(ModelWireList->Head()->A * 2, 1.628e-3, 1e-6);
    EXPECT_EQ(ModelWireList->Head()->N, 5);
}

// ---- Undo and failures ----

// A wire file of straight wires, each "x1 y1 z1 x2 y2 z2", as bytes.
QByteArray WireFileOf(const std::vector<std::array<double, 6>>& ends)
{
    WireList wires;
    ConnectList joins;
    wires.SetConnectList(&joins);
    for (const auto& e : ends) {
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(4, 0, 1e-3, 0, 0, 1, 1, 0);
        w->SetByTwoPoints(e[0], e[1], e[2], e[3], e[4], e[5], true);
        wires.Append(std::move(w));
    }
    TransLineList lines;
    std::ostringstream out;
    platform::BinaryWriter writer(out);
    WriteWireFile(writer, wires, lines, true);
    return QByteArray::fromStdString(out.str());
}

// A DXF file of LINE entities, each "x1 y1 z1 x2 y2 z2".
QByteArray DxfLines(const std::vector<std::array<double, 6>>& lines)
{
    QByteArray text = "0\nSECTION\n2\nENTITIES\n";
    for (const auto& l : lines) {
        text += "0\nLINE\n8\n0\n";
        const char* const codes[] = {"10", "20", "30", "11", "21", "31"};
        for (std::size_t i = 0; i < 6; ++i)
            text += QByteArray(codes[i]) + '\n' + QByteArray::number(l[i], 'g', 17) + '\n';
    }
    return text + "0\nENDSEC\n0\nEOF\n";
}

// One EZ record (106 bytes) of a wire from (0, 0, z1) to (0, 0, z2), both
// single digits. The fields are written in place character by character:
// std::string::replace here draws a false -Wrestrict from GCC 12 at -O3.
QByteArray EzRecord(int z1, int z2)
{
    std::string record(104, ' ');
    const auto put = [&record](std::size_t at, std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i)
            record[at + i] = text[i];
    };
    const char from[] = {static_cast<char>('0' + z1), '\0'};
    const char to[] = {static_cast<char>('0' + z2), '\0'};
    put(13, "0");
    put(21, "0");
    put(29, from);
    put(46, "1");
    put(54, "0");
    put(62, to);
    put(70, "      #14");
    put(82, "5");
    put(89, "1");
    put(96, "0");
    return QByteArray::fromStdString(record + "\r\n");
}

// A straight wire whose automatic segment count is about `segments` at the
// frequencies set now.
double LengthOfSegments(double segments)
{
    return segments * std::numbers::pi / (5.0 * AppSettings.MaxWaveNumber);
}

struct ImportFormat {
    const char* name;
    QAction* TForm_Main::*action;
    int filterIndex;
    QString failureBox;
    // A file of two wires that the command imports, and one that it takes
    // back (refused, or failed after a wire was appended) with its boxes.
    std::function<QByteArray()> good;
    std::function<QByteArray()> bad;
    QStringList badBoxes;
};

void PrintTo(const ImportFormat& f, std::ostream* out) { *out << f.name; }

QByteArray DataFile(const char* name)
{
    QFile f(QString::fromLatin1(VELMOR_TEST_DATA_DIR) + u'/' + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const ImportFormat kFormats[] = {
    {"VELMOR", &TForm_Main::File_ImportWiresVELMOR, 1, "Can't open VELMOR .wre file.",
     [] {
         return WireFileOf({{1, 0, 0, 1, 0, 1}, {2, 0, 0, 2, 0, 1}});
     },
     // Cut inside its second wire.
     [] {
         return WireFileOf({{5, 0, 0, 5, 0, 1}, {6, 0, 0, 6, 0, 1}}).chopped(20);
     },
     QStringList{"Can't open VELMOR .wre file."}},
    {"NEC", &TForm_Main::File_ImportWiresNEC, 2, "Can't open or read NEC file.",
     [] {
         return QByteArray("CM two wires over ground\nCE\nGW 1 5 1 0 0 1 0 1 0.001\n"
                           "GW 2 5 2 0 0 2 0 1 0.001\nEX 0 1 3 0 1 0\nFR 0 1 0 0 14.2\nGE 1\n"
                           "RP 0 19 37 1000 0 0 5 10 1\nEN\n");
     },
     [] { return DataFile("nec/not_finite_gw.nec"); },
     QStringList{"Line 1: wire coordinates or length not finite in GW\n"
                 "Nothing was imported from the NEC file."}},
    {"DXF", &TForm_Main::File_ImportWiresDXF, 5, kTableFailure,
     [] {
         return DxfLines({{1, 0, 0, 1, 0, 1}, {2, 0, 0, 2, 0, 1}});
     },
     // The second line passes the model's 65535 segments.
     [] {
         const double l = LengthOfSegments(40000);
         return DxfLines({{5, 0, 0, 5, 0, l}, {6, 0, 0, 6, 0, l}});
     },
     QStringList{kTableFailure}},
    {"MM", &TForm_Main::File_ImportWiresMM, 3, kTableFailure,
     [] { return QByteArray("1 0 0 1 0 1 0.001 5\r\n2 0 0 2 0 1 0.001 5\r\n"); },
     [] { return QByteArray("5 0 0 5 0 1 0.001 40000\r\n6 0 0 6 0 1 0.001 40000\r\n"); },
     QStringList{kTableFailure}},
    {"EZ", &TForm_Main::File_ImportWiresEZ, 3, kTableFailure,
     [] { return EzRecord(0, 1) + EzRecord(1, 2); },
     [] { return DataFile("tables/ez_not_finite.txt"); },
     QStringList{"Wire coordinates or length not finite at line no. 1"}},
};

class ImportUndo : public ExchangeCommands, public ::testing::WithParamInterface<ImportFormat> {};

// Undo after an import that was taken back still takes back the import
// before it.
TEST_P(ImportUndo, TakenBackImportLeavesTheEarlierUndo)
{
    const ImportFormat& f = GetParam();
    TForm_Main& w = Start();
    Put("good", f.good());
    Run(w.*f.action, "good", f.filterIndex);
    ASSERT_TRUE(dialogs.shown.empty()) << dialogs.Texts().join('|').toStdString();
    const int imported = WireCount();
    ASSERT_GE(imported, 1);
    ASSERT_TRUE(w.Undo1->isEnabled());
    const QByteArray snapshot = Get("velmorundo.wre");

    Put("bad", f.bad());
    Run(w.*f.action, "bad", f.filterIndex);
    EXPECT_EQ(dialogs.Texts(), f.badBoxes);
    EXPECT_EQ(WireCount(), imported);
    EXPECT_TRUE(w.Undo1->isEnabled());
    EXPECT_EQ(Get("velmorundo.wre"), snapshot);

    const QString notes = w.MemoSide->toPlainText();
    w.Edit_Undo->trigger();
    EXPECT_EQ(WireCount(), 0);
    EXPECT_FALSE(w.Undo1->isEnabled());
    // The good NEC import, whose lines are in the notes, is the one undone.
    const QString undone =
        f.action == &TForm_Main::File_ImportWiresNEC
            ? QStringLiteral("\nThe import of \"%1\" was undone: its lines above no longer "
                             "describe the model.")
                  .arg(QDir::toNativeSeparators(PathOf("good")))
            : QString();
    EXPECT_EQ(w.MemoSide->toPlainText(), notes + undone);
}

INSTANTIATE_TEST_SUITE_P(Commands, ImportUndo, ::testing::ValuesIn(kFormats), [](const auto& info) {
    return testsupport::TestNamePart(info.param.name);
});

// What the model and the window hold when an allocation fails.
int gWiresAtFault = 0;
bool gStoredAtFault = false;
void NoteFault()
{
    gWiresAtFault = static_cast<int>(ModelWireList->WireCount());
    gStoredAtFault = !AppSettings.Frequencies.empty() && AppSettings.Frequencies.front() == 14.2e6;
}

class ImportAllocationFailure : public ExchangeCommands,
                                public ::testing::WithParamInterface<ImportFormat> {
protected:
    // A window with two wires at 7.1 MHz over a perfect ground, currents
    // computed, and an earlier change that Undo takes back.
    TForm_Main& Prepare()
    {
        window.reset();
        ReleaseModelContainers();
        CreateModelContainers();
        TForm_Main& w = Start();
        ChangeSetup(w, [](SetupValues& v) {
            v.FreqMode = 0;
            v.FreqSingle = FloatToText(7.1 * 1e6 * AppSettings.FrequencyUnitFactor);
            v.SelectGround(1);
            v.GHeight = "0";
        });
        EXPECT_TRUE(w.ApplyConfiguration(&w));
        AddLine(0, 1);
        EXPECT_TRUE(w.WriteUndoSnapshot());
        AddLine(1, 2);
        RebuildGroundContacts();
        w.EnableUndo();
        // The notes, typed before the project is taken as saved (a change of
        // them marks it).
        w.MemoSide->setPlainText(QStringLiteral("my notes\nsecond line"));
        MarkCurrents();
        dialogs.shown.clear();
        return w;
    }

    static QByteArray ModelBytes()
    {
        std::ostringstream out;
        platform::BinaryWriter writer(out);
        WriteWireFile(writer, *ModelWireList, *ModelTransLineList, true);
        return QByteArray::fromStdString(out.str());
    }

    static QStringList PageTexts(const SetupValues& v)
    {
        return {QString::number(v.FreqMode),
                v.FreqSingle,
                v.FreqStart,
                v.FreqStep,
                v.FreqStop,
                QString::number(v.Ground),
                v.GHeight,
                QString::number(v.ZeroOhmGNDs),
                QString::number(v.RealGroundOptions),
                v.GConduct,
                v.GDielr,
                QString::number(v.FarField),
                v.ThetaStart,
                v.ThetaStep,
                v.ThetaStop,
                v.PhiStart,
                v.PhiStep,
                v.PhiStop,
                v.Distance,
                QString::number(v.Excitation),
                QString::number(v.ExactKernel)};
    }

    void WalkAllocations(testsupport::FaultMode mode);

    // What the command wrote to stderr while it ran with the n-th
    // allocation failing as RunFailing does.
    QByteArray RunCapturingStderr(const ImportFormat& f, long failAt, bool& fired,
                                  testsupport::FaultMode mode)
    {
        const QByteArray path = QFile::encodeName(PathOf("stderr.txt"));
        std::fflush(stderr);
        const int file = ::open(path.constData(), O_CREAT | O_TRUNC | O_RDWR, 0600);
        const int saved = ::dup(STDERR_FILENO);
        ::dup2(file, STDERR_FILENO);
        RunFailing(f, failAt, fired, mode);
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        ::close(file);
        return Get("stderr.txt");
    }

    // Runs the command with the n-th allocation after the dialog failing
    // (0: none fails), or every one from it on; the number of allocations
    // counted.
    long RunFailing(const ImportFormat& f, long failAt, bool& fired,
                    testsupport::FaultMode mode = testsupport::FaultMode::Once)
    {
        testsupport::FailingResponder responder(dialogs, failAt, &NoteFault, mode);
        platform::ScopedDialogResponder guard(responder);
        dialogs.QueueFile(PathOf("input"), f.filterIndex);
        (window.get()->*f.action)->trigger();
        fired = responder.fault && responder.fault->Fired();
        const long seen = responder.fault ? responder.fault->Seen() : 0;
        responder.fault.reset();
        return seen;
    }
};

const QString kUndoLost =
    QStringLiteral("The import cannot be undone: the model as it was before could not be kept.\n");

QString MemoryBox(const ImportFormat& f)
{
    return QStringLiteral("Not enough memory to import the %1 file: nothing was imported.")
        .arg(QLatin1String(f.name));
}

// All or nothing at every allocation, failed once or failing from there
// on (a heap that stays exhausted): a failed allocation either takes the
// whole import back (the model, the ground contacts, the settings with the
// results and the change mark, the Setup page, the notes, Undo and its
// snapshot as they were, one box that names the memory), or the import
// stays whole, with Undo for it or a box that says it cannot be undone.
// The program goes on either way.
void ImportAllocationFailure::WalkAllocations(testsupport::FaultMode mode)
{
    const ImportFormat& f = GetParam();
    Prepare();
    Put("input", f.good());
    bool fired = false;
    const long total = RunFailing(f, 0, fired);
    ASSERT_GT(total, 20);
    ASSERT_TRUE(dialogs.shown.empty()) << dialogs.Texts().join('|').toStdString();
    const int importedWires = WireCount();
    ASSERT_EQ(importedWires, 4);

    QByteArray model;
    AppSettingsBlock settings;
    QStringList page;
    QString notes;
    QByteArray snapshot;
    const auto prepare = [&] {
        TForm_Main& w = Prepare();
        model = ModelBytes();
        settings = AppSettings;
        page = PageTexts(w.Setup->Values());
        notes = w.MemoSide->toPlainText();
        snapshot = Get("velmorundo.wre");
        ASSERT_EQ(ModelGNDConnectList->Count(), 1);
    };
    prepare();

    // Points spread over the whole command: the first allocations, the
    // undo snapshot, the reader, the notes, the settings, the repaint and
    // the result steps. A heap that stays exhausted is tried at every
    // allocation of the C heap (at most 400 points, evenly spaced, beyond
    // the first 40).
    const bool heap = mode == testsupport::FaultMode::HeapExhausted;
    const long heapTotal = heap ? RunFailing(f, 0, fired, mode) : 0;
    if (heap) {
        ASSERT_GT(heapTotal, total);
        prepare();
    }
    std::vector<long> points;
    for (long i = 1; i <= 40; ++i)
        points.push_back(i);
    if (heap) {
        const long stride = std::max(1L, (heapTotal - 40) / 400);
        for (long i = 41; i < heapTotal; i += stride)
            points.push_back(i);
    } else {
        for (long i = 1; i < 60; ++i)
            points.push_back(40 + (total - 40) * i / 60);
    }
    int takenBack = 0;
    int whole = 0;
    int afterWires = 0;
    int afterSettings = 0;
    int kept = 0;
    for (const long point : points) {
        SCOPED_TRACE(point);
        dialogs.shown.clear();
        gWiresAtFault = 0;
        gStoredAtFault = false;
        // Once the heap is exhausted no box can be shown: its text goes to
        // stderr.
        const QByteArray stderrText = heap ? RunCapturingStderr(f, point, fired, mode)
                                           : (RunFailing(f, point, fired, mode), QByteArray());
        const auto onStderr = [&](const QString& text) {
            return QString::fromUtf8(stderrText).count(text + u'\n');
        };
        // Past the program's last request (only Qt's own ones follow) the
        // command runs whole.
        if (heap && !fired) {
            EXPECT_EQ(WireCount(), importedWires);
            EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Texts().join('|').toStdString();
            if (::testing::Test::HasFailure())
                break;
            ++whole;
            prepare();
            continue;
        }
        ASSERT_TRUE(fired);
        TForm_Main& w = *window;
        if (WireCount() == importedWires) {
            // Kept whole: with its Undo, or with the box that says why
            // there is none.
            ++kept;
            if (w.Undo1->isEnabled()) {
                EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Texts().join('|').toStdString();
                EXPECT_NE(Get("velmorundo.wre"), snapshot);
            } else {
                ASSERT_EQ(dialogs.shown.size(), 1u) << dialogs.Texts().join('|').toStdString();
                EXPECT_TRUE(dialogs.Texts().front().startsWith(kUndoLost))
                    << dialogs.Texts().front().toStdString();
                EXPECT_TRUE(dialogs.Texts().front().endsWith(QStringLiteral("memory.")))
                    << dialogs.Texts().front().toStdString();
                EXPECT_EQ(Get("velmorundo.wre"), snapshot);
                // The box failed: its text is on stderr.
                if (heap) {
                    EXPECT_EQ(onStderr(kUndoLost.chopped(1)), 1) << stderrText.toStdString();
                }
            }
            if (::testing::Test::HasFailure())
                break;
            prepare();
            continue;
        }
        ++takenBack;
        afterWires += gWiresAtFault > 2;
        afterSettings += gStoredAtFault;
        EXPECT_EQ(dialogs.Texts(), QStringList{MemoryBox(f)});
        // The box failed: its text is on stderr.
        if (heap) {
            EXPECT_EQ(onStderr(MemoryBox(f)), 1) << stderrText.toStdString();
        }
        EXPECT_EQ(ModelBytes(), model);
        EXPECT_EQ(ModelGNDConnectList->Count(), 1);
        // The paint box's canvas is the one the repaint used.
        AppSettingsBlock expected = settings;
        expected.ViewCanvas = AppSettings.ViewCanvas;
        EXPECT_TRUE(AppSettings == expected);
        EXPECT_EQ(AppSettings.ProjectModified, 0);
        EXPECT_EQ(AppSettings.CurrentsDone, 1);
        EXPECT_DOUBLE_EQ(AppSettings.Frequencies.front(), 7.1e6);
        EXPECT_EQ(PageTexts(w.Setup->Values()), page);
        EXPECT_EQ(w.MemoSide->toPlainText(), notes);
        EXPECT_TRUE(w.Undo1->isEnabled());
        EXPECT_TRUE(OwnEnabled(w.PlotCurrents2));
        EXPECT_EQ(Get("velmorundo.wre"), snapshot);
        if (::testing::Test::HasFailure())
            break;
    }
    // Points took the import back after wires were appended and, for the
    // NEC deck, after its frequency was stored; points in the staging of
    // the undo snapshot kept it.
    EXPECT_GT(takenBack, 0);
    EXPECT_GT(afterWires, 0);
    if (f.action == &TForm_Main::File_ImportWiresNEC) {
        EXPECT_GT(afterSettings, 0);
    }
    if (mode == testsupport::FaultMode::Once) {
        EXPECT_GT(kept, 0);
    }

    // Undo still takes back the change made before the imports.
    window->Edit_Undo->trigger();
    EXPECT_EQ(WireCount(), 1);
}

TEST_P(ImportAllocationFailure, AllOrNothingAtEveryPoint)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "operator new is the sanitizer's";
#endif
    WalkAllocations(testsupport::FaultMode::Once);
}

TEST_P(ImportAllocationFailure, AllOrNothingWhenMemoryStaysExhausted)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "operator new is the sanitizer's";
#endif
    WalkAllocations(testsupport::FaultMode::FromThenOn);
}

// The same with every request to the C heap failing from a point on, Qt's
// own included (where its containers throw from inside Qt), and the boxes
// failing with it: the import is still taken back whole, the box's text
// goes to stderr, and the program goes on.
TEST_P(ImportAllocationFailure, AllOrNothingWhenTheHeapStaysExhausted)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "malloc is the sanitizer's";
#endif
    WalkAllocations(testsupport::FaultMode::HeapExhausted);
}

// Refusals in a row, one at every other of the command's first requests: every
// refusal takes again the memory reserve it spent (each next one finds
// one), and the command then runs whole.
TEST_P(ImportAllocationFailure, RefusalsInARowLeaveTheReserveHeld)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "operator new is the sanitizer's";
#endif
    const ImportFormat& f = GetParam();
    Prepare();
    Put("input", f.good());
    const testsupport::HeldReserve reserve;
    ASSERT_TRUE(reserve.Taken());
    int memoryBoxes = 0;
    for (long point = 1; point <= 40; point += 2) {
        SCOPED_TRACE(point);
        dialogs.shown.clear();
        {
            testsupport::FailingResponder responder(
                dialogs, point, &testsupport::SpendReserveAtRefusal, testsupport::FaultMode::Once);
            platform::ScopedDialogResponder guard(responder);
            dialogs.QueueFile(PathOf("input"), f.filterIndex);
            (window.get()->*f.action)->trigger();
            ASSERT_TRUE(responder.fault && responder.fault->Fired());
            responder.fault.reset();
        }
        memoryBoxes += dialogs.Texts().contains(MemoryBox(f)) ? 1 : 0;
        EXPECT_TRUE(reserve.Held());
        if (::testing::Test::HasFailure())
            return;
        Prepare();
    }
    EXPECT_GT(memoryBoxes, 1);
    EXPECT_EQ(reserve.RefusalsWithoutReserve(), 0);
    bool fired = false;
    RunFailing(f, 0, fired);
    EXPECT_EQ(WireCount(), 4);
}

INSTANTIATE_TEST_SUITE_P(Commands, ImportAllocationFailure, ::testing::ValuesIn(kFormats),
                         [](const auto& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

// ---- Export ----

struct ExportCase {
    const char* name;
    int filterIndex;
    const char* firstLine;
};

class ExportFilters : public ExchangeCommands, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(ExportFilters, TheFilterChoosesTheFormat)
{
    TForm_Main& w = Start();
    AddLine(0, 1);
    dialogs.QueueFile(PathOf("out.any"), GetParam().filterIndex);
    w.File_ExportWires->trigger();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(Get("out.any").startsWith(GetParam().firstLine)) << Get("out.any").toStdString();
    EXPECT_EQ(w.SaveDialog2.filterIndex, GetParam().filterIndex);
    EXPECT_EQ(w.SaveDialog2.fileName, PathOf("out.any"));
    EXPECT_EQ(AppSettings.ProjectModified, 0);
    EXPECT_FALSE(Exists("velmorundo.wre"));
}

INSTANTIATE_TEST_SUITE_P(
    Filters, ExportFilters,
    ::testing::Values(ExportCase{"Text", 1, "CM VELMOR Studio\nCM \nCE\nGW 1 "},
                      ExportCase{"NEC", 2, "CM VELMOR Studio\nCM \nCE\nGW 1 "},
                      ExportCase{"DXF", 3, "0\nSECTION\n2\nENTITIES\n0\nLINE"},
                      ExportCase{"SCE", 4, "// VELMOR Studio\n// \n//\n"},
                      ExportCase{"All", 5, "CM VELMOR Studio\nCM \nCE\nGW 1 "}),
    [](const auto& info) { return testsupport::TestNamePart(info.param.name); });

TEST_F(ExchangeCommands, ExportDialogStartsAtUntitledNec)
{
    TForm_Main& w = Start();
    dialogs.QueueFileCancel();
    w.File_ExportWires->trigger();
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_TRUE(dialogs.fileDialogs[0].save);
    EXPECT_EQ(dialogs.fileDialogs[0].request.fileName, "Untitled.nec");
    EXPECT_EQ(dialogs.fileDialogs[0].request.filterIndex, 2);
    EXPECT_EQ(dialogs.fileDialogs[0].request.title, "Save");
}

TEST_F(ExchangeCommands, ExportIntoAMissingFolderIsReported)
{
    TForm_Main& w = Start();
    AddLine(0, 1);
    dialogs.QueueFile(PathOf("nowhere/out.nec"), 2);
    w.File_ExportWires->trigger();
    EXPECT_EQ(dialogs.Texts(), QStringList{"Can't save NEC file."});
}

// The export refused memory at each request in turn, twice in a row, in
// each format: the box says "Not enough memory." and that the file was not
// saved, the reserve is taken again, the old file stays whole with no
// temporary file beside it, and the next export writes it.
TEST_F(ExchangeCommands, ExportRefusedMemorySaysSoAndKeepsTheOldFile)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "operator new is the sanitizer's";
#endif
    TForm_Main& w = Start();
    AddLine(0, 1);
    const testsupport::HeldReserve reserve;
    ASSERT_TRUE(reserve.Taken());
    for (const char* name : {"out.nec", "out.dxf", "out.sce"}) {
        SCOPED_TRACE(name);
        // The boxes shown but the dialog's question about replacing the file.
        const auto BoxesButReplaceQuestions = [&] {
            QStringList boxes;
            for (const QString& text : dialogs.Texts())
                if (!text.endsWith(QStringLiteral("Do you want to replace it?")))
                    boxes << text;
            return boxes;
        };
        const auto prepare = [&] {
            Put(name, "old");
            dialogs.shown.clear();
            dialogs.QueueFile(PathOf(name), 2);
        };
        // The export itself: its action applies the Setup page first, whose
        // own requests are not this test's.
        const int refused = testsupport::RefuseEachRequestTwice(
            prepare, [&] { w.File_ExportWiresExecute(); },
            [&] {
                EXPECT_EQ(BoxesButReplaceQuestions(),
                          QStringList{"Not enough memory. The file was not saved."})
                    << dialogs.Texts().join('|').toStdString();
                EXPECT_TRUE(reserve.Held());
                EXPECT_EQ(Get(name), QByteArray("old"));
                EXPECT_FALSE(QFile::exists(PathOf(name) + ".tmp~"));
            });
        EXPECT_GT(refused, 1);
        if (HasFailure())
            return;
        prepare();
        w.File_ExportWires->trigger();
        EXPECT_TRUE(BoxesButReplaceQuestions().isEmpty())
            << dialogs.Texts().join('|').toStdString();
        EXPECT_NE(Get(name), QByteArray("old"));
    }
    EXPECT_EQ(reserve.RefusalsWithoutReserve(), 0);
}

// A typed known extension decides the format; the filter decides for any
// other name, and a bare name gets the chosen filter's extension.
TEST_F(ExchangeCommands, ExportExtensionDecidesBeforeTheFilter)
{
    struct Case {
        const char* typed;
        int filterIndex;
        const char* written;
        const char* start;
    };
    const Case cases[] = {
        {"model.dxf", 2, "model.dxf", "0\nSECTION\n2\nENTITIES\n"},
        {"model.DXF", 1, "model.DXF", "0\nSECTION\n2\nENTITIES\n"},
        {"model.nec", 3, "model.nec", "CM VELMOR Studio\n"},
        {"model.txt", 4, "model.txt", "CM VELMOR Studio\n"},
        {"model.sce", 2, "model.sce", "// VELMOR Studio\n"},
        {"model", 3, "model.dxf", "0\nSECTION\n2\nENTITIES\n"},
        {"model.v2", 4, "model.v2", "// VELMOR Studio\n"},
    };
    TForm_Main& w = Start();
    AddLine(0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.QueueFile(PathOf(c.typed), c.filterIndex);
        w.File_ExportWires->trigger();
        EXPECT_TRUE(Get(c.written).startsWith(c.start)) << Get(c.written).toStdString();
        QFile::remove(PathOf(c.written));
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

// A curved wire goes out as its chain with what sits on it: no warning.
TEST_F(ExchangeCommands, ExportOfACurvedWireWritesItsChain)
{
    TForm_Main& w = Start();
    auto h = std::make_unique<Helix>();
    h->SetSectionAndMaterial(20, 0, 1e-3, 0, 0, 1, 1, 0);
    h->SetByStartRadiusPitchTurns(5, 5, 0, 0.1, 0.05, 3, 0, 0, 0, true);
    auto s = std::make_unique<WireSource>();
    s->Amplitude = 1;
    h->SetSource(std::move(s), 2);
    ModelWireList->Append(std::move(h));
    AddLine(0, 1);
    dialogs.QueueFile(PathOf("out.nec"), 2);
    w.File_ExportWires->trigger();
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Texts().join('|').toStdString();
    const QByteArray deck = Get("out.nec");
    EXPECT_EQ(deck.count("\nGW 1 1 "), 20);
    EXPECT_TRUE(deck.contains("\nGW 2 5 "));
    EXPECT_TRUE(deck.contains("\nEX 0 1 3 0 1.4142136 0\n"));
}

// ---- NEC import ----

struct NecSetupCase {
    const char* name;
    const char* deck;
    std::function<void(TForm_Main&)> check;
};

QString Shown(double value, double factor = 1.0) { return FloatToText(value * factor); }

class NecImportSetup : public ExchangeCommands,
                       public ::testing::WithParamInterface<NecSetupCase> {};

TEST_P(NecImportSetup, CarriesTheCardsIntoTheSetupPage)
{
    TForm_Main& w = Start();
    AppSettings.LengthUnitFactor = 1.0;
    AppSettings.RadiusUnitFactor = 1000.0;
    Put("deck.nec", GetParam().deck);
    Run(w.File_ImportWiresNEC, "deck.nec", 2);
    GetParam().check(w);
}

void FullRange(TForm_Main& w, const char* thetaStop)
{
    EXPECT_EQ(w.Setup->Values().FarField, 0);
    EXPECT_EQ(w.Setup->Values().ThetaStart, "0");
    EXPECT_EQ(w.Setup->Values().ThetaStop, thetaStop);
    EXPECT_EQ(w.Setup->Values().PhiStart, "0");
    EXPECT_EQ(w.Setup->Values().PhiStop, "360");
}

double F() { return AppSettings.FrequencyUnitFactor * 1e6; }

INSTANTIATE_TEST_SUITE_P(
    Decks, NecImportSetup,
    ::testing::Values(
        NecSetupCase{"SingleFrequencyFreeSpace", "GE 0\nFR 0 1 0 0 14.2\n",
                     [](TForm_Main& w) {
                         EXPECT_EQ(w.Setup->Values().FreqMode, 0);
                         EXPECT_EQ(w.Setup->Values().FreqSingle, Shown(14.2, F()));
                         EXPECT_EQ(w.Setup->Values().Ground, 0);
                         FullRange(w, "180");
                         EXPECT_DOUBLE_EQ(AppSettings.Frequencies.front(), 14.2e6);
                     }},
        NecSetupCase{"LinearSweep", "FR 0 11 0 0 10 1\n",
                     [](TForm_Main& w) {
                         EXPECT_EQ(w.Setup->Values().FreqMode, 2);
                         EXPECT_EQ(w.Setup->Values().LinLog, 0);
                         EXPECT_EQ(w.Setup->Values().FreqStart, Shown(10, F()));
                         EXPECT_EQ(w.Setup->Values().FreqStep, Shown(1, F()));
                         EXPECT_EQ(w.Setup->Values().FreqStop, Shown(20, F()));
                         EXPECT_EQ(AppSettings.FrequencyCount, 11);
                     }},
        NecSetupCase{"LogSweep", "FR 1 5 0 0 1 2\n",
                     [](TForm_Main& w) {
                         EXPECT_EQ(w.Setup->Values().LinLog, 1);
                         EXPECT_EQ(w.Setup->Values().FreqStep, "2");
                         EXPECT_EQ(w.Setup->Values().FreqStop, Shown(16, F()));
                         EXPECT_EQ(AppSettings.FrequencyCount, 5);
                     }},
        NecSetupCase{"FactorMissing", "FR 1 5 0 0 10\n",
                     [](TForm_Main& w) {
                         EXPECT_EQ(w.Setup->Values().FreqMode, 0);
                         EXPECT_EQ(w.Setup->Values().FreqSingle, Shown(10, F()));
                         EXPECT_TRUE(w.MemoSide->toPlainText().contains(
                             "Line 1: invalid frequency multiplication factor in FR"));
                     }},
        NecSetupCase{"NoFrequencyCard", "GW 1 5 0 0 0 0 0 1 0.001\n",
                     [](TForm_Main& w) {
                         EXPECT_EQ(w.Setup->Values().FreqSingle, Shown(2.998e8, 1e-6 * F()));
                         EXPECT_EQ(ModelWireList->WireCount(), 1u);
                     }},
        NecSetupCase{"PerfectGroundPattern",
                     "GW 1 5 0 0 0 0 0 1 0.001\nGE 1\nRP 0 37 73 1000 0 0 5 5 1\n",
                     [](TForm_Main& w) {
                         EXPECT_EQ(w.Setup->Values().Ground, 1);
                         EXPECT_EQ(w.Setup->Values().GHeight, "0");
                         EXPECT_TRUE(w.Setup->Values().ZeroOhmGNDs);
                         EXPECT_EQ(w.Setup->Values().FarField, 0);
                         EXPECT_EQ(w.Setup->Values().ThetaStop, "180");
                         EXPECT_EQ(w.Setup->Values().ThetaStep, "5");
                         EXPECT_EQ(w.Setup->Values().PhiStop, "360");
                         EXPECT_EQ(w.Setup->Values().PhiStep, "5");
                         EXPECT_EQ(w.Setup->Values().Distance, "1");
                     }},
        NecSetupCase{"GroundPlaneWithoutJoins", "GE -1\n",
                     [](TForm_Main& w) {
                         EXPECT_EQ(w.Setup->Values().Ground, 1);
                         EXPECT_FALSE(w.Setup->Values().ZeroOhmGNDs);
                         FullRange(w, "90");
                     }},
        NecSetupCase{"HorizontalCut", "GE 0\nRP 0 1 73 1000 90 0 0 5 0\n",
                     [](TForm_Main& w) {
                         EXPECT_EQ(w.Setup->Values().FarField, 2);
                         EXPECT_EQ(w.Setup->Values().ThetaStart, "90");
                         EXPECT_EQ(w.Setup->Values().ThetaStop, "90");
                         EXPECT_EQ(w.Setup->Values().ThetaStep, "5");
                         EXPECT_EQ(w.Setup->Values().PhiStop, "360");
                         EXPECT_EQ(w.Setup->Values().Distance, "1");
                     }},
        NecSetupCase{"RadialScreen", "GE 0\nGN 2 16 0 0 13 0.005 2.5 0.001\n",
                     [](TForm_Main& w) {
                         EXPECT_EQ(w.Setup->Values().Ground, 2);
                         EXPECT_EQ(
                             w.Setup->ControlsForTests().ComboBox_RealGroundOptions->currentText(),
                             "Radial wire ground screen");
                         EXPECT_EQ(w.Setup->Values().RealGroundType, 0);
                         EXPECT_EQ(w.Setup->Values().RadialsNumber, "16");
                         EXPECT_EQ(w.Setup->Values().RadialsLength, "2.5");
                         EXPECT_EQ(w.Setup->Values().RadialsRadius, "1");
                         EXPECT_FALSE(w.Setup->ControlsForTests().Edit_RadialsNumber->isHidden());
                         EXPECT_FALSE(w.Setup->ControlsForTests().Label_RadialsRadius->isHidden());
                         EXPECT_FALSE(w.Setup->ControlsForTests().CheckBox_ZeroOhmGNDs->isHidden());
                         EXPECT_EQ(w.Setup->Values().GDielr, "13");
                         EXPECT_EQ(w.Setup->Values().GConduct, "0.005");
                     }},
        NecSetupCase{"SommerfeldGround", "GE 0\nGN 2 0 0 0 13 0.005 0 0\n",
                     [](TForm_Main& w) {
                         EXPECT_EQ(w.Setup->Values().Ground, 2);
                         EXPECT_EQ(
                             w.Setup->ControlsForTests().ComboBox_RealGroundOptions->currentText(),
                             "Sommerfeld-Wait/Asymptotic");
                         EXPECT_TRUE(w.Setup->ControlsForTests().Edit_RadialsNumber->isHidden());
                         EXPECT_TRUE(w.Setup->ControlsForTests().Label_RadialsNumber->isHidden());
                         EXPECT_EQ(AppSettings.EnvironmentKind, 2);
                         EXPECT_DOUBLE_EQ(AppSettings.GroundEpsR, 13);
                     }},
        NecSetupCase{"ReflectionGround", "GE 0\nGN 0 0 0 0 4 0.001 0 0\n",
                     [](TForm_Main& w) {
                         EXPECT_EQ(
                             w.Setup->ControlsForTests().ComboBox_RealGroundOptions->currentText(),
                             "Reflection Coeff./Asymptotic");
                         EXPECT_TRUE(w.Setup->ControlsForTests().CheckBox_ZeroOhmGNDs->isHidden());
                     }},
        NecSetupCase{"KernelOff", "GW 1 5 0 0 0 0 0 1 0.001\nEK -1\n",
                     [](TForm_Main& w) {
                         EXPECT_FALSE(w.Setup->Values().ExactKernel);
                         EXPECT_EQ(AppSettings.ExactKernel, 0);
                     }},
        NecSetupCase{"KernelOnWithoutAMessage", "GW 1 5 0 0 0 0 0 1 0.001\nEK\nKH 0.01\n",
                     [](TForm_Main& w) {
                         EXPECT_TRUE(w.Setup->Values().ExactKernel);
                         EXPECT_EQ(AppSettings.ExactKernel, 1);
                         EXPECT_FALSE(w.MemoSide->toPlainText().contains("REPORT"));
                     }},
        NecSetupCase{"CommentsReachTheNotes", "CM first comment\nCE\n",
                     [](TForm_Main& w) {
                         EXPECT_TRUE(w.MemoSide->toPlainText().contains("first comment"));
                         EXPECT_EQ(w.Setup->Values().Excitation, 0);
                     }}),
    [](const auto& info) { return testsupport::TestNamePart(info.param.name); });

class NecImportCommand : public ExchangeCommands {
protected:
    TForm_Main& StartAt(const char* frequency)
    {
        TForm_Main& w = Start();
        ChangeSetup(w, [&](SetupValues& v) {
            v.FreqMode = 0;
            v.FreqSingle = Shown(std::atof(frequency), F());
        });
        EXPECT_TRUE(w.ApplyConfiguration(&w));
        AddLine(0, 1);
        MarkCurrents();
        w.DisableUndo();
        return w;
    }
};

TEST_F(NecImportCommand, FileWithoutCardsOrWiresKeepsResultsAtTheSameFrequency)
{
    TForm_Main& w = StartAt("299.8");
    Put("empty.nec", "CM nothing\nEN\n");
    const QByteArray snapshot = Get("velmorundo.wre");
    Run(w.File_ImportWiresNEC, "empty.nec", 2);
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
    EXPECT_FALSE(w.Undo1->isEnabled());
    EXPECT_EQ(Get("velmorundo.wre"), snapshot);
}

TEST_F(NecImportCommand, FileWithoutCardsOrWiresAppliesTheDefaultFrequency)
{
    TForm_Main& w = StartAt("300");
    Put("empty.nec", "CM nothing\nEN\n");
    Run(w.File_ImportWiresNEC, "empty.nec", 2);
    EXPECT_EQ(AppSettings.CurrentsDone, 0);
    EXPECT_TRUE(w.Undo1->isEnabled());
    EXPECT_DOUBLE_EQ(AppSettings.Frequencies.front(), 2.998e8);
}

TEST_F(NecImportCommand, UndoRestoresWiresAndFrequenciesFromBefore)
{
    TForm_Main& w = StartAt("299.8");
    Put("deck.nec", "GW 1 5 1 0 0 1 0 1 0.001\nFR 0 1 0 0 14.2\n");
    Run(w.File_ImportWiresNEC, "deck.nec", 2);
    ASSERT_EQ(WireCount(), 2);
    ASSERT_DOUBLE_EQ(AppSettings.Frequencies.front(), 14.2e6);
    ASSERT_TRUE(w.Undo1->isEnabled());
    w.Edit_Undo->trigger();
    EXPECT_EQ(WireCount(), 1);
    EXPECT_DOUBLE_EQ(AppSettings.Frequencies.front(), 299.8e6);
}

// Undo leaves the notes as they are: the lines of the import it takes back
// (a coincident pair among them, with one of its wires gone now) stay, and
// a line of its own says that the import was undone. Only the Undo of the
// import says so: after a later change its Undo takes that change back.
struct UndoneImport {
    const char* name;
    bool laterChange;  // a change of the model after the import
    int wiresAfterUndo;
    bool undoneLine;
};

void PrintTo(const UndoneImport& c, std::ostream* out) { *out << c.name; }

class NecImportUndo : public NecImportCommand,
                      public ::testing::WithParamInterface<UndoneImport> {};

TEST_P(NecImportUndo, UndoneImportSaysSoBelowItsLines)
{
    const UndoneImport& c = GetParam();
    TForm_Main& w = StartAt("299.8");
    // The user's own text stays whatever the program writes.
    w.MemoSide->setPlainText(QStringLiteral("my notes"));
    Put("deck.nec", "CM on the wire there\nCE\nGW 1 5 0 0 0 0 0 1 0.001\nEN\n");
    Run(w.File_ImportWiresNEC, "deck.nec", 2);
    ASSERT_EQ(WireCount(), 2);
    const QString imported = w.MemoSide->toPlainText();
    ASSERT_TRUE(imported.startsWith("my notes\n on the wire there")) << imported.toStdString();
    ASSERT_TRUE(imported.contains("\n1 pair of wires coincides or overlaps: 1-2."))
        << imported.toStdString();
    if (c.laterChange) {
        ASSERT_TRUE(w.WriteUndoSnapshot());
        AddLine(5, 6);
        w.EnableUndo();
    }
    ASSERT_TRUE(w.Undo1->isEnabled());
    w.Edit_Undo->trigger();
    EXPECT_EQ(WireCount(), c.wiresAfterUndo);
    const QString undone = QStringLiteral("\nThe import of \"%1\" was undone: its lines above no "
                                          "longer describe the model.")
                               .arg(QDir::toNativeSeparators(PathOf("deck.nec")));
    EXPECT_EQ(w.MemoSide->toPlainText(), c.undoneLine ? imported + undone : imported);
}

INSTANTIATE_TEST_SUITE_P(Commands, NecImportUndo,
                         ::testing::Values(UndoneImport{"UndoOfTheImport", false, 1, true},
                                           UndoneImport{"UndoOfALaterChange", true, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NecImportCommand, UnreadableFileIsReportedWithoutASnapshot)
{
    TForm_Main& w = StartAt("299.8");
    const QByteArray snapshot = Get("velmorundo.wre");
    Run(w.File_ImportWiresNEC, "absent.nec", 2);
    EXPECT_EQ(dialogs.Texts(), QStringList{"Can't open or read NEC file."});
    EXPECT_EQ(Get("velmorundo.wre"), snapshot);
    EXPECT_EQ(WireCount(), 1);
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
}

TEST_F(NecImportCommand, GroundContactsAreRebuilt)
{
    TForm_Main& w = Start();
    Put("mono.nec", "GW 1 5 0 0 0 0 0 1 0.001\nGE 1\n");
    Run(w.File_ImportWiresNEC, "mono.nec", 2);
    EXPECT_EQ(AppSettings.EnvironmentKind, 1);
    EXPECT_EQ(ModelGNDConnectList->Count(), 1);
}

TEST_F(NecImportCommand, RefusedPageStillDropsTheResultsOfTheNewWires)
{
    TForm_Main& w = StartAt("299.8");
    Put("bad.nec", "GW 1 5 1 0 0 1 0 1 0.001\nGE 0\nGN 0 0 0 0 0 0.005 0 0\n");
    Run(w.File_ImportWiresNEC, "bad.nec", 2);
    EXPECT_EQ(WireCount(), 2);
    EXPECT_EQ(AppSettings.CurrentsDone, 0);
    EXPECT_TRUE(w.Undo1->isEnabled());
    EXPECT_GE(dialogs.shown.size(), 2u);  // the card report and Apply's refusal
}

// A deck with errors: the box points to the notes, whose report ends with
// what the model took and what it did not: the wires and sources added, the
// settings the deck carries (those equal to what was set are taken
// unchanged), the cards with errors and those not supported. The change
// before the import was the removal of the wire the window started with; an
// import that changed nothing leaves its Undo, one that changed something
// is the Undo step itself.
struct ReportedDeck {
    const char* name;
    const char* start;  // MHz, before the import
    const char* deck;
    int wires;         // after the import
    double frequency;  // MHz, after the import
    // What the import adds to the Note panel: the comments, the report's
    // lines, its closing sentences and the two lines of what was taken.
    const char* comments;
    const char* report;
    const char* closing;
    const char* summary;
    int wiresAfterUndo;
    double frequencyAfterUndo;  // MHz
    // The box's whole text; nullptr: it starts with NecImportErrorBoxText().
    const char* box = nullptr;
};

void PrintTo(const ReportedDeck& c, std::ostream* out) { *out << c.name; }

class NecImportReport : public NecImportCommand,
                        public ::testing::WithParamInterface<ReportedDeck> {};

TEST_P(NecImportReport, EndsWithWhatWasTaken)
{
    const ReportedDeck& c = GetParam();
    TForm_Main& w = StartAt(c.start);
    ASSERT_TRUE(w.WriteUndoSnapshot());
    ModelWireList->Clear();
    w.EnableUndo();
    Put("deck.nec", c.deck);
    const QString before = w.MemoSide->toPlainText();
    dialogs.shown.clear();
    Run(w.File_ImportWiresNEC, "deck.nec", 2);

    ASSERT_EQ(dialogs.shown.size(), 1u);
    if (c.box != nullptr) {
        EXPECT_EQ(dialogs.Texts().front().toStdString(), c.box);
    } else {
        EXPECT_TRUE(dialogs.Texts().front().startsWith(NecImportErrorBoxText()))
            << dialogs.Texts().front().toStdString();
    }
    EXPECT_EQ(WireCount(), c.wires);
    EXPECT_DOUBLE_EQ(AppSettings.Frequencies.front(), c.frequency * 1e6);
    const QString added = QString::fromLatin1(c.comments) +
                          QStringLiteral("\nNEC ERROR REPORT\n----------------------------\n") +
                          QString::fromLatin1(c.report) + u'\n' + QString::fromLatin1(c.closing) +
                          QString::fromLatin1(c.summary);
    const QString notes = w.MemoSide->toPlainText();
    EXPECT_TRUE(notes.startsWith(before));
    EXPECT_EQ(notes.mid(before.size()).toStdString(), (u'\n' + added).toStdString());

    ASSERT_TRUE(w.Undo1->isEnabled());
    w.Edit_Undo->trigger();
    EXPECT_EQ(WireCount(), c.wiresAfterUndo);
    EXPECT_DOUBLE_EQ(AppSettings.Frequencies.front(), c.frequencyAfterUndo * 1e6);
}

const char* const kTlClosing =
    "If 'TL' lines are present, they will not be imported until the errors are corrected.\n";

const ReportedDeck kReportedDecks[] = {
    {"WireAndFrequencyTaken", "6",
     "GW 1 5 1 0 0 1 0 1 0.001\nGW 2 abc 2 0 0 2 0 1 0.001\nFR 0 1 0 0 300\n", 1, 300, "",
     "Line 2: incomplete GW command\n", kTlClosing,
     "Taken from the NEC file: 1 wire, the frequency 300 MHz.\n"
     "Not taken: the ground, the far-field pattern, the card of line 2.",
     0, 6},
    {"OnlyTheFrequencyTaken", "6", "GW 2 abc 2 0 0 2 0 1 0.001\nFR 0 1 0 0 300\n", 0, 300, "",
     "Line 1: incomplete GW command\n", kTlClosing,
     "Taken from the NEC file: the frequency 300 MHz.\n"
     "Not taken: any wire, the ground, the far-field pattern, the card of line 1.",
     0, 6},
    // The deck's frequency is the one set: taken, unchanged. Nothing of the
    // model changed: Undo still takes back the removal.
    {"TheSameFrequencyTakenUnchanged", "6", "GW 2 abc 2 0 0 2 0 1 0.001\nFR 0 1 0 0 6\n", 0, 6, "",
     "Line 1: incomplete GW command\n", kTlClosing,
     "Taken from the NEC file: the frequency 6 MHz (unchanged).\n"
     "Not taken: any wire, the ground, the far-field pattern, the card of line 1.",
     1, 6},
    {"SweepGroundAndPatternTaken", "6",
     "GW 1 5 0 0 0 0 0 1 0.001\nGW 2 5 1 0 0 1 0 1 -1\nGE 1\nFR 0 3 0 0 10 5\n"
     "RP 0 10 10 1000 0 0 10 36\n",
     1, 10, "", "Line 2: invalid wire radius in GW\n", kTlClosing,
     "Taken from the NEC file: 1 wire, the frequencies 10 to 20 MHz, the ground, the "
     "far-field pattern.\n"
     "Not taken: the card of line 2.",
     0, 6},
    // A good wire with its source, a malformed wire, a card not supported,
    // the ground and the frequency both as set, no pattern card.
    {"SourceTakenAndTheCardNotSupportedNamed", "300",
     "CM a dipole\nCE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGW 2 abc 1 0 0 1 0 1 0.001\n"
     "GR 2 90\nGE 0\nEX 0 1 6 0 1 0\nFR 0 1 0 0 300\nEN\n",
     1, 300, " a dipole\n", "Line 4: incomplete GW command\nLine 5: GR command not supported\n",
     "If 'TL' lines are present, they will not be imported until the errors are corrected.\n"
     "The model differs from the NEC file: the GR card(s) are not supported.\n",
     "Taken from the NEC file: 1 wire, 1 source, the frequency 300 MHz (unchanged), the ground "
     "(unchanged).\n"
     "Not taken: the far-field pattern, the cards of lines 4, 5.",
     0, 300},
    // A line's two port markers are no loads: one load, one line.
    {"TheLinesPortsAreNoLoads", "300",
     "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGW 2 11 0.2 0 -0.25 0.2 0 0.25 0.001\nGR 2 90\nGE 0\n"
     "LD 4 1 3 3 50 0\nTL 1 6 2 6 50 0.2\nEX 0 1 4 0 1 0\nFR 0 1 0 0 300\n",
     2, 300, "", "Line 3: GR command not supported\n",
     "The model differs from the NEC file: the GR card(s) are not supported.\n",
     "Taken from the NEC file: 2 wires, 1 source, 1 load, 1 transmission line, the frequency "
     "300 MHz (unchanged), the ground (unchanged).\n"
     "Not taken: the far-field pattern, the card of line 3.",
     0, 300,
     "The model differs from the NEC file: the GR card(s) are not supported.\n"
     "Please check the Note panel in the Setup tab for a detailed report."},
    // Two lines, the second ending on no segment: the error keeps both out,
    // and the notes name both; the good line's port markers are no loads.
    {"ALineNotTakenIsNamed", "300",
     "CM Two lines\nCE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGW 2 11 0.2 0 -0.25 0.2 0 0.25 0.001\n"
     "GE 0\nTL 1 6 2 6 50 0.2\nTL 1 6 9 6 50 0.2\nEX 0 1 3 0 1 0\nFR 0 1 0 0 300 0\nEN\n",
     2, 300, " Two lines\n", "Line 7: line end on no wire segment in TL\n", kTlClosing,
     "Taken from the NEC file: 2 wires, 1 source, the frequency 300 MHz (unchanged), the ground "
     "(unchanged).\n"
     "Not taken: the far-field pattern, the cards of lines 6, 7.",
     0, 300,
     "Error in NEC file.\nPlease check the Note panel in the Setup tab for a detailed report."},
    // An error makes no line, and so no port: the LD card on the line's
    // segment is taken as written, and no note speaks of a port.
    {"ALineNotMadeLeavesItsSegmentToTheLoad", "300",
     "CM A deck with an error\nCE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGW 2 abc 0 0 0 0 0 1 0.001\n"
     "GW 3 11 0.2 0 -0.25 0.2 0 0.25 0.001\nLD 4 1 6 6 50 10\nTL 1 6 3 6 50 0.2\nGE 0\n"
     "EX 0 1 3 0 1 0\nFR 0 1 0 0 300 0\nEN\n",
     2, 300, " A deck with an error\n", "Line 4: incomplete GW command\n", kTlClosing,
     "Taken from the NEC file: 2 wires, 1 source, 1 load, the frequency 300 MHz (unchanged), the "
     "ground (unchanged).\n"
     "Not taken: the far-field pattern, the cards of lines 4, 7.",
     0, 300,
     "Error in NEC file.\nPlease check the Note panel in the Setup tab for a detailed report."},
    // The amplitude bound is the model's, on the rms value: a card of 1e-100
    // (7.07e-101 V rms) is refused and named. No decimal comma in sight: the
    // box says nothing of it.
    {"ASourceBelowTheBoundIsNamed", "300",
     "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 6 0 1e-100 0\nFR 0 1 0 0 300\n", 1, 300, "",
     "Line 3: source amplitude (RMS) outside 1E-100 to 1E100 in EX\n", kTlClosing,
     "Taken from the NEC file: 1 wire, the frequency 300 MHz (unchanged), the ground "
     "(unchanged).\n"
     "Not taken: the far-field pattern, the card of line 3.",
     0, 300,
     "Error in NEC file.\nPlease check the Note panel in the Setup tab for a detailed report."},
    // A load card with a field that cannot be read ("1O" for 10) is not
    // taken, and the summary counts no load of it.
    {"ALoadCardThatCannotBeReadLoadsNothing", "300",
     "CM Loaded dipole\nCE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 6 0 1 0\n"
     "FR 0 1 0 0 300\nLD 0 1 1O 0 50 0 0\nEN\n",
     1, 300, " Loaded dipole\n", "Line 7: incomplete LD command\n", kTlClosing,
     "Taken from the NEC file: 1 wire, 1 source, the frequency 300 MHz (unchanged), the ground "
     "(unchanged).\n"
     "Not taken: the far-field pattern, the card of line 7.",
     0, 300,
     "Error in NEC file.\nPlease check the Note panel in the Setup tab for a detailed report."},
    // A deck written with decimal commas: the box names the likely cause.
    {"ADecimalCommaIsNamedInTheBox", "300", "GW 1 11 0 0 -0,25 0 0 0,25 0,001\nFR 0 1 0 0 300\n", 0,
     300, "", "Line 1: invalid wire radius in GW\n", kTlClosing,
     "Taken from the NEC file: the frequency 300 MHz (unchanged).\n"
     "Not taken: any wire, the ground, the far-field pattern, the card of line 1.",
     1, 300,
     "Error in NEC file.\nPlease check the Note panel in the Setup tab for a detailed report.\n \n"
     "The file seems to write numbers with a decimal comma (line 1: \"-0,25\"). NEC cards take "
     "a decimal point (0.25): a comma separates two fields."},
};

INSTANTIATE_TEST_SUITE_P(Decks, NecImportReport, ::testing::ValuesIn(kReportedDecks),
                         [](const auto& info) { return std::string(info.param.name); });

// An LD card whose only segment is a TL port is not taken: the report says
// why, the box that the model differs, and the summary lists the card.
TEST_F(NecImportCommand, LoadOnALinePortIsNamedAsNotTaken)
{
    TForm_Main& w = StartAt("300");
    ModelWireList->Clear();
    Put("deck.nec", "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGW 3 11 0.2 0 -0.25 0.2 0 0.25 0.001\n"
                    "GE 0\nLD 4 1 6 6 50 10\nTL 1 6 3 6 50 0.2\nEX 0 1 3 0 1 0\n"
                    "FR 0 1 0 0 300 0\nEN\n");
    dialogs.shown.clear();
    Run(w.File_ImportWiresNEC, "deck.nec", 2);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.Texts().front().startsWith(
        "The model differs from the NEC file: LD loads on TL port segments are not imported."));
    const QString notes = w.MemoSide->toPlainText();
    EXPECT_TRUE(notes.contains("Line 4: LD load on segment 6 of tag 1 not imported: a segment "
                               "holds a load or a TL port, not both, and the port is kept"))
        << notes.toStdString();
    const qsizetype notTaken = notes.lastIndexOf("Not taken: ");
    ASSERT_GE(notTaken, 0) << notes.toStdString();
    EXPECT_TRUE(notes.mid(notTaken).section(u'\n', 0, 0).endsWith(", the card of line 4."))
        << notes.toStdString();
    EXPECT_EQ(ModelTransLineList->Count(), 1);
}

// The card lines the summary's "Not taken" names, from the last summary in
// the notes.
std::vector<int> NotTakenCardLines(const QString& notes)
{
    const qsizetype at = notes.lastIndexOf("Not taken: ");
    if (at < 0)
        return {};
    QString line = notes.mid(at).section(u'\n', 0, 0);
    std::vector<int> numbers;
    for (const char* lead : {"the card of line ", "the cards of lines "}) {
        const qsizetype from = line.indexOf(QLatin1String(lead));
        if (from < 0)
            continue;
        QString rest = line.mid(from + qsizetype(std::strlen(lead)));
        rest.chop(1);  // the closing full stop
        for (const QString& number : rest.split(QStringLiteral(", ")))
            numbers.push_back(number.toInt());
    }
    return numbers;
}

// A card reported with an error that the model still holds (its source, its
// coat, its settings, the copies it made) is not listed under "Not taken":
// what it gave is counted under what was taken, and its error stays in the
// report.
struct TakenWithError {
    const char* name;
    const char* deck;
    int line;
    const char* error;
    std::function<void(TForm_Main&)> effect;
};

void PrintTo(const TakenWithError& c, std::ostream* out) { *out << c.name; }

class NecCardTakenWithError : public NecImportCommand,
                              public ::testing::WithParamInterface<TakenWithError> {};

TEST_P(NecCardTakenWithError, IsNotListedAsNotTaken)
{
    const TakenWithError& c = GetParam();
    TForm_Main& w = StartAt("300");
    ModelWireList->Clear();
    Put("deck.nec", c.deck);
    Run(w.File_ImportWiresNEC, "deck.nec", 2);
    const QString notes = w.MemoSide->toPlainText();
    EXPECT_TRUE(notes.contains(QString::fromLatin1(c.error))) << notes.toStdString();
    ASSERT_TRUE(notes.contains("Not taken: ")) << notes.toStdString();
    const std::vector<int> listed = NotTakenCardLines(notes);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), c.line), 0) << notes.toStdString();
    c.effect(w);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, NecCardTakenWithError,
    ::testing::Values(
        TakenWithError{"SourceOfAnotherTypeIsAVoltageSource",
                       "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 3 1 6 0 1 0\nFR 0 1 0 0 300\n",
                       3, "Line 3: source type must be 0, 5 or 6 in EX",
                       [](TForm_Main& w) {
                           ASSERT_EQ(ModelWireList->WireCount(), 1u);
                           EXPECT_EQ(ModelWireList->Head()->CountSources(), 1);
                           EXPECT_TRUE(w.MemoSide->toPlainText().contains("1 wire, 1 source"));
                       }},
        TakenWithError{"CoatOfNoPermittivityStillCoats",
                       "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nIS 0 1 0 0 0 0 0.002\nGE 0\n"
                       "EX 0 1 6 0 1 0\nFR 0 1 0 0 300\n",
                       2, "Line 2: permittivity must be greater than zero in IS",
                       [](TForm_Main&) {
                           ASSERT_EQ(ModelWireList->WireCount(), 1u);
                           EXPECT_GT(ModelWireList->Head()->CoatingThickness, 0.0);
                       }},
        TakenWithError{
            "FrequencyWithABadIncrementKeepsItsStart",
            "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGE 0\nEX 0 1 6 0 1 0\n"
            "FR 0 3 0 0 14 -2\n",
            4, "Line 4: invalid frequency increment in FR",
            [](TForm_Main&) { EXPECT_DOUBLE_EQ(AppSettings.Frequencies.front(), 14e6); }},
        TakenWithError{"GroundPlaneOfAnotherTypeReplacesTheOneBefore",
                       "GW 1 11 0 0 0.1 0 0 0.6 0.001\nGE 1\nGE 2\nEX 0 1 6 0 1 0\n"
                       "FR 0 1 0 0 300\n",
                       3, "Line 3: type in GE must be -1, 0 or 1",
                       [](TForm_Main&) { EXPECT_EQ(AppSettings.EnvironmentKind, 0); }},
        TakenWithError{"GroundWithABadRadialCountKeepsItsSoil",
                       "GW 1 11 0 0 0.1 0 0 0.6 0.001\nGE 0\nGN 0 -1 0 0 13 0.005\n"
                       "EX 0 1 6 0 1 0\nFR 0 1 0 0 300\n",
                       3, "Line 3: invalid number of radials in GN",
                       [](TForm_Main&) { EXPECT_EQ(AppSettings.EnvironmentKind, 2); }},
        TakenWithError{"CopiesPastTheModelStay",
                       "GW 1 30000 0 0 0 1 0 0 0.001\nGM 0 2 0 0 0 0 0 1 0\n", 2,
                       "Line 2: too many segments or junctions in GM",
                       [](TForm_Main& w) {
                           EXPECT_EQ(ModelWireList->WireCount(), 2u);
                           EXPECT_TRUE(w.MemoSide->toPlainText().contains("Taken from the NEC "
                                                                          "file: 2 wires"));
                       }}),
    [](const auto& info) { return std::string(info.param.name); });

// The model a deck gives, as bytes: its wires with their sources, loads and
// lines as a wire file writes them, and the settings record.
QByteArray ModelOfDeck(const std::string& deck)
{
    WireList wires;
    ConnectList connections;
    wires.SetConnectList(&connections);
    TransLineList lines;
    QString notes;
    std::uint8_t imported = 0;
    NecImportSettings settings;
    settings.Preset();
    std::istringstream in(deck);
    ReadNecFile(in, wires, connections, lines, notes, imported, settings);
    std::ostringstream out;
    platform::BinaryWriter writer(out);
    WriteWireFile(writer, wires, lines, true);
    for (const double v :
         {settings.FrequencyType,      settings.FrequencyCount,     settings.StartFrequency,
          settings.FrequencyIncrement, settings.GroundPlane,        settings.GroundType,
          settings.RadialCount,        settings.GroundPermittivity, settings.GroundConductivity,
          settings.RadialLength,       settings.RadialWireRadius,   settings.PatternMode,
          settings.ThetaCount,         settings.PhiCount,           settings.ThetaStart,
          settings.PhiStart,           settings.ThetaStep,          settings.PhiStep,
          settings.PatternDistance,    settings.ExactKernel})
        writer.F64(v);
    const std::string bytes = out.str();
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// The lines of a deck's cards reported with an error.
std::vector<int> ErrorLinesOfDeck(const std::string& deck)
{
    WireList wires;
    ConnectList connections;
    wires.SetConnectList(&connections);
    TransLineList lines;
    QString notes;
    std::uint8_t imported = 0;
    NecImportSettings settings;
    settings.Preset();
    std::istringstream in(deck);
    return ReadNecFile(in, wires, connections, lines, notes, imported, settings).errorLines;
}

// The deck without the cards of the given lines (numbered from 1).
std::string WithoutLines(const std::string& deck, const std::vector<int>& drop)
{
    std::istringstream in(deck);
    std::string result;
    int number = 0;
    for (std::string line; std::getline(in, line);)
        if (std::count(drop.begin(), drop.end(), ++number) == 0)
            result += line + '\n';
    return result;
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every card the summary lists under "Not taken" had no effect: the deck
// without it gives the same wires, sources, loads, lines and settings. A
// deck with errors makes no line, so every "TL" card of such a deck is
// listed; each card is taken out together with those, since the deck left
// without errors would make its lines. All the listed cards taken out at
// once give the same model too.
TEST_F(NecImportCommand, EveryCardListedAsNotTakenHasNoEffect)
{
    std::vector<std::pair<std::string, std::string>> decks = {
        {"line not taken",
         "CM Two lines, the second ending on no segment\nCE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\n"
         "GW 2 11 0.2 0 -0.25 0.2 0 0.25 0.001\nGE 0\nTL 1 6 2 6 50 0.2\nTL 1 6 9 6 50 0.2\n"
         "EX 0 1 3 0 1 0\nFR 0 1 0 0 300 0\nEN\n"},
        {"line deck error",
         "CM A deck with an error\nCE\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\n"
         "GW 2 abc 0 0 0 0 0 1 0.001\nGW 3 11 0.2 0 -0.25 0.2 0 0.25 0.001\nLD 4 1 6 6 50 10\n"
         "TL 1 6 3 6 50 0.2\nGE 0\nEX 0 1 3 0 1 0\nFR 0 1 0 0 300 0\nEN\n"},
        {"lower case card",
         "CM lower case\nCE\nGW 1 41 0 0 -0.25 0 0 0.25 0.001\nGW 2 41 0.2 0 -0.25 0.2 0 0.25 "
         "0.001\ngw 3 41 0.4 0 -0.25 0.4 0 0.25 0.001\nGE 0\nEX 0 1 21 0 1 0\nFR 0 1 0 0 300 0\n"
         "XQ\nEN\n"},
        {"every kind with an error",
         "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGW 2 11 0.2 0 -0.25 0.2 0 0.25 0.001\n"
         "GW 3 x 0 0 0 0 0 1 0.001\nEX 3 1 6 0 1 0\nEX 0 2 6 0 0 0\nLD 7 1 1 1 50\n"
         "LD 0 2 9 3 50\nIS 0 1 0 0 0 0 0.002\nIS 0 2 0 0 3 0 0\nTL 1 6 2 6 0 0\n"
         "TL 1 6 2 6 50 0.2\nGR 2 90\nGE 1\nGE 2\nGN 0 -1 0 0 13 0.005\nFR 0 3 0 0 14 -2\n"
         "FR 0 1 0 0 x\nRP 0 x\nEK 3\nGS 0 0 -1\nGM 0 -1 0 0 0 0 0 1 0\n"},
    };
    for (const char* name :
         {"arc-inner-node-split.nec", "arc-inner-node.nec", "coincident_copy.nec",
          "dipole-and-v10.nec", "dipole.nec", "helix.nec", "linefed.nec", "loaded.nec",
          "no_source.nec", "parallel-and-v10.nec", "parallel-and-v30.nec",
          "split_junctions_overflow.nec", "tapered_helix.nec", "yagi.nec", "small-loop-sweep.nec"})
        decks.emplace_back(name, FileText(std::string(VELMOR_TEST_DATA_DIR "/nec/") + name));

    TForm_Main& w = StartAt("300");
    int listedCards = 0;
    for (const auto& [name, deck] : decks) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(deck.empty());
        ModelWireList->Clear();
        Put("deck.nec", QByteArray::fromStdString(deck));
        const qsizetype before = w.MemoSide->toPlainText().size();
        Run(w.File_ImportWiresNEC, "deck.nec", 2);
        const std::vector<int> listed = NotTakenCardLines(w.MemoSide->toPlainText().mid(before));
        listedCards += int(listed.size());
        const QByteArray model = ModelOfDeck(deck);
        std::vector<int> lineCards;
        for (const int line : listed)
            if (QString::fromStdString(WithoutLines(deck, {}))
                    .section(u'\n', line - 1, line - 1)
                    .trimmed()
                    .startsWith(QLatin1String("TL")))
                lineCards.push_back(line);
        for (const int line : listed) {
            std::vector<int> drop = lineCards;
            drop.push_back(line);
            EXPECT_EQ(ModelOfDeck(WithoutLines(deck, drop)), model) << "line " << line;
        }
        EXPECT_EQ(ModelOfDeck(WithoutLines(deck, listed)), model);
        // And the other way: a card reported but not listed changed the
        // model, so the deck without it gives another.
        for (const int line : ErrorLinesOfDeck(deck)) {
            if (std::count(listed.begin(), listed.end(), line) != 0)
                continue;
            std::vector<int> drop = lineCards;
            drop.push_back(line);
            EXPECT_NE(ModelOfDeck(WithoutLines(deck, drop)), model) << "line " << line;
        }
    }
    EXPECT_GT(listedCards, 0);
}

}  // namespace

namespace {

// Decks whose "RP" grid the Setup page does not hold as written: the real
// ground of a "GN" card after the "GE" card refits theta to the half space
// above the ground, as choosing Real on the page does. The notes say what
// the page holds, what the card asked and why, in the summary of a deck
// with a report and on a line of their own otherwise; a grid the page holds
// as written gets no such words.
TEST_F(NecImportCommand, NotesSayWhatThePageHoldsOfARefittedGrid)
{
    const QString why = "the real ground of the GN card keeps the pattern above the ground, as "
                        "choosing Real on the Setup page does";
    struct Case {
        const char* name;
        const char* cards;  // ground and pattern cards after the wire, source and frequency
        int farField;
        const char* theta;  // the page's start and stop
        const char* phi;
        QString note;  // the words on the grid; empty: none
    };
    const Case cases[] = {
        {"full 3D over a Sommerfeld ground",
         "GE 1\nGN 2 0 0 0 13 0.005\nRP 0 5 7 1000 10 20 10 15\n", 0, "10 90", "20 110",
         "the far-field pattern as Full 3D, theta 10 to 90 and phi 20 to 110 degrees (the RP "
         "card asks theta 10 to 50; " +
             why + ")"},
        {"full 3D over a reflection-coefficient ground",
         "GE 1\nGN 0 0 0 0 13 0.005\nRP 0 5 7 1000 10 20 10 15\n", 0, "10 90", "20 110",
         "The Setup page holds the far-field pattern as Full 3D, theta 10 to 90 and phi 20 to "
         "110 degrees (the RP card asks theta 10 to 50; " +
             why + ")."},
        {"vertical cut over a Sommerfeld ground",
         "GE 1\nGN 2 0 0 0 13 0.005\nRP 0 19 1 1000 -45 30 5 0\n", 1, "-90 90", "30 30",
         "the far-field pattern as Vertical, theta -90 to 90 and phi 30 degrees (the RP card "
         "asks theta -45 to 45; " +
             why + ")"},
        {"horizontal cut over a Sommerfeld ground",
         "GE 1\nGN 2 0 0 0 13 0.005\nRP 0 1 37 1000 60 0 0 10\n", 2, "60 60", "0 360", ""},
        {"full 3D over a perfect ground", "GE 1\nRP 0 5 7 1000 10 20 10 15\n", 0, "10 50", "20 110",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm_Main& w = StartAt("300");
        ModelWireList->Clear();
        Put("deck.nec", QByteArray("CM grid\nCE\nGW 1 11 0 0 0.75 0 0 1.25 0.001\n") + c.cards +
                            "EX 0 1 6 0 1 0\nFR 0 1 0 0 1 0\nEN\n");
        const QString before = w.MemoSide->toPlainText();
        Run(w.File_ImportWiresNEC, "deck.nec", 2);
        const SetupValues v = w.Setup->Values();
        EXPECT_EQ(v.FarField, c.farField);
        EXPECT_EQ(v.ThetaStart + ' ' + v.ThetaStop, QString::fromLatin1(c.theta));
        EXPECT_EQ(v.PhiStart + ' ' + v.PhiStop, QString::fromLatin1(c.phi));
        const QString added = w.MemoSide->toPlainText().mid(before.size());
        if (c.note.isEmpty()) {
            EXPECT_FALSE(added.contains("RP card asks")) << added.toStdString();
            EXPECT_FALSE(added.contains("far-field pattern (unchanged)")) << added.toStdString();
        } else {
            EXPECT_TRUE(added.contains(c.note)) << added.toStdString();
            EXPECT_FALSE(added.contains("far-field pattern (unchanged)")) << added.toStdString();
        }
    }
}

}  // namespace

namespace {

// Seeded random "RP" grids over a perfect ground and in free space, which
// the page holds as written: the import's notes never speak of a refitted
// grid, and the page holds the card's angles.
TEST_F(NecImportCommand, GridsThePageHoldsAsWrittenGetNoRefitNote)
{
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> count(2, 9);
    std::uniform_int_distribution<int> start(0, 8);
    std::uniform_int_distribution<int> step(1, 5);
    for (int k = 0; k < 12; ++k) {
        const bool freeSpace = k % 2 == 1;
        const int nth = count(random);
        const int nph = count(random);
        const int thetaStart = 5 * start(random);
        const int dth = step(random);
        const int phiStart = 10 * start(random);
        const int dph = 5 * step(random);
        SCOPED_TRACE(testing::Message()
                     << (freeSpace ? "GE 0" : "GE 1") << " RP 0 " << nth << ' ' << nph << " 1000 "
                     << thetaStart << ' ' << phiStart << ' ' << dth << ' ' << dph);
        TForm_Main& w = StartAt("300");
        ModelWireList->Clear();
        const std::string deck = "CM grid\nCE\nGW 1 11 0 0 0.75 0 0 1.25 0.001\n" +
                                 std::string(freeSpace ? "GE 0\n" : "GE 1\n") + "RP 0 " +
                                 std::to_string(nth) + ' ' + std::to_string(nph) + " 1000 " +
                                 std::to_string(thetaStart) + ' ' + std::to_string(phiStart) + ' ' +
                                 std::to_string(dth) + ' ' + std::to_string(dph) +
                                 "\nEX 0 1 6 0 1 0\nFR 0 1 0 0 1 0\nEN\n";
        Put("deck.nec", QByteArray::fromStdString(deck));
        const QString before = w.MemoSide->toPlainText();
        Run(w.File_ImportWiresNEC, "deck.nec", 2);
        const SetupValues v = w.Setup->Values();
        EXPECT_EQ(v.ThetaStart.toDouble(), thetaStart);
        EXPECT_EQ(v.ThetaStop.toDouble(), thetaStart + (nth - 1) * dth);
        EXPECT_EQ(v.PhiStart.toDouble(), phiStart);
        EXPECT_EQ(v.PhiStop.toDouble(), phiStart + (nph - 1) * dph);
        const QString added = w.MemoSide->toPlainText().mid(before.size());
        EXPECT_FALSE(added.contains("RP card asks")) << added.toStdString();
    }
}

}  // namespace
