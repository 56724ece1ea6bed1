#include "dialogs/shapes/TForm_Load.h"

#include "dialogs/shapes/EditDialogSupport.h"
#include "engine/LossTerms.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/Wire.h"
#include "platform/Dialogs.h"
#include "settings/AppSettings.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

using namespace editdialogs;

TForm_Load* Form_Load = nullptr;

TForm_Load::TForm_Load(QWidget* parent)
    : TFormShell(Form_Load, this, "Form_Load", QStringLiteral("Load Impedance"), parent)
{
    // A fixed dialog box without border icons, kept on top.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    Panel1 = frame;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(Panel1);
    RadioGroup_Type = new TRadioGroup(QStringLiteral(" Type "), {" RL", " RC", " R+jX"}, 3, Panel1);
    RadioGroup_Type->setObjectName(QStringLiteral("RadioGroup_Type"));
    RadioGroup_Type->SetItemIndex(0);
    Label_Resistance = MakeLabel(Panel1, "Label_Resistance", QStringLiteral("Resistance"));
    Edit_R = MakeEdit(Panel1, "Edit_R", QStringLiteral("0"));
    Label_Ohm = MakeLabel(Panel1, "Label_Ohm", QStringLiteral("Ohm"));
    Label_LC = MakeLabel(Panel1, "Label_LC", QStringLiteral("Inductance"));
    Edit_LC = MakeEdit(Panel1, "Edit_LC", QStringLiteral("0"));
    Label_LCUnit = MakeLabel(Panel1, "Label_LCUnit", QString());
    grid->addWidget(RadioGroup_Type, 0, 0, 1, 3);
    grid->addWidget(Label_Resistance, 1, 0);
    grid->addWidget(Edit_R, 1, 1);
    grid->addWidget(Label_Ohm, 1, 2);
    grid->addWidget(Label_LC, 2, 0);
    grid->addWidget(Edit_LC, 2, 1);
    grid->addWidget(Label_LCUnit, 2, 2);
    Label_Held = MakeLabel(Panel1, "Label_Held", QString());
    Label_Held->setWordWrap(true);
    Label_Held->hide();
    grid->addWidget(Label_Held, 3, 0, 1, 3);
    Label_Converted = MakeLabel(Panel1, "Label_Converted", QString());
    Label_Converted->setWordWrap(true);
    Label_Converted->hide();
    grid->addWidget(Label_Converted, 4, 0, 1, 3);
    layout->addWidget(Panel1);

    Button_OK = MakeDialogButton(this, "Button_OK", QStringLiteral("OK"));
    Button_Cancel = MakeDialogButton(this, "Button_Cancel", QStringLiteral("Cancel"));
    layout->addWidget(ButtonRow(this, Button_OK, Button_Cancel));

    RadioGroup_TypeClick(this);

    connect(RadioGroup_Type, &TRadioGroup::Click, this,
            [this] { RunGuarded([this] { RadioGroup_TypeClick(RadioGroup_Type); }); });
    // The note on a converted value goes once the value is edited.
    connect(Edit_LC, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text != noteText_)
            Label_Converted->hide();
    });
    connect(Button_OK, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button_OKClick(Button_OK); }); });
    connect(Button_Cancel, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button_CancelClick(Button_Cancel); }); });
}

namespace {

// The R-L-C load on the current segment, if any.
const WireLoad* HeldRlcLoad()
{
    if (CurrentWire == nullptr || CurrentSegment >= CurrentWire->N)
        return nullptr;
    const WireLoad* load = CurrentWire->FindLoad(CurrentSegment);
    if (load == nullptr ||
        (load->Kind != LoadKind::SeriesRLC && load->Kind != LoadKind::ParallelRLC))
        return nullptr;
    return load;
}

// The factor from stored units to the shown unit of the second value by the
// impedance kind (0 RL, 1 RC, 2 R+jX).
double ShownFactor(int kind)
{
    if (kind == LoadKind::SeriesRL)
        return AppSettings.InductanceUnitFactor;
    if (kind == LoadKind::SeriesRC)
        return AppSettings.CapacitanceUnitFactor;
    return 1.0;
}

}  // namespace

