// Block fillers and the threaded matrix fill: which element routines are
// called with which halves, where each element is stored, the Toeplitz
// shortcut, the passes of each environment, the single-precision rounding and
// the independence of the result from the thread count.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/BlockFill.h"
#include "engine/Kernels.h"
#include "engine/LinearSolve.h"
#include "engine/WorkerPool.h"
#include "engine/engine_test_support.h"
#include "model/Connections.h"
#include "model/Linear.h"
#include "model/Quadratic.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

namespace {

using namespace enginetest;

constexpr double kFillWireRadius = 1e-3;  // of every wire

// ---- Recording element routines ----
//
// In "code" mode each routine returns a value that spells out the halves it
// was handed (exact in double precision), so a test can tell from a matrix
// element which pair was computed and by which routine. In "smooth" mode the
// values have full mantissas, so that single-precision rounding shows.

struct H {
    const Wire* w;
    std::int32_t flag;
    std::uint16_t index;
    bool operator==(const H&) const = default;
};

std::map<const Wire*, int> gIds;  // filled before a fill, read-only during it
bool gSmooth = false;
std::atomic<int> gFree{0}, gImage{0}, gSlab{0}, gGndTest{0}, gGndSource{0}, gGndGnd{0},
    gSlabGndTest{0}, gSlabGndSource{0}, gSlabGndGnd{0};

double Code(const H& h) { return gIds.at(h.w) * 10000.0 + h.flag * 1000.0 + h.index; }
double Code(const H& a, const H& b) { return Code(a) * 1e6 + Code(b); }

complexd Smooth(double x, double y, double scale)
{
    return complexd(std::sin(x * 1e-4 + 0.3 * y * 1e-7), std::cos(y * 1e-5 + x * 1e-9)) * scale;
}

// The value the fakes give; `kind` tells the routines apart.
complexd Value(int kind, double test, double source)
{
    if (!gSmooth)
        return complexd(test, source);
    const double scales[] = {1e3, 0.37, 0.011, 2e2, 3e2, 5e2, 0.013, 0.017, 0.019};
    return Smooth(test + kind, source - kind, scales[kind]);
}

complexd FakeBasis(int kind, std::atomic<int>& counter, const Wire* w1, std::int32_t e1,
                   std::uint16_t m1, const Wire* w2, std::int32_t e2, std::uint16_t m2,
                   const Wire* s1, std::int32_t f1, std::uint16_t q1, const Wire* s2,
                   std::int32_t f2, std::uint16_t q2)
{
    ++counter;
    return Value(kind, Code({w1, e1, m1}, {w2, e2, m2}), Code({s1, f1, q1}, {s2, f2, q2}));
}

#define FAKE_BASIS(name, kind, counter)                                                            \
    complexd name(const Wire* w1, std::int32_t e1, std::uint16_t m1, const Wire* w2,               \
                  std::int32_t e2, std::uint16_t m2, const Wire* s1, std::int32_t f1,              \
                  std::uint16_t q1, const Wire* s2, std::int32_t f2, std::uint16_t q2)             \
    {                                                                                              \
        return FakeBasis(kind, counter, w1, e1, m1, w2, e2, m2, s1, f1, q1, s2, f2, q2);           \
    }
FAKE_BASIS(FakeFree, 0, gFree)
FAKE_BASIS(FakeImage, 1, gImage)
FAKE_BASIS(FakeSlab, 2, gSlab)
#undef FAKE_BASIS

// Ground test: the ground half's code goes negative into the test part.
complexd FakeGndTestK(int kind, std::atomic<int>& c, const Wire* g, std::int32_t gf,
                      std::uint16_t gi, const Wire* s1, std::int32_t f1, std::uint16_t q1,
                      const Wire* s2, std::int32_t f2, std::uint16_t q2)
{
    ++c;
    return Value(kind, -Code({g, gf, gi}), Code({s1, f1, q1}, {s2, f2, q2}));
}
complexd FakeGndSourceK(int kind, std::atomic<int>& c, const Wire* t1, std::int32_t e1,
                        std::uint16_t m1, const Wire* t2, std::int32_t e2, std::uint16_t m2,
                        const Wire* g, std::int32_t gf, std::uint16_t gi)
{
    ++c;
    return Value(kind, Code({t1, e1, m1}, {t2, e2, m2}), -Code({g, gf, gi}));
}
complexd FakeGndGndK(int kind, std::atomic<int>& c, const Wire* g1, std::int32_t f1,
                     std::uint16_t i1, const Wire* g2, std::int32_t f2, std::uint16_t i2)
{
    ++c;
    return Value(kind, -Code({g1, f1, i1}), -Code({g2, f2, i2}));
}
complexd FakeGndTest(const Wire* g, std::int32_t gf, std::uint16_t gi, const Wire* s1,
                     std::int32_t f1, std::uint16_t q1, const Wire* s2, std::int32_t f2,
                     std::uint16_t q2)
{
    return FakeGndTestK(3, gGndTest, g, gf, gi, s1, f1, q1, s2, f2, q2);
}
complexd FakeGndSource(const Wire* t1, std::int32_t e1, std::uint16_t m1, const Wire* t2,
                       std::int32_t e2, std::uint16_t m2, const Wire* g, std::int32_t gf,
                       std::uint16_t gi)
{
    return FakeGndSourceK(4, gGndSource, t1, e1, m1, t2, e2, m2, g, gf, gi);
}
complexd FakeGndGnd(const Wire* g1, std::int32_t f1, std::uint16_t i1, const Wire* g2,
                    std::int32_t f2, std::uint16_t i2)
{
    return FakeGndGndK(5, gGndGnd, g1, f1, i1, g2, f2, i2);
}
complexd FakeSlabGndTest(const Wire* g, std::int32_t gf, std::uint16_t gi, const Wire* s1,
                         std::int32_t f1, std::uint16_t q1, const Wire* s2, std::int32_t f2,
                         std::uint16_t q2)
{
    return FakeGndTestK(6, gSlabGndTest, g, gf, gi, s1, f1, q1, s2, f2, q2);
}
complexd FakeSlabGndSource(const Wire* t1, std::int32_t e1, std::uint16_t m1, const Wire* t2,
                           std::int32_t e2, std::uint16_t m2, const Wire* g, std::int32_t gf,
                           std::uint16_t gi)
{
    return FakeGndSourceK(7, gSlabGndSource, t1, e1, m1, t2, e2, m2, g, gf, gi);
}
complexd FakeSlabGndGnd(const Wire* g1, std::int32_t f1, std::uint16_t i1, const Wire* g2,
                        std::int32_t f2, std::uint16_t i2)
{
    return FakeGndGndK(8, gSlabGndGnd, g1, f1, i1, g2, f2, i2);
}

const MatrixElementRoutines kFakes{FakeFree,        FakeImage,         FakeSlab,
                                   FakeGndTest,     FakeGndSource,     FakeGndGnd,
                                   FakeSlabGndTest, FakeSlabGndSource, FakeSlabGndGnd};

void ResetCounters()
{
    for (std::atomic<int>* c : {&gFree, &gImage, &gSlab, &gGndTest, &gGndSource, &gGndGnd,
                                &gSlabGndTest, &gSlabGndSource, &gSlabGndGnd})
        *c = 0;
}

void NumberWires(const WireList& wires)
{
    gIds.clear();
    int id = 1;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next)
        gIds[w] = id++;
}

