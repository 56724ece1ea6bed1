// Handlers, gates and entry points of the Tuner and Feeder pages, and the
// load fetch from the run's currents.
#include "calculators/CalculatorPages.h"
#include "calculators/CalculatorText.h"
#include "calculators/SchematicPicture.h"

#include "engine/InputImpedance.h"
#include "files/PlotBodies.h"
#include "files/ResultFiles.h"
#include "model/CableTypes.h"
#include "model/Connections.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/BinaryIO.h"
#include "platform/MemoryReserve.h"
#include "settings/AppSettings.h"
#include "widgets/FormBuilders.h"
#include "widgets/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace {

// Handles the events of the tuner and feeder pages: it fills their load edits, starts their
// calculations and passes results on to the setup's reference impedance and input power. A change
// of frequency or load type fetches an impedance from the stored currents, writes it into the
// edits and then asks for a calculation, which runs only while that page's gate is open. The tuner
// can take its load from the feeder page, so that path brings the feeder up to date first.
// Restoring and redisplaying units close the gates while they write many edits, and programWrites_
// above zero keeps such writes from marking the project modified.
void SetEnabled(std::initializer_list<QWidget*> widgets, bool enabled)
{
    for (QWidget* w : widgets)
        w->setEnabled(enabled);
}

// Sets a flag for the lifetime of the guard.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
    // Clears the flag instead of restoring its earlier value, so guards on one flag must not nest:
    // an inner one would clear it while the outer one still runs. The hand-over handlers test the
    // flag before they create a guard.
    ~FlagGuard() { flag_ = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    // A reference, so the flag must outlive the guard.
    bool& flag_;
};

// Counts the entry points of other commands that are running.
class ProgramWrite {
public:
    // A count instead of a flag lets entry points nest: with two running the depth is 2, and the
    // end of the inner one leaves 1, which still holds off the modified mark.
    explicit ProgramWrite(int& depth) : depth_(depth) { ++depth_; }
    ~ProgramWrite() { --depth_; }
    ProgramWrite(const ProgramWrite&) = delete;
    ProgramWrite& operator=(const ProgramWrite&) = delete;

private:
    int& depth_;
};

// Adds up the sources of the wires in the linked list; an empty list gives 0. The load fetch uses
// the sum both to decide whether there is an impedance to form and to size its result array.
std::size_t ModelSourceCount(const WireList& wires)
{
    std::size_t n = 0;
    for (const Wire* w = wires.Head(); w != nullptr; w = w->Next)
        n += w->CountSources();
    return n;
}

}  // namespace

// ---------------------------------------------------------------------------
// Gates
// ---------------------------------------------------------------------------

void CalculatorPages::NoteStored(bool changed)
{
    // The project is marked only for a stored value that really differs and only while no entry
    // point is running. Loading or redisplaying a project therefore does not make it look edited.
    if (changed && programWrites_ == 0)
        AppSettings.ProjectModified = 1;
}

bool CalculatorPages::TunerGateOpen() const
{
    // The gate is kept as the dynamic property "Tag" of the combo box. A property that was never
    // set reads as 0, so the gate is closed until SetTunerGate(true) has run.
    return ComboBox_TunerType->property("Tag").toInt() == 1;
}

bool CalculatorPages::FeederGateOpen() const
{
    // Same scheme as the tuner's gate but on the cable type box, so either page can be held back
    // while the other calculates.
    return ComboBox_CableType->property("Tag").toInt() == 1;
}

void CalculatorPages::SetTunerGate(bool open)
{
    ComboBox_TunerType->setProperty("Tag", open ? 1 : 0);
}

