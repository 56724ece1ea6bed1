// Curved wires written as chains of straight pieces (NEC deck, script, DXF),
// and decks of this program read back by the NEC import: the same model, the
// same settings, the same input impedance.
#include "exchange_test_support.h"

#include "engine/BlockFill.h"
#include "engine/Excitation.h"
#include "engine/InputImpedance.h"
#include "engine/Kernels.h"
#include "engine/LinearSolve.h"
#include "engine/LossTerms.h"
#include "exchange/NecImport.h"
#include "exchange/WireExport.h"
#include "exchange/WireTables.h"
#include "model/ArcCurve.h"
#include "model/Circle.h"
#include "model/Helix.h"
#include "support/SettingsGuard.h"

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <sstream>

namespace {

class DeckRoundTrip : public ExchangeTest {
public:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        back.SetConnectList(&backJunctions);
        AppSettings.FrequencyMode = 0;
        AppSettings.Frequencies = {300e6};
        AppSettings.FrequencyCount = 1;
        AppSettings.EnvironmentKind = 0;
    }

    template <class W>
    W& Add(std::unique_ptr<W> w)
    {
        W& ref = *w;
        wires.Append(std::move(w));
        return ref;
    }
    template <class W>
    static std::unique_ptr<W> Made(std::uint16_t n, double radius)
    {
        auto w = std::make_unique<W>();
        w->SetSectionAndMaterial(n, SectionKind::Circular, radius, 0, 0, 1, 1, 0);
        return w;
    }
    // Three turns of radius 0.05 m and pitch 0.04 m along z from (0.05, 0, 0.1).
    Helix& AddHelix(std::uint16_t n)
    {
        auto h = Made<Helix>(n, 1e-3);
        h->SetByStartRadiusPitchTurns(0.05, 0, 0.1, 0.05, 0.04, 3, 0, 0, 0, true);
        return Add(std::move(h));
    }
    // A half circle of radius 0.3 m in the x-z plane, through (0, 0, 0.3).
    ArcCurve& AddArc(std::uint16_t n)
    {
        auto a = Made<ArcCurve>(n, 1e-3);
        a->SetByThreePoints(-0.3, 0, 0, 0, 0, 0.3, 0.3, 0, 0, true);
        return Add(std::move(a));
    }
    Circle& AddCircle(std::uint16_t n)
    {
        auto c = Made<Circle>(n, 1e-3);
        c->SetByCenterRadiusAngles(1, 1, 0, 0.2, 0, 0, 0, true);
        return Add(std::move(c));
    }

    static Wire::Point3 PointOf(const Wire& w, double t)
    {
        Wire::Point3 p{};
        double dx, dy, dz;
        w.PointTangentAt(t, p[0], p[1], p[2], dx, dy, dz);
        return p;
    }
    // A transmission line between the centres of two segments, both ends
    // marked as ports.
    void AddPortLine(Wire& a, std::uint16_t sa, Wire& b, std::uint16_t sb)
    {
        AddLoad(a, sa, LoadKind::PortMarker, 0, 0);
        AddLoad(b, sb, LoadKind::PortMarker, 0, 0);
        auto t = std::make_unique<TransLine>();
        t->Set(PointOf(a, a.SegmentCenter(sa)), PointOf(b, b.SegmentCenter(sb)), 1, 1, 2, 75.0, 1.0,
               1.25, 0, 0, 0, 0, {0.001, -0.002}, {0, 0.004});
        lines.Append(std::move(t));
    }

    std::string ExportDeck()
    {
        std::ostringstream out;
        omitted = ExportNecFile(out, wires, lines);
        return out.str();
    }

    // Reads a deck into `back` with no box; the outcome is kept.
    void Import(const std::string& deck)
    {
        std::istringstream in(deck);
        settings.Preset();
        outcome = ReadNecFile(in, back, backJunctions, backLines, notes, imported, settings);
    }

    std::vector<Wire*> BackWires() const
    {
        std::vector<Wire*> out;
        for (Wire* w = back.Head(); w != nullptr; w = w->Next)
            out.push_back(w);
        return out;
    }

