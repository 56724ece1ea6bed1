// The progress window: its design, what the solver thread's calls show, the
// automatic close, the button in its three states, the abort of a running
// step (question, stop, lock, files) and the files an abort closes.
#include "held_fill.h"
#include "solver_fixture.h"

#include "engine/BlockFill.h"
#include "engine/LinePorts.h"
#include "model/Helpers.h"
#include "platform/Dialogs.h"
#include "solver/PortNetwork.h"
#include "solver/ProgressSink.h"
#include "solver/SolverSteps.h"
#include "solver/TForm_Processing.h"
#include "support/EventTicker.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace solvertest;
using testsupport::EventTicker;
using testsupport::kTickerTimedOut;

namespace {

class ProgressWindowTest : public SolverTest {
protected:
    void SetUp() override
    {
        SolverTest::SetUp();
        AppSettings.FrequencyUnitFactor = 1e-6;
        CopySettingText(AppSettings.FrequencyUnitText, "MHz");
        AppSettings.AskAbort = 0;
        gFillEntered = false;
        gHeldRun = nullptr;
        gHoldThroughStop = false;
        gFillReleased = false;
    }

    QString Caption() const { return window.windowTitle(); }
    QString Label() const { return window.Label_Progress->text(); }
    QString Button() const { return window.Button_Abort->text(); }
    QString Node(int i) const { return window.TreeView->topLevelItem(i)->text(0); }

    // Starts the step of `mode` on the program's thread object with this
    // window as its sink, as a Run command does.
    void StartStep(int mode, std::vector<std::uint32_t>* states = nullptr, RunChain chain = {})
    {
        OpenStepFiles(mode);
        AppSettings.SimulationMode = mode;
        SolverRunOptions options;
        options.Sink = &window;
        options.MainThread = &window;
        options.Chain = chain;
        options.UpdateResultsState = [states](std::uint32_t code) {
            if (states != nullptr)
                states->push_back(code);
        };
        window.PrepareStep();
        StartSolverThread(options);
    }

    void WaitUntilFillEntered()
    {
        for (int i = 0; i < 20000 && !gFillEntered; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(gFillEntered.load());
    }

    Wire* AddDipole(double coating = 0.0)
    {
        Wire* w = AddLinear({0.0, 0.0, -0.25}, {0.0, 0.0, 0.25}, 5, 1e-3, coating);
        AddSource(w, 2);
        return w;
    }

    TForm_Processing window;
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder dialogsGuard{dialogs};
};

const char* const kNodeTexts[] = {
    "Frequency:  ",
    "Allocating memory for matrix",
    "Calculating matrix elements for wires",
    "Calculating connection elements",
    "Calculating ground point elements",
    "Adding loads, resistivity and coating ",
    "Calculating excitation vector elements",
    "Solving matrix equations",
    "Storing Current Distribution",
    "Computing Far-Field",
    "Computing Near E-field",
    "Computing Near H-field",
    "Finished",
};

TEST_F(ProgressWindowTest, DesignShowsTheThirteenPhasesAndTheAbortButton)
{
    EXPECT_EQ(Form_Processing, &window);
    EXPECT_EQ(Caption(), "Processing...");
    ASSERT_EQ(window.TreeView->topLevelItemCount(), 13);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(Node(i), kNodeTexts[i]) << i;
        EXPECT_EQ(window.TreeView->topLevelItem(i)->childCount(), 0);
        EXPECT_EQ(window.PhaseImage(i), i == 0 ? 3 : 4) << i;
    }
    EXPECT_EQ(Label(), "Progress  0%");
    EXPECT_EQ(Button(), "Abort");
    EXPECT_EQ(window.size(), QSize(300, 361));
    EXPECT_EQ(window.TreeView->iconSize(), QSize(18, 18));
    EXPECT_EQ(window.TreeView->indentation(), 21);
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));

    // Five different pictures of 18 x 18 pixels.
    std::vector<QImage> pictures;
    for (int s = 0; s < 5; ++s) {
        const QImage image = window.ImageOf(s).pixmap(18, 18).toImage();
        EXPECT_EQ(image.size(), QSize(18, 18));
        for (const QImage& other : pictures)
            EXPECT_NE(image, other) << "image " << s;
        pictures.push_back(image);
    }
}