void CalculatorPages::SetFeederGate(bool open)
{
    ComboBox_CableType->setProperty("Tag", open ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Calculations
// ---------------------------------------------------------------------------

void CalculatorPages::Action_TunerCalculateExecute()
{
    // With the gate closed the request is dropped, not queued. Whoever closes the gate has to call
    // this again after opening it.
    if (!TunerGateOpen())
        return;
    try {
        CalculateTuner();
    } catch (const CalculationStop&) {
        // A failed calculation keeps what it wrote and shows no message.
    }
}

void CalculatorPages::Action_LineCalculateExecute()
{
    if (!FeederGateOpen())
        return;
    try {
        // A CalculationStop ends here without a message, as on the tuner page. Exceptions of other
        // types pass on to the caller.
        CalculateFeeder();
    } catch (const CalculationStop&) {}
}

void CalculatorPages::ShowTunerNetworkControls(int code)
{
    // The widgets are grouped by the circuit element they describe, so that a network code below
    // just selects elements. An edit always appears or vanishes together with its unit and
    // reactance labels.
    const std::initializer_list<QWidget*> series = {Edit_Ls, Label_LsUnit, Edit_Xs, Label_jXs,
                                                    Label_XsOhm};
    const std::initializer_list<QWidget*> inputShunt = {Edit_Lp1, Label_Lp1Unit, Edit_Xp1,
                                                        Label_jXp1, Label_Xp1Ohm};
    const std::initializer_list<QWidget*> loadShunt = {Edit_Lp2, Label_Lp2Unit, Edit_Xp2,
                                                       Label_jXp2, Label_Xp2Ohm};
    const std::initializer_list<QWidget*> tShunt = {Edit_Lp, Label_LpUnit, Edit_Xp, Label_jXp,
                                                    Label_XpOhm};
    const std::initializer_list<QWidget*> tInput = {Edit_Ls1, Label_Ls1Unit, Edit_Xs1, Label_jXs1,
                                                    Label_Xs1Ohm};
    const std::initializer_list<QWidget*> tLoad = {Edit_Ls2, Label_Ls2Unit, Edit_Xs2, Label_jXs2,
                                                   Label_Xs2Ohm};
    // The codes pick one picture and its elements: 1 has the series element and the load shunt, 2
    // the series element and the input shunt, 3 the series element and both shunts, 4 the three T
    // elements. Code 0 shows the no-network picture and no element; a code outside 0 to 4 hides
    // everything handled here.
    Image_No_Network->setVisible(code == 0);
    Image_L_left->setVisible(code == 1);
    Image_L_right->setVisible(code == 2);
    Image_PI->setVisible(code == 3);
    Image_T->setVisible(code == 4);
    SetShown(series, code >= 1 && code <= 3);
    SetShown(inputShunt, code == 2 || code == 3);
    SetShown(loadShunt, code == 1 || code == 3);
    SetShown(tShunt, code == 4);
    SetShown(tInput, code == 4);
    SetShown(tLoad, code == 4);
}

// ---------------------------------------------------------------------------
// Load fetch and load types
// ---------------------------------------------------------------------------

int CalculatorPages::FetchAntennaImpedance(const QComboBox* list, complexd& z,
                                           QString& withheld) const
{
    // The result has three cases. 1 means z is set; 0 means there is no impedance to fetch, and
    // callers write a default load; -1 means the fetch could not be completed, and callers leave
    // their load edits alone. The note is cleared first so that no text of an earlier fetch
    // survives an early return.
    withheld.clear();
    const AppSettingsBlock& s = AppSettings;
    if (!ModelWireList || !ModelConnectList || !ModelGNDConnectList || !ModelTransLineList)
        return 0;
    const std::size_t sources = ModelSourceCount(*ModelWireList);
    // These conditions give 0, not -1. A source count of 0 must also end here because front() is
    // read from the result array further down.
    if (sources == 0 || s.IncidentWave != 0 || s.CurrentsDone == 0)
        return 0;
    const int index = list->currentIndex();
    // An empty selection has index -1. The upper bound keeps the cast to 16 bits below from
    // wrapping: index 65536 would otherwise read record 0.
    if (index < 0 || index > 0xFFFF)
        return -1;

    // The frequency of the item, as the list shows it in the display unit.
    const double f = TextToFloat(list->currentText()) / s.FrequencyUnitFactor;
    std::uint16_t unknowns = 0;
    try {
        unknowns = ResultUnknownCount(*ModelWireList, *ModelConnectList, *ModelGNDConnectList,
                                      *ModelTransLineList);
    } catch (const std::exception&) {
        platform::RenewMemoryReserve();  // after a refusal: the next one finds a reserve
        return -1;
    }
    // One slot for each unknown of the present model; the count has to be known before the record
    // can be read.
    std::vector<complexd> currents(unknowns);
    {
        // The inner block closes the file as soon as the record is read, before the impedances are
        // worked out. A missing file or a failed read gives -1 and leaves z untouched.
        std::ifstream stream(std::filesystem::path(s.WorkFolder) / ResultFileName::Current,
                             std::ios::binary);
        if (!stream)
            return -1;
        platform::BinaryReader in(stream);
        if (!ReadComplexRecord(in, static_cast<std::uint16_t>(index), unknowns, 1, currents))
            return -1;
    }
    std::vector<complexd> impedances(sources);
    // The port unknowns sit at the end of the current vector, so the first one is found by
    // counting back. With 120 unknowns, 4 of them for ports, firstPort is 116.
    const auto firstPort = static_cast<std::uint16_t>(unknowns - ModelTransLineList->PortUnknowns);
    InputImpedances(*ModelWireList, firstPort, currents.data(), f, impedances.data());
    // Only the first source's impedance serves as the load, however many sources the model has.
    z = impedances.front();
    // The optional callback decides whether the resistance may be shown. The fetch still returns 1
    // in that case, and callers recognise a withheld resistance by the non-empty note; the
    // reactance is written either way.
    if (antenna_) {
        const AntennaShown shown = antenna_(index);
        if (!shown.resistance)
            withheld = shown.note;
    }
    return 1;
}

// Brings the tuner's load up to date for the chosen frequency according to the load type, then
// calculates. RadioGroup_TunerLoadTypeClick and the entry points also call it directly, since list
// refills send no signal.
void CalculatorPages::ComboBox_TunerFreqChange()
{
    // The item's text must be a number; a text that is none ends the fetch
    // in the error box and leaves the load edits as they are.
    TextToFloat(ComboBox_TunerFreq->currentText());
    switch (RadioGroup_TunerLoadType->ItemIndex()) {
    case 0: {
        complexd z;
        QString withheld;
        const int fetched = FetchAntennaImpedance(ComboBox_TunerFreq, z, withheld);
        // Stored even when nothing was fetched, so a note from the previous frequency does not
        // linger.
        tunerWithheld_ = withheld;
        if (fetched > 0) {
            // A resistance the grid withholds is left out, as the grid does.
            WriteText(Edit_TunerRL, withheld.isEmpty() ? CalcNumber(z.real()) : QString());
            WriteText(Edit_TunerXL, CalcNumber(z.imag()));
        } else if (fetched == 0) {
            // Without an impedance to fetch, the load becomes 100 + j0. A result of -1 matches
            // neither branch and keeps the present edits.
            WriteText(Edit_TunerRL, QStringLiteral("100"));
            WriteText(Edit_TunerXL, QStringLiteral("0"));
        }
        break;
    }
    case 1: {
        // The antenna behind the feeder, as the feeder page shows it.
        ComboBox_LineFreq->setCurrentIndex(ComboBox_TunerFreq->currentIndex());
        {
            // The signal is held back because the click handler is called directly below. That
            // call also runs when the group already stood at 0, where a change signal could not be
            // relied on.
            const QSignalBlocker quiet(RadioGroup_LineLoadType);
            RadioGroup_LineLoadType->SetItemIndex(0);
        }
        // This fetches the antenna impedance into the feeder page and recalculates it, so it has
        // to come before lineWithheld_ and the feeder's input impedance are read.
        RadioGroup_LineLoadTypeClick();
        // The feeder's input formed from a load without a resistance is
        // left out there, and here.
        tunerWithheld_ = lineWithheld_;
        if (!tunerWithheld_.isEmpty()) {
            WriteText(Edit_TunerRL, QString());
            WriteText(Edit_TunerXL, QString());
            break;
        }
        // The feeder page shows its input impedance as magnitude and phase in degrees, while the
        // tuner needs both parts. A magnitude of 50 at 60 degrees gives 25 + j43.3. The precision
        // is that of the displayed texts.
        const complexd z =
            std::polar(TextToFloat(Edit_LineAbsZin->text()),
                       TextToFloat(Edit_LinePhaseZin->text()) * std::numbers::pi / 180.0);
        WriteText(Edit_TunerRL, CalcNumber(z.real()));
        WriteText(Edit_TunerXL, CalcNumber(z.imag()));
        break;
    }
    // A custom load keeps its edits, but a new frequency still leads to the calculation below.
    default:
        break;
    }
    Action_TunerCalculateExecute();
}

void CalculatorPages::ComboBox_LineFreqChange()
{
    // Called for its check alone: a text that is not a number throws before any edit is touched.
    TextToFloat(ComboBox_LineFreq->currentText());
    // Only the antenna load depends on the stored currents. With the other load type the edits
    // stay as entered and the new frequency just recalculates the page.
    if (RadioGroup_LineLoadType->ItemIndex() == 0) {
        complexd z;
        QString withheld;
        const int fetched = FetchAntennaImpedance(ComboBox_LineFreq, z, withheld);
        lineWithheld_ = withheld;
        if (fetched > 0) {
            WriteText(Edit_LineRL, withheld.isEmpty() ? CalcNumber(z.real()) : QString());
            WriteText(Edit_LineXL, CalcNumber(z.imag()));
        } else if (fetched == 0) {
            // The feeder's default load is 50 + j0, not the tuner's 100 + j0.
            WriteText(Edit_LineRL, QStringLiteral("50"));
            WriteText(Edit_LineXL, QStringLiteral("0"));
        }
    }
    Action_LineCalculateExecute();
}

void CalculatorPages::RadioGroup_TunerLoadTypeClick()
{
    const int type = RadioGroup_TunerLoadType->ItemIndex();
    // An index outside the three types, such as -1 for no choice, leaves pictures, hints and load
    // as they are.
    if (type < 0 || type > 2)
        return;
    Image_TunerAnt->setVisible(type == 0);
    Image_TunerFeedAnt->setVisible(type == 1);
    Image_TunerLoad->setVisible(type == 2);
    RadioGroup_TunerLoadType->setToolTip(type == 1 ? QStringLiteral("Click to refresh")
                                                   : QString());
    CheckBox_TunerPowerAtLoad->setToolTip(
        type == 1 ? QStringLiteral("Set as the Feeder + Antenna Input Power")
                  : QStringLiteral("Set as the Antenna Input Power"));
    // A custom load keeps the load edits for the user and calculates nothing.
    if (type != 2)
        ComboBox_TunerFreqChange();
}

// Runs the click handler again, so the load is fetched anew even though the choice has not
// changed.
void CalculatorPages::RadioGroup_TunerLoadTypeEnter() { RadioGroup_TunerLoadTypeClick(); }

void CalculatorPages::RadioGroup_LineLoadTypeClick()
{
    const int type = RadioGroup_LineLoadType->ItemIndex();
    if (type < 0 || type > 1)
        return;
    // These results and the antenna picture belong to the antenna load and are hidden for an
    // entered load. Type 1 only switches the display here: it neither fetches nor calculates.
    SetShown({Label_RadiatedPower, Label_AntennaLoss, Label_AntennaEff, Label_LineSystemLoss,
              Label_W4, Label_W5, Label_AntEff, Label_LineSystemLossW, Edit_LineRadiatedPower,
              Edit_LineAntennaLoss, Edit_LineAntennaEff, Edit_LineSystemLoss, Image_FeedLineAnt},
             type == 0);
    Image_FeedLineZL->setVisible(type == 1);
    if (type == 0)
        ComboBox_LineFreqChange();
}

// ---------------------------------------------------------------------------
// Reference impedance and power hand-overs
// ---------------------------------------------------------------------------

void CalculatorPages::CheckBox_RsClick()
{
    // Clearing the box keeps the last reference; only a ticked box copies Rs into it.
    if (!CheckBox_Rs->isChecked())
        return;
    double reference = 50.0;
    try {
        const double rs = TextToFloat(Edit_TunerRs->text());
        // Zero or a negative Rs leaves the reference unchanged, unlike a text that is no number,
        // which sets 50.
        if (rs <= 0.0)
            return;
        reference = rs;
    } catch (const ConversionError&) {
        // Not a number: the reference falls back to 50 ohms.
    }
    // The comparison must come before the assignment, because both the modified mark and the
    // refresh below depend on it.
    const bool changed = AppSettings.RefImpedance != reference;
    AppSettings.RefImpedance = reference;
    NoteStored(changed);
    // The setup edit is written even when the setting did not change, so a differing text there is
    // brought back in line with it.
    if (setup_.Edit_RefImpedance)
        WriteText(setup_.Edit_RefImpedance, FloatToText(reference));
    // Apply sees the edit and the setting agree, so what depends on the
    // reference is refreshed here.
    if (changed && setup_.ReferenceImpedanceChanged)
        setup_.ReferenceImpedanceChanged();
}

void CalculatorPages::Edit_TunerRsChange()
{
    // The reference is updated before the calculation starts. The box may be clear, in which case
    // only the calculation follows.
    CheckBox_RsClick();
    Action_TunerCalculateExecute();
}

void CalculatorPages::CheckBox_TunerPowerAtLoadClick()
{
    // A hand-over recalculates the other page, whose own hand-over must not
    // run inside this one: the two boxes exclude each other.
    if (handingOver_ || !CheckBox_TunerPowerAtLoad->isChecked())
        return;
    const int type = RadioGroup_TunerLoadType->ItemIndex();
    // A custom load has no antenna behind it whose input power could be set.
    if (type != 0 && type != 1)
        return;
    // Held until the function returns, so it also covers the clearing of the other box at the end.
    // Change handlers that fire in between find handingOver_ set and return.
    const FlagGuard guard(handingOver_);
    QString power = Edit_TunerPowerAtLoad->text();
    if (type == 1) {
        // With the feeder in between, the tuner's output is the feeder's input. Writing it
        // recalculates the feeder page, so the power at its far end must be read afterwards. If
        // the tuner delivers 90 and the feeder then shows 80 at its load, 80 goes to the setup.
        WriteText(Edit_LineInputPower, power);
        power = Edit_LinePowerAtLoad->text();
    }
    // The setup controls are optional, so each pointer is tested before use.
    if (setup_.CheckBox_SetInputPower)
        setup_.CheckBox_SetInputPower->setChecked(true);
    if (setup_.Edit_SetInputPower)
        WriteText(setup_.Edit_SetInputPower, power);
    CheckBox_LinePowerAtLoad->setChecked(false);
}

// A new result passes through the same checks as a click, so it is handed over only while the box
// is ticked and no hand-over is running.
void CalculatorPages::Edit_TunerPowerAtLoadChange() { CheckBox_TunerPowerAtLoadClick(); }

void CalculatorPages::CheckBox_LinePowerAtLoadClick()
{
    if (handingOver_ || !CheckBox_LinePowerAtLoad->isChecked())
        return;
    // The feeder's power at the load goes to the setup directly, with no second page to
    // recalculate. The guard keeps the tuner's handler out while its box is being cleared.
    const FlagGuard guard(handingOver_);
    if (setup_.CheckBox_SetInputPower)
        setup_.CheckBox_SetInputPower->setChecked(true);
    if (setup_.Edit_SetInputPower)
        WriteText(setup_.Edit_SetInputPower, Edit_LinePowerAtLoad->text());
    CheckBox_TunerPowerAtLoad->setChecked(false);
}

void CalculatorPages::Edit_LinePowerAtLoadChange() { CheckBox_LinePowerAtLoadClick(); }

// ---------------------------------------------------------------------------
// Cable type
// ---------------------------------------------------------------------------

void CalculatorPages::ComboBox_CableTypeChange()
{
    const int index = ComboBox_CableType->currentIndex();
    // The index is also the cable table's row, so it is checked before the narrowing cast and the
    // lookup.
    if (index < 0 || index >= CableTypeCount)
        return;
    const auto type = static_cast<std::uint16_t>(index);
    double z0 = 0.0;
    double vf = 0.0;
    // The four values depend on the row's model. Without RLGC they are attenuation, frequency,
    // attenuation, frequency; with it the first three are K0, K1 and K2 and the fourth is not used
    // here.
    double loss[4] = {};
    GetCableParameters(type, z0, vf, loss[0], loss[1], loss[2], loss[3]);
    const AppSettingsBlock& s = AppSettings;
    const bool rlgc = CableUsesRlgcModel(type);

    // Each changed text recalculates the page (when its gate is open).
    bool changed = false;
    // Remembers whether at least one text really changed, which decides at the end whether a
    // calculation still has to be requested.
    const auto write = [&changed](QLineEdit* edit, double value) {
        if (WriteText(edit, FloatToText(value)))
            changed = true;
    };
    write(Edit_NominalZ0, z0);
    write(Edit_VelocityFactor, vf);
    if (!rlgc) {
        write(Edit_AttFreq1, loss[1] * s.FrequencyUnitFactor);
        write(Edit_AttFreq2, loss[3] * s.FrequencyUnitFactor);
        // Lengths are multiplied by the unit factor for display, so a loss per length is divided
        // by it. With a factor of 2, a length of 10 shows as 20 and a loss of 6 as 3; their
        // product stays 60.
        write(Edit_Att1, loss[0] / s.LengthUnitFactor);
        write(Edit_Att2, loss[2] / s.LengthUnitFactor);
    } else {
        write(Edit_LineK0, loss[0]);
        write(Edit_LineK1, loss[1]);
        write(Edit_LineK2, loss[2]);
    }

    // The low rows are the editable ones. Rows 0 to 2 free the impedance and rows 0 to 4 the
    // velocity factor; the attenuation pairs open only for row 1 and the K values only for row 2.
    // Row 3, for instance, has a fixed impedance but an editable velocity factor.
    const bool custom = index <= 2;
    SetEnabled({Edit_NominalZ0}, custom);
    SetEnabled({Edit_VelocityFactor}, index <= 4);
    SetEnabled({Edit_Att1, Edit_Att2, Edit_AttFreq1, Edit_AttFreq2}, index == 1);
    SetEnabled({Edit_LineK0, Edit_LineK1, Edit_LineK2}, index == 2);
    SetShown({Edit_Att1, Edit_Att2, Edit_AttFreq1, Edit_AttFreq2, Label_dB100_1, Label_dB100_2,
              Label_Line_m1, Label_Line_m2, Label_at1, Label_at2, Label_LineFreq1Unit,
              Label_LineFreq2Unit},
             !rlgc);
    SetShown({Edit_LineK0, Edit_LineK1, Edit_LineK2, Label_LineK0, Label_LineK1, Label_LineK2},
             rlgc);

    // A choice that changes no text (the other row of an equal pair) still
    // has to store the new cable type.
    if (!changed)
        Action_LineCalculateExecute();
}

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------

void CalculatorPages::WriteUnitLabels()
{
    // Writes the texts only. Callers must also rewrite the numbers beside them when a unit factor
    // has changed.
    const AppSettingsBlock& s = AppSettings;
    const QString freq = Text(s.FrequencyUnitText);
    const QString length = Text(s.LengthUnitText);
    for (QLabel* l :
         {Label_TunerFreqUnit, Label_LineFreqUnit, Label_LineFreq1Unit, Label_LineFreq2Unit})
        l->setText(freq);
    for (QLabel* l : {Label_Line_m1, Label_Line_m2, Label_Line_m3, Label_Line_m4})
        l->setText(length);
    Label_CstrayUnit->setText(Text(s.CapacitanceUnitText));
}

void CalculatorPages::FillFrequencyList(QComboBox* list, int selected)
{
    const AppSettingsBlock& s = AppSettings;
    // Clearing and refilling would otherwise send index changes and start fetches for a
    // half-filled list. Callers that need the load for the new selection have to call the change
    // handler themselves.
    const QSignalBlocker quiet(list);
    list->clear();
    for (double f : s.Frequencies)
        list->addItem(FloatToText(f * s.FrequencyUnitFactor));
    // An index that no longer fits falls back to the first item: with 3 frequencies, 5 becomes 0.
    // An empty list gets no selection.
    if (list->count() > 0)
        list->setCurrentIndex(selected >= 0 && selected < list->count() ? selected : 0);
}

void CalculatorPages::RestoreFromSettings()
{
    const ProgramWrite own(programWrites_);
    // This is a reference to the live settings, not a copy. A calculation in the middle of the
    // restore could store half-filled edits over values still to be read, which is why each page's
    // gate is closed while its edits are written.
    const AppSettingsBlock& s = AppSettings;
    const double ff = s.FrequencyUnitFactor;
    const double lf = s.LengthUnitFactor;
    WriteUnitLabels();

    // Feeder first: the tuner's " Feeder + Antenna" load reads it.
    SetFeederGate(false);
    if (s.CableType >= 0 && s.CableType < CableTypeCount)
        ComboBox_CableType->setCurrentIndex(s.CableType);
    // Called directly because choosing the row that is already current sends no change. It must
    // precede the writes below: it fills in the table's values, which the stored ones then
    // replace.
    ComboBox_CableTypeChange();
    WriteText(Edit_NominalZ0, FloatToText(s.NominalZ0));
    WriteText(Edit_VelocityFactor, FloatToText(s.VelocityFactor));
    WriteText(Edit_Att1, FloatToText(s.Att1 / lf));
    WriteText(Edit_Att2, FloatToText(s.Att2 / lf));
    WriteText(Edit_AttFreq1, FloatToText(s.AttFreq1 * ff));
    WriteText(Edit_AttFreq2, FloatToText(s.AttFreq2 * ff));
    WriteText(Edit_LineK0, FloatToText(s.LineK0));
    WriteText(Edit_LineK1, FloatToText(s.LineK1));
    WriteText(Edit_LineK2, FloatToText(s.LineK2));
    WriteText(Edit_LineInputPower, FloatToText(s.LineInputPower));
    WriteText(Edit_LineLength, FloatToText(s.LineLength * lf));
    WriteText(Edit_LineRL, FloatToText(s.LineRL));
    WriteText(Edit_LineXL, FloatToText(s.LineXL));
    WriteText(Edit_LineBalunFactor, FloatToText(s.LineBalunFactor));
    WriteText(Edit_LineBalunZ0, FloatToText(s.LineBalunZ0));
    WriteText(Edit_LineBalunIL, FloatToText(s.LineBalunIL));
    if (s.LineLoadType == 0 || s.LineLoadType == 1) {
        // Keeps the group's change from running the click handler before the frequency list is
        // filled; it is called once after that.
        const QSignalBlocker quiet(RadioGroup_LineLoadType);
        RadioGroup_LineLoadType->SetItemIndex(s.LineLoadType);
    }
    FillFrequencyList(ComboBox_LineFreq, s.LineFreqIndex);
    // With the antenna load a successful fetch replaces the stored load written above, and so does
    // the default when there is nothing to fetch. An entered load keeps the stored values.
    RadioGroup_LineLoadTypeClick();  // controls of the load type and the fetch
    // The feeder must be open and calculated before the tuner part starts, since a tuner load
    // taken through the feeder reads that page's results.
    SetFeederGate(true);
    Action_LineCalculateExecute();

    // Only the tuner's gate is closed now. The feeder stays open so that the tuner's load fetch
    // below can recalculate it.
    SetTunerGate(false);
    if (s.TunerType >= 0 && s.TunerType <= 6)
        ComboBox_TunerType->setCurrentIndex(s.TunerType);
    WriteText(Edit_MinimumQ, FloatToText(s.MinimumQ));
    WriteText(Edit_InductorQ, FloatToText(s.InductorQ));
    WriteText(Edit_CapacitorQ, FloatToText(s.CapacitorQ));
    WriteText(Edit_TunerBalunFactor, FloatToText(s.TunerBalunFactor));
    WriteText(Edit_TunerBalunZ0, FloatToText(s.TunerBalunZ0));
    WriteText(Edit_TunerBalunIL, FloatToText(s.TunerBalunIL));
    WriteText(Edit_Cstray, FloatToText(s.Cstray * s.CapacitanceUnitFactor));
    WriteText(Edit_TunerInputPower, FloatToText(s.TunerInputPower));
    WriteText(Edit_TunerRs, FloatToText(s.TunerRs));
    WriteText(Edit_TunerXs, FloatToText(s.TunerXs));
    WriteText(Edit_TunerRL, FloatToText(s.TunerRL));
    WriteText(Edit_TunerXL, FloatToText(s.TunerXL));
    if (s.TunerLoadType >= 0 && s.TunerLoadType <= 2) {
        const QSignalBlocker quiet(RadioGroup_TunerLoadType);
        RadioGroup_TunerLoadType->SetItemIndex(s.TunerLoadType);
    }
    FillFrequencyList(ComboBox_TunerFreq, s.TunerFreqIndex);
    // Pictures and hints of the load type, then the fetch; a custom load
    // keeps its stored edits.
    RadioGroup_TunerLoadTypeClick();
    SetTunerGate(true);
    Action_TunerCalculateExecute();
}

void CalculatorPages::RefillFrequencyLists()
{
    const ProgramWrite own(programWrites_);
    // Both lists are filled before either handler runs, because the tuner's handler may copy its
    // index to the feeder's list. The old selections are dropped and both start at the first item.
    FillFrequencyList(ComboBox_TunerFreq, 0);
    FillFrequencyList(ComboBox_LineFreq, 0);
    ComboBox_TunerFreqChange();
    ComboBox_LineFreqChange();
}

void CalculatorPages::RedisplayUnits()
{
    const ProgramWrite own(programWrites_);
    const AppSettingsBlock& s = AppSettings;
    WriteUnitLabels();
    // Both gates close before the first write, so no calculation mixes numbers of the old unit
    // with factors of the new one.
    SetFeederGate(false);
    SetTunerGate(false);
    // The texts are formed from the stored values, not converted from the old texts, so repeated
    // unit changes do not add up rounding errors.
    WriteText(Edit_Att1, FloatToText(s.Att1 / s.LengthUnitFactor));
    WriteText(Edit_Att2, FloatToText(s.Att2 / s.LengthUnitFactor));
    WriteText(Edit_AttFreq1, FloatToText(s.AttFreq1 * s.FrequencyUnitFactor));
    WriteText(Edit_AttFreq2, FloatToText(s.AttFreq2 * s.FrequencyUnitFactor));
    WriteText(Edit_LineLength, FloatToText(s.LineLength * s.LengthUnitFactor));
    WriteText(Edit_Cstray, FloatToText(s.Cstray * s.CapacitanceUnitFactor));
    // The current index is read as an argument before the list is cleared, so the selection
    // survives. The refill sends no signal, so no load is fetched here.
    FillFrequencyList(ComboBox_TunerFreq, ComboBox_TunerFreq->currentIndex());
    FillFrequencyList(ComboBox_LineFreq, ComboBox_LineFreq->currentIndex());
    SetFeederGate(true);
    SetTunerGate(true);
    // The feeder is calculated before the tuner, once both gates are open again.
    Action_LineCalculateExecute();
    Action_TunerCalculateExecute();
}

void CalculatorPages::RunStepEnded()
{
    // Storing the loads and results that follow from a finished run step must not mark the project
    // modified.
    const ProgramWrite own(programWrites_);
    // Both loads are fetched again from the currents. A tuner fed through the feeder already
    // refreshes that page for its own frequency; the second call also covers the other load types.
    ComboBox_TunerFreqChange();
    ComboBox_LineFreqChange();
}
