/*
 * Computes the phi and theta components of the distant field radiated by the wire currents.
 * FarFieldPattern does the work that does not depend on direction once: its constructor turns the
 * bases into weighted points on the wires, and Point sums them for a direction.
 * FarFieldPointPerBasis instead runs a quadrature over each basis and serves the cases the samples
 * do not cover. Both ways call SetFarFieldDirection first, as the integrands and the sums read
 * direction, wave number and reflection factors from the thread's FarFieldParams. Over an infinite
 * substrate a charge term is added to the theta component last.
 */
#include "engine/FarField.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/EngineSettings.h"
#include "engine/FieldBasisSum.h"
#include "engine/Kernels.h"
#include "engine/Losses.h"
#include "engine/SinCos.h"
#include "model/Helpers.h"
#include "slab/SlabFields.h"

thread_local constinit FarFieldParamsBlock FarFieldParams{};

namespace {

struct Sample {
    double horizontalPhi;    // -(T . phi^)
    double horizontalTheta;  // horizontal part of (T . theta^)
    double vertical;         // Tz sin theta
    double z;                // height of the source point
    complexd weight;         // ramp times exp(jk r^ . r')
};

// Needs CurrentWire, PeakIndex and the direction set beforehand. The ramp is 1 at t = PeakIndex *
// Step and 0 one step away: with Step 0.1 and PeakIndex 3, t = 0.35 gives 1 - |3.5 - 3| = 0.5.
inline Sample SampleAt(double t)
{
    const FarFieldParamsBlock& p = FarFieldParams;
    double x, y, z, tx, ty, tz;
    p.CurrentWire->PointTangentAt(t, x, y, z, tx, ty, tz);
    const double ramp = 1.0 - std::fabs(t / p.CurrentWire->Step - p.PeakIndex);
    const double phase = p.WaveNumber * (p.Ux * x + p.Uy * y + p.CosTheta * z);
    Sample s;
    s.horizontalPhi = tx * p.SinPhi - ty * p.CosPhi;
    s.horizontalTheta = tx * p.CosPhiCosTheta + ty * p.SinPhiCosTheta;
    s.vertical = tz * p.SinTheta;
    s.z = z;
    s.weight = ramp * ExpJ(phase);
    return s;
}

}  // namespace

// Kinds 1 and 3 both take the perfect-ground integrand; for kind 3 this is the infinite substrate,
// whose extra term AddSubstrateCharge supplies. FarFieldPattern compares the returned address to
// choose its mode, so a new integrand here needs a mode there or falls back to the per-basis way.
PairIntegrand FarFieldIntegrandFor(std::int32_t environmentKind)
{
    switch (environmentKind) {
    case 0:
        return FarFieldFreeSpace;
    case 2:
        return FarFieldRealGround;
    default:
        return FarFieldPecGround;
    }
}

// Real ground gives 0, in line with FarFieldRealGround, which mirrors in z = 0 and not in GroundZ.
double FarFieldImagePlaneZ(const AppSettingsBlock& settings)
{
    const bool groundPlane = settings.EnvironmentKind == 1 ||
                             (settings.EnvironmentKind == 3 && settings.FiniteSlab == 0);
    return groundPlane ? settings.GroundZ : 0.0;
}