// A fake currents step over two frequencies with the weights of a currents
// step (99 per frequency), issued straight to the window.
TEST_F(ProgressWindowTest, CurrentsWeightsShowFrequencyAndNinetyNinePercentThenCompletion)
{
    const int weights[] = {1, 20, 6, 8, 8, 1, 3, 2, 3, 2, 2, 2, 10, 5, 25, 1};
    window.ResetProgress(200);
    EXPECT_EQ(Label(), "Progress 0%");
    window.ShowRunning();
    window.ShowFrequency(14.2e6);
    EXPECT_EQ(Node(0), "Frequency: 14.2 MHz");
    window.StepProgress(1);
    EXPECT_EQ(Label(), "Progress 1%");
    for (std::size_t k = 1; k < std::size(weights); ++k)
        window.StepProgress(weights[k]);
    EXPECT_EQ(Label(), "Progress 50%");
    window.ShowFrequency(21.05e6);
    EXPECT_EQ(Node(0), "Frequency: 21.05 MHz");
    for (int w : weights)
        window.StepProgress(w);
    EXPECT_EQ(Label(), "Progress 99%");
    EXPECT_EQ(window.ProgressBar->value(), 198);
    EXPECT_EQ(window.ProgressBar->maximum(), 200);

    window.FinishStep(2.5f, false);
    EXPECT_EQ(Caption(), "Process Complete");
    EXPECT_EQ(Label(), "Simulation time (s): 2.5");
    EXPECT_EQ(Button(), "OK");
    EXPECT_EQ(window.PhaseImage(12), 1);
    EXPECT_EQ(window.ProgressBar->value(), 200);

    // "OK" only closes the window.
    bool clicked = false;
    EventTicker ticker([&] {
        if (window.isVisible() && !clicked) {
            clicked = true;
            window.Button_Abort->click();
        }
    });
    EXPECT_EQ(window.ShowModal(), mrOk);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(Caption(), "Process Complete");
    EXPECT_EQ(Label(), "Simulation time (s): 2.5");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ProgressWindowTest, DecimalSymbolOfTheSystemInTheTexts)
{
    ScopedDecimalSymbol comma(QStringLiteral(","));
    window.ResetProgress(400);
    window.StepProgress(1);
    EXPECT_EQ(Label(), "Progress 0%");
    window.ShowFrequency(14.2e6);
    EXPECT_EQ(Node(0), "Frequency: 14,2 MHz");
    window.FinishStep(0.125f, false);
    EXPECT_EQ(Label(), "Simulation time (s): 0,125");
}

// The percentage is shown whole, as the nearest percent from 0 to 100, for
// any maximum of the bar: never in an exponent form ("1e+02") and never with
// decimals.
TEST_F(ProgressWindowTest, PercentageIsShownWhole)
{
    struct Case {
        int maximum;
        std::vector<int> weights;
        const char* label;
    };
    const Case cases[] = {
        {100, {}, "Progress 0%"},          {400, {1}, "Progress 0%"},
        {200, {1}, "Progress 1%"},         {300, {100}, "Progress 33%"},
        {300, {200}, "Progress 67%"},      {1000, {996}, "Progress 100%"},
        {100, {99}, "Progress 99%"},       {100, {100}, "Progress 100%"},
        {200, {99, 101}, "Progress 100%"}, {7, {1, 1, 1, 1, 1, 1, 1}, "Progress 100%"},
        {100, {60, 60}, "Progress 100%"},  {1000000, {1}, "Progress 0%"},
        {3, {1, 1}, "Progress 67%"},
    };
    ScopedDecimalSymbol comma(QStringLiteral(","));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maximum << " / " << c.weights.size());
        window.ResetProgress(c.maximum);
        for (const int w : c.weights)
            window.StepProgress(w);
        EXPECT_EQ(Label(), c.label);
    }
}

// Seeded random bars and weights: the label is always the nearest whole
// percent of the part done, as the bar shows it, within 0 to 100.
TEST_F(ProgressWindowTest, RandomStepsShowTheNearestWholePercent)
{
    std::mt19937 random(1216);
    std::uniform_int_distribution<int> maximum(1, 5000);
    for (int k = 0; k < 200; ++k) {
        const int max = maximum(random);
        std::uniform_int_distribution<int> weight(0, std::max(1, max / 4));
        window.ResetProgress(max);
        double done = 0.0;
        for (int s = 0; s < 6; ++s) {
            const int w = weight(random);
            done += w;
            window.StepProgress(w);
            const double percent = std::min(100.0, 100.0 * done / max);
            const QString label = Label();
            ASSERT_TRUE(label.startsWith("Progress ") && label.endsWith('%'))
                << label.toStdString();
            bool number = false;
            const int shown = label.mid(9).chopped(1).toInt(&number);
            ASSERT_TRUE(number) << label.toStdString();
            EXPECT_LE(std::abs(shown - percent), 0.5 + 1e-3) << max << ": " << label.toStdString();
            EXPECT_GE(shown, 0);
            EXPECT_LE(shown, 100);
        }
    }
}

