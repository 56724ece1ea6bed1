/*
 * Tests the tuner page from its entries through the matching network to the power budget, and its
 * links to the rest of the program. The load is typed, fetched from the antenna currents of a run
 * or taken from the feeder's input, so several tests set up wires, currents and power records
 * first. AppSettings is shared by both pages, and a direct write to it shows only after a
 * recalculation, which the tests trigger by an edit, a choice or a call. The last tests follow
 * power from the tuner through the feeder to the input power setting.
 */
#include "calculator_test_support.h"

#include "calculators/SchematicPicture.h"
#include "model/Helpers.h"
#include "widgets/Widgets.h"

#include <QLabel>

#include <cmath>

namespace {

// The name serves only as a trace label; the pointer to member is resolved against the fixture's
// page when the table is run.
struct TunerTextCase {
    const char* name;
    QLineEdit* CalculatorPages::*edit;
    const char* text;
};

}  // namespace

// The page's initial values: load 100 + j0, source 50 + j0, "L - Low-pass",
// Q 250 / 1000, 1000 W at 300 MHz, reference 50 ohms.
TEST_F(CalculatorPagesTest, TunerDefaultsGiveTheKnownDesignAndBudget)
{
    // Q is sqrt(100 / 50 - 1) = 1, so the series element is 1 * 50 ohms and the shunt -100 / 1
    // ohms. At 300 MHz these are 0.0265258 uH and 5.30516 pF. The coil's Q of 250 adds 50 / 250 =
    // 0.2 ohm in series, which is why the input reads 50.2 and not 50, and why about 5 W stay in
    // the network.
    const TunerTextCase cases[] = {
        {"load", &CalculatorPages::Edit_TunerZL, "100 + j 0"},
        {"load rho", &CalculatorPages::Edit_TunerRhoLoad, "0.333333"},
        {"load vswr", &CalculatorPages::Edit_TunerVSWRLoad, "2"},
        {"load return loss", &CalculatorPages::Edit_TunerRLLoad, "9.54243"},
        {"q", &CalculatorPages::Edit_NetworkQ, "1"},
        {"series reactance", &CalculatorPages::Edit_Xs, "50"},
        {"series inductance", &CalculatorPages::Edit_Ls, "0.0265258"},
        {"shunt reactance", &CalculatorPages::Edit_Xp2, "-100"},
        {"shunt capacitance", &CalculatorPages::Edit_Lp2, "5.30516"},
        {"input", &CalculatorPages::Edit_TunerZin, "50.2 + j 0.049975"},
        {"input magnitude", &CalculatorPages::Edit_TunerZinAbs, "50.2"},
        {"input angle", &CalculatorPages::Edit_TunerZinPhase, "0.0570389"},
        {"input rho", &CalculatorPages::Edit_TunerRhoInput, "0.00205762"},
        {"input vswr", &CalculatorPages::Edit_TunerVSWRInput, "1.00412"},
        {"input return loss", &CalculatorPages::Edit_TunerRLInput, "53.7327"},
        {"network loss", &CalculatorPages::Edit_TunerNetworkLoss, "4.97908"},
        {"transformer loss", &CalculatorPages::Edit_TunerBalunLoss, "0"},
        {"total loss", &CalculatorPages::Edit_TotalTunerLoss, "4.97908"},
        {"power at load", &CalculatorPages::Edit_TunerPowerAtLoad, "995.021"},
    };
    for (const TunerTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ((pages.get()->*c.edit)->text().toStdString(), c.text);
    }
    // The component figures mean nothing without their units, so the labels are checked along with
    // them.
    EXPECT_EQ(pages->Label_LsUnit->text(), "uH");
    EXPECT_EQ(pages->Label_Lp2Unit->text(), "pF");
    EXPECT_EQ(AppSettings.TunerSolution, 1);
    EXPECT_DOUBLE_EQ(AppSettings.TunerX1, 50.0);
    // The two design fields differ in kind: X1 holds the series reactance of 50 ohms, while -0.01
    // is the reciprocal of the shunt's -100 ohms.
    EXPECT_DOUBLE_EQ(AppSettings.TunerX2, -0.01);
    EXPECT_DOUBLE_EQ(AppSettings.TunerFrequency, 3e8);
    // The load is the higher resistance here, so the shunt sits on the load side and only that
    // side's controls are shown.
    EXPECT_TRUE(Shown(pages->Image_L_left));
    EXPECT_FALSE(Shown(pages->Image_L_right));
    EXPECT_TRUE(Shown(pages->Edit_Lp2));
    EXPECT_FALSE(Shown(pages->Edit_Lp1));
}

