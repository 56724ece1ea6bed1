// A value typed on the Setup page is the value every command that reads or
// writes the settings works with, whatever door starts it (a menu by mouse
// or by keys, its shortcut, a tool button by mouse or by Space, the
// workspace's pop-up menu, the close box), and the save question before New,
// Open and the close counts it as a change; a text that is no number refuses
// the command with the field's own message.
#include "files/ProjectSettingsFile.h"
#include "model/ModelContainers.h"
#include "platform/BinaryIO.h"
#include "results/TForm_List.h"
#include "setup_page_fixture.h"

#include <QTest>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::MessageResult;

// The commands: the project commands save or ask, the result commands read
// the results of the settings stored.
enum class Command { Save, SaveAs, New, Open, Exit, Export, ListZin, PlotCurrents, ListCurrents };
enum class Door { MenuMouse, MenuKeys, Shortcut, ButtonMouse, ButtonSpace, PopupMenu, CloseBox };

struct DoorCase {
    std::string name;
    Command command;
    Door door;
    bool number;  // the typed text is a number (else "1x4")
};

bool IsResultCommand(Command c)
{
    return c == Command::Export || c == Command::ListZin || c == Command::PlotCurrents ||
           c == Command::ListCurrents;
}

// Where each command is found: its menu and item, its item on the pop-up
// menu, its shortcut key (with Ctrl) and its tool button.
struct CommandDoors {
    const char* menu;
    const char* item;
    const char* popupItem;
    Qt::Key key;
    const char* button;
};

CommandDoors DoorsOf(Command c)
{
    switch (c) {
    case Command::Save:
        return {"File1", "Save1", nullptr, Qt::Key_S, "ToolButton_Save"};
    case Command::SaveAs:
        return {"File1", "SaveAs1", nullptr, Qt::Key_unknown, nullptr};
    case Command::New:
        return {"File1", "New1", nullptr, Qt::Key_N, "ToolButton_New"};
    case Command::Open:
        return {"File1", "Open1", nullptr, Qt::Key_O, "ToolButton_Open"};
    case Command::Exit:
        return {"File1", "Exit1", nullptr, Qt::Key_Q, nullptr};
    case Command::Export:
        return {nullptr, nullptr, nullptr, Qt::Key_unknown, "ToolButton6"};
    case Command::ListZin:
        return {"Results1", "ListInputImpedances1", nullptr, Qt::Key_unknown, "ToolButton_Zin"};
    case Command::PlotCurrents:
        return {"Results1", "PlotCurrents1", "PlotCurrents2", Qt::Key_unknown, nullptr};
    case Command::ListCurrents:
        return {"Results1", "ListCurrents1", "ListCurrents2", Qt::Key_unknown, nullptr};
    }
    return {};
}

const QString kQuestionQ1 = QStringLiteral("Do you want to save changes to q1?");
const QString kRefusal = QStringLiteral("Invalid Frequencies in Frequency panel.");

class SetupDoors : public SetupPageTest, public ::testing::WithParamInterface<DoorCase> {
protected:
    QString PathOf(const QString& name) const { return QDir(Folder()).filePath(name); }

    // The first frequency a saved project file holds, in Hz (0: no file).
    double SavedFrequency(const QString& name) const
    {
        if (!QFile::exists(PathOf(name)))
            return 0.0;
        AppSettingsBlock block = AppSettings;
        std::uint16_t version = 0;
        EXPECT_TRUE(LoadProjectSettingsFile(platform::NativePath(PathOf(name)), version, block));
        return block.Frequencies.empty() ? -1.0 : block.Frequencies.front();
    }

