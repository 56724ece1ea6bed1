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
//
// A step's new file is always one this program made: whatever had the name
// (a file of an earlier run, or a link put there) is removed first and the
// file is created exclusively, never through a link, so a link's target is
// never written. A folder of that name is an error.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <istream>
#include <memory>
#include <string>
#include <system_error>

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

// What opening a result file met: the system's error when it failed, and,
// for a created file, the link that stood at its name and was replaced
// (its target, as the link gave it; the target itself is untouched).
struct ResultFileOpening {
    std::error_code error;
    bool replacedLink = false;
    std::string linkTarget;
};

// An open result file: a stream over a descriptor it owns.
class ResultStream;

class ResultFileSet {
public:
    ResultFileSet();
    ~ResultFileSet();
    ResultFileSet(const ResultFileSet&) = delete;
    ResultFileSet& operator=(const ResultFileSet&) = delete;

    // Creates the file empty in `folder`, open for writing and reading back:
    // what has its name (a file, or a link, which is removed, not followed)
    // goes first, and the new file is made with O_EXCL | O_NOFOLLOW through
    // platform::CurrentFileOps(). False when it cannot be made (a folder of
    // that name included: EISDIR); `opening`, when given, gets the error and
    // the link replaced.
    bool Create(ResultFile file, const std::filesystem::path& folder,
                ResultFileOpening* opening = nullptr);
    // Opens an existing file of `folder` for reading only (a folder of that
    // name is refused with EISDIR).
    bool OpenForReading(ResultFile file, const std::filesystem::path& folder,
                        ResultFileOpening* opening = nullptr);

    bool IsOpen(ResultFile file) const;
    // The open stream, or null when the file is not open.
    std::iostream* Stream(ResultFile file);

    // Flushes and closes the file; false when a write still buffered failed
    // (or the file was not open).
    bool Close(ResultFile file);
    // Empties the file and closes it, whatever its writes gave: a file whose
    // records could not all be written keeps none of them.
    void Discard(ResultFile file);
    // Closes every open file.
    void CloseAll();

    // Moves the open files of `from` into this set (the solver thread takes
    // its step's files this way). `from` is left with none, its handle fields
    // reading closed; this set leaves the handle fields alone from then on,
    // so a thread that ends late never writes them.
    void TakeOver(ResultFileSet& from);

private:
    // Takes the descriptor `fd` (or the error when it is -1) as the file's
    // stream.
    bool Adopt(ResultFile file, int fd, std::error_code error, std::ios::openmode mode,
               ResultFileOpening* opening);

    std::array<std::unique_ptr<ResultStream>, kResultFileCount> streams_;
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
