/*
 * Joins transmission lines and current sources to the currents of a wire structure by a small
 * dense system solved after the large one. Classify finds the ports and sizes the buffers.
 * BeforeSolve must run before the large solve, because it may write a value into the excitation,
 * and AfterSolve then needs that solve's factors, pivots and currents. The system's unknowns are
 * the voltages of the passive ports, followed by two end currents for each uniform line.
 * AfterSolve corrects the structure's currents, finds the current at each driven port and throws
 * TiedPortsFailure where rounding would decide a result. The gains, impedances and refill check
 * read what AfterSolve left, so they are valid only after it.
 */
#include "solver/PortNetwork.h"

#include "engine/EngineSettings.h"
#include "engine/LinePorts.h"
#include "engine/LinearSolve.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "solver/SolverSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

std::array<double, 3> SegmentCentre(const Wire& w, std::uint16_t segment)
{
    // Segment s lies at parameter T0 + (s + 1) * Step, so segment 0 is one Step past T0. The
    // tangent comes with the call and is dropped.
    double x, y, z, dx, dy, dz;
    w.PointTangentAt(w.T0 + (segment + 1.0) * w.Step, x, y, z, dx, dy, dz);
    return {x, y, z};
}

// Test for this mark before using an index: it is the largest size_t, so it never names a place in
// an array. A line end that meets no port keeps it.
constexpr std::size_t kNoPort = static_cast<std::size_t>(-1);

// The rounding of a source's voltage as the run gives it, in units of the
// run's precision: the amplitude times the cosine and sine of the phase,
// times the excitation's scale.
constexpr double kSourceRoundingUlps = 4.0;

std::string FrequencyText(double hertz, const AppSettingsBlock& settings)
{
    const char* text = settings.FrequencyUnitText;
    // strnlen stops at the field's size, so a unit text that fills the field without a closing
    // zero is still read within bounds.
    const std::string unit(text, strnlen(text, sizeof settings.FrequencyUnitText));
    char number[64];
    // Six significant digits at most: 14200000 Hz with a factor of 1e-6 prints as 14.2.
    std::snprintf(number, sizeof number, "%g", hertz * settings.FrequencyUnitFactor);
    return std::string(number) + " " + unit;
}

// `line` counts from 1 in the order of the line list; 0 means no line could be named and gives the
// wording "A line".
std::string TiedPortsNotice(std::size_t line, bool shorted, double hertz,
                            const AppSettingsBlock& settings)
{
    const std::string which = line != 0 ? "Line " + std::to_string(line) : "A line";
    if (shorted)
        return which + " has length 0 and joins two driven ports at " +
               FrequencyText(hertz, settings) +
               ": it shorts their two sources, whose currents cannot be computed, and the run "
               "has ended without results. A length for the line, or one source in place of "
               "the two, keeps it.";
    return which + " ties two driven ports at " + FrequencyText(hertz, settings) +
           ": at this length the line fixes the ratio of their voltages, and the current it "
           "carries is left to rounding where the two sources do not keep that ratio, so the "
           "run has ended without results. Another length of the line, or sources that keep "
           "its ratio, keep it.";
}

}  // namespace

