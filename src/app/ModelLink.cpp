/*
 * Queries the global wire list, treating a missing list as an empty model, and renews the ground
 * contacts, which needs both lists to exist.
 */
#include "app/ModelLink.h"

#include "model/Connections.h"
#include "model/ModelContainers.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

bool ModelHasWires() { return ModelWireList != nullptr && ModelWireList->Head() != nullptr; }

bool ModelHasSources()
{
    if (ModelWireList == nullptr)
        return false;
    for (const Wire* wire = ModelWireList->Head(); wire != nullptr; wire = wire->Next)
        if (wire->Sources != nullptr)
            return true;
    return false;
}

Wire* SelectedModelWire()
{
    if (CurrentWire == nullptr || ModelWireList == nullptr)
        return nullptr;
    // Only addresses are compared; CurrentWire itself is not dereferenced, so a pointer left from
    // another model does no harm here.
    for (Wire* wire = ModelWireList->Head(); wire; wire = wire->Next)
        if (wire == CurrentWire)
            return wire;
    return nullptr;
}

void RebuildGroundContacts()
{
    if (AppSettings.EnvironmentKind == 0)
        return;
    ModelGNDConnectList->Clear();
    ModelWireList->BuildGroundConnections(*ModelGNDConnectList);
}