void TForm_Load::RadioGroup_TypeClick(QObject*)
{
    ShowHeldLoad();
    const int kind = RadioGroup_Type->ItemIndex();
    ShowImpedanceKind(kind, Label_LC, Label_LCUnit);
    if (kind < 0 || kind > 2)
        return;
    // On an R-L-C load the second value the dialog wrote follows the type:
    // its inductance for RL, its capacitance for RC, its reactance for R+jX.
    // A typed number is converted like any other.
    const WireLoad* held = HeldRlcLoad();
    if (held != nullptr && shownLC_ && Edit_LC->text() == shownLC_->text) {
        ShowHeldSecondValue(*held, kind);
        return;
    }
    if (kind != fieldKind_)
        ConvertSecondValue(kind);
}

void TForm_Load::ShowHeldSecondValue(const WireLoad& held, int kind)
{
    fieldKind_ = kind;
    if (kind == LoadKind::SeriesRL || kind == LoadKind::SeriesRC) {
        ShowSecondValue(kind, kind == LoadKind::SeriesRL ? held.LCX : held.C);
        ShowNote({});
        return;
    }
    const double f = ConversionFrequency();
    const complexd z = f > 0.0 ? LoadImpedance(held, f) : complexd{};
    const bool series = held.Kind == LoadKind::SeriesRLC;
    if (f > 0.0 && series && std::isfinite(z.imag())) {
        // In series the resistance stays as it is.
        ShowSecondValue(kind, z.imag());
        ShowNote(
            QStringLiteral("Converted from the series R-L-C load at %1.").arg(FrequencyText(f)));
        return;
    }
    if (f > 0.0 && std::isfinite(z.real()) && std::isfinite(z.imag())) {
        // In parallel the resistance changes too: the note gives both.
        ClearSecondValue(
            QStringLiteral("The parallel R-L-C load is %1 %2 j%3 Ohm at %4: enter R and X.")
                .arg(FloatToText(z.real()),
                     z.imag() < 0.0 ? QStringLiteral("-") : QStringLiteral("+"),
                     FloatToText(std::abs(z.imag())), FrequencyText(f)));
    } else {
        ClearSecondValue(
            QStringLiteral("Without a frequency the R-L-C load cannot be converted: enter a "
                           "value."));
    }
    // The empty field still follows the type while it is not edited (OK
    // refuses it as it is).
    shownLC_ = ShownValue{};
    shownLC_->text = Edit_LC->text();
    shownLC_->unitKind = kind;
    shownLC_->factor = ShownFactor(kind);
}

void TForm_Load::ConvertSecondValue(int kind)
{
    const int from = fieldKind_;
    fieldKind_ = kind;
    const QString text = Edit_LC->text();
    const bool shown = shownLC_ && text == shownLC_->text;
    // Back to the type the conversions started from: that value itself.
    if (shown && shownLC_->converted && shownLC_->originKind == kind) {
        ShowSecondValue(kind, shownLC_->originValue);
        ShowNote({});
        return;
    }
    double value = 0.0;
    if (shown && shownLC_->unitKind == from && shownLC_->factor == ShownFactor(from)) {
        value = shownLC_->value;
    } else {
        if (text.trimmed().isEmpty()) {
            // Nothing to convert: the field stays empty.
            shownLC_.reset();
            ShowNote({});
            return;
        }
        try {
            value = SecondValueInSI(from, TextToFloat(text));
        } catch (const ConversionError&) {
            // Not a number in one unit is none in the other either.
            ClearSecondValue({});
            return;
        }
        if (!std::isfinite(value)) {
            ClearSecondValue({});
            return;
        }
    }
    const int originKind = shown && shownLC_->converted ? shownLC_->originKind : from;
    const double originValue = shown && shownLC_->converted ? shownLC_->originValue : value;
    const KindChange change = ChangeKind(from, kind, value);
    if (!change.value) {
        ClearSecondValue(change.note);
        return;
    }
    ShowSecondValue(kind, *change.value);
    shownLC_->converted = true;
    shownLC_->originKind = originKind;
    shownLC_->originValue = originValue;
    ShowNote(change.note);
}

void TForm_Load::ClearSecondValue(const QString& note)
{
    shownLC_.reset();
    Edit_LC->clear();
    ShowNote(note);
}

void TForm_Load::ShowNote(const QString& note)
{
    noteText_ = Edit_LC->text();
    Label_Converted->setText(note);
    Label_Converted->setVisible(!note.isEmpty());
}

void TForm_Load::ShowSecondValue(int unitKind, double value)
{
    ShownValue shown;
    shown.value = value;
    shown.unitKind = unitKind;
    shown.factor = ShownFactor(unitKind);
    shown.text = FloatToText(value * shown.factor);
    Edit_LC->setText(shown.text);
    // A long number shows its start (its sign) in the narrow field.
    Edit_LC->setCursorPosition(0);
    shownLC_ = shown;
    fieldKind_ = unitKind;
}