    // The input impedance of the first source at 300 MHz in free space: the
    // fill with the loads, the excitation with the source impedances, the
    // solve.
    static complexd Zin(WireList& list, const ConnectList& junctions)
    {
        InitEngineConstants();
        AppSettings.HostEpsR = AppSettings.HostMuR = AppSettings.EffectiveEpsR = 1.0;
        AppSettings.EnvironmentKind = 0;
        AppSettings.IncidentWave = 0;
        AppSettings.ExactKernel = 1;
        AppSettings.QuadTolerance = 1e-3;
        AppSettings.InteractionDistance = 1.0;
        const double f = 300e6;
        AppSettings.RunFrequency = f;
        AppSettings.WaveNumber = 2.0 * std::numbers::pi * f * std::sqrt(kEpsilon0 * kMu0);
        AppSettings.EfiePrefactor = {0.0, 1430413293.254107 / f};
        AppSettings.GroundFactor = {0.0, 0.0};
        GNDConnectList contacts;
        const std::size_t n = ModelUnknownCount(list, junctions, contacts);
        const auto n16 = static_cast<std::uint16_t>(n);
        std::vector<complexd> z(n * n), v(n);
        std::vector<std::int32_t> pivots(n);
        FillImpedanceMatrix(list, junctions, contacts, z.data(), n16, AppSettings);
        AddLoadTerms(list, n16, z.data(), AppSettings);
        FillExcitationVector(list, junctions, contacts, n16, z.data(), v.data(), 1, AppSettings);
        EXPECT_TRUE(LuSolve(z.data(), static_cast<int>(n), pivots.data(), v.data()).Ok());
        std::vector<complexd> zin(8);
        InputImpedances(list, n16, v.data(), f, zin.data());
        return zin[0];
    }

    WireList back;
    ConnectList backJunctions;
    TransLineList backLines;
    QString notes;
    std::uint8_t imported = 0;
    NecImportSettings settings;
    NecImportOutcome outcome;
    ExportOmissions omitted;
    testsupport::SettingsGuard guard;
};

// Every curved wire becomes one card of one segment per segment under its
// own tag; the pieces join end to end from the wire's start to its end
// through its segment ends, and a circle's chain closes.
TEST_F(DeckRoundTrip, CurvedWiresExportAsChainsThroughTheirSegmentEnds)
{
    Helix& helix = AddHelix(12);
    ArcCurve& arc = AddArc(7);
    Circle& circle = AddCircle(6);
    Import(ExportDeck());
    EXPECT_TRUE(outcome.Clean()) << notes.toStdString();
    EXPECT_FALSE(omitted.Any());
    const std::vector<Wire*> pieces = BackWires();
    ASSERT_EQ(pieces.size(), 12u + 7u + 6u);
    std::size_t k = 0;
    for (const Wire* w : {static_cast<const Wire*>(&helix), static_cast<const Wire*>(&arc),
                          static_cast<const Wire*>(&circle)}) {
        for (std::uint16_t s = 0; s < w->N; ++s, ++k) {
            SCOPED_TRACE(testing::Message() << "wire kind " << w->Kind << " segment " << s);
            const Wire& piece = *pieces[k];
            EXPECT_EQ(piece.Kind, WireKind::Linear);
            EXPECT_EQ(piece.N, 1);
            // Segment s covers T0 + (s + 0.5) Step to T0 + (s + 1.5) Step; an
            // open wire's first and last pieces reach its ends.
            const bool open = !w->IsClosed();
            const Wire::Point3 a =
                open && s == 0 ? w->Start : PointOf(*w, w->T0 + (s + 0.5) * w->Step);
            const double tb = open ? s + 1.5 : (s + 1) % w->N + 0.5;
            const Wire::Point3 b =
                open && s + 1 == w->N ? w->End : PointOf(*w, w->T0 + tb * w->Step);
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(piece.Start[i], a[i], 1e-7);
                EXPECT_NEAR(piece.End[i], b[i], 1e-7);
            }
        }
    }
}

