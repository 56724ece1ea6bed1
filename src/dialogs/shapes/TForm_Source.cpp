/*
 * Builds the two-tab dialog for a source and its internal impedance and, on OK, turns the entries
 * into a WireSource that it hands to the current wire. The type groups drive the captions and the
 * picture, and a change of impedance type also rewrites the second impedance value. For that,
 * fieldKind_ remembers which kind the text of Edit_LC belongs to, and noteText_ ties the message
 * under it to one particular text. Button_OKClick reads all the numbers first, then runs its
 * checks, and touches the wire only at the very end.
 */
#include "dialogs/shapes/TForm_Source.h"

#include "dialogs/shapes/EditDialogSupport.h"
#include "dialogs/shapes/SourceLoadPictures.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/SourceAmplitude.h"
#include "model/Wire.h"
#include "platform/Dialogs.h"
#include "widgets/ImageLists.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <numbers>

using namespace editdialogs;

TForm_Source* Form_Source = nullptr;

TForm_Source::TForm_Source(QWidget* parent)
    : TFormShell(Form_Source, this, "Form_Source", QStringLiteral("ADD"), parent)
{
    // A fixed dialog box without border icons, kept on top.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    // The pictures must be painted before RadioGroup_SourceClick runs at the end of this
    // constructor, since that call takes one from the list.
    ImageList1 = new TImageList(kSourcePictureWidth, kSourcePictureHeight, this);
    PaintSourcePictures(*ImageList1);

    auto* layout = new QVBoxLayout(this);
    // The window keeps to the size its contents ask for, so it follows when Label_Converted
    // appears or disappears, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    PageControl1 = new TPageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    // ---- Source ----
    TabSheet1 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral("Source"));
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* source = new QGridLayout(TabSheet1);
    RadioGroup_Source = new TRadioGroup(QStringLiteral(" Type "),
                                        {" Voltage Source", " Current Source"}, 2, TabSheet1);
    RadioGroup_Source->setObjectName(QStringLiteral("RadioGroup_Source"));
    RadioGroup_Source->SetItemIndex(0);
    auto* frame = new QFrame(TabSheet1);
    frame->setFrameShape(QFrame::StyledPanel);
    Panel1 = frame;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(2, 2, 2, 2);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(kSourcePictureWidth, kSourcePictureHeight);
    panel->addWidget(Image1);
    GroupBox1 = new QGroupBox(QStringLiteral(" Voltage (Vs) "), TabSheet1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* values = new QGridLayout(GroupBox1);
    Label_Amplitude = MakeLabel(GroupBox1, "Label_Amplitude", QStringLiteral("Amplitude [V]"));
    Edit_Amplitude = MakeEdit(GroupBox1, "Edit_Amplitude", QStringLiteral("1"));
    Label6 = MakeLabel(GroupBox1, "Label6", QStringLiteral("Phase [deg]"));
    Edit_Phase = MakeEdit(GroupBox1, "Edit_Phase", QStringLiteral("0"));
    values->addWidget(Label_Amplitude, 0, 0);
    values->addWidget(Edit_Amplitude, 0, 1);
    values->addWidget(Label6, 1, 0);
    values->addWidget(Edit_Phase, 1, 1);
    source->addWidget(RadioGroup_Source, 0, 0, 1, 2);
    source->addWidget(Panel1, 1, 0);
    source->addWidget(GroupBox1, 1, 1);

    // ---- Impedance Zs ----
    TabSheet2 = new QWidget;
    PageControl1->addTab(TabSheet2, QStringLiteral("Impedance Zs"));
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto* impedance = new QGridLayout(TabSheet2);
    RadioGroup_Load =
        new TRadioGroup(QStringLiteral(" Type "), {" RL", " RC", " R+jX"}, 3, TabSheet2);
    RadioGroup_Load->setObjectName(QStringLiteral("RadioGroup_Load"));
    RadioGroup_Load->SetItemIndex(0);
    Label_Resistance = MakeLabel(TabSheet2, "Label_Resistance", QStringLiteral("Resistance"));
    Edit_R = MakeEdit(TabSheet2, "Edit_R", QStringLiteral("0"));
    Label_Ohm = MakeLabel(TabSheet2, "Label_Ohm", QStringLiteral("Ohm"));
    Label_LC = MakeLabel(TabSheet2, "Label_LC", QStringLiteral("Inductance"));
    Edit_LC = MakeEdit(TabSheet2, "Edit_LC", QStringLiteral("0"));
    // Left empty here; the RadioGroup_LoadClick call below fills in the unit.
    Label_LCUnit = MakeLabel(TabSheet2, "Label_LCUnit", QString());
    impedance->addWidget(RadioGroup_Load, 0, 0, 1, 3);
    impedance->addWidget(Label_Resistance, 1, 0);
    impedance->addWidget(Edit_R, 1, 1);
    impedance->addWidget(Label_Ohm, 1, 2);
    impedance->addWidget(Label_LC, 2, 0);
    impedance->addWidget(Edit_LC, 2, 1);
    impedance->addWidget(Label_LCUnit, 2, 2);
    Label_Converted = MakeLabel(TabSheet2, "Label_Converted", QString());
    Label_Converted->setWordWrap(true);
    Label_Converted->hide();
    impedance->addWidget(Label_Converted, 3, 0, 1, 3);
    impedance->setRowStretch(4, 1);

    Button_OK = MakeDialogButton(this, "Button_OK", QStringLiteral("OK"));
    Button_Cancel = MakeDialogButton(this, "Button_Cancel", QStringLiteral("Cancel"));
    layout->addWidget(ButtonRow(this, Button_OK, Button_Cancel));

    RadioGroup_SourceClick(this);
    // The index is 0 and so is fieldKind_, so this first call sets only the caption and the unit
    // and converts nothing.
    RadioGroup_LoadClick(this);

    connect(RadioGroup_Source, &TRadioGroup::Click, this,
            [this] { RunGuarded([this] { RadioGroup_SourceClick(RadioGroup_Source); }); });
    connect(RadioGroup_Load, &TRadioGroup::Click, this,
            [this] { RunGuarded([this] { RadioGroup_LoadClick(RadioGroup_Load); }); });
    connect(Edit_LC, &QLineEdit::textChanged, this, [this](const QString& text) {
        // RadioGroup_LoadClick writes this edit too, so the signal does not always come from
        // typing. The note goes as soon as the text differs from the one it was written for, and
        // typing the old text again does not bring it back.
        if (text != noteText_)
            Label_Converted->hide();
    });
    connect(Button_OK, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button_OKClick(Button_OK); }); });
    connect(Button_Cancel, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { Button_CancelClick(Button_Cancel); }); });
}

