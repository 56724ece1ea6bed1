/*
 * Collects the centre, radius, divisions and orientation of a sphere and turns them into a grid of
 * wires. The shared SurfaceFrame supplies the tabs, most of the checks and the final step, while
 * this class adds its own rows and the sphere's rules. Button_OKClick runs checks and reads in a
 * fixed order, and wires are built only after all of them have passed.
 */
#include "dialogs/shapes/TForm_Sphere.h"

#include "settings/AppSettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TForm_Sphere* Form_Sphere = nullptr;

TForm_Sphere::TForm_Sphere(QWidget* parent)
    : TFormShell(Form_Sphere, this, "Form_Sphere", QStringLiteral("Draw"), parent),
      Frame(this, SurfaceFrame::Kind::Rotational, QStringLiteral("Sphere"), "Edit_Ntheta",
            QStringLiteral("10"), "Edit_Nphi", QStringLiteral("10"))
{
    // Frame created these two edits; the class only keeps its own pointers to them.
    Edit_Ntheta = Frame.FacetEdit1;
    Edit_Nphi = Frame.FacetEdit2;
    Label_Center =
        Frame.AddPointRow("Label_Center", {"Cx", "Cy", "Cz"}, {"Edit_Cx", "Edit_Cy", "Edit_Cz"},
                          {"0", "0", "0"}, {&Edit_Cx, &Edit_Cy, &Edit_Cz});
    Label_Radius = Frame.AddValueRow("Label_Radius", "Edit_Radius", "5", &Edit_Radius);
    Frame.AddOrientationRow();
    // Writes to both labels made above, so it cannot be called earlier.
    UpdateUnitCaptions();
    connect(Frame.Button_OK, &QPushButton::clicked, this, [this] { Button_OKClick(); });
}

void TForm_Sphere::UpdateUnitCaptions()
{
    Label_Center->setText(SurfaceFrame::WithLengthUnit("Center ["));
    Label_Radius->setText(SurfaceFrame::WithLengthUnit("Radius ["));
    Frame.UpdateUnitCaptions();
}

void TForm_Sphere::Button_OKClick()
{
    RunGuarded([this] {
        if (!Frame.AcceptNumbers())
            return;
        double radius = 0;
        std::uint32_t ntheta = 0, nphi = 0;
        SurfaceAttributes attributes;
        // The || stops at the first refusal, so the later field is not checked.
        if (!Frame.ReadSize(Edit_Radius, QStringLiteral("Invalid radius."), radius) ||
            !Frame.ReadFacets(Edit_Ntheta, ntheta))
            return;
        // One straight division would lay every meridian on the same diameter.
        if (!Frame.Curved() && ntheta == 1) {
            Frame.Refuse(QStringLiteral("Invalid number of facets."), Frame.TabSheet2);
            return;
        }
        if (!Frame.ReadAroundFacets(Edit_Nphi, nphi) || !Frame.CheckAndReadAttributes(attributes))
            return;
        const SurfacePoint c = SurfaceFrame::ReadPoint(Edit_Cx, Edit_Cy, Edit_Cz);
        // The radius was typed in the length unit: with a factor of 1000, an entry of 5 becomes
        // 0.005.
        const double r = radius / AppSettings.LengthUnitFactor;
        const AngleFrame f = Frame.Orientation();
        // Meridians give nphi * ntheta wires and the rings between the poles nphi * (ntheta - 1);
        // 10 and 10 make 190. The product is formed in 64 bits so that large entries cannot wrap
        // round before the check, which also comes before the narrowing casts below.
        if (!Frame.CheckWireCount(static_cast<std::uint64_t>(nphi) * (2ull * ntheta - 1)))
            return;
        const SurfaceWires wires =
            BuildSphereWires(c, r, f, static_cast<std::uint16_t>(nphi),
                             static_cast<std::uint16_t>(ntheta), Frame.Curved());
        Frame.Finish(wires, attributes);
    });
}