// One unknown as the tests see it: two halves, or one ground half.
struct Unknown {
    bool ground;
    H first, second;  // for a ground contact: `first` is its half
    int basis = -1;   // local index of a wire basis, -1 for a junction or contact
};

H EndHalfOf(const Wire* w, std::int32_t end) { return end == 0 ? H{w, 0, 0} : H{w, 1, w->N}; }

// The unknowns in the order of the current vector, halves as the fillers
// must hand them over.
std::vector<Unknown> Unknowns(const Model& m)
{
    std::vector<Unknown> u;
    for (const Wire* w = m.wires.Head(); w != nullptr; w = w->Next)
        for (std::uint16_t s = 0; s < w->N; ++s)
            u.push_back({false, {w, 1, s}, {w, 0, static_cast<std::uint16_t>(s + 1)}, s});
    for (const Connection* c = m.junctions.Head(); c != nullptr; c = c->Next)
        u.push_back({false, EndHalfOf(c->WireA, c->EndA), EndHalfOf(c->WireB, c->EndB)});
    for (const GNDConnection* g = m.contacts.Head(); g != nullptr; g = g->Next)
        u.push_back({true, EndHalfOf(g->GroundedWire, g->End), {}});
    return u;
}

// The element the fakes give for test t and source s, pass by pass.
struct Expected {
    complexd first;  // free space or ground-contact element
    complexd image;  // zero for ground-contact pairs
    complexd slab;
};

