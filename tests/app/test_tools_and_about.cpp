// The viewer, calculator and help commands and the About box.
#include "main_window_fixture.h"
#include "modal_helpers.h"

#include "app/TForm_About.h"
#include "app/ViewState.h"
#include "platform/Launcher.h"
#include "support/SettingsGuard.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

using testsupport::WhenModal;

// Each test begins with the window started and SelectionBoxActive at 0, and reads what a command
// launched from the responder: programs in launches.started, documents and pages in
// launches.opened.
class ToolsAndHelp : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Start();
        // SelectionBoxActive isn't tied to one test's window, and some tests below end with it at
        // 1, so it is cleared both here and in TearDown to keep the tests independent of their
        // order.
        SelectionBoxActive = 0;
    }

    void TearDown() override
    {
        SelectionBoxActive = 0;
        MainWindowTest::TearDown();
    }

    // Presses and releases the left button at the middle of the target, at (50, 20) for a widget
    // of 100 by 40. sendEvent delivers at once, so the effects can be checked as soon as this
    // returns, with no event loop run between.
    static void Click(QWidget* target)
    {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }

    testsupport::SettingsGuard settings;
    platform::RecordingLaunchResponder launches;
    // Declared after launches because it holds on to it: members are destroyed in reverse order,
    // so the guard goes first.
    platform::ScopedLaunchResponder launchesGuard{launches};
};

TEST_F(ToolsAndHelp, ViewerCommandsStartTheirProgramFromTheInstallationFolder)
{
    struct Case {
        QAction* TForm_Main::*action;
        const char* program;
    };
    const Case cases[] = {
        {&TForm_Main::Tools_Chart3d, "vl_lobes"},
        {&TForm_Main::Tools_PolarChart, "vl_radial"},
        {&TForm_Main::Tools_RectangularChart, "vl_graph"},
        {&TForm_Main::Tools_SmithChart, "vl_impchart"},
    };
    // A project folder that differs from the work folder, so that the working folder check below
    // can tell which of the two the viewer was given.
    const QString other = QDir(Folder()).filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(other));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        launches.started.clear();
        // Set again in every round, since each command is expected to bring it back to 0.
        SelectionBoxActive = 1;
        CopySettingText(AppSettings.ProjectFolder, QFile::encodeName(other).toStdString());
        (window.get()->*c.action)->trigger();
        EXPECT_EQ(SelectionBoxActive, 0);
        ASSERT_EQ(launches.started.size(), 1u);
        EXPECT_EQ(launches.started[0].program,
                  QDir(platform::ExecutableFolder()).filePath(QString::fromUtf8(c.program)));
        EXPECT_TRUE(launches.started[0].arguments.isEmpty());
        EXPECT_EQ(launches.started[0].workingFolder, QFile::decodeName(AppSettings.WorkFolder));
        // The menu commands start a viewer without a plot, so no hand-over file may appear.
        EXPECT_FALSE(Exists(QStringLiteral("Zavuz.tmp")));
    }
}

// A missing outside program or guide is named in one box; a hand-over file
// left in the work folder goes, so that no later viewer shows it.
TEST_F(ToolsAndHelp, MissingViewerOrGuideIsNamedInOneBox)
{
    // From here on the responder reports failure for each launch, both for the viewer and for the
    // guide opened at the end.
    launches.result = false;
    Touch(QStringLiteral("Zavuz.tmp"));
    window->Tools_SmithChart->trigger();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
    EXPECT_TRUE(dialogs.shown[0].text.contains("\"vl_impchart\" is not installed"))
        << dialogs.shown[0].text.toStdString();
    EXPECT_FALSE(Exists(QStringLiteral("Zavuz.tmp")));

    dialogs.shown.clear();
    window->Help_UsersGuide->trigger();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("The user guide \"%1\" is not installed.")
                                         .arg(QDir(Folder()).filePath("VELMOR User Guide.pdf")));
    // The missing guide is noticed before the launcher is asked, so no attempt to open it is
    // recorded.
    EXPECT_TRUE(launches.opened.isEmpty());

    // The guide is there but no handler opens it.
    Touch(QStringLiteral("VELMOR User Guide.pdf"));
    dialogs.shown.clear();
    window->Help_UsersGuide->trigger();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].text.contains("could not be opened"));
}

