// Plot sections whose numbers are broken (no finite number, an angle grid past
// one turn, a step, frequency, permittivity or input power of 0 or below, a
// sample too large for the single-precision surfaces, bytes behind the last
// record) are refused at load, by the reader with the fault's text, as the
// hand-over and through Open, and the file stays as it was. The files come
// from the main program's section writers (hand-written where the writers
// cannot write the fault). The window cases need the scene's display; the
// reader's case runs everywhere.
#include "lobes_test_support.h"

#include "files/PlotBodies.h"
#include "files/PlotRecords.h"
#include "model/TransLine.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"
#include "support/SettingsGuard.h"
#include "support/TestNames.h"
#include "viewers/lobes/PlotData.h"
#include "viewers/lobes/TForm_Plot.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <numbers>
#include <sstream>

using namespace lobestest;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kDeg = std::numbers::pi / 180.0;

const char* const kNotFinite = "Can't open file. The plot file holds a number that is not finite.";
const char* const kTooLarge = "Can't open file. The plot file holds a value too large to show.";
const char* const kFrequency = "Can't open file. The plot's frequency is not positive.";
const char* const kMedium =
    "Can't open file. The plot's permittivity or permeability is not positive.";
const char* const kAnglesTooClose =
    "Can't open file. The plot's angle step is too small to tell its samples apart.";
const char* const kNoDistance = "Can't open file. The plot's distance is 0 or too near 0.";
const char* const kPastPeak = "Can't open file. The plot's samples exceed its peak density.";

// What a broken file changes in the writers' input: the settings before the
// head, the values of every record, and bytes added behind the last record.
struct Breakage {
    std::function<void()> settings = [] {};
    std::function<void(std::size_t f, double& frequency, std::vector<complexd>& a,
                       std::vector<complexd>& b)>
        record = [](std::size_t, double&, std::vector<complexd>&, std::vector<complexd>&) {};
    std::string behind;
    double inputPower = 2.0;
};

void SetGrid()
{
    AppSettings.FrequencyCount = 2;
    AppSettings.Frequencies = {100e6, 200e6};
    AppSettings.MediumEpsR = 1.0;
    AppSettings.MediumMuR = 1.0;
    AppSettings.FarFieldDistance = 1.0;
    AppSettings.PhiStart = 0.0;
    AppSettings.PhiStep = 90 * kDeg;
    AppSettings.PhiStop = 360 * kDeg;
    AppSettings.ThetaStart = 0.0;
    AppSettings.ThetaStep = 45 * kDeg;
    AppSettings.ThetaStop = 180 * kDeg;
    AppSettings.EnvironmentKind = 0;
    AppSettings.FrequencyUnitIndex = 2;
    AppSettings.LengthUnitIndex = 3;
    AppSettings.ViewExtent = 1.0f;
    AppSettings.PenWidth = 1;
}

// A far-field section (kind 0) through the main program's writers.
std::string FarField(const Breakage& b)
{
    testsupport::SettingsGuard guard;
    SetGrid();
    b.settings();
    WireList wires;
    wires.Append(StraightWire(5, 0x0000FF));
    TransLineList lines;
    std::ostringstream s;
    platform::BinaryWriter out(s);
    WritePlotHeader(out, 0);
    WriteFarField3DSectionHead(out, wires, lines);
    const std::uint16_t nphi = FarFieldPhiCount();
    const std::uint16_t ntheta = FarFieldThetaCount();
    for (std::size_t f = 0; f < AppSettings.FrequencyCount; ++f) {
        double frequency = AppSettings.Frequencies[f];
        std::vector<complexd> ephi(std::size_t{nphi} * ntheta, complexd(0.0, 0.0));
        std::vector<complexd> etheta(ephi.size(), complexd(1.0, 0.5));
        // The peak density of the grid as the run writes it: its largest
        // sample's (the breakage may pass it).
        const double peak = std::norm(etheta.front()) / std::sqrt(kMu0 / kEpsilon0);
        b.record(f, frequency, ephi, etheta);
        WriteFarField3DRecord(out, frequency, nphi, ntheta, ephi, etheta, peak, 0.5 * peak, 0.0,
                              0.0, b.inputPower, 0.0);
    }
    return s.str() + b.behind;
}

