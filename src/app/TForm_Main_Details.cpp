// Wire Properties and Project Details: read-only summaries of the selected
// wire and of the whole project. Both run Apply Configuration first, so they
// show the settings of the Setup page as it stands.
#include "app/TForm_Main.h"

#include "app/TForm_ProjectDetails.h"
#include "app/TForm_WireProp.h"
#include "app/WorkspaceCommon.h"
#include "model/Connections.h"
#include "model/Helpers.h"
#include "model/ModelContainers.h"
#include "model/TransLine.h"
#include "model/Wire.h"
#include "model/WireList.h"
#include "settings/AppSettings.h"
#include "settings/DisplayUnits.h"
#include "widgets/FormBuilders.h"
#include "widgets/ImageLists.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QToolButton>

#include <cmath>
#include <numbers>

namespace {

// Turns a wave number into a wavelength, lambda = 2 pi / k: a wave number of 3.1416 per metre
// gives 2 m.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Arc lengths of the segmentation of a wire.
struct WireLengths {
    // All three stay in the model's metres; the display factor is applied only when they are
    // written to a label, so ratios to the wavelength need no conversion.
    double length = 0.0;
    double longest = 0.0;
    double shortest = 0.0;
};

// Closed wires (kinds 2 and 5) have N parameter intervals, open ones N + 1.
bool HasClosedIntervals(const Wire& w) { return w.Kind == WireKind::Circle || w.Kind == 5; }

// Walks the wire's parameter from T0 in steps of Step and asks the wire for the arc length of each
// interval. With N = 8 a circle is measured over 8 intervals and a linear wire over 9.
WireLengths MeasureWire(const Wire& w)
{
    WireLengths m;
    const int intervals = HasClosedIntervals(w) ? w.N : w.N + 1;
    // Both ends of an interval are computed from its index, not by adding Step again and again, so
    // rounding does not build up along a wire of many segments.
    for (int i = 0; i < intervals; ++i)
        m.length += w.LengthBetween(w.T0 + i * w.Step, w.T0 + (i + 1) * w.Step);
    // For the four kinds named here one interval stands for all, which is why it may be measured
    // from parameter 0 instead of T0. A kind with unequal intervals must stay in the default
    // branch, or longest and shortest would both report a single sample.
    switch (w.Kind) {
    case WireKind::Linear:
    case WireKind::ArcCurve:
    case WireKind::Circle:
    case WireKind::Helix:
        // Their intervals are all equal.
        m.longest = m.shortest = w.LengthBetween(0.0, w.Step);
        break;
    default:
        for (int i = 0; i < intervals; ++i) {
            const double d = w.LengthBetween(w.T0 + i * w.Step, w.T0 + (i + 1) * w.Step);
            // The first interval seeds both extremes. Without this, shortest would keep its
            // initial 0 and no real length could replace it. Intervals of 0.2, 0.5 and 0.1 end as
            // longest 0.5 and shortest 0.1.
            if (i == 0) {
                m.longest = m.shortest = d;
            } else {
                if (d > m.longest)
                    m.longest = d;
                if (d < m.shortest)
                    m.shortest = d;
            }
        }
        break;
    }
    return m;
}

// Without a picture list the label gets an empty pixmap, so a missing list shows no mark rather
// than an old one.
void SetMark(QLabel* image, const TImageList* pictures, int picture)
{
    image->setPixmap(pictures != nullptr ? pictures->Picture(picture) : QPixmap());
}

// The texts of the project summary.
QString Real(double value) { return FloatToText(value); }

QString Count(std::size_t value) { return QString::number(value); }

// Any nonzero byte counts as on. The text passed in must end with its own colon and space, since
// nothing is put between it and the word.
QString Enabled(const char* what, std::uint8_t on)
{
    return Text(what) + (on ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
}

}  // namespace

// ---------------------------------------------------------------------------
// Wire Properties
// ---------------------------------------------------------------------------

void TForm_Main::View_WirePropertiesExecute(QObject* Sender)
{
    // A failed Apply has shown its box and brought the Setup page to the front.
    ApplyConfiguration(Sender);
    // Tested after Apply, so it sees the state Apply has left. With the Setup page in front the
    // page test fails and no window opens; the two pointer tests guard the dereferences made next
    // and inside FillWireProperties.
    if (!OnWorkspacePage(*this) || CurrentWire == nullptr || Form_WireProp == nullptr)
        return;
    FillWireProperties(*CurrentWire);
    Form_WireProp->exec();
}

// Writes every shown value of one wire into the shared window, which must exist. Lengths are
// scaled by the length unit, cross-section sizes by the radius unit, while ratios use the unscaled
// metres: 0.5 m at a wavelength of 2 m is 0.25 whether the label reads 0.5 m or 500 mm.
void TForm_Main::FillWireProperties(const Wire& w)
{
    TForm_WireProp& f = *Form_WireProp;
    const AppSettingsBlock& s = AppSettings;
    const double lf = s.LengthUnitFactor;
    const double rf = s.RadiusUnitFactor;
    const QString length = Text(s.LengthUnitText);
    const QString radius = Text(s.RadiusUnitText);
    // The prefix brings the opening bracket and only the closing one is added here: "Length ["
    // with the unit mm becomes "Length [mm]".
    const auto bracket = [](const char* prefix, const QString& unit) {
        return Text(prefix) + unit + QStringLiteral("]");
    };

    // The largest wave number gives the shortest wavelength, at which a segment is electrically
    // longest, so the marks below judge the wire at its most demanding frequency. MaxWaveNumber
    // must be nonzero, as it is the divisor.
    const double lambda = kTwoPi / s.MaxWaveNumber;
    const WireLengths m = MeasureWire(w);

    // Geometry.
    f.Button_CopyP1->setText(bracket("Start Point [", length));
    f.StaticText_X1->setText(FormatNumber(w.Start[0] * lf));
    f.StaticText_Y1->setText(FormatNumber(w.Start[1] * lf));
    f.StaticText_Z1->setText(FormatNumber(w.Start[2] * lf));
    f.Button_CopyP2->setText(bracket("End Point [", length));
    f.StaticText_X2->setText(FormatNumber(w.End[0] * lf));
    f.StaticText_Y2->setText(FormatNumber(w.End[1] * lf));
    f.StaticText_Z2->setText(FormatNumber(w.End[2] * lf));
    f.Label_Length->setText(bracket("Length [", length));
    f.StaticText_Length->setText(FormatNumber(m.length * lf));
    f.Label_MaxSeg->setText(bracket("Longest Segment [", length));
    f.StaticText_MaxSeg->setText(FormatNumber(m.longest * lf));
    f.Label_MinSeg->setText(bracket("Shortest Segment [", length));
    f.StaticText_MinSeg->setText(FormatNumber(m.shortest * lf));
    f.Label_Lambda->setText(bracket("Shortest Wavelength [", length));
    f.StaticText_Lambda->setText(FormatNumber(lambda * lf));
    f.StaticText_LengthLambda->setText(FormatNumber(m.length / lambda));
    const double longRatio = m.longest / lambda;
    f.StaticText_MaxSegLambda->setText(FormatNumber(longRatio));
    // The window is reused from wire to wire, so the old mark goes first; a wire within the limits
    // sets none. The stricter limit is tested first: at a wavelength of 2 m a longest segment of
    // 0.5 m gives 0.25, an error, 0.3 m gives 0.15, a warning, and a ratio of exactly 0.1 stays
    // unmarked.
    f.Image_LongSeg->clear();
    if (longRatio > 0.2)
        SetMark(f.Image_LongSeg, ImageList1, MainPicture::CheckError);
    else if (longRatio > 0.1)
        SetMark(f.Image_LongSeg, ImageList1, MainPicture::CheckWarning);
    f.StaticText_MinSegLambda->setText(FormatNumber(m.shortest / lambda));

    // Attributes.
    std::size_t loads = 0;
    // Port markers are kept in the same chain as the loads, so they have to be skipped here; the
    // project summary splits the chain by the same test.
    for (const WireLoad* l = w.Loads.get(); l != nullptr; l = l->Next.get())
        if (l->Kind != LoadKind::PortMarker)
            ++loads;
    f.StaticText_Segments->setText(QString::number(w.N));
    f.StaticText_Sources->setText(QString::number(w.CountSources()));
    f.StaticText_Loads->setText(QString::number(loads));

    // The order is that of the section codes 0 to 5, which also pick the picture in ImageList2. A
    // new section needs its name here, its picture there and a wider range in the test below.
    static const char* const kSections[] = {"Circular",   "Square",      "Flat",
                                            "Elliptical", "Rectangular", "Triangular"};
    // Guards both the array access and the picture lookup: a code outside 0 to 5 shows an empty
    // name and no picture.
    const bool known = w.Section >= 0 && w.Section <= 5;
    f.StaticText_CrossSec->setText(known ? Text(kSections[w.Section]) : QString());
    f.Image1->setPixmap(known && ImageList2 != nullptr ? ImageList2->Picture(w.Section)
                                                       : QPixmap());
    // The first size is labelled a for circular and elliptical sections and w for the others,
    // whichever label applies its value is taken from A.
    const bool roundFirst =
        w.Section == SectionKind::Circular || w.Section == SectionKind::Elliptical;
    f.Label_r1->setText(bracket(roundFirst ? "a [" : "w [", radius));
    f.StaticText_r1->setText(FormatNumber(w.A * rf));
    const bool second =
        w.Section == SectionKind::Elliptical || w.Section == SectionKind::Rectangular;
    // For the other sections the r2 texts are left as they were, which does not show because both
    // labels are hidden just below.
    if (second) {
        f.Label_r2->setText(bracket(w.Section == SectionKind::Elliptical ? "b [" : "t [", radius));
        f.StaticText_r2->setText(FormatNumber(w.B * rf));
    }
    // Visibility is set in both directions, because a label hidden for a circular wire must come
    // back when a rectangular one is shown next.
    f.Label_r2->setVisible(second);
    f.StaticText_r2->setVisible(second);
    f.Label_EquivRadius->setText(bracket("Equivalent Radius [", radius));
    f.StaticText_EquivRadius->setText(FormatNumber(w.EquivalentRadius * rf));

    f.StaticText_RadiusWL->setText(FormatNumber(w.EquivalentRadius / lambda));
    f.Image_RadiusWL->clear();
    // The label shows radius over wavelength but the limits are put on the inverse, so below 20
    // means a radius above 0.05 wavelengths and below 50 one above 0.02. A radius of 0.03 m at 1 m
    // shows 0.03, and its inverse of 33.3 brings the warning.
    const double radiusRatio = lambda / w.EquivalentRadius;
    if (radiusRatio < 20.0)
        SetMark(f.Image_RadiusWL, ImageList1, MainPicture::CheckError);
    else if (radiusRatio < 50.0)
        SetMark(f.Image_RadiusWL, ImageList1, MainPicture::CheckWarning);

    // The label shows diameter over shortest segment, while the test below uses segment over
    // radius; the shown number is thus 2 / thin, and the limits 1.0 and 0.667 correspond to about
    // 2 and 3 on the label. With a segment of 0.01 m and a radius of 0.012 m it shows 2.4, thin is
    // 0.833 and the wire gets a warning.
    f.StaticText_ThinRatio->setText(FormatNumber(2.0 * w.EquivalentRadius / m.shortest));
    f.Image_ThinWire->clear();
    // The limits are applied only while the exact kernel is off. The mark is cleared before this
    // test, so switching the kernel on also removes a mark from an earlier showing.
    if (s.ExactKernel == 0) {
        const double thin = m.shortest / w.EquivalentRadius;
        if (thin <= 0.667)
            SetMark(f.Image_ThinWire, ImageList1, MainPicture::CheckError);
        else if (thin <= 1.0)
            SetMark(f.Image_ThinWire, ImageList1, MainPicture::CheckWarning);
    }

    // Materials.
    f.StaticText_Res->setText(FormatNumber(w.Resistivity));
    // The name comes back through the second argument and only that text is used; if it is left
    // untouched the label is blank.
    QString metal;
    MaterialIndexOf(w.Resistivity, metal);
    f.StaticText_Metal->setText(metal);
    f.StaticText_eps->setText(FloatToText(w.CoatingPermittivity));
    f.StaticText_mu->setText(FloatToText(w.CoatingPermeability));
    f.Label_CoatingThickness->setText(bracket("Thickness  [", radius));
    // The coating is scaled by the radius unit like the cross-section, not by the length unit; the
    // permittivity and permeability above are relative numbers and take no factor.
    f.StaticText_CoatingThickness->setText(FormatNumber(w.CoatingThickness * rf));
}

// ---------------------------------------------------------------------------
// Project Details
// ---------------------------------------------------------------------------

void TForm_Main::View_ProjectDetailsExecute(QObject* Sender)
{
    // A failed Apply has shown its box; the summary then shows the settings
    // stored before. A text that is no number fails Apply the same way.
    try {
        // Only ConversionError is held back here, so that the summary still opens after it; any
        // other exception leaves the handler before the window is filled.
        ApplyConfiguration(Sender);
    } catch (const ConversionError& e) {
        ShowHandlerException(e);
    }
    // Tested after Apply, so the settings are applied even when there is no window to show them
    // in.
    if (Form_ProjectDetails == nullptr)
        return;
    Form_ProjectDetails->Memo_Details->setPlainText(ProjectDetailsLines().join(QLatin1Char('\n')));
    Form_ProjectDetails->exec();
}

// Builds the summary top to bottom, one entry per line, with an empty string as a blank line. It
// reads only the settings, the model lists, the window title and the date of the project file, and
// leaves showing the text to the caller.
QStringList TForm_Main::ProjectDetailsLines() const
{
    const AppSettingsBlock& s = AppSettings;
    const double lf = s.LengthUnitFactor;
    const double ff = s.FrequencyUnitFactor;
    const QString lengthUnit = Text(s.LengthUnitText);
    // Settings are held in metres and radians. These lambdas do the conversion for display, so a
    // value should reach them unscaled; scaling it before as well would apply the factor twice.
    const auto len = [lf](double metres) { return Real(metres * lf); };
    const auto angle = [](double radians) { return Real(radians * kDegreesPerRadian); };
    // The middle argument is the step, so an axis reads start : step : stop. In the angle version
    // below, 0, 0.0872665 and 3.14159 radians come out as about 0 : 5 : 180 deg.
    const auto lengthAxis = [&](double a, double d, double b) {
        return len(a) + QStringLiteral(" : ") + len(d) + QStringLiteral(" : ") + len(b) +
               QStringLiteral(" ") + lengthUnit;
    };
    const auto angleAxis = [&](double a, double d, double b) {
        return angle(a) + QStringLiteral(" : ") + angle(d) + QStringLiteral(" : ") + angle(b) +
               QStringLiteral(" deg");
    };
    const auto point = [&](const std::array<double, 3>& p) {
        return len(p[0]) + QStringLiteral(" ") + len(p[1]) + QStringLiteral(" ") + len(p[2]) +
               QStringLiteral(" ") + lengthUnit;
    };

    QStringList lines;
    lines << QStringLiteral("Project name: ") + windowTitle();
    // The path is put together from the settings, not from the window title shown above: folder
    // /work and name dipole give /work/dipole.emm. The folder is decoded as a file name and the
    // project name as local 8-bit text.
    const QString settingsFile =
        QDir(QFile::decodeName(s.ProjectFolder))
            .filePath(QString::fromLocal8Bit(s.ProjectName) + QStringLiteral(".emm"));
    const QFileInfo saved(settingsFile);
    // A directory of that name does not count as a saved project. The time shown is the file's own
    // modification time in local time, so anything that rewrites the file moves it.
    if (saved.exists() && saved.isFile()) {
        const QDateTime changed = saved.lastModified().toLocalTime();
        const QLocale locale = QLocale::system();
        lines << QStringLiteral("Last saved: ") +
                     locale.toString(changed.date(), QLocale::ShortFormat) + QStringLiteral("  ") +
                     locale.toString(changed.time(), QLocale::LongFormat);
    } else {
        lines << QStringLiteral("Last saved: Don't saved");
    }

    std::size_t wires = 0, sources = 0, loads = 0, ports = 0;
    if (ModelWireList != nullptr)
        for (const Wire* w = ModelWireList->Head(); w != nullptr; w = w->Next) {
            ++wires;
            sources += w->CountSources();
            // The conditional yields the counter itself, not a copy, so the increment lands in
            // ports or in loads. A chain of two loads and one port marker adds 2 to loads and 1 to
            // ports.
            for (const WireLoad* l = w->Loads.get(); l != nullptr; l = l->Next.get())
                ++(l->Kind == LoadKind::PortMarker ? ports : loads);
        }
    // Each list may be absent, in which case its count is 0 and the summary is still complete.
    const std::size_t segments = ModelWireList ? ModelWireList->Total() : 0;
    const std::size_t connections = ModelConnectList ? ModelConnectList->Count() : 0;
    const std::size_t contacts = ModelGNDConnectList ? ModelGNDConnectList->Count() : 0;
    const std::size_t lineCount = ModelTransLineList ? ModelTransLineList->Count() : 0;
    // Lines that are not active remain in lineCount; this second count is shown beside it as the
    // connected ones.
    std::size_t activeLines = 0;
    if (ModelTransLineList != nullptr)
        for (const TransLine* l = ModelTransLineList->Head(); l != nullptr; l = l->Next)
            if (l->IsActive())
                ++activeLines;

    lines << QString() << QStringLiteral("-- Structure --");
    lines << QStringLiteral("Wires: ") + Count(wires);
    lines << QStringLiteral("Sources: ") + Count(sources);
    lines << QStringLiteral("Loads: ") + Count(loads);
    lines << QStringLiteral("Trans. Lines: ") + Count(lineCount);
    lines << QStringLiteral("Connected TLs: ") + Count(activeLines);
    lines << QStringLiteral("Network Ports: ") + Count(ports);
    lines << QString();
    lines << QStringLiteral("Segments: ") + Count(segments);
    lines << QStringLiteral("Connections: ") + Count(connections);
    lines << QStringLiteral("Ground Points: ") + Count(contacts);
    // The sum of the three counts just above, wires and loads not included: 40 segments, 2
    // connections and 1 ground point give 43.
    lines << QStringLiteral("Total: ") +
                 QString::number(static_cast<long long>(segments + connections + contacts));
    lines << QString() << QStringLiteral("-- Excitation --");
    lines << (s.IncidentWave ? QStringLiteral("Incident field")
                             : QStringLiteral("Discrete sources"));
    lines << QString() << QStringLiteral("-- Frequencies --");
    // front and back may not be called on an empty list, so the label is then left without
    // numbers. Otherwise the first and last entries are shown as they stand in the list, and a
    // single frequency appears at both ends.
    if (s.Frequencies.empty()) {
        lines << QStringLiteral("Frequency range: ");
    } else {
        lines << QStringLiteral("Frequency range: ") + Real(s.Frequencies.front() * ff) +
                     QStringLiteral(" - ") + Real(s.Frequencies.back() * ff) + QStringLiteral(" ") +
                     Text(s.FrequencyUnitText);
    }
    lines << QString() << QStringLiteral("-- Medium --");
    lines << QStringLiteral("Relative Permittivity: ") + Real(s.MediumEpsR);
    lines << QStringLiteral("Relative Permeability: ") + Real(s.MediumMuR);
    lines << QStringLiteral("Shortest Wavelength: ") + FormatNumber(kTwoPi / s.MaxWaveNumber * lf) +
                 QStringLiteral(" ") + lengthUnit;
    lines << QString();

    // Environment.
    const QString zeroOhm = Enabled("Zero-Ohm connections to gnd: ", s.ZeroOhmGNDs);
    // An environment code outside 0 to 3 adds no heading and no values, and the summary goes on
    // with the far field.
    switch (s.EnvironmentKind) {
    case 0:
        lines << QStringLiteral("-- Free Space --");
        break;
    case 1:
        lines << QStringLiteral("-- PEC Ground Plane at z = ") + len(s.GroundHeight) +
                     QStringLiteral(" ") + lengthUnit + QStringLiteral(" --");
        break;
    case 2:
        lines << QStringLiteral("-- Real Ground Plane at z = 0 --");
        switch (s.RealGroundModel) {
        case 0:
            lines << QStringLiteral("Sommerfeld-Wait/Asymptotic") << zeroOhm;
            break;
        case 1:
            lines << QStringLiteral("Reflection coefficients/Asymptotic");
            break;
        case 2:
            lines << QStringLiteral("Radial wire ground screen") << zeroOhm;
            lines << QStringLiteral("Number of radials: ") + Real(s.RadialCount);
            lines << QStringLiteral("Length of radials: ") + len(s.RadialLength) +
                         QStringLiteral(" ") + lengthUnit;
            // The radius of the radials uses the radius unit although their length, one line up,
            // uses the length unit, so each needs its own unit text.
            lines << QStringLiteral("Radius of radials: ") +
                         Real(s.RadialRadius * s.RadiusUnitFactor) + QStringLiteral(" ") +
                         Text(s.RadiusUnitText);
            break;
        default:
            break;
        }
        // The breaks above leave only the inner switch, so these three ground constants follow for
        // every real ground model, even for a code the inner switch does not know.
        lines << QStringLiteral("Ground Conductivity: ") + Real(s.GroundConductivity) +
                     QStringLiteral(" S/m");
        lines << QStringLiteral("Ground Permittivity: ") + Real(s.GroundEpsR);
        lines << QStringLiteral("Ground Permeability: ") + Real(s.GroundMuR);
        break;
    case 3:
        lines << QStringLiteral("-- Dielectric Substrate --");
        lines << QStringLiteral("Slab Permittivity: ") + Real(s.HostEpsR);
        lines << QStringLiteral("Slab Thickness: ") + len(s.SlabThickness) + QStringLiteral(" ") +
                     lengthUnit;
        // The two widths have a meaning only for a finite slab, so an infinite one prints its kind
        // and no sizes.
        if (s.FiniteSlab) {
            lines << QStringLiteral("Finite Substrate Slab");
            lines << QStringLiteral("Width along X: ") + len(s.SlabLx) + QStringLiteral(" ") +
                         lengthUnit;
            lines << QStringLiteral("Width along Y: ") + len(s.SlabLy) + QStringLiteral(" ") +
                         lengthUnit;
        } else {
            lines << QStringLiteral("Infinite Substrate Slab");
        }
        break;
    default:
        break;
    }

    lines << QString() << QStringLiteral("-- Far-Field --");
    lines << QStringLiteral("Origin: ") + point(s.FarFieldOrigin);
    lines << QStringLiteral("Distance: ") + len(s.FarFieldDistance) + QStringLiteral(" ") +
                 lengthUnit;
    lines << QStringLiteral("Theta: ") + angleAxis(s.ThetaStart, s.ThetaStep, s.ThetaStop);
    lines << QStringLiteral("Phi: ") + angleAxis(s.PhiStart, s.PhiStep, s.PhiStop);
    lines << QString() << QStringLiteral("-- Near-Field --");
    lines << QStringLiteral("Origin: ") + point(s.NearFieldOrigin);
    // The three stored axes are shared by all coordinate systems, and the code here decides
    // whether a number is a length or an angle. A NearYStop of 3.14159 is a Y of 3.14159 m in
    // Cartesian coordinates but 180 deg of Phi in cylindrical ones. A new system must pick
    // lengthAxis or angleAxis for each slot.
    switch (s.NearFieldCoords) {
    case 0:
        lines << QStringLiteral("Cartesian coordinates");
        lines << QStringLiteral("X: ") + lengthAxis(s.NearXStart, s.NearXStep, s.NearXStop);
        lines << QStringLiteral("Y: ") + lengthAxis(s.NearYStart, s.NearYStep, s.NearYStop);
        lines << QStringLiteral("Z: ") + lengthAxis(s.NearZStart, s.NearZStep, s.NearZStop);
        break;
    case 1:
        lines << QStringLiteral("Cylindrical coordinates");
        lines << QStringLiteral("R: ") + lengthAxis(s.NearXStart, s.NearXStep, s.NearXStop);
        lines << QStringLiteral("Phi: ") + angleAxis(s.NearYStart, s.NearYStep, s.NearYStop);
        lines << QStringLiteral("Z: ") + lengthAxis(s.NearZStart, s.NearZStep, s.NearZStop);
        break;
    case 2:
        lines << QStringLiteral("Spherical coordinates");
        lines << QStringLiteral("R: ") + lengthAxis(s.NearXStart, s.NearXStep, s.NearXStop);
        lines << QStringLiteral("Theta: ") + angleAxis(s.NearYStart, s.NearYStep, s.NearYStop);
        lines << QStringLiteral("Phi: ") + angleAxis(s.NearZStart, s.NearZStep, s.NearZStop);
        break;
    default:
        break;
    }
    lines << QString();

    // The same flag chose the Excitation line further up, so heading and details agree; only one
    // of the two blocks is printed.
    if (s.IncidentWave) {
        lines << QStringLiteral("-- Incident Field --");
        lines << QStringLiteral("E-field major axis: ") + Real(s.IncidentEMajor) +
                     QStringLiteral(" V/m");
        lines << QStringLiteral("Axial ratio: ") + Real(s.IncidentAxialRatio);
        lines << QStringLiteral("Phase reference: ") + angle(s.IncidentPhaseRef) +
                     QStringLiteral(" deg");
        lines << QStringLiteral("Polarization - Gamma: ") + angle(s.IncidentGamma) +
                     QStringLiteral(" deg");
        lines << QStringLiteral("Incoming Theta: ") + angle(s.IncidentTheta) +
                     QStringLiteral(" deg");
        lines << QStringLiteral("Incoming Phi: ") + angle(s.IncidentPhi) + QStringLiteral(" deg");
    } else {
        lines << QStringLiteral("-- Discrete Sources --");
        lines << Enabled("Set Input Power: ", s.SetInputPowerOn);
        // Printed even when Set Input Power is disabled, so the stored power can be seen without
        // being in force.
        lines << QStringLiteral("Input Power: ") + Real(s.InputPower) + QStringLiteral(" W");
    }
    lines << QString();

    lines << QStringLiteral("-- Settings --");
    lines << Enabled("Numerical Green's Function: ", s.NgfEnabled);
    lines << Enabled("Exact Kernel: ", s.ExactKernel);
    lines << Enabled("Load impedances: ", s.TakeLoads);
    lines << Enabled("Wire resistivity: ", s.TakeResistivity);
    lines << Enabled("Wire coating: ", s.TakeCoating);
    lines << QStringLiteral("VSWR reference impedance: ") + Real(s.RefImpedance) +
                 QStringLiteral(" Ohm");
    // The tolerance is stored as a fraction and shown in percent: 0.01 reads as 1 %.
    lines << QStringLiteral("Quadrature tolerance: ") + Real(s.QuadTolerance * 100.0) +
                 QStringLiteral(" %");
    lines << QStringLiteral("Interaction distance: ") + Real(s.InteractionDistance) +
                 QStringLiteral(" wavelengths");
    // One stored number serves as both rows and columns: 1000 is printed as 1000 x 1000.
    lines << QStringLiteral("Matrix size threshold to use float precision: ") +
                 QString::number(s.SizeThreshold) + QStringLiteral(" x ") +
                 QString::number(s.SizeThreshold);
    // The frequency, length and radius texts are the ones used beside the numbers above. The
    // inductance and capacitance units are named only here, as the summary prints no value in
    // them.
    lines << QString() << QStringLiteral("-- Units --");
    lines << QStringLiteral("Frequency: ") + Text(s.FrequencyUnitText);
    lines << QStringLiteral("Length: ") + lengthUnit;
    lines << QStringLiteral("Radius: ") + Text(s.RadiusUnitText);
    lines << QStringLiteral("Inductance: ") + Text(s.InductanceUnitText);
    lines << QStringLiteral("Capacitance: ") + Text(s.CapacitanceUnitText);
    return lines;
}
