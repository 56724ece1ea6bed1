// The flat layer over the scene: colour bar with its labels, the quantity,
// its range and the plot geometry, the product name and the plot title.
#include "viewers/lobes/SceneDraw.h"

#include "files/PlotRecords.h"
#include "widgets/AxisTicks.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;
// The colour bar's height in pixels, and the most labels along it.
constexpr float kBarHeight = 360.0f;
constexpr int kBarLabels = 11;

const char* const kLengthTexts[] = {"um", "mm", "cm", "m", "in", "ft"};
constexpr double kLengthFactors[] = {1e6, 1000, 100, 1, 39.37007874015748, 3.280839895013123};

template <class... A>
std::string Format(const char* format, A... args)
{
    char buffer[100];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// A figure as shown: what lies within a millionth of `scale` (the largest
// magnitude it comes from) of zero is the rounding noise of the single
// precision data and reads 0 (never "-0").
double Shown(double value, double scale)
{
    return std::fabs(value) <= 1e-6 * std::fabs(scale) ? 0.0 : value;
}

void Text(SceneGL& gl, float x, float y, const std::string& text)
{
    gl.RasterPos2f(x, y);
    gl.BitmapText(text, SceneFont::Helvetica12);
}

}  // namespace

std::vector<BarLabel> BarLabels(float shownMax, float shownMin)
{
    const double top = shownMax;
    const double bottom = shownMin;
    std::vector<BarLabel> labels;
    const double scale = std::max(std::fabs(top), std::fabs(bottom));
    const auto text = [](double v, int digits) {
        return v == 0.0 ? std::string("0") : Format("%.*g", digits, v);
    };
    const double step = NiceTickStep(bottom, top, kBarLabels);
    // The significant digits a multiple of the step needs.
    const int digits = step > 0.0 ? static_cast<int>(std::floor(std::log10(scale) + 1e-9) -
                                                     std::floor(std::log10(step) + 1e-9)) +
                                        1
                                  : 0;
    // Equal limits (a flat quantity), or limits no six significant digits
    // tell apart, have one level to name: the top's.
    if (!(top > bottom) || step == 0.0 || digits > 6) {
        labels.push_back({1.0f, text(top, 6)});
        return labels;
    }
    const double slack = step * 1e-6;
    const double first = std::ceil((bottom - slack) / step);
    const double last = std::floor((top + slack) / step);
    // A counted loop: the step's multiples are few (kBarLabels), and far
    // from zero k + 1 may equal k.
    const int count = static_cast<int>(std::clamp(last - first, -1.0, double{kBarLabels}));
    for (int i = 0; i <= count; ++i) {
        const double k = first + i;
        const double value = k == 0.0 ? 0.0 : k * step;
        const float at =
            static_cast<float>(std::clamp((value - bottom) / (top - bottom), 0.0, 1.0));
        labels.push_back({at, text(value, std::max(1, digits))});
    }
    return labels;
}

std::string QuantityLine(std::int32_t code, const QString& unit)
{
    static const char* const kFormats[] = {"Power Density [%s]",
                                           "Directivity [%s]",
                                           "Directivity [%s]",
                                           "Gain [%s]",
                                           "Gain [%s]",
                                           "Radiation Pattern [%s]",
                                           "Radiation Pattern [%s]",
                                           "Total E-Field [%s]",
                                           "E-theta [%s]",
                                           "E-phi [%s]",
                                           "E-right [%s]",
                                           "E-left [%s]",
                                           "RCS [%s]",
                                           "RCS [%s]",
                                           "RCS [%s]",
                                           "Amplitude [%s]",
                                           "Phase [%s]",
                                           "Real Part [%s]",
                                           "Imag Part [%s]",
                                           "Total E-Field [%s]",
                                           "Ex Field [%s]",
                                           "Ey Field [%s]",
                                           "Ez Field [%s]",
                                           "Total E-Field [%s]",
                                           "Er Field [%s]",
                                           "E-phi Field [%s]",
                                           "Ez Field [%s]",
                                           "Total E-Field [%s]",
                                           "Er Field [%s]",
                                           "E-theta Field [%s]",
                                           "E-phi Field [%s]",
                                           "Total H-Field [%s]",
                                           "Hx Field [%s]",
                                           "Hy Field [%s]",
                                           "Hz Field [%s]",
                                           "Total H-Field [%s]",
                                           "Hr Field [%s]",
                                           "H-phi Field [%s]",
                                           "Hz Field [%s]",
                                           "Total H-Field [%s]",
                                           "Hr Field [%s]",
                                           "H-theta Field [%s]",
                                           "H-phi Field [%s]",
                                           "Axial Ratio [%s]",
                                           "Axial Ratio [%s]"};
    if (code < 0 || code > 44)
        return {};
    // A quantity without a unit (a plain ratio) has no brackets.
    if (unit.isEmpty()) {
        const std::string format = kFormats[code];
        return format.substr(0, format.rfind(" ["));
    }
    return Format(kFormats[code], unit.toLatin1().constData());
}

