// A probe of the include check: Qt Charts and OpenGL headers in the engine
// library, which links neither.
#pragma once

#include <GL/gl.h>
#include <QtCharts/QChartView>
