// Wire checks: segment length, thickness and short segments; spacing between
// wires; duplicate deletion; the segment distance.
#include "model/Connections.h"
#include "model/ModelContainers.h"
#include "model/WireChecks.h"
#include "model/WireList.h"
#include "model/test_wire_support.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <unordered_set>
#include <vector>

using namespace wiretest;

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr platform::Color kPlain = 0x00808080;

template <typename W>
std::unique_ptr<Wire> Round(std::uint16_t n, double radius, const std::function<void(W&)>& set)
{
    auto w = std::make_unique<W>();
    w->SetSectionAndMaterial(n, SectionKind::Circular, radius, 0.0, 0.0, 1.0, 1.0, 0.0);
    set(*w);
    w->Color = kPlain;
    return w;
}

std::unique_ptr<Wire> CheckLine(const Wire::Point3& a, const Wire::Point3& b, std::uint16_t n,
                                double radius)
{
    return Round<Linear>(
        n, radius, [&](Linear& l) { l.SetByTwoPoints(a[0], a[1], a[2], b[0], b[1], b[2], true); });
}

// The spacing check by testing every pair A before B in list order, as
// WireChecks.h states it: the plain reference of the check's search through
// its grid. Only the distance of two chords and the coincident marks are the
// library's.
SpacingCheckCounts SpacingOfEveryPair(WireList& list)
{
    using Point = std::array<float, 3>;
    enum Rating { Clear, Warning, Error };
    const auto point = [](const Wire& w, double t) {
        Point p;
        w.PointAt(static_cast<float>(t), p[0], p[1], p[2]);
        return p;
    };
    const auto rate = [](const Point& p1, const Point& p2, const Point& q1, const Point& q2,
                         float s) {
        const float d = SegmentDistance(p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], q1[0], q1[1],
                                        q1[2], q2[0], q2[1], q2[2]);
        return d < s ? Error : d < 2.0f * s ? Warning : Clear;
    };
    std::vector<Wire*> wires;
    std::vector<std::vector<Point>> halves;  // segment i: points 2i, 2i + 1, 2i + 2
    for (Wire* w = list.Head(); w != nullptr; w = w->Next) {
        wires.push_back(w);
        halves.emplace_back();
        for (int k = 0; k <= 2 * w->N; ++k)
            halves.back().push_back(point(*w, w->T0 + (k + 1) * 0.5 * w->Step));
    }
    SpacingCheckCounts counts;
    std::unordered_set<const Wire*> warned;
    const auto mark = [&](Rating r, Wire& b) {
        if (r == Warning && b.Color != kCheckWarningColor && b.Color != kCheckErrorColor) {
            ++counts.warnings;
            warned.insert(&b);
            b.Color = kCheckWarningColor;
        } else if (r == Error) {
            if (b.Color != kCheckErrorColor) {
                ++counts.errors;
                if (warned.erase(&b) != 0)
                    --counts.warnings;
            }
            b.Color = kCheckErrorColor;
        }
    };
    for (std::size_t a = 0; a < wires.size(); ++a) {
        const Wire& wa = *wires[a];
        for (std::size_t b = a + 1; b < wires.size(); ++b) {
            Wire& wb = *wires[b];
            const float s = static_cast<float>(wa.EquivalentRadius + wb.EquivalentRadius);
            Rating r = Clear;
            if (wa.Kind == WireKind::Linear && wb.Kind == WireKind::Linear) {
                r = rate(point(wa, wa.T0 + 0.5 * wa.Step), point(wa, wa.T1 - 0.5 * wa.Step),
                         point(wb, wb.T0 + 0.5 * wb.Step), point(wb, wb.T1 - 0.5 * wb.Step), s);
            } else {
                // Segment by segment, then half by half: the first half pair
                // that warns or errs settles the pair.
                const std::vector<Point>& p = halves[a];
                const std::vector<Point>& q = halves[b];
                for (std::size_t i = 0; r == Clear && i < wa.N; ++i)
                    for (std::size_t j = 0; r == Clear && j < wb.N; ++j)
                        for (std::size_t h = 0; r == Clear && h < 4; ++h) {
                            const std::size_t u = 2 * i + h / 2, v = 2 * j + h % 2;
                            r = rate(p[u], p[u + 1], q[v], q[v + 1], s);
                        }
            }
            mark(r, wb);
        }
        ++counts.wiresChecked;
    }
    const CoincidentWireMarks coincident = MarkCoincidentWires(list);
    for (std::size_t i = 0; i < wires.size(); ++i)
        if (coincident.inPair[i] != 0)
            mark(Error, *wires[i]);
    return counts;
}

// Settings with a check wavelength of exactly 1 m.
class WireChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppSettings.MaxWaveNumber = kTwoPi;
        AppSettings.ExactKernel = 0;
        AppSettings.EnvironmentKind = 0;
    }
    void TearDown() override { CurrentWire = nullptr; }

    Wire* Add(std::unique_ptr<Wire> w)
    {
        Wire* raw = w.get();
        list.Append(std::move(w));
        return raw;
    }

    SettingsGuard guard;
    ConnectList connections;
    WireList list;
};

std::vector<int> Counts(const IndividualCheckCounts& c)
{
    return {c.segmentLengthWarnings, c.segmentLengthErrors, c.thicknessWarnings, c.thicknessErrors,
            c.shortSegmentWarnings,  c.shortSegmentErrors,  c.wiresChecked};
}

// ---------------------------------------------------------------------------
// Individual check
// ---------------------------------------------------------------------------

TEST_F(WireChecks, SegmentLengthLimitsAreAFifthAndATenthOfTheWavelength)
{
    struct Case {
        std::uint16_t n;  // segments of a 1 m line: segment length 1 / (n + 1)
        std::vector<int> counts;
        platform::Color color;
    };
    const Case cases[] = {
        {9, {0, 0, 0, 0, 0, 0, 1}, kPlain},              // exactly 0.1 lambda: passes
        {8, {1, 0, 0, 0, 0, 0, 1}, kCheckWarningColor},  // 0.111 lambda
        {4, {1, 0, 0, 0, 0, 0, 1}, kCheckWarningColor},  // exactly 0.2 lambda: a warning
        {3, {0, 1, 0, 0, 0, 0, 1}, kCheckErrorColor},    // 0.25 lambda
    };
    for (const Case& c : cases) {
        WireList one;
        one.Append(CheckLine({0, 0, 0}, {1, 0, 0}, c.n, 1e-3));
        Wire* head = one.Head();
        EXPECT_EQ(Counts(CheckIndividualWires(one)), c.counts) << c.n;
        EXPECT_EQ(head->Color, c.color) << c.n;
    }
}

