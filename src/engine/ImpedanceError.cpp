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
                                                 double bound, const AppSettingsBlock& settings,
                                                 std::size_t count)
{
    const std::vector<SourceDrive> drives =
        SourceDrives(wires, firstPortUnknown, currents, frequency);
    std::vector<ImpedanceError> errors(std::min(count, drives.size()));
    if (errors.empty())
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
    // Over a ground or substrate each row takes its image's terms too, at
    // most as large as the wire's own (a wire near the plane).
    const double image = settings.EnvironmentKind != 0 ? 2.0 : 1.0;
    const double scale = kImpedanceErrorMargin * relative;

    // The size of each structure basis's row, its real and imaginary parts
    // apart: the wire's terms (imaginary), and a load's or source's
    // impedance on the basis's diagonal, which rounds with its own size.
    // Junction and ground-contact bases take the largest wire row.
    std::vector<complexd> sizes(firstPortUnknown);
    double largestRow = 0.0;
    std::size_t first = 0;
    for (const Wire* w = wires.Head(); w != nullptr && first < sizes.size();
         first += w->N, w = w->Next) {
        if (w->N == 0)
            continue;
        const double row = image * RowSize(eta, k, w->Length() / w->N, w->EquivalentRadius);
        largestRow = std::max(largestRow, row);
        const std::size_t end = std::min<std::size_t>(first + w->N, sizes.size());
        for (std::size_t u = first; u < end; ++u)
            sizes[u] = complexd(0.0, row);
        const auto onDiagonal = [&](std::uint16_t segment, complexd z) {
            if (first + segment < end)
                sizes[first + segment] += complexd(std::abs(z.real()), std::abs(z.imag()));
        };
        if (settings.TakeLoads != 0)
            for (const WireLoad* l = w->Loads.get(); l != nullptr; l = l->Next.get())
                if (l->Kind != LoadKind::PortMarker)
                    onDiagonal(l->Segment, LoadImpedance(*l, frequency));
        for (const WireSource* src = w->Sources.get(); src != nullptr; src = src->Next.get())
            onDiagonal(src->Segment, SourceInternalImpedance(*src, frequency));
    }
    for (std::size_t u = first; u < sizes.size(); ++u)
        sizes[u] = complexd(0.0, largestRow);

    for (std::size_t i = 0; i < errors.size(); ++i) {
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
        for (std::size_t u = 0; u < sizes.size(); ++u) {
            const complexd p = currents[u] * currents[u] * toSource;
            const double rr = sizes[u].real() * std::abs(p.real());
            const double ri = sizes[u].imag() * std::abs(p.imag());
            const double xr = sizes[u].real() * std::abs(p.imag());
            const double xi = sizes[u].imag() * std::abs(p.real());
            resistance += rr * rr + ri * ri;
            reactance += xr * xr + xi * xi;
        }
        const double single = firstPortUnknown > settings.SizeThreshold
                                  ? kSinglePrecisionImpedanceError * std::abs(d.input)
                                  : 0.0;
        errors[i].resistance = scale * std::sqrt(resistance) + bounds[i] + single;
        errors[i].reactance = scale * std::sqrt(reactance) + bounds[i] + single;
    }
    return errors;
}
