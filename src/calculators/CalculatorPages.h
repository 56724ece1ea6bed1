// The Tuner and Feeder pages of the main window: their controls, the two
// calculations, the load fetch from the run's currents, the cable presets
// and the power hand-overs to the Setup page.
//
// Every control keeps the name the window's code uses (also its objectName).
// The pages connect their own controls: every input edit recalculates its
// page on each change of its text (an equal text is no change), combo boxes
// on the user's choice, radio groups and check boxes on every change of
// their state. A handler that throws (the fetch on an item that is no
// number) shows the error box through RunGuarded.
//
// Gates: each page calculates only while the "Tag" property of its gate
// combo box (ComboBox_TunerType for the tuner, ComboBox_CableType for the
// feeder) is 1. Callers that write many controls set it to 0 around the
// writes (TunerGate/FeederGate) and run the calculation once afterwards.
//
// A calculation reads every entry into locals and stops silently at the first
// entry that is no number or value that is not finite; outputs written before
// stay. The settings block is written only from a consistent state: the
// feeder's entries once the line constants are finite, the tuner's entries
// together with its design once design and input impedance are finite.
// The power budget of a page is emptied before it is written: a figure the
// current results cannot give (the antenna's share without far-field
// results) stays blank, so the figures shown always belong together.
//
// A calculation that stores a changed tuner or feeder setting (each is kept
// in the project file), and a reference impedance taken from the tuner,
// mark the project modified: a change made through the controls is the
// user's. The entry points of other commands (RestoreFromSettings,
// RefillFrequencyLists, RedisplayUnits, RunStepEnded) mark nothing: what
// they store follows the settings or results the command itself changed.
//
// Everything runs on the window's thread while no run is active.
#pragma once

#include "model/Complex.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;
class SchematicPicture;
class TRadioGroup;

// What the results grid shows of the run's antenna at one frequency: the
// pages form nothing from a figure the grid leaves out, and say why in the
// grid's words.
struct AntennaShown {
    // The first source's input resistance carries a digit.
    bool resistance = true;
    // The antenna's efficiency in %, where the grid shows a finite one.
    std::optional<double> efficiency;
    // The grid's words on what it leaves out at this frequency.
    QString note;
};

// What the pages use of the Setup page.
struct CalculatorSetupLinks {
    QLineEdit* Edit_RefImpedance = nullptr;
    QCheckBox* CheckBox_SetInputPower = nullptr;
    QLineEdit* Edit_SetInputPower = nullptr;
    // Run after CheckBox_RsClick changed RefImpedance: refresh what depends on
    // the reference impedance (the results grid), as Apply does.
    std::function<void()> ReferenceImpedanceChanged;
};

class CalculatorPages : public QObject {
    Q_OBJECT
public:
    // Builds both pages' controls into the two (empty) page widgets.
    CalculatorPages(QWidget* tunerSheet, QWidget* feederSheet, QObject* parent = nullptr);

    void SetSetupLinks(const CalculatorSetupLinks& links) { setup_ = links; }
    // What the results grid shows at the run's frequency of an index (the
    // main window gives the grid's judgement, results/DoorFigures.h). Bare
    // pages without it take the load as the currents give it and the
    // antenna's efficiency from the run's power record.
    void SetAntennaLink(std::function<AntennaShown(int index)> antenna)
    {
        antenna_ = std::move(antenna);
    }

    // ---- Entry points of other commands ----
    // File Open (and the start of a session): writes every stored tuner and
    // feeder setting into the controls with both gates closed, refills the
    // frequency lists, selects LineFreqIndex and TunerFreqIndex, fetches the
    // loads, opens the gates and runs each calculation once.
    void RestoreFromSettings();
    // Apply after a change of the frequencies: refills both lists from
    // AppSettings.Frequencies, selects item 0 and runs both fetches.
    void RefillFrequencyLists();
    // The unit redisplay: writes the unit labels, and with both gates closed
    // rewrites the loss points, their frequencies, the line length and the
    // stray capacitance from the settings in the new units, refills both lists
    // keeping their selected items, opens the gates and runs each calculation
    // once.
    void RedisplayUnits();
    // The end of a Run step: both fetches (each recalculates its page).
    void RunStepEnded();