TEST_F(WireChecks, ThicknessLimitsAreFortyAndTwentyRadiiPerWavelength)
{
    AppSettings.ExactKernel = 1;  // no short-segment test
    Wire* pass = Add(CheckLine({0, 0, 0}, {0.5, 0, 0}, 9, 1.0 / 40));
    Wire* warn = Add(CheckLine({0, 1, 0}, {0.5, 1, 0}, 9, 1.0 / 20));
    Wire* fail = Add(CheckLine({0, 2, 0}, {0.5, 2, 0}, 9, 0.06));
    EXPECT_EQ(Counts(CheckIndividualWires(list)), (std::vector<int>{0, 0, 1, 1, 0, 0, 3}));
    EXPECT_EQ(pass->Color, kPlain);
    EXPECT_EQ(warn->Color, kCheckWarningColor);
    EXPECT_EQ(fail->Color, kCheckErrorColor);
}

TEST_F(WireChecks, ShortSegmentsAreCheckedOnlyWithoutTheExactKernel)
{
    // Segments of 0.05 m: ratios 1.0 (passes), 0.833 (warning), 0.5 (error).
    Add(CheckLine({0, 0, 0}, {0.5, 0, 0}, 9, 0.05 - 1e-12));
    Add(CheckLine({0, 1, 0}, {0.5, 1, 0}, 9, 0.06));
    Add(CheckLine({0, 2, 0}, {0.5, 2, 0}, 9, 0.1 - 1e-12));
    AppSettings.ExactKernel = 1;
    EXPECT_EQ(Counts(CheckIndividualWires(list)), (std::vector<int>{0, 0, 1, 2, 0, 0, 3}));
    AppSettings.ExactKernel = 0;
    EXPECT_EQ(Counts(CheckIndividualWires(list)), (std::vector<int>{0, 0, 1, 2, 1, 1, 3}));
}

