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
#include <limits>

namespace {

std::array<double, 3> SegmentCentre(const Wire& w, std::uint16_t segment)
{
    double x, y, z, dx, dy, dz;
    w.PointTangentAt(w.T0 + (segment + 1.0) * w.Step, x, y, z, dx, dy, dz);
    return {x, y, z};
}

// Adds a double-precision admittance to an element of the run's precision.
inline void AddAdmittance(complexd& element, complexd value) { element += value; }
inline void AddAdmittance(complexf& element, complexd value)
{
    element = complexf(complexd(element) + value);
}

}  // namespace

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
                const bool converted = current != nullptr && current == only;
                const bool passive =
                    !converted && (source == nullptr || current != nullptr || incidentWave ||
                                   source->Kind == SourceKind::Current);
                marker->LCX = passive ? 1.0 : 2.0;
                if (converted)
                    converted_ = driven_.size();
                if (passive)
                    passive_.push_back(ports_.size());
                else
                    driven_.push_back(ports_.size());
                ports_.push_back(Port{marker, position, r, first + marker->Segment, passive, first,
                                      w->N, line, current});
            }
            first += w->N;
        }
        // The current sources' records, in wire and source order.
        for (const Wire* w = wires.Head(); w != nullptr; w = w->Next) {
            for (const WireSource* s = w->Sources.get(); s != nullptr; s = s->Next.get()) {
                for (std::size_t k = 0; k < passive_.size(); ++k)
                    if (ports_[passive_[k]].Current == s)
                        injected_.push_back(k);
            }
        }
    }
    lines.PortUnknowns = static_cast<std::uint16_t>(driven_.size() + injected_.size());

    // The place of every line admittance in Y, in the order the terms are
    // summed: row, column, then line.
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
                if (i == j) {
                    if (PointsCoincide(pi.Position, pi.Radius, line->End1, pi.Radius))
                        terms_.push_back(Term{i, j, index, 11});
                    if (PointsCoincide(pi.Position, pi.Radius, line->End2, pi.Radius))
                        terms_.push_back(Term{i, j, index, 22});
                } else {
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

    const std::size_t q = passive_.size();
    const std::size_t d = driven_.size();
    y_.assign(p * p, T{});
    g_.assign(q * q, T{});
    gPivots_.assign(q, 0);
    passiveVector_.assign(q, T{});
    correction_.assign(q > 0 ? unknowns_ : 0, T{});
    drivenCurrents_.assign(d + injected_.size(), T{});
    injections_.assign(q, T{});
    drivenVoltages_.assign(d, T{});
    drivenFromPassive_.assign(d * q, T{});
    inverse_.assign(q * q, T{});
    column_.assign(q, T{});
    transfers_.assign(d * q, 0.0);
    portPeak_.assign(p, 0.0);
    portShare_.assign(p, 0.0);
    portSolveShare_.assign(p, 0.0);
    termSize_.assign(terms_.size(), 0.0);
    portVoltage_.assign(p, 0.0);
    rowRounding_.assign(p, 0.0);
    networkError_ = 0.0;
    networkLine_ = 0;
}

template <class T>
bool PortNetwork<T>::DrivesPort(const WireLoad* marker) const
{
    for (const Port& port : ports_)
        if (port.Marker == marker)
            return !port.Passive || port.Current != nullptr;
    return false;
}

template <class T>
T PortNetwork<T>::RowTimesPortValues(std::size_t i, const T* values) const
{
    const std::size_t p = ports_.size();
    T sum{};
    for (std::size_t j = 0; j < p; ++j)
        sum += y_[i * p + j] * values[ports_[j].Unknown];
    return sum;
}

template <class T>
void PortNetwork<T>::BeforeSolve(TransLineList& lines, T* v, double scale)
{
    const std::size_t p = ports_.size();
    if (p == 0)
        return;

    std::vector<const TransLine*> byIndex;
    byIndex.reserve(lines.Count());
    for (TransLine* line = lines.Head(); line != nullptr; line = line->Next) {
        if (line->IsActive())
            ComputeAdmittances(*line, EngineSettings());
        byIndex.push_back(line);
    }

    std::fill(y_.begin(), y_.end(), T{});
    for (std::size_t t = 0; t < terms_.size(); ++t) {
        const Term& term = terms_[t];
        const TransLine& line = *byIndex[term.Line];
        const complexd value = term.Which == 11 ? line.Y11 : term.Which == 22 ? line.Y22 : line.Y12;
        AddAdmittance(y_[term.Row * p + term.Column], value);
        termSize_[t] = std::abs(value);
    }

    if (converted_ < driven_.size()) {
        const WireSource& s = *ports_[driven_[converted_]].Current;
        v[ports_[driven_[converted_]].Unknown] =
            T(scale * (s.Amplitude * complexd(std::cos(s.Phase), std::sin(s.Phase))));
    }
    for (std::size_t k = 0; k < driven_.size(); ++k) {
        drivenCurrents_[k] = RowTimesPortValues(driven_[k], v);
        drivenVoltages_[k] = v[ports_[driven_[k]].Unknown];
    }
    for (std::size_t k = 0; k < passive_.size(); ++k) {
        const WireSource* current = ports_[passive_[k]].Current;
        injections_[k] = current == nullptr
                             ? T{}
                             : T(scale * (current->Amplitude * complexd(std::cos(current->Phase),
                                                                        std::sin(current->Phase))));
        passiveVector_[k] = injections_[k] - RowTimesPortValues(passive_[k], v);
    }
}

