// Fixtures of the curve dialog tests: a recording drawing host, the unit
// and frequency settings the cases assume, a scripted dialog responder and
// the model containers the forms append to.
#pragma once

#include "dialogs/curves/DrawingHost.h"
#include "model/Connections.h"
#include "model/ModelContainers.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"
#include "support/SettingsGuard.h"

#include <QColor>
#include <QLineEdit>
#include <QPixmap>
#include <QTabBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace curvetest {

// Records what the dialogs ask of the main window, in order. The undo hook
// also notes how many wires the model held when it was called.
class RecordingHost : public DrawingHost {
public:
    explicit RecordingHost(const WireList* watched = nullptr) : watched_(watched) {}
    void EnableRunCurrents() override { events.push_back("run currents"); }
    QPixmap SectionPicture(int index) const override
    {
        QPixmap p(89, 65);
        p.fill(QColor(10 * index, 20, 30));
        return p;
    }
    std::array<double, 3> PickedPoint() const override { return picked; }
    void BeforeModelChange() override
    {
        events.push_back("undo");
        wiresAtUndo.push_back(watched_ ? watched_->WireCount() : 0);
    }

    std::array<double, 3> picked{};
    std::vector<std::string> events;
    std::vector<std::size_t> wiresAtUndo;

private:
    const WireList* watched_;
};

inline void SetUnitText(char* field, std::size_t size, const char* text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text, std::min(size, std::strlen(text)));
}

// 300 MHz in free space: a wavelength of 0.99931 m.
inline double WaveNumberAt300MHz() { return 2.0 * std::numbers::pi * 300e6 / 299792458.0; }

// Metres for lengths, millimetres for cross sections, 300 MHz, free space.
class CurveSettings {
public:
    CurveSettings()
    {
        AppSettings.LengthUnitFactor = 1.0;
        AppSettings.RadiusUnitFactor = 1000.0;
        SetUnitText(AppSettings.LengthUnitText, sizeof AppSettings.LengthUnitText, "m");
        SetUnitText(AppSettings.RadiusUnitText, sizeof AppSettings.RadiusUnitText, "mm");
        AppSettings.MaxWaveNumber = WaveNumberAt300MHz();
        AppSettings.EnvironmentKind = 0;
        AppSettings.ForegroundColor = 0x000000;
    }

private:
    testsupport::SettingsGuard guard_;
};

// A wire list joined to its own junction list.
struct TestModel {
    TestModel() { wires.SetConnectList(&junctions); }
    ConnectList junctions;
    WireList wires;
};

// The global model containers for the forms, released at the end.
class ModelContainersScope {
public:
    ModelContainersScope()
    {
        CreateModelContainers();
        LinkModelContainers();
    }
    ~ModelContainersScope() { ReleaseModelContainers(); }
    ModelContainersScope(const ModelContainersScope&) = delete;
    ModelContainersScope& operator=(const ModelContainersScope&) = delete;
};

// Brings page `index` to the front as a click on its tab does.
template <typename PageControl>
void UserSelectsPage(PageControl& pages, int index)
{
    emit pages.tabBar()->tabBarClicked(index);
    pages.tabBar()->setCurrentIndex(index);
}

inline void ExpectPointNear(const Wire::Point3& p, const Wire::Point3& q, double tolerance)
{
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(p[i], q[i], tolerance) << "coordinate " << i;
}

}  // namespace curvetest
