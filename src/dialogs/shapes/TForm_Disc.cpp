/*
 * Turns the dialog's fields into a flat disc of concentric rings and spokes around a centre point.
 * Button_OKClick takes the input through Frame's checks, fills a RingWeb, has BuildRingWeb compute
 * the wires from a point function and gives them to Frame.Finish. A failed check returns early,
 * before any wire is built.
 */
#include "dialogs/shapes/TForm_Disc.h"

#include "settings/AppSettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

TForm_Disc* Form_Disc = nullptr;

TForm_Disc::TForm_Disc(QWidget* parent)
    : TFormShell(Form_Disc, this, "Form_Disc", QStringLiteral("Draw"), parent),
      Frame(this, SurfaceFrame::Kind::Rotational, QStringLiteral("Disc"), "Edit_Nr",
            QStringLiteral("5"), "Edit_Nphi", QStringLiteral("20"))
{
    Edit_Nr = Frame.FacetEdit1;
    Edit_Nphi = Frame.FacetEdit2;
    Label_Center =
        Frame.AddPointRow("Label_Center", {"Cx", "Cy", "Cz"}, {"Edit_Cx", "Edit_Cy", "Edit_Cz"},
                          {"0", "0", "0"}, {&Edit_Cx, &Edit_Cy, &Edit_Cz});
    Label_DiscR = Frame.AddValueRow("Label_DiscR", "Edit_DiscR", "10", &Edit_DiscR);
    Frame.AddOrientationRow();
    // Needs both labels above, whose captions it completes with the current length unit.
    UpdateUnitCaptions();
    connect(Frame.Button_OK, &QPushButton::clicked, this, [this] { Button_OKClick(); });
}

void TForm_Disc::UpdateUnitCaptions()
{
    Label_Center->setText(SurfaceFrame::WithLengthUnit("Center ["));
    Label_DiscR->setText(SurfaceFrame::WithLengthUnit("Disc Radius ["));
    Frame.UpdateUnitCaptions();
}

void TForm_Disc::Button_OKClick()
{
    RunGuarded([this] {
        if (!Frame.AcceptNumbers())
            return;
        double radius = 0;
        std::uint32_t nr = 0, nphi = 0;
        SurfaceAttributes attributes;
        if (!Frame.ReadSize(Edit_DiscR, QStringLiteral("Invalid disc radius."), radius) ||
            !Frame.ReadFacets(Edit_Nr, nr) || !Frame.ReadAroundFacets(Edit_Nphi, nphi) ||
            !Frame.CheckAndReadAttributes(attributes))
            return;
        const SurfacePoint c = SurfaceFrame::ReadPoint(Edit_Cx, Edit_Cy, Edit_Cz);
        const double r = radius / AppSettings.LengthUnitFactor;
        const AngleFrame f = Frame.Orientation();
        // Rings and spokes each contribute nphi * nr wires, so 5 and 20 give 200. Starting with
        // 2ull keeps the product from wrapping at 32 bits.
        if (!Frame.CheckWireCount(2ull * nphi * nr))
            return;
        RingWeb web;
        web.curved = Frame.Curved();
        web.lines = static_cast<std::uint16_t>(nphi);
        web.rings = static_cast<std::uint16_t>(nr);
        // The spokes meet in this point, so nr facets need only nr rings, the innermost one at r /
        // nr.
        web.hasCentre = true;
        web.centre = c;
        const SurfaceWires wires = BuildRingWeb(web, [&](double beta, long i) {
            // A radius of 10 with 5 facets puts the rings at 2, 4, 6, 8 and 10. The local height
            // of 0.0 keeps them in one plane, which the orientation then tilts.
            const double rho = i * r / nr;
            return FramePoint(c, f, rho * std::cos(beta), rho * std::sin(beta), 0.0);
        });
        Frame.Finish(wires, attributes);
    });
}