template <class T>
void PortNetwork<T>::AfterSolve(const T* factors, const std::int32_t* pivots, T* currents)
{
    const std::size_t p = ports_.size();
    const std::size_t q = passive_.size();
    const int n = static_cast<int>(unknowns_);

    if (q > 0) {
        for (std::size_t k = 0; k < q; ++k)
            passiveVector_[k] -= currents[ports_[passive_[k]].Unknown];

        // G: the currents at the passive ports driven by a unit voltage at
        // each passive port, plus the lines' admittances between them.
        for (std::size_t c = 0; c < q; ++c) {
            const std::size_t m = passive_[c];
            std::fill(correction_.begin(), correction_.end(), T{});
            correction_[ports_[m].Unknown] = T(1);
            LuSolveFactored(factors, n, pivots, correction_.data());
            for (std::size_t r = 0; r < q; ++r) {
                const std::size_t l = passive_[r];
                g_[r + c * q] = correction_[ports_[l].Unknown] + y_[l * p + m];
            }
            for (std::size_t k = 0; k < driven_.size(); ++k)
                drivenFromPassive_[k + c * driven_.size()] =
                    correction_[ports_[driven_[k]].Unknown];
        }
        const SolveStatus status =
            LuSolve(g_.data(), static_cast<int>(q), gPivots_.data(), passiveVector_.data());
        if (!status.Ok())
            throw StepFailure(FailureText::PortSingular);
        ErrorTransfers();

        std::fill(correction_.begin(), correction_.end(), T{});
        for (std::size_t k = 0; k < q; ++k)
            correction_[ports_[passive_[k]].Unknown] = passiveVector_[k];

        for (std::size_t k = 0; k < driven_.size(); ++k)
            drivenCurrents_[k] += RowTimesPortValues(driven_[k], correction_.data());

        LuSolveFactored(factors, n, pivots, correction_.data());
        for (std::size_t u = 0; u < unknowns_; ++u)
            currents[u] += correction_[u];
    }

    for (std::size_t k = 0; k < driven_.size(); ++k) {
        const Port& port = ports_[driven_[k]];
        drivenCurrents_[k] += currents[port.Unknown];
        port.Marker->R = static_cast<double>(k);
    }
    NetworkRounding();
    if (converted_ < driven_.size()) {
        // The solution of the voltage V over the source's current I: times
        // Is / I for the source's current Is (the same value as V).
        const T voltage = drivenVoltages_[converted_];
        const T current = drivenCurrents_[converted_];
        convertedImpedance_ = complexd(voltage) / complexd(current);
        const T factor = voltage / current;
        for (std::size_t u = 0; u < unknowns_; ++u)
            currents[u] *= factor;
        for (std::size_t k = 0; k < q; ++k)
            passiveVector_[k] *= factor;
        for (std::size_t k = 0; k < driven_.size(); ++k)
            drivenCurrents_[k] *= factor;
        convertedCurrent_ = drivenCurrents_[converted_];
        drivenCurrents_[converted_] = T(0, 1) * voltage * factor;
    }
    for (std::size_t c = 0; c < injected_.size(); ++c) {
        const std::size_t k = driven_.size() + c;
        drivenCurrents_[k] = T(0, 1) * passiveVector_[injected_[c]];
        WireLoad* marker = ports_[passive_[injected_[c]]].Marker;
        marker->R = static_cast<double>(k);
        marker->LCX = 2.0;
    }
}

