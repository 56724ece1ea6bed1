/*
 * Types into the feeder half of the calculator pages and compares what the result edits and
 * AppSettings hold afterwards. No test here asks for a calculation by name: changing an edit or
 * choosing a cable row is enough, so the order of the entries decides which states are calculated
 * on the way. Results are mostly compared as displayed text, while settings are compared as
 * numbers in base units. Several tests provoke a failure halfway, to pin down which outputs and
 * settings were already written at that point.
 */
#include "calculator_test_support.h"

#include "model/Helpers.h"
#include "settings/DisplayUnits.h"

#include <QLabel>

namespace {

// The edit is held as a pointer to member, so a table can be written without a page object and is
// bound to one only when it is checked.
struct TextCase {
    const char* name;
    QLineEdit* CalculatorPages::*edit;
    const char* text;
};

// The text is compared exactly, so a change in rounding or number format fails as well as a change
// in value. EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the trace
// says which row it was.
void ExpectTexts(const CalculatorPages& pages, std::initializer_list<TextCase> cases)
{
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ((pages.*c.edit)->text().toStdString(), c.text);
    }
}

}  // namespace

// "Custom lossless line", Z0 50, velocity factor 1, 1 m, load 50 + j0,
// 1000 W at 300 MHz.
TEST_F(CalculatorPagesTest, FeederDefaultsAreALosslessMatchedLine)
{
    // The wavelength is 299792458 / 3e8 = 0.999308 m, so 1 m is 1.00069 wavelengths or 360.249
    // degrees. A matched load reflects nothing, which makes the return loss infinite and its text
    // INF.
    ExpectTexts(*pages, {
                            {"zc", &CalculatorPages::Edit_CharacteristicZ0, "50 + j 0"},
                            {"loss", &CalculatorPages::Edit_Att, "0"},
                            {"total loss", &CalculatorPages::Edit_TotalAtt, "0"},
                            {"true vf", &CalculatorPages::Edit_TrueVF, "1"},
                            {"wavelengths", &CalculatorPages::Edit_TrueLengthWL, "1.00069"},
                            {"degrees", &CalculatorPages::Edit_TrueLengthDeg, "360.249"},
                            {"load", &CalculatorPages::Edit_LineZload, "50 + j 0"},
                            {"load magnitude", &CalculatorPages::Edit_LineAbsZload, "50"},
                            {"load angle", &CalculatorPages::Edit_LinePhaseZload, "0"},
                            {"load rho", &CalculatorPages::Edit_LineRHOload, "0"},
                            {"load vswr", &CalculatorPages::Edit_LineVSWRload, "1"},
                            {"load return loss", &CalculatorPages::Edit_LineRLload, "INF"},
                            {"input", &CalculatorPages::Edit_LineZin, "50 + j 0"},
                            {"input return loss", &CalculatorPages::Edit_LineRLin, "INF"},
                            {"line loss", &CalculatorPages::Edit_LineLoss, "0"},
                            {"transformer loss", &CalculatorPages::Edit_LineBalunLoss, "0"},
                            {"total", &CalculatorPages::Edit_TotalFeederLoss, "0"},
                            {"power at load", &CalculatorPages::Edit_LinePowerAtLoad, "1000"},
                        });
}

