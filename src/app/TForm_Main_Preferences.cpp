// The Preferences command and what it applies: the display units of the
// main window's pages, the captions that carry a unit on the main window and
// the dialogs, the inductance and capacitance labels, and the configuration
// file.
#include "app/TForm_Main.h"

#include "dialogs/curves/TForm_Arc.h"
#include "dialogs/curves/TForm_Archspiral.h"
#include "dialogs/curves/TForm_Circle.h"
#include "dialogs/curves/TForm_Helix.h"
#include "dialogs/curves/TForm_Line.h"
#include "dialogs/curves/TForm_Logspiral.h"
#include "dialogs/curves/TForm_Quadratic.h"
#include "dialogs/curves/TForm_TaperArc.h"
#include "dialogs/curves/TForm_TaperArchSpiral.h"
#include "dialogs/curves/TForm_TaperCircle.h"
#include "dialogs/curves/TForm_TaperHelix.h"
#include "dialogs/curves/TForm_TaperLine.h"
#include "dialogs/curves/TForm_TaperLogSpiral.h"
#include "dialogs/curves/TForm_TaperQuadratic.h"
#include "dialogs/shapes/TForm_Cone.h"
#include "dialogs/shapes/TForm_Copy.h"
#include "dialogs/shapes/TForm_Cylinder.h"
#include "dialogs/shapes/TForm_Disc.h"
#include "dialogs/shapes/TForm_FlatRing.h"
#include "dialogs/shapes/TForm_Load.h"
#include "dialogs/shapes/TForm_Modify.h"
#include "dialogs/shapes/TForm_Move.h"
#include "dialogs/shapes/TForm_Paraboloid.h"
#include "dialogs/shapes/TForm_Patch.h"
#include "dialogs/shapes/TForm_Plate.h"
#include "dialogs/shapes/TForm_Rotate.h"
#include "dialogs/shapes/TForm_Source.h"
#include "dialogs/shapes/TForm_Sphere.h"
#include "dialogs/shapes/TForm_Stack.h"
#include "dialogs/shapes/TForm_TruncCone.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "platform/Dialogs.h"
#include "results/TForm_SelectFreq.h"
#include "settings/AppSettings.h"
#include "settings/ConfigFile.h"
#include "settings/DisplayUnits.h"
#include "setup/SetupPage.h"
#include "setup/TForm_Preferences.h"
#include "widgets/FormBuilders.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QXYSeries>

#include <initializer_list>
#include <numbers>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// The table of unit captions
// ---------------------------------------------------------------------------

// Which unit a caption carries.
enum class Unit { Length, CrossSection };

// What an entry of the table does.
enum class CaptionRule {
    // The default rule of the table. With prefix "Length [" and a unit text "mm" the caption
    // becomes "Length [mm]".
    Fixed,           // prefix + unit + suffix
    UnitAlone,       // the unit text alone
    // One entry stands for all three boxes. The Setup page writes them, so the entry's control,
    // prefix and unit are not used.
    NearField,       // GroupBox_X, _Y, _Z of the main window by the coordinate system
    Section,         // Label_r1, Label_r2 by ComboBox_Section (six sections)
    // The surface dialogs number their sections differently from the six-section rule: index 2
    // gives Label_r2 a "t" here, while Section leaves Label_r2 alone at index 2.
    SurfaceSection,  // Label_r2 while ComboBox_Section shows "Rectangular"
    LineOptions,     // Label_From, Label_To of the line dialog by ComboBox_Options
    ArcOptions,      // Label_Point2 of the arc dialog
    CircleOptions,   // Label_Point1 of the circle dialog
};

// One row of the table. The form is held as a function, not as a widget pointer, so a row always
// yields the dialog's present global, null included. Both texts point to string literals, so a row
// owns nothing.
struct CaptionEntry {
    QWidget* (*form)();
    const char* control;  // unused by the rules
    // Ends with the opening bracket, because WriteCaption adds only the unit and the closing one.
    const char* prefix;
    // Read for Fixed and UnitAlone only; the other rules choose length or cross-section
    // themselves.
    Unit unit;
    CaptionRule rule;
};

// A plain function, so the table can hold it in the same pointer type as the dialogs' lambdas.
QWidget* MainForm() { return Form_Main; }

// The form behind a dialog's global, read when the table is applied.
#define VELMOR_FORM(name) +[]() -> QWidget* { return name; }

