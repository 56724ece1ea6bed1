// Every command of the main window that starts with a file dialog, that
// dialog cancelled: the window is left as it was (the model, every field of
// the Setup page and the other pages, the notes, the title, the results)
// and so is the project's change mark, for a changed and an unchanged
// project.
#include "deck_run_fixture.h"

#include "files/WireFile.h"
#include "model/TransLine.h"
#include "platform/BinaryIO.h"
#include "results/TForm_List.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

#include <map>
#include <sstream>
#include <string>

namespace {

// What a user sees of the window and what a later Save would write.
struct WindowState {
    std::string wires;  // the model as its wire file
    std::map<QString, QString> fields;
    QString notes;
    QString title;
    std::vector<QStringList> results;
    std::vector<int> resultFlags;
    int modified = 0;
    std::string projectName;
    bool undo = false;

    bool operator==(const WindowState&) const = default;
};

// The model, the text and state of every named edit, box, radio button
// and check box of the window (the Setup page's among them), the notes,
// the title, the results grid and the results' flags.
WindowState StateOf(TForm_Main& w, const std::vector<QStringList>& grid)
{
    WindowState s;
    std::ostringstream wires;
    platform::BinaryWriter out(wires);
    WriteWireFile(out, *ModelWireList, *ModelTransLineList, true);
    s.wires = wires.str();
    for (QLineEdit* e : w.findChildren<QLineEdit*>())
        if (!e->objectName().isEmpty() && qobject_cast<QComboBox*>(e->parentWidget()) == nullptr)
            s.fields[e->objectName()] = e->text();
    for (QComboBox* c : w.findChildren<QComboBox*>())
        if (!c->objectName().isEmpty())
            s.fields[c->objectName()] = QString::number(c->currentIndex()) + ':' + c->currentText();
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
        if (!b->objectName().isEmpty() && b->isCheckable())
            s.fields[b->objectName()] =
                b->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    for (QPlainTextEdit* p : w.findChildren<QPlainTextEdit*>())
        if (!p->objectName().isEmpty() && p != w.MemoSide)
            s.fields[p->objectName()] = p->toPlainText();
    s.notes = w.MemoSide->toPlainText();
    s.title = w.windowTitle();
    s.results = grid;
    const AppSettingsBlock& a = AppSettings;
    s.resultFlags = {a.CurrentsDone, a.FarFieldDone, a.NearEDone, a.NearHDone, a.NgfReady};
    s.modified = a.ProjectModified;
    s.projectName = a.ProjectName;
    s.undo = w.Undo1->isEnabled() || w.ToolButton_Undo->isEnabled();
    return s;
}

// The fields that differ between two states, by name.
QStringList Differences(const WindowState& a, const WindowState& b)
{
    QStringList out;
    if (a.wires != b.wires)
        out << "model";
    for (const auto& [name, text] : a.fields) {
        const auto other = b.fields.find(name);
        if (other == b.fields.end() || other->second != text)
            out << name + ": " + text + " -> " +
                       (other == b.fields.end() ? QStringLiteral("(gone)") : other->second);
    }
    if (a.notes != b.notes)
        out << "notes: " + a.notes.right(60) + " -> " + b.notes.right(60);
    if (a.title != b.title)
        out << "title: " + a.title + " -> " + b.title;
    if (a.results != b.results)
        out << "results grid";
    if (a.resultFlags != b.resultFlags)
        out << "result flags";
    if (a.modified != b.modified)
        out << QStringLiteral("ProjectModified: %1 -> %2").arg(a.modified).arg(b.modified);
    if (a.projectName != b.projectName)
        out << QString::fromStdString("project name: " + a.projectName + " -> " + b.projectName);
    if (a.undo != b.undo)
        out << "Undo";
    return out;
}

class CancelledCommand : public DeckRunTest {};

TEST_F(CancelledCommand, LeavesTheWindowAndTheProjectAsTheyWere)
{
    struct Command {
        const char* action;
        bool asksFirst;  // the save question of a changed project comes before the dialog
    };
    const Command commands[] = {
        {"File_Open", true},
        {"File_ImportWiresVELMOR", false},
        {"File_ImportWiresNEC", false},
        {"File_ImportWiresDXF", false},
        {"File_ImportWiresMM", false},
        {"File_ImportWiresEZ", false},
        {"Simulate_RunBulk", false},
        {"File_SaveAs", false},
        {"File_ExportWires", false},
        {"Res_ExportResults", false},
    };

    // A solved dipole with notes of its own, saved as a project.
    QString failure;
    TForm_Main& w = StartWithDeck("dipole.nec", failure);
    TForm_List list;
    w.Simulate_RunALL->trigger();
    ASSERT_EQ(failure, "");
    ASSERT_EQ(AppSettings.CurrentsDone, 1);
    ASSERT_EQ(AppSettings.FarFieldDone, 1);
    ASSERT_FALSE(GridRows(w).empty());
    ASSERT_TRUE(QDir(Folder()).mkpath("proj"));
    dialogs.QueueFile(QDir(Folder()).filePath("proj/mine.emm"));
    w.findChild<QAction*>("File_SaveAs")->trigger();
    ASSERT_EQ(w.windowTitle(), "VELMOR - mine");
    StopWatching();

    int typed = 0;
    for (const bool changed : {false, true}) {
        for (const Command& c : commands) {
            SCOPED_TRACE(testing::Message() << c.action << (changed ? ", changed" : ", unchanged"));
            if (changed) {
                // A line typed into the notes changes the project.
                w.MemoSide->moveCursor(QTextCursor::End);
                QTest::keyClick(w.MemoSide, Qt::Key_Return);
                QTest::keyClicks(w.MemoSide, QStringLiteral("typed %1").arg(++typed));
                ASSERT_NE(AppSettings.ProjectModified, 0);
            } else {
                w.findChild<QAction*>("File_Save")->trigger();
                ASSERT_EQ(AppSettings.ProjectModified, 0);
            }
            const WindowState before = StateOf(w, GridRows(w));

            dialogs.shown.clear();
            dialogs.fileDialogs.clear();
            dialogs.answers.clear();
            dialogs.files.clear();
            // "No" to a save question, where one comes first; then the
            // dialog is cancelled.
            dialogs.QueueAnswer(platform::MessageResult::No);
            dialogs.QueueFileCancel();
            QAction* action = w.findChild<QAction*>(QString::fromLatin1(c.action));
            ASSERT_NE(action, nullptr);
            action->trigger();

            EXPECT_EQ(dialogs.fileDialogs.size(), 1u);
            const QStringList asked = changed && c.asksFirst
                                          ? QStringList{"Do you want to save changes to mine?"}
                                          : QStringList();
            EXPECT_EQ(dialogs.Texts(), asked) << dialogs.Texts().join('|').toStdString();
            const WindowState after = StateOf(w, GridRows(w));
            EXPECT_TRUE(after == before) << Differences(before, after).join('\n').toStdString();
        }
    }
}

}  // namespace