TEST_F(ToolsAndHelp, HelpCommandsOpenTheirTargets)
{
    // This folder is only named in the settings and never created; the guide must still be found
    // in the work folder.
    const QString other = QDir(Folder()).filePath("projects");
    CopySettingText(AppSettings.ProjectFolder, QFile::encodeName(other).toStdString());
    SelectionBoxActive = 1;
    struct Case {
        QAction* TForm_Main::*action;
        QString target;
    };
    Touch(QStringLiteral("VELMOR User Guide.pdf"));
    const Case cases[] = {
        {&TForm_Main::Help_UsersGuide, QDir(Folder()).filePath("VELMOR User Guide.pdf")},
        {&TForm_Main::Help_URL, HomePage()},
        {&TForm_Main::Help_CheckUpdates, ReleaseNotesPage()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        launches.opened.clear();
        (window.get()->*c.action)->trigger();
        ASSERT_EQ(launches.opened.size(), 1);
        EXPECT_EQ(launches.opened[0], c.target);
    }
    // Cleared so that the two entries below are these commands' own, in the order triggered. Their
    // targets are checked by scheme only.
    launches.opened.clear();
    window->Help_KB->trigger();
    window->Help_Email->trigger();
    ASSERT_EQ(launches.opened.size(), 2);
    EXPECT_TRUE(launches.opened[0].startsWith("https://"));
    EXPECT_TRUE(launches.opened[1].startsWith("mailto:"));
    // Only the viewers and About end the selection box.
    EXPECT_EQ(SelectionBoxActive, 1);
    EXPECT_TRUE(launches.started.empty());
}

// The build puts the guide beside the program: it is opened from there when
// the work folder has none, and a copy in the work folder comes first.
TEST_F(ToolsAndHelp, GuideBesideTheProgramOpensWhenTheWorkFolderHasNone)
{
    // The program's folder is a temporary one (the build folder may be
    // read-only).
    QTemporaryDir programs;
    ASSERT_TRUE(programs.isValid());
    // Declared after the temporary folder, so the override ends before that folder is removed.
    platform::ScopedExecutableFolder programFolder(programs.path());
    const QString installed =
        QDir(platform::ExecutableFolder()).filePath(QStringLiteral("VELMOR User Guide.pdf"));
    // Proves that the override is in force before anything is written; without it the file below
    // would land in the real program folder.
    ASSERT_EQ(installed, QDir(programs.path()).filePath(QStringLiteral("VELMOR User Guide.pdf")));
    {
        QFile f(installed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
    window->Help_UsersGuide->trigger();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(launches.opened, QStringList({installed}));

    // Now both copies exist, which tests the order of preference. The tool button is used this
    // time, so it is held to the same search as the menu command.
    Touch(QStringLiteral("VELMOR User Guide.pdf"));
    launches.opened.clear();
    window->ToolButton_Help->click();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(launches.opened,
              QStringList({QDir(Folder()).filePath(QStringLiteral("VELMOR User Guide.pdf"))}));
}

TEST_F(ToolsAndHelp, CalculatorComesFromTheSearchPathButNeverTheWorkFolder)
{
    const QString bin = QDir(Folder()).filePath("bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    // The owner's execute permission is what makes the file count as a program. An ASSERT in here
    // leaves only the lambda, not the test.
    const auto makeProgram = [](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    // A calculator planted beside the project files comes first by name.
    makeProgram(QDir(Folder()).filePath("gnome-calculator"));
    makeProgram(QDir(bin).filePath("xcalc"));
    const QByteArray savedPath = qgetenv("PATH");
    // The work folder stands ahead of bin in the path, and gnome-calculator ahead of xcalc in the
    // list of names. Getting bin's xcalc therefore shows that the planted file was passed over on
    // both counts.
    qputenv("PATH", QByteArray(".:") + QFile::encodeName(Folder()) + ":" + QFile::encodeName(bin));
    SelectionBoxActive = 1;
    window->Tools_Calculator->trigger();
    // Put back before the first ASSERT, which would leave the test at once and keep the changed
    // path for the rest of the process.
    qputenv("PATH", savedPath);
    ASSERT_EQ(launches.started.size(), 1u);
    EXPECT_EQ(launches.started[0].program, QDir(bin).filePath("xcalc"));
    EXPECT_EQ(SelectionBoxActive, 1);

    launches.started.clear();
    // With the work folder as the whole path, the planted calculator is the one candidate, and it
    // must still not be started.
    qputenv("PATH", QFile::encodeName(Folder()));
    window->Tools_Calculator->trigger();
    qputenv("PATH", savedPath);
    EXPECT_TRUE(launches.started.empty());
    // A missing calculator is said plainly, naming the programs looked for.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text,
              "No desktop calculator is installed (looked for gnome-calculator, kcalc, galculator, "
              "mate-calc, qalculate-gtk, xcalc).");
}

TEST_F(ToolsAndHelp, StartUpDisplayClosesByItsTimerOrTheLogo)
{
    // Constructing the box is enough to show it as the start-up display, with its timer running.
    TForm_About about(window.get());
    EXPECT_TRUE(about.isVisible());
    EXPECT_TRUE(about.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(about.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(about.size(), QSize(864, 478));
    EXPECT_TRUE(about.Timer_About->isActive());
    EXPECT_EQ(about.Timer_About->interval(), 4000);
    // The timer's handler is called directly, which spares the test the wait of 4000 ms.
    about.Timer_AboutTimer();
    EXPECT_FALSE(about.isVisible());
    EXPECT_FALSE(about.Timer_About->isActive());

    TForm_About second(window.get());
    ASSERT_TRUE(second.isVisible());
    Click(second.Image_VELMOR);
    EXPECT_FALSE(second.isVisible());
    EXPECT_FALSE(second.Timer_About->isActive());
}

TEST_F(ToolsAndHelp, ClickAreasOpenTheirPagesAndKeepTheBox)
{
    TForm_About about(window.get());
    Click(about.Label_Click);
    Click(about.Label_WebPage);
    EXPECT_EQ(launches.opened, QStringList({ReleaseNotesPage(), HomePage()}));
    EXPECT_TRUE(about.isVisible());
}

// The picture's "Release notes" (cream text) sits in the release-notes area
// but clear of the release number label drawn over it.
TEST_F(ToolsAndHelp, ReleaseNotesTextStaysClearOfTheReleaseLabel)
{
    TForm_About about(window.get());
    const QImage picture = about.Image_Background->pixmap().toImage();
    // Counts the pixels with red above 176 and green above 160; blue is not looked at. Red 200
    // with green 170 counts, red 200 with green 150 does not. QRect's bottom() and right() lie
    // inside the area, hence the <= in both loops.
    const auto creamPixels = [&](const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                count += c.red() > 0xB0 && c.green() > 0xA0 ? 1 : 0;
            }
        return count;
    };
    const QRect label = about.Label_Release->geometry();
    EXPECT_EQ(label.topLeft(), QPoint(129, 273));
    // The pixels come from the background's own pixmap, so the label's text drawn over it can't be
    // counted. Label positions serve directly as picture coordinates, which holds only while the
    // picture sits unscaled at the box's top left corner.
    EXPECT_EQ(creamPixels(label), 0);
    EXPECT_GT(creamPixels(about.Label_Click->geometry()), 20);
    about.grab().save(QDir::temp().filePath("velmor_about.png"));
}

TEST_F(ToolsAndHelp, AboutCommandShowsTheBoxWithATitleBarAndItStays)
{
    TForm_About about(window.get());
    SelectionBoxActive = 1;
    bool modal = false;
    QSize size;
    // These start at the values the checks reject, as modal does, so the test fails if the handler
    // never runs.
    bool frameless = true;
    bool timer = true;
    // Set up before the trigger, because the command shows the box modally and the state has to be
    // read while it is up. The address comparison shows that the command reuses this box instead
    // of making another.
    WhenModal([&](QDialog& d) {
        modal = &d == &about;
        size = about.size();
        frameless = about.windowFlags() & Qt::FramelessWindowHint;
        timer = about.Timer_About->isActive();
    });
    window->Help_About->trigger();
    EXPECT_TRUE(modal);
    // One pixel less each way than the start-up display's 864 by 478.
    EXPECT_EQ(size, QSize(863, 477));
    EXPECT_FALSE(frameless);
    EXPECT_FALSE(timer);
    EXPECT_EQ(SelectionBoxActive, 0);
}

}  // namespace
