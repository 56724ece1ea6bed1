/*
 * Stores a project's AppSettingsBlock as a flat binary stream and loads it back, choosing the
 * field order by the version in the file's tag. Saving runs WriteProjectSettings inside an atomic
 * file write; loading opens the file and hands the stream to ReadProjectSettings, which fills a
 * working copy through one of three layout readers, checks it with IsSound and only then replaces
 * the caller's settings. The stream carries no field names, so WriteProjectSettings and
 * ReadCurrentLayout must agree on the order and width of each field: a change to one needs the
 * same change in the other.
 */
#include "files/ProjectSettingsFile.h"

#include "files/FileTag.h"
#include "model/CableTypes.h"
#include "settings/DisplayUnits.h"

#include <cmath>
#include <fstream>

namespace {

using platform::BinaryReader;
using platform::BinaryReadError;
using platform::BinaryWriter;

// Sizes of the unit and preset tables, the ranges of the indices a project
// holds (the cable presets are counted by CableTypeCount).
constexpr int kFrequencyUnits = static_cast<int>(FrequencyUnitTable.size());
constexpr int kLengthUnits = static_cast<int>(LengthUnitTable.size());
constexpr int kGroundTypes = 29;    // soil presets of the real ground
constexpr int kSlabMaterials = 32;  // substrate material presets
constexpr int kTunerTypes = 7;      // matching networks

// Both bounds are inclusive. The 64-bit parameters take signed codes and unsigned 16-bit values
// alike, so a lower bound of -1 compares as a plain number.
bool InRange(std::int64_t value, std::int64_t lo, std::int64_t hi)
{
    return value >= lo && value <= hi;
}

// A flag takes a whole 32-bit integer in the file although it is one byte in memory. Any nonzero
// value is stored as 1, and ReadFlag folds values the same way.
void WriteFlag(BinaryWriter& out, std::uint8_t flag) { out.I32(flag != 0 ? 1 : 0); }

std::uint8_t ReadFlag(BinaryReader& in) { return in.I32() != 0 ? 1 : 0; }

void WriteTriple(BinaryWriter& out, double a, double b, double c)
{
    out.F64(a);
    out.F64(b);
    out.F64(c);
}

// One statement per value fixes the order of the reads; as arguments of a single call they could
// be evaluated in any order.
void ReadTriple(BinaryReader& in, double& a, double& b, double& c)
{
    a = in.F64();
    b = in.F64();
    c = in.F64();
}

// ---- Blocks shared by the layouts ----

// FrequencyMode, FrequencyCount and the frequency list that replaces the old one.
void ReadFrequencyList(BinaryReader& in, AppSettingsBlock& s)
{
    s.FrequencyMode = in.I32();
    s.FrequencyCount = in.U16();
    // The 16-bit count limits the list to 65535 doubles, just under 512 KiB, so even a damaged
    // count cannot ask for a huge allocation before the reads fail.
    std::vector<double> list(s.FrequencyCount);
    for (double& f : list)
        f = in.F64();
    // The whole list is replaced, so its size equals FrequencyCount, which IsSound requires.
    s.Frequencies = std::move(list);
}

// SweepLog, the sweep and the two media.
void ReadSweepAndMedia(BinaryReader& in, AppSettingsBlock& s)
{
    s.SweepLog = in.I32();
    ReadTriple(in, s.FreqStart, s.FreqStep, s.FreqStop);
    s.HostEpsR = in.F64();
    s.HostMuR = in.F64();
    s.MediumEpsR = in.F64();
    s.MediumMuR = in.F64();
}

// Phase reference, distance and the phi and theta grids.
void ReadFarFieldGrid(BinaryReader& in, AppSettingsBlock& s)
{
    ReadTriple(in, s.FarFieldOrigin[0], s.FarFieldOrigin[1], s.FarFieldOrigin[2]);
    s.FarFieldDistance = in.F64();
    ReadTriple(in, s.PhiStart, s.PhiStep, s.PhiStop);
    ReadTriple(in, s.ThetaStart, s.ThetaStep, s.ThetaStop);
}

void ReadNearFieldBlock(BinaryReader& in, AppSettingsBlock& s)
{
    s.NearFieldCoords = in.I32();
    ReadTriple(in, s.NearFieldOrigin[0], s.NearFieldOrigin[1], s.NearFieldOrigin[2]);
    ReadTriple(in, s.NearXStart, s.NearXStep, s.NearXStop);
    ReadTriple(in, s.NearYStart, s.NearYStep, s.NearYStop);
    ReadTriple(in, s.NearZStart, s.NearZStep, s.NearZStop);
    s.NearXCount = in.U16();
    s.NearYCount = in.U16();
    s.NearZCount = in.U16();
}

void ReadIncidentWave(BinaryReader& in, AppSettingsBlock& s)
{
    s.IncidentEMajor = in.F64();
    s.IncidentAxialRatio = in.F64();
    s.IncidentPhaseRef = in.F64();
    s.IncidentGamma = in.F64();
    s.IncidentPhi = in.F64();
    s.IncidentTheta = in.F64();
}

// Shared by the current and middle layouts. The oldest layout stores just two of these flags and
// reads them itself.
void ReadResultFlags(BinaryReader& in, AppSettingsBlock& s)
{
    s.CurrentsDone = ReadFlag(in);
    s.NgfReady = ReadFlag(in);
    s.FarFieldDone = ReadFlag(in);
    s.NearEDone = ReadFlag(in);
    s.NearHDone = ReadFlag(in);
}

// ---- Layouts ----

// Versions 50 and above (the current layout 85).
void ReadCurrentLayout(BinaryReader& in, AppSettingsBlock& s)
{
    ReadFrequencyList(in, s);
    ReadSweepAndMedia(in, s);
    s.FarFieldOption = in.I32();
    ReadFarFieldGrid(in, s);
    ReadNearFieldBlock(in, s);
    ReadIncidentWave(in, s);
    s.EnvironmentKind = in.I32();
    s.GroundHeight = in.F64();
    s.GroundEpsR = in.F64();
    s.GroundMuR = in.F64();
    s.GroundConductivity = in.F64();
    s.IncidentWave = ReadFlag(in);
    s.TakeLoads = ReadFlag(in);
    s.TakeResistivity = ReadFlag(in);
    s.TakeCoating = ReadFlag(in);
    s.NgfEnabled = ReadFlag(in);
    s.RefImpedance = in.F64();
    s.QuadTolerance = in.F64();
    s.InteractionDistance = in.F64();
    s.SizeThreshold = in.U16();
    ReadResultFlags(in, s);
    s.CableType = in.I32();
    s.NominalZ0 = in.F64();
    s.VelocityFactor = in.F64();
    s.Att1 = in.F64();
    s.Att2 = in.F64();
    s.AttFreq1 = in.F64();
    s.AttFreq2 = in.F64();
    ReadTriple(in, s.LineK0, s.LineK1, s.LineK2);
    s.LineFreqIndex = in.I32();
    s.LineInputPower = in.F64();
    s.LineLength = in.F64();
    s.LineLoadType = in.I32();
    s.LineRL = in.F64();
    s.LineXL = in.F64();
    s.ExactKernel = ReadFlag(in);
    s.SetInputPowerOn = ReadFlag(in);
    s.InputPower = in.F64();
    s.RealGroundModel = in.I32();
    // The index is 16 bits in memory but 32 in the file, and only the low half is kept; the
    // writer's upper half is zero. IsSound then checks it against the table size.
    s.GroundTypeIndex = static_cast<std::uint16_t>(in.U32() & 0xFFFFu);
    s.ZeroOhmGNDs = ReadFlag(in);
    ReadTriple(in, s.RadialCount, s.RadialLength, s.RadialRadius);
    // Not read through ReadFlag: the low byte is kept as it is, so a stored 2 stays 2 and IsSound
    // refuses the file instead of taking it as 1.
    s.FiniteSlab = static_cast<std::uint8_t>(in.U32() & 0xFFu);
    ReadTriple(in, s.SlabThickness, s.SlabLx, s.SlabLy);
    s.SlabMaterialIndex = static_cast<std::uint16_t>(in.U32() & 0xFFFFu);
    s.TunerType = in.I32();
    s.MinimumQ = in.F64();
    s.InductorQ = in.F64();
    s.CapacitorQ = in.F64();
    ReadTriple(in, s.TunerBalunFactor, s.TunerBalunZ0, s.TunerBalunIL);
    s.Cstray = in.F64();
    s.TunerFreqIndex = in.I32();
    ReadTriple(in, s.TunerInputPower, s.TunerRs, s.TunerXs);
    s.TunerLoadType = in.I32();
    s.TunerRL = in.F64();
    s.TunerXL = in.F64();
    ReadTriple(in, s.LineBalunFactor, s.LineBalunZ0, s.LineBalunIL);
    s.ZinPlotType = in.U8();

    // The ground plane's height follows from the environment.
    switch (s.EnvironmentKind) {
    // GroundZ is not stored in this layout, so it has to be set here, after both GroundHeight and
    // SlabThickness were read. A slab 1.6 thick, for example, puts the plane at -1.6. Kind 0 keeps
    // the GroundZ already in the working copy, and a kind outside 0 to 3 is refused later by
    // IsSound.
    case 1:
        s.GroundZ = s.GroundHeight;
        break;
    case 2:
        s.GroundZ = 0.0;
        break;
    case 3:
        s.GroundZ = -s.SlabThickness;
        break;
    default:
        break;
    }
}

// Versions 21 to 35: the old unit indices (21, 22) or two dropped values
// (23, 24) after the tag; no far-field option before 27, no coating flag
// before 26, no ground medium and quadrature values in 21 and 22.
void ReadMiddleLayout(BinaryReader& in, std::uint16_t version, AppSettingsBlock& s)
{
    // The version changes only which optional fields are present, not the order of the rest.
    // Version 25, for example, has nothing between the tag and the frequency list, has the ground
    // medium and quadrature values, and lacks the far-field option and the coating flag.
    const bool withUnits = version == 21 || version == 22;
    if (withUnits) {
        s.FrequencyUnitIndex = in.I32();
        // One stored index serves both lengths and radii, which is why IsSound needs to check only
        // LengthUnitIndex.
        s.LengthUnitIndex = s.RadiusUnitIndex = in.I32();
    } else if (version == 23 || version == 24) {
        // The two values must still be consumed, or FrequencyMode and everything after it would be
        // read eight bytes too early.
        in.I32();
        in.I32();
    }
    ReadFrequencyList(in, s);
    ReadSweepAndMedia(in, s);
    // A missing option is set to 3 rather than left as it was, unlike the coating flag below,
    // which keeps the value of the working copy in versions before 26.
    if (version >= 27)
        s.FarFieldOption = in.I32();
    else
        s.FarFieldOption = 3;
    ReadFarFieldGrid(in, s);
    ReadNearFieldBlock(in, s);
    ReadIncidentWave(in, s);
    s.EnvironmentKind = in.I32();
    // Here the plane's height comes straight from the file, so no derivation from the environment
    // follows as in the current layout.
    s.GroundZ = in.F64();
    if (!withUnits) {
        s.GroundEpsR = in.F64();
        s.GroundMuR = in.F64();
        s.GroundConductivity = in.F64();
    }
    s.IncidentWave = ReadFlag(in);
    s.TakeLoads = ReadFlag(in);
    s.TakeResistivity = ReadFlag(in);
    if (version >= 26)
        s.TakeCoating = ReadFlag(in);
    s.NgfEnabled = ReadFlag(in);
    s.RefImpedance = in.F64();
    if (!withUnits) {
        s.QuadTolerance = in.F64();
        s.InteractionDistance = in.F64();
    }
    ReadResultFlags(in, s);
}

// Versions up to 20.
void ReadOldestLayout(BinaryReader& in, AppSettingsBlock& s)
{
    s.FrequencyUnitIndex = in.I32();
    s.LengthUnitIndex = s.RadiusUnitIndex = in.I32();
    ReadFrequencyList(in, s);
    ReadSweepAndMedia(in, s);
    // From here the order differs from the later layouts: the flags precede GroundZ, and the
    // far-field grid comes after both. The shared block readers fit only where the sequence is the
    // same.
    s.EnvironmentKind = in.I32();
    s.IncidentWave = ReadFlag(in);
    s.TakeLoads = ReadFlag(in);
    s.TakeResistivity = ReadFlag(in);
    s.GroundZ = in.F64();
    ReadFarFieldGrid(in, s);
    s.FarFieldOption = 3;
    // The wave has four values here, with gamma last, so ReadIncidentWave cannot be used. The
    // axial ratio and phase reference keep the values of the working copy.
    s.IncidentEMajor = in.F64();
    s.IncidentPhi = in.F64();
    s.IncidentTheta = in.F64();
    s.IncidentGamma = in.F64();
    s.CurrentsDone = ReadFlag(in);
    s.FarFieldDone = ReadFlag(in);
}

// Versions 28, 29, 31 to 34 and 36 to 49 are refused. Every version from 50 up passes here,
// including ones newer than this program writes; ReadProjectSettings tests those again for
// leftover bytes.
bool IsKnownVersion(std::uint16_t v) { return v <= 27 || v == 30 || v == 35 || v >= 50; }

// The values every later user indexes or divides by: the codes, the preset
// and frequency indices, and the frequency list.
bool IsSound(const AppSettingsBlock& s, std::uint16_t version)
{
    // An empty list is refused first, so the last frequency index computed further down is never
    // negative.
    if (s.FrequencyCount == 0 || s.Frequencies.size() != s.FrequencyCount)
        return false;
    // The finite test is needed beside the sign test, because a NaN compares false with zero and
    // would pass the latter.
    for (const double f : s.Frequencies)
        if (!std::isfinite(f) || f <= 0.0)
            return false;
    if (!InRange(s.FrequencyMode, 0, 2) || !InRange(s.SweepLog, 0, 1) ||
        !InRange(s.FarFieldOption, 0, 3) || !InRange(s.EnvironmentKind, 0, 3))
        return false;
    // The oldest layout has no near-field block, so the value would be the caller's own and says
    // nothing about the file. The unit indices below are likewise checked only for the versions
    // that store them.
    if (version > 20 && !InRange(s.NearFieldCoords, 0, 2))
        return false;
    if (version <= 22 && (!InRange(s.FrequencyUnitIndex, 0, kFrequencyUnits - 1) ||
                          !InRange(s.LengthUnitIndex, 0, kLengthUnits - 1)))
        return false;
    // The cable, ground model, slab and tuner fields exist only from version 50; older files leave
    // them as they were in the caller's settings.
    if (version < 50)
        return true;
    // Frequency indices count from zero and may also be -1. With three frequencies, -1 to 2 passes
    // and 3 is refused.
    const std::int64_t lastFrequency = s.FrequencyCount - 1;
    return InRange(s.CableType, 0, CableTypeCount - 1) &&
           InRange(s.LineFreqIndex, -1, lastFrequency) && InRange(s.LineLoadType, 0, 1) &&
           InRange(s.RealGroundModel, 0, 2) && s.GroundTypeIndex < kGroundTypes &&
           s.FiniteSlab <= 1 && s.SlabMaterialIndex < kSlabMaterials &&
           InRange(s.TunerType, 0, kTunerTypes - 1) &&
           InRange(s.TunerFreqIndex, -1, lastFrequency) && InRange(s.TunerLoadType, 0, 2) &&
           s.ZinPlotType <= 2;
}

}  // namespace

