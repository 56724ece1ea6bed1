// The power figures of a far-field section (peak and average density, input
// power, structure loss of each frequency) from which its gain and
// directivity are made: a section whose densities are below 0, whose peak
// density is 0 (a pattern of zeros), whose input minus loss is no finite
// number, or whose gain or directivity at the peak passes what the
// single-precision surfaces hold is refused by the reader with its reason,
// and by the window as the hand-over; the sections on the near side of each
// bound are read, an active model's (a negative loss) among them, and the
// window's Directivity views range over what the figures give. A section
// whose directivity has no divisor (in free space or over a perfect ground:
// input minus loss within its rounding or a loss above the input power; no
// average density over the other grounds) is read and shows its gain; its
// Directivity views are left out with their reason, unless its grid covers
// the whole sphere: the directivity then refers to the power the sphere
// carries, its average density over it (a small loop's reads 1.76 dBi).
// The window cases need the scene's display; the reader's run everywhere.
#include "lobes_test_support.h"

#include "files/PlotRecords.h"
#include "platform/Dialogs.h"
#include "support/PlotRefusalReasons.h"
#include "support/TestNames.h"
#include "viewers/lobes/PlotData.h"
#include "viewers/lobes/TForm_Plot.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>

using namespace lobestest;

namespace {

constexpr double kFloatLargest = std::numeric_limits<float>::max();
constexpr double kNormalLeast = std::numeric_limits<double>::min();
constexpr double kSubnormalLeast = std::numeric_limits<double>::denorm_min();
constexpr double kUnitSphere = 4.0 * std::numbers::pi;  // of 1 m
const double kFreeSpaceEta = std::sqrt(kMu0 / kEps0);

// A radiation section of one frequency, its 2 x 3 samples of E-theta
// `level` V/m each at the peak density, 1 m away in free space, 10 W in,
// 1 W lost.
FarFieldFile AtThePeak(double level = 1.0)
{
    FarFieldFile f;
    f.grid = [level](std::size_t, std::size_t, std::size_t, complexd& ephi, complexd& etheta) {
        ephi = {0.0, 0.0};
        etheta = {level, 0.0};
    };
    f.peak = level * level / kFreeSpaceEta;
    f.average = *f.peak / 2.0;
    f.inputPower = 10.0;
    f.loss = 1.0;
    return f;
}

FarFieldFile AtThePeakWith(const std::function<void(FarFieldFile&)>& change, double level = 1.0)
{
    FarFieldFile f = AtThePeak(level);
    change(f);
    return f;
}

void OverARealGround(FarFieldFile& f, double average)
{
    f.ground = 2;
    f.average = average;
}

// The largest directivity the surfaces hold: a sample may pass the peak
// density by the peak's rounding, and its value must stay a float.
const double kLargestHeld = kFloatLargest / (1.0 + 2.0 * kPeakRounding);
const double kJustPastHeld = kFloatLargest / (1.0 + 0.5 * kPeakRounding);

FarFieldFile RealGroundDirectivity(double directivity)
{
    return AtThePeakWith(
        [directivity](FarFieldFile& f) { OverARealGround(f, *f.peak / directivity); });
}

// 1e-30 W in, and the loss that leaves the radiated power giving
// `directivity`.
FarFieldFile FreeSpaceDirectivity(double directivity)
{
    return AtThePeakWith([directivity](FarFieldFile& f) {
        f.inputPower = 1e-30;
        f.loss = f.inputPower - kUnitSphere * *f.peak / directivity;
    });
}

// A radiated power of exactly `radiated` from 1.5 times the least normal
// input power; samples of 1e-135 V/m keep the gain within the floats.
FarFieldFile RadiatedExactly(double radiated)
{
    return AtThePeakWith(
        [radiated](FarFieldFile& f) {
            f.inputPower = 1.5 * kNormalLeast;
            f.loss = f.inputPower - radiated;
        },
        1e-135);
}

using namespace testsupport::plotreasons;

struct HostileSection {
    const char* name;
    const char* reason;
    std::function<FarFieldFile()> file;
};

const HostileSection kHostileSections[] = {
    {"NegativePeakDensityOfANullField", kPeakNegative,
     [] { return AtThePeakWith([](FarFieldFile& f) { f.peak = -kSubnormalLeast; }, 0.0); }},
    // A pattern of zeros: no level to draw in decibels.
    {"PeakDensityOf0OfANullField", kPeakZero,
     [] { return AtThePeakWith([](FarFieldFile& f) { f.peak = 0.0; }, 0.0); }},
    {"PeakDensityOfMinus0OfANullField", kPeakZero,
     [] { return AtThePeakWith([](FarFieldFile& f) { f.peak = -0.0; }, 0.0); }},
    {"PeakDensityOf0OfAScatteringNullField", kPeakZero,
     [] {
         return AtThePeakWith(
             [](FarFieldFile& f) {
                 f.kind = 1;
                 f.peak = 0.0;
             },
             0.0);
     }},
    {"NegativeAverageDensityInFreeSpace", kAverageNegative,
     [] { return AtThePeakWith([](FarFieldFile& f) { f.average = -kSubnormalLeast; }); }},
    {"NegativeAverageDensityOfAScatteringSection", kAverageNegative,
     [] {
         return AtThePeakWith([](FarFieldFile& f) {
             f.kind = 1;
             f.average = -1.0;
         });
     }},
    {"NegativeAverageDensityOverARealGround", kAverageNegative,
     [] { return AtThePeakWith([](FarFieldFile& f) { OverARealGround(f, -1.0); }); }},
    // A loss whose magnitude leaves input minus loss no finite number is no
    // model's (a negative loss is an active model's, and is read).
    {"LossWhoseDifferenceOverflows", kLossTooLarge,
     [] {
         return AtThePeakWith([](FarFieldFile& f) {
             f.inputPower = 1e308;
             f.loss = -1e308;
             f.peak = 1e290;
         });
     }},
    {"DirectivityJustPastTheFloatsOverARealGround", kDirectivityTooLarge,
     [] { return RealGroundDirectivity(kJustPastHeld); }},
    {"DirectivityOverTheLeastNormalAverageDensity", kDirectivityTooLarge,
     [] { return AtThePeakWith([](FarFieldFile& f) { OverARealGround(f, kNormalLeast); }); }},
    {"DirectivityJustPastTheFloatsInFreeSpace", kDirectivityTooLarge,
     [] { return FreeSpaceDirectivity(kJustPastHeld); }},
    {"GainJustPastTheFloats", kGainTooLarge,
     [] {
         return AtThePeakWith([](FarFieldFile& f) {
             f.loss = 0.0;
             f.inputPower = kUnitSphere * *f.peak / kJustPastHeld;
         });
     }},
    // A grid's peak is its own largest sample: one 1e300 times above every
    // sample (its gain at the peak held within the floats), one just past
    // the peak's rounding, of both kinds.
    {"PeakDensity1e300TimesAboveEverySample", kPeakAboveGrid,
     [] {
         return AtThePeakWith(
             [](FarFieldFile& f) {
                 f.inputPower = 1.0;
                 f.loss = 0.0;
                 f.average = 1e-3;
                 f.peak = 1e300 * 1e-300 / kFreeSpaceEta;
             },
             1e-150);
     }},
    {"PeakDensityJustPastTheRoundingAboveEverySample", kPeakAboveGrid,
     [] { return AtThePeakWith([](FarFieldFile& f) { *f.peak *= 1.0 + 2.0 * kPeakRounding; }); }},
    {"PeakDensity1e300TimesAboveEveryScatteringSample", kPeakAboveGrid,
     [] {
         return AtThePeakWith(
             [](FarFieldFile& f) {
                 f.kind = 1;
                 f.peak = 1e300 * 1e-300 / kFreeSpaceEta;
             },
             1e-150);
     }},
    // Its gain, 1.3e301, is a double but no float.
    {"PeakDensityOf1e300", kGainTooLarge,
     [] {
         return AtThePeakWith([](FarFieldFile& f) {
             f.peak = 1e300;
             f.inputPower = 1.0;
             f.loss = 0.0;
         });
     }},
};

TEST(HostilePowerFiguresReader, RefusesWithTheReason)
{
    for (const HostileSection& c : kHostileSections) {
        SCOPED_TRACE(c.name);
        std::istringstream s(c.file().Bytes());
        platform::BinaryReader in(s);
        try {
            ReadPlotFile(in);
            ADD_FAILURE() << "the file was read";
        } catch (const PlotSectionError& e) {
            EXPECT_STREQ(e.what(), c.reason);
        }
    }
}

// A work folder as the current directory, with scripted dialogs.
class PowerFiguresWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        LOBES_SKIP_WITHOUT_SCENE_DISPLAY();
        ASSERT_TRUE(dir_.isValid());
        previous_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
    }
    void TearDown() override
    {
        if (!previous_.isEmpty())
            QDir::setCurrent(previous_);
    }
    void HandOver(const std::string& bytes) const
    {
        std::ofstream f(QDir(dir_.path()).filePath("Zavuz.tmp").toStdString(), std::ios::binary);
        f << bytes;
    }

    platform::ScriptedDialogResponder dialogs;
    platform::ScopedDialogResponder scope{dialogs};

