/*
 * Opens the result files of a run and reads their records by frequency index, turning a refused
 * record into an exception whose text can go straight to the user. FarFieldResultFiles settles the
 * grid and checks the field files once in its constructor, then keeps the streams open between
 * calls. Read and ReadPower wrap those streams in a short-lived BinaryReader and pass the index on
 * each call.
 */
#include "files/WorkResultFiles.h"

#include "files/PlotBodies.h"
#include "settings/AppSettings.h"

#include <string>

std::filesystem::path WorkFolderFile(const char* name)
{
    return std::filesystem::path(std::string(AppSettings.WorkFolder)) / name;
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

// The counts are taken from the settings once and kept, so the buffers and later reads share one
// grid even if the settings change meanwhile.
FarFieldResultFiles::FarFieldResultFiles(const FarFieldResultNames& names)
    : names_(names), phiCount_(FarFieldPhiCount()), thetaCount_(FarFieldThetaCount())
{
    if (phiCount_ == 0 || thetaCount_ == 0)
        throw PlotDataError("The far-field grid of the settings holds no direction.");
    ePhiFile_ = OpenResultFile(ResultFileName::Ephi);
    eThetaFile_ = OpenResultFile(ResultFileName::Etheta);
    poyntingFile_ = OpenResultFile(ResultFileName::Poynting);
    RequireComplexGrid(ePhiFile_, names_.ePhi, phiCount_, thetaCount_);
    RequireComplexGrid(eThetaFile_, names_.eTheta, phiCount_, thetaCount_);
    // The product is formed in std::size_t because two large 16-bit counts, such as 65535 x 65535,
    // would overflow int.
    EPhi.resize(std::size_t{phiCount_} * thetaCount_);
    ETheta.resize(EPhi.size());
}

// The members are filled one after another. If E-theta is refused, EPhi already holds record k
// while Power is still the earlier one, so use them together only after a normal return.
void FarFieldResultFiles::Read(std::uint16_t k)
{
    platform::BinaryReader ePhiIn(ePhiFile_);
    platform::BinaryReader eThetaIn(eThetaFile_);
    if (!ReadComplexRecord(ePhiIn, k, phiCount_, thetaCount_, EPhi))
        ThrowRecordRefused(names_.ePhi, k);
    if (!ReadComplexRecord(eThetaIn, k, phiCount_, thetaCount_, ETheta))
        ThrowRecordRefused(names_.eTheta, k);
    Power = ReadPower(k);
}

// Returns a local record and leaves the Power member alone. The constructor only opens the
// Poynting file, so a bad record in it first shows up here.
PowerRecord FarFieldResultFiles::ReadPower(std::uint16_t k)
{
    platform::BinaryReader poyntingIn(poyntingFile_);
    PowerRecord record;
    if (!ReadPowerRecord(poyntingIn, k, record))
        ThrowRecordRefused(names_.power, k);
    return record;
}
