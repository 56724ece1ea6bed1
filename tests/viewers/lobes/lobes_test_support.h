// Plot files for the 3D viewer's tests, written field by field as the main
// program hands them over, and the wires they carry.
#pragma once

#include "files/FileTag.h"
#include "files/WireFile.h"
#include "model/Complex.h"
#include "model/Linear.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "platform/BinaryIO.h"
#include "viewers/lobes/DisplayCheck.h"

#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// Cases that need the window's OpenGL context (its frame buffer and state,
// a load that shows no box about a missing context, the drawn texts) skip
// where this display cannot give one, as vl_lobes itself does not start
// there.
#define LOBES_SKIP_WITHOUT_SCENE_DISPLAY()                                                         \
    do {                                                                                           \
        const QString sceneProblem = SceneDisplayProblem();                                        \
        if (!sceneProblem.isEmpty())                                                               \
            GTEST_SKIP() << "needs a display with OpenGL and GLX: " << sceneProblem.toStdString(); \
    } while (false)

namespace lobestest {

// A straight wire along x at height z with n segments.
inline std::unique_ptr<Wire> StraightWire(std::uint16_t n, platform::Color color, double z = 0.0,
                                          double length = 1.0)
{
    // The concrete type is needed for the setters below; the return hands ownership to the caller
    // as a pointer to the base class.
    auto w = std::make_unique<Linear>();
    w->SetSectionAndMaterial(n, SectionKind::Circular, 1e-3, 0.0, 0.0, 1.0, 1.0, 0.0);
    // The wire runs from (0, 0, z) to (length, 0, z).
    w->SetByTwoPoints(0.0, 0.0, z, length, 0.0, z, true);
    w->Color = color;
    return w;
}

// Holds the display values that all three file builders below write through WriteEnvironment.
// Values that are not members are constants there, so a test cannot vary them without changing
// that function.
struct Environment {
    std::int32_t frequencyUnit = 2;
    std::int32_t lengthUnit = 3;
    float viewExtent = 1.5f;
    std::int32_t realGroundModel = 1;
    std::uint8_t finiteSlab = 1;
};

// The fields carry no names or tags, so their order and widths are the format. Swapping two or
// changing a type shifts the meaning of all that follows, including the wires.
inline void WriteEnvironment(platform::BinaryWriter& out, const Environment& env)
{
    out.I32(env.frequencyUnit);
    out.I32(env.lengthUnit);
    out.F32(env.viewExtent);
    out.I32(2);     // pen width
    out.F32(5.0f);  // source marker size
    out.I32(env.realGroundModel);
    out.F64(120.0);  // radials
    out.F64(0.25);   // radial length
    out.U8(env.finiteSlab);
    out.F64(0.0016);  // slab thickness
    out.F64(0.1);
    out.F64(0.2);
}

// Makes one wire for each entry of `segments`, with that many segments, and writes them with an
// empty list of transmission lines. An empty vector gives a file without wires.
inline void WriteWires(platform::BinaryWriter& out, const std::vector<std::uint16_t>& segments,
                       platform::Color color)
{
    WireList wires;
    TransLineList lines;
    double z = 0.0;
    for (std::uint16_t n : segments) {
        wires.Append(StraightWire(n, color, z));
        // Each wire lies 0.1 above the one before, so that no two coincide: three entries give
        // heights 0, 0.1 and 0.2.
        z += 0.1;
    }
    WriteWireFile(out, wires, lines, false);
}

using FarGrid = std::function<void(std::size_t f, std::size_t phi, std::size_t theta,
                                   complexd& ephi, complexd& etheta)>;

// A test changes the members it cares about and calls Bytes for the file's content. The defaults
// describe one frequency with 2 phi by 3 theta directions and the same field in each.
struct FarFieldFile {
    std::int32_t kind = 0;
    std::vector<double> frequencies{100e6};
    std::uint16_t phiCount = 2, thetaCount = 3;
    double epsR = 1.0, muR = 1.0, distance = 1.0;
    double phiStart = 0.0, phiStep = 0.1, thetaStart = 0.0, thetaStep = 0.1;
    std::int32_t ground = 0;
    Environment env;
    std::vector<std::uint16_t> wireSegments{5};
    platform::Color wireColor = 0x0000FF;
    // The peak density written; without one, each frequency's largest
    // sample density, as a run writes it.
    std::optional<double> peak;
    double average = 0.5, inputPower = 2.0, loss = 0.0;
    FarGrid grid = [](std::size_t, std::size_t, std::size_t, complexd& ephi, complexd& etheta) {
        ephi = {0.0, 0.0};
        etheta = {1.0, 0.0};
    };

