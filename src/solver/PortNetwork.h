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
// - per frequency, before the solve, BeforeSolve builds the port admittance
//   matrix Y from the lines' two-port admittances and the right sides of the
//   driven and passive ports from the excitation V; a current source on a
//   port is a passive port whose currents add up to the source's current
//   (the model's only source is solved as a voltage source, below);
// - after the solve, AfterSolve finds the voltages of the passive ports (the
//   current the structure draws there and the current the lines draw there
//   add up to zero, or to the current a current source gives there),
//   corrects the currents for them with the LU factors of the moment
//   matrix, and computes the current each driven port's source delivers
//   into the structure and the lines. A driven port's marker gets its index
//   among the driven ports in its first value. A current source's port takes
//   the class and index stored projects know from its record: class 2 and
//   the index after the driven ports', in wire and source order, whose
//   record holds j V (V the port's voltage: what a voltage j Is across a
//   gyrator of y12 = j delivers), so that its source reads V I / Is and its
//   impedance V / Is.
//
// The arithmetic runs in the precision of the run (complexd or complexf);
// the line admittances, computed in double precision, are rounded on
// storing in a single-precision run. All buffers are sized once per run.
#pragma once

#include "model/Complex.h"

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
// Network: the largest relative error of those impedances that the
// rounding of the lines' admittances leaves as the network sums them (not
// a gain: the error itself); NetworkLine: the line (from 1) of the largest
// rounded term. It matters near a whole number of half wavelengths, where a
// lossless line's admittances grow without bound (y12 = j Y0 / sin bl) and
// the sums lose the structure's part of the network.
struct PortGains {
    double Fill = 0.0;
    double Solve = 0.0;
    double Whole = 0.0;
    std::size_t Line = 0;
    double Network = 0.0;
    std::size_t NetworkLine = 0;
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

    // Per frequency, before the solve of the wire system: the line
    // admittances, Y, and the right sides from the excitation `v`, whose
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
    // StepFailure when the passive-port system is singular.
    void AfterSolve(const T* factors, const std::int32_t* pivots, T* currents);

    // The currents the driven ports' sources deliver, in driven-port order,
    // then j V of each current source's port.
    std::span<const T> DrivenPortCurrents() const { return drivenCurrents_; }

    // After AfterSolve: the gains of the sources the network drives. An
    // error r of the structure's currents at the ports moves a driven
    // port's current by r there less its transfers to the passive ports
    // (W G^-1 r, W the driven rows of the structure's and the lines'
    // admittances), and a passive port's voltage by G^-1 r (G as AfterSolve
    // solved it): the derivative of each impedance through the network.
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

    // Y[i][j] of the last frequency (P x P, row-major).
    std::span<const T> AdmittanceMatrix() const { return y_; }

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
    };
    // One admittance term of Y: line `Line`'s y11, y12 or y22 added at (Row, Column).
    struct Term {
        std::size_t Row = 0;
        std::size_t Column = 0;
        std::size_t Line = 0;
        int Which = 0;  // 11, 12 or 22
    };

    // Row i of Y times the values of all unknowns at the ports.
    T RowTimesPortValues(std::size_t i, const T* values) const;

    // G^-1 from G's factors, and the error transfers of the driven ports.
    void ErrorTransfers();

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
    T convertedCurrent_{};
    std::vector<Term> terms_;
    std::size_t unknowns_ = 0;

    std::vector<T> y_;  // P x P, row-major
    std::vector<T> g_;  // Q x Q, column-major for the solve
    std::vector<std::int32_t> gPivots_;
    std::vector<T> passiveVector_;   // Q
    std::vector<T> correction_;      // all unknowns of the run
    std::vector<T> drivenCurrents_;  // D + current sources
    // Per passive port, the current its source gives (0 without one);
    // per driven port, its voltage: of the last BeforeSolve.
    std::vector<T> injections_;
    std::vector<T> drivenVoltages_;
    // The error transfers of the last AfterSolve: the structure current at
    // each driven port for a unit voltage at each passive port (D x Q,
    // column-major), G^-1 (Q x Q, column-major), one column of scratch, and
    // |W G^-1| of the driven ports (D x Q, column-major).
    std::vector<T> drivenFromPassive_;
    std::vector<T> inverse_;
    std::vector<T> column_;
    std::vector<double> transfers_;
    // Per port, the largest current and error share over its wire
    // (SourceGains' scratch).
    mutable std::vector<double> portPeak_;
    mutable std::vector<double> portShare_;
    mutable std::vector<double> portSolveShare_;
    // Per term of Y, its size (of the last BeforeSolve); per port, the size
    // of its voltage and the rounding of its row of Y times the voltages
    // (AfterSolve's scratch); the network's rounding error and its line.
    std::vector<double> termSize_;
    std::vector<double> portVoltage_;
    std::vector<double> rowRounding_;
    double networkError_ = 0.0;
    std::size_t networkLine_ = 0;

    // After the solve, before a converted source is scaled: networkError_.
    void NetworkRounding();
};

extern template class PortNetwork<complexd>;
extern template class PortNetwork<complexf>;