// Reads the thread's current block, so the caller's EngineSettingsScope must stand. Has to run
// again for each direction before an integrand or sum is evaluated.
void SetFarFieldDirection(complexd& p, complexd& q, double phi, double theta)
{
    FarFieldParamsBlock& b = FarFieldParams;
    const double k = EngineSettings().WaveNumber;
    b.WaveNumber = k;
    b.SinPhi = std::sin(phi);
    b.CosPhi = std::cos(phi);
    b.SinTheta = std::sin(theta);
    b.CosTheta = std::cos(theta);
    b.Ux = b.CosPhi * b.SinTheta;
    b.CosPhiCosTheta = b.CosPhi * b.CosTheta;
    b.Uy = b.SinPhi * b.SinTheta;
    b.SinPhiCosTheta = b.SinPhi * b.CosTheta;

    const double distance = EngineSettings().FarFieldDistance;
    const auto& origin = EngineSettings().FarFieldOrigin;
    // omega mu / (4 pi R) with omega = 2 pi f reduces to f mu / (2 R), hence the 0.5.
    const double amplitude =
        0.5 * EngineSettings().RunFrequency * EngineSettings().MediumMuR * kMu0 / distance;
    // The distance counts from FarFieldOrigin while the sample phases count from the coordinate
    // origin; the origin term makes up the difference.
    const complexd retard =
        ExpJ(-k * (origin[0] * b.Ux + origin[1] * b.Uy + origin[2] * b.CosTheta + distance));
    p = complexd(0.0, amplitude) * retard;

    // q is assigned for this kind alone; AddSubstrateCharge returns before using it for others. It
    // carries p already and is 0 when HostEpsR is 1.
    if (EngineSettings().EnvironmentKind == 3) {
        q = (1.0 / EngineSettings().HostEpsR - 1.0) * EngineSettings().GroundZ * b.SinTheta * p;
    }
    b.GroundZ = EngineSettings().GroundZ;

    if (EngineSettings().EnvironmentKind == 2) {
        // Reflection factors of the vertical and horizontal parts. At theta = 0, s is 1, and rho =
        // 0.5 gives Rv = 1/3 and Rh = -1/3; as rho goes to 0 they tend, away from the horizon, to
        // 1 and -1, the perfect-ground values.
        const complexd rho = RealGroundFactor();
        const complexd s = std::sqrt(1.0 - rho * rho * (b.SinTheta * b.SinTheta));
        b.Rv = (b.CosTheta - rho * s) / (b.CosTheta + rho * s);
        b.Rh = (rho * b.CosTheta - s) / (rho * b.CosTheta + s);
    }
}

// Both results are the negated projections of the tangent on phi^ and theta^, since theta^ has the
// z component -sin theta; the factor p is left to the caller.
void FarFieldFreeSpace(double t, complexd& ePhi, complexd& eTheta)
{
    const Sample s = SampleAt(t);
    ePhi = s.horizontalPhi * s.weight;
    eTheta = (s.vertical - s.horizontalTheta) * s.weight;
}

void FarFieldPecGround(double t, complexd& ePhi, complexd& eTheta)
{
    const FarFieldParamsBlock& p = FarFieldParams;
    const Sample s = SampleAt(t);
    // Phase of the image point (x, y, 2 ground z - z) relative to the source point.
    const complexd g = ExpJ(-2.0 * p.WaveNumber * (s.z - p.GroundZ) * p.CosTheta);
    // The image reverses horizontal current and keeps vertical current. For a point on the plane g
    // is 1: the horizontal parts vanish and the vertical part doubles.
    ePhi = (1.0 - g) * s.horizontalPhi * s.weight;
    eTheta = ((g - 1.0) * s.horizontalTheta + (1.0 + g) * s.vertical) * s.weight;
}

void FarFieldRealGround(double t, complexd& ePhi, complexd& eTheta)
{
    const FarFieldParamsBlock& p = FarFieldParams;
    const Sample s = SampleAt(t);
    // The plane is z = 0 here. With Rv = 1 and Rh = -1 the results become those of
    // FarFieldPecGround for GroundZ 0.
    const complexd g = ExpJ(-2.0 * p.WaveNumber * s.z * p.CosTheta);
    const complexd rvg = p.Rv * g;
    ePhi = (1.0 + p.Rh * g) * s.horizontalPhi * s.weight;
    eTheta = ((rvg - 1.0) * s.horizontalTheta + (1.0 + rvg) * s.vertical) * s.weight;
}

// The slope of the ramp times the phase factor: with a step of 0.1 the slope is +10 before the
// peak and -10 after it.
complexd FarFieldCharge(double t)
{
    const FarFieldParamsBlock& p = FarFieldParams;
    double x, y, z, tx, ty, tz;
    p.CurrentWire->PointTangentAt(t, x, y, z, tx, ty, tz);
    const double step = p.CurrentWire->Step;
    const double phase = p.WaveNumber * (p.Ux * x + p.Uy * y + p.CosTheta * z);
    return (SignOf(p.PeakIndex * step - t) / step) * ExpJ(phase);
}