// Sources, loads, conductivity, insulation and a line on curved wires land
// on the same segment numbers of the chain; nothing is reported left out.
TEST_F(DeckRoundTrip, WhatSitsOnACurvedWireGoesWithItsChain)
{
    Helix& helix = AddHelix(12);
    AddSource(helix, 5, SourceKind::Voltage, 1, 0);
    helix.SetSectionAndMaterial(12, SectionKind::Circular, 1e-3, 0, 1e-7, 3, 1, 5e-4);
    helix.SetByStartRadiusPitchTurns(0.05, 0, 0.1, 0.05, 0.04, 3, 0, 0, 0, true);
    ArcCurve& arc = AddArc(7);
    AddLoad(arc, 2, LoadKind::SeriesRC, 10, 1e-12);
    AddPortLine(helix, 9, arc, 4);
    const std::string deck = ExportDeck();
    EXPECT_FALSE(omitted.Any());
    EXPECT_NE(deck.find("\nEX 0 1 6 0 1.4142136 0\n"), std::string::npos) << deck;
    EXPECT_NE(deck.find("\nLD 0 2 3 3 10 0 1e-12\n"), std::string::npos) << deck;
    EXPECT_NE(deck.find("\nLD 5 1 0 0 10000000 0 0\n"), std::string::npos) << deck;
    EXPECT_NE(deck.find("\nIS 0 1 0 0 3 0 0.0015\n"), std::string::npos) << deck;
    EXPECT_NE(deck.find("\nTL 1 10 2 5 75 1.25 0.001 -0.002 0 0.004\n"), std::string::npos) << deck;

    Import(deck);
    EXPECT_TRUE(outcome.Clean()) << notes.toStdString();
    const std::vector<Wire*> pieces = BackWires();
    ASSERT_EQ(pieces.size(), 19u);
    ASSERT_NE(pieces[5]->Sources, nullptr);
    EXPECT_NEAR(pieces[5]->Sources->Amplitude, 1.0, 1e-7);
    ASSERT_NE(pieces[12 + 2]->Loads, nullptr);
    EXPECT_EQ(pieces[12 + 2]->Loads->Kind, LoadKind::SeriesRC);
    EXPECT_DOUBLE_EQ(pieces[12 + 2]->Loads->LCX, 1e-12);
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_NEAR(pieces[i]->Resistivity, 1e-7, 1e-15);
        EXPECT_NEAR(pieces[i]->CoatingThickness, 5e-4, 1e-12);
        EXPECT_DOUBLE_EQ(pieces[i]->CoatingPermittivity, 3.0);
    }
    ASSERT_EQ(backLines.Count(), 1);
    ASSERT_NE(pieces[9]->FindLoad(0), nullptr);
    EXPECT_EQ(pieces[9]->FindLoad(0)->Kind, LoadKind::PortMarker);
    ASSERT_NE(pieces[12 + 4]->FindLoad(0), nullptr);
    EXPECT_EQ(pieces[12 + 4]->FindLoad(0)->Kind, LoadKind::PortMarker);
}

