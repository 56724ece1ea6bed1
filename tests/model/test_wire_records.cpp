// Wire records, load and source blocks: byte layouts, round trips, versions
// and the checks of reading.
#include "model/test_wire_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <sstream>
#include <string>

using namespace wiretest;

namespace {

// Checks the binary form of wires by writing them to strings in memory, then comparing fixed
// offsets or reading them back. Bytes runs a write callback on a fresh stream; Record and Entry
// build on it, and ReadEntry turns an entry back into a wire. An entry is a 4-byte kind, the
// record, a 2-byte load count with 32-byte blocks and a 2-byte source count with 72-byte blocks. A
// record opens with a 130-byte part common to the classes, so class fields start at 130 there and
// at 134 in an entry. Refusals are tested by patching a good entry with PutLe or cutting it short.
std::string Bytes(const std::function<void(platform::BinaryWriter&)>& write)
{
    std::ostringstream os(std::ios::binary);
    platform::BinaryWriter w(os);
    write(w);
    return os.str();
}

// Builds the value from the low byte up, so the result does not depend on the host's byte order:
// bytes 34 12 give 0x1234. The size may be at most 8, as a larger one would shift past 64 bits.
// Each byte passes through unsigned char first, or 0xEF could widen as a negative number and set
// the higher bits. Reading past the end throws from at().
std::uint64_t LeBits(const std::string& b, std::size_t at, std::size_t size)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < size; ++i)
        v |= static_cast<std::uint64_t>(static_cast<unsigned char>(b.at(at + i))) << (8 * i);
    return v;
}
double F64At(const std::string& b, std::size_t at)
{
    return std::bit_cast<double>(LeBits(b, at, 8));
}
// Narrows to 32 unsigned bits before the signed cast, so FF FF FF FF comes back as -1.
std::int32_t I32At(const std::string& b, std::size_t at)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(LeBits(b, at, 4)));
}
std::uint16_t U16At(const std::string& b, std::size_t at)
{
    return static_cast<std::uint16_t>(LeBits(b, at, 2));
}
// Overwrites bytes in place, low byte first, and never grows the string; an offset past the end
// throws from at(). A value of 9 with size 2 is written as 09 00. Doubles must be passed as their
// bit pattern.
void PutLe(std::string& b, std::size_t at, std::uint64_t v, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        b.at(at + i) = static_cast<char>((v >> (8 * i)) & 0xFF);
}
bool ZerosAt(const std::string& b, std::size_t at, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        if (b.at(at + i) != '\0')
            return false;
    return true;
}

// Reads one entry from a string that must hold exactly that entry. Leftover bytes fail the test
// without stopping it, while an exception from the reader passes straight to the caller, which the
// refusal tests rely on.
std::unique_ptr<Wire> ReadEntry(const std::string& bytes, std::uint16_t version = 85)
{
    std::istringstream is(bytes, std::ios::binary);
    platform::BinaryReader r(is);
    auto w = ReadWireEntry(r, version);
    EXPECT_TRUE(r.AtEnd()) << "entry not read to its end";
    return w;
}

// The whole entry with kind, loads and sources. A field at offset x of Record lies at x + 4 here.
std::string Entry(const Wire& w)
{
    return Bytes([&](platform::BinaryWriter& o) { WriteWireEntry(o, w); });
}

// The record alone, without kind, loads or sources, so equal records say nothing about the blocks
// attached to a wire.
std::string Record(const Wire& w)
{
    return Bytes([&](platform::BinaryWriter& o) { w.WriteRecord(o); });
}

