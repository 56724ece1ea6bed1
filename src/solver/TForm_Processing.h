// The progress window of a simulation step.
//
// One instance, Form_Processing, is created at start and kept until the program
// ends; every step shows it again. It is the ProgressSink of the solver
// thread: the thread's calls reach it queued, in the order issued, and run
// inside its modal loop.
//
// Its one button reads "Abort" while a step runs and aborts the run (the
// window then shows the aborted run, its button reading "OK"); once the step
// has ended it reads "OK" (or "Cancel" after a failed step) and only closes
// the window. The window offers no other way out: Escape and close requests
// do nothing.
//
// Use by a Run command: PrepareStep, start the thread (with this window as
// sink and main-thread object), ShowModal, then wait for the thread.
#pragma once

#include "solver/ProgressSink.h"
#include "widgets/Widgets.h"

#include <QIcon>
#include <QTimer>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

class TForm_Processing : public TDialogForm, public ProgressSink {
    Q_OBJECT
public:
    explicit TForm_Processing(QWidget* parent = nullptr);
    ~TForm_Processing() override;

    QTreeWidget* TreeView = nullptr;
    QLabel* Label_Progress = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* Button_Abort = nullptr;

    // Before the thread of a step is started: runs what the previous step
    // still has queued here, shows the set-up (caption "Processing...",
    // "Progress 0%", the bar at 0, every phase pending with its own text,
    // node 0 without a frequency), sets the button to an enabled "Abort" and
    // forgets an automatic close that nobody saw.
    void PrepareStep();
    // Shows the window modally; returns mrOk (button "OK" or the automatic
    // close), or mrCancel ("OK" after an abort, or "Cancel" after a failed
    // step).
    int ShowModal();

    // The PhaseState code node `phase` shows; -1 for no such node.
    int PhaseImage(int phase) const;
    // The step's percentage, as the progress label shows it.
    float Percentage() const { return percent_; }
    // The picture of a PhaseState code (0 to 4), 18 x 18 pixels.
    QIcon ImageOf(int state) const;

    // ---- ProgressSink ----
    void ResetProgress(std::int32_t maximum) override;
    void SetPhaseState(int phase, int state) override;
    void SetPhaseText(int phase, const std::string& text) override;
    void ShowRunning() override;
    void ShowFrequency(double hertz) override;
    void StepProgress(std::int32_t weight) override;
    void SetAbortEnabled(bool enabled) override;
    void FinishStep(float simulationTime, bool closeWindow) override;
    void ShowFailure(const std::string& message, bool closeWindow) override;

    // The button: "Abort" aborts the run (after the question when AskAbort
    // is set), any other caption closes the window; "OK" under an aborted
    // run closes it with the cancel result and runs AfterAbort.
    void Button_AbortClick(QObject* Sender = nullptr);

    // Run by an abort once the thread has been told to stop and cut off
    // (it is not waited for) and the user has closed the aborted run's
    // window with "OK" (its cancel result): the main window offers Save As
    // and starts the recovery program. An exception it raises ends the abort
    // there and reaches the caller of Button_AbortClick.
    std::function<void()> AfterAbort;

public slots:
    // Escape and the window system's close requests do nothing.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

    // What the window shows once its run has been aborted: caption "Process
    // Aborted", "The simulation was aborted." under the phases, the phase
    // that was running back to pending, "Finished" not part of the run and
    // the button reading an enabled "OK". It stays until "OK"; the next
    // step's PrepareStep clears it.
    void ShowAborted();

private:
    void AbortRun();
    void CloseWith(int result);
    void SetProgressLabel();
    // Gives the progress label the height its text needs at its width, one
    // line at least, and the window the lines the label grew by; a window
    // on screen that grew past the screen's lower edge moves up.
    void FitLabelToText();

    std::array<QIcon, 5> images_;
    // The height of the progress label with one line of text.
    int labelLineHeight_ = 0;
    std::int32_t maximum_ = 0;
    float percent_ = 0.0f;
    // An automatic close that arrived while the window was not on screen,
    // and the result it closes with.
    bool closePending_ = false;
    int pendingResult_ = 0;
    // Set while the window closes itself, so the close is let through.
    bool closing_ = false;
    // Set from the abort until the next PrepareStep: the window shows the
    // aborted run.
    bool aborted_ = false;
    // The window is drawn at most once a frame interval: the thread's calls
    // can come far faster than a screen shows them, and every drawing takes
    // main-thread time from the step. A drawing asked for sooner waits for
    // the timer, which then draws everything changed meanwhile at once.
    std::chrono::steady_clock::time_point lastDrawn_{};
    QTimer drawTimer_;
};

extern TForm_Processing* Form_Processing;
