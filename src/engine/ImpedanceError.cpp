#include "engine/ImpedanceError.h"

#include "engine/InputImpedance.h"
#include "engine/InputJudgement.h"
#include "engine/LossTerms.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// The size of the elements of a wire basis's row at wave number k: its
// charge terms, eta / (pi k dl) ln(dl / a) for a segment of length dl and
// radius a (the basis's own charge on itself and on its neighbours), and
// its inductive terms, eta k dl / (2 pi) the same logarithm, which are the
// larger from k dl of about 2 on. The logarithm is taken as at least 1.
double RowSize(double eta, double k, double dl, double a)
{
    const double log = a > 0.0 && dl > 0.0 ? std::max(1.0, std::abs(std::log(dl / a))) : 1.0;
    const double kdl = k * dl;
    return eta / std::numbers::pi * log * (1.0 / kdl + 0.5 * kdl);
}

}  // namespace

std::vector<ImpedanceError> InputImpedanceErrors(const WireList& wires,
                                                 std::uint16_t firstPortUnknown,
                                                 const complexd* currents, double frequency,
                                                 double bound, const AppSettingsBlock& settings)
{
    const std::vector<SourceDrive> drives =
        SourceDrives(wires, firstPortUnknown, currents, frequency);
    std::vector<ImpedanceError> errors(drives.size());
    if (drives.empty())
        return errors;
    const std::vector<double> bounds =
        SourceResistanceBounds(wires, firstPortUnknown, currents, frequency, bound);
    const double eta = std::sqrt(kMu0 * settings.MediumMuR / (kEpsilon0 * settings.MediumEpsR));
    const double k = 2.0 * std::numbers::pi * frequency *
                     std::sqrt(settings.MediumEpsR * kEpsilon0 * settings.MediumMuR * kMu0);
    const double eps = std::numeric_limits<double>::epsilon();
    // Each element's error, relative to its size: the fill's rounding and
    // n eps of the factorisation.
    const double relative = kCurrentsFillError + firstPortUnknown * eps;

    double largestRow = 0.0;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next)
        if (w->N > 0)
            largestRow =
                std::max(largestRow, RowSize(eta, k, w->Length() / w->N, w->EquivalentRadius));
    // Over a ground or substrate each row takes its image's terms too, at
    // most as large as the wire's own (a wire near the plane).
    const double image = settings.EnvironmentKind != 0 ? 2.0 : 1.0;
    const double scale = kImpedanceErrorMargin * relative;

    for (std::size_t i = 0; i < drives.size(); ++i) {
        const SourceDrive& d = drives[i];
        const double is2 = std::norm(d.current);
        if (!(is2 > 0.0) || d.input.real() == kZeroCurrentImpedance)
            continue;
        // dZ = sum over the elements of (dr + j dx) I_m I_n / Is^2, taken on
        // each basis's own row (I_n about I_m over its neighbours): p the
        // basis's I^2 / Is^2, dr of the row's real size, dx of its
        // imaginary size. dR = dr Re p - dx Im p, dX = dr Im p + dx Re p;
        // independent errors add by their squares.
        const complexd toSource = std::conj(d.current * d.current) / (is2 * is2);
        double resistance = 0.0;
        double reactance = 0.0;
        const auto add = [&](complexd size, complexd current) {
            const complexd p = current * current * toSource;
            const double rr = size.real() * std::abs(p.real());
            const double ri = size.imag() * std::abs(p.imag());
            const double xr = size.real() * std::abs(p.imag());
            const double xi = size.imag() * std::abs(p.real());
            resistance += rr * rr + ri * ri;
            reactance += xr * xr + xi * xi;
        };
        std::size_t first = 0;
        for (const Wire* w = wires.Head(); w != nullptr; first += w->N, w = w->Next) {
            if (w->N == 0)
                continue;
            const double row = image * RowSize(eta, k, w->Length() / w->N, w->EquivalentRadius);
            for (std::uint16_t s = 0; s < w->N; ++s) {
                // A load's or source's impedance on the basis's diagonal
                // rounds with its own size, its parts apart.
                double re = 0.0;
                double im = row;
                if (settings.TakeLoads != 0)
                    for (const WireLoad* l = w->Loads.get(); l != nullptr; l = l->Next.get())
                        if (l->Segment == s && l->Kind != LoadKind::PortMarker) {
                            const complexd z = LoadImpedance(*l, frequency);
                            re += std::abs(z.real());
                            im += std::abs(z.imag());
                        }
                for (const WireSource* src = w->Sources.get(); src != nullptr;
                     src = src->Next.get())
                    if (src->Segment == s) {
                        const complexd z = SourceInternalImpedance(*src, frequency);
                        re += std::abs(z.real());
                        im += std::abs(z.imag());
                    }
                add({re, im}, currents[first + s]);
            }
        }
        // Junction and ground-contact bases, of the largest wire row.
        for (std::size_t u = first; u < firstPortUnknown; ++u)
            add({0.0, image * largestRow}, currents[u]);
        const double single = firstPortUnknown > settings.SizeThreshold
                                  ? kSinglePrecisionImpedanceError * std::abs(d.input)
                                  : 0.0;
        errors[i].resistance = scale * std::sqrt(resistance) + bounds[i] + single;
        errors[i].reactance = scale * std::sqrt(reactance) + bounds[i] + single;
    }
    return errors;
}
