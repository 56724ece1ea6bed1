// The result files of a running step.
//
// A Run command creates or opens the files of its step in the work folder
// (SolverResultFiles) before it starts the solver thread; the thread takes
// them over when it starts, reads and appends records through them and
// closes them on every way out of the step, a stop included. Abort closes
// what SolverResultFiles still holds. The handle fields of AppSettings
// (CurrentTmpHandle, ...) follow the state of each file of SolverResultFiles:
// 1 while it is open, -1 when the last open failed, 0 when closed or taken
// over.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>

enum class ResultFile : std::size_t {
    Current,   // "current.tmp"
    Ephi,      // "Ephi.tmp"
    Etheta,    // "Etheta.tmp"
    Poynting,  // "Poynting.tmp"
    Efield,    // "Efield.tmp"
    Hfield,    // "Hfield.tmp"
    Ngf,       // "ngf.tmp"
};

inline constexpr std::size_t kResultFileCount = 7;

// File name of a result file in the work folder.
const char* ResultFileNameOf(ResultFile file);

class ResultFileSet {
public:
    ResultFileSet() = default;
    ResultFileSet(const ResultFileSet&) = delete;
    ResultFileSet& operator=(const ResultFileSet&) = delete;

    // Creates the file empty in `folder` (an existing plain file is removed
    // and made anew, a link's target is emptied; a folder of that name makes
    // both opens fail), open for writing and reading back. False when it
    // cannot be created.
    bool Create(ResultFile file, const std::filesystem::path& folder);
    // Opens an existing file of `folder` for reading only.
    bool OpenForReading(ResultFile file, const std::filesystem::path& folder);

    bool IsOpen(ResultFile file) const;
    // The open stream, or null when the file is not open.
    std::fstream* Stream(ResultFile file);

    // Flushes and closes the file; false when a write still buffered failed
    // (or the file was not open).
    bool Close(ResultFile file);
    // Closes every open file.
    void CloseAll();

    // Moves the open files of `from` into this set (the solver thread takes
    // its step's files this way). `from` is left with none, its handle fields
    // reading closed; this set leaves the handle fields alone from then on,
    // so a thread that ends late never writes them.
    void TakeOver(ResultFileSet& from);

private:
    bool Open(ResultFile file, const std::filesystem::path& folder, std::ios::openmode mode);

    std::array<std::unique_ptr<std::fstream>, kResultFileCount> streams_;
    // Whether opening and closing set AppSettings' handle fields.
    bool mirrorsHandles_ = true;
};

// The files of the main program's runs.
extern ResultFileSet SolverResultFiles;

// Closes what a step of `simulationMode` holds open, as an aborted run leaves
// it: 0 (currents) "current.tmp" and "ngf.tmp" (created, or opened for the
// stored factors); 1 (far field) "current.tmp", "Ephi.tmp", "Etheta.tmp",
// "Poynting.tmp"; 2 "current.tmp", "Efield.tmp"; 3 "current.tmp",
// "Hfield.tmp". Files of other steps are left as they are.
void CloseStepFiles(ResultFileSet& files, int simulationMode);
