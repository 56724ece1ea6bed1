// Save As, each Export form and the settings file refused memory at each
// request in turn, twice in a row: each refusal says "Not enough memory."
// and what was not done, takes the memory reserve again, keeps the old file
// whole and leaves no temporary file; the plot stays, and the next save
// works.
#include "radial_test_support.h"

#include "support/AllocationWatch.h"
#include "support/RefusedSave.h"

using namespace radialtest;

namespace {

class SaveMemory : public RadialTest {};

struct RefusedSave {
    const char* label;
    const char* file;     // what the save writes
    const char* notDone;  // the box's words after "Not enough memory. "
    int filterIndex;      // the save dialog's form; 0: no dialog
    void (*save)(TForm_Plot& window);
};

const RefusedSave kSaves[] = {
    {"Save As", "pattern.plr", "The file was not saved.", 1,
     [](TForm_Plot& w) { w.SaveAs1->trigger(); }},
    {"Export ANT", "pattern.ant", "The file was not saved.", 1,
     [](TForm_Plot& w) { w.Export1->trigger(); }},
    {"Export CSV", "pattern.csv", "The file was not saved.", 2,
     [](TForm_Plot& w) { w.Export1->trigger(); }},
    {"Export MSI", "pattern.msi", "The file was not saved.", 4,
     [](TForm_Plot& w) { w.Export1->trigger(); }},
    {"settings", "vl_radial.cfg", "The settings were not saved.", 0,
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
    // Two slices (MSI needs both), a sample every 30 degrees over a full turn.
    SliceData two = OneSlice(13, 0.0, 30 * kDeg, ThetaField([](double a) { return 1.0 + a; }));
    AddSlice2(two, 13, 0.0, 30 * kDeg, ThetaField([](double a) { return 2.0 + a; }), 0);
    Show(2, std::move(two));
    TForm_Plot& w = *window;
    const testsupport::HeldReserve reserve;
    ASSERT_TRUE(reserve.Taken());
    for (const RefusedSave& s : kSaves) {
        SCOPED_TRACE(s.label);
        const QString file = Path(QString::fromLatin1(s.file));
        const QString box = QStringLiteral("Not enough memory. ") + QString::fromLatin1(s.notDone);
        const auto prepare = [&] {
            WriteBytes(file, "old");
            dialogs.shown.clear();
            dialogs.files.clear();
            if (s.filterIndex > 0)
                dialogs.QueueFile(file, s.filterIndex);
        };
        const int refused = testsupport::RefuseEachRequestTwice(
            prepare, [&] { s.save(w); },
            [&] {
                EXPECT_EQ(BoxesButReplaceQuestions(dialogs).join('|').toStdString(),
                          box.toStdString());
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