void TForm_Source::RadioGroup_SourceClick(QObject*)
{
    const int kind = RadioGroup_Source->ItemIndex();
    // With no valid choice the captions and the picture stay as they are.
    if (kind != 0 && kind != 1)
        return;
    const bool voltage = kind == 0;
    GroupBox1->setTitle(voltage ? QStringLiteral(" Voltage (Vs) ")
                                : QStringLiteral(" Current (Is) "));
    Label_Amplitude->setText(voltage ? QStringLiteral("Amplitude [V]")
                                     : QStringLiteral("Amplitude [A]"));
    Image1->clear();
    imageIndex_ = voltage ? 0 : 1;
    Image1->setPixmap(ImageList1->Picture(imageIndex_));
}

void TForm_Source::RadioGroup_LoadClick(QObject*)
{
    const int kind = RadioGroup_Load->ItemIndex();
    ShowImpedanceKind(kind, Label_LC, Label_LCUnit);
    // Choosing the kind the text is already in must not convert it a second time. An index outside
    // 0 to 2 leaves both the text and fieldKind_ alone.
    if (kind < 0 || kind > 2 || kind == fieldKind_)
        return;
    const int from = fieldKind_;
    // Updated before the early returns below, so that a field left empty also counts as the new
    // kind and the next change converts from the right one.
    fieldKind_ = kind;
    const QString text = Edit_LC->text();
    if (text.trimmed().isEmpty()) {
        ShowNote({});
        return;
    }
    double value = 0.0;
    try {
        // The conversion goes through SI: the shown number is read in the unit of the old kind,
        // ChangeKind finds the value for the new kind, and SecondValueShown writes that in the new
        // unit.
        value = SecondValueInSI(from, TextToFloat(text));
    } catch (const ConversionError&) {
        // Not a number in one unit is none in the other either.
        Edit_LC->clear();
        ShowNote({});
        return;
    }
    // ChangeKind is asked only about finite numbers; an infinite or NaN result skips it.
    const KindChange change = std::isfinite(value) ? ChangeKind(from, kind, value) : KindChange{};
    Edit_LC->setText(change.value ? SecondValueShown(kind, *change.value) : QString());
    // A long number shows its start (its sign) in the narrow field.
    Edit_LC->setCursorPosition(0);
    // Has to follow setText: that call emits textChanged, which can hide the label, and ShowNote
    // must record the new text rather than the old one.
    ShowNote(change.note);
}