// Wire kinds whose self block is filled by the symmetric Toeplitz shortcut.
bool Toeplitz(const Wire* w) { return w->Kind <= WireKind::Helix; }

Expected ExpectedElement(const Unknown& t, const Unknown& s)
{
    if (!t.ground && !s.ground) {
        const double ct = Code(t.first, t.second), cs = Code(s.first, s.second);
        complexd first = Value(0, ct, cs);
        if (t.basis >= 0 && s.basis >= 0 && t.first.w == s.first.w && Toeplitz(t.first.w)) {
            // Free-space part from the first row: (test basis 0, source basis |s - j|).
            const Wire* w = t.first.w;
            const auto d = static_cast<std::uint16_t>(std::abs(t.basis - s.basis));
            first =
                Value(0, Code({w, 1, 0}, {w, 0, 1}), Code({w, 1, d}, {w, 0, std::uint16_t(d + 1)}));
        }
        return {first, Value(1, ct, cs), Value(2, ct, cs)};
    }
    // A contact's elements are stored halved as test basis and doubled as
    // source basis, slab terms included (the contact unknown is its current).
    if (t.ground && !s.ground) {
        const double ct = -Code(t.first), cs = Code(s.first, s.second);
        return {0.5 * Value(3, ct, cs), {}, 0.5 * Value(6, ct, cs)};
    }
    if (!t.ground && s.ground) {
        const double ct = Code(t.first, t.second), cs = -Code(s.first);
        return {2.0 * Value(4, ct, cs), {}, 2.0 * Value(7, ct, cs)};
    }
    const double ct = -Code(t.first), cs = -Code(s.first);
    return {Value(5, ct, cs), {}, Value(8, ct, cs)};
}

// A value rounded to single precision. Kept out of line: inlined into the
// loops below, GCC 12 at -O2 was seen to carry the sum of a rounded value and
// a double term without rounding the first value.
[[gnu::noinline]] complexf Rounded(complexd v) { return complexf(v); }

class BlockFillTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = AppSettings;
        InitEngineConstants();
        UseFreeSpaceRun(299792458.0);  // wavelength 1 m
        gSmooth = false;
        ResetCounters();
    }
    void TearDown() override
    {
        AppSettings = saved_;
        SetFillThreadCount(0);
        gIds.clear();
        gSmooth = false;
    }

    // A model with every kind of unknown: wires of both symmetric and
    // non-symmetric kinds, junctions of all four end-flag combinations, and
    // ground contacts at a wire start and at a wire end (ground at z = 0).
    static void BuildMixedModel(Model& m)
    {
        m.Add(MakeLinear({0, 0, 1}, {0, 0, 2}, 3, kFillWireRadius));  // a
        m.Add(MakeQuadratic({0, 0, 1}, {0.5, 0.1, 1.2}, {1, 0, 1}, 2,
                            kFillWireRadius));                        // b: starts of b and a
        m.Add(MakeLinear({0, 0, 3}, {0, 0, 2}, 2, kFillWireRadius));  // c: ends of c and a
        m.Add(MakeLinear({1, 0, 1}, {1, 0, 0}, 2,
                         kFillWireRadius));  // d: start at b's end, end grounded
        m.Add(MakeLinear({-1, 0, 1}, {0, 0, 1}, 1, kFillWireRadius));   // f: end at a's start
        m.Add(MakeLinear({2, 0, 0}, {2, 0.5, 1}, 3, kFillWireRadius));  // e: start grounded
        m.wires.BuildGroundConnections(m.contacts);
    }

    AppSettingsBlock saved_;
};

TEST_F(BlockFillTest, MixedModelJunctionsAndContactsAreAsBuilt)
{
    Model m;
    BuildMixedModel(m);
    NumberWires(m.wires);
    // The junction and contact records the fills below rely on.
    std::vector<std::array<int, 4>> junctions;
    for (const Connection* c = m.junctions.Head(); c != nullptr; c = c->Next)
        junctions.push_back({gIds[c->WireA], c->EndA, gIds[c->WireB], c->EndB});
    const std::vector<std::array<int, 4>> expectJ{
        {2, 0, 1, 0}, {3, 1, 1, 1}, {4, 0, 2, 1}, {5, 1, 1, 0}};
    EXPECT_EQ(junctions, expectJ);
    std::vector<std::array<int, 2>> contacts;
    for (const GNDConnection* g = m.contacts.Head(); g != nullptr; g = g->Next)
        contacts.push_back({gIds[g->GroundedWire], g->End});
    const std::vector<std::array<int, 2>> expectG{{4, 1}, {6, 0}};
    EXPECT_EQ(contacts, expectG);
}