// Writes the fields in the sequence ReadCurrentLayout reads them. GroundZ is left out because the
// reader derives it. A new field also changes the fixed part of ProjectSettingsFileSize.
void WriteProjectSettings(BinaryWriter& out, const AppSettingsBlock& s)
{
    WriteFileTag(out);
    out.I32(s.FrequencyMode);
    out.U16(s.FrequencyCount);
    // The count says how many values follow; a list that does not hold them
    // fails the save rather than writing a file that reads back wrong.
    if (s.Frequencies.size() < s.FrequencyCount)
        throw platform::BinaryWriteError("frequency list shorter than its count");
    // The count decides, not the list's size: with a count of 3 and five values in the list, the
    // first three are written.
    for (std::size_t i = 0; i < s.FrequencyCount; ++i)
        out.F64(s.Frequencies[i]);
    out.I32(s.SweepLog);
    WriteTriple(out, s.FreqStart, s.FreqStep, s.FreqStop);
    out.F64(s.HostEpsR);
    out.F64(s.HostMuR);
    out.F64(s.MediumEpsR);
    out.F64(s.MediumMuR);
    out.I32(s.FarFieldOption);
    WriteTriple(out, s.FarFieldOrigin[0], s.FarFieldOrigin[1], s.FarFieldOrigin[2]);
    out.F64(s.FarFieldDistance);
    WriteTriple(out, s.PhiStart, s.PhiStep, s.PhiStop);
    WriteTriple(out, s.ThetaStart, s.ThetaStep, s.ThetaStop);
    out.I32(s.NearFieldCoords);
    WriteTriple(out, s.NearFieldOrigin[0], s.NearFieldOrigin[1], s.NearFieldOrigin[2]);
    WriteTriple(out, s.NearXStart, s.NearXStep, s.NearXStop);
    WriteTriple(out, s.NearYStart, s.NearYStep, s.NearYStop);
    WriteTriple(out, s.NearZStart, s.NearZStep, s.NearZStop);
    out.U16(s.NearXCount);
    out.U16(s.NearYCount);
    out.U16(s.NearZCount);
    out.F64(s.IncidentEMajor);
    out.F64(s.IncidentAxialRatio);
    out.F64(s.IncidentPhaseRef);
    out.F64(s.IncidentGamma);
    out.F64(s.IncidentPhi);
    out.F64(s.IncidentTheta);
    out.I32(s.EnvironmentKind);
    out.F64(s.GroundHeight);
    out.F64(s.GroundEpsR);
    out.F64(s.GroundMuR);
    out.F64(s.GroundConductivity);
    WriteFlag(out, s.IncidentWave);
    WriteFlag(out, s.TakeLoads);
    WriteFlag(out, s.TakeResistivity);
    WriteFlag(out, s.TakeCoating);
    WriteFlag(out, s.NgfEnabled);
    out.F64(s.RefImpedance);
    out.F64(s.QuadTolerance);
    out.F64(s.InteractionDistance);
    out.U16(s.SizeThreshold);
    WriteFlag(out, s.CurrentsDone);
    WriteFlag(out, s.NgfReady);
    WriteFlag(out, s.FarFieldDone);
    WriteFlag(out, s.NearEDone);
    WriteFlag(out, s.NearHDone);
    out.I32(s.CableType);
    out.F64(s.NominalZ0);
    out.F64(s.VelocityFactor);
    out.F64(s.Att1);
    out.F64(s.Att2);
    out.F64(s.AttFreq1);
    out.F64(s.AttFreq2);
    WriteTriple(out, s.LineK0, s.LineK1, s.LineK2);
    out.I32(s.LineFreqIndex);
    out.F64(s.LineInputPower);
    out.F64(s.LineLength);
    out.I32(s.LineLoadType);
    out.F64(s.LineRL);
    out.F64(s.LineXL);
    WriteFlag(out, s.ExactKernel);
    WriteFlag(out, s.SetInputPowerOn);
    out.F64(s.InputPower);
    out.I32(s.RealGroundModel);
    out.I32(s.GroundTypeIndex);
    WriteFlag(out, s.ZeroOhmGNDs);
    WriteTriple(out, s.RadialCount, s.RadialLength, s.RadialRadius);
    // WriteFlag reduces any nonzero value to 1, which keeps the saved file within the limit of 1
    // that IsSound sets for this field.
    WriteFlag(out, s.FiniteSlab);
    WriteTriple(out, s.SlabThickness, s.SlabLx, s.SlabLy);
    out.I32(s.SlabMaterialIndex);
    out.I32(s.TunerType);
    out.F64(s.MinimumQ);
    out.F64(s.InductorQ);
    out.F64(s.CapacitorQ);
    WriteTriple(out, s.TunerBalunFactor, s.TunerBalunZ0, s.TunerBalunIL);
    out.F64(s.Cstray);
    out.I32(s.TunerFreqIndex);
    WriteTriple(out, s.TunerInputPower, s.TunerRs, s.TunerXs);
    out.I32(s.TunerLoadType);
    out.F64(s.TunerRL);
    out.F64(s.TunerXL);
    WriteTriple(out, s.LineBalunFactor, s.LineBalunZ0, s.LineBalunIL);
    // The single byte that ends the layout. For a newer version, the reader expects the end of the
    // stream right after it.
    out.U8(s.ZinPlotType);
}

