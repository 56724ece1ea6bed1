// The Setup page's handlers that arrange the page, the frequency list
// files, Apply Configuration, which validates the page and stores it in the
// settings block, dropping the results the changes make invalid, and the
// page rewritten from the settings.
//
// The page handlers never write AppSettings; only Apply does, through the
// page's values (setup/SetupValues): the page copies its texts and choices
// out, the values are checked and stored, and the result state follows what
// the store changed. A repeated Apply without edits changes nothing but the
// project-modified flag.
#include "setup/SetupPage.h"

#include "model/Connections.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/WireList.h"
#include "platform/BinaryIO.h"
#include "platform/Dialogs.h"
#include "platform/MemoryReserve.h"
#include "settings/AppSettings.h"
#include "settings/DisplayUnits.h"
#include "setup/SetupPresets.h"
#include "setup/SetupValues.h"
#include "widgets/FormBuilders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace {

// Raises ConversionError when the text is no number, which Action_CalculateWavelengthExecute
// relies on to leave early.
double Num(const QLineEdit* edit) { return TextToFloat(edit->text()); }

}  // namespace

// ---------------------------------------------------------------------------
// Page handlers
// ---------------------------------------------------------------------------

void SetupPage::Action_CalculateWavelengthExecute(QObject*)
{
    // The frequency stays in the unit shown on the page; its conversion to Hz is folded into the
    // wavelength formula below.
    double f = 0.0, eps = 0.0, mu = 0.0;
    try {
        f = Num(Edit_FreqSingle);
        eps = Num(Edit_FieldDielr);
        mu = Num(Edit_FieldMagr);
    } catch (const ConversionError&) {
        return;  // the read-out keeps its last value
    }
    // The page holds relative values, so the vacuum constants turn them into the medium's own; one
    // over the root of this product is the wave speed in the medium.
    const double product = eps * kEpsilon0 * mu * kMu0;
    // A zero frequency would divide by zero. The negated comparison also turns away a NaN product,
    // which "product <= 0.0" would let through.
    if (f == 0.0 || !(product > 0.0))
        return;
    // Dividing the shown frequency by its unit factor gives Hz, so that factor ends up in the
    // numerator, while the length factor turns metres into the shown unit. For 300 MHz in vacuum,
    // shown in m, this is 1 * 1e-6 / (300 * 3.3356e-9), about 0.9993.
    const double wavelength =
        AppSettings.LengthUnitFactor * AppSettings.FrequencyUnitFactor / (f * std::sqrt(product));
    // A very small frequency can push the quotient to infinity; the read-out then keeps its last
    // value, as it does for unreadable text.
    if (!std::isfinite(wavelength))
        return;
    Label_Wavelength->setText(FormatNumber(wavelength));
}

void SetupPage::Edit_FieldMagrChange(QObject* Sender)
{
    // The substrate's permeability is the medium's.
    Edit_SMagr->setText(Edit_FieldMagr->text());
    // The wavelength depends on the permeability just changed. While the text is half typed and
    // not yet a number, the calculation returns early and the old figure stays.
    Action_CalculateWavelengthExecute(Sender);
}

void SetupPage::RadioGroup_FreqModeClick(QObject*)
{
    // Exactly one of the three panels is visible after a valid choice. An index outside 0 to 2
    // leaves them as they are, so a group without a selection does not empty the page.
    const int mode = RadioGroup_FreqMode->ItemIndex();
    if (mode < 0 || mode > 2)
        return;
    GroupBox_Single->setVisible(mode == 0);
    GroupBox_List->setVisible(mode == 1);
    GroupBox_Sweep->setVisible(mode == 2);
}

void SetupPage::RadioGroup_LinLogClick(QObject*)
{
    // The step of a linear sweep is a frequency and carries the frequency unit. An index other
    // than 0, also a negative one, takes the captions of the logarithmic sweep.
    if (RadioGroup_LinLog->ItemIndex() == 0) {
        Label_FreqStep->setText(QStringLiteral("Step"));
        Label_xFreq->setText(Text(AppSettings.FrequencyUnitText));
    } else {
        // A logarithmic sweep multiplies: its step is a factor.
        Label_FreqStep->setText(QStringLiteral("   x"));
        Label_xFreq->setText(QStringLiteral("Times"));
    }
}

void SetupPage::RadioGroup_GNDClick(QObject*)
{
    // Kind 0 is free space and hides the ground items, 1 shows the ground height, 2 the
    // real-ground controls and 3 the slab. Every group is switched for every kind, so the result
    // does not depend on the kind shown before.
    const int kind = RadioGroup_GND->ItemIndex();
    if (kind < 0 || kind > 3)
        return;
    // Slab type 0 is the infinite slab. A combo box without a selection reports -1 and therefore
    // counts as infinite here too.
    const bool finiteSlab = ComboBox_SlabType->currentIndex() > 0;

    host_.showGroundItems(kind != 0);
    SetShown({Label_GHeight, Label_ZPosition, Edit_GHeight}, kind == 1);
    SetShown({Label_RealGroundOptions, ComboBox_RealGroundOptions, ComboBox_RealGroundType},
             kind == 2);
    if (kind == 2) {
        // The zero-ohm box and the radials follow the real-ground method.
        const int method = ComboBox_RealGroundOptions->currentIndex();
        // Without a chosen method there is nothing to follow, so these controls keep the
        // visibility they had.
        if (method >= 0) {
            // Method 1 has no zero-ohm box and method 2 alone has radials.
            // ComboBox_RealGroundOptionsChange applies the same rule when the method changes, so
            // the two places have to stay in step.
            CheckBox_ZeroOhmGNDs->setVisible(method != 1);
            SetShown({Label_RadialsNumber, Label_RadialsLength, Label_RadialsRadius,
                      Edit_RadialsNumber, Edit_RadialsLength, Edit_RadialsRadius},
                     method == 2);
        }
    } else {
        // The method combo keeps its selection while another ground is chosen, so its controls are
        // hidden here whatever it says and come back when kind 2 is selected again.
        SetShown({CheckBox_ZeroOhmGNDs, Label_RadialsNumber, Label_RadialsLength,
                  Label_RadialsRadius, Edit_RadialsNumber, Edit_RadialsLength, Edit_RadialsRadius},
                 false);
    }
    SetShown({Label_GDielr, Label_GEpsilon, Edit_GDielr, Label_GDielrSub}, kind == 2);
    SetShown({Label_GConduct, Label_GSigma, Edit_GConduct}, kind == 2);
    SetShown({Label_GMagr, Label_GMu, Edit_GMagr}, false);
    SetShown({Label_SDielr, Label_SEpsilon, Label_SEpsilon_r, Edit_SDielr}, kind == 3);
    // Hidden for every ground kind, yet Values() still reads it; Edit_FieldMagrChange writes the
    // medium's text into it.
    SetShown({Label_SMagr, Label_SMu, Edit_SMagr}, false);
    SetShown({Label_SlabThickness, Label_H, Edit_SlabThickness}, kind == 3);
    SetShown({Label_SlabType, ComboBox_SlabType, ComboBox_SlabMaterial}, kind == 3);
    // The side lengths need both conditions: a finite type left over in the combo must not show
    // them over another ground.
    SetShown({Label_SlabLx, Edit_SlabLx, Label_SlabLy, Edit_SlabLy}, kind == 3 && finiteSlab);

    // The whole sphere in free space and over a finite slab, the upper half
    // space over an infinite ground.
    SetupValues v = Values();
    // Values() returns a copy of the page, so the fit changes nothing on screen until
    // ShowFarFieldAngles writes the four start and stop texts back.
    v.FitThetaToSpace(v.WholeSphereForGround());
    ShowFarFieldAngles(v);
}

