/*
 * Turns the dialog's fields into a cylinder of wires that rises from the base point along the
 * local axis. Button_OKClick reads and checks everything through Frame, describes the grid in a
 * RingWeb, lets BuildRingWeb ask for each point, and ends with Frame.Finish. The web has no centre
 * point, so both ends stay open.
 */
#include "dialogs/shapes/TForm_Cylinder.h"

#include "settings/AppSettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

TForm_Cylinder* Form_Cylinder = nullptr;

TForm_Cylinder::TForm_Cylinder(QWidget* parent)
    : TFormShell(Form_Cylinder, this, "Form_Cylinder", QStringLiteral("Draw"), parent),
      Frame(this, SurfaceFrame::Kind::Rotational, QStringLiteral("Cylinder"), "Edit_Nr",
            QStringLiteral("5"), "Edit_Nphi", QStringLiteral("20"))
{
    Edit_Nr = Frame.FacetEdit1;
    Edit_Nphi = Frame.FacetEdit2;
    Label_BasePoint =
        Frame.AddPointRow("Label_BasePoint", {"Px", "Py", "Pz"}, {"Edit_Px", "Edit_Py", "Edit_Pz"},
                          {"0", "0", "0"}, {&Edit_Px, &Edit_Py, &Edit_Pz});
    Label_Length = Frame.AddValueRow("Label_Length", "Edit_Length", "10", &Edit_Length);
    Label_Radius = Frame.AddValueRow("Label_Radius", "Edit_Radius", "5", &Edit_Radius);
    Frame.AddOrientationRow();
    // The labels must exist by now, since their captions are written here for the first time.
    UpdateUnitCaptions();
    connect(Frame.Button_OK, &QPushButton::clicked, this, [this] { Button_OKClick(); });
}

void TForm_Cylinder::UpdateUnitCaptions()
{
    Label_BasePoint->setText(SurfaceFrame::WithLengthUnit("Base Point ["));
    Label_Length->setText(SurfaceFrame::WithLengthUnit("Length ["));
    Label_Radius->setText(SurfaceFrame::WithLengthUnit("Radius ["));
    Frame.UpdateUnitCaptions();
}

void TForm_Cylinder::Button_OKClick()
{
    RunGuarded([this] {
        if (!Frame.AcceptNumbers())
            return;
        double length = 0, radius = 0;
        std::uint32_t nr = 0, nphi = 0;
        SurfaceAttributes attributes;
        if (!Frame.ReadSize(Edit_Length, QStringLiteral("Invalid length."), length) ||
            !Frame.ReadSize(Edit_Radius, QStringLiteral("Invalid radius."), radius) ||
            !Frame.ReadFacets(Edit_Nr, nr) || !Frame.ReadAroundFacets(Edit_Nphi, nphi) ||
            !Frame.CheckAndReadAttributes(attributes))
            return;
        const SurfacePoint p = SurfaceFrame::ReadPoint(Edit_Px, Edit_Py, Edit_Pz);
        // Length and radius are typed in the chosen length unit; the division brings them to the
        // unit the wires are built in.
        const double l = length / AppSettings.LengthUnitFactor;
        const double r = radius / AppSettings.LengthUnitFactor;
        const AngleFrame f = Frame.Orientation();
        // nr bands need nr + 1 rings of nphi pieces, plus nphi lines of nr pieces. With 5 and 20
        // that is 120 + 100 = 220 wires, the same as 20 * 11. The cast keeps the product in 64
        // bits.
        if (!Frame.CheckWireCount(static_cast<std::uint64_t>(nphi) * (2ull * nr + 1)))
            return;
        RingWeb web;
        web.curved = Frame.Curved();
        web.lines = static_cast<std::uint16_t>(nphi);
        web.rings = static_cast<std::uint16_t>(nr + 1);
        // Ring 1 lies on the base point's plane and ring nr + 1 at the full length: with a length
        // of 10 and 5 bands, ring 3 is at 4. The radius is the same for every ring.
        const SurfaceWires wires = BuildRingWeb(web, [&](double beta, long i) {
            return FramePoint(p, f, r * std::cos(beta), r * std::sin(beta), (i - 1) * l / nr);
        });
        Frame.Finish(wires, attributes);
    });
}
