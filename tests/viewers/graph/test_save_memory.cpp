// Save As, Export and the settings file refused memory at each request in
// turn, twice in a row: each refusal says "Not enough memory." and what was
// not done, takes the memory reserve again, keeps the old file whole and
// leaves no temporary file; the plot stays, and the next save works.
#include "graph_test_support.h"

#include "support/AllocationWatch.h"
#include "support/RefusedSave.h"

using namespace graphtest;

namespace {

class SaveMemory : public ViewerTest {};

struct RefusedSave {
    const char* label;
    const char* file;     // what the save writes
    const char* notDone;  // the box's words after "Not enough memory. "
    bool dialog;          // the file is chosen in the save dialog
    void (*save)(TForm_Plot& window);
};

const RefusedSave kSaves[] = {
    {"Save As", "curve.plt", "The file was not saved.", true,
     [](TForm_Plot& w) { w.SaveAs1->trigger(); }},
    {"Export", "points.csv", "The file was not saved.", true,
     [](TForm_Plot& w) { w.Export1->trigger(); }},
    {"settings", "vl_graph.cfg", "The settings were not saved.", false,
     [](TForm_Plot& w) { w.SaveConfig(); }},
};

// The boxes shown but the dialog's question about replacing the old file.
QStringList BoxesButReplaceQuestions(const platform::ScriptedDialogResponder& dialogs)
{
    QStringList boxes;
    for (const QString& text : dialogs.Texts())
        if (!text.endsWith(QStringLiteral("Do you want to replace it?")))
            boxes << text;
    return boxes;
}

TEST_F(SaveMemory, EachRefusalSaysNotEnoughMemoryKeepsTheOldFileAndTheReserve)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "operator new is the sanitizer's";
#endif
    WriteBytes(Path("Zavuz.tmp"), SamplePlot(1));
    TForm_Plot& w = Start();
    ASSERT_EQ(PlotLoaded, 1);
    const testsupport::HeldReserve reserve;
    ASSERT_TRUE(reserve.Taken());
    for (const RefusedSave& s : kSaves) {
        SCOPED_TRACE(s.label);
        const QString file = Path(QString::fromLatin1(s.file));
        const QStringList box{QStringLiteral("Not enough memory. ") +
                              QString::fromLatin1(s.notDone)};
        const auto prepare = [&] {
            WriteBytes(file, "old");
            dialogs.shown.clear();
            dialogs.files.clear();
            if (s.dialog)
                dialogs.QueueFile(file);
        };
        const int refused = testsupport::RefuseEachRequestTwice(
            prepare, [&] { s.save(w); },
            [&] {
                EXPECT_EQ(BoxesButReplaceQuestions(dialogs), box);
                EXPECT_TRUE(reserve.Held());
                EXPECT_EQ(ReadBytes(file), "old");
                EXPECT_FALSE(QFile::exists(file + ".tmp~"));
                EXPECT_EQ(PlotLoaded, 1);
            });
        EXPECT_GT(refused, 1);
        if (HasFailure())
            return;

        // Refused nothing, the save writes its file and says nothing.
        prepare();
        s.save(w);
        EXPECT_TRUE(BoxesButReplaceQuestions(dialogs).isEmpty())
            << dialogs.Texts().join('|').toStdString();
        EXPECT_NE(ReadBytes(file), "old");
        EXPECT_FALSE(QFile::exists(file + ".tmp~"));
    }
    EXPECT_EQ(reserve.RefusalsWithoutReserve(), 0);
    EXPECT_EQ(PlotSaved, 1);
}

}  // namespace