// A current-distribution section (kind 2) through the main program's writers.
std::string Currents(const Breakage& b)
{
    testsupport::SettingsGuard guard;
    SetGrid();
    b.settings();
    WireList wires;
    wires.Append(StraightWire(5, 0x0000FF));
    TransLineList lines;
    std::ostringstream s;
    platform::BinaryWriter out(s);
    WritePlotHeader(out, 2);
    WriteCurrentDistributionSectionHead(out, wires, lines);
    for (std::size_t f = 0; f < AppSettings.FrequencyCount; ++f) {
        double frequency = AppSettings.Frequencies[f];
        std::vector<complexd> currents(5, complexd(1.0, -1.0));
        std::vector<complexd> unused;
        b.record(f, frequency, currents, unused);
        WriteCurrentDistributionRecord(out, frequency, wires, currents);
    }
    return s.str() + b.behind;
}

struct BrokenFile {
    const char* name;
    std::function<std::string()> bytes;
    const char* message;  // of Open
};

const BrokenFile kBrokenFiles[] = {
    {"FarFieldNanSample",
     [] {
         Breakage b;
         b.record = [](std::size_t f, double&, std::vector<complexd>& ephi,
                       std::vector<complexd>&) {
             if (f == 1)
                 ephi[7] = complexd(kNaN, 0.0);
         };
         return FarField(b);
     },
     kNotFinite},
    {"FarFieldInfiniteSample",
     [] {
         Breakage b;
         b.record = [](std::size_t, double&, std::vector<complexd>&,
                       std::vector<complexd>& etheta) { etheta[3] = complexd(0.0, kInf); };
         return FarField(b);
     },
     kNotFinite},
    {"FarFieldNanFrequency",
     [] {
         Breakage b;
         b.record = [](std::size_t f, double& frequency, std::vector<complexd>&,
                       std::vector<complexd>&) {
             if (f == 0)
                 frequency = kNaN;
         };
         return FarField(b);
     },
     kNotFinite},
    {"FarFieldInfiniteFrequency",
     [] {
         Breakage b;
         b.record = [](std::size_t f, double& frequency, std::vector<complexd>&,
                       std::vector<complexd>&) {
             if (f == 1)
                 frequency = kInf;
         };
         return FarField(b);
     },
     kNotFinite},
    {"FarFieldInfiniteDistance",
     [] {
         Breakage b;
         b.settings = [] { AppSettings.FarFieldDistance = kInf; };
         return FarField(b);
     },
     kNotFinite},
    {"FarFieldPhiPastOneTurn",
     [] {
         Breakage b;
         // 73 phi values 10 degrees apart.
         b.settings = [] {
             AppSettings.PhiStep = 10 * kDeg;
             AppSettings.PhiStop = 720 * kDeg;
         };
         return FarField(b);
     },
     "Can't open file. The plot's phi angles cover more than one turn."},
    {"FarFieldBytesBehindTheLastRecord",
     [] {
         Breakage b;
         b.behind = std::string(40, '\0');
         return FarField(b);
     },
     "Can't open file. The plot file holds more than its counts say."},
    // (A radiation plot's input power of 0 says its frequency has no gain,
    // GainLeftOut: it opens with its gain views left out.)
    // Below the normal range: the quantities over it overflowed to "Max: 0".
    {"FarFieldSubnormalInputPower",
     [] {
         Breakage b;
         b.inputPower = 1e-320;
         return FarField(b);
     },
     "Can't open file. The plot's input power is too near 0."},
    {"ScatteringSubnormalIncidentField",
     [] {
         FarFieldFile f;
         f.kind = 1;
         f.inputPower = 1e-320;
         return f.Bytes();
     },
     "Can't open file. The plot's incident field is too near 0."},
    {"FarFieldNegativeInputPower",
     [] {
         Breakage b;
         b.inputPower = -3.0;
         return FarField(b);
     },
     "Can't open file. The plot's input power is not positive."},
    {"ScatteringZeroIncidentField",
     [] {
         FarFieldFile f;
         f.kind = 1;
         f.inputPower = 0.0;
         return f.Bytes();
     },
     "Can't open file. The plot's incident field is not positive."},
    {"FarFieldNegativePhiStep",
     [] {
         Breakage b;
         b.settings = [] {
             AppSettings.PhiStep = -90 * kDeg;
             AppSettings.PhiStop = -360 * kDeg;
         };
         return FarField(b);
     },
     "Can't open file. The plot's angle steps are not positive."},
    {"FarFieldZeroThetaStep",
     [] {
         FarFieldFile f;
         f.thetaStep = 0.0;
         return f.Bytes();
     },
     "Can't open file. The plot's angle steps are not positive."},
    {"FarFieldFrequencyOfMinus1e300",
     [] {
         Breakage b;
         b.record = [](std::size_t f, double& frequency, std::vector<complexd>&,
                       std::vector<complexd>&) {
             if (f == 1)
                 frequency = -1e300;
         };
         return FarField(b);
     },
     kFrequency},
    {"FarFieldZeroPermittivity",
     [] {
         Breakage b;
         b.settings = [] { AppSettings.MediumEpsR = 0.0; };
         return FarField(b);
     },
     kMedium},
    {"FarFieldNegativePermeability",
     [] {
         Breakage b;
         b.settings = [] { AppSettings.MediumMuR = -1.0; };
         return FarField(b);
     },
     kMedium},
    {"FarFieldSampleOf1e300",
     [] {
         Breakage b;
         b.record = [](std::size_t f, double&, std::vector<complexd>& ephi,
                       std::vector<complexd>&) {
             if (f == 0)
                 ephi[9] = complexd(1e300, 0.0);
         };
         return FarField(b);
     },
     kTooLarge},
    {"FarFieldSamplePowerPastSinglePrecision",
     [] {
         // 1e19^2 = 1e38: a double, but the sum of a point's two components
         // would not fit the single-precision surfaces.
         Breakage b;
         b.record = [](std::size_t, double&, std::vector<complexd>&,
                       std::vector<complexd>& etheta) { etheta[2] = complexd(0.0, 1e19); };
         return FarField(b);
     },
     kTooLarge},
    {"CurrentsNanCurrent",
     [] {
         Breakage b;
         b.record = [](std::size_t f, double&, std::vector<complexd>& currents,
                       std::vector<complexd>&) {
             if (f == 1)
                 currents[4] = complexd(kNaN, kNaN);
         };
         return Currents(b);
     },
     kNotFinite},
    {"CurrentsInfiniteFrequency",
     [] {
         Breakage b;
         b.record = [](std::size_t, double& frequency, std::vector<complexd>&,
                       std::vector<complexd>&) { frequency = -kInf; };
         return Currents(b);
     },
     kNotFinite},
    {"CurrentsZeroFrequency",
     [] {
         Breakage b;
         b.record = [](std::size_t f, double& frequency, std::vector<complexd>&,
                       std::vector<complexd>&) {
             if (f == 0)
                 frequency = 0.0;
         };
         return Currents(b);
     },
     kFrequency},
    {"CurrentsCurrentOf1e300",
     [] {
         Breakage b;
         b.record = [](std::size_t, double&, std::vector<complexd>& currents,
                       std::vector<complexd>&) { currents[1] = complexd(-1e300, 1.0); };
         return Currents(b);
     },
     kTooLarge},
    {"NearFieldZeroStep",
     [] {
         NearFieldFile f;
         f.step2 = 0.0;
         return f.Bytes();
     },
     "Can't open file. The plot's grid steps are not positive."},
    {"NearFieldNegativeStep",
     [] {
         NearFieldFile f;
         f.step1 = -0.5;
         return f.Bytes();
     },
     "Can't open file. The plot's grid steps are not positive."},
    {"NearFieldNegativeFrequency",
     [] {
         NearFieldFile f;
         f.frequencies = {-300e6};
         return f.Bytes();
     },
     kFrequency},
    {"NearFieldComponentOf1e300",
     [] {
         NearFieldFile f;
         f.field = [](std::size_t, std::size_t i1, std::size_t i2, complexd c[3]) {
             c[0] = c[1] = complexd(1.0, 0.0);
             c[2] = i1 == 1 && i2 == 2 ? complexd(0.0, 1e300) : complexd(1.0, 0.0);
         };
         return f.Bytes();
     },
     kTooLarge},
    {"CurrentsBytesBehindTheLastRecord",
     [] {
         Breakage b;
         b.behind = "\x01";
         return Currents(b);
     },
     "Can't open file. The plot file holds more than its counts say."},
    // Numbers inside the bounds above that leave no read-out.
    {"FarFieldPhiStepOf1e300Radians",
     [] {
         Breakage b;
         b.settings = [] {
             AppSettings.PhiStep = 1e-300;
             AppSettings.PhiStop = 2e-300;
         };
         return FarField(b);
     },
     kAnglesTooClose},
    {"FarFieldThetaStepSwallowedByAHugeStart",
     [] {
         FarFieldFile f;
         f.thetaStart = 1e20;
         return f.Bytes();
     },
     kAnglesTooClose},
    {"FarFieldZeroDistance",
     [] {
         Breakage b;
         b.settings = [] { AppSettings.FarFieldDistance = 0.0; };
         return FarField(b);
     },
     kNoDistance},
    {"ScatteringDistanceWhoseSquareUnderflows",
     [] {
         FarFieldFile f;
         f.kind = 1;
         f.distance = 1e-160;
         return f.Bytes();
     },
     kNoDistance},
    {"FarFieldSampleOf1e18",
     [] {
         // Its power, 1e36, fits the surfaces but passes the peak density.
         Breakage b;
         b.record = [](std::size_t f, double&, std::vector<complexd>&,
                       std::vector<complexd>& etheta) {
             if (f == 1)
                 etheta[3] = complexd(1e18, 0.0);
         };
         return FarField(b);
     },
     kPastPeak},
};

