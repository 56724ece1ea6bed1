// A value typed on the Setup page is the value every command that reads or
// writes the settings works with, whatever door starts it (the menu, its
// shortcut, the tool button, the close box), and the save question before
// New, Open and the close counts it as a change; a text that is no number
// refuses the command with the field's own message.
#include "files/ProjectSettingsFile.h"
#include "platform/BinaryIO.h"
#include "setup_page_fixture.h"

#include <QTest>

#include <string>
#include <vector>

namespace {

using platform::MessageResult;

enum class Door { MenuSave, MenuSaveAs, CtrlS, CtrlN, CtrlO, ToolButtonSave, CloseBox };

struct DoorCase {
    std::string name;
    Door door;
    bool number;  // the typed text is a number (else "1x4")
};

const QString kQuestionQ1 = QStringLiteral("Do you want to save changes to q1?");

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

    QAction* Item(const char* name) const
    {
        auto* item = window->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(item, nullptr) << name;
        return item;
    }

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

    // A key pressed where the focus is, through the window's shortcuts.
    static void Keys(Qt::Key key)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, Qt::ControlModifier);
    }

    // The File menu opened and, when it stays open, `item` chosen.
    void FromFileMenu(QAction* item)
    {
        window->File1->popup(QPoint(10, 10));
        QCoreApplication::processEvents();
        if (window->File1->isVisible()) {
            item->trigger();
            window->File1->close();
        }
        QCoreApplication::processEvents();
    }
};

TEST_P(SetupDoors, StoresWhatThePageShowsOrRefusesIt)
{
    const DoorCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject());
    const QString typed = c.number ? QStringLiteral("14") : QStringLiteral("1x4");
    ASSERT_NO_FATAL_FAILURE(TypeFrequency(typed));

    const bool asks = c.door == Door::CtrlN || c.door == Door::CtrlO || c.door == Door::CloseBox;
    if (c.number && asks)
        dialogs.QueueAnswer(MessageResult::Yes);
    if (c.number && (c.door == Door::MenuSaveAs || c.door == Door::CtrlO))
        dialogs.QueueFile(PathOf(c.door == Door::CtrlO ? "q1.emm" : "q2.emm"));
    switch (c.door) {
    case Door::MenuSave:
        FromFileMenu(Item("Save1"));
        break;
    case Door::MenuSaveAs:
        FromFileMenu(Item("SaveAs1"));
        break;
    case Door::CtrlS:
        Keys(Qt::Key_S);
        break;
    case Door::CtrlN:
        Keys(Qt::Key_N);
        break;
    case Door::CtrlO:
        Keys(Qt::Key_O);
        break;
    case Door::ToolButtonSave:
        Press(window->findChild<QToolButton*>(QStringLiteral("ToolButton_Save")));
        break;
    case Door::CloseBox:
        window->close();
        break;
    }
    QCoreApplication::processEvents();

    const QString saved = c.door == Door::MenuSaveAs ? QStringLiteral("q2.emm") : "q1.emm";
    if (!c.number) {
        // The field's message, the page as typed, and nothing saved or left.
        EXPECT_EQ(ErrorTexts(),
                  QStringList{QStringLiteral("Invalid Frequencies in Frequency panel.")});
        EXPECT_EQ(dialogs.Texts().size(), 1) << dialogs.Texts().join('|').toStdString();
        EXPECT_EQ(SavedFrequency("q1.emm"), 3e8);
        EXPECT_FALSE(QFile::exists(PathOf("q2.emm")));
        EXPECT_EQ(FreqSingle()->text(), typed);
        EXPECT_STREQ(AppSettings.ProjectName, "q1");
        EXPECT_TRUE(window->isVisible());
        return;
    }
    EXPECT_EQ(dialogs.Texts(), asks ? QStringList{kQuestionQ1} : QStringList());
    EXPECT_EQ(SavedFrequency(saved), 14e6);
    if (c.door == Door::CloseBox) {
        EXPECT_FALSE(window->isVisible());
        return;
    }
    EXPECT_EQ(AppSettings.ProjectModified, 0);
    if (c.door != Door::CtrlN) {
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
    std::vector<DoorCase> cases;
    for (const auto& [door, way] :
         {std::pair{Door::MenuSave, "MenuSave"}, std::pair{Door::MenuSaveAs, "MenuSaveAs"},
          std::pair{Door::CtrlS, "CtrlS"}, std::pair{Door::CtrlN, "CtrlN"},
          std::pair{Door::CtrlO, "CtrlO"}, std::pair{Door::ToolButtonSave, "ToolButtonSave"},
          std::pair{Door::CloseBox, "CloseBox"}})
        for (const bool number : {true, false})
            cases.push_back({std::string(way) + (number ? "Number" : "NoNumber"), door, number});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Doors, SetupDoors, ::testing::ValuesIn(DoorCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