// The automatic close of a step that ended before the window was on screen:
// queued by a worker, or made straight while the window was hidden.
TEST_F(ProgressWindowTest, CloseRequestedBeforeShowingClosesOnceShown)
{
    struct Case {
        const char* name;
        bool queued;
    };
    for (const Case c : {Case{"queued from a worker", true}, Case{"direct while hidden", false}}) {
        SCOPED_TRACE(c.name);
        window.PrepareStep();
        std::vector<std::uint32_t> states;
        if (c.queued) {
            ProgressChannel channel(&window, &window,
                                    [&states](std::uint32_t code) { states.push_back(code); });
            std::thread worker([&] {
                channel.ResetProgress(100);
                channel.ShowRunning();
                channel.StepProgress(99);
                channel.FinishStep(StepCode::FarField, false, 0.5f, true);
            });
            worker.join();
        } else {
            window.FinishStep(0.5f, true);
        }
        EventTicker ticker([] {}, 10000);
        EXPECT_EQ(window.ShowModal(), mrOk);
        EXPECT_FALSE(ticker.TimedOut());
        EXPECT_EQ(Button(), "OK");
        if (c.queued) {
            EXPECT_EQ(states, std::vector<std::uint32_t>{StepCode::FarField});
        }
    }
}

// In a chain the window shown for the next step reads "Abort" at once, and
// a close left over from the previous step does not close it.
TEST_F(ProgressWindowTest, NextStepOfAChainShowsAbortAtOnce)
{
    window.FinishStep(1.0f, true);  // the previous step's close, never shown
    ASSERT_EQ(Button(), "OK");
    window.PrepareStep();
    AppSettings.AskAbort = 1;
    dialogs.QueueAnswer(platform::MessageResult::No);
    QString seen;
    bool finished = false;
    EventTicker ticker([&] {
        if (!window.isVisible() || finished)
            return;
        seen = Button();
        window.Button_Abort->click();  // the question, answered No
        EXPECT_TRUE(window.isVisible());
        finished = true;
        window.FinishStep(0.1f, true);
    });
    EXPECT_EQ(window.ShowModal(), mrOk);
    EXPECT_EQ(seen, "Abort");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "Are you sure you want to abort this simulation?");
}