bool ReadProjectSettings(BinaryReader& in, std::uint16_t& version, AppSettingsBlock& settings)
{
    try {
        const FileTag tag = ReadFileTag(in);
        // Set before any check, so a caller can still name the version when the file is refused.
        version = tag.Version;
        if (!IsKnownVersion(tag.Version))
            return false;
        // Starting from a copy gives fields absent from an older layout their present values, and
        // lets a read fail halfway without touching the caller's settings.
        AppSettingsBlock read = settings;
        if (tag.Version >= 50)
            ReadCurrentLayout(in, read);
        else if (tag.Version <= 20)
            ReadOldestLayout(in, read);
        else
            ReadMiddleLayout(in, tag.Version, read);
        // A newer file is this version's layout only when nothing follows.
        if (IsNewerFileVersion(tag.Version) && in.Stream().peek() != std::char_traits<char>::eof())
            return false;
        if (!IsSound(read, tag.Version))
            return false;
        // The only place where the caller's settings change; every refusal and read error leaves
        // before it.
        settings = std::move(read);
        return true;
    } catch (const BinaryReadError&) {
        // A stream that ends too early arrives here as an exception from whichever read hit the
        // end. Other exceptions pass through to the caller.
        return false;
    }
}

bool SaveProjectSettingsFile(const std::filesystem::path& file, const AppSettingsBlock& settings)
{
    return platform::WriteFileAtomically(
        file, [&settings](BinaryWriter& out) { WriteProjectSettings(out, settings); });
}

bool LoadProjectSettingsFile(const std::filesystem::path& file, std::uint16_t& version,
                             AppSettingsBlock& settings)
{
    // Binary mode matters on Windows, where text mode would translate line-end bytes inside the
    // numbers.
    std::ifstream stream(file, std::ios::binary);
    // A file that cannot be opened leaves `version` unset too, as no tag was read.
    if (!stream)
        return false;
    BinaryReader in(stream);
    return ReadProjectSettings(in, version, settings);
}

// The comparison is strict: the version this program writes is not newer, the next one is.
bool IsNewerFileVersion(std::uint16_t version) { return version > kFileVersion; }

QString NewerVersionText(std::uint16_t version, bool opened)
{
    // Each sentence has its own %1 filled in before the two are joined, so one number cannot land
    // in the other's place.
    const QString written =
        QStringLiteral("This project was written by a newer version of VELMOR (file version %1).")
            .arg(version);
    if (opened)
        return written + QStringLiteral(" It has been opened with the layout of file version %1.")
                             .arg(kFileVersion);
    return written + QStringLiteral(" Its layout is not one this version can read.");
}
