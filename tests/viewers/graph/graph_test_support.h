// Shared pieces of the XY chart viewer tests: a fixture that runs each test
// in a fresh current directory with the viewer's state at its start values
// and scripted dialogs and printer, and builders of plot files.
#pragma once

#include "files/FileTag.h"
#include "files/PlotRecords.h"
#include "platform/BinaryIO.h"
#include "platform/Dialogs.h"
#include "platform/Printing.h"
#include "viewers/graph/GraphRecords.h"
#include "viewers/graph/GraphSettings.h"
#include "viewers/graph/PlotState.h"
#include "viewers/graph/TForm_Plot.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace graphtest {

// Bytes of a plot file: the header with `kind`, then what `body` writes.
inline std::string PlotFile(std::int32_t kind,
                            const std::function<void(platform::BinaryWriter&)>& body = {})
{
    std::ostringstream s;
    platform::BinaryWriter out(s);
    WritePlotHeader(out, kind);
    if (body)
        body(out);
    return s.str();
}

// An impedance against frequency: Rin on the left axis, Xin on the right.
inline std::string ImpedanceSweep(const std::vector<double>& megahertz,
                                  const std::vector<complexd>& z)
{
    return PlotFile(2, [&](platform::BinaryWriter& out) {
        out.I32(0);
        out.U16(static_cast<std::uint16_t>(z.size()));
        for (std::size_t i = 0; i < z.size(); ++i) {
            out.F64(megahertz[i] * 1e6);
            out.ComplexD(z[i]);
        }
        out.I32(2);
        out.I32(3);
    });
}

// A custom radiation cut (its peak the cut's, not the whole sphere's) at
// 300 MHz: 37 samples 10 degrees apart of E-theta `level(i)` V/m and no
// E-phi, `distance` m away in free space, its peak density `peakDensity`
// and the average half of it, 10 W in and 1 W lost.
inline PatternCutRecord CustomCut(double distance, const std::function<double(int)>& level,
                                  double peakDensity)
{
    PatternCutRecord r;
    r.Frequency = 3e8;
    r.Distance = distance;
    r.CutFlag = 1;
    r.AngleStep = 10.0 * std::numbers::pi / 180.0;
    EXPECT_TRUE(r.EphiValues.Resize(37, 1));
    EXPECT_TRUE(r.EthetaValues.Resize(37, 1));
    for (std::uint16_t i = 0; i < 37; ++i) {
        r.EphiValues.Set(complexd(), i, 0);
        r.EthetaValues.Set(complexd(level(i), 0.0), i, 0);
    }
    r.PeakDensity = peakDensity;
    r.AverageDensity = r.PeakDensity / 2.0;
    r.InputPower = 10.0;
    r.StructureLoss = 1.0;
    r.FrequencyUnit = 2;
    r.LengthUnit = 3;
    r.FarFieldOption = 3;
    return r;
}

// A plot file of `kind` holding the cut `r`.
inline std::string CutFile(PatternCutRecord r, std::int32_t kind = 8)
{
    return PlotFile(kind, [&r](platform::BinaryWriter& out) { WritePatternCut(out, r); });
}

// A complex curve of n points: x = 1e6 (i + 1), y = (i + 1, -i).
inline void ComplexCurve(platform::BinaryWriter& out, std::uint16_t n, std::int32_t freqUnit = 2,
                         std::int32_t lengthUnit = 3)
{
    out.U16(n);
    for (std::uint16_t i = 0; i < n; ++i) {
        out.F64(1e6 * (i + 1));
        out.ComplexD(complexd(i + 1.0, -1.0 * i));
    }
    out.I32(freqUnit);
    out.I32(lengthUnit);
}

// A real curve of n points: x = 1e6 (i + 1), y = 1.5 (i + 1).
inline void RealCurve(platform::BinaryWriter& out, std::uint16_t n, std::int32_t freqUnit = 2,
                      std::int32_t lengthUnit = 3)
{
    out.U16(n);
    for (std::uint16_t i = 0; i < n; ++i) {
        out.F64(1e6 * (i + 1));
        out.F64(1.5 * (i + 1));
    }
    out.I32(freqUnit);
    out.I32(lengthUnit);
}

// A pattern cut of n points at `distance`, medium eps_r, mu_r.
inline void PatternCut(platform::BinaryWriter& out, std::uint16_t n, double distance = 1000.0,
                       double epsR = 1.0, double muR = 1.0)
{
    PatternCutRecord r;
    r.Frequency = 3e8;
    r.EpsR = epsR;
    r.MuR = muR;
    r.Distance = distance;
    r.CutFlag = 1;
    r.FixedAngle = 0.7;
    r.AngleStart = 0.0;
    r.AngleStep = 0.1;
    EXPECT_TRUE(r.EphiValues.Resize(n, 1));
    EXPECT_TRUE(r.EthetaValues.Resize(n, 1));
    for (std::uint16_t i = 0; i < n; ++i) {
        r.EphiValues.Set(complexd(i, 1.0), i, 0);
        r.EthetaValues.Set(complexd(1.0, -i), i, 0);
    }
    r.PeakDensity = 2.0;
    r.AverageDensity = 1.0;
    r.InputPower = 10.0;
    r.StructureLoss = 0.5;
    r.FrequencyUnit = 2;
    r.LengthUnit = 3;
    r.FarFieldOption = 3;
    r.GroundType = 2;
    r.SlabType = 1;
    WritePatternCut(out, r);
}