void SetupPage::ComboBox_RealGroundOptionsChange(QObject*)
{
    const int method = ComboBox_RealGroundOptions->currentIndex();
    if (method < 0 || method > 2)
        return;
    // The ground kind is not looked at here. When the page is filled from stored values this
    // handler runs first, and RadioGroup_GNDClick, which runs later, hides these controls again
    // for grounds other than the real one.
    CheckBox_ZeroOhmGNDs->setVisible(method != 1);
    SetShown({Label_RadialsNumber, Label_RadialsLength, Label_RadialsRadius, Edit_RadialsNumber,
              Edit_RadialsLength, Edit_RadialsRadius},
             method == 2);
}

void SetupPage::ComboBox_RealGroundTypeChange(QObject*)
{
    const int index = ComboBox_RealGroundType->currentIndex();
    // The index also selects the table row below, so both a missing selection (-1) and a combo
    // entry beyond the table end here.
    if (index < 0 || index >= kSoilPresetCount)
        return;
    const bool custom = index == 0;
    Edit_GConduct->setEnabled(custom);
    Edit_GDielr->setEnabled(custom);
    if (custom)
        return;  // the last preset's values stay, now editable
    const SoilPreset& soil = SoilPresetTable[static_cast<std::size_t>(index)];
    // The preset is written although both fields may just have been disabled: a disabled QLineEdit
    // refuses typing but still accepts setText.
    Edit_GConduct->setText(FloatToText(soil.conductivity));
    Edit_GDielr->setText(FloatToText(soil.permittivity));
}

void SetupPage::ComboBox_SlabTypeChange(QObject*)
{
    const int type = ComboBox_SlabType->currentIndex();
    if (type < 0)
        return;
    const bool finite = type != 0;
    SetShown({Label_SlabLx, Edit_SlabLx, Label_SlabLy, Edit_SlabLy}, finite);
    SetupValues v = Values();
    // The flag asks for the whole sphere, which a finite slab gets and an infinite one does not,
    // so the type's own flag can be passed on directly.
    v.FitThetaToSpace(finite);
    ShowFarFieldAngles(v);
}

void SetupPage::ComboBox_SlabMaterialChange(QObject*)
{
    const int index = ComboBox_SlabMaterial->currentIndex();
    if (index < 0 || index >= kSubstratePresetCount)
        return;
    // Entry 0 is the custom material. It makes the permittivity editable and leaves the last
    // preset's value there as a starting point.
    Edit_SDielr->setEnabled(index == 0);
    if (index == 0)
        return;
    const SubstratePreset& material = SubstratePresetTable[static_cast<std::size_t>(index)];
    Edit_SDielr->setText(FloatToText(material.permittivity));
    // A preset without a thickness keeps the one typed. The table holds metres, so a thickness of
    // 0.0016 would appear as 1.6 when the length unit is mm.
    if (material.thickness > 0.0)
        Edit_SlabThickness->setText(FloatToText(material.thickness * AppSettings.LengthUnitFactor));
}

void SetupPage::RadioGroup_FarFieldClick(QObject*)
{
    const int option = RadioGroup_FarField->ItemIndex();
    if (option < 0 || option > 3)
        return;
    // The three flags stand for start, step and stop. Each option below sets all six fields, so
    // none keeps its state from the option before.
    const auto enable = [](QLineEdit* start, QLineEdit* step, QLineEdit* stop, bool a, bool b,
                           bool c) {
        start->setEnabled(a);
        step->setEnabled(b);
        stop->setEnabled(c);
    };
    switch (option) {
    case 0:  // Full 3D
        // The steps alone are open to the user here, because the starts and stops come from the
        // fit after the switch.
        enable(Edit_ThetaStart, Edit_ThetaStep, Edit_ThetaStop, false, true, false);
        enable(Edit_PhiStart, Edit_PhiStep, Edit_PhiStop, false, true, false);
        break;
    case 1:  // Vertical: a cut at the phi start
        enable(Edit_ThetaStart, Edit_ThetaStep, Edit_ThetaStop, false, true, false);
        // Only the phi start can be edited. Edit_PhiStartChange copies it into the stop, so the
        // cut stays at one phi; the phi step has no meaning then and is locked.
        enable(Edit_PhiStart, Edit_PhiStep, Edit_PhiStop, true, false, false);
        break;
    case 2:  // Horizontal: a cut at the theta start
        // The mirror case of the vertical cut: theta is held at its start through
        // Edit_ThetaStartChange, and phi is swept with the chosen step.
        enable(Edit_ThetaStart, Edit_ThetaStep, Edit_ThetaStop, true, false, false);
        enable(Edit_PhiStart, Edit_PhiStep, Edit_PhiStop, false, true, false);
        break;
    default:  // Custom
        enable(Edit_ThetaStart, Edit_ThetaStep, Edit_ThetaStop, true, true, true);
        enable(Edit_PhiStart, Edit_PhiStep, Edit_PhiStop, true, true, true);
        break;
    }
    SetupValues v = Values();
    // The option just chosen reaches the fit through Values(), together with the ground and slab
    // choices, so the page must already show the new option at this point.
    v.FitFarFieldAngles(v.WholeSphereForFarField());
    ShowFarFieldAngles(v);
}

