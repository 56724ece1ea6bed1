// Apply Configuration: the validation of the Setup page, the storing of its
// values, the results that the changes drop, and the triggers that run it.
#include "setup_page_fixture.h"

#include "model/Connections.h"
#include "settings/DisplayUnits.h"

#include <QTimer>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

using Edit = std::function<void(TForm_Main&)>;

QString Lines(int count, const char* line)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QString::fromLatin1(line);
    return lines.join(QLatin1Char('\n'));
}

// ---- Refused fields ----

struct RefusalCase {
    const char* name;
    Edit edit;
    const char* message;
};

class RefusedField : public SetupPageTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedField, ShowsItsMessageAndStoresNothing)
{
    TForm_Main& w = Start();
    AddWire();
    w.UpdateResultsState(0);
    w.UpdateResultsState(1);
    AppSettings.ProjectModified = 0;
    GetParam().edit(w);
    const AppSettingsBlock before = AppSettings;
    w.PageControl_Main->setCurrentIndex(4);

    EXPECT_FALSE(w.ApplyConfiguration(&w));

    EXPECT_EQ(ErrorTexts(), QStringList{QString::fromUtf8(GetParam().message)});
    EXPECT_EQ(w.PageControl_Main->currentIndex(), 0);
    EXPECT_TRUE(AppSettings == before);
    EXPECT_EQ(AppSettings.ProjectModified, 0);
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
    EXPECT_FALSE(w.Undo1->isEnabled());
}