namespace {

// Over an infinite substrate denser than its host: eTheta += q times the
// charge of the wires lying on the surface (q from SetFarFieldDirection,
// whose direction the FarFieldParams hold).
void AddSubstrateCharge(const WireList& wires, const ConnectList& junctions,
                        const GNDConnectList& contacts, const complexd* currents, complexd q,
                        complexd& eTheta)
{
    if (EngineSettings().EnvironmentKind != 3 || EngineSettings().HostEpsR == 1.0)
        return;
    using One = fieldsum::Values<1>;
    const auto chargeBasis = [](const Wire& w, std::uint16_t i) {
        FarFieldParams.CurrentWire = &w;
        FarFieldParams.PeakIndex = static_cast<std::uint16_t>(i + 1);
        const double a = w.T0 + i * w.Step;
        const double m = w.T0 + (i + 1) * w.Step;
        const double b = w.T0 + (i + 2) * w.Step;
        // One midpoint per step, because the slope jumps at the peak m; a single midpoint over
        // both steps would sample the jump itself.
        return One{MidpointRule(FarFieldCharge, a, m) + MidpointRule(FarFieldCharge, m, b)};
    };
    const auto chargeHalf = [](const Wire& w, std::int32_t end) {
        const fieldsum::EndHalf h = fieldsum::EndHalfOf(w, end);
        FarFieldParams.CurrentWire = &w;
        FarFieldParams.PeakIndex = h.peak;
        return One{MidpointRule(FarFieldCharge, h.a, h.b)};
    };
    One s{};
    fieldsum::SumOverBases<1>(wires, junctions, contacts, currents, chargeBasis, chargeHalf,
                              fieldsum::LiesOnSurface, false, s);
    // q already holds p, so this is added after eTheta has been multiplied by p.
    eTheta += q * s[0];
}

}  // namespace

// Builds a whole pattern for one direction. For many directions it is cheaper to keep one
// FarFieldPattern and call Point repeatedly, as the constructor's work is then done once.
void FarFieldPoint(const WireList& wires, const ConnectList& junctions,
                   const GNDConnectList& contacts, const complexd* currents, double phi,
                   double theta, complexd& ePhi, complexd& eTheta, const AppSettingsBlock& settings)
{
    FarFieldPattern(wires, junctions, contacts, currents, settings).Point(phi, theta, ePhi, eTheta);
}

void FarFieldPointPerBasis(const WireList& wires, const ConnectList& junctions,
                           const GNDConnectList& contacts, const complexd* currents, double phi,
                           double theta, complexd& ePhi, complexd& eTheta,
                           const AppSettingsBlock& settings)
{
    const EngineSettingsScope scope(settings);
    if (settings.EnvironmentKind == 3 && settings.FiniteSlab != 0) {
        FarFieldSlabPoint(wires, junctions, contacts, currents, phi, theta, ePhi, eTheta);
        return;
    }

    PairIntegrand f = FarFieldParams.FarFieldIntegrand;
    if (f == nullptr)
        f = FarFieldIntegrandFor(settings.EnvironmentKind);
    complexd p, q;
    SetFarFieldDirection(p, q, phi, theta);

    using Pair = fieldsum::Values<2>;
    const auto wholeBasis = [f](const Wire& w, std::uint16_t i) {
        FarFieldParams.CurrentWire = &w;
        FarFieldParams.PeakIndex = static_cast<std::uint16_t>(i + 1);
        Pair v;
        SimpsonPairInterior(f, w.T0 + i * w.Step, w.T0 + (i + 2) * w.Step, v[0], v[1]);
        return v;
    };
    const auto endHalf = [f](const Wire& w, std::int32_t end) {
        const fieldsum::EndHalf h = fieldsum::EndHalfOf(w, end);
        FarFieldParams.CurrentWire = &w;
        FarFieldParams.PeakIndex = h.peak;
        Pair v;
        // At end 0 the ramp is 1 at h.a and falls to 0 at h.b, at end 1 the reverse; the rule
        // chosen omits the node where the ramp is 0.
        if (end == 0) {
            SimpsonPairZeroAtEnd(f, h.a, h.b, v[0], v[1]);
        } else {
            SimpsonPairZeroAtStart(f, h.a, h.b, v[0], v[1]);
        }
        return v;
    };
    Pair sum{};
    fieldsum::SumOverBases<2>(wires, junctions, contacts, currents, wholeBasis, endHalf,
                              fieldsum::AllWires, true, sum);
    ePhi = p * sum[0];
    eTheta = p * sum[1];

    AddSubstrateCharge(wires, junctions, contacts, currents, q, eTheta);
}

// ---- Far-field pattern ----