// Row 2 (RLGC model: K0 0, K1 1e-6, K2 5e-12, Z0 50, velocity factor 0.66),
// 10 m at 300 MHz into 50 + j0, 1000 W, lengths in metres.
TEST_F(CalculatorPagesTest, RlgcLineGivesTheKnownFigures)
{
    // The constants named above are not typed in this test: choosing the row supplies them, and
    // only the length is entered by hand.
    Choose(pages->ComboBox_CableType, 2);
    pages->Edit_LineLength->setText(QStringLiteral("10"));
    // The figures hang together: 1.88172 dB per 100 m gives 0.188172 dB over 10 m, which leaves
    // 10^-0.0188172 = 0.957597 of the 1000 W at the load and 42.4029 W in the line. The length is
    // 10 / (0.999308 * 0.659862) = 15.1652 wavelengths.
    ExpectTexts(*pages,
                {
                    {"zc", &CalculatorPages::Edit_CharacteristicZ0, "50.0105 - j 0.00955722"},
                    {"loss", &CalculatorPages::Edit_Att, "1.88172"},
                    {"total loss", &CalculatorPages::Edit_TotalAtt, "0.188172"},
                    {"true vf", &CalculatorPages::Edit_TrueVF, "0.659862"},
                    {"wavelengths", &CalculatorPages::Edit_TrueLengthWL, "15.1652"},
                    {"degrees", &CalculatorPages::Edit_TrueLengthDeg, "5459.46"},
                    {"input", &CalculatorPages::Edit_LineZin, "50.0233 - j 0.00521196"},
                    {"line loss", &CalculatorPages::Edit_LineLoss, "42.4029"},
                    {"power at load", &CalculatorPages::Edit_LinePowerAtLoad, "957.597"},
                });
    EXPECT_EQ(AppSettings.CableType, 2);
    EXPECT_DOUBLE_EQ(AppSettings.LineLength, 10.0);
    EXPECT_DOUBLE_EQ(AppSettings.LineK1, 1e-6);

    // A load equal to the complex Zc is a match.
    pages->RadioGroup_LineLoadType->SetItemIndex(1);
    // The typed values are Zc rounded to six digits, so Rho can't be expected to be exactly 0. An
    // error of up to 0.00005 ohm over a sum of about 100 ohms gives 5e-7, just inside the bound of
    // 1e-6.
    pages->Edit_LineRL->setText(QStringLiteral("50.0105"));
    pages->Edit_LineXL->setText(QStringLiteral("-0.00955722"));
    EXPECT_LT(TextToFloat(pages->Edit_LineRHOload->text()), 1e-6);
}

// Row 1, loss points 1 dB at 10 MHz and 4 dB at 160 MHz: exponent 0.5, so
// 2 dB per 100 m at 40 MHz; a loss point of 0 makes the line lossless.
TEST_F(CalculatorPagesTest, LossCurveFollowsThePowerLawThroughItsPoints)
{
    // The calculation frequency comes from the page's list, so the list has to be refilled after
    // the settings change and before the figures are read.
    AppSettings.Frequencies = {4e7};
    pages->RefillFrequencyLists();
    Choose(pages->ComboBox_CableType, 1);
    pages->Edit_Att1->setText(QStringLiteral("1"));
    pages->Edit_AttFreq1->setText(QStringLiteral("10"));
    pages->Edit_Att2->setText(QStringLiteral("4"));
    pages->Edit_AttFreq2->setText(QStringLiteral("160"));
    pages->Edit_LineLength->setText(QStringLiteral("100"));
    // With 100 m of line the loss per 100 m and the total loss are the same number.
    EXPECT_EQ(pages->Edit_Att->text(), "2");
    EXPECT_EQ(pages->Edit_TotalAtt->text(), "2");
    EXPECT_EQ(pages->Edit_TrueVF->text(), "0.65");
    // The edit takes MHz while the setting holds Hz, so 160 becomes 1.6e8.
    EXPECT_DOUBLE_EQ(AppSettings.AttFreq2, 1.6e8);
    EXPECT_NE(pages->Edit_LineLoss->text(), "0");
    // A zero can't be put through the logarithm of the power law, so this checks the lossless
    // path: the loss goes to 0 and the characteristic impedance is purely real.
    pages->Edit_Att2->setText(QStringLiteral("0"));
    EXPECT_EQ(pages->Edit_Att->text(), "0");
    EXPECT_EQ(pages->Edit_TotalAtt->text(), "0");
    EXPECT_EQ(pages->Edit_CharacteristicZ0->text(), "50 + j 0");
    EXPECT_LT(TextToFloat(pages->Edit_LineLoss->text()), 1e-9);
}