template <class T>
void PortNetwork<T>::ErrorTransfers()
{
    const std::size_t p = ports_.size();
    const std::size_t q = passive_.size();
    const std::size_t d = driven_.size();
    // G^-1, a column at a time from G's factors.
    for (std::size_t c = 0; c < q; ++c) {
        std::fill(column_.begin(), column_.end(), T{});
        column_[c] = T(1);
        LuSolveFactored(g_.data(), static_cast<int>(q), gPivots_.data(), column_.data());
        std::copy(column_.begin(), column_.end(), inverse_.begin() + c * q);
    }
    for (std::size_t k = 0; k < d; ++k) {
        const std::size_t row = driven_[k];
        for (std::size_t c = 0; c < q; ++c) {
            T transfer{};
            for (std::size_t r = 0; r < q; ++r)
                transfer += (drivenFromPassive_[k + r * d] + y_[row * p + passive_[r]]) *
                            inverse_[r + c * q];
            transfers_[k + c * d] = std::abs(complexd(transfer));
        }
    }
}

template <class T>
void PortNetwork<T>::NetworkRounding()
{
    // Each sum of the network rounds each of its terms y V to half a unit
    // of its size, and the structure's part of a sum is lost where the
    // lines' terms dwarf it (a lossless line within some 1e-12 of a whole
    // number of half wavelengths, whose admittances grow as Y0 / sin bl).
    // The roundings are independent: their sizes add in squares, per row
    // of Y, the rows' own of a driven port and a passive row's through
    // G^-1 (the transfers W G^-1 for a driven port's current, G^-1 for a
    // current source's voltage). A dipole fed through a line 1e-12 short of
    // a half wave (its admittances 2e9 S beside the answer's 4.4e-5 S)
    // measures 0.75 % off the line's formula at an estimate of 1.1 %.
    using Real = typename T::value_type;
    const double unit = 0.5 * static_cast<double>(std::numeric_limits<Real>::epsilon());
    const std::size_t q = passive_.size();
    const std::size_t d = driven_.size();
    std::fill(portVoltage_.begin(), portVoltage_.end(), 0.0);
    std::fill(rowRounding_.begin(), rowRounding_.end(), 0.0);
    for (std::size_t k = 0; k < d; ++k)
        portVoltage_[driven_[k]] = std::abs(complexd(drivenVoltages_[k]));
    for (std::size_t c = 0; c < q; ++c)
        portVoltage_[passive_[c]] = std::abs(complexd(passiveVector_[c]));
    double largest = 0.0;
    networkLine_ = 0;
    for (std::size_t t = 0; t < terms_.size(); ++t) {
        const double term = unit * termSize_[t] * portVoltage_[terms_[t].Column];
        rowRounding_[terms_[t].Row] += term * term;  // squares
        if (term > largest) {
            largest = term;
            networkLine_ = terms_[t].Line + 1;
        }
    }
    networkError_ = 0.0;
    for (std::size_t k = 0; k < d; ++k) {
        double e = rowRounding_[driven_[k]];
        for (std::size_t c = 0; c < q; ++c) {
            const double t = transfers_[k + c * d];
            e += t * t * rowRounding_[passive_[c]];
        }
        const double size = std::abs(complexd(drivenCurrents_[k]));
        if (size > 0.0)
            networkError_ = std::max(networkError_, std::sqrt(e) / size);
    }
    for (const std::size_t r : injected_) {
        double e = 0.0;
        for (std::size_t c = 0; c < q; ++c)
            e += std::norm(complexd(inverse_[r + c * q])) * rowRounding_[passive_[c]];
        const double size = std::abs(complexd(passiveVector_[r]));
        if (size > 0.0)
            networkError_ = std::max(networkError_, std::sqrt(e) / size);
    }
}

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
    gains.Network = networkError_;
    gains.NetworkLine = networkLine_;
    for (std::size_t i = 0; i < p; ++i) {
        portPeak_[i] = WirePeak(i, currents);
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
        take(e, std::abs(complexd(k == converted_ ? convertedCurrent_ : drivenCurrents_[k])), i);
    }
    for (const std::size_t r : injected_) {
        Errors e;
        for (std::size_t c = 0; c < q; ++c)
            add(e, std::abs(complexd(inverse_[r + c * q])), passive_[c]);
        take(e, std::abs(complexd(passiveVector_[r])), passive_[r]);
    }
    return gains;
}

template <class T>
void PortNetwork<T>::SourceImpedances(std::span<complexd> out) const
{
    const std::size_t d = driven_.size();
    for (std::size_t k = 0; k < d && k < out.size(); ++k)
        out[k] = k == converted_ ? convertedImpedance_
                                 : complexd(drivenVoltages_[k]) / complexd(drivenCurrents_[k]);
    for (std::size_t c = 0; c < injected_.size() && d + c < out.size(); ++c) {
        const std::size_t r = injected_[c];
        out[d + c] = complexd(passiveVector_[r]) / complexd(injections_[r]);
    }
}

template class PortNetwork<complexd>;
template class PortNetwork<complexf>;
