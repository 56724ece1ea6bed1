#include "app/ModelLink.h"

#include "model/Connections.h"
#include "model/ModelContainers.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

bool ModelHasWires() { return ModelWireList != nullptr && ModelWireList->Head() != nullptr; }

void RebuildGroundContacts()
{
    if (AppSettings.EnvironmentKind == 0)
        return;
    ModelGNDConnectList->Clear();
    ModelWireList->BuildGroundConnections(*ModelGNDConnectList);
}