    template <typename T = QAction>
    T* Named(const char* name) const
    {
        auto* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QAction* Item(const char* name) const { return Named<QAction>(name); }

    QLineEdit* FreqSingle() const { return window->Setup->ControlsForTests().Edit_FreqSingle; }

    // The project "q1" of one wire at the starting 300 MHz, saved and opened
    // again, with the Setup page in front.
    void OpenSavedProject()
    {
        Start();
        ASSERT_NO_FATAL_FAILURE(MakeActive());
        AddWire();
        dialogs.QueueFile(PathOf("q1.emm"));
        Item("SaveAs1")->trigger();
        dialogs.QueueFile(PathOf("q1.emm"));
        Item("Open1")->trigger();
        ASSERT_EQ(dialogs.Texts(), QStringList());
        ASSERT_EQ(SavedFrequency("q1.emm"), 3e8);
        ASSERT_EQ(AppSettings.ProjectModified, 0);
        SelectPage(0);
        QCoreApplication::processEvents();
        dialogs.fileDialogs.clear();
    }

    // The saved project with every result there (as after a run and a save)
    // and its wire selected, so that each result command is offered.
    void WithResults(bool listWindow)
    {
        // Export writes the results grid through the list window's dialog.
        if (listWindow)
            list_ = std::make_unique<TForm_List>();
        MarkAllResultsDone();
        CurrentWire = ModelWireList->Head();
        window->UpdateSelectionMenus(1);
        AppSettings.ProjectModified = 0;
    }

    // Types `text` into Single Frequency as a user does and leaves it by Tab.
    void TypeFrequency(const QString& text)
    {
        QLineEdit* edit = FreqSingle();
        edit->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(edit->hasFocus());
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
        ASSERT_FALSE(edit->hasFocus());
    }

    // A key pressed with Ctrl where the focus is, through the window's shortcuts.
    static void Keys(Qt::Key key)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, Qt::ControlModifier);
    }

    // The menu opened and, when it stays open, `item` chosen by a click or
    // by the keys (the item made current, then Return).
    static void FromMenu(QMenu* menu, QAction* item, bool byKeys)
    {
        menu->popup(QPoint(10, 10));
        QCoreApplication::processEvents();
        if (menu->isVisible()) {
            if (byKeys) {
                menu->setActiveAction(item);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                item->trigger();
            }
            menu->close();
        }
        QCoreApplication::processEvents();
    }

    // The door `door` of the command `command`.
    void Use(Command command, Door door)
    {
        const CommandDoors d = DoorsOf(command);
        switch (door) {
        case Door::MenuMouse:
        case Door::MenuKeys:
            FromMenu(Named<QMenu>(d.menu), Item(d.item), door == Door::MenuKeys);
            break;
        case Door::Shortcut:
            Keys(d.key);
            break;
        case Door::ButtonMouse:
            Press(Named<QToolButton>(d.button));
            break;
        case Door::ButtonSpace: {
            auto* button = Named<QToolButton>(d.button);
            button->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            ASSERT_TRUE(button->hasFocus());
            QTest::keyClick(button, Qt::Key_Space);
            break;
        }
        case Door::PopupMenu:
            // On the Workspace, reached without a page change of the user's
            // (which would apply the page itself).
            window->PageControl_Main->setCurrentIndex(1);
            FromMenu(Named<QMenu>("PopupMenu1"), Item(d.popupItem), false);
            break;
        case Door::CloseBox:
            window->close();
            break;
        }
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        list_.reset();
        SetupPageTest::TearDown();
    }

private:
    std::unique_ptr<TForm_List> list_;
};

TEST_P(SetupDoors, StoresWhatThePageShowsOrRefusesIt)
{
    const DoorCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject());
    const bool results = IsResultCommand(c.command);
    if (results)
        WithResults(c.command == Command::Export);
    const QString typed = c.number ? QStringLiteral("14") : QStringLiteral("1x4");
    ASSERT_NO_FATAL_FAILURE(TypeFrequency(typed));

    const bool asks =
        c.command == Command::New || c.command == Command::Open || c.command == Command::Exit;
    if (c.number && asks)
        dialogs.QueueAnswer(MessageResult::Yes);
    if (c.number && (c.command == Command::SaveAs || c.command == Command::Open))
        dialogs.QueueFile(PathOf(c.command == Command::Open ? "q1.emm" : "q2.emm"));
    ASSERT_NO_FATAL_FAILURE(Use(c.command, c.door));

    if (!c.number) {
        // The field's message, the page as typed, and nothing saved, left,
        // dropped or run.
        EXPECT_EQ(dialogs.Texts(), QStringList{kRefusal});
        EXPECT_TRUE(dialogs.fileDialogs.empty());
        EXPECT_EQ(SavedFrequency("q1.emm"), 3e8);
        EXPECT_FALSE(QFile::exists(PathOf("q2.emm")));
        EXPECT_EQ(FreqSingle()->text(), typed);
        EXPECT_EQ(AppSettings.Frequencies.front(), 3e8);
        EXPECT_STREQ(AppSettings.ProjectName, "q1");
        EXPECT_EQ(AppSettings.CurrentsDone, results ? 1 : 0);
        EXPECT_TRUE(window->isVisible());
        return;
    }
    if (results) {
        // Stored, the results of 300 MHz dropped: the command ran on what
        // the page shows (Export writes the grid as it now is) or was no
        // longer offered; and the change is asked about before New.
        EXPECT_EQ(AppSettings.Frequencies.front(), 14e6);
        EXPECT_EQ(AppSettings.CurrentsDone, 0);
        EXPECT_EQ(AppSettings.ProjectModified, 1);
        EXPECT_EQ(dialogs.Texts(), QStringList());
        EXPECT_EQ(dialogs.fileDialogs.size(), c.command == Command::Export ? 1u : 0u);
        dialogs.QueueAnswer(MessageResult::Yes);
        Item("New1")->trigger();
        EXPECT_EQ(dialogs.Texts(), QStringList{kQuestionQ1});
        EXPECT_EQ(SavedFrequency("q1.emm"), 14e6);
        return;
    }
    EXPECT_EQ(dialogs.Texts(), asks ? QStringList{kQuestionQ1} : QStringList());
    EXPECT_EQ(SavedFrequency(c.command == Command::SaveAs ? "q2.emm" : "q1.emm"), 14e6);
    if (c.command == Command::Exit) {
        EXPECT_FALSE(window->isVisible());
        return;
    }
    EXPECT_EQ(AppSettings.ProjectModified, 0);
    if (c.command != Command::New) {
        EXPECT_EQ(FreqSingle()->text().toStdString(), "14");
    }
}