private:
    QTemporaryDir dir_;
    QString previous_;
};

TEST_F(PowerFiguresWindow, HandOverIsRefusedWithTheReason)
{
    for (const HostileSection& c : kHostileSections) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        HandOver(c.file().Bytes());
        TForm_Plot form;
        EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("Unable to open Zavuz.tmp file. ") +
                                               QString::fromLatin1(c.reason)});
        EXPECT_EQ(form.PlotLoaded, 0);
        EXPECT_EQ(form.windowTitle(), "VL-3D Pattern");
    }
}

// Sections on the near side of each bound: they are read, and the window's
// Directivity and Directivity [dBi] views range over what the figures give.
struct ShownSection {
    const char* name;
    std::function<FarFieldFile()> file;
    double directivity;  // at the samples, which all lie at the peak
    // Whether the window's ranges hold the samples: they scan the samples'
    // power in single precision, so samples of 1e-135 V/m (which the least
    // normal divisors need for a directivity within the floats) read as a
    // null field there.
    bool drawn = true;
};

const ShownSection kShownSections[] = {
    {"AsVelmorWritesIt", [] { return AtThePeak(); }, kUnitSphere / (kFreeSpaceEta * 9.0)},
    {"AverageDensityOf0InFreeSpace",
     [] { return AtThePeakWith([](FarFieldFile& f) { f.average = 0.0; }); },
     kUnitSphere / (kFreeSpaceEta * 9.0)},
    {"AverageDensityOfMinus0InFreeSpace",
     [] { return AtThePeakWith([](FarFieldFile& f) { f.average = -0.0; }); },
     kUnitSphere / (kFreeSpaceEta * 9.0)},
    {"OverARealGround",
     [] { return AtThePeakWith([](FarFieldFile& f) { OverARealGround(f, *f.peak / 4.0); }); }, 4.0},
    {"LeastNormalAverageDensityOverARealGround",
     [] {
         return AtThePeakWith([](FarFieldFile& f) { OverARealGround(f, kNormalLeast); }, 1e-135);
     },
     1e-270 / (kFreeSpaceEta * kNormalLeast), false},
    {"LargestDirectivityOverARealGround", [] { return RealGroundDirectivity(kLargestHeld); },
     kLargestHeld},
    // An active model (loads of negative resistance) radiates more than its
    // sources give: its directivity lies below its gain.
    {"NegativeLoss", [] { return AtThePeakWith([](FarFieldFile& f) { f.loss = -10.0; }); },
     kUnitSphere / (kFreeSpaceEta * 20.0)},
    {"LeastNegativeLossOverARealGround",
     [] {
         return AtThePeakWith([](FarFieldFile& f) {
             OverARealGround(f, *f.peak / 4.0);
             f.loss = -kSubnormalLeast;
         });
     },
     4.0},
    {"LossOfMinus0", [] { return AtThePeakWith([](FarFieldFile& f) { f.loss = -0.0; }); },
     kUnitSphere / (kFreeSpaceEta * 10.0)},
    // A peak above the samples by less than its rounding is their own.
    {"PeakDensityWithinItsRoundingAboveEverySample",
     [] { return AtThePeakWith([](FarFieldFile& f) { *f.peak *= 1.0 + 0.5 * kPeakRounding; }); },
     kUnitSphere / (kFreeSpaceEta * 9.0)},
    {"LeastNormalRadiatedPower", [] { return RadiatedExactly(kNormalLeast); },
     kUnitSphere * 1e-270 / (kFreeSpaceEta * kNormalLeast), false},
    {"LargestDirectivityInFreeSpace", [] { return FreeSpaceDirectivity(kLargestHeld); },
     kLargestHeld},
};

