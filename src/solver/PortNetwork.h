// The transmission-line network joined to the solved wire structure.
//
// Lines are not part of the moment-method matrix. A currents step joins
// them through their ports, the wire segments that carry a port marker (a
// WireLoad of kind 11) at an end of an active line (both ends on ports):
//
// - once per run, Classify gives every marker its role in its second value
//   (0 at no active line end, 1 passive port, 2 driven port: a voltage source
//   under discrete excitation) and sets the line list's port-unknown count to
//   the number of driven ports;
// - per frequency, before the solve, BeforeSolve builds the port admittance
//   matrix Y from the lines' two-port admittances and the right sides of the
//   driven and passive ports from the excitation V;
// - after the solve, AfterSolve finds the voltages of the passive ports (the
//   current the structure draws there and the current the lines draw there
//   add up to zero), corrects the currents for them with the LU factors of
//   the moment matrix, and computes the current each driven port's source
//   delivers into the structure and the lines. A driven port's marker gets
//   its index among the driven ports in its first value.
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

template <class T>
class PortNetwork {
public:
    // Roles and counts (only when the line list has active lines; otherwise
    // no marker is touched and there are no ports), and the buffers for a run
    // of `unknowns` unknowns. `incidentWave`: every port is passive.
    void Classify(WireList& wires, TransLineList& lines, bool incidentWave, std::uint16_t unknowns);

    std::size_t PortCount() const { return ports_.size(); }       // P
    std::size_t PassiveCount() const { return passive_.size(); }  // Q
    std::size_t DrivenCount() const { return driven_.size(); }    // D

    // Per frequency, before the solve of the wire system: the line
    // admittances, Y, and the right sides from the excitation `v`.
    void BeforeSolve(TransLineList& lines, const T* v);

    // After the solve (`currents` = the solved vector, corrected in place):
    // the passive-port correction with the LU factors and pivots of the
    // moment matrix of this frequency, and the driven-port currents. Throws
    // StepFailure when the passive-port system is singular.
    void AfterSolve(const T* factors, const std::int32_t* pivots, T* currents);

    // The currents the driven ports' sources deliver, in driven-port order.
    std::span<const T> DrivenPortCurrents() const { return drivenCurrents_; }

    // How far an error of the structure's currents moves what the network
    // gives a port's source, relative to that value, per unit of the error
    // relative to the largest structure current `peak`, after AfterSolve.
    // An error u of the structure's currents moves the passive ports'
    // voltages by G^-1 u (G: the passive ports' admittances, the
    // structure's and the lines', as AfterSolve solved them), and a driven
    // port's current by its own u plus its admittances to the passive ports
    // (the structure's and the lines') times that: the lines themselves add
    // no error. DrivenErrorGain: of driven port k's current,
    // (own + peak (the sum of |those transfers|)) / |I|, where `own` bounds
    // the error of the port's own structure current (the largest current of
    // the wire that carries the port: a wire far from the rest, as a short
    // wire that only feeds a line, carries an error of its own size).
    // PassiveErrorGain: of the voltage of the passive port whose marker is
    // `marker`, peak (the sum of |G^-1| over its row) / |V|. 0 where the
    // current or voltage is 0 (or there is no such port): no impedance is
    // formed from it.
    double DrivenErrorGain(std::size_t k, double own, double peak) const;
    double PassiveErrorGain(const WireLoad* marker, double peak) const;

    // Y[i][j] of the last frequency (P x P, row-major).
    std::span<const T> AdmittanceMatrix() const { return y_; }

private:
    struct Port {
        WireLoad* Marker = nullptr;
        std::array<double, 3> Position{};
        double Radius = 0.0;
        std::size_t Unknown = 0;
        bool Passive = false;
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

    // G^-1 from G's factors, and the sums of the error transfers.
    void ErrorTransfers();

    std::vector<Port> ports_;
    std::vector<std::size_t> passive_;  // indices into ports_
    std::vector<std::size_t> driven_;   // indices into ports_
    std::vector<Term> terms_;
    std::size_t unknowns_ = 0;

    std::vector<T> y_;  // P x P, row-major
    std::vector<T> g_;  // Q x Q, column-major for the solve
    std::vector<std::int32_t> gPivots_;
    std::vector<T> passiveVector_;   // Q
    std::vector<T> correction_;      // all unknowns of the run
    std::vector<T> drivenCurrents_;  // D
    // The error transfers of the last AfterSolve: the structure current at
    // each driven port for a unit voltage at each passive port (D x Q,
    // column-major), G^-1 (Q x Q, column-major), one column of scratch, and
    // the sums DrivenErrorGain and PassiveErrorGain take (D and Q).
    std::vector<T> drivenFromPassive_;
    std::vector<T> inverse_;
    std::vector<T> column_;
    std::vector<double> drivenTransfer_;
    std::vector<double> passiveTransfer_;
};

extern template class PortNetwork<complexd>;
extern template class PortNetwork<complexf>;
