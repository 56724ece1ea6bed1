// The Tools menu's wire checks run through their actions: the counts and
// pictures of the check window, the wires' colours, and Delete Duplicate
// Wires with its undo step and dropped results.
#include "dialogs/shapes/TForm_Check.h"
#include "main_window_fixture.h"
#include "modal_helpers.h"
#include "model/WireChecks.h"
#include "widgets/ImageLists.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using platform::MessageKind;

class WireCheckCommands : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Start();
        check_ = std::make_unique<TForm_Check>(window.get());
        // Shortest wavelength 1 m.
        AppSettings.MaxWaveNumber = 2.0 * M_PI;
        AppSettings.ExactKernel = 0;
    }
    void TearDown() override
    {
        check_.reset();
        MainWindowTest::TearDown();
    }

    static Wire* Line(double x1, double y1, double z1, double x2, double y2, double z2,
                      std::uint16_t segments, double radius)
    {
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(segments, 0, radius, 0, 0, 1, 1, 0);
        w->SetByTwoPoints(x1, y1, z1, x2, y2, z2, true);
        Wire* raw = w.get();
        ModelWireList->Append(std::move(w));
        return raw;
    }

    // Runs the command and returns the node texts the window showed.
    QStringList RunCheck(const char* action)
    {
        QStringList texts;
        testsupport::WhenModal([&texts](QDialog& dialog) {
            ASSERT_EQ(&dialog, Form_Check);
            for (int i = 0; i < TForm_Check::kNodeCount; ++i) {
                EXPECT_TRUE(Form_Check->Node(i)->isExpanded() ||
                            Form_Check->Node(i)->childCount() == 0);
                texts << Form_Check->Node(i)->text(0);
            }
            Form_Check->Button_OK->click();
        });
        // The command itself: these tests set a derived wave number and the
        // kernel without the Setup page, which the action would apply first.
        const bool spacing = std::string_view(action) == "Tools_CheckWireSpacing";
        EXPECT_TRUE(spacing || std::string_view(action) == "Tools_CheckIndividualWires") << action;
        if (spacing)
            window->Tools_CheckWireSpacingExecute();
        else
            window->Tools_CheckIndividualWiresExecute();
        return texts;
    }

    // Currents and stored factors computed, with their work files.
    void MarkResults()
    {
        Touch(QStringLiteral("current.tmp"));
        Touch(QStringLiteral("ngf.tmp"));
        AppSettings.CurrentsDone = 1;
        AppSettings.NgfReady = 1;
        AppSettings.ProjectModified = 0;
    }

    // True when the opaque pixels of the icon's 16 x 16 picture appear
    // unchanged somewhere within `row` of the window's picture.
    static bool ShowsIcon(const QImage& picture, const QIcon& icon, const QRect& row)
    {
        const QImage want = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage seen = picture.convertToFormat(QImage::Format_ARGB32);
        for (int oy = row.top(); oy + 16 <= row.bottom() + 1; ++oy)
            for (int ox = row.left(); ox + 16 <= row.right() + 1; ++ox) {
                bool same = true;
                for (int y = 0; same && y < 16; ++y)
                    for (int x = 0; same && x < 16; ++x)
                        if (qAlpha(want.pixel(x, y)) == 255)
                            same = seen.pixel(ox + x, oy + y) == want.pixel(x, y);
                if (same)
                    return true;
            }
        return false;
    }

    std::unique_ptr<TForm_Check> check_;
};

