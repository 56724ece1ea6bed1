// What marks the project modified, so that New, Open and closing the window
// ask the save question before they discard a change: every change of the
// notes' text by the user (the program's own notes mark nothing), and the
// changes kept in the project files that no model or result change comes
// with: the tuner's and the feeder's entries, the reference impedance taken
// from the tuner, the impedance chart's choice and the wire colours that a
// check or the preferences change.
#include "main_window_fixture.h"
#include "modal_helpers.h"

#include "calculators/CalculatorPages.h"
#include "dialogs/shapes/TForm_Check.h"
#include "model/Wire.h"
#include "results/ResultsPages.h"
#include "setup/TForm_Preferences.h"
#include "widgets/NotesPanel.h"
#include "widgets/Widgets.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::MessageResult;

const QString kQuestion = QStringLiteral("Do you want to save changes to Yagi?");
const QString kSaved = QStringLiteral("saved notes");
const QString kTyped = QStringLiteral(" and typed words");

class ProjectMarks : public MainWindowTest {
protected:
    void TearDown() override
    {
        form.reset();
        MainWindowTest::TearDown();
    }

    QString PathOf(const QString& name) const { return QDir(Folder()).filePath(name); }
    QByteArray Get(const QString& name) const
    {
        QFile f(PathOf(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void Choose(const char* item)
    {
        QAction* a = window->findChild<QAction*>(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
    }
    QPlainTextEdit& Notes() const { return *window->MemoSide; }

    // The project "Yagi" of one wire (`length` metres in five segments)
    // and the notes "saved notes", saved through Save As and opened again:
    // nothing is marked, and the window is shown and active.
    void OpenSavedProject(double length = 1.0)
    {
        Start();
        ASSERT_NO_FATAL_FAILURE(MakeActive());
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(5, 0, 1e-3, 0, 0, 1, 1, 0);
        w->SetByTwoPoints(0, 0, 0, 0, 0, length, true);
        ModelWireList->Append(std::move(w));
        Notes().setPlainText(kSaved);
        dialogs.QueueFile(PathOf("Yagi.emm"));
        Choose("SaveAs1");
        dialogs.QueueFile(PathOf("Yagi.emm"));
        Choose("Open1");
        QCoreApplication::processEvents();
        ASSERT_EQ(dialogs.Texts(), QStringList());
        ASSERT_EQ(Notes().toPlainText(), kSaved);
        ASSERT_EQ(AppSettings.ProjectModified, 0) << "Open leaves the project unmarked";
    }

    // The notes focused with the cursor at their end.
    void FocusNotesAtTheEnd()
    {
        window->activateWindow();
        Notes().setFocus();
        QTest::keyClick(&Notes(), Qt::Key_End, Qt::ControlModifier);
    }

    // A form a command shows (check window, preferences), kept until the
    // window goes.
    std::unique_ptr<QWidget> form;
};

bool ShowsTheBanner(const QPlainTextEdit& notes)
{
    const QStringList lines = notes.toPlainText().split(u'\n');
    return lines.size() == 3 && lines[0].startsWith(QStringLiteral("    VELMOR ")) &&
           lines[1] == QString(51, QLatin1Char('-'));
}

// ---- Typed notes, then New, Open or the close box ----

enum class Leave { New, Open, CloseBox };

struct LeaveCase {
    std::string name;
    Leave leave;
    MessageResult answer;
};

class TypedNotesThenLeave : public ProjectMarks, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(TypedNotesThenLeave, AsksTheSaveQuestion)
{
    const LeaveCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject());
    FocusNotesAtTheEnd();
    QTest::keyClicks(&Notes(), kTyped);
    ASSERT_EQ(Notes().toPlainText(), kSaved + kTyped);
    EXPECT_NE(AppSettings.ProjectModified, 0);

    dialogs.QueueAnswer(c.answer);
    if (c.leave == Leave::Open && c.answer != MessageResult::Cancel)
        dialogs.QueueFile(PathOf("Yagi.emm"));  // the same project opened again
    switch (c.leave) {
    case Leave::New:  // by its keys, given in the notes
        QTest::keyClick(&Notes(), Qt::Key_N, Qt::ControlModifier);
        break;
    case Leave::Open:
        QTest::keyClick(&Notes(), Qt::Key_O, Qt::ControlModifier);
        break;
    case Leave::CloseBox:
        window->close();
        break;
    }

    ASSERT_EQ(dialogs.Texts(), QStringList({kQuestion}));
    const QByteArray savedFile = Get("Yagi.txt");
    if (c.answer == MessageResult::Cancel) {
        EXPECT_EQ(Notes().toPlainText(), kSaved + kTyped);
        EXPECT_NE(AppSettings.ProjectModified, 0);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(ModelWireList->WireCount(), 1u);
        EXPECT_EQ(savedFile, QByteArray("saved notes\r\n"));
        return;
    }
    const QString kept = c.answer == MessageResult::Yes ? kSaved + kTyped : kSaved;
    EXPECT_EQ(savedFile, (kept + QStringLiteral("\r\n")).toLatin1());
    switch (c.leave) {
    case Leave::New:
        EXPECT_TRUE(ShowsTheBanner(Notes())) << Notes().toPlainText().toStdString();
        EXPECT_EQ(AppSettings.ProjectModified, 0);
        break;
    case Leave::Open:
        EXPECT_EQ(Notes().toPlainText(), kept);
        EXPECT_EQ(AppSettings.ProjectModified, 0);
        break;
    case Leave::CloseBox:
        EXPECT_FALSE(window->isVisible());
        break;
    }
}

std::vector<LeaveCase> LeaveCases()
{
    std::vector<LeaveCase> cases;
    for (const auto& [leave, way] : {std::pair{Leave::New, "New"}, std::pair{Leave::Open, "Open"},
                                     std::pair{Leave::CloseBox, "CloseBox"}})
        for (const auto& [answer, said] :
             {std::pair{MessageResult::Cancel, "Cancel"}, std::pair{MessageResult::Yes, "Yes"},
              std::pair{MessageResult::No, "No"}})
            cases.push_back(LeaveCase{std::string(way) + said, leave, answer});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Ways, TypedNotesThenLeave, ::testing::ValuesIn(LeaveCases()),
                         [](const auto& info) { return info.param.name; });

// ---- Each kind of edit of the notes ----

void Keys(QPlainTextEdit& notes, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(&notes, key, modifiers);
}

// Drops `text` at the end of the notes, as a drag from another program.
void DropAtTheEnd(QPlainTextEdit& notes, const QString& text)
{
    QMimeData data;
    data.setText(text);
    const QPointF at = notes.cursorRect().center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(notes.viewport(), &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(notes.viewport(), &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(notes.viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
}

struct NotesEdit {
    const char* name;
    // Run before, ending with the project saved (nothing marked), or null.
    std::function<void(ProjectMarks&, QPlainTextEdit&)> before;
    std::function<void(QPlainTextEdit&)> edit;
    QString after;  // the notes' text after the edit
    bool marks;
};

void PrintTo(const NotesEdit& c, std::ostream* out) { *out << c.name; }

class NotesEdits : public ProjectMarks, public ::testing::WithParamInterface<NotesEdit> {
public:
    using ProjectMarks::Choose;
};

TEST_P(NotesEdits, MarkTheProjectAndNewAsks)
{
    const NotesEdit& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject());
    FocusNotesAtTheEnd();
    if (c.before) {
        c.before(*this, Notes());
        ASSERT_EQ(dialogs.Texts(), QStringList());
        ASSERT_EQ(AppSettings.ProjectModified, 0);
    }

    c.edit(Notes());

    EXPECT_EQ(Notes().toPlainText(), c.after);
    EXPECT_EQ(AppSettings.ProjectModified != 0, c.marks);
    dialogs.QueueAnswer(MessageResult::Cancel);
    Choose("New1");
    if (c.marks) {
        EXPECT_EQ(dialogs.Texts(), QStringList({kQuestion}));
        EXPECT_EQ(Notes().toPlainText(), c.after);
    } else {
        EXPECT_EQ(dialogs.Texts(), QStringList());
        EXPECT_TRUE(ShowsTheBanner(Notes()));
    }
}

// Types "x" and saves.
void TypeAndSave(ProjectMarks& t, QPlainTextEdit& notes)
{
    QTest::keyClicks(&notes, QStringLiteral("x"));
    static_cast<NotesEdits&>(t).Choose("Save1");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NotesEdits,
    ::testing::Values(
        NotesEdit{"Typing", nullptr,
                  [](QPlainTextEdit& n) { QTest::keyClicks(&n, QStringLiteral("ab")); },
                  kSaved + QStringLiteral("ab"), true},
        NotesEdit{"Return", nullptr, [](QPlainTextEdit& n) { Keys(n, Qt::Key_Return); },
                  kSaved + QStringLiteral("\n"), true},
        NotesEdit{"Delete", nullptr,
                  [](QPlainTextEdit& n) {
                      Keys(n, Qt::Key_Home, Qt::ControlModifier);
                      Keys(n, Qt::Key_Delete);
                  },
                  QStringLiteral("aved notes"), true},
        NotesEdit{"Backspace", nullptr, [](QPlainTextEdit& n) { Keys(n, Qt::Key_Backspace); },
                  QStringLiteral("saved note"), true},
        NotesEdit{"Cut", nullptr,
                  [](QPlainTextEdit& n) {
                      Keys(n, Qt::Key_Left, Qt::ShiftModifier);
                      Keys(n, Qt::Key_X, Qt::ControlModifier);
                  },
                  QStringLiteral("saved note"), true},
        NotesEdit{"Paste", nullptr,
                  [](QPlainTextEdit& n) {
                      QGuiApplication::clipboard()->setText(QStringLiteral(" pasted"));
                      Keys(n, Qt::Key_V, Qt::ControlModifier);
                  },
                  kSaved + QStringLiteral(" pasted"), true},
        NotesEdit{"Drop", nullptr,
                  [](QPlainTextEdit& n) { DropAtTheEnd(n, QStringLiteral(" dropped")); },
                  kSaved + QStringLiteral(" dropped"), true},
        // Typed, saved, then taken back or done again by the keys.
        NotesEdit{"Undo", TypeAndSave,
                  [](QPlainTextEdit& n) { Keys(n, Qt::Key_Z, Qt::ControlModifier); }, kSaved, true},
        // Typing after a save is a step of its own, as in a plain editor:
        // Undo takes back what was typed since, not the saved words too.
        NotesEdit{"UndoOfTypingAfterASave",
                  [](ProjectMarks& t, QPlainTextEdit& n) {
                      QTest::keyClicks(&n, QStringLiteral(" second line"));
                      static_cast<NotesEdits&>(t).Choose("Save1");
                  },
                  [](QPlainTextEdit& n) {
                      QTest::keyClicks(&n, QStringLiteral("Q"));
                      Keys(n, Qt::Key_Z, Qt::ControlModifier);
                  },
                  kSaved + QStringLiteral(" second line"), false},
        NotesEdit{
            "Redo",
            [](ProjectMarks& t, QPlainTextEdit& n) {
                QTest::keyClicks(&n, QStringLiteral("x"));
                Keys(n, Qt::Key_Z, Qt::ControlModifier);
                static_cast<NotesEdits&>(t).Choose("Save1");
            },
            [](QPlainTextEdit& n) { Keys(n, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); },
            kSaved + QStringLiteral("x"), true},
        // What changes no text marks nothing.
        NotesEdit{"CopyAndMoves", nullptr,
                  [](QPlainTextEdit& n) {
                      Keys(n, Qt::Key_A, Qt::ControlModifier);
                      Keys(n, Qt::Key_C, Qt::ControlModifier);
                      Keys(n, Qt::Key_Left);
                      Keys(n, Qt::Key_Right, Qt::ShiftModifier);
                      n.resize(n.width() / 2, n.height());
                      QCoreApplication::processEvents();
                  },
                  kSaved, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Notes back at the saved text ----

// Edits of the notes that end at the saved text, or not, maybe with a
// change of the project besides: the mark follows whether the notes are
// the saved text, and a change besides keeps it.
struct BackToSaved {
    const char* name;
    bool longLine;  // the saved notes end in a line of several pieces
    std::function<void(ProjectMarks&, QPlainTextEdit&)> edit;
    bool marks;
};

void PrintTo(const BackToSaved& c, std::ostream* out) { *out << c.name; }

class NotesBackToSaved : public ProjectMarks, public ::testing::WithParamInterface<BackToSaved> {
public:
    using ProjectMarks::Choose;
};

TEST_P(NotesBackToSaved, MarkFollowsTheSavedText)
{
    const BackToSaved& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject());
    if (c.longLine) {
        // Notes of a line longer than a piece, saved and opened again.
        Notes().setPlainText(kSaved + u'\n' + QString(200000, u'n'));
        Choose("Save1");
        dialogs.QueueFile(PathOf("Yagi.emm"));
        Choose("Open1");
        QCoreApplication::processEvents();
        ASSERT_EQ(dialogs.Texts(), QStringList());
        ASSERT_EQ(AppSettings.ProjectModified, 0);
    }
    FocusNotesAtTheEnd();

    c.edit(*this, Notes());

    EXPECT_EQ(AppSettings.ProjectModified != 0, c.marks);
    dialogs.QueueAnswer(MessageResult::Cancel);
    Choose("New1");
    if (c.marks) {
        EXPECT_EQ(dialogs.Texts(), QStringList({kQuestion}));
    } else {
        EXPECT_EQ(dialogs.Texts(), QStringList());
        EXPECT_TRUE(ShowsTheBanner(Notes()));
    }
}

void Undo(QPlainTextEdit& n) { Keys(n, Qt::Key_Z, Qt::ControlModifier); }
void Redo(QPlainTextEdit& n) { Keys(n, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }

INSTANTIATE_TEST_SUITE_P(
    Edits, NotesBackToSaved,
    ::testing::Values(
        BackToSaved{"TypedThenUndone", false,
                    [](ProjectMarks&, QPlainTextEdit& n) {
                        QTest::keyClicks(&n, kTyped);
                        Undo(n);
                    },
                    false},
        BackToSaved{"ReturnAndTypedThenUndone", false,
                    [](ProjectMarks&, QPlainTextEdit& n) {
                        Keys(n, Qt::Key_Return);
                        QTest::keyClicks(&n, kTyped);
                        for (int i = 0; i < 3; ++i)
                            Undo(n);
                    },
                    false},
        BackToSaved{"TypedThenBackspaced", false,
                    [](ProjectMarks&, QPlainTextEdit& n) {
                        QTest::keyClicks(&n, QStringLiteral("xy"));
                        Keys(n, Qt::Key_Backspace);
                        Keys(n, Qt::Key_Backspace);
                    },
                    false},
        BackToSaved{"TypedUndoneAndRedone", false,
                    [](ProjectMarks&, QPlainTextEdit& n) {
                        QTest::keyClicks(&n, kTyped);
                        Undo(n);
                        Redo(n);
                    },
                    true},
        BackToSaved{"TypedThenPartlyBackspaced", false,
                    [](ProjectMarks&, QPlainTextEdit& n) {
                        QTest::keyClicks(&n, QStringLiteral("xy"));
                        Keys(n, Qt::Key_Backspace);
                    },
                    true},
        // A change of the project besides the notes keeps the mark.
        BackToSaved{"TypedAChartChoiceThenUndone", false,
                    [](ProjectMarks&, QPlainTextEdit& n) {
                        QTest::keyClicks(&n, kTyped);
                        dynamic_cast<TForm_Main&>(*n.window())
                            .Results->RadioGroup_ZinPlotType->Button(1)
                            ->click();
                        n.setFocus();
                        Undo(n);
                    },
                    true},
        BackToSaved{"AChartChoiceTypedThenUndone", false,
                    [](ProjectMarks&, QPlainTextEdit& n) {
                        dynamic_cast<TForm_Main&>(*n.window())
                            .Results->RadioGroup_ZinPlotType->Button(1)
                            ->click();
                        n.setFocus();
                        QTest::keyClicks(&n, kTyped);
                        Undo(n);
                    },
                    true},
        // Saved after typing: Undo then leaves the saved text.
        BackToSaved{"TypedSavedThenUndoneAndRedone", false,
                    [](ProjectMarks& t, QPlainTextEdit& n) {
                        QTest::keyClicks(&n, kTyped);
                        static_cast<NotesBackToSaved&>(t).Choose("Save1");
                        Undo(n);
                        Redo(n);
                    },
                    false},
        // At the end of a line of several pieces.
        BackToSaved{"TypedAtALongLineThenUndone", true,
                    [](ProjectMarks&, QPlainTextEdit& n) {
                        QTest::keyClicks(&n, kTyped);
                        Undo(n);
                    },
                    false},
        BackToSaved{"LongLineEndDeletedThenUndone", true,
                    [](ProjectMarks&, QPlainTextEdit& n) {
                        Keys(n, Qt::Key_Backspace);
                        Undo(n);
                    },
                    false},
        BackToSaved{"LongLineEndDeleted", true,
                    [](ProjectMarks&, QPlainTextEdit& n) { Keys(n, Qt::Key_Backspace); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The program's own notes mark nothing: a project whose notes hold a line
// too long for one row of the panel opens unmarked, and so does a new one.
TEST_F(ProjectMarks, OpenAndNewOfLongNotesLeaveTheProjectUnmarked)
{
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject());
    QFile notes(PathOf("Yagi.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("first\r\n" + QByteArray(200000, 'n') + "\r\nlast\r\n");
    notes.close();
    dialogs.QueueFile(PathOf("Yagi.emm"));
    Choose("Open1");
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.Texts(), QStringList());
    EXPECT_EQ(
        notespanel::Lines(Notes()),
        QStringList({QStringLiteral("first"), QString(200000, u'n'), QStringLiteral("last")}));
    EXPECT_EQ(AppSettings.ProjectModified, 0);
    Choose("New1");
    EXPECT_EQ(dialogs.Texts(), QStringList());
    EXPECT_TRUE(ShowsTheBanner(Notes()));
    EXPECT_EQ(AppSettings.ProjectModified, 0);
}

// ---- Other changes the project files keep, then New ----

struct OtherChange {
    const char* name;
    double wireLength;
    // Run before, ending with the project saved (nothing marked), or null.
    std::function<void(ProjectMarks&, TForm_Main&)> before;
    std::function<void(ProjectMarks&, TForm_Main&)> change;
    // Whether the change is there.
    std::function<bool(TForm_Main&)> made;
    bool marks = true;
};

void PrintTo(const OtherChange& c, std::ostream* out) { *out << c.name; }

class OtherChanges : public ProjectMarks, public ::testing::WithParamInterface<OtherChange> {
public:
    using ProjectMarks::Choose;
    using ProjectMarks::form;
};

// The colour of the model's first wire (none: a colour no wire has).
std::int64_t FirstWireColor()
{
    return ModelWireList->Head() != nullptr ? ModelWireList->Head()->Color : -1;
}

// Replaces an entry's text by typing `text` into it.
void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

TEST_P(OtherChanges, MarkTheProjectAndNewAsks)
{
    const OtherChange& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenSavedProject(c.wireLength));
    if (c.before) {
        c.before(*this, *window);
        ASSERT_EQ(dialogs.Texts(), QStringList());
        ASSERT_EQ(AppSettings.ProjectModified, 0);
    }

    c.change(*this, *window);

    ASSERT_TRUE(c.made(*window)) << "the change was made";
    EXPECT_EQ(AppSettings.ProjectModified, c.marks ? 1 : 0);
    dialogs.QueueAnswer(MessageResult::Cancel);
    Choose("New1");
    if (c.marks) {
        EXPECT_EQ(dialogs.Texts(), QStringList({kQuestion}));
        EXPECT_TRUE(c.made(*window)) << "Cancel keeps the change";
        EXPECT_EQ(AppSettings.ProjectModified, 1);
    } else {
        EXPECT_EQ(dialogs.Texts(), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OtherChanges,
    ::testing::Values(
        OtherChange{"TunerEntry", 1.0, nullptr,
                    [](ProjectMarks&, TForm_Main& w) {
                        TypeInto(w.Calculators->Edit_MinimumQ, QStringLiteral("7"));
                    },
                    [](TForm_Main&) { return AppSettings.MinimumQ == 7.0; }},
        OtherChange{"FeederLineLength", 1.0, nullptr,
                    [](ProjectMarks&, TForm_Main& w) {
                        TypeInto(w.Calculators->Edit_LineLength, QStringLiteral("12"));
                    },
                    [](TForm_Main&) {
                        return std::abs(AppSettings.LineLength * AppSettings.LengthUnitFactor -
                                        12.0) < 1e-9;
                    }},
        OtherChange{"FeederCableType", 1.0, nullptr,
                    [](ProjectMarks&, TForm_Main& w) {
                        QComboBox* cable = w.Calculators->ComboBox_CableType;
                        cable->setFocus();
                        QTest::keyClick(cable, Qt::Key_Down);
                    },
                    [](TForm_Main& w) {
                        return w.Calculators->ComboBox_CableType->currentIndex() ==
                                   AppSettings.CableType &&
                               AppSettings.CableType != AppSettingsBlock().CableType;
                    }},
        // The tuner's source resistance typed with the box off and saved;
        // the box then takes it as the reference impedance.
        OtherChange{"ReferenceImpedanceFromTheTuner", 1.0,
                    [](ProjectMarks& t, TForm_Main& w) {
                        w.Calculators->CheckBox_Rs->click();
                        ASSERT_FALSE(w.Calculators->CheckBox_Rs->isChecked());
                        TypeInto(w.Calculators->Edit_TunerRs, QStringLiteral("75"));
                        static_cast<OtherChanges&>(t).Choose("Save1");
                    },
                    [](ProjectMarks&, TForm_Main& w) { w.Calculators->CheckBox_Rs->click(); },
                    [](TForm_Main&) { return AppSettings.RefImpedance == 75.0; }},
        OtherChange{"ImpedanceChartChoice", 1.0, nullptr,
                    [](ProjectMarks&, TForm_Main& w) {
                        w.Results->RadioGroup_ZinPlotType->Button(1)->click();
                    },
                    [](TForm_Main&) { return AppSettings.ZinPlotType == 1; }},
        // Segments of 2 m at a shortest wavelength of 1 m: the check
        // colours the wire red.
        OtherChange{
            "WireCheckColours", 10.0, nullptr,
            [](ProjectMarks& t, TForm_Main& w) {
                static_cast<OtherChanges&>(t).form = std::make_unique<TForm_Check>(&w);
                AppSettings.MaxWaveNumber = 2.0 * M_PI;
                testsupport::WhenModal([](QDialog&) {});
                w.findChild<QAction*>(QStringLiteral("Tools_CheckIndividualWires"))->trigger();
            },
            [](TForm_Main&) { return FirstWireColor() == platform::clRed; }},
        // A white background chosen for a white wire: the wire turns black.
        OtherChange{"PreferencesRecolourAWire", 1.0, nullptr,
                    [](ProjectMarks& t, TForm_Main& w) {
                        auto prefs = std::make_unique<TForm_Preferences>(&w);
                        AppSettings.BackgroundColor = platform::clBlack;
                        AppSettings.ForegroundColor = platform::clWhite;
                        prefs->RadioGroup_WorkSpaceColor->SetItemIndex(0);
                        ModelWireList->Head()->Color = platform::clWhite;
                        TForm_Preferences* p = prefs.get();
                        static_cast<OtherChanges&>(t).form = std::move(prefs);
                        testsupport::WhenModal([p](QDialog&) {
                            p->RadioGroup_WorkSpaceColor->Button(1)->click();
                            p->Button_OK->click();
                        });
                        w.Tools_Preferences->trigger();
                    },
                    [](TForm_Main&) {
                        return AppSettings.BackgroundColor == platform::clWhite &&
                               FirstWireColor() == platform::clBlack;
                    }},
        // A calculation that stores what was there changes nothing.
        OtherChange{"TunerCalculatedAgain", 1.0, nullptr,
                    [](ProjectMarks&, TForm_Main& w) { w.Action_TunerCalculate->trigger(); },
                    [](TForm_Main&) { return true; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