// Rebuilds the port lists and the pattern of the network from the markers on the wires. It holds
// places in the line list and pointers to markers and sources, so it has to run again once wires,
// sources or lines change. Values that depend on the frequency are left to BeforeSolve.
template <class T>
void PortNetwork<T>::Classify(WireList& wires, TransLineList& lines, bool incidentWave,
                              std::uint16_t unknowns)
{
    ports_.clear();
    passive_.clear();
    driven_.clear();
    injected_.clear();
    converted_ = static_cast<std::size_t>(-1);
    terms_.clear();
    chains_.clear();
    unknowns_ = unknowns;

    // The model's only source, when it is a current source under discrete
    // excitation.
    const WireSource* only = nullptr;
    std::size_t sources = 0;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next)
        for (const WireSource* s = w->Sources.get(); s != nullptr; s = s->Next.get()) {
            ++sources;
            only = s;
        }
    // The order of the tests matters: with no source `only` is still null, and the count ends the
    // condition before it is dereferenced.
    if (sources != 1 || incidentWave || only->Kind != SourceKind::Current)
        only = nullptr;

    if (lines.ActiveCount != 0) {
        std::size_t first = 0;
        for (Wire* w = wires.Head(); w != nullptr; w = w->Next) {
            for (WireLoad* marker = w->Loads.get(); marker != nullptr;
                 marker = marker->Next.get()) {
                if (marker->Kind != LoadKind::PortMarker)
                    continue;
                const auto position = SegmentCentre(*w, marker->Segment);
                const double r = w->EquivalentRadius;
                // The number of the first active line with an end at this segment, counted from 1;
                // 0 stands for none. Inactive lines are skipped but still counted, so the number
                // stays the line's place in the list.
                std::size_t line = 0;
                std::size_t index = 1;
                for (const TransLine* l = lines.Head(); l != nullptr && line == 0;
                     l = l->Next, ++index) {
                    if (!l->IsActive())
                        continue;
                    if (PointsCoincide(position, r, l->End1, r) ||
                        PointsCoincide(position, r, l->End2, r))
                        line = index;
                }
                const WireSource* source = w->FindSource(marker->Segment);
                // A current source makes its segment a port of its own, lines
                // or none: the network gives the structure its current.
                const WireSource* current =
                    source != nullptr && source->Kind == SourceKind::Current && !incidentWave
                        ? source
                        : nullptr;
                if (line == 0 && current == nullptr) {
                    marker->LCX = 0.0;
                    continue;
                }
                // A port is driven when its voltage is known before the solve. A voltage source
                // without an incident wave makes it so, and so does the model's only current
                // source, which is run as a voltage and rescaled afterwards. Without a source,
                // with one of several current sources, or under an incident wave the port is
                // passive and its voltage is an unknown.
                const bool converted = current != nullptr && current == only;
                const bool passive =
                    !converted && (source == nullptr || current != nullptr || incidentWave ||
                                   source->Kind == SourceKind::Current);
                marker->LCX = passive ? 1.0 : 2.0;
                // Taken before the push below, so it is the place this port is about to get in
                // driven_. Without a converted source the value stays beyond driven_'s size, which
                // is what the later `converted_ < size` tests rely on.
                if (converted)
                    converted_ = driven_.size();
                if (passive)
                    passive_.push_back(ports_.size());
                else
                    driven_.push_back(ports_.size());
                // `first` is the number of segments on the wires before this one: after a wire of
                // 10 segments, segment 3 of the next wire is unknown 13.
                ports_.push_back(Port{marker, position, r, first + marker->Segment, passive, first,
                                      w->N, line, current});
            }
            first += w->N;
        }
        // The current sources' records, in wire and source order.
        for (const Wire* w = wires.Head(); w != nullptr; w = w->Next) {
            for (const WireSource* s = w->Sources.get(); s != nullptr; s = s->Next.get()) {
                // injected_ holds places in passive_, not in ports_. They serve directly as rows
                // of x_ and injections_, while the port itself is ports_[passive_[k]].
                for (std::size_t k = 0; k < passive_.size(); ++k)
                    if (ports_[passive_[k]].Current == s)
                        injected_.push_back(k);
            }
        }
    }
    // Driven ports come first and injected ones after them. drivenCurrents_, the numbers
    // AfterSolve writes to the markers and the output of SourceImpedances keep the same order.
    lines.PortUnknowns = static_cast<std::uint16_t>(driven_.size() + injected_.size());

    // The place of every admittance in Y, in the order the terms are
    // summed: row, column, then line. A line given by its admittances (Z0
    // of 0) puts its y11, y12 and y22 there; a uniform line only its shunt
    // admittances Y1 and Y2, and joins its end ports by its chain terms.
    const std::size_t p = ports_.size();
    for (std::size_t i = 0; i < p; ++i) {
        const Port& pi = ports_[i];
        for (std::size_t j = 0; j < p; ++j) {
            const Port& pj = ports_[j];
            std::size_t index = 0;
            for (const TransLine* line = lines.Head(); line != nullptr;
                 line = line->Next, ++index) {
                if (!line->IsActive())
                    continue;
                const bool given = line->Z0 == 0.0;
                if (i == j) {
                    if (PointsCoincide(pi.Position, pi.Radius, line->End1, pi.Radius))
                        terms_.push_back(Term{i, j, index, given ? 11 : 1});
                    if (PointsCoincide(pi.Position, pi.Radius, line->End2, pi.Radius))
                        terms_.push_back(Term{i, j, index, given ? 22 : 2});
                } else if (given) {
                    const bool i1 = PointsCoincide(pi.Position, pi.Radius, line->End1, pi.Radius);
                    const bool i2 = PointsCoincide(pi.Position, pi.Radius, line->End2, pi.Radius);
                    const bool j1 = PointsCoincide(pj.Position, pi.Radius, line->End1, pi.Radius);
                    const bool j2 = PointsCoincide(pj.Position, pi.Radius, line->End2, pi.Radius);
                    if ((i1 && j2) || (i2 && j1))
                        terms_.push_back(Term{i, j, index, 12});
                }
            }
        }
    }
    // The uniform lines and the ports at their ends (the first port each
    // end meets; an end at no port is held at 0 V).
    {
        std::size_t index = 0;
        for (const TransLine* line = lines.Head(); line != nullptr; line = line->Next, ++index) {
            // `index` advances over skipped lines too, because BeforeSolve looks its terms up by
            // place in the whole list.
            if (!line->IsActive() || line->Z0 == 0.0)
                continue;
            Chain chain;
            chain.Line = index;
            for (std::size_t i = 0; i < p; ++i) {
                const Port& pi = ports_[i];
                if (chain.End[0] == kNoPort &&
                    PointsCoincide(pi.Position, pi.Radius, line->End1, pi.Radius))
                    chain.End[0] = i;
                if (chain.End[1] == kNoPort &&
                    PointsCoincide(pi.Position, pi.Radius, line->End2, pi.Radius))
                    chain.End[1] = i;
            }
            // The voltage at an end is known beforehand when the end has no port (0 V) or its port
            // is driven.
            const auto given = [&](std::size_t end) {
                return chain.End[end] == kNoPort || !ports_[chain.End[end]].Passive;
            };
            // With both end voltages known the line's currents follow from them alone, and
            // TiedRows handles it. Shorts is narrower: two different driven ports, so that a line
            // of no length would join two sources. A line from a driven port to an open place in
            // the list of ports is tied but does not short.
            chain.Tied = given(0) && given(1);
            chain.Shorts = chain.Tied && chain.End[0] != kNoPort && chain.End[1] != kNoPort &&
                           chain.End[0] != chain.End[1];
            chains_.push_back(chain);
        }
    }
    // Slot is the place within the port's own group: in x_ for a passive port, in drivenVoltages_
    // for a driven one. PortVoltage and AddVoltageTerm depend on it.
    for (std::size_t k = 0; k < passive_.size(); ++k)
        ports_[passive_[k]].Slot = k;
    for (std::size_t k = 0; k < driven_.size(); ++k)
        ports_[driven_[k]].Slot = k;

    const std::size_t q = passive_.size();
    const std::size_t d = driven_.size();
    // Three passive ports and two uniform lines give 7 unknowns: voltages at 0 to 2, the first
    // line's end currents at 3 and 4, the second's at 5 and 6. The square arrays of this size are
    // stored by columns, whereas y_ is stored by rows.
    const std::size_t size = q + 2 * chains_.size();
    y_.assign(p * p, complexd{});
    chainTerms_.assign(chains_.size(), LineChain{});
    m_.assign(size * size, complexd{});
    mPivots_.assign(size, 0);
    x_.assign(size, complexd{});
    formed_.assign(size * size, complexd{});
    rightSize_.assign(size, 0.0);
    rowError_.assign(size, 0.0);
    fullInverse_.assign(size * size, complexd{});
    judgeRow_.assign(size, complexd{});
    columns_.assign(q * unknowns_, T{});
    drivenCurrents_.assign(d + injected_.size(), complexd{});
    injections_.assign(q, complexd{});
    drivenVoltages_.assign(d, complexd{});
    drivenFromPassive_.assign(d * q, complexd{});
    inverse_.assign(size * q, complexd{});
    column_.assign(size, complexd{});
    transfers_.assign(d * q, 0.0);
    portPeak_.assign(p, 0.0);
    portShare_.assign(p, 0.0);
    portSolveShare_.assign(p, 0.0);
}