TEST(ShownPowerFiguresReader, ReadsEveryFigure)
{
    for (const ShownSection& c : kShownSections) {
        SCOPED_TRACE(c.name);
        const FarFieldFile f = c.file();
        std::istringstream s(f.Bytes());
        platform::BinaryReader in(s);
        std::unique_ptr<PlotData> plot;
        EXPECT_NO_THROW(plot = ReadPlotFile(in));
        if (!plot)
            continue;
        EXPECT_EQ(plot->AverageDensityValues, std::vector<double>{f.average});
        EXPECT_EQ(plot->StructureLossValues, std::vector<double>{f.loss});
    }
}

TEST_F(PowerFiguresWindow, DirectivityViewsRangeOverTheFigures)
{
    for (const ShownSection& c : kShownSections) {
        if (!c.drawn)
            continue;
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        HandOver(c.file().Bytes());
        TForm_Plot form;
        EXPECT_EQ(form.PlotLoaded, 1);
        if (form.PlotLoaded != 1)
            continue;
        form.PlotItem("Directivity1")->trigger();
        EXPECT_TRUE(dialogs.Texts().isEmpty()) << dialogs.Texts().join('|').toStdString();
        EXPECT_EQ(form.View.PlotView, 1);
        EXPECT_NEAR(form.View.ActiveColorRange.DataMax / c.directivity, 1.0, 1e-6);
        EXPECT_NEAR(form.View.ActiveColorRange.DataMin / c.directivity, 1.0, 1e-6);
        form.PlotItem("DirectivitydBi1")->trigger();
        EXPECT_EQ(form.View.PlotView, 2);
        // The dB views hold the level plus the depth.
        EXPECT_NEAR(form.View.ActiveColorRange.DataMax,
                    10.0 * std::log10(c.directivity) + form.View.DBDepth, 1e-3);
    }
}

