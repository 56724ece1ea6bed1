// The dialog that chooses one frequency of a result.
//
// One instance, Form_SelectFreq, is created at start and kept until the
// program ends. A command opens it with Open(caption): the caption names the
// command, the items are the frequencies of the run in the display unit
// (taken from AppSettings.Frequencies, so item i is always Frequencies[i] and
// record i of the result files), and SelectedFrequencyIndex is preselected.
// OK stores the choice and acts on the caption: for a plot caption it runs
// the command's plot step (PlotStep) while the dialog is open and closes it
// with mrOk once "Zavuz.tmp" was written, mrCancel otherwise; for a list
// caption it only closes with mrOk, and the list reads ChosenIndex after.
#pragma once

#include "widgets/Widgets.h"

#include <QString>

#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

// The captions of the nine commands that ask for a frequency.
namespace SelectFreqCaption {
inline constexpr const char* PlotCurrent = "Plot Current";
inline constexpr const char* Polar1 = "Polar Plot 1 Slice";
inline constexpr const char* Polar2 = "Polar Plot 2 Slices";
inline constexpr const char* Rectangular = "Far-Field: Rectangular Plot";
inline constexpr const char* NearE2D = "Near E-Field: 2D Plot";
inline constexpr const char* NearH2D = "Near H-Field: 2D Plot";
inline constexpr const char* ListNearE = "List Near E-Field Pattern";
inline constexpr const char* ListNearH = "List Near H-Field Pattern";
inline constexpr const char* ListFarField = "List Far-Field Pattern";
}  // namespace SelectFreqCaption

class TForm_SelectFreq : public TFormShell<TForm_SelectFreq> {
    Q_OBJECT
public:
    explicit TForm_SelectFreq(QWidget* parent = nullptr);

    QLabel* Label_SelectFreq = nullptr;
    QComboBox* ComboBox_ListFreq = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;

    // The plot step of the command that opened the dialog, run by OK under a
    // plot caption with the chosen frequency index: true once "Zavuz.tmp" was
    // written (false: cancelled cut or line dialog, or a failure that has
    // shown its box).
    std::function<bool(int frequencyIndex)> PlotStep;

    // Sets the caption, fills the items, preselects SelectedFrequencyIndex
    // and shows the dialog modally; returns the modal result.
    int Open(const QString& caption);
    // Fills the items from Frequencies in the display unit and selects
    // SelectedFrequencyIndex (clamped to the list).
    void FillFrequencies();
    // The chosen item as a frequency index, clamped to 0 .. FrequencyCount - 1.
    int ChosenIndex() const;
    // The label's text for the frequency unit in force.
    void RedisplayUnit();

    void Button_OKClick(QObject* Sender = nullptr);
    void Button_CancelClick(QObject* Sender = nullptr);
};

extern TForm_SelectFreq* Form_SelectFreq;

// The frequency index of a one-frequency command after its frequency was
// asked for: 0 with FrequencyMode 0, else the dialog's choice, clamped to the
// frequencies of the run.
int SelectedFrequencyOfCommand();
