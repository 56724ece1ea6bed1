#include "engine/MatchingNetworks.h"

#include <cmath>

namespace {

// Loss resistance |X|/Q of a component; an unset (zero or negative) quality
// factor stands for an ideal component.
double LossResistance(double X, double Q) { return Q > 0.0 ? std::fabs(X) / Q : 0.0; }

// Lossy impedance of a series element of reactance X.
complexd SeriesImpedance(double X, double QL, double QC)
{
    const double Q = X >= 0.0 ? QL : QC;
    return complexd(LossResistance(X, Q), X);
}

// Lossy impedance of a shunt element of inverse reactance B (B != 0).
complexd ShuntImpedance(double B, double QL, double QC)
{
    const double X = 1.0 / B;
    const double Q = B > 0.0 ? QL : QC;
    return complexd(LossResistance(X, Q), X);
}

complexd Parallel(complexd Z1, complexd Z2) { return Z1 * Z2 / (Z1 + Z2); }

bool IsFinite(complexd z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

// Parallel form of R + jX: the parallel resistance Rp and the inverse of the
// parallel reactance (0 for a resistance).
void ParallelForm(double R, double X, double& Rp, double& Bp)
{
    if (X != 0.0) {
        const double ratio = X / R;
        const double q = ratio * ratio;
        Bp = q / ((q + 1.0) * X);
        Rp = (q + 1.0) * R;
    } else {
        Bp = 0.0;
        Rp = R;
    }
}

}  // namespace

double LargerOf(double a, double b) { return a > b ? a : b; }

double SmallerOf(double a, double b) { return a < b ? a : b; }

double LNetworkDesign(std::uint8_t h, complexd Zs, complexd ZL, double& X, double& B)
{
    const double Rs = Zs.real();
    const double Xs = Zs.imag();
    const double RL = ZL.real();
    const double XL = ZL.imag();

    double absorbedX;  // reactance the series element has to cancel
    double absorbedB;  // inverse parallel reactance the shunt element has to cancel
    double Rhigh;      // parallel resistance on the shunt side
    double Rlow;       // resistance on the series side
    if (Rs <= RL) {
        // Shunt across the load.
        absorbedX = Xs;
        ParallelForm(RL, XL, Rhigh, absorbedB);
        Rlow = Rs;
    } else {
        // Shunt across the source side.
        absorbedX = XL;
        ParallelForm(Rs, Xs, Rhigh, absorbedB);
        Rlow = RL;
    }

    const double Q = Rhigh >= Rlow ? std::sqrt(Rhigh / Rlow - 1.0) : std::sqrt(Rlow / Rhigh - 1.0);
    double Xn = Rlow * Q;
    double Bn = Q / Rhigh;
    if (h == 0)
        Bn = -Bn;  // low-pass: shunt capacitor
    else
        Xn = -Xn;  // high-pass: series capacitor

    X = Xn - absorbedX;
    B = Bn - absorbedB;
    return Q;
}

double PiNetworkDesign(std::uint8_t h, complexd Zs, complexd ZL, double minimumQ, double& Bin,
                       double& X, double& Bload)
{
    const double Rmax = LargerOf(Zs.real(), ZL.real());
    double unusedX = 0.0;
    double unusedB = 0.0;
    const double Qlone = LNetworkDesign(h, Zs, ZL, unusedX, unusedB);
    const double Q = LargerOf(minimumQ, Qlone);
    const complexd Rv(Rmax / (Q * Q + 1.0), 0.0);

    double Xload = 0.0;
    double Xinput = 0.0;
    const double Qload = LNetworkDesign(h, Rv, ZL, Xload, Bload);
    const double Qinput = LNetworkDesign(h, Zs, Rv, Xinput, Bin);
    X = Xinput + Xload;
    return LargerOf(Qinput, Qload);
}

double TNetworkDesign(std::uint8_t h, complexd Zs, complexd ZL, double minimumQ, double& Xin,
                      double& B, double& Xload)
{
    const double Rmin = SmallerOf(Zs.real(), ZL.real());
    double unusedX = 0.0;
    double unusedB = 0.0;
    const double Qlone = LNetworkDesign(h, Zs, ZL, unusedX, unusedB);
    const double Q = LargerOf(minimumQ, Qlone);
    const complexd Rv((Q * Q + 1.0) * Rmin, 0.0);

    double Bload = 0.0;
    double Binput = 0.0;
    const double Qload = LNetworkDesign(h, Rv, ZL, Xload, Bload);
    const double Qinput = LNetworkDesign(h, Zs, Rv, Xin, Binput);
    B = Binput + Bload;
    return LargerOf(Qinput, Qload);
}

complexd LNetworkLoadShuntImpedance(double X, double B, double QL, double QC, complexd ZL)
{
    const complexd series = SeriesImpedance(X, QL, QC);
    if (B == 0.0)
        return series + ZL;
    return series + Parallel(ZL, ShuntImpedance(B, QL, QC));
}

complexd LNetworkInputShuntImpedance(double X, double B, double QL, double QC, complexd ZL)
{
    return LNetworkLoadShuntImpedance(0.0, B, QL, QC,
                                      LNetworkLoadShuntImpedance(X, 0.0, QL, QC, ZL));
}

complexd PiNetworkImpedance(double Bin, double X, double Bload, double QL, double QC, complexd ZL)
{
    return LNetworkLoadShuntImpedance(0.0, Bin, QL, QC,
                                      LNetworkLoadShuntImpedance(X, Bload, QL, QC, ZL));
}

complexd TNetworkImpedance(double Xin, double B, double Xload, double QL, double QC, complexd ZL)
{
    return LNetworkLoadShuntImpedance(Xin, B, QL, QC,
                                      LNetworkLoadShuntImpedance(Xload, 0.0, QL, QC, ZL));
}

void SeriesElementAdmittances(double X, double QL, double QC, complexd& y11, complexd& y12)
{
    y11 = 1.0 / SeriesImpedance(X, QL, QC);
    y12 = -y11;
}

void LNetworkAdmittances(double X, double B, double QL, double QC, complexd& y11, complexd& y12)
{
    SeriesElementAdmittances(X, QL, QC, y11, y12);
    if (B != 0.0)
        y11 += 1.0 / ShuntImpedance(B, QL, QC);
}

void ShuntSeriesAdmittances(double B, double X, double QL, double QC, complexd& y11, complexd& y12)
{
    LNetworkAdmittances(X, B, QL, QC, y11, y12);
}

void TNetworkAdmittances(double X1, double B, double X3, double QL, double QC, complexd& y11,
                         complexd& y12)
{
    const complexd Z1 = SeriesImpedance(X1, QL, QC);
    const complexd Z3 = SeriesImpedance(X3, QL, QC);
    if (B == 0.0) {
        y11 = 1.0 / (Z1 + Z3);
        y12 = -y11;
        return;
    }
    const complexd Z2 = ShuntImpedance(B, QL, QC);
    const complexd D = Z1 * (Z2 + Z3) + Z2 * Z3;
    y11 = (Z2 + Z3) / D;
    y12 = -Z2 / D;
}

double NetworkPowerRatio(complexd Zin, complexd ZL, complexd y11, complexd y12)
{
    // I1 = y11 V1 + y12 V2 and I1 = V1 / Zin give V1 / V2 = y12 / (1/Zin - y11).
    // A series path without impedance has infinite admittances; its ports
    // share one voltage.
    const complexd voltageRatio = IsFinite(y12) ? y12 / (1.0 / Zin - y11) : complexd(1.0, 0.0);
    return std::norm(voltageRatio) * Zin.real() * std::norm(ZL) / (std::norm(Zin) * ZL.real());
}