// The chain computes the input impedance of the curved wire it stands for,
// at the curve's own segmentation: a helix with a source, and an arc with a
// source and a load. (A chord is shorter than its arc by about a 24th of the
// square of the angle it turns through, so the curves here turn by 0.2 rad or
// less per segment.)
TEST_F(DeckRoundTrip, ChainKeepsTheInputImpedance)
{
    struct Case {
        const char* name;
        std::function<void(DeckRoundTrip&)> build;
    };
    const Case cases[] = {
        {"helix fed in its middle",
         [](DeckRoundTrip& t) {
             // Two turns of radius 0.05 m and pitch 0.1 m, 30 segments a turn.
             auto h = Made<Helix>(61, 1e-3);
             h->SetByStartRadiusPitchTurns(0.05, 0, 0.1, 0.05, 0.1, 2, 0, 0, 0, true);
             AddSource(*h, 30, SourceKind::Voltage, 1, 0);
             t.Add(std::move(h));
         }},
        {"arc with a source and a load",
         [](DeckRoundTrip& t) {
             // A half circle of radius 0.15 m, near its first resonance.
             auto a = Made<ArcCurve>(21, 1e-3);
             a->SetByThreePoints(-0.15, 0, 0, 0, 0, 0.15, 0.15, 0, 0, true);
             AddSource(*a, 10, SourceKind::Voltage, 1, 0);
             AddLoad(*a, 4, LoadKind::SeriesRL, 20, 50e-9);
             t.Add(std::move(a));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wires.Clear();
        connections.Clear();
        back.Clear();
        backJunctions.Clear();
        c.build(*this);
        const std::string deck = ExportDeck();
        Import(deck);
        ASSERT_TRUE(outcome.Clean()) << notes.toStdString();
        const complexd curved = Zin(wires, connections);
        const complexd chain = Zin(back, backJunctions);
        EXPECT_LT(std::abs(chain - curved) / std::abs(curved), 0.01)
            << "curved " << curved << " chain " << chain;
    }
}

// A deck of this program reads back with no message as the model and the
// settings it was written from, with the kernel choice on and off.
TEST_F(DeckRoundTrip, OwnDeckReadsBackAsWritten)
{
    for (const std::uint8_t kernel : {1, 0}) {
        SCOPED_TRACE(kernel ? "exact kernel" : "approximate kernel");
        wires.Clear();
        connections.Clear();
        lines.Clear();
        back.Clear();
        backJunctions.Clear();
        backLines.Clear();
        notes.clear();
        // Dipoles 1 m over the real ground of the settings.
        Linear& fed = AddLine(0, 0, 0.75, 0, 0, 1.25, 11, 1e-3);
        AddSource(fed, 5, SourceKind::Voltage, 2.5, 0.3);
        Linear& loaded = AddLine(0.5, 0, 0.75, 0.5, 0, 1.25, 9, 2e-3);
        loaded.SetSectionAndMaterial(9, SectionKind::Circular, 2e-3, 0, 1.0 / 5.8e7, 2.5, 1, 1e-3);
        loaded.SetByTwoPoints(0.5, 0, 0.75, 0.5, 0, 1.25, true);
        AddLoad(loaded, 1, LoadKind::SeriesRL, 10, 1.5e-7);
        AddLoad(loaded, 3, LoadKind::SeriesRC, 2.2, 3.3e-12);
        AddLoad(loaded, 5, LoadKind::ResistanceReactance, 47, -120);
        AddPortLine(fed, 8, loaded, 7);
        AppSettings.ExactKernel = kernel;
        AppSettings.FrequencyMode = 2;
        AppSettings.SweepLog = 0;
        AppSettings.FreqStart = 10e6;
        AppSettings.FreqStep = 1.5e6;
        AppSettings.FreqStop = 25e6;
        AppSettings.EnvironmentKind = 2;
        AppSettings.RealGroundModel = 0;
        AppSettings.ZeroOhmGNDs = 0;
        AppSettings.GroundEpsR = 13;
        AppSettings.GroundConductivity = 0.005;

        Import(ExportDeck());
        EXPECT_TRUE(outcome.Clean()) << notes.toStdString();
        // The report names only the Sommerfeld ground of the GN 2 card.
        EXPECT_TRUE(notes.contains(QStringLiteral("REPORT"))) << notes.toStdString();
        EXPECT_EQ(
            outcome.differenceClauses,
            QStringList{QStringLiteral("the GN 2 ground gives horizontal wires no ground loss")});
        EXPECT_TRUE(outcome.errors.isEmpty());
        EXPECT_TRUE(outcome.unsupported.isEmpty());
        EXPECT_FALSE(omitted.Any());

        // Settings: frequencies, ground, kernel.
        EXPECT_EQ(settings.FrequencyType, 0.0);
        EXPECT_EQ(settings.FrequencyCount, 11.0);
        EXPECT_EQ(settings.StartFrequency, 10.0);
        EXPECT_EQ(settings.FrequencyIncrement, 1.5);
        EXPECT_EQ(settings.GroundPlane, -1.0);
        EXPECT_EQ(settings.GroundType, 2.0);
        EXPECT_EQ(settings.GroundPermittivity, 13.0);
        EXPECT_EQ(settings.GroundConductivity, 0.005);
        EXPECT_EQ(settings.ExactKernel, kernel);

        // Wires with what sits on them.
        const std::vector<Wire*> out = Wires();
        const std::vector<Wire*> in = BackWires();
        ASSERT_EQ(in.size(), out.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            SCOPED_TRACE(i);
            const Wire& a = *out[i];
            const Wire& b = *in[i];
            EXPECT_EQ(b.N, a.N);
            for (int k = 0; k < 3; ++k) {
                EXPECT_DOUBLE_EQ(b.Start[k], a.Start[k]);
                EXPECT_DOUBLE_EQ(b.End[k], a.End[k]);
            }
            EXPECT_DOUBLE_EQ(b.EquivalentRadius, a.EquivalentRadius);
            // The reader keeps resistivities and source values to
            // AppSettings.SignificantDigits digits.
            EXPECT_NEAR(b.Resistivity, a.Resistivity, 5e-6 * a.Resistivity);
            EXPECT_DOUBLE_EQ(b.CoatingThickness, a.CoatingThickness);
            EXPECT_DOUBLE_EQ(b.CoatingPermittivity, a.CoatingPermittivity);
            const WireLoad* lb = b.Loads.get();
            for (const WireLoad* la = a.Loads.get(); la != nullptr; la = la->Next.get()) {
                ASSERT_NE(lb, nullptr);
                EXPECT_EQ(lb->Kind, la->Kind);
                EXPECT_EQ(lb->Segment, la->Segment);
                EXPECT_DOUBLE_EQ(lb->R, la->R);
                EXPECT_DOUBLE_EQ(lb->LCX, la->LCX);
                lb = lb->Next.get();
            }
            EXPECT_EQ(lb, nullptr);
        }
        const WireSource* source = in[0]->Sources.get();
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->Segment, 5);
        EXPECT_EQ(source->Kind, SourceKind::Voltage);
        EXPECT_NEAR(source->Amplitude, 2.5, 2.5 * 5e-6);
        EXPECT_NEAR(source->Phase, 0.3, 5e-6);
        EXPECT_EQ(source->Next, nullptr);

        ASSERT_EQ(backLines.Count(), 1);
        const TransLine& t = *backLines.Head();
        const TransLine& o = *lines.Head();
        EXPECT_DOUBLE_EQ(t.Z0, o.Z0);
        EXPECT_DOUBLE_EQ(t.Length / t.VelocityFactor, o.Length / o.VelocityFactor);
        EXPECT_EQ(t.Y1, o.Y1);
        EXPECT_EQ(t.Y2, o.Y2);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(t.End1[k], o.End1[k], 1e-12);
            EXPECT_NEAR(t.End2[k], o.End2[k], 1e-12);
        }
        EXPECT_TRUE(dialogs.shown.empty());
    }
}