void TForm_Source::ShowNote(const QString& note)
{
    // Recorded even for an empty note, so noteText_ always belongs to the latest call.
    noteText_ = Edit_LC->text();
    Label_Converted->setText(note);
    Label_Converted->setVisible(!note.isEmpty());
}

void TForm_Source::showEvent(QShowEvent* event)
{
    // A note of an earlier opening speaks of values no longer meant.
    ShowNote({});
    TFormShell::showEvent(event);
}

void TForm_Source::UpdateLCUnitLabels()
{
    // Changes the unit label only; the number in Edit_LC stays as it was typed.
    UpdateLCUnitLabel(RadioGroup_Load->ItemIndex(), Label_LCUnit);
}

void TForm_Source::Button_OKClick(QObject*)
{
    if (!AcceptNumbers(this))
        return;
    const int impedanceKind = RadioGroup_Load->ItemIndex();
    const int sourceKind = RadioGroup_Source->ItemIndex();
    // All four numbers are read before the first check, so a text that cannot be read stops the
    // handler while the wire is still untouched.
    const double lc = Number(Edit_LC);
    const double r = Number(Edit_R);
    const double amplitude = Number(Edit_Amplitude);
    const double phase = Number(Edit_Phase);

    // Only RC is refused here; a zero second value is allowed for RL and R+jX.
    if (impedanceKind == LoadKind::SeriesRC && lc == 0) {
        // The tab is switched before the message appears, so the field it speaks of is already in
        // front.
        PageControl1->setCurrentWidget(TabSheet2);
        platform::ShowError(
            QStringLiteral("Enter a non-zero value for the Capacitance of internal impedance Zs."));
        return;
    }
    // RC with a zero value was refused above, so this catches RL and R+jX. Either number alone is
    // enough: R = 0 with a second value of 5 passes.
    if (sourceKind == SourceKind::Current && r == 0 && lc == 0) {
        PageControl1->setCurrentWidget(TabSheet2);
        platform::ShowError(
            QStringLiteral("Set a non-zero internal impedance for the current source. For an "
                           "ideal current source, use a Resistance of 1E6 Ohm."));
        return;
    }
    if (amplitude == 0) {
        PageControl1->setCurrentWidget(TabSheet1);
        platform::ShowError(QStringLiteral("Enter a non-zero value for the source amplitude."));
        return;
    }
    if (!SourceAmplitudeUsable(amplitude)) {
        PageControl1->setCurrentWidget(TabSheet1);
        platform::ShowError(
            QStringLiteral("Enter a source amplitude between 1E-100 and 1E100 in magnitude."));
        return;
    }
    // The segment tool bar always opens the dialog on a segment of the
    // selected wire; without one there is nothing to attach to.
    if (CurrentWire == nullptr || CurrentSegment >= CurrentWire->N) {
        done(mrCancel);
        return;
    }

    auto record = std::make_unique<WireSource>();
    record->ImpedanceKind = impedanceKind;
    record->R = r;
    // The record holds the SI value, while lc is in the unit shown beside the edit.
    record->LCX = SecondValueInSI(impedanceKind, lc);
    record->Kind = sourceKind;
    record->Amplitude = amplitude;
    // The edit holds degrees and the record radians: 90 becomes about 1.5708.
    record->Phase = phase * std::numbers::pi / 180;
    // Has to run before SetSource; a snapshot taken after it would already contain the new source.
    // An empty function is skipped.
    if (BeforeAttach)
        BeforeAttach();
    // Ownership of the record passes to the wire, and record must not be used after this line.
    CurrentWire->SetSource(std::move(record), CurrentSegment);
    done(mrOk);
    // A refusal may have left the impedance tab in front, so the next opening is made to start on
    // the source tab. The switch comes after done().
    PageControl1->setCurrentWidget(TabSheet1);
}

void TForm_Source::Button_CancelClick(QObject*)
{
    done(mrCancel);
    PageControl1->setCurrentWidget(TabSheet1);
}
