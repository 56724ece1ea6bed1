// The main window's handlers and entry points of the Tuner and Feeder pages;
// the work is done by the pages themselves (calculators/CalculatorPages.h).
#include "app/TForm_Main.h"

#include "calculators/CalculatorPages.h"

// The sender is left unnamed and not passed on, so the page cannot tell which control raised the
// event. Calculators is dereferenced without a test here and in each handler below, so the pages
// must exist before the first of these signals arrives.
void TForm_Main::Action_TunerCalculateExecute(QObject*)
{
    Calculators->Action_TunerCalculateExecute();
}

void TForm_Main::Action_LineCalculateExecute(QObject*)
{
    Calculators->Action_LineCalculateExecute();
}

void TForm_Main::ComboBox_CableTypeChange(QObject*) { Calculators->ComboBox_CableTypeChange(); }

void TForm_Main::ComboBox_LineFreqChange(QObject*) { Calculators->ComboBox_LineFreqChange(); }

void TForm_Main::ComboBox_TunerFreqChange(QObject*) { Calculators->ComboBox_TunerFreqChange(); }

// Click and Enter of this group go to two separate page methods; swapping the two forwards would
// compile without complaint, as their signatures match.
void TForm_Main::RadioGroup_TunerLoadTypeClick(QObject*)
{
    Calculators->RadioGroup_TunerLoadTypeClick();
}

void TForm_Main::RadioGroup_TunerLoadTypeEnter(QObject*)
{
    Calculators->RadioGroup_TunerLoadTypeEnter();
}

void TForm_Main::RadioGroup_LineLoadTypeClick(QObject*)
{
    Calculators->RadioGroup_LineLoadTypeClick();
}

void TForm_Main::CheckBox_RsClick(QObject*) { Calculators->CheckBox_RsClick(); }

void TForm_Main::Edit_TunerRsChange(QObject*) { Calculators->Edit_TunerRsChange(); }

void TForm_Main::CheckBox_TunerPowerAtLoadClick(QObject*)
{
    Calculators->CheckBox_TunerPowerAtLoadClick();
}

void TForm_Main::Edit_TunerPowerAtLoadChange(QObject*)
{
    Calculators->Edit_TunerPowerAtLoadChange();
}

void TForm_Main::CheckBox_LinePowerAtLoadClick(QObject*)
{
    Calculators->CheckBox_LinePowerAtLoadClick();
}

void TForm_Main::Edit_LinePowerAtLoadChange(QObject*) { Calculators->Edit_LinePowerAtLoadChange(); }

// The code is handed on unchanged and without a range check, so its meaning is settled by the page
// alone.
void TForm_Main::ShowTunerNetworkControls(int code) { Calculators->ShowTunerNetworkControls(code); }

// Unlike the handlers above, this and the next three take no sender: they are plain calls for
// other code of the window.
void TForm_Main::RefreshCalculatorPages() { Calculators->RestoreFromSettings(); }

void TForm_Main::RefillCalculatorFrequencies() { Calculators->RefillFrequencyLists(); }

void TForm_Main::RedisplayCalculatorUnits() { Calculators->RedisplayUnits(); }

void TForm_Main::CalculatorsAfterRun() { Calculators->RunStepEnded(); }
