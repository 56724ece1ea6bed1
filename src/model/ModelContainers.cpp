/*
 * Owns the model lists and drawing objects through global pointers that are created together and
 * freed together. The calls run in the order create, link, release; since release sets the
 * pointers back to null, a later create would build a new set. The selection pointers own nothing.
 */
#include "model/ModelContainers.h"

#include "model/Connections.h"
#include "model/SceneObjects.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

WireList* ModelWireList = nullptr;
ConnectList* ModelConnectList = nullptr;
GNDConnectList* ModelGNDConnectList = nullptr;
TransLineList* ModelTransLineList = nullptr;
Axis* ViewAxis = nullptr;
Axis3D* ViewAxis3D = nullptr;
GroundScreen* ViewGroundScreen = nullptr;
Substrate* ViewSubstrate = nullptr;

std::mutex SolverLock;

Wire* CurrentWire = nullptr;
std::uint16_t CurrentSegment = 0;
std::uint8_t PointPasted = 0;
TransLine* CurrentTransLine = nullptr;

void CreateModelContainers()
{
    // The wire list stands for the whole set: it is the first one created, and release sets it to
    // null.
    if (ModelWireList)
        return;
    ModelWireList = new WireList;
    ModelConnectList = new ConnectList;
    ModelGNDConnectList = new GNDConnectList;
    ModelTransLineList = new TransLineList;
    ViewAxis = new Axis;
    ViewAxis3D = new Axis3D;
    ViewGroundScreen = new GroundScreen;
    ViewSubstrate = new Substrate;
    AppSettings.RecentFilePath.clear();
}

void LinkModelContainers()
{
    if (ModelWireList)
        ModelWireList->SetConnectList(ModelConnectList);
}

void ReleaseModelContainers()
{
    delete ViewAxis;
    delete ViewAxis3D;
    delete ViewGroundScreen;
    delete ViewSubstrate;
    ViewAxis = nullptr;
    ViewAxis3D = nullptr;
    ViewGroundScreen = nullptr;
    ViewSubstrate = nullptr;

    // The junctions and ground contacts point at wires: free them first.
    delete ModelGNDConnectList;
    delete ModelConnectList;
    ModelGNDConnectList = nullptr;
    ModelConnectList = nullptr;
    // Drops the link to the junction list just freed, so that deleting the wires cannot follow it.
    if (ModelWireList)
        ModelWireList->SetConnectList(nullptr);
    delete ModelWireList;
    ModelWireList = nullptr;
    delete ModelTransLineList;
    ModelTransLineList = nullptr;

    // The selected wire and line belonged to the freed lists, so these pointers would dangle.
    CurrentWire = nullptr;
    CurrentSegment = 0;
    CurrentTransLine = nullptr;
}

void ReleaseMainUnitString() { AppSettings.RecentFilePath = QString(); }
