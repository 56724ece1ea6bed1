#include "exchange/NecImport.h"

#include "model/ArcCurve.h"
#include "model/Circle.h"
#include "model/Connections.h"
#include "model/Helix.h"
#include "model/Linear.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"

#include "exchange_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <locale.h>
#include <numbers>
#include <ostream>
#include <random>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

class NecImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDefaultSettings(AppSettings);
        wires.SetConnectList(&connections);
        settings.Preset();
        CurrentWire = nullptr;
    }

    void TearDown() override { CurrentWire = nullptr; }

    void Import(const std::string& text)
    {
        std::istringstream in(text);
        ImportNecFile(in, wires, connections, lines, notes, imported, settings);
    }

    void ImportFile(const std::string& name)
    {
        std::ifstream in(std::string(VELMOR_TEST_DATA_DIR) + "/nec/" + name, std::ios::binary);
        ASSERT_TRUE(in.is_open()) << name;
        ImportNecFile(in, wires, connections, lines, notes, imported, settings);
    }

    Wire* WireAt(std::size_t i) const
    {
        Wire* w = wires.Head();
        for (std::size_t k = 0; k < i && w != nullptr; ++k)
            w = w->Next;
        return w;
    }

    TransLine* LineAt(std::size_t i) const
    {
        TransLine* l = lines.Head();
        for (std::size_t k = 0; k < i && l != nullptr; ++k)
            l = l->Next;
        return l;
    }

    // The lines of the error report, without header and closing sentence.
    QStringList Errors() const
    {
        const QString header =
            QStringLiteral("NEC ERROR REPORT\r\n----------------------------\r\n");
        const qsizetype at = notes.indexOf(header);
        if (at < 0)
            return {};
        const qsizetype begin = at + header.size();
        const qsizetype end = notes.indexOf(QStringLiteral("\r\n\r\n"), begin - 2);
        return notes.mid(begin, end - begin).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    static Wire::Point3 PointAt(const Wire& w, double t)
    {
        Wire::Point3 p{};
        double dx, dy, dz;
        w.PointTangentAt(t, p[0], p[1], p[2], dx, dy, dz);
        return p;
    }

    static Wire::Point3 SegmentCentre(const Wire& w, std::uint16_t s)
    {
        return PointAt(w, w.SegmentCenter(s));
    }

    static void ExpectPoint(const Wire::Point3& p, double x, double y, double z, double tol = 1e-12)
    {
        EXPECT_NEAR(p[0], x, tol);
        EXPECT_NEAR(p[1], y, tol);
        EXPECT_NEAR(p[2], z, tol);
    }

    WireList wires;
    ConnectList connections;
    TransLineList lines;
    QString notes;
    std::uint8_t imported = 0;
    NecImportSettings settings;
    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder dialogGuard{dialogs};
};

// ---------------------------------------------------------------------------
// Frame: comments, report, separators, line ends, codes
// ---------------------------------------------------------------------------

TEST_F(NecImportTest, CommentGoesToNotesWithItsLeadingBlank)
{
    Import("CM hello\nCM\nCE end of comments\n");
    EXPECT_EQ(notes, QStringLiteral(" hello\r\n\r\n"));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(imported, 0);
}

TEST_F(NecImportTest, BadRadiusIsReportedAndSuppressesLines)
{
    Import("CM dipole\n"
           "GW 1 5 0 0 -1 0 0 1 0.001\n"
           "GW 2 5 1 0 -1 1 0 1 0\n"
           "TL 1 3 1 3 50 0\n");
    EXPECT_EQ(notes, QStringLiteral(" dipole\r\n"
                                    "\r\n"
                                    "NEC ERROR REPORT\r\n"
                                    "----------------------------\r\n"
                                    "Line 3: invalid wire radius in GW\r\n"
                                    "\r\n"
                                    "If 'TL' lines are present, they will not be imported until "
                                    "the errors are corrected."));
    EXPECT_EQ(wires.WireCount(), 1u);  // the bad card made no wire
    EXPECT_EQ(lines.Count(), 0);
    // No line, and so no port marker on the good wire: a marker of no line
    // would hold the segment against a load.
    EXPECT_EQ(WireAt(0)->FindLoad(2), nullptr);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(dialogs.shown[0].buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(dialogs.shown[0].text, NecImportErrorBoxText());
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(QStringLiteral("Error in NEC file.\n")));
}