    std::string Bytes() const
    {
        std::ostringstream s;
        platform::BinaryWriter out(s);
        WritePlotHeader(out, kind);
        // The count is written in 16 bits, so more than 65535 frequencies would wrap and no longer
        // match the blocks that follow.
        out.U16(static_cast<std::uint16_t>(frequencies.size()));
        out.U16(phiCount);
        out.U16(thetaCount);
        out.F64(epsR);
        out.F64(muR);
        out.F64(0.01);
        out.F64(0.02);
        out.F64(0.03);
        out.F64(distance);
        out.F64(phiStart);
        out.F64(phiStep);
        // The last angle is derived from start, step and count, so the three cannot disagree: phi
        // ends at 0 + (2 - 1) * 0.1 = 0.1 and theta at 0.2. The counts are promoted to int, so a
        // count of 0 gives start minus step and not a huge value.
        out.F64(phiStart + (phiCount - 1) * phiStep);
        out.F64(thetaStart);
        out.F64(thetaStep);
        out.F64(thetaStart + (thetaCount - 1) * thetaStep);
        out.I32(ground);
        out.F64(-0.5);
        WriteEnvironment(out, env);
        WriteWires(out, wireSegments, wireColor);
        // The wave impedance of the medium (mu0 and eps0 as CODATA gives them).
        const double eta = std::sqrt(1.25663706212e-6 * muR / (8.8541878128e-12 * epsR));
        for (std::size_t f = 0; f < frequencies.size(); ++f) {
            // The samples are collected first because the peak density, which depends on them all,
            // is written ahead of them.
            std::vector<complexd> ephi, etheta;
            double largest = 0.0;
            for (std::size_t m = 0; m < phiCount; ++m)
                for (std::size_t n = 0; n < thetaCount; ++n) {
                    complexd a, b;
                    grid(f, m, n, a, b);
                    ephi.push_back(a);
                    etheta.push_back(b);
                    // std::norm is the squared magnitude, so this is the density of both
                    // components together.
                    largest = std::max(largest, (std::norm(a) + std::norm(b)) / eta);
                }
            out.F64(frequencies[f]);
            out.F64(peak.value_or(largest));
            out.F64(average);
            out.F64(0.5);  // phi of the maximum
            out.F64(1.5);  // theta of the maximum
            out.F64(inputPower);
            out.F64(loss);
            // All phi components come first and then all theta components, each with theta running
            // fastest. The two are not interleaved.
            for (const complexd& v : ephi)
                out.ComplexD(v);
            for (const complexd& v : etheta)
                out.ComplexD(v);
        }
        return s.str();
    }
};

struct CurrentFile {
    std::vector<double> frequencies{1e6, 2e6};
    std::vector<std::uint16_t> wireSegments{5, 7, 9};
    // Setting this to a number other than the segment total gives a file whose currents do not fit
    // its wires. Zero counts as such a number, not as unset.
    std::int32_t currentCount = -1;  // -1: the segment total
    platform::Color wireColor = 0x00FF00;
    Environment env;
    std::function<complexd(std::size_t f, std::size_t k)> current = [](std::size_t f,
                                                                       std::size_t k) {
        // The value names its place: sample k = 4 at frequency f = 1 is 5 + 1i, so a reader that
        // mixes up the order is noticed.
        return complexd(static_cast<double>(k + 1), static_cast<double>(f));
    };

