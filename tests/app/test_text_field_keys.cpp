// A focused text field of the main window keeps its own editing keys, as a
// plain editor does: the window's commands bound to the same keys (Edit >
// Delete on Ctrl+Del, Undo on Ctrl+Z, Axes on Ctrl+A, Zoom Out on Ctrl+K,
// Initial View on Home) run only where no text field has the focus. Each key
// goes through the application's shortcut dispatch, as QTest sends it, to
// the window's field and to a plain field of the same class in a window of
// its own; the two must end alike.
#include "main_window_fixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>

#include <string>
#include <vector>

namespace {

enum class Kind { SetupEdit, FrequencyList, Notes };

struct KeyCase {
    std::string name;
    Kind kind;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

const QString kText = QStringLiteral("alpha beta gamma");
const QString kTyped = QStringLiteral(" delta");
constexpr int kCursor = 8;  // inside "beta"

// What a field shows after the keys: its text, cursor and selection.
struct FieldState {
    QString text;
    int cursor = 0;
    QString selected;
    bool operator==(const FieldState&) const = default;
};

void PrintTo(const FieldState& s, std::ostream* out)
{
    *out << '"' << s.text.toStdString() << "\" cursor " << s.cursor << " selected \""
         << s.selected.toStdString() << '"';
}

// The same steps on either kind of field: the text set, a word typed (so
// that there is something to undo), the cursor placed, the key pressed.
FieldState Drive(QLineEdit& edit, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    edit.setText(kText);
    edit.setCursorPosition(kText.size());
    QTest::keyClicks(&edit, kTyped);
    edit.setCursorPosition(kCursor);
    QTest::keyClick(&edit, key, modifiers);
    return {edit.text(), edit.cursorPosition(), edit.selectedText()};
}

FieldState Drive(QPlainTextEdit& edit, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    edit.setPlainText(kText);
    edit.moveCursor(QTextCursor::End);
    QTest::keyClicks(&edit, kTyped);
    QTextCursor c = edit.textCursor();
    c.setPosition(kCursor);
    edit.setTextCursor(c);
    QTest::keyClick(&edit, key, modifiers);
    return {edit.toPlainText(), edit.textCursor().position(), edit.textCursor().selectedText()};
}

class TextFieldKeys : public MainWindowTest, public ::testing::WithParamInterface<KeyCase> {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Start();
        // The frequency list shows; the page is one Apply accepts.
        ChangeSetup(*window, [](SetupValues& v) {
            v.FreqMode = 1;
            v.FreqList = QStringLiteral("300");
        });
        ASSERT_EQ(window->SetupPageRefusal(), QString());
        window->PageControl_Main->setCurrentIndex(0);
        ASSERT_NO_FATAL_FAILURE(MakeActive());
        // Every command of the window counts its runs.
        for (QAction* action : window->actions())
            QObject::connect(action, &QAction::triggered,
                             [this, action] { ran << action->objectName(); });
    }

    QWidget* Field(Kind kind) const
    {
        const SetupPageControls& page = window->Setup->ControlsForTests();
        switch (kind) {
        case Kind::SetupEdit:
            return page.Edit_RefImpedance;
        case Kind::FrequencyList:
            return page.Memo_FreqList;
        case Kind::Notes:
            return window->MemoSide;
        }
        return nullptr;
    }

    QStringList ran;
};

TEST_P(TextFieldKeys, TheFieldTakesItsKeyAsAPlainEditorDoes)
{
    const KeyCase& c = GetParam();
    QWidget* field = Field(c.kind);
    field->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), field);

    // The plain field: as wide and in the same font, in a window of its own
    // that is active while it gets its keys.
    const auto inItsWindow = [field](QWidget& plain) {
        plain.setFont(field->font());
        plain.resize(field->size());
        plain.show();
        QApplication::setActiveWindow(&plain);
        plain.setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), &plain);
    };
    FieldState got, expected;
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        got = Drive(*edit, c.key, c.modifiers);
        QLineEdit plain;
        ASSERT_NO_FATAL_FAILURE(inItsWindow(plain));
        expected = Drive(plain, c.key, c.modifiers);
    } else {
        got = Drive(*qobject_cast<QPlainTextEdit*>(field), c.key, c.modifiers);
        QPlainTextEdit plain;
        ASSERT_NO_FATAL_FAILURE(inItsWindow(plain));
        expected = Drive(plain, c.key, c.modifiers);
    }
    EXPECT_EQ(got, expected);
    // A key the plain field edits or moves with is the field's alone (the
    // platform's bindings decide which: Ctrl+K deletes to the line's end
    // on some desktops only).
    if (expected != FieldState{kText + kTyped, kCursor, QString()}) {
        EXPECT_EQ(ran, QStringList()) << "the window's command ran";
    }
}

std::vector<KeyCase> KeyCases()
{
    struct Key {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Key keys[] = {
        {"CtrlDelete", Qt::Key_Delete, Qt::ControlModifier},
        {"CtrlBackspace", Qt::Key_Backspace, Qt::ControlModifier},
        {"CtrlZ", Qt::Key_Z, Qt::ControlModifier},
        {"CtrlK", Qt::Key_K, Qt::ControlModifier},
        {"Delete", Qt::Key_Delete, Qt::NoModifier},
        {"CtrlA", Qt::Key_A, Qt::ControlModifier},
        {"Home", Qt::Key_Home, Qt::NoModifier},
        {"ShiftEnd", Qt::Key_End, Qt::ShiftModifier},
    };
    std::vector<KeyCase> cases;
    for (const auto& [kind, field] :
         {std::pair{Kind::SetupEdit, "SetupEdit"}, std::pair{Kind::FrequencyList, "FrequencyList"},
          std::pair{Kind::Notes, "Notes"}})
        for (const Key& k : keys)
            cases.push_back({std::string(field) + k.name, kind, k.key, k.modifiers});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Keys, TextFieldKeys, ::testing::ValuesIn(KeyCases()),
                         [](const auto& info) { return info.param.name; });

// Where no text field has the focus, the same keys run the window's commands.
TEST_F(TextFieldKeys, OutsideATextFieldTheKeysRunTheCommands)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* command;
    };
    const Case cases[] = {{Qt::Key_Delete, Qt::ControlModifier, "Edit_Delete"},
                          {Qt::Key_Home, Qt::NoModifier, "View_Home"},
                          {Qt::Key_K, Qt::ControlModifier, "View_ZoomOut"}};
    for (const Case& c : cases) {
        window->PageControl_Main->tabBar()->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), window->PageControl_Main->tabBar());
        ran.clear();
        QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
        EXPECT_EQ(ran, QStringList{QString::fromLatin1(c.command)});
    }
}

}  // namespace