// Every element of the matrix: the routine, the halves and the position
// (test m, source n at ZIndex(m, n, N)), for one and for many threads. Two
// spare unknowns behind the model (as line ports would be) stay untouched.
TEST_F(BlockFillTest, EveryElementComesFromItsRoutineWithTheRightHalves)
{
    Model m;
    BuildMixedModel(m);
    NumberWires(m.wires);
    const std::vector<Unknown> u = Unknowns(m);
    const std::size_t n = u.size();
    ASSERT_EQ(n, 13u + 4u + 2u);
    const std::size_t N = n + 2;
    ScopedElementRoutines fakes(kFakes);
    const double nan = std::numeric_limits<double>::quiet_NaN();

    for (unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        SetFillThreadCount(threads);
        std::vector<complexd> z(N * N, complexd(nan, nan));
        FillImpedanceMatrix(m.wires, m.junctions, m.contacts, z.data(),
                            static_cast<std::uint16_t>(N), AppSettings);
        for (std::size_t t = 0; t < N; ++t)
            for (std::size_t s = 0; s < N; ++s) {
                const complexd got = z[ZIndex(t, s, N)];
                if (t >= n || s >= n) {
                    EXPECT_TRUE(std::isnan(got.real())) << t << "," << s;
                    continue;
                }
                const Expected e = ExpectedElement(u[t], u[s]);
                ASSERT_EQ(got, e.first) << "test " << t << ", source " << s;
            }
    }
}

// The straight wire's self block costs n free-space elements (Toeplitz), the
// quadratic's n^2; the image pass and the slab pass always compute all pairs.
TEST_F(BlockFillTest, ToeplitzShortcutAndPassesPerEnvironment)
{
    struct Case {
        bool straight;
        std::int32_t env;
        std::uint8_t finiteSlab;
        int free, image, slab;
    };
    const Case cases[] = {
        {true, 0, 0, 5, 0, 0},   {false, 0, 0, 25, 0, 0},   {true, 1, 0, 5, 25, 0},
        {true, 2, 0, 5, 25, 0},  {true, 3, 0, 5, 25, 0},    {true, 0, 1, 5, 0, 0},
        {true, 3, 1, 5, 25, 25}, {false, 3, 1, 25, 25, 25},
    };
    ScopedElementRoutines fakes(kFakes);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "straight " << c.straight << " env " << c.env << " slab "
                                        << int(c.finiteSlab));
        AppSettings.EnvironmentKind = c.env;
        AppSettings.FiniteSlab = c.finiteSlab;
        Model m;
        if (c.straight)
            m.Add(MakeLinear({0, 0, 1}, {0, 0, 2}, 5, kFillWireRadius));
        else
            m.Add(MakeQuadratic({0, 0, 1}, {0.3, 0, 1.5}, {0, 0, 2}, 5, kFillWireRadius));
        NumberWires(m.wires);
        const Wire& w = *m.wires.Head();

        // The block filler alone, placed at offsets (2, 1) of a 7 x 7 block.
        std::vector<complexd> z(49, complexd(-1, -1));
        ResetCounters();
        FillWireSelfBlock(w, z.data(), 7, 2, 1);
        EXPECT_EQ(gFree, c.free);
        EXPECT_EQ(gImage, c.image);
        EXPECT_EQ(gSlab, c.slab);
        auto at = [&](std::size_t s, std::size_t j) { return z[ZIndex(2 + s, 1 + j, 7)]; };
        if (c.env == 0) {
            auto code = [&](std::size_t s, std::size_t j) {
                return Value(0, Code({&w, 1, std::uint16_t(s)}, {&w, 0, std::uint16_t(s + 1)}),
                             Code({&w, 1, std::uint16_t(j)}, {&w, 0, std::uint16_t(j + 1)}));
            };
            if (c.straight) {
                EXPECT_EQ(at(1, 3), code(0, 2));
                EXPECT_EQ(at(3, 1), code(0, 2));
                EXPECT_EQ(at(4, 4), code(0, 0));
                EXPECT_EQ(at(4, 0), code(0, 4));
            } else {
                EXPECT_EQ(at(1, 3), code(1, 3));
                EXPECT_EQ(at(3, 1), code(3, 1));
            }
        }
        // Nothing outside the block.
        int untouched = 0;
        for (const complexd& e : z)
            untouched += e == complexd(-1, -1);
        EXPECT_EQ(untouched, 49 - 25);

        // The whole-matrix fill costs the same on several threads.
        std::vector<complexd> whole(25);
        ResetCounters();
        SetFillThreadCount(4);
        FillImpedanceMatrix(m.wires, m.junctions, m.contacts, whole.data(), 5, AppSettings);
        EXPECT_EQ(gFree, c.free);
        EXPECT_EQ(gImage, c.image);
        EXPECT_EQ(gSlab, c.slab);
        for (std::size_t s = 0; s < 5; ++s)
            for (std::size_t j = 0; j < 5; ++j)
                EXPECT_EQ(whole[ZIndex(s, j, 5)], at(s, j));
    }
}