    // The header and the loop in Bytes both use this count, so the file stays consistent in length
    // even when currentCount overrides the total. By default it is 5 + 7 + 9 = 21.
    std::uint16_t Count() const
    {
        if (currentCount >= 0)
            return static_cast<std::uint16_t>(currentCount);
        std::uint16_t total = 0;
        for (std::uint16_t n : wireSegments)
            total = static_cast<std::uint16_t>(total + n);
        return total;
    }

    std::string Bytes() const
    {
        std::ostringstream s;
        platform::BinaryWriter out(s);
        WritePlotHeader(out, 2);
        out.U16(static_cast<std::uint16_t>(frequencies.size()));
        out.U16(Count());
        out.I32(1);
        out.F64(0.0);
        WriteEnvironment(out, env);
        WriteWires(out, wireSegments, wireColor);
        for (std::size_t f = 0; f < frequencies.size(); ++f) {
            out.F64(frequencies[f]);
            for (std::size_t k = 0; k < Count(); ++k)
                out.ComplexD(current(f, k));
        }
        return s.str();
    }
};

struct NearFieldFile {
    std::int32_t kind = 3;
    std::vector<double> frequencies{300e6};
    std::int32_t planeOption = 2;
    double fixed = 0.5;
    double start1 = 0.0, step1 = 1.0, start2 = 0.0, step2 = 1.0;
    std::uint16_t count1 = 2, count2 = 3;
    Environment env;
    std::vector<std::uint16_t> wireSegments{3};
    std::function<void(std::size_t f, std::size_t i1, std::size_t i2, complexd c[3])> field =
        [](std::size_t f, std::size_t i1, std::size_t i2, complexd c[3]) {
            // The first component carries i1, the second i2 as an imaginary part, and the third
            // the frequency index, so each sample tells where it belongs.
            c[0] = complexd(static_cast<double>(i1), 0.0);
            c[1] = complexd(0.0, static_cast<double>(i2));
            c[2] = complexd(static_cast<double>(f), 1.0);
        };

    std::string Bytes() const
    {
        std::ostringstream s;
        platform::BinaryWriter out(s);
        WritePlotHeader(out, kind);
        out.U16(static_cast<std::uint16_t>(frequencies.size()));
        out.I32(planeOption);
        out.F64(fixed);
        out.F64(start1);
        out.F64(step1);
        // Both ends follow from start, step and count: 0 + (2 - 1) * 1 = 1 here and 0 + (3 - 1) *
        // 1 = 2 for the second axis.
        out.F64(start1 + (count1 - 1) * step1);
        out.U16(count1);
        out.F64(start2);
        out.F64(step2);
        out.F64(start2 + (count2 - 1) * step2);
        out.U16(count2);
        out.F64(2.0);
        out.F64(1.0);
        out.F64(0.1);
        out.F64(0.2);
        out.F64(0.3);
        out.I32(0);
        out.F64(0.0);
        WriteEnvironment(out, env);
        WriteWires(out, wireSegments, 0xFF0000);
        for (std::size_t f = 0; f < frequencies.size(); ++f) {
            out.F64(frequencies[f]);
            // The second axis runs fastest, and the three components of a point stay together,
            // unlike the far field's separate blocks. The default grid gives 2 * 3 * 3 = 18
            // complex values per frequency.
            for (std::size_t i1 = 0; i1 < count1; ++i1)
                for (std::size_t i2 = 0; i2 < count2; ++i2) {
                    complexd c[3];
                    field(f, i1, i2, c);
                    for (const complexd& v : c)
                        out.ComplexD(v);
                }
        }
        return s.str();
    }
};

}  // namespace lobestest
