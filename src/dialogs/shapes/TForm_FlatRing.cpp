/*
 * Draws a flat ring as a web of radial lines crossed by rings. The constructor adds this shape's
 * rows to the shared SurfaceFrame, and the OK click reads them back in order: numbers, radii,
 * facet counts, attributes, wire count. A step that fails returns at once, so Frame.Finish is
 * reached only with a complete web.
 */
#include "dialogs/shapes/TForm_FlatRing.h"

#include "settings/AppSettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

TForm_FlatRing* Form_FlatRing = nullptr;

TForm_FlatRing::TForm_FlatRing(QWidget* parent)
    : TFormShell(Form_FlatRing, this, "Form_FlatRing", QStringLiteral("Draw"), parent),
      Frame(this, SurfaceFrame::Kind::Rotational, QStringLiteral("Flat Ring"), "Edit_Nr",
            QStringLiteral("5"), "Edit_Nphi", QStringLiteral("20"))
{
    Edit_Nr = Frame.FacetEdit1;
    Edit_Nphi = Frame.FacetEdit2;
    Label_Center =
        Frame.AddPointRow("Label_Center", {"Cx", "Cy", "Cz"}, {"Edit_Cx", "Edit_Cy", "Edit_Cz"},
                          {"0", "0", "0"}, {&Edit_Cx, &Edit_Cy, &Edit_Cz});
    Label_InnerR = Frame.AddValueRow("Label_InnerR", "Edit_InnerR", "5", &Edit_InnerR);
    Label_OuterR = Frame.AddValueRow("Label_OuterR", "Edit_OuterR", "10", &Edit_OuterR);
    Frame.AddOrientationRow();
    // Has to follow the rows above, because it writes through the label pointers they set.
    UpdateUnitCaptions();
    connect(Frame.Button_OK, &QPushButton::clicked, this, [this] { Button_OKClick(); });
}

void TForm_FlatRing::UpdateUnitCaptions()
{
    Label_Center->setText(SurfaceFrame::WithLengthUnit("Center ["));
    Label_InnerR->setText(SurfaceFrame::WithLengthUnit("Inner Radius ["));
    Label_OuterR->setText(SurfaceFrame::WithLengthUnit("Outer Radius ["));
    Frame.UpdateUnitCaptions();
}

void TForm_FlatRing::Button_OKClick()
{
    RunGuarded([this] {
        if (!Frame.AcceptNumbers())
            return;
        double inner = 0, outer = 0;
        std::uint32_t nr = 0, nphi = 0;
        SurfaceAttributes attributes;
        if (!Frame.ReadSize(Edit_InnerR, QStringLiteral("Invalid inner radius."), inner) ||
            !Frame.ReadSize(Edit_OuterR, QStringLiteral("Invalid outer radius."), outer))
            return;
        // Equal radii put every ring on one circle (zero-length radial pieces).
        if (Frame.Curved() ? outer <= inner : outer == inner) {
            // A curved ring needs the outer radius above the inner one. Otherwise only equality is
            // refused, so inner 10 with outer 5 passes this test and the rings run inward.
            Frame.Refuse(QStringLiteral("Invalid inner and outer radii."), Frame.TabSheet1);
            return;
        }
        if (!Frame.ReadFacets(Edit_Nr, nr) || !Frame.ReadAroundFacets(Edit_Nphi, nphi) ||
            !Frame.CheckAndReadAttributes(attributes))
            return;
        const SurfacePoint c = SurfaceFrame::ReadPoint(Edit_Cx, Edit_Cy, Edit_Cz);
        // The typed radius is divided by the unit factor: with a factor of 1000, 5 becomes 0.005.
        const double rin = inner / AppSettings.LengthUnitFactor;
        const double rout = outer / AppSettings.LengthUnitFactor;
        const AngleFrame f = Frame.Orientation();
        // Each of the nphi lines has nr pieces, and each of the nr + 1 rings has nphi pieces,
        // together 2 * nphi * nr + nphi. The defaults nr = 5 and nphi = 20 give 220. The ull
        // literal makes the product 64 bits wide.
        if (!Frame.CheckWireCount(2ull * nphi * nr + nphi))
            return;
        RingWeb web;
        web.curved = Frame.Curved();
        web.lines = static_cast<std::uint16_t>(nphi);
        web.rings = static_cast<std::uint16_t>(nr + 1);
        const SurfaceWires wires = BuildRingWeb(web, [&](double beta, long i) {
            // Ring i = 1 lies at rin and i = nr + 1 at rout. With radii 5 and 10 and nr = 5, i = 3
            // gives 5 + 2 * 5 / 5 = 7.
            const double rho = rin + (i - 1) * (rout - rin) / nr;
            return FramePoint(c, f, rho * std::cos(beta), rho * std::sin(beta), 0.0);
        });
        Frame.Finish(wires, attributes);
    });
}
