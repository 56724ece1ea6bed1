// The search for coincident or overlapping wires against its plain
// reference, which tests every pair: tables of randomised models and of
// shapes built to defeat a grid (crowded parallel wires, short wires tiling
// a long one, lengths over many decades, copies, a long first wire).
#include "model/Circle.h"
#include "model/WireChecks.h"
#include "model/WireList.h"
#include "model/test_wire_support.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace wiretest;

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// The plain reference of the search: every pair of the list tested on its
// own, in list order.
Pairs FindCoincidentWiresAllPairs(const WireList& list)
{
    Pairs pairs;
    int a = 1;
    for (const Wire* wa = list.Head(); wa != nullptr; wa = wa->Next, ++a) {
        int b = a + 1;
        for (const Wire* wb = wa->Next; wb != nullptr; wb = wb->Next, ++b)
            if (WiresCoincide(*wa, *wb))
                pairs.emplace_back(a, b);
    }
    return pairs;
}

std::unique_ptr<Wire> SearchLine(const Wire::Point3& a, const Wire::Point3& b, std::uint16_t n,
                                 double radius)
{
    auto w = std::make_unique<Linear>();
    w->SetSectionAndMaterial(n, SectionKind::Circular, radius, 0.0, 0.0, 1.0, 1.0, 0.0);
    w->SetByTwoPoints(a[0], a[1], a[2], b[0], b[1], b[2], true);
    return w;
}

std::unique_ptr<Wire> SearchLoop(double z, double radius, bool reversed)
{
    auto w = std::make_unique<Circle>();
    w->SetSectionAndMaterial(12, SectionKind::Circular, radius, 0.0, 0.0, 1.0, 1.0, 0.0);
    w->SetByThreePoints(1, 0, z, 0, reversed ? -1 : 1, z, -1, 0, z, true);
    return w;
}

struct Dice {
    std::mt19937_64 engine;
    explicit Dice(std::uint64_t seed) : engine(seed) {}
    double Uniform(double lo, double hi)
    {
        return std::uniform_real_distribution<>(lo, hi)(engine);
    }
    int Int(int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(engine); }
    Wire::Point3 Direction()
    {
        const double z = Uniform(-1, 1), phi = Uniform(0, 2 * std::numbers::pi);
        const double rho = std::sqrt(1 - z * z);
        return {rho * std::cos(phi), rho * std::sin(phi), z};
    }
};

Wire::Point3 PointAlong(const Wire::Point3& c, const Wire::Point3& d, double t)
{
    return {c[0] + t * d[0], c[1] + t * d[1], c[2] + t * d[2]};
}

using ModelBuild = std::function<void(WireList&)>;

// Dice straight wires near a few base wires: copies, reversed copies,
// copies moved by a fraction of the radius, shifted overlapping copies,
// short pieces lying along them and wires crossing them.
ModelBuild NearBaseWires(std::uint64_t seed, int wires)
{
    return [=](WireList& list) {
        Dice r(seed);
        struct Base {
            Wire::Point3 c, d;
            double length;
        };
        std::vector<Base> bases;
        for (int i = 0; i < 4; ++i)
            bases.push_back({{r.Uniform(0, 0.2), r.Uniform(0, 0.2), r.Uniform(0, 0.2)},
                             r.Direction(),
                             r.Uniform(0.05, 0.5)});
        for (int i = 0; i < wires; ++i) {
            const Base& b = bases[static_cast<std::size_t>(r.Int(0, 3))];
            const double radius = r.Uniform(0.5e-3, 2e-3);
            const std::uint16_t n = static_cast<std::uint16_t>(r.Int(1, 12));
            const Wire::Point3 jitter{r.Uniform(-1e-3, 1e-3), r.Uniform(-1e-3, 1e-3),
                                      r.Uniform(-1e-3, 1e-3)};
            double t0 = 0, t1 = b.length;
            switch (r.Int(0, 4)) {
            case 0:  // a copy
                break;
            case 1:  // run backwards
                std::swap(t0, t1);
                break;
            case 2:  // shifted along
                t0 += r.Uniform(-0.5, 0.5) * b.length;
                t1 = t0 + b.length;
                break;
            case 3:  // a piece of it
                t0 = r.Uniform(0, 0.8) * b.length;
                t1 = t0 + r.Uniform(0.05, 0.2) * b.length;
                break;
            default: {  // crossing it
                const Wire::Point3 m = PointAlong(b.c, b.d, r.Uniform(0, b.length));
                const Wire::Point3 d = r.Direction();
                list.Append(SearchLine(PointAlong(m, d, -0.1), PointAlong(m, d, 0.1), n, radius));
                continue;
            }
            }
            Wire::Point3 a = PointAlong(b.c, b.d, t0), e = PointAlong(b.c, b.d, t1);
            if (r.Int(0, 1) == 1)
                for (int c = 0; c < 3; ++c) {
                    a[c] += jitter[c];
                    e[c] += jitter[c];
                }
            list.Append(SearchLine(a, e, n, radius));
        }
    };
}

