// Settings and helpers shared by the slab tests.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "engine/NearField.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"
#include "slab/SlabEdgeGeometry.h"

namespace slabtest {

constexpr double kPi = 3.141592653589793;

// A slab 4 m along x by 6 m along y, its ground plane 0.25 m below the top,
// a wavelength of 1 m in free space; restores the settings and the near-field
// parameter block afterwards.
class SlabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = AppSettings;
        savedNear_ = NearFieldParams;
        AppSettings.EnvironmentKind = 3;
        AppSettings.FiniteSlab = 1;
        AppSettings.SlabLx = 4.0;
        AppSettings.SlabLy = 6.0;
        AppSettings.SlabThickness = 0.25;
        AppSettings.GroundZ = -0.25;
        AppSettings.MediumEpsR = AppSettings.MediumMuR = 1.0;
        AppSettings.HostEpsR = AppSettings.HostMuR = AppSettings.EffectiveEpsR = 1.0;
        AppSettings.RunFrequency = 1.0 / std::sqrt(kEpsilon0 * kMu0);
        AppSettings.WaveNumber = 2.0 * kPi;
    }
    void TearDown() override
    {
        AppSettings = saved_;
        NearFieldParams = savedNear_;
    }

private:
    AppSettingsBlock saved_;
    NearFieldParamsBlock savedNear_;
};

inline std::unique_ptr<Linear> MakeLinear(const UtdVector& s, const UtdVector& e, std::uint16_t n,
                                          double radius = 1e-3)
{
    auto w = std::make_unique<Linear>();
    w->SetSectionAndMaterial(n, SectionKind::Circular, radius, 0.0, 0.0, 1.0, 1.0, 0.0);
    w->SetByTwoPoints(s[0], s[1], s[2], e[0], e[1], e[2], true);
    return w;
}

// A model built by hand: wires in list order without automatic junctions,
// junctions and ground contacts appended as given, one current per unknown.
struct HandModel {
    WireList wires;
    ConnectList junctions;
    GNDConnectList contacts;
    std::vector<complexd> currents;

    Wire* Add(const UtdVector& s, const UtdVector& e, std::uint16_t n, double radius = 1e-3)
    {
        auto w = MakeLinear(s, e, n, radius);
        Wire* raw = w.get();
        wires.Append(std::move(w));
        return raw;
    }
    void Join(Wire* a, std::int32_t endA, Wire* b, std::int32_t endB)
    {
        auto c = std::make_unique<Connection>();
        c->WireA = a;
        c->WireB = b;
        c->EndA = endA;
        c->EndB = endB;
        junctions.Append(std::move(c));
    }
    void Ground(Wire* w, std::int32_t end)
    {
        auto g = std::make_unique<GNDConnection>();
        g->Set(w, end);
        contacts.Append(std::move(g));
    }
    std::size_t Unknowns() const { return wires.Total() + junctions.Count() + contacts.Count(); }
};

inline bool Finite(complexd z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

inline double RelativeError(complexd a, complexd b) { return std::abs(a - b) / std::abs(b); }

}  // namespace slabtest
