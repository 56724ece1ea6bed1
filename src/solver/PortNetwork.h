// The transmission-line network joined to the solved wire structure.
//
// Lines are not part of the moment-method matrix. A currents step joins
// them through their ports, the wire segments that carry a port marker (a
// WireLoad of kind 11) at an end of an active line (both ends on ports), or
// that carry a current source under discrete excitation:
//
// - once per run, Classify gives every marker its role in its second value
//   (0 at no port, 1 passive port, 2 driven port: a voltage source under
//   discrete excitation) and sets the line list's port-unknown count to the
//   number of driven ports plus the number of current sources on ports;
// - per frequency, before the solve, BeforeSolve computes the lines' terms
//   and the admittance matrix Y of the shunt admittances and of the
//   networks given by their admittances, and takes the driven ports'
//   voltages from the excitation V; a current source on a port is a passive
//   port whose currents add up to the source's current (the model's only
//   source is solved as a voltage source, below);
// - after the solve, AfterSolve solves the port system: its unknowns are
//   the voltages of the passive ports and the currents at both ends of
//   every uniform line; its rows Kirchhoff's law at each passive port (the
//   current the structure draws there, its admittances' and its lines' end
//   currents add up to zero, or to the current a current source gives
//   there) and each line's chain relation, two rows a line, whose terms
//   (cosh and sinh of gamma l) stay bounded at every length: at n half
//   waves the line gives V1 = +-V2 and I1 = -+I2 exactly, where its
//   admittances do not exist. A line between two driven ports (a tied
//   line) has both end voltages given: its two rows give its end currents
//   directly, in a form that stays determined as its sinh goes to 0 (near
//   n half waves, where the chain rows leave them to rounding): the
//   current is Yc tanh(d/2) V at each end, plus Yc (V1 - r V2) / sinh d
//   (end 2: less r times it), d being gamma l less the nearest whole j m
//   pi and r the ratio V1 / V2 the line forces there. Sources that agree
//   with that ratio to their own rounding leave the second term out: the
//   answer is the limit the model's answer has as the line's length nears
//   the point, where the line carries the first term only (0 at a lossless
//   line's n half waves). Each solve is judged by its own rounding: the
//   error bound of every row (the system's rounding, the rounding of each
//   line's gamma l through its terms, the sources' rounding where a tied
//   line's current depends on their difference) carried through the
//   system's inverse into each source the network drives; past
//   kMaxPortRounding of that source's current, or where a tied line has
//   length 0 (it shorts two sources), the run stops with TiedPortsFailure
//   naming the line. It then corrects the currents for the
//   passive ports' voltages by the structure's response to each (solved
//   once with the LU factors of the moment matrix for the port system), and
//   computes the current each driven port's source delivers (the
//   structure's, the admittances' and its lines' end currents). A driven
//   port's marker gets its index among the driven ports in its first
//   value. A current source's port takes the class and index stored
//   projects know from its record: class 2 and the index after the driven
//   ports', in wire and source order, whose record holds j V (V the port's
//   voltage: what a voltage j Is across a gyrator of y12 = j delivers), so
//   that its source reads V I / Is and its impedance V / Is.
//
// The port system is tiny and is formed and solved in double precision in
// a run of either precision; only the structure's own currents (the solve
// and its correction with the moment matrix's factors) are of the run's
// precision. All buffers are sized once per run.
#pragma once

#include "engine/LinePorts.h"
#include "model/Complex.h"
#include "solver/SolverSteps.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class Wire;
class WireList;
class TransLineList;
struct WireLoad;
struct WireSource;

// How far an error of the structure's currents moves the impedances of the
// sources the network drives (PortNetwork::SourceGains), relative to each
// impedance, per unit of the currents' relative error: Fill where that
// error is the fill's, Solve where it is the solve's (each port's share of
// either measured where the port lies), Whole where it is the same at every
// port (the quadrature's). Line: the position in the line list (from 1) of
// a line at the port of the source with the largest Fill, 0 when none.
struct PortGains {
    double Fill = 0.0;
    double Solve = 0.0;
    double Whole = 0.0;
    std::size_t Line = 0;
};

// How far the port system's own rounding may move the current of a source
// the network drives, relative to that current, before the run stops.
inline constexpr double kMaxPortRounding = 1e-3;

namespace FailureText {
inline constexpr const char* TiedPorts = "Two driven ports are tied through a line.";
inline constexpr const char* ShortedSources = "A line of length 0 shorts two sources.";
}  // namespace FailureText

// The port system of frequency `hertz` leaves the currents of its sources
// undetermined: line `line` (its place in the line list, from 1) ties two
// driven ports at a length where it forces a ratio of their voltages that
// their sources do not keep, or one that leaves the current it carries to
// rounding; `shorted`: the line has length 0 and joins two driven ports,
// shorting their sources. The notice names the line and the frequency.
class TiedPortsFailure : public NoticedStepFailure {
public:
    TiedPortsFailure(std::size_t line, bool shorted, double hertz,
                     const AppSettingsBlock& settings);
};