namespace {

// Samples of a wire's whole bases on the half-step grid t = T0 + m D / 2,
// m = 1 .. 2N + 1, and of its end halves at the nodes of their rules.
struct WireSamples {
    const Wire* wire;
    std::vector<complexd> grid;  // weight of grid sample m + 1
    std::vector<std::pair<double, complexd>> ends;
};

inline double Ramp(const Wire& w, double t, std::uint16_t peak)
{
    return 1.0 - std::fabs(t / w.Step - peak);
}

// Adds current times the Simpson weights and ramps of the end half of w at
// `end` (the nodes of SimpsonPairZeroAtEnd / ZeroAtStart).
void AddEndHalf(WireSamples& s, std::int32_t end, complexd current)
{
    const Wire& w = *s.wire;
    const fieldsum::EndHalf h = fieldsum::EndHalfOf(w, end);
    // Three-node Simpson with the zero node dropped. For a half of length D the weights are D/6 at
    // the peak and 4 D/6 times 0.5 = D/3 in the middle, together D/2, the area under the ramp.
    const double step = (h.b - h.a) / 2.0;
    const double scale = step * 0.3333333333333333;
    if (end == 0) {
        s.ends.emplace_back(h.a, current * (scale * Ramp(w, h.a, h.peak)));
        s.ends.emplace_back(h.a + step, current * (4.0 * scale * Ramp(w, h.a + step, h.peak)));
    } else {
        s.ends.emplace_back(h.a + step, current * (4.0 * scale * Ramp(w, h.a + step, h.peak)));
        s.ends.emplace_back(h.b, current * (scale * Ramp(w, h.b, h.peak)));
    }
}

// The sum over i < n of (wr[i] + j wi[i]) exp(j (phase0 + i step)): the
// samples of a straight run, whose phase grows by the same step from one to
// the next. The phase factors follow by complex products in kLanes
// interleaved chains, each advanced by kLanes steps at a time, so the chains
// and the partial sums do not wait on one another and vectorise; each chain
// starts from its own sine and cosine, which keeps the products few.
// (no clones in a thread-sanitizer build: see SinCos.cpp)
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
complexd
SteppedSum(const double* __restrict wr, const double* __restrict wi, std::size_t n, double phase0,
           double step)
{
    // Lane j handles samples j, j + 8, j + 16 and so on. With n = 21 the main loop takes two
    // blocks and the last loop the remaining 5.
    constexpr std::size_t kLanes = 8;
    // Phases of the chains' first samples and, last, of the chains' step.
    double start[kLanes + 1], sines[kLanes + 1], cosines[kLanes + 1];
    for (std::size_t j = 0; j < kLanes; ++j)
        start[j] = phase0 + static_cast<double>(j) * step;
    start[kLanes] = static_cast<double>(kLanes) * step;
    SinCosArray(start, sines, cosines, kLanes + 1);
    double er[kLanes], ei[kLanes], sumRe[kLanes] = {}, sumIm[kLanes] = {};
    for (std::size_t j = 0; j < kLanes; ++j) {
        er[j] = cosines[j];
        ei[j] = sines[j];
    }
    const double stepRe = cosines[kLanes], stepIm = sines[kLanes];
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (std::size_t j = 0; j < kLanes; ++j) {
            sumRe[j] += wr[i + j] * er[j] - wi[i + j] * ei[j];
            sumIm[j] += wr[i + j] * ei[j] + wi[i + j] * er[j];
            const double re = er[j] * stepRe - ei[j] * stepIm;
            ei[j] = er[j] * stepIm + ei[j] * stepRe;
            er[j] = re;
        }
    }
    // The chains already stand at the phases of samples i, i + 1 and on, so the rest, fewer than
    // kLanes, needs no further advance. An n below 8 is done here alone.
    for (std::size_t j = 0; i < n; ++i, ++j) {
        sumRe[j] += wr[i] * er[j] - wi[i] * ei[j];
        sumIm[j] += wr[i] * ei[j] + wi[i] * er[j];
    }
    double re = 0.0, im = 0.0;
    for (std::size_t j = 0; j < kLanes; ++j) {
        re += sumRe[j];
        im += sumIm[j];
    }
    return {re, im};
}

}  // namespace