// True for a port that has a source acting on it, driven or fed by a current. A marker that did
// not become a port gives false.
template <class T>
bool PortNetwork<T>::DrivesPort(const WireLoad* marker) const
{
    for (const Port& port : ports_)
        if (port.Marker == marker)
            return !port.Passive || port.Current != nullptr;
    return false;
}

// A passive port's voltage is read from x_, which holds the right side until LuSolve has run;
// before that only driven ports and absent ends (0 V) give a voltage. TiedRows calls it earlier,
// but only for such ends.
template <class T>
complexd PortNetwork<T>::PortVoltage(std::size_t i) const
{
    if (i == kNoPort)
        return {};
    const Port& port = ports_[i];
    return port.Passive ? x_[port.Slot] : drivenVoltages_[port.Slot];
}

// Adds a * V of port i to an equation. An unknown voltage goes into the matrix; a known one moves
// to the right side with its sign turned, and an absent end adds nothing as it is at 0 V. A factor
// of 2 on a driven port at 3 V takes 6 from x_ and adds 6 to rightSize_, which sums magnitudes so
// that terms that cancel still count towards the rounding.
template <class T>
void PortNetwork<T>::AddVoltageTerm(std::size_t row, std::size_t i, complexd a)
{
    if (i == kNoPort)
        return;
    const Port& port = ports_[i];
    const std::size_t size = x_.size();
    if (port.Passive) {
        m_[row + port.Slot * size] += a;
    } else {
        x_[row] -= a * drivenVoltages_[port.Slot];
        rightSize_[row] += std::abs(a * drivenVoltages_[port.Slot]);
    }
}

