// Settings whose grid counts the result files cannot hold (a project file
// with far-field steps of a radian's fraction, or near-field counts of 65535
// on every axis): every result view refuses them with the record message
// before it allocates anything sized by them, under a watched and capped
// operator new.
#include "results_test_support.h"

#include "files/PlotBodies.h"
#include "results/FieldLists.h"
#include "results/OneFrequencyPlots.h"
#include "results/Plots3D.h"
#include "results/ResultLists.h"
#include "results/ResultsPages.h"

#include "support/AllocationWatch.h"

#include <functional>

using namespace resultstest;

namespace {

QString Refused(const char* what)
{
    return QStringLiteral("The %1 result of frequency 1 is missing or does not match the model "
                          "and settings.")
        .arg(QString::fromUtf8(what));
}

struct GridView {
    const char* label;
    std::function<void()> show;
    QString box;
    friend void PrintTo(const GridView& v, std::ostream* os) { *os << v.label; }
};

// A run of three frequencies whose result files hold a 2 x 3 far-field grid
// and a 3 x 4 x 5 near-field grid, while the settings now count 65535
// directions on both far-field axes and 65535 points on every near-field
// axis: 69 GB and 13 PB of grids.
class HugeSettingsGrid : public ResultsTest, public ::testing::WithParamInterface<GridView> {
public:
    void SetUp() override
    {
        ResultsTest::SetUp();
        AddWire(3, 0.0, 1);
        WriteCurrents({{0.0, 0.25, 0.0}, {0.0, 0.25, 0.0}, {0.0, 0.25, 0.0}});
        WritePowers({PowerRecord{}, PowerRecord{}, PowerRecord{}});
        const std::vector<complexd> small(6, complexd(1.0, 0.0));
        WriteFarField(ResultFileName::Ephi, 2, 3, {small, small, small});
        WriteFarField(ResultFileName::Etheta, 2, 3, {small, small, small});
        WriteResultFile(ResultFileName::Efield, [](platform::BinaryWriter& out) {
            const std::vector<complexd> grid(60, complexd(0.0, 1.0));
            for (double f : AppSettings.Frequencies)
                WriteFieldGridRecord(out, 3, 4, 5, f, grid, grid, grid);
        });
        AppSettings.FarFieldOption = 0;
        AppSettings.PhiStart = AppSettings.ThetaStart = 0.0;
        AppSettings.PhiStep = AppSettings.ThetaStep = 1.0;
        AppSettings.PhiStop = AppSettings.ThetaStop = 65534.0;
        AppSettings.NearFieldCoords = 0;
        AppSettings.NearXCount = AppSettings.NearYCount = AppSettings.NearZCount = 65535;
    }
};

TEST_P(HugeSettingsGrid, IsRefusedBeforeAnythingIsSizedByIt)
{
    ASSERT_EQ(FarFieldPhiCount(), 65535);
    ASSERT_EQ(FarFieldThetaCount(), 65535);
    {
        testsupport::AllocationWatch watch;
        GetParam().show();
        EXPECT_LT(watch.Largest(), std::size_t{1} << 20);
    }
    EXPECT_EQ(dialogs.Texts(), QStringList{GetParam().box});
    EXPECT_TRUE(launches.started.empty());
}

const GridView kViews[] = {
    {"results_refresh",
     [] {
         QWidget results, plots;
         ResultsPages pages(&results, &plots);
         pages.Refresh(false);
     },
     Refused("\"Ephi.tmp\"")},
    {"far_field_3d", [] { PlotFarField3D(); }, Refused("E-phi far-field")},
    {"far_field_of_one_frequency", [] { ReadFarFieldOfFrequency(0); }, Refused("E-phi far-field")},
    {"far_field_pattern_list",
     [] { RunReportingErrors([] { FarFieldPatternList(0); }, ResultNotDone::List); },
     Refused("E-phi far-field")},
    {"power_budget", [] { RunReportingErrors([] { PowerBudgetTable(); }, ResultNotDone::List); },
     Refused("E-phi far-field")},
    {"far_field_sweep_plot",
     [] {
         RunReportingErrors(
             [] {
                 std::ifstream ePhi = OpenResultFile(ResultFileName::Ephi);
                 std::ifstream eTheta = OpenResultFile(ResultFileName::Etheta);
                 std::ifstream poynting = OpenResultFile(ResultFileName::Poynting);
                 platform::BinaryReader ePhiIn(ePhi), eThetaIn(eTheta), poyntingIn(poynting);
                 std::ostringstream bytes;
                 platform::BinaryWriter out(bytes);
                 WriteFarFieldSweepPlot(0, 0, ePhiIn, eThetaIn, poyntingIn, out);
             },
             ResultNotDone::Plot);
     },
     Refused("E-phi")},
    {"near_field_3d", [] { PlotNearField3D(false, 0, 0); }, Refused("near electric field")},
    {"near_field_of_one_frequency", [] { ReadNearFieldOfFrequency(false, 0); },
     Refused("near E-field")},
    {"near_field_pattern_list",
     [] { RunReportingErrors([] { NearFieldPatternList(false, 0); }, ResultNotDone::List); },
     Refused("near E-field")},
};
INSTANTIATE_TEST_SUITE_P(Views, HugeSettingsGrid, ::testing::ValuesIn(kViews),
                         [](const auto& info) {
                             return testsupport::TestNamePart(info.param.label);
                         });

}  // namespace
