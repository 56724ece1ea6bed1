// The shared widgets of the forms and the view rotation.
#include "platform/Dialogs.h"
#include "widgets/Widgets.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(RadioGroup, ClickFollowsEveryChangeOfTheChosenItem)
{
    TRadioGroup group(QStringLiteral(" Type "),
                      {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, 2);
    int clickCount = 0;
    QObject::connect(&group, &TRadioGroup::Click, [&clickCount] { ++clickCount; });
    EXPECT_EQ(group.ItemIndex(), -1);

    // The index written, the index expected afterwards, and the running total of clicks since the
    // group was made.
    struct Step {
        int set;
        int index;
        int clicks;
    };
    // Program writes click, writing the same index again does not, and no
    // item (-1) unchecks every button without a click.
    for (const Step s : {Step{1, 1, 1}, Step{1, 1, 1}, Step{2, 2, 2}, Step{-1, -1, 2},
                         Step{0, 0, 3}, Step{7, -1, 3}}) {
        // The steps build on each other: 0 after -1 is a change and brings the third click, and 7,
        // beyond the three items, acts like -1 and clears that choice silently.
        group.SetItemIndex(s.set);
        EXPECT_EQ(group.ItemIndex(), s.index) << s.set;
        EXPECT_EQ(clickCount, s.clicks) << s.set;
    }
    // The buttons are asked themselves because Qt refuses to uncheck the chosen button of an
    // exclusive group by a plain setChecked(false), so an index of -1 alone would not prove them
    // clear.
    for (int i = 0; i < group.Count(); ++i)
        EXPECT_FALSE(group.Button(i)->isChecked());

    group.Button(2)->click();  // the user's choice
    EXPECT_EQ(group.ItemIndex(), 2);
    EXPECT_EQ(clickCount, 4);

    // Item 2 was chosen and the new list ends at 1; the old choice must not carry over.
    group.SetItems({QStringLiteral("X"), QStringLiteral("Y")});
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_EQ(group.Items(), QStringList({QStringLiteral("X"), QStringLiteral("Y")}));
}

TEST(StringGrid, CellsAreAddressedByColumnAndRowWithFixedRowsInTheBody)
{
    // Three columns and four rows, with column 0 and row 0 among the fixed cells.
    TStringGrid grid(3, 4, 1, 2);
    grid.SetCells(2, 0, QStringLiteral("title"));
    grid.SetCells(1, 3, QStringLiteral("value"));
    // Column 5 does not exist: the write is dropped, and reading it back gives the same empty text
    // as a cell that was not filled.
    grid.SetCells(5, 1, QStringLiteral("outside"));
    EXPECT_EQ(grid.Cells(2, 0).toStdString(), "title");
    EXPECT_EQ(grid.Cells(1, 3).toStdString(), "value");
    EXPECT_EQ(grid.Cells(5, 1).toStdString(), "");
    EXPECT_EQ(grid.Cells(0, 3).toStdString(), "");
    // Fixed cells cannot be edited, the others can.
    EXPECT_FALSE(grid.item(0, 2)->flags() & Qt::ItemIsEditable);
    // Qt's item() takes the row first, the reverse of Cells(), so this is the cell Cells(0, 3)
    // reads.
    EXPECT_FALSE(grid.item(3, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(grid.item(3, 1)->flags() & Qt::ItemIsEditable);

    grid.SetRowCount(6);
    EXPECT_EQ(grid.RowCount(), 6);
    EXPECT_EQ(grid.Cells(1, 3).toStdString(), "value");
}

TEST(PageControl, ReportsOnlyTheUsersPageChanges)
{
    TPageControl pages;
    pages.addTab(new QWidget, QStringLiteral("a"));
    pages.addTab(new QWidget, QStringLiteral("b"));
    int changes = 0;
    QObject::connect(&pages, &TPageControl::Change, [&changes] { ++changes; });
    // The first tab added is current, so this is a real change of page, made by the program and
    // therefore not reported.
    pages.SetActivePageIndex(1);
    EXPECT_EQ(changes, 0);
    // These two lines play a user's click in Qt's own order: the tab bar announces the clicked tab
    // before the current index moves.
    emit pages.tabBar()->tabBarClicked(0);
    pages.tabBar()->setCurrentIndex(0);
    EXPECT_EQ(pages.ActivePageIndex(), 0);
    EXPECT_EQ(changes, 1);
}

TEST(Guard, ExceptionOfAHandlerIsShownAndTheCallerGoesOn)
{
    struct Case {
        const char* name;
        std::function<void()> fault;  // what the handler does half-way
        const char* box;              // nullptr: no box
    };
    const Case cases[] = {
        {"std exception",
         [] { throw std::invalid_argument("'abc' is not a valid floating point value"); },
         "'abc' is not a valid floating point value"},
        {"derived runtime error", [] { throw std::range_error("Cannot open \"a.wre\""); },
         "Cannot open \"a.wre\""},
        {"not a std exception", [] { throw 42; }, "An unexpected error occurred."},
        // Not the bare "std::bad_alloc".
        {"out of memory", [] { throw std::bad_alloc(); }, "Not enough memory."},
        {"no exception", [] {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh responder for each case keeps the boxes of earlier cases out of the count.
        platform::ScriptedDialogResponder dialogs;
        platform::ScopedDialogResponder guard(dialogs);
        std::vector<std::string> steps;
        // A fault leaves the handler at the throw, so "handler ends" is missing from the steps,
        // yet RunGuarded returns normally and the caller's next step is recorded.
        RunGuarded([&] {
            steps.push_back("handler starts");
            c.fault();
            steps.push_back("handler ends");
        });
        steps.push_back("caller goes on");
        // A second handler after a failed one runs normally.
        RunGuarded([&] { steps.push_back("next handler"); });

        if (c.box == nullptr) {
            EXPECT_TRUE(dialogs.shown.empty());
            EXPECT_EQ(steps, (std::vector<std::string>{"handler starts", "handler ends",
                                                       "caller goes on", "next handler"}));
            continue;
        }
        // An assertion that stops the test, since the next lines read element 0. Exactly one box
        // also means that the second handler added none.
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
        EXPECT_EQ(dialogs.shown[0].text.toStdString(), c.box);
        EXPECT_EQ(steps,
                  (std::vector<std::string>{"handler starts", "caller goes on", "next handler"}));
    }
}

TEST(StatusBar, APanelIsWideEnoughForItsTextAndKeepsItsWidthForAShortOne)
{
    struct Case {
        const char* name;
        QString text;
        bool widened;
    };
    // The cases share one bar and their order matters: "short again" shows that the panel goes
    // back to its set width after the long text had widened it.
    const Case cases[] = {
        {"empty model", QStringLiteral("Segments: 0  Connections: 0  GNDs: 0  Total: 0"), false},
        {"8,002 wires",
         QStringLiteral("Segments: 65535  Connections: 65535  GNDs: 8002  Total: 139072"), true},
        {"short again", QStringLiteral("Total: 1"), false},
    };
    TStatusBar bar({350, 250});
    // Wide enough that the first panel can grow past 350 without squeezing the second one's 250.
    bar.resize(1200, 30);
    bar.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar.SetPanelText(0, c.text);
        // The layout applies a changed size request through posted events, so the widths are stale
        // until these have run.
        QApplication::processEvents();
        auto* panel = bar.findChild<QLabel*>(QStringLiteral("StatusBarPanel0"));
        ASSERT_NE(panel, nullptr);
        // The whole text fits inside the frame.
        EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(c.text));
        EXPECT_EQ(panel->width() > 350, c.widened);
        EXPECT_EQ(bar.PanelText(0), c.text);
        // The next panel follows the first and keeps its width.
        auto* next = bar.findChild<QLabel*>(QStringLiteral("StatusBarPanel1"));
        EXPECT_GE(next->x(), panel->x() + panel->width());
        EXPECT_EQ(next->width(), 250);
    }
}

TEST(Dialog, ClosingIsACancel)
{
    TDialogForm dialog;
    // exec() blocks, so the closing is queued beforehand and runs in the dialog's own event loop.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.reject(); });
    EXPECT_EQ(dialog.exec(), mrCancel);
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.done(mrOk); });
    EXPECT_EQ(dialog.exec(), mrOk);
}

// Return typed in a dialog form: the form's OK button unless the form chose
// another default or a button with the focus takes it.
struct ReturnCase {
    // Also becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // The buttons take Return when they have the focus (Qt's default).
    bool autoDefault;
    // The form made Button_Other its default.
    bool otherDefault;
    // Where the focus is when Return is typed (an object name).
    const char* focus;
    // The button Return presses.
    const char* pressed;
};

// GoogleTest finds this by the argument's type and prints the case's name instead of its raw
// bytes.
void PrintTo(const ReturnCase& c, std::ostream* os) { *os << c.name; }

class DialogReturn : public ::testing::TestWithParam<ReturnCase> {};

TEST_P(DialogReturn, PressesTheRightButton)
{
    const ReturnCase& c = GetParam();
    TDialogForm dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("Edit"));
    layout->addWidget(edit);
    // Names are appended, so a Return that pressed two buttons would show both and fail the
    // comparison.
    QString pressed;
    // A button of the form's own before the OK button in the focus order, as
    // a page's "Add" or "Copy" button is.
    for (const char* name : {"Button_Other", "Button_OK", "Button_Cancel"}) {
        auto* button = new QPushButton(QString::fromLatin1(name), &dialog);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(c.autoDefault);
        layout->addWidget(button);
        // The loop variable is captured by value; it points to a string literal, which outlives
        // the loop.
        QObject::connect(button, &QPushButton::clicked, &dialog,
                         [&pressed, name] { pressed += QString::fromLatin1(name); });
    }
    if (c.otherDefault)
        dialog.findChild<QPushButton*>(QStringLiteral("Button_Other"))->setDefault(true);
    // With the focus here, a plain QDialog would on showing make the next auto-default button its
    // default, which is Button_Other; the expected Button_OK shows that the form chooses for
    // itself.
    edit->setFocus();
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Focus is moved once the window is active, as an auto-default button becomes the default when
    // it receives the focus; the Cancel case rests on this.
    dialog.findChild<QWidget*>(QString::fromLatin1(c.focus))->setFocus();
    // The key goes to the window and not to a widget, so Qt routes it to the focus widget, and
    // from the edit on to the dialog.
    QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(pressed.toStdString(), c.pressed);
}