// L goes with coordinates, lengths and the radii of shapes, C with wire radii, section sides and
// wire thickness. So "Radius [" of the helix takes L, while " Wire Radius [" of the radials takes
// C. The slab's " Thickness [" is a length and takes L.
constexpr Unit L = Unit::Length;
constexpr Unit C = Unit::CrossSection;

// The entries in the order they are written: the main window and the edit
// dialogs, the curve dialogs, the surface dialogs.
std::vector<CaptionEntry> CaptionTable()
{
    using R = CaptionRule;
    std::vector<CaptionEntry> t;
    // The helpers below all append through this one, so the order of the calls is the order in
    // which captions are written.
    const auto add = [&t](QWidget* (*form)(), const char* control, const char* prefix, Unit unit,
                          CaptionRule rule = CaptionRule::Fixed) {
        t.push_back({form, control, prefix, unit, rule});
    };
    // The empty prefix is never shown, as WriteCaption leaves the prefix out for a unit that
    // stands alone.
    const auto alone = [&add](QWidget* (*form)(), const char* control) {
        add(form, control, "", L, CaptionRule::UnitAlone);
    };
    // L is only a filler here. An R::Section entry is still written in the cross-section unit,
    // because UpdateUnitCaptions picks the unit by the rule.
    const auto rule = [&add](QWidget* (*form)(), CaptionRule r) { add(form, "", "", L, r); };
    const auto thickness = [&add](QWidget* (*form)()) {
        add(form, "Label_Thickness", "Thickness  [", C);
    };
    // The tapered dialogs have a radius and a thickness at each end. They get no R::Section entry,
    // so their captions do not depend on a chosen section.
    const auto taper = [&add](QWidget* (*form)()) {
        add(form, "Label_StartRadius", "Start Radius  [", C);
        add(form, "Label_EndRadius", "End Radius  [", C);
        add(form, "Label_StartThick", "Start Thickness  [", C);
        add(form, "Label_EndThick", "End Thickness  [", C);
    };

    // Main window.
    alone(MainForm, "Label_WLUnit");
    add(MainForm, "Label_GHeight", " Position [", L);
    add(MainForm, "Label_RadialsLength", " Length [", L);
    add(MainForm, "Label_RadialsRadius", " Wire Radius [", C);
    add(MainForm, "Label_SlabThickness", " Thickness [", L);
    add(MainForm, "Label_SlabLx", " X-width [", L);
    add(MainForm, "Label_SlabLy", " Y-width [", L);
    add(MainForm, "Label_FarFieldOrigin", "Origin [", L);
    add(MainForm, "Label_Distance", "Distance [", L);
    add(MainForm, "Label_NearFieldOrigin", "Origin [", L);
    // Goes through Setup instead of a fixed prefix, since these captions change with the
    // coordinate system.
    rule(MainForm, R::NearField);
    for (const char* name : {"Label_Line_m1", "Label_Line_m2", "Label_Line_m3", "Label_Line_m4"})
        alone(MainForm, name);

    // Edit dialogs.
    add(VELMOR_FORM(Form_Modify), "CheckBox_Thickness", " Thickness  [", C);
    rule(VELMOR_FORM(Form_Modify), R::Section);
    for (const char* name : {"Label_MoveXunit", "Label_MoveYunit", "Label_MoveZunit"})
        alone(VELMOR_FORM(Form_Copy), name);
    for (const char* name : {"Label_MoveXunit", "Label_MoveYunit", "Label_MoveZunit"})
        alone(VELMOR_FORM(Form_Move), name);
    add(VELMOR_FORM(Form_Rotate), "GroupBox_RotCenter", " Rotation Center [", L);
    add(VELMOR_FORM(Form_Stack), "GroupBox_StackDistance", " Spacing [", L);

    // Curve dialogs.
    rule(VELMOR_FORM(Form_Line), R::LineOptions);
    add(VELMOR_FORM(Form_Line), "Label_Length", "Length [", L);
    thickness(VELMOR_FORM(Form_Line));
    rule(VELMOR_FORM(Form_Line), R::Section);

    // Label_Point2 is left to this rule, as it reads "Second Point" or "Center" by option. The
    // other two points keep one wording and are fixed entries.
    rule(VELMOR_FORM(Form_Arc), R::ArcOptions);
    add(VELMOR_FORM(Form_Arc), "Label_Point1", "Start Point [", L);
    add(VELMOR_FORM(Form_Arc), "Label_Point3", "End Point [", L);
    thickness(VELMOR_FORM(Form_Arc));
    rule(VELMOR_FORM(Form_Arc), R::Section);

    // Here it is Label_Point1 that changes with the option, between "Center" and "First Point", so
    // only points 2 and 3 are fixed below.
    rule(VELMOR_FORM(Form_Circle), R::CircleOptions);
    add(VELMOR_FORM(Form_Circle), "Label_Radius", "Radius [", L);
    add(VELMOR_FORM(Form_Circle), "Label_Point2", "Second Point [", L);
    add(VELMOR_FORM(Form_Circle), "Label_Point3", "Third Point [", L);
    thickness(VELMOR_FORM(Form_Circle));
    rule(VELMOR_FORM(Form_Circle), R::Section);

    add(VELMOR_FORM(Form_Helix), "Label_Point1", "Start Point [", L);
    add(VELMOR_FORM(Form_Helix), "Label_Radius", "Radius [", L);
    add(VELMOR_FORM(Form_Helix), "Label_Pitch", "Pitch [", L);
    add(VELMOR_FORM(Form_Helix), "Label_Point2", "End Point [", L);
    add(VELMOR_FORM(Form_Helix), "Label_Radius2", "Radius [", L);
    thickness(VELMOR_FORM(Form_Helix));
    rule(VELMOR_FORM(Form_Helix), R::Section);

    add(VELMOR_FORM(Form_Quadratic), "Label_Point1", "Start Point [", L);
    add(VELMOR_FORM(Form_Quadratic), "Label_Point2", "Second Point [", L);
    add(VELMOR_FORM(Form_Quadratic), "Label_Point3", "End Point [", L);
    thickness(VELMOR_FORM(Form_Quadratic));
    rule(VELMOR_FORM(Form_Quadratic), R::Section);

    add(VELMOR_FORM(Form_Archspiral), "Label_StartPoint", "Start Point [", L);
    add(VELMOR_FORM(Form_Archspiral), "Label_Radius", "Start Radius [", L);
    add(VELMOR_FORM(Form_Archspiral), "Label_Pitch", "Pitch [", L);
    thickness(VELMOR_FORM(Form_Archspiral));
    rule(VELMOR_FORM(Form_Archspiral), R::Section);

    add(VELMOR_FORM(Form_Logspiral), "Label_StartPoint", "Start Point [", L);
    add(VELMOR_FORM(Form_Logspiral), "Label_Radius", "Start Radius [", L);
    add(VELMOR_FORM(Form_Logspiral), "Label_Pitch", "Start Pitch [", L);
    thickness(VELMOR_FORM(Form_Logspiral));
    rule(VELMOR_FORM(Form_Logspiral), R::Section);

    add(VELMOR_FORM(Form_TaperLine), "Label_From", "From Point [", L);
    add(VELMOR_FORM(Form_TaperLine), "Label_To", "To Point [", L);
    taper(VELMOR_FORM(Form_TaperLine));

    add(VELMOR_FORM(Form_TaperArc), "Label_Point1", "Start Point [", L);
    add(VELMOR_FORM(Form_TaperArc), "Label_Point2", "Second Point [", L);
    add(VELMOR_FORM(Form_TaperArc), "Label_Point3", "End Point [", L);
    taper(VELMOR_FORM(Form_TaperArc));

    // Always the center: the tapered circle has no options rule, unlike Form_Circle.
    add(VELMOR_FORM(Form_TaperCircle), "Label_Point1", "Center [", L);
    add(VELMOR_FORM(Form_TaperCircle), "Label_Radius", "Radius [", L);
    taper(VELMOR_FORM(Form_TaperCircle));

    add(VELMOR_FORM(Form_TaperHelix), "Label_Point1", "Start Point [", L);
    add(VELMOR_FORM(Form_TaperHelix), "Label_Radius", "Radius [", L);
    add(VELMOR_FORM(Form_TaperHelix), "Label_Pitch", "Pitch [", L);
    taper(VELMOR_FORM(Form_TaperHelix));

    add(VELMOR_FORM(Form_TaperQuadratic), "Label_Point1", "Start Point [", L);
    add(VELMOR_FORM(Form_TaperQuadratic), "Label_Point2", "Second Point [", L);
    add(VELMOR_FORM(Form_TaperQuadratic), "Label_Point3", "End Point [", L);
    taper(VELMOR_FORM(Form_TaperQuadratic));

    add(VELMOR_FORM(Form_TaperArchSpiral), "Label_StartPoint", "Start Point [", L);
    add(VELMOR_FORM(Form_TaperArchSpiral), "Label_Radius", "Start Radius [", L);
    add(VELMOR_FORM(Form_TaperArchSpiral), "Label_Pitch", "Pitch [", L);
    taper(VELMOR_FORM(Form_TaperArchSpiral));

    add(VELMOR_FORM(Form_TaperLogSpiral), "Label_StartPoint", "Start Point [", L);
    add(VELMOR_FORM(Form_TaperLogSpiral), "Label_Radius", "Start Radius [", L);
    add(VELMOR_FORM(Form_TaperLogSpiral), "Label_Pitch", "Start Pitch [", L);
    taper(VELMOR_FORM(Form_TaperLogSpiral));

    // Wire-grid surface dialogs.
    add(VELMOR_FORM(Form_Patch), "Label_Point1", "Point 1 [", L);
    add(VELMOR_FORM(Form_Patch), "Label_Point2", "Point 2 [", L);
    // A fixed "t" with no section rule, so the patch does not use the surface helper below, which
    // would make this label depend on ComboBox_Section.
    add(VELMOR_FORM(Form_Patch), "Label_r2", "t  [", C);
    thickness(VELMOR_FORM(Form_Patch));

    // Shared by the remaining surface dialogs. Label_r1 always reads "a", and only Label_r2
    // depends on the section.
    const auto surface = [&](QWidget* (*form)()) {
        add(form, "Label_r1", "a  [", C);
        rule(form, R::SurfaceSection);
        thickness(form);
    };
    add(VELMOR_FORM(Form_Plate), "Label_Point1", "Point 1 [", L);
    add(VELMOR_FORM(Form_Plate), "Label_Point2", "Point 2 [", L);
    add(VELMOR_FORM(Form_Plate), "Label_Point3", "Point 3 [", L);
    add(VELMOR_FORM(Form_Plate), "Label_Point4", "Point 4 [", L);
    surface(VELMOR_FORM(Form_Plate));

    add(VELMOR_FORM(Form_Disc), "Label_Center", "Center [", L);
    add(VELMOR_FORM(Form_Disc), "Label_DiscR", "Disc Radius [", L);
    surface(VELMOR_FORM(Form_Disc));

    add(VELMOR_FORM(Form_FlatRing), "Label_Center", "Center [", L);
    add(VELMOR_FORM(Form_FlatRing), "Label_InnerR", "Inner Radius [", L);
    add(VELMOR_FORM(Form_FlatRing), "Label_OuterR", "Outer Radius [", L);
    surface(VELMOR_FORM(Form_FlatRing));

    add(VELMOR_FORM(Form_Cone), "Label_Vertex", "Vertex [", L);
    add(VELMOR_FORM(Form_Cone), "Label_ApertureR", "Aperture Radius [", L);
    surface(VELMOR_FORM(Form_Cone));

    add(VELMOR_FORM(Form_TruncCone), "Label_BasePoint", "Base Point [", L);
    add(VELMOR_FORM(Form_TruncCone), "Label_BaseR", "Base Radius [", L);
    add(VELMOR_FORM(Form_TruncCone), "Label_TopR", "Top Radius [", L);
    surface(VELMOR_FORM(Form_TruncCone));

    add(VELMOR_FORM(Form_Cylinder), "Label_BasePoint", "Base Point [", L);
    add(VELMOR_FORM(Form_Cylinder), "Label_Length", "Length [", L);
    add(VELMOR_FORM(Form_Cylinder), "Label_Radius", "Radius [", L);
    surface(VELMOR_FORM(Form_Cylinder));

    add(VELMOR_FORM(Form_Sphere), "Label_Center", "Center [", L);
    add(VELMOR_FORM(Form_Sphere), "Label_Radius", "Radius [", L);
    surface(VELMOR_FORM(Form_Sphere));

    add(VELMOR_FORM(Form_Paraboloid), "Label_Vertex", "Vertex [", L);
    add(VELMOR_FORM(Form_Paraboloid), "Label_Focus", "Focal Distance [", L);
    add(VELMOR_FORM(Form_Paraboloid), "Label_ApertureR", "Aperture Radius [", L);
    surface(VELMOR_FORM(Form_Paraboloid));
    return t;
}