// A near-field line of n points along `lineAxis`.
inline void NearFieldLine(platform::BinaryWriter& out, std::uint16_t n, std::int32_t lineAxis,
                          std::int32_t lengthUnit = 1)
{
    out.F64(1e9);
    out.F64(1.0);
    out.F64(1.0);
    out.I32(lineAxis);
    out.F64(0.25);
    out.F64(-0.5);
    out.F64(0.0);
    out.F64(0.01);
    out.F64(0.01 * (n - 1));
    out.U16(n);
    for (std::uint16_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            out.ComplexD(complexd(i + k, k - 1.0 * i));
    out.I32(3);
    out.I32(lengthUnit);
}

// A far-field sweep (kind 6) of n frequencies.
inline void FarFieldSweep(platform::BinaryWriter& out, std::uint16_t n)
{
    for (double v : {1.0, 1.0, 100.0, 0.3, 1.2})
        out.F64(v);
    out.U16(n);
    for (std::uint16_t i = 0; i < n; ++i) {
        out.F64(1e6 * (i + 1));
        out.ComplexD(complexd(i, 2.0));
        out.ComplexD(complexd(-1.0, i));
    }
    out.I32(1);
    out.I32(2);
}

// A near-field sweep (kinds 16-21) of n frequencies.
inline void NearFieldSweep(platform::BinaryWriter& out, std::uint16_t n)
{
    for (double v : {2.0, 1.0, 0.1, 0.2, 0.3})
        out.F64(v);
    out.U16(n);
    for (std::uint16_t i = 0; i < n; ++i) {
        out.F64(1e6 * (i + 1));
        for (int k = 0; k < 3; ++k)
            out.ComplexD(complexd(k, i));
    }
    out.I32(3);
    out.I32(0);
}

// A whole plot file of `kind` as the main program would hand it over.
inline std::string SamplePlot(std::int32_t kind, std::uint16_t n = 3)
{
    return PlotFile(kind, [&](platform::BinaryWriter& out) {
        switch (kind) {
        case 0:
            out.F64(145e6);
            ComplexCurve(out, n);
            break;
        case 1:
            ComplexCurve(out, n);
            break;
        case 2:
        case 3:
        case 4:
            out.I32(1);
            ComplexCurve(out, n);
            break;
        case 5:
        case 7:
            out.I32(3);
            RealCurve(out, n);
            break;
        case 6:
            FarFieldSweep(out, n);
            break;
        case 8:
        case 9:
            PatternCut(out, n);
            break;
        default:
            if (kind >= 10 && kind <= 15)
                NearFieldLine(out, n, 1);
            else if (kind >= 16 && kind <= 21)
                NearFieldSweep(out, n);
            break;
        }
    });
}

inline void WriteBytes(const QString& path, const std::string& bytes)
{
    std::ofstream f(QFile::encodeName(path).toStdString(), std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const QString& path)
{
    std::ifstream f(QFile::encodeName(path).toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Each test runs in its own empty current directory, with the viewer's
// state at its start values, the display defaults, and scripted dialogs and
// printer.
class ViewerTest : public ::testing::Test {
protected:
    ViewerTest() : dialogsGuard_(dialogs), printerGuard_(printer)
    {
        previousDir_ = QDir::currentPath();
        EXPECT_TRUE(dir_.isValid());
        QDir::setCurrent(dir_.path());
        InitializePlotUnit();
        SetDefaultDisplaySettings();
    }
    ~ViewerTest() override
    {
        window.reset();
        FinalizePlotUnit();
        SetDefaultDisplaySettings();
        QDir::setCurrent(previousDir_);
    }

    QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    QString Folder() const { return dir_.path(); }

    // Starts the viewer in the test's directory.
    TForm_Plot& Start()
    {
        window = std::make_unique<TForm_Plot>();
        return *window;
    }

    // Loads plot bytes through the window's loader (throws as it does).
    void Load(const std::string& bytes)
    {
        std::istringstream in(bytes);
        platform::BinaryReader reader(in);
        window->LoadPlotData(reader);
    }

    platform::ScriptedDialogResponder dialogs;
    platform::ScriptedPrintResponder printer;
    std::unique_ptr<TForm_Plot> window;

private:
    platform::ScopedDialogResponder dialogsGuard_;
    platform::ScopedPrintResponder printerGuard_;
    QTemporaryDir dir_;
    QString previousDir_;
};

}  // namespace graphtest