void TForm_Load::ShowLoad(const WireLoad& load)
{
    const bool rlc = load.Kind == LoadKind::SeriesRLC || load.Kind == LoadKind::ParallelRLC;
    // The fields are written below: nothing to convert on the way.
    fieldKind_ = rlc ? LoadKind::SeriesRL : load.Kind;
    RadioGroup_Type->SetItemIndex(rlc ? -1 : load.Kind);
    RadioGroup_TypeClick(RadioGroup_Type);
    ShownValue r;
    r.value = load.R;
    r.text = FloatToText(load.R);
    Edit_R->setText(r.text);
    shownR_ = r;
    // An R-L-C load shows its inductance until a type is picked.
    const int unitKind = rlc ? LoadKind::SeriesRL : load.Kind;
    if (rlc)
        ShowImpedanceKind(unitKind, Label_LC, Label_LCUnit);
    ShowSecondValue(unitKind, load.LCX);
    ShowNote({});
}

double TForm_Load::ResistanceValue() const
{
    if (shownR_ && Edit_R->text() == shownR_->text)
        return shownR_->value;
    return Number(Edit_R);
}

double TForm_Load::SecondValue(int kind) const
{
    if (shownLC_ && Edit_LC->text() == shownLC_->text && shownLC_->unitKind == kind &&
        shownLC_->factor == ShownFactor(kind))
        return shownLC_->value;
    return SecondValueInSI(kind, Number(Edit_LC));
}

void TForm_Load::UpdateLCUnitLabels()
{
    UpdateLCUnitLabel(RadioGroup_Type->ItemIndex(), Label_LCUnit);
}

const QString TForm_Load::kRlcNotEditable = QStringLiteral(
    "The load on this segment holds R, L and C together, which this dialog cannot edit. Choose RL, "
    "RC or R+jX to replace it, or Cancel to keep it.");

void TForm_Load::ShowHeldLoad()
{
    const WireLoad* load = RadioGroup_Type->ItemIndex() < 0 ? HeldRlcLoad() : nullptr;
    if (load == nullptr) {
        Label_Held->hide();
        return;
    }
    const bool series = load->Kind == LoadKind::SeriesRLC;
    Label_Held->setText(QStringLiteral("%1 R-L-C load:  R = %2 Ohm  L = %3 %4  C = %5 %6")
                            .arg(series ? QStringLiteral("Series") : QStringLiteral("Parallel"),
                                 FloatToText(load->R),
                                 FloatToText(load->LCX * AppSettings.InductanceUnitFactor),
                                 UnitText(AppSettings.InductanceUnitText),
                                 FloatToText(load->C * AppSettings.CapacitanceUnitFactor),
                                 UnitText(AppSettings.CapacitanceUnitText)));
    Label_Held->show();
}

void TForm_Load::showEvent(QShowEvent* event)
{
    ShowHeldLoad();
    // A note of an earlier opening speaks of values no longer meant.
    ShowNote({});
    TFormShell::showEvent(event);
}

void TForm_Load::Button_OKClick(QObject*)
{
    // Without a type there is no record to build; an R-L-C load of the
    // segment stays as it is.
    if (RadioGroup_Type->ItemIndex() < 0) {
        platform::ShowError(HeldRlcLoad() != nullptr
                                ? kRlcNotEditable
                                : QStringLiteral("Choose the type of the load."));
        return;
    }
    if (!AcceptNumbers(this))
        return;
    const int kind = RadioGroup_Type->ItemIndex();
    const double r = ResistanceValue();
    const double lc = SecondValue(kind);
    if (kind == LoadKind::SeriesRC && lc == 0) {
        platform::ShowError(QStringLiteral("Enter a non-zero value for Capacitance."));
        return;
    }
    // The segment tool bar always opens the dialog on a segment of the
    // selected wire; without one there is nothing to attach to.
    if (CurrentWire == nullptr || CurrentSegment >= CurrentWire->N) {
        done(mrCancel);
        return;
    }
    auto record = std::make_unique<WireLoad>();
    record->Kind = kind;
    record->R = r;
    record->LCX = lc;
    if (BeforeAttach)
        BeforeAttach();
    CurrentWire->SetLoad(std::move(record), CurrentSegment);
    done(mrOk);
}

void TForm_Load::Button_CancelClick(QObject*) { done(mrCancel); }