    // ---- Handlers ----
    void Action_TunerCalculateExecute();
    void Action_LineCalculateExecute();
    void ComboBox_TunerFreqChange();
    void ComboBox_LineFreqChange();
    void RadioGroup_TunerLoadTypeClick();
    void RadioGroup_TunerLoadTypeEnter();
    void RadioGroup_LineLoadTypeClick();
    void CheckBox_RsClick();
    void Edit_TunerRsChange();
    void CheckBox_TunerPowerAtLoadClick();
    void Edit_TunerPowerAtLoadChange();
    void CheckBox_LinePowerAtLoadClick();
    void Edit_LinePowerAtLoadChange();
    void ComboBox_CableTypeChange();
    // Shows the picture and component controls of layout code 0 to 4 (the
    // TunerSolution of the design) and hides the others.
    void ShowTunerNetworkControls(int code);

    // The gates (the "Tag" property of the gate combo boxes).
    bool TunerGateOpen() const;
    bool FeederGateOpen() const;
    void SetTunerGate(bool open);
    void SetFeederGate(bool open);

    // ---- Tuner page ----
    QGroupBox* GroupBox_Tuner = nullptr;
    QComboBox* ComboBox_TunerType = nullptr;
    QLineEdit* Edit_MinimumQ = nullptr;
    QLineEdit* Edit_InductorQ = nullptr;
    QLineEdit* Edit_CapacitorQ = nullptr;
    QGroupBox* GroupBox_TunerBalun = nullptr;
    QLineEdit* Edit_TunerBalunFactor = nullptr;
    QLineEdit* Edit_TunerBalunZ0 = nullptr;
    QLineEdit* Edit_TunerBalunIL = nullptr;
    QLineEdit* Edit_Cstray = nullptr;
    QLabel* Label_CstrayUnit = nullptr;
    QComboBox* ComboBox_TunerFreq = nullptr;
    QLabel* Label_TunerFreqUnit = nullptr;
    QLineEdit* Edit_TunerInputPower = nullptr;
    QCheckBox* CheckBox_Rs = nullptr;
    QLineEdit* Edit_TunerRs = nullptr;
    QLineEdit* Edit_TunerXs = nullptr;
    TRadioGroup* RadioGroup_TunerLoadType = nullptr;
    QLineEdit* Edit_TunerRL = nullptr;
    QLineEdit* Edit_TunerXL = nullptr;

    QLineEdit* Edit_TunerZL = nullptr;
    QLineEdit* Edit_TunerZLAbs = nullptr;
    QLineEdit* Edit_TunerZLPhase = nullptr;
    QLineEdit* Edit_TunerRhoLoad = nullptr;
    QLineEdit* Edit_TunerVSWRLoad = nullptr;
    QLineEdit* Edit_TunerRLLoad = nullptr;
    QLineEdit* Edit_NetworkQ = nullptr;

    // Component sets: value edit, unit label, reactance edit, " j", "Ohm".
    QLineEdit* Edit_Ls = nullptr;
    QLabel* Label_LsUnit = nullptr;
    QLineEdit* Edit_Xs = nullptr;
    QLabel* Label_jXs = nullptr;
    QLabel* Label_XsOhm = nullptr;
    QLineEdit* Edit_Lp1 = nullptr;
    QLabel* Label_Lp1Unit = nullptr;
    QLineEdit* Edit_Xp1 = nullptr;
    QLabel* Label_jXp1 = nullptr;
    QLabel* Label_Xp1Ohm = nullptr;
    QLineEdit* Edit_Lp2 = nullptr;
    QLabel* Label_Lp2Unit = nullptr;
    QLineEdit* Edit_Xp2 = nullptr;
    QLabel* Label_jXp2 = nullptr;
    QLabel* Label_Xp2Ohm = nullptr;
    QLineEdit* Edit_Lp = nullptr;
    QLabel* Label_LpUnit = nullptr;
    QLineEdit* Edit_Xp = nullptr;
    QLabel* Label_jXp = nullptr;
    QLabel* Label_XpOhm = nullptr;
    QLineEdit* Edit_Ls1 = nullptr;
    QLabel* Label_Ls1Unit = nullptr;
    QLineEdit* Edit_Xs1 = nullptr;
    QLabel* Label_jXs1 = nullptr;
    QLabel* Label_Xs1Ohm = nullptr;
    QLineEdit* Edit_Ls2 = nullptr;
    QLabel* Label_Ls2Unit = nullptr;
    QLineEdit* Edit_Xs2 = nullptr;
    QLabel* Label_jXs2 = nullptr;
    QLabel* Label_Xs2Ohm = nullptr;

