/*
 * Four corners typed in order around the outline become a grid of wires. Button_OKClick reads the
 * corners, refuses outlines that collapse to a line or have a side of no length, then reads the
 * facet counts and attributes and checks the number of wires before building. The two helpers
 * serve only the collinearity test. Nothing requires the four corners to lie in one plane.
 */
#include "dialogs/shapes/TForm_Plate.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

TForm_Plate* Form_Plate = nullptr;

namespace {

// The length of a × b equals the area of the parallelogram the two vectors span, so it is zero
// when they are parallel or when either has no length.
double CrossProductMagnitude(const SurfacePoint& a, const SurfacePoint& b)
{
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    return std::sqrt(x * x + y * y + z * z);
}

SurfacePoint Difference(const SurfacePoint& a, const SurfacePoint& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

}  // namespace

TForm_Plate::TForm_Plate(QWidget* parent)
    : TFormShell(Form_Plate, this, "Form_Plate", QStringLiteral("Draw"), parent),
      Frame(this, SurfaceFrame::Kind::Plate, QStringLiteral("Plate"), "Edit_Ns",
            QStringLiteral("10"), "Edit_Np", QStringLiteral("10"))
{
    Edit_Ns = Frame.FacetEdit1;
    Edit_Np = Frame.FacetEdit2;
    Label_Point1 =
        Frame.AddPointRow("Label_Point1", {"X1", "Y1", "Z1"}, {"Edit_X1", "Edit_Y1", "Edit_Z1"},
                          {"0", "0", "0"}, {&Edit_X1, &Edit_Y1, &Edit_Z1});
    Label_Point2 =
        Frame.AddPointRow("Label_Point2", {"X2", "Y2", "Z2"}, {"Edit_X2", "Edit_Y2", "Edit_Z2"},
                          {"0", "0", "10"}, {&Edit_X2, &Edit_Y2, &Edit_Z2});
    Label_Point3 =
        Frame.AddPointRow("Label_Point3", {"X3", "Y3", "Z3"}, {"Edit_X3", "Edit_Y3", "Edit_Z3"},
                          {"0", "10", "10"}, {&Edit_X3, &Edit_Y3, &Edit_Z3});
    Label_Point4 =
        Frame.AddPointRow("Label_Point4", {"X4", "Y4", "Z4"}, {"Edit_X4", "Edit_Y4", "Edit_Z4"},
                          {"0", "10", "0"}, {&Edit_X4, &Edit_Y4, &Edit_Z4});
    // An empty stretching row below the last one keeps the four point rows from spreading apart in
    // a tall dialog.
    Frame.GeometryGrid->setRowStretch(Frame.GeometryGrid->rowCount(), 1);
    UpdateUnitCaptions();
    connect(Frame.Button_OK, &QPushButton::clicked, this, [this] { Button_OKClick(); });
}

void TForm_Plate::UpdateUnitCaptions()
{
    Label_Point1->setText(SurfaceFrame::WithLengthUnit("Point 1 ["));
    Label_Point2->setText(SurfaceFrame::WithLengthUnit("Point 2 ["));
    Label_Point3->setText(SurfaceFrame::WithLengthUnit("Point 3 ["));
    Label_Point4->setText(SurfaceFrame::WithLengthUnit("Point 4 ["));
    Frame.UpdateUnitCaptions();
}

void TForm_Plate::Button_OKClick()
{
    RunGuarded([this] {
        if (!Frame.AcceptNumbers())
            return;
        const SurfacePoint p1 = SurfaceFrame::ReadPoint(Edit_X1, Edit_Y1, Edit_Z1);
        const SurfacePoint p2 = SurfaceFrame::ReadPoint(Edit_X2, Edit_Y2, Edit_Z2);
        const SurfacePoint p3 = SurfaceFrame::ReadPoint(Edit_X3, Edit_Y3, Edit_Z3);
        const SurfacePoint p4 = SurfaceFrame::ReadPoint(Edit_X4, Edit_Y4, Edit_Z4);
        // Consecutive sides are compared, and the outline is refused only if both pairs are
        // parallel, which puts all four corners on one line when the middle side has a length. The
        // default corners give (0, 0, 10) × (0, 10, 0), of magnitude 100, and pass. The limit is
        // an absolute area, not one relative to the size of the plate.
        const bool collinear =
            CrossProductMagnitude(Difference(p2, p1), Difference(p3, p2)) < 1e-16 &&
            CrossProductMagnitude(Difference(p3, p2), Difference(p4, p3)) < 1e-16;
        // Two neighbouring corners at one place would give wires of zero
        // length along that side.
        const bool coinciding = p1 == p2 || p2 == p3 || p3 == p4 || p4 == p1;
        if (collinear || coinciding) {
            Frame.Refuse(QStringLiteral("Invalid points."), Frame.TabSheet1);
            return;
        }
        std::uint32_t nu = 0, nv = 0;
        SurfaceAttributes attributes;
        // The order matters: nu comes from Edit_Np, the side from point 1 to point 4, and nv from
        // Edit_Ns, the side from point 1 to point 2. Swapping them would exchange the divisions of
        // the two sides.
        if (!Frame.ReadFacets(Edit_Np, nu) || !Frame.ReadFacets(Edit_Ns, nv) ||
            !Frame.CheckAndReadAttributes(attributes))
            return;
        // There are nu + 1 lines of nv pieces and nv + 1 lines of nu pieces. The defaults of 10
        // and 10 give 200 + 20 = 220 wires; 2 and 3 give 12 + 5 = 17. The 2ull keeps the product
        // in 64 bits.
        if (!Frame.CheckWireCount(2ull * nu * nv + nu + nv))
            return;
        const SurfaceWires wires = BuildPlateWires(p1, p2, p3, p4, static_cast<std::uint16_t>(nu),
                                                   static_cast<std::uint16_t>(nv));
        Frame.Finish(wires, attributes);
    });
}
