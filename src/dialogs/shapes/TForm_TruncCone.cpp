/*
 * Turns a base point, two radii, an aperture angle and two facet counts into the wires of a
 * truncated cone. The constructor adds the rows to a shared frame, which also supplies the facet
 * fields, the orientation and the OK button. Pressing OK runs the checks in sequence, each able to
 * end the handler, then converts the radii, has BuildRingWeb place the grid points through a
 * callback, and hands the wires to the frame.
 */
#include "dialogs/shapes/TForm_TruncCone.h"

#include "settings/AppSettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <numbers>

TForm_TruncCone* Form_TruncCone = nullptr;

TForm_TruncCone::TForm_TruncCone(QWidget* parent)
    : TFormShell(Form_TruncCone, this, "Form_TruncCone", QStringLiteral("Draw"), parent),
      Frame(this, SurfaceFrame::Kind::Rotational, QStringLiteral("Truncated Cone"), "Edit_Nr",
            QStringLiteral("5"), "Edit_Nphi", QStringLiteral("20"))
{
    Edit_Nr = Frame.FacetEdit1;
    Edit_Nphi = Frame.FacetEdit2;
    Label_BasePoint =
        Frame.AddPointRow("Label_BasePoint", {"Px", "Py", "Pz"}, {"Edit_Px", "Edit_Py", "Edit_Pz"},
                          {"0", "0", "0"}, {&Edit_Px, &Edit_Py, &Edit_Pz});
    Label_BaseR = Frame.AddValueRow("Label_BaseR", "Edit_BaseR", "5", &Edit_BaseR);
    Label_TopR = Frame.AddValueRow("Label_TopR", "Edit_TopR", "10", &Edit_TopR);
    Label_Angle = Frame.AddValueRow("Label_Angle", "Edit_Angle", "45", &Edit_Angle);
    // The angle has no length unit, so its caption is set once here and left out of
    // UpdateUnitCaptions.
    Label_Angle->setText(QStringLiteral("Aperture [deg]"));
    Frame.AddOrientationRow();
    // Must follow the rows above, because it writes through the label pointers they return.
    UpdateUnitCaptions();
    connect(Frame.Button_OK, &QPushButton::clicked, this, [this] { Button_OKClick(); });
}

void TForm_TruncCone::UpdateUnitCaptions()
{
    Label_BasePoint->setText(SurfaceFrame::WithLengthUnit("Base Point ["));
    Label_BaseR->setText(SurfaceFrame::WithLengthUnit("Base Radius ["));
    Label_TopR->setText(SurfaceFrame::WithLengthUnit("Top Radius ["));
    Frame.UpdateUnitCaptions();
}

void TForm_TruncCone::Button_OKClick()
{
    RunGuarded([this] {
        if (!Frame.AcceptNumbers())
            return;
        double base = 0, top = 0;
        std::uint32_t nr = 0, nphi = 0;
        SurfaceAttributes attributes;
        if (!Frame.ReadSize(Edit_BaseR, QStringLiteral("Invalid base radius."), base) ||
            !Frame.ReadSize(Edit_TopR, QStringLiteral("Invalid top radius."), top))
            return;
        // Equal radii put every ring on the base ring.
        if (Frame.Curved() ? top <= base : top == base) {
            Frame.Refuse(QStringLiteral("Invalid base and top radii."), Frame.TabSheet1);
            return;
        }
        // An aperture without a finite cotangent gives no ring heights, in
        // either option.
        const double angle = SurfaceFrame::Value(Edit_Angle);
        // Multiples of 180 degrees, such as 0, -180 and 360, make the tangent zero, and the
        // cotangent below divides by it.
        if (std::fmod(angle, 180.0) == 0) {
            Frame.Refuse(QStringLiteral("Invalid aperture angle."), Frame.TabSheet1);
            return;
        }
        if (!Frame.ReadFacets(Edit_Nr, nr) || !Frame.ReadAroundFacets(Edit_Nphi, nphi) ||
            !Frame.CheckAndReadAttributes(attributes))
            return;
        const SurfacePoint p = SurfaceFrame::ReadPoint(Edit_Px, Edit_Py, Edit_Pz);
        const double rb = base / AppSettings.LengthUnitFactor;
        const double rt = top / AppSettings.LengthUnitFactor;
        // The aperture is measured between the axis and the side, so height is radius gain times
        // cotangent; above 90 and below 180 degrees it turns negative.
        const double cot = 1 / std::tan(angle * std::numbers::pi / 180);
        const AngleFrame f = Frame.Orientation();
        // Each of the nphi lines has nr wires along the side and nr + 1 around the rings: 20 lines
        // and 5 bands give 20 * 11 = 220. The 2ull keeps the product in 64 bits, and the count is
        // checked before the casts to 16 bits below.
        if (!Frame.CheckWireCount(static_cast<std::uint64_t>(nphi) * (2ull * nr + 1)))
            return;
        RingWeb web;
        web.curved = Frame.Curved();
        web.lines = static_cast<std::uint16_t>(nphi);
        web.rings = static_cast<std::uint16_t>(nr + 1);
        const SurfaceWires wires = BuildRingWeb(web, [&](double beta, long i) {
            // Ring i = 1 has the base radius and i = nr + 1 the top radius. With radii 5 and 10, 5
            // bands and 45 degrees, ring 3 has radius 7 and height 2.
            const double rho = rb + (i - 1) * (rt - rb) / nr;
            const double x = rho * std::cos(beta);
            const double y = rho * std::sin(beta);
            return FramePoint(p, f, x, y, cot * (std::sqrt(x * x + y * y) - rb));
        });
        Frame.Finish(wires, attributes);
    });
}