// Wires of lengths spread over the decades from 1 um to 10 m, centres in a
// 10 cm cube, with some copies and near copies among them.
ModelBuild ManyScales(std::uint64_t seed, int wires)
{
    return [=](WireList& list) {
        Dice r(seed);
        std::vector<std::pair<Wire::Point3, Wire::Point3>> made;
        for (int i = 0; i < wires; ++i) {
            Wire::Point3 a, e;
            if (!made.empty() && r.Int(0, 5) == 0) {
                std::tie(a, e) = made[static_cast<std::size_t>(r.Int(0, int(made.size()) - 1))];
                if (r.Int(0, 1) == 1)
                    a[0] += 1e-7;
            } else {
                const Wire::Point3 c{r.Uniform(0, 0.1), r.Uniform(0, 0.1), r.Uniform(0, 0.1)};
                const double length = std::pow(10.0, r.Uniform(-6, 1));
                const Wire::Point3 d = r.Direction();
                a = PointAlong(c, d, -0.5 * length);
                e = PointAlong(c, d, 0.5 * length);
            }
            made.emplace_back(a, e);
            list.Append(SearchLine(a, e, static_cast<std::uint16_t>(r.Int(1, 5)), 1e-6));
        }
    };
}

const QString kTail = " Their currents cannot be told apart: delete or move one wire of each pair.";

// The note past `bound` for the pairs of the reference.
QString BoundedNote(const Pairs& pairs, std::uint64_t bound)
{
    QStringList named;
    for (std::size_t i = 0; i < std::min<std::size_t>(pairs.size(), 10); ++i)
        named << QString("%1-%2").arg(pairs[i].first).arg(pairs[i].second);
    return QString("More than %1 pairs of wires coincide or overlap, e.g. %2, ...")
               .arg(bound)
               .arg(named.join(", ")) +
           kTail;
}