template <class T>
class PortNetwork {
public:
    // Roles and counts (only when the line list has active lines; otherwise
    // no marker is touched and there are no ports), and the buffers for a run
    // of `unknowns` unknowns. `incidentWave`: every port is passive.
    void Classify(WireList& wires, TransLineList& lines, bool incidentWave, std::uint16_t unknowns);

    std::size_t PortCount() const { return ports_.size(); }       // P
    std::size_t PassiveCount() const { return passive_.size(); }  // Q
    // The record's port currents: the driven ports' (D), then one per
    // current source on a port.
    std::size_t DrivenCount() const { return drivenCurrents_.size(); }

    // Whether the source on the segment of `marker` is driven through the
    // network: a voltage source on a driven port or a current source on a
    // port.
    bool DrivesPort(const WireLoad* marker) const;

    // Per frequency, before the solve of the wire system: the lines' terms,
    // Y, and the driven ports' voltages from the excitation `v`, whose
    // sources were scaled by `scale` (a current source on a port gives its
    // current times `scale`). A current source on a port that is the
    // model's only source is solved as a voltage source of the same value
    // on a driven port, which BeforeSolve puts into `v`, and AfterSolve
    // scales the solution to the source's current: the network's impedance
    // is the same whichever kind of source measures it, and so is every
    // figure that forms and judges it.
    void BeforeSolve(TransLineList& lines, T* v, double scale);

    // After the solve (`currents` = the solved vector, corrected in place):
    // the passive-port correction with the LU factors and pivots of the
    // moment matrix of this frequency, and the driven-port currents. Throws
    // TiedPortsFailure when the port system is singular, or its rounding
    // moves a source's current past kMaxPortRounding.
    void AfterSolve(const T* factors, const std::int32_t* pivots, T* currents);

    // The currents the driven ports' sources deliver, in driven-port order,
    // then j V of each current source's port.
    std::span<const complexd> DrivenPortCurrents() const { return drivenCurrents_; }

    // After AfterSolve: the gains of the sources the network drives. An
    // error r of the structure's currents at the ports moves a driven
    // port's current by r there less its transfers through the port system
    // (W M^-1 r, M the port system as AfterSolve solved it, W a driven
    // port's current by its unknowns: the structure's current and the
    // admittances by the passive ports' voltages, its lines' end currents),
    // and a passive port's voltage by M^-1 r: the derivative of each
    // impedance through the network.
    // The error at a port is bounded by the largest current of the wire
    // that carries it (of `currents`, the solved vector) times its share of
    // the error: for Fill, the largest of `moved` (the solved fill-error
    // pattern of the solve's probe) over that wire relative to `spread`
    // (its largest over the structure); for Solve, the largest error of the
    // probe's solution `solved` over that wire relative to `solveError`
    // (the largest over the structure): a wire apart from an electrically
    // tiny one keeps its own digits. Empty spans: every port's share is
    // taken as the whole.
    PortGains SourceGains(const T* currents, std::span<const T> moved, double spread,
                          std::span<const T> solved, double solveError) const;

    // After AfterSolve: the impedance of every source the network drives,
    // in the order of DrivenPortCurrents, into `out` (DrivenCount() long).
    void SourceImpedances(std::span<complexd> out) const;

    // After AfterSolve of a second fill's solve (at kCheckQuadTolerance),
    // whose gains are `check`: whether the impedances of the sources the
    // network drives keep their digits against `first` (their
    // SourceImpedances of the first fill's solve). Counted together, at
    // most kMaxPortGain times kMaxRefilledError: the two fills' difference
    // of each impedance, the rounding bound through the network (the
    // fill's relative error `fillError` times the probe's `spread`, by
    // PortGains::Fill), and what the check fill's own quadrature leaves,
    // which their difference does not show (kCheckFillQuadratureError, by
    // PortGains::Whole).
    bool KeepsRefilled(std::span<const complexd> first, const PortGains& check, double fillError,
                       double spread) const;

private:
    struct Port {
        WireLoad* Marker = nullptr;
        std::array<double, 3> Position{};
        double Radius = 0.0;
        std::size_t Unknown = 0;
        bool Passive = false;
        // The unknowns of the wire that carries the port.
        std::size_t WireFirst = 0;
        std::size_t WireCount = 0;
        // A line with an end at the port (from 1), 0 when none.
        std::size_t Line = 0;
        // The current source on the port (discrete excitation), or null.
        const WireSource* Current = nullptr;
        // Its index among the passive or the driven ports.
        std::size_t Slot = 0;
    };
    // One admittance term of Y: line `Line`'s y11, y12 or y22 (a network
    // given by its admittances) or a uniform line's shunt admittance Y1 or
    // Y2 (1, 2) added at (Row, Column).
    struct Term {
        std::size_t Row = 0;
        std::size_t Column = 0;
        std::size_t Line = 0;
        int Which = 0;  // 11, 12, 22, 1 or 2
    };
    // A uniform line (position `Line` in the list, from 0) and the ports
    // at its ends (indices into ports_; none: the end is held at 0 V). Its
    // end currents (into the line) are the unknowns Q + 2c and Q + 2c + 1
    // of the port system.
    // Tied: both end voltages are given (a driven port or none at each
    // end); Shorts: its ends are two driven ports.
    struct Chain {
        std::size_t Line = 0;
        std::array<std::size_t, 2> End{static_cast<std::size_t>(-1), static_cast<std::size_t>(-1)};
        bool Tied = false;
        bool Shorts = false;
    };

