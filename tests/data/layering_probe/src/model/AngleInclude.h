// A probe of the include check: an angle-bracket include against the
// layering (the model library does not use app).
#pragma once

#include <app/TForm_Main.h>
