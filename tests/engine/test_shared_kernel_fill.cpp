// The fill takes the free-space elements of wire bases from
// ZElementWireRows and their ground images from ZElementImageWireRows,
// which evaluate the kernel once per test point, source segment and node and
// share it between neighbouring pairs. Their elements must be ZElement's
// (ZElementImage's) to the last bit: against a fill that calls the routines
// element by element, and against the routines themselves from any first row.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine_test_support.h"

namespace {

using namespace enginetest;

// ZElement under another address: with it the fill computes element by
// element.
complexd ElementByElement(const Wire* W1, std::int32_t e1, std::uint16_t m1, const Wire* W2,
                          std::int32_t e2, std::uint16_t m2, const Wire* S1, std::int32_t f1,
                          std::uint16_t q1, const Wire* S2, std::int32_t f2, std::uint16_t q2)
{
    return ZElement(W1, e1, m1, W2, e2, m2, S1, f1, q1, S2, f2, q2);
}

complexd ImageElementByElement(const Wire* W1, std::int32_t e1, std::uint16_t m1, const Wire* W2,
                               std::int32_t e2, std::uint16_t m2, const Wire* S1, std::int32_t f1,
                               std::uint16_t q1, const Wire* S2, std::int32_t f2, std::uint16_t q2)
{
    return ZElementImage(W1, e1, m1, W2, e2, m2, S1, f1, q1, S2, f2, q2);
}

struct FillCase {
    const char* name;
    std::int32_t environment;  // 0 free space, 1 perfect ground, 2 real ground (image pass added)
    std::int32_t groundModel;  // with real ground: 1 the reflection image, 0 the perfect one
    double groundZ;
    double interactionDistance;
    void (*build)(Model&);
};

// Two skew straight wires a metre long and a curved wire: near and far
// segments on both sides of the interaction distance, and a curved self
// block (filled row by row, not by the Toeplitz shortcut).
void SkewAndCurved(Model& m)
{
    m.Add(MakeLinear({0, 0, 0.1}, {0, 0, 1.1}, 15, 1e-3));
    m.Add(MakeLinear({0.2, 0.05, 0.2}, {0.9, 0.4, 0.6}, 12, 7e-4));
    m.Add(MakeQuadratic({-0.3, 0, 0.1}, {-0.4, 0.2, 0.5}, {-0.3, 0, 0.9}, 11, 1e-3));
}

// Wires 3 mm apart: the nine-point rule fails its check and refines.
void ClosePair(Model& m)
{
    m.Add(MakeLinear({0, 0, 0.1}, {0, 0, 0.6}, 10, 5e-4));
    m.Add(MakeLinear({0.003, 0, 0.12}, {0.003, 0.004, 0.58}, 9, 5e-4));
}

// Joined wires: junction bases beside the wire bases.
void Joined(Model& m)
{
    m.Add(MakeLinear({0, 0, 0.2}, {0, 0, 0.5}, 6, 1e-3));
    m.Add(MakeLinear({0, 0, 0.5}, {0.25, 0.1, 0.7}, 5, 1e-3));
    m.Add(MakeLinear({0, 0, 0.5}, {-0.2, 0, 0.65}, 4, 1e-3));
}

const FillCase kFillCases[] = {
    {"skew and curved wires", 0, 0, 0.0, 0.3, SkewAndCurved},
    {"wires 3 mm apart", 0, 0, 0.0, 1.0, ClosePair},
    {"joined wires over perfect ground", 1, 0, 0.0, 0.5, Joined},
    {"all terms far", 0, 0, 0.0, 0.0, SkewAndCurved},
    // Curved wires (no Toeplitz self block) over a plane below z = 0, with
    // near image terms.
    {"skew and curved wires over perfect ground", 1, 0, -0.05, 0.6, SkewAndCurved},
    {"wires 3 mm apart just above real ground", 2, 0, -0.01, 1.0, ClosePair},
    {"joined wires over real ground, reflection image", 2, 1, 0.0, 0.5, Joined},
};

std::vector<complexd> Fill(Model& m)
{
    const auto n = static_cast<std::uint16_t>(m.Unknowns());
    std::vector<complexd> z(std::size_t{n} * n, complexd(-7.0, 7.0));
    FillImpedanceMatrix(m.wires, m.junctions, m.contacts, z.data(), n, AppSettings);
    return z;
}

// Count of elements that differ in any bit, and the first of them.
std::string Differences(const std::vector<complexd>& a, const std::vector<complexd>& b)
{
    std::size_t count = 0, first = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].real() != b[i].real() || a[i].imag() != b[i].imag()) {
            if (count++ == 0)
                first = i;
        }
    if (count == 0)
        return "";
    return std::to_string(count) + " differ, first at " + std::to_string(first);
}