// The 0.3 m copper loop at 1 kHz as velmor writes it: 38.478831087 W in, a
// loss that rounds past it, and samples at the peak of its gain, -172.53 dBi
// (1 m away).
constexpr double kLoopInputPower = 38.478831087;
const double kLoopGain = std::pow(10.0, -17.253);

FarFieldFile CopperLoopAt1kHz()
{
    return AtThePeakWith(
        [](FarFieldFile& f) {
            f.inputPower = kLoopInputPower;
            f.loss = 38.478831110;
        },
        std::sqrt(kLoopGain * kLoopInputPower * kFreeSpaceEta / kUnitSphere));
}

// Sections whose directivity has no divisor: they are read and show their
// gain; the Directivity views are left out with their reason.
struct LeftOutSection {
    const char* name;
    const char* reason;
    std::function<FarFieldFile()> file;
};

// In free space and over a perfect ground the sphere's power, from the
// record's average density, stands in where input minus loss does not give
// the radiated power: these records carry none, so the reason stands.
FarFieldFile WithoutAverageDensity(FarFieldFile f)
{
    f.average = 0.0;
    return f;
}

const LeftOutSection kLeftOutSections[] = {
    {"CopperLoopAt1kHz", kLossAboveInput, [] { return WithoutAverageDensity(CopperLoopAt1kHz()); }},
    {"LossJustBelowTheInputPower", kWithinRounding,
     [] {
         return WithoutAverageDensity(
             AtThePeakWith([](FarFieldFile& f) { f.loss = std::nextafter(10.0, 0.0); }));
     }},
    // The form of the file whose directivity passed the floats: all but
    // 2^-52 W of the 1 W in lost, a difference within the rounding.
    {"NearlyAllTheInputPowerLost", kWithinRounding,
     [] {
         return WithoutAverageDensity(AtThePeakWith(
             [](FarFieldFile& f) {
                 f.inputPower = 1.0;
                 f.loss = 1.0 - std::ldexp(1.0, -52);
             },
             std::sqrt(1e30 * kFreeSpaceEta)));
     }},
    {"LossEqualToTheInputPower", kWithinRounding,
     [] {
         return WithoutAverageDensity(
             AtThePeakWith([](FarFieldFile& f) { f.loss = f.inputPower; }));
     }},
    {"LossAboveTheInputPowerOverAPerfectGround", kLossAboveInput,
     [] {
         return WithoutAverageDensity(AtThePeakWith([](FarFieldFile& f) {
             f.ground = 1;
             f.loss = 12.0;
         }));
     }},
    {"RadiatedPowerJustBelowTheNormalRange", kRadiatedNearZero,
     [] { return WithoutAverageDensity(RadiatedExactly(std::nextafter(kNormalLeast, 0.0))); }},
    {"AverageDensityOf0OverARealGround", kAverageNearZero,
     [] { return AtThePeakWith([](FarFieldFile& f) { OverARealGround(f, 0.0); }); }},
    {"AverageDensityOfMinus0OverARealGround", kAverageNearZero,
     [] { return AtThePeakWith([](FarFieldFile& f) { OverARealGround(f, -0.0); }); }},
    {"AverageDensityOf5e-324OverASubstrate", kAverageNearZero,
     [] {
         return AtThePeakWith([](FarFieldFile& f) {
             OverARealGround(f, kSubnormalLeast);
             f.ground = 3;
         });
     }},
};

