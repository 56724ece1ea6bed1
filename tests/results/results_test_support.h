// Shared pieces of the result-view tests: a work folder with result files,
// the model containers, scripted boxes and recorded program starts, and a
// reader for the bytes of a written file.
#pragma once

#include "files/ResultFiles.h"
#include "files/WireFile.h"
#include "model/Helpers.h"
#include "model/Linear.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/BinaryIO.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "results/ViewerHandOver.h"
#include "settings/AppSettings.h"
#include "support/SettingsGuard.h"
#include "support/TestNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace resultstest {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kDeg = kPi / 180.0;

// Reads a file whole; empty when it is missing.
inline std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// Walks the bytes of a written file field by field.
class Bytes {
public:
    explicit Bytes(std::string bytes) : bytes_(std::move(bytes)), in_(bytes_), reader_(in_) {}
    void Seek(std::size_t at)
    {
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(at));
    }
    std::uint8_t U8() { return reader_.U8(); }
    std::uint16_t U16() { return reader_.U16(); }
    std::int32_t I32() { return reader_.I32(); }
    double F64() { return reader_.F64(); }
    complexd C() { return reader_.ComplexD(); }
    std::size_t Size() const { return bytes_.size(); }
    const std::string& All() const { return bytes_; }

private:
    std::string bytes_;
    std::istringstream in_;
    platform::BinaryReader reader_;
};

// A work folder with the model containers, known settings, scripted boxes
// and recorded starts. The process's current directory is restored at the
// end (StartViewer moves it to the project folder).
class ResultsTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(work_.isValid());
        ASSERT_TRUE(project_.isValid());
        previousDirectory_ = QDir::currentPath();
        CreateModelContainers();
        LinkModelContainers();
        CopySettingText(AppSettings.WorkFolder, QFile::encodeName(work_.path()).toStdString());
        CopySettingText(AppSettings.ProjectFolder,
                        QFile::encodeName(project_.path()).toStdString());
        AppSettings.FrequencyUnitIndex = 2;
        AppSettings.LengthUnitIndex = 3;
        AppSettings.FrequencyUnitFactor = 1e-6;
        CopySettingText(AppSettings.FrequencyUnitText, "MHz");
        AppSettings.SignificantDigits = 6;
        AppSettings.SetInputPowerOn = 0;
        AppSettings.InputPower = 0.0;
        AppSettings.IncidentWave = 0;
        AppSettings.RefImpedance = 50.0;
        AppSettings.MediumEpsR = 1.0;
        AppSettings.MediumMuR = 1.0;
        AppSettings.EnvironmentKind = 0;
        AppSettings.FiniteSlab = 0;
        AppSettings.CurrentsDone = 1;
        AppSettings.FarFieldDone = 1;
        SetFrequencies({100e6, 200e6, 300e6});
    }

    void TearDown() override
    {
        ReleaseModelContainers();
        QDir::setCurrent(previousDirectory_);
    }

    static void SetFrequencies(const std::vector<double>& f)
    {
        AppSettings.Frequencies = f;
        AppSettings.FrequencyCount = static_cast<std::uint16_t>(f.size());
    }

    // Far-field grid ranges in degrees.
    static void SetFarFieldGrid(double phiStart, double phiStep, double phiStop, double thetaStart,
                                double thetaStep, double thetaStop)
    {
        AppSettings.PhiStart = phiStart * kDeg;
        AppSettings.PhiStep = phiStep * kDeg;
        AppSettings.PhiStop = phiStop * kDeg;
        AppSettings.ThetaStart = thetaStart * kDeg;
        AppSettings.ThetaStep = thetaStep * kDeg;
        AppSettings.ThetaStop = thetaStop * kDeg;
    }

    // A straight wire of n segments along z at x, with an optional voltage
    // source of `volts` (no internal impedance) on `sourceSegment`.
    static Wire& AddWire(std::uint16_t n, double x, int sourceSegment = -1, double volts = 1.0)
    {
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(n, SectionKind::Circular, 1e-3, 0.0, 0.0, 1.0, 1.0, 0.0);
        w->SetByTwoPoints(x, 0, 0, x, 0, 1, true);
        if (sourceSegment >= 0) {
            auto source = std::make_unique<WireSource>();
            source->Kind = SourceKind::Voltage;
            source->Amplitude = volts;
            w->SetSource(std::move(source), static_cast<std::uint16_t>(sourceSegment));
        }
        Wire* raw = w.get();
        ModelWireList->Append(std::move(w));
        return *raw;
    }

    std::filesystem::path WorkFile(const char* name) const { return WorkFolderFile(name); }
    QString WorkPath(const char* name) const { return QDir(work_.path()).filePath(name); }
    QString WorkFolder() const { return work_.path(); }
    QString ProjectFolder() const { return project_.path(); }

    // Writes a result file of the work folder with `write`.
    void WriteResultFile(const char* name,
                         const std::function<void(platform::BinaryWriter&)>& write)
    {
        std::ofstream out(WorkFile(name), std::ios::binary | std::ios::trunc);
        ASSERT_TRUE(out.is_open());
        platform::BinaryWriter w(out);
        write(w);
    }

    // "current.tmp" with one record per current vector.
    void WriteCurrents(const std::vector<std::vector<complexd>>& records)
    {
        WriteResultFile(ResultFileName::Current, [&](platform::BinaryWriter& out) {
            for (std::size_t k = 0; k < records.size(); ++k)
                WriteCurrentRecord(out, AppSettings.Frequencies[k], records[k], {});
        });
    }

    void WritePowers(const std::vector<PowerRecord>& records)
    {
        WriteResultFile(ResultFileName::Poynting, [&](platform::BinaryWriter& out) {
            for (const PowerRecord& r : records)
                WritePowerRecord(out, r);
        });
    }

    // "Ephi.tmp" or "Etheta.tmp" with one grid per frequency.
    void WriteFarField(const char* name, std::uint16_t phiCount, std::uint16_t thetaCount,
                       const std::vector<std::vector<complexd>>& grids)
    {
        WriteResultFile(name, [&](platform::BinaryWriter& out) {
            for (std::size_t k = 0; k < grids.size(); ++k)
                WriteComplexRecord(out, phiCount, thetaCount, AppSettings.Frequencies[k], grids[k]);
        });
    }

    // A hand-over file left by an earlier plot.
    void PlantOldHandOver()
    {
        WriteResultFile(kHandOverFileName,
                        [](platform::BinaryWriter& out) { out.Chars("old", 3); });
    }
    std::string HandOver() const { return FileBytes(WorkFile(kHandOverFileName)); }

    // The wire file without lines of the model, as the sections carry it.
    static std::string WireBytes()
    {
        std::ostringstream s;
        platform::BinaryWriter out(s);
        WriteWireFile(out, *ModelWireList, *ModelTransLineList, false);
        return s.str();
    }

    // Names of the programs started, without their folder.
    QStringList Started() const
    {
        QStringList names;
        for (const auto& s : launches.started)
            names << QFileInfo(s.program).fileName();
        return names;
    }

    testsupport::SettingsGuard settings;
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder dialogsGuard{dialogs};
    platform::RecordingLaunchResponder launches;
    platform::ScopedLaunchResponder launchesGuard{launches};
    ScopedDecimalSymbol decimalPoint{QStringLiteral(".")};

private:
    QTemporaryDir work_;
    QTemporaryDir project_;
    QString previousDirectory_;
};

}  // namespace resultstest
