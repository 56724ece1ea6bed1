// Slab terms of the impedance elements: the edge-diffracted field of the
// source basis, summed over the four edges at the peak of the test basis,
// projected on the test basis's halves and scaled by the near-field
// prefactor.
#include "slab/SlabTerms.h"

#include "engine/NearField.h"
#include "model/Wire.h"
#include "slab/SlabDiffraction.h"

namespace {

struct TestSample {
    UtdVector point{};
    double tangent[3] = {};
};

// Point and parameter derivative of a wire at the peak of a half.
TestSample SampleAtPeak(const Wire* w, std::int32_t flag, std::uint16_t index)
{
    TestSample s;
    w->PointTangentAt(SlabPeakParameter(w, flag, index), s.point[0], s.point[1], s.point[2],
                      s.tangent[0], s.tangent[1], s.tangent[2]);
    return s;
}

complexd Project(const UtdField& f, const double t[3])
{
    return f[0] * t[0] + (f[1] * t[1] + f[2] * t[2]);
}

complexd NearFieldPrefactor()
{
    complexd c1;
    complexd c2;
    SetNearEConstants(c1, c2);
    return c1;
}

// Two-half test basis (TA, TB) against any source: each half weighted by half
// its parameter step with the sign of the test current along its wire's
// parameter (TA: + for flag 1; TB: + for flag 0), the field taken at TA's peak.
complexd TwoHalfTest(const Wire* wTA, std::int32_t fTA, std::uint16_t iTA, const Wire* wTB,
                     std::int32_t fTB, std::uint16_t iTB, const SlabSource& source)
{
    const complexd c1 = NearFieldPrefactor();
    const TestSample ta = SampleAtPeak(wTA, fTA, iTA);
    const UtdField sum = SlabDiffractedField(source, ta.point);
    const TestSample tb = SampleAtPeak(wTB, fTB, iTB);
    const double wA = (fTA != 0 ? 0.5 : -0.5) * wTA->Step;
    const double wB = (fTB != 0 ? -0.5 : 0.5) * wTB->Step;
    const complexd r = wA * Project(sum, ta.tangent) + wB * Project(sum, tb.tangent);
    return r * c1;
}

// Ground-connection test half: weighted by its full step, + at a wire's end,
// - at its start, so that the weighted tangent points out through the contact.
complexd GroundTest(const Wire* wG, std::int32_t g, std::uint16_t i, const SlabSource& source)
{
    const complexd c1 = NearFieldPrefactor();
    const std::int32_t flag = g != 0 ? 1 : 0;
    const TestSample x = SampleAtPeak(wG, flag, i);
    const UtdField sum = SlabDiffractedField(source, x.point);
    const double w = (flag != 0 ? 1.0 : -1.0) * wG->Step;
    const complexd r = w * Project(sum, x.tangent);
    return r * c1;
}

}  // namespace

complexd ZSlabDiffraction(const Wire* wTA, std::int32_t fTA, std::uint16_t iTA, const Wire* wTB,
                          std::int32_t fTB, std::uint16_t iTB, const Wire* wA, std::int32_t fA,
                          std::uint16_t iA, const Wire* wB, std::int32_t fB, std::uint16_t iB)
{
    return TwoHalfTest(wTA, fTA, iTA, wTB, fTB, iTB, SlabSourceBasis(wA, fA, iA, wB, fB, iB));
}

complexd ZSlabDiffractionGndTest(const Wire* wG, std::int32_t g, std::uint16_t i, const Wire* wA,
                                 std::int32_t fA, std::uint16_t iA, const Wire* wB, std::int32_t fB,
                                 std::uint16_t iB)
{
    return GroundTest(wG, g, i, SlabSourceBasis(wA, fA, iA, wB, fB, iB));
}

complexd ZSlabDiffractionGndSource(const Wire* wTA, std::int32_t fTA, std::uint16_t iTA,
                                   const Wire* wTB, std::int32_t fTB, std::uint16_t iTB,
                                   const Wire* wG, std::int32_t g, std::uint16_t i)
{
    return TwoHalfTest(wTA, fTA, iTA, wTB, fTB, iTB, SlabSourceGround(wG, g, i));
}

complexd ZSlabDiffractionGndGnd(const Wire* wG1, std::int32_t g1, std::uint16_t i1, const Wire* wG2,
                                std::int32_t g2, std::uint16_t i2)
{
    return GroundTest(wG1, g1, i1, SlabSourceGround(wG2, g2, i2));
}