// Works out the lines' values for the present frequency and fixes the known voltages. On entry `v`
// must already hold the voltage sources' values, since the driven voltages are read back from it.
template <class T>
void PortNetwork<T>::BeforeSolve(TransLineList& lines, T* v, double scale)
{
    const std::size_t p = ports_.size();
    if (p == 0)
        return;

    // One entry for each line in the list, with an empty one for an inactive line, so that the
    // places stored by Classify fit.
    std::vector<LineChain> terms;
    terms.reserve(lines.Count());
    for (TransLine* line = lines.Head(); line != nullptr; line = line->Next)
        terms.push_back(line->IsActive() ? ComputeChain(*line, EngineSettings()) : LineChain{});
    for (std::size_t c = 0; c < chains_.size(); ++c)
        chainTerms_[c] = terms[chains_[c].Line];

    std::fill(y_.begin(), y_.end(), complexd{});
    std::vector<const TransLine*> byIndex;
    byIndex.reserve(lines.Count());
    for (const TransLine* line = lines.Head(); line != nullptr; line = line->Next)
        byIndex.push_back(line);
    for (const Term& term : terms_) {
        const TransLine& line = *byIndex[term.Line];
        const LineAdmittances& given = terms[term.Line].Given;
        complexd value;
        switch (term.Which) {
        case 11:
            value = given.Y11;
            break;
        case 22:
            value = given.Y22;
            break;
        case 12:
            value = given.Y12;
            break;
        case 1:
            value = line.Y1;
            break;
        default:
            value = line.Y2;
            break;
        }
        // Added, not assigned: several lines may meet at one port, and their admittances there
        // sum.
        y_[term.Row * p + term.Column] += value;
    }

    // The only current source enters the run as a voltage with the same number as its current;
    // AfterSolve scales the solution to the true current. This has to precede the loop below,
    // which reads the value back.
    if (converted_ < driven_.size()) {
        const WireSource& s = *ports_[driven_[converted_]].Current;
        v[ports_[driven_[converted_]].Unknown] =
            T(scale * (s.Amplitude * complexd(std::cos(s.Phase), std::sin(s.Phase))));
    }
    // Read from `v` and not from the sources, so the network uses the very voltages, rounded to
    // the run's precision, that the large solve gets.
    for (std::size_t k = 0; k < driven_.size(); ++k)
        drivenVoltages_[k] = complexd(v[ports_[driven_[k]].Unknown]);
    for (std::size_t k = 0; k < passive_.size(); ++k) {
        const WireSource* current = ports_[passive_[k]].Current;
        injections_[k] = current == nullptr
                             ? complexd{}
                             : scale * (current->Amplitude * complexd(std::cos(current->Phase),
                                                                      std::sin(current->Phase)));
    }
}

