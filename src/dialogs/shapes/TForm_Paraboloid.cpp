/*
 * A paraboloid is described by its vertex, focal distance, aperture radius and orientation, and
 * turned into wires when OK is pressed. The shared Frame supplies the tabs, checks and common
 * controls, while this class adds its own rows and the surface formula. Button_OKClick validates
 * first, then converts lengths, checks the number of wires, and hands either curved wires or a
 * straight-sided web to Frame.Finish.
 */
#include "dialogs/shapes/TForm_Paraboloid.h"

#include "settings/AppSettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

TForm_Paraboloid* Form_Paraboloid = nullptr;

TForm_Paraboloid::TForm_Paraboloid(QWidget* parent)
    : TFormShell(Form_Paraboloid, this, "Form_Paraboloid", QStringLiteral("Draw"), parent),
      Frame(this, SurfaceFrame::Kind::Rotational, QStringLiteral("Paraboloid"), "Edit_Nr",
            QStringLiteral("5"), "Edit_Nphi", QStringLiteral("20"))
{
    // The pointers are copied in the body because their nullptr defaults are applied after Frame,
    // which is declared before them, has been constructed.
    Edit_Nr = Frame.FacetEdit1;
    Edit_Nphi = Frame.FacetEdit2;
    Label_Vertex =
        Frame.AddPointRow("Label_Vertex", {"Vx", "Vy", "Vz"}, {"Edit_Vx", "Edit_Vy", "Edit_Vz"},
                          {"0", "0", "0"}, {&Edit_Vx, &Edit_Vy, &Edit_Vz});
    Label_Focus = Frame.AddValueRow("Label_Focus", "Edit_Focus", "5", &Edit_Focus);
    Label_ApertureR = Frame.AddValueRow("Label_ApertureR", "Edit_ApertureR", "10", &Edit_ApertureR);
    Frame.AddOrientationRow();
    // This needs all three labels to exist, so it follows the rows that create them.
    UpdateUnitCaptions();
    connect(Frame.Button_OK, &QPushButton::clicked, this, [this] { Button_OKClick(); });
}

void TForm_Paraboloid::UpdateUnitCaptions()
{
    Label_Vertex->setText(SurfaceFrame::WithLengthUnit("Vertex ["));
    Label_Focus->setText(SurfaceFrame::WithLengthUnit("Focal Distance ["));
    Label_ApertureR->setText(SurfaceFrame::WithLengthUnit("Aperture Radius ["));
    Frame.UpdateUnitCaptions();
}

void TForm_Paraboloid::Button_OKClick()
{
    RunGuarded([this] {
        if (!Frame.AcceptNumbers())
            return;
        double focus = 0, aperture = 0;
        std::uint32_t nr = 0, nphi = 0;
        SurfaceAttributes attributes;
        // The chain stops at the first check that fails, and nothing has been built by then.
        if (!Frame.ReadSize(Edit_Focus, QStringLiteral("Invalid focal distance."), focus) ||
            !Frame.ReadSize(Edit_ApertureR, QStringLiteral("Invalid aperture radius."), aperture) ||
            !Frame.ReadFacets(Edit_Nr, nr) || !Frame.ReadAroundFacets(Edit_Nphi, nphi) ||
            !Frame.CheckAndReadAttributes(attributes))
            return;
        const SurfacePoint v = SurfaceFrame::ReadPoint(Edit_Vx, Edit_Vy, Edit_Vz);
        const double fd = focus / AppSettings.LengthUnitFactor;
        const double r = aperture / AppSettings.LengthUnitFactor;
        const AngleFrame f = Frame.Orientation();
        // Each of the nphi radial lines has nr pieces and each of the nr rings has nphi, so 5
        // rings and 20 lines make 2 * 20 * 5 = 200 wires. The 2ull makes the multiplication 64
        // bits wide, so large counts cannot wrap round and pass.
        if (!Frame.CheckWireCount(2ull * nphi * nr))
            return;
        const auto n = static_cast<std::uint16_t>(nphi);
        const auto rings = static_cast<std::uint16_t>(nr);
        if (Frame.Curved()) {
            Frame.Finish(BuildCurvedParaboloidWires(v, fd, r, f, n, rings), attributes);
            return;
        }
        RingWeb web;
        web.lines = n;
        web.rings = rings;
        web.hasCentre = true;
        web.centre = v;
        // Rings are evenly spaced in radius, not along the curve, and ring nr lies on the rim. The
        // height above the vertex is rho² / (4 * fd): with fd = 5 and r = 10, the rim stands 100 /
        // 20 = 5 high. fd must not be zero, since it divides.
        const SurfaceWires wires = BuildRingWeb(web, [&](double beta, long i) {
            const double rho = i * r / nr;
            const double x = rho * std::cos(beta);
            const double y = rho * std::sin(beta);
            return FramePoint(v, f, x, y, (x * x + y * y) / (4 * fd));
        });
        Frame.Finish(wires, attributes);
    });
}