TEST(CoincidentSearch, EqualsEveryPairOnRandomAndAdversarialModels)
{
    struct Case {
        std::string name;
        ModelBuild build;
        bool pairs;  // whether the model has coincident pairs
    };
    std::vector<Case> cases;
    for (std::uint64_t seed = 1; seed <= 6; ++seed)
        cases.push_back(
            {"near base wires, seed " + std::to_string(seed), NearBaseWires(seed, 70), true});
    for (std::uint64_t seed = 1; seed <= 3; ++seed)
        cases.push_back({"many scales, seed " + std::to_string(seed), ManyScales(seed, 150), true});
    cases.push_back({"bundle of 12 x 12 wires 3 radii apart, two 1.5 radii apart",
                     [](WireList& list) {
                         for (int i = 0; i < 12; ++i)
                             for (int j = 0; j < 12; ++j)
                                 list.Append(SearchLine({3e-4 * i, 3e-4 * j, 0},
                                                        {3e-4 * i, 3e-4 * j, 4}, 5, 1e-4));
                         list.Append(SearchLine({1.5e-4, 0, 0}, {1.5e-4, 0, 4}, 5, 1e-4));
                         list.Append(SearchLine({0, 1.5e-4, 0}, {0, 1.5e-4, 4}, 7, 1e-4));
                     },
                     true});
    cases.push_back({"a bundle turned off every axis",
                     [](WireList& list) {
                         const Wire::Point3 d{0.48, 0.6, 0.64};
                         const Wire::Point3 u{0.8, -0.6, 0}, v{0.384, 0.512, -0.768};
                         for (int i = 0; i < 10; ++i)
                             for (int j = 0; j < 10; ++j) {
                                 const double x = (i == 4 && j == 4 ? 2.5e-4 : 3e-4) * i;
                                 const Wire::Point3 c{x * u[0] + 3e-4 * j * v[0],
                                                      x * u[1] + 3e-4 * j * v[1],
                                                      x * u[2] + 3e-4 * j * v[2]};
                                 list.Append(SearchLine(c, PointAlong(c, d, 2), 5, 1e-4));
                             }
                     },
                     true});
    cases.push_back({"short wires tiling a long wire of as many segments",
                     [](WireList& list) {
                         constexpr int k = 60;
                         list.Append(SearchLine({0, 0, 0}, {0, 0, 10}, k, 1e-3));
                         for (int i = 0; i < k; ++i)
                             list.Append(SearchLine({5e-4, 0, i * 10.0 / k},
                                                    {5e-4, 0, (i + 1) * 10.0 / k}, 1, 1e-3));
                     },
                     true});
    cases.push_back({"tiles shorter than the radii",
                     [](WireList& list) {
                         constexpr int k = 80;
                         list.Append(SearchLine({0, 0, 0}, {0, 0, 0.05}, k, 1e-3));
                         for (int i = 0; i < k; ++i)
                             list.Append(SearchLine({5e-4, 0, i * 0.05 / k},
                                                    {5e-4, 0, (i + 1) * 0.05 / k}, 1, 1e-3));
                     },
                     true});
    // The first wire's box once set the whole grid's box.
    cases.push_back({"a long first wire with wires along both its ends",
                     [](WireList& list) {
                         list.Append(SearchLine({0, 0, 0}, {0, 0, 100}, 2000, 1e-4));
                         list.Append(SearchLine({1e-4, 0, 0}, {1e-4, 0, 0.3}, 3, 1e-4));
                         list.Append(SearchLine({0, 1e-4, 99.8}, {0, 1e-4, 100}, 2, 1e-4));
                         list.Append(SearchLine({0, 0, 50}, {0.3, 0, 50}, 3, 1e-4));
                         list.Append(SearchLine({-1e-4, 0, 40}, {-1e-4, 0, 40.2}, 4, 1e-4));
                     },
                     true});
    cases.push_back({"copies interleaved with near copies and others",
                     [](WireList& list) {
                         for (int i = 0; i < 30; ++i) {
                             list.Append(SearchLine({0, 0, 0}, {1, 0, 0}, 4, 1e-3));
                             list.Append(SearchLine({1, 1e-3, 0}, {0, 1e-3, 0}, 4, 1e-3));
                             list.Append(SearchLine({0, 0.1 * i, 1}, {1, 0.1 * i, 1}, 3, 1e-3));
                         }
                     },
                     true});
    cases.push_back({"loops and loops run back, interleaved",
                     [](WireList& list) {
                         for (int i = 0; i < 8; ++i) {
                             list.Append(SearchLoop(0, 1e-3, i % 2 == 1));
                             list.Append(SearchLoop(0.5, 1e-3, false));
                             list.Append(SearchLoop(0.5 + 1e-6 * i, 1e-3, i % 3 == 0));
                         }
                     },
                     true});
    cases.push_back({"curved wires of every class with copies and moved copies",
                     [](WireList& list) {
                         for (int round = 0; round < 3; ++round)
                             for (const WireCase& c : OrdinaryWires()) {
                                 list.Append(c.make());
                                 if (round == 1) {
                                     std::unique_ptr<Wire> w = c.make();
                                     w->EquivalentRadius *= 0.5;
                                     list.Append(std::move(w));
                                 }
                             }
                     },
                     true});
    cases.push_back({"copies of wires without radius",
                     [](WireList& list) {
                         for (int i = 0; i < 5; ++i)
                             list.Append(SearchLine({0, 0, 0}, {1, 0, 0}, 3, 0.0));
                     },
                     false});
    cases.push_back(
        {"a star of 300 wires 0.05 degrees apart",
         [](WireList& list) {
             for (int i = 0; i < 300; ++i) {
                 const double a = i * 0.05 * std::numbers::pi / 180.0;
                 list.Append(SearchLine({0, 0, 0}, {std::cos(a), std::sin(a), 0}, 2, 1e-3));
             }
         },
         true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WireList list;
        c.build(list);
        const Pairs reference = FindCoincidentWiresAllPairs(list);
        EXPECT_EQ(!reference.empty(), c.pairs);
        EXPECT_EQ(FindCoincidentWires(list), reference);
        EXPECT_EQ(HasCoincidentWires(list), !reference.empty());
        const QString note = CoincidentWireNote(reference);
        const QStringList notes = note.isEmpty() ? QStringList() : QStringList{note};
        EXPECT_EQ(CoincidentWireNotes(list), notes);
        // The spacing check marks every wire of a pair in error and gives
        // the note of its search.
        std::vector<Wire*> wires;
        for (Wire* w = list.Head(); w != nullptr; w = w->Next)
            wires.push_back(w);
        QStringList checkNotes{"before"};
        CheckWireSpacing(list, &checkNotes);
        EXPECT_EQ(checkNotes, notes);
        for (const auto& [a, b] : reference) {
            EXPECT_EQ(wires[static_cast<std::size_t>(a - 1)]->Color, kCheckErrorColor) << a;
            EXPECT_EQ(wires[static_cast<std::size_t>(b - 1)]->Color, kCheckErrorColor) << b;
        }
        // Counted up to a small bound, the note names the same first pairs,
        // and the wires of every pair are marked all the same.
        std::vector<char> inPair(wires.size(), 0);
        for (const auto& [a, b] : reference)
            inPair[static_cast<std::size_t>(a - 1)] = inPair[static_cast<std::size_t>(b - 1)] = 1;
        for (const std::uint64_t bound : {std::uint64_t{0}, std::uint64_t{3}, std::uint64_t{12}}) {
            SCOPED_TRACE(bound);
            QStringList bounded = notes;
            if (reference.size() > bound)
                bounded = QStringList{BoundedNote(reference, bound)};
            EXPECT_EQ(CoincidentWireNotes(list, bound), bounded);
            const CoincidentWireMarks marks = MarkCoincidentWires(list, bound);
            EXPECT_EQ(marks.inPair, inPair);
            EXPECT_EQ(marks.notes, bounded);
        }
    }
}

// k copies of one wire make k (k - 1) / 2 pairs, counted for the note
// without being gathered; a copy moved by a hair is tested as a wire of its
// own. The search stops at the first pair where only that matters.
TEST(CoincidentSearch, CopiesAreCountedForTheNote)
{
    struct Case {
        int copies;
        double moved;  // the last copy's offset along y
        QString note;
    };
    const Case cases[] = {
        {2, 0.0, "1 pair of wires coincides or overlaps: 1-2." + kTail},
        {5, 0.0,
         "10 pairs of wires coincide or overlap: 1-2, 1-3, 1-4, 1-5, 2-3, 2-4, 2-5, 3-4, 3-5, "
         "4-5." +
             kTail},
        {1000, 0.0,
         "499500 pairs of wires coincide or overlap, e.g. 1-2, 1-3, 1-4, 1-5, 1-6, 1-7, 1-8, "
         "1-9, 1-10, 1-11, ..." +
             kTail},
        {1000, 1e-4,
         "499500 pairs of wires coincide or overlap, e.g. 1-2, 1-3, 1-4, 1-5, 1-6, 1-7, 1-8, "
         "1-9, 1-10, 1-11, ..." +
             kTail},
        {1000, 0.01,
         "498501 pairs of wires coincide or overlap, e.g. 1-2, 1-3, 1-4, 1-5, 1-6, "
         "1-7, 1-8, 1-9, 1-10, 1-11, ..." +
             kTail},
        {3000, 0.01,
         "More than 1000000 pairs of wires coincide or overlap, e.g. 1-2, 1-3, 1-4, 1-5, 1-6, "
         "1-7, 1-8, 1-9, 1-10, 1-11, ..." +
             kTail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copies);
        SCOPED_TRACE(c.moved);
        WireList list;
        for (int i = 0; i + 1 < c.copies; ++i)
            list.Append(SearchLine({0, 0, -0.5}, {0, 0, 0.5}, 1, 1e-3));
        list.Append(SearchLine({0, c.moved, -0.5}, {0, c.moved, 0.5}, 1, 1e-3));
        EXPECT_EQ(CoincidentWireNotes(list), QStringList{c.note});
        EXPECT_TRUE(HasCoincidentWires(list));
    }
}

// Copies of a dipole of five segments (r = 1 mm), each moved 12.5 nm along
// x and 6.25 nm along y from the one before: every pair lies within r1 + r2
// without being equal bit for bit.
void NearCopies(WireList& list, int copies, double x0)
{
    for (int i = 0; i < copies; ++i)
        list.Append(SearchLine({x0 + 1.25e-8 * i, 6.25e-9 * i, -0.5},
                               {x0 + 1.25e-8 * i, 6.25e-9 * i, 0.5}, 5, 1e-3));
}

// Sets of copies equal bit for bit, each set 1 m from the next.
void CopySets(WireList& list, const std::vector<int>& sizes)
{
    for (std::size_t set = 0; set < sizes.size(); ++set)
        for (int i = 0; i < sizes[set]; ++i)
            list.Append(SearchLine({1.0 * static_cast<double>(set), 0, -0.5},
                                   {1.0 * static_cast<double>(set), 0, 0.5}, 5, 1e-3));
}

// The note counts the pairs exactly up to its bound and reads "More than"
// the bound past it, naming the same first ten pairs on both sides: near
// copies, bit-equal copies mixed with them, pieces lying along a long wire
// before other pairs, and sets of copies at the bound the import uses.
TEST(CoincidentSearch, TheNoteCountsUpToItsBound)
{
    const QString firstTen = "1-2, 1-3, 1-4, 1-5, 1-6, 1-7, 1-8, 1-9, 1-10, 1-11, ...";
    struct Case {
        std::string name;
        ModelBuild build;
        std::uint64_t bound;
        QString note;
    };
    auto nearCopies = [](WireList& list) { NearCopies(list, 20, 0.0); };
    auto mixed = [](WireList& list) {
        CopySets(list, {10});
        NearCopies(list, 10, 1.25e-8);
    };
    // Wire 1 runs 11 m along z; wires 2 to 12 lie along it, 0.9 m each,
    // 0.1 m apart; 30 near copies of a dipole 1 m away follow.
    auto pieces = [](WireList& list) {
        list.Append(SearchLine({0, 0, 0}, {0, 0, 11}, 11, 1e-3));
        for (int k = 0; k < 11; ++k)
            list.Append(SearchLine({5e-4, 0, 1.0 * k}, {5e-4, 0, 1.0 * k + 0.9}, 1, 1e-3));
        NearCopies(list, 30, 1.0);
    };
    // 1414, 45, 6, 3 and 2 copies: 998991 + 990 + 15 + 3 + 1 pairs.
    const std::vector<int> million{1414, 45, 6, 3, 2};
    std::vector<int> more = million;
    more.push_back(2);
    const Case cases[] = {
        {"20 near copies, 190 pairs", nearCopies, 190,
         "190 pairs of wires coincide or overlap, e.g. " + firstTen + kTail},
        {"20 near copies, 190 pairs", nearCopies, 189,
         "More than 189 pairs of wires coincide or overlap, e.g. " + firstTen + kTail},
        {"10 copies and 10 near copies", mixed, 190,
         "190 pairs of wires coincide or overlap, e.g. " + firstTen + kTail},
        {"10 copies and 10 near copies", mixed, 189,
         "More than 189 pairs of wires coincide or overlap, e.g. " + firstTen + kTail},
        {"11 pieces along a wire, then 30 near copies", pieces, 446,
         "446 pairs of wires coincide or overlap, e.g. 1-2, 1-3, 1-4, 1-5, 1-6, 1-7, 1-8, 1-9, "
         "1-10, 1-11, ..." +
             kTail},
        {"11 pieces along a wire, then 30 near copies", pieces, 445,
         "More than 445 pairs of wires coincide or overlap, e.g. 1-2, 1-3, 1-4, 1-5, 1-6, 1-7, "
         "1-8, 1-9, 1-10, 1-11, ..." +
             kTail},
        {"sets of copies, 1000000 pairs", [&](WireList& list) { CopySets(list, million); },
         kCoincidentPairBound,
         "1000000 pairs of wires coincide or overlap, e.g. " + firstTen + kTail},
        {"sets of copies, 1000001 pairs", [&](WireList& list) { CopySets(list, more); },
         kCoincidentPairBound,
         "More than 1000000 pairs of wires coincide or overlap, e.g. " + firstTen + kTail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(c.bound);
        WireList list;
        c.build(list);
        EXPECT_EQ(CoincidentWireNotes(list, c.bound), QStringList{c.note});
        const CoincidentWireMarks marks = MarkCoincidentWires(list, c.bound);
        EXPECT_EQ(marks.notes, QStringList{c.note});
        EXPECT_EQ(marks.inPair, std::vector<char>(list.WireCount(), 1));
    }
}

// A search that meets its bound of work says where it stopped and names the
// pairs it found, all of them true pairs; every pair whose earlier wire comes
// before that place was found. Stars of wires crossing at one point (each a
// candidate of every other): 0.05 degrees apart neighbours lie along each
// other, 1 degree apart none does. The run takes the finding, not the note.
TEST(CoincidentSearch, TheNoteSaysWhereItsBoundOfWorkStoppedIt)
{
    struct Case {
        double degrees;
        std::uint64_t workBound;
    };
    const QRegularExpression stopped(
        "\\(?the search stopped at its bound of work at wire (\\d+) of 300\\)?[.:]");
    for (const Case c : {Case{0.05, 20000}, Case{1.0, 20000}}) {
        SCOPED_TRACE(c.degrees);
        SCOPED_TRACE(c.workBound);
        WireList list;
        for (int i = 0; i < 300; ++i) {
            const double a = i * c.degrees * std::numbers::pi / 180.0;
            list.Append(SearchLine({-std::cos(a), -std::sin(a), 0}, {std::cos(a), std::sin(a), 0},
                                   2, 1e-3));
        }
        const Pairs reference = FindCoincidentWiresAllPairs(list);
        bool anyPair = true;
        const QStringList notes =
            CoincidentWireNotes(list, kCoincidentPairBound, c.workBound, &anyPair);
        ASSERT_EQ(notes.size(), 1);
        const QRegularExpressionMatch m = stopped.match(notes.front());
        ASSERT_TRUE(m.hasMatch()) << notes.front().toStdString();
        const int at = m.captured(1).toInt();
        EXPECT_GT(at, 0);
        EXPECT_LE(at, 300);
        const Pairs before = [&] {
            Pairs p;
            for (const auto& pair : reference)
                if (pair.first < at)
                    p.push_back(pair);
            return p;
        }();
        const QString where =
            QString("the search stopped at its bound of work at wire %1 of 300").arg(at);
        if (reference.empty()) {
            EXPECT_FALSE(anyPair);
            EXPECT_EQ(notes.front(),
                      QString("No pair of wires coincides or overlaps before wire %1, but %2: "
                              "too many wires lie near each other to look at them all.")
                          .arg(at)
                          .arg(where));
            EXPECT_FALSE(HasCoincidentWires(list, c.workBound));
            // The currents step's search gives the same note of its stop.
            QString stopNote = QStringLiteral("left over");
            EXPECT_FALSE(HasCoincidentWires(list, c.workBound, stopNote));
            EXPECT_EQ(stopNote, notes.front());
        } else {
            // Enough pairs come before the place for the ten named to be
            // the first ten.
            ASSERT_GE(before.size(), 10u);
            EXPECT_TRUE(anyPair);
            QString stopNote = QStringLiteral("left over");
            EXPECT_TRUE(HasCoincidentWires(list, c.workBound, stopNote));
            EXPECT_EQ(stopNote, QString()) << "a pair found needs no note of the stop";
            const QRegularExpressionMatch counted =
                QRegularExpression("^At least (\\d+) pairs").match(notes.front());
            ASSERT_TRUE(counted.hasMatch()) << notes.front().toStdString();
            const std::size_t count = counted.captured(1).toULongLong();
            EXPECT_GE(count, before.size());
            EXPECT_LE(count, reference.size());
            QStringList named;
            for (std::size_t i = 0; i < 10; ++i)
                named << QString("%1-%2").arg(reference[i].first).arg(reference[i].second);
            EXPECT_EQ(notes.front(), QString("At least %1 pairs of wires coincide or overlap, "
                                             "e.g. %2, ... (%3).")
                                             .arg(count)
                                             .arg(named.join(", "))
                                             .arg(where) +
                                         kTail);
        }
        // The check marks the wires of the pairs found, all of them true
        // pairs, and gives the same note.
        const CoincidentWireMarks marks =
            MarkCoincidentWires(list, kCoincidentPairBound, c.workBound);
        EXPECT_EQ(marks.notes, notes);
        std::vector<char> inPair(list.WireCount(), 0);
        for (const auto& [a, b] : reference)
            inPair[static_cast<std::size_t>(a - 1)] = inPair[static_cast<std::size_t>(b - 1)] = 1;
        for (std::size_t w = 0; w < inPair.size(); ++w) {
            if (marks.inPair[w] != 0) {
                EXPECT_EQ(inPair[w], 1) << w;
            }
        }
        for (const auto& [a, b] : before) {
            EXPECT_EQ(marks.inPair[static_cast<std::size_t>(a - 1)], 1) << a;
            EXPECT_EQ(marks.inPair[static_cast<std::size_t>(b - 1)], 1) << b;
        }
        // Without the bound the search runs to its end.
        const QString full = CoincidentWireNote(reference);
        EXPECT_EQ(CoincidentWireNotes(list), full.isEmpty() ? QStringList() : QStringList{full});
    }
}

}  // namespace