TEST_F(WireCheckCommands, SegmentLengthsAgainstTheShortestWavelength)
{
    // Segment lengths of a straight wire are L / (N + 1).
    Wire* warns = Line(0, 0, 0, 0.6, 0, 0, 3, 1e-3);  // 0.15 of lambda
    Wire* errs = Line(0, 1, 0, 1, 1, 0, 3, 1e-3);     // 0.25
    Wire* border = Line(0, 2, 0, 1, 2, 0, 4, 1e-3);   // exactly 0.2
    Wire* fine = Line(0, 3, 0, 0.25, 3, 0, 4, 1e-3);  // 0.05
    const platform::Color before = fine->Color;

    const QStringList texts = RunCheck("Tools_CheckIndividualWires");
    ASSERT_EQ(texts.size(), TForm_Check::kNodeCount);
    EXPECT_EQ(texts[1], "1 Wires in Error");
    EXPECT_EQ(texts[2], "2 Wires in Warning");
    EXPECT_EQ(texts[3], "1 Wires OK");
    EXPECT_EQ(texts[5], "0 Wires in Error");
    EXPECT_EQ(texts[6], "0 Wires in Warning");
    EXPECT_EQ(texts[7], "4 Wires OK");
    EXPECT_EQ(texts[16], "4 Wires Checked");
    EXPECT_EQ(Form_Check->NodePicture(0), MainPicture::CheckError);
    EXPECT_EQ(Form_Check->NodePicture(4), MainPicture::CheckPassed);
    EXPECT_EQ(warns->Color, kCheckWarningColor);
    EXPECT_EQ(errs->Color, kCheckErrorColor);
    EXPECT_EQ(border->Color, kCheckWarningColor);
    EXPECT_EQ(fine->Color, before);
    // The checks are no change of the model: no undo step.
    EXPECT_FALSE(window->UndoSnapshotReady());
}

TEST_F(WireCheckCommands, ThinWireRatioIsLeftOutUnderTheExactKernel)
{
    // Segment 0.1 m, radius 0.2 m: ratio below 2/3 (and lambda / r below 20).
    Line(0, 0, 0, 0.3, 0, 0, 2, 0.2);
    for (const std::uint8_t exact : {0, 1}) {
        AppSettings.ExactKernel = exact;
        const QStringList texts = RunCheck("Tools_CheckIndividualWires");
        ASSERT_EQ(texts.size(), TForm_Check::kNodeCount);
        EXPECT_EQ(texts[9], exact ? "0 Wires in Error" : "1 Wires in Error") << int(exact);
        EXPECT_EQ(texts[10], "0 Wires in Warning") << int(exact);
        EXPECT_EQ(texts[11], exact ? "1 Wires OK" : "0 Wires OK") << int(exact);
        EXPECT_EQ(Form_Check->NodePicture(8),
                  exact ? MainPicture::CheckPassed : MainPicture::CheckError);
    }
}

// A check run on six wires, then the other check on one wire (the next
// project): the window shows only counts of that one wire, whichever check
// came first; the criteria not rated read "NA" under their heading picture.
TEST_F(WireCheckCommands, ACheckShowsNoCountOfAnEarlierModel)
{
    struct Order {
        const char* first;
        const char* second;
        std::vector<int> rated;  // criterion nodes of the second check
    };
    const Order orders[] = {
        {"Tools_CheckIndividualWires", "Tools_CheckWireSpacing", {12}},
        {"Tools_CheckWireSpacing", "Tools_CheckIndividualWires", {0, 4, 8}},
    };
    for (const Order& o : orders) {
        SCOPED_TRACE(o.first);
        ModelWireList->Clear();
        for (int k = 0; k < 6; ++k)
            Line(0, 0.5 * k, 0, 0.25, 0.5 * k, 0, 4, 1e-3);
        RunCheck(o.first);
        ModelWireList->Clear();
        Line(0, 0, 0, 0.25, 0, 0, 4, 1e-3);
        const QStringList texts = RunCheck(o.second);
        ASSERT_EQ(texts.size(), TForm_Check::kNodeCount);
        EXPECT_EQ(texts[16].toStdString(), "1 Wires Checked");
        for (const int criterion : {0, 4, 8, 12}) {
            const bool rated = std::count(o.rated.begin(), o.rated.end(), criterion) != 0;
            const std::string ok = texts[criterion + 3].toStdString();
            if (rated) {
                EXPECT_EQ(texts[criterion + 1].toStdString(), "0 Wires in Error") << criterion;
                EXPECT_EQ(ok, "1 Wires OK") << criterion;
                continue;
            }
            EXPECT_EQ(texts[criterion + 1].toStdString(), "NA Wires in Error") << criterion;
            EXPECT_EQ(texts[criterion + 2].toStdString(), "NA Wires in Warning") << criterion;
            EXPECT_EQ(ok, "NA Wires OK") << criterion;
            EXPECT_EQ(Form_Check->NodePicture(criterion), MainPicture::CheckHeading) << criterion;
        }
    }
}