void SetupPage::ShowFarFieldAngles(const SetupValues& v)
{
    // The starts before the stops that follow them in the cuts.
    Edit_ThetaStart->setText(v.ThetaStart);
    // In a horizontal cut, writing the start also rewrites the stop through Edit_ThetaStartChange.
    // With the stop written afterwards, the value in v is the one that remains. The steps are not
    // touched.
    Edit_ThetaStop->setText(v.ThetaStop);
    Edit_PhiStart->setText(v.PhiStart);
    Edit_PhiStop->setText(v.PhiStop);
}

void SetupPage::Edit_ThetaStartChange(QObject*)
{
    // A horizontal cut has a single theta and its stop field is locked, so the stop has to be
    // carried along with each edit of the start. In the other options the two are independent.
    if (RadioGroup_FarField->ItemIndex() == 2)
        Edit_ThetaStop->setText(Edit_ThetaStart->text());
}

void SetupPage::Edit_PhiStartChange(QObject*)
{
    if (RadioGroup_FarField->ItemIndex() == 1)
        Edit_PhiStop->setText(Edit_PhiStart->text());
}

void SetupPage::RadioGroup_NearFieldClick(QObject*)
{
    // The closing bracket is already part of this string, so " X [" plus "mm] " gives " X [mm] ".
    // WriteNearFieldUnit builds the same titles from a unit passed to it, and a change of wording
    // belongs in both.
    const QString unit = Text(AppSettings.LengthUnitText) + QStringLiteral("] ");
    switch (RadioGroup_NearField->ItemIndex()) {
    case 0:
        GroupBox_X->setTitle(QStringLiteral(" X [") + unit);
        GroupBox_Y->setTitle(QStringLiteral(" Y [") + unit);
        GroupBox_Z->setTitle(QStringLiteral(" Z [") + unit);
        break;
    // The same three boxes serve all coordinate systems. The second axis is an angle in items 1
    // and 2 and the third in item 2 alone; RedisplayUnitValues follows this rule when it picks
    // degrees or lengths.
    case 1:
        GroupBox_X->setTitle(QStringLiteral(" R [") + unit);
        GroupBox_Y->setTitle(QStringLiteral(" Phi [deg] "));
        GroupBox_Z->setTitle(QStringLiteral(" Z [") + unit);
        break;
    case 2:
        GroupBox_X->setTitle(QStringLiteral(" R [") + unit);
        GroupBox_Y->setTitle(QStringLiteral(" Theta [deg] "));
        GroupBox_Z->setTitle(QStringLiteral(" Phi [deg] "));
        break;
    default:
        break;
    }
}

void SetupPage::RadioGroup_ExcitationClick(QObject*)
{
    // Item 0 drives the model by sources. The remaining items are incident waves and share one set
    // of fields, so they need no distinction here.
    const int index = RadioGroup_Excitation->ItemIndex();
    if (index < 0)
        return;
    const bool sources = index == 0;
    SetShown({CheckBox_SetInputPower, Edit_SetInputPower, Label_SetInputPowerW}, sources);
    SetShown({Label_Emajor, Edit_Emajor, Label_ExcVm, Label_AxialRatio, Edit_AxialRatio,
              Label_DeltaRef, Edit_DeltaRef, Label_Excdeg, GroupBox_IncWave},
             !sources);
}

void SetupPage::CheckBox_SetInputPowerClick(QObject*)
{
    // Switching the box off locks the field but keeps its text, which Values() reads either way.
    Edit_SetInputPower->setEnabled(CheckBox_SetInputPower->isChecked());
}

void SetupPage::Button_3DViewClick(QObject*)
{
    // Without wires there is no model to draw the wave against. The list pointer is tested first
    // because Head() is called through it.
    if (ModelWireList == nullptr || ModelWireList->Head() == nullptr)
        return;
    host_.showWorkspacePage();
    // The up-downs take whole degrees within their range of +-360.
    const auto position = [](const QLineEdit* edit) {
        // Rounding goes down and not toward zero, so -10.5 becomes -11. The clamp comes before the
        // cast because converting a double outside the range of int is undefined; an entry of 1e12
        // ends as 360.
        return static_cast<int>(std::clamp(std::floor(Num(edit)), -360.0, 360.0));
    };
    // Positions and texts are handed over in the same order: gamma, theta, phi. The texts go along
    // because the whole degrees lose a fraction such as the .5 in 30.5.
    const std::array<int, 3> positions = {position(Edit_Gamma), position(Edit_IncTheta),
                                          position(Edit_IncPhi)};
    host_.showIncidentWavePreview(positions,
                                  {Edit_Gamma->text(), Edit_IncTheta->text(), Edit_IncPhi->text()});
}

// ---------------------------------------------------------------------------
// Frequency list files
// ---------------------------------------------------------------------------

void SetupPage::Button_OpenClick(QObject*)
{
    const auto answer = platform::PromptOpenFile(openList_);
    if (!answer)
        return;
    // Remembered before the file is opened, so the name stays in openList_ even when reading
    // fails.
    openList_.fileName = answer->fileName;
    QFile file(answer->fileName);
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    // Both tests are needed: a failed open shows in isOpen(), but readAll() reports no failure
    // itself, so a read that breaks off is seen through error() alone. The memo keeps its list in
    // either case.
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        platform::ShowError(QStringLiteral("Can't open frequencies list txt file."));
        return;
    }
    // Lines end with CR LF, LF or CR; a break at the end adds no entry.
    QString text = QString::fromUtf8(data);
    // The pair must be replaced before the single CR. The other way round, its CR would become a
    // break of its own and "1 CR LF 2" would give an empty line between 1 and 2.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // One break is cut at most. A file of "1", "2" and a final break gives two lines, while an
    // additional blank line at the end stays in the memo.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    Memo_FreqList->setPlainText(text);
}