// The currents go into the weights here, yet the pointer is kept for the per-basis and substrate
// sums, so the array must outlive the pattern and stay unchanged; otherwise the samples and those
// later sums would disagree.
FarFieldPattern::FarFieldPattern(const WireList& wires, const ConnectList& junctions,
                                 const GNDConnectList& contacts, const complexd* currents,
                                 const AppSettingsBlock& settings)
    : wires_(wires), junctions_(junctions), contacts_(contacts), currents_(currents),
      settings_(settings)
{
    const EngineSettingsScope scope(settings);
    PairIntegrand f = FarFieldParams.FarFieldIntegrand;
    if (f == nullptr)
        f = FarFieldIntegrandFor(settings.EnvironmentKind);
    // Tested first: FarFieldIntegrandFor also gives finite slabs the perfect-ground integrand,
    // which would select the wrong mode.
    if (settings.EnvironmentKind == 3 && settings.FiniteSlab != 0)
        mode_ = Mode::PerPoint;
    else if (f == FarFieldFreeSpace)
        mode_ = Mode::FreeSpace;
    else if (f == FarFieldPecGround)
        mode_ = Mode::PecGround;
    else if (f == FarFieldRealGround)
        mode_ = Mode::RealGround;
    else
        mode_ = Mode::PerPoint;
    if (mode_ == Mode::PerPoint)
        return;

    // The weights, in the order of the unknowns (fieldsum::SumOverBases).
    std::vector<WireSamples> all;
    std::size_t n = 0;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next) {
        // N bases of two steps each overlap on 2N + 1 inner half-step nodes: N = 3 gives 7, from
        // D/2 to 7D/2 past T0.
        WireSamples s{w, std::vector<complexd>(w->N == 0 ? 0 : 2 * std::size_t{w->N} + 1), {}};
        for (std::uint16_t i = 0; i < w->N; ++i) {
            const complexd current = currents[n + i];
            const double a = w->T0 + i * w->Step;
            const double b = w->T0 + (i + 2) * w->Step;
            // h is D/2. The ramp is 0.5, 1, 0.5 at the nodes, so 4, 2, 4 times D/6 gives D/3 at
            // each, in sum D, the area of the triangle.
            const double h = (b - a) / 4.0;
            const double scale = h * 0.3333333333333333;
            const double weights[3] = {4.0, 2.0, 4.0};
            for (int k = 0; k < 3; ++k) {
                const double t = a + (k + 1) * h;
                // Basis i fills grid slots 2i to 2i + 2 and shares the last with basis i + 1,
                // hence the addition.
                s.grid[2 * std::size_t{i} + k] +=
                    current * (weights[k] * scale * Ramp(*w, t, static_cast<std::uint16_t>(i + 1)));
            }
        }
        n += w->N;
        all.push_back(std::move(s));
    }
    // Returns references into all, so it is used only after the wire loop has finished growing the
    // vector.
    auto samplesOf = [&all](const Wire* w) -> WireSamples& {
        for (WireSamples& s : all)
            if (s.wire == w)
                return s;
        return all.front();  // not reached: every joined wire is in the list
    };
    // Positive current flows along wire a into the junction and along wire b out of it, the sign
    // rule the incident-wave excitation uses too. n goes on counting from the wire bases.
    for (const Connection* c = junctions.Head(); c != nullptr; c = c->Next, ++n) {
        AddEndHalf(samplesOf(c->WireA), c->EndA, (c->EndA == 1 ? 1.0 : -1.0) * currents[n]);
        AddEndHalf(samplesOf(c->WireB), c->EndB, (c->EndB == 0 ? 1.0 : -1.0) * currents[n]);
    }
    for (const GNDConnection* g = contacts.Head(); g != nullptr; g = g->Next, ++n)
        AddEndHalf(samplesOf(g->GroundedWire), g->End, (g->End == 1 ? 1.0 : -1.0) * currents[n]);

    // Points, tangents and runs.
    auto add = [this](const Wire& w, double t, complexd weight) {
        Sample s;
        w.PointTangentAt(t, s.x, s.y, s.z, s.tx, s.ty, s.tz);
        s.weight = weight;
        samples_.push_back(s);
    };
    for (const WireSamples& s : all) {
        const Wire& w = *s.wire;
        if (!s.grid.empty()) {
            // The start index is taken before the samples are appended. Only the grid of a linear
            // wire counts as straight: equal spacing and one tangent are what let Point step the
            // phase.
            const Run run{samples_.size(), s.grid.size(), w.Kind == WireKind::Linear};
            for (std::size_t m = 0; m < s.grid.size(); ++m)
                add(w, w.T0 + (m + 1) * (w.Step * 0.5), s.grid[m]);
            runs_.push_back(run);
        }
        if (!s.ends.empty()) {
            runs_.push_back({samples_.size(), s.ends.size(), false});
            for (const auto& e : s.ends)
                add(w, e.first, e.second);
        }
    }
    weightRe_.reserve(samples_.size());
    weightIm_.reserve(samples_.size());
    for (const Sample& s : samples_) {
        weightRe_.push_back(s.weight.real());
        weightIm_.push_back(s.weight.imag());
    }
}