#undef VELMOR_FORM

// Writes `prefix` + `unit` + the closing bracket into the caption of the
// control `name` of `form`: "] " for a group box, "]" for any other control.
// A control the form does not have is skipped.
void WriteCaption(QWidget* form, const char* name, const QString& prefix, const QString& unit,
                  bool unitAlone = false)
{
    // The lookup goes by object name through all nested children. Renaming a control in its dialog
    // without changing the table raises no error; its caption just stops following the unit.
    auto* control = form->findChild<QWidget*>(QString::fromUtf8(name));
    if (control == nullptr)
        return;
    // Tested apart from the others because a group box has a title instead of a text and takes the
    // extra space after the bracket.
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
        group->setTitle(unitAlone ? unit : prefix + unit + QStringLiteral("] "));
        return;
    }
    // For prefix "Pitch [" and unit "mm" this gives "Pitch [mm]"; with unitAlone it gives just
    // "mm".
    const QString caption = unitAlone ? unit : prefix + unit + QStringLiteral("]");
    // A control that is neither a label nor a button keeps its text.
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(caption);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(caption);
}

// The item index of the form's combo box `name`; -1 when there is none.
int ComboIndex(QWidget* form, const char* name)
{
    // Qt also returns -1 for a combo box with nothing selected, so callers treat that and a
    // missing box alike.
    const auto* combo = form->findChild<QComboBox*>(QString::fromUtf8(name));
    return combo ? combo->currentIndex() : -1;
}

