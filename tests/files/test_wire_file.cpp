/*
 * Tests the wire file, which holds a header, the wires with their loads and sources, and an
 * optional part for transmission lines. One table supplies a wire of each class and definition
 * mode; the model built from it is written, read back and written again, and equal bytes count as
 * equal models. Other tests build older versions by hand, cut or patch a good file, or go to the
 * 16-bit limits, and expect a refused read to leave the lists and the view extent as they were.
 * The settings and the current wire are global, so the fixture restores the first and the one test
 * that sets the second clears it.
 */
#include "files/WireFile.h"

#include "model/ArcCurve.h"
#include "model/Circle.h"
#include "model/Connections.h"
#include "model/Helix.h"
#include "model/Linear.h"
#include "model/ModelContainers.h"
#include "model/Quadratic.h"
#include "model/Spiral.h"
#include "model/TransLine.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"

#include <QTemporaryDir>
#include <array>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

using platform::BinaryReader;
using platform::BinaryWriter;

namespace {

// Restores the global settings (colours, view extent) after each test.
class WireFileTest : public ::testing::Test {
protected:
    // The copy is taken in the initialiser list, before the body overwrites the globals. The
    // destructor puts it back even when an ASSERT leaves the test early.
    WireFileTest() : saved_(AppSettings)
    {
        // Background and foreground differ, so a wire whose colour is exchanged on reading can be
        // told from one that is kept. The extents start at 1 and -1, smaller than the coordinates
        // of the test models.
        AppSettings.BackgroundColor = 0x123456;
        AppSettings.ForegroundColor = 0xFFFFFF;
        AppSettings.ViewExtent = 1.0f;
        AppSettings.ViewExtentNegative = -1.0f;
    }
    ~WireFileTest() override { AppSettings = saved_; }