// A wire drawn to end on an inner segment end of another is not joined
// there: the spacing check names the pair in the note panel; a wire ending
// on the other's end is an ordinary junction and adds nothing.
TEST_F(WireCheckCommands, SpacingCheckNotesWiresTouchingInnerSegmentEnds)
{
    Line(0, 0, 0, 1, 0, 0, 4, 1e-3);
    Line(0.5, 0, 0, 0.5, 0, 1, 3, 1e-3);  // on the bar's middle node
    Line(1, 0, 0, 1, 0, 1, 3, 1e-3);      // on the bar's end
    const QString before = window->MemoSide->toPlainText();
    RunCheck("Tools_CheckWireSpacing");
    const QString added = window->MemoSide->toPlainText().mid(before.size()).trimmed();
    EXPECT_EQ(added.toStdString(),
              "Wire 2 ends on wire 1 between its segments 2 and 3 without a junction.");
}

// What Check Wire Spacing finds beyond distances, in its window. A T whose
// stem ends on an inner segment end of the bar: no wire is too close to
// another, but the two are not joined there; the window counts both as in
// warning, lists the touch under the warnings with the warning picture on
// the criterion, and the wires turn yellow. A wire ending on the bar's end
// is joined and stays OK. A bar and its copy reversed coincide: both are in
// error, and the pair is named under the errors.
TEST_F(WireCheckCommands, TouchesAndCoincidentWiresAreListedInTheCheckWindow)
{
    using Ends = std::array<double, 6>;
    struct Case {
        const char* name;
        std::vector<std::pair<Ends, std::uint16_t>> lines;
        QStringList counts;    // nodes 13, 14, 15
        QStringList errors;    // listed under node 13
        QStringList warnings;  // listed under node 14
        int picture;
        std::vector<platform::Color> colors;  // of the wires afterwards
    };
    const platform::Color plain = AppSettings.ForegroundColor;
    const Ends bar{0, 0, 0, 1, 0, 0};
    const Case cases[] = {
        {"stem on the bar's third segment end",
         {{bar, 10}, {{0.3, 0, 0, 0.3, 0, 0.5}, 5}},
         {"0 Wires in Error", "2 Wires in Warning", "0 Wires OK"},
         {},
         {"Wire 2 ends on wire 1 between its segments 3 and 4 without a junction."},
         MainPicture::CheckWarning,
         {kCheckWarningColor, kCheckWarningColor}},
        {"stem on the bar's end",
         {{bar, 10}, {{1, 0, 0, 1, 0, 0.5}, 5}},
         {"0 Wires in Error", "0 Wires in Warning", "2 Wires OK"},
         {},
         {},
         MainPicture::CheckPassed,
         {plain, plain}},
        {"stem on a bar and its copy",
         {{bar, 10}, {{1, 0, 0, 0, 0, 0}, 10}, {{0.3, 0, 0, 0.3, 0, 0.5}, 5}},
         {"2 Wires in Error", "1 Wires in Warning", "0 Wires OK"},
         {"1 pair of wires coincides or overlaps: 1-2. Their currents cannot be told apart: "
          "delete or move one wire of each pair."},
         {"Wire 3 ends on wires 1 and 2 at inner segment ends without a junction (wire 1 between "
          "its segments 3 and 4)."},
         MainPicture::CheckError,
         {kCheckErrorColor, kCheckErrorColor, kCheckWarningColor}},
        {"two coincident wires",
         {{bar, 10}, {bar, 7}},
         {"2 Wires in Error", "0 Wires in Warning", "0 Wires OK"},
         {"1 pair of wires coincides or overlaps: 1-2. Their currents cannot be told apart: "
          "delete or move one wire of each pair."},
         {},
         MainPicture::CheckError,
         {kCheckErrorColor, kCheckErrorColor}},
        // The V's arms are closer than their radii near the junction (the
        // later one is in error by distance) but are no coincident pair.
        {"a V of 10 degrees and a bar",
         {{{1, 0, 0, 1, 0, 0.2}, 40},
          {{1, 0, 0, 1.034730, 0, 0.196962}, 40},
          {{0, 1, 0, 1, 1, 0}, 9}},
         {"1 Wires in Error", "0 Wires in Warning", "2 Wires OK"},
         {},
         {},
         MainPicture::CheckError,
         {plain, kCheckErrorColor, plain}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelWireList->Clear();
        ModelConnectList->Clear();
        std::vector<Wire*> made;
        for (const auto& [e, n] : c.lines)
            made.push_back(Line(e[0], e[1], e[2], e[3], e[4], e[5], n, 1e-3));
        QStringList errors, warnings;
        QImage picture;
        QRect headingRow;
        testsupport::WhenModal([&](QDialog& dialog) {
            ASSERT_EQ(&dialog, Form_Check);
            errors = Form_Check->Listed(TForm_Check::kSpacingNode + 1);
            warnings = Form_Check->Listed(TForm_Check::kSpacingNode + 2);
            const QTreeWidget* tree = Form_Check->TreeView_Check;
            const QRect row = tree->visualItemRect(Form_Check->Node(TForm_Check::kSpacingNode));
            headingRow = QRect(tree->viewport()->mapTo(Form_Check, row.topLeft()), row.size());
            picture = Form_Check->grab().toImage();
            const QString folder = qEnvironmentVariable("VELMOR_UI_GRABS");
            if (!folder.isEmpty())
                picture.save(folder + QStringLiteral("/check_") + QString::fromLatin1(c.name) +
                             QStringLiteral(".png"));
            Form_Check->Button_OK->click();
        });
        window->findChild<QAction*>(QStringLiteral("Tools_CheckWireSpacing"))->trigger();

        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_EQ((QStringList{Form_Check->Node(13)->text(0), Form_Check->Node(14)->text(0),
                               Form_Check->Node(15)->text(0)}),
                  c.counts);
        EXPECT_EQ(Form_Check->Node(16)->text(0),
                  QStringLiteral("%1 Wires Checked").arg(c.lines.size()));
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(Form_Check->NodePicture(TForm_Check::kSpacingNode), c.picture);
        for (std::size_t i = 0; i < made.size(); ++i)
            EXPECT_EQ(made[i]->Color, c.colors[i]) << "wire " << i + 1;
        // The notes get the same lines.
        const QString notes = window->MemoSide->toPlainText();
        for (const QString& line : c.errors + c.warnings)
            EXPECT_TRUE(notes.contains(line)) << line.toStdString();

        // The picture shows the criterion's icon in the heading's row.
        ASSERT_FALSE(picture.isNull());
        EXPECT_TRUE(ShowsIcon(picture, Form_Check->Images->Icon(c.picture), headingRow));
    }
}

TEST_F(WireCheckCommands, EmptyModelReportsZeroEverywhere)
{
    const QStringList texts = RunCheck("Tools_CheckWireSpacing");
    ASSERT_EQ(texts.size(), TForm_Check::kNodeCount);
    EXPECT_EQ(texts[13], "0 Wires in Error");
    EXPECT_EQ(texts[15], "0 Wires OK");
    EXPECT_EQ(texts[16], "0 Wires Checked");
    EXPECT_EQ(Form_Check->NodePicture(12), MainPicture::CheckPassed);
    // The other headings keep their starting pictures.
    EXPECT_EQ(Form_Check->NodePicture(0), MainPicture::CheckHeading);
}

TEST_F(WireCheckCommands, DeletingDuplicatesIsUndoableAndDropsTheResults)
{
    Line(0, 0, 0, 1, 0, 0, 5, 1e-3);
    Line(1, 0, 0, 0, 0, 0, 5, 1e-3);  // the same wire reversed
    MarkResults();

    window->findChild<QAction*>(QStringLiteral("Tools_DeleteDuplicateWires"))->trigger();

    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Information);
    EXPECT_EQ(dialogs.shown[0].text, "Number of deleted wires: 1\nNumber of remaining wires: 1");
    EXPECT_EQ(ModelWireList->WireCount(), 1u);
    EXPECT_EQ(ModelWireList->Total(), 5);
    EXPECT_EQ(AppSettings.CurrentsDone, 0);
    EXPECT_EQ(AppSettings.NgfReady, 0);
    EXPECT_EQ(AppSettings.ProjectModified, 1);
    EXPECT_EQ(CurrentWire, nullptr);
    EXPECT_TRUE(window->Undo1->isEnabled());

    window->Edit_Undo->trigger();
    EXPECT_EQ(ModelWireList->WireCount(), 2u);
    EXPECT_EQ(ModelWireList->Total(), 10);
}

