// Shared pieces of the polar viewer tests: builders of slice records and plot
// files, and a fixture that runs each test in a fresh current directory with
// the viewer's state at its start values and scripted dialogs and printer.
#pragma once

#include "files/FileTag.h"
#include "platform/BinaryIO.h"
#include "platform/Canvas.h"
#include "platform/Dialogs.h"
#include "platform/Printing.h"
#include "viewers/radial/PlotValues.h"
#include "viewers/radial/RadialState.h"
#include "viewers/radial/SliceData.h"
#include "viewers/radial/TForm_Plot.h"
#include "viewers/radial/TForm_Preferences.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

namespace radialtest {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kDeg = kPi / 180.0;
// Free-space wave impedance with the viewer's constants.
inline const double kEta0 = std::sqrt(kMu0 / kVacuumPermittivity);

// The field of one sample at an angle (radians): E-phi, E-theta.
using FieldAt = std::function<std::pair<complexd, complexd>(double angle)>;

inline void FillSlice(Matrix& ephi, Matrix& etheta, std::uint16_t n, double start, double step,
                      const FieldAt& field)
{
    EXPECT_TRUE(ephi.Resize(n, 1));
    EXPECT_TRUE(etheta.Resize(n, 1));
    for (std::uint16_t i = 0; i < n; ++i) {
        const auto [p, t] = field(start + i * step);
        ephi.Set(p, i, 0);
        etheta.Set(t, i, 0);
    }
}

// The largest power density of a slice's samples, at least `density`: a
// record's peak density covers its samples.
inline double PeakCovering(const Matrix& ephi, const Matrix& etheta, double density)
{
    for (std::uint16_t i = 0; i < ephi.Rows(); ++i)
        density =
            std::max(density, (std::norm(ephi.Get(i, 0)) + std::norm(etheta.Get(i, 0))) / kEta0);
    return density;
}

// A one-slice record of a custom cut in free space, 1 m away, in vacuum, at
// 150 MHz (unit MHz): n samples from `start` in steps of `step` (radians), with a
// peak density of 1 V/m (or of its largest sample, when larger).
inline SliceData OneSlice(std::uint16_t n, double start, double step, const FieldAt& field,
                          std::uint8_t cutFlag = 1)
{
    SliceData d;
    d.PlotFrequency = 1.5e8;
    d.PlotEpsR = 1.0;
    d.PlotMuR = 1.0;
    d.PlotDistance = 1.0;
    d.CutFlag1 = cutFlag;
    d.CutFlag2 = cutFlag != 0 ? 1 : 0;
    d.SliceFixed1 = 90 * kDeg;
    d.SliceStart1 = start;
    d.SliceStep1 = step;
    FillSlice(d.EphiValues1, d.EthetaValues1, n, start, step, field);
    d.PeakDensity = PeakCovering(d.EphiValues1, d.EthetaValues1, 1.0 / kEta0);
    d.AverageDensity = 0.5 / kEta0;
    d.InputPower = 10.0;
    d.StructureLoss = 1.0;
    d.PlotFrequencyUnit = 2;
    d.PlotLengthUnit = 3;
    // A custom cut: its peak is the cut's, not the whole sphere's.
    d.PlotFarFieldOption = 3;
    return d;
}

// Adds a second slice to a record.
inline void AddSlice2(SliceData& d, std::uint16_t n, double start, double step,
                      const FieldAt& field, std::uint8_t cutFlag)
{
    d.CutFlag2 = cutFlag;
    d.SliceFixed2 = 45 * kDeg;
    d.SliceStart2 = start;
    d.SliceStep2 = step;
    FillSlice(d.EphiValues2, d.EthetaValues2, n, start, step, field);
    d.PeakDensity = PeakCovering(d.EphiValues2, d.EthetaValues2, d.PeakDensity);
}

// E-theta only, of magnitude `level(angle)`.
inline FieldAt ThetaField(const std::function<double(double)>& level)
{
    return [level](double a) { return std::make_pair(complexd{}, complexd(level(a), 0.0)); };
}

// A whole plot file: header with `kind`, then the record.
inline std::string PlotFile(std::int32_t kind, SliceData& d)
{
    std::ostringstream s;
    platform::BinaryWriter out(s);
    WritePlotHeader(out, kind);
    if (kind == 0 || kind == 1)
        WriteSliceData(out, d);
    else
        WriteTwoSliceData(out, d);
    return s.str();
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

// The text operations of a recording, by position.
inline std::string TextAt(const platform::RecordingCanvas& canvas, int x, int y)
{
    std::string found;
    for (const auto& op : canvas.ops)
        if (op.kind == platform::RecordingCanvas::OpKind::Text && op.points[0].x == x &&
            op.points[0].y == y)
            found = op.text;
    return found;
}

// Each test runs in its own empty current directory, with the viewer's state
// at its start values and scripted dialogs and printer.
class RadialTest : public ::testing::Test {
protected:
    RadialTest() : dialogsGuard_(dialogs), printerGuard_(printer)
    {
        previousDir_ = QDir::currentPath();
        EXPECT_TRUE(dir_.isValid());
        QDir::setCurrent(dir_.path());
        InitializePlotUnit();
    }
    ~RadialTest() override
    {
        window.reset();
        FinalizePlotUnit();
        QDir::setCurrent(previousDir_);
    }

    QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    // Starts the viewer in the test's directory, with its preferences dialog.
    TForm_Plot& Start()
    {
        window = std::make_unique<TForm_Plot>();
        new TForm_Preferences(window.get());
        return *window;
    }

    // Shows plot bytes as Open does, drawing onto `canvas`.
    void Show(const std::string& bytes)
    {
        if (!window)
            Start();
        std::istringstream in(bytes);
        platform::BinaryReader reader(in);
        window->LoadPlotData(reader);
        PlotLoaded = 1;
        window->SetPlotMenus(1);
        Record();
    }
    void Show(std::int32_t kind, SliceData data) { Show(PlotFile(kind, data)); }

    // Draws from now on onto a fresh recording, and repaints.
    platform::RecordingCanvas& Record()
    {
        canvas = platform::RecordingCanvas{};
        PlotChart.Canvas = &canvas;
        window->PaintBox1Paint();
        return canvas;
    }

    platform::ScriptedDialogResponder dialogs;
    platform::ScriptedPrintResponder printer;
    platform::RecordingCanvas canvas;
    std::unique_ptr<TForm_Plot> window;

private:
    platform::ScopedDialogResponder dialogsGuard_;
    platform::ScopedPrintResponder printerGuard_;
    QTemporaryDir dir_;
    QString previousDir_;
};

}  // namespace radialtest
