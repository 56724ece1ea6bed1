// A result view whose memory is refused: its box says "Not enough memory."
// and what was not done (never the library's name of the refusal), the model
// and the result files stay, the memory reserve the refusal spent is taken
// again, so that a second refusal in a row finds one too, and the view then
// works once the memory is there.
#include "results_test_support.h"

#include "platform/MemoryReserve.h"
#include "results/OneFrequencyPlots.h"
#include "results/Plots3D.h"
#include "results/ResultLists.h"
#include "results/TForm_List.h"
#include "widgets/Widgets.h"

#include "support/AllocationFault.h"
#include "support/ReserveAtRefusal.h"

#include <functional>

using namespace resultstest;

namespace {

struct RefusedView {
    const char* label;
    // Shows the view (a list in `window`); true when it was shown (or
    // handed to its viewer).
    std::function<bool(TForm_List& window)> show;
    const char* notDone;
    const char* viewer;  // the viewer started once it works; null: none
    friend void PrintTo(const RefusedView& v, std::ostream* os) { *os << v.label; }
};

// A sourced wire of three segments with currents, powers and a 3 x 3
// far-field grid of three frequencies.
class ResultMemory : public ResultsTest, public ::testing::WithParamInterface<RefusedView> {
public:
    void SetUp() override
    {
        ResultsTest::SetUp();
        AddWire(3, 0.0, 1, 25.0);
        WriteCurrents({{0.0, 0.25, 0.0}, {0.0, 0.5, 0.0}, {0.0, 0.4, 0.0}});
        SetFarFieldGrid(0, 90, 180, 0, 45, 90);
        AppSettings.FarFieldOption = 0;
        AppSettings.FarFieldDistance = 100.0;
        std::vector<std::vector<complexd>> phi, theta;
        std::vector<PowerRecord> powers;
        for (int k = 0; k < 3; ++k) {
            phi.emplace_back(9, complexd(k + 1.0, 0.5));
            theta.emplace_back(9, complexd(0.25, -1.0 - k));
            powers.push_back(
                PowerRecord{AppSettings.Frequencies[k], 2.0 + k, 1.0 + k, 0.5, 0.25, 10.0, 0.5});
        }
        WriteFarField(ResultFileName::Ephi, 3, 3, phi);
        WriteFarField(ResultFileName::Etheta, 3, 3, theta);
        WritePowers(powers);
    }
    TForm_List window;
};

TEST_P(ResultMemory, TwoRefusalsInARowSayNotEnoughMemoryAndRenewTheReserve)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "operator new is the sanitizer's";
#endif
    const RefusedView& view = GetParam();
    long requests = 0;
    {
        testsupport::AllocationFault count(0);
        ASSERT_TRUE(view.show(window));
        requests = count.Seen();
    }
    // As a view that worked leaves them.
    const std::string model = WireBytes();
    const std::string currents = FileBytes(WorkFile(ResultFileName::Current));
    ASSERT_GT(requests, 2);
    dialogs.shown.clear();
    launches.started.clear();

    // Every request of the view refused in turn, twice in a row, under the
    // event handler's guard: the view's own box, or the handler's where the
    // request comes after the view's work (the list put into its window).
    const testsupport::HeldReserve reserve;
    ASSERT_TRUE(reserve.Taken());
    const QString own = QStringLiteral("Not enough memory. ") + QString::fromLatin1(view.notDone);
    const QString guard = QStringLiteral("Not enough memory.");
    int owned = 0;
    for (long n = 1; n <= requests; ++n) {
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(::testing::Message() << "request " << n << ", refusal " << round);
            bool shown = false;
            bool fired = false;
            const std::function<void()> handler = [&] { shown = view.show(window); };
            {
                testsupport::AllocationFault fault(n, &testsupport::SpendReserveAtRefusal);
                RunGuarded(handler);
                fired = fault.Fired();
            }
            if (!fired)
                continue;  // only Qt's requests from there on
            EXPECT_FALSE(shown);
            ASSERT_EQ(dialogs.shown.size(), 1u) << dialogs.Texts().join('|').toStdString();
            const QString text = dialogs.Texts().front();
            EXPECT_TRUE(text == own || text == guard) << text.toStdString();
            owned += text == own ? 1 : 0;
            EXPECT_TRUE(reserve.Held());
            // A plot refused in its own work starts no viewer.
            if (text == own) {
                EXPECT_TRUE(launches.started.empty());
            }
            dialogs.shown.clear();
            launches.started.clear();
        }
    }
    EXPECT_GT(owned, 0);
    EXPECT_EQ(reserve.RefusalsWithoutReserve(), 0);

    dialogs.shown.clear();
    launches.started.clear();
    EXPECT_TRUE(view.show(window));
    EXPECT_EQ(WireBytes(), model);
    EXPECT_EQ(FileBytes(WorkFile(ResultFileName::Current)), currents);
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.Texts().join('|').toStdString();
    if (view.viewer != nullptr) {
        EXPECT_EQ(Started(), QStringList{QString::fromLatin1(view.viewer)});
    }
}

const RefusedView kRefusedViews[] = {
    {"far_field_3d_plot", [](TForm_List&) { return PlotFarField3D(); }, ResultNotDone::Plot,
     "vl_lobes"},
    {"current_distribution_3d_plot", [](TForm_List&) { return PlotCurrentDistribution3D(); },
     ResultNotDone::Plot, "vl_lobes"},
    {"far_field_of_one_frequency",
     [](TForm_List&) { return ReadFarFieldOfFrequency(1).has_value(); }, ResultNotDone::Plot,
     nullptr},
    {"input_impedance_list", [](TForm_List& window) { return FillInputImpedanceList(window); },
     ResultNotDone::List, nullptr},
    {"power_budget_list", [](TForm_List& window) { return FillPowerList(window); },
     ResultNotDone::List, nullptr},
};
INSTANTIATE_TEST_SUITE_P(Views, ResultMemory, ::testing::ValuesIn(kRefusedViews),
                         [](const auto& info) {
                             return testsupport::TestNamePart(info.param.label);
                         });

}  // namespace
