#include "results/ViewerHandOver.h"

#include "files/ResultFiles.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "settings/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <string>
#include <system_error>

std::filesystem::path WorkFolderFile(const char* name)
{
    return std::filesystem::path(std::string(AppSettings.WorkFolder)) / name;
}

void StartViewer(const QString& name)
{
    QString program = name;
    if (program.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        program.chop(4);
    if (platform::StartSuiteProgram(program, QFile::decodeName(AppSettings.WorkFolder)) == 0) {
        // A hand-over file that no viewer took would pass for the plot of the
        // next viewer started: it goes. The box names the program (vl_impchart
        // is not delivered with the suite).
        std::error_code ignored;
        std::filesystem::remove(WorkFolderFile(kHandOverFileName), ignored);
        const QString path = platform::SuiteProgramPath(program);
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

std::ifstream OpenResultFile(const char* name)
{
    std::ifstream in(WorkFolderFile(name), std::ios::binary);
    if (!in.is_open())
        throw ResultReadError(kCantOpenFiles);
    return in;
}

void ThrowRecordRefused(const char* what, std::size_t index)
{
    throw ResultReadError(std::string("The ") + what + " result of frequency " +
                          std::to_string(index + 1) +
                          " is missing or does not match the model and settings.");
}

void RequireComplexGrid(std::istream& file, const char* what, std::uint16_t rows,
                        std::uint16_t columns)
{
    platform::BinaryReader in(file);
    if (!ComplexRecordHeld(in, rows, columns))
        ThrowRecordRefused(what, 0);
}

void RequireFieldGrid(std::istream& file, const char* what, std::uint16_t n1, std::uint16_t n2,
                      std::uint16_t n3)
{
    platform::BinaryReader in(file);
    if (!FieldGridRecordHeld(in, n1, n2, n3))
        ThrowRecordRefused(what, 0);
}

QString ResultErrorText()
{
    try {
        throw;
    } catch (const platform::BinaryReadError&) {
        return QString::fromUtf8(kCantOpenFiles);
    } catch (const platform::BinaryWriteError&) {
        return QString::fromUtf8(kCantOpenFiles);
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        return text.isEmpty() ? QString::fromUtf8(kCantOpenFiles) : text;
    } catch (...) {
        return QString::fromUtf8(kCantOpenFiles);
    }
}

bool RunReportingErrors(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (...) {
        platform::ShowError(ResultErrorText());
        return false;
    }
}

bool WriteHandOverFile(const std::function<void(platform::BinaryWriter&)>& body)
{
    return RunReportingErrors([&body] {
        // WriteFileAtomically turns every failure into false; keep the
        // exception so that the box can tell what went wrong.
        std::exception_ptr failure;
        const bool written = platform::WriteFileAtomically(
            WorkFolderFile(kHandOverFileName), [&body, &failure](platform::BinaryWriter& out) {
                try {
                    body(out);
                } catch (...) {
                    failure = std::current_exception();
                    throw;
                }
            });
        if (failure)
            std::rethrow_exception(failure);
        if (!written)
            throw ResultReadError(kCantOpenFiles);
    });
}

bool HandOverPlot(const QString& viewer, const std::function<void(platform::BinaryWriter&)>& body)
{
    if (!WriteHandOverFile(body))
        return false;
    StartViewer(viewer);
    return true;
}