// Double elements are (first + image) + slab; single elements are each step
// rounded to complexf, the additions made in double precision. Ground-contact
// elements get the slab term only.
TEST_F(BlockFillTest, SingleTwinRoundsEveryStoredValue)
{
    Model m;
    BuildMixedModel(m);
    NumberWires(m.wires);
    const std::vector<Unknown> u = Unknowns(m);
    const std::size_t n = u.size();
    ScopedElementRoutines fakes(kFakes);
    gSmooth = true;
    struct Env {
        std::int32_t kind;
        std::uint8_t finiteSlab;
    };
    for (const Env env : {Env{0, 0}, Env{1, 0}, Env{3, 1}}) {
        SCOPED_TRACE(env.kind);
        AppSettings.EnvironmentKind = env.kind;
        AppSettings.FiniteSlab = env.finiteSlab;
        const bool image = env.kind != 0, slab = env.kind == 3 && env.finiteSlab == 1;
        SetFillThreadCount(3);
        std::vector<complexd> zd(n * n);
        std::vector<complexf> zf(n * n);
        FillImpedanceMatrix(m.wires, m.junctions, m.contacts, zd.data(),
                            static_cast<std::uint16_t>(n), AppSettings);
        FillImpedanceMatrixSingle(m.wires, m.junctions, m.contacts, zf.data(),
                                  static_cast<std::uint16_t>(n), AppSettings);
        for (std::size_t t = 0; t < n; ++t)
            for (std::size_t s = 0; s < n; ++s) {
                const Expected e = ExpectedElement(u[t], u[s]);
                complexd d = e.first;
                complexf f = Rounded(e.first);
                if (image && !u[t].ground && !u[s].ground) {
                    d += e.image;
                    f = Rounded(complexd(f) + e.image);
                }
                if (slab) {
                    d += e.slab;
                    f = Rounded(complexd(f) + e.slab);
                }
                ASSERT_EQ(zd[ZIndex(t, s, n)], d) << t << "," << s;
                ASSERT_EQ(zf[ZIndex(t, s, n)], f) << t << "," << s;
            }
        if (env.kind == 1) {
            // Somewhere the double rounding differs from rounding the double sum.
            int differ = 0;
            for (std::size_t i = 0; i < n * n; ++i)
                differ += zf[i] != complexf(zd[i]);
            EXPECT_GT(differ, 0);
        }
    }
}