const char* const kFreq = "Invalid Frequencies in Frequency panel.";

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedField,
    ::testing::Values(
        RefusalCase{
            "ZeroSingleFrequency",
            [](TForm_Main& w) { w.Setup->ControlsForTests().Edit_FreqSingle->setText("0"); },
            kFreq},
        RefusalCase{"EmptyList",
                    [](TForm_Main& w) {
                        w.Setup->ControlsForTests().RadioGroup_FreqMode->SetItemIndex(1);
                        w.Setup->ControlsForTests().Memo_FreqList->clear();
                    },
                    kFreq},
        RefusalCase{"NegativeListLine",
                    [](TForm_Main& w) {
                        w.Setup->ControlsForTests().RadioGroup_FreqMode->SetItemIndex(1);
                        w.Setup->ControlsForTests().Memo_FreqList->setPlainText("100\n-5\n300");
                    },
                    kFreq},
        RefusalCase{"ListBeyond16Bits",
                    [](TForm_Main& w) {
                        w.Setup->ControlsForTests().RadioGroup_FreqMode->SetItemIndex(1);
                        w.Setup->ControlsForTests().Memo_FreqList->setPlainText(
                            Lines(65536, "100"));
                    },
                    kFreq},
        RefusalCase{"LogStepOne",
                    [](TForm_Main& w) {
                        w.Setup->ControlsForTests().RadioGroup_FreqMode->SetItemIndex(2);
                        w.Setup->ControlsForTests().RadioGroup_LinLog->SetItemIndex(1);
                        w.Setup->ControlsForTests().Edit_FreqStep->setText("1");
                    },
                    kFreq},
        RefusalCase{"LinearStepZero",
                    [](TForm_Main& w) {
                        w.Setup->ControlsForTests().RadioGroup_FreqMode->SetItemIndex(2);
                        w.Setup->ControlsForTests().Edit_FreqStep->setText("0");
                    },
                    kFreq},
        RefusalCase{"StartAboveStop",
                    [](TForm_Main& w) {
                        w.Setup->ControlsForTests().RadioGroup_FreqMode->SetItemIndex(2);
                        w.Setup->ControlsForTests().Edit_FreqStart->setText("600");
                    },
                    kFreq},
        RefusalCase{"SweepBeyond16Bits",
                    [](TForm_Main& w) {
                        w.Setup->ControlsForTests().RadioGroup_FreqMode->SetItemIndex(2);
                        w.Setup->ControlsForTests().Edit_FreqStep->setText("0.001");
                    },
                    kFreq},
        RefusalCase{
            "NegativePermittivity",
            [](TForm_Main& w) { w.Setup->ControlsForTests().Edit_FieldDielr->setText("-2"); },
            "Invalid Permittivity in Environment panel."},
        RefusalCase{
            "ZeroPermeability",
            [](TForm_Main& w) { w.Setup->ControlsForTests().Edit_FieldMagr->setText("0.0"); },
            "Invalid Permeability in Environment panel."},
        RefusalCase{"ZeroDistance",
                    [](TForm_Main& w) { w.Setup->ControlsForTests().Edit_Distance->setText("-0"); },
                    "Invalid Distance in Far-Field panel."},
        RefusalCase{"ThetaStopBelowStart",
                    [](TForm_Main& w) {
                        w.Setup->ControlsForTests().RadioGroup_FarField->SetItemIndex(3);
                        w.Setup->ControlsForTests().Edit_ThetaStop->setText("-1");
                    },
                    "Invalid Theta-Stop in Far-Field panel."},
        RefusalCase{"ZeroPhiStep",
                    [](TForm_Main& w) { w.Setup->ControlsForTests().Edit_PhiStep->setText("0"); },
                    "Invalid Phi-Step in Far-Field panel."},
        RefusalCase{"CartesianYStop",
                    [](TForm_Main& w) { w.Setup->ControlsForTests().Edit_Ystop->setText("0"); },
                    "Invalid Y-Stop in Near-Field panel."},
        RefusalCase{"CylindricalRStep",
                    [](TForm_Main& w) {
                        w.Setup->ControlsForTests().RadioGroup_NearField->SetItemIndex(1);
                        w.Setup->ControlsForTests().Edit_Xstep->setText("0");
                    },
                    "Invalid R-Step in Near-Field panel."},
        RefusalCase{"SphericalPhiStop",
                    [](TForm_Main& w) {
                        w.Setup->ControlsForTests().RadioGroup_NearField->SetItemIndex(2);
                        w.Setup->ControlsForTests().Edit_Zstart->setText("2");
                    },
                    "Invalid Phi-Stop in Near-Field panel."},
        RefusalCase{"NearFieldAxisBeyond16Bits",
                    [](TForm_Main& w) {
                        w.Setup->ControlsForTests().Edit_Xstart->setText("0");
                        w.Setup->ControlsForTests().Edit_Xstep->setText("0.00001");
                    },
                    "Invalid X-Step in Near-Field panel."},
        RefusalCase{"NegativeConductivity",
                    [](TForm_Main& w) {
                        w.Setup->ControlsForTests().RadioGroup_GND->SetItemIndex(2);
                        w.Setup->ControlsForTests().Edit_GConduct->setText("-0.005");
                    },
                    "Invalid Conductivity for ground plane in Environment panel."},
        RefusalCase{"NoRadials",
                    [](TForm_Main& w) {
                        w.Setup->ControlsForTests().RadioGroup_GND->SetItemIndex(2);
                        w.Setup->ControlsForTests().ComboBox_RealGroundOptions->setCurrentIndex(2);
                        w.Setup->ControlsForTests().Edit_RadialsNumber->setText("0");
                    },
                    "Invalid Number of Radials in Environment panel."},
        RefusalCase{"NegativeSubstratePermittivity",
                    [](TForm_Main& w) {
                        w.Setup->ControlsForTests().RadioGroup_GND->SetItemIndex(3);
                        w.Setup->ControlsForTests().Edit_SDielr->setText("-3");
                    },
                    "Invalid Permittivity for substrate in Environment panel."},
        RefusalCase{"InfiniteSlabZeroWidth",
                    [](TForm_Main& w) {
                        w.Setup->ControlsForTests().RadioGroup_GND->SetItemIndex(3);
                        w.Setup->ControlsForTests().Edit_SlabLx->setText("0");
                    },
                    "Invalid slab width along X in Environment panel."},
        RefusalCase{"InputPowerZero",
                    [](TForm_Main& w) {
                        w.Setup->ControlsForTests().CheckBox_SetInputPower->setChecked(true);
                        w.Setup->ControlsForTests().Edit_SetInputPower->setText("0");
                    },
                    "Invalid Input Power in Excitation panel."},
        RefusalCase{"ZeroMajorAxis",
                    [](TForm_Main& w) {
                        w.Setup->ControlsForTests().RadioGroup_Excitation->SetItemIndex(1);
                        w.Setup->ControlsForTests().Edit_Emajor->setText("0");
                    },
                    "E-Field Major Axis cannot be zero in Excitation panel."},
        RefusalCase{"IncidentThetaNinetyOverSubstrate",
                    [](TForm_Main& w) {
                        w.Setup->ControlsForTests().RadioGroup_GND->SetItemIndex(3);
                        w.Setup->ControlsForTests().RadioGroup_Excitation->SetItemIndex(1);
                        w.Setup->ControlsForTests().Edit_IncTheta->setText("90.0");
                    },
                    "Theta angle for Incident Field cannot be 90 deg. Use 89.9 instead."},
        RefusalCase{
            "NegativeTolerance",
            [](TForm_Main& w) { w.Setup->ControlsForTests().Edit_QuadTol->setText("-0.1"); },
            "Invalid Tolerance in Settings panel."},
        RefusalCase{
            "NegativeInteractionDistance",
            [](TForm_Main& w) { w.Setup->ControlsForTests().Edit_InteractDist->setText("-0.1"); },
            "Invalid Interaction Distance in Settings panel."},
        RefusalCase{
            "NegativeThreshold",
            [](TForm_Main& w) { w.Setup->ControlsForTests().Edit_SizeThreshold->setText("-1"); },
            "Invalid Size Threshold in Settings panel."},
        RefusalCase{
            "ThresholdBeyond16Bits",
            [](TForm_Main& w) { w.Setup->ControlsForTests().Edit_SizeThreshold->setText("65536"); },
            "Invalid Size Threshold in Settings panel."},
        RefusalCase{
            "ZeroReferenceImpedance",
            [](TForm_Main& w) { w.Setup->ControlsForTests().Edit_RefImpedance->setText("0"); },
            "Invalid Reference Impedance in Settings panel."}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Accepted edge values ----

struct AcceptedCase {
    const char* name;
    Edit edit;
};

class AcceptedField : public SetupPageTest, public ::testing::WithParamInterface<AcceptedCase> {};

TEST_P(AcceptedField, PassesTheValidation)
{
    TForm_Main& w = Start();
    GetParam().edit(w);
    EXPECT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(AppSettings.ProjectModified, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedField,
    ::testing::Values(
        AcceptedCase{
            "NegativeDistance",
            [](TForm_Main& w) { w.Setup->ControlsForTests().Edit_Distance->setText("-1"); }},
        AcceptedCase{"LogStepOneAndAHalf",
                     [](TForm_Main& w) {
                         w.Setup->ControlsForTests().RadioGroup_FreqMode->SetItemIndex(2);
                         w.Setup->ControlsForTests().RadioGroup_LinLog->SetItemIndex(1);
                         w.Setup->ControlsForTests().Edit_FreqStep->setText("1.5");
                     }},
        AcceptedCase{"StartEqualsStop",
                     [](TForm_Main& w) {
                         w.Setup->ControlsForTests().RadioGroup_FreqMode->SetItemIndex(2);
                         w.Setup->ControlsForTests().Edit_FreqStart->setText("500");
                     }},
        AcceptedCase{"ZeroToleranceAndDistance",
                     [](TForm_Main& w) {
                         w.Setup->ControlsForTests().Edit_QuadTol->setText("0");
                         w.Setup->ControlsForTests().Edit_InteractDist->setText("0");
                         w.Setup->ControlsForTests().Edit_SizeThreshold->setText("0");
                     }},
        AcceptedCase{"ZeroRadialsWithoutScreen",
                     [](TForm_Main& w) {
                         w.Setup->ControlsForTests().RadioGroup_GND->SetItemIndex(2);
                         w.Setup->ControlsForTests().Edit_RadialsNumber->setText("0");
                     }},
        AcceptedCase{"ThetaNearNinetyOverSubstrate",
                     [](TForm_Main& w) {
                         w.Setup->ControlsForTests().RadioGroup_GND->SetItemIndex(3);
                         w.Setup->ControlsForTests().RadioGroup_Excitation->SetItemIndex(1);
                         w.Setup->ControlsForTests().Edit_IncTheta->setText("89.9");
                     }},
        AcceptedCase{"ThetaNinetyOverPerfectGround",
                     [](TForm_Main& w) {
                         w.Setup->ControlsForTests().RadioGroup_GND->SetItemIndex(1);
                         w.Setup->ControlsForTests().RadioGroup_Excitation->SetItemIndex(1);
                         w.Setup->ControlsForTests().Edit_IncTheta->setText("90");
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Texts that are no number, and numbers that would not be finite ----

using Arrange = std::function<void(SetupPage&)>;

struct NumberCase {
    const char* name;
    Arrange arrange;  // the modes under which Apply reads the field
    QLineEdit* SetupPageControls::*field;
    const char* message;
    bool frequency;  // 1e308 in the frequency unit (MHz) overflows in hertz
};

const Arrange kAsStarted = [](SetupPage&) {};
const Arrange kSweep = [](SetupPage& p) {
    p.ControlsForTests().RadioGroup_FreqMode->SetItemIndex(2);
};
const Arrange kPerfect = [](SetupPage& p) { p.ControlsForTests().RadioGroup_GND->SetItemIndex(1); };
const Arrange kReal = [](SetupPage& p) { p.ControlsForTests().RadioGroup_GND->SetItemIndex(2); };
const Arrange kRadials = [](SetupPage& p) {
    p.ControlsForTests().RadioGroup_GND->SetItemIndex(2);
    p.ControlsForTests().ComboBox_RealGroundOptions->setCurrentIndex(2);
    p.ComboBox_RealGroundOptionsChange();
};
const Arrange kSubstrate = [](SetupPage& p) {
    p.ControlsForTests().RadioGroup_GND->SetItemIndex(3);
};
const Arrange kFiniteSlab = [](SetupPage& p) {
    p.ControlsForTests().RadioGroup_GND->SetItemIndex(3);
    p.ControlsForTests().ComboBox_SlabType->setCurrentIndex(1);
    p.ComboBox_SlabTypeChange();
};
const Arrange kCustomPattern = [](SetupPage& p) {
    p.ControlsForTests().RadioGroup_FarField->SetItemIndex(3);
};
const Arrange kInputPower = [](SetupPage& p) {
    p.ControlsForTests().CheckBox_SetInputPower->setChecked(true);
};
const Arrange kIncident = [](SetupPage& p) {
    p.ControlsForTests().RadioGroup_Excitation->SetItemIndex(1);
};

class BadNumber : public SetupPageTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(BadNumber, NamesTheFieldFocusesItAndStoresNothing)
{
    const NumberCase& c = GetParam();
    TForm_Main& w = Start();
    AddWire();
    w.UpdateResultsState(0);
    w.UpdateResultsState(1);
    w.show();
    QApplication::setActiveWindow(&w);
    c.arrange(*w.Setup);
    QLineEdit* field = w.Setup->ControlsForTests().*c.field;
    const QString good = field->text();

    std::vector<const char*> texts = {"abc", "inf", "nan", "-inf", "1e309"};
    if (c.frequency)
        texts.push_back("1e308");
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        dialogs.shown.clear();
        AppSettings.ProjectModified = 0;
        Type(field, text);
        const AppSettingsBlock before = AppSettings;
        w.PageControl_Main->setCurrentIndex(4);
        w.Setup->ControlsForTests().Edit_RefImpedance->setFocus();

        EXPECT_FALSE(w.ApplyConfiguration(&w));

        EXPECT_EQ(ErrorTexts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(w.PageControl_Main->currentIndex(), 0);
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_TRUE(AppSettings == before);
        EXPECT_EQ(AppSettings.ProjectModified, 0);
        EXPECT_EQ(AppSettings.CurrentsDone, 1);
        EXPECT_FALSE(w.Undo1->isEnabled());
    }
    Type(field, good.toUtf8().constData());
    EXPECT_TRUE(w.ApplyConfiguration(&w));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, BadNumber,
    ::testing::Values(
        NumberCase{"FreqSingle", kAsStarted, &SetupPageControls::Edit_FreqSingle, kFreq, true},
        NumberCase{"FreqStart", kSweep, &SetupPageControls::Edit_FreqStart, kFreq, true},
        NumberCase{"FreqStep", kSweep, &SetupPageControls::Edit_FreqStep, kFreq, true},
        NumberCase{"FreqStop", kSweep, &SetupPageControls::Edit_FreqStop, kFreq, true},
        NumberCase{"FieldDielr", kAsStarted, &SetupPageControls::Edit_FieldDielr,
                   "Invalid Permittivity in Environment panel.", false},
        NumberCase{"FieldMagr", kAsStarted, &SetupPageControls::Edit_FieldMagr,
                   "Invalid Permeability in Environment panel.", false},
        NumberCase{"GHeight", kPerfect, &SetupPageControls::Edit_GHeight,
                   "Invalid Position for ground plane in Environment panel.", false},
        NumberCase{"GConduct", kReal, &SetupPageControls::Edit_GConduct,
                   "Invalid Conductivity for ground plane in Environment panel.", false},
        NumberCase{"GDielr", kReal, &SetupPageControls::Edit_GDielr,
                   "Invalid Permittivity for ground plane in Environment panel.", false},
        NumberCase{"RadialsNumber", kRadials, &SetupPageControls::Edit_RadialsNumber,
                   "Invalid Number of Radials in Environment panel.", false},
        NumberCase{"RadialsLength", kRadials, &SetupPageControls::Edit_RadialsLength,
                   "Invalid Length of Radials in Environment panel.", false},
        NumberCase{"RadialsRadius", kRadials, &SetupPageControls::Edit_RadialsRadius,
                   "Invalid Radius of Radials in Environment panel.", false},
        NumberCase{"SDielr", kSubstrate, &SetupPageControls::Edit_SDielr,
                   "Invalid Permittivity for substrate in Environment panel.", false},
        NumberCase{"SlabThickness", kSubstrate, &SetupPageControls::Edit_SlabThickness,
                   "Invalid slab thickness in Environment panel.", false},
        NumberCase{"SlabLx", kFiniteSlab, &SetupPageControls::Edit_SlabLx,
                   "Invalid slab width along X in Environment panel.", false},
        NumberCase{"SlabLy", kFiniteSlab, &SetupPageControls::Edit_SlabLy,
                   "Invalid slab width along Y in Environment panel.", false},
        NumberCase{"X0", kAsStarted, &SetupPageControls::Edit_X0,
                   "Invalid Origin in Far-Field panel.", false},
        NumberCase{"Z0", kAsStarted, &SetupPageControls::Edit_Z0,
                   "Invalid Origin in Far-Field panel.", false},
        NumberCase{"Distance", kAsStarted, &SetupPageControls::Edit_Distance,
                   "Invalid Distance in Far-Field panel.", false},
        NumberCase{"ThetaStart", kCustomPattern, &SetupPageControls::Edit_ThetaStart,
                   "Invalid Theta-Start in Far-Field panel.", false},
        NumberCase{"ThetaStep", kAsStarted, &SetupPageControls::Edit_ThetaStep,
                   "Invalid Theta-Step in Far-Field panel.", false},
        NumberCase{"ThetaStop", kCustomPattern, &SetupPageControls::Edit_ThetaStop,
                   "Invalid Theta-Stop in Far-Field panel.", false},
        NumberCase{"PhiStart", kCustomPattern, &SetupPageControls::Edit_PhiStart,
                   "Invalid Phi-Start in Far-Field panel.", false},
        NumberCase{"PhiStep", kAsStarted, &SetupPageControls::Edit_PhiStep,
                   "Invalid Phi-Step in Far-Field panel.", false},
        NumberCase{"PhiStop", kCustomPattern, &SetupPageControls::Edit_PhiStop,
                   "Invalid Phi-Stop in Far-Field panel.", false},
        NumberCase{"Yf", kAsStarted, &SetupPageControls::Edit_Yf,
                   "Invalid Origin in Near-Field panel.", false},
        NumberCase{"Xstart", kAsStarted, &SetupPageControls::Edit_Xstart,
                   "Invalid X-Start in Near-Field panel.", false},
        NumberCase{"Ystep", kAsStarted, &SetupPageControls::Edit_Ystep,
                   "Invalid Y-Step in Near-Field panel.", false},
        NumberCase{"Zstop", kAsStarted, &SetupPageControls::Edit_Zstop,
                   "Invalid Z-Stop in Near-Field panel.", false},
        NumberCase{"SetInputPower", kInputPower, &SetupPageControls::Edit_SetInputPower,
                   "Invalid Input Power in Excitation panel.", false},
        NumberCase{"Emajor", kIncident, &SetupPageControls::Edit_Emajor,
                   "Invalid E-Field Major Axis in Excitation panel.", false},
        NumberCase{"AxialRatio", kIncident, &SetupPageControls::Edit_AxialRatio,
                   "Invalid Axial Ratio in Excitation panel.", false},
        NumberCase{"DeltaRef", kIncident, &SetupPageControls::Edit_DeltaRef,
                   "Invalid Phase Reference in Excitation panel.", false},
        NumberCase{"IncPhi", kIncident, &SetupPageControls::Edit_IncPhi,
                   "Invalid Phi angle of Incident Field in Excitation panel.", false},
        NumberCase{"IncTheta", kIncident, &SetupPageControls::Edit_IncTheta,
                   "Invalid Theta angle of Incident Field in Excitation panel.", false},
        NumberCase{"Gamma", kIncident, &SetupPageControls::Edit_Gamma,
                   "Invalid Gamma angle of Incident Field in Excitation panel.", false},
        NumberCase{"QuadTol", kAsStarted, &SetupPageControls::Edit_QuadTol,
                   "Invalid Tolerance in Settings panel.", false},
        NumberCase{"InteractDist", kAsStarted, &SetupPageControls::Edit_InteractDist,
                   "Invalid Interaction Distance in Settings panel.", false},
        NumberCase{"SizeThreshold", kAsStarted, &SetupPageControls::Edit_SizeThreshold,
                   "Invalid Size Threshold in Settings panel.", false},
        NumberCase{"RefImpedance", kAsStarted, &SetupPageControls::Edit_RefImpedance,
                   "Invalid Reference Impedance in Settings panel.", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The axes of the near field are named by the coordinate system, and a list
// line that is no number refuses the whole list.
TEST_F(SetupPageTest, BadNumbersOfListsAndNamedAxes)
{
    TForm_Main& w = Start();
    w.Setup->ControlsForTests().RadioGroup_NearField->SetItemIndex(2);
    Type(w.Setup->ControlsForTests().Edit_Zstep, "nan");
    EXPECT_FALSE(w.ApplyConfiguration(&w));
    Type(w.Setup->ControlsForTests().Edit_Zstep, "1");
    w.Setup->ControlsForTests().RadioGroup_FreqMode->SetItemIndex(1);
    w.Setup->ControlsForTests().Memo_FreqList->setPlainText("100\n\n300");
    EXPECT_FALSE(w.ApplyConfiguration(&w));
    w.Setup->ControlsForTests().Memo_FreqList->setPlainText("100\n1e308");
    const AppSettingsBlock before = AppSettings;
    EXPECT_FALSE(w.ApplyConfiguration(&w));
    EXPECT_TRUE(AppSettings == before);
    EXPECT_EQ(ErrorTexts(), (QStringList{QStringLiteral("Invalid Phi-Step in Near-Field panel."),
                                         QString::fromUtf8(kFreq), QString::fromUtf8(kFreq)}));
}

// ---- Frequencies stored ----

struct FrequencyCase {
    const char* name;
    Edit edit;
    std::vector<double> megahertz;
    const char* memo;  // nullptr: not checked
};

class StoredFrequencies : public SetupPageTest,
                          public ::testing::WithParamInterface<FrequencyCase> {};

TEST_P(StoredFrequencies, FollowTheMode)
{
    const FrequencyCase& c = GetParam();
    TForm_Main& w = Start();
    c.edit(w);
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    ASSERT_EQ(AppSettings.FrequencyCount, c.megahertz.size());
    ASSERT_EQ(AppSettings.Frequencies.size(), c.megahertz.size());
    double highest = 0.0;
    for (std::size_t i = 0; i < c.megahertz.size(); ++i) {
        EXPECT_DOUBLE_EQ(AppSettings.Frequencies[i], c.megahertz[i] * 1e6) << i;
        highest = std::max(highest, c.megahertz[i] * 1e6);
    }
    EXPECT_DOUBLE_EQ(AppSettings.MaxWaveNumber,
                     2 * std::numbers::pi * highest * std::sqrt(kEpsilon0 * kMu0));
    if (c.memo) {
        EXPECT_EQ(S(w.Setup->ControlsForTests().Memo_FreqList->toPlainText()), c.memo);
    }
    // The calculator pages list the new frequencies from the first one on.
    EXPECT_EQ(w.ComboBox_TunerFreq->count(), static_cast<int>(c.megahertz.size()));
    EXPECT_EQ(w.ComboBox_LineFreq->currentIndex(), 0);
    EXPECT_EQ(AppSettings.SelectedFrequencyIndex, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredFrequencies,
    ::testing::Values(
        FrequencyCase{
            "Single",
            [](TForm_Main& w) { w.Setup->ControlsForTests().Edit_FreqSingle->setText("150"); },
            {150},
            nullptr},
        FrequencyCase{"List",
                      [](TForm_Main& w) {
                          w.Setup->ControlsForTests().RadioGroup_FreqMode->SetItemIndex(1);
                          w.Setup->ControlsForTests().Memo_FreqList->setPlainText("144\n432.5\n");
                      },
                      {144, 432.5},
                      "144\n432.5\n"},
        FrequencyCase{
            "LinearSweep",
            [](TForm_Main& w) { w.Setup->ControlsForTests().RadioGroup_FreqMode->SetItemIndex(2); },
            {100, 200, 300, 400, 500},
            "100\n200\n300\n400\n500"},
        FrequencyCase{"LinearSweepClosedByTheStop",
                      [](TForm_Main& w) {
                          w.Setup->ControlsForTests().RadioGroup_FreqMode->SetItemIndex(2);
                          w.Setup->ControlsForTests().Edit_FreqStop->setText("450");
                      },
                      {100, 200, 300, 400, 450},
                      "100\n200\n300\n400\n450"},
        FrequencyCase{"LogarithmicSweep",
                      [](TForm_Main& w) {
                          w.Setup->ControlsForTests().RadioGroup_FreqMode->SetItemIndex(2);
                          w.Setup->ControlsForTests().RadioGroup_LinLog->SetItemIndex(1);
                          w.Setup->ControlsForTests().Edit_FreqStart->setText("1");
                          w.Setup->ControlsForTests().Edit_FreqStep->setText("2");
                          w.Setup->ControlsForTests().Edit_FreqStop->setText("10");
                      },
                      {1, 2, 4, 8},
                      "1\n2\n4\n8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupPageTest, SweepIsStoredInHertzWithALogFactorAsTyped)
{
    TForm_Main& w = Start();
    w.Setup->ControlsForTests().RadioGroup_FreqMode->SetItemIndex(2);
    w.Setup->ControlsForTests().RadioGroup_LinLog->SetItemIndex(1);
    Type(w.Setup->ControlsForTests().Edit_FreqStart, "1");
    Type(w.Setup->ControlsForTests().Edit_FreqStep, "2");
    Type(w.Setup->ControlsForTests().Edit_FreqStop, "10");
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_EQ(AppSettings.FrequencyMode, 2);
    EXPECT_EQ(AppSettings.SweepLog, 1);
    EXPECT_DOUBLE_EQ(AppSettings.FreqStart, 1e6);
    EXPECT_DOUBLE_EQ(AppSettings.FreqStep, 2.0);
    EXPECT_DOUBLE_EQ(AppSettings.FreqStop, 1e7);
}

// ---- Near-field counts ----

struct CountCase {
    const char* name;
    const char* start;
    const char* step;
    const char* stop;
    int count;
};

class NearFieldCount : public SetupPageTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(NearFieldCount, ReachesTheStop)
{
    const CountCase& c = GetParam();
    TForm_Main& w = Start();
    Type(w.Setup->ControlsForTests().Edit_Ystart, c.start);
    Type(w.Setup->ControlsForTests().Edit_Ystep, c.step);
    Type(w.Setup->ControlsForTests().Edit_Ystop, c.stop);
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_EQ(AppSettings.NearYCount, c.count);
    EXPECT_EQ(AppSettings.NearXCount, 1);  // an unchanged axis keeps its count
}

INSTANTIATE_TEST_SUITE_P(Cases, NearFieldCount,
                         ::testing::Values(CountCase{"ZeroToPointThree", "0", "0.1", "0.3", 4},
                                           CountCase{"ZeroToOne", "0", "0.1", "1", 11},
                                           CountCase{"OnePoint", "2", "1", "2", 1},
                                           CountCase{"StepBeyondTheStop", "0", "5", "3", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupPageTest, AnglesAndLengthsAreStoredInRadiansAndMetres)
{
    TForm_Main& w = Start();
    AppSettings.LengthUnitIndex = 1;  // mm
    SetLengthUnit(AppSettings);
    w.Setup->ControlsForTests().RadioGroup_NearField->SetItemIndex(2);
    Type(w.Setup->ControlsForTests().Edit_Xstart, "500");
    Type(w.Setup->ControlsForTests().Edit_Xstep, "500");
    Type(w.Setup->ControlsForTests().Edit_Xstop, "1000");
    Type(w.Setup->ControlsForTests().Edit_Ystart, "0");
    Type(w.Setup->ControlsForTests().Edit_Ystep, "45");
    Type(w.Setup->ControlsForTests().Edit_Ystop, "90");
    w.Setup->ControlsForTests().RadioGroup_FarField->SetItemIndex(3);
    Type(w.Setup->ControlsForTests().Edit_ThetaStep, "10");
    w.Setup->ControlsForTests().RadioGroup_GND->SetItemIndex(1);
    Type(w.Setup->ControlsForTests().Edit_GHeight, "250");
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_DOUBLE_EQ(AppSettings.NearXStop, 1.0);
    EXPECT_EQ(AppSettings.NearXCount, 2);
    EXPECT_DOUBLE_EQ(AppSettings.NearYStep, std::numbers::pi / 4);
    EXPECT_EQ(AppSettings.NearYCount, 3);
    EXPECT_DOUBLE_EQ(AppSettings.ThetaStep, std::numbers::pi / 18);
    EXPECT_DOUBLE_EQ(AppSettings.GroundHeight, 0.25);
    EXPECT_DOUBLE_EQ(AppSettings.GroundZ, 0.25);
    EXPECT_EQ(AppSettings.EnvironmentKind, 1);
}

// ---- Results dropped ----

struct DropCase {
    const char* name;
    Edit edit;
    int currents, farField, nearE, nearH, ngfReady;
};

class DroppedResults : public SetupPageTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DroppedResults, AreExactlyThoseTheChangeInvalidates)
{
    const DropCase& c = GetParam();
    TForm_Main& w = Start();
    AddWire();
    c.edit(w);
    MarkAllResultsDone();
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_EQ(AppSettings.CurrentsDone, c.currents);
    EXPECT_EQ(AppSettings.FarFieldDone, c.farField);
    EXPECT_EQ(AppSettings.NearEDone, c.nearE);
    EXPECT_EQ(AppSettings.NearHDone, c.nearH);
    EXPECT_EQ(AppSettings.NgfReady, c.ngfReady);
    EXPECT_EQ(AppSettings.ProjectModified, 1);
}

// Stored factors stay only while the option is on: the cases that keep them
// tick it first and apply.
void KeepFactors(TForm_Main& w)
{
    w.Setup->ControlsForTests().CheckBox_NGF->setChecked(true);
    ASSERT_TRUE(w.ApplyConfiguration(&w));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DroppedResults,
    ::testing::Values(
        DropCase{"NoEdit", [](TForm_Main& w) { KeepFactors(w); }, 1, 1, 1, 1, 1},
        DropCase{"ThetaStepDropsTheFarField",
                 [](TForm_Main& w) {
                     KeepFactors(w);
                     w.Setup->ControlsForTests().Edit_ThetaStep->setText("10");
                 },
                 1, 0, 1, 1, 1},
        DropCase{"NearOriginDropsBothNearFields",
                 [](TForm_Main& w) {
                     KeepFactors(w);
                     w.Setup->ControlsForTests().Edit_Yf->setText("0.5");
                 },
                 1, 1, 0, 0, 1},
        DropCase{"ExcitationSwitchDropsAll",
                 [](TForm_Main& w) {
                     KeepFactors(w);
                     w.Setup->ControlsForTests().RadioGroup_Excitation->SetItemIndex(1);
                 },
                 0, 0, 0, 0, 0},
        DropCase{"IncidentAngleKeepsTheFactors",
                 [](TForm_Main& w) {
                     w.Setup->ControlsForTests().RadioGroup_Excitation->SetItemIndex(1);
                     KeepFactors(w);
                     w.Setup->ControlsForTests().Edit_IncPhi->setText("30");
                 },
                 0, 0, 0, 0, 1},
        DropCase{"ConductivityUnderIncidentFieldDropsTheFactors",
                 [](TForm_Main& w) {
                     w.Setup->ControlsForTests().RadioGroup_Excitation->SetItemIndex(1);
                     w.Setup->ControlsForTests().RadioGroup_GND->SetItemIndex(2);
                     KeepFactors(w);
                     w.Setup->ControlsForTests().Edit_GConduct->setText("0.01");
                 },
                 0, 0, 0, 0, 0},
        DropCase{"MediumDropsAll",
                 [](TForm_Main& w) {
                     KeepFactors(w);
                     w.Setup->ControlsForTests().Edit_FieldDielr->setText("2");
                 },
                 0, 0, 0, 0, 0},
        DropCase{"ReferenceImpedanceDropsNothing",
                 [](TForm_Main& w) {
                     KeepFactors(w);
                     w.Setup->ControlsForTests().Edit_RefImpedance->setText("75");
                 },
                 1, 1, 1, 1, 1},
        DropCase{"ReferenceImpedanceRetypedDropsNothing",
                 [](TForm_Main& w) {
                     KeepFactors(w);
                     w.Setup->ControlsForTests().Edit_RefImpedance->setText("50.0");
                 },
                 1, 1, 1, 1, 1},
        DropCase{"AccuracyDropsAll",
                 [](TForm_Main& w) {
                     KeepFactors(w);
                     w.Setup->ControlsForTests().Edit_SizeThreshold->setText("3000");
                 },
                 0, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupPageTest, UntickingStoredFactorsDeletesTheirFile)
{
    TForm_Main& w = Start();
    AddWire();
    w.Setup->ControlsForTests().CheckBox_NGF->setChecked(true);
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    MarkAllResultsDone();
    Touch(QStringLiteral("ngf.tmp"));
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_TRUE(Exists(QStringLiteral("ngf.tmp")));
    EXPECT_EQ(AppSettings.NgfReady, 1);

    w.Setup->ControlsForTests().CheckBox_NGF->setChecked(false);
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_FALSE(Exists(QStringLiteral("ngf.tmp")));
    EXPECT_EQ(AppSettings.NgfReady, 0);
    EXPECT_EQ(AppSettings.CurrentsDone, 0);
    EXPECT_EQ(AppSettings.NgfEnabled, 0);
}

TEST_F(SetupPageTest, RetypedReferenceImpedanceKeepsItsValue)
{
    TForm_Main& w = Start();
    Type(w.Setup->ControlsForTests().Edit_RefImpedance, "50.0");
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_DOUBLE_EQ(AppSettings.RefImpedance, 50.0);
    Type(w.Setup->ControlsForTests().Edit_RefImpedance, "75");
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_DOUBLE_EQ(AppSettings.RefImpedance, 75.0);
}

// ---- Undo snapshot and repeated Apply ----

TEST_F(SetupPageTest, SecondApplyWithoutEditsChangesNothing)
{
    TForm_Main& w = Start();
    AddWire();
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_FALSE(w.Undo1->isEnabled());  // the page matched the defaults
    w.UpdateResultsState(1);
    AppSettings.ProjectModified = 0;
    const AppSettingsBlock before = AppSettings;
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_TRUE(AppSettings == before);  // the project stays unmodified
    EXPECT_FALSE(w.Undo1->isEnabled());
    EXPECT_FALSE(w.ToolButton_Undo->isEnabled());
}

TEST_F(SetupPageTest, DecimalCommaPageMatchesTheStoredSettingsAtStart)
{
    ScopedDecimalSymbol comma(QStringLiteral(","));
    TForm_Main& w = Start();
    AddWire();
    w.UpdateResultsState(0);
    w.UpdateResultsState(1);
    ASSERT_EQ(S(w.Setup->ControlsForTests().Edit_QuadTol->text()), "0,1");
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_EQ(AppSettings.CurrentsDone, 1);
    EXPECT_FALSE(w.Undo1->isEnabled());
    EXPECT_DOUBLE_EQ(AppSettings.QuadTolerance, 0.001);
}

struct SnapshotCase {
    const char* name;
    Edit edit;
    bool snapshot;
};

class UndoSnapshot : public SetupPageTest, public ::testing::WithParamInterface<SnapshotCase> {};

TEST_P(UndoSnapshot, IsWrittenForFrequenciesMediumAndEnvironment)
{
    TForm_Main& w = Start();
    GetParam().edit(w);
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_EQ(w.Undo1->isEnabled(), GetParam().snapshot);
    EXPECT_EQ(w.ToolButton_Undo->isEnabled(), GetParam().snapshot);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UndoSnapshot,
    ::testing::Values(
        SnapshotCase{
            "Frequency",
            [](TForm_Main& w) { w.Setup->ControlsForTests().Edit_FreqSingle->setText("144"); },
            true},
        SnapshotCase{
            "Mode",
            [](TForm_Main& w) { w.Setup->ControlsForTests().RadioGroup_FreqMode->SetItemIndex(2); },
            true},
        SnapshotCase{
            "Medium",
            [](TForm_Main& w) { w.Setup->ControlsForTests().Edit_FieldMagr->setText("2"); }, true},
        SnapshotCase{
            "Environment",
            [](TForm_Main& w) { w.Setup->ControlsForTests().RadioGroup_GND->SetItemIndex(1); },
            true},
        SnapshotCase{"FarFieldOnly",
                     [](TForm_Main& w) { w.Setup->ControlsForTests().Edit_Distance->setText("3"); },
                     false},
        SnapshotCase{"OptionsOnly",
                     [](TForm_Main& w) {
                         w.Setup->ControlsForTests().CheckBox_TakeLoads->setChecked(false);
                     },
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupPageTest, ApplyWithoutSnapshotStillDropsTheResults)
{
    TForm_Main& w = Start();
    AddWire();
    MarkAllResultsDone();
    Type(w.Setup->ControlsForTests().Edit_FreqSingle, "144");
    ASSERT_TRUE(w.ApplyConfiguration(&w, false));
    EXPECT_FALSE(w.Undo1->isEnabled());
    EXPECT_EQ(AppSettings.CurrentsDone, 0);
    EXPECT_EQ(AppSettings.NgfReady, 0);
    EXPECT_DOUBLE_EQ(AppSettings.Frequencies.front(), 144e6);
}

// ---- Ground connections ----

TEST_F(SetupPageTest, GroundConnectionsFollowTheEnvironment)
{
    TForm_Main& w = Start();
    AddWire();  // from the origin upwards
    w.Setup->ControlsForTests().RadioGroup_GND->SetItemIndex(1);
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_EQ(ModelGNDConnectList->Count(), 1);
    Type(w.Setup->ControlsForTests().Edit_GHeight, "0.5");  // the plane leaves the wire's end
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_EQ(ModelGNDConnectList->Count(), 0);
    Type(w.Setup->ControlsForTests().Edit_GHeight, "0");
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_EQ(ModelGNDConnectList->Count(), 1);
    w.Setup->ControlsForTests().RadioGroup_GND->SetItemIndex(0);
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_EQ(ModelGNDConnectList->Count(), 0);
    w.Setup->ControlsForTests().RadioGroup_GND->SetItemIndex(2);
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_EQ(ModelGNDConnectList->Count(), 1);
    EXPECT_DOUBLE_EQ(AppSettings.GroundZ, 0.0);
}

TEST_F(SetupPageTest, SubstrateTakesTheSlabPermittivityForTheWaveNumber)
{
    TForm_Main& w = Start();
    w.Setup->ControlsForTests().RadioGroup_GND->SetItemIndex(3);
    Type(w.Setup->ControlsForTests().Edit_SDielr, "4");
    Type(w.Setup->ControlsForTests().Edit_SlabThickness, "0.002");
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_DOUBLE_EQ(AppSettings.HostEpsR, 4.0);
    EXPECT_DOUBLE_EQ(AppSettings.GroundZ, -0.002);
    EXPECT_DOUBLE_EQ(AppSettings.MaxWaveNumber,
                     6.283185307179586 * std::sqrt(4.0 * kEpsilon0 * kMu0) * 3e8);
    w.Setup->ControlsForTests().RadioGroup_GND->SetItemIndex(0);
    ASSERT_TRUE(w.ApplyConfiguration(&w));
    EXPECT_DOUBLE_EQ(AppSettings.HostEpsR, 1.0);
}

// ---- Triggers ----

struct PageCase {
    int page;
    bool applies;
};

class PageTrigger : public SetupPageTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageTrigger, RunsApplyOnlyForWorkspaceTunerAndFeeder)
{
    TForm_Main& w = Start();
    w.PageControl_Main->setCurrentIndex(0);
    Type(w.Setup->ControlsForTests().Edit_Distance, "0");
    SelectPage(GetParam().page);
    if (GetParam().applies) {
        EXPECT_EQ(ErrorTexts(),
                  QStringList{QStringLiteral("Invalid Distance in Far-Field panel.")});
        EXPECT_EQ(w.PageControl_Main->currentIndex(), 0);
    } else {
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_EQ(w.PageControl_Main->currentIndex(), GetParam().page);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PageTrigger,
                         ::testing::Values(PageCase{1, true}, PageCase{2, true}, PageCase{3, true},
                                           PageCase{4, false}, PageCase{5, false}),
                         [](const auto& info) { return "Page" + std::to_string(info.param.page); });

TEST_F(SetupPageTest, GoingFromTunerToFeederAppliesAgain)
{
    TForm_Main& w = Start();
    SelectPage(2);
    Type(w.Setup->ControlsForTests().Edit_PhiStep, "10");
    SelectPage(3);
    EXPECT_DOUBLE_EQ(AppSettings.PhiStep, std::numbers::pi / 18);
}

// Apply marks the project modified only when it stored a change: opening
// menus and pages of an untouched project leaves it unmodified.
TEST_F(SetupPageTest, OnlyAChangedSettingMarksTheProjectModified)
{
    TForm_Main& w = Start();
    AddWire();
    ASSERT_EQ(AppSettings.ProjectModified, 0);
    for (QMenu* menu : {w.File1, w.Edit1, w.Draw1, w.Tools1, w.Simulate1, w.Results1}) {
        menu->popup(QPoint(10, 10));
        QCoreApplication::processEvents();
        menu->close();
    }
    for (int page : {1, 2, 3, 1})
        SelectPage(page);
    EXPECT_EQ(AppSettings.ProjectModified, 0);
    EXPECT_TRUE(dialogs.shown.empty());

    SelectPage(0);
    Type(w.Setup->ControlsForTests().Edit_RefImpedance, "75");
    w.File1->popup(QPoint(10, 10));
    QCoreApplication::processEvents();
    w.File1->close();
    EXPECT_EQ(AppSettings.ProjectModified, 1);
    EXPECT_DOUBLE_EQ(AppSettings.RefImpedance, 75.0);
}

TEST_F(SetupPageTest, RefusedPressDoesNotReachItsButton)
{
    TForm_Main& w = Start();
    AddWire();
    w.UpdateResultsState(0);
    int runs = 0;
    QObject::connect(w.Simulate_RunALL, &QAction::triggered, [&runs] { ++runs; });
    Type(w.Setup->ControlsForTests().Edit_FieldDielr, "-1");
    EXPECT_FALSE(Press(w.ToolButton_RunALL));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(ErrorTexts(),
              QStringList{QStringLiteral("Invalid Permittivity in Environment panel.")});
    EXPECT_DOUBLE_EQ(AppSettings.MediumEpsR, 1.0);

    Type(w.Setup->ControlsForTests().Edit_FieldDielr, "2");
    EXPECT_TRUE(Press(w.ToolButton_RunALL));
    EXPECT_EQ(runs, 1);
    EXPECT_DOUBLE_EQ(AppSettings.MediumEpsR, 2.0);
}

TEST_F(SetupPageTest, PressWithATextThatIsNoNumberIsSwallowed)
{
    TForm_Main& w = Start();
    int opens = 0;
    QObject::connect(w.File_Open, &QAction::triggered, [&opens] { ++opens; });
    Type(w.Setup->ControlsForTests().Edit_X0, "x");
    EXPECT_FALSE(Press(w.ToolButton_Open));
    EXPECT_EQ(opens, 0);
    EXPECT_EQ(ErrorTexts().size(), 1);
}

TEST_F(SetupPageTest, ButtonsOutsideTheListDoNotApply)
{
    TForm_Main& w = Start();
    Type(w.Setup->ControlsForTests().Edit_FieldDielr, "-1");
    Press(w.ToolButton6);
    Press(w.ToolButton_Help);
    Press(w.ToolButton_Center);
    // Only the user guide's own box: the guide is not in the work folder.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].text.contains("VELMOR User Guide.pdf\" is not installed"));
    EXPECT_EQ(AppSettings.ProjectModified, 0);
}

TEST_F(SetupPageTest, MenuOfARefusedPageClosesAgain)
{
    TForm_Main& w = Start();
    Type(w.Setup->ControlsForTests().Edit_PhiStep, "0");
    w.Simulate1->popup(QPoint(10, 10));
    QCoreApplication::processEvents();
    EXPECT_EQ(ErrorTexts(), QStringList{QStringLiteral("Invalid Phi-Step in Far-Field panel.")});
    EXPECT_FALSE(w.Simulate1->isVisible());

    Type(w.Setup->ControlsForTests().Edit_PhiStep, "10");
    w.Results1->popup(QPoint(10, 10));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.Results1->isVisible());
    EXPECT_DOUBLE_EQ(AppSettings.PhiStep, std::numbers::pi / 18);
    w.Results1->close();

    // View and Help do not apply.
    Type(w.Setup->ControlsForTests().Edit_PhiStep, "20");
    w.View1->popup(QPoint(10, 10));
    QCoreApplication::processEvents();
    w.View1->close();
    EXPECT_DOUBLE_EQ(AppSettings.PhiStep, std::numbers::pi / 18);
}

}  // namespace