TEST(LeftOutDirectivityReader, ReadsEveryFigure)
{
    for (const LeftOutSection& c : kLeftOutSections) {
        SCOPED_TRACE(c.name);
        const FarFieldFile f = c.file();
        std::istringstream s(f.Bytes());
        platform::BinaryReader in(s);
        std::unique_ptr<PlotData> plot;
        EXPECT_NO_THROW(plot = ReadPlotFile(in));
        if (!plot)
            continue;
        EXPECT_EQ(plot->StructureLossValues, std::vector<double>{f.loss});
    }
}

TEST_F(PowerFiguresWindow, LeftOutDirectivityShowsTheGainAndTheReason)
{
    for (const LeftOutSection& c : kLeftOutSections) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        const FarFieldFile f = c.file();
        HandOver(f.Bytes());
        TForm_Plot form;
        EXPECT_EQ(form.PlotLoaded, 1);
        if (form.PlotLoaded != 1)
            continue;
        // Samples of 1e-135 V/m read as a null field in single precision
        // (the view shown at the start says so).
        dialogs.shown.clear();
        if (*f.peak > 1e-200) {
            const double gain = kUnitSphere * *f.peak / f.inputPower;
            form.PlotItem("GaindBi1")->trigger();
            EXPECT_EQ(form.View.LeftOut, nullptr);
            EXPECT_NEAR(form.View.ActiveColorRange.DataMax,
                        10.0 * std::log10(gain) + form.View.DBDepth, 1e-3);
        }
        for (const char* item : {"Directivity1", "DirectivitydBi1"}) {
            form.PlotItem(item)->trigger();
            ASSERT_NE(form.View.LeftOut, nullptr) << item;
            EXPECT_STREQ(form.View.LeftOut, c.reason);
            EXPECT_EQ(form.View.ActiveColorRange.DataMax, 0.0f);
            EXPECT_EQ(form.View.ActiveColorRange.DataMin, 0.0f);
        }
        // No "Null Field" box: the overlay gives the reason.
        EXPECT_TRUE(dialogs.Texts().isEmpty()) << dialogs.Texts().join('|').toStdString();
    }
}

// A small loop's pattern over the whole sphere (E-phi as sin theta on a grid
// of 5 degrees, the loop's axis along z, 1 m away), whose loss comes to its
// input power within the rounding of the solve, as velmor writes the 0.3 m
// copper loop at 1 to 10 kHz: the directivity is that of the power the
// sphere carries (4 pi r^2 times the average density, as the results grid
// takes it), 1.5 (1.76 dBi) in free space and twice that over a perfect
// ground (the upper half space). On a grid that does not cover the whole
// sphere the record's average density is still the covering sphere's, and
// the directivity the same where the grid holds the peak.
struct SphereCase {
    const char* name;
    std::int32_t ground;
    double thetaStop;  // degrees
    std::uint16_t phiCount;
    double loss;            // of 38.43 W in
    double directivityDbi;  // NaN: left out with `reason`
    const char* reason;
};