    // A model's lists, the wire list joined to its junction list.
    struct Model {
        // Declared before the wires and so destroyed after them: the wire list keeps a pointer to
        // this junction list.
        ConnectList connections;
        WireList wires;
        TransLineList lines;
        Model() { wires.SetConnectList(&connections); }
    };

private:
    AppSettingsBlock saved_;
};

// Gives each wire the same section, material and coating, then lets the caller set the geometry.
// The last three numbers are the coating's permittivity 3.5, permeability 1.2 and thickness 4e-4,
// which the tests of reading look for again.
template <typename W>
std::unique_ptr<Wire> Build(std::uint16_t n, const std::function<void(W&)>& set)
{
    auto w = std::make_unique<W>();
    w->SetSectionAndMaterial(n, SectionKind::Rectangular, 2e-3, 1e-3, 1.74e-8, 3.5, 1.2, 4e-4);
    set(*w);
    return w;
}

struct WireCase {
    const char* name;
    // Makes a new wire at each call, since the lists take ownership of what is appended.
    std::function<std::unique_ptr<Wire>()> make;
    // Size of the wire's own record only, without the 4-byte kind in front and the load and source
    // counts behind.
    std::size_t recordSize;
};

// One wire of every class and definition mode, each away from the others.
std::vector<WireCase> EveryClassAndMode()
{
    // The order matters: tests take entry 0 as a straight wire of 7 segments with a 182-byte
    // record, and entry 2 as an arc. The geometries lie about 10 apart along x. Several classes
    // have modes of different record size, so the size depends on the mode as well as on the
    // class.
    return {
        {"Linear by two points",
         [] {
             return Build<Linear>(
                 7, [](Linear& w) { w.SetByTwoPoints(0.1, -0.2, 0.3, 1.4, 2.5, -0.6, true); });
         },
         182},
        {"Linear by length and angles",
         [] {
             return Build<Linear>(
                 5, [](Linear& w) { w.SetByLengthAndAngles(10, 2, 3, 0.7, 1.1, 2.5, true); });
         },
         206},
        {"Arc by three points",
         [] {
             return Build<ArcCurve>(6, [](ArcCurve& w) {
                 w.SetByThreePoints(21, 0, 0.5, 20.2, 1.3, 0.1, 19, 0.4, 0, true);
             });
         },
         262},
        {"Arc by start, centre, end",
         [] {
             return Build<ArcCurve>(6, [](ArcCurve& w) {
                 w.SetByStartCenterEnd(32, 1, 0, 31, 1, 0.2, 30.5, 2.5, -0.3, true);
             });
         },
         262},
        {"Circle by angles",
         [] {
             return Build<Circle>(12, [](Circle& w) {
                 w.SetByCenterRadiusAngles(40.5, -0.5, 1, 0.75, 0.4, 0.9, 0.3, true);
             });
         },
         262},
        {"Circle by three points",
         [] {
             return Build<Circle>(
                 12, [](Circle& w) { w.SetByThreePoints(51, 0, 0, 50, 2, 0.5, 49, 0.2, 0, true); });
         },
         286},
        {"Circle by vector",
         [] {
             return Build<Circle>(12, [](Circle& w) {
                 w.SetByCenterRadiusVector(60, 0, 2, 1.5, 1, 1, 1, 0.2, true);
             });
         },
         270},
        {"Helix by angles",
         [] {
             return Build<Helix>(30, [](Helix& w) {
                 w.SetByStartRadiusPitchTurns(71, 0, 0, 0.5, 0.3, 3.5, 0.2, 0.4, 0.1, true);
             });
         },
         278},
        {"Helix by start and end",
         [] {
             return Build<Helix>(30, [](Helix& w) {
                 w.SetByStartEndRadiusTurns(80, 0, 0, 80.2, 0.1, 2, 0.4, 4, 0.5, true);
             });
         },
         262},
        {"Helix by vector",
         [] {
             return Build<Helix>(30, [](Helix& w) {
                 w.SetByStartRadiusPitchTurnsVector(90, 1, 0, 0.3, 0.25, 2, 1, -1, 2, 0.7, true);
             });
         },
         286},
        {"Quadratic",
         [] {
             return Build<Quadratic>(9, [](Quadratic& w) {
                 w.SetByThreePoints(100, 0, 0, 100.5, 1, 0, 101, 0, 0, true);
             });
         },
         154},
        {"Archimedean spiral",
         [] {
             return Build<Archspiral>(40, [](Archspiral& w) {
                 w.SetByStartRadiusPitchTurns(111, 0, 0, 0.2, 0.3, 3, 0.3, 0.6, 0.2, true);
             });
         },
         274},
        {"Logarithmic spiral",
         [] {
             return Build<Logspiral>(40, [](Logspiral& w) {
                 w.SetByStartRadiusPitchTurns(120, 0, 1, 0.1, 0.05, 2.5, 1.0, 0.5, 0.4, true);
             });
         },
         274},
    };
}

// Serves as the comparison of models: two of them are taken as equal when they write the same
// bytes.
std::string WrittenWires(const WireList& wires, const TransLineList& lines, bool withLines)
{
    std::ostringstream out;
    BinaryWriter w(out);
    WriteWireFile(w, wires, lines, withLines);
    return out.str();
}

// Reads into the lists as they are, so wires already there stay and those of the file are added.
bool Read(const std::string& bytes, WireList& wires, TransLineList& lines)
{
    std::istringstream in(bytes);
    BinaryReader r(in);
    return ReadWireFile(r, wires, lines);
}

// Derives positions and several values from x, so that lines made with different x differ. The
// flag before the cable type is 1 only for a positive x, which gives the two lines of FillModel
// different flags.
std::unique_ptr<TransLine> Line(double x, std::uint16_t cable)
{
    auto line = std::make_unique<TransLine>();
    line->Set({x, 0, 0}, {x, 1, 2}, 1, x > 0 ? 1 : 0, cable, 50.0 + x, 0.66, 3.5 + x, 0.1, 1e6, 1.0,
              1e8, {0.001, -0.002}, {0.0, 0.003});
    return line;
}

// A model with one wire of every class and mode, loads, sources and lines.
void FillModel(WireList& wires, TransLineList& lines)
{
    int k = 0;
    for (const WireCase& c : EveryClassAndMode()) {
        std::unique_ptr<Wire> w = c.make();
        // Gives each wire its own colour. No multiple up to 13 equals the background 0x123456,
        // which matters because such a wire would come back in the foreground colour and spoil the
        // byte comparison.
        w->Color = 0x010203u * static_cast<std::uint32_t>(k + 1);
        // True for k = 0, 3, 6, 9 and 12: five wires with two loads each, of which wires 3 and 9
        // get the port marker.
        if (k % 3 == 0) {
            auto load = std::make_unique<WireLoad>();
            load->Kind = k % 2 == 0 ? LoadKind::SeriesRC : LoadKind::PortMarker;
            load->R = 1.5 * k;
            load->LCX = 1e-12 * (k + 1);
            // Segment 1 is set before segment 0 on purpose: the loads are then out of segment
            // order, and a test checks that the file keeps the order of the list.
            w->SetLoad(std::move(load), 1);
            auto second = std::make_unique<WireLoad>();
            second->Kind = LoadKind::ResistanceReactance;
            second->R = 7.0;
            second->LCX = -3.0;
            w->SetLoad(std::move(second), 0);
        }
        // True for k = 1, 5 and 9. Of these, 1 and 9 are voltage sources and 5 is a current
        // source.
        if (k % 4 == 1) {
            auto source = std::make_unique<WireSource>();
            source->ImpedanceKind = LoadKind::SeriesRL;
            source->R = 50.0;
            source->LCX = 1e-9;
            source->Kind = k % 8 == 1 ? SourceKind::Voltage : SourceKind::Current;
            source->Amplitude = 2.0 + k;
            source->Phase = 0.25 * k;
            source->Excitation = {1.0, -1.0};
            w->SetSource(std::move(source), 2);
        }
        wires.Append(std::move(w));
        ++k;
    }
    // The second line uses cable type 168, which must be accepted, while the test of damaged files
    // expects 169 to be refused.
    lines.Append(Line(1.0, 2));
    lines.Append(Line(-2.0, 168));
    lines.PortUnknowns = 3;
    lines.Lossy = 1;
}

TEST_F(WireFileTest, EmptyModelIsTenBytesOrEighteenWithTheLinePart)
{
    Model m;
    m.lines.PortUnknowns = 4;
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    // After the six letters come the version, 85, and the wire count, each 16 bits with the low
    // byte first.
    EXPECT_EQ(WrittenWires(m.wires, m.lines, false), std::string("VELMOR\x55\x00\x00\x00", 10));
    // The line part adds 8 bytes even without lines: the line count first, then the 4 set above in
    // the next two bytes.
    EXPECT_EQ(WrittenWires(m.wires, m.lines, true),
              std::string("VELMOR\x55\x00\x00\x00\x00\x00\x04\x00\x00\x00\x00\x00", 18));
}

TEST_F(WireFileTest, EveryClassAndModeWritesItsRecordSize)
{
    for (const WireCase& c : EveryClassAndMode()) {
        Model m;
        m.wires.Append(c.make());
        // Tag and wire count, the kind, the record, the two zero counts.
        const std::string bytes = WrittenWires(m.wires, m.lines, false);
        EXPECT_EQ(bytes.size(), 10 + 4 + c.recordSize + 2 + 2) << c.name;
        // The bound a reader puts on a file of its wire count holds it.
        EXPECT_LE(c.recordSize, kWireRecordMaxBytes) << c.name;
        EXPECT_EQ(WireFileWireCount(bytes), std::optional<std::uint16_t>(1)) << c.name;
        EXPECT_LE(bytes.size(), WireFileMaxBytes(1)) << c.name;
    }
    // With nine bytes the wire count lacks its second half, so there is no count to report.
    EXPECT_EQ(WireFileWireCount(std::string("VELMOR\x55\x00\x01", 9)), std::nullopt);
    // The low byte comes first, so 01 02 is 0x0201 = 513. The count is taken from the header
    // alone; no wires need to follow.
    EXPECT_EQ(WireFileWireCount(std::string("VELMOR\x55\x00\x01\x02", 10)),
              std::optional<std::uint16_t>(0x0201));
    // A 512 MiB file is more than any count's wires, loads, sources and lines.
    EXPECT_LT(WireFileMaxBytes(65535), 512u << 20);
}

TEST_F(WireFileTest, WriteThenReadGivesAnIdenticalModel)
{
    Model original;
    FillModel(original.wires, original.lines);
    const std::string file = WrittenWires(original.wires, original.lines, true);
    // Per wire 8 bytes go to the kind and the two counts. Five wires carry two loads of 32 bytes,
    // three carry a source of 72, and the line part is 8 bytes and two lines of 144. With 3258
    // bytes of wire records that makes 4204 in all.
    EXPECT_EQ(file.size(), 10 +
                               (182 + 206 + 262 * 3 + 286 + 270 + 278 + 262 + 286 + 154 + 274 * 2) +
                               13 * 8 + 5 * 2 * 32 + 3 * 72 + 8 + 2 * 144);

    Model read;
    ASSERT_TRUE(Read(file, read.wires, read.lines));
    // Covers fields that the checks below do not name, as far as the writer stores them. A value
    // lost in writing would be missing from both files, hence the direct comparisons that follow.
    EXPECT_EQ(WrittenWires(read.wires, read.lines, true), file);
    EXPECT_EQ(read.wires.WireCount(), 13u);
    EXPECT_EQ(read.wires.Total(), original.wires.Total());
    EXPECT_EQ(read.connections.Count(), original.connections.Count());
    EXPECT_EQ(read.lines.Count(), 2);
    EXPECT_EQ(read.lines.ActiveCount, 1);
    EXPECT_EQ(read.lines.PortUnknowns, 3);
    EXPECT_EQ(read.lines.Lossy, 1);

    // Field by field for the first wire and its loads.
    const Wire* a = original.wires.Head();
    const Wire* b = read.wires.Head();
    EXPECT_EQ(b->Kind, WireKind::Linear);
    EXPECT_EQ(b->Start, a->Start);
    EXPECT_EQ(b->End, a->End);
    EXPECT_EQ(b->N, a->N);
    EXPECT_EQ(b->EquivalentRadius, a->EquivalentRadius);
    EXPECT_EQ(b->CoatingThickness, 4e-4);
    EXPECT_EQ(b->Color, a->Color);
    // Asserted first because the next line uses the pointer. The load of segment 0 is the second
    // in the list.
    ASSERT_NE(b->FindLoad(0), nullptr);
    EXPECT_EQ(b->FindLoad(0)->LCX, -3.0);
    EXPECT_EQ(b->Loads->Segment, 1);  // list order kept
    EXPECT_EQ(read.lines.Head()->Loss[3], 1e8);
    EXPECT_EQ(read.lines.Head()->Next->CableType, 168);
    // The view extent grew to the model's largest coordinate.
    EXPECT_GT(AppSettings.ViewExtent, 100.0f);
}

TEST_F(WireFileTest, WireInTheBackgroundColourComesBackInTheForegroundColour)
{
    Model m;
    m.wires.Append(EveryClassAndMode()[0].make());
    m.wires.Head()->Color = 0x123456;
    const std::string file = WrittenWires(m.wires, m.lines, true);
    Model read;
    ASSERT_TRUE(Read(file, read.wires, read.lines));
    EXPECT_EQ(read.wires.Head()->Color, 0xFFFFFFu);
}

TEST_F(WireFileTest, ReadingForAViewerKeepsColoursAndTheViewExtent)
{
    Model m;
    FillModel(m.wires, m.lines);
    m.wires.Head()->Color = 0x123456;  // the workspace background
    const std::string file = WrittenWires(m.wires, m.lines, false);
    std::istringstream in(file);
    platform::BinaryReader reader(in);
    Model read;
    std::uint16_t version = 0;
    // The first false says that no line part follows, which fits a file written without one. The
    // second keeps the settings out of the read: colours stay as stored, and the view extent does
    // not grow.
    ASSERT_TRUE(ReadWireFile(reader, read.wires, read.lines, version, false, false));
    EXPECT_EQ(read.wires.Head()->Color, 0x123456u);
    EXPECT_EQ(AppSettings.ViewExtent, 1.0f);
    EXPECT_EQ(AppSettings.ViewExtentNegative, -1.0f);
    EXPECT_EQ(read.wires.WireCount(), 13u);
}

TEST_F(WireFileTest, ImportingTwiceDoublesTheWiresAndJoinsTheCopies)
{
    Model m;
    m.wires.Append(EveryClassAndMode()[0].make());
    const std::string file = WrittenWires(m.wires, m.lines, true);
    Model target;
    ASSERT_TRUE(Read(file, target.wires, target.lines));
    // The second read adds to the first instead of replacing it, so the segments come to 7 + 7 =
    // 14. Both wires then lie on the same place.
    ASSERT_TRUE(Read(file, target.wires, target.lines));
    EXPECT_EQ(target.wires.WireCount(), 2u);
    EXPECT_EQ(target.wires.Total(), 14);
    EXPECT_EQ(target.connections.Count(), 2);  // start-start and end-end
}

// A one-wire file of an older version: the Wire part of 106 bytes (no
// coating) for version 25 and below, no line part before version 85.
std::string OldWireFile(std::uint16_t version, const Wire& wire, bool trailingJunk)
{
    // Takes the present record without its kind and turns it into the older layout by cutting
    // bytes.
    std::ostringstream rec;
    BinaryWriter rw(rec);
    wire.WriteRecord(rw);
    std::string record = rec.str();
    // The coating is three doubles at bytes 106 to 129. Erasing them moves the class's own data
    // forward to where the older layout has it.
    if (version <= 25)
        record.erase(106, 24);
    std::ostringstream out;
    BinaryWriter w(out);
    // The header is put together by hand because WriteWireFile is given no version to write.
    w.Chars("VELMOR", 6);
    w.U16(version);
    w.U16(1);
    w.I32(wire.Kind);
    w.Bytes(record.data(), record.size());
    w.U16(0);
    w.U16(0);
    // A reader that took these zeros for a line part would set PortUnknowns to 0; the test expects
    // its own 9 to remain.
    if (trailingJunk)
        w.Zeros(18);
    return out.str();
}

TEST_F(WireFileTest, OlderVersionsHaveNoCoatingOrNoLinePart)
{
    const std::unique_ptr<Wire> wire = EveryClassAndMode()[2].make();
    // The versions lie on both sides of the change between 25 and 26, and end with 84, the last
    // one before the line part. Version 40 is left out, as the test of damaged files expects it to
    // be refused.
    for (const std::uint16_t version : {20, 25, 26, 27, 30, 35, 50, 84}) {
        Model m;
        m.lines.PortUnknowns = 9;
        ASSERT_TRUE(Read(OldWireFile(version, *wire, true), m.wires, m.lines)) << version;
        const Wire& w = *m.wires.Head();
        // Files without a coating get neutral values, 1, 1 and 0, rather than those of the wire
        // they were made from.
        EXPECT_EQ(w.CoatingPermittivity, version <= 25 ? 1.0 : 3.5) << version;
        EXPECT_EQ(w.CoatingPermeability, version <= 25 ? 1.0 : 1.2);
        EXPECT_EQ(w.CoatingThickness, version <= 25 ? 0.0 : 4e-4);
        EXPECT_EQ(w.Start, wire->Start);
        EXPECT_EQ(m.lines.Count(), 0);
        EXPECT_EQ(m.lines.PortUnknowns, 9);  // no line part read
    }
}

TEST_F(WireFileTest, ALaterLoadOfTheSameSegmentReplacesTheEarlier)
{
    const std::unique_ptr<Wire> wire = EveryClassAndMode()[0].make();
    std::ostringstream out;
    BinaryWriter w(out);
    w.Chars("VELMOR", 6);
    w.U16(85);
    w.U16(1);
    w.I32(wire->Kind);
    wire->WriteRecord(w);
    // Announces two loads. Both blocks name segment 3, so the wire must end up with one load and
    // the later resistance.
    w.U16(2);
    WireLoad first, second;
    first.R = 1.0;
    first.Segment = 3;
    second.R = 2.0;
    second.Segment = 3;
    WriteLoadBlock(w, first);
    WriteLoadBlock(w, second);
    w.U16(0);
    w.Zeros(8);  // no lines
    Model m;
    ASSERT_TRUE(Read(out.str(), m.wires, m.lines));
    EXPECT_EQ(m.wires.Head()->CountLoads(), 1);
    EXPECT_EQ(m.wires.Head()->FindLoad(3)->R, 2.0);
}

TEST_F(WireFileTest, TruncatedFilesAddNothingToTheModel)
{
    Model original;
    FillModel(original.wires, original.lines);
    const std::string file = WrittenWires(original.wires, original.lines, true);

    // The model starts with a wire, a line and a port count of its own, so the test can see both
    // things added and things lost.
    Model m;
    m.wires.Append(EveryClassAndMode()[0].make());
    m.lines.Append(Line(5.0, 1));
    m.lines.PortUnknowns = 7;
    const std::string before = WrittenWires(m.wires, m.lines, true);
    // The later cuts fall in the line part, after the last wire. The wires read so far must not
    // stay in the model then either, so nothing may be handed over before the whole file has been
    // read.
    for (std::size_t len = 0; len < file.size(); ++len) {
        ASSERT_FALSE(Read(file.substr(0, len), m.wires, m.lines)) << len;
    }
    EXPECT_EQ(WrittenWires(m.wires, m.lines, true), before);
    // The file's first wire lies exactly on the model's own one, so a wire left behind would also
    // show up here as junctions.
    EXPECT_EQ(m.connections.Count(), 0);
    EXPECT_EQ(AppSettings.ViewExtent, 1.0f);
}

TEST_F(WireFileTest, DamagedFilesAreRefused)
{
    Model original;
    FillModel(original.wires, original.lines);
    const std::string good = WrittenWires(original.wires, original.lines, true);
    // The header is 10 bytes: six letters, the version at 6 and the wire count at 8. The first
    // wire's kind follows.
    const std::size_t firstWire = 10;
    const std::size_t firstLine = good.size() - 2 * 144;

    struct Patch {
        const char* what;
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
    };
    // Each patch spoils one field and keeps the length. The first wire's loads begin after its
    // kind, its 182 bytes and the load count; their segment number is 24 bytes in. Segment 7 is
    // one past the end, as the wire's seven segments are numbered from 0. The counts 14 and 3 each
    // announce one item more than the file has.
    const std::vector<Patch> patches = {
        {"wire kind without a class", firstWire, {5, 0, 0, 0}},
        {"wire kind out of range", firstWire, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"version without a wire layout", 6, {40, 0}},
        {"zero segments", firstWire + 4 + 64, {0, 0}},
        {"load past the last segment", firstWire + 4 + 182 + 2 + 24, {7, 0}},
        {"load of unknown kind", firstWire + 4 + 182 + 2, {7, 0, 0, 0}},
        {"cable type without a preset", firstLine + 50, {169, 0}},
        {"port flag neither 0 nor 1", firstLine + 48, {2}},
        {"more wires than the file holds", 8, {14, 0}},
        {"more lines than the file holds", firstLine - 8, {3, 0}},
    };
    for (const Patch& p : patches) {
        std::string bad = good;
        std::memcpy(bad.data() + p.offset, p.bytes.data(), p.bytes.size());
        Model m;
        EXPECT_FALSE(Read(bad, m.wires, m.lines)) << p.what;
        EXPECT_EQ(m.wires.WireCount(), 0u) << p.what;
        EXPECT_EQ(m.lines.Count(), 0) << p.what;
        EXPECT_EQ(AppSettings.ViewExtent, 1.0f) << p.what;
    }
}

TEST_F(WireFileTest, AFileThatWouldPassTheSegmentLimitIsRefused)
{
    Model m;
    // 65530 segments and the 6 of the file make 65536, one more than a 16-bit count holds. With
    // 65529 further down, the sum is exactly 65535 and must be accepted.
    m.wires.Append(
        Build<Linear>(65530, [](Linear& w) { w.SetByTwoPoints(0, 0, 0, 1, 0, 0, true); }));
    Model source;
    source.wires.Append(
        Build<Linear>(6, [](Linear& w) { w.SetByTwoPoints(5, 0, 0, 6, 0, 0, true); }));
    const std::string file = WrittenWires(source.wires, source.lines, true);
    EXPECT_FALSE(Read(file, m.wires, m.lines));
    EXPECT_EQ(m.wires.WireCount(), 1u);

    Model fits;
    fits.wires.Append(
        Build<Linear>(65529, [](Linear& w) { w.SetByTwoPoints(0, 0, 0, 1, 0, 0, true); }));
    EXPECT_TRUE(Read(file, fits.wires, fits.lines));
    EXPECT_EQ(fits.wires.Total(), 65535);
}

TEST_F(WireFileTest, SaveAndLoadThroughFiles)
{
    QTemporaryDir dir;
    // The temporary directory is removed together with its files when dir goes out of scope, so
    // nothing needs cleaning up here.
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "p.wre";
    Model original;
    FillModel(original.wires, original.lines);
    ASSERT_TRUE(SaveWireFile(file, original.wires, original.lines, true));
    Model read;
    ASSERT_TRUE(LoadWireFile(file, read.wires, read.lines));
    EXPECT_EQ(WrittenWires(read.wires, read.lines, true),
              WrittenWires(original.wires, original.lines, true));
    EXPECT_FALSE(LoadWireFile(file.parent_path() / "none.wre", read.wires, read.lines));
}

TEST_F(WireFileTest, APlotWireSectionIsReadWithoutItsLinePartAndStopsAtTheLastWire)
{
    Model original;
    FillModel(original.wires, original.lines);
    // A plot file carries the wire section without lines, then its own records.
    const std::string section = WrittenWires(original.wires, original.lines, false);
    // The length is given explicitly, as for the header texts, so that the string takes exactly
    // the eight bytes.
    const std::string trailing("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    std::istringstream in(section + trailing);
    platform::BinaryReader reader(in);
    Model read;
    std::uint16_t version = 0;
    ASSERT_TRUE(ReadWireFile(reader, read.wires, read.lines, version, false));
    EXPECT_EQ(version, 85);
    EXPECT_EQ(read.wires.WireCount(), 13u);
    EXPECT_EQ(read.lines.Count(), 0);
    // These eight bytes come back only if the reader stopped right after the last wire. Reading
    // ahead, or looking for a line part, would have used some of them.
    EXPECT_EQ(reader.Chars(8), trailing);
}

// `n` one-segment wires along x from x = `from`, each starting where the one
// before ends, as a NEC deck of one-segment GW cards builds them.
void FillChain(WireList& wires, std::size_t n, double from = 0.0)
{
    // The batch ends when this function returns, so callers count junctions only after it has been
    // closed.
    WireList::Batch batch(wires);
    for (std::size_t i = 0; i < n; ++i) {
        // With whole numbers of this size x + 1 is exact, so the end of one wire equals the start
        // of the next to the last bit.
        const double x = from + static_cast<double>(i);
        batch.Append(
            Build<Linear>(1, [x](Linear& w) { w.SetByTwoPoints(x, 0, 0, x + 1, 0, 0, true); }));
    }
}

// The junctions as (wire A, wire B, end A, end B), wires by list position.
std::vector<std::array<std::size_t, 4>> Junctions(const WireList& wires,
                                                  const ConnectList& connections)
{
    // Replaces wire pointers by list positions, since the pointers of two models differ even when
    // their junctions are the same. The size is taken before the insertion, so the first wire gets
    // 0.
    std::map<const Wire*, std::size_t> position;
    for (const Wire* w = wires.Head(); w; w = w->Next)
        position.emplace(w, position.size());
    std::vector<std::array<std::size_t, 4>> rows;
    // The at() calls throw if a junction names a wire that is not in the list, so a junction left
    // over from a removed wire cannot pass unnoticed.
    for (const Connection* c = connections.Head(); c; c = c->Next)
        rows.push_back({position.at(c->WireA), position.at(c->WireB),
                        static_cast<std::size_t>(c->EndA), static_cast<std::size_t>(c->EndB)});
    return rows;
}

// More than 32,767 wires give more than 65,535 possible junction ends; only
// the junctions a model really has count against the 16-bit limit.
TEST_F(WireFileTest, ModelsAtTheLimitsReadBackEqual)
{
    // 32768 wires have 65536 ends, just over the 16-bit range, though the chain has only 32767
    // junctions. With 65535 wires of one segment, the wire and segment counts are both at their
    // highest and there are 65534 junctions.
    for (const std::size_t n : {32768u, 65535u}) {
        Model original;
        FillChain(original.wires, n);
        ASSERT_EQ(original.connections.Count(), n - 1);
        const std::string file = WrittenWires(original.wires, original.lines, true);

        Model read;
        ASSERT_TRUE(Read(file, read.wires, read.lines)) << n;
        EXPECT_EQ(read.wires.Total(), n);
        EXPECT_EQ(WrittenWires(read.wires, read.lines, true), file) << n;
        EXPECT_EQ(Junctions(read.wires, read.connections),
                  Junctions(original.wires, original.connections))
            << n;
    }
}

// Wires lying twice on one place join at both ends: the junctions, not the
// segments, reach the limit. A read that passes it is taken back whole.
TEST_F(WireFileTest, JunctionsPastTheLimitAreRefusedAndTakenBack)
{
    struct Case {
        std::size_t copies;
        bool fits;
    };
    // Each copy after the first adds two junctions, and the model brings one. So 32768 copies give
    // 1 + 2 x 32767 = 65535, which still fits, and one more copy gives 65537. The segments stay
    // near 32770, far from their own limit.
    for (const Case& c : {Case{32768, true}, Case{32769, false}}) {
        // The case that fits lets the extent grow, so it is set back before the next one.
        AppSettings.ViewExtent = 1.0f;
        Model model;
        FillChain(model.wires, 2, -3.0);  // one junction of its own
        // A read that is taken back must leave this global pointer where it was, on a wire of the
        // model.
        CurrentWire = model.wires.Head();
        const std::string before = WrittenWires(model.wires, model.lines, true);
        const auto junctionsBefore = Junctions(model.wires, model.connections);

        // WrittenWires from a list without junctions: no model could hold it.
        WireList source;
        TransLineList noLines;
        for (std::size_t i = 0; i < c.copies; ++i)
            source.Append(
                Build<Linear>(1, [](Linear& w) { w.SetByTwoPoints(50, 0, 0, 51, 0, 0, true); }));
        const std::string file = WrittenWires(source, noLines, true);

        EXPECT_EQ(Read(file, model.wires, model.lines), c.fits) << c.copies;
        if (c.fits) {
            EXPECT_EQ(model.wires.Total(), 2 + c.copies);
            EXPECT_EQ(model.connections.Count(), 65535);
            EXPECT_GE(AppSettings.ViewExtent, 51.0f);
        } else {
            EXPECT_EQ(WrittenWires(model.wires, model.lines, true), before);
            EXPECT_EQ(Junctions(model.wires, model.connections), junctionsBefore);
            // The list's own end pointer has to be restored too; otherwise the next wire appended
            // would hang on a removed one. The model had two wires, so the last is the one after
            // the head.
            EXPECT_EQ(model.wires.Last(), model.wires.Head()->Next);
            EXPECT_EQ(CurrentWire, model.wires.Head());
            EXPECT_EQ(AppSettings.ViewExtent, 1.0f);
        }
        // The model is destroyed at the end of each round, and the global must not go on pointing
        // at its wire.
        CurrentWire = nullptr;
    }
}

}  // namespace