// On entry `currents` is the solution with the passive ports at 0 V, and `factors` and `pivots`
// belong to the same matrix; on return it includes the effect of the lines and the current
// sources. The large matrix is not factored again: each passive port costs one more solve with its
// factors.
template <class T>
void PortNetwork<T>::AfterSolve(const T* factors, const std::int32_t* pivots, T* currents)
{
    const std::size_t p = ports_.size();
    const std::size_t q = passive_.size();
    const std::size_t d = driven_.size();
    const std::size_t size = x_.size();
    const int n = static_cast<int>(unknowns_);

    // Without passive ports and uniform lines there is nothing to solve, and only the sums for the
    // driven ports below remain.
    if (size > 0) {
        std::fill(m_.begin(), m_.end(), complexd{});
        std::fill(x_.begin(), x_.end(), complexd{});
        std::fill(rightSize_.begin(), rightSize_.end(), 0.0);
        std::fill(rowError_.begin(), rowError_.end(), 0.0);
        // Kirchhoff's law at each passive port: the current the structure
        // draws there (that of the solve, plus the currents a voltage at
        // each passive port drives), the shunt admittances' and the lines'
        // end currents add up to the current a current source gives there.
        for (std::size_t c = 0; c < q; ++c) {
            const std::size_t m = passive_[c];
            T* column = columns_.data() + c * unknowns_;
            std::fill(column, column + unknowns_, T{});
            // One volt at this port alone: the solution is the current that voltage drives in each
            // unknown. The column is kept, as its multiple by the port's voltage is added to
            // `currents` further down.
            column[ports_[m].Unknown] = T(1);
            LuSolveFactored(factors, n, pivots, column);
            for (std::size_t r = 0; r < q; ++r)
                m_[r + c * size] = complexd(column[ports_[passive_[r]].Unknown]);
            for (std::size_t k = 0; k < d; ++k)
                drivenFromPassive_[k + c * d] = complexd(column[ports_[driven_[k]].Unknown]);
        }
        for (std::size_t r = 0; r < q; ++r) {
            const std::size_t row = passive_[r];
            x_[r] += injections_[r] - complexd(currents[ports_[row].Unknown]);
            rightSize_[r] +=
                std::abs(injections_[r]) + std::abs(complexd(currents[ports_[row].Unknown]));
            for (std::size_t j = 0; j < p; ++j)
                if (y_[row * p + j] != complexd{})
                    AddVoltageTerm(r, j, y_[row * p + j]);
        }
        for (std::size_t l = 0; l < chains_.size(); ++l) {
            const Chain& chain = chains_[l];
            const LineChain& t = chainTerms_[l];
            const std::size_t j1 = q + 2 * l, j2 = j1 + 1;
            // The usual two chain equations become dependent on each other where the line's sinh
            // vanishes, so a tied line gets its currents directly.
            if (chain.Tied) {
                TiedRows(l, t);
                continue;
            }
            // The current entering the line at this end is part of the sum at its port, hence a 1
            // in the port's row and the current's column. A driven port has no row here; its sum
            // is formed after the solve.
            for (int end = 0; end < 2; ++end)
                if (chain.End[end] != kNoPort && ports_[chain.End[end]].Passive)
                    m_[ports_[chain.End[end]].Slot + (end == 0 ? j1 : j2) * size] += 1.0;
            // Yc V1 - s Yc Cosh V2 + s Sinh I2 = 0 and
            // I1 - s Yc Sinh V2 + s Cosh I2 = 0 (s the line's Sign).
            AddVoltageTerm(j1, chain.End[0], t.Yc);
            AddVoltageTerm(j1, chain.End[1], -t.Sign * t.Cosh * t.Yc);
            m_[j1 + j2 * size] += t.Sign * t.Sinh;
            m_[j2 + j1 * size] += 1.0;
            AddVoltageTerm(j2, chain.End[1], -t.Sign * t.Yc * t.Sinh);
            m_[j2 + j2 * size] += t.Sign * t.Cosh;
        }
        // LuSolve overwrites m_ with its factors, while JudgeRounding needs the entries as formed.
        // The factors in m_ are in turn used by ErrorTransfers and JudgeRounding, so m_ must stay
        // untouched until both are done.
        std::copy(m_.begin(), m_.end(), formed_.begin());
        const SolveStatus status =
            LuSolve(m_.data(), static_cast<int>(size), mPivots_.data(), x_.data());
        if (!status.Ok()) {
            // A zero pivot: the unknown of its column is left undetermined.
            const std::size_t column =
                status.info > 0 ? static_cast<std::size_t>(status.info - 1) : size;
            // The pivot's number counts from 1: with 3 passive ports a value of 5 gives column 4,
            // a current of the first uniform line. For a status without such a number the column
            // is `size`, and LineOfRow falls back on the first driven port.
            throw TiedPortsFailure(LineOfRow(column, d > 0 ? driven_[0] : kNoPort), false,
                                   EngineSettings().RunFrequency, EngineSettings());
        }
        // The rounding of each line's gamma l through its chain terms
        // (the derivatives of cosh and sinh are sinh and cosh).
        for (std::size_t l = 0; l < chains_.size(); ++l) {
            const LineChain& t = chainTerms_[l];
            if (chains_[l].Tied)
                continue;
            const std::size_t j1 = q + 2 * l, j2 = j1 + 1;
            // An error e in gamma l changes cosh by about e * sinh and sinh by about e * cosh, so
            // each bound takes the other function. Tied lines are passed over because TiedRows has
            // set their bounds.
            const double dCosh = t.Rounding * std::abs(t.Sinh);
            const double dSinh = t.Rounding * std::abs(t.Cosh);
            const double v2 = std::abs(PortVoltage(chains_[l].End[1]));
            const double i2 = std::abs(x_[j2]);
            rowError_[j1] += std::abs(t.Yc) * dCosh * v2 + dSinh * i2;
            rowError_[j2] += std::abs(t.Yc) * dSinh * v2 + dCosh * i2;
        }
        ErrorTransfers();

        // The passive ports' voltages drive the structure's currents by the
        // columns solved above.
        for (std::size_t k = 0; k < q; ++k) {
            const T voltage(x_[k]);
            const T* column = columns_.data() + k * unknowns_;
            for (std::size_t u = 0; u < unknowns_; ++u)
                currents[u] += voltage * column[u];
        }
    }

    // A driven port's current: the structure's there, its shunt
    // admittances' and the end currents of its lines.
    for (std::size_t k = 0; k < d; ++k) {
        const std::size_t row = driven_[k];
        const Port& port = ports_[row];
        complexd current = complexd(currents[port.Unknown]);
        for (std::size_t j = 0; j < p; ++j)
            if (y_[row * p + j] != complexd{})
                current += y_[row * p + j] * PortVoltage(j);
        for (std::size_t l = 0; l < chains_.size(); ++l)
            for (int end = 0; end < 2; ++end)
                if (chains_[l].End[end] == row)
                    current += x_[q + 2 * l + static_cast<std::size_t>(end)];
        drivenCurrents_[k] = current;
        // The marker gets the place of its result in drivenCurrents_; the injected ports below
        // carry on from d.
        port.Marker->R = static_cast<double>(k);
    }
    // Has to come before the rescaling below: the row errors and the formed system belong to the
    // solution as solved, and the converted source's entry in drivenCurrents_ is still a current
    // here.
    if (size > 0)
        JudgeRounding();
    if (converted_ < d) {
        // The solution of the voltage V over the source's current I: times
        // Is / I for the source's current Is (the same value as V).
        const complexd voltage = drivenVoltages_[converted_];
        const complexd current = drivenCurrents_[converted_];
        // With V = 1 and I = 0.02 the impedance and the factor are both 50: the port's current
        // becomes 1, the source's own value, and its voltage 50. The impedance is stored because
        // drivenVoltages_ is not rescaled.
        convertedImpedance_ = voltage / current;
        const complexd factor = voltage / current;
        const T rounded(factor);
        for (std::size_t u = 0; u < unknowns_; ++u)
            currents[u] *= rounded;
        for (complexd& value : x_)
            value *= factor;
        for (std::size_t k = 0; k < d; ++k)
            drivenCurrents_[k] *= factor;
        convertedCurrent_ = drivenCurrents_[converted_];
        // For a current source the entry holds j times the port's voltage instead of a current, as
        // for the injected ports below. The rescaled current itself is kept in convertedCurrent_
        // for SourceGains.
        drivenCurrents_[converted_] = complexd(0, 1) * voltage * factor;
    }
    for (std::size_t c = 0; c < injected_.size(); ++c) {
        const std::size_t k = d + c;
        drivenCurrents_[k] = complexd(0, 1) * x_[injected_[c]];
        WireLoad* marker = ports_[passive_[injected_[c]]].Marker;
        marker->R = static_cast<double>(k);
        // Classify marked these ports 1.0 as passive; with their result in place they carry the
        // same mark as driven ports.
        marker->LCX = 2.0;
    }
}