// Chooses the letters of the section's dimensions from the combo index, then writes them with the
// cross-section unit. Index 4, for example, gives "w  [" for Label_r1 and "t  [" for Label_r2.
void ApplySectionRule(QWidget* form, const QString& unit)
{
    const char* r1 = nullptr;
    // Stays null for a section with a single dimension. Label_r2 is then left as it was, neither
    // cleared nor given the new unit.
    const char* r2 = nullptr;
    switch (ComboIndex(form, "ComboBox_Section")) {
    case 0:
        r1 = "a  [";
        break;
    case 1:
    case 2:
    case 5:
        r1 = "w  [";
        break;
    case 3:
        r1 = "a  [";
        r2 = "b  [";
        break;
    case 4:
        r1 = "w  [";
        r2 = "t  [";
        break;
    // Reached for -1 or an unknown index. Returning here also keeps the null r1 from being passed
    // on to Text below.
    default:
        return;
    }
    WriteCaption(form, "Label_r1", Text(r1), unit);
    if (r2 != nullptr)
        WriteCaption(form, "Label_r2", Text(r2), unit);
}

// Rewrites the captions whose wording depends on the dialog's option, so that a unit change keeps
// the wording of the option now chosen.
void ApplyOptionsRule(QWidget* form, CaptionRule rule, const QString& unit)
{
    const int option = ComboIndex(form, "ComboBox_Options");
    switch (rule) {
    case CaptionRule::LineOptions:
        // An index other than 0 or 1, including the -1 of a missing combo box, leaves Label_From
        // alone but still rewrites Label_To below.
        if (option == 0)
            WriteCaption(form, "Label_From", QStringLiteral("From Point ["), unit);
        else if (option == 1)
            WriteCaption(form, "Label_From", QStringLiteral("Start Point ["), unit);
        // Option 1 gives the second point as direction angles, whose caption
        // its option handler wrote.
        if (option != 1)
            WriteCaption(form, "Label_To", QStringLiteral("To Point ["), unit);
        break;
    // Any other index leaves the caption unchanged, as for the circle below.
    case CaptionRule::ArcOptions:
        if (option == 0)
            WriteCaption(form, "Label_Point2", QStringLiteral("Second Point ["), unit);
        else if (option == 1)
            WriteCaption(form, "Label_Point2", QStringLiteral("Center ["), unit);
        break;
    case CaptionRule::CircleOptions:
        if (option == 0)
            WriteCaption(form, "Label_Point1", QStringLiteral("Center ["), unit);
        else if (option == 1)
            WriteCaption(form, "Label_Point1", QStringLiteral("First Point ["), unit);
        break;
    // Not reached from UpdateUnitCaptions, which passes only the three option rules.
    default:
        break;
    }
}

