#include "results/ViewerHandOver.h"

#include "files/PlotBodies.h"
#include "files/ResultFiles.h"
#include "model/Arrays.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "platform/MemoryReserve.h"
#include "results/InputResolution.h"
#include "settings/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <new>
#include <string>
#include <system_error>

void StartViewer(const QString& name)
{
    QString program = name;
    if (program.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        program.chop(4);
    platform::StartOutcome outcome = platform::StartOutcome::NotStarted;
    if (platform::StartSuiteProgram(program, QFile::decodeName(AppSettings.WorkFolder), outcome) ==
        0) {
        // A hand-over file that no viewer took would pass for the plot of the
        // next viewer started: it goes. The box names the program (vl_impchart
        // is not delivered with the suite), and the system's refusal where
        // it lacked a process slot or the memory for one.
        std::error_code ignored;
        std::filesystem::remove(WorkFolderFile(kHandOverFileName), ignored);
        const QString path = platform::SuiteProgramPath(program);
        if (outcome == platform::StartOutcome::OutOfResources)
            platform::ShowError(QStringLiteral("The viewer program \"%1\" could not be started: "
                                               "the system refused it a process (a limit on "
                                               "processes or memory).")
                                    .arg(program));
        else
            platform::ShowError(
                QFileInfo(path).isExecutable()
                    ? QStringLiteral("The viewer program \"%1\" could not be started.").arg(program)
                    : QStringLiteral("The viewer program \"%1\" is not installed (%2).")
                          .arg(program, path.isEmpty() ? name : path));
    }
    const QString project = QFile::decodeName(AppSettings.ProjectFolder);
    if (!project.isEmpty())
        QDir::setCurrent(project);
}

QString ResultErrorText()
{
    try {
        throw;
    } catch (const platform::BinaryReadError&) {
        return QString::fromUtf8(kCantOpenFiles);
    } catch (const platform::BinaryWriteError&) {
        return QString::fromUtf8(kCantOpenFiles);
    } catch (const std::bad_alloc&) {
        return QString::fromLatin1(platform::kNotEnoughMemory);
    } catch (const AllocationError&) {
        return QString::fromLatin1(platform::kNotEnoughMemory);
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        return text.isEmpty() ? QString::fromUtf8(kCantOpenFiles) : text;
    } catch (...) {
        return QString::fromUtf8(kCantOpenFiles);
    }
}

bool RunReportingErrors(const std::function<void()>& work, const char* notDone)
{
    try {
        work();
        return true;
    } catch (const std::bad_alloc&) {
        platform::ShowMemoryRefusal(notDone);
        return false;
    } catch (const AllocationError&) {
        platform::ShowMemoryRefusal(notDone);
        return false;
    } catch (...) {
        platform::ShowError(ResultErrorText());
        return false;
    }
}

bool WriteHandOverFile(const std::function<void(platform::BinaryWriter&)>& body)
{
    return RunReportingErrors(
        [&body] {
            // WriteFileAtomically turns every failure into false; keep the
            // exception so that the box can tell what went wrong.
            std::exception_ptr failure;
            std::error_code error;
            const std::filesystem::path path = WorkFolderFile(kHandOverFileName);
            const bool written = platform::WriteFileAtomically(
                path,
                [&body, &failure](platform::BinaryWriter& out) {
                    try {
                        body(out);
                    } catch (...) {
                        failure = std::current_exception();
                        throw;
                    }
                },
                error);
            // A refused allocation is said as such (the body's own exception
            // when it threw one); a write the file refused is told with the
            // file and the reason, as is a file that could not be made or put
            // in place.
            if (platform::IsMemoryRefusal(error)) {
                if (failure)
                    std::rethrow_exception(failure);
                throw std::bad_alloc();
            }
            if (failure && !error)
                std::rethrow_exception(failure);
            if (!written)
                throw ResultReadError(
                    (QString::fromUtf8(kCantOpenFiles) +
                     QStringLiteral("\n\"%1\": %2.")
                         .arg(QDir::toNativeSeparators(QFile::decodeName(path.c_str())),
                              QString::fromStdString(error.message())))
                        .toStdString());
        },
        ResultNotDone::Plot);
}

bool HandOverPlot(const QString& viewer, const std::function<void(platform::BinaryWriter&)>& body)
{
    if (!WriteHandOverFile(body))
        return false;
    StartViewer(viewer);
    return true;
}

bool HandOverLeavingOut(
    const QString& viewer,
    const std::function<std::vector<std::size_t>(platform::BinaryWriter&)>& body)
{
    std::vector<std::size_t> leftOut;
    const bool written = WriteHandOverFile([&](platform::BinaryWriter& out) {
        leftOut = body(out);
        if (!leftOut.empty() && leftOut.size() >= AppSettings.FrequencyCount)
            throw PlotDataError(NoScaleReason(leftOut, JudgeRunInputs()).toStdString());
    });
    if (!written)
        return false;
    // Before the viewer starts: a box shown later would open behind its window.
    const QString note = LeftOutNote(QStringLiteral("plot"), leftOut);
    if (!note.isEmpty())
        platform::MessageDlg(note, platform::MessageKind::Information,
                             platform::MessageButtons::Ok);
    StartViewer(viewer);
    return true;
}