// Everything that makes two wires the same: the record they write (every
// stored field), the derived step and the geometry at a few parameters.
void ExpectSameWire(const Wire& a, const Wire& b)
{
    EXPECT_EQ(a.Kind, b.Kind);
    EXPECT_EQ(Record(a), Record(b));
    EXPECT_EQ(a.Step, b.Step);
    EXPECT_EQ(a.DefiningValues, b.DefiningValues);
    // Fractions of the wire's own range, both ends included, so the check works for wires whose T1
    // is not 1.
    for (double f : {0.0, 0.13, 0.5, 0.91, 1.0}) {
        const double t = a.T0 + f * (a.T1 - a.T0);
        // Three point coordinates followed by three tangent components. They are compared exactly,
        // because a wire rebuilt from the same stored numbers has to repeat the same arithmetic.
        double pa[6], pb[6];
        a.PointTangentAt(t, pa[0], pa[1], pa[2], pa[3], pa[4], pa[5]);
        b.PointTangentAt(t, pb[0], pb[1], pb[2], pb[3], pb[4], pb[5]);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(pa[i], pb[i]) << "t = " << t << " component " << i;
        EXPECT_EQ(a.LengthBetween(a.T0, t), b.LengthBetween(b.T0, t));
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Layouts
// ---------------------------------------------------------------------------

TEST(WireRecord, WirePartLayout)
{
    Linear w;
    // The values differ from one another, so two swapped fields would show, and 0x1234 has two
    // different bytes, which reveals a wrong byte order.
    w.SetSectionAndMaterial(0x1234, SectionKind::Rectangular, 2e-3, 1e-3, 1.74e-8, 3.5, 1.2, 4e-4);
    w.SetByLengthAndAngles(1, 2, 3, 0.25, 0.5, 4.0, true);
    w.Color = 0x00ABCDEF;
    const std::string b = Record(w);
    // 130 common bytes plus 76 for the class: origin 24, direction 24, mode 4 and three doubles
    // 24.
    ASSERT_EQ(b.size(), 206u);
    // The parameter range T0, T1 comes first, then the start point at 16 and the end point at 40.
    EXPECT_EQ(F64At(b, 0), 0.0);
    EXPECT_EQ(F64At(b, 8), 1.0);
    EXPECT_EQ(F64At(b, 16), 1.0);
    EXPECT_EQ(F64At(b, 24), 2.0);
    EXPECT_EQ(F64At(b, 32), 3.0);
    EXPECT_EQ(F64At(b, 40), w.End[0]);
    EXPECT_EQ(F64At(b, 56), w.End[2]);
    // The segment count takes two bytes with no padding after it, so the fields that follow sit at
    // unaligned offsets such as 66 and 70.
    EXPECT_EQ(U16At(b, 64), 0x1234);
    EXPECT_EQ(I32At(b, 66), SectionKind::Rectangular);
    EXPECT_EQ(F64At(b, 70), 2e-3);
    EXPECT_EQ(F64At(b, 78), 1e-3);
    // The equivalent radius is derived from the section, so it is compared with the object's field
    // and not with a literal.
    EXPECT_EQ(F64At(b, 86), w.EquivalentRadius);
    EXPECT_EQ(I32At(b, 94), 0x00ABCDEF);
    // Resistivity is the last field before the coating values, which fill bytes 106 to 129.
    EXPECT_EQ(F64At(b, 98), 1.74e-8);
    EXPECT_EQ(F64At(b, 106), 3.5);
    EXPECT_EQ(F64At(b, 114), 1.2);
    EXPECT_EQ(F64At(b, 122), 4e-4);
    // Class part: origin, direction, mode, then phi, theta, length.
    EXPECT_EQ(F64At(b, 130), 1.0);
    EXPECT_EQ(F64At(b, 154), w.Direction[0]);
    EXPECT_EQ(I32At(b, 178), Linear::ByLengthAndAngles);
    EXPECT_EQ(F64At(b, 182), 0.25);
    EXPECT_EQ(F64At(b, 190), 0.5);
    EXPECT_EQ(F64At(b, 198), 4.0);
}

TEST(WireRecord, ClassPartLayouts)
{
    Helix h;
    h.SetSectionAndMaterial(10, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    h.SetByStartRadiusPitchTurnsVector(1, 0, 0, 0.5, 0.25, 3, 0, 0, 2, 0.75, true);
    std::string b = Record(h);
    // 130 + 156: centre, U, V and n take 96 bytes, radius, pitch and turns 24, the mode 4, and the
    // axis vector with its angle 32.
    ASSERT_EQ(b.size(), 286u);
    EXPECT_EQ(F64At(b, 130 + 0), h.Center[0]);
    EXPECT_EQ(F64At(b, 130 + 24), h.U[0]);
    EXPECT_EQ(F64At(b, 130 + 48), h.V[0]);
    // The axis was given as (0, 0, 2). The frame holds it at unit length, while the definition
    // part further on keeps the 2.0 as entered.
    EXPECT_EQ(F64At(b, 130 + 72 + 16), 1.0);  // n z
    EXPECT_EQ(F64At(b, 130 + 96), 0.5);
    EXPECT_EQ(F64At(b, 130 + 104), 0.25);
    EXPECT_EQ(F64At(b, 130 + 112), 3.0);
    EXPECT_EQ(I32At(b, 130 + 120), Helix::ByAxisVector);
    EXPECT_EQ(F64At(b, 130 + 124 + 16), 2.0);
    EXPECT_EQ(F64At(b, 130 + 124 + 24), 0.75);

    Archspiral s;
    s.SetSectionAndMaterial(10, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    s.SetByStartRadiusPitchTurns(1, 0, 0, 0.5, 0.2, 2, 0.1, 0.2, 0.3, true);
    b = Record(s);
    // 130 + 144: the 96-byte frame, three doubles of shape and three angles. There is no mode
    // field, so the angles begin at 120 and not at 124 as in a helix.
    ASSERT_EQ(b.size(), 274u);
    EXPECT_EQ(F64At(b, 130 + 96), 0.5);   // start radius
    EXPECT_EQ(F64At(b, 130 + 104), 0.2);  // pitch before turns
    EXPECT_EQ(F64At(b, 130 + 112), 2.0);
    EXPECT_EQ(F64At(b, 130 + 120), 0.1);
    EXPECT_EQ(F64At(b, 130 + 136), 0.3);

    Circle c;
    c.SetSectionAndMaterial(10, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    c.SetByCenterRadiusAngles(0, 0, 0, 1.5, 0.1, 0.2, 0.3, true);
    b = Record(c);
    // 130 + 132: the frame, one radius, the mode at 104 and three angles from 108.
    ASSERT_EQ(b.size(), 262u);
    EXPECT_EQ(F64At(b, 130 + 96), 1.5);
    EXPECT_EQ(I32At(b, 130 + 104), Circle::ByCenterRadiusAngles);
    EXPECT_EQ(F64At(b, 130 + 108), 0.1);
    EXPECT_EQ(F64At(b, 130 + 124), 0.3);
}

TEST(WireRecord, RecordSizesOfEveryClassAndMode)
{
    for (const WireCase& c : OrdinaryWires())
        EXPECT_EQ(Record(*c.make()).size(), c.recordSize) << c.name;
}

// A piece of every class and mode is saved and read back as it was made:
// its record rebuilds the same curve, bit for bit.
TEST(WireRecord, PiecesReadBackAsMade)
{
    for (const WireCase& c : OrdinaryWires()) {
        SCOPED_TRACE(c.name);
        const auto w = c.make();
        // Starts a third of the way along, with integer division: 7 segments give 2. A piece that
        // does not begin at the wire's start has a range or frame the setters did not produce
        // directly.
        const auto piece = w->Piece(static_cast<std::uint16_t>(w->N / 3), w->N);
        ASSERT_NE(piece, nullptr);
        const auto back = ReadEntry(Entry(*piece));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Kind, piece->Kind);
        EXPECT_EQ(back->N, piece->N);
        EXPECT_EQ(back->T1, piece->T1);
        EXPECT_EQ(back->Step, piece->Step);
        for (int k = 0; k <= 8; ++k) {
            // Dividing by 8.0 keeps the fraction; k = 2 gives 0.25 of the range, where integer
            // division would give 0 up to k = 7.
            const double t = piece->T0 + k / 8.0 * (piece->T1 - piece->T0);
            double p[6], q[6];
            piece->PointTangentAt(t, p[0], p[1], p[2], p[3], p[4], p[5]);
            back->PointTangentAt(t, q[0], q[1], q[2], q[3], q[4], q[5]);
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(p[i], q[i]) << "t = " << t << ", value " << i;
        }
    }
}

TEST(WireRecord, LoadBlockLayout)
{
    WireLoad l;
    l.Kind = LoadKind::SeriesRC;
    l.R = 50.0;
    l.LCX = 1e-12;
    l.Segment = 0x0102;
    const std::string b = Bytes([&](platform::BinaryWriter& o) { WriteLoadBlock(o, l); });
    // Kind 4, gap 4, two doubles 16, segment 2 and tail 6 add up to 32.
    ASSERT_EQ(b.size(), 32u);
    // A literal in place of the constant's name pins the stored number, so renumbering the
    // constants would fail here.
    EXPECT_EQ(I32At(b, 0), 1);
    EXPECT_TRUE(ZerosAt(b, 4, 4));
    EXPECT_EQ(F64At(b, 8), 50.0);
    EXPECT_EQ(F64At(b, 16), 1e-12);
    EXPECT_EQ(U16At(b, 24), 0x0102);
    // The bytes after the segment must be written as zeros, not left with whatever memory held, or
    // equal loads could give different files.
    EXPECT_TRUE(ZerosAt(b, 26, 6));
}

// An R-L-C load keeps its capacitance in the gap (low 32 bits) and the link
// (high 32 bits); the other fields stay where they are, and it reads back.
TEST(WireRecord, RlcLoadBlockKeepsTheCapacitanceInTheFreeBytes)
{
    for (std::int32_t kind : {LoadKind::SeriesRLC, LoadKind::ParallelRLC}) {
        SCOPED_TRACE(kind);
        WireLoad l;
        l.Kind = kind;
        l.R = 4.5;
        l.LCX = 5.8e-6;
        l.C = 5.8e-11;
        l.Segment = 3;
        const std::string b = Bytes([&](platform::BinaryWriter& o) { WriteLoadBlock(o, l); });
        ASSERT_EQ(b.size(), 32u);
        EXPECT_EQ(I32At(b, 0), kind);
        EXPECT_EQ(F64At(b, 8), 4.5);
        EXPECT_EQ(F64At(b, 16), 5.8e-6);
        EXPECT_EQ(U16At(b, 24), 3);
        // Of the six bytes after the segment, two stay zero and the last four, from 28, take the
        // high half of the capacitance.
        EXPECT_TRUE(ZerosAt(b, 26, 2));
        // The double is split by its bits, not its value: the low 32 go to offset 4 and the high
        // 32 to offset 28. Both halves must be joined again in that order on reading.
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(5.8e-11);
        EXPECT_EQ(static_cast<std::uint32_t>(I32At(b, 4)), static_cast<std::uint32_t>(bits));
        EXPECT_EQ(static_cast<std::uint32_t>(I32At(b, 28)), static_cast<std::uint32_t>(bits >> 32));

        std::istringstream in(b);
        platform::BinaryReader r(in);
        const std::unique_ptr<WireLoad> back = ReadLoadBlock(r, 4);
        EXPECT_EQ(back->Kind, kind);
        EXPECT_EQ(back->R, 4.5);
        EXPECT_EQ(back->LCX, 5.8e-6);
        EXPECT_EQ(back->C, 5.8e-11);
    }
}

TEST(WireRecord, SourceBlockLayout)
{
    WireSource s;
    s.ImpedanceKind = LoadKind::ResistanceReactance;
    s.R = 75.0;
    s.LCX = -12.5;
    s.Kind = SourceKind::Current;
    s.Amplitude = 2.0;
    s.Phase = 0.5;
    s.Excitation = {3.25, -4.5};
    s.Segment = 0x0304;
    const std::string b = Bytes([&](platform::BinaryWriter& o) { WriteSourceBlock(o, s); });
    // Impedance kind and gap 8, R and LCX 16, source kind and gap 8, amplitude and phase 16,
    // complex excitation 16, segment 2 and tail 6 make 72.
    ASSERT_EQ(b.size(), 72u);
    EXPECT_EQ(I32At(b, 0), 2);
    EXPECT_TRUE(ZerosAt(b, 4, 4));
    EXPECT_EQ(F64At(b, 8), 75.0);
    EXPECT_EQ(F64At(b, 16), -12.5);
    EXPECT_EQ(I32At(b, 24), 1);
    EXPECT_TRUE(ZerosAt(b, 28, 4));
    EXPECT_EQ(F64At(b, 32), 2.0);
    EXPECT_EQ(F64At(b, 40), 0.5);
    // The complex excitation is stored as real part, then imaginary part.
    EXPECT_EQ(F64At(b, 48), 3.25);
    EXPECT_EQ(F64At(b, 56), -4.5);
    EXPECT_EQ(U16At(b, 64), 0x0304);
    EXPECT_TRUE(ZerosAt(b, 66, 6));
}

// ---------------------------------------------------------------------------
// Round trips
// ---------------------------------------------------------------------------

TEST(WireRecord, EveryClassAndModeReadsBackIdentical)
{
    for (const WireCase& c : OrdinaryWires()) {
        SCOPED_TRACE(c.name);
        auto w = c.make();
        w->Color = 0x00102030;
        auto load = std::make_unique<WireLoad>();
        load->Kind = LoadKind::PortMarker;
        load->R = 3;
        load->LCX = 2;
        w->SetLoad(std::move(load), 2);
        auto source = std::make_unique<WireSource>();
        source->Amplitude = 1.5;
        source->Phase = -0.25;
        source->Excitation = {1, 2};
        // Segments count from 0, so N - 1 is the last one and the highest place the source can
        // take on this wire.
        w->SetSource(std::move(source), static_cast<std::uint16_t>(w->N - 1));

        const std::string bytes = Entry(*w);
        EXPECT_EQ(I32At(bytes, 0), w->Kind);
        // Kind, record, load count, one load, source count, one source. For the two-point line
        // this is 4 + 182 + 2 + 32 + 2 + 72 = 294.
        EXPECT_EQ(bytes.size(), 4 + c.recordSize + 2 + 32 + 2 + 72);
        const auto back = ReadEntry(bytes);
        ExpectSameWire(*w, *back);
        // Writing the wire again covers the load and source blocks too, which the comparison of
        // records leaves out.
        EXPECT_EQ(Entry(*back), bytes);
        ASSERT_NE(back->FindLoad(2), nullptr);
        EXPECT_EQ(back->FindLoad(2)->Kind, LoadKind::PortMarker);
        ASSERT_NE(back->FindSource(w->N - 1), nullptr);
        EXPECT_EQ(back->FindSource(w->N - 1)->Excitation, complexd(1, 2));
    }
}

TEST(WireRecord, ReadKeepsStoredEndsAndRebuildsFromThem)
{
    // A two-point line's stored origin and direction do not survive a read.
    Linear w;
    w.SetSectionAndMaterial(4, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    w.SetByTwoPoints(0, 0, 0, 1, 1, 1, true);
    // Puts values in the record that contradict the two end points. If reading trusted them, 9 and
    // 5 would come back.
    w.Origin = {9, 9, 9};
    w.Direction = {5, 5, 5};
    std::string b = Entry(w);
    auto back = ReadEntry(b);
    auto* line = dynamic_cast<Linear*>(back.get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Origin, (Wire::Point3{0, 0, 0}));
    // The direction is end minus start, not scaled to unit length.
    EXPECT_EQ(line->Direction, (Wire::Point3{1, 1, 1}));

    // The stored range and step count win over the definition's own: a record
    // with N = 9 gets the step of 9 segments.
    PutLe(b, 4 + 64, 9, 2);
    back = ReadEntry(b);
    EXPECT_EQ(back->N, 9);
    // The step for 9 segments is 0.1 and not 1/9: the unit range is divided by N + 1.
    EXPECT_DOUBLE_EQ(back->Step, 0.1);

    // A start-end helix takes its pitch from the stored end points.
    Helix h;
    h.SetSectionAndMaterial(10, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    h.SetByStartEndRadiusTurns(0, 0, 0, 0, 0, 2, 0.5, 2, 0, true);
    b = Entry(h);
    PutLe(b, 4 + 40 + 16, std::bit_cast<std::uint64_t>(4.0), 8);  // end z 2 -> 4
    back = ReadEntry(b);
    // The patched rise of 4 over 2 turns gives a pitch of 2; the helix as written had 2 / 2 = 1.
    EXPECT_DOUBLE_EQ(dynamic_cast<Helix&>(*back).Pitch, 2.0);
    EXPECT_EQ(back->End[2], 4.0);
}

TEST(WireRecord, OldVersionsCarryNoCoating)
{
    // A version-25 record: the first 106 bytes of the Wire part, then the class part.
    Quadratic q;
    // The coating values differ from 1, 1 and 0, so finding those after the read proves that they
    // are defaults.
    q.SetSectionAndMaterial(5, SectionKind::Square, 2e-3, 0, 1e-7, 4.0, 2.0, 1e-3);
    q.SetByThreePoints(0, 0, 0, 0.5, 1, 0, 1, 0, 0, true);
    const std::string full = Record(q);
    // Leaves out bytes 106 to 129, the three coating doubles, which shortens the 154-byte record
    // to 130. The kind goes in front and two zero counts behind, as an entry needs both counts
    // even without blocks.
    std::string old =
        std::string(Bytes([](platform::BinaryWriter& o) { o.I32(WireKind::Quadratic); })) +
        full.substr(0, 106) + full.substr(130) + Bytes([](platform::BinaryWriter& o) {
            o.U16(0);
            o.U16(0);
        });
    auto back = ReadEntry(old, 25);
    EXPECT_EQ(back->CoatingPermittivity, 1.0);
    EXPECT_EQ(back->CoatingPermeability, 1.0);
    EXPECT_EQ(back->CoatingThickness, 0.0);
    EXPECT_EQ(back->Resistivity, 1e-7);
    // The middle point proves that the class part was found 24 bytes earlier than in the current
    // layout.
    EXPECT_EQ(dynamic_cast<Quadratic&>(*back).Middle, (Wire::Point3{0.5, 1, 0}));

    // Version 26 reads all 130 bytes.
    const std::string current = Entry(q);
    back = ReadEntry(current, 26);
    EXPECT_EQ(back->CoatingPermittivity, 4.0);
    EXPECT_EQ(back->CoatingThickness, 1e-3);
}

TEST(WireRecord, VersionsWithoutALayoutAreRefused)
{
    Linear w;
    w.SetSectionAndMaterial(4, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    w.SetByTwoPoints(0, 0, 0, 1, 1, 1, true);
    const std::string b = Entry(w);
    for (std::uint16_t v = 0; v <= 90; ++v) {
        // The gaps are 28, 29, 31 to 34 and 36 to 49. Numbers above 85 count as known as well.
        const bool known = v <= 27 || v == 30 || v == 35 || v >= 50;
        EXPECT_EQ(WireRecordVersionKnown(v), known) << v;
        if (!known) {
            EXPECT_THROW(ReadEntry(b, v), WireRecordError) << v;
        }
    }
    // The bytes hold the current layout, so they are read back under versions with the 130-byte
    // common part. Version 25 would take the coating bytes for the class part.
    EXPECT_NO_THROW(ReadEntry(b, 27));
    EXPECT_NO_THROW(ReadEntry(b, 50));
    EXPECT_NO_THROW(ReadEntry(b, 85));
}

// ---------------------------------------------------------------------------
// Checked reading
// ---------------------------------------------------------------------------

TEST(WireRecord, ShortEntriesFailAtEveryLength)
{
    for (const WireCase& c : OrdinaryWires()) {
        auto w = c.make();
        // A load and a source are attached so that the cuts also fall inside both kinds of block
        // and their counts.
        w->SetLoad(std::make_unique<WireLoad>(), 1);
        w->SetSource(std::make_unique<WireSource>(), 0);
        const std::string b = Entry(*w);
        // Stops one byte short of the full entry, which is valid. Length 0 is included, so even
        // the missing kind must be reported.
        for (std::size_t n = 0; n < b.size(); ++n) {
            std::istringstream is(b.substr(0, n), std::ios::binary);
            platform::BinaryReader r(is);
            // The exception type matters: missing bytes raise BinaryReadError, while complete but
            // invalid content raises WireRecordError.
            EXPECT_THROW(ReadWireEntry(r, 85), platform::BinaryReadError)
                << c.name << " cut at " << n;
        }
    }
}

TEST(WireRecord, InvalidContentIsRefused)
{
    Linear line;
    line.SetSectionAndMaterial(4, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    line.SetByTwoPoints(0, 0, 0, 1, 1, 1, true);
    // With four segments, 3 is the last valid index. The cases below move the blocks past it.
    line.SetLoad(std::make_unique<WireLoad>(), 3);
    line.SetSource(std::make_unique<WireSource>(), 3);
    const std::string good = Entry(line);
    // Kind 4, record 182 and load count 2 put the load block at 188; the source block follows at
    // 188 + 32 + 2 = 222.
    const std::size_t loadAt = 4 + 182 + 2;
    const std::size_t sourceAt = loadAt + 32 + 2;
    // Confirms the computed offsets before anything is patched. With a shifted layout the cases
    // could be refused for an unrelated reason and still pass.
    ASSERT_EQ(U16At(good, loadAt + 24), 3);
    ASSERT_EQ(U16At(good, sourceAt + 64), 3);

    struct Case {
        const char* name;
        std::size_t at;
        std::uint64_t value;
        std::size_t size;
    };
    // Each row overwrites one field of the good entry. The last value is the bit pattern of a
    // quiet NaN, placed in the x of the end point.
    const Case cases[] = {
        {"unknown wire kind 5", 0, 5, 4},
        {"unknown wire kind 8", 0, 8, 4},
        {"no segments", 4 + 64, 0, 2},
        {"unknown straight-wire mode", 4 + 178, 2, 4},
        {"load on segment N", loadAt + 24, 4, 2},
        {"source past segment N", sourceAt + 64, 0xFFFF, 2},
        {"end point not a number", 4 + 40, 0x7FF8000000000000ull, 8},
    };
    for (const Case& c : cases) {
        // Starts from the good bytes each time, so a refusal has one cause.
        std::string bad = good;
        PutLe(bad, c.at, c.value, c.size);
        EXPECT_THROW(ReadEntry(bad), WireRecordError) << c.name;
    }

    // Unknown modes of the curve classes, and an arc through three points on one line.
    ArcCurve arc;
    arc.SetSectionAndMaterial(4, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    arc.SetByThreePoints(1, 0, 0, 0, 1, 0, -1, 0, 0, true);
    std::string b = Entry(arc);
    PutLe(b, 4 + 130 + 104, 7, 4);
    EXPECT_THROW(ReadEntry(b), WireRecordError);
    // Takes fresh bytes, since the unknown mode above would otherwise be what gets refused.
    b = Entry(arc);
    PutLe(b, 4 + 130 + 108 + 8, 0, 8);  // second point (0, 0, 0): on the line through the ends
    EXPECT_THROW(ReadEntry(b), WireRecordError);

    for (const WireCase& c : OrdinaryWires()) {
        const auto w = c.make();
        if (w->Kind != WireKind::Circle && w->Kind != WireKind::Helix)
            continue;
        std::string m = Entry(*w);
        // The mode follows the 96-byte frame and the shape values: one radius in a circle gives
        // 104, while radius, pitch and turns in a helix give 120.
        PutLe(m, 4 + 130 + (w->Kind == WireKind::Circle ? 104 : 120), 3, 4);
        EXPECT_THROW(ReadEntry(m), WireRecordError) << c.name;
    }
}

// A record whose parameter range passes 65535 turns is refused, as is one
// that starts away from 0 by as much; the range at the limit is read. The
// helix and the spiral keep T1 from the record.
TEST(WireRecord, ParameterRangeBeyondAnyModelIsRefused)
{
    struct Case {
        const char* name;
        std::size_t at;  // offset of T0 or T1 in the entry
        double value;
        bool refused;
    };
    // The factor 1 + 1e-15 is a few rounding steps above 1, so that product is a different double
    // from the limit itself and tests the comparison at its edge.
    const Case cases[] = {
        {"T1 of 1e30", 4 + 8, 1e30, true},
        {"T1 just past the limit", 4 + 8, kMaxWireParameter * (1 + 1e-15), true},
        {"T1 far below", 4 + 8, -1e30, true},
        {"T0 of 1e30", 4, 1e30, true},
        {"T1 at the limit", 4 + 8, kMaxWireParameter, false},
    };
    for (const WireCase& w : OrdinaryWires()) {
        const auto wire = w.make();
        if (wire->Kind != WireKind::Helix && wire->Kind != WireKind::Archspiral &&
            wire->Kind != WireKind::Logspiral)
            continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(w.name) + ", " + c.name);
            std::string bytes = Entry(*wire);
            // The double goes in as its bit pattern. A plain conversion to an integer would store
            // 1.0 as 1 and read back as a tiny number.
            PutLe(bytes, c.at, std::bit_cast<std::uint64_t>(c.value), 8);
            if (c.refused) {
                EXPECT_THROW(ReadEntry(bytes), WireRecordError);
            } else if (wire->Kind == WireKind::Helix) {
                EXPECT_EQ(ReadEntry(bytes)->T1, c.value);
            }
        }
    }
}

TEST(WireRecord, LaterBlockForTheSameSegmentReplacesTheEarlier)
{
    Linear line;
    line.SetSectionAndMaterial(4, SectionKind::Circular, 1e-3, 0, 0, 1, 1, 0);
    line.SetByTwoPoints(0, 0, 0, 1, 1, 1, true);
    const std::string record = Record(line);
    // Writes the entry by hand to get two blocks for one segment into it, with the count of 3
    // matching the blocks written.
    const std::string b = Bytes([&](platform::BinaryWriter& o) {
        o.I32(WireKind::Linear);
        o.Bytes(record.data(), record.size());
        o.U16(3);
        for (double r : {1.0, 2.0, 3.0}) {
            WireLoad l;
            l.R = r;
            // R = 1 and R = 3 both go to segment 1, with R = 2 on segment 0 between them, so the
            // replacement is not between neighbours.
            l.Segment = r == 2.0 ? 0 : 1;
            WriteLoadBlock(o, l);
        }
        o.U16(0);
    });
    const auto back = ReadEntry(b);
    // Three blocks leave two loads: R = 3 has taken the place of R = 1 on segment 1, and segment 0
    // keeps R = 2.
    EXPECT_EQ(back->CountLoads(), 2);
    EXPECT_EQ(back->Loads->Segment, 1);
    EXPECT_EQ(back->Loads->R, 3.0);
    EXPECT_EQ(back->FindLoad(0)->R, 2.0);
}
