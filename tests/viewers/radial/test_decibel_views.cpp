// Every decibel quantity of a slice is 10 log10 of its linear quantity, down
// to a floor DBDepth under its top, also for slices whose peak density lies
// far above every sample: a file whose peak lies 1e300 times above its
// samples read "Max: 2911 dBi" over a linear gain of 0.0217. A slice's peak
// is the whole far field's, so such a file is shown, not refused; a slice
// within the depth of its peak keeps its floor under the peak. Read through
// the CSV export (every sample in the quantity's unit) and the read-out.
#include "radial_test_support.h"

#include "viewers/radial/CText.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

using namespace radialtest;

namespace {

struct PeakCase {
    const char* name;
    std::int32_t kind;  // 0 radiation, 1 incident field, 2 two radiation slices
    FieldAt field;      // slice 1; slice 2 at half its level
    double peakOverLargest;
};

// A pattern of 27.5 dB in power with a null at every twelfth sample.
FieldAt PatternWithNulls()
{
    return ThetaField([](double a) {
        const int i = static_cast<int>(std::lround(a / (10 * kDeg)));
        return i % 12 == 0 ? 0.0 : std::pow(10.0, -(i % 12) / 8.0);
    });
}

const PeakCase kPeakCases[] = {
    {"PeakDensity1e300TimesAboveUniformSamples", 0, ThetaField([](double) { return 1.0; }), 1e300},
    {"PeakDensity1e300TimesAboveAPattern", 0, PatternWithNulls(), 1e300},
    {"PeakDensity1e300TimesAboveTwoSlices", 2, PatternWithNulls(), 1e300},
    {"SliceFarOffThePeak", 0, PatternWithNulls(), 1e12},
    {"IncidentPeakDensity1e300TimesAboveEverySample", 1, PatternWithNulls(), 1e300},
    // Sound slices: through the peak, and 20 dB under it: their floor lies
    // under the peak as before.
    {"SliceThroughThePeak", 0, PatternWithNulls(), 1.0},
    {"SliceWithinTheDepthOfThePeak", 0, PatternWithNulls(), 100.0},
};

void PrintTo(const PeakCase& c, std::ostream* os) { *os << c.name; }

// The linear and decibel quantity codes and the linear value of a density.
struct QuantityPair {
    int linear;
    int decibels;
    std::function<double(const SliceData&, double density)> value;
};

const QuantityPair kRadiation[] = {
    {3, 4, [](const SliceData& d, double s) { return 4.0 * kPi * s / d.InputPower; }},
    {1, 2,
     [](const SliceData& d, double s) { return 4.0 * kPi * s / (d.InputPower - d.StructureLoss); }},
    {5, 6, [](const SliceData& d, double s) { return s / d.PeakDensity; }},
};

const QuantityPair kIncident[] = {
    {13, 14,
     [](const SliceData& d, double s) {
         const double wavelength = 299792458.0 / d.PlotFrequency;
         return 4.0 * kPi * s * kEta0 / (d.InputPower * d.InputPower * wavelength * wavelength);
     }},
};

class DecibelQuantities : public RadialTest, public ::testing::WithParamInterface<PeakCase> {
protected:
    // The values of the CSV export, slice after slice.
    std::vector<double> Exported()
    {
        dialogs.QueueFile(Path("values.csv"), 2);
        window->Export1->trigger();
        QString text = QString::fromUtf8(ReadBytes(Path("values.csv")));
        QStringList lines = text.split("\r\n", Qt::SkipEmptyParts);
        std::vector<std::vector<double>> columns;
        for (qsizetype row = 2; row < lines.size(); ++row) {
            const QStringList cells = lines[row].split(';');
            for (qsizetype k = 1; k < cells.size(); k += 2) {
                columns.resize(std::max(columns.size(), static_cast<std::size_t>(k / 2 + 1)));
                if (!cells[k].isEmpty())
                    columns[static_cast<std::size_t>(k / 2)].push_back(cells[k].toDouble());
            }
        }
        std::vector<double> values;
        for (const auto& c : columns)
            values.insert(values.end(), c.begin(), c.end());
        return values;
    }
};

TEST_P(DecibelQuantities, AreTenLog10OfTheLinearOnesDownToTheirFloor)
{
    const PeakCase& c = GetParam();
    SliceData d = OneSlice(37, 0.0, 10 * kDeg, c.field);
    if (c.kind == 2)
        AddSlice2(
            d, 37, 0.0, 10 * kDeg,
            [&c](double a) {
                const auto [p, t] = c.field(a);
                return std::make_pair(0.5 * p, 0.5 * t);
            },
            1);
    // The samples' densities, slice after slice, and the peak above them.
    std::vector<double> densities;
    double largest = 0.0;
    for (const Matrix* m : {&d.EthetaValues1, &d.EthetaValues2})
        for (std::uint16_t i = 0; i < m->Rows(); ++i) {
            densities.push_back(std::norm(m->Get(i, 0)) / kEta0);
            largest = std::max(largest, densities.back());
        }
    d.PeakDensity = largest * c.peakOverLargest;
    Show(c.kind, std::move(d));
    const SliceData& shown = Slices;
    const double depth = DBDepth;

    for (const QuantityPair& q :
         c.kind == 1 ? std::vector<QuantityPair>(std::begin(kIncident), std::end(kIncident))
                     : std::vector<QuantityPair>(std::begin(kRadiation), std::end(kRadiation))) {
        SCOPED_TRACE(q.linear);
        window->QuantityItem(q.linear)->trigger();
        const std::vector<double> linear = Exported();
        ASSERT_EQ(linear.size(), densities.size());
        double top = 0.0;
        for (std::size_t i = 0; i < linear.size(); ++i) {
            const double expected = q.value(shown, densities[i]);
            EXPECT_NEAR(linear[i], expected, 1e-9 * expected) << i;
            top = std::max(top, linear[i]);
        }
        // The floor lies the depth under the value at the peak, or under the
        // largest sample's where every sample lies deeper than that.
        const double atPeak = q.value(shown, shown.PeakDensity);
        const double reference = top < atPeak * std::pow(10.0, -0.1 * depth) ? top : atPeak;
        const double floor = 10.0 * std::log10(reference) - depth;

        window->QuantityItem(q.decibels)->trigger();
        const std::vector<double> decibels = Exported();
        ASSERT_EQ(decibels.size(), densities.size());
        for (std::size_t i = 0; i < decibels.size(); ++i) {
            const double level = linear[i] > 0.0 ? 10.0 * std::log10(linear[i]) : -1e300;
            EXPECT_NEAR(decibels[i], std::max(level, floor),
                        1e-9 * std::max(1.0, std::fabs(decibels[i])))
                << i;
        }
        // The read-out's maximum is the largest linear value's.
        Record();
        const std::string max = TextAt(canvas, 12, 10);
        const std::string expected = CText("Max: %1.4g ", 10.0 * std::log10(top));
        EXPECT_EQ(max.substr(0, expected.size()), expected) << max;
    }
}

INSTANTIATE_TEST_SUITE_P(Slices, DecibelQuantities, ::testing::ValuesIn(kPeakCases),
                         [](const ::testing::TestParamInfo<PeakCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