// The series of the result charts `views` whose X values are frequencies,
// in the order the unit redisplay writes them; a series not (yet) on a chart
// is left out and ends the order there.
std::vector<QXYSeries*> FrequencySeries(std::initializer_list<QChartView*> views)
{
    // The pointers stay the property of their charts; the list is meant for use at once, not for
    // keeping.
    std::vector<QXYSeries*> found;
    for (const char* name : {"Series1", "Series2", "Series3", "Series5", "Series7", "Series8"}) {
        QXYSeries* series = nullptr;
        for (QChartView* view : views) {
            // A view may be missing or have no chart yet. It is skipped, and the search goes on in
            // the next one.
            if (view == nullptr || view->chart() == nullptr)
                continue;
            // Series are told apart by object name, not by title or position. One that is no
            // QXYSeries gives null from the cast and counts as not found.
            for (QAbstractSeries* s : view->chart()->series())
                if (s->objectName() == QLatin1String(name))
                    series = qobject_cast<QXYSeries*>(s);
            // The first chart that holds the name wins, so the order of `views` matters if two
            // charts use the same name.
            if (series != nullptr)
                break;
        }
        // The result is therefore an unbroken start of the name list. If Series3 is missing, only
        // Series1 and Series2 are returned, even when Series5 exists.
        if (series == nullptr)
            break;
        found.push_back(series);
    }
    return found;
}

}  // namespace