// With the engine's own routines: a model over a perfect ground with
// junctions and contacts is filled completely (NaN prefill), the same bit for
// bit on one and on eight threads, and its single-precision twin holds the
// rounded values of the free-space matrix.
TEST_F(BlockFillTest, EngineFillIsCompleteAndIndependentOfThreads)
{
    Model m;
    m.Add(MakeLinear({0, 0, 0}, {0, 0, 0.3}, 9, kFillWireRadius));  // grounded start
    m.Add(MakeQuadratic({0, 0, 0.3}, {0.1, 0.05, 0.35}, {0.25, 0, 0.3}, 8, kFillWireRadius));
    m.Add(MakeLinear({0, 0, 0.3}, {-0.2, 0.1, 0.3}, 7, kFillWireRadius));
    m.wires.BuildGroundConnections(m.contacts);
    ASSERT_EQ(m.junctions.Count(), 2);
    ASSERT_EQ(m.contacts.Count(), 1);
    const std::size_t n = m.Unknowns();
    const std::size_t N = n + 1;
    const double nan = std::numeric_limits<double>::quiet_NaN();

    AppSettings.EnvironmentKind = 1;
    std::vector<complexd> one(N * N, complexd(nan, nan)), many(N * N, complexd(nan, nan));
    SetFillThreadCount(1);
    FillImpedanceMatrix(m.wires, m.junctions, m.contacts, one.data(), static_cast<std::uint16_t>(N),
                        AppSettings);
    SetFillThreadCount(8);
    FillImpedanceMatrix(m.wires, m.junctions, m.contacts, many.data(),
                        static_cast<std::uint16_t>(N), AppSettings);
    for (std::size_t t = 0; t < N; ++t)
        for (std::size_t s = 0; s < N; ++s) {
            const complexd e = one[ZIndex(t, s, N)];
            const bool inside = t < n && s < n;
            EXPECT_EQ(std::isfinite(e.real()) && std::isfinite(e.imag()), inside) << t << "," << s;
        }
    EXPECT_EQ(std::memcmp(one.data(), many.data(), one.size() * sizeof(complexd)), 0);

    std::vector<complexf> oneF(N * N, complexf(-7, -7)), manyF(N * N, complexf(-7, -7));
    SetFillThreadCount(1);
    FillImpedanceMatrixSingle(m.wires, m.junctions, m.contacts, oneF.data(),
                              static_cast<std::uint16_t>(N), AppSettings);
    SetFillThreadCount(8);
    FillImpedanceMatrixSingle(m.wires, m.junctions, m.contacts, manyF.data(),
                              static_cast<std::uint16_t>(N), AppSettings);
    EXPECT_EQ(std::memcmp(oneF.data(), manyF.data(), oneF.size() * sizeof(complexf)), 0);

    AppSettings.EnvironmentKind = 0;
    m.contacts.Clear();
    const std::size_t nf = m.Unknowns();
    std::vector<complexd> zd(nf * nf);
    std::vector<complexf> zf(nf * nf);
    FillImpedanceMatrix(m.wires, m.junctions, m.contacts, zd.data(), static_cast<std::uint16_t>(nf),
                        AppSettings);
    FillImpedanceMatrixSingle(m.wires, m.junctions, m.contacts, zf.data(),
                              static_cast<std::uint16_t>(nf), AppSettings);
    for (std::size_t i = 0; i < zd.size(); ++i)
        ASSERT_EQ(zf[i], complexf(zd[i])) << i;
}

// The system refuses thread starts after 0, 1, ..., 7 of them: the fill runs
// on the threads that started and the caller and gives the matrix of one
// thread, bit for bit, in both precisions; the shared pool keeps what started.
TEST_F(BlockFillTest, RefusedThreadStartsGiveTheSameMatrix)
{
    Model m;
    m.Add(MakeLinear({0, 0, 0}, {0, 0, 0.3}, 9, kFillWireRadius));
    m.Add(MakeQuadratic({0, 0, 0.3}, {0.1, 0.05, 0.35}, {0.25, 0, 0.3}, 8, kFillWireRadius));
    m.Add(MakeLinear({0, 0, 0.3}, {-0.2, 0.1, 0.3}, 7, kFillWireRadius));
    m.wires.BuildGroundConnections(m.contacts);
    AppSettings.EnvironmentKind = 1;
    const auto n = static_cast<std::uint16_t>(m.Unknowns());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::size_t size = std::size_t{n} * n;

    std::vector<complexd> one(size, complexd(nan, nan));
    std::vector<complexf> oneF(size);
    SetFillThreadCount(1);
    FillImpedanceMatrix(m.wires, m.junctions, m.contacts, one.data(), n, AppSettings);
    FillImpedanceMatrixSingle(m.wires, m.junctions, m.contacts, oneF.data(), n, AppSettings);

    constexpr unsigned kThreads = 8;
    SetFillThreadCount(kThreads);
    for (unsigned allowed = 0; allowed < kThreads; ++allowed) {
        SCOPED_TRACE(testing::Message() << allowed << " thread starts allowed");
        SharedWorkerPool().StopHelpers();
        std::vector<complexd> z(size, complexd(nan, nan));
        std::vector<complexf> zf(size, complexf(-7, -7));
        {
            const ScopedThreadStartLimit limit(allowed);
            ASSERT_NO_THROW(
                FillImpedanceMatrix(m.wires, m.junctions, m.contacts, z.data(), n, AppSettings));
            ASSERT_NO_THROW(FillImpedanceMatrixSingle(m.wires, m.junctions, m.contacts, zf.data(),
                                                      n, AppSettings));
        }
        EXPECT_EQ(SharedWorkerPool().Size(), allowed + 1);
        EXPECT_EQ(std::memcmp(z.data(), one.data(), size * sizeof(complexd)), 0);
        EXPECT_EQ(std::memcmp(zf.data(), oneF.data(), size * sizeof(complexf)), 0);
    }
    // Without the limit the next fill starts the rest.
    std::vector<complexd> z(size);
    FillImpedanceMatrix(m.wires, m.junctions, m.contacts, z.data(), n, AppSettings);
    EXPECT_EQ(SharedWorkerPool().Size(), kThreads);
    EXPECT_EQ(std::memcmp(z.data(), one.data(), size * sizeof(complexd)), 0);
}