// A new step's window shows its set-up, nothing of the step before: not
// its caption ("Failure in Process", "Process Complete", also of a bulk
// run's failure that closed the window itself), label, bar, phases or
// frequency, nor the text of a retry in double precision.
TEST_F(ProgressWindowTest, SetUpShowsNothingOfThePreviousStep)
{
    struct Case {
        const char* name;
        std::function<void(TForm_Processing&)> previous;
    };
    const std::vector<Case> cases = {
        {"after a failure",
         [](TForm_Processing& w) { w.ShowFailure("Matrix [Z] is singular", false); }},
        {"after a bulk run's failure",
         [](TForm_Processing& w) {
             w.ShowFailure("Model is too small for its wavelength.", true);
         }},
        {"after completion", [](TForm_Processing& w) { w.FinishStep(2.5f, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.PrepareStep();
        window.ResetProgress(100);
        window.ShowRunning();
        window.ShowFrequency(14.2e6);
        for (int phase = ProcessingPhase::PhaseAllocate; phase <= ProcessingPhase::PhaseNearH;
             ++phase)
            window.SetPhaseState(phase, PhaseState::Done);
        window.SetPhaseText(ProcessingPhase::PhaseSolve, "Solving again in double precision");
        EXPECT_EQ(Node(ProcessingPhase::PhaseSolve), "Solving again in double precision");
        window.StepProgress(60);
        c.previous(window);
        window.PrepareStep();

        QString caption, label, button;
        std::vector<QString> nodes;
        std::vector<int> images;
        int bar = -1;
        EventTicker ticker([&] {
            if (!window.isVisible() || !caption.isEmpty())
                return;
            caption = Caption();
            label = Label();
            button = Button();
            bar = window.ProgressBar->value();
            for (int i = 0; i < ProcessingPhase::Count; ++i) {
                nodes.push_back(Node(i));
                images.push_back(window.PhaseImage(i));
            }
            window.FinishStep(0.1f, true);
        });
        EXPECT_EQ(window.ShowModal(), mrOk);
        EXPECT_EQ(caption, "Processing...");
        EXPECT_EQ(label, "Progress 0%");
        EXPECT_EQ(button, "Abort");
        EXPECT_EQ(bar, 0);
        ASSERT_EQ(nodes.size(), std::size(kNodeTexts));
        for (int i = 0; i < ProcessingPhase::Count; ++i) {
            EXPECT_EQ(nodes[i], kNodeTexts[i]) << i;
            EXPECT_EQ(images[i], i == 0 ? PhaseState::FrequencyLine : PhaseState::Pending) << i;
        }
    }
}

TEST_F(ProgressWindowTest, EscapeAndCloseRequestsLeaveTheWindowUp)
{
    window.PrepareStep();
    bool tried = false;
    EventTicker ticker([&] {
        if (!window.isVisible() || tried)
            return;
        tried = true;
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &escape);
        EXPECT_TRUE(window.isVisible()) << "Escape";
        window.close();
        EXPECT_TRUE(window.isVisible()) << "close request";
        window.reject();
        EXPECT_TRUE(window.isVisible()) << "reject";
        window.FinishStep(0.0f, true);
    });
    EXPECT_EQ(window.ShowModal(), mrOk);
    EXPECT_TRUE(tried);
}

// Changes arriving far faster than a screen shows them: the window is drawn
// about 30 times a second, not once per change, and the last state is drawn.
TEST_F(ProgressWindowTest, FastChangesAreDrawnAtFrameRateAndTheLastOneIsDrawn)
{
    using Clock = std::chrono::steady_clock;
    struct PaintCounter : QObject {
        int paints = 0;
        Clock::time_point last{};
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                ++paints;
                last = Clock::now();
            }
            return false;
        }
    } counter;
    window.ResetProgress(1000000);
    window.show();
    for (const auto shown = Clock::now(); Clock::now() - shown < std::chrono::milliseconds(100);)
        QCoreApplication::processEvents();
    window.Label_Progress->installEventFilter(&counter);

    const auto start = Clock::now();
    auto lastChange = start;
    int changes = 0;
    // At least 300 ms and 100 changes, however slowly a busy machine runs.
    while (lastChange - start < std::chrono::milliseconds(300) || changes <= 100) {
        window.StepProgress(1);
        ++changes;
        lastChange = Clock::now();
        QCoreApplication::processEvents();
    }
    const double elapsedMs =
        std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const int burstPaints = counter.paints;
    // The label shows two digits of the percentage, so most single steps
    // leave its text as it was; the last change is one that shows.
    const QString before = window.Label_Progress->text();
    window.StepProgress(500000);
    ++changes;
    lastChange = Clock::now();
    ASSERT_NE(window.Label_Progress->text(), before);
    // The last change is drawn without any further change: wait for that
    // paint (the limit only guards against a hang).
    while (counter.last <= lastChange && Clock::now() - lastChange < std::chrono::seconds(600))
        QCoreApplication::processEvents();
    window.hide();

    ASSERT_GT(changes, 100);
    EXPECT_GE(burstPaints, 1);  // drawn during the changes too, not only after
    EXPECT_LE(burstPaints, static_cast<int>(elapsedMs / 33.0) + 3);
    EXPECT_GT(counter.last, lastChange);
    EXPECT_EQ(window.ProgressBar->value(), changes - 1 + 500000);
}

// A step that the solver ends as singular: the failure display, no result
// state, and "Cancel" closes the window.
TEST_F(ProgressWindowTest, SingularStepShowsTheFailureAndCancelCloses)
{
    AddDipole();
    MatrixElementRoutines zero = EngineElementRoutines();
    zero.FreeSpace = [](const Wire*, std::int32_t, std::uint16_t, const Wire*, std::int32_t,
                        std::uint16_t, const Wire*, std::int32_t, std::uint16_t, const Wire*,
                        std::int32_t, std::uint16_t) { return complexd(0.0, 0.0); };
    ScopedElementRoutines scoped(zero);
    std::vector<std::uint32_t> states;
    StartStep(0, &states);

    QString caption, label;
    int finishedImage = -1, bar = -1;
    EventTicker ticker([&] {
        if (!window.isVisible() || Button() != "Cancel" || !caption.isEmpty())
            return;
        caption = Caption();
        label = Label();
        finishedImage = window.PhaseImage(12);
        bar = window.ProgressBar->value();
        window.Button_Abort->click();
    });
    EXPECT_EQ(window.ShowModal(), mrCancel);
    CurrentSolverThread()->WaitFor();
    EXPECT_EQ(caption, "Failure in Process");
    EXPECT_EQ(label, "Matrix [Z] is singular");
    EXPECT_EQ(finishedImage, 2);
    EXPECT_EQ(bar, 0);
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(AppSettings.NgfReady, 0);
    EXPECT_TRUE(dialogs.shown.empty()) << "no question before a plain close";
}

