// A probe of the include check: a relative include against the layering.
#pragma once

#include "../app/TForm_Main.h"