// A stop request: set before the fill, nothing is computed; set by the first
// element, the threads take no further item and most of the matrix stays as
// it was.
std::atomic<int> gStopCounted{0};
std::atomic<bool> gStopFill{false};
BasisElementFn gStopEngineFree = nullptr;

complexd StoppingElement(const Wire* a, std::int32_t b, std::uint16_t c, const Wire* d,
                         std::int32_t e, std::uint16_t f, const Wire* g, std::int32_t h,
                         std::uint16_t i, const Wire* j, std::int32_t k, std::uint16_t l)
{
    if (gStopCounted.fetch_add(1) == 0)
        gStopFill = true;
    return gStopEngineFree(a, b, c, d, e, f, g, h, i, j, k, l);
}

TEST_F(BlockFillTest, AStopRequestEndsTheFillAtTheNextItem)
{
    Model m;
    m.Add(MakeQuadratic({0, 0, 0}, {0.3, 0.1, 0.4}, {0.6, 0, 0}, 64, kFillWireRadius));
    const auto n = static_cast<std::uint16_t>(m.Unknowns());
    const std::size_t size = std::size_t{n} * n;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    gStopEngineFree = EngineElementRoutines().FreeSpace;
    MatrixElementRoutines stopping = EngineElementRoutines();
    stopping.FreeSpace = &StoppingElement;
    ScopedElementRoutines routines(stopping);

    auto filled = [&](const std::vector<complexd>& z) {
        std::size_t count = 0;
        for (const complexd& e : z)
            count += std::isnan(e.real()) ? 0 : 1;
        return count;
    };
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        SetFillThreadCount(threads);
        std::vector<complexd> z(size, complexd(nan, nan));
        gStopCounted = 0;
        gStopFill = true;
        FillImpedanceMatrix(m.wires, m.junctions, m.contacts, z.data(), n, AppSettings, &gStopFill);
        EXPECT_EQ(gStopCounted.load(), 0);
        EXPECT_EQ(filled(z), 0u);

        gStopCounted = 0;
        gStopFill = false;
        FillImpedanceMatrix(m.wires, m.junctions, m.contacts, z.data(), n, AppSettings, &gStopFill);
        EXPECT_GT(filled(z), 0u);
        EXPECT_LT(filled(z), size / 2) << "the threads went on after the stop";

        gStopCounted = 0;
        gStopFill = false;
        FillImpedanceMatrix(m.wires, m.junctions, m.contacts, z.data(), n, AppSettings);
        EXPECT_EQ(filled(z), size) << "without a stop flag the fill is complete";
    }
}

TEST_F(BlockFillTest, MatrixSmallerThanTheModelIsRefused)
{
    Model m;
    m.Add(MakeLinear({0, 0, 0}, {0, 0, 1}, 4, kFillWireRadius));
    m.Add(MakeLinear({0, 0, 1}, {0, 1, 1}, 3, kFillWireRadius));  // one junction: 8 unknowns
    ScopedElementRoutines fakes(kFakes);
    NumberWires(m.wires);
    std::vector<complexd> z(64, complexd(5, 5));
    EXPECT_THROW(FillImpedanceMatrix(m.wires, m.junctions, m.contacts, z.data(), 7, AppSettings),
                 std::invalid_argument);
    for (const complexd& e : z)
        EXPECT_EQ(e, complexd(5, 5));
    EXPECT_EQ(gFree, 0);
    EXPECT_NO_THROW(
        FillImpedanceMatrix(m.wires, m.junctions, m.contacts, z.data(), 8, AppSettings));
}

}  // namespace
