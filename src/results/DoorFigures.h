// The figures the doors beside the results grid take from the grid's own
// judgement (JudgeRunInputs, ShowPowerFigures), so that a plot, the Tuner
// and the Feeder pages show what the grid shows, and leave out with the
// grid's words what it leaves out.
#pragma once

#include "engine/InputJudgement.h"
#include "model/Complex.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct PowerRecord;

// The two powers of a far-field plot record; the viewers form the gain as
// the peak EIRP over `input`, and the directivity in free space and over a
// perfect ground as the peak EIRP over `input - loss`.
struct PlotPowers {
    double input = 0.0;
    double loss = 0.0;
};

// The powers a plot of the far-field record `record` and its [phi][theta]
// grids (phiCount x thetaCount), judged `judged`, is written with, by the
// settings in force: the record's own where its input power is resolved;
// where it is not and the grid still shows a gain (a model that takes no
// power but by radiation: its gain is its directivity), the radiated power
// the grid shows goes in, less what the grid's efficiency leaves. None
// where the grid shows no positive finite gain: the plot has no gain.
std::optional<PlotPowers> PlotPowersOf(const PowerRecord& record, const std::vector<complexd>& ePhi,
                                       const std::vector<complexd>& eTheta, std::uint16_t phiCount,
                                       std::uint16_t thetaCount, const InputResolution& judged);

// The judgement of frequency `index` of the run among `judged`
// (JudgeRunInputs), resolved where the list holds none.
inline InputResolution JudgedAt(const std::vector<InputResolution>& judged, std::size_t index)
{
    return index < judged.size() ? judged[index] : InputResolution{};
}

// What the results grid shows of frequency `index` of the run in force.
struct GridShown {
    // The first source's input resistance (and all formed from it).
    bool resistance = true;
    // The efficiency in %, where the grid shows a finite one (far-field
    // results of discrete sources).
    std::optional<double> efficiency;
    // The grid's notes for this frequency (UnresolvedInputNote,
    // SphereBalanceNote); empty
    // where it leaves nothing out.
    QString note;
};
// Reads the run's currents and, where they are done, its far-field results;
// results that cannot be read give no efficiency.
GridShown GridShownAt(std::size_t index);
