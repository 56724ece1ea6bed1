// Fixture of the surface dialog and table tests: metres and millimetres,
// a known highest wave number, empty model containers, scripted message
// boxes and counting host hooks.
#pragma once

#include "dialogs/shapes/SurfaceFrame.h"
#include "model/ModelContainers.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"
#include "support/SettingsGuard.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <cstring>
#include <vector>

namespace surfacetest {

// Gives a test fixed units and settings, freshly created and linked model containers, and host
// hooks that count their calls. SetUp copies the global ShapeDialogsHost before replacing its
// hooks. TearDown puts the copy back before the fixture dies, because the lambdas capture this
// object. The containers exist from SetUp to TearDown, so the wire list can be walked only in
// between.
class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppSettings.LengthUnitFactor = 1.0;
        // The factor leads from metres to the shown unit: a radius of 0.002 m reads as 2 mm.
        AppSettings.RadiusUnitFactor = 1000.0;
        std::strcpy(AppSettings.LengthUnitText, "m");
        std::strcpy(AppSettings.RadiusUnitText, "mm");
        AppSettings.FrequencyUnitFactor = 1e-6;
        std::strcpy(AppSettings.FrequencyUnitText, "MHz");
        AppSettings.SignificantDigits = 6;
        AppSettings.EnvironmentKind = 0;
        // 100 MHz in free space: a wavelength of about 3 m.
        AppSettings.MaxWaveNumber = 2 * 3.14159265358979323846 / 2.99792458;
        AppSettings.NgfReady = 1;
        AppSettings.IncidentWave = 0;
        CreateModelContainers();
        LinkModelContainers();
        saved_ = ShapeDialogsHost;
        ShapeDialogsHost.WriteUndoSnapshot = [this] {
            ++undoCalls;
            // The count at the moment of the snapshot tells a test whether the snapshot came
            // before or after the wires changed.
            wiresAtUndo.push_back(ModelWireList->WireCount());
        };
        ShapeDialogsHost.EnableRunCurrents = [this] { ++runEnabled; };
        ShapeDialogsHost.RepaintWorkspace = [this] { ++repaints; };
    }
    void TearDown() override
    {
        ShapeDialogsHost = saved_;
        ReleaseModelContainers();
    }

    std::vector<Wire*> Wires() const
    {
        std::vector<Wire*> out;
        for (Wire* w = ModelWireList->Head(); w; w = w->Next)
            out.push_back(w);
        return out;
    }

    QStringList Messages() const { return responder.Texts(); }

    testsupport::SettingsGuard settings;
    platform::ScriptedDialogResponder responder;
    // Declared after the responder it refers to, so it is destroyed first.
    platform::ScopedDialogResponder scoped{responder};
    int undoCalls = 0;
    int runEnabled = 0;
    int repaints = 0;
    std::vector<std::size_t> wiresAtUndo;

private:
    ShapeDialogsHostHooks saved_;
};

inline double Dist(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace surfacetest