// Finds how far a driven port's current moves for a unit error in the structure's current at each
// passive port. It needs the factors LuSolve left in m_; SourceGains uses the results as weights.
template <class T>
void PortNetwork<T>::ErrorTransfers()
{
    const std::size_t q = passive_.size();
    const std::size_t d = driven_.size();
    const std::size_t size = x_.size();
    // The columns of the system's inverse at the passive ports' rows (an
    // error of the structure's current there), from its factors.
    for (std::size_t c = 0; c < q; ++c) {
        std::fill(column_.begin(), column_.end(), complexd{});
        column_[c] = complexd(1.0);
        LuSolveFactored(m_.data(), static_cast<int>(size), mPivots_.data(), column_.data());
        std::copy(column_.begin(), column_.end(), inverse_.begin() + c * size);
    }
    // A driven port's current by the system's unknowns.
    std::vector<complexd>& row = column_;
    // `row` is column_ under another name, which is free again once the loop above has copied each
    // column into inverse_.
    for (std::size_t k = 0; k < d; ++k) {
        DrivenRow(k, row);
        for (std::size_t c = 0; c < q; ++c) {
            complexd transfer{};
            for (std::size_t r = 0; r < size; ++r)
                transfer += row[r] * inverse_[r + c * size];
            transfers_[k + c * d] = std::abs(transfer);
        }
    }
}

// Gives a tied line's end currents from its two known voltages. With d for Reduced, coth d * V1 -
// r * V2 / sinh d is rewritten as tanh(d / 2) * V1 + (V1 - r * V2) / sinh d. Near sinh d = 0 the
// first form subtracts two huge numbers; the second stays finite when the voltages keep the ratio
// r, and gives 0 at d = 0.
template <class T>
void PortNetwork<T>::TiedRows(std::size_t c, const LineChain& t)
{
    const Chain& chain = chains_[c];
    const std::size_t size = x_.size();
    const std::size_t j1 = passive_.size() + 2 * c, j2 = j1 + 1;
    const AppSettingsBlock& settings = EngineSettings();
    // A line of no length between two sources is refused even if their voltages agree, since the
    // split of the current between them is then undetermined.
    if (t.Short && chain.Shorts)
        throw TiedPortsFailure(chain.Line + 1, true, settings.RunFrequency, settings);
    const complexd v1 = PortVoltage(chain.End[0]), v2 = PortVoltage(chain.End[1]);
    // Where its sinh vanishes the line forces V1 = r V2.
    const double ratio = t.Sign * t.Parity;
    // The sources' values are rounded in the run's precision (their
    // amplitude, phase and scale): a difference within that rounding is
    // no difference of the model.
    const double sourceRounding = kSourceRoundingUlps *
                                  std::numeric_limits<typename T::value_type>::epsilon() *
                                  (std::abs(v1) + std::abs(v2));
    complexd difference = v1 - ratio * v2;
    // In single precision two voltages of 1 V give a margin of 4 * 1.19e-7 * 2, about 9.5e-7 V.
    // Left in, a difference of that size would be divided by a tiny sinh and pass for a real
    // current.
    if (std::abs(difference) <= sourceRounding)
        difference = complexd{};
    const complexd sinhD = std::sinh(t.Reduced);
    const complexd coshHalf = std::cosh(0.5 * t.Reduced);
    const complexd tanhHalf = std::tanh(0.5 * t.Reduced);
    if (difference != complexd{} && sinhD == complexd{})
        throw TiedPortsFailure(chain.Line + 1, false, settings.RunFrequency, settings);
    const complexd across = difference == complexd{} ? complexd{} : difference / sinhD;
    // Rows with only a diagonal 1 hand the right side through the solve unchanged. No port row
    // refers to these two currents, because neither end is a passive port.
    m_[j1 + j1 * size] = 1.0;
    m_[j2 + j2 * size] = 1.0;
    x_[j1] = t.Yc * (tanhHalf * v1 + across);
    x_[j2] = t.Yc * (tanhHalf * v2 - ratio * across);
    const double yc = std::abs(t.Yc);
    rightSize_[j1] = yc * (std::abs(tanhHalf * v1) + std::abs(across));
    rightSize_[j2] = yc * (std::abs(tanhHalf * v2) + std::abs(across));
    // The rounding of gamma l moves tanh(d / 2) by its derivative, and the
    // difference's term by its sinh; that term carries the sources'
    // rounding as well.
    const double half = yc * t.Rounding * 0.5 / std::norm(coshHalf);
    rowError_[j1] = half * std::abs(v1);
    rowError_[j2] = half * std::abs(v2);
    if (difference != complexd{}) {
        // The second part is the derivative of 1 / sinh d, whose size is |cosh d| / |sinh d|^2;
        // std::norm is the squared magnitude.
        const double moved = yc * (sourceRounding / std::abs(sinhD) +
                                   std::abs(difference) * t.Rounding *
                                       std::abs(std::cosh(t.Reduced)) / std::norm(sinhD));
        rowError_[j1] += moved;
        rowError_[j2] += moved;
    }
}