// Layout codes: picture and component sets of each network.
TEST_F(CalculatorPagesTest, NetworkControlsFollowTheLayoutCode)
{
    // The flags name the groups of controls that must be visible. The T network has groups of its
    // own and uses none of the other three.
    struct Case {
        int code;
        SchematicPicture* CalculatorPages::*picture;
        bool series, inputShunt, loadShunt, tSets;
    };
    const Case cases[] = {
        {0, &CalculatorPages::Image_No_Network, false, false, false, false},
        {1, &CalculatorPages::Image_L_left, true, false, true, false},
        {2, &CalculatorPages::Image_L_right, true, true, false, false},
        {3, &CalculatorPages::Image_PI, true, true, true, false},
        {4, &CalculatorPages::Image_T, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Called directly, so a layout can be checked without entries that lead to it. The same
        // page runs through all the codes, and each call must also hide what the one before had
        // shown.
        pages->ShowTunerNetworkControls(c.code);
        for (SchematicPicture* p : {pages->Image_No_Network, pages->Image_L_left,
                                    pages->Image_L_right, pages->Image_PI, pages->Image_T})
            EXPECT_EQ(Shown(p), p == pages.get()->*c.picture);
        // One edit and one label are checked for each group, enough to catch a group that is
        // switched only in part.
        EXPECT_EQ(Shown(pages->Edit_Ls), c.series);
        EXPECT_EQ(Shown(pages->Label_XsOhm), c.series);
        EXPECT_EQ(Shown(pages->Edit_Xp1), c.inputShunt);
        EXPECT_EQ(Shown(pages->Label_jXp1), c.inputShunt);
        EXPECT_EQ(Shown(pages->Edit_Lp2), c.loadShunt);
        EXPECT_EQ(Shown(pages->Label_Lp2Unit), c.loadShunt);
        const std::initializer_list<QWidget*> tSets = {pages->Edit_Lp, pages->Edit_Ls1,
                                                       pages->Edit_Xs2, pages->Label_Ls2Unit};
        for (QWidget* w : tSets)
            EXPECT_EQ(Shown(w), c.tSets);
    }
}

// The shunt belongs on the side of the higher resistance. With 200 ohms at the source and 100 at
// the load it moves to the input, and Q is sqrt(200 / 100 - 1) = 1 again. The chosen type stays 1;
// only the layout code changes.
TEST_F(CalculatorPagesTest, SourceAboveTheLoadPutsTheShuntOnTheInputSide)
{
    Choose(pages->ComboBox_TunerType, 1);
    pages->Edit_TunerRs->setText(QStringLiteral("200"));
    EXPECT_EQ(AppSettings.TunerSolution, 2);
    EXPECT_TRUE(Shown(pages->Image_L_right));
    EXPECT_FALSE(Shown(pages->Image_L_left));
    EXPECT_TRUE(Shown(pages->Edit_Xp1));
    EXPECT_FALSE(Shown(pages->Edit_Xp2));
    EXPECT_EQ(pages->Edit_NetworkQ->text(), "1");
}

// Source and load of 50 ohms without reactance: a series element of 0 ohms
// and no shunt element; the calculation finishes with a lossless network.
TEST_F(CalculatorPagesTest, EqualResistancesFinishWithAnEmptyNetwork)
{
    // A custom load, so that the resistance typed below is what the page calculates with.
    pages->RadioGroup_TunerLoadType->SetItemIndex(2);
    for (int type = 1; type <= 6; ++type) {
        SCOPED_TRACE(type);
        Choose(pages->ComboBox_TunerType, type);
        // Setting an edit to the text it already has sends no change signal. Going through 75
        // makes the 50 a real change, and it leaves figures of a working network that the empty
        // one has to replace.
        pages->Edit_TunerRL->setText(QStringLiteral("75"));
        pages->Edit_TunerRL->setText(QStringLiteral("50"));
        // sqrt(50 / 50 - 1) is 0, and nothing in the network can dissipate power.
        EXPECT_EQ(pages->Edit_NetworkQ->text(), "0");
        EXPECT_EQ(pages->Edit_TunerZin->text(), "50 + j 0");
        EXPECT_EQ(pages->Edit_TunerNetworkLoss->text(), "0");
        EXPECT_EQ(pages->Edit_TunerPowerAtLoad->text(), "1000");
        // Settings are stored at the end of a complete calculation, so these two lines show that
        // the zero Q did not stop it.
        EXPECT_EQ(AppSettings.TunerType, type);
        EXPECT_DOUBLE_EQ(AppSettings.TunerRL, 50.0);
    }
    // With a Q of 0 the shunt is 50 / 0 ohms, an open circuit shown as INF, and the series element
    // is 0 * 50 ohms.
    Choose(pages->ComboBox_TunerType, 1);
    EXPECT_EQ(pages->Edit_Xp2->text(), "INF");
    EXPECT_EQ(pages->Edit_Xs->text(), "0");
}

// Every design is a conjugate match: with nearly lossless parts the input
// plus the source reactance is the source resistance.
TEST_F(CalculatorPagesTest, EveryNetworkTypeMatchesTheSourceConjugately)
{
    pages->RadioGroup_TunerLoadType->SetItemIndex(2);
    // Real parts shift the input, as the 50.2 ohms of the default design show. At a Q of 1e9 that
    // shift is far below the tolerance used here.
    pages->Edit_InductorQ->setText(QStringLiteral("1e9"));
    pages->Edit_CapacitorQ->setText(QStringLiteral("1e9"));
    // Load and source both get a reactance, since purely resistive ends would not show whether the
    // design cancels them.
    pages->Edit_TunerRL->setText(QStringLiteral("10"));
    pages->Edit_TunerXL->setText(QStringLiteral("-30"));
    pages->Edit_TunerRs->setText(QStringLiteral("50"));
    pages->Edit_TunerXs->setText(QStringLiteral("20"));
    // The second pass asks for a higher Q than the first, so the match is also checked where the
    // minimum shapes the design.
    for (const char* minimumQ : {"0", "5"}) {
        pages->Edit_MinimumQ->setText(QString::fromLatin1(minimumQ));
        for (int type = 1; type <= 6; ++type) {
            SCOPED_TRACE(std::string(minimumQ) + " type " + std::to_string(type));
            Choose(pages->ComboBox_TunerType, type);
            // The real and imaginary parts are rebuilt from magnitude and angle. The angle is
            // displayed in degrees, hence the factor pi / 180.
            const double re = TextToFloat(pages->Edit_TunerZinAbs->text()) *
                              std::cos(TextToFloat(pages->Edit_TunerZinPhase->text()) * M_PI / 180);
            const double im = TextToFloat(pages->Edit_TunerZinAbs->text()) *
                              std::sin(TextToFloat(pages->Edit_TunerZinPhase->text()) * M_PI / 180);
            EXPECT_NEAR(re, 50.0, 0.01);
            // The displayed input already includes the source's j20, so a conjugate match shows as
            // a reactance of 0 and not as -20.
            EXPECT_NEAR(im, 0.0, 0.01);
            EXPECT_EQ(AppSettings.TunerType, type);
            // Only types from 3 up are held to the minimum. In an L network such as type 1 two
            // elements have to meet two conditions, so its Q follows from the impedances and can't
            // be chosen.
            if (type >= 3 && std::string(minimumQ) == "5") {
                EXPECT_GE(TextToFloat(pages->Edit_NetworkQ->text()), 5.0);
            }
        }
    }
}

// Without a network the input is the load through the transformer plus the source reactance: 100 /
// 4 = 25 ohms and j5.
TEST_F(CalculatorPagesTest, NoNetworkShowsTheTransformedLoad)
{
    pages->RadioGroup_TunerLoadType->SetItemIndex(2);
    pages->Edit_TunerXs->setText(QStringLiteral("5"));
    pages->Edit_TunerBalunFactor->setText(QStringLiteral("4"));
    // Read after the other entries are made, so it belongs to the last design calculated before
    // the network is switched off.
    const double lastSeries = AppSettings.TunerX1;
    Choose(pages->ComboBox_TunerType, 0);
    EXPECT_EQ(pages->Edit_NetworkQ->text(), "0");
    EXPECT_EQ(pages->Edit_TunerNetworkLoss->text(), "0");
    EXPECT_EQ(pages->Edit_TunerZin->text(), "25 + j 5");
    // The layout code is updated although no design is made, so a reader of the settings must look
    // at it before using TunerX1.
    EXPECT_EQ(AppSettings.TunerSolution, 0);
    EXPECT_TRUE(Shown(pages->Image_No_Network));
    EXPECT_FALSE(Shown(pages->Edit_Ls));
    // The design fields keep the last design.
    EXPECT_DOUBLE_EQ(AppSettings.TunerX1, lastSeries);
}

// With type 0 there is no network, so the transformer and the stray capacitance can each be seen
// alone in the input and the budget.
TEST_F(CalculatorPagesTest, TransformerLossAndStrayCapacitanceEnterTheBudget)
{
    pages->RadioGroup_TunerLoadType->SetItemIndex(2);
    Choose(pages->ComboBox_TunerType, 0);
    pages->Edit_TunerBalunIL->setText(QStringLiteral("3.0103"));  // k = 1/2
    EXPECT_EQ(pages->Edit_TunerBalunLoss->text(), "500");
    EXPECT_EQ(pages->Edit_TunerPowerAtLoad->text(), "500");
    // The insertion loss is more than a deduction from the power: it also moves the input from 100
    // to 125 ohms.
    EXPECT_EQ(pages->Edit_TunerZin->text(), "125 + j 0");
    // Back to a lossless transformer, so the next figures come from the capacitance alone.
    pages->Edit_TunerBalunIL->setText(QStringLiteral("0"));
    // 100 ohms parallel to 1/(w C) = 100 ohms: 50 - j 50.
    pages->Edit_Cstray->setText(FloatToText(1e12 / (2 * M_PI * 3e8 * 100)));
    EXPECT_EQ(pages->Edit_TunerZin->text(), "50 - j 50");
    // The edit is in picofarads and the setting in farads. A tolerance of 1e-24 on about 5.3e-12
    // asks for some twelve correct digits, so the entry's text must carry more than the six digits
    // seen in the results.
    EXPECT_NEAR(AppSettings.Cstray, 1 / (2 * M_PI * 3e8 * 100), 1e-24);
}

// A failure stops silently; outputs written before stay, the settings keep
// the last complete design.
TEST_F(CalculatorPagesTest, AFailedTunerCalculationKeepsTheLastDesign)
{
    // lastWritten marks how far a calculation gets before it stops, and lastText is what that edit
    // must then show.
    struct Case {
        const char* name;
        QLineEdit* CalculatorPages::*edit;
        const char* text;
        QLineEdit* CalculatorPages::*lastWritten;  // null: nothing is written
        const char* lastText;
    };
    // The first two entries can't be read as numbers. A zero ratio or a negative source stops
    // after the load figures, a zero capacitor Q only after the network's Q, and a load without
    // resistance has Rho 1, for which no VSWR can be formed.
    const Case cases[] = {
        {"no number", &CalculatorPages::Edit_InductorQ, "abc", nullptr, nullptr},
        {"half typed", &CalculatorPages::Edit_TunerXs, "-", nullptr, nullptr},
        {"zero transformer ratio", &CalculatorPages::Edit_TunerBalunFactor, "0",
         &CalculatorPages::Edit_TunerRLLoad, "9.54243"},
        {"zero quality factor", &CalculatorPages::Edit_CapacitorQ, "0",
         &CalculatorPages::Edit_NetworkQ, "1"},
        {"negative source", &CalculatorPages::Edit_TunerRs, "-5",
         &CalculatorPages::Edit_TunerRLLoad, "9.54243"},
        {"reactive load", &CalculatorPages::Edit_TunerRL, "0", &CalculatorPages::Edit_TunerRhoLoad,
         "1"},
    };
    // With the box ticked, typing a source resistance could move the reference impedance.
    // Unticked, the load is judged against 50 ohms throughout, which the 9.54243 dB relies on.
    pages->CheckBox_Rs->setChecked(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings back the stored entries in place of the preceding case's bad text. Load type and
        // network type are then chosen anew, because a case ends with type 3 selected.
        pages->RestoreFromSettings();
        pages->RadioGroup_TunerLoadType->SetItemIndex(2);
        Choose(pages->ComboBox_TunerType, 1);
        // Taken after a complete calculation, so both texts belong to the good design.
        const QString vswr = pages->Edit_TunerVSWRLoad->text();
        const QString zin = pages->Edit_TunerZin->text();
        (pages.get()->*c.edit)->setText(QString::fromLatin1(c.text));
        if (c.lastWritten) {
            EXPECT_EQ((pages.get()->*c.lastWritten)->text().toStdString(), c.lastText);
        }
        // None of the cases gets as far as the input impedance.
        EXPECT_EQ(pages->Edit_TunerZin->text(), zin);
        // Here the failure falls between Rho and VSWR: the first is new, the second still belongs
        // to the old load.
        if (std::string(c.name) == "reactive load") {
            EXPECT_EQ(pages->Edit_TunerVSWRLoad->text(), vswr);
        }
        // Entries and results are stored together or not at all, so the settings describe the 100
        // ohm load and 50 ohm source that the kept design was made for.
        EXPECT_DOUBLE_EQ(AppSettings.TunerRL, 100.0);
        EXPECT_DOUBLE_EQ(AppSettings.TunerRs, 50.0);
        EXPECT_EQ(AppSettings.TunerSolution, 1);
        // A type chosen while the entries fail is not stored with the old
        // design.
        Choose(pages->ComboBox_TunerType, 3);
        // Storing type 3 beside a design made for type 1 would leave settings that contradict each
        // other.
        EXPECT_EQ(AppSettings.TunerType, 1);
        EXPECT_DOUBLE_EQ(AppSettings.TunerX1, 50.0);
    }
}

// The gate lets several entries be changed without a calculation for each intermediate state.
TEST_F(CalculatorPagesTest, TheGateHoldsTheTunerCalculationOff)
{
    pages->RadioGroup_TunerLoadType->SetItemIndex(2);
    pages->SetTunerGate(false);
    pages->Edit_TunerRL->setText(QStringLiteral("200"));
    // The typed 200 stands in its edit, but neither the results nor the settings have taken it
    // over.
    EXPECT_EQ(pages->Edit_TunerZL->text(), "100 + j 0");
    EXPECT_DOUBLE_EQ(AppSettings.TunerRL, 100.0);
    pages->SetTunerGate(true);
    // The calculation reads the edits when it runs, so it picks up what was typed while the gate
    // was closed.
    pages->Action_TunerCalculateExecute();
    EXPECT_EQ(pages->Edit_TunerZL->text(), "200 + j 0");
}

// While its box is ticked, the source resistance is passed on as the program's reference
// impedance, which also reaches the separate reference edit and triggers a refresh.
TEST_F(CalculatorPagesTest, SourceResistanceBecomesTheReferenceImpedance)
{
    struct Case {
        const char* typed;
        double reference;
        const char* shown;
        int refreshes;
    };
    // Text that is no number falls back to 50 ohms and counts as a change. Zero and negative
    // numbers are readable but unusable, so the reference keeps its 60 ohms and nothing is
    // refreshed.
    const Case cases[] = {
        {"75", 75.0, "75", 1}, {"abc", 50.0, "50", 1},    {"0", 60.0, "60", 0},
        {"-3", 60.0, "60", 0}, {"12.5", 12.5, "12.5", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // 60 differs from the typed values and from the fallback, so an untouched reference can be
        // told from one that was set. The setting and the edit are prepared separately because the
        // test checks both.
        AppSettings.RefImpedance = 60.0;
        refImpedance.setText(QStringLiteral("60"));
        referenceRefreshes = 0;
        pages->Edit_TunerRs->setText(QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(AppSettings.RefImpedance, c.reference);
        EXPECT_EQ(refImpedance.text().toStdString(), c.shown);
        EXPECT_EQ(referenceRefreshes, c.refreshes);
        // Leaves a known text for the next case, so that its entry is a change. The refresh this
        // may cause is not counted, since the counter is cleared at the top of the loop.
        pages->Edit_TunerRs->setText(QStringLiteral("50"));
    }
    // The tuner's match follows the new reference at once.
    pages->Edit_TunerRs->setText(QStringLiteral("100"));
    // The load is 100 ohms, so a reference of 100 gives (100 - 100) / 200 = 0.
    EXPECT_EQ(pages->Edit_TunerRhoLoad->text(), "0");
    // Unticked, the source resistance leaves the reference alone.
    pages->CheckBox_Rs->setChecked(false);
    pages->Edit_TunerRs->setText(QStringLiteral("60"));
    // 100 is the value from before the box was unticked; the 60 goes to the tuner only.
    EXPECT_DOUBLE_EQ(AppSettings.RefImpedance, 100.0);
}

// An antenna impedance needs finished currents, a source to divide by and no incident wave. If one
// of these is missing, the tuner falls back to 100 + j0 ohms and the feeder to 50 + j0.
TEST_F(CalculatorPagesTest, AntennaLoadWithoutUsableCurrentsIsTheDefault)
{
    struct Case {
        const char* name;
        bool source;
        std::uint8_t currentsDone;
        std::uint8_t incidentWave;
    };
    // Each row breaks a single condition and keeps the other two, so no row can pass because of
    // another's check.
    const Case cases[] = {
        {"no currents", true, 0, 0},
        {"incident wave", true, 1, 1},
        {"no source", false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The model outlives a pass of the loop, so the wire of the preceding case has to go
        // first.
        ModelWireList->Clear();
        if (c.source)
            AddSourceWire();
        else
            AddSourceWire().ClearSources();
        // Currents are present in every case. If they were used in spite of the flags, the load
        // would not be the default.
        WriteCurrents({complexd(0.01, 0.005)});
        AppSettings.CurrentsDone = c.currentsDone;
        AppSettings.IncidentWave = c.incidentWave;
        // 33 is neither a default nor an antenna value, so it shows whether the edits were really
        // rewritten.
        pages->Edit_TunerRL->setText(QStringLiteral("33"));
        pages->Edit_LineRL->setText(QStringLiteral("33"));
        pages->ComboBox_TunerFreqChange();
        pages->ComboBox_LineFreqChange();
        EXPECT_EQ(pages->Edit_TunerRL->text(), "100");
        EXPECT_EQ(pages->Edit_TunerXL->text(), "0");
        EXPECT_EQ(pages->Edit_LineRL->text(), "50");
        EXPECT_EQ(pages->Edit_LineXL->text(), "0");
    }
}

// The load is the source voltage over the current at the chosen frequency, read from the record
// with the same index as the list item.
TEST_F(CalculatorPagesTest, AntennaLoadComesFromTheRunsCurrents)
{
    AddSourceWire();
    AppSettings.Frequencies = {1e8, 2e8};
    AppSettings.FrequencyCount = 2;
    // 1 V over 0.01 + j0.005 A and over 0.02 A.
    WriteCurrents({complexd(0.01, 0.005), complexd(0.02, 0.0)});
    AppSettings.CurrentsDone = 1;
    // Runs after the currents and their flag are in place, so that the refill can fetch loads from
    // them.
    pages->RefillFrequencyLists();
    EXPECT_EQ(pages->ComboBox_TunerFreq->count(), 2);
    EXPECT_EQ(pages->ComboBox_TunerFreq->itemText(1), "200");
    // 1 / (0.01 + j0.005) = (0.01 - j0.005) / 0.000125 = 80 - j40 ohms.
    EXPECT_EQ(pages->Edit_TunerRL->text(), "80");
    EXPECT_EQ(pages->Edit_TunerXL->text(), "-40");
    EXPECT_EQ(pages->Edit_LineRL->text(), "80");
    EXPECT_EQ(pages->Edit_LineXL->text(), "-40");
    Choose(pages->ComboBox_TunerFreq, 1);
    // The second record gives 1 / 0.02 = 50 ohms.
    EXPECT_EQ(pages->Edit_TunerRL->text(), "50");
    EXPECT_EQ(pages->Edit_TunerZL->text(), "50 + j 0");
    EXPECT_DOUBLE_EQ(AppSettings.TunerFrequency, 2e8);

    // Feeder + antenna: the feeder's input at the tuner's frequency.
    pages->Edit_LineLength->setText(QStringLiteral("0.375"));  // a quarter wave at 200 MHz
    // The feeder is set to a custom load first, so the checks below show that the tuner's choice
    // puts it back to the antenna.
    pages->RadioGroup_LineLoadType->SetItemIndex(1);
    pages->RadioGroup_TunerLoadType->SetItemIndex(1);
    EXPECT_EQ(pages->RadioGroup_LineLoadType->ItemIndex(), 0);
    // Both pages must calculate at one frequency, so the tuner's second item is carried over to
    // the feeder's list.
    EXPECT_EQ(pages->ComboBox_LineFreq->currentIndex(), 1);
    // 50 ohms on a 50 ohm line is matched, so the line's input equals the antenna whatever the
    // length.
    EXPECT_EQ(pages->Edit_LineZin->text(), "50 + j 0");
    EXPECT_EQ(pages->Edit_TunerRL->text(), "50");
    EXPECT_TRUE(Shown(pages->Image_TunerFeedAnt));
    EXPECT_EQ(pages->RadioGroup_TunerLoadType->toolTip(), "Click to refresh");
    EXPECT_EQ(pages->CheckBox_TunerPowerAtLoad->toolTip(),
              "Set as the Feeder + Antenna Input Power");

    // A custom load keeps what the user typed.
    pages->RadioGroup_TunerLoadType->SetItemIndex(2);
    pages->Edit_TunerRL->setText(QStringLiteral("12"));
    // Changing the frequency fetches an antenna load for the other load types; with a custom load
    // the 12 has to survive it.
    Choose(pages->ComboBox_TunerFreq, 0);
    EXPECT_EQ(pages->Edit_TunerRL->text(), "12");
    EXPECT_TRUE(Shown(pages->Image_TunerLoad));
    EXPECT_TRUE(pages->RadioGroup_TunerLoadType->toolTip().isEmpty());
}

// Unlike the calculations, which stop silently, the fetch lets the conversion error through to its
// caller. It does so before it writes the load edit, so the 33 stays.
TEST_F(CalculatorPagesTest, AFrequencyItemThatIsNoNumberEndsTheFetch)
{
    pages->ComboBox_TunerFreq->setItemText(0, QStringLiteral("x"));
    pages->Edit_TunerRL->setText(QStringLiteral("33"));
    EXPECT_THROW(pages->ComboBox_TunerFreqChange(), ConversionError);
    EXPECT_EQ(pages->Edit_TunerRL->text(), "33");
}

// The share radiated is worked out from one run's record and then applied to whatever power
// reaches the load on each page.
TEST_F(CalculatorPagesTest, AntennaBudgetUsesTheRunsPowerRecord)
{
    PowerRecord r;
    r.Frequency = 3e8;
    // Density times the sphere's area, 4 * pi * 10^2, gives 1 W out of 2 W of input, a share of
    // 0.5. The structure loss gives (2 - 0.5) / 2 = 0.75 instead, so the two ways can't be
    // confused.
    r.AverageDensity = 1.0 / (4 * M_PI * 100.0);  // sphere of 10 m: 1 W radiated
    r.InputPower = 2.0;
    r.StructureLoss = 0.5;
    WritePower(r);
    AppSettings.FarFieldDone = 1;
    AppSettings.FarFieldDistance = 10.0;
    struct Case {
        const char* name;
        std::int32_t environment;
        const char* feederRadiated;  // 1000 W at the load
    };
    // The environment decides which way is used: 0.75 of 1000 W is 750 W in free space, 0.5 is 500
    // W over real ground.
    const Case cases[] = {
        {"free space: structure loss", 0, "750"},
        {"real ground: power density", 2, "500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppSettings.EnvironmentKind = c.environment;
        // A write to the settings does not reach the page by itself, so the calculation is called.
        pages->Action_LineCalculateExecute();
        EXPECT_EQ(pages->Edit_LineRadiatedPower->text().toStdString(), c.feederRadiated);
        const double radiated = TextToFloat(pages->Edit_LineRadiatedPower->text());
        EXPECT_EQ(pages->Edit_LineAntennaLoss->text(), FloatToText(1000 - radiated));
        // The efficiency is in percent: radiated / 1000 * 100.
        EXPECT_EQ(pages->Edit_LineAntennaEff->text(), FloatToText(radiated / 10));
        // The default feeder is lossless, so the system loses no more than the antenna does.
        EXPECT_EQ(pages->Edit_LineSystemLoss->text(), FloatToText(1000 - radiated));

        pages->Action_TunerCalculateExecute();
        const double atLoad = TextToFloat(pages->Edit_TunerPowerAtLoad->text());
        const double fraction = radiated / 1000;
        // The tuner applies the same share to its own power at the load, which is below 1000 W
        // because of the network's loss.
        EXPECT_NEAR(TextToFloat(pages->Edit_TunerRadiatedPower->text()), atLoad * fraction, 1e-3);
        EXPECT_EQ(pages->Edit_TunerFeederLoss->text(), "0");
    }

    // Feeder + antenna: the feeder's figures scaled to the tuner's power.
    pages->RadioGroup_TunerLoadType->SetItemIndex(1);
    // The feeder was calculated for 1000 W of input, so this ratio scales its figures to what the
    // tuner delivers. The 500 below is the real ground case, the last one the loop set.
    const double r1 = TextToFloat(pages->Edit_TunerPowerAtLoad->text()) / 1000.0;
    EXPECT_NEAR(TextToFloat(pages->Edit_TunerRadiatedPower->text()), 500 * r1, 1e-2);
    EXPECT_EQ(pages->Edit_TunerFeederLoss->text(), "0");

    // An incident wave gives no antenna share: nothing of the one above stays.
    AppSettings.IncidentWave = 1;
    // The flag alone changes nothing on the page; the new input power starts the calculation that
    // blanks the antenna figures.
    pages->Edit_LineInputPower->setText(QStringLiteral("10"));
    EXPECT_EQ(pages->Edit_LineRadiatedPower->text(), "");
}

// The budgets after a run that gives less than the one before (a Run
// Currents after a Run ALL, an incident wave): the antenna's share is blank,
// and what is shown adds up: input = losses + power at load, power at load =
// radiated + antenna loss.
TEST_F(CalculatorPagesTest, BudgetsShowOnlyFiguresOfTheCurrentResultsAndAddUp)
{
    // The average density is left unset because free space, chosen below, takes the share from the
    // structure loss: (2 - 0.5) / 2 = 0.75.
    PowerRecord r;
    r.Frequency = 3e8;
    r.InputPower = 2.0;
    r.StructureLoss = 0.5;
    WritePower(r);
    AppSettings.EnvironmentKind = 0;
    // A lossy feeder, so that the line loss is no zero.
    Choose(pages->ComboBox_CableType, 1);
    pages->Edit_Att1->setText(QStringLiteral("3"));
    pages->Edit_Att2->setText(QStringLiteral("6"));
    pages->Edit_LineLength->setText(QStringLiteral("40"));
    // Feeder + antenna, so that the tuner's budget has to account for the feeder's loss as well.
    pages->RadioGroup_TunerLoadType->SetItemIndex(1);

    struct Case {
        const char* name;
        std::uint8_t farFieldDone;
        std::uint8_t incidentWave;
        bool antennaShare;
    };
    // Cases with and without an antenna share alternate, so figures have to disappear after they
    // were shown and come back afterwards.
    const Case cases[] = {
        {"run all", 1, 0, true},
        {"run currents after it", 0, 0, false},
        {"run all again", 1, 0, true},
        {"incident wave", 1, 1, false},
    };
    const auto value = [](const QLineEdit* e) { return TextToFloat(e->text()); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppSettings.FarFieldDone = c.farFieldDone;
        AppSettings.IncidentWave = c.incidentWave;
        // Called after the flags are set, as at the end of a run step. Both pages have to bring
        // their budgets up to date from it.
        pages->RunStepEnded();

        const double input = value(pages->Edit_LineInputPower);
        const double atLoad = value(pages->Edit_LinePowerAtLoad);
        // With a loss near zero the sums below would hold even if the line loss were left out.
        EXPECT_GT(value(pages->Edit_LineLoss), 1.0);
        // The relative tolerance of 0.1 percent absorbs the rounding of the displayed texts.
        EXPECT_NEAR(value(pages->Edit_TotalFeederLoss) + atLoad, input, 1e-3 * input);
        const double tunerIn = value(pages->Edit_TunerInputPower);
        const double tunerAtLoad = value(pages->Edit_TunerPowerAtLoad);
        EXPECT_NEAR(value(pages->Edit_TotalTunerLoss) + tunerAtLoad, tunerIn, 1e-3 * tunerIn);

        // The antenna-dependent figures of both pages, checked together because they have to go
        // blank together.
        const QLineEdit* share[] = {pages->Edit_LineRadiatedPower,  pages->Edit_LineAntennaLoss,
                                    pages->Edit_LineAntennaEff,     pages->Edit_LineSystemLoss,
                                    pages->Edit_TunerRadiatedPower, pages->Edit_TunerAntennaLoss,
                                    pages->Edit_TunerFeederLoss,    pages->Edit_TunerSystemLoss};
        if (!c.antennaShare) {
            // Blank, not 0: a zero would read as a calculated result. The object name in the
            // message tells which edit still had text.
            for (const QLineEdit* e : share)
                EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
            // The sums that follow need numbers, and the edits are empty in this case.
            continue;
        }
        const double radiated = value(pages->Edit_LineRadiatedPower);
        EXPECT_NEAR(radiated, 0.75 * atLoad, 1e-3 * atLoad);
        EXPECT_NEAR(radiated + value(pages->Edit_LineAntennaLoss), atLoad, 1e-3 * atLoad);
        // Measured from the feeder's input, so it covers the line loss as well as the antenna's.
        EXPECT_NEAR(value(pages->Edit_LineSystemLoss), input - radiated, 1e-3 * input);
        // The tuner's load is the feeder's input, so the power arriving there splits three ways:
        // radiated, lost in the antenna and lost in the feeder.
        EXPECT_NEAR(value(pages->Edit_TunerRadiatedPower) + value(pages->Edit_TunerAntennaLoss) +
                        value(pages->Edit_TunerFeederLoss),
                    tunerAtLoad, 1e-3 * tunerAtLoad);
    }
}

// Two boxes compete for one input power setting. Ticking either sends its page's power at the load
// there and unticks the other, and a chained feeder changes which figure is sent.
TEST_F(CalculatorPagesTest, PowerAtLoadBoxesHandOverAndExcludeEachOther)
{
    // A custom tuner load keeps the two pages independent, so the feeder hands over its own 1000
    // W.
    pages->RadioGroup_TunerLoadType->SetItemIndex(2);
    pages->CheckBox_LinePowerAtLoad->setChecked(true);
    EXPECT_TRUE(setInputPower.isChecked());
    EXPECT_EQ(setInputPowerEdit.text(), "1000");

    // Antenna load: the tuner's power at load, the feeder's box unticked.
    pages->RadioGroup_TunerLoadType->SetItemIndex(0);
    pages->CheckBox_TunerPowerAtLoad->setChecked(true);
    EXPECT_EQ(setInputPowerEdit.text(), "995.021");
    EXPECT_FALSE(pages->CheckBox_LinePowerAtLoad->isChecked());
    // It follows every calculation.
    pages->Edit_TunerInputPower->setText(QStringLiteral("100"));
    // The share passed on stays 0.995021, so 100 W of input become 99.5021 W without ticking the
    // box again.
    EXPECT_EQ(setInputPowerEdit.text(), "99.5021");

    // Feeder + antenna: the tuner feeds the feeder, whose load power goes on.
    pages->Edit_LineBalunIL->setText(QStringLiteral("3.0103"));
    // Ticking the feeder's box first puts the tuner's box into the unticked state, so ticking it
    // below is a real change.
    pages->CheckBox_LinePowerAtLoad->setChecked(true);
    EXPECT_FALSE(pages->CheckBox_TunerPowerAtLoad->isChecked());
    pages->RadioGroup_TunerLoadType->SetItemIndex(1);
    pages->CheckBox_TunerPowerAtLoad->setChecked(true);
    EXPECT_TRUE(pages->CheckBox_TunerPowerAtLoad->isChecked());
    EXPECT_FALSE(pages->CheckBox_LinePowerAtLoad->isChecked());
    // The chain runs in order: the tuner's power at the load replaces the feeder's input power
    // before the feeder's own result is sent on.
    EXPECT_EQ(pages->Edit_LineInputPower->text(), pages->Edit_TunerPowerAtLoad->text());
    EXPECT_EQ(setInputPowerEdit.text(), pages->Edit_LinePowerAtLoad->text());
    // The 3 dB transformer loss entered above halves the power in the feeder. Without a loss both
    // texts would be equal, and the line before could not tell which one was handed over.
    EXPECT_NE(setInputPowerEdit.text(), pages->Edit_TunerPowerAtLoad->text());
}