TEST_F(WireChecks, ACircleIsJudgedOnItsOwnSegments)
{
    // Circumference 1.2 m in 5 segments of 0.24 m: an error (one step of
    // 1.2 / 6 would have been only a warning).
    Wire* c = Add(Round<Circle>(5, 1e-3, [](Circle& w) {
        w.SetByCenterRadiusAngles(0, 0, 0, 1.2 / kTwoPi, 0, 0, 0, true);
    }));
    EXPECT_EQ(Counts(CheckIndividualWires(list)), (std::vector<int>{0, 1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(c->Color, kCheckErrorColor);
}

TEST_F(WireChecks, QuadraticsAreJudgedOnTheirLongestStep)
{
    // x(t) = 1.6 t^2 - 0.6 t: the first of the five steps is 0.0565 m long,
    // the last 0.456 m.
    Add(Round<Quadratic>(
        4, 1e-3, [](Quadratic& w) { w.SetByThreePoints(0, 0, 0, 0.1, 0, 0, 1, 0, 0, true); }));
    EXPECT_EQ(Counts(CheckIndividualWires(list)), (std::vector<int>{0, 1, 0, 0, 0, 0, 1}));
}

TEST_F(WireChecks, AWarningNeverTurnsARedWireYellow)
{
    // Segment 0.25 lambda (error), then lambda / r = 25 (warning).
    Wire* w = Add(CheckLine({0, 0, 0}, {1, 0, 0}, 3, 0.04));
    EXPECT_EQ(Counts(CheckIndividualWires(list)), (std::vector<int>{0, 1, 1, 0, 0, 0, 1}));
    EXPECT_EQ(w->Color, kCheckErrorColor);
}

// ---------------------------------------------------------------------------
// Spacing check
// ---------------------------------------------------------------------------

TEST_F(WireChecks, CollinearLinesJoinedEndToEndAreHalfASegmentEachApart)
{
    // Segments of 0.2 m: the represented segments are 0.2 m apart.
    struct Case {
        double radius;
        int warnings, errors;
        platform::Color color;
    };
    for (const Case& c : {Case{0.04, 0, 0, kPlain}, Case{0.06, 1, 0, kCheckWarningColor},
                          Case{0.12, 0, 1, kCheckErrorColor}}) {
        WireList pair;
        pair.Append(CheckLine({0, 0, 0}, {1, 0, 0}, 4, c.radius));
        pair.Append(CheckLine({1, 0, 0}, {2, 0, 0}, 4, c.radius));
        const SpacingCheckCounts counts = CheckWireSpacing(pair);
        EXPECT_EQ(counts.warnings, c.warnings) << c.radius;
        EXPECT_EQ(counts.errors, c.errors) << c.radius;
        EXPECT_EQ(counts.wiresChecked, 2);
        EXPECT_EQ(pair.Head()->Color, kPlain) << "only the later wire is marked";
        EXPECT_EQ(pair.Head()->Next->Color, c.color) << c.radius;
    }
}

TEST_F(WireChecks, AMarkedWireCountsAtMostOnce)
{
    // C lies 0.17 m from A (warning against s = 0.1) and 0.08 m from B (error,
    // and along it over its length: B is in error too); A and B are 0.25 m
    // apart.
    Wire* a = Add(CheckLine({0, 0, 0}, {1, 0, 0}, 4, 0.05));
    Wire* b = Add(CheckLine({0, 0.25, 0}, {1, 0.25, 0}, 4, 0.05));
    Wire* c = Add(CheckLine({0, 0.17, 0.0}, {1, 0.17, 0.0}, 4, 0.05));
    SpacingCheckCounts counts = CheckWireSpacing(list);
    EXPECT_EQ(counts.warnings, 0);
    EXPECT_EQ(counts.errors, 2);
    EXPECT_EQ(a->Color, kPlain);
    EXPECT_EQ(b->Color, kCheckErrorColor);
    EXPECT_EQ(c->Color, kCheckErrorColor);

    // Already red: nothing is counted again.
    counts = CheckWireSpacing(list);
    EXPECT_EQ(counts.warnings, 0);
    EXPECT_EQ(counts.errors, 0);
    EXPECT_EQ(counts.wiresChecked, 3);
}

TEST_F(WireChecks, AWireYellowFromTheIndividualCheckMovesToTheErrorsWithoutUnderflow)
{
    // The two lie along each other within their radii: both are in error.
    Wire* a = Add(CheckLine({0, 0, 0}, {1, 0, 0}, 9, 0.02));
    Wire* b = Add(CheckLine({0, 0.03, 0}, {1, 0.03, 0}, 9, 0.02));
    b->Color = kCheckWarningColor;
    const SpacingCheckCounts counts = CheckWireSpacing(list);
    EXPECT_EQ(counts.warnings, 0);
    EXPECT_EQ(counts.errors, 2);
    EXPECT_EQ(a->Color, kCheckErrorColor);
    EXPECT_EQ(b->Color, kCheckErrorColor);

    // A yellow wire that only warns again is not counted.
    WireList other;
    other.Append(CheckLine({0, 0, 0}, {1, 0, 0}, 9, 0.02));
    other.Append(CheckLine({0, 0.06, 0}, {1, 0.06, 0}, 9, 0.02));
    other.Head()->Next->Color = kCheckWarningColor;
    const SpacingCheckCounts again = CheckWireSpacing(other);
    EXPECT_EQ(again.warnings, 0);
    EXPECT_EQ(again.errors, 0);
}

// Both wires of a coincident pair are in error, counted once each, by the
// grid and by every pair alike.
TEST_F(WireChecks, BothWiresOfACoincidentPairAreInError)
{
    const platform::Color red = kCheckErrorColor;
    struct Case {
        const char* name;
        std::vector<Wire::Point3> starts;  // lines of 1 m along x, r = 1 mm
        platform::Color firstColor;        // of the first wire before the check
        int warnings, errors;
        std::vector<platform::Color> colors;
    };
    const Case cases[] = {
        {"a wire and its copy", {{0, 0, 0}, {0, 0, 0}}, kPlain, 0, 2, {red, red}},
        {"a wire 1.5 s from another, and its copy",
         {{0, 0, 0}, {0, 0.003, 0}, {0, 0.003, 0}},
         kPlain,
         0,
         2,
         {kPlain, red, red}},
        {"a wire red before, and its copy", {{0, 0, 0}, {0, 0, 0}}, red, 0, 1, {red, red}},
        {"a wire yellow before, and its copy",
         {{0, 0, 0}, {0, 0, 0}},
         kCheckWarningColor,
         0,
         2,
         {red, red}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WireList grid, every;
        for (WireList* l : {&grid, &every}) {
            for (const Wire::Point3& p : c.starts)
                l->Append(CheckLine(p, {p[0] + 1, p[1], p[2]}, 9, 1e-3));
            l->Head()->Color = c.firstColor;
        }
        for (const SpacingCheckCounts& counts :
             {CheckWireSpacing(grid), SpacingOfEveryPair(every)}) {
            EXPECT_EQ(counts.warnings, c.warnings);
            EXPECT_EQ(counts.errors, c.errors);
        }
        std::vector<platform::Color> colors, everyColors;
        for (const Wire* w = grid.Head(); w != nullptr; w = w->Next)
            colors.push_back(w->Color);
        for (const Wire* w = every.Head(); w != nullptr; w = w->Next)
            everyColors.push_back(w->Color);
        EXPECT_EQ(colors, c.colors);
        EXPECT_EQ(everyColors, c.colors);
    }
}

TEST_F(WireChecks, CurvedWiresAreComparedSegmentHalfBySegmentHalf)
{
    // A circle of radius 0.5 about the origin in the xy plane and a vertical
    // line through (0.5 + gap, 0, z).
    struct Case {
        double gap;
        int warnings, errors;
    };
    for (const Case& c : {Case{0.3, 0, 0}, Case{0.03, 1, 0}, Case{0.01, 0, 1}}) {
        WireList pair;
        pair.Append(Round<Circle>(
            36, 0.01, [](Circle& w) { w.SetByCenterRadiusAngles(0, 0, 0, 0.5, 0, 0, 0, true); }));
        pair.Append(CheckLine({0.5 + c.gap, 0, -0.5}, {0.5 + c.gap, 0, 0.5}, 9, 0.01));
        const SpacingCheckCounts counts = CheckWireSpacing(pair);
        EXPECT_EQ(counts.warnings, c.warnings) << c.gap;
        EXPECT_EQ(counts.errors, c.errors) << c.gap;
    }
}

// The check finds its pairs through a grid; it must mark and count exactly
// what testing every pair does, on models where pairs sit right at the
// thresholds, on crowded and spread-out models, and with a wire far away.
TEST_F(WireChecks, SpacingThroughTheGridEqualsEveryPair)
{
    auto stackedCircles = [](WireList& l) {
        // Loops 0.05 m apart: radii 0.01 to 0.03 put neighbours around 2 s.
        for (int k = 0; k < 30; ++k)
            l.Append(Round<Circle>(40, 0.01 + 0.001 * (k % 21), [k](Circle& w) {
                w.SetByCenterRadiusAngles(0, 0, 0.05 * k, 0.5, 0, 0, 0, true);
            }));
    };
    auto scatteredLines = [](WireList& l) {
        // A fixed pseudo-random scatter of short lines in a 2 m cube.
        std::uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) / 16777216.0;
        };
        for (int k = 0; k < 120; ++k) {
            const Wire::Point3 a{2 * next(), 2 * next(), 2 * next()};
            const Wire::Point3 b{a[0] + 0.3 * next(), a[1] + 0.3 * next(), a[2] + 0.3 * next()};
            l.Append(CheckLine(a, b, static_cast<std::uint16_t>(1 + k % 7), 0.005 + 0.03 * next()));
        }
    };
    auto mixedAndFar = [&](WireList& l) {
        stackedCircles(l);
        for (int k = 0; k < 10; ++k)
            l.Append(CheckLine({0.5 + 0.015 * k, 0, -0.2}, {0.5 + 0.015 * k, 0, 1.6}, 30, 0.004));
        l.Append(CheckLine({1e9, 0, 0}, {1e9, 0, 1}, 3, 0.01));
        l.Append(CheckLine({0, 0, 0}, {0, 0, 1e8}, 2, 0.01));
    };
    auto nearCopies = [](WireList& l) {
        // Copies moved by 12.5 nm, all in error with each other; wires 1.5 s
        // and 3 s beside them, and more copies after those: once every later
        // wire is red the check passes over the rest of the pairs.
        for (int k = 0; k < 30; ++k)
            l.Append(CheckLine({1.25e-8 * k, 0, 0}, {1.25e-8 * k, 0, 1}, 9, 1e-3));
        for (int k = 1; k <= 2; ++k)
            l.Append(CheckLine({0.003 * k, 0, 0}, {0.003 * k, 0, 1}, 9, 1e-3));
        for (int k = 0; k < 10; ++k)
            l.Append(CheckLine({0, 1.25e-8 * k, 0}, {0, 1.25e-8 * k, 1}, 9, 1e-3));
        l.Append(CheckLine({0.0095, 0, 0}, {0.0095, 0, 1}, 9, 1e-3));
    };
    struct Case {
        const char* name;
        std::function<void(WireList&)> build;
    };
    const Case cases[] = {{"stacked circles", stackedCircles},
                          {"scattered lines", scatteredLines},
                          {"circles, lines and far wires", mixedAndFar},
                          {"near copies and wires beside them", nearCopies}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WireList grid, every;
        c.build(grid);
        c.build(every);
        const QStringList coincident = CoincidentWireNotes(grid);
        QStringList notes{"before"};
        const SpacingCheckCounts a = CheckWireSpacing(grid, &notes);
        const SpacingCheckCounts b = SpacingOfEveryPair(every);
        EXPECT_EQ(notes, coincident) << "an ordinary deck stays within the bound of work";
        EXPECT_EQ(a.warnings, b.warnings);
        EXPECT_EQ(a.errors, b.errors);
        EXPECT_EQ(a.wiresChecked, b.wiresChecked);
        EXPECT_GT(b.warnings, 0) << "the fixture has warnings to find";
        const Wire* x = grid.Head();
        for (const Wire* y = every.Head(); y != nullptr; y = y->Next, x = x->Next)
            EXPECT_EQ(x->Color, y->Color);
    }
}

// Stopped at its bound of work at wire w, the check has rated every pair of
// a wire before w as the whole check does, and its note says where it
// stopped.
TEST_F(WireChecks, TheNoteSaysWhereTheSpacingChecksBoundOfWorkStoppedIt)
{
    // Eight parallel lines 0.15 m apart with s = 0.1: each warns against the
    // one before it; the last two coincide.
    const auto build = [](WireList& l) {
        for (int k = 0; k < 7; ++k)
            l.Append(CheckLine({0, 0.15 * k, 0}, {1, 0.15 * k, 0}, 4, 0.05));
        l.Append(CheckLine({0, 0.9, 0}, {1, 0.9, 0}, 4, 0.05));
    };
    WireList whole;
    build(whole);
    QStringList wholeNotes;
    const SpacingCheckCounts all = CheckWireSpacing(whole, &wholeNotes);
    const QStringList coincident = CoincidentWireNotes(whole);
    ASSERT_EQ(wholeNotes, coincident);
    ASSERT_EQ(coincident.size(), 1);
    EXPECT_EQ(all.warnings, 5);
    EXPECT_EQ(all.errors, 2);
    int lastStop = 1;
    std::uint64_t bound = 0;
    for (;; ++bound) {
        SCOPED_TRACE(bound);
        WireList part;
        build(part);
        QStringList notes;
        const SpacingCheckCounts counts = CheckWireSpacing(part, &notes, bound);
        if (notes.size() == 1) {
            EXPECT_EQ(counts.wiresChecked, 8);
            EXPECT_EQ(counts.warnings, all.warnings);
            EXPECT_EQ(counts.errors, all.errors);
            break;
        }
        ASSERT_EQ(notes.size(), 2);
        EXPECT_EQ(notes[0], coincident[0]) << "the coincident pair is still named";
        const int at = counts.wiresChecked + 1;
        EXPECT_GE(at, lastStop);
        lastStop = at;
        EXPECT_EQ(notes[1], QStringLiteral("The spacing of wires is rated before wire %1, but the "
                                           "check stopped at its bound of work at wire %1 of 8: "
                                           "too many wires lie near each other to look at them "
                                           "all.")
                                .arg(at));
        // The wires up to w are rated as by the whole check, and the
        // coincident pair is in error all the same.
        const Wire* x = part.Head();
        const Wire* y = whole.Head();
        for (int k = 1; k <= 8; ++k, x = x->Next, y = y->Next)
            if (k <= at || k >= 7) {
                EXPECT_EQ(x->Color, y->Color) << k;
            }
        ASSERT_LT(bound, 100000u) << "the check never ran to its end";
    }
    EXPECT_GT(lastStop, 2) << "the bounds stopped the check at several wires";
}

// ---------------------------------------------------------------------------
// Duplicates
// ---------------------------------------------------------------------------

TEST_F(WireChecks, DuplicatesAreDeletedInEitherDirection)
{
    list.SetConnectList(&connections);
    Add(CheckLine({0, 0, 0}, {1, 0, 0}, 5, 1e-3));
    Add(CheckLine({1, 0, 0}, {0, 0, 0.0015}, 5, 1e-3));  // reversed, within 2 r
    Add(Round<Quadratic>(
        5, 1e-3, [](Quadratic& w) { w.SetByThreePoints(0, 0, 0, 0.5, 0, 0, 1, 0, 0, true); }));
    Add(CheckLine({0, 0, 0}, {1, 0, 0}, 5, 1e-3));
    Add(CheckLine({0, 0, 0}, {1, 0, 0.0025}, 5, 1e-3));  // end 2.5 r away: kept
    CurrentWire = list.Head();
    EXPECT_TRUE(HasDuplicateWires(list));
    EXPECT_EQ(list.WireCount(), 5u);
    const DuplicateCounts counts = DeleteDuplicateWires(list, connections);
    EXPECT_EQ(counts.deleted, 2);
    EXPECT_EQ(counts.remaining, 3);
    EXPECT_EQ(list.WireCount(), 3u);
    EXPECT_FALSE(HasDuplicateWires(list));
    EXPECT_EQ(CurrentWire, nullptr);
    EXPECT_EQ(list.Head()->Next->Kind, WireKind::Quadratic);
    EXPECT_EQ(list.Head()->Next->Next->End[2], 0.0025);
    EXPECT_EQ(list.Total(), 15);
}

TEST_F(WireChecks, CirclesAreDuplicatesOnlyWhenTheyRunTheSameLoop)
{
    // All start at (1, 0, 0).
    Add(Round<Circle>(8, 1e-3,
                      [](Circle& w) { w.SetByThreePoints(1, 0, 0, 0, 1, 0, -1, 0, 0, true); }));
    // Crossed loop about the same centre: same start and middle point.
    Wire* crossed = Add(Round<Circle>(
        8, 1e-3, [](Circle& w) { w.SetByThreePoints(1, 0, 0, 0, 0, 1, -1, 0, 0, true); }));
    // The first loop run the other way round: a duplicate.
    Add(Round<Circle>(8, 1e-3,
                      [](Circle& w) { w.SetByThreePoints(1, 0, 0, 0, -1, 0, -1, 0, 0, true); }));
    // Same start, other centre: a different middle point.
    Wire* shifted = Add(Round<Circle>(
        8, 1e-3, [](Circle& w) { w.SetByThreePoints(1, 0, 0, 2, 1, 0, 3, 0, 0, true); }));
    // The first loop once more, from its definition by angles.
    Add(Round<Circle>(8, 1e-3,
                      [](Circle& w) { w.SetByCenterRadiusAngles(0, 0, 0, 1, 0, 0, 0, true); }));
    const DuplicateCounts counts = DeleteDuplicateWires(list, connections);
    EXPECT_EQ(counts.deleted, 2);
    EXPECT_EQ(counts.remaining, 3);
    ASSERT_EQ(list.WireCount(), 3u);
    EXPECT_EQ(list.Head()->Next, crossed);
    EXPECT_EQ(crossed->Next, shifted);
}

// ---------------------------------------------------------------------------
// Segment distance
// ---------------------------------------------------------------------------

TEST(SegmentDistance, ShortestDistanceBetweenTwoSegments)
{
    struct Case {
        const char* what;
        float p[6], q[6];
        float expected;
    };
    const Case cases[] = {
        {"parallel side by side", {0, 0, 0, 1, 0, 0}, {0, 1, 0, 1, 1, 0}, 1.0f},
        {"collinear with a gap", {0, 0, 0, 1, 0, 0}, {2, 0, 0, 3, 0, 0}, 1.0f},
        {"collinear reversed beyond", {0, 0, 0, 1, 0, 0}, {3, 0, 0, 2, 0, 0}, 1.0f},
        {"parallel behind the start", {0, 0, 0, 1, 0, 0}, {-2, 1, 0, -3, 1, 0}, std::sqrt(5.0f)},
        {"parallel reaching past both ends", {0, 0, 0, 1, 0, 0}, {-1, 2, 0, 2, 2, 0}, 2.0f},
        {"parallel overlapping", {0, 0, 0, 2, 0, 0}, {1.5, 0, 0.5, 3, 0, 0.5}, 0.5f},
        {"skew, crossing above", {-1, 0, 0, 1, 0, 0}, {0, -1, 0.5, 0, 1, 0.5}, 0.5f},
        {"foot of an end", {0, 0, 0, 2, 0, 0}, {1, 1, 0, 1, 3, 0}, 1.0f},
        {"end to end", {0, 0, 0, 1, 0, 0}, {2, 1, 0, 2, 2, 0}, std::sqrt(2.0f)},
        {"touching", {0, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 1, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        const float d = SegmentDistance(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.q[0],
                                        c.q[1], c.q[2], c.q[3], c.q[4], c.q[5]);
        EXPECT_NEAR(d, c.expected, 1e-6f) << c.what;
        const float swapped = SegmentDistance(c.q[0], c.q[1], c.q[2], c.q[3], c.q[4], c.q[5],
                                              c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5]);
        EXPECT_NEAR(swapped, c.expected, 1e-6f) << c.what << " (swapped)";
    }
}

// ---------------------------------------------------------------------------
// Touches at inner segment ends
// ---------------------------------------------------------------------------

// A bar of 4 segments from (0,0,0) to (1,0,0) (inner ends at x = 0.25, 0.5,
// 0.75; join tolerance 0.25 mm) and a second wire placed by the case.
TEST_F(WireChecks, TouchesAtInnerSegmentEndsAreNamedOnceEach)
{
    struct Case {
        const char* name;
        Wire::Point3 a, b;
        std::uint16_t n;
        QStringList notes;
    };
    const Case cases[] = {
        {"T on the middle node",
         {0.5, 0, 0},
         {0.5, 0, 1},
         3,
         {"Wire 2 ends on wire 1 between its segments 2 and 3 without a junction."}},
        {"T within the tolerance of a node",
         {0.75 + 1e-4, 1e-4, 0},
         {0.75, 0, -1},
         3,
         {"Wire 2 ends on wire 1 between its segments 3 and 4 without a junction."}},
        {"T on the end node", {1, 0, 0}, {1, 0, 1}, 3, {}},
        {"T just beyond the tolerance", {0.5 + 3e-4, 0, 0}, {0.5 + 3e-4, 0, 1}, 3, {}},
        {"T mid-segment", {0.4, 0, 0}, {0.4, 0, 1}, 3, {}},
        {"crossing at inner nodes of both",
         {0.25, -0.5, 0},
         {0.25, 0.5, 0},
         2,
         {"Wires 1 and 2 cross at inner segment ends without a junction (wire 1 between its "
          "segments 1 and 2)."}},
        {"crossing at an inner node of one only", {0.25, -0.5, 0}, {0.25, 0.5, 0}, 3, {}},
        {"passing 1 mm above a node", {0.5, -0.5, 0.001}, {0.5, 0.5, 0.001}, 2, {}},
        {"lying along the bar",
         {0.25, 0, 0},
         {0.75, 0, 0},
         2,
         // Its ends lie on the bar's inner nodes; along each other is no crossing.
         {"Wire 2 ends on wire 1 between its segments 1 and 2 without a junction.",
          "Wire 2 ends on wire 1 between its segments 3 and 4 without a junction."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WireList model;
        model.Append(CheckLine({0, 0, 0}, {1, 0, 0}, 4, 1e-3));
        model.Append(CheckLine(c.a, c.b, c.n, 1e-3));
        EXPECT_EQ(InnerJoinNotes(model), c.notes);
    }
}

// Meeting points of several wires, and touches on wires of every class:
// each point gives one note, whatever the number of wires meeting there.
TEST_F(WireChecks, EveryPointWhereWiresMeetGivesOneNote)
{
    using Make = std::function<std::unique_ptr<Wire>()>;
    const auto line = [](Wire::Point3 a, Wire::Point3 b, std::uint16_t n) -> Make {
        return [=] { return CheckLine(a, b, n, 1e-3); };
    };
    // A wire of two segments through the origin, turned by `degrees` about z.
    const auto spoke = [&](double degrees) {
        const double a = degrees * std::numbers::pi / 180.0;
        return line({-std::cos(a), -std::sin(a), 0}, {std::cos(a), std::sin(a), 0}, 2);
    };
    struct Case {
        const char* name;
        std::vector<Make> wires;
        QStringList notes;
    };
    const std::vector<Case> cases = {
        {"five wires crossing at their middles",
         {spoke(0), spoke(36), spoke(72), spoke(108), spoke(144)},
         {"Wires 1, 2, 3, 4 and 5 cross at inner segment ends without a junction (wire 1 between "
          "its segments 1 and 2)."}},
        {"three wires ending on one node",
         {line({0, 0, 0}, {1, 0, 0}, 4), line({0.5, 0, 0}, {0.5, 0, 1}, 3),
          line({0.5, 0, 0}, {0.5, 1, 0}, 3), line({0.5, 0, 0}, {0.5, 0, -1}, 3)},
         {"Wires 2, 3 and 4 end on wire 1 between its segments 2 and 3 without a junction."}},
        {"a wire ending where two cross",
         {spoke(0), spoke(90), line({0, 0, 0}, {0, 0, 1}, 3)},
         {"Wire 3 ends on wires 1 and 2 at inner segment ends without a junction (wire 1 "
          "between its segments 1 and 2)."}},
        {"a wire ending on an arc",
         {[] {
              return Round<ArcCurve>(12, 1e-3, [](ArcCurve& w) {
                  w.SetByThreePoints(0.5, 0, 0, 0.5 * std::sqrt(0.5), 0, 0.5 * std::sqrt(0.5), -0.5,
                                     0, 0, true);
              });
          },
          line({0, 0, 0.5}, {0, 0, 0.75}, 5)},
         {"Wire 2 ends on wire 1 between its segments 6 and 7 without a junction."}},
        {"a wire ending on a circle",
         {[] {
              return Round<Circle>(8, 1e-3, [](Circle& w) {
                  w.SetByCenterRadiusAngles(0, 0, 0, 0.5, 0, 0, 0, true);
              });
          },
          line({0, 0.5, 0}, {0, 0.5, 1}, 3)},
         {"Wire 2 ends on wire 1 between its segments 2 and 3 without a junction."}},
        {"a straight wire crossing a helix",
         {[] {
              return Round<Helix>(16, 1e-3, [](Helix& w) {
                  w.SetByStartRadiusPitchTurns(0.1, 0, 0, 0.1, 0.25, 2, 0, 0, 0, true);
              });
          },
          line({0, 0, 0.25}, {0.2, 0, 0.25}, 2)},
         {"Wires 1 and 2 cross at inner segment ends without a junction (wire 1 between its "
          "segments 8 and 9)."}},
        {"a wire ending on a spiral",
         {[] {
              return Round<Archspiral>(4, 1e-3, [](Archspiral& w) {
                  w.SetByStartRadiusPitchTurns(0.2, 0, 0, 0.2, 0.1, 1, 0, 0, 0, true);
              });
          },
          line({-0.25, 0, 0}, {-0.25, 0, 1}, 3)},
         {"Wire 2 ends on wire 1 between its segments 2 and 3 without a junction."}},
        {"a wire ending on a quadratic",
         {[] {
              return Round<Quadratic>(2, 1e-3, [](Quadratic& w) {
                  w.SetByThreePoints(0, 0, 0, 0.5, 0.5, 0, 1, 0, 0, true);
              });
          },
          line({0.5, 0.5, 0}, {0.5, 0.5, 1}, 3)},
         {"Wire 2 ends on wire 1 between its segments 1 and 2 without a junction."}},
        {"wires lying along each other",
         {line({0, 0, 0}, {1, 0, 0}, 4), line({0, 0, 0}, {1, 0, 0}, 2)},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.Clear();
        for (const Make& make : c.wires)
            Add(make());
        EXPECT_EQ(InnerJoinNotes(list), c.notes);
    }
}

// Touches as warnings of the spacing check: both wires of a T turn yellow
// and count, a wire already marked counts nothing more (and a red one stays
// red), a T on the bar's end is a junction.
TEST_F(WireChecks, TouchesAreWarningsOnEveryWireThatMeets)
{
    struct Case {
        const char* name;
        double stemX;
        platform::Color barBefore, stemBefore;
        std::uint16_t warnings;
        platform::Color barAfter, stemAfter;
        int notes;
    };
    const Case cases[] = {
        {"plain T", 0.3, kPlain, kPlain, 2, kCheckWarningColor, kCheckWarningColor, 1},
        {"bar already red", 0.3, kCheckErrorColor, kPlain, 1, kCheckErrorColor, kCheckWarningColor,
         1},
        {"stem already yellow", 0.3, kPlain, kCheckWarningColor, 1, kCheckWarningColor,
         kCheckWarningColor, 1},
        {"T on the bar's end", 1.0, kPlain, kPlain, 0, kPlain, kPlain, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.Clear();
        Wire* bar = Add(CheckLine({0, 0, 0}, {1, 0, 0}, 10, 1e-3));
        Wire* stem = Add(CheckLine({c.stemX, 0, 0}, {c.stemX, 0, 0.5}, 5, 1e-3));
        bar->Color = c.barBefore;
        stem->Color = c.stemBefore;
        SpacingCheckCounts counts;
        counts.warnings = 3;
        const QStringList notes = MarkInnerJoinWarnings(list, counts);
        EXPECT_EQ(counts.warnings, 3 + c.warnings);
        EXPECT_EQ(counts.errors, 0);
        EXPECT_EQ(bar->Color, c.barAfter);
        EXPECT_EQ(stem->Color, c.stemAfter);
        EXPECT_EQ(notes.size(), c.notes);
        EXPECT_EQ(notes, InnerJoinNotes(list));
    }
}

// A star of 2000 wires crossing at one node is one point with 2000 touched
// nodes, one per wire in list order.
TEST_F(WireChecks, AStarOfManyWiresIsOnePoint)
{
    constexpr int kWires = 2000;
    std::vector<const Wire*> wires;
    for (int i = 0; i < kWires; ++i) {
        const double a = i * 0.005 * std::numbers::pi / 180.0;
        wires.push_back(Add(
            CheckLine({-std::cos(a), -std::sin(a), 0}, {std::cos(a), std::sin(a), 0}, 2, 1e-3)));
    }
    const std::vector<InnerJoin> joins = FindInnerJoins(wires, list);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_TRUE(joins[0].ends.empty());
    ASSERT_EQ(joins[0].nodes.size(), std::size_t{kWires});
    for (int i = 0; i < kWires; ++i)
        EXPECT_EQ(joins[0].nodes[i], (InnerNode{wires[i], 1})) << i;
    EXPECT_EQ(joins[0].point, (Wire::Point3{0, 0, 0}));
}

// The finder walks a grid, not all pairs: a screen of 60 x 60 crossing
// wires of 60 segments each crosses at every inner node of both families.
TEST_F(WireChecks, AGridScreenReportsEveryCrossingOnce)
{
    constexpr int kWires = 60;
    WireList screen;
    for (int i = 1; i <= kWires; ++i) {
        const double at = i / double(kWires + 1);
        screen.Append(CheckLine({at, 0, 0}, {at, 1, 0}, kWires + 1, 1e-4));
        screen.Append(CheckLine({0, at, 0}, {1, at, 0}, kWires + 1, 1e-4));
    }
    std::vector<const Wire*> wires;
    for (const Wire* w = screen.Head(); w != nullptr; w = w->Next)
        wires.push_back(w);
    const std::vector<InnerJoin> joins = FindInnerJoins(wires, screen);
    // Each of the 3600 crossings is one point with the nodes of both wires.
    ASSERT_EQ(joins.size(), std::size_t{kWires} * kWires);
    EXPECT_EQ(InnerJoinNotes(screen).size(), kWires * kWires);
    for (const InnerJoin& j : joins) {
        ASSERT_EQ(j.nodes.size(), 2u);
        EXPECT_TRUE(j.ends.empty());
        EXPECT_NE(j.nodes[0].wire, j.nodes[1].wire);
    }
}

// ---------------------------------------------------------------------------
// Coincident and overlapping wires
// ---------------------------------------------------------------------------

std::unique_ptr<Wire> UnitCircle(double y2, double z2)
{
    return Round<Circle>(
        8, 1e-3, [=](Circle& w) { w.SetByThreePoints(1, 0, 0, 0, y2, z2, -1, 0, 0, true); });
}

TEST_F(WireChecks, CoincidentAndOverlappingWiresAreNamedInPairs)
{
    using Make = std::function<std::unique_ptr<Wire>()>;
    const auto line = [](Wire::Point3 a, Wire::Point3 b, std::uint16_t n = 10,
                         double r = 1e-3) -> Make { return [=] { return CheckLine(a, b, n, r); }; };
    struct Case {
        const char* name;
        std::vector<Make> wires;
        std::vector<std::pair<int, int>> pairs;
    };
    const std::vector<Case> cases = {
        {"DipoleAndItsCopy",
         {line({0, 0, -0.25}, {0, 0, 0.25}), line({0, 0, -0.25}, {0, 0, 0.25})},
         {{1, 2}}},
        {"CopyRunBackwards",
         {line({0, 0, -0.25}, {0, 0, 0.25}), line({0, 0, 0.25}, {0, 0, -0.25})},
         {{1, 2}}},
        {"CopyWithOtherSegmentation",
         {line({0, 0, -0.25}, {0, 0, 0.25}, 10), line({0, 0, -0.25}, {0, 0, 0.25}, 7)},
         {{1, 2}}},
        {"ShortWireLyingOnALongOne",
         {line({0, 0, -0.25}, {0, 0, 0.25}), line({0, 0.0005, 0}, {0, 0.0005, 0.1}, 3)},
         {{1, 2}}},
        {"WiresOverlappingByHalf",
         {line({0, 0, -0.25}, {0, 0, 0.25}), line({0, 0, 0}, {0, 0, 0.5})},
         {{1, 2}}},
        {"ThreeCopiesAndAWireApart",
         {line({0, 0, 0}, {1, 0, 0}), line({0, 0, 3}, {1, 0, 3}), line({0, 0, 0}, {1, 0, 0}),
          line({1, 0, 0}, {0, 0, 0})},
         {{1, 3}, {1, 4}, {3, 4}}},
        {"CollinearWiresJoinedEndToEnd",
         {line({0, 0, -0.25}, {0, 0, 0}), line({0, 0, 0}, {0, 0, 0.25})},
         {}},
        {"ParallelWiresThreeRadiiApart",
         {line({0, 0, -0.25}, {0, 0, 0.25}), line({0.003, 0, -0.25}, {0.003, 0, 0.25})},
         {}},
        {"ParallelWiresCloserThanTheirRadii",
         {line({0, 0, -0.25}, {0, 0, 0.25}), line({0.0015, 0, -0.25}, {0.0015, 0, 0.25})},
         {{1, 2}}},
        {"CrossingWires",
         {line({0, 0, -0.25}, {0, 0, 0.25}), line({-0.25, 0, 0}, {0.25, 0, 0})},
         {}},
        {"ThickWiresMeetingAtAnEnd",
         {line({0, 0, 0}, {0, 0, 0.1}, 10, 0.004), line({0, 0, 0}, {0.1, 0, 0}, 10, 0.004)},
         {}},
        {"WireFoldedBackCloseAlongAnother",
         {line({0, 0, 0}, {0, 0, 0.5}), line({0, 0, 0.5}, {0.0012, 0, 0})},
         {{1, 2}}},
        {"WireFoldedBackAtAnAngle",
         {line({0, 0, 0}, {0, 0, 0.5}), line({0, 0, 0.5}, {0.05, 0, 0})},
         {}},
        {"CircleAndTheSameLoopRunBack",
         {[] { return UnitCircle(1, 0); }, [] { return UnitCircle(-1, 0); }},
         {{1, 2}}},
        {"CirclesCrossingAtTwoPoints",
         {[] { return UnitCircle(1, 0); }, [] { return UnitCircle(0, 1); }},
         {}},
        {"LineOnAChordOfNoCircle",
         {[] { return UnitCircle(1, 0); }, line({1, 0, 0}, {-1, 0, 0})},
         {}},
        {"ShiftedCopyOverlappingByThreeTenths",
         {line({0, 0, 0}, {1, 0, 0}), line({0.7, 0.0005, 0}, {1.7, 0.0005, 0}, 13)},
         {{1, 2}}},
        {"ShortWireLyingOnALongOneRunBackwards",
         {line({0, 0, 0}, {0, 0, 1}, 40), line({0, 0.001, 0.6}, {0, 0.001, 0.3}, 4)},
         {{1, 2}}},
        // Wires leaving one junction at a narrow angle lie within r1 + r2
        // of each other near it, then part: not a pair, however fine the
        // segments (0.005 m against s = 0.002 m).
        {"VOfTenDegreesFromOneJunction",
         {line({1, 0, 0}, {1, 0, 0.2}, 40), line({1, 0, 0}, {1.034730, 0, 0.196962}, 40)},
         {}},
        {"VOfThreeDegreesWithFineSegments",
         {line({0, 0, 0}, {0, 0, 0.2}, 40),
          line({0, 0, 0}, {0.2 * std::sin(0.0523599), 0, 0.2 * std::cos(0.0523599)}, 40)},
         {}},
        {"VOfOneDegreeWithFinerSegments",
         {line({0, 0, 0}, {0, 0, 0.5}, 200),
          line({0, 0, 0}, {0.5 * std::sin(0.0174533), 0, 0.5 * std::cos(0.0174533)}, 200)},
         {}},
        {"VOfOneDegreeOneArmShorter",
         {line({0, 0, 0}, {0, 0, 0.5}, 200),
          line({0, 0, 0}, {0.3 * std::sin(0.0174533), 0, 0.3 * std::cos(0.0174533)}, 120)},
         {}},
        {"ShortSegmentsLeavingAJunctionAtRightAngles",
         {line({0, 0, 0}, {0, 0, 0.01}, 10), line({0, 0, 0}, {0.01, 0, 0}, 10)},
         {}},
        // Arms that never part (their far ends 1.2 mm apart) are a pair.
        {"VSoNarrowItsArmsNeverPart",
         {line({0, 0, 0}, {0, 0, 0.5}, 50), line({0, 0, 0}, {0.0012, 0, 0.5}, 50)},
         {{1, 2}}},
        {"WiresCrossingAtOneDegreeWithFineSegments",
         {line({-0.5, 0, 0}, {0.5, 0, 0}, 201),
          line({-0.5 * std::cos(0.0174533), -0.5 * std::sin(0.0174533), 0},
               {0.5 * std::cos(0.0174533), 0.5 * std::sin(0.0174533), 0}, 201)},
         {}},
        {"DipolesTwoAndAQuarterRadiiApart",
         {line({0, 0, -0.25}, {0, 0, 0.25}, 21), line({0.00225, 0, -0.25}, {0.00225, 0, 0.25}, 21)},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.Clear();
        for (const Make& make : c.wires)
            Add(make());
        EXPECT_EQ(FindCoincidentWires(list), c.pairs);
    }
}

// One note however many pairs: their count and at most ten of them.
TEST_F(WireChecks, CoincidentWireNoteNamesAtMostTenPairs)
{
    const QString tail =
        " Their currents cannot be told apart: delete or move one wire of each pair.";
    std::vector<std::pair<int, int>> twelve;
    for (int b = 2; b <= 13; ++b)
        twelve.emplace_back(1, b);
    struct Case {
        std::vector<std::pair<int, int>> pairs;
        QString note;
    };
    const Case cases[] = {
        {{}, QString()},
        {{{3, 7}}, "1 pair of wires coincides or overlaps: 3-7." + tail},
        {{{1, 3}, {2, 4}}, "2 pairs of wires coincide or overlap: 1-3, 2-4." + tail},
        {{twelve.begin(), twelve.begin() + 10},
         "10 pairs of wires coincide or overlap: 1-2, 1-3, 1-4, 1-5, 1-6, 1-7, 1-8, 1-9, 1-10, "
         "1-11." +
             tail},
        {twelve,
         "12 pairs of wires coincide or overlap, e.g. 1-2, 1-3, 1-4, 1-5, 1-6, 1-7, 1-8, 1-9, "
         "1-10, 1-11, ..." +
             tail},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CoincidentWireNote(c.pairs), c.note);

    Add(CheckLine({0, 0, 0}, {1, 0, 0}, 5, 1e-3));
    Add(CheckLine({0, 0, 2}, {1, 0, 2}, 5, 1e-3));
    Add(CheckLine({1, 0, 0}, {0, 0, 0}, 5, 1e-3));
    Add(CheckLine({0, 0, 2}, {1, 0, 2}, 9, 1e-3));
    EXPECT_EQ(CoincidentWireNotes(list),
              QStringList{"2 pairs of wires coincide or overlap: 1-3, 2-4." + tail});
    list.Clear();
    Add(CheckLine({0, 0, 0}, {1, 0, 0}, 5, 1e-3));
    EXPECT_EQ(CoincidentWireNotes(list), QStringList());
}

// Stars of straight wires of two segments (r = 1 mm, 1 m either side of the
// origin), each turned about z from the one before: every pair crosses at
// the origin. Wires turned by little enough stay within s = 2 mm of each
// other over both segments (the segment ends 2/3 m from the origin: up to
// 0.172 degrees) and are pairs; wires turned further part on both sides of
// the crossing and are not, however many cross there.
TEST_F(WireChecks, WiresOfAStarArePairsOnlyWhereTheyNeverPart)
{
    struct Case {
        const char* name;
        int wires;
        double stepDegrees;
        int reach;  // wires i and j pair when 0 < j - i <= reach
    };
    const Case cases[] = {
        {"4001 wires 0.005 degrees apart", 4001, 0.005, 34},
        {"1000 wires 0.09 degrees apart", 1000, 0.09, 1},
        {"180 wires 1 degree apart", 180, 1.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.Clear();
        for (int i = 0; i < c.wires; ++i) {
            const double a = i * c.stepDegrees * std::numbers::pi / 180.0;
            Add(CheckLine({-std::cos(a), -std::sin(a), 0}, {std::cos(a), std::sin(a), 0}, 2, 1e-3));
        }
        std::vector<std::pair<int, int>> expected;
        for (int i = 1; i <= c.wires; ++i)
            for (int j = i + 1; j <= std::min(c.wires, i + c.reach); ++j)
                expected.emplace_back(i, j);
        const std::vector<std::pair<int, int>> found = FindCoincidentWires(list);
        EXPECT_EQ(found.size(), expected.size());
        EXPECT_TRUE(found == expected);
    }
}

}  // namespace