// Fills `row` with the weights w for which the driven port's current is w * x_ plus a part fixed
// by the known voltages. That part is left out, as errors of the small system do not reach it.
// `row` must already have the system's size.
template <class T>
void PortNetwork<T>::DrivenRow(std::size_t k, std::vector<complexd>& row) const
{
    const std::size_t p = ports_.size();
    const std::size_t q = passive_.size();
    const std::size_t d = driven_.size();
    const std::size_t port = driven_[k];
    std::fill(row.begin(), row.end(), complexd{});
    for (std::size_t r = 0; r < q; ++r)
        row[r] = drivenFromPassive_[k + r * d] + y_[port * p + passive_[r]];
    for (std::size_t l = 0; l < chains_.size(); ++l)
        for (int end = 0; end < 2; ++end)
            if (chains_[l].End[end] == port)
                row[q + 2 * l + static_cast<std::size_t>(end)] += 1.0;
}

// Names a line for the failure message, counted from 1. With 3 passive ports row 6 belongs to the
// second uniform line, as (6 - 3) / 2 is 1. A passive port's row gives the line at that port;
// failing both, the line at `port` is taken, and 0 means none.
template <class T>
std::size_t PortNetwork<T>::LineOfRow(std::size_t row, std::size_t port) const
{
    const std::size_t q = passive_.size();
    if (row >= q && row < x_.size())
        return chains_[(row - q) / 2].Line + 1;
    if (row < q && ports_[passive_[row]].Line != 0)
        return ports_[passive_[row]].Line;
    return port != kNoPort ? ports_[port].Line : 0;
}

// Ends the run when rounding in the small system could move a driven current or an injected port's
// voltage by more than kMaxPortRounding of its size. Seven unknowns give a factor `each` of 4 * 8
// * 2.2e-16, about 7e-15, on the sum of a row's terms.
template <class T>
void PortNetwork<T>::JudgeRounding()
{
    const std::size_t size = x_.size();
    const std::size_t d = driven_.size();
    // Each row's bound: the rounding of its terms (M's by the solution,
    // the right side's) and of the factorisation, besides its own.
    const double each =
        4.0 * static_cast<double>(size + 1) * std::numeric_limits<double>::epsilon();
    for (std::size_t j = 0; j < size; ++j) {
        double terms = rightSize_[j];
        for (std::size_t i = 0; i < size; ++i)
            terms += std::abs(formed_[j + i * size]) * std::abs(x_[i]);
        rowError_[j] += each * terms;
    }
    // Column c of the inverse tells how the solution moves for a unit error in row c.
    for (std::size_t c = 0; c < size; ++c) {
        complexd* column = fullInverse_.data() + c * size;
        std::fill(column, column + size, complexd{});
        column[c] = complexd(1.0);
        LuSolveFactored(m_.data(), static_cast<int>(size), mPivots_.data(), column);
    }
    const AppSettingsBlock& settings = EngineSettings();
    // The bound of a value w x (w over the system's unknowns) against its
    // size: stops naming the line of the row that moves it most.
    const auto judge = [&](const std::vector<complexd>& w, double value, std::size_t port) {
        if (value == 0.0)
            return;  // no impedance is formed from a zero current or voltage
        double bound = 0.0, worst = -1.0;
        std::size_t at = 0;
        for (std::size_t j = 0; j < size; ++j) {
            complexd g{};
            for (std::size_t r = 0; r < size; ++r)
                g += w[r] * fullInverse_[r + j * size];
            const double part = std::abs(g) * rowError_[j];
            bound += part;
            if (part > worst) {
                worst = part;
                at = j;
            }
        }
        // Written as a negated <= so that a bound that is not a number fails too.
        if (!(bound <= kMaxPortRounding * value))
            throw TiedPortsFailure(LineOfRow(at, port), false, settings.RunFrequency, settings);
    };
    for (std::size_t k = 0; k < d; ++k) {
        DrivenRow(k, judgeRow_);
        judge(judgeRow_, std::abs(drivenCurrents_[k]), driven_[k]);
    }
    for (const std::size_t r : injected_) {
        std::fill(judgeRow_.begin(), judgeRow_.end(), complexd{});
        // The voltage of an injected port is itself an unknown, so its weights are a single 1.
        judgeRow_[r] = 1.0;
        judge(judgeRow_, std::abs(x_[r]), passive_[r]);
    }
}

// The largest magnitude on the whole wire that carries port i, not just at the port. With `probe`
// it measures how far the values lie from SolveProbeEntry.
template <class T>
double PortNetwork<T>::WirePeak(std::size_t i, const T* values, bool probe) const
{
    double peak = 0.0;
    const Port& port = ports_[i];
    for (std::size_t u = port.WireFirst; u < port.WireFirst + port.WireCount && u < unknowns_;
         ++u) {
        const complexd value(values[u]);
        peak = std::max(peak, std::abs(probe ? value - SolveProbeEntry(u) : value));
    }
    return peak;
}