// In a bulk run nobody waits at the failure display: the window shows it
// and closes itself with the cancel result, before or after it is on screen.
TEST_F(ProgressWindowTest, FailureInABulkRunClosesTheWindowItself)
{
    for (const bool shownFirst : {true, false}) {
        SCOPED_TRACE(shownFirst ? "shown first" : "failed first");
        window.PrepareStep();
        QString label;
        EventTicker ticker([&] {
            if (window.isVisible())
                label = Label();
        });
        if (shownFirst) {
            QTimer::singleShot(0, [&] { window.ShowFailure("Matrix [Z] is singular", true); });
        } else {
            window.ShowFailure("Matrix [Z] is singular", true);
        }
        EXPECT_EQ(window.ShowModal(), mrCancel);
        EXPECT_EQ(Caption(), "Failure in Process");
        EXPECT_EQ(Label(), "Matrix [Z] is singular");
        EXPECT_EQ(Button(), "Cancel");
    }
    // Outside a bulk run the display waits for the button.
    window.PrepareStep();
    bool waited = false;
    EventTicker ticker([&] {
        if (window.isVisible() && Button() == "Cancel" && !waited) {
            waited = true;
            window.Button_Abort->click();
        }
    });
    QTimer::singleShot(0, [&] { window.ShowFailure("Matrix [Z] is singular", false); });
    EXPECT_EQ(window.ShowModal(), mrCancel);
    EXPECT_TRUE(waited);
}

// The reason of a failure is shown whole: the label wraps it at its width
// and grows by the lines it needs, the window with it, every control stays
// inside the window and the window on a 1280 x 720 screen; the next step's
// set-up shows the window of one line again.
struct FailureTextCase {
    const char* name;
    std::string text;
};

void PrintTo(const FailureTextCase& c, std::ostream* os) { *os << c.name; }

class FailureReason : public ProgressWindowTest,
                      public ::testing::WithParamInterface<FailureTextCase> {};