void FarFieldPattern::Point(double phi, double theta, complexd& ePhi, complexd& eTheta) const
{
    const EngineSettingsScope scope(settings_);
    if (mode_ == Mode::PerPoint) {
        FarFieldPointPerBasis(wires_, junctions_, contacts_, currents_, phi, theta, ePhi, eTheta,
                              settings_);
        return;
    }
    complexd p, q;
    SetFarFieldDirection(p, q, phi, theta);
    const FarFieldParamsBlock& d = FarFieldParams;
    const double k = d.WaveNumber;
    const bool image = mode_ != Mode::FreeSpace;
    // The image ray's extra phase -2k (z - z0) cos(theta): z0 the ground
    // plane's height over perfect ground, 0 over real ground.
    const double z0 = mode_ == Mode::PecGround ? d.GroundZ : 0.0;
    const double imageRate = -2.0 * k * d.CosTheta;
    auto phase = [&](const Sample& s) { return k * (d.Ux * s.x + d.Uy * s.y + d.CosTheta * s.z); };

    // Sums of weight times phase factor times tangent, direct and image ray.
    complexd direct[3] = {}, mirrored[3] = {};
    for (const Run& run : runs_) {
        const Sample* s = samples_.data() + run.first;
        if (run.straight && run.count > 1) {
            const Sample& last = s[run.count - 1];
            // On a straight run the phase is linear, so the first and last sample give the step: 5
            // samples from 0 to 2 rad step by 0.5. More than one sample is required, or m would be
            // 0.
            const double m = static_cast<double>(run.count - 1);
            const double psi0 = phase(s[0]);
            const double dpsi = (phase(last) - psi0) / m;
            const double* wr = weightRe_.data() + run.first;
            const double* wi = weightIm_.data() + run.first;
            const complexd sum = SteppedSum(wr, wi, run.count, psi0, dpsi);
            direct[0] += sum * s[0].tx;
            direct[1] += sum * s[0].ty;
            direct[2] += sum * s[0].tz;
            if (image) {
                // z is linear in the sample number too, so the image phase also grows in equal
                // steps.
                const double chi0 = psi0 + imageRate * (s[0].z - z0);
                const double dchi = dpsi + imageRate * (last.z - s[0].z) / m;
                const complexd gsum = SteppedSum(wr, wi, run.count, chi0, dchi);
                mirrored[0] += gsum * s[0].tx;
                mirrored[1] += gsum * s[0].ty;
                mirrored[2] += gsum * s[0].tz;
            }
            continue;
        }
        for (std::size_t i = 0; i < run.count; ++i) {
            const double psi = phase(s[i]);
            const complexd v = s[i].weight * ExpJ(psi);
            direct[0] += v * s[i].tx;
            direct[1] += v * s[i].ty;
            direct[2] += v * s[i].tz;
            if (image) {
                const complexd g = s[i].weight * ExpJ(psi + imageRate * (s[i].z - z0));
                mirrored[0] += g * s[i].tx;
                mirrored[1] += g * s[i].ty;
                mirrored[2] += g * s[i].tz;
            }
        }
    }
    // The integrands' components: horizontal phi part (T . phi^ negated),
    // horizontal theta part and vertical part.
    auto horizontalPhi = [&](const complexd* v) { return v[0] * d.SinPhi - v[1] * d.CosPhi; };
    auto horizontalTheta = [&](const complexd* v) {
        return v[0] * d.CosPhiCosTheta + v[1] * d.SinPhiCosTheta;
    };
    auto vertical = [&](const complexd* v) { return v[2] * d.SinTheta; };
    complexd sumPhi, sumTheta;
    switch (mode_) {
    case Mode::FreeSpace:
        sumPhi = horizontalPhi(direct);
        sumTheta = vertical(direct) - horizontalTheta(direct);
        break;
    case Mode::PecGround:
        // mirrored already contains g, so these are the factors (1 - g), (g - 1) and (1 + g) of
        // FarFieldPecGround, summed over the samples.
        sumPhi = horizontalPhi(direct) - horizontalPhi(mirrored);
        sumTheta = (horizontalTheta(mirrored) - horizontalTheta(direct)) +
                   (vertical(direct) + vertical(mirrored));
        break;
    default:
        sumPhi = horizontalPhi(direct) + d.Rh * horizontalPhi(mirrored);
        sumTheta = (d.Rv * horizontalTheta(mirrored) - horizontalTheta(direct)) +
                   (vertical(direct) + d.Rv * vertical(mirrored));
        break;
    }
    ePhi = p * sumPhi;
    eTheta = p * sumTheta;
    AddSubstrateCharge(wires_, junctions_, contacts_, currents_, q, eTheta);
}