TEST_F(NecImportTest, SeparatorsBetweenFields)
{
    struct Case {
        const char* card;
        const char* error;  // null: the wire is made
    };
    const Case cases[] = {
        {"GW 1 4 0 0 0 1 2 3 0.001", nullptr},
        {"GW,1,4,0,0,0,1,2,3,0.001", nullptr},
        {"GW 1, 4, 0, 0, 0, 1, 2, 3, 0.001", nullptr},
        {"GW, 1, 4, 0, 0, 0, 1, 2, 3, 0.001", nullptr},
        {"GW\t1\t4\t0\t0\t0\t1\t2\t3\t0.001", nullptr},
        {"  GW 1 4 0 0 0 1 2 3 0.001   ", nullptr},    // blanks before the code and at the end
        {"GW 1 4 0 0 0 1 2 3 0.001 remark", nullptr},  // text after the last field
        {"GW1 4 0 0 0 1 2 3 0.001", nullptr},
        // Column-aligned decks: runs of blanks and tabs are one separator.
        {"GW  1 4 0 0 0 1 2 3 0.001", nullptr},
        {"GW 1   4   0  0  0   1  2  3   0.001", nullptr},
        {"GW \t 1\t\t4 0 0 0 1 2 3 0.001", nullptr},
        {"GW 1 4 0 ,0 0 1 2 3 0.001", nullptr},  // a comma with blanks around it
        {"GW 1 4 0 \t,\t 0 0 1 2 3 0.001", nullptr},
        {"GW 1 4 0,,0 0 1 2 3 0.001", "Line 1: incomplete GW command"},  // two commas
        {"GW 1 4 0 , , 0 0 1 2 3 0.001", "Line 1: incomplete GW command"},
        {"GW 1 4 0 0 0 1 2 x 0.001", "Line 1: incomplete GW command"},
        // Fields missing at the end of the line are 0, judged by the checks.
        {"GW 1 4 0 0 0 1 2 3", "Line 1: invalid wire radius in GW"},
        {"GW 1 4", "Line 1: equal wire ends in GW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        SetDefaultSettings(AppSettings);
        wires.Clear();
        connections.Clear();
        notes.clear();
        dialogs.shown.clear();
        Import(std::string(c.card) + "\n");
        ASSERT_EQ(wires.WireCount(), c.error ? 0u : 1u);
        if (!c.error) {
            ExpectPoint(WireAt(0)->End, 1, 2, 3);
            EXPECT_EQ(WireAt(0)->N, 4);
            EXPECT_DOUBLE_EQ(WireAt(0)->A, 0.001);
            EXPECT_TRUE(dialogs.shown.empty());
        } else {
            EXPECT_EQ(Errors(), QStringList{QString::fromLatin1(c.error)});
        }
    }
}

// The same deck written in columns, with tabs, and with single blanks: the
// same model.
TEST_F(NecImportTest, ColumnAlignedDeckReadsAsTheSingleBlankDeck)
{
    const std::string single = "GW 1 11 0 0 -0.25 0 0 0.25 0.001\n"
                               "GW 2 3 0.1 0 -0.05 0.1 0 0.05 0.0005\n"
                               "LD 4 1 6 6 10 -5\n"
                               "EX 0 1 6 0 1 0\n"
                               "TL 1 5 2 2 50 0.2 0 0 0 0\n"
                               "FR 0 1 0 0 299.8 0\n"
                               "RP 0 37 73 1000 0 0 5 5 100\n";
    const std::string columns = "GW    1   11   0.0  0.0  -0.25   0.0  0.0   0.25   0.001\n"
                                "GW    2    3   0.1  0.0  -0.05   0.1  0.0   0.05   0.0005\n"
                                "LD    4    1     6    6   10.0   -5.0\n"
                                "EX    0    1     6    0    1.0    0.0\n"
                                "TL    1    5     2    2   50.0    0.2  0  0  0  0\n"
                                "FR    0    1     0    0  299.8    0\n"
                                "RP    0   37    73 1000    0.0    0.0   5.0   5.0  100.0\n";
    std::string tabs;
    for (char c : single)
        tabs += c == ' ' ? std::string("\t") : std::string(1, c);

    struct Snapshot {
        std::vector<Wire::Point3> ends;
        std::vector<std::uint16_t> counts;
        double amplitude = 0, loadR = 0, loadX = 0, z0 = 0, length = 0, frequency = 0, distance = 0;
    };
    const auto read = [this](const std::string& deck) {
        wires.Clear();
        connections.Clear();
        lines.Clear();
        notes.clear();
        dialogs.shown.clear();
        settings.Preset();
        Import(deck);
        EXPECT_TRUE(dialogs.shown.empty()) << notes.toStdString();
        Snapshot s;
        for (const Wire* w = wires.Head(); w; w = w->Next) {
            s.ends.push_back(w->Start);
            s.ends.push_back(w->End);
            s.counts.push_back(w->N);
        }
        if (wires.WireCount() == 2 && WireAt(0)->FindSource(5) && WireAt(0)->FindLoad(5)) {
            s.amplitude = WireAt(0)->FindSource(5)->Amplitude;
            s.loadR = WireAt(0)->FindLoad(5)->R;
            s.loadX = WireAt(0)->FindLoad(5)->LCX;
        }
        if (lines.Count() == 1) {
            s.z0 = LineAt(0)->Z0;
            s.length = LineAt(0)->Length;
        }
        s.frequency = settings.StartFrequency;
        s.distance = settings.PatternDistance;
        return s;
    };
    const Snapshot a = read(single);
    ASSERT_EQ(a.counts, (std::vector<std::uint16_t>{11, 3}));
    EXPECT_EQ(a.amplitude, 0.707107);
    EXPECT_EQ(a.loadR, 10.0);
    EXPECT_EQ(a.loadX, -5.0);
    EXPECT_EQ(a.z0, 50.0);
    EXPECT_EQ(a.length, 0.2);
    EXPECT_EQ(a.frequency, 299.8);
    EXPECT_EQ(a.distance, 100.0);
    for (const std::string* deck : {&columns, static_cast<const std::string*>(&tabs)}) {
        const Snapshot b = read(*deck);
        EXPECT_EQ(b.ends, a.ends);
        EXPECT_EQ(b.counts, a.counts);
        EXPECT_EQ(b.amplitude, a.amplitude);
        EXPECT_EQ(b.loadR, a.loadR);
        EXPECT_EQ(b.loadX, a.loadX);
        EXPECT_EQ(b.z0, a.z0);
        EXPECT_EQ(b.length, a.length);
        EXPECT_EQ(b.frequency, a.frequency);
        EXPECT_EQ(b.distance, a.distance);
    }
}

TEST_F(NecImportTest, CodesCountOnlyAtTheStartOfALine)
{
    Import("CM EXAMPLE of a GW card: GW 1 2 3\n"
           "gw 1 4 0 0 0 1 0 0 0.001\n"
           "XX GW 1 4 0 0 0 1 0 0 0.001\n"
           "\n"
           "   \n"
           "GW 1 4 0 0 0 1 0 0 0.001\n"
           "EN\n"
           "GW 2 4 0 0 0 0 1 0 0.001\n");
    EXPECT_EQ(notes, QStringLiteral(" EXAMPLE of a GW card: GW 1 2 3\r\n"));
    EXPECT_TRUE(dialogs.shown.empty());
    // The lower-case "gw" card is read like "GW"; cards after "EN" are read too.
    EXPECT_EQ(wires.WireCount(), 3u);
    EXPECT_EQ(imported, 1);
}

// Structure, ground and network cards the reader does not build make the
// model differ from the deck: each is reported with its line, and one box
// names the cards. Cards that ask only for output or run the program, and the
// kernel cards, stay silent.
TEST_F(NecImportTest, CardsNotActedOn)
{
    struct Case {
        const char* card;
        bool reported;
    };
    const Case cases[] = {
        {"GR 1 4", true},
        {"GX 1 010", true},
        {"GC 0 0 1.5", true},
        {"GF 0", true},
        {"GD 0 0 0 0 13 0.005 3 0", true},
        {"SP 0 0 0 0 0", true},
        {"SM 2 2 0 0 0", true},
        {"SC 0 0 1 1 1", true},
        {"NT 1 1 2 1 0 0", true},
        {"WG", true},
        {"NX", true},
        {"EK 0", false},
        {"KH 0.1", false},
        {"NE 0 1 1 1 0 0 0", false},
        {"NH 0 1 1 1 0 0 0", false},
        {"XQ 0", false},
        {"PQ 0", false},
        {"PT 0", false},
        {"EN", false},
        {"ZO 50", false},
        {"CE", false},
        {"PL 1 0 0 0", false},
        {"CP 1 1 2 1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        wires.Clear();
        connections.Clear();
        notes.clear();
        dialogs.shown.clear();
        Import(std::string("GW 1 4 0 0 0 1 0 0 0.001\n") + c.card + "\nGE 0\n");
        EXPECT_EQ(wires.WireCount(), 1u);
        const QString code = QString::fromLatin1(c.card, 2);
        if (c.reported) {
            EXPECT_EQ(Errors(), QStringList{QStringLiteral("Line 2: ") + code +
                                            QStringLiteral(" command not supported")});
            EXPECT_TRUE(notes.endsWith(QStringLiteral("The model differs from the NEC file: the ") +
                                       code + QStringLiteral(" card(s) are not supported.")));
            ASSERT_EQ(dialogs.shown.size(), 1u);
            EXPECT_EQ(dialogs.shown[0].text,
                      QStringLiteral("The model differs from the NEC file: the ") + code +
                          QStringLiteral(" card(s) are not supported.\nPlease check the Note "
                                         "panel in the Setup tab for a detailed report."));
        } else {
            EXPECT_TRUE(notes.isEmpty());
            EXPECT_TRUE(dialogs.shown.empty());
        }
    }
}

// An unsupported card costs nothing else: the wires, sources and lines of the
// deck are imported; its line and code are in the notes, the box is shown
// once and names each code once.
TEST_F(NecImportTest, UnsupportedCardsKeepTheRestOfTheDeck)
{
    Import("CM two dipoles\n"
           "GW 1 5 0 0 -1 0 0 1 0.001\n"
           "GW 2 5 1 0 -1 1 0 1 0.001\n"
           "GR 1 4\n"
           "GX 1 010\n"
           "GR 2 4\n"
           "GE 0\n"
           "EX 0 1 3 0 1 0\n"
           "TL 1 3 2 3 50 0\n"
           "FR 0 1 0 0 150 0\n");
    EXPECT_EQ(wires.WireCount(), 2u);
    ASSERT_NE(WireAt(0)->Sources, nullptr);
    EXPECT_EQ(WireAt(0)->Sources->Segment, 2);
    ASSERT_EQ(lines.Count(), 1);
    EXPECT_DOUBLE_EQ(LineAt(0)->Z0, 50.0);
    EXPECT_EQ(settings.StartFrequency, 150.0);
    EXPECT_EQ(Errors(), (QStringList{QStringLiteral("Line 4: GR command not supported"),
                                     QStringLiteral("Line 5: GX command not supported"),
                                     QStringLiteral("Line 6: GR command not supported")}));
    EXPECT_FALSE(notes.contains(QStringLiteral("If 'TL' lines are present")));
    EXPECT_TRUE(notes.endsWith(
        QStringLiteral("The model differs from the NEC file: the GR, GX card(s) are not "
                       "supported.")));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(dialogs.shown[0].text.count(QStringLiteral("GR")), 1);

    // With a malformed card as well, the Part's rule holds for the lines and
    // both reasons are named.
    wires.Clear();
    lines.Clear();
    notes.clear();
    dialogs.shown.clear();
    Import("GW 1 5 0 0 -1 0 0 1 0.001\n"
           "GW 2 5 1 0 -1 1 0 1 0\n"
           "GR 1 4\n"
           "TL 1 3 1 4 50 0\n");
    EXPECT_EQ(lines.Count(), 0);
    EXPECT_EQ(Errors(), (QStringList{QStringLiteral("Line 2: invalid wire radius in GW"),
                                     QStringLiteral("Line 3: GR command not supported")}));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(NecImportErrorBoxText()));
    EXPECT_TRUE(
        dialogs.shown[0].text.endsWith(QStringLiteral("the GR card(s) are not supported.")));
}

// The box speaks of decimal commas only where a malformed card writes one
// (a word that reads as a number with its comma as a point); a bad field,
// a bad value or a card not supported get the box without it.
TEST_F(NecImportTest, ErrorBoxNamesADecimalCommaOnlyWhereACardWritesOne)
{
    struct Case {
        const char* deck;
        const char* comma;  // what the box names, nullptr: no paragraph
    };
    const Case cases[] = {
        {"GW 1 4 0 0 0 0 0 1 x\n", nullptr},
        {"GW 1 4 0 0 0 0 0 1 0\n", nullptr},
        {"GW 1 4 0 0 0 0 0 1 0.001\nGR 1 4\n", nullptr},
        {"GW 1 4 0 0 0 0 0 1 0.001\nEX 0 1 1 0 1 0\nFR 0 1 0 0 x\n", nullptr},
        // Comma-separated fields read as they look.
        {"GW,1,4,0,0,0,0,0,1,0\n", nullptr},
        {"GW 1, 4, 0, 0, 0, 0, 0, 1, 0\n", nullptr},
        {"GW 1 4 0 0 0 0 0 1 0,001\n", "line 1: \"0,001\""},
        {"CM\nGW 1 4 0 0 0 0 0 1 0.001\nEX 0 1 1 0 1,5 0\nGA 2 4 0,5 0 90 0.001\n",
         "line 4: \"0,5\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deck);
        wires.Clear();
        notes.clear();
        dialogs.shown.clear();
        Import(c.deck);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        const QString text = dialogs.shown[0].text;
        EXPECT_EQ(text.contains(QStringLiteral("decimal comma")), c.comma != nullptr)
            << text.toStdString();
        if (c.comma != nullptr) {
            EXPECT_TRUE(text.contains(QString::fromLatin1(c.comma))) << text.toStdString();
        }
    }
}

// "EK" carries the Exact Kernel choice; without the card the marker stays.
TEST_F(NecImportTest, KernelCard)
{
    struct Case {
        const char* card;
        double exactKernel;
        const char* error;
    };
    const Case cases[] = {
        {"", -1.0, nullptr},
        {"EK\n", 1.0, nullptr},
        {"EK 0\n", 1.0, nullptr},
        {"EK -1\n", 0.0, nullptr},
        {"EK 0\nEK -1\n", 0.0, nullptr},
        {"EK 2\n", -1.0, "Line 2: type in EK must be -1 or 0"},
        {"EK x\n", -1.0, "Line 2: incomplete EK command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        wires.Clear();
        lines.Clear();
        notes.clear();
        dialogs.shown.clear();
        settings.Preset();
        Import(std::string("GW 1 5 0 0 -1 0 0 1 0.001\n") + c.card + "TL 1 2 1 4 50 0\n");
        EXPECT_EQ(settings.ExactKernel, c.exactKernel);
        if (c.error == nullptr) {
            EXPECT_TRUE(Errors().isEmpty());
            EXPECT_EQ(lines.Count(), 1);
        } else {
            EXPECT_EQ(Errors(), QStringList{QString::fromLatin1(c.error)});
            EXPECT_EQ(lines.Count(), 0);
        }
    }
}

// An EX amplitude whose square would underflow or overflow is refused like a
// null one. The range is the model's, on the rms value it holds (the card's
// peak value times 0.7071067812, rounded to six digits), the one the Source
// dialog checks again: the bounds themselves are taken, from both sides, on
// either part of the value.
TEST_F(NecImportTest, SourceAmplitudesOutsideTheRunsBoundsAreRefused)
{
    struct Case {
        const char* card;
        const char* error;  // nullptr: the source is taken
        double amplitude;   // RMS
    };
    const char* const outside = "Line 2: source amplitude (RMS) outside 1E-100 to 1E100 in EX";
    const Case cases[] = {
        {"EX 0 1 3 0 1e-200 0\n", outside, 0},
        {"EX 0 1 3 0 1e-100 0\n", outside, 0},  // 7.07107e-101 V rms
        {"EX 0 1 3 0 0 1.41421e-100\n", outside, 0},
        {"EX 0 1 3 0 1.4142136e-100 0\n", nullptr, 1e-100},
        {"EX 0 1 3 0 0 -1.4142136e-100\n", nullptr, 1e-100},
        {"EX 0 1 3 0 1.5e-100 0\n", nullptr, 1.06066e-100},
        {"EX 0 1 3 0 1e100 0\n", nullptr, 7.07107e99},
        {"EX 0 1 3 0 1.4142136e100 0\n", nullptr, 1e100},
        {"EX 0 1 3 0 -1.4142136e100 0\n", nullptr, 1e100},
        {"EX 0 1 3 0 1.4143e100 0\n", outside, 0},
        {"EX 6 1 3 0 1.5e100 0\n", outside, 0},
        {"EX 0 1 3 0 1e-6 0\n", nullptr, 7.07107e-7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        wires.Clear();
        notes.clear();
        dialogs.shown.clear();
        settings.Preset();
        Import(std::string("GW 1 5 0 0 -1 0 0 1 0.001\n") + c.card);
        ASSERT_EQ(wires.WireCount(), 1);
        const WireSource* source = WireAt(0)->FindSource(2);
        if (c.error) {
            EXPECT_EQ(Errors(), QStringList{QString::fromLatin1(c.error)});
            EXPECT_EQ(source, nullptr);
        } else {
            EXPECT_TRUE(Errors().isEmpty()) << notes.toStdString();
            ASSERT_NE(source, nullptr);
            EXPECT_EQ(source->Amplitude, c.amplitude);
        }
    }
}

TEST_F(NecImportTest, LineEndsGiveTheSameLineNumbers)
{
    const std::string lf = "CM a\nCE\n\nGW 1 4 0 0 0 0 0 0 0.001\nEX 0 1 1 0 0 0";
    std::string crlf;
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const QStringList expected = {QStringLiteral("Line 5: null voltage source in EX"),
                                  QStringLiteral("Line 4: equal wire ends in GW")};
    Import(lf);
    EXPECT_EQ(Errors(), expected);
    notes.clear();
    Import(crlf);
    EXPECT_EQ(Errors(), expected);
}

TEST_F(NecImportTest, ErrorsAreListedPassByPass)
{
    Import("GW -1 4 0 0 0 1 0 0 0.001\n"
           "GA 1 4 0 0 90 0.001\n"
           "RP 0 1 1 1000 0 x 5 5\n"
           "IS 0 1 0 0 0 0 0.002\n"
           "EX 7 1 1 0 1 0\n"
           "TL 1 1 1 2 0 0\n"
           "LD 2 1 1 1 1 0 0\n"
           "FR 0 1 0 0 -3 0\n");
    EXPECT_EQ(Errors(), (QStringList{
                            QStringLiteral("Line 5: source type must be 0, 5 or 6 in EX"),
                            QStringLiteral("Line 7: load type must be 0, 1, 4 or 5 in LD"),
                            QStringLiteral("Line 4: permittivity must be greater than zero in IS"),
                            QStringLiteral("Line 6: null characterictic impedance in TL"),
                            QStringLiteral("Line 1: wire tag must not be negative in GW"),
                            QStringLiteral("Line 2: invalid arc radius in GA"),
                            QStringLiteral("Line 8: invalid frequency in FR"),
                            QStringLiteral("Line 3: incomplete RP command"),
                        }));
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(NecImportTest, DecimalCommaPreferenceReadsPointDecks)
{
    AppSettings.CommaDecimal = 1;
    Import("GW 1 4 0 0 0 0.5 0 0 0.001\n");
    ASSERT_EQ(wires.WireCount(), 1u);
    EXPECT_DOUBLE_EQ(WireAt(0)->End[0], 0.5);
}

TEST_F(NecImportTest, ReadsTheStreamFromItsStart)
{
    std::istringstream in("GW 1 4 0 0 0 1 0 0 0.001\n");
    std::string skipped;
    in >> skipped;
    ImportNecFile(in, wires, connections, lines, notes, imported, settings);
    EXPECT_EQ(wires.WireCount(), 1u);
}

TEST_F(NecImportTest, EmptyFileAddsNothing)
{
    Import("");
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_EQ(wires.WireCount(), 0u);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(settings.StartFrequency, 0.0);
    EXPECT_EQ(settings.GroundPlane, -2.0);
    EXPECT_EQ(settings.GroundType, -2.0);
    EXPECT_EQ(settings.PatternMode, -1.0);
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

TEST_F(NecImportTest, SegmentCounts)
{
    AppSettings.MaxWaveNumber =
        2.0 * std::numbers::pi;  // one-metre wavelength: ten segments per metre
    Import("GW 1 7.9 0 0 0 1 0 0 0.001\n"
           "GW 2 0 0 0 0 1.05 0 0 0.001\n"
           "GW 3 -4 0 0 0 0 0.25 0 0.001\n"
           "GW 4 70000 0 0 0 0 0 1 0.001\n"
           "GA 5 0 1 0 90 0.001\n");
    ASSERT_EQ(wires.WireCount(), 4u);
    EXPECT_EQ(WireAt(0)->N, 7);
    EXPECT_EQ(WireAt(1)->N,
              static_cast<int>(std::ceil(5.0 * 1.05 * 2.0 * std::numbers::pi / std::numbers::pi)));
    EXPECT_EQ(WireAt(1)->N, 11);
    EXPECT_EQ(WireAt(2)->N, 3);
    EXPECT_EQ(WireAt(3)->N, 16);  // quarter circle of radius 1: ceil(90 x 2 pi / 36)
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Line 4: too many segments in GW")});
}

TEST_F(NecImportTest, HelixCases)
{
    Import("GH 1 12 0 5 0.5 1 2 3 0.001\n"      // no spacing: a closed turn
           "GH 2 40 0.25 1 0.1 0 0 0 0.002\n"   // right-handed, four turns
           "GH 3 40 0.25 -1 0.2 9 9 9 0.002\n"  // left-handed, clear of the first
           "GH 4 40 0.25 0 0.1 0 0 0 0.002\n");
    ASSERT_EQ(wires.WireCount(), 3u);

    const Wire& turn = *WireAt(0);
    EXPECT_EQ(turn.Kind, WireKind::Circle);
    EXPECT_TRUE(turn.IsClosed());
    EXPECT_EQ(turn.N, 12);
    ExpectPoint(turn.Start, 0.5, 0, 0);
    ExpectPoint(PointAt(turn, std::numbers::pi / 2.0), 0, 0.5, 0);
    EXPECT_NEAR(turn.Length(), std::numbers::pi, 1e-12);

    const Wire& right = *WireAt(1);
    EXPECT_EQ(right.Kind, WireKind::Helix);
    EXPECT_NEAR(dynamic_cast<const Helix&>(right).Turns, 4.0, 1e-12);
    ExpectPoint(right.Start, 0.1, 0, 0);
    ExpectPoint(right.End, 0.1, 0, 1);
    ExpectPoint(PointAt(right, std::numbers::pi / 2.0), 0, 0.1,
                0.0625);  // counter-clockwise seen from +z
    EXPECT_DOUBLE_EQ(right.A, 0.002);

    const Wire& left = *WireAt(2);
    ExpectPoint(left.Start, 0.2, 0, 0);
    ExpectPoint(left.End, 0.2, 0, 1);
    ExpectPoint(PointAt(left, std::numbers::pi / 2.0), 0, -0.2, 0.0625);  // clockwise, still rising

    // The other radii of lines 1 and 3 are named: the model keeps the start
    // radius.
    EXPECT_EQ(Errors(), (QStringList{QStringLiteral("Line 4: invalid helix length in GH"),
                                     QStringLiteral("Line 1: GH radii other than the start radius "
                                                    "are not modelled; the helix has the radius "
                                                    "0.5 m throughout"),
                                     QStringLiteral("Line 3: GH radii other than the start radius "
                                                    "are not modelled; the helix has the radius "
                                                    "0.2 m throughout")}));
}

TEST_F(NecImportTest, ArcRunsFromFirstToSecondAngle)
{
    struct Case {
        double angle1, angle2;
        double span;      // degrees
        double midAngle;  // degrees, where the arc's middle lies
    };
    const Case cases[] = {
        {0, 90, 90, 45},   {90, 0, 90, 45},     {0, 270, 270, 135},
        {0, -90, 90, -45}, {30, 330, 300, 180}, {10, 190, 180, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle2);
        wires.Clear();
        connections.Clear();
        std::ostringstream card;
        card << "GA 1 8 2 " << c.angle1 << ' ' << c.angle2 << " 0.001\n";
        Import(card.str());
        ASSERT_EQ(wires.WireCount(), 1u);
        const Wire& arc = *WireAt(0);
        EXPECT_EQ(arc.Kind, WireKind::ArcCurve);
        const auto at = [](double deg) {
            return Wire::Point3{2 * std::cos(deg * std::numbers::pi / 180), 0,
                                2 * std::sin(deg * std::numbers::pi / 180)};
        };
        const Wire::Point3 s = at(c.angle1), e = at(c.angle2), m = at(c.midAngle);
        ExpectPoint(arc.Start, s[0], s[1], s[2], 1e-9);
        ExpectPoint(arc.End, e[0], e[1], e[2], 1e-9);
        ExpectPoint(PointAt(arc, (arc.T0 + arc.T1) / 2), m[0], m[1], m[2], 1e-9);
        EXPECT_NEAR(arc.Length(), 2 * c.span * std::numbers::pi / 180, 1e-9);
    }
}

TEST_F(NecImportTest, ArcOfAFullTurnIsACircle)
{
    Import("GA 1 10 1.5 90 450 0.001\n"
           "GA 2 10 1.5 0 400 0.001\n"
           "GA 3 10 1.5 45 45 0.001\n");
    ASSERT_EQ(wires.WireCount(), 1u);
    const Wire& c = *WireAt(0);
    EXPECT_EQ(c.Kind, WireKind::Circle);
    EXPECT_EQ(c.N, 10);
    ExpectPoint(c.Start, 0, 0, 1.5, 1e-12);
    ExpectPoint(PointAt(c, std::numbers::pi / 2), -1.5, 0, 0, 1e-9);  // on towards 180 degrees
    EXPECT_EQ(Errors(), (QStringList{QStringLiteral("Line 2: invalid arc angles in GA"),
                                     QStringLiteral("Line 3: equal angles in GA")}));
}

TEST_F(NecImportTest, GeometryChecks)
{
    Import("GW 1 4 0 0 0 0 0 1 -1\n"
           "GH 1 4 -1 1 1 0 0 0 0.001\n"
           "GH 1 4 1 1 0 0 0 0 0.001\n"
           "GH 1 4 1 1 1 0 0 0 0\n"
           "GH -1 4 1 1 1 0 0 0 0.001\n"
           "GA -2 4 1 0 90 0.001\n"
           "GA 1 4 1 0 90 0\n"
           "GM 0 0 0 0 x 0 0 0 0\n"
           "GS 0 0 x\n");
    EXPECT_EQ(wires.WireCount(), 0u);
    EXPECT_EQ(Errors(), (QStringList{
                            QStringLiteral("Line 1: invalid wire radius in GW"),
                            QStringLiteral("Line 2: invalid spacing between turns in GH"),
                            QStringLiteral("Line 3: invalid helix radius in GH"),
                            QStringLiteral("Line 4: invalid wire radius in GH"),
                            QStringLiteral("Line 5: helix tag must not be negative in GH"),
                            QStringLiteral("Line 6: arc tag must not be negative in GA"),
                            QStringLiteral("Line 7: invalid wire radius in GA"),
                            QStringLiteral("Line 8: incomplete GM command"),
                            QStringLiteral("Line 9: incomplete GS command"),
                        }));
}

TEST_F(NecImportTest, CopiesAreTurnedAndShiftedOnceMorePerCopy)
{
    Import("GW 1 3 1 0 0 2 0 0 0.001\n"
           "GM 1 3 0 0 90 1 0 0 0\n"
           "EX 0 3 2 0 1 0\n"
           "LD 4 4 1 1 50 0 0\n");
    ASSERT_EQ(wires.WireCount(), 4u);
    ExpectPoint(WireAt(0)->Start, 1, 0, 0);
    ExpectPoint(WireAt(1)->Start, 1, 1, 0, 1e-12);  // turned by 90 about z, then x + 1
    ExpectPoint(WireAt(1)->End, 1, 2, 0, 1e-12);
    ExpectPoint(WireAt(2)->Start, 0, 1, 0, 1e-12);  // twice
    ExpectPoint(WireAt(2)->End, -1, 1, 0, 1e-12);
    ExpectPoint(WireAt(3)->Start, 0, 0, 0, 1e-12);  // three times
    ExpectPoint(WireAt(3)->End, 0, -1, 0, 1e-12);
    // Copy k takes the rows of tag 1 + k.
    EXPECT_EQ(WireAt(1)->CountSources(), 0);
    ASSERT_NE(WireAt(2)->FindSource(1), nullptr);
    ASSERT_NE(WireAt(3)->FindLoad(0), nullptr);
    EXPECT_EQ(WireAt(3)->FindLoad(0)->Kind, LoadKind::ResistanceReactance);
    EXPECT_EQ(WireAt(2)->N, 3);
    EXPECT_DOUBLE_EQ(WireAt(2)->A, 0.001);
    EXPECT_EQ(CurrentWire, nullptr);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(NecImportTest, CopyLimitedToTagsFromIts)
{
    Import("GW 1 3 0 0 0 1 0 0 0.001\n"
           "GW 5 3 0 1 0 1 1 0 0.001\n"
           "GM 10 1 0 0 0 0 0 2 5\n"
           "EX 0 15 2 0 1 0\n");
    ASSERT_EQ(wires.WireCount(), 3u);
    ExpectPoint(WireAt(2)->Start, 0, 1, 2);
    ASSERT_NE(WireAt(2)->FindSource(1), nullptr);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(NecImportTest, MoveTransformsOnlyThisFilesEarlierWires)
{
    // A wire of the open model before the import.
    auto own = std::make_unique<Linear>();
    own->SetSectionAndMaterial(3, SectionKind::Circular, 0.001, 0, 0, 1, 1, 0);
    own->SetByTwoPoints(5, 5, 5, 6, 5, 5, true);
    wires.Append(std::move(own));

    Import("GW 1 3 1 0 0 2 0 0 0.001\n"
           "GW 2 3 2 0 0 2 1 0 0.001\n"
           "GM 0 0 0 0 90 1 0 0 0\n"
           "GW 3 3 9 0 0 9 0 1 0.001\n"
           "GS 0 0 2\n");
    ASSERT_EQ(wires.WireCount(), 4u);
    ExpectPoint(WireAt(0)->Start, 5, 5, 5);  // untouched by GM and GS
    ExpectPoint(WireAt(0)->End, 6, 5, 5);
    EXPECT_DOUBLE_EQ(WireAt(0)->A, 0.001);
    // Turned by 90 degrees about z, shifted by 1 in x, then doubled.
    ExpectPoint(WireAt(1)->Start, 2, 2, 0, 1e-12);
    ExpectPoint(WireAt(1)->End, 2, 4, 0, 1e-12);
    ExpectPoint(WireAt(2)->Start, 2, 4, 0, 1e-12);
    ExpectPoint(WireAt(2)->End, 0, 4, 0, 1e-12);
    // Made after the move: only doubled.
    ExpectPoint(WireAt(3)->Start, 18, 0, 0, 1e-12);
    EXPECT_DOUBLE_EQ(WireAt(3)->A, 0.002);
    // The junctions were rebuilt: wires 1 and 2 meet at (2, 4, 0).
    ASSERT_EQ(connections.Count(), 1);
    EXPECT_EQ(connections.Head()->WireA, WireAt(2));
    EXPECT_EQ(connections.Head()->WireB, WireAt(1));
    EXPECT_EQ(CurrentWire, nullptr);
}

TEST_F(NecImportTest, FullWireListIsReported)
{
    Import("GW 1 40000 0 0 0 1 0 0 0.001\n"
           "GM 0 1 0 0 0 0 0 1 0\n"
           "GW 2 30000 0 0 5 1 0 5 0.001\n");
    EXPECT_EQ(wires.WireCount(), 1u);
    EXPECT_EQ(wires.Total(), 40000);
    EXPECT_EQ(Errors(),
              (QStringList{QStringLiteral("Line 2: too many segments or junctions in GM"),
                           QStringLiteral("Line 3: too many segments or junctions in GW")}));
    EXPECT_EQ(CurrentWire, nullptr);
}

TEST_F(NecImportTest, ScaleFromMillimetres)
{
    Import("GW 1 5 0 0 0 0 0 1000 2\n"
           "IS 0 1 0 0 3 0 3\n"
           "GS 0 0 0.001\n"
           "GS 0 0 0\n"
           "GS 0 0 -1\n");
    ASSERT_EQ(wires.WireCount(), 1u);
    const Wire& w = *WireAt(0);
    ExpectPoint(w.End, 0, 0, 1, 1e-15);
    EXPECT_DOUBLE_EQ(w.A, 0.002);
    EXPECT_NEAR(w.CoatingThickness, 0.001, 1e-15);
    EXPECT_DOUBLE_EQ(w.CoatingPermittivity, 3.0);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Line 5: invalid scale factor in GS")});
}

// ---------------------------------------------------------------------------
// Sources, loads, insulation, lines
// ---------------------------------------------------------------------------

TEST_F(NecImportTest, Sources)
{
    Import("GW 1 5 0 0 0 0 0 1 0.001\n"
           "GW 2 5 1 0 0 1 0 1 0.001\n"
           "GW 3 5 2 0 0 2 0 1 0.001\n"
           "EX 0 1 3 0 1.0 0.0\n"
           "EX 6 2 1 0 2.0 0.0\n"
           "EX 0 2 2 0 0.0 1.0\n"
           "EX 0 3 1 0 1.0\n"
           "EX 5 3 1 0 3.0 0\n"
           "EX 0 3 9 0 1.0 0\n");
    const WireSource* v = WireAt(0)->FindSource(2);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(WireAt(0)->CountSources(), 1);
    EXPECT_EQ(v->Kind, SourceKind::Voltage);
    EXPECT_EQ(v->Amplitude, 0.707107);
    EXPECT_EQ(v->Phase, 0.0);
    EXPECT_EQ(v->R, 0.0);
    EXPECT_EQ(v->LCX, 0.0);
    EXPECT_EQ(v->ImpedanceKind, LoadKind::SeriesRL);

    const WireSource* i = WireAt(1)->FindSource(0);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->Kind, SourceKind::Current);
    EXPECT_EQ(i->Amplitude, 1.41421);
    EXPECT_EQ(i->R, 1000000.0);
    const WireSource* q = WireAt(1)->FindSource(1);
    ASSERT_NE(q, nullptr);
    EXPECT_DOUBLE_EQ(q->Phase, std::numbers::pi / 2);

    // A later card for the same segment wins; a card may end after the real
    // part.
    EXPECT_EQ(WireAt(2)->CountSources(), 1);
    EXPECT_EQ(WireAt(2)->FindSource(0)->Amplitude, 2.12132);
    // Segment 9 on a wire of five: reported, no source put elsewhere.
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Line 9: invalid segment position in EX")});
}

TEST_F(NecImportTest, ShortSourceCardBeforeAnotherCard)
{
    for (const char* end : {"\n", "\r\n"}) {
        SCOPED_TRACE(end == std::string("\n") ? "LF" : "CR LF");
        wires.Clear();
        connections.Clear();
        const std::string e = end;
        Import("GW 1 5 0 0 0 0 0 1 0.001" + e + "EX 0 1 1 0 1.0" + e + "EX 0 1 2 0 0 2.0" + e);
        EXPECT_EQ(WireAt(0)->CountSources(), 2);
        EXPECT_EQ(WireAt(0)->FindSource(0)->Phase, 0.0);
        EXPECT_DOUBLE_EQ(WireAt(0)->FindSource(1)->Phase, std::numbers::pi / 2);
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(NecImportTest, WrongSourceTypeStillGivesAVoltageSource)
{
    Import("GW 1 5 0 0 0 0 0 1 0.001\nEX 3 1 1 0 1.0 0\n");
    ASSERT_NE(WireAt(0)->FindSource(0), nullptr);
    EXPECT_EQ(WireAt(0)->FindSource(0)->Kind, SourceKind::Voltage);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Line 2: source type must be 0, 5 or 6 in EX")});
}

TEST_F(NecImportTest, TablesGrowPastThirtyCards)
{
    std::string deck = "GW 1 40 0 0 0 0 0 4 0.001\n";
    for (int s = 1; s <= 35; ++s)
        deck += "EX 0 1 " + std::to_string(s) + " 0 1 0\nLD 4 1 " + std::to_string(s) + " " +
                std::to_string(s) + " 1 2 0\n";
    Import(deck);
    EXPECT_EQ(WireAt(0)->CountSources(), 35);
    EXPECT_EQ(WireAt(0)->CountLoads(), 35);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(NecImportTest, Conductivity)
{
    Import("GW 1 5 0 0 0 0 0 1 0.001\n"
           "GW 2 5 1 0 0 1 0 1 0.001\n"
           "GW 3 5 2 0 0 2 0 1 0.001\n"
           "LD 5 0 0 0 5.8E7 0 0\n"
           "LD 5 2 0 0 1E6 0 0\n"
           "LD 5 3 0 0 0 0 0\n");
    EXPECT_EQ(WireAt(0)->Resistivity, 1.72414E-08);
    EXPECT_EQ(WireAt(1)->Resistivity, 1e-6);
    EXPECT_EQ(WireAt(2)->Resistivity, 1e308);
    EXPECT_EQ(WireAt(0)->CountLoads(), 0);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(NecImportTest, LoadsOnSegmentsAndRanges)
{
    struct Expected {
        std::uint16_t segment;
        std::int32_t kind;
        double r, value, c;
    };
    struct Case {
        const char* card;
        std::uint16_t segments;
        std::vector<Expected> loads;
        const char* error;
    };
    constexpr std::int32_t kSeries = LoadKind::SeriesRLC, kParallel = LoadKind::ParallelRLC;
    const Case cases[] = {
        // L and C of one card act together on each segment the card names.
        {"LD 0 1 3 3 10 1e-6 1e-12", 5, {{2, kSeries, 10, 1e-6, 1e-12}}, nullptr},
        {"LD 0 1 5 5 10 1e-6 1e-12", 5, {{4, kSeries, 10, 1e-6, 1e-12}}, nullptr},
        {"LD 0 1 3 0 10 1e-6 1e-12", 5, {{2, kSeries, 10, 1e-6, 1e-12}}, nullptr},
        {"LD 0 1 1 1 10 1e-6 1e-12", 1, {{0, kSeries, 10, 1e-6, 1e-12}}, nullptr},
        {"LD 0 1 2 3 0 1e-6 1e-12",
         5,
         {{1, kSeries, 0, 1e-6, 1e-12}, {2, kSeries, 0, 1e-6, 1e-12}},
         nullptr},
        {"LD 0 1 2 2 0 0 0", 5, {}, nullptr},
        {"LD 1 1 2 2 0 1e-6 1e-12", 5, {{1, kParallel, 0, 1e-6, 1e-12}}, nullptr},
        {"LD 1 1 0 0 50 0 0", 2, {{0, kParallel, 50, 0, 0}, {1, kParallel, 50, 0, 0}}, nullptr},
        {"LD 1 1 2 2 0 0 0", 5, {}, nullptr},
        {"LD 4 1 2 2 50 25 0", 5, {{1, 2, 50, 25, 0}}, nullptr},
        {"LD 4 1 2 4 50 25", 5, {{1, 2, 50, 25, 0}, {2, 2, 50, 25, 0}, {3, 2, 50, 25, 0}}, nullptr},
        {"LD 0 1 0 0 7 0 0", 3, {{0, 0, 7, 0, 0}, {1, 0, 7, 0, 0}, {2, 0, 7, 0, 0}}, nullptr},
        {"LD 0 1 2 2 7 0 3e-12", 3, {{1, 1, 7, 3e-12, 0}}, nullptr},
        {"LD 4 1 4 6 1 1 0", 5, {}, "Line 2: invalid segment position in LD"},
        {"LD 4 1 0 3 1 1 0", 5, {}, "Line 2: invalid segment position in LD"},
        {"LD 4 1 3 2 1 1 0", 5, {}, "Line 2: invalid segment position in LD"},
        {"LD 4 0 1 1 1 1 0", 5, {}, "Line 2: tag matches no wire in LD"},
        {"LD 1 9 1 1 1 1 0", 5, {}, "Line 2: tag matches no wire in LD"},
        {"LD 3 1 1 1 1 1 0", 5, {}, "Line 2: load type must be 0, 1, 4 or 5 in LD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        wires.Clear();
        connections.Clear();
        notes.clear();
        Import("GW 1 " + std::to_string(c.segments) + " 0 0 0 0 0 1 0.001\n" + c.card + "\n");
        ASSERT_EQ(wires.WireCount(), 1u);
        const Wire& w = *WireAt(0);
        EXPECT_EQ(static_cast<std::size_t>(w.CountLoads()), c.loads.size());
        for (const Expected& e : c.loads) {
            const WireLoad* load = w.FindLoad(e.segment);
            ASSERT_NE(load, nullptr) << e.segment;
            EXPECT_EQ(load->Kind, e.kind);
            EXPECT_EQ(load->R, e.r);
            EXPECT_EQ(load->LCX, e.value);
            EXPECT_EQ(load->C, e.c);
        }
        EXPECT_EQ(Errors(), c.error ? QStringList{QString::fromLatin1(c.error)} : QStringList{});
    }
}

// A wire of tag 0 is made; rows name it by no tag, and its copies stay
// untagged.
TEST_F(NecImportTest, TagZeroWiresAreImported)
{
    Import("GW 0 3 0 0 0 0 0 1 0.001\n"
           "GW 1 3 1 0 0 1 0 1 0.001\n"
           "GM 5 1 0 0 0 2 0 0 0\n"
           "EX 0 1 2 0 1 0\n"
           "LD 4 6 1 1 50 0\n");
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(wires.WireCount(), 4u);
    ExpectPoint(WireAt(2)->Start, 2, 0, 0);
    // Segment 2 of tag 1 is on the tagged wire, not counted over the untagged one.
    EXPECT_EQ(WireAt(0)->CountSources(), 0);
    EXPECT_NE(WireAt(1)->FindSource(1), nullptr);
    // The copy of the tag-1 wire is tag 6; the copy of the tag-0 wire has no tag.
    EXPECT_EQ(WireAt(2)->CountLoads(), 0);
    EXPECT_NE(WireAt(3)->FindLoad(0), nullptr);
}

TEST_F(NecImportTest, TagZeroConductivityCardWithSixFieldsLetsTheNextCardBeRead)
{
    Import("GW 1 5 0 0 0 0 0 1 0.001\n"
           "LD 5 0 0 0 5.8E7 0\n"
           "LD 0 1 2 2 10 1e-6 0\n");
    EXPECT_EQ(WireAt(0)->Resistivity, 1.72414E-08);
    ASSERT_NE(WireAt(0)->FindLoad(1), nullptr);
    EXPECT_EQ(WireAt(0)->FindLoad(1)->LCX, 1e-6);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(NecImportTest, Insulation)
{
    Import("GW 1 5 0 0 0 0 0 1 0.001\n"
           "GW 2 5 1 0 0 1 0 1 0.001\n"
           "GW 3 5 2 0 0 2 0 1 0.004\n"
           "IS 0 1 0 0 3.0 0 0.002\n"
           "IS 0 0 0 0 2.5 0 0.003\n");
    EXPECT_EQ(WireAt(0)->CoatingPermittivity, 3.0);
    EXPECT_DOUBLE_EQ(WireAt(0)->CoatingThickness, 0.001);
    EXPECT_EQ(WireAt(1)->CoatingPermittivity, 2.5);
    EXPECT_DOUBLE_EQ(WireAt(1)->CoatingThickness, 0.002);
    // An outer radius not above the wire's gives no coat.
    EXPECT_EQ(WireAt(2)->CoatingThickness, 0.0);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(NecImportTest, TransmissionLineBetweenSegmentCentres)
{
    Import("TL 1 3 2 3 50 0\n"
           "GW 1 5 0 0 0 0 0 1 0.001\n"
           "GW 2 5 1 0 0 1 0 1 0.001\n"
           "TL 1 1 2 5 -75 2.5 0.001 0.002 0.003 0.004\n");
    ASSERT_EQ(lines.Count(), 2);
    const TransLine& l = *LineAt(0);
    ExpectPoint(l.End1, 0, 0, 0.5, 1e-12);
    ExpectPoint(l.End2, 1, 0, 0.5, 1e-12);
    EXPECT_EQ(l.End1OnPort, 1);
    EXPECT_EQ(l.End2OnPort, 1);
    EXPECT_EQ(l.CableType, 2);
    EXPECT_EQ(l.Z0, 50.0);
    EXPECT_EQ(l.VelocityFactor, 1.0);
    EXPECT_DOUBLE_EQ(l.Length, 1.0);
    EXPECT_EQ(l.Loss, (std::array<double, 4>{}));
    EXPECT_EQ(l.Color, TransLine::kDefaultColor);
    const TransLine& m = *LineAt(1);
    EXPECT_EQ(m.Z0, -75.0);
    EXPECT_EQ(m.Length, 2.5);
    EXPECT_EQ(m.Y1, complexd(0.001, 0.002));
    EXPECT_EQ(m.Y2, complexd(0.003, 0.004));
    EXPECT_EQ(lines.ActiveCount, 2);
    for (std::uint16_t s : {2, 0})
        EXPECT_EQ(WireAt(0)->FindLoad(s)->Kind, LoadKind::PortMarker);
    for (std::uint16_t s : {2, 4})
        EXPECT_EQ(WireAt(1)->FindLoad(s)->Kind, LoadKind::PortMarker);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(NecImportTest, LineEndsFollowMovedWires)
{
    Import("GW 1 3 0 0 0 0 0 3 0.001\n"
           "GW 2 3 1 0 0 1 0 3 0.001\n"
           "GM 0 0 0 0 0 0 0 5 0\n"
           "GS 0 0 2\n"
           "TL 1 2 2 2 50 0\n");
    ASSERT_EQ(lines.Count(), 1);
    ExpectPoint(LineAt(0)->End1, 0, 0, 13, 1e-12);
    ExpectPoint(LineAt(0)->End2, 2, 0, 13, 1e-12);
    EXPECT_DOUBLE_EQ(LineAt(0)->Length, 2.0);
}

TEST_F(NecImportTest, LineEndOnNoWireIsAnError)
{
    Import("GW 1 3 0 0 0 0 0 3 0.001\n"
           "TL 1 2 7 1 50 0\n"
           "TL 1 4 1 1 50 0\n");
    EXPECT_EQ(lines.Count(), 0);
    EXPECT_EQ(Errors(), (QStringList{QStringLiteral("Line 2: line end on no wire segment in TL"),
                                     QStringLiteral("Line 3: line end on no wire segment in TL")}));
}

// What the rows of a deck put on one wire: the segments of its sources, of its
// loads and of its line ports, each in increasing order.
struct Placement {
    std::vector<std::uint16_t> sources, loads, ports;
    bool operator==(const Placement&) const = default;
};

Placement PlacementOf(const Wire& w)
{
    Placement p;
    for (const WireSource* s = w.Sources.get(); s; s = s->Next.get())
        p.sources.push_back(s->Segment);
    for (const WireLoad* l = w.Loads.get(); l; l = l->Next.get())
        (l->Kind == LoadKind::PortMarker ? p.ports : p.loads).push_back(l->Segment);
    for (auto* v : {&p.sources, &p.loads, &p.ports})
        std::sort(v->begin(), v->end());
    return p;
}

std::ostream& operator<<(std::ostream& out, const Placement& p)
{
    const auto list = [&out](const char* name, const std::vector<std::uint16_t>& v) {
        out << name << " {";
        for (std::uint16_t s : v)
            out << ' ' << s;
        out << " } ";
    };
    list("sources", p.sources);
    list("loads", p.loads);
    list("ports", p.ports);
    return out;
}

std::vector<std::uint16_t> SegmentRange(int first, int last)
{
    std::vector<std::uint16_t> v;
    for (int s = first; s <= last; ++s)
        v.push_back(static_cast<std::uint16_t>(s));
    return v;
}

// A segment number counts from 1 and names a segment of its tag up to the
// tag's count; a fraction names the segment of its whole part, the last
// segment's included (11.5 of 11). A number below 1 by any amount, or whose
// whole part is past the count, is refused in the name of its card and puts
// nothing on the wire. A field the reader cannot hold as a number (NaN, an
// infinity, one past a double's range) leaves the card incomplete, and the
// card puts nothing on the wire.
TEST_F(NecImportTest, EveryCardRefusesSegmentNumbersBelowOneAndPastTheCount)
{
    ScopedDecimalSymbol point{QStringLiteral(".")};
    constexpr int kRefused = -1, kNoNumber = -2;
    struct Position {
        const char* text;
        int index;  // the segment index it names on the wire of 11 segments
    };
    const Position positions[] = {
        {"0", kRefused},
        {"-0", kRefused},
        {"0.5", kRefused},
        {"1E-201", kRefused},
        {"-1E-201", kRefused},
        {"5E-324", kRefused},
        {"-1", kRefused},
        {"0.999999", kRefused},
        {"0.99999999999999989", kRefused},  // the double just below 1
        {"1", 0},
        {"1.0", 0},
        {"1.5", 0},
        {"2", 1},
        {"10.999", 9},
        {"11", 10},
        {"11.000000000000002", 10},  // the double just above 11
        {"11.5", 10},
        {"11.999999", 10},
        {"11.999999999999998", 10},  // the double just below 12
        {"12", kRefused},
        {"12.5", kRefused},
        {"65537", kRefused},
        {"4294967297", kRefused},
        {"1E300", kRefused},
        {"1E400", kNoNumber},
        {"nan", kNoNumber},
        {"inf", kNoNumber},
        {"-inf", kNoNumber},
    };
    struct Card {
        const char* before;  // the card's text before the number, then after it
        const char* after;
        const char* refusal;
        const char* incomplete;
        bool zeroNamesAll;  // "0" in the field is a meaning of the card
        Placement atZero;   // what the card puts on the wire with 0 in the field
        std::function<Placement(int)> placed;
        bool makesLine;
    };
    const Card cards[] = {
        {"EX 0 1 ",
         " 0 1 0",
         "Line 3: invalid segment position in EX",
         "Line 3: incomplete EX command",
         false,
         {},
         [](int i) {
             return Placement{{static_cast<std::uint16_t>(i)}, {}, {}};
         },
         false},
        // The first segment of a range that ends at the last.
        {"LD 4 1 ",
         " 11 50 25",
         "Line 3: invalid segment position in LD",
         "Line 3: incomplete LD command",
         false,
         {},
         [](int i) {
             return Placement{{}, SegmentRange(i, 10), {}};
         },
         false},
        // The last segment of a range from the first; 0 there is the first alone.
        {"LD 4 1 1 ",
         " 50 25",
         "Line 3: invalid segment position in LD",
         "Line 3: incomplete LD command",
         true,
         {{}, {0}, {}},
         [](int i) {
             return Placement{{}, SegmentRange(0, i), {}};
         },
         false},
        {"TL 1 ",
         " 2 1 50 0",
         "Line 3: line end on no wire segment in TL",
         "Line 3: incomplete TL command",
         false,
         {},
         [](int i) {
             return Placement{{}, {}, {static_cast<std::uint16_t>(i)}};
         },
         true},
        {"TL 2 1 1 ",
         " 50 0",
         "Line 3: line end on no wire segment in TL",
         "Line 3: incomplete TL command",
         false,
         {},
         [](int i) {
             return Placement{{}, {}, {static_cast<std::uint16_t>(i)}};
         },
         true},
    };
    for (const Card& card : cards) {
        for (const Position& position : positions) {
            const std::string text = std::string(card.before) + position.text + card.after;
            SCOPED_TRACE(text);
            wires.Clear();
            connections.Clear();
            lines.Clear();
            notes.clear();
            Import("GW 1 11 0 0 0 0 0 1 0.001\nGW 2 1 1 0 0 1 0 0.1 0.001\n" + text + "\n");
            ASSERT_EQ(wires.WireCount(), 2u);
            const bool zero =
                position.text == std::string("0") || position.text == std::string("-0");
            Placement placed;
            QStringList errors;
            if (position.index >= 0) {
                placed = card.placed(position.index);
            } else if (position.index == kNoNumber) {
                errors << QString::fromLatin1(card.incomplete);
            } else if (zero && card.zeroNamesAll) {
                placed = card.atZero;
            } else {
                errors << QString::fromLatin1(card.refusal);
            }
            EXPECT_EQ(Errors(), errors);
            EXPECT_EQ(PlacementOf(*WireAt(0)), placed);
            EXPECT_EQ(lines.Count(), card.makesLine && errors.isEmpty() ? 1 : 0);
        }
    }
}

// A fraction names the segment of its whole part on every card and at both
// ends of a tag: 1.5 the one segment of a tag of one, 11.5 the last of 11,
// and an "LD" range goes from the segment its first number names to the one
// its last names (3.7 to 3.2 is segment 3 alone).
TEST_F(NecImportTest, FractionsNameTheSegmentOfTheirWholePart)
{
    ScopedDecimalSymbol point{QStringLiteral(".")};
    struct Case {
        const char* card;
        std::array<Placement, 2> placed;  // on the wire of 11 segments, on the one of 1
        const char* error;
    };
    const char* const ex = "Line 3: invalid segment position in EX";
    const char* const ld = "Line 3: invalid segment position in LD";
    const char* const tl = "Line 3: line end on no wire segment in TL";
    const Case cases[] = {
        {"EX 0 2 1.5 0 1 0", {Placement{}, Placement{{0}, {}, {}}}, nullptr},
        {"EX 0 2 1.999999 0 1 0", {Placement{}, Placement{{0}, {}, {}}}, nullptr},
        {"EX 0 2 2 0 1 0", {}, ex},
        {"EX 0 2 0.5 0 1 0", {}, ex},
        {"EX 0 1 11.5 0 1 0", {Placement{{10}, {}, {}}, Placement{}}, nullptr},
        {"EX 0 1 12 0 1 0", {}, ex},
        {"LD 4 2 1.5 0 50 25", {Placement{}, Placement{{}, {0}, {}}}, nullptr},
        {"LD 4 2 1 1.5 50 25", {Placement{}, Placement{{}, {0}, {}}}, nullptr},
        {"LD 4 2 1.5 1.2 50 25", {Placement{}, Placement{{}, {0}, {}}}, nullptr},
        {"LD 4 2 1 2 50 25", {}, ld},
        {"LD 4 1 3.7 3.2 50 25", {Placement{{}, {2}, {}}, Placement{}}, nullptr},
        {"LD 4 1 3.2 4.9 50 25", {Placement{{}, {2, 3}, {}}, Placement{}}, nullptr},
        {"LD 4 1 4.2 3.9 50 25", {}, ld},
        {"LD 4 1 10.5 11.5 50 25", {Placement{{}, {9, 10}, {}}, Placement{}}, nullptr},
        {"LD 4 1 11.5 0 50 25", {Placement{{}, {10}, {}}, Placement{}}, nullptr},
        {"LD 4 1 1 11.999999 50 25",
         {Placement{{}, SegmentRange(0, 10), {}}, Placement{}},
         nullptr},
        {"LD 4 1 1 12 50 25", {}, ld},
        {"TL 2 1.5 1 11.5 50 0", {Placement{{}, {}, {10}}, Placement{{}, {}, {0}}}, nullptr},
        {"TL 2 1.75 1 10.5 50 0", {Placement{{}, {}, {9}}, Placement{{}, {}, {0}}}, nullptr},
        {"TL 2 2 1 11.5 50 0", {}, tl},
        {"TL 2 1 1 12.5 50 0", {}, tl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        wires.Clear();
        connections.Clear();
        lines.Clear();
        notes.clear();
        Import(std::string("GW 1 11 0 0 0 0 0 1 0.001\nGW 2 1 1 0 0 1 0 0.1 0.001\n") + c.card +
               "\n");
        ASSERT_EQ(wires.WireCount(), 2u);
        EXPECT_EQ(Errors(), c.error ? QStringList{QString::fromLatin1(c.error)} : QStringList{});
        EXPECT_EQ(PlacementOf(*WireAt(0)), c.placed[0]);
        EXPECT_EQ(PlacementOf(*WireAt(1)), c.placed[1]);
        EXPECT_EQ(lines.Count(), c.card[0] == 'T' && c.error == nullptr ? 1 : 0);
    }
}

// Random segment fields on every card that names a segment, over a tag of two
// wires: each row lands on the segment its number names, counted over the
// tag, or is refused by its card, and nothing else reaches the model. The
// numbers reach to both ends of a double's range, either sign, with
// fractions at the bounds (a seeded, bounded run).
TEST_F(NecImportTest, RandomSegmentNumbersLandWhereTheyNameOrAreRefused)
{
    ScopedDecimalSymbol point{QStringLiteral(".")};
    const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    ASSERT_NE(c, nullptr);
    std::mt19937 random(105);
    const auto pick = [&random](int n) {
        return std::uniform_int_distribution<int>(0, n - 1)(random);
    };
    for (int round = 0; round < 600; ++round) {
        const int n1 = 1 + pick(12), n2 = 1 + pick(12), total = n1 + n2;
        std::string s = pick(4) == 0 ? "-" : pick(6) == 0 ? "+" : "";
        switch (pick(4)) {
        case 0:
            s += std::to_string(pick(total + 3));
            break;
        case 1:  // a fraction next to a whole number
            s += std::to_string(pick(total + 2)) + "." +
                 std::array<const char*, 6>{"5", "000001",          "999999", "99999999999999989",
                                            "0", "0000000000000002"}[pick(6)];
            break;
        case 2:  // tiny, down past the smallest double
            s += std::to_string(1 + pick(9)) + "." + std::to_string(pick(1000)) + "E-" +
                 std::to_string(1 + pick(330));
            break;
        default:  // large, up past the largest
            s += std::to_string(1 + pick(9)) + "E" + std::to_string(pick(400));
            break;
        }
        const double v = strtod_l(s.c_str(), nullptr, c);
        const bool converts = std::isfinite(v);
        const int kind = pick(3);
        std::string card;
        if (kind == 0)
            card = "EX 0 1 " + s + " 0 1 0";
        else if (kind == 1)
            card = "LD 4 1 " + s + " 0 50 25";
        else
            card = "TL 1 " + s + " 2 1 50 0";
        SCOPED_TRACE(std::to_string(n1) + "+" + std::to_string(n2) + " segments: " + card);
        wires.Clear();
        connections.Clear();
        lines.Clear();
        notes.clear();
        Import("GW 1 " + std::to_string(n1) + " 0 0 0 0 0 1 0.001\nGW 1 " + std::to_string(n2) +
               " 1 0 0 1 0 1 0.001\nGW 2 1 3 0 0 3 0 0.1 0.001\n" + card + "\n");
        ASSERT_EQ(wires.WireCount(), 3u);

        // The reference: the segment of the tag the number's whole part
        // names; a field that does not convert leaves the card without effect.
        const double number = v;
        std::array<Placement, 3> placed{};
        QStringList errors;
        const char* name = kind == 0 ? "EX" : kind == 1 ? "LD" : "TL";
        if (!converts) {
            errors << QStringLiteral("Line 4: incomplete %1 command").arg(QLatin1String(name));
        } else if (kind == 1 && number == 0.0) {
            placed[0].loads = SegmentRange(0, n1 - 1);  // "0 0": every segment of the tag
            placed[1].loads = SegmentRange(0, n2 - 1);
        } else if (number >= 1.0 && number < total + 1.0) {
            const int g = static_cast<int>(number) - 1;
            const std::size_t w = g < n1 ? 0 : 1;
            const auto segment = static_cast<std::uint16_t>(g < n1 ? g : g - n1);
            if (kind == 0)
                placed[w].sources = {segment};
            else if (kind == 1)
                placed[w].loads = {segment};
            else
                placed[w].ports = {segment}, placed[2].ports = {0};
        } else {
            errors << (kind == 2 ? QStringLiteral("Line 4: line end on no wire segment in TL")
                                 : QStringLiteral("Line 4: invalid segment position in %1")
                                       .arg(QLatin1String(name)));
        }
        EXPECT_EQ(Errors(), errors);
        for (std::size_t w = 0; w < 3; ++w)
            EXPECT_EQ(PlacementOf(*WireAt(w)), placed[w]) << "wire " << w;
        EXPECT_EQ(lines.Count(), kind == 2 && errors.isEmpty() ? 1 : 0);
    }
    freelocale(c);
}

// A segment number counts over every segment of the wires that carry the
// tag, in the order the cards made them; the row goes to the one segment the
// number falls on.
TEST_F(NecImportTest, SegmentNumbersCountOverTheWholeTag)
{
    struct Placed {
        std::size_t wire;
        std::uint16_t segment;
    };
    struct Case {
        const char* name;
        const char* deck;
        std::vector<Placed> sources;
        std::vector<Placed> ports;
        std::vector<Placed> loads;
        const char* error;
    };
    const Case cases[] = {
        {"two GW cards, number on the second",
         "GW 1 5 0 0 0 0 0 1 0.001\nGW 1 9 1 0 0 1 0 1 0.001\nEX 0 1 7 0 1 0\n",
         {{1, 1}},
         {},
         {},
         nullptr},
        {"two GW cards, number on the first",
         "GW 1 5 0 0 0 0 0 1 0.001\nGW 1 9 1 0 0 1 0 1 0.001\nEX 0 1 5 0 1 0\n",
         {{0, 4}},
         {},
         {},
         nullptr},
        {"number past the tag",
         "GW 1 5 0 0 0 0 0 1 0.001\nGW 1 9 1 0 0 1 0 1 0.001\nEX 0 1 15 0 1 0\n",
         {},
         {},
         {},
         "Line 3: invalid segment position in EX"},
        {"GM copy with tag increment 0",
         "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGM 0 1 0 0 0 1 0 0 0\nEX 0 1 6 0 1 0\n",
         {{0, 5}},
         {},
         {},
         nullptr},
        {"GM copy, number on the copy",
         "GW 1 11 0 0 -0.25 0 0 0.25 0.001\nGM 0 1 0 0 0 1 0 0 0\nEX 0 1 17 0 1 0\n",
         {{1, 5}},
         {},
         {},
         nullptr},
        {"line and load on a shared tag",
         "GW 1 5 0 0 0 0 0 1 0.001\nGW 1 9 1 0 0 1 0 1 0.001\nGW 2 1 3 0 0 3 0 0.1 0.001\n"
         "TL 1 8 2 1 50 0\nLD 4 1 3 3 10 20\n",
         {},
         {{1, 2}, {2, 0}},
         {{0, 2}},
         nullptr},
        {"load range over two wires of the tag",
         "GW 1 3 0 0 0 0 0 1 0.001\nGW 1 3 1 0 0 1 0 1 0.001\nLD 4 1 2 5 10 20\n",
         {},
         {},
         {{0, 1}, {0, 2}, {1, 0}, {1, 1}},
         nullptr},
        {"load range past the tag",
         "GW 1 3 0 0 0 0 0 1 0.001\nGW 1 3 1 0 0 1 0 1 0.001\nLD 4 1 2 7 10 20\n",
         {},
         {},
         {},
         "Line 3: invalid segment position in LD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wires.Clear();
        connections.Clear();
        lines.Clear();
        notes.clear();
        Import(c.deck);
        std::size_t sources = 0, loads = 0;
        for (const Wire* w = wires.Head(); w; w = w->Next) {
            sources += w->CountSources();
            loads += w->CountLoads();
        }
        EXPECT_EQ(sources, c.sources.size());
        EXPECT_EQ(loads, c.ports.size() + c.loads.size());
        for (const Placed& p : c.sources)
            EXPECT_NE(WireAt(p.wire)->FindSource(p.segment), nullptr) << p.wire << " " << p.segment;
        for (const Placed& p : c.ports) {
            ASSERT_NE(WireAt(p.wire)->FindLoad(p.segment), nullptr) << p.wire << " " << p.segment;
            EXPECT_EQ(WireAt(p.wire)->FindLoad(p.segment)->Kind, LoadKind::PortMarker);
        }
        for (const Placed& p : c.loads) {
            ASSERT_NE(WireAt(p.wire)->FindLoad(p.segment), nullptr) << p.wire << " " << p.segment;
            EXPECT_EQ(WireAt(p.wire)->FindLoad(p.segment)->Kind, LoadKind::ResistanceReactance);
        }
        EXPECT_EQ(Errors(), c.error ? QStringList{QString::fromLatin1(c.error)} : QStringList{});
        if (!c.ports.empty()) {
            ASSERT_EQ(lines.Count(), 1);
            const Wire::Point3 a = SegmentCentre(*WireAt(c.ports[0].wire), c.ports[0].segment);
            const Wire::Point3 b = SegmentCentre(*WireAt(c.ports[1].wire), c.ports[1].segment);
            ExpectPoint(LineAt(0)->End1, a[0], a[1], a[2]);
            ExpectPoint(LineAt(0)->End2, b[0], b[1], b[2]);
        }
    }
}

// Records placed in bulk keep the order and replacement rules of one at a
// time: a later row replaces an earlier one on its segment in its place. A
// port marker displaces a load, and the load left off its segment takes no
// place there: the marker comes after the loads, where the deck without that
// part of the load puts it.
TEST_F(NecImportTest, LaterRowsReplaceEarlierOnesInPlace)
{
    Import("GW 1 6 0 0 0 0 0 1 0.001\n"
           "GW 2 1 2 0 0 2 0 0.1 0.001\n"
           "LD 4 1 4 4 1 1\n"
           "LD 4 1 1 3 2 2\n"
           "LD 4 1 2 5 3 3\n"
           "TL 1 3 2 1 50 0\n"
           "EX 0 1 6 0 1 0\n"
           "EX 0 1 2 0 2 0\n"
           "EX 0 1 6 0 3 0\n");
    std::vector<std::pair<std::uint16_t, std::int32_t>> loads;
    std::vector<double> rs;
    for (const WireLoad* l = WireAt(0)->Loads.get(); l; l = l->Next.get()) {
        loads.push_back({l->Segment, l->Kind});
        rs.push_back(l->R);
    }
    EXPECT_EQ(loads, (std::vector<std::pair<std::uint16_t, std::int32_t>>{
                         {3, 2}, {0, 2}, {1, 2}, {4, 2}, {2, LoadKind::PortMarker}}));
    EXPECT_EQ(rs, (std::vector<double>{3, 2, 3, 3, 0}));
    std::vector<std::uint16_t> sources;
    for (const WireSource* x = WireAt(0)->Sources.get(); x; x = x->Next.get())
        sources.push_back(x->Segment);
    EXPECT_EQ(sources, (std::vector<std::uint16_t>{5, 1}));
    EXPECT_EQ(WireAt(0)->FindSource(5)->Amplitude, 2.12132);
}

// A segment holds one load record and a line's port marker is that record:
// a load on a port segment is not imported there, in whichever order the
// cards come, and the report names the card and the segments by the deck's
// numbers; the line is still made, the rest of the load's range still loaded,
// and a card left with no segment is counted as not taken.
TEST_F(NecImportTest, LoadOnALinePortSegmentIsNamedAndThePortKept)
{
    const std::string wiresDeck = "GW 1 11 0 0 -0.25 0 0 0.25 0.001\n"
                                  "GW 3 11 0.2 0 -0.25 0.2 0 0.25 0.001\n";
    const std::string line = "TL 1 6 3 6 50 0.2\n";
    struct Case {
        const char* name;
        std::string cards;
        // Per wire, the segment indices that hold a load (kind 2).
        std::vector<std::uint16_t> loaded1, loaded3;
        const char* difference;  // empty: nothing to report
        std::vector<int> notTaken;
    };
    const Case cases[] = {
        {"load on the port",
         "LD 4 1 6 6 50 10\n" + line,
         {},
         {},
         "Line 3: LD load on segment 6 of tag 1 not imported: a segment holds a load or a TL "
         "port, not both, and the port is kept",
         {3}},
        {"line card first",
         line + "LD 4 1 6 6 50 10\n",
         {},
         {},
         "Line 4: LD load on segment 6 of tag 1 not imported: a segment holds a load or a TL "
         "port, not both, and the port is kept",
         {4}},
        {"range over the port",
         "LD 4 1 4 8 50 10\n" + line,
         {3, 4, 6, 7},
         {},
         "Line 3: LD load on segment 6 of tag 1 not imported: a segment holds a load or a TL "
         "port, not both, and the port is kept",
         {}},
        {"whole tag",
         "LD 4 3 0 0 50 10\n" + line,
         {},
         {0, 1, 2, 3, 4, 6, 7, 8, 9, 10},
         "Line 3: LD load on segment 6 of tag 3 not imported: a segment holds a load or a TL "
         "port, not both, and the port is kept",
         {}},
        {"loads on both ports",
         "LD 4 1 6 6 50 10\nLD 4 3 6 6 5 1\n" + line,
         {},
         {},
         "Line 3: LD load on segment 6 of tag 1 not imported: a segment holds a load or a TL "
         "port, not both, and the port is kept",
         {3, 4}},
        {"load beside the port", "LD 4 1 5 5 50 10\n" + line, {4}, {}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wires.Clear();
        lines.Clear();
        notes.clear();
        std::istringstream in(wiresDeck + c.cards + "EX 0 1 3 0 1 0\n");
        const NecImportOutcome outcome =
            ReadNecFile(in, wires, connections, lines, notes, imported, settings);
        EXPECT_TRUE(outcome.errors.isEmpty());
        ASSERT_EQ(lines.Count(), 1);
        EXPECT_EQ(lines.ActiveCount, 1);
        for (std::size_t w : {0u, 1u}) {
            std::vector<std::uint16_t> loaded;
            for (const WireLoad* l = WireAt(w)->Loads.get(); l; l = l->Next.get())
                if (l->Kind == LoadKind::ResistanceReactance)
                    loaded.push_back(l->Segment);
            std::sort(loaded.begin(), loaded.end());
            EXPECT_EQ(loaded, w == 0 ? c.loaded1 : c.loaded3) << w;
            ASSERT_NE(WireAt(w)->FindLoad(5), nullptr);
            EXPECT_EQ(WireAt(w)->FindLoad(5)->Kind, LoadKind::PortMarker);
        }
        EXPECT_EQ(outcome.notTakenLines, c.notTaken);
        if (std::string(c.difference).empty()) {
            EXPECT_FALSE(outcome.Reported());
            continue;
        }
        ASSERT_FALSE(outcome.differences.isEmpty());
        EXPECT_EQ(outcome.differences.front(), QString::fromLatin1(c.difference));
        EXPECT_TRUE(notes.contains(QString::fromLatin1(c.difference)));
        EXPECT_EQ(NecImportBoxText(outcome),
                  "The model differs from the NEC file: LD loads on TL port segments are not "
                  "imported.\nPlease check the Note panel in the Setup tab for a detailed "
                  "report.");
    }
}

// A deck with an error makes no line, and so places no port, wherever the
// error stands: before the geometry, after it (a settings card, read once
// the wires carry their rows) or in a line card itself. The load on the
// segment a line card names is imported as written, with no note of a port.
TEST_F(NecImportTest, NoLineNoPortWhateverCardHoldsTheError)
{
    const std::string deck = "GW 1 11 0 0 -0.25 0 0 0.25 0.001\n"
                             "GW 3 11 0.2 0 -0.25 0.2 0 0.25 0.001\n"
                             "LD 4 1 6 6 50 10\n"
                             "TL 1 6 3 6 50 0.2\n"
                             "EX 0 1 3 0 1 0\n";
    struct Case {
        const char* name;
        std::string bad;
        const char* error;
    };
    const Case cases[] = {
        {"a wire card", "GW 2 abc 0 0 0 0 0 1 0.001\n", "Line 6: incomplete GW command"},
        {"a frequency card", "FR 0 1 0 0 x 0\n", "Line 6: incomplete FR command"},
        {"a pattern card", "RP 0 x\n", "Line 6: incomplete RP command"},
        {"another line card", "TL 1 6 9 6 50 0.2\n", "Line 6: line end on no wire segment in TL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wires.Clear();
        lines.Clear();
        notes.clear();
        std::istringstream in(deck + c.bad);
        const NecImportOutcome outcome =
            ReadNecFile(in, wires, connections, lines, notes, imported, settings);
        EXPECT_EQ(outcome.errors, QStringList{QString::fromLatin1(c.error)});
        EXPECT_EQ(lines.Count(), 0);
        ASSERT_EQ(wires.WireCount(), 2u);
        for (std::size_t w : {0u, 1u})
            for (const WireLoad* l = WireAt(w)->Loads.get(); l; l = l->Next.get())
                EXPECT_NE(l->Kind, LoadKind::PortMarker) << w << " " << l->Segment;
        const WireLoad* load = WireAt(0)->FindLoad(5);
        ASSERT_NE(load, nullptr);
        EXPECT_EQ(load->Kind, LoadKind::ResistanceReactance);
        EXPECT_EQ(load->R, 50.0);
        EXPECT_EQ(WireAt(1)->FindLoad(5), nullptr);
        EXPECT_TRUE(outcome.differences.isEmpty()) << outcome.differences.join('|').toStdString();
        EXPECT_TRUE(outcome.notTakenLines.empty());
        EXPECT_FALSE(notes.contains("port is kept"));
    }
}

// The model an import left, as text: every wire (class, segments, section,
// material, parameter range, ends and defining values) with its sources and
// loads, the junctions, the transmission lines and the card values handed
// back. With `withoutLines` the lines and their port markers are left out.
std::string ModelText(const WireList& wires, const ConnectList& connections,
                      const TransLineList& lines, const NecImportSettings& s, bool withoutLines)
{
    std::ostringstream out;
    out.precision(17);
    const auto point = [&out](const std::array<double, 3>& p) {
        out << ' ' << p[0] << ' ' << p[1] << ' ' << p[2];
    };
    for (const Wire* w = wires.Head(); w; w = w->Next) {
        out << "wire " << w->Kind << ' ' << w->N << ' ' << w->Section << ' ' << w->A << ' ' << w->B
            << ' ' << w->Resistivity << ' ' << w->CoatingPermittivity << ' '
            << w->CoatingPermeability << ' ' << w->CoatingThickness << ' ' << w->T0 << ' ' << w->T1;
        point(w->Start);
        point(w->End);
        for (const double v : w->DefiningValues)
            out << ' ' << v;
        out << '\n';
        for (const WireSource* x = w->Sources.get(); x; x = x->Next.get())
            out << "  source " << x->Segment << ' ' << x->Kind << ' ' << x->ImpedanceKind << ' '
                << x->R << ' ' << x->LCX << ' ' << x->Amplitude << ' ' << x->Phase << '\n';
        for (const WireLoad* x = w->Loads.get(); x; x = x->Next.get())
            if (!withoutLines || x->Kind != LoadKind::PortMarker)
                out << "  load " << x->Segment << ' ' << x->Kind << ' ' << x->R << ' ' << x->LCX
                    << ' ' << x->C << '\n';
    }
    out << "junctions " << connections.Count() << '\n';
    for (const TransLine* l = withoutLines ? nullptr : lines.Head(); l; l = l->Next) {
        out << "line";
        point(l->End1);
        point(l->End2);
        out << ' ' << int{l->End1OnPort} << ' ' << int{l->End2OnPort} << ' ' << l->CableType << ' '
            << l->Z0 << ' ' << l->VelocityFactor << ' ' << l->Length << ' ' << l->Y1 << ' ' << l->Y2
            << '\n';
    }
    out << "settings";
    for (const double v :
         {s.FrequencyType,      s.FrequencyCount, s.StartFrequency,   s.FrequencyIncrement,
          s.GroundPlane,        s.GroundType,     s.RadialCount,      s.GroundPermittivity,
          s.GroundConductivity, s.RadialLength,   s.RadialWireRadius, s.PatternMode,
          s.ThetaCount,         s.PhiCount,       s.ThetaStart,       s.PhiStart,
          s.ThetaStep,          s.PhiStep,        s.PatternDistance,  s.ExactKernel})
        out << ' ' << v;
    out << '\n';
    return out.str();
}

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// A load left off the port segments changes nothing there: the wires keep
// their loads and port markers in the order of the same deck without that
// load (the file stores them in that order), a card not taken as if it
// were not in the deck, and a range over a port as the range beside it.
TEST_F(NecImportTest, ALoadLeftOffAPortLeavesTheMarkersInTheirOrder)
{
    const std::string wire = "GW 1 3 0 0 -0.5 0 0 0.5 0.001\nGW 2 3 0.4 0 -0.5 0.4 0 0.5 0.001\n";
    const std::string lines1 = "TL 1 3 2 1 389 0.25\nTL 1 1 1 2 416 0.99\n";
    const std::string tail = "EX 0 2 2 0 1 0\nEN\n";
    struct Case {
        const char* name;
        std::string loads;      // before the line cards
        std::string reference;  // the same without what is not imported
    };
    const Case cases[] = {
        {"on the middle port", "LD 0 1 2 0 88 1e-6 3e-11\n", ""},
        {"on the first port", "LD 0 1 1 0 88 1e-6 3e-11\n", ""},
        {"over all the ports", "LD 4 1 1 3 50 10\n", ""},
        {"beside and on a port", "LD 4 2 1 3 50 10\nLD 4 1 2 2 5 1\n", "LD 4 2 2 3 50 10\n"},
    };
    const auto model = [this](const std::string& deck) {
        wires.Clear();
        lines.Clear();
        notes.clear();
        std::istringstream in(deck);
        const NecImportOutcome outcome =
            ReadNecFile(in, wires, connections, lines, notes, imported, settings);
        EXPECT_TRUE(outcome.errors.isEmpty());
        return ModelText(wires, connections, lines, settings, false);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected = model(wire + c.reference + lines1 + tail);
        EXPECT_EQ(model(wire + c.loads + lines1 + tail), expected);
    }
}

// A card of any kind the reader takes, with a field it reads that cannot be
// read (a letter, "1O" for 10, a number past a double's range, a second
// comma before it), is reported incomplete, so named among the cards not
// taken, and has no effect: the deck gives the wires, sources, loads,
// junctions and settings of the same deck without that card. As with any
// error the deck makes no transmission line (nor its ports), so the deck
// without the card is compared with its line and ports left out. A field the
// card does not read (an option field of the format, the other radii of a
// helix) changes nothing, whatever it holds. The deck carries two cards of
// each settings kind, so that an incomplete second card shows the first
// one's values.
TEST_F(NecImportTest, ACardWithAFieldThatCannotBeReadHasNoEffect)
{
    ScopedDecimalSymbol point{QStringLiteral(".")};
    struct Card {
        const char* text;
        std::vector<std::size_t> unread;  // fields the card does not read, from 1
    };
    const Card deck[] = {
        {"GW 1 11 0 0 0.5 0 0 1.5 0.001", {}},
        {"GW 2 5 0.2 0 0.9 0.2 0 1.1 0.001", {}},
        {"GA 3 8 0.3 10 80 0.001", {}},
        {"GH 4 12 0.05 0.2 0.04 0 0 0 0.001", {6, 7, 8}},
        {"GM 10 1 0 0 15 0.5 0 0 3", {}},
        {"GS 0 0 1.5", {1, 2}},
        {"EX 0 1 6 0 1 0.5", {4}},
        {"EX 6 2 1 0 2", {4}},
        {"LD 4 2 2 3 50 25", {}},
        {"LD 0 1 2 0 10 1e-6 1e-12", {}},
        {"LD 1 13 1 1 100 2e-6 0", {}},
        {"LD 5 3 0 0 3.7E7", {}},
        {"IS 0 4 0 0 3 0 0.003", {1, 3, 4, 6}},
        {"TL 1 3 2 5 75 0.3 0.001 0.002 0.003 0.004", {}},
        {"FR 0 1 0 0 7", {3, 4}},
        {"FR 0 3 0 0 14 0.5", {3, 4}},
        {"GE 1", {}},
        {"GE 0", {}},
        {"GN 1", {}},
        {"GN 2 4 0 0 13 0.005 2.5 0.001", {3, 4}},
        {"RP 0 19 37 1000 0 0 5 10 100", {4}},
        {"RP 0 37 73 1000 10 20 5 5", {4}},
        {"EK -1", {}},
        {"EK 0", {}},
    };
    const std::size_t count = std::size(deck);
    const auto import = [this](const std::vector<std::string>& cards) {
        wires.Clear();
        connections.Clear();
        lines.Clear();
        notes.clear();
        settings.Preset();
        CurrentWire = nullptr;
        std::string text;
        for (const std::string& card : cards)
            text += card + "\n";
        std::istringstream in(text);
        return ReadNecFile(in, wires, connections, lines, notes, imported, settings);
    };
    const auto text = [this](bool withoutLines) {
        return ModelText(wires, connections, lines, settings, withoutLines);
    };
    std::vector<std::string> sound;
    for (const Card& card : deck)
        sound.push_back(card.text);

    // The sound deck: every card taken, one line made.
    const NecImportOutcome whole = import(sound);
    ASSERT_FALSE(whole.Reported()) << notes.toStdString();
    ASSERT_EQ(wires.WireCount(), 6u);
    ASSERT_EQ(lines.Count(), 1);
    const std::string wholeText = text(false);

    const char* const unreadable[] = {"1O", "abc", "1E400", ",,"};
    for (std::size_t i = 0; i < count; ++i) {
        // The deck without card i (its line left blank, so the numbers
        // stay); the cards on a wire it made then name no wire.
        std::vector<std::string> without = sound;
        without[i].clear();
        const NecImportOutcome withoutOutcome = import(without);
        const std::string withoutText = text(true);

        const std::vector<std::string> words = Words(deck[i].text);
        const std::string code = words[0];
        const int number = static_cast<int>(i) + 1;
        for (std::size_t field = 1; field < words.size(); ++field) {
            const bool unread = std::find(deck[i].unread.begin(), deck[i].unread.end(), field) !=
                                deck[i].unread.end();
            for (const char* bad : unreadable) {
                std::string card = code;
                for (std::size_t k = 1; k < words.size(); ++k)
                    card += ' ' + (k != field                 ? words[k]
                                   : std::string(bad) == ",," ? ",," + words[k]
                                                              : std::string(bad));
                SCOPED_TRACE("line " + std::to_string(number) + ": " + card);
                std::vector<std::string> cards = sound;
                cards[i] = card;
                const NecImportOutcome outcome = import(cards);
                if (unread) {
                    EXPECT_FALSE(outcome.Reported()) << notes.toStdString();
                    EXPECT_EQ(text(false), wholeText);
                    continue;
                }
                // The card's own report, and those of the deck without it.
                const QString incomplete = QStringLiteral("Line %1: incomplete %2 command")
                                               .arg(number)
                                               .arg(QString::fromStdString(code));
                QStringList others = outcome.errors;
                EXPECT_EQ(others.removeAll(incomplete), 1) << notes.toStdString();
                EXPECT_EQ(others, withoutOutcome.errors);
                std::vector<int> errorLines = withoutOutcome.errorLines;
                errorLines.insert(std::upper_bound(errorLines.begin(), errorLines.end(), number),
                                  number);
                EXPECT_EQ(outcome.errorLines, errorLines);
                EXPECT_EQ(outcome.differences, withoutOutcome.differences);
                EXPECT_EQ(outcome.notTakenLines, withoutOutcome.notTakenLines);
                EXPECT_EQ(lines.Count(), 0);
                EXPECT_EQ(text(true), withoutText);
            }
        }
    }
}

// The cards of the report that found the fault: each names a field that
// cannot be read and loads nothing.
TEST_F(NecImportTest, AnIncompleteLoadCardLoadsNothing)
{
    for (const char* card : {"LD 0 1 1O 0 50 0 0", "LD 0 1 1 x 50 0 0", "LD 4 1 1 2 50 abc 0",
                             "LD 4 1 1 2 50 25 1E400"}) {
        SCOPED_TRACE(card);
        wires.Clear();
        connections.Clear();
        notes.clear();
        Import(std::string("CM\nCM\nGW 1 11 0 0 -0.25 0 0 0.25 0.001\nEX 0 1 6 0 1 0\nFR 0 1 0 0 "
                           "300\nGE 0\n") +
               card + "\n");
        ASSERT_EQ(wires.WireCount(), 1u);
        EXPECT_EQ(WireAt(0)->CountLoads(), 0);
        EXPECT_EQ(WireAt(0)->CountSources(), 1);
        EXPECT_EQ(Errors(), QStringList{QStringLiteral("Line 7: incomplete LD command")});
    }
}

// Inputs that once took minutes or reached undefined behaviour: each is
// refused or read at once.
TEST_F(NecImportTest, HostileDecks)
{
    struct Case {
        const char* name;
        std::string deck;
        std::size_t wires;
        const char* error;
        int junctions = 0;
    };
    const Case cases[] = {
        {"copy count beyond any model", "GW 1 1 0 0 0 1 0 0 0.001\nGM 0 1e30 0 0 0 0 0 0 0\n", 1,
         "Line 2: invalid number of copies in GM"},
        {"negative copy count", "GW 1 1 0 0 0 1 0 0 0.001\nGM 0 -1 0 0 0 0 0 1 0\n", 1,
         "Line 2: invalid number of copies in GM"},
        {"copies up to the segment limit",
         "GW 1 1 0 0 0 0 0 0.001 0.0001\nGM 0 65534 0 0 0 0 0 0.001 0\n", 65535, nullptr,
         65534},  // a chain: each copy joined to the one before
        {"copies past the segment limit",
         "GW 1 1 0 0 0 0 0 0.001 0.0001\nGM 0 65535 0 0 0 0 0 0.001 0\n", 65535,
         "Line 2: too many segments or junctions in GM", 65534},
        {"helix of ten million turns", "GH 1 20 0.1 1e6 1 0 0 0 0.001\n", 0,
         "Line 1: too many turns in GH"},
        {"helix at the turn limit", "GH 1 20 1 65535 1 0 0 0 0.001\n", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wires.Clear();
        connections.Clear();
        notes.clear();
        Import(c.deck);
        EXPECT_EQ(wires.WireCount(), c.wires);
        EXPECT_EQ(connections.Count(), c.junctions);
        EXPECT_EQ(Errors(), c.error ? QStringList{QString::fromLatin1(c.error)} : QStringList{});
    }
}

// ---------------------------------------------------------------------------
// Frequency, ground and pattern cards
// ---------------------------------------------------------------------------

TEST_F(NecImportTest, FrequencyCards)
{
    const std::vector<double> frequencies = AppSettings.Frequencies;
    Import("FR 1 5 0 0 1 2\nFR 0 11 0 0 10 1\n");
    EXPECT_EQ(settings.FrequencyType, 0.0);
    EXPECT_EQ(settings.FrequencyCount, 11.0);
    EXPECT_EQ(settings.StartFrequency, 10.0);
    EXPECT_EQ(settings.FrequencyIncrement, 1.0);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(AppSettings.Frequencies, frequencies);  // the reader changes no setting

    Import("FR 1 5 0 0 10\n");
    EXPECT_EQ(settings.FrequencyIncrement, -1.0);
    EXPECT_EQ(settings.StartFrequency, 10.0);
    EXPECT_EQ(Errors(),
              QStringList{QStringLiteral("Line 1: invalid frequency multiplication factor in FR")});

    notes.clear();
    Import("FR 0 0 0 0 10 1\nFR 0 3 0 0 10 -2\nFR 0 3 0 0\nFR 0 3 0 0 1O 1\n");
    EXPECT_EQ(Errors(),
              (QStringList{QStringLiteral("Line 1: invalid number of frequency steps in FR"),
                           QStringLiteral("Line 2: invalid frequency increment in FR"),
                           QStringLiteral("Line 3: invalid frequency in FR"),  // no frequency: 0
                           QStringLiteral("Line 4: incomplete FR command")}));

    // An incomplete card leaves the frequencies of the card before it.
    notes.clear();
    Import("FR 0 3 0 0 14 0.5\nFR 1 7 0 0 7 x\n");
    EXPECT_EQ(settings.FrequencyType, 0.0);
    EXPECT_EQ(settings.FrequencyCount, 3.0);
    EXPECT_EQ(settings.StartFrequency, 14.0);
    EXPECT_EQ(settings.FrequencyIncrement, 0.5);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Line 2: incomplete FR command")});
}

TEST_F(NecImportTest, GroundPlaneCard)
{
    Import("GE 1\n");
    EXPECT_EQ(settings.GroundPlane, 1.0);
    Import("GE\n");
    EXPECT_EQ(settings.GroundPlane, 0.0);
    EXPECT_TRUE(dialogs.shown.empty());
    Import("GE 2\n");
    EXPECT_EQ(settings.GroundPlane, 2.0);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Line 1: type in GE must be -1, 0 or 1")});
    // A value that cannot be read is no blank: the card is incomplete and the
    // plane stays as the cards before it left it.
    for (const char* deck : {"GE 1\nGE 1O\n", "GE 1\nGE x\n", "GE 1\nGE ,,1\n"}) {
        SCOPED_TRACE(deck);
        notes.clear();
        settings.Preset();
        Import(deck);
        EXPECT_EQ(settings.GroundPlane, 1.0);
        EXPECT_EQ(Errors(), QStringList{QStringLiteral("Line 2: incomplete GE command")});
    }
}

// The ground cards now refuse a value that cannot be read; every sound way of
// writing one is still taken: a seeded run of "GE" and one-field "GN" cards
// whose -1, 0 or 1 is written with a sign, leading zeros, a point, trailing
// zeros, an exponent or a separator after it, each checked against the C
// library's reading of the text.
TEST_F(NecImportTest, GroundValuesWrittenAnySoundWayAreTaken)
{
    ScopedDecimalSymbol point{QStringLiteral(".")};
    const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    ASSERT_NE(c, nullptr);
    std::mt19937 random(110);
    const auto pick = [&random](int n) {
        return std::uniform_int_distribution<int>(0, n - 1)(random);
    };
    for (int round = 0; round < 600; ++round) {
        const bool gn = pick(2) == 0;
        const int value = gn ? (pick(2) == 0 ? -1 : 1) : pick(3) - 1;
        std::string text = value < 0 ? "-" : pick(3) == 0 ? "+" : "";
        text += std::string(static_cast<std::size_t>(pick(3)), '0');
        switch (pick(4)) {
        case 0:
            text += std::to_string(value < 0 ? -value : value);
            break;
        case 1:
            text += std::to_string(value < 0 ? -value : value) + "." +
                    std::string(static_cast<std::size_t>(pick(4)), '0');
            break;
        case 2:  // one tenth of ten times the value
            text += (value == 0 ? std::string("0") : std::string("10")) + "E-1";
            break;
        default:
            text += std::to_string(value < 0 ? -value : value) +
                    std::array<const char*, 4>{"E0", "e+00", "e-0", "E+0"}[pick(4)];
            break;
        }
        const std::string after = std::array<const char*, 4>{"", " ", ",", " 0"}[pick(4)];
        const std::string card = std::string(gn ? "GN " : "GE ") + text + (gn ? "" : after);
        SCOPED_TRACE(card);
        const double v = strtod_l(text.c_str(), nullptr, c);
        ASSERT_EQ(v, static_cast<double>(value));
        notes.clear();
        settings.Preset();
        Import(card + "\n");
        EXPECT_TRUE(Errors().isEmpty()) << notes.toStdString();
        if (gn) {
            EXPECT_EQ(settings.GroundType, v);
            EXPECT_EQ(settings.GroundPlane, v > 0.0 ? 1.0 : 0.0);
        } else {
            EXPECT_EQ(settings.GroundPlane, v);
            EXPECT_EQ(settings.GroundType, -2.0);
        }
    }
    notes.clear();
    settings.Preset();
    Import("GE\n");
    EXPECT_EQ(settings.GroundPlane, 0.0);  // a blank field is 0
    EXPECT_TRUE(notes.isEmpty());
    freelocale(c);
}

TEST_F(NecImportTest, GroundCards)
{
    struct Case {
        const char* card;
        double type, plane, radials, eps, sigma, length, radius;
        const char* error;
    };
    const Case cases[] = {
        {"GN 1", 1, 1, 0, 0, 0, 0, 0, nullptr},
        {"GN -1", -1, 0, 0, 0, 0, 0, 0, nullptr},
        {"GN 1 0 0 0 0 0", 1, -2, 0, 0, 0, 0, 0, nullptr},
        // An incomplete card leaves the ground as it was.
        {"GN 2", -2, -2, 0, 0, 0, 0, 0, "Line 1: incomplete GN command"},
        {"GN", -2, -2, 0, 0, 0, 0, 0, "Line 1: incomplete GN command"},
        {"GN x", -2, -2, 0, 0, 0, 0, 0, "Line 1: incomplete GN command"},
        {"GN -1x", -2, -2, 0, 0, 0, 0, 0, "Line 1: incomplete GN command"},
        {"GN x1", -2, -2, 0, 0, 0, 0, 0, "Line 1: incomplete GN command"},
        {"GN 1O 0 0 0 13 0.005", -2, -2, 0, 0, 0, 0, 0, "Line 1: incomplete GN command"},
        {"GN 0 0 0 0 13 0.005\nGN 2 0 0 0 x 0.005", 0, -2, 0, 13, 0.005, 0, 0,
         "Line 2: incomplete GN command"},
        {"GN 1\nGN 2 16 0 0 13 0.005 2.5 1O", 1, 1, 0, 0, 0, 0, 0, "Line 2: incomplete GN command"},
        {"GN 2 0 0 0 13 0.005\nGN x", 2, -2, 0, 13, 0.005, 0, 0, "Line 2: incomplete GN command"},
        {"GN 2 16 0 0 13 0.005 2.5 0.001", 3, -2, 16, 13, 0.005, 2.5, 0.001, nullptr},
        {"GN 2 0 0 0 13 0.005", 2, -2, 0, 13, 0.005, 0, 0, nullptr},
        {"GN 0 0 0 0 0 0.005 0 0", 0, -2, 0, 0, 0.005, 0, 0,
         "Line 1: invalid relative permittivity in GN"},
        {"GN 2 0 0 0 13 0 0 0", 2, -2, 0, 13, 0, 0, 0, "Line 1: invalid conductivity in GN"},
        {"GN 2 4 0 0 13 0.005 0 0.001", 2, -2, 4, 13, 0.005, 0, 0.001,
         "Line 1: invalid radials length in GN"},
        {"GN 2 4 0 0 13 0.005 2 0", 2, -2, 4, 13, 0.005, 2, 0,
         "Line 1: invalid radial wire radius in GN"},
        {"GN 2 -1 0 0 13 0.005 2 0", 2, -2, -1, 13, 0.005, 2, 0,
         "Line 1: invalid number of radials in GN"},
        {"GN 5 0 0 0 13 0.005 0 0", 5, -2, 0, 13, 0.005, 0, 0,
         "Line 1: invalid type of ground in GN"},
        {"GN 2 0 0 0 13 x 0 0", -2, -2, 0, 0, 0, 0, 0, "Line 1: incomplete GN command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        settings = NecImportSettings{};
        notes.clear();
        Import(std::string(c.card) + "\n");
        EXPECT_EQ(settings.GroundType, c.type);
        EXPECT_EQ(settings.GroundPlane, c.plane);
        EXPECT_EQ(settings.RadialCount, c.radials);
        EXPECT_EQ(settings.GroundPermittivity, c.eps);
        EXPECT_EQ(settings.GroundConductivity, c.sigma);
        EXPECT_EQ(settings.RadialLength, c.length);
        EXPECT_EQ(settings.RadialWireRadius, c.radius);
        // A ground left at type 2 (Sommerfeld) is named as well.
        QStringList expected;
        if (c.error)
            expected << QString::fromLatin1(c.error);
        if (c.type == 2)
            expected << QStringLiteral("Line 1: GN 2 (Sommerfeld ground) is computed as "
                                       "\"Sommerfeld-Wait/Asymptotic\", which gives horizontal "
                                       "wires no ground loss");
        EXPECT_EQ(Errors(), expected);
    }
}

TEST_F(NecImportTest, PatternCard)
{
    Import("RP 0 37 73 1000 0 0 5 5 1\n");
    EXPECT_EQ(settings.PatternMode, 0.0);
    EXPECT_EQ(settings.ThetaCount, 37.0);
    EXPECT_EQ(settings.PhiCount, 73.0);
    EXPECT_EQ(settings.ThetaStart, 0.0);
    EXPECT_EQ(settings.PhiStart, 0.0);
    EXPECT_EQ(settings.ThetaStep, 5.0);
    EXPECT_EQ(settings.PhiStep, 5.0);
    EXPECT_EQ(settings.PatternDistance, 1.0);
    EXPECT_TRUE(dialogs.shown.empty());

    Import("RP 0 1 73 1000 90 0 0 0 0 0\n");  // the gain normalisation field is ignored
    EXPECT_EQ(settings.ThetaStart, 90.0);
    EXPECT_EQ(settings.ThetaStep, 5.0);
    EXPECT_EQ(settings.PhiStep, 5.0);
    EXPECT_EQ(settings.PatternDistance, 0.0);

    // Trailing fields left out are 0: no distance, steps of 0 become 5.
    settings.PatternDistance = 7.0;
    Import("RP 0 37 73 1000 0 0 5 5\nGW 1 3 0 0 0 1 0 0 0.001\n");
    EXPECT_EQ(settings.PatternMode, 0.0);
    EXPECT_EQ(settings.ThetaCount, 37.0);
    EXPECT_EQ(settings.PhiCount, 73.0);
    EXPECT_EQ(settings.ThetaStep, 5.0);
    EXPECT_EQ(settings.PhiStep, 5.0);
    EXPECT_EQ(settings.PatternDistance, 0.0);
    EXPECT_EQ(wires.WireCount(), 1u);
    EXPECT_TRUE(dialogs.shown.empty());
    Import("RP 0 19 37\n");
    EXPECT_EQ(settings.ThetaCount, 19.0);
    EXPECT_EQ(settings.PhiCount, 37.0);
    EXPECT_EQ(settings.ThetaStart, 0.0);
    EXPECT_EQ(settings.ThetaStep, 5.0);
    EXPECT_TRUE(dialogs.shown.empty());

    // An incomplete card leaves the pattern as the cards before it left it.
    Import("RP 0 37 73 1000 0 0 5 5 x\n");
    EXPECT_EQ(settings.PatternMode, 0.0);
    EXPECT_EQ(settings.ThetaCount, 19.0);
    EXPECT_EQ(settings.PhiCount, 37.0);
    EXPECT_EQ(settings.PatternDistance, 0.0);
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Line 1: incomplete RP command")});
    notes.clear();
    settings.Preset();
    Import("RP 0 37 73 1000 0 0 5 5 x\n");
    EXPECT_EQ(settings.PatternMode, -1.0);
    EXPECT_EQ(settings.ThetaCount, 19.0);  // as the record stood
    EXPECT_EQ(Errors(), QStringList{QStringLiteral("Line 1: incomplete RP command")});
}

TEST_F(NecImportTest, SeparateArgumentsForm)
{
    double v[19];
    for (double& x : v)
        x = 42.0;
    v[2] = 0.0;
    v[4] = -2.0;
    v[5] = -2.0;
    v[11] = -1.0;
    std::istringstream in("FR 0 3 0 0 7 0.1\nGE -1\n");
    ImportNecFile(in, wires, connections, lines, notes, imported, v[0], v[1], v[2], v[3], v[4],
                  v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14], v[15], v[16],
                  v[17], v[18]);
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[1], 3.0);
    EXPECT_EQ(v[2], 7.0);
    EXPECT_EQ(v[3], 0.1);
    EXPECT_EQ(v[4], -1.0);
    EXPECT_EQ(v[5], -2.0);  // no "GN" card
    EXPECT_EQ(v[6], 42.0);
    EXPECT_EQ(v[11], -1.0);
    EXPECT_EQ(v[18], 42.0);
}

// ---------------------------------------------------------------------------
// Whole decks
// ---------------------------------------------------------------------------

TEST_F(NecImportTest, DipoleDeck)
{
    ImportFile("dipole.nec");
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(notes, QStringLiteral(" Half-wave dipole for 14.2 MHz\r\n"));
    ASSERT_EQ(wires.WireCount(), 1u);
    const Wire& w = *WireAt(0);
    EXPECT_EQ(w.Kind, WireKind::Linear);
    EXPECT_EQ(w.N, 21);
    ExpectPoint(w.Start, 0, 0, -5.1);
    ExpectPoint(w.End, 0, 0, 5.1);
    ASSERT_NE(w.FindSource(10), nullptr);
    ExpectPoint(SegmentCentre(w, 10), 0, 0, 0, 1e-12);
    EXPECT_EQ(imported, 1);
    EXPECT_EQ(settings.StartFrequency, 14.2);
    EXPECT_EQ(settings.FrequencyIncrement, 0.0);
    EXPECT_EQ(settings.GroundPlane, 0.0);
    EXPECT_EQ(settings.PatternMode, 0.0);
    EXPECT_EQ(settings.PhiCount, 73.0);
}

TEST_F(NecImportTest, YagiDeck)
{
    ImportFile("yagi.nec");
    EXPECT_TRUE(dialogs.shown.empty());
    ASSERT_EQ(wires.WireCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Wire& w = *WireAt(i);
        ExpectPoint(w.Start, 2.0 * i, -2.6, 0, 1e-12);
        ExpectPoint(w.End, 2.0 * i, 2.6, 0, 1e-12);
        EXPECT_EQ(w.N, 11);
        EXPECT_EQ(w.Resistivity, 2.7027E-08);
        EXPECT_EQ(w.CountSources(), i == 1 ? 1 : 0);
    }
    EXPECT_NE(WireAt(1)->FindSource(5), nullptr);
    EXPECT_EQ(connections.Count(), 0);
    EXPECT_EQ(settings.FrequencyCount, 3.0);
    EXPECT_EQ(settings.FrequencyIncrement, 0.5);
}

TEST_F(NecImportTest, HelixDeck)
{
    ImportFile("helix.nec");
    EXPECT_TRUE(dialogs.shown.empty());
    ASSERT_EQ(wires.WireCount(), 2u);
    const Wire& helix = *WireAt(0);
    EXPECT_EQ(helix.Kind, WireKind::Helix);
    EXPECT_EQ(helix.N, 60);
    ExpectPoint(helix.Start, 0.05, 0, 0.02, 1e-12);
    ExpectPoint(helix.End, 0.05, 0, 0.47, 1e-12);
    const Wire& feed = *WireAt(1);
    ExpectPoint(feed.Start, 0.05, 0, 0.02, 1e-12);
    ExpectPoint(feed.End, 0.05, 0, 0.0, 1e-12);
    ASSERT_NE(feed.FindSource(0), nullptr);
    ASSERT_EQ(connections.Count(), 1);
    EXPECT_EQ(connections.Head()->WireA, &feed);
    EXPECT_EQ(settings.GroundType, 1.0);
    EXPECT_EQ(settings.GroundPlane, 1.0);
    EXPECT_EQ(settings.StartFrequency, 650.0);
    EXPECT_EQ(settings.FrequencyIncrement, -1.0);
    EXPECT_EQ(settings.ThetaCount, 19.0);
    EXPECT_EQ(settings.PhiStep, 5.0);
}

TEST_F(NecImportTest, LoadedDeck)
{
    ImportFile("loaded.nec");
    // Its GN 2 ground is named in the box, which informs: every card was
    // taken.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, platform::MessageKind::Information);
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(
        QStringLiteral("The model differs from the NEC file: the GN 2 ground gives horizontal "
                       "wires no ground loss.\n")));
    ASSERT_EQ(wires.WireCount(), 3u);
    const Wire& vertical = *WireAt(0);
    EXPECT_EQ(vertical.CountLoads(), 2);
    EXPECT_EQ(vertical.FindLoad(4)->R, 10.0);
    EXPECT_EQ(vertical.FindLoad(4)->LCX, 2e-6);
    // The series L and C of one card stay together on its segment.
    ASSERT_NE(vertical.FindLoad(7), nullptr);
    EXPECT_EQ(vertical.FindLoad(7)->Kind, LoadKind::SeriesRLC);
    EXPECT_EQ(vertical.FindLoad(7)->LCX, 1e-6);
    EXPECT_EQ(vertical.FindLoad(7)->C, 5e-12);
    EXPECT_EQ(vertical.FindLoad(8), nullptr);
    EXPECT_EQ(vertical.Resistivity, 1.72414E-08);
    EXPECT_EQ(vertical.CoatingPermittivity, 2.0);
    EXPECT_DOUBLE_EQ(vertical.CoatingThickness, 0.0005);
    ASSERT_NE(vertical.FindSource(0), nullptr);
    for (std::size_t i : {1u, 2u}) {
        const Wire& radial = *WireAt(i);
        EXPECT_EQ(radial.Resistivity, 0.0);
        EXPECT_EQ(radial.CoatingPermittivity, 3.5);
        EXPECT_DOUBLE_EQ(radial.CoatingThickness, 0.001);
        EXPECT_EQ(radial.CountLoads(), i == 1 ? 5 : 0);
    }
    EXPECT_EQ(WireAt(1)->FindLoad(3)->Kind, LoadKind::ResistanceReactance);
    EXPECT_EQ(WireAt(1)->FindLoad(3)->LCX, -20.0);
    EXPECT_EQ(connections.Count(), 2);
    EXPECT_EQ(settings.FrequencyType, 1.0);
    EXPECT_EQ(settings.FrequencyIncrement, 2.0);
    EXPECT_EQ(settings.GroundType, 2.0);
    EXPECT_EQ(settings.GroundPermittivity, 13.0);
    EXPECT_EQ(settings.GroundConductivity, 0.005);
    EXPECT_EQ(settings.GroundPlane, 1.0);
}

TEST_F(NecImportTest, LineFedDeck)
{
    ImportFile("linefed.nec");
    EXPECT_TRUE(dialogs.shown.empty());
    ASSERT_EQ(wires.WireCount(), 3u);
    ASSERT_EQ(lines.Count(), 2);
    const TransLine& a = *LineAt(0);
    ExpectPoint(a.End1, 1.25, -1, 0, 1e-12);
    ExpectPoint(a.End2, 0, 0, 0, 1e-12);
    EXPECT_DOUBLE_EQ(a.Length, std::sqrt(1.25 * 1.25 + 1.0));
    EXPECT_EQ(a.Z0, 50.0);
    const TransLine& b = *LineAt(1);
    ExpectPoint(b.End2, 2.5, 0, 0, 1e-12);
    EXPECT_EQ(b.Length, 3.2);
    EXPECT_EQ(b.Z0, 75.0);
    EXPECT_EQ(lines.ActiveCount, 2);
    const Wire& feed = *WireAt(2);
    EXPECT_EQ(feed.FindLoad(0)->Kind, LoadKind::PortMarker);
    ASSERT_NE(feed.FindSource(0), nullptr);
    EXPECT_EQ(WireAt(0)->FindLoad(4)->Kind, LoadKind::PortMarker);
    EXPECT_EQ(WireAt(1)->FindLoad(4)->Kind, LoadKind::PortMarker);
    EXPECT_EQ(settings.PhiCount, 361.0);
    EXPECT_EQ(settings.ThetaStep, 5.0);
    EXPECT_EQ(settings.PhiStep, 1.0);
}

}  // namespace
