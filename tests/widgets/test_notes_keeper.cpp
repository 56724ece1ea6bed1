// The notes panel's keeper of pieces against a plain QPlainTextEdit given
// the same events on the same text: Undo and Redo press by press, input
// methods, a selection of only a piece's edge, the context menu, drops and
// the program's own writes. After every event the panel's lines must be
// the plain editor's.
#include "widgets/NotesPanel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

// Named: the unity build puts this file in one unit with the other notes
// test.
namespace notes_keeper_test {
namespace {

constexpr int kPiece = static_cast<int>(notespanel::kNotesPieceChars);

QString Letters(int n, unsigned salt)
{
    std::mt19937 random(salt * 7919U + static_cast<unsigned>(n));
    std::uniform_int_distribution<int> pick(0, 25);
    QString text(n, Qt::Uninitialized);
    for (QChar& c : text)
        c = QChar(u'a' + pick(random));
    return text;
}

QStringList LinesOf(const QString& text)
{
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

// A notes panel and a plain editor given the same events. Offsets are those
// of the plain text; on the panel an offset at a piece's edge is the end of
// the earlier block, or the start of the later one with `later`.
class Twin {
public:
    explicit Twin(const QStringList& lines)
    {
        for (QPlainTextEdit* e : {static_cast<QPlainTextEdit*>(&panel_), &plain_}) {
            e->resize(480, 240);
            e->setLineWrapMode(QPlainTextEdit::NoWrap);
            e->show();
        }
        notespanel::ShowLines(panel_, lines);
        plain_.setPlainText(lines.join(u'\n'));
    }

    notespanel::NotesEdit& Panel() { return panel_; }
    QPlainTextEdit& Plain() { return plain_; }

    // The panel position of plain offset `at`, from the panel's blocks
    // matched to the plain text's lines by their lengths.
    int PanelPosition(int at, bool later) const
    {
        const QStringList lines = plain_.toPlainText().split(u'\n');
        QTextBlock block = panel_.document()->begin();
        int plain = 0;
        int found = -1;
        for (const QString& line : lines) {
            int got = 0;
            do {
                if (!block.isValid())
                    return found;
                const int n = block.length() - 1;
                if (at >= plain + got && at <= plain + got + n) {
                    found = block.position() + at - plain - got;
                    if (!later)
                        return found;
                }
                got += n;
                block = block.next();
            } while (got < line.size());
            plain += static_cast<int>(line.size()) + 1;
        }
        return found;
    }

    // Places both cursors: the anchor at `anchor` (on the later block with
    // `anchorLater`), the position at `position`.
    void Select(int anchor, bool anchorLater, int position, bool positionLater)
    {
        QTextCursor c = panel_.textCursor();
        c.setPosition(PanelPosition(anchor, anchorLater));
        c.setPosition(PanelPosition(position, positionLater), QTextCursor::KeepAnchor);
        panel_.setTextCursor(c);
        QTextCursor p = plain_.textCursor();
        p.setPosition(anchor);
        p.setPosition(position, QTextCursor::KeepAnchor);
        plain_.setTextCursor(p);
    }
    void Place(int at, bool later = false) { Select(at, later, at, later); }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Both([&](QPlainTextEdit& e) { QTest::keyClick(&e, key, modifiers); });
    }
    void Type(const QString& text)
    {
        Both([&](QPlainTextEdit& e) { QTest::keyClicks(&e, text); });
    }
    void Undo() { Key(Qt::Key_Z, Qt::ControlModifier); }
    void Redo() { Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }

    // An input method's event: `commit` replacing `length` characters from
    // `start` (relative to the cursor), and then `preedit` shown.
    void Input(const QString& commit, int start, int length, const QString& preedit)
    {
        Both([&](QPlainTextEdit& e) {
            QInputMethodEvent event(preedit, {});
            event.setCommitString(commit, start, length);
            QCoreApplication::sendEvent(&e, &event);
        });
    }

    // The context menu's action of that name ("edit-cut", "edit-paste",
    // "edit-delete", "edit-undo", ...), as its click would.
    void Menu(const char* name)
    {
        Both([&](QPlainTextEdit& e) {
            const std::unique_ptr<QMenu> menu(e.createStandardContextMenu());
            for (QAction* a : menu->actions()) {
                if (a->objectName() == QLatin1String(name) && a->isEnabled())
                    a->trigger();
            }
        });
    }

    // Text from another program dropped at plain offset `at`.
    void DropFromOutside(const QString& text, int at, bool later)
    {
        QMimeData data;
        data.setText(text);
        const auto drop = [&data](QPlainTextEdit& e, int position) {
            QTextCursor c(e.document());
            c.setPosition(position);
            const QPoint point = e.cursorRect(c).center();
            QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(e.viewport(), &enter);
            QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(e.viewport(), &move);
            QDropEvent event(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(e.viewport(), &event);
        };
        drop(panel_, PanelPosition(at, later));
        drop(plain_, at);
        Check("drop");
    }

    // True when the panel's lines are the plain editor's (a failure names
    // the step otherwise).
    bool Check(const std::string& step)
    {
        log_ += step + "; ";
        const QStringList got = notespanel::Lines(panel_);
        const QStringList want = LinesOf(plain_.toPlainText());
        if (got == want)
            return true;
        std::string lengths = "panel:";
        for (const QString& l : got)
            lengths.append(" ").append(std::to_string(l.size()));
        lengths += "; plain:";
        for (const QString& l : want)
            lengths.append(" ").append(std::to_string(l.size()));
        ADD_FAILURE() << "the lines differ (" << lengths << ") after " << log_;
        return false;
    }

private:
    void Both(const std::function<void(QPlainTextEdit&)>& event)
    {
        event(panel_);
        event(plain_);
        Check("event");
    }

    notespanel::NotesEdit panel_;
    QPlainTextEdit plain_;
    std::string log_;
};

struct KeeperCase {
    const char* name;
    QStringList lines;
    std::function<void(Twin&)> steps;
};

void PrintTo(const KeeperCase& c, std::ostream* out) { *out << c.name; }

class NotesKeeperCase : public ::testing::TestWithParam<KeeperCase> {};

// After the steps: Undo until neither has any left, then Redo until
// neither has any left, press by press, the panel as the plain editor.
TEST_P(NotesKeeperCase, EndsAsThePlainEditor)
{
    const KeeperCase& c = GetParam();
    Twin twin(c.lines);
    ASSERT_TRUE(twin.Check("shown"));
    c.steps(twin);
    ASSERT_TRUE(twin.Check("steps"));
    const QStringList done = notespanel::Lines(twin.Panel());
    const bool redoable = twin.Plain().document()->isRedoAvailable();
    for (int i = 0; i < 40 && twin.Plain().document()->isUndoAvailable(); ++i) {
        twin.Undo();
        if (!twin.Check("undo " + std::to_string(i + 1)))
            return;
    }
    EXPECT_FALSE(twin.Panel().document()->isUndoAvailable());
    for (int i = 0; i < 40 && twin.Plain().document()->isRedoAvailable(); ++i) {
        twin.Redo();
        if (!twin.Check("redo " + std::to_string(i + 1)))
            return;
    }
    EXPECT_FALSE(twin.Panel().document()->isRedoAvailable());
    if (!redoable) {
        EXPECT_TRUE(notespanel::Lines(twin.Panel()) == done);
    }
}

// Select `a` and Return; Return at the start; type "b"; then four Undos
// and four Redos give back every edit (the case of the report, at `at` in
// a line of `length` characters after "ab").
std::function<void(Twin&)> ReturnsThenUndoRedo(int at)
{
    return [at](Twin& t) {
        t.Select(at, false, at + 1, false);
        t.Key(Qt::Key_Return);
        t.Place(at);
        t.Key(Qt::Key_Return);
        t.Type(QStringLiteral("b"));
        for (int i = 0; i < 4; ++i)
            t.Undo();
        for (int i = 0; i < 4; ++i)
            t.Redo();
    };
}

const QString kLong = Letters(200000, 1);
const QString kTwo = Letters(2 * kPiece, 2);  // two pieces exactly
const QString kOver = Letters(kPiece + 1, 3);
// Words of six letters, a piece's edge three letters into one.
const QString kWords = [] {
    QString text = Letters(2 * kPiece + 7, 11);
    for (int i = (kPiece - 4) % 7; i < text.size(); i += 7)
        text[i] = u' ';
    return text;
}();

// A selection of only a piece's edge (the end of one row, the start of the
// next), then `key`.
std::function<void(Twin&)> EdgeOnly(int edge, bool backwards, std::function<void(Twin&)> then)
{
    return [=](Twin& t) {
        if (backwards)
            t.Select(edge, true, edge, false);
        else
            t.Select(edge, false, edge, true);
        then(t);
    };
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, NotesKeeperCase,
    ::testing::Values(
        // Redo gives back every edit.
        KeeperCase{"ReturnsUndoneAndRedoneShortLine",
                   {QStringLiteral("ab"), Letters(40, 4)},
                   ReturnsThenUndoRedo(0)},
        KeeperCase{"ReturnsUndoneAndRedoneBeforeATwoPieceLine",
                   {QStringLiteral("ab"), kOver},
                   ReturnsThenUndoRedo(0)},
        KeeperCase{"ReturnsUndoneAndRedoneInASecondPiece",
                   {QStringLiteral("ab"), kLong},
                   ReturnsThenUndoRedo(3 + kPiece + 10)},
        KeeperCase{"ReturnsUndoneAndRedoneAtAPieceEdge", {kLong}, ReturnsThenUndoRedo(kPiece - 1)},
        // An input method in a line of pieces: one character committed,
        // a composition started and cancelled, a commit replacing the
        // character before.
        KeeperCase{"InputMethodCommitInTheFirstPiece",
                   {kOver},
                   [](Twin& t) {
                       t.Place(10);
                       t.Input(QStringLiteral("\u00e9"), 0, 0, QString());
                   }},
        KeeperCase{"InputMethodCommitInTheFirstPieceOfALaterLine",
                   {QStringLiteral("before"), kLong, QStringLiteral("after")},
                   [](Twin& t) {
                       t.Place(7 + 100);
                       t.Input(QStringLiteral("\u4e2d"), 0, 0, QString());
                       t.Input(QStringLiteral("\u6587"), 0, 0, QString());
                   }},
        KeeperCase{"InputMethodCompositionCancelled",
                   {kTwo},
                   [](Twin& t) {
                       t.Place(5);
                       t.Input(QString(), 0, 0, QStringLiteral("n"));
                       t.Input(QString(), 0, 0, QStringLiteral("ni"));
                       t.Input(QString(), 0, 0, QString());
                   }},
        KeeperCase{"InputMethodCompositionCommitted",
                   {kLong},
                   [](Twin& t) {
                       t.Place(kPiece + 7);
                       t.Input(QString(), 0, 0, QStringLiteral("\u00b4"));
                       t.Input(QStringLiteral("\u00e1"), 0, 0, QString());
                   }},
        KeeperCase{"InputMethodReplacesTheCharacterBefore",
                   {kOver},
                   [](Twin& t) {
                       t.Place(20);
                       t.Input(QStringLiteral("\u00e7"), -1, 1, QString());
                   }},
        KeeperCase{"InputMethodCommitOverASelection",
                   {kLong},
                   [](Twin& t) {
                       t.Select(kPiece - 3, false, kPiece + 3, false);
                       t.Input(QStringLiteral("\u00fc"), 0, 0, QString());
                   }},
        KeeperCase{"InputMethodCommitFillsAPiece",
                   {Letters(kPiece, 5), QStringLiteral("next")},
                   [](Twin& t) {
                       t.Place(kPiece);
                       t.Input(QStringLiteral("\u00e8"), 0, 0, QString());
                   }},
        // A selection of only a piece's edge is no selection.
        KeeperCase{"EdgeOnlyDelete",
                   {Letters(2 * kPiece, 6)},
                   EdgeOnly(kPiece, false, [](Twin& t) { t.Key(Qt::Key_Delete); })},
        KeeperCase{"EdgeOnlyBackspace",
                   {Letters(2 * kPiece, 7)},
                   EdgeOnly(kPiece, false, [](Twin& t) { t.Key(Qt::Key_Backspace); })},
        KeeperCase{"EdgeOnlyBackwardsDelete",
                   {QStringLiteral("before"), kLong},
                   EdgeOnly(7 + 2 * kPiece, true, [](Twin& t) { t.Key(Qt::Key_Delete); })},
        KeeperCase{"EdgeOnlyBackwardsBackspace",
                   {QStringLiteral("before"), kLong},
                   EdgeOnly(7 + kPiece, true, [](Twin& t) { t.Key(Qt::Key_Backspace); })},
        KeeperCase{"EdgeOnlyCutThenPaste",
                   {kTwo},
                   EdgeOnly(kPiece, false,
                            [](Twin& t) {
                                QGuiApplication::clipboard()->setText(QStringLiteral("xy"));
                                t.Key(Qt::Key_X, Qt::ControlModifier);
                                t.Key(Qt::Key_V, Qt::ControlModifier);
                            })},
        KeeperCase{"EdgeOnlyCopyThenPaste",
                   {kTwo},
                   EdgeOnly(kPiece, true,
                            [](Twin& t) {
                                QGuiApplication::clipboard()->setText(QStringLiteral("zz"));
                                t.Key(Qt::Key_C, Qt::ControlModifier);
                                t.Key(Qt::Key_V, Qt::ControlModifier);
                            })},
        KeeperCase{"EdgeOnlyMenuDeleteThenDelete",
                   {kTwo},
                   EdgeOnly(kPiece, false,
                            [](Twin& t) {
                                t.Menu("edit-delete");
                                t.Key(Qt::Key_Delete);
                            })},
        KeeperCase{"EdgeOnlyReturn",
                   {kLong},
                   EdgeOnly(kPiece, false, [](Twin& t) { t.Key(Qt::Key_Return); })},
        // The context menu and drops from outside, at and across edges.
        KeeperCase{"MenuCutAcrossAnEdgeThenPasteAtAnother",
                   {kLong, QStringLiteral("after")},
                   [](Twin& t) {
                       t.Select(kPiece - 5, false, kPiece + 5, false);
                       t.Menu("edit-cut");
                       t.Place(2 * kPiece - 10, true);
                       t.Menu("edit-paste");
                   }},
        KeeperCase{"MenuDeleteOfASecondPiece",
                   {QStringLiteral("before"), kLong},
                   [](Twin& t) {
                       t.Select(7 + kPiece, true, 7 + 2 * kPiece, false);
                       t.Menu("edit-delete");
                   }},
        KeeperCase{"DropFromOutsideAtAnEdge",
                   {kLong},
                   [](Twin& t) {
                       t.DropFromOutside(QStringLiteral("one\ntwo"), kPiece, true);
                       t.DropFromOutside(Letters(kPiece + 3, 8), 3, false);
                   }},
        // Word keys at a piece's edge take the word, across the edge as
        // within a row.
        KeeperCase{"CtrlBackspaceAtTheStartOfASecondRow",
                   {kWords},
                   [](Twin& t) {
                       t.Place(kPiece, true);
                       t.Key(Qt::Key_Backspace, Qt::ControlModifier);
                   }},
        KeeperCase{"CtrlBackspaceAtTheEndOfAFirstRow",
                   {kWords},
                   [](Twin& t) {
                       t.Place(kPiece, false);
                       t.Key(Qt::Key_Backspace, Qt::ControlModifier);
                   }},
        KeeperCase{"CtrlDeleteAtTheEndOfAFirstRow",
                   {kWords},
                   [](Twin& t) {
                       t.Place(kPiece, false);
                       t.Key(Qt::Key_Delete, Qt::ControlModifier);
                   }},
        KeeperCase{"CtrlDeleteAtTheStartOfASecondRow",
                   {kWords},
                   [](Twin& t) {
                       t.Place(kPiece, true);
                       t.Key(Qt::Key_Delete, Qt::ControlModifier);
                   }},
        KeeperCase{"CtrlLeftFromTheStartOfASecondRowThenTyped",
                   {kWords},
                   [](Twin& t) {
                       t.Place(kPiece, true);
                       t.Key(Qt::Key_Left, Qt::ControlModifier);
                       t.Type(QStringLiteral("x"));
                   }},
        KeeperCase{"CtrlRightFromTheEndOfAFirstRowThenTyped",
                   {kWords},
                   [](Twin& t) {
                       t.Place(kPiece, false);
                       t.Key(Qt::Key_Right, Qt::ControlModifier);
                       t.Type(QStringLiteral("x"));
                   }},
        // Undo and Redo bursts around edits that cut and join pieces.
        KeeperCase{"TypingIntoAFullPieceUndoneAndRedone",
                   {Letters(kPiece, 9)},
                   [](Twin& t) {
                       t.Place(kPiece - 1);
                       t.Type(QStringLiteral("xyz"));
                       t.Key(Qt::Key_Backspace);
                       t.Undo();
                       t.Undo();
                       t.Redo();
                       t.Type(QStringLiteral("q"));
                   }},
        KeeperCase{"BackspaceJoinsPiecesUndoneAndRedone",
                   {kOver},
                   [](Twin& t) {
                       t.Place(kPiece + 1);
                       t.Key(Qt::Key_Backspace);
                       t.Key(Qt::Key_Backspace);
                       t.Undo();
                       t.Redo();
                       t.Undo();
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// The program's own writes (a note appended, a new text) between the
// user's edits, with the cursor in a piece: the lines as the plain
// editor's, through Undo and Redo.
TEST(NotesKeeper, ProgramWritesAmongEditsKeepTheLines)
{
    Twin t({QStringLiteral("first"), kLong});
    t.Place(6 + kPiece + 3);
    const QString note = QStringLiteral("a note\n") + Letters(kPiece + 9, 10);
    t.Panel().appendPlainText(note);
    t.Plain().appendPlainText(note);
    ASSERT_TRUE(t.Check("append"));
    t.Place(6 + 2 * kPiece, true);
    t.Key(Qt::Key_Return);
    t.Undo();
    t.Undo();
    ASSERT_TRUE(t.Check("undone"));
    t.Redo();
    t.Redo();
    ASSERT_TRUE(t.Check("redone"));
    t.Panel().setPlainText(kTwo + u'\n' + kOver);
    t.Plain().setPlainText(kTwo + u'\n' + kOver);
    ASSERT_TRUE(t.Check("new text"));
    EXPECT_FALSE(t.Panel().document()->isUndoAvailable());
    t.Place(kPiece, true);
    t.Type(QStringLiteral("k"));
    t.Undo();
    t.Redo();
    EXPECT_TRUE(t.Check("typed"));
}

}  // namespace
}  // namespace notes_keeper_test