std::vector<std::string> GeometryLines(const PlotData& plot, double waveImpedance)
{
    std::vector<std::string> lines;
    const std::int32_t unit = plot.PlotLengthUnit;
    const bool knownUnit = unit >= 0 && unit <= 5;
    if (LobesKind::IsFarField(plot.PlotKind)) {
        if (knownUnit)
            lines.push_back(Format("Distance [%s]: %g", kLengthTexts[unit],
                                   plot.PlotDistance * kLengthFactors[unit]));
        lines.push_back(Format("Zc [Ohm]: %g", waveImpedance));
        lines.push_back(Format("Theta [deg]: %g : %g : %g", plot.PlotThetaStart * kDegrees,
                               plot.PlotThetaStep * kDegrees, plot.PlotThetaStop * kDegrees));
        lines.push_back(Format("Phi [deg]: %g : %g : %g", plot.PlotPhiStart * kDegrees,
                               plot.PlotPhiStep * kDegrees, plot.PlotPhiStop * kDegrees));
    } else if (plot.PlotKind == LobesKind::Currents) {
        if (knownUnit)
            lines.push_back(Format("Length Unit [%s]", kLengthTexts[unit]));
    } else if (LobesKind::IsNearField(plot.PlotKind) && knownUnit && plot.PlotPlaneOption >= 0 &&
               plot.PlotPlaneOption <= 2) {
        // Coordinate names by system and plane option: fixed, first, second.
        static const char* const kNames[3][3][3] = {
            {{"X", "Y", "Z"}, {"Y", "X", "Z"}, {"Z", "X", "Y"}},
            {{"R", "Phi", "Z"}, {"Phi", "R", "Z"}, {"Z", "R", "Phi"}},
            {{"R", "Theta", "Phi"}, {"Theta", "R", "Phi"}, {"Phi", "R", "Theta"}}};
        const int system = (plot.PlotKind - LobesKind::FirstNearE) % 3;
        const auto& names = kNames[system][plot.PlotPlaneOption];
        auto isAngle = [](const char* n) { return n[0] == 'P' || n[0] == 'T'; };
        auto unitOf = [&](const char* n) { return isAngle(n) ? "deg" : kLengthTexts[unit]; };
        auto factorOf = [&](const char* n) { return isAngle(n) ? kDegrees : kLengthFactors[unit]; };
        lines.push_back(Format("%s [%s]: %g", names[0], unitOf(names[0]),
                               plot.PlotPlaneFixed * factorOf(names[0])));
        const double f1 = factorOf(names[1]);
        lines.push_back(Format("%s [%s]: %g : %g : %g", names[1], unitOf(names[1]),
                               plot.PlotAxis1Start * f1, plot.PlotAxis1Step * f1,
                               plot.PlotAxis1Stop * f1));
        const double f2 = factorOf(names[2]);
        lines.push_back(Format("%s [%s]: %g : %g : %g", names[2], unitOf(names[2]),
                               plot.PlotAxis2Start * f2, plot.PlotAxis2Step * f2,
                               plot.PlotAxis2Stop * f2));
    }
    return lines;
}