TEST_P(FailureReason, IsShownWholeInsideTheWindow)
{
    window.PrepareStep();
    const int lineHeight = window.Label_Progress->height();
    window.ShowFailure(GetParam().text, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QLabel* label = window.Label_Progress;
    EXPECT_EQ(label->text().toStdString(), GetParam().text);
    // The lines as the label draws them, at its shown width, inside its
    // shown rectangle.
    const QRect room = label->contentsRect();
    const int flags =
        static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect drawn = label->fontMetrics().boundingRect(room, flags, label->text());
    EXPECT_TRUE(room.contains(drawn)) << "text " << drawn.width() << " x " << drawn.height()
                                      << " in " << room.width() << " x " << room.height();
    if (label->hasHeightForWidth())
        EXPECT_LE(label->heightForWidth(label->width()), label->height());
    else
        EXPECT_LE(label->sizeHint().width(), label->width());
    // Below the phases, above the bar, and the button inside the window.
    EXPECT_GE(label->geometry().top(), window.TreeView->geometry().bottom());
    EXPECT_LT(label->geometry().bottom(), window.ProgressBar->geometry().top());
    EXPECT_TRUE(window.rect().contains(window.Button_Abort->geometry()));
    EXPECT_TRUE(window.rect().contains(window.ProgressBar->geometry()));
    EXPECT_LE(window.frameGeometry().width(), 1280);
    EXPECT_LE(window.frameGeometry().height(), 720);

    window.hide();
    window.PrepareStep();
    EXPECT_EQ(window.size(), QSize(300, 361));
    EXPECT_EQ(window.Label_Progress->height(), lineHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FailureReason,
    ::testing::Values(FailureTextCase{"Singular", FailureText::Singular},
                      FailureTextCase{"TooSmall", FailureText::TooSmall},
                      FailureTextCase{"SolvePrecision", FailureText::SolvePrecision},
                      FailureTextCase{"LineSensitive", FailureText::LineSensitive},
                      FailureTextCase{"ExtentTooLarge", FailureText::ExtentTooLarge},
                      FailureTextCase{"BelowGround", FailureText::BelowGround},
                      FailureTextCase{"TiedPorts", FailureText::TiedPorts},
                      FailureTextCase{"ShortedSources", FailureText::ShortedSources},
                      FailureTextCase{"WriteFailed", FailureText::WriteFailed},
                      FailureTextCase{"CurrentsUnreadable", FailureText::CurrentsUnreadable},
                      FailureTextCase{"NoMemory", FailureText::NoMemory},
                      FailureTextCase{"TooManyUnknowns", FailureText::TooManyUnknowns},
                      FailureTextCase{"NoModel", FailureText::NoModel},
                      FailureTextCase{"BadFrequencies", FailureText::BadFrequencies},
                      // What an unforeseen error says, as long as it may be.
                      FailureTextCase{
                          "LongErrorText",
                          "The solver stopped at an error nobody foresaw: the matrix of the "
                          "model's 1234 unknowns could not be filled at 14.2 MHz, because one "
                          "of its elements came out as a number no computer can hold, and so "
                          "the run has ended without results. Check the model's wires, their "
                          "lengths, radii and coatings, and the ground's constants, then run "
                          "the simulation again; if it stops here again, save the project and "
                          "send it with this text to the maintainers of the program."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Abort
// ---------------------------------------------------------------------------

class AbortTest : public ProgressWindowTest {
protected:
    void SetUp() override
    {
        ProgressWindowTest::SetUp();
        gEngineFreeSpace = EngineElementRoutines().FreeSpace;
        MatrixElementRoutines held = EngineElementRoutines();
        held.FreeSpace = &HeldElement;
        scoped_ = std::make_unique<ScopedElementRoutines>(held);
    }
    void TearDown() override
    {
        gFillReleased = true;
        if (Thread_MatrixFilling* t = CurrentSolverThread())
            t->WaitFor();
        scoped_.reset();
        ProgressWindowTest::TearDown();
    }

    // A model whose run makes temporary changes: coated wires and a current
    // source on a line port (a termination wire and line for the run).
    void BuildPortModel()
    {
        Wire* a = AddLinear({0.0, 0.0, -0.25}, {0.0, 0.0, 0.25}, 5, 1e-3, 3e-4);
        Wire* b = AddLinear({5.0, 0.0, -0.25}, {5.0, 0.0, 0.25}, 5, 1e-3, 3e-4);
        AddSource(a, 2, SourceKind::Current);
        AddLoad(a, 2, LoadKind::PortMarker, 0.0, 0.0);
        AddLoad(b, 2, LoadKind::PortMarker, 0.0, 0.0);
        AddLine(SegmentCentre(a, 2), SegmentCentre(b, 2), 50.0, 0.3);
        ValidateLinePorts(*ModelWireList, *ModelTransLineList, AppSettings);
        AppSettings.NgfEnabled = 1;
    }

    struct ModelState {
        std::size_t wires;
        std::uint16_t lines;
        std::vector<double> radii;
        bool operator==(const ModelState&) const = default;
    };
    static ModelState State()
    {
        ModelState s{ModelWireList->WireCount(), ModelTransLineList->Count(), {}};
        for (const Wire* w = ModelWireList->Head(); w != nullptr; w = w->Next)
            s.radii.push_back(w->EquivalentRadius);
        return s;
    }

private:
    std::unique_ptr<ScopedElementRoutines> scoped_;
};

// The abort answers at once, even while the fill goes on (held here through
// the stop request, as a long fill or factorisation would): the window
// shows the aborted run until "OK", which closes it with the cancel result
// and runs what follows an abort; the model is the one before the run, and the thread's late end
// shows nothing, flags nothing, writes nothing into the global settings and
// closes its own files. A new run then gives the currents of an undisturbed
// one.
TEST_F(AbortTest, AbortClosesAtOnceAndAbsorbsTheLateEndOfTheThread)
{
    BuildPortModel();
    const ModelState before = State();
    // The currents of an undisturbed run, through the thread without window.
    gFillReleased = true;
    ASSERT_EQ(RunStep(0).ResultStates, std::vector<std::uint32_t>{1});
    const std::string undisturbed = FileText(ResultFileName::Current);
    ASSERT_FALSE(undisturbed.empty());
    gFillReleased = false;
    gFillEntered = false;
    gHeldRun = nullptr;
    AppSettings.NgfReady = 0;
    // Run values no step of this model ends with, so that a write shows.
    AppSettings.RunFrequency = 1.0;
    AppSettings.WaveNumber = 2.0;
    AppSettings.EffectiveEpsR = 3.0;
    AppSettings.EfiePrefactor = complexd(4.0, 5.0);
    AppSettings.SimulationTime = 1000.0f;

    gHoldThroughStop = true;
    std::vector<std::uint32_t> states;
    StartStep(0, &states);
    const AppSettingsBlock started = AppSettings;
    ASSERT_NO_FATAL_FAILURE(WaitUntilFillEntered());
    EXPECT_FALSE(SolverResultFiles.IsOpen(ResultFile::Current)) << "the thread holds its files";
    EXPECT_FALSE(SolverResultFiles.IsOpen(ResultFile::Ngf));

    struct Seen {
        bool called = false;
        bool visible = true;
        int result = 0;
        bool lockFree = true;
        ModelState model;
    } seen;
    window.AfterAbort = [&] {
        seen.called = true;
        seen.visible = window.isVisible();
        seen.result = window.result();
        seen.lockFree = SolverLock.try_lock();
        if (seen.lockFree)
            SolverLock.unlock();
        seen.model = State();
    };
    bool clicked = false;
    struct Shown {
        QString caption, label, button;
        bool enabled = false;
        bool afterAbortRan = true;
    } shown;
    EventTicker ticker([&] {
        if (!window.isVisible())
            return;
        if (!clicked) {
            clicked = true;
            window.Button_Abort->click();
            // The aborted run, shown until "OK": nothing waited for the thread.
            shown = {Caption(), Label(), Button(), window.Button_Abort->isEnabled(), seen.called};
            EXPECT_TRUE(window.isVisible());
        } else if (Button() == "OK") {
            window.Button_Abort->click();
        }
    });
    EXPECT_EQ(window.ShowModal(), mrCancel);
    EXPECT_EQ(shown.caption, "Process Aborted");
    EXPECT_EQ(shown.label, "The simulation was aborted.");
    EXPECT_EQ(shown.button, "OK");
    EXPECT_TRUE(shown.enabled);
    EXPECT_FALSE(shown.afterAbortRan) << "it waits for OK";
    const AppSettingsBlock atAbort = AppSettings;
    EXPECT_TRUE(dialogs.shown.empty()) << "AskAbort clear: no question";
    EXPECT_TRUE(seen.called);
    EXPECT_FALSE(seen.visible);
    EXPECT_EQ(seen.result, mrCancel);
    EXPECT_FALSE(seen.lockFree) << "the fill was still running: nothing waited for it";
    EXPECT_EQ(seen.model, before) << "the run never changed the model";
    Thread_MatrixFilling* thread = CurrentSolverThread();
    EXPECT_TRUE(thread->Abandoned());
    EXPECT_FALSE(thread->Finished());
    const QString title = Caption();
    const QString label = Label();

    // The late end: the fill finishes, the thread stops at its next check.
    gFillReleased = true;
    thread->WaitFor();
    DeliverQueuedProgress(&window);
    EXPECT_EQ(Caption(), title) << "nothing more shown";
    EXPECT_EQ(Label(), label);
    EXPECT_TRUE(states.empty()) << "no result is flagged";
    EXPECT_EQ(State(), before);
    EXPECT_EQ(FileSize(ResultFileName::Current), 0u) << "no record after the stop";
    EXPECT_TRUE(SolverLock.try_lock());
    SolverLock.unlock();
    EXPECT_EQ(AbandonedSolverThreads(), 0u);
    // Compared whole (the block prints as bytes); the run values singly.
    EXPECT_TRUE(AppSettings == atAbort) << "the late end wrote into the global block";
    EXPECT_EQ(atAbort.RunFrequency, started.RunFrequency);
    EXPECT_EQ(atAbort.WaveNumber, started.WaveNumber);
    EXPECT_EQ(atAbort.EffectiveEpsR, started.EffectiveEpsR);
    EXPECT_EQ(atAbort.EfiePrefactor, started.EfiePrefactor);
    EXPECT_EQ(atAbort.SimulationTime, started.SimulationTime);
    EXPECT_EQ(atAbort.NgfReady, 0);

    // A new run completes with the currents of the undisturbed one.
    ASSERT_EQ(RunStep(0).ResultStates, std::vector<std::uint32_t>{1});
    EXPECT_TRUE(FileText(ResultFileName::Current) == undisturbed);
    EXPECT_EQ(AppSettings.NgfReady, 1) << "the completed run keeps its factors";
}

// With AskAbort set: No leaves the run alone; Yes counts only while the
// button still reads an enabled "Abort" when the question closes.
TEST_F(AbortTest, AnswersToTheQuestion)
{
    struct Case {
        const char* name;
        platform::MessageResult answer;
        // What happens while the question is open.
        enum { Nothing, StepEnds, ButtonDisabled } during;
        bool aborts;
    };
    const Case cases[] = {
        {"No", platform::MessageResult::No, Case::Nothing, false},
        {"Yes", platform::MessageResult::Yes, Case::Nothing, true},
        {"Yes after the step ended", platform::MessageResult::Yes, Case::StepEnds, false},
        {"Yes after the button was disabled", platform::MessageResult::Yes, Case::ButtonDisabled,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearModel();
        AddDipole();
        gFillEntered = false;
        gHeldRun = nullptr;
        gHoldThroughStop = false;
        gFillReleased = false;
        AppSettings.AskAbort = 1;

        // Answers the question after letting the thread's calls arrive.
        struct Asking : platform::ScriptedDialogResponder {
            std::function<void()> whileOpen;
            platform::MessageResult Message(platform::MessageKind kind, const QString& caption,
                                            const QString& text,
                                            platform::MessageButtons buttons) override
            {
                if (whileOpen)
                    whileOpen();
                return ScriptedDialogResponder::Message(kind, caption, text, buttons);
            }
        } asking;
        platform::ScopedDialogResponder guard(asking);
        asking.QueueAnswer(c.answer);
        asking.whileOpen = [&] {
            if (c.during == Case::StepEnds) {
                gFillReleased = true;
                for (int i = 0; i < 20000 && Button() != "OK"; ++i) {
                    QCoreApplication::processEvents();
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            } else if (c.during == Case::ButtonDisabled) {
                window.SetAbortEnabled(false);
            }
        };

        std::vector<std::uint32_t> states;
        StartStep(0, &states);
        ASSERT_NO_FATAL_FAILURE(WaitUntilFillEntered());
        bool afterAbort = false;
        window.AfterAbort = [&] { afterAbort = true; };
        int clicks = 0;
        EventTicker ticker([&] {
            if (!window.isVisible())
                return;
            if (clicks == 0) {
                ++clicks;
                window.Button_Abort->click();
                if (!c.aborts) {
                    EXPECT_TRUE(window.isVisible()) << "the run goes on";
                    window.SetAbortEnabled(true);
                    gFillReleased = true;
                }
            } else if (Button() == "OK") {
                window.Button_Abort->click();
            }
        });
        const int result = window.ShowModal();
        CurrentSolverThread()->WaitFor();
        ASSERT_EQ(asking.shown.size(), 1u);
        EXPECT_EQ(asking.shown[0].text, "Are you sure you want to abort this simulation?");
        EXPECT_EQ(asking.shown[0].kind, platform::MessageKind::Warning);
        EXPECT_EQ(asking.shown[0].buttons, platform::MessageButtons::YesNo);
        EXPECT_EQ(result, c.aborts ? mrCancel : mrOk);
        EXPECT_EQ(afterAbort, c.aborts);
        EXPECT_EQ(states, c.aborts ? std::vector<std::uint32_t>{}
                                   : std::vector<std::uint32_t>{StepCode::Currents});
        SolverResultFiles.CloseAll();
    }
}

TEST_F(AbortTest, DisabledButtonIgnoresClicks)
{
    AddDipole();
    StartStep(0);
    ASSERT_NO_FATAL_FAILURE(WaitUntilFillEntered());
    bool afterAbort = false;
    window.AfterAbort = [&] { afterAbort = true; };
    int stage = 0;
    EventTicker ticker([&] {
        if (!window.isVisible())
            return;
        if (stage == 0) {
            stage = 1;
            window.SetAbortEnabled(false);
            window.Button_AbortClick(window.Button_Abort);
            EXPECT_TRUE(window.isVisible());
            window.SetAbortEnabled(true);
            gFillReleased = true;
        } else if (Button() == "OK") {
            window.Button_Abort->click();
        }
    });
    EXPECT_EQ(window.ShowModal(), mrOk);
    EXPECT_FALSE(afterAbort);
}

// Abort closes the files the step of each mode holds, and no others.
TEST_F(ProgressWindowTest, AbortClosesTheFilesOfTheRunningStep)
{
    struct Case {
        int mode;
        std::vector<ResultFile> closed;
    };
    const std::vector<ResultFile> all = {
        ResultFile::Current, ResultFile::Ephi,   ResultFile::Etheta, ResultFile::Poynting,
        ResultFile::Efield,  ResultFile::Hfield, ResultFile::Ngf};
    const Case cases[] = {
        {0, {ResultFile::Current, ResultFile::Ngf}},
        {1, {ResultFile::Current, ResultFile::Ephi, ResultFile::Etheta, ResultFile::Poynting}},
        {2, {ResultFile::Current, ResultFile::Efield}},
        {3, {ResultFile::Current, ResultFile::Hfield}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        for (ResultFile f : all)
            ASSERT_TRUE(SolverResultFiles.Create(f, folder_));
        CloseStepFiles(SolverResultFiles, c.mode);
        for (ResultFile f : all) {
            const bool shouldClose =
                std::find(c.closed.begin(), c.closed.end(), f) != c.closed.end();
            EXPECT_EQ(SolverResultFiles.IsOpen(f), !shouldClose) << ResultFileNameOf(f);
        }
        SolverResultFiles.CloseAll();
    }
}

}  // namespace
