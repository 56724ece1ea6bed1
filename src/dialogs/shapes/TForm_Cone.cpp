/*
 * Turns the dialog's fields into a cone of wires that starts at the vertex and widens along the
 * local axis. Button_OKClick first collects and checks the input through Frame, then gives
 * BuildRingWeb a function that places the points, and passes the wires to Frame.Finish. Each
 * failed check returns before that last step.
 */
#include "dialogs/shapes/TForm_Cone.h"

#include "settings/AppSettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <numbers>

TForm_Cone* Form_Cone = nullptr;

TForm_Cone::TForm_Cone(QWidget* parent)
    : TFormShell(Form_Cone, this, "Form_Cone", QStringLiteral("Draw"), parent),
      Frame(this, SurfaceFrame::Kind::Rotational, QStringLiteral("Cone"), "Edit_Nr",
            QStringLiteral("5"), "Edit_Nphi", QStringLiteral("20"))
{
    Edit_Nr = Frame.FacetEdit1;
    Edit_Nphi = Frame.FacetEdit2;
    Label_Vertex =
        Frame.AddPointRow("Label_Vertex", {"Vx", "Vy", "Vz"}, {"Edit_Vx", "Edit_Vy", "Edit_Vz"},
                          {"0", "0", "0"}, {&Edit_Vx, &Edit_Vy, &Edit_Vz});
    Label_Angle = Frame.AddValueRow("Label_Angle", "Edit_Angle", "45", &Edit_Angle);
    Label_Angle->setText(QStringLiteral("Aperture Angle [deg]"));
    Label_ApertureR = Frame.AddValueRow("Label_ApertureR", "Edit_ApertureR", "10", &Edit_ApertureR);
    Frame.AddOrientationRow();
    // Writes into the labels made above, so it cannot move ahead of them. The angle's caption is
    // not among them, as degrees do not follow the length unit.
    UpdateUnitCaptions();
    connect(Frame.Button_OK, &QPushButton::clicked, this, [this] { Button_OKClick(); });
}

void TForm_Cone::UpdateUnitCaptions()
{
    Label_Vertex->setText(SurfaceFrame::WithLengthUnit("Vertex ["));
    Label_ApertureR->setText(SurfaceFrame::WithLengthUnit("Aperture Radius ["));
    Frame.UpdateUnitCaptions();
}

void TForm_Cone::Button_OKClick()
{
    RunGuarded([this] {
        if (!Frame.AcceptNumbers())
            return;
        // The angle lies between the axis and the side. With straight segments 90 passes and gives
        // a practically flat cone, and 135 gives a cotangent of -1, so the cone opens the other
        // way.
        const double angle = SurfaceFrame::Value(Edit_Angle);
        // Under "Straight segments" only the angles without a finite
        // cotangent (multiples of 180 degrees) are refused.
        if (Frame.Curved() ? (angle <= 0 || angle >= 90) : std::fmod(angle, 180.0) == 0) {
            Frame.Refuse(QStringLiteral("Invalid aperture angle."), Frame.TabSheet1);
            return;
        }
        double aperture = 0;
        std::uint32_t nr = 0, nphi = 0;
        SurfaceAttributes attributes;
        if (!Frame.ReadSize(Edit_ApertureR, QStringLiteral("Invalid aperture radius."), aperture) ||
            !Frame.ReadFacets(Edit_Nr, nr) || !Frame.ReadAroundFacets(Edit_Nphi, nphi) ||
            !Frame.CheckAndReadAttributes(attributes))
            return;
        const SurfacePoint v = SurfaceFrame::ReadPoint(Edit_Vx, Edit_Vy, Edit_Vz);
        const double cot = 1 / std::tan(angle * std::numbers::pi / 180);
        const double r = aperture / AppSettings.LengthUnitFactor;
        const AngleFrame f = Frame.Orientation();
        // Each of the nr rings has nphi pieces, and each of the nphi lines has nr: 5 and 20 give
        // 200 wires. The 2ull makes the product 64 bits wide, so it does not wrap at 32.
        if (!Frame.CheckWireCount(2ull * nphi * nr))
            return;
        RingWeb web;
        web.curved = Frame.Curved();
        web.lines = static_cast<std::uint16_t>(nphi);
        web.rings = static_cast<std::uint16_t>(nr);
        web.hasCentre = true;
        web.centre = v;
        const SurfaceWires wires = BuildRingWeb(web, [&](double beta, long i) {
            // Rings are evenly spaced and ring nr has the full radius. The square root below gives
            // rho back, so the height is cot times rho: at 30 degrees a radius of 10 lies about
            // 17.3 from the vertex.
            const double rho = i * r / nr;
            const double x = rho * std::cos(beta);
            const double y = rho * std::sin(beta);
            return FramePoint(v, f, x, y, cot * std::sqrt(x * x + y * y));
        });
        Frame.Finish(wires, attributes);
    });
}