TEST(SharedKernelFill, EqualsTheElementByElementFill)
{
    for (const FillCase& c : kFillCases) {
        SCOPED_TRACE(c.name);
        SettingsGuard guard;
        UseFreeSpaceRun(300e6);
        AppSettings.EnvironmentKind = c.environment;
        AppSettings.RealGroundModel = c.groundModel;
        AppSettings.GroundFactor = 1.0 / std::sqrt(complexd(12.0, -30.0));
        AppSettings.GroundZ = c.groundZ;
        AppSettings.InteractionDistance = c.interactionDistance;
        Model m;
        c.build(m);
        for (unsigned threads : {1u, 3u}) {
            SetFillThreadCount(threads);
            const std::vector<complexd> shared = Fill(m);
            MatrixElementRoutines routines = EngineElementRoutines();
            routines.FreeSpace = ElementByElement;
            routines.Image = ImageElementByElement;
            std::vector<complexd> reference;
            {
                ScopedElementRoutines scoped(routines);
                reference = Fill(m);
            }
            SetFillThreadCount(0);
            EXPECT_EQ(Differences(shared, reference), "") << threads << " threads";
            EXPECT_NE(shared[1], complexd(-7.0, 7.0));
        }
    }
}

TEST(SharedKernelFill, RowsFromAnyFirstRowEqualTheElements)
{
    SettingsGuard guard;
    UseFreeSpaceRun(300e6);
    AppSettings.InteractionDistance = 0.3;
    AppSettings.EnvironmentKind = 1;
    AppSettings.GroundZ = -0.1;
    Model m;
    SkewAndCurved(m);
    const Wire* a = m.wires.Head();
    const Wire* b = a->Next;
    struct Rows {
        const Wire* test;
        const Wire* source;
        std::uint16_t s0, s1;
    };
    // Whole wires, a middle row alone, a range from inside the wire, a
    // curved wire against itself (own segments).
    const Rows cases[] = {{a, b, 0, a->N}, {b, a, 5, 6}, {a, b, 4, 11}, {b->Next, b->Next, 2, 9}};
    struct Kind {
        const char* name;
        void (*rows)(const Wire&, std::uint16_t, std::uint16_t, const Wire&, complexd*);
        decltype(&ZElement) element;
    };
    const Kind kinds[] = {{"direct", ZElementWireRows, ZElement},
                          {"image", ZElementImageWireRows, ZElementImage}};
    for (const Kind& k : kinds)
        for (const Rows& r : cases) {
            SCOPED_TRACE(std::string(k.name) + " " + std::to_string(r.s0) + ".." +
                         std::to_string(r.s1));
            const std::size_t nj = r.source->N;
            std::vector<complexd> rows((r.s1 - r.s0) * nj);
            k.rows(*r.test, r.s0, r.s1, *r.source, rows.data());
            std::size_t differ = 0;
            for (std::uint16_t s = r.s0; s < r.s1; ++s)
                for (std::uint16_t j = 0; j < nj; ++j) {
                    const complexd z = k.element(r.test, 1, s, r.test, 0, s + 1, r.source, 1, j,
                                                 r.source, 0, j + 1);
                    const complexd v = rows[(s - r.s0) * nj + j];
                    differ += z.real() != v.real() || z.imag() != v.imag();
                }
            EXPECT_EQ(differ, 0u);
        }
}

}  // namespace