constexpr double kLoopIn = 38.43;
const SphereCase kSphereCases[] = {
    {"LossEqualToTheInput", 0, 180.0, 73, kLoopIn, 1.761, nullptr},
    {"LossPastTheInput", 0, 180.0, 73, kLoopIn + 2.3e-8, 1.761, nullptr},
    // Input minus loss, 6.47e-9 W, is more than the pattern radiates.
    {"LossShortOfTheInputByTheSolvesRounding", 0, 180.0, 73, kLoopIn - 6.47e-9, 1.761, nullptr},
    // Phi from 0 to 355 degrees: the rows lie evenly round the turn.
    {"PhiRowsRoundTheTurnWithoutItsEnd", 0, 180.0, 72, kLoopIn, 1.761, nullptr},
    {"OverAPerfectGround", 1, 90.0, 73, kLoopIn, 4.771, nullptr},
    {"UpperHalfOnlyInFreeSpace", 0, 90.0, 73, kLoopIn, 1.761, nullptr},
    {"HalfTheTurnOfPhi", 0, 180.0, 37, kLoopIn, 1.761, nullptr},
    {"HalfTheTurnOfPhiOverAPerfectGround", 1, 90.0, 37, kLoopIn, 4.771, nullptr},
};

FarFieldFile SmallLoopOverTheSphere(const SphereCase& c)
{
    FarFieldFile f;
    const double step = 5.0 * std::numbers::pi / 180.0;
    f.phiCount = c.phiCount;
    f.phiStep = step;
    f.thetaCount = static_cast<std::uint16_t>(std::lround(c.thetaStop / 5.0) + 1);
    f.thetaStep = step;
    f.ground = c.ground;
    // About 1.4e-16 W radiated into free space, as theory gives the loop at
    // 1 kHz: a peak density of 1.5 x that over the sphere.
    const double peak = 1.5 * 1.4e-16 / kUnitSphere;
    const double level = std::sqrt(peak * kFreeSpaceEta);
    f.grid = [step, level](std::size_t, std::size_t, std::size_t n, complexd& ephi,
                           complexd& etheta) {
        ephi = {level * std::sin(static_cast<double>(n) * step), 0.0};
        etheta = {0.0, 0.0};
    };
    f.peak = peak;
    // The average density the run writes: the power through the covered
    // sphere (the upper half over a perfect ground) over the whole sphere.
    f.average = peak / (c.ground == 1 ? 3.0 : 1.5);
    f.inputPower = kLoopIn;
    f.loss = c.loss;
    return f;
}

TEST(SmallLoopOverTheSphere, DirectivityIsThePatterns)
{
    for (const SphereCase& c : kSphereCases) {
        SCOPED_TRACE(c.name);
        std::istringstream s(SmallLoopOverTheSphere(c).Bytes());
        platform::BinaryReader in(s);
        std::unique_ptr<PlotData> plot;
        ASSERT_NO_THROW(plot = ReadPlotFile(in));
        const char* leftOut = DirectivityLeftOut(*plot, 0);
        if (c.reason) {
            ASSERT_NE(leftOut, nullptr);
            EXPECT_STREQ(leftOut, c.reason);
            continue;
        }
        EXPECT_EQ(leftOut, nullptr) << leftOut;
        const double directivity =
            kUnitSphere * plot->PeakDensityValues[0] / DirectivityRadiatedPower(*plot, 0);
        EXPECT_NEAR(10.0 * std::log10(directivity), c.directivityDbi, 0.01);
    }
}

TEST_F(PowerFiguresWindow, SmallLoopOverTheSphereShowsThePatternsDirectivity)
{
    for (const SphereCase& c : kSphereCases) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        HandOver(SmallLoopOverTheSphere(c).Bytes());
        TForm_Plot form;
        ASSERT_EQ(form.PlotLoaded, 1);
        form.PlotItem("DirectivitydBi1")->trigger();
        EXPECT_TRUE(dialogs.Texts().isEmpty()) << dialogs.Texts().join('|').toStdString();
        if (c.reason) {
            ASSERT_NE(form.View.LeftOut, nullptr);
            EXPECT_STREQ(form.View.LeftOut, c.reason);
            continue;
        }
        EXPECT_EQ(form.View.LeftOut, nullptr);
        // The dB views hold the level plus the depth.
        EXPECT_NEAR(form.View.ActiveColorRange.DataMax, c.directivityDbi + form.View.DBDepth, 0.01);
    }
}

}  // namespace