void SetupPage::Button_SaveClick(QObject*)
{
    // saveList_ lives on between calls, so the filter is put back before each prompt.
    saveList_.filterIndex = 1;  // "Text (*.txt)"
    std::error_code error;
    // These variables are declared outside the try because the outcome is judged after it, also
    // when memory runs out part of the way through.
    bool written = false;
    QString fileName;
    try {
        const auto answer = platform::PromptSaveFile(saveList_);
        if (!answer)
            return;
        saveList_.fileName = answer->fileName;
        fileName = answer->fileName;
        QString text = Memo_FreqList->toPlainText();
        // The memo separates its lines with LF; the file gets CR LF, which Button_OpenClick turns
        // back on reading.
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        // The text is fully encoded before the write begins, so a lack of memory during the
        // conversion leaves an existing file alone.
        const QByteArray bytes = text.toUtf8();
        written = platform::WriteFileAtomically(
            QFile::encodeName(answer->fileName).toStdString(),
            [&bytes](platform::BinaryWriter& out) {
                out.Bytes(bytes.constData(), static_cast<std::size_t>(bytes.size()));
            },
            error);
    } catch (const std::bad_alloc&) {
        // Turned into an error code so that memory refused here and memory refused inside the
        // writer lead to the same message below.
        error = std::make_error_code(std::errc::not_enough_memory);
    }
    // Memory refusal is sorted out first because it gets its own message and a normal return. A
    // cancelled prompt has returned earlier and never gets here.
    if (!written && platform::IsMemoryRefusal(error)) {
        platform::ShowMemoryRefusal("The file was not saved.");
        return;
    }
    // Failures other than a memory refusal leave the handler as an exception that names the file.
    if (!written)
        throw std::runtime_error(
            QStringLiteral("Cannot create file \"%1\".").arg(fileName).toStdString());
}

// ---------------------------------------------------------------------------
// The page's values
// ---------------------------------------------------------------------------

SetupValues SetupPage::Values() const
{
    // Gathers the page as it stands: texts are not parsed, numbers are in the shown units, and
    // hidden or locked fields are read like the rest. Parsing and checking happen later in
    // CheckSetupValues. A new control needs a line here and one in ShowValuesBy, and a case in
    // FieldWidget if a refusal can point to it.
    SetupValues v;
    v.FreqMode = RadioGroup_FreqMode->ItemIndex();
    v.FreqSingle = Edit_FreqSingle->text();
    v.FreqList = Memo_FreqList->toPlainText();
    v.FreqStart = Edit_FreqStart->text();
    v.FreqStep = Edit_FreqStep->text();
    v.FreqStop = Edit_FreqStop->text();
    v.LinLog = RadioGroup_LinLog->ItemIndex();
    v.FieldDielr = Edit_FieldDielr->text();
    v.FieldMagr = Edit_FieldMagr->text();
    v.Ground = RadioGroup_GND->ItemIndex();
    v.GHeight = Edit_GHeight->text();
    v.RealGroundOptions = ComboBox_RealGroundOptions->currentIndex();
    v.RealGroundType = ComboBox_RealGroundType->currentIndex();
    v.ZeroOhmGNDs = CheckBox_ZeroOhmGNDs->isChecked();
    v.GDielr = Edit_GDielr->text();
    v.GMagr = Edit_GMagr->text();
    v.GConduct = Edit_GConduct->text();
    v.RadialsNumber = Edit_RadialsNumber->text();
    v.RadialsLength = Edit_RadialsLength->text();
    v.RadialsRadius = Edit_RadialsRadius->text();
    v.SDielr = Edit_SDielr->text();
    v.SMagr = Edit_SMagr->text();
    v.SlabThickness = Edit_SlabThickness->text();
    v.SlabType = ComboBox_SlabType->currentIndex();
    v.SlabLx = Edit_SlabLx->text();
    v.SlabLy = Edit_SlabLy->text();
    v.SlabMaterial = ComboBox_SlabMaterial->currentIndex();
    v.X0 = Edit_X0->text();
    v.Y0 = Edit_Y0->text();
    v.Z0 = Edit_Z0->text();
    v.Distance = Edit_Distance->text();
    v.FarField = RadioGroup_FarField->ItemIndex();
    v.ThetaStart = Edit_ThetaStart->text();
    v.ThetaStep = Edit_ThetaStep->text();
    v.ThetaStop = Edit_ThetaStop->text();
    v.PhiStart = Edit_PhiStart->text();
    v.PhiStep = Edit_PhiStep->text();
    v.PhiStop = Edit_PhiStop->text();
    v.Xf = Edit_Xf->text();
    v.Yf = Edit_Yf->text();
    v.Zf = Edit_Zf->text();
    v.NearField = RadioGroup_NearField->ItemIndex();
    // The first index is the axis, the second its start, step or stop, in the order NearAxisEdit
    // uses for reading and writing alike.
    for (int a = 0; a < 3; ++a)
        for (int p = 0; p < 3; ++p)
            v.NearAxes[a][p] = NearAxisEdit(a, p)->text();
    v.Excitation = RadioGroup_Excitation->ItemIndex();
    v.SetInputPower = CheckBox_SetInputPower->isChecked();
    v.InputPower = Edit_SetInputPower->text();
    v.Emajor = Edit_Emajor->text();
    v.AxialRatio = Edit_AxialRatio->text();
    v.DeltaRef = Edit_DeltaRef->text();
    v.IncPhi = Edit_IncPhi->text();
    v.IncTheta = Edit_IncTheta->text();
    v.Gamma = Edit_Gamma->text();
    v.TakeLoads = CheckBox_TakeLoads->isChecked();
    v.Resistivity = CheckBox_Resistivity->isChecked();
    v.NGF = CheckBox_NGF->isChecked();
    v.Coating = CheckBox_Coating->isChecked();
    v.ExactKernel = CheckBox_ExactKernel->isChecked();
    v.RefImpedance = Edit_RefImpedance->text();
    v.QuadTol = Edit_QuadTol->text();
    v.InteractDist = Edit_InteractDist->text();
    v.SizeThreshold = Edit_SizeThreshold->text();
    return v;
}

