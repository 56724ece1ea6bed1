// What the drawing dialogs take from the main window: the Run Currents
// command to enable, the cross-section pictures, the picked point to paste,
// and the undo snapshot to write before they change the model.
//
// The main window installs its host at start (SetDrawingHost); tests install
// a recording one. Without a host the dialogs paste AppSettings.PickedPoint,
// show no section picture and write no snapshot.
#pragma once

#include <QPixmap>

#include <array>

class DrawingHost {
public:
    virtual ~DrawingHost() = default;
    // Enables the Run Currents command once a wire was appended.
    virtual void EnableRunCurrents() = 0;
    // Picture `index` (0 to 5, in the order of the cross sections), 89 x 65
    // pixels.
    virtual QPixmap SectionPicture(int index) const = 0;
    // The point last copied from a wire end, metres.
    virtual std::array<double, 3> PickedPoint() const = 0;
    // Called by OK once every check has passed, right before the first wire
    // is appended: the host writes its undo snapshot. A failed check or
    // Cancel never calls it, so the earlier snapshot stays.
    virtual void BeforeModelChange() = 0;
};

// The installed host, or null. Installing returns the previous one.
DrawingHost* CurrentDrawingHost();
DrawingHost* SetDrawingHost(DrawingHost* host);

// Installs a host for the lifetime of the guard.
class ScopedDrawingHost {
public:
    explicit ScopedDrawingHost(DrawingHost& host) : previous_(SetDrawingHost(&host)) {}
    ~ScopedDrawingHost() { SetDrawingHost(previous_); }
    ScopedDrawingHost(const ScopedDrawingHost&) = delete;
    ScopedDrawingHost& operator=(const ScopedDrawingHost&) = delete;

private:
    DrawingHost* previous_;
};

// The host's calls, each doing the no-host fallback described above.
void HostEnableRunCurrents();
QPixmap HostSectionPicture(int index);
std::array<double, 3> HostPickedPoint();
void HostBeforeModelChange();