// A failure ends the calculation silently; the feeder's settings are stored
// only once its line constants are finite.
TEST_F(CalculatorPagesTest, AFailedFeederCalculationKeepsTheLastLine)
{
    struct Case {
        const char* name;
        int cable;
        QLineEdit* CalculatorPages::*edit;
        const char* text;
        bool stored;  // the entries are stored (the failure lies after the line)
    };
    // The two loss points set an exponent log(a2 / a1) / log(f2 / f1). Equal frequencies make its
    // divisor 0, a zero frequency makes it infinite, and losses of opposite signs have no real
    // logarithm. The transformer ratio is used only after the line constants are known, hence the
    // single true.
    const Case cases[] = {
        {"zero velocity factor", 0, &CalculatorPages::Edit_VelocityFactor, "0", false},
        {"no number", 0, &CalculatorPages::Edit_LineLength, "1..", false},
        {"equal loss frequencies", 1, &CalculatorPages::Edit_AttFreq2, "1", false},
        {"zero loss frequency", 1, &CalculatorPages::Edit_AttFreq1, "0", false},
        {"losses of opposite signs", 1, &CalculatorPages::Edit_Att2, "-1", false},
        {"zero rlgc impedance", 2, &CalculatorPages::Edit_NominalZ0, "0", false},
        {"zero transformer ratio", 0, &CalculatorPages::Edit_LineBalunFactor, "0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the bad text of the preceding case with the stored entries, so each case starts
        // from a line that calculates.
        pages->RestoreFromSettings();
        Choose(pages->ComboBox_CableType, c.cable);
        pages->Edit_LineLength->setText(QStringLiteral("2"));
        // A copy taken after the good entries, because AppSettings itself is what the failing
        // entry might change.
        const AppSettingsBlock before = AppSettings;
        const QString zc = pages->Edit_CharacteristicZ0->text();
        const QString zin = pages->Edit_LineZin->text();
        (pages.get()->*c.edit)->setText(QString::fromLatin1(c.text));
        // Holds for both kinds of failure: even the transformer case stops before a new input
        // impedance is written.
        EXPECT_EQ(pages->Edit_LineZin->text(), zin);
        if (!c.stored) {
            EXPECT_EQ(pages->Edit_CharacteristicZ0->text(), zc);
            // Exact comparison is right here, since an untouched value must be identical and not
            // merely close.
            EXPECT_EQ(AppSettings.VelocityFactor, before.VelocityFactor);
            EXPECT_EQ(AppSettings.NominalZ0, before.NominalZ0);
            EXPECT_EQ(AppSettings.AttFreq1, before.AttFreq1);
            EXPECT_EQ(AppSettings.AttFreq2, before.AttFreq2);
            EXPECT_EQ(AppSettings.Att2, before.Att2);
        } else {
            // The zero is kept although the calculation did not finish, because storing comes
            // before the step that fails.
            EXPECT_EQ(AppSettings.LineBalunFactor, 0.0);
        }
    }
}

// A purely reactive load on a lossless line: Rho 1 stops right after the
// Rho edit, yet the line's settings are stored.
TEST_F(CalculatorPagesTest, AReactiveLoadStopsAfterTheLoadRho)
{
    // The reactance goes in first, while the resistance is still 50. That load, 50 + j30,
    // calculates to the end and leaves a finite VSWR of about 1.81, which the next entry must not
    // replace.
    pages->RadioGroup_LineLoadType->SetItemIndex(1);
    pages->Edit_LineXL->setText(QStringLiteral("30"));
    const QString vswr = pages->Edit_LineVSWRload->text();
    pages->Edit_LineRL->setText(QStringLiteral("0"));
    EXPECT_EQ(pages->Edit_LineZload->text(), "0 + j 30");
    // With no resistance |j30 - 50| equals |j30 + 50|, so Rho is 1 and the VSWR, (1 + Rho) / (1 -
    // Rho), would divide by zero.
    EXPECT_EQ(pages->Edit_LineRHOload->text(), "1");
    EXPECT_EQ(pages->Edit_LineVSWRload->text(), vswr);
    EXPECT_DOUBLE_EQ(AppSettings.LineRL, 0.0);
    EXPECT_DOUBLE_EQ(AppSettings.LineXL, 30.0);
}

// The ratio divides the impedance at the line's input: 50 / 4 = 12.5 ohms, and (50 - 12.5) / (50 +
// 12.5) gives an input Rho of 0.6. The match between line and load stays at Rho 0.
TEST_F(CalculatorPagesTest, TransformerActsOnTheInputNotOnTheLoadMatch)
{
    pages->RadioGroup_LineLoadType->SetItemIndex(1);
    pages->Edit_LineBalunFactor->setText(QStringLiteral("4"));
    pages->Edit_LineLength->setText(FloatToText(299792458.0 / 3e8 / 2));  // half a wave
    EXPECT_EQ(pages->Edit_LineRHOload->text(), "0");
    EXPECT_EQ(pages->Edit_LineAbsZin->text(), "12.5");
    EXPECT_EQ(pages->Edit_LineRHOin->text(), "0.6");
    // 3.0103 dB is a factor of one half. The line itself is lossless, so the transformer's 500 W
    // is the total loss too.
    pages->Edit_LineBalunIL->setText(QStringLiteral("3.0103"));
    EXPECT_EQ(pages->Edit_LineBalunLoss->text(), "500");
    EXPECT_EQ(pages->Edit_TotalFeederLoss->text(), "500");
    EXPECT_EQ(pages->Edit_LinePowerAtLoad->text(), "500");
}

// Radiated power, efficiency and system loss mean something only for an antenna, so a custom load
// has to hide them and swap the picture. Returning to index 0 checks the way back.
TEST_F(CalculatorPagesTest, CustomLoadHidesTheAntennaBudget)
{
    pages->RadioGroup_LineLoadType->SetItemIndex(1);
    // The casts give the list one element type; edits, labels and pictures would not deduce to a
    // common one.
    for (QWidget* w :
         {static_cast<QWidget*>(pages->Edit_LineRadiatedPower),
          static_cast<QWidget*>(pages->Edit_LineAntennaEff), static_cast<QWidget*>(pages->Label_W4),
          static_cast<QWidget*>(pages->Label_LineSystemLoss),
          static_cast<QWidget*>(pages->Image_FeedLineAnt)})
        EXPECT_FALSE(Shown(w));
    EXPECT_TRUE(Shown(pages->Image_FeedLineZL));
    pages->RadioGroup_LineLoadType->SetItemIndex(0);
    EXPECT_TRUE(Shown(pages->Edit_LineSystemLoss));
    EXPECT_TRUE(Shown(pages->Label_AntEff));
    EXPECT_FALSE(Shown(pages->Image_FeedLineZL));
}

// File Open: the stored values, not the presets of the row, fill the edits,
// and each page calculates once with the stored entries.
TEST_F(CalculatorPagesTest, RestoreShowsTheStoredValues)
{
    // Writing the settings directly does not touch the edits, so nothing shows until the restore
    // below.
    AppSettings.CableType = 33;
    AppSettings.LineK1 = 2e-5;
    AppSettings.NominalZ0 = 52;
    AppSettings.LineLength = 3;
    AppSettings.Att1 = 0.5;
    AppSettings.LineLoadType = 1;
    AppSettings.TunerType = 5;
    AppSettings.TunerLoadType = 2;
    AppSettings.TunerRL = 20;
    AppSettings.Cstray = 2e-12;
    pages->RestoreFromSettings();
    EXPECT_EQ(pages->ComboBox_CableType->currentIndex(), 33);
    EXPECT_EQ(pages->Edit_LineK1->text(), "0.00002");
    EXPECT_EQ(pages->Edit_NominalZ0->text(), "52");
    // A value is filled in even where the chosen row hides its edit, so the loss point survives
    // although this row shows K1 instead.
    EXPECT_EQ(pages->Edit_Att1->text(), "0.5");
    EXPECT_FALSE(Shown(pages->Edit_Att1));
    EXPECT_TRUE(Shown(pages->Edit_LineK1));
    EXPECT_TRUE(Shown(pages->Image_FeedLineZL));
    // The setting is in farads and the edit in picofarads: 2e-12 shows as 2.
    EXPECT_EQ(pages->Edit_Cstray->text(), "2");
    EXPECT_EQ(pages->Edit_TunerRL->text(), "20");
    EXPECT_EQ(pages->Edit_TunerZL->text(), "20 + j 0");
    // The layout code is a result, not an entry, so 4 shows that the tuner was calculated with the
    // restored type 5.
    EXPECT_EQ(AppSettings.TunerSolution, 4);
    EXPECT_TRUE(Shown(pages->Image_T));
    // With a gate left closed, later typing would no longer calculate.
    EXPECT_TRUE(pages->TunerGateOpen());
    EXPECT_TRUE(pages->FeederGateOpen());
}

// A change of display units must rewrite labels, lists and edits but leave the stored quantities
// alone.
TEST_F(CalculatorPagesTest, UnitRedisplayRewritesTheUnitTexts)
{
    Choose(pages->ComboBox_CableType, 1);
    // The index has to be in place before the call, which receives nothing but the settings.
    AppSettings.LengthUnitIndex = 5;  // ft
    SetLengthUnit(AppSettings);
    AppSettings.FrequencyUnitIndex = 1;  // kHz
    SetFrequencyUnit(AppSettings);
    pages->RedisplayUnits();
    EXPECT_EQ(pages->Label_Line_m1->text(), "ft");
    EXPECT_EQ(pages->Label_LineFreq2Unit->text(), "KHz");
    EXPECT_EQ(pages->ComboBox_LineFreq->currentText(), "300000");
    EXPECT_EQ(pages->Edit_AttFreq2->text(), "100000");
    // A loss per length converts the opposite way to a length: 1 dB per 100 m becomes about 0.3048
    // dB per 100 ft, while 1 m becomes about 3.28084 ft.
    EXPECT_EQ(pages->Edit_Att2->text(), FloatToText(1 / AppSettings.LengthUnitFactor));
    EXPECT_EQ(pages->Edit_LineLength->text(), FloatToText(AppSettings.LengthUnitFactor));
    // The stored values remain per 100 m and in metres, so converting for display must not feed
    // back into them.
    EXPECT_NEAR(AppSettings.Att2, 1.0, 1e-12);
    EXPECT_NEAR(AppSettings.LineLength, 1.0, 1e-12);
}

// A lossless line passes on all the power it takes, whatever its load: no
// loss from the rounding of a strongly mismatched load's powers (a load of
// 3.6e-7 + j244987 ohm showed 1.1e-13 W lost in the line).
TEST_F(CalculatorPagesTest, ALosslessLineLosesNothingIntoAnyLoad)
{
    struct Case {
        const char* rl;
        const char* xl;
        const char* length;
    };
    pages->RadioGroup_LineLoadType->SetItemIndex(1);
    // For the first load the share of power accepted is about 4 * 3.6e-7 * 50 / 244987^2 =
    // 1.2e-15, close to the resolution of a double. A loss found by subtracting two such powers
    // would be mostly rounding error.
    for (const Case& c : {Case{"3.6E-07", "244987", "1"}, Case{"3.6E-07", "244987", "7.77"},
                          Case{"0.001", "-100000", "0.3"}, Case{"0.01", "50", "13.1"},
                          Case{"1E+06", "-3", "2.5"}}) {
        SCOPED_TRACE(std::string(c.rl) + " + j " + c.xl + " at " + c.length + " m");
        pages->Edit_LineLength->setText(QString::fromLatin1(c.length));
        pages->Edit_LineRL->setText(QString::fromLatin1(c.rl));
        pages->Edit_LineXL->setText(QString::fromLatin1(c.xl));
        // Confirms that the figures below belong to the load just typed. The sign moves in front
        // of the j, so -100000 is expected as "0.001 - j 100000", with c.xl + 1 skipping the
        // minus.
        EXPECT_EQ(pages->Edit_LineZload->text().toStdString(),
                  (QString::fromLatin1(c.rl) + (c.xl[0] == '-' ? " - j " : " + j ") +
                   QString::fromLatin1(c.xl[0] == '-' ? c.xl + 1 : c.xl))
                      .toStdString());
        // The text must be exactly 0, without a tolerance, because even a tiny residue would be
        // displayed.
        ExpectTexts(*pages, {
                                {"line loss", &CalculatorPages::Edit_LineLoss, "0"},
                                {"total", &CalculatorPages::Edit_TotalFeederLoss, "0"},
                                {"power at load", &CalculatorPages::Edit_LinePowerAtLoad, "1000"},
                            });
    }
}