    // The voltage of port i: a driven port's, or a passive port's of the
    // port system's solution (0 for none).
    complexd PortVoltage(std::size_t i) const;
    // Adds a times the voltage of port i to row `row` of the port system:
    // to its matrix for a passive port, to its right side (negated) for a
    // driven one.
    void AddVoltageTerm(std::size_t row, std::size_t i, complexd a);

    // A tied line's rows (chain c, of line terms t): its end currents from
    // the end voltages, with their error bounds.
    void TiedRows(std::size_t c, const LineChain& t);

    // The columns of M^-1 at the passive ports' rows, from M's factors,
    // and the error transfers of the driven ports.
    void ErrorTransfers();

    // The rounding of the solve just made, through M^-1 into every source
    // the network drives: throws TiedPortsFailure past kMaxPortRounding.
    void JudgeRounding();

    // The line (from 1) a stop names for an error that comes from row
    // `row` of the port system; `port` where the row names none.
    std::size_t LineOfRow(std::size_t row, std::size_t port) const;

    // A driven port's current by the system's unknowns (size Q + 2 C) into
    // `row`: the structure's current and the shunt admittances by the
    // passive ports' voltages, and its lines' end currents.
    void DrivenRow(std::size_t k, std::vector<complexd>& row) const;

    // The largest |values| over the wire of port i; with `probe`, of the
    // values less the probe's entries.
    double WirePeak(std::size_t i, const T* values, bool probe = false) const;

    std::vector<Port> ports_;
    std::vector<std::size_t> passive_;  // indices into ports_
    std::vector<std::size_t> driven_;   // indices into ports_
    // The passive ports with a current source (indices into passive_), in
    // the order of their record (wire and source order).
    std::vector<std::size_t> injected_;
    // The driven port (index into driven_) of a current source solved as a
    // voltage source, or npos; of the last AfterSolve, its impedance and
    // the current its source gives (the drive, scaled).
    std::size_t converted_ = static_cast<std::size_t>(-1);
    complexd convertedImpedance_{};
    complexd convertedCurrent_{};
    std::vector<Term> terms_;
    std::vector<Chain> chains_;
    std::size_t unknowns_ = 0;

    std::vector<complexd> y_;            // P x P, row-major
    std::vector<LineChain> chainTerms_;  // per chain, of the last BeforeSolve
    // The port system M x = b (size Q + 2 C, column-major, factored in
    // place by AfterSolve) and its solution x: the passive ports'
    // voltages, then the lines' end currents.
    std::vector<complexd> m_;
    std::vector<std::int32_t> mPivots_;
    std::vector<complexd> x_;
    // M as formed (before its factorisation), the size of each row's
    // right-side terms, and each row's error bound beyond M's and the
    // right side's rounding (the lines' gamma l, the sources' rounding).
    std::vector<complexd> formed_;
    std::vector<double> rightSize_;
    std::vector<double> rowError_;
    // M^-1 (column-major) of the judgement, and its scratch row.
    std::vector<complexd> fullInverse_;
    std::vector<complexd> judgeRow_;
    // The structure's currents at all unknowns for a unit voltage at each
    // passive port (unknowns x Q, column-major), of the last AfterSolve:
    // the passive-port correction is their combination, no further solve.
    std::vector<T> columns_;
    std::vector<complexd> drivenCurrents_;  // D + current sources
    // Per passive port, the current its source gives (0 without one);
    // per driven port, its voltage: of the last BeforeSolve.
    std::vector<complexd> injections_;
    std::vector<complexd> drivenVoltages_;
    // The error transfers of the last AfterSolve: the structure current at
    // each driven port for a unit voltage at each passive port (D x Q,
    // column-major), M^-1 at the passive ports' rows (Q + 2 C x Q,
    // column-major), one column of scratch, and |W M^-1| of the driven
    // ports (D x Q, column-major).
    std::vector<complexd> drivenFromPassive_;
    std::vector<complexd> inverse_;
    std::vector<complexd> column_;
    std::vector<double> transfers_;
    // Per port, the largest current and error share over its wire
    // (SourceGains' scratch).
    mutable std::vector<double> portPeak_;
    mutable std::vector<double> portShare_;
    mutable std::vector<double> portSolveShare_;
};

extern template class PortNetwork<complexd>;
extern template class PortNetwork<complexf>;