TEST_F(WireCheckCommands, NoDuplicateLeavesModelResultsAndUndoAlone)
{
    Line(0, 0, 0, 1, 0, 0, 5, 1e-3);
    // Same end points but another kind of wire would not count either; a
    // straight wire 2.5 radii off at one end is kept.
    Line(0, 0, 0, 1, 0, 0.0025, 5, 1e-3);
    Wire* selected = ModelWireList->Head();
    CurrentWire = selected;
    MarkResults();

    // The command itself: the stored factors are marked without the Setup
    // page's option, which the action would apply first.
    window->Tools_DeleteDuplicateWiresExecute();

    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "Number of deleted wires: 0\nNumber of remaining wires: 2");
    EXPECT_EQ(ModelWireList->WireCount(), 2u);
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
    EXPECT_EQ(AppSettings.NgfReady, 1);
    EXPECT_EQ(AppSettings.ProjectModified, 0);
    EXPECT_EQ(CurrentWire, selected);
    EXPECT_FALSE(window->UndoSnapshotReady());
    EXPECT_FALSE(window->Undo1->isEnabled());
}

}  // namespace

namespace {

// Near copies imported through File > Import > NEC: a dipole of five
// segments (r = 1 mm) and copies, each moved 12.5 nm along x and 6.25 nm
// along y from the one before, so every pair lies within r1 + r2 without
// being equal bit for bit. The notes end with the note of the pairs: their
// count up to its bound (1000 wires, 499500 pairs), "More than" the bound
// past it (8000 wires, 31996000 pairs).
TEST_F(WireCheckCommands, ImportedNearCopiesAreCountedUpToTheBound)
{
    const QString firstTen = "e.g. 1-2, 1-3, 1-4, 1-5, 1-6, 1-7, 1-8, 1-9, 1-10, 1-11, ... Their "
                             "currents cannot be told apart: delete or move one wire of each pair.";
    struct Case {
        int wires;
        QString note;
    };
    const Case cases[] = {
        {1000, "499500 pairs of wires coincide or overlap, " + firstTen},
        {8000, "More than 1000000 pairs of wires coincide or overlap, " + firstTen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wires);
        if (AppSettings.ProjectModified != 0)
            dialogs.QueueAnswer(platform::MessageResult::No);  // not saved
        window->File_NewExecute(window.get());
        ASSERT_EQ(ModelWireList->WireCount(), 0u);
        const QString path = QDir(Folder()).filePath(QStringLiteral("near.nec"));
        QFile deck(path);
        ASSERT_TRUE(deck.open(QIODevice::WriteOnly));
        deck.write(QStringLiteral("CM near copies\nCE\nGW 1 5 0 0 -0.5 0 0 0.5 0.001\n"
                                  "GM 1 %1 0 0 0 1.25e-8 6.25e-9 0 1\nGE 0\nEN\n")
                       .arg(c.wires - 1)
                       .toLatin1());
        deck.close();
        dialogs.QueueFile(path, 2);
        window->File_ImportWiresNEC->trigger();
        EXPECT_EQ(static_cast<int>(ModelWireList->WireCount()), c.wires);
        EXPECT_TRUE(window->MemoSide->toPlainText().endsWith("\n" + c.note))
            << window->MemoSide->toPlainText().right(300).toStdString();
    }
}

}  // namespace