// An "EX" card read and written again comes back as it was written: the
// model holds the rms value to six digits, and the export writes the peak
// value to those digits where that reads back as the same source (not
// 1.0000003 for a card of 1). A source typed in volts rms goes out to 8
// digits (1 V: 1.4142136), and reads back as itself.
TEST_F(DeckRoundTrip, SourceValuesComeBackAsTheCardWroteThem)
{
    struct Case {
        const char* value;     // the card's real and imaginary parts
        const char* exported;  // nullptr: as the card
    };
    const Case cases[] = {
        {"1 0", nullptr},
        {"-1 0", nullptr},
        {"0 1", nullptr},
        {"0 -2.5", nullptr},
        {"0.3 0.4", nullptr},
        {"1.41421 0", nullptr},
        {"1e-3 0", "0.001 0"},
        {"7.5e12 0", "7.5e+12 0"},
        {"1.4142136e-100 0", nullptr},
        {"1.0000001 0", "1 0"},
        {"0.7071068 0", "0.707107 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        back.Clear();
        backJunctions.Clear();
        backLines.Clear();
        notes.clear();
        Import(std::string("GW 1 5 0 0 -1 0 0 1 0.001\nEX 0 1 3 0 ") + c.value + "\n");
        ASSERT_TRUE(outcome.Clean()) << notes.toStdString();
        ASSERT_NE(back.Head()->FindSource(2), nullptr);
        const double amplitude = back.Head()->FindSource(2)->Amplitude;
        const double phase = back.Head()->FindSource(2)->Phase;
        std::ostringstream out;
        ExportNecFile(out, back, backLines);
        const std::string line =
            std::string("\nEX 0 1 3 0 ") + (c.exported ? c.exported : c.value) + "\n";
        EXPECT_NE(out.str().find(line), std::string::npos) << out.str();
        // And reads back as the same source.
        back.Clear();
        Import(out.str());
        ASSERT_NE(back.Head(), nullptr);
        const WireSource* again = back.Head()->FindSource(2);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->Amplitude, amplitude);
        EXPECT_EQ(again->Phase, phase);
    }

    // Typed in volts rms: 8 digits.
    back.Clear();
    Linear& fed = AddLine(0, 0, -0.25, 0, 0, 0.25, 11, 1e-3);
    AddSource(fed, 5, SourceKind::Voltage, 1.0, 0.0);
    const std::string deck = ExportDeck();
    EXPECT_NE(deck.find("\nEX 0 1 6 0 1.4142136 0\n"), std::string::npos) << deck;
}

}  // namespace