// The first two cases differ in autoDefault alone: without it a plain QDialog would have no
// default at all, and Return in the edit would press nothing.
INSTANTIATE_TEST_SUITE_P(
    Forms, DialogReturn,
    ::testing::Values(
        ReturnCase{"InAnEditPressesOk", true, false, "Edit", "Button_OK"},
        ReturnCase{"InAnEditPressesOkOfButtonsThatTakeNoFocusedReturn", false, false, "Edit",
                   "Button_OK"},
        ReturnCase{"OnAFocusedCancelPressesCancel", true, false, "Button_Cancel", "Button_Cancel"},
        ReturnCase{"InAnEditPressesTheFormsOwnDefault", true, true, "Edit", "Button_Other"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileFilter, PipeFormBecomesQtForm)
{
    // Of the four pieces between the bars the two descriptions remain, joined by Qt's ";;"; the
    // patterns are already in their parentheses.
    EXPECT_EQ(QtFileFilter(QStringLiteral("Text (*.txt)|*.txt|All (*.*)|*.*")).toStdString(),
              "Text (*.txt);;All (*.*)");
}

}  // namespace

TEST(UpDown, PositionStaysInItsRangeAndShowsInTheEdit)
{
    QLineEdit edit;
    TUpDown upDown(&edit, 1, 10, 1);
    EXPECT_EQ(edit.text(), "1");
    struct Case {
        const char* name;
        int setTo;          // SetPosition first, unless 0
        int step;           // then Step
        const char* typed;  // or typed into the edit before the step
        int expected;
    };
    // Typed text wins over the stored position: with 2 set and "6" typed, a step of -1 gives 5,
    // not 1. "99" is out of range and the step up ends at the limit, 10.
    const Case cases[] = {
        {"set inside", 7, 0, nullptr, 7},
        {"set above", 300, 0, nullptr, 10},
        {"set below", -5, 0, nullptr, 1},
        {"step up", 4, 1, nullptr, 5},
        {"step past the top", 10, 1, nullptr, 10},
        {"step from a typed number", 2, -1, "6", 5},
        {"typed number beyond the range", 2, 1, "99", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets its own start, so none depends on where the one before left the position.
        upDown.SetPosition(c.setTo);
        if (c.typed)
            edit.setText(c.typed);
        if (c.step)
            upDown.Step(c.step);
        EXPECT_EQ(upDown.Position(), c.expected);
        EXPECT_EQ(edit.text(), QString::number(c.expected));
    }
}