// ---------------------------------------------------------------------------
// Preferences command
// ---------------------------------------------------------------------------

void TForm_Main::Tools_PreferencesExecute(QObject* Sender)
{
    // Everything below runs only after OK; a cancelled dialog leaves wires, captions and the
    // configuration file untouched.
    if (Form_Preferences == nullptr || Form_Preferences->exec() != mrOk)
        return;

    // Wires drawn in the new background colour take the new foreground; the
    // colours are saved with the wires, so a change marks the project.
    AppSettingsBlock& s = AppSettings;
    // The second colour test skips wires that already have the foreground colour. Without it,
    // equal foreground and background colours would mark the project as changed though no wire
    // was.
    if (ModelWireList != nullptr)
        for (Wire* w = ModelWireList->Head(); w != nullptr; w = w->Next)
            if (w->Color == s.BackgroundColor && w->Color != s.ForegroundColor) {
                w->Color = s.ForegroundColor;
                s.ProjectModified = 1;
            }

    // The five unit setters come before the redisplay and the captions, which read the unit texts
    // and the frequency factor from AppSettings.
    SetFrequencyUnit();
    SetLengthUnit();
    SetRadiusUnit();
    SetInductanceUnit();
    SetCapacitanceUnit();
    RedisplayUnitValues(Sender);
    UpdateUnitCaptions();
    UpdateLCUnitLabels();
    // A failed save is only reported. Nothing is rolled back, so the new units stay in use for
    // this session.
    if (!SaveConfiguration())
        platform::ShowError(QStringLiteral("Can't save the preferences file velmor.cfg."));
    Resize1Click(Sender);
}

// ---------------------------------------------------------------------------
// Captions and unit labels
// ---------------------------------------------------------------------------

void TForm_Main::UpdateUnitCaptions()
{
    const QString length = Text(AppSettings.LengthUnitText);
    const QString section = Text(AppSettings.RadiusUnitText);
    // The table is built anew on each call, and each row asks for its form at that moment.
    for (const CaptionEntry& e : CaptionTable()) {
        QWidget* form = e.form();
        // A dialog whose global is null has no captions to change, so its rows are passed over.
        if (form == nullptr)
            continue;
        // Refers to one of the two strings above without copying it. The rules further down ignore
        // it and name their unit directly.
        const QString& unit = e.unit == Unit::Length ? length : section;
        switch (e.rule) {
        case CaptionRule::Fixed:
            WriteCaption(form, e.control, Text(e.prefix), unit);
            break;
        case CaptionRule::UnitAlone:
            WriteCaption(form, e.control, QString(), unit, true);
            break;
        // The form served only for the null check; the Setup page finds and writes the three boxes
        // itself.
        case CaptionRule::NearField:
            Setup->WriteNearFieldUnit(length);
            break;
        case CaptionRule::Section:
            ApplySectionRule(form, section);
            break;
        case CaptionRule::SurfaceSection:
            // With any other section Label_r2 keeps its text, old unit included.
            if (ComboIndex(form, "ComboBox_Section") == 2)
                WriteCaption(form, "Label_r2", QStringLiteral("t  ["), section);
            break;
        case CaptionRule::LineOptions:
        case CaptionRule::ArcOptions:
        case CaptionRule::CircleOptions:
            ApplyOptionsRule(form, e.rule, length);
            break;
        }
    }
}

