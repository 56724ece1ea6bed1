// A probe of the include check: a Qt Widgets class header in the model
// library, which links Qt Core and Gui only.
#pragma once

#include <QWidget>