    QLineEdit* Edit_TunerNetworkLoss = nullptr;
    QLineEdit* Edit_TunerBalunLoss = nullptr;
    QLineEdit* Edit_TotalTunerLoss = nullptr;
    QCheckBox* CheckBox_TunerPowerAtLoad = nullptr;
    QLineEdit* Edit_TunerPowerAtLoad = nullptr;
    QLineEdit* Edit_TunerZin = nullptr;
    QLineEdit* Edit_TunerZinAbs = nullptr;
    QLineEdit* Edit_TunerZinPhase = nullptr;
    QLineEdit* Edit_TunerRhoInput = nullptr;
    QLineEdit* Edit_TunerVSWRInput = nullptr;
    QLineEdit* Edit_TunerRLInput = nullptr;
    QLineEdit* Edit_TunerRadiatedPower = nullptr;
    QLineEdit* Edit_TunerAntennaLoss = nullptr;
    QLineEdit* Edit_TunerFeederLoss = nullptr;
    QLineEdit* Edit_TunerSystemLoss = nullptr;

    // What the page leaves out of the antenna's figures and why (hidden
    // while it leaves out nothing).
    QLabel* Label_TunerNote = nullptr;

    SchematicPicture* Image_TunerAnt = nullptr;
    SchematicPicture* Image_TunerFeedAnt = nullptr;
    SchematicPicture* Image_TunerLoad = nullptr;
    SchematicPicture* Image_No_Network = nullptr;
    SchematicPicture* Image_L_left = nullptr;
    SchematicPicture* Image_L_right = nullptr;
    SchematicPicture* Image_PI = nullptr;
    SchematicPicture* Image_T = nullptr;

    // ---- Feeder page ----
    QGroupBox* GroupBox_Feeder = nullptr;
    QComboBox* ComboBox_CableType = nullptr;
    QLineEdit* Edit_NominalZ0 = nullptr;
    QLineEdit* Edit_VelocityFactor = nullptr;
    QGroupBox* GroupBox_MatchedLoss = nullptr;
    QLineEdit* Edit_Att1 = nullptr;
    QLabel* Label_dB100_1 = nullptr;
    QLabel* Label_Line_m1 = nullptr;
    QLabel* Label_at1 = nullptr;
    QLineEdit* Edit_AttFreq1 = nullptr;
    QLabel* Label_LineFreq1Unit = nullptr;
    QLineEdit* Edit_Att2 = nullptr;
    QLabel* Label_dB100_2 = nullptr;
    QLabel* Label_Line_m2 = nullptr;
    QLabel* Label_at2 = nullptr;
    QLineEdit* Edit_AttFreq2 = nullptr;
    QLabel* Label_LineFreq2Unit = nullptr;
    QLabel* Label_LineK0 = nullptr;
    QLabel* Label_LineK1 = nullptr;
    QLabel* Label_LineK2 = nullptr;
    QLineEdit* Edit_LineK0 = nullptr;
    QLineEdit* Edit_LineK1 = nullptr;
    QLineEdit* Edit_LineK2 = nullptr;
    QComboBox* ComboBox_LineFreq = nullptr;
    QLabel* Label_LineFreqUnit = nullptr;
    QLineEdit* Edit_LineInputPower = nullptr;
    QLineEdit* Edit_LineLength = nullptr;
    QLabel* Label_Line_m3 = nullptr;
    TRadioGroup* RadioGroup_LineLoadType = nullptr;
    QLineEdit* Edit_LineRL = nullptr;
    QLineEdit* Edit_LineXL = nullptr;
    QGroupBox* GroupBox_LineBalun = nullptr;
    QLineEdit* Edit_LineBalunFactor = nullptr;
    QLineEdit* Edit_LineBalunZ0 = nullptr;
    QLineEdit* Edit_LineBalunIL = nullptr;