// The first save of a new project by its shortcut: the value typed is in
// the file, New asks nothing (the file holds what the page showed), and Open
// shows it again.
TEST_F(SetupDoors, FirstSaveByItsShortcutKeepsTheTypedValue)
{
    Start();
    ASSERT_NO_FATAL_FAILURE(MakeActive());
    AddWire();
    SelectPage(0);
    QCoreApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(TypeFrequency(QStringLiteral("14")));
    dialogs.QueueFile(PathOf("q1.emm"));
    Keys(Qt::Key_S);
    EXPECT_EQ(SavedFrequency("q1.emm"), 14e6);
    Keys(Qt::Key_N);
    EXPECT_EQ(dialogs.Texts(), QStringList());
    dialogs.QueueFile(PathOf("q1.emm"));
    Keys(Qt::Key_O);
    EXPECT_EQ(FreqSingle()->text().toStdString(), "14");
    EXPECT_EQ(AppSettings.Frequencies.front(), 14e6);
}

std::vector<DoorCase> DoorCases()
{
    const std::vector<std::pair<Command, const char*>> commands{
        {Command::Save, "Save"},
        {Command::SaveAs, "SaveAs"},
        {Command::New, "New"},
        {Command::Open, "Open"},
        {Command::Exit, "Exit"},
        {Command::Export, "Export"},
        {Command::ListZin, "ListZin"},
        {Command::PlotCurrents, "PlotCurrents"},
        {Command::ListCurrents, "ListCurrents"}};
    const std::vector<std::pair<Door, const char*>> doors{
        {Door::MenuMouse, "MenuMouse"},     {Door::MenuKeys, "MenuKeys"},
        {Door::Shortcut, "Shortcut"},       {Door::ButtonMouse, "ButtonMouse"},
        {Door::ButtonSpace, "ButtonSpace"}, {Door::PopupMenu, "PopupMenu"}};
    std::vector<DoorCase> cases;
    const auto add = [&cases](Command command, const char* what, Door door, const char* way) {
        for (const bool number : {true, false})
            cases.push_back({std::string(what) + way + (number ? "Number" : "NoNumber"), command,
                             door, number});
    };
    // Every door each command has.
    for (const auto& [command, what] : commands) {
        const CommandDoors d = DoorsOf(command);
        for (const auto& [door, way] : doors) {
            const bool has = door == Door::MenuMouse || door == Door::MenuKeys ? d.menu != nullptr
                             : door == Door::Shortcut  ? d.key != Qt::Key_unknown
                             : door == Door::PopupMenu ? d.popupItem != nullptr
                                                       : d.button != nullptr;
            if (has)
                add(command, what, door, way);
        }
    }
    add(Command::Exit, "Exit", Door::CloseBox, "CloseBox");
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Doors, SetupDoors, ::testing::ValuesIn(DoorCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