class BrokenNumbers : public ::testing::TestWithParam<BrokenFile> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previous_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    QString PathOf(const char* name) const
    {
        return QDir(dir_.path()).filePath(QString::fromLatin1(name));
    }
    void WriteFile(const char* name, const std::string& bytes) const
    {
        std::ofstream f(PathOf(name).toStdString(), std::ios::binary);
        f << bytes;
    }
    std::string ReadFile(const char* name) const
    {
        std::ifstream f(PathOf(name).toStdString(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder scope{dialogs};

private:
    QTemporaryDir dir_;
    QString previous_;
};

TEST_P(BrokenNumbers, ReaderRefusesWithTheFaultsText)
{
    std::istringstream s(GetParam().bytes());
    platform::BinaryReader in(s);
    const std::string prefix = "Can't open file. ";
    try {
        ReadPlotFile(in);
        ADD_FAILURE() << "the file was read";
    } catch (const PlotSectionError& e) {
        EXPECT_EQ(prefix + e.what(), GetParam().message);
    }
}

TEST_P(BrokenNumbers, HandOverIsRefusedAndKept)
{
    LOBES_SKIP_WITHOUT_SCENE_DISPLAY();
    const std::string bytes = GetParam().bytes();
    ASSERT_GT(bytes.size(), 12u);
    WriteFile("Zavuz.tmp", bytes);
    TForm_Plot form;
    // The hand-over's box names the same reason as Open's.
    QString text = QString::fromLatin1(GetParam().message);
    const QString openOpening = QStringLiteral("Can't open file. ");
    ASSERT_TRUE(text.startsWith(openOpening));
    text = QStringLiteral("Unable to open Zavuz.tmp file. ") + text.mid(openOpening.size());
    EXPECT_EQ(dialogs.Texts(), QStringList{text});
    EXPECT_EQ(ReadFile("Zavuz.tmp"), bytes) << "the hand-over stays as it was";
    EXPECT_EQ(form.PlotLoaded, 0);
    EXPECT_EQ(form.windowTitle(), "VL-3D Pattern");
    EXPECT_FALSE(form.Plot1->menuAction()->isEnabled());
    EXPECT_EQ(form.Plot().Wires->Head(), nullptr);
    EXPECT_TRUE(form.Plot().EphiGrids.empty());
    EXPECT_TRUE(form.Plot().CurrentValues.empty());
}

TEST_P(BrokenNumbers, OpenIsRefusedAndThePlotShownStays)
{
    LOBES_SKIP_WITHOUT_SCENE_DISPLAY();
    WriteFile("Zavuz.tmp", FarField({}));
    TForm_Plot form;
    ASSERT_EQ(form.PlotLoaded, 1);
    form.PlotSaved = 1;  // no question before the file dialog
    const std::size_t points = form.View.PlotX.size();
    const QString title = form.View.PlotTitle;
    const std::vector<complexd> etheta = form.Plot().EthetaGrids;

    const std::string bytes = GetParam().bytes();
    WriteFile("broken.p3d", bytes);
    dialogs.shown.clear();
    dialogs.QueueFile(PathOf("broken.p3d"));
    form.File_Open->trigger();
    EXPECT_EQ(dialogs.Texts(), QStringList{QString::fromLatin1(GetParam().message)});
    EXPECT_EQ(ReadFile("broken.p3d"), bytes);
    EXPECT_EQ(form.windowTitle(), "VL-3D Pattern - Plot1");
    EXPECT_EQ(form.PlotKind, 0);
    EXPECT_EQ(form.View.PlotX.size(), points);
    EXPECT_EQ(form.View.PlotTitle, title);
    EXPECT_EQ(form.Plot().EthetaGrids, etheta);
    EXPECT_EQ(form.Plot().PlotFrequencyCount, 2);
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenNumbers, ::testing::ValuesIn(kBrokenFiles),
                         [](const ::testing::TestParamInfo<BrokenFile>& info) {
                             return testsupport::TestNamePart(info.param.name);
                         });

}  // namespace

namespace {

// Sound far-field files near each bound of those refusals are read.
TEST(SoundNearTheBounds, FarFieldFilesAreRead)
{
    const double eta = std::sqrt(kMu0 / kEpsilon0);
    struct Case {
        const char* name;
        std::function<void(FarFieldFile&)> change;
    };
    const Case cases[] = {
        {"phi step just above the angle noise",
         [](FarFieldFile& f) { f.phiStep = 1.01 * kLeastAngleApart; }},
        {"theta step of 0.1 rad from 1e6 rad", [](FarFieldFile& f) { f.thetaStart = 1e6; }},
        {"distance of 1e-150", [](FarFieldFile& f) { f.distance = 1e-150; }},
        {"negative distance", [](FarFieldFile& f) { f.distance = -3.0; }},
        {"samples at the peak density", [eta](FarFieldFile& f) { f.peak = 1.0 / eta; }},
        {"samples within rounding of the peak",
         [eta](FarFieldFile& f) { f.peak = (1.0 - 1e-9) / eta; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FarFieldFile f;
        c.change(f);
        std::istringstream s(f.Bytes());
        platform::BinaryReader in(s);
        std::unique_ptr<PlotData> plot;
        EXPECT_NO_THROW(plot = ReadPlotFile(in));
        if (plot) {
            EXPECT_EQ(plot->EthetaGrids.size(), 6u);
        }
    }
}

}  // namespace
