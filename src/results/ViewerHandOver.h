// Handing plots to the viewer programs, and the checked reading of the result
// files that the result views share.
//
// A plot goes to a viewer through one file, "Zavuz.tmp" in the work folder:
// the command writes it completely, then starts the viewer there, which reads
// the file while it starts and deletes it after a good load. The file is
// written through a temporary file and a rename (WriteFileAtomically), so a
// viewer still reading an earlier hand-over file keeps its copy, and a plot
// that fails halfway leaves the earlier file as it was. A failed plot starts
// no viewer: an earlier "Zavuz.tmp" must never pass for the new plot.
//
// Failures are reported in an error box: the message of a ConversionError
// (a list cell that is no number, naming the text), of a PlotDataError or of
// a ResultReadError (a result record that is missing or does not match the
// model), and "Can't open files" for a file that cannot be opened, created,
// read or written; for the hand-over file a second line names it and gives
// the system's reason ("\"<work folder>/Zavuz.tmp\": Is a directory.").
#pragma once

#include "files/WorkResultFiles.h"
#include "platform/BinaryIO.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <vector>

// The hand-over file of the work folder.
inline constexpr const char* kHandOverFileName = "Zavuz.tmp";

// The viewer programs, by the names the commands pass to StartViewer.
namespace ViewerProgram {
inline constexpr const char* Lobes = "vl_lobes.exe";
inline constexpr const char* Graph = "vl_graph.exe";
inline constexpr const char* Radial = "vl_radial.exe";
inline constexpr const char* ImpChart = "vl_impchart.exe";
}  // namespace ViewerProgram

// Starts a viewer program of the suite without waiting for it. `name` is the
// program's file name as the commands know it ("vl_lobes.exe"); a final
// ".exe" is dropped and the program is taken from the main program's own
// folder only, never from the search path or the work folder, and started
// hidden, without arguments, with AppSettings.WorkFolder as its current
// directory. Afterwards the main program's current directory is
// AppSettings.ProjectFolder (when one is set). A program that is missing or
// fails to start shows one error box naming it, and the hand-over file of
// the work folder is deleted, so that no later viewer takes it for its own.
// Every viewer start of the main program goes through this, the Tools
// commands included (which hand over no file).
void StartViewer(const QString& name);

// The result files of the work folder are opened and checked with
// files/WorkResultFiles.h (OpenResultFile, ThrowRecordRefused,
// RequireComplexGrid, FarFieldResultFiles).

// The text of the error box for the exception being handled (call inside a
// catch block): the message of ConversionError, PlotDataError,
// ResultReadError and other errors that carry one; kCantOpenFiles for binary
// read and write errors and for anything without a message; "Not enough
// memory." for a refused allocation (std::bad_alloc, AllocationError), never
// the library's name of it.
QString ResultErrorText();

// The texts that follow "Not enough memory." in the box of a result view
// whose memory was refused: what was not done.
namespace ResultNotDone {
inline constexpr const char* List = "The list was not shown.";
inline constexpr const char* Plot = "The plot was not shown.";
inline constexpr const char* Rows = "The results not read are left blank.";
}  // namespace ResultNotDone

// Runs `work`; an exception escaping it is shown in an error box
// (ResultErrorText) and gives false. A refused allocation is shown as
// "Not enough memory." and `notDone` (platform::ShowMemoryRefusal), and the
// memory reserve it spent is taken again: the model and the results stay,
// and the next command finds a reserve.
bool RunReportingErrors(const std::function<void()>& work, const char* notDone);

// Writes "Zavuz.tmp" with `body` (which writes the plot header and the body
// and may open result files) through a temporary file and a rename. True when
// the file is complete and in place; otherwise an error box, the earlier
// "Zavuz.tmp" untouched, and false (a refused allocation: "Not enough memory.
// The plot was not shown.").
bool WriteHandOverFile(const std::function<void(platform::BinaryWriter&)>& body);

// WriteHandOverFile and, when it succeeded, StartViewer(viewer).
bool HandOverPlot(const QString& viewer, const std::function<void(platform::BinaryWriter&)>& body);

// HandOverPlot for a plot of every frequency of the run brought to the set
// input power: `body` leaves out the frequencies it finds no factor for and
// returns their run indices. With every frequency left out the error box
// gives the reason (NoScaleReason) and no viewer starts; otherwise an
// information box names the ones left out (LeftOutNote) before the viewer
// starts.
bool HandOverLeavingOut(
    const QString& viewer,
    const std::function<std::vector<std::size_t>(platform::BinaryWriter&)>& body);
