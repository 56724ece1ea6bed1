// The model and the drawing settings of the main program: one instance of
// each container for the whole run.
//
// CreateModelContainers makes them once at start, before any window exists;
// ReleaseModelContainers empties and frees them at exit. In between the lists
// are emptied and refilled (New, Open, Undo, imports) but never replaced, and
// the drawing objects are changed in place.
#pragma once

#include <cstdint>
#include <mutex>

class Wire;
class WireList;
class ConnectList;
class GNDConnectList;
class TransLine;
class TransLineList;
class Axis;
class Axis3D;
class GroundScreen;
class Substrate;

// ---- Containers (null before CreateModelContainers and after release) ----
extern WireList* ModelWireList;              // the model's wires
extern ConnectList* ModelConnectList;        // wire-to-wire junctions
extern GNDConnectList* ModelGNDConnectList;  // wire-to-ground contacts
extern TransLineList* ModelTransLineList;    // transmission lines
extern Axis* ViewAxis;                       // small axis triad of the workspace
extern Axis3D* ViewAxis3D;                   // main axes of the workspace
extern GroundScreen* ViewGroundScreen;       // radial ground-screen drawing
extern Substrate* ViewSubstrate;             // finite substrate slab drawing

// Held by the solver thread for its whole run: keeps two solver runs apart.
// It is the only lock of the main program.
extern std::mutex SolverLock;

// ---- Selection state (zero at start) ----
// The selected wire; many commands also use it as their loop variable.
extern Wire* CurrentWire;
// The selected segment of CurrentWire.
extern std::uint16_t CurrentSegment;
// The point fields of a curve dialog were pasted from AppSettings.PickedPoint
// and still match it. Copying a wire end into PickedPoint clears it.
extern std::uint8_t PointPasted;
// The selected transmission line, also the loop variable of line deletions.
extern TransLine* CurrentTransLine;

// Creates, in this order, the lists ModelWireList, ModelConnectList,
// ModelGNDConnectList, ModelTransLineList and the drawing objects ViewAxis,
// ViewAxis3D, ViewGroundScreen, ViewSubstrate, and empties
// AppSettings.RecentFilePath. A second call while they exist does nothing.
// The wire list is not yet linked to the junction list: the main window does
// that (LinkModelContainers).
void CreateModelContainers();

// Links ModelWireList to ModelConnectList, so that appended wires are joined.
void LinkModelContainers();

// Frees the drawing objects, then empties and frees the four lists (wires,
// junctions, ground contacts, lines); CurrentWire, CurrentSegment and
// CurrentTransLine are reset. SolverLock stays.
void ReleaseModelContainers();

// Releases AppSettings.RecentFilePath at the end of the run.
void ReleaseMainUnitString();