QLineEdit* SetupPage::NearAxisEdit(int axis, int part) const
{
    // Both arguments must lie in 0 to 2 and are not checked here. The rows are axes and not
    // letters: in cylindrical coordinates the Y row holds phi.
    QLineEdit* const edits[3][3] = {{Edit_Xstart, Edit_Xstep, Edit_Xstop},
                                    {Edit_Ystart, Edit_Ystep, Edit_Ystop},
                                    {Edit_Zstart, Edit_Zstep, Edit_Zstop}};
    return edits[axis][part];
}

QWidget* SetupPage::FieldWidget(SetupField field) const
{
    const int index = static_cast<int>(field);
    const int nearAxis = static_cast<int>(SetupField::NearAxis);
    // The nine near-field values occupy consecutive numbers from NearAxis on, three for each axis,
    // so they are worked out instead of listed in the switch. Offset 5 gives axis 5 / 3 = 1 and
    // part 5 % 3 = 2, which is Edit_Ystop.
    if (index >= nearAxis && index < nearAxis + 9)
        return NearAxisEdit((index - nearAxis) / 3, (index - nearAxis) % 3);
    switch (field) {
    case SetupField::FreqSingle:
        return Edit_FreqSingle;
    case SetupField::FreqList:
        return Memo_FreqList;
    case SetupField::FreqStart:
        return Edit_FreqStart;
    case SetupField::FreqStep:
        return Edit_FreqStep;
    case SetupField::FreqStop:
        return Edit_FreqStop;
    case SetupField::FieldDielr:
        return Edit_FieldDielr;
    case SetupField::FieldMagr:
        return Edit_FieldMagr;
    case SetupField::GHeight:
        return Edit_GHeight;
    case SetupField::GConduct:
        return Edit_GConduct;
    case SetupField::GDielr:
        return Edit_GDielr;
    case SetupField::GMagr:
        return Edit_GMagr;
    case SetupField::RadialsNumber:
        return Edit_RadialsNumber;
    case SetupField::RadialsLength:
        return Edit_RadialsLength;
    case SetupField::RadialsRadius:
        return Edit_RadialsRadius;
    case SetupField::SDielr:
        return Edit_SDielr;
    case SetupField::SMagr:
        return Edit_SMagr;
    case SetupField::SlabThickness:
        return Edit_SlabThickness;
    case SetupField::SlabLx:
        return Edit_SlabLx;
    case SetupField::SlabLy:
        return Edit_SlabLy;
    case SetupField::X0:
        return Edit_X0;
    case SetupField::Y0:
        return Edit_Y0;
    case SetupField::Z0:
        return Edit_Z0;
    case SetupField::Distance:
        return Edit_Distance;
    case SetupField::ThetaStart:
        return Edit_ThetaStart;
    case SetupField::ThetaStep:
        return Edit_ThetaStep;
    case SetupField::ThetaStop:
        return Edit_ThetaStop;
    case SetupField::PhiStart:
        return Edit_PhiStart;
    case SetupField::PhiStep:
        return Edit_PhiStep;
    case SetupField::PhiStop:
        return Edit_PhiStop;
    case SetupField::Xf:
        return Edit_Xf;
    case SetupField::Yf:
        return Edit_Yf;
    case SetupField::Zf:
        return Edit_Zf;
    case SetupField::InputPower:
        return Edit_SetInputPower;
    case SetupField::Emajor:
        return Edit_Emajor;
    case SetupField::AxialRatio:
        return Edit_AxialRatio;
    case SetupField::DeltaRef:
        return Edit_DeltaRef;
    case SetupField::IncPhi:
        return Edit_IncPhi;
    case SetupField::IncTheta:
        return Edit_IncTheta;
    case SetupField::Gamma:
        return Edit_Gamma;
    case SetupField::QuadTol:
        return Edit_QuadTol;
    case SetupField::InteractDist:
        return Edit_InteractDist;
    case SetupField::SizeThreshold:
        return Edit_SizeThreshold;
    case SetupField::RefImpedance:
        return Edit_RefImpedance;
    default:
        // ApplyConfiguration scrolls to and focuses the widget returned for an unreadable text, so
        // a field that can be refused that way needs a case above.
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Apply Configuration
// ---------------------------------------------------------------------------

void SetupPage::Action_ApplyExecute(QObject* Sender) { ApplyConfiguration(Sender); }

QString SetupPage::Refusal() const
{
    // Runs the same check as ApplyConfiguration but neither stores nor shows anything. An empty
    // string means the values passed the check.
    const std::optional<SetupRefusal> bad = CheckSetupValues(Values(), AppSettings);
    return bad ? bad->message : QString();
}

bool SetupPage::ApplyConfiguration(QObject* Sender, bool writeSnapshot)
{
    // Texts that are no number, or numbers whose stored value would not be
    // finite, are refused with the field's own message and the field in
    // front; then the ranges are checked.
    SetupValues values = Values();
    if (const std::optional<SetupRefusal> bad = CheckSetupValues(values, AppSettings)) {
        platform::ShowError(bad->message);
        host_.showSetupPage();
        // An unreadable text has one field to correct, which is scrolled into view and focused.
        // For a range refusal, the message and the page are all that is shown.
        if (bad->unreadable) {
            QWidget* field = FieldWidget(bad->field);
            ScrollBox_Panels->ensureWidgetVisible(field);
            field->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }

    // The settings as they were, to tell whether this Apply changed any.
    const AppSettingsBlock before = AppSettings;
    // This refers to the live block, so the conditions below see what the store and each result
    // update have written, whereas "before" is a copy that stays fixed.
    AppSettingsBlock& s = AppSettings;
    // The undo snapshot holds the state before this Apply. A failed snapshot
    // leaves Undo disabled (EnableUndo refuses). The NEC imports write their
    // own snapshot before the file is read, so Undo brings back the model
    // and the settings from before it.
    const SetupChanges changes = StoreSetupValues(values, s, [this, writeSnapshot] {
        if (writeSnapshot)
            host_.writeUndoSnapshot();
        host_.enableUndo();
    });
    // A sweep's entries are listed as they were stored.
    if (values.FreqMode == 2)
        Memo_FreqList->setPlainText(values.FreqList);

    // Drop exactly the results the changes make invalid; the state is rebuilt
    // by replaying the steps that stay valid.
    if (changes.solution) {
        // The argument is a step: 0 starts over without results, 1 brings back the currents, 2 the
        // far field, and 3 and 4 the near electric and magnetic fields.
        host_.updateResultsState(0);
        // Unlike a new excitation, a changed solution also makes the stored matrix factors
        // useless.
        s.NgfReady = 0;
    }
    if (changes.excitation)
        host_.updateResultsState(0);  // the matrix factors stay usable
    if (changes.farField) {
        // Read at this point and not earlier: if one of the blocks above has dropped the currents,
        // there is nothing left to replay.
        if (!s.CurrentsDone) {
            host_.updateResultsState(0);
        } else {
            // Both flags are copied first, because the reset to step 0 drops the very results they
            // report. The far field is not replayed, since it is what has become invalid.
            const bool nearE = s.NearEDone != 0;
            const bool nearH = s.NearHDone != 0;
            host_.updateResultsState(0);
            host_.updateResultsState(1);
            if (nearE)
                host_.updateResultsState(3);
            if (nearH)
                host_.updateResultsState(4);
        }
    }
    if (changes.nearField) {
        if (!s.CurrentsDone) {
            host_.updateResultsState(0);
        } else {
            // The reverse of the block above: the far field survives and both near fields go. If
            // both settings changed in one Apply, the far field has already been dropped there, so
            // this flag is false and just the currents remain.
            const bool farField = s.FarFieldDone != 0;
            host_.updateResultsState(0);
            host_.updateResultsState(1);
            if (farField)
                host_.updateResultsState(2);
        }
    }

    // The calculator pages and the results grid are refreshed only now, so
    // that they never read results of the old frequencies or model.
    if (changes.frequencies) {
        // Stored frequencies are in Hz, so 3e8 becomes "300" when the unit is MHz. A list or sweep
        // passes its lines on as the values object holds them.
        const QStringList items =
            values.FreqMode == 0
                ? QStringList{FloatToText(s.Frequencies.front() * s.FrequencyUnitFactor)}
                : values.FrequencyLines();
        host_.frequenciesChanged(items, Sender);
        // The old index may lie beyond the end of a shorter list, so the selection returns to the
        // first frequency.
        s.SelectedFrequencyIndex = 0;
    }
    // The currents do not depend on the reference impedance, so the existing results are listed
    // again and not dropped. Without currents there is nothing to list.
    if (changes.refImpedance && s.CurrentsDone)
        host_.listResultsAgain();

    // Stored matrix factors are kept only while the option is on.
    if (!s.NgfEnabled) {
        // WorkFolder is a byte string, so decodeName turns it into a QString, the opposite of the
        // encodeName used when saving a list.
        const QString ngf =
            QDir(QFile::decodeName(s.WorkFolder)).filePath(QStringLiteral("ngf.tmp"));
        if (QFile::exists(ngf))
            QFile::remove(ngf);
        // Cleared together with the file, and also when there was none, so that the flag does not
        // announce factors that are gone.
        s.NgfReady = 0;
    }

    // The project is modified only when a stored setting changed. The
    // highest wave number is derived from the frequencies and the medium,
    // and the result-state updates above mark the project themselves.
    AppSettingsBlock after = AppSettings;
    // The two fields are set back in this copy alone. The comparison then ignores them, while the
    // live block keeps its new values.
    after.MaxWaveNumber = before.MaxWaveNumber;
    after.ProjectModified = before.ProjectModified;
    if (!(after == before))
        s.ProjectModified = 1;
    return true;
}

// ---------------------------------------------------------------------------
// The page from the settings
// ---------------------------------------------------------------------------

void SetupPage::WriteFromSettings()
{
    const AppSettingsBlock& s = AppSettings;
    // Starting from what the page shows means that a value ReadFrom does not set keeps its present
    // text when everything is written back.
    SetupValues v = Values();
    v.ReadFrom(s);
    // Searched in full because a typed list need not be in rising order; an empty list leaves 0.
    double highest = 0.0;
    for (const double f : s.Frequencies)
        highest = std::max(highest, f);
    const double first = s.Frequencies.empty() ? 0.0 : s.Frequencies.front();
    // A single frequency uses the first entry; a list or sweep uses the highest, as that gives the
    // largest wave number. For 100, 300 and 200 MHz the value is taken at 300 MHz. It is assigned
    // through AppSettings because s is a const reference.
    AppSettings.MaxWaveNumber = MaxWaveNumberAt(s, s.FrequencyMode == 0 ? first : highest);
    ShowValues(v);

    // The wavelength follows the texts shown now.
    try {
        const double f = TextToFloat(Edit_FreqSingle->text());
        const double e = TextToFloat(Edit_FieldDielr->text());
        const double m = TextToFloat(Edit_FieldMagr->text());
        Label_Wavelength->setText(FormatNumber(s.LengthUnitFactor * s.FrequencyUnitFactor /
                                               (f * std::sqrt(kEpsilon0 * e * kMu0 * m))));
    } catch (const ConversionError&) {
        // a text that is no number leaves the read-out as it was
    }
}

// Writes v into the controls as a chain of small actions, each passed to step, which decides how
// to run it: ShowValues just calls it, RestoreValues also catches what it throws. The order is
// part of the result, because selectors and start fields have handlers that write into other
// fields, and those must get their own text afterwards.
template <class Step>
void SetupPage::ShowValuesBy(const SetupValues& v, const Step& step)
{
    // Runs a selector's handler once: by changing its value, or directly
    // when the value is already the one wanted.
    const auto selectRadio = [this](TRadioGroup* group, int index, Handler handler) {
        if (group->ItemIndex() == index)
            (this->*handler)(group);
        else
            group->SetItemIndex(index);
    };
    const auto selectCombo = [this](QComboBox* box, int index, Handler handler) {
        // A combo's handler is called here whether or not the index changed, unlike a radio
        // group's. That makes one run as long as setCurrentIndex does not trigger the handler
        // itself.
        box->setCurrentIndex(index);
        (this->*handler)(box);
    };

    // Frequencies.
    step([&] { Memo_FreqList->setPlainText(v.FreqList); });
    step([&] { Edit_FreqSingle->setText(v.FreqSingle); });
    step([&] {
        selectRadio(RadioGroup_FreqMode, v.FreqMode, &SetupPage::RadioGroup_FreqModeClick);
    });
    step([&] { Edit_FreqStart->setText(v.FreqStart); });
    // Set before the step text, since it decides whether that number is a frequency or a factor.
    step([&] { RadioGroup_LinLog->SetItemIndex(v.LinLog); });
    step([&] { Edit_FreqStep->setText(v.FreqStep); });
    step([&] { Edit_FreqStop->setText(v.FreqStop); });

    // Medium.
    step([&] { Edit_FieldDielr->setText(v.FieldDielr); });
    step([&] { Edit_FieldMagr->setText(v.FieldMagr); });

    // Ground and substrate; the texts are written after the selectors,
    // whose handlers write presets into some of them.
    step([&] { Edit_GHeight->setText(v.GHeight); });
    step([&] {
        selectCombo(ComboBox_RealGroundOptions, v.RealGroundOptions,
                    &SetupPage::ComboBox_RealGroundOptionsChange);
    });
    step([&] {
        selectCombo(ComboBox_RealGroundType, v.RealGroundType,
                    &SetupPage::ComboBox_RealGroundTypeChange);
    });
    step([&] { selectCombo(ComboBox_SlabType, v.SlabType, &SetupPage::ComboBox_SlabTypeChange); });
    step([&] {
        selectCombo(ComboBox_SlabMaterial, v.SlabMaterial, &SetupPage::ComboBox_SlabMaterialChange);
    });
    // The ground kind follows the real-ground and slab combos because its handler reads both to
    // decide what is visible. Set earlier, it would go by the old method and slab type.
    step([&] { selectRadio(RadioGroup_GND, v.Ground, &SetupPage::RadioGroup_GNDClick); });
    step([&] { CheckBox_ZeroOhmGNDs->setChecked(v.ZeroOhmGNDs); });
    step([&] { Edit_GDielr->setText(v.GDielr); });
    step([&] { Edit_GMagr->setText(v.GMagr); });
    step([&] { Edit_GConduct->setText(v.GConduct); });
    step([&] { Edit_RadialsNumber->setText(v.RadialsNumber); });
    step([&] { Edit_RadialsLength->setText(v.RadialsLength); });
    step([&] { Edit_RadialsRadius->setText(v.RadialsRadius); });
    step([&] { Edit_SDielr->setText(v.SDielr); });
    // Comes after the medium's permeability, whose change handler copies its own text into this
    // field.
    step([&] { Edit_SMagr->setText(v.SMagr); });
    step([&] { Edit_SlabThickness->setText(v.SlabThickness); });
    step([&] { Edit_SlabLx->setText(v.SlabLx); });
    step([&] { Edit_SlabLy->setText(v.SlabLy); });

    // Far field: the stops after the starts they follow in the cuts.
    step([&] {
        selectRadio(RadioGroup_FarField, v.FarField, &SetupPage::RadioGroup_FarFieldClick);
    });
    step([&] { Edit_X0->setText(v.X0); });
    step([&] { Edit_Y0->setText(v.Y0); });
    step([&] { Edit_Z0->setText(v.Z0); });
    step([&] { Edit_Distance->setText(v.Distance); });
    // By now the handlers for the slab type, the ground and the far-field option have fitted the
    // angles to their choices. Writing the six texts after them restores the angles held in v, for
    // example a custom theta range.
    step([&] { Edit_PhiStart->setText(v.PhiStart); });
    step([&] { Edit_PhiStep->setText(v.PhiStep); });
    step([&] { Edit_PhiStop->setText(v.PhiStop); });
    step([&] { Edit_ThetaStart->setText(v.ThetaStart); });
    step([&] { Edit_ThetaStep->setText(v.ThetaStep); });
    step([&] { Edit_ThetaStop->setText(v.ThetaStop); });

    // Near field.
    step([&] {
        selectRadio(RadioGroup_NearField, v.NearField, &SetupPage::RadioGroup_NearFieldClick);
    });
    step([&] { Edit_Xf->setText(v.Xf); });
    step([&] { Edit_Yf->setText(v.Yf); });
    step([&] { Edit_Zf->setText(v.Zf); });
    for (int a = 0; a < 3; ++a)
        for (int p = 0; p < 3; ++p)
            step([&] { NearAxisEdit(a, p)->setText(v.NearAxes[a][p]); });

    // Excitation and options.
    step([&] { RadioGroup_Excitation->SetItemIndex(v.Excitation); });
    step([&] { Edit_Emajor->setText(v.Emajor); });
    step([&] { Edit_AxialRatio->setText(v.AxialRatio); });
    step([&] { Edit_DeltaRef->setText(v.DeltaRef); });
    step([&] { Edit_Gamma->setText(v.Gamma); });
    step([&] { Edit_IncPhi->setText(v.IncPhi); });
    step([&] { Edit_IncTheta->setText(v.IncTheta); });
    step([&] { CheckBox_SetInputPower->setChecked(v.SetInputPower); });
    step([&] { Edit_SetInputPower->setText(v.InputPower); });
    step([&] { CheckBox_TakeLoads->setChecked(v.TakeLoads); });
    step([&] { CheckBox_Resistivity->setChecked(v.Resistivity); });
    step([&] { CheckBox_Coating->setChecked(v.Coating); });
    step([&] { CheckBox_NGF->setChecked(v.NGF); });
    step([&] { CheckBox_ExactKernel->setChecked(v.ExactKernel); });
    step([&] { Edit_RefImpedance->setText(v.RefImpedance); });
    step([&] { Edit_QuadTol->setText(v.QuadTol); });
    step([&] { Edit_InteractDist->setText(v.InteractDist); });
    step([&] { Edit_SizeThreshold->setText(v.SizeThreshold); });
}

void SetupPage::ShowValues(const SetupValues& v)
{
    // An exception from one control ends the filling and reaches the caller, with the controls
    // after it unwritten.
    ShowValuesBy(v, [](const auto& show) { show(); });
}

void SetupPage::RestoreValues(const SetupValues& v) noexcept
{
    const auto step = [](const auto& show) {
        // Each control is tried on its own, so one that cannot be written keeps what it shows and
        // the rest are still restored. The caller is not told about a failure.
        try {
            show();
        } catch (...) {
            platform::RenewMemoryReserve();  // a refusal: the next one finds a reserve
        }
    };
    ShowValuesBy(v, step);
}

// ---------------------------------------------------------------------------
// Units
// ---------------------------------------------------------------------------

void SetupPage::RedisplayUnitValues(QObject* Sender)
{
    // Rewrites the numbers from the stored SI values and not from the texts on the page, so
    // switching units back and forth adds no rounding error. The price is that edits not yet
    // applied in the rewritten fields are lost. The unit setters must have run before, because the
    // factors and texts are taken from the block.
    const AppSettingsBlock& s = AppSettings;
    const double ff = s.FrequencyUnitFactor;
    const double lf = s.LengthUnitFactor;
    const QString freqUnit = Text(s.FrequencyUnitText);
    const auto lengthText = [lf](double metres) { return FloatToText(metres * lf); };

    // Frequency panel.
    Label_SingleFreq->setText(freqUnit);
    GroupBox_List->setTitle(QStringLiteral(" Frequency List [") + freqUnit + QStringLiteral("] "));
    Label_UnitFreqStart->setText(freqUnit);
    Label_UnitFreqStop->setText(freqUnit);
    // A logarithmic sweep keeps "Times" after its step.
    if (RadioGroup_LinLog->ItemIndex() == 0)
        Label_xFreq->setText(freqUnit);
    // Cleared in single-frequency mode too, so that no entries in the previous unit are left
    // behind.
    Memo_FreqList->clear();
    if (s.FrequencyMode != 0) {
        QStringList lines;
        // Bounded by the stored count and by the vector's size, so a count larger than the vector
        // does not read past its end.
        for (std::size_t i = 0; i < s.FrequencyCount && i < s.Frequencies.size(); ++i)
            lines << FloatToText(s.Frequencies[i] * ff);
        Memo_FreqList->setPlainText(lines.join(QLatin1Char('\n')));
    } else if (!s.Frequencies.empty()) {
        Edit_FreqSingle->setText(FloatToText(s.Frequencies.front() * ff));
    }
    Edit_FreqStart->setText(FloatToText(s.FreqStart * ff));
    // The ratio of a logarithmic sweep has no unit.
    Edit_FreqStep->setText(
        FloatToText(RadioGroup_LinLog->ItemIndex() == 0 ? s.FreqStep * ff : s.FreqStep));
    Edit_FreqStop->setText(FloatToText(s.FreqStop * ff));
    // The wavelength read-out, from the page's texts; a text that is no number
    // leaves it as it is.
    Action_CalculateWavelengthExecute(Sender);

    // Far and near field.
    Edit_X0->setText(lengthText(s.FarFieldOrigin[0]));
    Edit_Y0->setText(lengthText(s.FarFieldOrigin[1]));
    Edit_Z0->setText(lengthText(s.FarFieldOrigin[2]));
    Edit_Distance->setText(lengthText(s.FarFieldDistance));
    Edit_Xf->setText(lengthText(s.NearFieldOrigin[0]));
    Edit_Yf->setText(lengthText(s.NearFieldOrigin[1]));
    Edit_Zf->setText(lengthText(s.NearFieldOrigin[2]));
    const int coordinates = RadioGroup_NearField->ItemIndex();
    // Without a valid coordinate system it is open whether the second and third axes are lengths
    // or angles, so the nine fields are left alone.
    if (coordinates >= 0 && coordinates <= 2) {
        const auto axis = [&](QLineEdit* start, QLineEdit* step, QLineEdit* stop, double a,
                              double d, double b, bool angle) {
            // Angles are stored in radians and do not depend on the length unit: a stored pi/2
            // shows as 90 whatever unit is chosen, while a length of 0.05 m shows as 50 in mm.
            const double factor = angle ? kDegreesPerRadian : lf;
            start->setText(FloatToText(a * factor));
            step->setText(FloatToText(d * factor));
            stop->setText(FloatToText(b * factor));
        };
        axis(Edit_Xstart, Edit_Xstep, Edit_Xstop, s.NearXStart, s.NearXStep, s.NearXStop, false);
        // The second axis is a length in Cartesian coordinates only; the third below becomes an
        // angle only in spherical ones.
        axis(Edit_Ystart, Edit_Ystep, Edit_Ystop, s.NearYStart, s.NearYStep, s.NearYStop,
             coordinates != 0);
        axis(Edit_Zstart, Edit_Zstep, Edit_Zstop, s.NearZStart, s.NearZStep, s.NearZStop,
             coordinates == 2);
    }

    // Ground and substrate.
    Edit_GHeight->setText(lengthText(s.GroundHeight));
    Edit_RadialsLength->setText(lengthText(s.RadialLength));
    // The radius of a radial is a cross-section size and follows its own unit, which may differ
    // from the unit of the radial's length.
    Edit_RadialsRadius->setText(FloatToText(s.RadialRadius * s.RadiusUnitFactor));
    Edit_SlabThickness->setText(lengthText(s.SlabThickness));
    Edit_SlabLx->setText(lengthText(s.SlabLx));
    Edit_SlabLy->setText(lengthText(s.SlabLy));
}

void SetupPage::WriteNearFieldUnit(const QString& unit)
{
    // Rewrites the titles of axes that hold lengths. The Phi and Theta titles are in degrees and
    // stay, which is why the cylindrical case skips the second box and the spherical case changes
    // the first alone.
    switch (RadioGroup_NearField->ItemIndex()) {
    case 0:
        GroupBox_X->setTitle(QStringLiteral(" X [") + unit + QStringLiteral("] "));
        GroupBox_Y->setTitle(QStringLiteral(" Y [") + unit + QStringLiteral("] "));
        GroupBox_Z->setTitle(QStringLiteral(" Z [") + unit + QStringLiteral("] "));
        break;
    case 1:
        GroupBox_X->setTitle(QStringLiteral(" R [") + unit + QStringLiteral("] "));
        GroupBox_Z->setTitle(QStringLiteral(" Z [") + unit + QStringLiteral("] "));
        break;
    case 2:
        GroupBox_X->setTitle(QStringLiteral(" R [") + unit + QStringLiteral("] "));
        break;
    default:
        break;
    }
}

SetupPage::PowerControls SetupPage::PowerLinks() const
{
    // These are the page's own controls and not copies, so a change made through them shows on the
    // page. The braces fill PowerControls by position, so the order here has to match its members.
    return {Edit_RefImpedance, CheckBox_SetInputPower, Edit_SetInputPower};
}