void DrawOverlay(SceneGL& gl, const OverlayInput& in)
{
    const float w = static_cast<float>(in.width);
    const float hd = static_cast<float>(in.height);
    gl.PushOverlayProjection();
    gl.LightAmbient(kFullAmbient);

    // Bar frame and tick marks.
    gl.Color3f(0.0f, 0.0f, 0.0f);
    gl.Begin(GL_LINE_LOOP);
    gl.Vertex2f(w - 75, hd - 20);
    gl.Vertex2f(w - 95, hd - 20);
    gl.Vertex2f(w - 95, hd - 380);
    gl.Vertex2f(w - 75, hd - 380);
    gl.End();
    // Tick marks at the labelled levels inside the bar.
    const std::vector<BarLabel> labels = BarLabels(in.shownScaleMax, in.shownScaleMin);
    gl.Color3f(0.0f, 0.0f, 0.0f);
    gl.Begin(GL_LINES);
    for (const BarLabel& label : labels) {
        if (label.at <= 0.0f || label.at >= 1.0f)
            continue;
        gl.Vertex2f(w - 75, hd - 380 + kBarHeight * label.at);
        gl.Vertex2f(w - 80, hd - 380 + kBarHeight * label.at);
    }
    gl.End();

    // 120 colour bands, red at the top. Equal scale limits colour every
    // value of the plot alike (the top of the scale): the bar then shows
    // that one colour, not colours the plot cannot take.
    const bool oneColour = in.shownScaleMax == in.shownScaleMin;
    gl.Begin(GL_QUADS);
    for (int i = 0; i < 120; ++i) {
        const RGBf c = ColorScale(oneColour ? 1.0f : static_cast<float>(119 - i) / 119.0f);
        gl.Color3f(c[0], c[1], c[2]);
        const float top = hd - 20 - 3.0f * i;
        gl.Vertex2f(w - 75, top);
        gl.Vertex2f(w - 95, top);
        gl.Vertex2f(w - 95, top - 3);
        gl.Vertex2f(w - 75, top - 3);
    }
    gl.End();

    // Bar labels beside their levels.
    gl.Color3f(0.0f, 0.0f, 0.0f);
    for (const BarLabel& label : labels)
        Text(gl, w - 70, hd - 383 + kBarHeight * label.at, label.text);

    // Product name.
    const float nameY = hd - 0.78f * static_cast<float>(in.windowHeight);
    Text(gl, w - 110, nameY, "VELMOR");
    Text(gl, w - 136, nameY - 18, "3D Pattern Viewer");

    // Quantity, range and geometry.
    const std::string quantity = QuantityLine(in.plotView, in.unitText);
    if (!quantity.empty())
        Text(gl, 10, hd - 30, quantity);
    const double shift = IsDecibelView(in.plotView) ? in.dbDepth : 0.0;
    const double largest = std::max({std::fabs(double{in.range.DataMax}),
                                     std::fabs(double{in.range.DataMin}), std::fabs(shift)}) *
                           in.valueUnitFactor;
    const auto figure = [&](float v) { return Shown((v - shift) * in.valueUnitFactor, largest); };
    // A quantity left out has no values: its figures read "-", and its
    // reason stands below them.
    float below = hd - 90;
    if (in.leftOut) {
        Text(gl, 10, hd - 50, "Max: - (directivity not shown)");
        Text(gl, 10, hd - 70, "Min: -");
        // Cut at its spaces to the room left of the colour bar (Helvetica 12
        // is at most 7 pixels a character on average).
        const int room = std::max(in.width - 95 - 20, 140);
        for (const std::string& line : WrapWords(in.leftOut, static_cast<std::size_t>(room / 7))) {
            Text(gl, 10, below, line);
            below -= 20;
        }
    } else {
        Text(gl, 10, hd - 50, Format("Max: %1.4g", figure(in.range.DataMax)));
        Text(gl, 10, hd - 70, Format("Min: %1.4g", figure(in.range.DataMin)));
    }
    if (in.plot) {
        const std::vector<std::string> geometry = GeometryLines(*in.plot, in.waveImpedance);
        for (std::size_t i = 0; i < geometry.size(); ++i)
            Text(gl, 10, below - 20.0f * static_cast<float>(i), geometry[i]);
    }

    // Title, centred by an estimate of 6.5 pixels per character.
    const std::string title = in.plotTitle.toLatin1().toStdString();
    if (!title.empty())
        Text(gl, static_cast<float>(in.width / 2) - 3.25f * static_cast<float>(title.size()),
             hd - 20, title);

    gl.LightAmbient(kHalfAmbient);
    gl.PopOverlayProjection();
}
