// A probe of the include check: a Qt Charts header in a test of the engine,
// whose test program links Qt Widgets but not Charts.
#pragma once

#include <QChart>