// Estimates by what factor an error in the structure's currents grows in a source's current or
// voltage, and hence in its impedance. Though const, it writes the port arrays as scratch space,
// so two threads must not call it on one object at once.
template <class T>
PortGains PortNetwork<T>::SourceGains(const T* currents, std::span<const T> moved, double spread,
                                      std::span<const T> solved, double solveError) const
{
    PortGains gains;
    const std::size_t p = ports_.size();
    const std::size_t q = passive_.size();
    const std::size_t d = driven_.size();
    if (d + injected_.size() == 0)
        return gains;
    for (std::size_t i = 0; i < p; ++i) {
        portPeak_[i] = WirePeak(i, currents);
        // The part of the overall movement that shows on this port's wire: a peak of 0.002 against
        // a spread of 0.01 gives 0.2. It is capped at 1, and without usable data the port is
        // charged in full.
        portShare_[i] = moved.size() >= unknowns_ && spread > 0.0
                            ? std::min(1.0, WirePeak(i, moved.data()) / spread)
                            : 1.0;
        portSolveShare_[i] = solved.size() >= unknowns_ && solveError > 0.0
                                 ? std::min(1.0, WirePeak(i, solved.data(), true) / solveError)
                                 : 1.0;
    }
    // The error of port i's structure current in each measure.
    struct Errors {
        double fill = 0.0, solve = 0.0, whole = 0.0;
        void Add(double weight, double peak, double fillShare, double solveShare)
        {
            fill += weight * peak * fillShare;
            solve += weight * peak * solveShare;
            whole += weight * peak;
        }
    };
    const auto add = [&](Errors& e, double weight, std::size_t i) {
        e.Add(weight, portPeak_[i], portShare_[i], portSolveShare_[i]);
    };
    const auto take = [&](const Errors& e, double size, std::size_t port) {
        if (size == 0.0)
            return;  // no impedance is formed from a zero current or voltage
        // Line follows the largest Fill alone; Solve and Whole may come from other ports.
        if (e.fill / size > gains.Fill) {
            gains.Fill = e.fill / size;
            gains.Line = ports_[port].Line;
        }
        gains.Solve = std::max(gains.Solve, e.solve / size);
        gains.Whole = std::max(gains.Whole, e.whole / size);
    };
    for (std::size_t k = 0; k < d; ++k) {
        const std::size_t i = driven_[k];
        Errors e;
        add(e, 1.0, i);
        for (std::size_t c = 0; c < q; ++c)
            add(e, transfers_[k + c * d], passive_[c]);
        // The converted source's entry in drivenCurrents_ holds a voltage by now, so its kept
        // current is the size to compare with.
        take(e, std::abs(k == converted_ ? convertedCurrent_ : drivenCurrents_[k]), i);
    }
    for (const std::size_t r : injected_) {
        Errors e;
        for (std::size_t c = 0; c < q; ++c)
            add(e, std::abs(inverse_[r + c * x_.size()]), passive_[c]);
        take(e, std::abs(x_[r]), passive_[r]);
    }
    return gains;
}

// Entries follow the numbers AfterSolve gave the markers; a shorter `out` takes the first ones.
// The rescaling of x_ cannot upset the injected ports' quotients: a converted source is the
// model's only source, so there are no injected ports beside it.
template <class T>
void PortNetwork<T>::SourceImpedances(std::span<complexd> out) const
{
    const std::size_t d = driven_.size();
    for (std::size_t k = 0; k < d && k < out.size(); ++k)
        out[k] = k == converted_ ? convertedImpedance_ : drivenVoltages_[k] / drivenCurrents_[k];
    for (std::size_t c = 0; c < injected_.size() && d + c < out.size(); ++c) {
        const std::size_t r = injected_[c];
        out[d + c] = x_[r] / injections_[r];
    }
}

// Decides whether the present results hold against the impedances `first` of an earlier solution.
// The largest relative change, the fill error times its gain and the quadrature error times the
// whole gain are added, so each uses up part of one common limit.
template <class T>
bool PortNetwork<T>::KeepsRefilled(std::span<const complexd> first, const PortGains& check,
                                   double fillError, double spread) const
{
    std::vector<complexd> impedances(DrivenCount());
    SourceImpedances(impedances);
    double moved = 0.0;
    // A change from 50 to 50.5 ohms counts as 0.5 / 50.5, about 0.0099. An impedance of zero is
    // passed over, as it cannot be divided by.
    for (std::size_t k = 0; k < impedances.size() && k < first.size(); ++k)
        if (impedances[k] != complexd(0.0, 0.0))
            moved = std::max(moved, std::abs(impedances[k] - first[k]) / std::abs(impedances[k]));
    const double bound = check.Fill * fillError * spread;
    const double quadrature = check.Whole * kCheckFillQuadratureError;
    return moved + bound + quadrature <= kMaxPortGain * kMaxRefilledError;
}

TiedPortsFailure::TiedPortsFailure(std::size_t line, bool shorted, double hertz,
                                   const AppSettingsBlock& settings)
    : NoticedStepFailure(shorted ? FailureText::ShortedSources : FailureText::TiedPorts,
                         TiedPortsNotice(line, shorted, hertz, settings))
{}

// The member templates are defined in this source file, so the two precisions have to be
// instantiated here for other sources to link against them.
template class PortNetwork<complexd>;
template class PortNetwork<complexf>;
