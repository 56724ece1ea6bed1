// Reading the result files of the run in the work folder.
//
// The result views open result files by name in AppSettings.WorkFolder and
// report what they cannot use as a ResultReadError whose text is the text of
// the error box. The far-field results ("Ephi.tmp", "Etheta.tmp" and
// "Poynting.tmp") are read here alone, frequency by frequency, by
// FarFieldResultFiles.
#pragma once

#include "files/ResultFiles.h"
#include "model/Complex.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <istream>
#include <stdexcept>
#include <vector>

// The text of the error box for a file that cannot be opened or written.
inline constexpr const char* kCantOpenFiles = "Can't open files";

// A result file that cannot be opened, or a record of it that the files
// layer refuses. what() is the text of the error box.
class ResultReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The path of `name` in AppSettings.WorkFolder.
std::filesystem::path WorkFolderFile(const char* name);

// Opens result file `name` of the work folder for reading; throws
// ResultReadError("Can't open files") when it cannot be opened.
std::ifstream OpenResultFile(const char* name);

// Throws the ResultReadError of a record the files layer refused: "The
// `what` result of frequency <index + 1> is missing or does not match the
// model and settings."
[[noreturn]] void ThrowRecordRefused(const char* what, std::size_t index);

// Refuse, as ThrowRecordRefused does for the first frequency, a far-field
// (complex-record) or near-field (field-grid) result file whose first record
// is not whole with the grid counts of the settings. Called before the grids
// are allocated, so that no allocation is sized by settings counts that the
// result file cannot back.
void RequireComplexGrid(std::istream& file, const char* what, std::uint16_t rows,
                        std::uint16_t columns);
void RequireFieldGrid(std::istream& file, const char* what, std::uint16_t n1, std::uint16_t n2,
                      std::uint16_t n3);

// How the refusals of FarFieldResultFiles name the three results.
struct FarFieldResultNames {
    const char* ePhi = "E-phi far-field";
    const char* eTheta = "E-theta far-field";
    const char* power = "far-field power";
};

// The far-field results of the run: "Ephi.tmp" and "Etheta.tmp" (one
// ComplexRecord of FarFieldPhiCount() x FarFieldThetaCount() per frequency)
// and "Poynting.tmp" (one PowerRecord per frequency). The constructor
// refuses a grid of the settings without a direction (PlotDataError), opens
// the three files (ResultReadError "Can't open files") and refuses E-phi and
// E-theta files whose first record is not whole with that grid, all before
// any grid is allocated. Read(k) reads record k of the three files into
// EPhi, ETheta and Power, or throws the refusal naming the result.
class FarFieldResultFiles {
public:
    explicit FarFieldResultFiles(const FarFieldResultNames& names = {});

    void Read(std::uint16_t k);
    // Record k of "Poynting.tmp" alone, or the refusal naming the result.
    PowerRecord ReadPower(std::uint16_t k);

    std::uint16_t PhiCount() const { return phiCount_; }
    std::uint16_t ThetaCount() const { return thetaCount_; }

    // The grids and the power record of the record last read (phi-major).
    std::vector<complexd> EPhi;
    std::vector<complexd> ETheta;
    PowerRecord Power;

private:
    FarFieldResultNames names_;
    std::uint16_t phiCount_ = 0;
    std::uint16_t thetaCount_ = 0;
    std::ifstream ePhiFile_;
    std::ifstream eThetaFile_;
    std::ifstream poyntingFile_;
};