    QLineEdit* Edit_CharacteristicZ0 = nullptr;
    QLineEdit* Edit_Att = nullptr;
    QLabel* Label_Line_m4 = nullptr;
    QLineEdit* Edit_TotalAtt = nullptr;
    QLineEdit* Edit_TrueVF = nullptr;
    QLineEdit* Edit_TrueLengthWL = nullptr;
    QLineEdit* Edit_TrueLengthDeg = nullptr;
    QLineEdit* Edit_LineZload = nullptr;
    QLineEdit* Edit_LineAbsZload = nullptr;
    QLineEdit* Edit_LinePhaseZload = nullptr;
    QLineEdit* Edit_LineRHOload = nullptr;
    QLineEdit* Edit_LineVSWRload = nullptr;
    QLineEdit* Edit_LineRLload = nullptr;
    QLineEdit* Edit_LineZin = nullptr;
    QLineEdit* Edit_LineAbsZin = nullptr;
    QLineEdit* Edit_LinePhaseZin = nullptr;
    QLineEdit* Edit_LineRHOin = nullptr;
    QLineEdit* Edit_LineVSWRin = nullptr;
    QLineEdit* Edit_LineRLin = nullptr;
    QLineEdit* Edit_LineLoss = nullptr;
    QLineEdit* Edit_LineBalunLoss = nullptr;
    QLineEdit* Edit_TotalFeederLoss = nullptr;
    QCheckBox* CheckBox_LinePowerAtLoad = nullptr;
    QLineEdit* Edit_LinePowerAtLoad = nullptr;
    QLabel* Label_AntennaEff = nullptr;
    QLineEdit* Edit_LineAntennaEff = nullptr;
    QLabel* Label_AntEff = nullptr;
    QLabel* Label_RadiatedPower = nullptr;
    QLineEdit* Edit_LineRadiatedPower = nullptr;
    QLabel* Label_W4 = nullptr;
    QLabel* Label_AntennaLoss = nullptr;
    QLineEdit* Edit_LineAntennaLoss = nullptr;
    QLabel* Label_W5 = nullptr;
    QLabel* Label_LineSystemLoss = nullptr;
    QLineEdit* Edit_LineSystemLoss = nullptr;
    QLabel* Label_LineSystemLossW = nullptr;

    QLabel* Label_LineNote = nullptr;  // as Label_TunerNote

    SchematicPicture* Image_FeedLineAnt = nullptr;
    SchematicPicture* Image_FeedLineZL = nullptr;

private:
    void BuildTunerPage(QWidget* sheet);
    void BuildFeederPage(QWidget* sheet);
    void ConnectControls();
    void WriteUnitLabels();
    void FillFrequencyList(QComboBox* list, int selected);

    // Calculation steps (throw CalculationStop).
    void CalculateTuner();
    void CalculateFeeder();
    // Shows a series reactance X or a shunt inverse reactance B at w.
    void ShowSeries(QLineEdit* value, QLabel* unit, QLineEdit* reactance, double X, double w);
    void ShowShunt(QLineEdit* value, QLabel* unit, QLineEdit* reactance, double B, double w);
    // The input impedance of the first source at the list's selected
    // frequency, when the run's currents are there for a model with sources
    // under source excitation. Returns 1 and writes z when fetched, 0 when
    // there are no such currents, -1 when the record could not be read.
    // `withheld` gets the grid's words where the grid shows no input
    // resistance there (empty otherwise): the load's resistance is noise.
    int FetchAntennaImpedance(const QComboBox* list, complexd& z, QString& withheld) const;
    // The antenna's efficiency (a ratio) at the run's frequency `index` as
    // the results grid shows it; none where it shows none, with the grid's
    // words in `why` where it gives them.
    std::optional<double> AntennaEfficiency(int index, QString& why) const;
    // Empties the tuner's (the feeder's) figures formed from the load.
    void BlankTunerLoadFigures();
    void BlankFeederLoadFigures();
    // Shows `text` in the page's note, hidden where it is empty.
    static void ShowNote(QLabel* note, const QString& text);

    // Marks the project modified when `changed` and the change is the
    // user's (no entry point of another command is running).
    void NoteStored(bool changed);

    CalculatorSetupLinks setup_;
    std::function<AntennaShown(int index)> antenna_;
    // The grid's words on a load the fetch found without a resistance that
    // carries a digit (the resistance edit is then left empty); empty after
    // a fetch that found one.
    QString tunerWithheld_;
    QString lineWithheld_;
    bool handingOver_ = false;  // a power hand-over is running
    int programWrites_ = 0;     // entry points of other commands running
};
