#include "app/ModelLink.h"

#include "model/ModelContainers.h"
#include "model/WireList.h"

bool ModelHasWires() { return ModelWireList != nullptr && ModelWireList->Head() != nullptr; }