// Load and source dialogs share one label for either unit, so the radio group's present choice
// decides what it shows. The stray capacitance label has no such choice.
void TForm_Main::UpdateLCUnitLabels()
{
    const QString inductance = Text(AppSettings.InductanceUnitText);
    const QString capacitance = Text(AppSettings.CapacitanceUnitText);
    const auto byKind = [&](const TRadioGroup* kind, QLabel* label) {
        if (kind == nullptr || label == nullptr)
            return;
        // Index 0 means inductance and 1 capacitance. For any other index, such as no selection,
        // the label is not touched.
        if (kind->ItemIndex() == 0)
            label->setText(inductance);
        else if (kind->ItemIndex() == 1)
            label->setText(capacitance);
    };
    // Either dialog may not exist, and its members can be read only after this check.
    if (Form_Load != nullptr)
        byKind(Form_Load->RadioGroup_Type, Form_Load->Label_LCUnit);
    if (Form_Source != nullptr)
        byKind(Form_Source->RadioGroup_Load, Form_Source->Label_LCUnit);
    Label_CstrayUnit->setText(capacitance);
}

// ---------------------------------------------------------------------------
// Unit redisplay
// ---------------------------------------------------------------------------

void TForm_Main::RedisplayUnitValues(QObject* Sender)
{
    const AppSettingsBlock& s = AppSettings;
    // Turns a stored frequency into the shown unit: a stored 300 with a factor of 0.001 is shown
    // as 0.3. The stored values are not changed, so switching units repeatedly adds no rounding
    // error.
    const double ff = s.FrequencyUnitFactor;
    const QString freqUnit = Text(s.FrequencyUnitText);
    Setup->RedisplayUnitValues(Sender);

    // Feeder and tuner pages: their unit labels and entries with the
    // calculations held off, then each calculation once.
    RedisplayCalculatorUnits();

    // Results grid and charts, unless the grid lists more frequencies than
    // the settings hold (results of an earlier frequency list).
    const int rows = StringGrid_Results->RowCount();
    // Rows 0 and 1 are not frequency rows, hence the 2. With 12 rows the grid lists 10
    // frequencies, and a FrequencyCount of 9 skips the whole block: heading, chart label and
    // values all keep the old unit together.
    if (rows - 2 <= static_cast<int>(s.FrequencyCount)) {
        // SetCells takes the column first, so this is the heading in row 1 above the frequencies
        // of column 1.
        StringGrid_Results->SetCells(1, 1, QString(10, QLatin1Char(' ')) + freqUnit);
        Label_ChartFreq->setText(freqUnit);
        // Collected once before the loop, which changes points but never adds or removes a series,
        // so the pointers hold throughout.
        const std::vector<QXYSeries*> series = FrequencySeries({Chart1, Chart2, Chart3, Chart4});
        for (int r = 2; r < rows; ++r) {
            const auto index = static_cast<std::size_t>(r - 2);
            // FrequencyCount and the vector's length are separate values. This check keeps the
            // index inside the vector if it holds fewer entries than the count says.
            if (index >= s.Frequencies.size())
                break;
            // Always computed from the stored frequency, never from the number already shown, so
            // the previous unit need not be known.
            const double v = s.Frequencies[index] * ff;
            StringGrid_Results->SetCells(1, r, FloatToText(v));
            for (QXYSeries* one : series) {
                if (r - 2 >= one->count())
                    break;  // this series and the ones after it keep this row
                const QPointF point = one->at(r - 2);
                // Point k of a series belongs to frequency k, so grid row 2 changes point 0. Only
                // X carries the frequency; Y is put back as it was.
                one->replace(r - 2, QPointF(v, point.y()));
            }
        }
    }

    // Done outside the block above, so this caption follows the unit even when the grid and charts
    // were skipped.
    if (Form_SelectFreq != nullptr && Form_SelectFreq->Label_SelectFreq != nullptr)
        Form_SelectFreq->Label_SelectFreq->setText(QStringLiteral("Select Frequency [") + freqUnit +
                                                   QStringLiteral("]"));
}
