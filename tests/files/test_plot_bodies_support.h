// Shared pieces of the plot body tests: a fixture that restores the settings
// and the selection, a small model, in-memory result files, and a reader
// that walks the bytes of a written body.
#pragma once

#include "files/PlotBodies.h"
#include "files/ResultFiles.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace plottest {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kDeg = kPi / 180.0;

// Walks the bytes of a written body field by field.
class Body {
public:
    explicit Body(std::string bytes) : bytes_(std::move(bytes)), in_(bytes_), reader_(in_) {}

    std::uint8_t U8() { return reader_.U8(); }
    std::uint16_t U16() { return reader_.U16(); }
    std::int32_t I32() { return reader_.I32(); }
    float F32() { return reader_.F32(); }
    double F64() { return reader_.F64(); }
    complexd C() { return reader_.ComplexD(); }
    void Skip(std::size_t n) { reader_.Skip(n); }
    bool AtEnd() { return reader_.AtEnd(); }
    std::size_t Size() const { return bytes_.size(); }
    const std::string& Bytes() const { return bytes_; }
    platform::BinaryReader& Reader() { return reader_; }

private:
    std::string bytes_;
    std::istringstream in_;
    platform::BinaryReader reader_;
};

// Collects what a writer writes.
struct Sink {
    std::ostringstream stream;
    platform::BinaryWriter out{stream};
    std::string Bytes() const { return stream.str(); }
};

// An in-memory result file, filled by the result-file writers and read back
// through Reader().
class ResultFile {
public:
    platform::BinaryWriter& Writer() { return writer_; }
    platform::BinaryReader& Reader()
    {
        in_.str(out_.str());
        in_.clear();
        return reader_;
    }

private:
    std::ostringstream out_;
    platform::BinaryWriter writer_{out_};
    std::istringstream in_;
    platform::BinaryReader reader_{in_};
};

// The model's lists, the wire list joined to its junction list.
struct Model {
    ConnectList connections;
    GNDConnectList contacts;
    WireList wires;
    TransLineList lines;

    Model() { wires.SetConnectList(&connections); }

    // A straight wire of n segments from a to b (kept apart from other wires
    // unless their ends meet).
    Wire& AddLine(std::uint16_t n, double ax, double ay, double az, double bx, double by, double bz)
    {
        auto w = std::make_unique<Linear>();
        w->SetSectionAndMaterial(n, SectionKind::Circular, 1e-3, 0.0, 0.0, 1.0, 1.0, 0.0);
        w->SetByTwoPoints(ax, ay, az, bx, by, bz, true);
        Wire* raw = w.get();
        wires.Append(std::move(w));
        return *raw;
    }

    std::uint16_t Unknowns() const
    {
        return ResultUnknownCount(wires, connections, contacts, lines);
    }
};

// Restores the global settings and the selection after each test, and starts
// each test from known units and frequencies.
class PlotBodiesTest : public ::testing::Test {
protected:
    PlotBodiesTest() : saved_(AppSettings), savedWire_(CurrentWire), savedSegment_(CurrentSegment)
    {
        AppSettings.FrequencyUnitIndex = 2;
        AppSettings.LengthUnitIndex = 3;
        SetFrequencies({1e6, 2e6, 3e6});
        AppSettings.SetInputPowerOn = 0;
        AppSettings.IncidentWave = 0;
        AppSettings.RefImpedance = 50.0;
        AppSettings.MediumEpsR = 1.0;
        AppSettings.MediumMuR = 1.0;
    }
    ~PlotBodiesTest() override
    {
        AppSettings = saved_;
        CurrentWire = savedWire_;
        CurrentSegment = savedSegment_;
    }

    static void SetFrequencies(const std::vector<double>& f)
    {
        AppSettings.Frequencies = f;
        AppSettings.FrequencyCount = static_cast<std::uint16_t>(f.size());
    }

    // Far-field grid phi and theta ranges, in degrees.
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

    static void SetNearAxes(double xs, double xd, std::uint16_t nx, double ys, double yd,
                            std::uint16_t ny, double zs, double zd, std::uint16_t nz)
    {
        AppSettings.NearXStart = xs;
        AppSettings.NearXStep = xd;
        AppSettings.NearXStop = xs + (nx - 1) * xd;
        AppSettings.NearXCount = nx;
        AppSettings.NearYStart = ys;
        AppSettings.NearYStep = yd;
        AppSettings.NearYStop = ys + (ny - 1) * yd;
        AppSettings.NearYCount = ny;
        AppSettings.NearZStart = zs;
        AppSettings.NearZStep = zd;
        AppSettings.NearZStop = zs + (nz - 1) * zd;
        AppSettings.NearZCount = nz;
    }

    // Checks the two unit indices that close a body and that nothing follows.
    static void ExpectUnitsAndEnd(Body& body)
    {
        EXPECT_EQ(body.I32(), 2);
        EXPECT_EQ(body.I32(), 3);
        EXPECT_TRUE(body.AtEnd());
    }

private:
    AppSettingsBlock saved_;
    Wire* savedWire_;
    std::uint16_t savedSegment_;
};

}  // namespace plottest
